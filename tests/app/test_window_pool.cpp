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

#include "tests/support/game_run.h"
#include "tests/support/pool_stub.h"

namespace fs = std::filesystem;

namespace {

const std::string kInitialized = "____________________________ game is initialized _________________________________";
// How long the game may take for what it surely does (start, fetch the
// names, quit): many times what a quiet machine needs, so only a game that
// hangs reaches it; a game that ended is seen at once.
constexpr int kGameSeconds = 300;

// One run of the game whose settings point the pool at the stub.
class PoolGame : public vt_test::Game {
public:
    // The settings file of a run against the stub at host.
    void pointAt(const std::string& host) {
        fs::create_directories(save);
        std::ofstream(save / "settings.csv")
            << "version\t0.7.16\nframerate\t60.0\nresolution_x\t900.0\nresolution_y\t700.0\n"
            << vt_test::PoolStubSettings(host);
    }
};

class WindowPool : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(vt_test::Game::executable())) GTEST_SKIP() << "the game is not built here";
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
    game.pointAt(stub.Host());
    game.start();
    ASSERT_TRUE(game.waitFor("Successfully received creatures from server.", kGameSeconds)) << game.log();
    const std::string log = game.log();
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
    game.pointAt(host);
    game.start();
    ASSERT_TRUE(game.waitFor("Fetch request ", kGameSeconds)) << game.log();
    const std::string log = game.log();
    const bool failed = log.find("Fetch request for creatures failed, status: 0\n") != std::string::npos ||
                        log.find("Fetch request timed out.\n") != std::string::npos;
    EXPECT_TRUE(failed) << log;
    ASSERT_TRUE(game.waitFor(kInitialized, kGameSeconds)) << game.log();
    // It goes on drawing: its screenshot comes in a later update.
    const std::string shot = game.screenshot();
    EXPECT_FALSE(shot.empty()) << game.log();
    fs::remove(shot);
    EXPECT_TRUE(game.running()) << game.log();
    EXPECT_EQ(game.log().find(vt_test::kPoolTestKey), std::string::npos);
}

TEST_F(WindowPool, QuittingWithAFetchInFlightEndsWithGrace) {
    vt_test::PoolStub stub;
    StartStub(stub, PublicPool().Mode("delay").DelayMs(120000));
    PoolGame game;
    game.pointAt(stub.Host());
    game.start();
    ASSERT_TRUE(game.waitFor(kInitialized, kGameSeconds)) << game.log();
    ASSERT_TRUE(stub.WaitForEntries("request", 1)) << "the list request waits on the stub";
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(kGameSeconds), 0) << game.log();
    EXPECT_NE(game.log().find("~~~~~ ending with grace ~~~~~"), std::string::npos);
}
