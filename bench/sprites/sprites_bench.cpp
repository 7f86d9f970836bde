// Cost of the sprite tree per frame: drawing a body-sized tree into a layer
// (behaviour updates, matrix pushes, indexed triangles) and the JSON round
// trip of a creature's sprites.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/json.h"
#include "scene2d/drawlayer.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"

namespace {

// A root with n polygon children of 12 triangles each, every one beating.
Ref<c_ZelSprite> Tree(int n) {
    std::vector<float> outline;
    for (int i = 0; i < 14; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / 14.0f;
        outline.push_back(20.0f * std::cos(a));
        outline.push_back(20.0f * std::sin(a));
    }
    auto root = c_PolySprite::m_new();
    root->p_Init7(outline);
    for (int i = 0; i < n; ++i) {
        auto child = c_PolySprite::m_new();
        child->p_Init7(outline);
        child->p_SetTranslate(static_cast<float>(i), 0.0f);
        child->p_SetRotate(static_cast<float>(i) * 10.0f);
        child->p_AddBehavior(c_CustomSpriteBehavior::m_Create("heartbeat"));
        root->p_AddChild4(child);
    }
    return root;
}

void BM_DrawTree(benchmark::State& state) {
    if (!c_TimeKeeper::m_main) c_TimeKeeper::m_main = c_TimeKeeper::m_new();
    auto layer = c_DrawLayer::m_new("bench", false, nullptr, 0, 1);
    auto root = Tree(static_cast<int>(state.range(0)));
    int32_t t = 0;
    for (auto _ : state) {
        c_TimeKeeper::m_main->m_time = (t += 16);
        layer->p_Reset();
        root->p_Draw6(layer, true);
    }
}
BENCHMARK(BM_DrawTree)->Arg(10)->Arg(100);

void BM_JsonRoundTrip(benchmark::State& state) {
    auto root = Tree(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::string text = bb_json_Print(c_ZelSprite::m_SpriteToJson(root));
        benchmark::DoNotOptimize(c_ZelSprite::m_JsonToSprite(bb_json_ParseObject(text), nullptr));
    }
}
BENCHMARK(BM_JsonRoundTrip)->Arg(10)->Arg(100);

}  // namespace
