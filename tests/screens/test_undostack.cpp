// The undo history: its bound, the skip after an undo or redo, redos dropped
// by a new snapshot, the limit a level sets, snapshots copied in and out,
// and the autosave file written whole and at most once per interval.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/json.h"
#include "core/playernotice.h"
#include "core/random.h"
#include "core/wholefile.h"
#include "scene2d/asset.h"
#include "scene2d/timekeeper.h"
#include "screens/undostack.h"
#include "tests/screens/creature_snapshot.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"
#include "tests/support/save_sandbox.h"

namespace {

using vt_test::OnePartCreature;

// A snapshot the autosave keeps: a creature told apart by its id.
Ref<c_JsonArray> Snapshot(int id) { return OnePartCreature(std::to_string(id)); }

std::string IdOf(const Ref<c_JsonArray>& a) { return vt_test::OnePartCreatureName(a); }

// A snapshot no level's start would build: a file of one element, told apart
// by the number in it.
Ref<c_JsonArray> Refused(int id) {
    auto file = c_JsonArray::m_new();
    file->p_Push(c_JsonNumber::m_new(int64_t{id}));
    return file;
}

// "5,2,1" as written, with "a..b" standing for every id from a down to b.
std::string Expand(const std::string& list) {
    std::string out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t dots = item.find("..");
        if (dots == std::string::npos) {
            out += (out.empty() ? "" : ",") + item;
            continue;
        }
        for (int i = std::stoi(item.substr(0, dots)); i >= std::stoi(item.substr(dots + 2)); --i)
            out += (out.empty() ? "" : ",") + std::to_string(i);
    }
    return out;
}

std::string LastLine(const std::string& log) {
    std::string last;
    std::stringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line.rfind("| ", 0) == 0 ? line.substr(2) : line;
    return last;
}

// The owner's update, and when it started a write of the autosave, the
// updates that see the write through: the worker's halves are waited for by
// their progress, and each update after one goes on from there.
constexpr int kUpdatesAWriteTakes = 100;

void UpdateThrough(c_UndoStack& stack) {
    stack.p_Update();
    for (int i = 0; i < kUpdatesAWriteTakes && stack.p_AutosaveRunning(); ++i) {
        stack.p_WaitForAutosaveWorker();
        stack.p_Update();
    }
    ASSERT_FALSE(stack.p_AutosaveRunning()) << "the write did not end within " << kUpdatesAWriteTakes << " updates";
}

struct StackCase {
    const char* name;
    // "+a-b" adds snapshots a to b, "+a" one, "!a" one forced; "u" undo,
    // "r" redo, "c" clear the redos; "Ln" sets the limit as a level does;
    // "?a" adds a snapshot no creature reader takes; "w" is the owner's
    // update, "f" a flush of the autosave.
    const char* ops;
    const char* handedOut;  // what undo and redo gave, in order ("-" null)
    const char* kept;       // snapshot ids, newest first
    int cursor;
    bool skip;
    const char* lastLine;
    const char* limitLine;  // a line about the limit, "" when none is logged
};

void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name << ": " << c.ops; }

// Runs the operations of a case on the stack; what undo and redo gave.
std::string RunOps(c_UndoStack& stack, const std::string& operations) {
    std::string handedOut;
    std::stringstream ops(operations);
    for (std::string op; ops >> op;) {
        if (op[0] == '+') {
            const size_t dash = op.find('-', 1);
            const int from = std::stoi(op.substr(1, dash == std::string::npos ? std::string::npos : dash - 1));
            const int to = dash == std::string::npos ? from : std::stoi(op.substr(dash + 1));
            for (int i = from; i <= to; ++i) stack.p_AddStep(Snapshot(i), false);
        } else if (op[0] == '!') {
            stack.p_AddStep(Snapshot(std::stoi(op.substr(1))), true);
        } else if (op == "u" || op == "r") {
            handedOut += (handedOut.empty() ? "" : ",") + IdOf(op == "u" ? stack.p_Undo() : stack.p_Redo());
        } else if (op == "c") {
            stack.p_ClearRedos();
        } else if (op[0] == 'L') {
            stack.p_SetLimit(std::stod(op.substr(1)));
        } else if (op[0] == '?') {
            stack.p_AddStep(Refused(std::stoi(op.substr(1))), false);
        } else if (op == "w") {
            UpdateThrough(stack);
        } else if (op == "f") {
            stack.p_FlushAutosave();
        }
    }
    return handedOut;
}

class UndoHistory : public testing::TestWithParam<StackCase> {};

TEST_P(UndoHistory, KeepsItsBoundCursorAndSkipMark) {
    const StackCase& c = GetParam();
    auto stack = c_UndoStack::m_new();
    vt_test::LogCapture log;
    const std::string handedOut = RunOps(*stack, c.ops);
    const std::string text = log.Text();
    std::string kept;
    for (const std::string& s : stack->m_snapshots) kept += (kept.empty() ? "" : ",") + IdOf(bb_json_ParseArray(s));
    EXPECT_EQ(handedOut, c.handedOut);
    EXPECT_EQ(kept, Expand(c.kept));
    EXPECT_EQ(stack->m_cursor, c.cursor);
    EXPECT_EQ(stack->m_skipNextStep, c.skip);
    EXPECT_EQ(LastLine(text), c.lastLine);
    if (*c.limitLine) {
        EXPECT_EQ(vt_test::CountLinesWith(text, c.limitLine), 1) << text.substr(0, 300);
    } else {
        EXPECT_EQ(vt_test::CountLinesWith(text, "undo limit"), 0);
    }
    EXPECT_EQ(stack->p_UndoAvailable(), stack->m_cursor < stack->p_Count() - 1);
    EXPECT_EQ(stack->p_RedoAvailable(), stack->m_cursor > 0);
}

const StackCase kStackCases[] = {
    {"ThirtyAdditionsKeep24", "+1-30", "", "30..7", 0, false, "adding step, new total : 24", ""},
    {"AfterUndoOneAddIsIgnoredTheNextDropsTheNewest", "+1-3 u +4 +5", "2", "5,2,1", 0, false,
     "adding step, new total : 3", ""},
    {"UndoThenForcedAdditionAddsAtOnce", "+1-3 u !4", "2", "4,2,1", 0, false, "adding step, new total : 3", ""},
    {"UndoThenClearRedosKeepsTheSkipMark", "+1-3 u c", "2", "2,1", 0, true, "getting undo step 1 out of len 3", ""},
    {"AfterClearRedosTheNextAdditionIsStillIgnored", "+1-3 u c +4", "2", "2,1", 0, false,
     "getting undo step 1 out of len 3", ""},
    {"OneSnapshotNeitherUndoesNorRedoes", "+1 u r", "-,-", "1", 0, false, "adding step, new total : 1", ""},
    {"RedoRightAfterUndoGivesTheNewestBack", "+1-2 u r", "1,2", "2,1", 0, true, "getting undo step 1 out of len 2", ""},
    {"LimitMinus5IsRaisedTo2", "L-5 +1-30", "", "30", 0, false, "adding step, new total : 1",
     "undo limit -5.0 is below 2; the limit is 2"},
    {"Limit0IsRaisedTo2", "L0 +1-30", "", "30", 0, false, "adding step, new total : 1",
     "undo limit 0.0 is below 2; the limit is 2"},
    {"Limit1IsRaisedTo2", "L1 +1-30", "", "30", 0, false, "adding step, new total : 1",
     "undo limit 1.0 is below 2; the limit is 2"},
    {"LimitNotANumberIsRaisedTo2", "Lnan +1-30", "", "30", 0, false, "adding step, new total : 1",
     "undo limit nan is below 2; the limit is 2"},
    {"Limit2KeepsOne", "L2 +1-30", "", "30", 0, false, "adding step, new total : 1", ""},
    {"Limit25IsTheDefault", "L25 +1-30", "", "30..7", 0, false, "adding step, new total : 24", ""},
    {"HugeLimitIsLoweredToTheCap", "L1e12 +1-250", "", "250..52", 0, false, "adding step, new total : 199",
     "is above 200; the limit is 200"},
};

