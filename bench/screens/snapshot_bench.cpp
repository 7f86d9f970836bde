// One workshop snapshot of a creature at the creature file's limits: the
// creature written as a creature file (what the workshop pushes after every
// edit), the undo stack's copy of it, and the addition with the autosave
// file written whole, as painting does once per update. The creature has
// 256 parts in a sprung chain over a 16 by 16 grid, each with a touch organ and two muscle marks,
// and 256 muscles of three motor units (1023 joints, 512 neurons).
//
// Counters: file_kb, the creature file's size; reader_accepts, whether the
// checked reader takes the file back (1), so the creature is a real one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/support/quiet_stdout.h"
#include "bench/support/shipped_content.h"
#include "core/json.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "engine/savefolder.h"
#include "neuro/brain.h"
#include "scene2d/polygon.h"
#include "screens/undostack.h"

namespace {

constexpr int kParts = c_CreatureFile::m_MAX_PARTS;
constexpr int kMuscles = c_CreatureFile::m_MAX_MUSCLES;
constexpr int kUnitsPerMuscle = 3;
constexpr float kSide = 20.0f;
constexpr int kRow = 16;

Ref<c_Polygon> Square() {
    const float h = kSide * 0.5f;
    t_Vector2List v{c_Vector2::m_new2(-h, -h), c_Vector2::m_new2(h, -h), c_Vector2::m_new2(h, h),
                    c_Vector2::m_new2(-h, h)};
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

struct BigCreature {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature;

    BigCreature() {
        QuietStdout quiet;
        creature = c_Creature::m_new(dish.get());
        dish->p_AddCreature(creature);
        Ref<c_Brain> brain = creature->m_brain;
        if (brain->m_ganglia.empty()) brain->p_SetCurrentGanglion(brain->p_AddNewGanglion());
        b2World* w = dish->m_physics->m_world.get();
        std::vector<Ref<c_BranchPoly>> parts;
        // A snake over a 16 by 16 grid: each part sits beside the one before,
        // and every coordinate stays well inside the file's size limit.
        for (int i = 0; i < kParts; ++i) {
            const int row = i / kRow, col = row % 2 == 0 ? i % kRow : kRow - 1 - i % kRow;
            const b2Vec2 at(float(col) * kSide, float(row) * kSide);
            auto part = c_BranchPoly::m_Create(w, at, 0.0f, {Square()}, nullptr, nullptr);
            if (i == 0) creature->m_core = part.get();
            else part->p_SetParent2(parts.back().get(), false);
            creature->p_AddBranch(part);
            part->p_AddMuscleMark(c_Vector2(kSide * 0.3f, -kSide * 0.3f));
            part->p_AddMuscleMark(c_Vector2(-kSide * 0.3f, kSide * 0.3f));
            part->m_organ = c_Organ::m_Create(dish.get(), part.get(), "touchsensor", brain, 0);
            if (i > 0) {
                const b2Vec2 before = parts.back()->m_body->GetPosition();
                const b2Vec2 hinge(0.5f * (before.x + at.x), 0.5f * (before.y + at.y));
                creature->p_AddJoint(dish->m_physics->p_RevolveSpringBodies(parts.back()->m_body, part->m_body, &hinge,
                                                                            2000.0f, 45.0f, 1.0f));
            }
            parts.push_back(part);
        }
        for (int m = 0; m < kMuscles; ++m) {
            const int a = m % (kParts - 1);
            Ref<c_Muscle> muscle = c_Muscle::m_new();
            muscle->p_Init15(brain);
            muscle->p_CreateNeuron(90.0f);
            creature->p_AddMuscle(muscle);
            for (int u = 0; u < kUnitsPerMuscle; ++u) {
                const float d = float(u) * 2.0f - 2.0f;
                muscle->p_AddMotorUnit(parts[a]->m_body, parts[a + 1]->m_body, b2Vec2(d, kSide * 0.3f),
                                       b2Vec2(d, -kSide * 0.3f));
            }
        }
    }
};

BigCreature& Creature() {
    static BigCreature big;
    return big;
}

// The save folder in a temporary folder, so the autosave lands there;
// removed when the program ends.
struct TempSaveFolder {
    std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vt_bench_snapshot_" + std::to_string(::getpid()));
    TempSaveFolder() {
        QuietStdout quiet;
        bb_globals_InitializeSavePathAt(root.string() + "/");
    }
    ~TempSaveFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void SaveFolder() { static TempSaveFolder folder; }

void Counters(benchmark::State& state, const Ref<c_JsonArray>& file) {
    state.counters["file_kb"] = static_cast<double>(bb_json_Print(file).size()) / 1024.0;
    QuietStdout quiet;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    std::string why;
    state.counters["reader_accepts"] = c_CreatureFile::m_LoadFromJsonArray(file, dish.get(), &why) != nullptr ? 1 : 0;
    // A creature the reader refuses is no real one: the figures would mislead.
    if (!why.empty()) state.SkipWithError(("the reader refused the creature: " + why).c_str());
}

void BM_WriteCreatureFile(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    c_Creature& creature = *Creature().creature;
    for (auto _ : state) benchmark::DoNotOptimize(c_CreatureFile::m_SaveToJsonObject(creature));
}
BENCHMARK(BM_WriteCreatureFile)->Unit(benchmark::kMillisecond);

// What the stack keeps of a snapshot, its text, and what undo reads back.
void BM_PrintSnapshot(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    Ref<c_JsonArray> file = c_CreatureFile::m_SaveToJsonObject(*Creature().creature);
    for (auto _ : state) benchmark::DoNotOptimize(bb_json_Print(file));
}
BENCHMARK(BM_PrintSnapshot)->Unit(benchmark::kMillisecond);

void BM_ReadSnapshotBack(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const std::string text = bb_json_Print(c_CreatureFile::m_SaveToJsonObject(*Creature().creature));
    for (auto _ : state) benchmark::DoNotOptimize(bb_json_ParseArray(text));
}
BENCHMARK(BM_ReadSnapshotBack)->Unit(benchmark::kMillisecond);

// The addition alone, with the autosave written every time (1) or not at
// all (0): no frame clock runs here, so no write waits for the interval.
void BM_AddStep(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    SaveFolder();
    Ref<c_JsonArray> file = c_CreatureFile::m_SaveToJsonObject(*Creature().creature);
    Ref<c_UndoStack> stack = c_UndoStack::m_new2(state.range(0) != 0);
    QuietStdout quiet;
    for (auto _ : state) stack->p_AddStep(file, false);
}
BENCHMARK(BM_AddStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One whole snapshot as the workshop takes it while autosaving, the file
// written every time.
void BM_WorkshopSnapshot(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    SaveFolder();
    c_Creature& creature = *Creature().creature;
    Ref<c_UndoStack> stack = c_UndoStack::m_new2(true);
    {
        QuietStdout quiet;
        for (auto _ : state) stack->p_AddStep(c_CreatureFile::m_SaveToJsonObject(creature), false);
    }
    Counters(state, c_CreatureFile::m_SaveToJsonObject(creature));
}
BENCHMARK(BM_WorkshopSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace
