// Cost of particles at the sizes the game meets: a manager update over a
// dish full of bubbles and streaks, a bubble burst from a warm pool (its
// polygon sprites come from the template's list), a spark burst that keeps
// its image sprites, a wave of deaths in one update, and the drawing of ten
// thousand bubbles of which most lie off the screen, recorded into a
// canvas's layer without a window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/json.h"
#include "engine/image2.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "scene2d/particle.h"
#include "scene2d/particleemitter.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"

namespace {

void clock() {
    if (!c_TimeKeeper::m_main) c_TimeKeeper::m_main = c_TimeKeeper::m_new();
    c_TimeKeeper::m_main->m_time = 1000;
    c_TimeKeeper::m_main->m_delta = 16.0f;
    c_TimeKeeper::m_main->m_tween = 0.5f;
}

// A bubble-sized polygon: a 16-sided disc.
Ref<c_ZelSprite> disc() {
    std::vector<float> outline;
    for (int i = 0; i < 16; ++i) {
        const float a = 6.2831853f * float(i) / 16.0f;
        outline.push_back(90.0f * std::cos(a));
        outline.push_back(90.0f * std::sin(a));
    }
    auto s = c_PolySprite::m_new();
    s->p_Init7(outline);
    return s;
}

void BM_ManagerUpdate(benchmark::State& state) {
    clock();
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = c_EmitterBubbles::m_new(disc(), nullptr, -1, 100);
    emitter->p_SetManager(manager);
    emitter->m_active = false;
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (int32_t i = 0; i < n; ++i) emitter->p_Spawn()->m_values->m_life = 1 << 30;
    for (auto _ : state) manager->p_Update();
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_ManagerUpdate)->Arg(1000)->Arg(10000);

void BM_BubbleBurstWarmPool(benchmark::State& state) {
    clock();
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = c_EmitterBubbles::m_new(disc(), nullptr, -1, 100);
    emitter->p_SetManager(manager);
    for (auto _ : state) {
        auto burst = emitter->p_SpawnBurst();
        for (const auto& p : burst) manager->p_RemoveParticle(p);
    }
}
BENCHMARK(BM_BubbleBurstWarmPool);

void BM_SparkBurstKeepsImageSprites(benchmark::State& state) {
    clock();
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = c_EmitterZaps::m_new2();
    emitter->p_Init14(c_CircleSprite::m_new(), nullptr, -1, 200);
    // No GL here: the template's picture is a stand-in of its file's size.
    c_Asset::m_imageLoader = c_Image2::m_StandIn;
    // An image template, and pooled particles that already show that image
    // (set by name: no GL here to load the file).
    emitter->m_spriteJson = bb_json_ParseObject(R"({"type":3,"gfx":"gfx/effects/spark.png"})");
    std::vector<Ref<c_ZelParticle>> warm;
    for (int i = 0; i < 32; ++i) {
        auto p = c_ZelParticle::m_ParticlePool->p_Allocate();
        auto sprite = bb_New<c_GraphicSprite>();
        sprite->m_graphicName = "gfx/effects/spark.png";
        p->m_sprite = sprite;
        warm.push_back(p);
    }
    for (const auto& p : warm) c_ZelParticle::m_ParticlePool->p_Free2(p);
    emitter->p_SetManager(manager);
    for (auto _ : state) {
        auto burst = emitter->p_SpawnBurst();
        for (const auto& p : burst) manager->p_RemoveParticle(p);
    }
}
BENCHMARK(BM_SparkBurstKeepsImageSprites);

void BM_WaveOfDeaths(benchmark::State& state) {
    clock();
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = c_EmitterText::m_new(c_CircleSprite::m_new(), nullptr, -1, 100);
    emitter->p_SetManager(manager);
    emitter->m_active = false;
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < n; ++i) emitter->p_Spawn()->m_values->m_life = (i % 2) ? 1 : 1 << 30;
        state.ResumeTiming();
        manager->p_Update();
        state.PauseTiming();
        for (const auto& p : manager->m_particles) p->m_values->m_life = 0;
        manager->p_Update();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WaveOfDeaths)->Arg(5000);

// The live level's share: about one bubble in eight on a 1024 by 768
// screen, the rest spread over a square eight times its width around it.
void BM_DrawMostlyOffScreen(benchmark::State& state) {
    clock();
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    canvas->p_SetSize(1024, 768);
    const Ref<c_DrawLayer> layer = canvas->p_AddDrawLayer("bubbles", 0, false, 1);
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = c_EmitterBubbles::m_new(disc(), layer, -1, 100);
    emitter->p_SetManager(manager);
    emitter->m_active = false;
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (int32_t i = 0; i < n; ++i) {
        const float x = std::fmod(float(i) * 613.0f, 8192.0f) - 3584.0f;
        const float y = std::fmod(float(i) * 379.0f, 3072.0f) - 1152.0f;
        emitter->p_Spawn2(c_Vector2(x, y))->m_values->m_life = 1 << 30;
    }
    // Past the fade-in.
    c_TimeKeeper::m_main->m_time += 1000;
    for (auto _ : state) {
        layer->p_Reset();
        manager->p_Render2();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_DrawMostlyOffScreen)->Arg(10000);

}  // namespace