INSTANTIATE_TEST_SUITE_P(Steps, UndoHistory, testing::ValuesIn(kStackCases), vt_test::NameOf(&StackCase::name));

// A snapshot with something inside to change.
Ref<c_JsonArray> Nested(int value) {
    auto joint = c_JsonObject::m_new();
    joint->p_SetInt("A", value);
    auto joints = c_JsonArray::m_new();
    joints->p_Push(joint);
    auto file = c_JsonArray::m_new();
    file->p_Push(joints);
    return file;
}

TEST(UndoCopies, ChangingAHandedInOrHandedOutArrayLeavesTheHistoryAlone) {
    auto stack = c_UndoStack::m_new();
    vt_test::LogCapture log;
    Ref<c_JsonArray> first = Nested(1), second = Nested(2);
    stack->p_AddStep(first, false);
    stack->p_AddStep(second, false);
    // What the creature reader does to the array it builds from.
    first->p_GetArray(0)->p_GetObject(0)->p_SetBool("muscle", true);
    second->p_GetArray(0)->p_Push(c_JsonNull::m_new());

    Ref<c_JsonArray> undone = stack->p_Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->p_ToJsonText(), Nested(1)->p_ToJsonText());
    undone->p_GetArray(0)->p_GetObject(0)->p_SetInt("A", 99);
    Ref<c_JsonArray> redone = stack->p_Redo();
    ASSERT_TRUE(redone);
    EXPECT_EQ(redone->p_ToJsonText(), Nested(2)->p_ToJsonText());
    redone->m_data.clear();
    EXPECT_EQ(stack->p_Undo()->p_ToJsonText(), Nested(1)->p_ToJsonText());
    EXPECT_EQ(stack->p_Redo()->p_ToJsonText(), Nested(2)->p_ToJsonText());
}

class Autosave : public testing::Test {
protected:
    void SetUp() override {
        vt_test::LogCapture quiet;
        folder_ = std::make_unique<vt_test::TempSaveFolder>("undo");
        path_ = c_UndoStack::m_DefaultAutosavePath();
    }
    void TearDown() override {
        c_Asset::m_ClearTXT(path_);
        folder_.reset();
    }
    std::unique_ptr<vt_test::TempSaveFolder> folder_;
    std::string path_;
};

TEST_F(Autosave, TheFileIsTheCurrentSnapshotAndReadsBackThoughCached) {
    auto stack = c_UndoStack::m_new2(true);
    EXPECT_EQ(stack->m_autosavePath, folder_->Root().string() + "/logs/autosaved_creature.json");
    vt_test::LogCapture log;
    EXPECT_EQ(stack->p_GetAutosavedFile(), "") << "no file yet";
    // Without a frame clock the owner's next update writes what changed.
    stack->p_AddStep(Snapshot(1), false);
    EXPECT_EQ(vt_test::ReadFile(path_), "") << "an edit never writes";
    UpdateThrough(*stack);
    EXPECT_EQ(stack->p_GetAutosavedFile(), Snapshot(1)->p_ToJsonText());
    stack->p_AddStep(Snapshot(2), false);
    UpdateThrough(*stack);
    const std::string text = vt_test::ReadFile(path_);
    EXPECT_EQ(text.substr(0, 1), "[");
    EXPECT_EQ(text, Snapshot(2)->p_ToJsonText());
    EXPECT_EQ(stack->p_GetAutosavedFile(), text) << "the cached text of the first write was dropped";
    // Undo and redo move through the history, and the file with them.
    stack->p_Undo();
    UpdateThrough(*stack);
    EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(1)->p_ToJsonText());
    EXPECT_EQ(stack->p_GetAutosavedFile(), Snapshot(1)->p_ToJsonText());
    stack->p_Redo();
    UpdateThrough(*stack);
    EXPECT_EQ(vt_test::ReadFile(path_), text);
    EXPECT_EQ(vt_test::CountLinesWith(log.Text(), "ERROR"), 0);
}

// Writes fail, fail, succeed, fail: the old file stays through each failure
// and each run of failures is logged once.
TEST_F(Autosave, AWriteCutShortKeepsTheOldFileAndIsLoggedOncePerRun) {
    auto stack = c_UndoStack::m_new2(true);
    {
        vt_test::LogCapture quiet;
        stack->p_AddStep(Snapshot(1), false);
        UpdateThrough(*stack);
    }
    const std::string old = vt_test::ReadFile(path_);
    ASSERT_EQ(old, Snapshot(1)->p_ToJsonText());
    // Larger than the full disc takes.
    auto big = [](int id) { return OnePartCreature(std::to_string(id) + std::string(4000, 'x')); };
    const std::string childLog = (folder_->Root() / "child.log").string();
    const std::string line = "could not write the autosave";
    auto logged = [&] {
        std::fflush(stdout);
        return vt_test::CountLinesWith(vt_test::ReadFile(childLog), line);
    };
    const auto edit = [&](int id) {
        stack->p_AddStep(big(id), false);
        UpdateThrough(*stack);
    };
    const int status = vt_test::RunWithFileSizeLimit(1024, childLog, [&] {
        edit(2);
        edit(3);
        if (vt_test::ReadFile(path_) != old) return 1;
        if (logged() != 1) return 2;
        vt_test::LiftFileSizeLimit();
        edit(4);
        if (vt_test::ReadFile(path_) != big(4)->p_ToJsonText()) return 3;
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        edit(5);
        if (vt_test::ReadFile(path_) != big(4)->p_ToJsonText()) return 4;
        return logged() == 2 ? 0 : 5;
    });
    EXPECT_EQ(status, 0) << vt_test::ReadFile(childLog);
    EXPECT_EQ(folder_->FilesIn("logs"), 1) << "no temporary file is left behind";
}

