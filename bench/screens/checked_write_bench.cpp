// What reading a player's file back costs before it replaces the old one
// (bb_wholefile_WriteChecked), on the largest files the editors make: the
// workshop's autosave of a creature at the creature file's limits, read back
// as a level's start reads it (judged as its build would judge it, without
// building it: creature/creaturefilereadback.h), and the
// largest room the room editor makes (56 by 56 tiles, with its own sites or
// with as many as the room file holds), read back by the room file reader.
// Beside each, the same file written without the check; for the creature
// also its check alone, the check's two parts (the parse of the text, and
// the creature file's read-back of the parsed array), and the main thread's
// share of the workshop's autosave, whose file work and parse run on a
// worker; for the room the main thread's share of the room editor's keep of
// its unsaved room, whose file work and whole reading run on a worker.
//
// Creature shapes (the benchmark's arguments): 0 the workshop snapshot
// benchmark's creature (256 parts, 1023 joints and units, 256 muscles, 512
// neurons); 1 that creature with all the body editor still lets a player
// add (1024 joints and units, 552 neurons, a light on every part and a group
// of lights for every free neuron); 2 the same with 256 lights on every part,
// as many as the colour tool places. The main thread's share is also given
// for two more files of shape 1: 3, its brain running cell scripts the
// file carries (each of its cell scripts another text than the game's, as
// a creature shared by another version of the game carries them); 4, every
// organ making a neuron of its own (the organs' neurons left out of the
// brain, as a limb's organ is saved before it is latched on).
//
// Counters: file_kb, the file's size; parts, joints, muscles, neurons,
// lights, photophores of the creature; cell_scripts, the cell scripts the
// file carries that the game does not hold as its own (they run as a
// file's scripts do); cells of the room (0 when the reader refused it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/screens/largest_creature.h"
#include "bench/support/quiet_stdout.h"
#include "bench/support/shipped_content.h"
#include "bench/support/smoke.h"
#include "content/cellscripts.h"
#include "core/json.h"
#include "core/random.h"
#include "core/wholefile.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "geom/maths.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "pool/playersaveload.h"
#include "screens/backgroundkeep.h"
#include "screens/undostack.h"

