// A seeded random walk through the workshop (the walk is workshop_walk.h,
// its actions workshop_walk_actions.h and workshop_walk_held.h): body and
// brain tool actions through the tools' own input, undo and redo, live
// round trips (stopped, caught by the level's beacon, taken out of the
// dish, killed), saves, loads, dialogs opened and closed, carries ended
// by every road that ends one without the limb put down, and quits with
// every kind of edit open. After every action it checks that
// - no error line was logged;
// - the autosave holds the history's current step;
// - every creature file the game wrote reads back through the game's reader;
// - while editing, the creature in the workshop is the history's current
//   step, unless an edit is still open (a muscle in click mode);
// - an undo then a redo (or, at the oldest step, a redo then an undo) gives
//   back the same file, as the player sees it;
// and the roads check on their own what they are for: a carry's end gives
// the creature back as before the pick-up, and a quit records every edit
// the player held, so the autosave and the next game hold what the player
// saw. A failure prints the seed and the numbered actions that led to it,
// a crash too.
//
// The fixed seeds run in the test command, one after the other in one
// test, which then checks that together they took every kind of action the
// walk knows. Another walk is taken from the environment:
//   VT_RANDOM_SEED=<n>     the seed of
//                          WorkshopRandomWalkFromTheEnvironment.SeedFromTheEnvironment
//                          (skipped while the variable is not set);
//   VT_RANDOM_ACTIONS=<n>  the number of actions of every walk.
// The walk from the environment lists its actions when it ends.
// To replay a failure: VT_RANDOM_SEED=<seed> VT_RANDOM_ACTIONS=<its action>
//   build/bin/test_editors --gtest_filter='WorkshopRandomWalkFromTheEnvironment.*'
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "creature/creaturefile.h"
#include "pool/playersaveload.h"
#include "tests/editors/workshop_walk.h"
#include "tests/editors/workshop_walk_actions.h"
#include "tests/editors/workshop_walk_held.h"
#include "tests/support/random_walk.h"
#include "tests/support/sanitized.h"