// The setting stops the writes only: a file already there is still read.
TEST_F(Autosave, OffStillReadsTheFileWritesNothingAndClearingEmptiesIt) {
    vt_test::WriteFile(path_, Snapshot(7)->p_ToJsonText());
    auto stack = c_UndoStack::m_new2(false);
    vt_test::LogCapture log;
    EXPECT_FALSE(stack->p_IsAutosaving());
    EXPECT_EQ(stack->p_GetAutosavedFile(), Snapshot(7)->p_ToJsonText()) << "the file is offered while autosave is off";
    stack->p_AddStep(Snapshot(8), false);
    UpdateThrough(*stack);
    EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(7)->p_ToJsonText()) << "nothing written while off";
    EXPECT_EQ(c_Asset::m_txt(path_), Snapshot(7)->p_ToJsonText());  // cached now
    stack->p_ClearAutosave();
    EXPECT_TRUE(std::filesystem::is_regular_file(path_));
    EXPECT_EQ(std::filesystem::file_size(path_), 0u);
    stack->m_autosave = true;
    EXPECT_EQ(stack->p_GetAutosavedFile(), "") << "the cached text went with the file";
    EXPECT_EQ(vt_test::CountLinesWith(log.Text(), "Empty string"), 0) << "an emptied autosave is no missing file";
}

// The frame clock at a given time, for the autosave's interval.
class AutosaveInterval : public Autosave {
protected:
    void SetUp() override {
        Autosave::SetUp();
        vt_test::FakeClock::Install(1000);
        c_TimeKeeper::m_Init(60);
    }
    void TearDown() override {
        c_TimeKeeper::m_main.reset();
        vt_test::FakeClock::Uninstall();
        Autosave::TearDown();
    }
    static void At(int32_t ms) {
        vt_test::FakeClock::now = ms;
        c_TimeKeeper::m_Update();
    }
    std::string File() const { return vt_test::ReadFile(path_); }
};

// An edit never writes (reading a large creature back takes longer than an
// update): the owner's update writes the newest snapshot once the edits
// paused for the interval, so painting, a snapshot every update, writes
// only when the stroke ends.
TEST_F(AutosaveInterval, ASnapshotSoonerThanTheIntervalWaitsThenTheNewestIsWritten) {
    constexpr int32_t kFrameMs = 16;
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    At(1000);
    stack->p_AddStep(Snapshot(1), false);
    EXPECT_EQ(File(), "") << "an edit never writes, not even the first";
    UpdateThrough(*stack);
    EXPECT_EQ(File(), "") << "the edit was just now";
    At(1100);
    stack->p_AddStep(Snapshot(2), false);
    At(1200);
    stack->p_AddStep(Snapshot(3), false);
    UpdateThrough(*stack);
    EXPECT_EQ(File(), "");
    At(1449);
    UpdateThrough(*stack);
    EXPECT_EQ(File(), "") << "249 ms after the last edit";
    At(1450);
    UpdateThrough(*stack);
    EXPECT_EQ(File(), Snapshot(3)->p_ToJsonText()) << "the newest, once the edits paused for 250 ms";
    // A stroke of a second, one snapshot per update.
    int id = 10;
    int32_t lastEdit = 0;
    for (int32_t t = 1500; t <= 2500; t += kFrameMs) {
        At(t);
        UpdateThrough(*stack);
        stack->p_AddStep(Snapshot(++id), false);
        lastEdit = t;
    }
    EXPECT_EQ(File(), Snapshot(3)->p_ToJsonText()) << "written during the stroke";
    At(lastEdit + c_UndoStack::m_AUTOSAVE_INTERVAL_MS - 1);
    UpdateThrough(*stack);
    EXPECT_EQ(File(), Snapshot(3)->p_ToJsonText());
    At(lastEdit + c_UndoStack::m_AUTOSAVE_INTERVAL_MS);
    UpdateThrough(*stack);
    EXPECT_EQ(File(), Snapshot(id)->p_ToJsonText()) << "the stroke's last snapshot, once it ended";
}

TEST_F(AutosaveInterval, FlushWritesAWaitingSnapshotAndClearingDropsIt) {
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    At(1000);
    stack->p_AddStep(Snapshot(1), false);
    At(1010);
    stack->p_AddStep(Snapshot(2), false);
    stack->p_FlushAutosave();
    EXPECT_EQ(File(), Snapshot(2)->p_ToJsonText());
    At(1020);
    stack->p_AddStep(Snapshot(3), false);
    stack->p_ClearAutosave();  // the level ended
    At(2000);
    UpdateThrough(*stack);
    stack->p_FlushAutosave();
    EXPECT_EQ(File(), "") << "an emptied autosave stays empty";
}

// The autosave holds the snapshot the cursor stands on, the creature the
// player sees: after an undo the older one, after a redo the newer one. The
// rebuilt creature's own report, which the history skips, writes nothing.
struct CursorCase {
    const char* name;
    const char* ops;  // as in the history's table
    int file;         // the id the autosave holds
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name << ": " << c.ops; }

const CursorCase kCursorCases[] = {
    {"AnAdditionIsWritten", "+1-3", 3},
    {"UndoWritesTheOlderSnapshot", "+1-3 u", 2},
    {"TwoUndosThenARedo", "+1-3 u u r", 2},
    {"RedoBackToTheNewest", "+1-3 u r", 3},
    {"UndoWithNothingOlderKeepsTheFile", "+1 u", 1},
    {"UndoThenDroppingTheRedosKeepsTheUndoneOne", "+1-3 u c", 2},
    {"TheRebuildsSkippedReportWritesNothing", "+1-3 u u +9", 1},
    {"AnEditAfterAnUndoIsWritten", "+1-3 u +9 +4", 4},
    {"AForcedAdditionAfterAnUndo", "+1-3 u !4", 4},
};

class AutosaveCursor : public Autosave, public testing::WithParamInterface<CursorCase> {};

TEST_P(AutosaveCursor, TheFileHoldsTheCurrentSnapshot) {
    const CursorCase& c = GetParam();
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    RunOps(*stack, c.ops);
    UpdateThrough(*stack);
    EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(c.file)->p_ToJsonText());
}

INSTANTIATE_TEST_SUITE_P(Steps, AutosaveCursor, testing::ValuesIn(kCursorCases), vt_test::NameOf(&CursorCase::name));

TEST_F(AutosaveInterval, AnUndoWaitsForTheIntervalAndAFlushWritesTheSnapshotThePlayerSees) {
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    At(1000);
    stack->p_AddStep(Snapshot(1), false);
    At(1250);
    UpdateThrough(*stack);
    ASSERT_EQ(File(), Snapshot(1)->p_ToJsonText());
    At(1300);
    stack->p_AddStep(Snapshot(2), false);
    stack->p_AddStep(Snapshot(3), false);
    At(1400);
    ASSERT_TRUE(stack->p_Undo());
    UpdateThrough(*stack);
    EXPECT_EQ(File(), Snapshot(1)->p_ToJsonText()) << "100 ms after the undo";
    At(1649);
    UpdateThrough(*stack);
    EXPECT_EQ(File(), Snapshot(1)->p_ToJsonText()) << "249 ms after the undo";
    At(1650);
    UpdateThrough(*stack);
    EXPECT_EQ(File(), Snapshot(2)->p_ToJsonText()) << "the undone-to snapshot, not the newest";
    At(1700);
    ASSERT_TRUE(stack->p_Undo());
    stack->p_FlushAutosave();
    EXPECT_EQ(File(), Snapshot(1)->p_ToJsonText()) << "the flush writes the cursor's snapshot";
    At(1710);
    ASSERT_TRUE(stack->p_Redo());
    stack->p_ClearRedos();
    stack->p_FlushAutosave();
    EXPECT_EQ(File(), Snapshot(2)->p_ToJsonText()) << "dropping the redos keeps the current snapshot";
}

