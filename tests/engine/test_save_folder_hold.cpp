// One game per save folder: the hold a running game takes on its save
// folder (a lock on a file in it) stops another process from taking it,
// ends with the process that held it however it ends, and where none can
// be had the answer says why. The holder runs in a forked child.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/savefolder.h"
#include "tests/support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

// The save folder points at a folder while this lives.
struct SaveFolderAt {
    std::string saved = bb_globals_PATH_SAVE;
    explicit SaveFolderAt(const fs::path& folder) { bb_globals_PATH_SAVE = folder.string() + "/"; }
    ~SaveFolderAt() { bb_globals_PATH_SAVE = saved; }
};

// A child process that took the hold on the save folder and waits to be
// killed; how its try went.
struct Holder {
    pid_t pid = -1;
    c_SaveFolderHold state = c_SaveFolderHold::m_NO_HOLD;
    Holder() {
        int ends[2];
        if (::pipe(ends) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            const char said = static_cast<char>(bb_globals_HoldSaveFolder().m_state);
            if (::write(ends[1], &said, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        char heard = 0;
        if (pid > 0 && ::read(ends[0], &heard, 1) == 1) state = static_cast<c_SaveFolderHold>(heard);
        ::close(ends[0]);
        ::close(ends[1]);
    }
    // Ended as a crash or a kill ends a game: nothing of it runs on.
    void kill() {
        if (pid <= 0) return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~Holder() { kill(); }
};

TEST(SaveFolderHold, AnotherRunningGameHoldsItUntilItsProcessIsKilled) {
    const fs::path folder = vt_test::ScratchFolder("hold");
    const SaveFolderAt save(folder);
    Holder first;
    ASSERT_EQ(first.state, c_SaveFolderHold::m_HELD);
    EXPECT_EQ(bb_globals_HoldSaveFolder().m_state, c_SaveFolderHold::m_HELD_ELSEWHERE);
    first.kill();
    EXPECT_EQ(bb_globals_HoldSaveFolder().m_state, c_SaveFolderHold::m_HELD) << "nothing stale after a kill";
    EXPECT_EQ(bb_globals_HoldSaveFolder().m_state, c_SaveFolderHold::m_HELD) << "asked again, it still holds";
    EXPECT_TRUE(fs::is_regular_file(folder / bb_globals_HOLD_FILE));
}

// Where no hold can be had the game still starts; the answer says why.
struct NoHoldCase {
    const char* name;
    // Makes the save folder below root one where no lock file can be opened.
    fs::path (*make)(const fs::path& root);
};
void PrintTo(const NoHoldCase& c, std::ostream* os) { *os << c.name; }

class SaveFolderNoHold : public testing::TestWithParam<NoHoldCase> {};

TEST_P(SaveFolderNoHold, SaysWhy) {
    const fs::path root = vt_test::ScratchFolder(std::string("nohold_") + GetParam().name);
    const SaveFolderAt save(GetParam().make(root));
    const c_SaveFolderHoldResult hold = bb_globals_HoldSaveFolder();
    EXPECT_EQ(hold.m_state, c_SaveFolderHold::m_NO_HOLD);
    EXPECT_NE(hold.m_why.find(bb_globals_HOLD_FILE + "' cannot be opened: "), std::string::npos) << hold.m_why;
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFolderNoHold,
                         testing::Values(NoHoldCase{"BelowAFile",
                                                    [](const fs::path& root) {
                                                        std::ofstream(root / "file") << "x";
                                                        return root / "file" / "save";
                                                    }},
                                         // The lock file is never opened through a link.
                                         NoHoldCase{"ALinkInTheLockFilesPlace",
                                                    [](const fs::path& root) {
                                                        fs::create_symlink(root / "elsewhere",
                                                                           root / bb_globals_HOLD_FILE);
                                                        return root;
                                                    }}),
                         [](const testing::TestParamInfo<NoHoldCase>& info) { return std::string(info.param.name); });

}  // namespace