namespace {

// The room editor's largest room, tiles a side.
constexpr float kLargestRoom = 56.0f;

// A folder of its own for the files written, removed when the program ends.
const std::string& Folder() {
    struct Temp {
        std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("vt_bench_checked_" + std::to_string(::getpid()));
        Temp() { std::filesystem::create_directories(root); }
        ~Temp() {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    };
    static Temp temp;
    static const std::string path = temp.root.string() + "/";
    return path;
}

// The files of shape 1 that carry their own cell scripts (3) and whose
// organs make their own neurons (4).
constexpr int64_t kCarriedCellScripts = 3;
constexpr int64_t kOrgansMakeNeurons = 4;

vt_bench::LargestCreatureShape ShapeOf(int64_t arg) {
    vt_bench::LargestCreatureShape shape;
    shape.full = arg >= 1;
    shape.lightsPerPart = arg == 2 ? c_CreatureFile::m_MAX_LIGHTS : std::min<int64_t>(arg, 1);
    return shape;
}

// Each cell script the file carries becomes another text under its own
// key, which the brain parts then name.
void CarryOwnCellScripts(c_JsonArray& file) {
    Ref<c_JsonArray> scripts = file.p_GetArray(c_CreatureFile::m_CELL_SCRIPTS);
    std::map<int32_t, int32_t> renamed;
    for (int32_t i = 0; i < scripts->p_Length(); ++i) {
        Ref<c_JsonObject> item = scripts->p_GetObject(i);
        const std::string text = "var carried = 1;" + item->p_GetString("script", "");
        const int32_t key = bb_maths_StringHash(text);
        renamed[item->p_GetInt("hash", 0)] = key;
        item->p_SetInt("hash", key);
        item->p_SetString("script", text);
    }
    Ref<c_JsonArray> parts = file.p_GetArray(c_CreatureFile::m_BIOBITS);
    for (int32_t i = 0; i < parts->p_Length(); ++i) {
        Ref<c_JsonObject> part = parts->p_GetObject(i);
        part->p_SetInt("script", renamed[part->p_GetInt("script", 0)]);
    }
}

// Each organ's neuron goes from the brain, and the organ names none.
void OrgansMakeTheirNeurons(c_JsonArray& file) {
    std::set<int32_t> gone;
    Ref<c_JsonArray> parts = file.p_GetArray(c_CreatureFile::m_PARTS);
    for (int32_t i = 0; i < parts->p_Length(); ++i) {
        Ref<c_JsonObject> organ = parts->p_GetObject(i)->p_GetObject("organ");
        if (!organ || !organ->p_Contains("cell")) continue;
        gone.insert(organ->p_GetInt("cell", 0));
        organ->p_Remove("cell");
    }
    Ref<c_JsonArray> brain = file.p_GetArray(c_CreatureFile::m_BIOBITS);
    Ref<c_JsonArray> kept = c_JsonArray::m_new();
    for (int32_t i = 0; i < brain->p_Length(); ++i)
        if (!gone.count(brain->p_GetObject(i)->p_GetInt("id", 0))) kept->p_Push(brain->p_Get(i));
    file.p_Set(c_CreatureFile::m_BIOBITS, kept);
}

// The file of the creature as the benchmark's argument asks for it.
Ref<c_JsonArray> FileOf(int64_t arg, c_Creature& creature) {
    Ref<c_JsonArray> file = c_CreatureFile::m_SaveToJsonObject(creature);
    if (arg == kCarriedCellScripts) CarryOwnCellScripts(*file);
    if (arg == kOrgansMakeNeurons) OrgansMakeTheirNeurons(*file);
    return file;
}

// The cell scripts of the file the game does not hold as its own.
int32_t CarriedCellScripts(const std::string& text) {
    Ref<c_JsonArray> scripts = bb_json_ParseArray(text)->p_GetArray(c_CreatureFile::m_CELL_SCRIPTS);
    int32_t carried = 0;
    for (int32_t i = 0; i < scripts->p_Length(); ++i) {
        Ref<c_BiobitScriptInterface> own =
            c_BiobitScriptInterface::m_GetFromHash(scripts->p_GetObject(i)->p_GetInt("hash", 0));
        if (!own || own->m_untrusted) ++carried;
    }
    return carried;
}

// One creature per argument, built once per program.
struct Creature {
    std::unique_ptr<vt_bench::LargestCreature> creature;
    std::string text;
};

const Creature& CreatureOf(int64_t arg) {
    static std::map<int64_t, Creature> made;
    Creature& c = made[arg];
    if (!c.creature) {
        c.creature = std::make_unique<vt_bench::LargestCreature>(ShapeOf(arg));
        QuietStdout quiet;
        c.text = bb_json_Print(FileOf(arg, *c.creature->creature));
    }
    return c;
}

void CreatureCounters(benchmark::State& state, const Creature& c) {
    const c_CreatureFileTally tally = c.creature->Tally();
    state.counters["file_kb"] = static_cast<double>(c.text.size()) / 1024.0;
    state.counters["parts"] = tally.m_parts;
    state.counters["joints"] = tally.m_joints;
    state.counters["muscles"] = tally.m_muscles;
    state.counters["photophores"] = tally.m_photophores;
    state.counters["neurons"] = c.creature->Neurons();
    state.counters["lights"] = c.creature->Lights();
    state.counters["cell_scripts"] = CarriedCellScripts(c.text);
}

const c_WholeFileCheck& AutosaveCheck() {
    static const c_WholeFileCheck check{c_UndoStack::m_AUTOSAVE_WHAT, &c_UndoStack::m_ReadBack};
    return check;
}

// The autosave's write as the workshop makes it.
void BM_CheckedWriteLargestCreature(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const Creature& c = CreatureOf(state.range(0));
    const std::string path = Folder() + "autosaved_creature.json";
    {
        QuietStdout quiet;
        for (auto _ : state) {
            if (bb_wholefile_WriteChecked(path, c.text, AutosaveCheck()) != c_WholeFileResult::m_WRITTEN) {
                state.SkipWithError("the creature was not kept: the check refused it or the write failed");
                break;
            }
        }
    }
    CreatureCounters(state, c);
}
BENCHMARK(BM_CheckedWriteLargestCreature)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// What the game's updates spend on one checked autosave as the workshop
// writes it: the update that starts it (the text handed to the worker), the
// polls, the creature reader's judgement of the text the worker parsed and
// the report; the digest, the file work, the parse and the rename run on
// the worker and are waited for untimed between updates. Each write is of
// a new text (two names in turn) with the verdicts forgotten, those on the
// cell scripts' runs too, so every one is judged whole. The time is the
// updates' sum per write; longest_update_ms is the median over the writes
// of a write's longest update (the one with the
// judgement, which a frame must fit), longest_update_max_ms the largest of
// them (a busy machine's preemptions land there); updates the updates a
// write took.
void BM_AutosaveMainThreadShare(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const Creature& c = CreatureOf(state.range(0));
    // Another name makes another text of the same creature.
    c_Creature& creature = *c.creature->creature;
    Ref<c_JsonArray> files[2];
    {
        QuietStdout quiet;
        files[0] = FileOf(state.range(0), creature);
        const std::string name = creature.m_name;
        creature.m_name = name + " again";
        files[1] = FileOf(state.range(0), creature);
        creature.m_name = name;
    }
    Ref<c_UndoStack> stack = c_UndoStack::m_new2(true);
    stack->m_autosavePath = Folder() + "autosave_share.json";
    std::vector<double> longest;
    double updates = 0.0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            stack->m_verdicts = c_ReadBackVerdicts(&c_UndoStack::m_PrepareAutosave, &c_UndoStack::m_JudgeAutosave);
            c_CreatureFile::m_ForgetCellScriptRuns();
            stack->p_AddStep(files[longest.size() % 2], false);
            double spent = 0.0, most = 0.0;
            do {
                const auto begin = std::chrono::steady_clock::now();
                stack->p_Update();
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                spent += took;
                most = std::max(most, took);
                updates += 1.0;
                stack->p_WaitForAutosaveWorker();
            } while (stack->p_AutosaveRunning());
            state.SetIterationTime(spent);
            if (stack->m_autosaveWaiting) {
                state.SkipWithError("the autosave was not kept: the check refused it or the write failed");
                break;
            }
            longest.push_back(most);
        }
    }
    if (!longest.empty()) {
        std::sort(longest.begin(), longest.end());
        state.counters["longest_update_ms"] = longest[longest.size() / 2] * 1000.0;
        state.counters["longest_update_max_ms"] = longest.back() * 1000.0;
        state.counters["updates"] = updates / static_cast<double>(longest.size());
    }
    CreatureCounters(state, c);
}
BENCHMARK(BM_AutosaveMainThreadShare)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(kCarriedCellScripts)
    ->Arg(kOrgansMakeNeurons)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The player's save of the creature to the disc as the file dialog's Save
