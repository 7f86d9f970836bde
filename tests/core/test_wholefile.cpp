// The checked whole-file write: a player's file is read back by the game's
// own reader before it replaces the old one, and what was not kept is logged
// and told to the player once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/playernotice.h"
#include "core/wholefile.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kOld = "old contents";
const std::string kWhat = "the test's notes";
const std::string kRefusal = "line 1 is not a note";

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t filesIn(const fs::path& dir) {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// A reader that takes text starting with "note" and says why it refuses any
// other; it records the bytes it was given.
struct NoteReader {
    std::string seen;
    c_WholeFileCheck Check() {
        return {kWhat, [this](std::string_view bytes) -> std::string {
                    seen = std::string(bytes);
                    return bytes.rfind("note", 0) == 0 ? "" : kRefusal;
                }};
    }
};

class CheckedWrite : public testing::Test {
protected:
    void SetUp() override {
        bb_playernotice_Reset();
        dir = vt_test::ScratchFolder("checked_write");
        path = (dir / "notes.txt").string();
        ASSERT_TRUE(bb_wholefile_Write(path, kOld));
    }
    void TearDown() override { bb_playernotice_Reset(); }
    fs::path dir;
    std::string path;
    NoteReader reader;
};

}  // namespace

TEST_F(CheckedWrite, WhatTheReaderTakesReplacesTheFileAndTellsNothing) {
    EXPECT_EQ(bb_wholefile_WriteChecked(path, "note: kept", reader.Check()), c_WholeFileResult::m_WRITTEN);
    EXPECT_EQ(readAll(path), "note: kept");
    EXPECT_EQ(reader.seen, "note: kept") << "the reader is given the bytes read back from the disc";
    EXPECT_TRUE(bb_playernotice_Take().empty());
    EXPECT_EQ(filesIn(dir), 1u);
}

TEST_F(CheckedWrite, WhatTheReaderRefusesKeepsTheOldFileAndIsToldOnce) {
    vt_test::LogCapture log;
    EXPECT_EQ(bb_wholefile_WriteChecked(path, "garbage", reader.Check()), c_WholeFileResult::m_REFUSED);
    EXPECT_EQ(readAll(path), kOld);
    EXPECT_EQ(filesIn(dir), 1u) << "the refused temporary file was left behind";
    // The same refusal again: the player was told already.
    EXPECT_EQ(bb_wholefile_WriteChecked(path, "garbage again", reader.Check()), c_WholeFileResult::m_REFUSED);
    const auto told = bb_playernotice_Take();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("The test's notes was not kept"), std::string::npos) << told[0];
    EXPECT_EQ(log.Count(kRefusal), 2) << "each refusal logs the reader's reason";
    EXPECT_EQ(log.Count("ERROR: "), 2);
}

TEST_F(CheckedWrite, AWriteThatWentWellLetsTheNextFailureBeToldAgain) {
    vt_test::LogCapture log;
    ASSERT_EQ(bb_wholefile_WriteChecked(path, "bad", reader.Check()), c_WholeFileResult::m_REFUSED);
    ASSERT_EQ(bb_wholefile_WriteChecked(path, "note", reader.Check()), c_WholeFileResult::m_WRITTEN);
    ASSERT_EQ(bb_wholefile_WriteChecked(path, "bad", reader.Check()), c_WholeFileResult::m_REFUSED);
    EXPECT_EQ(bb_playernotice_Take().size(), 2u);
    EXPECT_EQ(readAll(path), "note");
}

TEST_F(CheckedWrite, AFileThatCannotBeWrittenIsToldAndNeverReadBack) {
    vt_test::LogCapture log;
    fs::create_directories(dir / "folder");
    EXPECT_EQ(bb_wholefile_WriteChecked((dir / "folder").string(), "note", reader.Check()),
              c_WholeFileResult::m_NOT_WRITTEN);
    EXPECT_EQ(bb_wholefile_WriteChecked((dir / "missing" / "x.txt").string(), "note", reader.Check()),
              c_WholeFileResult::m_NOT_WRITTEN);
    EXPECT_EQ(bb_playernotice_Take().size(), 2u) << "two files, each told once";
    EXPECT_EQ(log.Count("ERROR: could not write " + kWhat), 2);
}

// A folder that fails every write (an autosave tries four times a second)
// says so once in the log until a write of the file goes well again.
TEST_F(CheckedWrite, AWriteFailingAgainIsLoggedOnceUntilOneGoesWell) {
    const fs::path target = dir / "blocked.txt";
    const std::string line = "ERROR: could not write " + kWhat;
    fs::create_directories(target);  // a folder stands where the file goes
    {
        vt_test::LogCapture log;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bb_wholefile_WriteChecked(target.string(), "note", reader.Check()),
                      c_WholeFileResult::m_NOT_WRITTEN);
        EXPECT_EQ(log.Count(line), 1);
    }
    fs::remove(target);
    vt_test::LogCapture log;
    ASSERT_EQ(bb_wholefile_WriteChecked(target.string(), "note", reader.Check()), c_WholeFileResult::m_WRITTEN);
    fs::remove(target);
    fs::create_directories(target);
    EXPECT_EQ(bb_wholefile_WriteChecked(target.string(), "note", reader.Check()), c_WholeFileResult::m_NOT_WRITTEN);
    EXPECT_EQ(log.Count(line), 1) << "a failure after a write that went well is logged again";
    EXPECT_EQ(bb_playernotice_Take().size(), 2u);
}

// A full disc, played by a child process whose files may not grow past a
// small limit: the write fails before the reader is asked, the old file stays.
TEST_F(CheckedWrite, AWriteCutShortKeepsTheOldFile) {
    const std::string content = "note" + std::string(size_t(1) << 20, 'x');
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {1024, 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        ::_exit(bb_wholefile_WriteChecked(path, content, reader.Check()) == c_WholeFileResult::m_NOT_WRITTEN ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a cut-short write was not reported as not written";
    EXPECT_EQ(readAll(path), kOld);
    EXPECT_EQ(filesIn(dir), 1u);
}
