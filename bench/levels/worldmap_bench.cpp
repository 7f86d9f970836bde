// Cost of the world map's side of loading a layer: one loading step per
// listed level, each making the level's dot through the layer's level maker
// and initialising it (icon layers, locked layers, badge, tooltip) and
// placing it. A stand-in maker makes the dots, so this is the map's own
// share; the level scripts' setinfo runs come on top. The map loads one
// level per update, so one step must stay well inside a 16.7 ms frame.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "bench/support/quiet_stdout.h"
#include "levels/leveldot.h"
#include "levels/maplayer.h"
#include "scene2d/asset.h"

namespace {

constexpr int kLevels = 30;
const std::string kPicture = "bench_picture.png";

// A dot as a level's setinfo would leave it: a name, a description, a
// place, the default icon.
c_MadeLevel standinLevel(const std::string& path) {
    auto dot = c_LevelDot::m_new(nullptr);
    dot->m_name = "Level " + path;
    dot->m_description = "A stretch of sea with reefs and a current, listed as " + path + ".";
    dot->m_mapCoords.p_Set11(0.01f * static_cast<float>(path.size()), -0.5f);
    dot->p_Init();
    return {nullptr, dot};
}

void BM_MapLayerLoadsListedLevels(benchmark::State& state) {
    QuietStdout quiet;
    // No GL here: the pictures count as missing (the dots' drawings are
    // vector files and load).
    c_Asset::m_gfxMap.emplace(c_MapLayer::m_PICTURE_FOLDER + kPicture, nullptr);
    c_Asset::m_gfxMap.emplace(c_LevelDot::m_ALERT_IMAGE, nullptr);
    c_MapLayer::m_levelMaker = standinLevel;
    std::vector<std::string> list;
    for (int i = 0; i < kLevels; ++i) list.push_back("site" + std::to_string(i) + "/level.mc");
    // The first load fills the drawing cache, as the first map of a run does.
    standinLevel("warm-up");
    int64_t steps = 0;
    for (auto _ : state) {
        Ref<c_MapLayer> layer = c_MapLayer::m_new(kPicture);
        layer->m_levelList = list;
        while (!layer->m_done) {
            layer->p_UpdateLoading();
            ++steps;
        }
        benchmark::DoNotOptimize(layer->m_dots.data());
    }
    state.SetItemsProcessed(state.iterations() * kLevels);
    state.counters["steps_per_layer"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
    c_MapLayer::m_levelMaker = nullptr;
}
BENCHMARK(BM_MapLayerLoadsListedLevels)->Unit(benchmark::kMillisecond);

}  // namespace
