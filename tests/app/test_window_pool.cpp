// The real game and the creature pool, under the test display: a temporary
// HOME whose settings file points the pool at the HTTPS stub
// (tests/pool/pool_stub.py). The game fetches the public pool's names at
// start, keeps running when the pool is gone, and quits at once with a
// transfer still waiting on the stub.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "tests/support/pool_stub.h"

namespace fs = std::filesystem;

namespace {

const std::string kInitialized = "____________________________ game is initialized _________________________________";

// One run of the game in its own temporary folder.
class PoolGame {
public:
    fs::path root = fs::temp_directory_path() / ("vt_poolgame_" + std::to_string(::getpid()));
    // Where the game keeps its data with HOME at root/home.
    fs::path save = root / "home" / "Documents" / "VellamarTesk";
    fs::path out = root / "stdout.txt";
    pid_t pid = -1;
    int status = -1;

    PoolGame() {
        fs::remove_all(root);
        fs::create_directories(root / "a" / "b" / "c");
        fs::create_directories(save);
    }
    ~PoolGame() {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        fs::remove_all(root);
    }
    static std::string Executable() { return std::string(VT_BINARY_DIR) + "/bin/vellamartesk"; }

    // The settings file of a run against the stub at host.
    void PointAt(const std::string& host) {
        std::ofstream(save / "settings.csv")
            << "version\t0.7.16\nframerate\t60.0\nresolution_x\t900.0\nresolution_y\t700.0\n"
            << "pool_host\t" << host << "\npool_key\t" << vt_test::kPoolTestKey << "\npool_suffix\t"
            << vt_test::kPoolTestSuffix << "\npool_ca_file\t" << vt_test::PoolStubCerts::Get().ca.string() << "\n";
    }
    void Start() {
        status = -1;
        fs::remove(out);
        std::fflush(stdout);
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
    std::string Log() const { return vt_test::PoolStubRead(out); }
    bool Running() {
        if (status >= 0) return false;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        return true;
    }
    // Waits until the log shows text; false after seconds or when the game ended.
    bool WaitFor(const std::string& text, int seconds = 90) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (Log().find(text) != std::string::npos) return true;
            if (!Running()) return Log().find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The exit status once the game ended within seconds, else -1.
    int ExitCode(int seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (Running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (status < 0 || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    void Keys(const std::string& keys) {
        const std::string command = "w=$(xdotool search --pid " + std::to_string(pid) +
                                    " --name 'Vellamar Tesk' | tail -1); xdotool windowfocus --sync $w 2>/dev/null; "
                                    "xdotool key --delay 150 " +
                                    keys + " >/dev/null 2>&1";
        [[maybe_unused]] int ignored = std::system(command.c_str());
    }
};

class WindowPool : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(PoolGame::Executable())) GTEST_SKIP() << "the game is not built here";
        if (!vt_test::PoolStubMissing().empty()) GTEST_SKIP() << vt_test::PoolStubMissing();
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xdotool";
    }
    static vt_test::PoolStub::Options PublicPool() {
        return vt_test::PoolStub::Options().Seeds({"teskinals" + vt_test::kPoolTestSuffix + "/jetter.json=[]"});
    }
    void StartStub(vt_test::PoolStub& stub, vt_test::PoolStub::Options options) {
        options.buckets.push_back("teskinals" + vt_test::kPoolTestSuffix);
        ASSERT_EQ(stub.Start(options), "");
    }
};

}  // namespace

TEST_F(WindowPool, TheNamesOfThePublicPoolArriveSoonAfterStart) {
    vt_test::PoolStub stub;
    StartStub(stub, PublicPool());
    PoolGame game;
    game.PointAt(stub.Host());
    game.Start();
    ASSERT_TRUE(game.WaitFor("Successfully received creatures from server.")) << game.Log();
    const std::string log = game.Log();
    EXPECT_NE(log.find("| Attempting to send fetch request...\n| sending get for all creature names in 'teskinals'\n"),
              std::string::npos);
    EXPECT_EQ(log.find(vt_test::kPoolTestKey), std::string::npos) << "the key reached the log";
    const auto seen = stub.Entries("request");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0]->p_GetString("kind"), "list");
    EXPECT_EQ(seen[0]->p_GetString("bucket"), "teskinals" + vt_test::kPoolTestSuffix);
    EXPECT_TRUE(seen[0]->p_GetBool("key_ok"));
}

TEST_F(WindowPool, WithThePoolGoneTheFetchFailsAndTheGameRunsOn) {
    vt_test::PoolStub stub;
    StartStub(stub, PublicPool());
    const std::string host = stub.Host();
    stub.Stop();
    PoolGame game;
    game.PointAt(host);
    game.Start();
    ASSERT_TRUE(game.WaitFor("Fetch request ")) << game.Log();
    const std::string log = game.Log();
    const bool failed = log.find("Fetch request for creatures failed, status: 0\n") != std::string::npos ||
                        log.find("Fetch request timed out.\n") != std::string::npos;
    EXPECT_TRUE(failed) << log;
    ASSERT_TRUE(game.WaitFor(kInitialized)) << game.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(game.Running()) << game.Log();
    EXPECT_EQ(game.Log().find(vt_test::kPoolTestKey), std::string::npos);
}

TEST_F(WindowPool, QuittingWithAFetchInFlightEndsWithGrace) {
    vt_test::PoolStub stub;
    StartStub(stub, PublicPool().Mode("delay").DelayMs(120000));
    PoolGame game;
    game.PointAt(stub.Host());
    game.Start();
    ASSERT_TRUE(game.WaitFor(kInitialized)) << game.Log();
    ASSERT_TRUE(stub.WaitForEntries("request", 1)) << "the list request waits on the stub";
    game.Keys("ctrl+q");
    EXPECT_EQ(game.ExitCode(30), 0) << game.Log();
    EXPECT_NE(game.Log().find("~~~~~ ending with grace ~~~~~"), std::string::npos);
}