namespace {

using vt_test::WorkshopWalk;
namespace ww = vt_test::walk;

// The walk's kinds of action with their weights; an action is chosen among
// those whose state holds, in proportion to its weight, and tells whether
// it did what it is for.
struct WalkAction {
    const char* name;
    int32_t weight;
    bool (*when)(WorkshopWalk&);
    bool (*act)(WorkshopWalk&);
};

const std::vector<WalkAction> kWalkActions = {
    {"body category", 4, ww::editingBody, ww::category},
    {"limb from the palette", 10, ww::editingBody, ww::paletteLimb},
    {"limb carried", 6, ww::editingBody, ww::carryLimb},
    {"click on a part", 4, ww::editingBody, ww::clickPart},
    {"click in the water", 2, ww::editingBody, ww::clickWater},
    {"part deleted", 3, ww::editingBody, ww::deletePart},
    {"Delete key", 1, ww::editingBody, ww::deleteKey},
    {"muscle swiped", 6, ww::editingBody, ww::swipeMuscle},
    {"muscle by clicks", 3, ww::editingBody, ww::clickMuscle},
    {"paint", 5, ww::editingBody, ww::paint},
    {"light", 3, ww::editingBody, ww::light},
    {"symmetry", 2, ww::editing, ww::symmetry},
    {"Brain button", 3, ww::anyState, ww::brainButton},
    {"cell painted", 8, ww::brainReachable, ww::paintCell},
    {"tile clicked", 4, ww::brainReachable, ww::clickTile},
    {"neurite grown", 5, ww::brainReachable, ww::connect},
    {"neuron moved", 3, ww::brainReachable, ww::moveNeuron},
    {"piece deleted", 2, ww::brainReachable, ww::deletePiece},
    {"tool tab", 3, ww::brainReachable, ww::toolTab},
    {"ganglion icon", 1, ww::brainReachable, ww::ganglionIcon},
    {"neuron panel", 3, ww::brainReachable, ww::neuronPanel},
    {"brain key", 2, ww::brainReachable, ww::brainKey},
    {"undo", 6, ww::editing, ww::undo},
    {"redo", 4, ww::editing, ww::redo},
    {"go live", 3, ww::editing, ww::goLive},
    {"play on", 4, ww::liveReachable, ww::whileLive},
    {"stopped", 4, ww::liveReachable, ww::stopped},
    {"caught", 2, ww::liveWithCreatureReachable, ww::caught},
    {"killed", 1, ww::liveReachable, ww::killed},
    {"taken out", 1, ww::liveWithCreatureReachable, ww::takenOut},
    {"save", 2, ww::editing, ww::save},
    {"load", 2, ww::editing, ww::load},
    {"dialog", 2, ww::editing, ww::dialog},
    {"clear", 1, ww::editing, ww::clear},
    {"idle", 1, ww::anyState, ww::idle},
    {"quit", 1, ww::anyState, ww::quit},
    {"carry ended by Space", 2, ww::editingBody, ww::carryEndedBySpace},
    {"carry ended by symmetry", 2, ww::editingBody, ww::carryEndedBySymmetry},
    {"carry ended by another tool", 2, ww::editingBody, ww::carryEndedByAnotherTool},
    {"carry ended by an undo", 2, ww::editingBody, ww::carryEndedByUndo},
    {"carry ended by a redo", 2, ww::editingBody, ww::carryEndedByRedo},
    {"carry let go where nothing takes it", 2, ww::editingBody, ww::carryLetGoWhereNothingTakesIt},
    {"quit carrying a limb", 1, ww::editingBody, ww::quitCarrying},
    {"quit with an open muscle", 1, ww::editingBody, ww::quitWithAnOpenMuscle},
    {"quit with a held stroke", 1, ww::editingBody, ww::quitWithAHeldStroke},
    {"quit with a brain drag", 1, ww::editing, ww::quitWithABrainDrag},
};

std::vector<std::string> KindNames() {
    std::vector<std::string> names;
    for (const WalkAction& a : kWalkActions) names.push_back(a.name);
    return names;
}

// The walks of the test command: a few seeds of a modest length each, which
// together take every kind of action (the third goes live as an egg) within
// some seconds of the unit tests' time. The sanitizers make an action about
// ten times as costly: there the walks are shorter, for the memory checks
// they are there for, and the kinds they take are not counted.
struct SeedCase {
    const char* name;
    uint32_t seed;
};
constexpr SeedCase kSeedCases[] = {{"Seed1", 1}, {"Seed2", 2}, {"Seed3", 3}};
constexpr int32_t kActionsPerWalk = vt_test::kSanitized ? 30 : 80;
// Times a kind may come to nothing before the walk no longer seeks it out.
constexpr int32_t kMissesBeforeWeights = 3;
// Updates the walk lets pass for the autosave, which is written once the
// edits have paused for its interval (eight updates at thirty a second),
// then takes a few updates more: one each for its digest, its check and its
// rename (a bound well above both).
constexpr int kAutosaveUpdates = 40;
constexpr int32_t kErrorLinesShown = 5;

// A number from the environment, or the fallback when it is not set.
bool EnvNumber(const char* name, uint32_t* out) {
    const char* text = std::getenv(name);
    if (!text || !*text) return false;
    *out = static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
    return true;
}

int32_t WalkLength() {
    uint32_t n = 0;
    return EnvNumber(vt_test::kWalkActionsVariable, &n) ? static_cast<int32_t>(n) : kActionsPerWalk;
}

class WorkshopRandomWalk : public WorkshopWalk {
protected:
    uint32_t walkSeed() override { return seed_; }

