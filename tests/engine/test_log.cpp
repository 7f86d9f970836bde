/*
 * Checks how the engine's log travels from a printed line to the console and to crashlog.txt, and
 * what becomes of that file at a quit and at the next start. The file tests go through one cycle:
 * create the logger on a scratch folder, print, close, then compare the files left on disk. A
 * running log that is closed properly becomes a dated "log_" file, while one left behind without
 * the clean ending is kept as a "crashlog_" file. The last part replaces the file with a watcher
 * and checks scopes that hold lines back. The logger, its watcher, the captured stdout and the
 * input device are process-wide, so the tests put them back when done.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/printlog.h"
#include "engine/input.h"
#include "tests/support/child_process.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that "\r\n" arrives unchanged for the line ending tests. A file that cannot
// be opened gives an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives a test its own logs folder path, two levels below a root that does not exist yet, so
// creating the logger has to make the parents too.
class LogFiles : public testing::Test {
protected:
    fs::path root;
    std::string folder;  // the logs folder, ending with "/"

    void SetUp() override {
        // The process id keeps test processes running side by side apart. Tests in one process
        // share the path, so whatever an earlier run left there is removed first.
        root = fs::temp_directory_path() / ("vt_logs_" + std::to_string(::getpid()));
        fs::remove_all(root);
        folder = (root / "save" / "logs").string() + "/";
    }
    void TearDown() override {
        // The logger is process-wide: dropping it before its folder goes lets the next test begin
        // with none, which LinesBeforeTheLoggerReachOnlyTheConsole depends on.
        c_PrintLogger::m_main.reset();
        fs::remove_all(root);
    }
    // Matches the prefix at the start of the name only, so "log_" does not pick up "crashlog_..."
    // and "crashlog_" does not pick up the running crashlog.txt. The folder must exist, as the
    // iterator throws otherwise, and the order of the names is unspecified.
    std::vector<std::string> filesNamed(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(folder))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().filename().string());
        return out;
    }
};

}  // namespace

TEST_F(LogFiles, EveryLineReachesTheConsoleWithPrefixAndTheFileWithout) {
    c_PrintLogger::m_CreatePrintLog(folder, false);  // creates the folder and its parents
    ASSERT_TRUE(fs::is_regular_file(folder + "crashlog.txt"));
    // Capturing starts once the logger exists, so the expected console text comes from the calls
    // below alone.
    testing::internal::CaptureStdout();
    bb_printlog_PrintLog("first line");
    // An empty text adds nothing: the expected console and file both go straight from "first line"
    // to "two".
    bb_printlog_PrintLog("");
    // The prefix belongs to the call, not to the line: "parts" follows the inner line break
    // without a "| " of its own.
    bb_printlog_PrintLog("two\nparts");
    // PrintError hands its condition back and logs when it is true, so a caller can test and
    // report in one expression.
    EXPECT_FALSE(bb_printlog_PrintError(false, "not logged"));
    EXPECT_TRUE(bb_printlog_PrintError(true, "bad thing"));
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "| first line\n| two\nparts\n| ERROR: bad thing\n");
    EXPECT_EQ(readAll(folder + "crashlog.txt"), "first line\ntwo\nparts\nERROR: bad thing\n");
}

TEST_F(LogFiles, CrlfEndsFileLinesWithCarriageReturn) {
    // The second argument picks the line ending of the file: true gives "a\r\n", false gives "a\n"
    // as in the test above.
    c_PrintLogger::m_CreatePrintLog(folder, true);
    testing::internal::CaptureStdout();
    bb_printlog_PrintLog("a");
    bb_printlog_PrintLog("b");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(readAll(folder + "crashlog.txt"), "a\r\nb\r\n");
}

// A line printed while there is no logger is not stored for later: the file created afterwards
// starts empty.
TEST_F(LogFiles, LinesBeforeTheLoggerReachOnlyTheConsole) {
    testing::internal::CaptureStdout();
    bb_printlog_PrintLog("early");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "| early\n");
    c_PrintLogger::m_CreatePrintLog(folder, false);
    EXPECT_EQ(readAll(folder + "crashlog.txt"), "");
}

TEST_F(LogFiles, LeftOverCrashLogIsKeptUnderADatedCrashName) {
    fs::create_directories(folder);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the logger looks for a left-over log.
    std::ofstream(folder + "crashlog.txt") << "last words\n";
    // The date name changes with the minute, so it is taken before and after the call and the kept
    // file may bear either one.
    const std::string before = c_PrintLogger::m_GetDateName();
    c_PrintLogger::m_CreatePrintLog(folder, false);
    const std::string after = c_PrintLogger::m_GetDateName();
    const std::string kept = c_PrintLogger::m_main->m_backupName;
    EXPECT_TRUE(kept == "crashlog_" + before + ".txt" || kept == "crashlog_" + after + ".txt") << kept;
    EXPECT_EQ(readAll(folder + kept), "last words\n");
    EXPECT_EQ(readAll(folder + "crashlog.txt"), "");  // a new, empty running log
}

TEST_F(LogFiles, QuittingRenamesTheRunningLogWithUnderscores) {
    c_PrintLogger::m_CreatePrintLog(folder, false);
    testing::internal::CaptureStdout();
    bb_printlog_PrintLog("during the run");
    // Taken on both sides of the close, since the minute may turn in between.
    std::string before = c_PrintLogger::m_GetDateName();
    c_PrintLogger::m_ClosePrintLog();
    std::string after = c_PrintLogger::m_GetDateName();
    // A line after the quit must not leave a crash log for the next start.
    bb_printlog_PrintLog("after quitting");
    testing::internal::GetCapturedStdout();
    // The log of a clean quit has underscores where the date name has dashes: "2026-2-3_905"
    // becomes "2026_2_3_905". Crash names keep the dashes.
    for (std::string* d : {&before, &after})
        for (char& c : *d)
            if (c == '-') c = '_';
    EXPECT_FALSE(fs::exists(folder + "crashlog.txt"));
    std::vector<std::string> logs = filesNamed("log_");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_TRUE(logs[0] == "log_" + before + ".txt" || logs[0] == "log_" + after + ".txt") << logs[0];
    // The clean end sign is the last line of the file, so the line printed after the quit was not
    // added to it.
    EXPECT_EQ(readAll(folder + logs[0]), "during the run\n" + c_PrintLogger::m_CLEAN_END + "\n");
}

TEST_F(LogFiles, QuittingTwiceInOneMinuteKeepsTheSecondLog) {
    for (const char* text : {"run one", "run two"}) {
        c_PrintLogger::m_CreatePrintLog(folder, false);
        testing::internal::CaptureStdout();
        bb_printlog_PrintLog(text);
        testing::internal::GetCapturedStdout();
        // Pretend both runs quit at the same minute: the name is fixed.
        std::string name = "log_" + c_PrintLogger::m_GetDateName() + ".txt";
        for (char& c : name)
            if (c == '-') c = '_';
        c_PrintLogger::m_ClosePrintLog();
        if (!fs::exists(folder + name)) GTEST_SKIP() << "the minute changed during the test";
    }
    std::vector<std::string> logs = filesNamed("log_");
    ASSERT_EQ(logs.size(), 1u);
    // Both quits aim at the same name, and the rename replaces the earlier file: what remains is
    // the text of the second run.
    EXPECT_EQ(readAll(folder + logs[0]), "run two\n" + c_PrintLogger::m_CLEAN_END + "\n");
}

// With file logging off, the quit neither renames the log nor adds the clean end sign, so the next
// start cannot tell it from the log of a crash.
TEST_F(LogFiles, FileLoggingTurnedOffKeepsTheCrashLogAtQuit) {
    c_PrintLogger::m_CreatePrintLog(folder, false);
    testing::internal::CaptureStdout();
    bb_printlog_PrintLog("before");
    c_PrintLogger::m_main->m_toFile = false;  // as the setting "print_to_log" "false" does
    bb_printlog_PrintLog("after");
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console, "| before\n| after\n");
    c_PrintLogger::m_ClosePrintLog();
    // Just the line from before the switch, with no clean end sign after it.
    EXPECT_EQ(readAll(folder + "crashlog.txt"), "before\n");
    EXPECT_TRUE(filesNamed("log_").empty());
    // The next start takes it for a crash and keeps a copy.
    c_PrintLogger::m_CreatePrintLog(folder, false);
    std::vector<std::string> crashes = filesNamed("crashlog_");
    ASSERT_EQ(crashes.size(), 1u);
    EXPECT_EQ(readAll(folder + crashes[0]), "before\n");
}

// A quit whose rename fails (a read-only disc) leaves the running log in
// place, ended by the clean quit's sign: the next start keeps it as the
// quit's dated log, not as a crash's.
struct RenameBlock {
    // Also the last part of the test's name, so it may hold letters, digits and underscores but no
    // spaces.
    const char* name;
    // Stops the rename of the running log in the folder, and lets it go
    // again.
    void (*block)(const std::string& folder);
    // Has to undo the block fully enough for the next start to rename the log and for TearDown to
    // delete the folder.
    void (*unblock)(const std::string& folder);
};
// GoogleTest finds this by the argument's type and prints the name in messages instead of the
// struct's raw bytes.
void PrintTo(const RenameBlock& c, std::ostream* os) { *os << c.name; }

// The names a quit now or in the next minute gives the running log.
std::vector<std::string> quitLogNames() {
    std::vector<std::string> names;
    const std::time_t now = std::time(nullptr);
    // The block is set up before the quit, which may fall into the following minute, so both names
    // are needed.
    for (std::time_t at : {now, now + 60}) {
        std::tm local{};
        localtime_r(&at, &local);
        // A tm counts years from 1900 and months from 0, while the date name takes calendar
        // numbers: tm_year 126 and tm_mon 1 give 2026 and 2.
        std::string name = "log_" +
                           c_PrintLogger::m_DateNameOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                                       local.tm_hour, local.tm_min) +
                           ".txt";
        for (char& c : name)
            if (c == '-') c = '_';
        names.push_back(name);
    }
    return names;
}

class LogRenameFails : public LogFiles, public testing::WithParamInterface<RenameBlock> {};

// Logs a line, quits with the rename blocked, lifts the block and starts again. The second start
// must find the clean end sign in crashlog.txt and finish the rename that the quit could not do.
TEST_P(LogRenameFails, TheNextStartDoesNotTakeTheCleanRunForACrash) {
    c_PrintLogger::m_CreatePrintLog(folder, false);
    testing::internal::CaptureStdout();
    bb_printlog_PrintLog("during the run");
    testing::internal::GetCapturedStdout();
    GetParam().block(folder);
    // The quit runs as a user other than root, whose rights pass a folder's
    // permissions.
    const int quit = vt_test::RunUnprivileged((root / "quit.txt").string(), [] {
        c_PrintLogger::m_ClosePrintLog();
        return 0;
    });
    GetParam().unblock(folder);
    ASSERT_EQ(quit, 0);
    // If the rename had worked after all, the rest would pass without testing anything, so the
    // test stops here.
    ASSERT_TRUE(fs::exists(folder + "crashlog.txt")) << "the rename was not stopped";
    // Drops the logger object of the first run, so the creation below stands for a fresh start of
    // the game.
    c_PrintLogger::m_main.reset();

    c_PrintLogger::m_CreatePrintLog(folder, false);
    // An empty backup name means that no crash copy was made at this start.
    EXPECT_EQ(c_PrintLogger::m_main->m_backupName, "");
    EXPECT_TRUE(filesNamed("crashlog_").empty());
    std::vector<std::string> logs;
    // A folder placed as a block may survive when the minute has moved on since, and its name
    // starts with "log_" too, so only regular files count.
    for (const std::string& name : filesNamed("log_"))
        if (fs::is_regular_file(folder + name)) logs.push_back(name);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(readAll(folder + logs[0]), "during the run\n" + c_PrintLogger::m_CLEAN_END + "\n");
    EXPECT_EQ(readAll(folder + "crashlog.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LogRenameFails,
    testing::Values(RenameBlock{"AFolderInTheDatedLogsPlace",
                                [](const std::string& folder) {
                                    // A file cannot be renamed onto a folder. The entry inside
                                    // also keeps that folder from being removed as an empty one.
                                    for (const std::string& name : quitLogNames())
                                        fs::create_directories(folder + name + "/keep");
                                    // The quit runs as another user, who needs these rights to
                                    // reach the log. With them granted, the folder in the way is
                                    // what stops the rename.
                                    fs::permissions(folder + "crashlog.txt", fs::perms::all);
                                    fs::permissions(folder, fs::perms::all);
                                },
                                [](const std::string& folder) {
                                    for (const std::string& name : quitLogNames()) fs::remove_all(folder + name);
                                }},
                    // The log itself stays writable; its folder does not.
                    RenameBlock{"AFolderThatCannotBeWritten",
                                [](const std::string& folder) {
                                    fs::permissions(folder + "crashlog.txt", fs::perms::all);
                                    // Renaming needs the write right on the folder, not on the
                                    // file. Without it the other user can still enter the folder
                                    // and append the clean end sign to the log.
                                    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                                                fs::perms::group_exec | fs::perms::others_read |
                                                                fs::perms::others_exec);
                                },
                                [](const std::string& folder) { fs::permissions(folder, fs::perms::owner_all); }}),
    [](const testing::TestParamInfo<RenameBlock>& info) { return std::string(info.param.name); });

TEST_F(LogFiles, UnwritableFolderTurnsFileLoggingOff) {
    fs::create_directories(root);
    // A regular file stands where a parent folder is needed, so making the logs folder fails for
    // every user, root included.
    std::ofstream(root / "file") << "x";
    c_PrintLogger::m_CreatePrintLog((root / "file" / "logs").string() + "/", false);
    // The logger is still created after the failure, with its file output switched off, and
    // printing goes on to the console.
    EXPECT_FALSE(c_PrintLogger::m_main->m_toFile);
    testing::internal::CaptureStdout();
    bb_printlog_PrintLog("still on the console");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "| still on the console\n");
}

// Month, day and hour are written without leading zeros and the minute with two digits: 9:05 gives
// "905" and midnight gives "000".
TEST(LogDateName, PadsOnlyTheMinute) {
    struct Case {
        int32_t y, mo, d, h, mi;
        const char* text;
    } cases[] = {
        {2026, 2, 3, 9, 5, "2026-2-3_905"},
        {2026, 12, 31, 23, 59, "2026-12-31_2359"},
        {2027, 1, 1, 0, 0, "2027-1-1_000"},
        {2026, 10, 10, 10, 10, "2026-10-10_1010"},
    };
    for (const Case& c : cases) EXPECT_EQ(c_PrintLogger::m_DateNameOf(c.y, c.mo, c.d, c.h, c.mi), c.text);
}

TEST(LogKey, LogsOnlyWhileTheKeyIsHeld) {
    // The device is shared by the whole program, so the old one is kept and put back at the end.
    // The check before that is an EXPECT, which does not leave the test early.
    Ref<c_InputDevice> saved = bb_input_device;
    bb_input_device = bb_New<c_InputDevice>();
    testing::internal::CaptureStdout();
    bb_input_PrintKey('P', "not held");
    bb_input_device->m_keyDown[int('P')] = true;
    bb_input_PrintKey('P', "held");
    // Neither code is marked as held, and both calls must return without logging.
    bb_input_PrintKey(0, "key 0");
    bb_input_PrintKey(600, "key 600");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "| held\n");
    bb_input_device = saved;
}

// ------------------------------------------------------------ quiet scopes

// Named, as the test sources are built together.
namespace logquiet {

// The lines the log wrote, as its watcher heard them, with "|" where the
// case marked a moment.
std::vector<std::string> heard;
// A plain function, installed as the logger's watcher, that records the lines in the order they
// come out.
void hear(const std::string& text) { heard.push_back(text); }

struct QuietCase {
    const char* name;
    std::function<void()> run;
    std::vector<std::string> heard;
};
void PrintTo(const QuietCase& c, std::ostream* os) { *os << c.name; }

// Shows whether a line came out before or after a given moment: a held line must appear behind the
// mark, not ahead of it.
void mark() { heard.push_back("|"); }

class LogQuiet : public testing::TestWithParam<QuietCase> {
protected:
    void SetUp() override {
        heard.clear();
        c_PrintLogger::m_watcher = hear;
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        // Without this the watcher would go on recording lines from tests that run later in the
        // same process.
        c_PrintLogger::m_watcher = nullptr;
    }
};

TEST_P(LogQuiet, HoldsItsLinesUntilReleasedOrDropped) {
    // The scopes are local to the case, so they have ended by the time the lines are compared, and
    // anything dropped at their end is missing from the list.
    GetParam().run();
    EXPECT_EQ(heard, GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Scopes, LogQuiet,
    testing::Values(QuietCase{"DroppedWhenTheScopeEnds",
                              [] {
                                  {
                                      // Ends without a release, so both the plain line and the
                                      // error vanish, and logging works again right after the
                                      // block.
                                      c_PrintLogQuiet quiet;
                                      bb_printlog_PrintLog("held");
                                      bb_printlog_PrintError(true, "held too");
                                  }
                                  bb_printlog_PrintLog("after");
                              },
                              {"after"}},
                    QuietCase{"ReleasedAsLogged",
                              [] {
                                  c_PrintLogQuiet quiet;
                                  bb_printlog_PrintLog("first");
                                  bb_printlog_PrintLog("second");
                                  mark();
                                  quiet.p_Release();
                                  bb_printlog_PrintLog("after the release");
                              },
                              {"|", "first", "second", "after the release"}},
                    QuietCase{"TheInnermostHolds",
                              [] {
                                  c_PrintLogQuiet outer;
                                  bb_printlog_PrintLog("outer");
                                  {
                                      // While it lives, the inner scope takes the lines. Its end
                                      // drops "inner" alone, and what the outer scope already
                                      // holds stays there.
                                      c_PrintLogQuiet inner;
                                      bb_printlog_PrintLog("inner");
                                  }
                                  bb_printlog_PrintLog("outer again");
                                  mark();
                                  outer.p_Release();
                              },
                              {"|", "outer", "outer again"}},
                    QuietCase{"AReleaseGoesToTheScopeAround",
                              [] {
                                  {
                                      c_PrintLogQuiet outer;
                                      c_PrintLogQuiet inner;
                                      bb_printlog_PrintLog("inner");
                                      // Releasing passes the line to the outer scope, not to the
                                      // log. The outer one then ends unreleased, so the line is
                                      // lost with it.
                                      inner.p_Release();
                                  }
                                  bb_printlog_PrintLog("after");
                              },
                              {"after"}},
                    QuietCase{"ScopesEndingOutOfTurn",
                              [] {
                                  // Held by pointers so that the outer scope can end first, which
                                  // plain nested locals do not allow. The inner one must go on
                                  // holding by itself.
                                  auto outer = std::make_unique<c_PrintLogQuiet>();
                                  auto inner = std::make_unique<c_PrintLogQuiet>();
                                  outer.reset();
                                  bb_printlog_PrintLog("held by the inner");
                                  mark();
                                  inner.reset();
                                  bb_printlog_PrintLog("after");
                              },
                              {"|", "after"}},
                    QuietCase{
                        "PastTheLimitOnlyCounted",
                        [] {
                            c_PrintLogQuiet quiet;
                            for (size_t i = 0; i < c_PrintLogQuiet::m_MAX_HELD + 2; ++i)
                                bb_printlog_PrintLog("line " + std::to_string(i));
                            mark();
                            // The count includes the two lines past the limit, whose text is not
                            // kept.
                            EXPECT_EQ(quiet.p_HeldCount(), c_PrintLogQuiet::m_MAX_HELD + 2);
                            // Gives out the kept lines, numbered 0 to m_MAX_HELD - 1, and then one
                            // line with the number of those lost.
                            quiet.p_Release();
                            // Only the first and the last two lines heard are kept
                            // in the expectation.
                            std::vector<std::string> ends = {heard[0], heard[1], heard[heard.size() - 2], heard.back()};
                            // Cuts the list down to its ends, so the expectation need not spell
                            // out each kept line.
                            heard = ends;
                        },
                        {"|", "line 0", "line " + std::to_string(c_PrintLogQuiet::m_MAX_HELD - 1),
                         "(2 more lines not kept)"}}),
    [](const testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

}  // namespace logquiet
