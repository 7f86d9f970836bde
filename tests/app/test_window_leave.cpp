// Leaving the Shallows through the real game: a creature the player built
// and never saved is lost when the level ends (its end empties the
// autosave), and the leave question says so; saved through the file
// dialog, the question is the plain one, and a yes leaves the saved file
// and an emptied autosave. The creature the autosave brings back after a
// restart is such a creature too, and a load through the file dialog over
// it asks first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/game_window_helpers.h"
#include "tests/support/game_run.h"

namespace {

namespace fs = std::filesystem;
using namespace vt_test;

// The Shallows with the player's creature, at 1024 by 768, the pattern book
// closed.
const std::string kSettings =
    "version\t0.7.16\nframerate\t60.0\nresolution_x\t1024.0\nresolution_y\t768.0\n" + kNoPatternBook;
// "Basic" lists stub, fin, arm: a fin attached just past the core's right
// edge, about 73 px right of the screen's middle.
constexpr int kFinIndex = 1;
constexpr int kRightX = kMidX + 80;
constexpr const char* kFin = "\"n\":\"Fin\"";
// What the game logs as it asks.
const std::string kAsks = "asking to leave: ";
const std::string kUnsaved = kAsks + "Your creature is not saved and will be lost. Return to the main menu?";
const std::string kPlain = kAsks + "Return to the main menu?";
constexpr const char* kPlayerLine = "setting player creature as ";
// A generous bound for the game's answers on a busy machine.
constexpr int kAnswerSeconds = 30;
// What the file dialog logs as it asks before a load, and at its no.
const std::string kLoadAsked = "asking before the load: Your creature is not saved. Load 'jetter' in its place?";
const std::string kLoadRefused = "'jetter' is not loaded; the creature on screen stays";

class WindowLeave : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
        if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    }
    // The game started (again) in its folders into the Shallows, once the
    // player's creature is made and the workshop shows.
    void intoTheShallows() {
        if (game.pid > 0) {
            game.startAgain();
        } else {
            fs::create_directories(game.save);
            writeAll(game.save / "settings.csv", kSettings);
            game.start();
        }
        ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
        startShallows(game);
        ASSERT_TRUE(game.waitFor(kPlayerLine, kAnswerSeconds)) << game.log();
        ASSERT_TRUE(workshopShows(shotUntil(game, workshopShows, kGameWaitSeconds))) << game.log();
    }
    // Ctrl+S until the creature dialog opens: a key a busy game missed is
    // given again.
    bool openTheDialog() {
        const size_t from = game.logSize();
        for (int i = 0; i < 3; ++i)
            if (game.keysUntil("ctrl+s", kCreatureDialogOpens, 10) || game.waitFor(kCreatureDialogOpens, 0, from))
                return true;
        return false;
    }
    Game game;
};

TEST_F(WindowLeave, TheQuestionSaysTheUnsavedCreatureIsLostAndIsPlainOnceItIsSaved) {
    ASSERT_NO_FATAL_FAILURE(intoTheShallows());

    // A fin on the blank core: the player's own creature, in no file.
    ASSERT_TRUE(attachLimb(game, kBasicX, kFinIndex, kRightX, kMidY)) << "the fin\n" << game.log();
    size_t from = game.logSize();
    ASSERT_TRUE(game.keysUntil("Escape", kUnsaved, kAnswerSeconds)) << game.log().substr(from);
    shotOf(game, "leave_unsaved_question.bmp");

    // Escape answers no; the creature is saved through the file dialog.
    game.keys("Escape");
    from = game.logSize();
    ASSERT_TRUE(openTheDialog()) << game.log().substr(from);
    game.keys("m i n e Return");
    ASSERT_TRUE(game.waitFor("Show: Saved mine.", kAnswerSeconds, from)) << game.log().substr(from);
    EXPECT_NE(vt_test::readAll(game.save / "creatures/mine.json").find(kFin), std::string::npos);

    // Now the question is the plain one, and a yes leaves.
    from = game.logSize();
    ASSERT_TRUE(game.keysUntil("Escape", kPlain, kAnswerSeconds)) << game.log().substr(from);
    EXPECT_EQ(game.logFrom(from).find(kUnsaved), std::string::npos) << game.log().substr(from);
    ASSERT_TRUE(yesLeadsToTheMap(game)) << game.log();
    const fs::path autosave = game.save / "logs/autosaved_creature.json";
    EXPECT_TRUE(eventually([&] { return fs::exists(autosave) && fs::file_size(autosave) == 0; }))
        << "the level's end empties the autosave\n"
        << vt_test::readAll(autosave);
    EXPECT_NE(vt_test::readAll(game.save / "creatures/mine.json").find(kFin), std::string::npos)
        << "the saved file stays";
    expectCleanQuit(game);
}

}  // namespace

// Built in the Shallows, kept by Ctrl+Q's autosave: the next start's
// Shallows brings it back, and it is in no file, so Escape says it would be
// lost.
TEST_F(WindowLeave, TheCreatureTheAutosaveBroughtBackIsWarnedAboutAfterARestart) {
    ASSERT_NO_FATAL_FAILURE(intoTheShallows());
    ASSERT_TRUE(attachLimb(game, kBasicX, kFinIndex, kRightX, kMidY)) << "the fin\n" << game.log();
    expectCleanQuit(game);
    const fs::path autosave = game.save / "logs/autosaved_creature.json";
    ASSERT_NE(vt_test::readAll(autosave).find(kFin), std::string::npos) << "the quit kept the fin\n"
                                                                        << vt_test::readAll(autosave);

    ASSERT_NO_FATAL_FAILURE(intoTheShallows());
    ASSERT_TRUE(game.waitFor("Show: Loaded autosave.", kAnswerSeconds)) << game.log();
    const size_t from = game.logSize();
    ASSERT_TRUE(game.keysUntil("Escape", kUnsaved, kAnswerSeconds)) << game.log().substr(from);
    shotOf(game, "leave_autosaved_question.bmp");
    game.keys("Escape");
    expectCleanQuit(game);
}

// A creature built in the Shallows; the dialog's load of the jetter over it
// (Ctrl+S, Tab to LOAD, the name, Enter) asks first, and no keeps it: the
// dialog stays open, nothing is read, and the creature keeps its fin.
TEST_F(WindowLeave, ALoadOverTheUnsavedCreatureAsksAndNoKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(intoTheShallows());
    ASSERT_TRUE(attachLimb(game, kBasicX, kFinIndex, kRightX, kMidY)) << "the fin\n" << game.log();
    const size_t from = game.logSize();
    ASSERT_TRUE(openTheDialog()) << game.log().substr(from);
    game.keys("Tab j e t t e r Return");
    ASSERT_TRUE(game.waitFor(kLoadAsked, kAnswerSeconds, from)) << game.log().substr(from);
    shotOf(game, "load_over_unsaved_question.bmp");
    ASSERT_TRUE(game.keysUntil("Escape", kLoadRefused, kAnswerSeconds)) << game.log().substr(from);
    // The dialog is still open: the next Escape closes it.
    game.keys("Escape");
    const size_t closed = game.logSize();
    ASSERT_TRUE(settle(game)) << game.log();
    const std::string after = game.logFrom(from);
    EXPECT_EQ(after.find("requesting a load of jetter"), std::string::npos) << after;
    const size_t shown = game.log().find("| [[", closed);
    ASSERT_NE(shown, std::string::npos) << game.log().substr(closed);
    EXPECT_NE(game.log().substr(shown, game.log().find('\n', shown) - shown).find(kFin), std::string::npos)
        << "the creature keeps its fin";
    expectCleanQuit(game);
}