// The level's end empties only an autosave its stack offered to the level
// or wrote into: the Kelp Race neither reads nor writes it, and leaves the
// player's creature for the next level.
struct UsedCase {
    const char* name;
    bool autosave;  // the setting when the stack was made
    bool offered;   // the level read the autosave at its start
    bool added;     // a snapshot was added
    bool emptied;
};

void PrintTo(const UsedCase& c, std::ostream* os) { *os << c.name; }

const UsedCase kUsedCases[] = {
    {"NeitherOfferedNorWritten", true, false, false, false},
    {"Offered", true, true, false, true},
    {"Written", true, false, true, true},
    // Offered with the setting off, the file is the player's, not this
    // level's: nothing of the level went into it.
    {"AutosaveOffOffersButNeverEmpties", false, true, true, false},
};

class AutosaveUsed : public Autosave, public testing::WithParamInterface<UsedCase> {};

TEST_P(AutosaveUsed, TheLevelsEndEmptiesOnlyAnAutosaveItUsed) {
    const UsedCase& c = GetParam();
    const std::string players = Snapshot(7)->p_ToJsonText();
    vt_test::WriteFile(path_, players);
    auto stack = c_UndoStack::m_new2(c.autosave);
    vt_test::LogCapture log;
    if (c.offered) stack->p_GetAutosavedFile();
    if (c.added) stack->p_AddStep(Snapshot(8), false);
    stack->p_ClearAutosaveIfUsed();
    EXPECT_TRUE(std::filesystem::is_regular_file(path_));
    if (c.emptied) {
        EXPECT_EQ(vt_test::ReadFile(path_), "");
    } else {
        EXPECT_EQ(vt_test::ReadFile(path_), players);
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, AutosaveUsed, testing::ValuesIn(kUsedCases), vt_test::NameOf(&UsedCase::name));

// A snapshot the autosave's check refuses is kept beside it under a number
// of its own, so a second refusal keeps the first copy; past ten copies the
// oldest goes. Keep is what the refused write does with its text.
class RefusedCopies : public Autosave {
protected:
    std::string Copy(int n) const {
        return (folder_->Root() / "logs" / (c_UndoStack::m_REFUSED_STEM + std::to_string(n) + ".json")).string();
    }
    static std::string Text(int n) { return "refused " + std::to_string(n); }
    std::string Keep(const std::string& text) const { return bb_wholefile_KeepAside(path_, text, "autosave"); }
};

TEST_F(RefusedCopies, EachKeepsItsOwnNameAndTheNewestTenStay) {
    vt_test::LogCapture log;
    EXPECT_EQ(Keep(Text(1)), Copy(1));
    EXPECT_EQ(Keep(Text(2)), Copy(2));
    EXPECT_EQ(vt_test::ReadFile(Copy(1)), Text(1)) << "the second refusal keeps the first copy";
    EXPECT_EQ(vt_test::ReadFile(Copy(2)), Text(2));
    constexpr int kRefusals = c_UndoStack::m_MAX_REFUSED_COPIES + 2;
    for (int n = 3; n <= kRefusals; ++n) EXPECT_EQ(Keep(Text(n)), Copy(n));
    EXPECT_FALSE(std::filesystem::exists(Copy(1)));
    EXPECT_FALSE(std::filesystem::exists(Copy(2)));
    for (int n = 3; n <= kRefusals; ++n) EXPECT_EQ(vt_test::ReadFile(Copy(n)), Text(n)) << n;
    EXPECT_EQ(folder_->FilesIn("logs"), c_UndoStack::m_MAX_REFUSED_COPIES);
    EXPECT_EQ(vt_test::CountLinesWith(log.Text(), "deleted the refused autosave '" + Copy(1) + "'"), 1);
    EXPECT_EQ(vt_test::CountLinesWith(log.Text(), "deleted the refused autosave '" + Copy(2) + "'"), 1);
}

// A copy that cannot be written whole deletes none of the kept ones.
TEST_F(RefusedCopies, ACopyCutShortDeletesNothing) {
    {
        vt_test::LogCapture quiet;
        for (int n = 1; n <= c_UndoStack::m_MAX_REFUSED_COPIES; ++n) Keep(Text(n));
    }
    const std::string childLog = (folder_->Root() / "child.log").string();
    const int status =
        vt_test::RunWithFileSizeLimit(1024, childLog, [&] { return Keep(std::string(4000, 'x')).empty() ? 0 : 1; });
    EXPECT_EQ(status, 0) << vt_test::ReadFile(childLog);
    for (int n = 1; n <= c_UndoStack::m_MAX_REFUSED_COPIES; ++n) EXPECT_EQ(vt_test::ReadFile(Copy(n)), Text(n)) << n;
    EXPECT_EQ(folder_->FilesIn("logs"), c_UndoStack::m_MAX_REFUSED_COPIES) << "nothing of the cut copy is left";
}

// The copy a level's start makes of a refused autosave is the only copy of
// that creature: it has a name of its own, and the refusals of the level's
// snapshots after it, past the ten their copies keep, delete none of it.
TEST_F(RefusedCopies, TheStartsCopyOutlivesTenLaterRefusals) {
    const std::string refusedAtStart = Refused(100)->p_ToJsonText();
    vt_test::WriteFile(path_, refusedAtStart);
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    ASSERT_EQ(stack->p_GetAutosavedFile(), refusedAtStart);
    const std::string startCopy = stack->p_PutRefusedAutosaveAside(refusedAtStart);
    EXPECT_EQ(startCopy, (folder_->Root() / "logs" / (c_UndoStack::m_START_COPY_STEM + "1.json")).string());
    constexpr int kLaterRefusals = c_UndoStack::m_MAX_REFUSED_COPIES + 1;
    for (int n = 1; n <= kLaterRefusals; ++n) {
        stack->p_AddStep(Refused(n), false);
        UpdateThrough(*stack);
    }
    EXPECT_EQ(vt_test::ReadFile(Copy(kLaterRefusals)), Refused(kLaterRefusals)->p_ToJsonText()) << log.Text();
    EXPECT_FALSE(std::filesystem::exists(Copy(1))) << "the later copies keep their newest ten";
    EXPECT_EQ(vt_test::ReadFile(startCopy), refusedAtStart) << log.Text();
    EXPECT_EQ(stack->p_PutRefusedAutosaveAside(Refused(101)->p_ToJsonText()),
              (folder_->Root() / "logs" / (c_UndoStack::m_START_COPY_STEM + "2.json")).string())
        << "a second start's copy keeps the first";
    EXPECT_EQ(vt_test::ReadFile(startCopy), refusedAtStart);
}

// Files of the logs folder that only look like copies are neither counted
// nor deleted: ten copies and one of these, and the next copy is the
// eleventh, the first deleted.
struct ForeignCase {
    const char* name;
    const char* file;
};

void PrintTo(const ForeignCase& c, std::ostream* os) { *os << c.name; }

const ForeignCase kForeignCases[] = {
    {"TheOneNameOfEarlierVersions", "autosaved_creature.refused.json"},
    {"NumberZero", "autosaved_creature.refused.0.json"},
    {"LeadingZero", "autosaved_creature.refused.07.json"},
    {"NotANumber", "autosaved_creature.refused.2x.json"},
    {"NoNumber", "autosaved_creature.refused..json"},
    {"AnotherExtension", "autosaved_creature.refused.12.json.bak"},
    {"NineteenDigits", "autosaved_creature.refused.1234567890123456789.json"},
    {"AFolderOfACopysName", "autosaved_creature.refused.99.json/"},
};

class RefusedForeign : public RefusedCopies, public testing::WithParamInterface<ForeignCase> {};

TEST_P(RefusedForeign, IsNeitherCountedNorDeleted) {
    const ForeignCase& c = GetParam();
    const std::filesystem::path foreign = folder_->Root() / "logs" / c.file;
    const bool folder = std::string(c.file).back() == '/';
    if (folder) std::filesystem::create_directories(foreign);
    else vt_test::WriteFile(foreign, "not ours");
    vt_test::LogCapture log;
    for (int n = 1; n <= c_UndoStack::m_MAX_REFUSED_COPIES; ++n) Keep(Text(n));
    const int next = c_UndoStack::m_MAX_REFUSED_COPIES + 1;
    EXPECT_EQ(Keep(Text(next)), Copy(next));
    EXPECT_FALSE(std::filesystem::exists(Copy(1)));
    EXPECT_EQ(vt_test::ReadFile(Copy(2)), Text(2)) << "only the oldest goes";
    if (folder) EXPECT_TRUE(std::filesystem::is_directory(foreign));
    else EXPECT_EQ(vt_test::ReadFile(foreign), "not ours");
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedForeign, testing::ValuesIn(kForeignCases), vt_test::NameOf(&ForeignCase::name));

// Snapshots a level's start would refuse, each for one reason.
struct RefusedSnapshotCase {
    const char* name;
    std::function<Ref<c_JsonArray>()> snapshot;
    const char* reason;  // in the logged line
};

void PrintTo(const RefusedSnapshotCase& c, std::ostream* os) { *os << c.name; }

const RefusedSnapshotCase kRefusedSnapshots[] = {
    {"NotACreatureFile", [] { return Nested(2); }, "at least nine elements"},
    {"APartDenserThanTheReaderTakes", [] { return OnePartCreature("2", R"("dens":1000.0,)"); }, "out of range"},
    {"AHullOfTwoCorners", [] { return OnePartCreature("2", R"("hull":[0.0,0.0,5.0,5.0],)"); },
     "hull has fewer than three corners"},
};

// The lines told to the player start empty and are forgotten afterwards.
class AutosaveTold : public Autosave {
protected:
    void SetUp() override {
        Autosave::SetUp();
        bb_playernotice_Reset();
    }
    void TearDown() override {
        bb_playernotice_Reset();
        Autosave::TearDown();
    }
};

class AutosaveRefused : public AutosaveTold, public testing::WithParamInterface<RefusedSnapshotCase> {};

// The autosave keeps the last creature the next level's start would build:
// a snapshot the start would refuse leaves the file as it was and is kept
// beside it, the reason goes to the log and the player is told once, not at
// every edit. The same text edited in again is not read again: its reason
// is logged once.
TEST_P(AutosaveRefused, KeepsTheAutosaveBeforeAndIsToldOnce) {
    const RefusedSnapshotCase& c = GetParam();
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    stack->p_AddStep(OnePartCreature("1"), false);
    UpdateThrough(*stack);
    const std::string kept = OnePartCreature("1")->p_ToJsonText();
    ASSERT_EQ(vt_test::ReadFile(path_), kept) << log.Text();
    for (int edit = 0; edit < 2; ++edit) {
        stack->p_AddStep(c.snapshot(), false);
        UpdateThrough(*stack);
    }
    EXPECT_EQ(vt_test::ReadFile(path_), kept);
    EXPECT_EQ(stack->p_GetAutosavedFile(), kept);
    // The refused snapshot waits beside the autosave, once for the two
    // refusals of the same text; no temporary file is left behind.
    EXPECT_EQ(folder_->FilesIn("logs"), 2) << log.Text();
    EXPECT_EQ(vt_test::ReadFile(folder_->Root() / "logs" / (c_UndoStack::m_REFUSED_STEM + "1.json")),
              c.snapshot()->p_ToJsonText());
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u) << log.Text();
    EXPECT_NE(told[0].find("The autosave of your creature was not kept"), std::string::npos) << told[0];
    EXPECT_EQ(log.Count(c.reason), 1) << log.Text();
    EXPECT_EQ(stack->p_Count(), 3) << "the history keeps every step";
}

