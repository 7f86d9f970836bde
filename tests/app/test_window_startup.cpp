// The game's own start-up under a display: every listed limb script is read
// during the limb registry's loading stage, one per update in index order,
// without an error line, before the game says it is initialized; and the
// temporary files of a game that ended mid-write go.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_run.h"

namespace fs = std::filesystem;

using vt_test::Game;
using vt_test::readAll;

TEST(WindowLimbStartup, EveryListedLimbScriptIsReadInOrderBeforeTheGameIsInitialized) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
    Game game;
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized", 120)) << game.log();
    const std::string log = game.log();
    const size_t index = log.find("| loading txt : 'limbs/scripts.txt'");
    ASSERT_NE(index, std::string::npos) << log;
    const size_t initialized = log.find("game is initialized");
    // The cell registry's stage follows the limbs' one.
    const size_t cells = log.find(" -- script files for: 'cells/'");
    ASSERT_NE(cells, std::string::npos);
    std::istringstream listed(readAll(fs::path(VT_SOURCE_DIR) / "data" / "limbs" / "scripts.txt"));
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

// A game that ended in the middle of a whole-file write leaves its
// temporary file beside the file it was writing; the next start removes it
// and leaves the files the player keeps, and a look-alike name, as they
// were.
TEST(WindowLeftTemporaries, TheNextStartRemovesThoseOfAGameThatEndedMidWrite) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
    // A process id that no longer runs: a child that has ended and been
    // waited for.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string dead = std::to_string(child);
    Game game;
    const std::vector<fs::path> left = {game.save / "logs" / ("autosaved_creature.json.part" + dead),
                                        game.save / "creatures" / ("walker.json.part" + dead),
                                        game.save / ("settings.csv.part" + dead)};
    const std::vector<fs::path> kept = {game.save / "creatures" / "walker.json",
                                        game.save / "creatures" / "walker.json.partial"};
    for (const fs::path& p : left) {
        fs::create_directories(p.parent_path());
        vt_test::writeAll(p, "half a file");
    }
    for (const fs::path& p : kept) vt_test::writeAll(p, "the player's");
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized", 120)) << game.log();
    for (const fs::path& p : left) {
        EXPECT_FALSE(fs::exists(p)) << p;
        EXPECT_NE(game.log().find("removed '" + p.string() + "'"), std::string::npos) << p << "\n" << game.log();
    }
    for (const fs::path& p : kept) EXPECT_EQ(readAll(p), "the player's") << p;
    EXPECT_EQ(game.log().find("ERROR"), std::string::npos) << game.log();
}
