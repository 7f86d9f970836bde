// One workshop snapshot of a creature at the creature file's limits: the
// creature written as a creature file (what the workshop pushes after every
// edit), the undo stack's copy of it, the addition with the autosave file
// written whole and read back, an undo and a redo onto steps already
// checked, and the digest the check's verdicts are kept under. The creature (bench/screens/
// largest_creature.h) has 256 parts in a sprung chain over a 16 by 16 grid,
// each with a touch organ and two muscle marks, and 256 muscles of three
// motor units (1023 joints, 512 neurons).
//
// Counters: file_kb, the creature file's size; reader_accepts, whether the
// checked reader takes the file back (1), so the creature is a real one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/screens/largest_creature.h"
#include "bench/support/quiet_stdout.h"
#include "bench/support/shipped_content.h"
#include "core/json.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "engine/savefolder.h"
#include "screens/undostack.h"

namespace {

vt_bench::LargestCreature& Creature() {
    static vt_bench::LargestCreature big;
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

// The owner's update and those that see the autosave's write through: the
// write runs on a worker, waited for here, so the figure is the whole
// write's.
void UpdateThrough(c_UndoStack& stack) {
    stack.p_Update();
    while (stack.p_AutosaveRunning()) {
        stack.p_WaitForAutosaveWorker();
        stack.p_Update();
    }
}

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

// The addition without autosave (0); with autosave, the addition alone,
// what the edit's update pays (1); and the addition with the update after
// it, which writes the autosave and reads it back first (2): no frame clock
// runs here, so that update does not wait for the edits to pause. A stack
// keeps the verdicts of the texts it checked and does not write the text
// the file holds, so each written addition goes to a stack of its own.
void BM_AddStep(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    SaveFolder();
    Ref<c_JsonArray> file = c_CreatureFile::m_SaveToJsonObject(*Creature().creature);
    Ref<c_UndoStack> stack = c_UndoStack::m_new2(state.range(0) != 0);
    const bool update = state.range(0) == 2;
    QuietStdout quiet;
    for (auto _ : state) {
        if (update) stack = c_UndoStack::m_new2(true);
        stack->p_AddStep(file, false);
        if (update) UpdateThrough(*stack);
    }
}
BENCHMARK(BM_AddStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One whole snapshot as the workshop takes it while autosaving, the file
// written (and read back) by the update after every one; a stack of its
// own each time, as above.
void BM_WorkshopSnapshot(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    SaveFolder();
    c_Creature& creature = *Creature().creature;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            Ref<c_UndoStack> stack = c_UndoStack::m_new2(true);
            stack->p_AddStep(c_CreatureFile::m_SaveToJsonObject(creature), false);
            UpdateThrough(*stack);
        }
    }
    Counters(state, c_CreatureFile::m_SaveToJsonObject(creature));
}
BENCHMARK(BM_WorkshopSnapshot)->Unit(benchmark::kMillisecond);

// An undo and a redo between two steps already checked, each written by
// the update after it: without a new check (0); and the same with the two
// steps' verdicts forgotten first, so each write reads its text back (1).
void BM_UndoRedoOntoCheckedSteps(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    SaveFolder();
    c_Creature& creature = *Creature().creature;
    Ref<c_JsonArray> first = c_CreatureFile::m_SaveToJsonObject(creature);
    // Another name makes another text of the same creature.
    const std::string name = creature.m_name;
    creature.m_name = name + " again";
    Ref<c_JsonArray> second = c_CreatureFile::m_SaveToJsonObject(creature);
    creature.m_name = name;
    Ref<c_UndoStack> stack = c_UndoStack::m_new2(true);
    const bool forget = state.range(0) != 0;
    {
        QuietStdout quiet;
        stack->p_AddStep(first, false);
        UpdateThrough(*stack);
        stack->p_AddStep(second, false);
        UpdateThrough(*stack);
        for (auto _ : state) {
            if (forget)
                stack->m_verdicts = c_ReadBackVerdicts(&c_UndoStack::m_PrepareAutosave, &c_UndoStack::m_JudgeAutosave);
            stack->p_Undo();
            UpdateThrough(*stack);
            stack->p_Redo();
            UpdateThrough(*stack);
        }
    }
    Counters(state, first);
}
BENCHMARK(BM_UndoRedoOntoCheckedSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The digest under which a verdict is kept, of one snapshot's text.
void BM_SnapshotDigest(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const std::string text = bb_json_Print(c_CreatureFile::m_SaveToJsonObject(*Creature().creature));
    for (auto _ : state) benchmark::DoNotOptimize(c_ReadBackVerdicts::m_KeyOf(text));
    state.counters["file_kb"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK(BM_SnapshotDigest)->Unit(benchmark::kMillisecond);

}  // namespace
