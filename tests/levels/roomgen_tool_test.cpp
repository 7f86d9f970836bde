// The room generator tool, run as a child process: level rooms come from
// generation, never from hand-written files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "levels/roomfile.h"
#include "room_util.h"

// Runs the roomgen binary as a real process and compares the file it writes with what the
// generator makes inside the test. The fixture supplies a temporary folder for each test, runTool
// turns a word list into an exit status, and readFile fetches the bytes to compare. The positional
// arguments are width, height, seed and path.
extern char** environ;

namespace {

std::string toolPath() { return std::string(VT_BINARY_DIR) + "/bin/roomgen"; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Exit status of the tool run with the arguments (output discarded), or -1.
int runTool(std::vector<std::string> words) {
    words.insert(words.begin(), toolPath());
    // argv points into the strings of words, so words must stay unchanged from here until the
    // child is spawned. The null entry ends the array, as posix_spawn requires.
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int result = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // A child killed by a signal has no exit status: result stays -1, which matches none of
        // the statuses the tests expect.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) result = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

class RoomTool : public testing::Test {
protected:
    std::string folder;
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(toolPath())) << "build the roomgen target: " << toolPath();
        // mkdtemp replaces the X's in place, so the name has to be a writable array.
        char name[] = "/tmp/vt_roomgen_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace

TEST_F(RoomTool, WritesTheRoomThatGenerationMakes) {
    const std::string path = folder + "/room.json";
    ASSERT_EQ(runTool({"24", "24", "77", path}), 0);
    const std::string text = readFile(path);
    EXPECT_EQ(text, c_RoomGeneratorJson::m_ToString(*MakeRoom(77, 24, 24)));
    Ref<c_RoomGenerator> model;
    CaptureLog([&] { model = c_RoomGeneratorJson::m_CreateFromString(text); });
    ASSERT_NE(model, nullptr);
    // 80 ring sites, 4 inner corner sites and 60 scattered ones give 144 cells.
    EXPECT_EQ(model->m_cells.size(), 144u);
    // Pass counts are the generator's.
    ASSERT_EQ(runTool({"--automata", "3", "--erode", "0", "30", "20", "-5", path}), 0);
    EXPECT_EQ(readFile(path), c_RoomGeneratorJson::m_ToString(*MakeRoom(-5, 30, 20, 3, 0)));
}

TEST_F(RoomTool, RefusesABadCommandLineAndAnUnwritablePath) {
    const std::string path = folder + "/room.json";
    EXPECT_EQ(runTool({"24", "24", "77"}), 2);
    EXPECT_EQ(runTool({"24", "x", "77", path}), 2);
    EXPECT_EQ(runTool({"2", "24", "77", path}), 2) << "too small for the ring of sites";
    EXPECT_EQ(runTool({"24", "24", "77", path, "--automata"}), 2);
    // A command line refused with 2 leaves no file behind. The last case has valid numbers and
    // fails only at the path, with 1.
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(runTool({"24", "24", "77", folder + "/missing/room.json"}), 1);
}
