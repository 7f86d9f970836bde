// Cost of the shared value helpers on the sizes the game meets: hashing a
// script text, popping a brain path search's tiles,
// and writing and reading a creature-sized JSON document.
#include "core/json.h"
#include "core/prioritylist.h"
#include "geom/maths.h"
#include "geom/vector.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Appends whole 49-byte lines until the size is reached, so the text may run over by up to 48
// bytes: asking for 1024 gives 21 lines, 1029 bytes.
std::string scriptText(size_t bytes) {
    std::string s;
    while (s.size() < bytes) s += "function update() { v = v + dt * 0.5; } // pulse\n";
    return s;
}

void BM_StringHash(benchmark::State& state) {
    const std::string text = scriptText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(bb_maths_StringHash(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StringHash)->Arg(1 << 10)->Arg(1 << 14);

void BM_PriorityListPopLow(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        // Popping empties the list, so each iteration needs a new one; the time covers filling as
        // well as draining.
        c_PriorityList5 pl;
        // Since 7919 leaves 62 modulo 97, the priorities run 0, 62, 27, 89 and so on, visiting all
        // 97 values before repeating. With 1000 entries each value occurs 10 or 11 times, so ties
        // are exercised too. The int32 product would overflow for i above 271181.
        for (int32_t i = 0; i < n; ++i) pl.p_AddAt5(i, (i * 7919) % 97);
        while (!pl.p_IsEmpty()) benchmark::DoNotOptimize(pl.p_PopLow());
    }
}
BENCHMARK(BM_PriorityListPopLow)->Arg(1000);

// Builds an array whose one element is the array of parts. Every part gets its own 12 vertex
// numbers, 0 to 2.75 in quarters, so 100 parts hold 1200 of them; the limb names repeat after nine
// parts.
Ref<c_JsonArray> creatureLike(int32_t parts) {
    auto root = c_JsonArray::m_new();
    auto list = c_JsonArray::m_new();
    for (int32_t i = 0; i < parts; ++i) {
        auto part = c_JsonObject::m_new();
        part->p_SetFloat("x", bb_maths_Roundf(static_cast<float>(i) * 1.37f, 4));
        part->p_SetFloat("y", bb_maths_Roundf(static_cast<float>(i) * -0.73f, 4));
        part->p_SetInt("id", i);
        part->p_SetString("limb", "fin_" + std::to_string(i % 9));
        auto verts = c_JsonArray::m_new();
        for (int32_t v = 0; v < 12; ++v) verts->p_Push(c_JsonNumber::m_new2(v * 0.25f));
        part->p_Set("verts", verts);
        list->p_Push(part);
    }
    root->p_Push(list);
    return root;
}

// The document is built once before the loop, so only the printing is timed.
void BM_JsonPrint(benchmark::State& state) {
    auto doc = creatureLike(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(doc->p_ToJsonText());
}
BENCHMARK(BM_JsonPrint)->Arg(100);

void BM_JsonParse(benchmark::State& state) {
    // The input comes from the same printer BM_JsonPrint measures, so a change in its output
    // format also changes what is parsed here.
    const std::string text = creatureLike(static_cast<int32_t>(state.range(0)))->p_ToJsonText();
    for (auto _ : state) benchmark::DoNotOptimize(bb_json_Parse(text));
    // Uses the printed text's real length, because the argument counts parts, not bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_JsonParse)->Arg(100);

}  // namespace