INSTANTIATE_TEST_SUITE_P(Snapshots, AutosaveRefused, testing::ValuesIn(kRefusedSnapshots),
                         vt_test::NameOf(&RefusedSnapshotCase::name));

// A save folder the autosave cannot be written into: its "logs" is a file,
// or the disc is full (a child process whose files may not grow). Each edit
// tries again; the player is told once and the log says it once.
struct FailedWriteCase {
    const char* name;
    bool fullDisc;
};

void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

class AutosaveNotWritten : public AutosaveTold, public testing::WithParamInterface<FailedWriteCase> {};

TEST_P(AutosaveNotWritten, IsToldOnce) {
    const bool fullDisc = GetParam().fullDisc;
    auto stack = c_UndoStack::m_new2(true);
    // Larger than the full disc takes.
    const std::string longName(2000, 'x');
    const auto editTwice = [&] {
        for (const char* id : {"2", "3"}) {
            stack->p_AddStep(OnePartCreature(id + longName), false);
            UpdateThrough(*stack);
        }
        const std::vector<std::string> told = bb_playernotice_Take();
        if (told.size() != 1) return 1;
        if (told[0].find("The autosave of your creature was not kept") == std::string::npos) return 2;
        return 0;
    };
    if (fullDisc) {
        const std::string childLog = (folder_->Root() / "child.log").string();
        const int status = vt_test::RunWithFileSizeLimit(1024, childLog, editTwice);
        EXPECT_EQ(status, 0) << vt_test::ReadFile(childLog);
        EXPECT_EQ(vt_test::CountLinesWith(vt_test::ReadFile(childLog), "could not write the autosave"), 1);
    } else {
        std::filesystem::remove_all(folder_->Root() / "logs");
        vt_test::WriteFile(folder_->Root() / "logs", "in the way");
        vt_test::LogCapture log;
        EXPECT_EQ(editTwice(), 0) << log.Text();
        EXPECT_EQ(log.Count("could not write the autosave"), 1) << log.Text();
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, AutosaveNotWritten,
                         testing::Values(FailedWriteCase{"LogsIsAFile", false}, FailedWriteCase{"DiscFull", true}),
                         vt_test::NameOf(&FailedWriteCase::name));

// ---------------------------------------------------------------- tried again

// A write into a save folder whose "logs" is a file fails; the snapshot
// stays waiting. Once the file is gone, the quit's flush writes it, or the
// next pause, counted from the failed try so a full disc is not asked every
// update.
struct RetryCase {
    const char* name;
    bool byFlush;
};

void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.name; }

