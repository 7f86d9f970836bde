// A seeded random walk through the workshop (the actions are in
// workshop_walk.h): body and brain tool actions through the tools' own
// input, undo and redo, live round trips (stopped, caught by the level's
// beacon, taken out of the dish, killed), saves, loads, dialogs opened and
// closed, and quits. After every action it checks that
// - no error line was logged;
// - the autosave holds the history's current step;
// - every creature file the game wrote reads back through the game's reader;
// - while editing, the creature in the workshop is the history's current
//   step, unless an edit is still open (a muscle in click mode);
// - an undo then a redo (or, at the oldest step, a redo then an undo) gives
//   back the same file, as the player sees it.
// A failure prints the seed and the numbered actions that led to it.
//
// The fixed seeds run in the test command. Another walk is taken from the
// environment:
//   VT_RANDOM_SEED=<n>     the seed of
//                          WorkshopRandomWalkFromTheEnvironment.SeedFromTheEnvironment
//                          (skipped while the variable is not set);
//   VT_RANDOM_ACTIONS=<n>  the number of actions of every walk.
// The walk from the environment lists its actions when it ends.
// To replay a failure: VT_RANDOM_SEED=<seed> VT_RANDOM_ACTIONS=<its action>
//   build/bin/test_editors --gtest_filter='WorkshopRandomWalkFromTheEnvironment.*'
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/json.h"
#include "creature/creaturefile.h"
#include "pool/playersaveload.h"
#include "tests/editors/workshop_walk.h"
#include "tests/support/sanitized.h"

namespace {

using vt_test::WorkshopWalk;

// The walks of the test command: a few seeds of a modest length each, so
// that together they take every kind of action (the third goes live as an
// egg) within a few seconds of the unit tests' time. The sanitizers make an
// action about ten times as costly: there the walks are shorter.
constexpr uint32_t kSeeds[] = {1, 2, 3};
constexpr int32_t kActionsPerWalk = vt_test::kSanitized ? 30 : 80;
// Every this many actions the walk takes a kind of action it has not taken
// yet, where it can.
constexpr int32_t kNewKindEvery = 4;
// Updates the walk lets pass for the autosave, which is written once the
// edits have paused for its interval (eight updates at thirty a second).
constexpr int kAutosaveUpdates = 20;
// Log lines kept to show with a failure.
constexpr size_t kLogTail = 40;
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
    return EnvNumber("VT_RANDOM_ACTIONS", &n) ? static_cast<int32_t>(n) : kActionsPerWalk;
}

