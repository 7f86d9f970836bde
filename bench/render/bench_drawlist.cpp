// Recording cost of the draw list: the per-frame work of the game's layers.
#include <benchmark/benchmark.h>

#include "engine/drawlist.h"
#include "engine/gridfont.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/texture.h"

namespace {

// Makes a material without GL, with neither shader nor textures set here. Each call returns a
// separate object, which BM_PlanPlayback relies on to get two materials that differ.
Ref<c_Material> identityMaterial() {
    auto m = bb_New<c_Material>();
    m->m__inited = true;
    return m;
}

void BM_RecordRects(benchmark::State& state) {
    c_DrawList list;
    auto material = identityMaterial();
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            // The red channel alternates between 0 and 1, so each rectangle is recorded with
            // another colour than the one before it.
            list.p_SetColor(static_cast<float>(i & 1), 0.5f, 0.25f);
            list.p_DrawRect(static_cast<float>(i), 0, 4, 4, material);
        }
        benchmark::DoNotOptimize(list.m__data.data());
        // Emptying the list each time keeps it from growing with the iteration count; the list
        // itself outlives the loop, so its storage can be reused.
        list.p_Reset();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RecordRects)->Arg(100)->Arg(10000);

void BM_RecordTransformedOvals(benchmark::State& state) {
    c_DrawList list;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            // Push and pop enclose each oval so that its transform does not build up on the next
            // one's. The index serves as both x offset and rotation.
            list.p_PushMatrix();
            list.p_TranslateRotateScale(static_cast<float>(i), 10, static_cast<float>(i), 1.5f, 1.5f);
            list.p_DrawOval(0, 0, 40, 30);
            list.p_PopMatrix();
        }
        list.p_Reset();
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_RecordTransformedOvals);

// The texture carries only a size, no pixels. The sheet's 960 by 18 is repeated for the texture,
// the page and the glyph grid; change them together, or the glyphs no longer match the page.
void BM_RecordText(benchmark::State& state) {
    auto texture = bb_New<c_Texture>();
    texture->m_width = 960;
    texture->m_height = 18;
    auto page = bb_New<c_Image2>();
    page->m__material = identityMaterial();
    page->m__material->m__colorTexture = texture;
    page->m__width = 960;
    page->m__height = 18;
    auto font = c_Font2::m_new({page}, 1, c_Font2::m_GridGlyphs(960, 18, 32, 96, true), 32, 16);
    c_DrawList list;
    list.p_SetFont(font);
    for (auto _ : state) {
        list.p_DrawText("The quick brown fish swims over the lazy sponge.", 10, 10, 0.5f, 0.5f);
        list.p_Reset();
    }
}
BENCHMARK(BM_RecordText);

void BM_PlanPlayback(benchmark::State& state) {
    c_DrawList list;
    auto a = identityMaterial(), b = identityMaterial();
    for (int i = 0; i < 5000; ++i) {
        // The material changes every 7 rectangles: 0 to 6 use b, 7 to 13 use a, then b again. The
        // line after every fiftieth rectangle adds another kind of primitive, so the plan meets
        // many short runs.
        list.p_DrawRect(0, 0, 1, 1, (i / 7) % 2 ? a : b);
        if (i % 50 == 0) list.p_DrawLine(0, 0, 1, 1, a);
    }
    // Only the planning is timed. The recorded ops must stay in the list until the loop ends,
    // since every pass reads them again.
    for (auto _ : state) benchmark::DoNotOptimize(bb_graphics2_PlanPlayback(list.m__ops, list.m__writeOffset));
    list.p_Reset();
}
BENCHMARK(BM_PlanPlayback);

}  // namespace