class AutosaveRetried : public AutosaveInterval, public testing::WithParamInterface<RetryCase> {
protected:
    void SetUp() override {
        AutosaveInterval::SetUp();
        bb_playernotice_Reset();
    }
    void TearDown() override {
        bb_playernotice_Reset();
        AutosaveInterval::TearDown();
    }
    // The owner's updates at ms and, when byFlush, the quit's flush.
    void PauseOrQuitAt(int32_t ms, c_UndoStack& stack) {
        if (GetParam().byFlush) {
            stack.p_FlushAutosave();
        } else {
            At(ms);
            UpdateThrough(stack);
        }
    }
};

TEST_P(AutosaveRetried, OnceTheFolderIsBack) {
    constexpr int32_t kEditAt = 1000;
    constexpr int32_t kFailedAt = kEditAt + c_UndoStack::m_AUTOSAVE_INTERVAL_MS;
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    const std::filesystem::path logs = folder_->Root() / "logs";
    std::filesystem::remove_all(logs);
    vt_test::WriteFile(logs, "in the way");
    At(kEditAt);
    stack->p_AddStep(Snapshot(1), false);
    At(kFailedAt);
    UpdateThrough(*stack);
    ASSERT_FALSE(std::filesystem::exists(path_));
    EXPECT_EQ(bb_playernotice_Take().size(), 1u) << "the failure is told";
    std::filesystem::remove(logs);
    At(kFailedAt + 1);
    UpdateThrough(*stack);
    EXPECT_EQ(File(), "") << "not tried again in the next update";
    if (!GetParam().byFlush) {
        At(kFailedAt + c_UndoStack::m_AUTOSAVE_INTERVAL_MS - 1);
        UpdateThrough(*stack);
        EXPECT_EQ(File(), "") << "the pause counts from the failed try";
    }
    PauseOrQuitAt(kFailedAt + c_UndoStack::m_AUTOSAVE_INTERVAL_MS, *stack);
    EXPECT_EQ(File(), Snapshot(1)->p_ToJsonText()) << log.Text();
    EXPECT_FALSE(stack->m_autosaveWaiting);
    EXPECT_EQ(folder_->FilesIn("logs"), 1) << "no temporary file is left behind";
}

// The player clears the logs folder while the game runs: the autosave makes
// it again and writes, at the next pause or at the quit, as the room
// editor's kept room does.
TEST_P(AutosaveRetried, AfterItsFolderWasRemoved) {
    constexpr int32_t kEditAt = 1000;
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    At(kEditAt);
    stack->p_AddStep(Snapshot(1), false);
    At(kEditAt + c_UndoStack::m_AUTOSAVE_INTERVAL_MS);
    UpdateThrough(*stack);
    ASSERT_EQ(File(), Snapshot(1)->p_ToJsonText());
    std::filesystem::remove_all(folder_->Root() / "logs");
    stack->p_AddStep(Snapshot(2), false);
    PauseOrQuitAt(kEditAt + 2 * c_UndoStack::m_AUTOSAVE_INTERVAL_MS, *stack);
    EXPECT_EQ(File(), Snapshot(2)->p_ToJsonText()) << log.Text();
    EXPECT_FALSE(stack->m_autosaveWaiting);
    EXPECT_TRUE(bb_playernotice_Take().empty()) << "nothing to tell: the autosave is kept";
}

// A snapshot the check refuses whose copy cannot be written (a folder
// stands at the copy's name, as a full disc fails it) is told so; once the
// copy can be written it is kept, at the next pause or at the quit, also
// when the player's next edit was written meanwhile, and the player is told
// where.
TEST_P(AutosaveRetried, ARefusedTextWhoseCopyFailedIsKeptOnceThereIsRoom) {
    constexpr int32_t kEditAt = 1000;
    constexpr int32_t kRefusedAt = kEditAt + c_UndoStack::m_AUTOSAVE_INTERVAL_MS;
    const std::filesystem::path copy = folder_->Root() / "logs" / (c_UndoStack::m_REFUSED_STEM + "1.json");
    std::filesystem::create_directories(copy);
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    At(kEditAt);
    stack->p_AddStep(Refused(1), false);
    At(kRefusedAt);
    UpdateThrough(*stack);
    const std::vector<std::string> toldFirst = bb_playernotice_Take();
    ASSERT_EQ(toldFirst.size(), 1u) << log.Text();
    EXPECT_NE(toldFirst[0].find("no copy of it could be kept"), std::string::npos) << toldFirst[0];
    std::filesystem::remove(copy);
    // The player's next edit, written at its own pause; the refused text
    // is not in the autosave, and is in no copy yet.
    stack->p_AddStep(Snapshot(2), false);
    PauseOrQuitAt(kRefusedAt + c_UndoStack::m_AUTOSAVE_INTERVAL_MS, *stack);
    EXPECT_EQ(File(), Snapshot(2)->p_ToJsonText()) << log.Text();
    EXPECT_EQ(vt_test::ReadFile(copy), Refused(1)->p_ToJsonText()) << log.Text();
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u) << log.Text();
    EXPECT_NE(told[0].find("is kept now, as '" + copy.filename().string() + "'"), std::string::npos) << told[0];
    stack->p_FlushAutosave();
    At(kRefusedAt + 3 * c_UndoStack::m_AUTOSAVE_INTERVAL_MS);
    UpdateThrough(*stack);
    EXPECT_EQ(folder_->FilesIn("logs"), 2) << "kept once";
}

INSTANTIATE_TEST_SUITE_P(Roads, AutosaveRetried,
                         testing::Values(RetryCase{"TheQuitsFlush", true}, RetryCase{"TheNextPause", false}),
                         vt_test::NameOf(&RetryCase::name));

// ---------------------------------------------------------------- checked once

// The autosave's reader is asked once per text: an undo or redo onto a step
// already checked, the same creature edited in again and a refused text
// tried again (it stays waiting) write, or keep the old file, without it.
struct CheckCase {
    const char* name;
    const char* ops;  // as in the history's table
    int checks;       // the reader's readings
    int refusals;     // refusals logged
    int file;         // the id the autosave holds
    bool waiting;     // the current snapshot still waits to be written
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name << ": " << c.ops; }

const CheckCase kCheckCases[] = {
    {"UndoOntoACheckedStep", "+1 w +2 w u w", 2, 0, 1, false},
    {"RedoOntoACheckedStep", "+1 w +2 w u w r w", 2, 0, 2, false},
    {"TheSameCreatureEditedInAgain", "+1 w +2 w +1 w", 2, 0, 1, false},
    {"ARefusedTextTriedAgain", "+1 w ?2 w w f", 2, 1, 1, true},
    {"ARefusedTextEditedInAgain", "+1 w ?2 w +3 w ?2 w", 3, 1, 3, true},
    {"UndoOntoARefusedStep", "+1 w ?2 w +3 w u w f", 3, 1, 3, true},
};

class AutosaveChecked : public AutosaveTold, public testing::WithParamInterface<CheckCase> {};