// writes it (pool/playersaveload.h), checked by the load's own reader: the
// whole write, on the thread that asks for it.
void BM_PlayerSaveLargestCreature(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const Creature& c = CreatureOf(state.range(0));
    const std::string path = Folder() + "saved_creature.json";
    std::string text;
    {
        QuietStdout quiet;
        text = c_CreatureFile::m_ToJsonText(c_CreatureFile::m_SaveToJsonObject(*c.creature->creature));
    }
    const c_WholeFileCheck check{"your creature 'bench'", &c_PlayerSaveLoadHelper::m_ReadBack};
    {
        QuietStdout quiet;
        for (auto _ : state) {
            if (bb_wholefile_WriteChecked(path, text, check) != c_WholeFileResult::m_WRITTEN) {
                state.SkipWithError("the creature was not saved: the check refused it or the write failed");
                break;
            }
        }
    }
    CreatureCounters(state, c);
}
BENCHMARK(BM_PlayerSaveLargestCreature)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The check alone: decode, parse, read back (creature/creaturefile.h).
void BM_ReadBackLargestCreature(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const Creature& c = CreatureOf(state.range(0));
    {
        QuietStdout quiet;
        for (auto _ : state) {
            if (!c_UndoStack::m_ReadBack(c.text).empty()) {
                state.SkipWithError("the reader refused the creature");
                break;
            }
        }
    }
    CreatureCounters(state, c);
}
BENCHMARK(BM_ReadBackLargestCreature)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The parts of the check: the text parsed into the JSON layer's values, and
// the creature file's read-back of the parsed array alone (the reader's
// first pass, then what a build would refuse).
void BM_ParseLargestCreature(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const Creature& c = CreatureOf(state.range(0));
    QuietStdout quiet;
    for (auto _ : state) benchmark::DoNotOptimize(bb_json_ParseArray(c.text));
}
BENCHMARK(BM_ParseLargestCreature)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_CreatureReadBackOfParsedLargestCreature(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const Creature& c = CreatureOf(state.range(0));
    QuietStdout quiet;
    Ref<c_JsonArray> array = bb_json_ParseArray(c.text);
    for (auto _ : state) {
        if (!c_CreatureFile::m_ReadBack(array).empty()) {
            state.SkipWithError("the reader refused the creature");
            break;
        }
    }
}
BENCHMARK(BM_CreatureReadBackOfParsedLargestCreature)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_UncheckedWriteLargestCreature(benchmark::State& state) {
    if (!vt_bench::ShippedContentReady(state)) return;
    const Creature& c = CreatureOf(state.range(0));
    const std::string path = Folder() + "unchecked_creature.json";
    for (auto _ : state) {
        if (!bb_wholefile_Write(path, c.text)) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    CreatureCounters(state, c);
}
BENCHMARK(BM_UncheckedWriteLargestCreature)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The room editor's largest room as it makes it (0), and with sites added
// as its tools add them, up to as many as the room file holds (1).
std::string RoomText(bool allSites) {
    QuietStdout quiet;
    bb_random_Seed = 1234;
    Ref<c_RoomGenerator> model = c_RoomGenerator::m_Create(c_Vector2(kLargestRoom, kLargestRoom), 2, 2);
    if (allSites) {
        // Whole pixels inside the room, as the file keeps them; one site a
        // pixel.
        const int32_t side = static_cast<int32_t>(kLargestRoom * c_DishEngine::m_TILE);
        const int32_t margin = static_cast<int32_t>(c_DishEngine::m_TILE);
        std::set<std::pair<int32_t, int32_t>> taken;
        for (const Ref<c_DelaunayPoint>& p : model->m_points)
            taken.emplace(static_cast<int32_t>(p->m_x), static_cast<int32_t>(p->m_y));
        while (model->m_points.size() < static_cast<size_t>(c_RoomGeneratorJson::m_maxSites)) {
            const int32_t x = margin + static_cast<int32_t>(bb_random_Rnd3(static_cast<float>(side - 2 * margin)));
            const int32_t y = margin + static_cast<int32_t>(bb_random_Rnd3(static_cast<float>(side - 2 * margin)));
            if (taken.emplace(x, y).second)
                model->m_points.push_back(c_DelaunayPoint::m_new(static_cast<float>(x), static_cast<float>(y)));
        }
        model->p_RebuildCells();
    }
    return c_RoomGeneratorJson::m_ToString(*model);
}

const std::string& LargestRoomText(int64_t arg) {
    static const std::string made[2] = {RoomText(false), RoomText(true)};
    return made[arg != 0 ? 1 : 0];
}

void RoomCounters(benchmark::State& state) {
    const std::string& text = LargestRoomText(state.range(0));
    state.counters["file_kb"] = static_cast<double>(text.size()) / 1024.0;
    QuietStdout quiet;
    Ref<c_RoomGenerator> model = c_RoomGeneratorJson::m_CreateFromString(text);
    state.counters["cells"] = model ? static_cast<double>(model->m_cells.size()) : 0.0;
}

void BM_CheckedWriteLargestRoom(benchmark::State& state) {
    const std::string& text = LargestRoomText(state.range(0));
    const std::string path = Folder() + "room.json";
    const c_WholeFileCheck check{
        "the room", [](std::string_view bytes) -> std::string {
            return c_RoomGeneratorJson::m_CreateFromString(std::string(bytes)) ? "" : "the room file reader refuses it";
        }};
    {
        QuietStdout quiet;
        for (auto _ : state) {
            if (bb_wholefile_WriteChecked(path, text, check) != c_WholeFileResult::m_WRITTEN) {
                state.SkipWithError("the room was not kept: the check refused it or the write failed");
                break;
            }
        }
    }
    RoomCounters(state);
}
BENCHMARK(BM_CheckedWriteLargestRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UncheckedWriteLargestRoom(benchmark::State& state) {
    const std::string& text = LargestRoomText(state.range(0));
    const std::string path = Folder() + "unchecked_room.json";
    for (auto _ : state) {
        if (!bb_wholefile_Write(path, text)) {
            state.SkipWithError("the write failed");
            break;
        }
    }
    RoomCounters(state);
}
BENCHMARK(BM_UncheckedWriteLargestRoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the game's updates spend on one keep of the room editor's unsaved
// room, as the editor keeps it (editors/mapeditwindow.h: a c_BackgroundKeep
// of the history's current step, read back by the whole room reader on the
// worker, c_RoomGeneratorJson::m_PrepareCheck): the update that starts it
// (the text told from the saved room's and handed to the worker), the
// polls, the judgement (the reader's held lines logged) and the report; the
// digest, the file work, the room reader and the rename run on the worker
// and are waited for untimed between updates. Each keep is of a new text
// (the room with its walls closed and open in turn) with the verdicts
// forgotten, so every one is read. Counters as BM_AutosaveMainThreadShare's.
void BM_RoomKeepMainThreadShare(benchmark::State& state) {
    const std::string& room = LargestRoomText(state.range(0));
    std::string other = room;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\"enclosed\":true", "\"enclosed\":false"},
                                   {"\"enclosed\":false", "\"enclosed\":true"}}) {
        if (const size_t at = other.find(from); at != std::string::npos) {
            other.replace(at, from.size(), to);
            break;
        }
    }
    const std::string texts[2] = {room, other};
    // The room as last saved: none, as in a room never saved.
    const std::string saved;
    size_t keeps = 0;
    c_BackgroundKeep keep("the unsaved room", &c_RoomGeneratorJson::m_PrepareCheck, &c_RoomGeneratorJson::m_JudgeCheck,
                          [&]() -> const std::string* {
                              const std::string& text = texts[keeps % 2];
                              return text != saved ? &text : nullptr;
                          });
    keep.m_path = Folder() + "unsaved_room.json";
    keep.m_makeFolder = true;
    std::vector<double> longest;
    double updates = 0.0;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            keep.m_verdicts =
                c_ReadBackVerdicts(&c_RoomGeneratorJson::m_PrepareCheck, &c_RoomGeneratorJson::m_JudgeCheck);
            keep.p_Changed();
            double spent = 0.0, most = 0.0;
            do {
                const auto begin = std::chrono::steady_clock::now();
                keep.p_Update();
                const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
                spent += took;
                most = std::max(most, took);
                updates += 1.0;
                keep.p_WaitForWorker();
            } while (keep.p_Running());
            state.SetIterationTime(spent);
            if (keep.m_waiting) {
                state.SkipWithError("the room was not kept: the check refused it or the write failed");
                break;
            }
            longest.push_back(most);
            ++keeps;
        }
    }
    if (!longest.empty()) {
        std::sort(longest.begin(), longest.end());
        state.counters["longest_update_ms"] = longest[longest.size() / 2] * 1000.0;
        state.counters["longest_update_max_ms"] = longest.back() * 1000.0;
        state.counters["updates"] = updates / static_cast<double>(longest.size());
    }
    RoomCounters(state);
}
// The keeps measured: the time counted is the main thread's small share,
// so a minimum time would run the worker's reading hundreds of times.
constexpr int64_t kRoomKeeps = 40;
BENCHMARK(BM_RoomKeepMainThreadShare)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(vt_bench::Count(kRoomKeeps))
    ->Unit(benchmark::kMillisecond);

}  // namespace
