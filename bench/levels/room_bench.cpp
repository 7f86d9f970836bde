// Cost of making rooms: generating a new room (sites, cells, automaton,
// erosion, floors), rebuilding the cells after one edit (what the map editor
// does after every change, so it must stay well under a 16.7 ms frame), and
// writing and reading the room file (save, load and every undo step).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "bench/support/quiet_stdout.h"
#include "core/random.h"
#include "levels/delaunay.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"

namespace {

Ref<c_RoomGenerator> makeRoom(float size) {
    QuietStdout quiet;
    bb_random_Seed = 1234;
    return c_RoomGenerator::m_Create(c_Vector2(size, size), 2, 2);
}

void BM_GenerateRoom(benchmark::State& state) {
    const float size = static_cast<float>(state.range(0));
    QuietStdout quiet;
    int32_t seed = 1;
    for (auto _ : state) {
        bb_random_Seed = seed++;
        auto model = c_RoomGenerator::m_Create(c_Vector2(size, size), 2, 2);
        benchmark::DoNotOptimize(model->m_cells.data());
    }
}
BENCHMARK(BM_GenerateRoom)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

// One edit: an inner site (the last, a blue-noise one) moves by one pixel,
// then the cells are built again from the sites with their flags, and floors
// and islands follow.
void BM_RebuildCellsAfterOneEdit(benchmark::State& state) {
    auto model = makeRoom(static_cast<float>(state.range(0)));
    auto& site = *model->m_points.back();
    float step = 1.0f;
    for (auto _ : state) {
        site.m_x += step;
        step = -step;
        model->p_RebuildCells();
        benchmark::DoNotOptimize(model->m_cells.data());
    }
    state.counters["cells"] = static_cast<double>(model->m_cells.size());
}
BENCHMARK(BM_RebuildCellsAfterOneEdit)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

// The triangulation alone, the largest share of a rebuild.
void BM_Triangulate(benchmark::State& state) {
    auto model = makeRoom(static_cast<float>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(c_DelaunayTriangulation2D::m_Triangulate(model->m_points));
}
BENCHMARK(BM_Triangulate)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_RoomFileWrite(benchmark::State& state) {
    auto model = makeRoom(static_cast<float>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(c_RoomGeneratorJson::m_ToString(*model));
}
BENCHMARK(BM_RoomFileWrite)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

void BM_RoomFileRead(benchmark::State& state) {
    const std::string text = c_RoomGeneratorJson::m_ToString(*makeRoom(static_cast<float>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(c_RoomGeneratorJson::m_CreateFromString(text));
}
BENCHMARK(BM_RoomFileRead)->Arg(24)->Arg(48)->Unit(benchmark::kMillisecond);

}  // namespace
