// The game's own start-up under a display: every listed limb script is read
// during the limb registry's loading stage, one per update in index order,
// without an error line, before the game says it is initialized.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One run of the game in a temporary folder of its own (its save folder
// lies under the HOME given to it), stopped when the test ends.
class GameRun {
public:
    fs::path root = fs::temp_directory_path() / ("vt_limbstart_" + std::to_string(::getpid()));
    fs::path out = root / "stdout.txt";
    pid_t pid = -1;

    GameRun() {
        fs::remove_all(root);
        fs::create_directories(root / "a" / "b" / "c");
        fs::create_directories(root / "home");
    }
    ~GameRun() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        fs::remove_all(root);
    }
    static std::string Executable() { return std::string(VT_BINARY_DIR) + "/bin/vellamartesk"; }
    void Start() {
        pid = fork();
        if (pid == 0) {
            if (chdir((root / "a" / "b" / "c").c_str()) != 0) _exit(98);
            setenv("HOME", (root / "home").c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            FILE* f = std::fopen(out.c_str(), "w");
            if (!f) _exit(97);
            dup2(fileno(f), 1);
            dup2(fileno(f), 2);
            FILE* none = std::fopen("/dev/null", "r");
            if (none) dup2(fileno(none), 0);
            execl(Executable().c_str(), "vellamartesk", static_cast<char*>(nullptr));
            _exit(99);
        }
    }
    std::string Log() const { return ReadAll(out); }
    bool WaitFor(const std::string& text, int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (Log().find(text) != std::string::npos) return true;
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return Log().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
};

}  // namespace

TEST(WindowLimbStartup, EveryListedLimbScriptIsReadInOrderBeforeTheGameIsInitialized) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    if (!fs::exists(GameRun::Executable())) GTEST_SKIP() << "the game is not built here";
    GameRun game;
    game.Start();
    ASSERT_TRUE(game.WaitFor("game is initialized", 120)) << game.Log();
    const std::string log = game.Log();
    const size_t index = log.find("| loading txt : 'limbs/scripts.txt'");
    ASSERT_NE(index, std::string::npos) << log;
    const size_t initialized = log.find("game is initialized");
    // The cell registry's stage follows the limbs' one.
    const size_t cells = log.find(" -- script files for: 'cells/'");
    ASSERT_NE(cells, std::string::npos);
    std::istringstream listed(ReadAll(fs::path(VT_SOURCE_DIR) / "data" / "limbs" / "scripts.txt"));
    std::string name;
    size_t last = index;
    int count = 0;
    while (std::getline(listed, name)) {
        if (name.empty()) continue;
        const std::string line = "| loading txt : 'limbs/" + name + "'\n";
        const size_t at = log.find(line);
        ASSERT_NE(at, std::string::npos) << line << log;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "read twice: " << line;
        EXPECT_GT(at, last) << "out of index order: " << line;
        EXPECT_LT(at, cells) << line;
        last = at;
        ++count;
    }
    EXPECT_GE(count, 15);
    EXPECT_LT(cells, initialized);
    // Nothing the limb stage logged is an error.
    const std::string limbStage = log.substr(index, cells - index);
    EXPECT_EQ(limbStage.find("ERROR"), std::string::npos) << limbStage;
}