TEST_P(AutosaveChecked, OncePerText) {
    const CheckCase& c = GetParam();
    auto stack = c_UndoStack::m_new2(true);
    // The reader's halves: the parse (on the write's worker) and the
    // judgement; a kept verdict spares both.
    std::atomic<int> parses{0};
    int checks = 0;
    stack->m_verdicts.m_prepare = [&parses](std::string_view bytes, const std::atomic<bool>& stop) {
        ++parses;
        return c_UndoStack::m_PrepareAutosave(bytes, stop);
    };
    stack->m_verdicts.m_judge = [&checks](const c_WholeFilePrepared& prepared) {
        ++checks;
        return c_UndoStack::m_JudgeAutosave(prepared);
    };
    vt_test::LogCapture log;
    RunOps(*stack, c.ops);
    EXPECT_EQ(checks, c.checks);
    EXPECT_EQ(parses.load(), c.checks);
    EXPECT_EQ(log.Count("was not kept in '" + path_ + "': the game could not read it back"), c.refusals) << log.Text();
    EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(c.file)->p_ToJsonText());
    EXPECT_EQ(stack->m_autosaveWaiting, c.waiting);
}

INSTANTIATE_TEST_SUITE_P(Steps, AutosaveChecked, testing::ValuesIn(kCheckCases), vt_test::NameOf(&CheckCase::name));

// The file's identity: a write puts a new file in its place.
ino_t InodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// The text the autosave already holds is not written again: the file stays
// the very one written (or found) before.
struct HeldCase {
    const char* name;
    bool found;       // the file was there at the start and read as it
    const char* ops;  // after the first write, or after the read
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name << ": " << c.ops; }

const HeldCase kHeldCases[] = {
    {"TheSameCreatureAgain", false, "+1 w"},
    {"AnUndoBackOntoIt", false, "+2 u w"},
    {"AnUndoAndARedoBetweenPauses", false, "+2 u r u w"},
    {"TheCreatureTheStartFound", true, "+1 w"},
};

class AutosaveHeld : public Autosave, public testing::WithParamInterface<HeldCase> {};

TEST_P(AutosaveHeld, IsNotWrittenAgain) {
    const HeldCase& c = GetParam();
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    if (c.found) {
        vt_test::WriteFile(path_, Snapshot(1)->p_ToJsonText());
        ASSERT_EQ(stack->p_GetAutosavedFile(), Snapshot(1)->p_ToJsonText());
    } else {
        RunOps(*stack, "+1 w");
    }
    const ino_t before = InodeOf(path_);
    ASSERT_NE(before, ino_t{0});
    RunOps(*stack, c.ops);
    EXPECT_EQ(InodeOf(path_), before) << "written again";
    EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(1)->p_ToJsonText());
    EXPECT_FALSE(stack->m_autosaveWaiting);
}

INSTANTIATE_TEST_SUITE_P(Steps, AutosaveHeld, testing::ValuesIn(kHeldCases), vt_test::NameOf(&HeldCase::name));

// What another program did to the file since is not what the stack wrote:
// an emptied or removed autosave gets the same text again.
TEST_F(Autosave, AnAutosaveEmptiedOrRemovedSinceIsWrittenAgain) {
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    RunOps(*stack, "+1 w");
    vt_test::WriteFile(path_, "");
    RunOps(*stack, "+1 w");
    EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(1)->p_ToJsonText()) << "after it was emptied";
    std::filesystem::remove(path_);
    RunOps(*stack, "+1 w");
    EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(1)->p_ToJsonText()) << "after it was removed";
}

// The quit's flush, with nothing waiting, writes the creature again when
// the file no longer holds what the stack wrote there, whoever changed it:
// another copy of the game emptied it or wrote its own creature over it
// (one as long, which only the bytes tell apart), the player deleted it.
struct ChangedSinceCase {
    const char* name;
    std::function<void(const std::string& path)> change;
};

void PrintTo(const ChangedSinceCase& c, std::ostream* os) { *os << c.name; }

const ChangedSinceCase kChangedSince[] = {
    {"Emptied", [](const std::string& path) { vt_test::WriteFile(path, ""); }},
    {"Removed", [](const std::string& path) { std::filesystem::remove(path); }},
    {"AnotherCreatureAsLong",
     [](const std::string& path) {
         ASSERT_EQ(Snapshot(2)->p_ToJsonText().size(), Snapshot(1)->p_ToJsonText().size());
         vt_test::WriteFile(path, Snapshot(2)->p_ToJsonText());
     }},
};

class AutosaveChangedSince : public Autosave, public testing::WithParamInterface<ChangedSinceCase> {};

TEST_P(AutosaveChangedSince, IsWrittenAgainByTheQuitsFlush) {
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    RunOps(*stack, "+1 w");
    ASSERT_FALSE(stack->m_autosaveWaiting);
    GetParam().change(path_);
    EXPECT_TRUE(stack->p_FlushAutosave()) << log.Text();
    EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(1)->p_ToJsonText());
}

INSTANTIATE_TEST_SUITE_P(Files, AutosaveChangedSince, testing::ValuesIn(kChangedSince),
                         vt_test::NameOf(&ChangedSinceCase::name));

// What the flush answers: whether the autosave holds the history's current
// step, also when there is nothing to write.
struct FlushAnswerCase {
    const char* name;
    bool autosave;
    const char* ops;  // as in the history's table
    // Done to the save folder before the flush.
    std::function<void(const std::filesystem::path& root)> before;
    bool holds;
};

void PrintTo(const FlushAnswerCase& c, std::ostream* os) { *os << c.name; }

void LogsAFile(const std::filesystem::path& root) {
    std::filesystem::remove_all(root / "logs");
    vt_test::WriteFile(root / "logs", "in the way");
}

const FlushAnswerCase kFlushAnswers[] = {
    {"WrittenNow", true, "+1", [](const std::filesystem::path&) {}, true},
    {"NothingWaits", true, "+1 w", [](const std::filesystem::path&) {}, true},
    {"NoStep", true, "", [](const std::filesystem::path&) {}, true},
    {"AutosaveOff", false, "+1", LogsAFile, true},
    {"NotWritten", true, "+1", LogsAFile, false},
    {"RefusedByItsReader", true, "?1", [](const std::filesystem::path&) {}, false},
};

class AutosaveFlushAnswer : public AutosaveTold, public testing::WithParamInterface<FlushAnswerCase> {};

TEST_P(AutosaveFlushAnswer, TellsWhetherTheFileHoldsTheCurrentStep) {
    const FlushAnswerCase& c = GetParam();
    auto stack = c_UndoStack::m_new2(c.autosave);
    vt_test::LogCapture log;
    RunOps(*stack, c.ops);
    c.before(folder_->Root());
    EXPECT_EQ(stack->p_FlushAutosave(), c.holds) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Roads, AutosaveFlushAnswer, testing::ValuesIn(kFlushAnswers),
                         vt_test::NameOf(&FlushAnswerCase::name));

// No update waits for the autosave's check: the update after the pause
// starts the write and writes nothing, the text's digest, the file work and
// the parse run on a worker thread, and the judgement on the updating one.
// A change while the write runs waits for it, then for its own pause; a
// flush waits for it; a level's end drops it, and nothing of it lands over
// the emptied file.
enum class Road { m_UPDATES, m_FLUSH, m_NEWER_CHANGE, m_CLEARED };

