// The workshop's autosave through the real game: each start of the Shallows
// brings back the creature the player last saw, whichever way the last run
// ended (Ctrl+Q right after an undo, Ctrl+Q right after an edit, the
// window's close over an open dialog), a look at the Kelp Race between
// leaves it alone, and every refused autosave is kept under a name of its
// own. One game, started again in the same folders, walks all of these.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "tests/app/game_window_helpers.h"
#include "tests/support/game_run.h"

// X11 defines macros such as None: it comes after gtest.
#include "tests/support/window_close.h"

namespace {

namespace fs = std::filesystem;
using namespace vt_test;

// The Shallows with the player's creature, at 1024 by 768, the pattern book
// closed.
const std::string kSettings =
    "version\t0.7.16\nframerate\t60.0\nresolution_x\t1024.0\nresolution_y\t768.0\n" + kNoPatternBook;
// The limbs the roads add, by the names creature files give them.
constexpr const char* kFin = "\"n\":\"Fin\"";
constexpr const char* kWhisker = "\"n\":\"Whisker\"";
// "Basic" lists stub, fin, arm; "Senses" whisker, statocyst, eye.
constexpr int kFinIndex = 1, kWhiskerIndex = 0;
// The camera follows the creature's centre of mass. The core's right edge
// lies about 73 px right of the screen's middle: a click just past it
// attaches a limb there, and one as far left of the core (which the first
// fin has drawn left) one on the left; with a fin on either side the core
// stays in the middle. A click under its lower edge (84 px down) attaches a
// limb there, and a whisker there then lies under the pointer (it takes no
// limbs, so the limb the tool holds next is never fitted to it).
constexpr int kRightX = kMidX + 80, kLeftX = kMidX - 110, kLineY = kMidY;
constexpr int kBelowX = kMidX, kBelowY = kMidY + 110;
// Above the creature's line, with symmetry on, a limb there and one below.
constexpr int kAboveX = kMidX + 60, kAboveY = kMidY - 70;
// The autosaves the game cannot read, from the creature reader's fuzz corpus.
const fs::path kCorpus = fs::path(VT_SOURCE_DIR) / "fuzz/corpus/creaturefile";
constexpr const char* kFirstRefused = "damaged_huge_vertex.json";
constexpr const char* kSecondRefused = "damaged_joint_body.json";
// What the game logs as it refuses an autosave, and as it offers one.
constexpr const char* kRefusedLine = "ERROR: the autosaved creature is refused (";
constexpr const char* kLoadedLine = "Show: Loaded autosave.";
constexpr const char* kPlayerLine = "setting player creature as ";
constexpr const char* kStepLine = "adding step, new total";
constexpr const char* kRaceStarts = "making new game 'race/level.mc'";
// The race's first update opens its set-up dialog.
constexpr const char* kRaceAsks = "set level var 'phase' to 'waiting'";
// A generous bound for the game's answers on a busy machine.
constexpr int kAnswerSeconds = 30;

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class WindowAutosave : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
        if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    }

    fs::path autosavePath() const { return game.save / "logs" / "autosaved_creature.json"; }
    std::string autosave() const { return readAll(autosavePath()); }
    // The copy a level's start keeps of a refused autosave.
    fs::path startCopy(int n) const {
        return game.save / "logs" / ("autosaved_creature.start.refused." + std::to_string(n) + ".json");
    }

    // The game started again (or for the first time) into the Shallows.
    void startIntoTheShallows() {
        if (game.pid > 0) game.startAgain();
        else game.start();
        ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
        startShallows(game);
        intoTheWorkshop(0);
    }

    // The level started after the log's mark has made the player's creature
    // and its workshop has faded in: keys and clicks sent while it loads are
    // not read, and the camera eases onto the creature as the workshop fades
    // in, so clicks on its edges wait for that, as the editor tests' starts do.
    void intoTheWorkshop(size_t from) {
        ASSERT_TRUE(game.waitFor(kPlayerLine, kAnswerSeconds, from)) << game.log();
        ASSERT_TRUE(workshopShows(shotUntil(game, workshopShows, kGameWaitSeconds))) << game.log();
    }

    // The player creature's file as F2 logs it, once the game has handled
    // every key and click sent before.
    std::string creatureShown() {
        const size_t from = game.log().size();
        EXPECT_TRUE(settle(game)) << game.log();
        const std::string log = game.log();
        const size_t at = log.find("| [[", from);
        return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
    }

    // With the pointer on the whisker just attached below the core, Delete
    // takes it off again, and the key given comes with it, typed at once so
    // the game reads both in one update: the removal is made, but not yet
    // taken into the history, let alone the autosave. Held modifiers stay
    // down until after the keys.
    void deleteTheWhiskerBelowWith(const std::string& key, const std::string& modifiers = "") {
        const std::string down = modifiers.empty() ? "" : "xdotool keydown " + modifiers + "; sleep 0.3; ";
        const std::string up = modifiers.empty() ? "" : "; sleep 0.6; xdotool keyup " + modifiers;
        run("xdotool windowfocus --sync " + game.window() + " 2>/dev/null; " + down + "xdotool key --delay 0 Delete " +
            key + up);
    }

    Game game;
};

