// Text measuring and layout of the interface font. Label wrapping measures
// every growing prefix of its text, so width is the hot path.
#include "scene2d/glyphfont.h"

#include <benchmark/benchmark.h>

namespace {

const std::string kSentence = "The quick brown fish swims past the vent, AVOWING it will return by Tuesday.";

Ref<c_GlyphFont> Font() {
    static Ref<c_GlyphFont> font = c_GlyphFont::m_Load("gfx/fonts/devarorav");
    return font;
}

void BM_TextWidth(benchmark::State& state) {
    Ref<c_GlyphFont> font = Font();
    for (auto _ : state) benchmark::DoNotOptimize(font->p_TextWidth(kSentence));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSentence.size()));
}
BENCHMARK(BM_TextWidth);

// What wrapping one label costs: the width of every prefix.
void BM_WrapPrefixes(benchmark::State& state) {
    Ref<c_GlyphFont> font = Font();
    for (auto _ : state)
        for (size_t i = 1; i <= kSentence.size(); ++i)
            benchmark::DoNotOptimize(font->p_TextWidth(kSentence.substr(0, i)));
}
BENCHMARK(BM_WrapPrefixes);

void BM_Layout(benchmark::State& state) {
    Ref<c_GlyphFont> font = Font();
    for (auto _ : state) benchmark::DoNotOptimize(font->p_Layout(kSentence, 10, 20));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kSentence.size()));
}
BENCHMARK(BM_Layout);

}  // namespace