class WorkshopRandomWalk : public WorkshopWalk {
protected:
    // The walk: actions chosen by weight among those whose state holds, and
    // the checks after each; it stops at the first problem.
    void walk(int32_t length, bool tellActions = false) {
        const uint32_t seed = walkSeed();
        // The game's start is checked as every action is.
        done_.push_back("0: the game starts");
        if (const std::string problem = checkLog(); !problem.empty()) {
            FAIL() << report(seed, problem);
            return;
        }
        rememberFiles();
        std::vector<int32_t> weights(vt_test::kWalkActions.size());
        const auto started = std::chrono::steady_clock::now();
        for (int32_t n = 1; n <= length; ++n) {
            int32_t total = 0;
            for (size_t i = 0; i < weights.size(); ++i) {
                const vt_test::WalkAction& a = vt_test::kWalkActions[i];
                weights[i] = a.when(*this) ? a.weight : 0;
                total += weights[i];
            }
            if (total == 0) {
                FAIL() << report(seed, "no action can be taken (" + std::string(live() ? "live" : "editing") +
                                           (modalOpen() ? ", a dialog open" : "") +
                                           (player() ? ", a player creature" : ", no player creature") + ")");
                return;
            }
            // Now and then only the kinds this walk has not taken yet, where
            // one can be taken: a short walk takes nearly every kind.
            if (n % kNewKindEvery == 0) {
                int32_t fresh = 0;
                for (size_t i = 0; i < weights.size(); ++i)
                    if (counts_[vt_test::kWalkActions[i].name] == 0) fresh += weights[i];
                if (fresh > 0) {
                    for (size_t i = 0; i < weights.size(); ++i)
                        if (counts_[vt_test::kWalkActions[i].name] > 0) weights[i] = 0;
                    total = fresh;
                }
            }
            int32_t roll = below(total);
            size_t chosen = 0;
            while (roll >= weights[chosen]) roll -= weights[chosen++];
            const vt_test::WalkAction& action = vt_test::kWalkActions[chosen];
            doing_.clear();
            action.act(*this);
            if (doing_.empty()) doing_ = "nothing to do";
            done_.push_back(std::to_string(n) + ": " + action.name + ": " + doing_);
            actionsDone_ = n;
            ++counts_[action.name];
            std::string problem = finding_;
            if (problem.empty() && HasFailure()) problem = "a test assertion failed during the action";
            if (problem.empty()) problem = checkAll();
            if (!problem.empty()) {
                FAIL() << report(seed, problem);
                return;
            }
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::string kinds;
        for (const vt_test::WalkAction& a : vt_test::kWalkActions)
            kinds += std::string(" ") + a.name + "=" + std::to_string(counts_[a.name]);
        std::fprintf(stderr, "seed %u: %d actions in %.1f s (%.1f a second);%s\n", seed, length, seconds,
                     seconds > 0 ? length / seconds : 0.0, kinds.c_str());
        if (tellActions)
            for (const std::string& d : done_) std::fprintf(stderr, "  %s\n", d.c_str());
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
    // interval of the frame clock: one update, then those the pause takes,
    // as the game runs them. Live play never stops for the autosave's
    // check: a step taken while live (a brain edit) waits for the workshop.
    std::string settleAutosave() {
        tick();
        if (live()) return "";
        for (int i = 0; i < kAutosaveUpdates && history().m_autosaveWaiting; ++i) tick();
        if (history().m_autosaveWaiting)
            return "the autosave was not written within " + std::to_string(kAutosaveUpdates) + " updates";
        return "";
    }

    std::string checkLog() {
        std::istringstream lines(takeLog());
        std::string line, errors;
        int32_t count = 0;
        while (std::getline(lines, line)) {
            logTail_.push_back(line);
            if (logTail_.size() > kLogTail) logTail_.pop_front();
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
        if (current.empty() || live()) return "";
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

    // The edits a tool still holds between actions ("" for none): a muscle
    // in click mode, a carried limb, a stroke, a dragged neuron.
    std::string openEdits() {
        std::string out;
        if (body().m_muscleTool->m_muscle) out += " an open muscle";
        if (body().m_limbTool->m_heldIsCut) out += " a carried limb";
        if (body().m_colorTool->m_strokeChanged) out += " a paint stroke";
        if (brain().m_moveTool->m_draggedBit) out += " a dragged neuron";
        if (brain().m_connectTool->m_startBit) out += " a neurite being grown";
        return out;
    }
    bool editOpen() { return !openEdits().empty(); }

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
        done_.back() += undoFirst ? " [checked: Ctrl+Z, Ctrl+Shift+Z]" : " [checked: Ctrl+Shift+Z, Ctrl+Z]";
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

    std::string report(uint32_t seed, const std::string& problem) {
        std::string out = "seed " + std::to_string(seed) + ", after action " + std::to_string(actionsDone_) + ": " +
                          problem + "\nThe actions:\n";
        for (const std::string& d : done_) out += "  " + d + "\n";
        out += "Replay: VT_RANDOM_SEED=" + std::to_string(seed) + " VT_RANDOM_ACTIONS=" + std::to_string(actionsDone_) +
               " build/bin/test_editors --gtest_filter='WorkshopRandomWalkFromTheEnvironment.*'\n"
               "The log's last lines:\n";
        for (const std::string& l : logTail_) out += "  " + l + "\n";
        return out;
    }

    std::vector<std::string> done_;
    int32_t actionsDone_ = 0;
    std::map<std::string, std::string> files_;
    std::deque<std::string> logTail_;
    std::map<std::string, int32_t> counts_;
};

class WorkshopRandomWalkSeeds : public WorkshopRandomWalk, public testing::WithParamInterface<uint32_t> {
protected:
    uint32_t walkSeed() override { return GetParam(); }
};

TEST_P(WorkshopRandomWalkSeeds, KeepsTheHistoryTheAutosaveAndTheFilesWhole) { walk(WalkLength()); }

INSTANTIATE_TEST_SUITE_P(Walks, WorkshopRandomWalkSeeds, testing::ValuesIn(kSeeds),
                         [](const testing::TestParamInfo<uint32_t>& info) {
                             return "Seed" + std::to_string(info.param);
                         });

class WorkshopRandomWalkFromTheEnvironment : public WorkshopRandomWalk {
protected:
    uint32_t walkSeed() override {
        uint32_t seed = 0;
        EnvNumber("VT_RANDOM_SEED", &seed);
        return seed;
    }
};

TEST_F(WorkshopRandomWalkFromTheEnvironment, SeedFromTheEnvironment) {
    uint32_t seed = 0;
    if (!EnvNumber("VT_RANDOM_SEED", &seed)) GTEST_SKIP() << "VT_RANDOM_SEED is not set";
    walk(WalkLength(), true);
}

}  // namespace