// Where the autosave cannot be written (here a file stands where its folder
// should be), the player reads it on screen: the line's dark red box near the
// top of the screen shows in the Shallows. Ctrl+Q then asks before it
// quits.
constexpr const char* kToldLine = "Told the player: The autosave of your creature was not kept";
// The line stands centred at 0.12 of the height: its box, over the top of
// the 1024 by 768 window.
inline bool noticeShows(const Bitmap& b) {
    int red = 0;
    for (int32_t y = 60; y < 125; ++y)
        for (int32_t x = 212; x < 812; ++x) {
            const uint8_t* px = &b.rgb[(size_t(y) * size_t(b.width) + size_t(x)) * 3];
            red += px[0] > 70 && px[0] > 2 * px[1] && px[0] > 2 * px[2];
        }
    return red > 4000;
}

TEST_F(WindowAutosave, AnAutosaveThatCannotBeWrittenIsToldOnScreenOnce) {
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv", kSettings);
    writeAll(game.save / "logs", "not a folder");
    ASSERT_NO_FATAL_FAILURE(startIntoTheShallows());
    ASSERT_TRUE(game.waitFor(kToldLine, kAnswerSeconds)) << game.log();
    const Bitmap told = shotUntil(game, noticeShows, kAnswerSeconds, "autosave_not_kept.bmp");
    EXPECT_TRUE(noticeShows(told)) << "no line on screen";
    EXPECT_EQ(count(game.log(), "Told the player:"), 1) << game.log();
    // The quit cannot keep the autosave either: it says so and asks, and
    // YES quits.
    ASSERT_TRUE(game.keysUntil("ctrl+q",
                               "asking whether to quit: The autosave of your creature could not be kept. Quit anyway?"))
        << game.log();
    ASSERT_TRUE(clickUntil(game, kYesX, kYesY, "could not be kept and is lost: the player quit anyway")) << game.log();
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// An autosave the level's start cannot take is told on screen once, in the
// same red line: one the creature reader refuses (kept aside under a name
// of its own) and one the game cannot read at all (a folder in its place),
// which the level leaves as it is through the quit.
struct StartToldCase {
    const char* name;
    const char* told;  // what the log says the player was told
    bool folderInPlace;
};

void PrintTo(const StartToldCase& c, std::ostream* os) { *os << c.name; }

const StartToldCase kStartTold[] = {
    {"Refused", "Told the player: Your autosaved creature could not be built", false},
    {"Unreadable", "Told the player: Your autosaved creature could not be read from", true},
};

class WindowAutosaveStart : public WindowAutosave, public testing::WithParamInterface<StartToldCase> {};

TEST_P(WindowAutosaveStart, IsToldOnScreenOnce) {
    const StartToldCase& c = GetParam();
    fs::create_directories(game.save / "logs");
    writeAll(game.save / "settings.csv", kSettings);
    const fs::path inside = autosavePath() / "kept";
    if (c.folderInPlace) {
        fs::create_directories(autosavePath());
        writeAll(inside, "the player's");
    } else {
        fs::copy_file(kCorpus / kFirstRefused, autosavePath());
    }
    // The line is told as the level loads and shows for a few seconds: it
    // is looked for at once, before the workshop has faded in.
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    ASSERT_NO_FATAL_FAILURE(startShallows(game));
    ASSERT_TRUE(game.waitFor(c.told, kAnswerSeconds)) << game.log();
    const Bitmap told = shotUntil(game, noticeShows, kAnswerSeconds, std::string("autosave_start_") + c.name + ".bmp");
    EXPECT_TRUE(noticeShows(told)) << "no line on screen";
    ASSERT_NO_FATAL_FAILURE(intoTheWorkshop(0));
    game.keys("ctrl+q");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_EQ(count(game.log(), "Told the player:"), 1) << game.log();
    if (c.folderInPlace) {
        EXPECT_TRUE(fs::is_directory(autosavePath()));
        EXPECT_EQ(readAll(inside), "the player's");
    } else {
        EXPECT_EQ(readAll(startCopy(1)), readAll(kCorpus / kFirstRefused));
    }
}

INSTANTIATE_TEST_SUITE_P(WindowStart, WindowAutosaveStart, testing::ValuesIn(kStartTold),
                         [](const testing::TestParamInfo<StartToldCase>& i) { return std::string(i.param.name); });

TEST_F(WindowAutosave, EveryWayOutKeepsTheCreatureThePlayerSawAndTheRaceLeavesItAlone) {
    fs::create_directories(game.save / "logs");
    writeAll(game.save / "settings.csv", kSettings);
    writeAll(game.save / "unlocked_levels.txt", "kelp race\n");
    fs::copy_file(kCorpus / kFirstRefused, autosavePath());

    // A refused autosave is kept aside; the Shallows start with a blank core.
    ASSERT_NO_FATAL_FAILURE(startIntoTheShallows());
    EXPECT_NE(game.log().find(kRefusedLine), std::string::npos) << game.log();
    EXPECT_EQ(readAll(startCopy(1)), readAll(kCorpus / kFirstRefused));

    // A fin on either side, then two mirrored whiskers; Ctrl+Z takes the
    // whiskers back and Ctrl+Q follows as soon as the undone creature is
    // rebuilt.
    ASSERT_TRUE(attachLimb(game, kBasicX, kFinIndex, kRightX, kLineY)) << "the right fin\n" << game.log();
    ASSERT_TRUE(attachLimb(game, kBasicX, kFinIndex, kLeftX, kLineY)) << "the left fin\n" << game.log();
    game.keys("x");
    ASSERT_TRUE(attachLimb(game, kSensesX, kWhiskerIndex, kAboveX, kAboveY)) << "the whiskers\n" << game.log();
    ASSERT_TRUE(eventually([&] { return count(autosave(), kWhisker) == 2; }, kAnswerSeconds))
        << "two mirrored whiskers\n"
        << autosave();
    size_t from = game.log().size();
    game.keys("ctrl+z");
    ASSERT_TRUE(game.waitFor("getting undo step 1 out of len 4", kAnswerSeconds, from)) << game.log();
    ASSERT_TRUE(game.waitFor(kPlayerLine, kAnswerSeconds, from)) << game.log();
    game.keys("ctrl+q");
    ASSERT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_EQ(count(autosave(), kWhisker), 0) << "the creature after the undo\n" << autosave();
    EXPECT_EQ(count(autosave(), kFin), 2) << autosave();

    // The next start shows it so. A whisker below the core, taken off again
    // with Delete, and Ctrl+Q at once.
    ASSERT_NO_FATAL_FAILURE(startIntoTheShallows());
    ASSERT_TRUE(game.waitFor(kLoadedLine, kAnswerSeconds)) << game.log();
    std::string shown = creatureShown();
    EXPECT_EQ(count(shown, kWhisker), 0) << shown;
    EXPECT_EQ(count(shown, kFin), 2) << shown;
    ASSERT_TRUE(attachLimb(game, kSensesX, kWhiskerIndex, kBelowX, kBelowY)) << "a whisker\n" << game.log();
    from = game.log().size();
    deleteTheWhiskerBelowWith("q", "ctrl");
    ASSERT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_NE(game.log().find(kStepLine, from), std::string::npos) << "the removal is a step\n" << game.log();
    EXPECT_EQ(count(autosave(), kWhisker), 0) << "the whisker taken off is not in the autosave\n" << autosave();
    EXPECT_EQ(count(autosave(), kFin), 2) << autosave();

    // The next start has the edit. The same again, but Escape opens the
    // leave question, which pauses the game screen, and the window's close
    // ends the game over it.
    ASSERT_NO_FATAL_FAILURE(startIntoTheShallows());
    ASSERT_TRUE(game.waitFor(kLoadedLine, kAnswerSeconds)) << game.log();
    shown = creatureShown();
    EXPECT_EQ(count(shown, kWhisker), 0) << shown;
    ASSERT_TRUE(attachLimb(game, kSensesX, kWhiskerIndex, kBelowX, kBelowY)) << "a whisker\n" << game.log();
    from = game.log().size();
    deleteTheWhiskerBelowWith("Escape");
    ASSERT_TRUE(game.waitFor("~ activating modal ~", kAnswerSeconds, from)) << game.log();
    shotOf(game, "autosave_leave_question.bmp");
    const std::string window = game.window();
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(askToClose(std::stoul(window)));
    ASSERT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_NE(game.log().find("#### hit close ####", from), std::string::npos) << game.log();
    EXPECT_EQ(count(autosave(), kWhisker), 0) << "the whisker taken off is not in the autosave\n" << autosave();

    // The Kelp Race starts without the player's creature. Looked at and left
    // from its set-up dialog, it leaves the autosave to the Shallows.
    game.startAgain();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    ASSERT_TRUE(openMap(game)) << game.log();
    ASSERT_TRUE(clickUntil(game, kKelpRace.x, kKelpRace.y, kRaceStarts, 3, 6)) << game.log();
    ASSERT_TRUE(game.waitFor(kRaceAsks, kAnswerSeconds)) << game.log();
    game.keys("Escape");
    ASSERT_TRUE(yesLeadsToTheMap(game, "autosave_after_the_race.bmp")) << game.log();
    EXPECT_EQ(count(autosave(), kFin), 2) << "the race left the autosave\n" << autosave();
    from = game.log().size();
    ASSERT_TRUE(clickUntil(game, kShallowsX, kShallowsY, kShallowsStarts, 3, 6)) << game.log();
    ASSERT_NO_FATAL_FAILURE(intoTheWorkshop(from));
    ASSERT_TRUE(game.waitFor(kLoadedLine, kAnswerSeconds, from)) << game.log();
    shown = creatureShown();
    EXPECT_EQ(count(shown, kFin), 2) << "the player's creature, not a blank core\n" << shown;

    // Leaving the Shallows empties the autosave it offered. A second
    // autosave the game cannot read is refused in turn, and both copies
    // stay, each under its own name.
    game.keys("Escape");
    ASSERT_TRUE(yesLeadsToTheMap(game)) << game.log();
    ASSERT_TRUE(eventually([&] { return fs::exists(autosavePath()) && fs::file_size(autosavePath()) == 0; }))
        << autosave();
    fs::copy_file(kCorpus / kSecondRefused, autosavePath(), fs::copy_options::overwrite_existing);
    from = game.log().size();
    ASSERT_TRUE(clickUntil(game, kShallowsX, kShallowsY, kShallowsStarts, 3, 6)) << game.log();
    ASSERT_NO_FATAL_FAILURE(intoTheWorkshop(from));
    EXPECT_NE(game.log().find(kRefusedLine, from), std::string::npos) << game.log();
    EXPECT_EQ(readAll(startCopy(1)), readAll(kCorpus / kFirstRefused));
    EXPECT_EQ(readAll(startCopy(2)), readAll(kCorpus / kSecondRefused));
    game.keys("ctrl+q");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

}  // namespace