struct RoadCase {
    const char* name;
    Road road;
    int file;  // the id the autosave holds at the end, 0 for empty
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

const RoadCase kRoads[] = {
    {"UpdatesSeeItThrough", Road::m_UPDATES, 1},
    {"AFlushWaitsForIt", Road::m_FLUSH, 1},
    {"ANewerChangeWaitsForItThenItsPause", Road::m_NEWER_CHANGE, 2},
    {"TheLevelsEndDropsIt", Road::m_CLEARED, 0},
};

class AutosaveOffTheUpdate : public AutosaveTold, public testing::WithParamInterface<RoadCase> {};

TEST_P(AutosaveOffTheUpdate, NoUpdateWaitsForTheCheck) {
    const RoadCase& c = GetParam();
    auto stack = c_UndoStack::m_new2(true);
    const std::thread::id updating = std::this_thread::get_id();
    std::atomic<int> parses{0}, parsesHere{0};
    int checks = 0, checksElsewhere = 0;
    // The creatures' texts; the level's end empties the file by a write of
    // its own on the spot, whose empty text has nothing to parse.
    stack->m_verdicts.m_prepare = [&](std::string_view bytes, const std::atomic<bool>& stop) {
        if (!bytes.empty()) {
            ++parses;
            if (std::this_thread::get_id() == updating) ++parsesHere;
        }
        return c_UndoStack::m_PrepareAutosave(bytes, stop);
    };
    stack->m_verdicts.m_judge = [&](const c_WholeFilePrepared& prepared) {
        if (prepared.m_value) {
            ++checks;
            if (std::this_thread::get_id() != updating) ++checksElsewhere;
        }
        return c_UndoStack::m_JudgeAutosave(prepared);
    };
    {
        vt_test::LogCapture quiet;
        stack->p_AddStep(Snapshot(1), false);
    }
    // A check is no event of the game: the dice stand where they stood.
    const int32_t seed = bb_random_Seed;
    vt_test::LogCapture log;
    stack->p_Update();
    EXPECT_TRUE(stack->p_AutosaveRunning());
    EXPECT_FALSE(std::filesystem::exists(path_)) << "written inside the update";
    // The text digested and the write started: a change or the level's end
    // meets the write itself, not only its digest.
    if (c.road == Road::m_NEWER_CHANGE || c.road == Road::m_CLEARED) {
        stack->p_WaitForAutosaveWorker();
        stack->p_Update();
        ASSERT_TRUE(stack->p_AutosaveRunning());
    }
    switch (c.road) {
    case Road::m_UPDATES: UpdateThrough(*stack); break;
    case Road::m_FLUSH: stack->p_FlushAutosave(); break;
    case Road::m_NEWER_CHANGE:
        stack->p_AddStep(Snapshot(2), false);
        UpdateThrough(*stack);
        EXPECT_EQ(vt_test::ReadFile(path_), Snapshot(1)->p_ToJsonText()) << "the write that ran";
        EXPECT_TRUE(stack->m_autosaveWaiting) << "the newer change still waits";
        UpdateThrough(*stack);
        break;
    case Road::m_CLEARED:
        // Its file work and parse done; its judgement and rename still to
        // come.
        stack->p_WaitForAutosaveWorker();
        EXPECT_TRUE(std::filesystem::exists(path_ + ".part" + std::to_string(::getpid())));
        stack->p_ClearAutosave();
        EXPECT_FALSE(stack->p_AutosaveRunning());
        UpdateThrough(*stack);
        break;
    }
    EXPECT_FALSE(stack->p_AutosaveRunning());
    EXPECT_EQ(vt_test::ReadFile(path_), c.file ? Snapshot(c.file)->p_ToJsonText() : "");
    EXPECT_EQ(folder_->FilesIn("logs"), 1) << "no temporary file is left behind";
    EXPECT_EQ(parsesHere.load(), 0) << "the text was parsed on the updating thread";
    EXPECT_EQ(checksElsewhere, 0) << "the creature reader ran off the updating thread";
    EXPECT_EQ(parses.load(), c.road == Road::m_NEWER_CHANGE ? 2 : 1);
    EXPECT_EQ(checks, c.road == Road::m_NEWER_CHANGE ? 2 : c.road == Road::m_CLEARED ? 0 : 1);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    if (c.road == Road::m_UPDATES || c.road == Road::m_FLUSH) {
        EXPECT_EQ(log.Text(), "") << "a write the reader takes logs nothing";
    }
    EXPECT_EQ(bb_random_Seed, seed);
    EXPECT_TRUE(bb_playernotice_Take().empty());
}

INSTANTIATE_TEST_SUITE_P(Roads, AutosaveOffTheUpdate, testing::ValuesIn(kRoads), vt_test::NameOf(&RoadCase::name));

// ---------------------------------------------------------------- unreadable

// An autosave that is there but cannot be read (no permission to read it,
// or a folder in its place) is no "no autosave": nothing of the stack that
// found it writes over it or empties it, and the player is told once.
struct UnreadableCase {
    const char* name;
    bool folder;  // else a file no one may read
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class AutosaveUnreadable : public AutosaveTold, public testing::WithParamInterface<UnreadableCase> {};

TEST_P(AutosaveUnreadable, IsLeftAsItIsAndToldOnce) {
    const UnreadableCase& c = GetParam();
    // Root reads a file whatever its permissions say.
    if (!c.folder && ::geteuid() == 0) GTEST_SKIP() << "permissions do not bite for root";
    const std::string players = Snapshot(7)->p_ToJsonText();
    const std::filesystem::path inside = std::filesystem::path(path_) / "kept";
    if (c.folder) {
        vt_test::WriteFile(inside, players);
    } else {
        vt_test::WriteFile(path_, players);
        std::filesystem::permissions(path_, std::filesystem::perms::none);
    }
    auto stack = c_UndoStack::m_new2(true);
    vt_test::LogCapture log;
    EXPECT_EQ(stack->p_GetAutosavedFile(), "");
    EXPECT_EQ(stack->p_GetAutosavedFile(), "");
    RunOps(*stack, "+1 w +2 u w f");
    stack->p_SaveToDisc(Snapshot(3));
    stack->p_ClearAutosaveIfUsed();
    stack->p_ClearAutosave();
    if (c.folder) {
        EXPECT_TRUE(std::filesystem::is_directory(path_));
        EXPECT_EQ(vt_test::ReadFile(inside), players);
    } else {
        std::filesystem::permissions(path_, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_EQ(vt_test::ReadFile(path_), players);
    }
    const std::vector<std::string> told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u) << log.Text();
    EXPECT_NE(told[0].find("could not be read from '" + path_ + "'"), std::string::npos) << told[0];
    EXPECT_FALSE(stack->p_IsAutosaving());
    EXPECT_EQ(log.Count("could not read the autosave '" + path_ + "'"), 2) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Files, AutosaveUnreadable,
                         testing::Values(UnreadableCase{"AFolderInItsPlace", true},
                                         UnreadableCase{"NoOneMayReadIt", false}),
                         vt_test::NameOf(&UnreadableCase::name));

}  // namespace