    // The walk: actions chosen by weight among those whose state holds, and
    // the checks after each; it stops at the first problem, and says
    // whether it found none.
    bool walk(int32_t length, bool tellActions = false) {
        const vt_test::WalkCrashNote crashNote(record);
        // The game's start is checked as every action is.
        if (const std::string problem = checkLog(); !problem.empty()) {
            ADD_FAILURE() << record.Report(problem);
            return false;
        }
        rememberFiles();
        std::vector<int32_t> weights(kWalkActions.size());
        std::map<std::string, int32_t> misses;
        const auto started = std::chrono::steady_clock::now();
        for (int32_t n = 1; n <= length; ++n) {
            for (size_t i = 0; i < weights.size(); ++i) {
                const WalkAction& a = kWalkActions[i];
                weights[i] = a.when(*this) ? a.weight : 0;
            }
            // Only the kinds this walk has not taken yet while one of them can
            // be taken: a short walk takes nearly every kind, and then draws
            // them all by weight. A kind that came to nothing a few times is
            // left to the weights, so it cannot hold the walk.
            std::vector<int32_t> fresh = weights;
            for (size_t i = 0; i < fresh.size(); ++i)
                if (tally.Count(kWalkActions[i].name) > 0 || misses[kWalkActions[i].name] >= kMissesBeforeWeights)
                    fresh[i] = 0;
            if (std::any_of(fresh.begin(), fresh.end(), [](int32_t w) { return w > 0; })) weights = fresh;
            const int32_t chosen = dice.ByWeight(weights);
            if (chosen < 0) {
                ADD_FAILURE() << record.Report(std::string("no action can be taken (") + (live() ? "live" : "editing") +
                                               (modalOpen() ? ", a dialog open" : "") +
                                               (player() ? ", a player creature" : ", no player creature") + ")");
                return false;
            }
            const WalkAction& action = kWalkActions[static_cast<size_t>(chosen)];
            record.Begin(action.name);
            if (action.act(*this)) tally.Took(action.name);
            else ++misses[action.name];
            if (!record.Noted()) note("nothing to do");
            std::string problem = finding_;
            if (problem.empty() && HasFailure()) problem = "a test assertion failed during the action";
            if (problem.empty()) problem = checkAll();
            if (!problem.empty()) {
                ADD_FAILURE() << record.Report(problem);
                return false;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const std::string missing = tally.Missing(KindNames());
        std::fprintf(stderr, "seed %u: %d actions in %.1f s (%.1f a second); taken: %s; not taken: %s\n", seed_, length,
                     seconds, seconds > 0 ? length / seconds : 0.0, tally.Line(KindNames()).c_str(),
                     missing.empty() ? "none" : missing.c_str());
        if (tellActions) std::fprintf(stderr, "%s", record.Listing().c_str());
        return true;
    }

    std::string checkAll() {
        std::string problem = settleAutosave();
        if (problem.empty()) problem = checkLog();
        if (problem.empty()) problem = checkAutosave();
        if (problem.empty()) problem = checkFiles();
        if (problem.empty()) problem = checkCreature();
        if (problem.empty()) problem = checkUndoRedo();
        if (problem.empty()) problem = checkLog();
        return problem;
    }

    // ------------------------------------------------------------ the checks

    // The history takes an edit marked in an update at the start of the
    // next, and the autosave is written once the edits have paused for its
    // interval of the frame clock, while live too (a brain edit): one
    // update, then those the pause takes, as the game runs them. The write
    // itself runs on a worker beside the updates: before each update the
    // walk waits for the worker's present half by its progress, and the
    // update goes on from there.
    std::string settleAutosave() {
        tick();
        c_UndoStack& h = history();
        for (int i = 0; i < kAutosaveUpdates && (h.m_autosaveWaiting || h.p_AutosaveRunning()); ++i) {
            h.p_WaitForAutosaveWorker();
            tick();
        }
        if (h.m_autosaveWaiting || h.p_AutosaveRunning())
            return "the autosave was not written within " + std::to_string(kAutosaveUpdates) + " updates";
        return "";
    }

    std::string checkLog() {
        const std::string log = takeLog();
        record.KeepLog(log);
        std::istringstream lines(log);
        std::string line, errors;
        int32_t count = 0;
        while (std::getline(lines, line)) {
            if (line.find("ERROR") == std::string::npos) continue;
            if (++count <= kErrorLinesShown) errors += "\n  " + line;
        }
        if (count > kErrorLinesShown) errors += "\n  (" + std::to_string(count - kErrorLinesShown) + " more)";
        return errors.empty() ? "" : "an error line was logged:" + errors;
    }

    std::string currentStep() {
        const c_UndoStack& h = history();
        if (h.m_snapshots.empty()) return "";
        return h.m_snapshots[static_cast<size_t>(h.m_cursor)];
    }

    std::string checkAutosave() {
        const std::string current = currentStep();
        if (current.empty()) return "";
        const std::string saved = vt_test::ReadFile(autosavePath());
        if (saved == current) return "";
        return "the autosave is not the history's current step (" + std::to_string(history().m_cursor) + " of " +
               std::to_string(history().p_Count()) + ")" +
               vt_test::WalkDifference(saved, current, "autosave", "current");
    }

    // Every creature file under the save folder (the walk's level's own
    // files aside), by its path.
    std::map<std::string, std::string> savedFiles() {
        std::map<std::string, std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder->Root(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::filesystem::path& p = it->path();
            if (it->is_regular_file(ec) && p.extension() == ".json" && p.parent_path().filename() != kLevel)
                out[p.string()] = vt_test::ReadFile(p);
        }
        return out;
    }
    void rememberFiles() { files_ = savedFiles(); }

    // The creature files the game wrote since the last look (the autosave,
    // the saves, a refused autosave kept aside) read back as the game reads
    // them: the autosave as the next level's start does (emptied, it is no
    // creature to offer), a save as a load does. Both build the creature in
    // a dish of their own and leave nothing behind.
    std::string checkFiles() {
        std::map<std::string, std::string> now = savedFiles();
        std::string problem;
        for (const auto& [path, text] : now) {
            auto before = files_.find(path);
            if (before != files_.end() && before->second == text) continue;
            const std::string why = std::filesystem::path(path).filename() == c_UndoStack::m_AUTOSAVE_NAME
                                        ? c_UndoStack::m_ReadBack(text)
                                        : c_PlayerSaveLoadHelper::m_ReadBack(text);
            if (!why.empty()) problem += "\n  " + path + ": " + why;
        }
        files_ = std::move(now);
        return problem.empty() ? "" : "a file the game wrote does not read back:" + problem;
    }

    // The creature as the player sees it, as a save writes it (with a limb
    // that is being carried where it was).
    std::string shown() { return player() ? vt_test::WalkComparable(game->p_PlayerCreatureFile(*player())) : ""; }

    std::string checkCreature() {
        if (live() || modalOpen() || !player() || player()->m_branches.empty() || editOpen()) return "";
        const std::string current = vt_test::WalkComparable(bb_json_ParseArray(currentStep()));
        const std::string seen = shown();
        if (vt_test::WalkSame(seen, current)) return "";
        return "the creature in the workshop is not the history's current step (" + std::to_string(history().m_cursor) +
               " of " + std::to_string(history().p_Count()) + ")" +
               vt_test::WalkDifference(seen, current, "creature", "current");
    }

    void undoChord(bool redo) {
        holdKey(kKeyControl, true);
        if (redo) holdKey(kKeyShift, true);
        hitKey(c_EditorControlsMenu::m_KEY_UNDO);
        tick();
        if (redo) holdKey(kKeyShift, false);
        holdKey(kKeyControl, false);
        ticks(3);
    }

    // An undo then a redo, or at the oldest step a redo then an undo, gives
    // back the file the player saw, an edit still open included.
    std::string checkUndoRedo() {
        if (live() || modalOpen() || !player() || player()->m_branches.empty()) return "";
        const bool undoFirst = history().p_UndoAvailable();
        if (!undoFirst && !history().p_RedoAvailable()) return "";
        // An open edit becomes a step of its own before the redo, which cuts
        // the redo history as every new step does: only an undo first gives
        // it back.
        if (!undoFirst && editOpen()) return "";
        const std::string before = shown();
        const std::string open = openEdits();
        undoChord(!undoFirst);
        undoChord(undoFirst);
        note(undoFirst ? "checked: Ctrl+Z, Ctrl+Shift+Z" : "checked: Ctrl+Shift+Z, Ctrl+Z");
        std::string problem = settleAutosave();
        if (!problem.empty()) return problem;
        const std::string after = shown();
        const std::string current = vt_test::WalkComparable(bb_json_ParseArray(currentStep()));
        if (vt_test::WalkSame(after, before) && vt_test::WalkSame(current, before)) return "";
        return std::string(undoFirst ? "an undo then a redo" : "a redo then an undo") +
               " did not give back the same file" + (open.empty() ? "" : " (held before:" + open + ")") +
               vt_test::WalkDifference(before, after, "before", "after") +
               vt_test::WalkDifference(before, current, "before", "current");
    }

    uint32_t seed_ = 0;
    std::map<std::string, std::string> files_;
};

// The fixed seeds, one after the other, each in a game of its own in a save
// folder of its own; together they must have taken every kind of action.
class WorkshopRandomWalkFixedSeeds : public WorkshopRandomWalk {
protected:
    WorkshopRandomWalkFixedSeeds() { seed_ = kSeedCases[0].seed; }
};

TEST_F(WorkshopRandomWalkFixedSeeds, KeepTheHistoryTheAutosaveAndTheFilesWholeAndTogetherTakeEveryKind) {
    vt_test::WalkTally together;
    for (size_t i = 0; i < std::size(kSeedCases); ++i) {
        SCOPED_TRACE(kSeedCases[i].name);
        if (i > 0) {
            TearDown();
            seed_ = kSeedCases[i].seed;
            SetUp();
            if (HasFatalFailure()) return;
        }
        if (!walk(WalkLength())) return;
        together.Add(tally);
    }
    // A kind no seed took is a road the walk no longer goes: a carry that
    // never ends so, a quit that never meets that edit.
    if (!vt_test::kSanitized && WalkLength() >= kActionsPerWalk) {
        EXPECT_EQ(together.Missing(KindNames()), "")
            << "kinds of action the fixed seeds never took; taken: " << together.Line(KindNames());
    }
}

class WorkshopRandomWalkFromTheEnvironment : public WorkshopRandomWalk {
protected:
    WorkshopRandomWalkFromTheEnvironment() { EnvNumber(vt_test::kWalkSeedVariable, &seed_); }
};

TEST_F(WorkshopRandomWalkFromTheEnvironment, SeedFromTheEnvironment) {
    uint32_t seed = 0;
    if (!EnvNumber(vt_test::kWalkSeedVariable, &seed)) GTEST_SKIP() << vt_test::kWalkSeedVariable << " is not set";
    walk(WalkLength(), true);
}

}  // namespace
