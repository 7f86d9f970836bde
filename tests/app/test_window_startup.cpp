// The game's own start-up under a display: every listed limb script is read
// during the limb registry's loading stage, one per update in index order,
// without an error line, before the game says it is initialized.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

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
