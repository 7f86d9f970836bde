// The game's own start-up under a display: every listed limb script is read
// during the limb registry's loading stage, one per update in index order,
// without an error line, before the game says it is initialized; the
// temporary files of a game that ended mid-write go; and a second copy on
// the save folder a running game holds only says so and ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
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

namespace {

// Every regular file below a folder with its bytes, by its path below it.
std::map<std::string, std::string> filesBelow(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = readAll(e.path());
    return files;
}

}  // namespace

// A second copy started on the save folder a running game holds says so
// (on standard error and in its window) and ends at a key, cleanly, without
// touching the first one's files: its settings, unlocks, autosave, kept
// room, and its running log, which stays where it is and gets no line.
TEST(WindowSecondCopy, SaysSoAndEndsWithoutTouchingTheFirstOnesFiles) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
    Game first;
    fs::create_directories(first.save / "logs");
    vt_test::writeAll(first.save / "settings.csv", "version\t0.7.16\nvolume_music\t0.25\n");
    vt_test::writeAll(first.save / "unlocked_levels.txt", "reef\n");
    vt_test::writeAll(first.save / "logs" / "autosaved_creature.json", "[the player's creature]");
    vt_test::writeAll(first.save / "logs" / "unsaved_room.json", "[the player's room]");
    first.start();
    ASSERT_TRUE(first.waitFor("game is initialized", 120)) << first.log();
    const std::string running = (fs::path("logs") / "crashlog.txt").string();
    std::map<std::string, std::string> before = filesBelow(first.save);
    ASSERT_EQ(before.count(running), 1u);
    const std::string runningLog = before[running];
    before.erase(running);

    Game second;
    second.shareHomeOf(first);
    second.start();
    EXPECT_TRUE(
        second.waitFor("Vellamar Tesk is already running with this save folder:\n" + first.save.string() + "/\n"))
        << second.log();
    int ended = -1;
    for (int i = 0; i < vt_test::kGameWaitSeconds && ended < 0; ++i) {
        second.keys("space");
        ended = second.exitCode(1);
    }
    EXPECT_EQ(ended, 0) << second.log();
    EXPECT_EQ(second.log().find("VELLAMAR TESK"), std::string::npos) << "it did not start: " << second.log();

    std::map<std::string, std::string> after = filesBelow(first.save);
    ASSERT_EQ(after.count(running), 1u) << "the running log stays where it is";
    EXPECT_EQ(after[running].rfind(runningLog, 0), 0u) << "the first one's log is only added to";
    EXPECT_EQ(after[running].find("VELLAMAR TESK", 1), std::string::npos) << after[running];
    after.erase(running);
    EXPECT_TRUE(after == before) << "the first one's files are as they were";
    EXPECT_TRUE(first.running());
    first.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(first.exitCode(), 0) << first.log();
}
