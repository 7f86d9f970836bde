// End-to-end runs of the real game under the test display: the executable is
// started in a temporary folder (so its save folder lies there and never in a
// home folder), driven with xdotool, and judged by its log, its files, its
// exit status and its own screenshot.
#include <gtest/gtest.h>

#include "tests/app/game_window_helpers.h"
#include "tests/support/end_signals.h"
#include "tests/support/game_run.h"
#include "tests/support/param_names.h"
#include "tests/support/pool_stub.h"
#include "tests/support/screenshot.h"

// X11 defines macros such as None: it comes after gtest.
#include "tests/support/window_close.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

using vt_test::Bitmap;
using vt_test::Game;
using vt_test::kPlayX;
using vt_test::kPlayY;
using vt_test::readAll;
using vt_test::run;
using vt_test::writeAll;
using namespace vt_test;

namespace {

class WindowGame : public testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
        if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    }
    static std::string settings(const std::string& version, const std::string& extra) {
        return "version\t" + version + "\nframerate\t60.0\n" + extra;
    }
};

}  // namespace

TEST_F(WindowGame, StartsIntoThePromptAndQuitsWithCtrlQ) {
    Game game;
    game.playerSamples = true;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t900.0\nresolution_y\t700.0\ncreature\tMyFish\n"));
    game.start();
    ASSERT_TRUE(game.waitFor("____________________________ game is initialized _________________________________"))
        << game.log();
    std::string log = game.log();
    for (const char* line :
         {"| VELLAMAR TESK v0.7.16\n", "| rand seed : ", "Loading settings (created with version '0.7.16')",
          "| playing music file : 'sfx/Uluru_underwater.ogg'", "| LOADING LINESET passage\n", "| QUEUEING line ",
          "| loading backer data...\n"}) {
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    // Every image, drawing, sound and list it loads is there.
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("Can't load"), std::string::npos) << log;
    // The loading stages come in their order, one per update.
    EXPECT_LT(log.find("LOADING LINESET passage"), log.find("gfx/menus/slider_empty.svg"));
    EXPECT_LT(log.find("gfx/menus/slider_end.svg"), log.find("mungedText.txt"));
    EXPECT_LT(log.find("loading backer data"), log.find("limbs/scripts.txt"));
    EXPECT_LT(log.find("limbs/scripts.txt"), log.find("cells/scripts.txt"));

    // The game's own screenshot shows the prompt at the bottom centre of a
    // window made at the stored size.
    const std::string shot = game.screenshot();
    ASSERT_FALSE(shot.empty()) << game.log();
    Bitmap bmp;
    ASSERT_TRUE(bmp.load(shot)) << shot;
    EXPECT_EQ(bmp.width, 900);
    EXPECT_EQ(bmp.height, 700);
    EXPECT_GT(bmp.bright(450 - 120, 700 - 38 - 20, 450 + 120, 700 - 38 + 20), 40) << "the prompt";
    // Under the half-size logo (150 pixels, centred at 0.35 of the height)
    // the lettering stands, its centre 60 pixels under the logo's edge.
    EXPECT_GT(bmp.bright(450 - 150, 245 + 75 + 40, 450 + 150, 245 + 75 + 90), 2000) << "the title lettering";
    fs::remove(shot);

    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    log = game.log();
    EXPECT_NE(log.find("| - saving options to file -\n| ~~~~~ ending with grace ~~~~~\n"), std::string::npos);
    std::string saved = readAll(game.save / "settings.csv");
    EXPECT_NE(saved.find("framerate\t60.0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("creature\tMyFish\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("resolution_x\t900.0\n"), std::string::npos) << saved;
    EXPECT_TRUE(game.logFiles("crashlog").empty());
    ASSERT_EQ(game.logFiles("log_").size(), 1u);
    std::string kept = readAll(game.save / "logs" / game.logFiles("log_")[0]);
    EXPECT_EQ(kept.rfind("VELLAMAR TESK v0.7.16\n", 0), 0u) << "the banner opens the log file";
    EXPECT_NE(kept.find("~~~~~ ending with grace ~~~~~"), std::string::npos);
}

// Ctrl+Q typed as a tool types it, Ctrl and Q down and up before one
// update, quits from the title as a slower one does.
TEST_F(WindowGame, AQuickCtrlQAtTheTitleQuits) {
    Game game;
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    // A hotkey's answer: the title reads the developer keys now.
    ASSERT_TRUE(game.keysUntil("F3", "--DISABLING ASSET CACHING--")) << game.log();
    const size_t from = game.logSize();
    game.quickChord("ctrl+q");
    EXPECT_TRUE(game.waitFor("~~~~~ ending with grace ~~~~~", kGameWaitSeconds, from)) << game.log();
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

TEST_F(WindowGame, ClosingTheWindowQuitsTheSameWayAndAnOldSettingsFileIsReplaced) {
    Game game;
    fs::create_directories(game.save);
    const std::string old = "version\t0.6.3\nframerate\t30.0\n";
    writeAll(game.save / "settings.csv", old);
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    EXPECT_NE(game.log().find("| GAME UPDATE DETECTED: from '0.6.3' >>> to >>> '0.7.16'\n"), std::string::npos);
    std::string w = game.window();
    ASSERT_FALSE(w.empty());
    ASSERT_TRUE(askToClose(std::stoul(w)));
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_NE(game.log().find("| #### hit close ####\n| - saving options to file -\n"), std::string::npos);
    std::string saved = readAll(game.save / "settings.csv");
    EXPECT_NE(saved.find("version\t0.7.16\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("framerate\t60.0\n"), std::string::npos) << saved;
    // The player's old settings stay beside, named for their version.
    EXPECT_EQ(readAll(game.save / "settings.0.6.3.csv"), old);
    EXPECT_EQ(game.logFiles("log_").size(), 1u);
}

TEST_F(WindowGame, DeveloperHotkeysActAndTheirChangesReachTheFileAtQuit) {
    Game game;
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    game.keys("F3");
    ASSERT_TRUE(game.waitFor("--DISABLING ASSET CACHING--", 20)) << game.log();
    game.keys("F3");
    ASSERT_TRUE(game.waitFor("--ENABLING ASSET CACHING--", 20)) << game.log();
    game.keys("F4");
    ASSERT_TRUE(game.waitFor("--CLEARING CACHES--", 20)) << game.log();
    game.keys("F1 F6 F12");
    // F6 and F12 make the window anew; the game goes on in the new one,
    // where a screenshot comes after the keys were handled.
    std::string shot;
    for (int i = 0; i < 3 && shot.empty(); ++i) shot = game.screenshot();
    EXPECT_FALSE(shot.empty()) << game.log();
    fs::remove(shot);
    EXPECT_FALSE(fs::exists(game.save / "settings.csv")) << "no hotkey saves";
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    std::string saved = readAll(game.save / "settings.csv");
    EXPECT_NE(saved.find("volume_music\t0.0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("volume_sound\t0.0\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("framerate\t30.0\n"), std::string::npos) << saved;
}

// The shipped channel, cell and synapse scripts load at start-up, each on
// its own line in index order (one per update: the cell registry's loading
// stage takes one script per step), before the game is initialized, and
// none logs an error.
TEST_F(WindowGame, EveryShippedChannelCellAndSynapseScriptLoadsBeforeTheGameIsInitialized) {
    Game game;
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    const std::string log = game.log();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    size_t last = log.find("cells/scripts.txt");
    ASSERT_NE(last, std::string::npos);
    const fs::path data = fs::path(VT_SOURCE_DIR) / "data";
    int loaded = 0;
    for (const auto& [folder, what] : std::vector<std::pair<std::string, std::string>>{
             {"channels", "ion channel"}, {"cells", "cell"}, {"synapses", "synapse"}}) {
        std::istringstream index(readAll(data / folder / "scripts.txt"));
        std::string name;
        while (std::getline(index, name)) {
            if (name.empty()) continue;
            const std::string line = "| loading " + what + " script '" + name + "'\n";
            const size_t at = log.find(line);
            ASSERT_NE(at, std::string::npos) << line;
            EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "twice: " << line;
            EXPECT_GT(at, last) << line;
            last = at;
            ++loaded;
        }
    }
    EXPECT_GE(loaded, 20);
    EXPECT_LT(last, log.find("game is initialized"));
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// The player's road to the map: a key, PLAY, the world map. Holding M there
// logs the cursor's map coordinates, which only the map does.
TEST_F(WindowGame, PlayOpensTheWorldMapAndItsDotStartsTheLevel) {
    Game game;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\n" + kNoPatternBook));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    ASSERT_TRUE(openMap(game)) << game.log();
    // The 768 by 448 picture is centred on the screen: its water fills the
    // middle, and the backdrop beside it stays dark. It grows to its size,
    // which a slow game takes longer to show.
    const auto inner = [](const Bitmap& b) { return b.sea(512 - 300, 384 - 180, 512 + 300, 384 + 180); };
    const auto caption = [](const Bitmap& b) { return b.bright(512 - 150, 160 - 40, 512 + 150, 160); };
    // The caption's text stands on a dark plate, readable over whatever of
    // the sunset scene lies behind it: most of the box around the text is
    // darker than any of the scene. It fades in with the map, later on a
    // slow machine.
    constexpr int kPlatePixels = 200 * 24 / 2;
    const auto plate = [](const Bitmap& b) { return b.near(0, 0, 0, 14, 512 - 100, 124, 512 + 100, 148); };
    const Bitmap bmp = shotUntil(
        game,
        [&](const Bitmap& b) { return inner(b) > 600 * 360 * 6 / 10 && caption(b) > 40 && plate(b) > kPlatePixels; },
        kGameWaitSeconds, "world_map.bmp");
    ASSERT_EQ(bmp.width, 1024) << game.log();
    EXPECT_GT(inner(bmp), 600 * 360 * 6 / 10) << "the world map's sea";
    EXPECT_EQ(bmp.sea(0, 300, 100, 468), 0) << "nothing left of the picture";
    EXPECT_GT(caption(bmp), 40) << "the caption above the picture";
    EXPECT_GT(plate(bmp), kPlatePixels) << "the caption's plate";

    ASSERT_TRUE(clickUntil(game, kShallowsX, kShallowsY, kShallowsStarts, 3, 6)) << game.log();
    ASSERT_TRUE(game.waitFor("&&&&&&&&&& level load &&&&&&&&&&", 20)) << game.log();
    ASSERT_TRUE(game.waitFor("ENCLOSING LEVEL 24 , 24", 20)) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as", 20)) << game.log();
    // The player stands on the room file's "start" marker.
    std::smatch marker, placed;
    const std::string room = readAll(fs::path(VT_SOURCE_DIR) / "data/levels/shallows/room.json");
    ASSERT_TRUE(std::regex_search(room, marker, std::regex(R"re("marker":\[[^\]]*"start",(-?[0-9.]+),(-?[0-9.]+))re")));
    const std::string log = game.log();
    ASSERT_TRUE(
        std::regex_search(log, placed, std::regex(R"re(setting player creature as .* at (-?[0-9.]+), (-?[0-9.]+))re")))
        << log;
    EXPECT_NEAR(std::stof(placed[1]), std::stof(marker[1]), 1.0f);
    EXPECT_NEAR(std::stof(placed[2]), std::stof(marker[2]), 1.0f);
    const Bitmap levelShot = shotUntil(game, workshopShows, kGameWaitSeconds, "level_start.bmp");
    ASSERT_EQ(levelShot.width, 1024) << game.log();

    // Escape asks to return to the main menu; YES (left of the centre) ends
    // the level and the map shows again.
    ASSERT_TRUE(game.keysUntil("Escape", "~ activating modal ~")) << game.log();
    ASSERT_TRUE(yesLeadsToTheMap(game)) << game.log();

    expectCleanQuit(game);
}

namespace {

// A race run by a level of the save folder that takes the place of the
// shipped Shallows: a 60 s level timer as the objective, a countdown of
// twenty seconds (five for each picture, so that a busy machine, which takes
// seconds to draw and save a screenshot, still catches a numeral and the
// next), then a beacon 300 pixels from the player that catches it; once
// the player is gone the level is complete. The beam reaches out a little
// each frame while the level's timers count the clock's time, so a slow
// game takes more of the clock to catch: the level counts the creatures
// rather than giving the capture a time. Its back event does nothing, so
// the game asks to return home by itself.
const char* const kRaceLevel = R"(// A race for the window test.
var setinfo = func() {
  var level = registerlevel();
  level.name = "Shallows";
  level.coord_x = -0.35;
  level.coord_y = 0.2;
};

var initialize = func() {
  var level = registerlevel();
  level.load_room("room");
  level.set_start("start");
  level.timer_create("race", 60);
  level.timer_create("go", 20.5);
  level.run_countdown(20);
  level.phase = "countdown";
};

var update = func() {
  var level = registerlevel();
  level.timer_tick("race");
  level.set_objective("race");
  if (level.phase == "countdown") {
    if (level.timer_tick("go") == 1) {
      level.crowd = level.count_creatures();
      level.add_beacon("goal", level.creature_x + 300, level.creature_y);
      level.beacon_capture("goal", "player");
      level.phase = "catching";
    }
  } else if (level.phase == "catching") {
    // Level variables keep text: the count is read back as a number.
    if (level.count_creatures() < (level.crowd as "number")) {
      level.complete("Well done");
      print("race over");
      level.phase = "over";
    }
  }
};

var event = func() {
};
)";

}  // namespace

// A level of the player's save folder runs a race: the clock counts down
// beside the countdown's 3, 2, 1, go; the beacon catches the player; the end
// screen says "- Well done -". Its "< back" does nothing before the screen
// has shown, and afterwards asks to return home; yes shows the map.
TEST_F(WindowGame, ARaceLevelCountsDownCatchesThePlayerAndItsEndScreenLeadsHome) {
    Game game;
    fs::create_directories(game.save / "levels" / "shallows");
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\n" + kNoPatternBook));
    writeAll(game.save / "levels" / "shallows" / "level.mc", kRaceLevel);
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    ASSERT_TRUE(openMap(game)) << game.log();
    ASSERT_TRUE(clickUntil(game, kShallowsX, kShallowsY, kShallowsStarts, 3, 6)) << game.log();
    ASSERT_TRUE(game.waitFor("   path:(" + (game.save / "levels" / "shallows" / "level.mc").string() + ")", 20))
        << "the save folder's copy is played";
    ASSERT_TRUE(game.waitFor("setting player creature as", 20)) << game.log();

    // The countdown: a gold numeral on a dark band across the middle. The
    // objective is the level timer's clock, in the workshop's top bar right
    // of the editor controls. A busy machine draws the level's first frames
    // late: the pictures are taken until they show it.
    const auto numeral = [](const Bitmap& b) { return gold(b, 512 - 80, 384 - 100, 512 + 80, 384 + 100); };
    const auto band = [](const Bitmap& b) { return b.bright(60, 320, 360, 480); };
    const auto clock = [](const Bitmap& b) { return gold(b, 404, 0, 600, 60); };
    const Bitmap countdown = shotUntil(
        game, [&](const Bitmap& b) { return numeral(b) > 1500 && band(b) < 100 && clock(b) > 40; }, kGameWaitSeconds,
        "countdown.bmp");
    ASSERT_EQ(countdown.width, 1024) << game.log();
    EXPECT_GT(numeral(countdown), 1500) << "the numeral";
    EXPECT_LT(band(countdown), 100) << "the band behind it is dark";
    EXPECT_GT(clock(countdown), 40) << "the clock's text";
    // The clock counts down and the next numeral follows.
    const Bitmap later = shotUntil(
        game,
        [&](const Bitmap& b) {
            return changed(countdown, b, 404, 0, 600, 60) > 20 &&
                   goldChanged(countdown, b, 512 - 80, 384 - 100, 512 + 80, 384 + 100) > 1000;
        },
        kGameWaitSeconds, "countdown_later.bmp");
    EXPECT_GT(changed(countdown, later, 404, 0, 600, 60), 20) << "the clock moved on";
    EXPECT_GT(goldChanged(countdown, later, 512 - 80, 384 - 100, 512 + 80, 384 + 100), 1000) << "the next numeral";

    // The beacon catches the player, who dies; the level is complete.
    ASSERT_TRUE(game.waitFor("Making beacon at ", 40)) << game.log();
    ASSERT_TRUE(game.waitFor("\nrace over", 20)) << game.log();
    const auto completed = std::chrono::steady_clock::now();
    {
        // The player (a blank creature has no name) died before.
        const std::string text = game.log();
        const size_t beacon = text.find("Making beacon at ");
        const size_t died = text.find("removing creature ''", beacon);
        EXPECT_NE(died, std::string::npos) << text;
        EXPECT_LT(died, text.find("\nrace over")) << text;
    }

    // "< back" stands left of the panel's centre, 40 below it: with no
    // contestant placed the panel spans the window along the bottom 190
    // pixels, without a results table. The panel shows 2.7 s of frame time
    // after the level is complete: the click goes at once, so that a busy
    // game that draws and reads its input late still has it well before.
    const int backX = kEndBackX, backY = kEndBackY;
    game.click(backX, backY);
    std::this_thread::sleep_until(completed + std::chrono::milliseconds(3500));
    EXPECT_EQ(game.log().find("Level script event: 'level_complete_back'"), std::string::npos)
        << "a click before the end screen shows does nothing";
    // The end screen, once a busy machine has drawn it.
    const auto wellDone = [](const Bitmap& b) { return gold(b, 512 - 120, 641 - 20, 512 + 120, 641 + 20); };
    const auto goldBar = [](const Bitmap& b) { return gold(b, 600, 580, 1020, 620); };
    const Bitmap endScreen = shotUntil(
        game, [&](const Bitmap& b) { return wellDone(b) > 100; }, kGameWaitSeconds, "end_screen.bmp");
    ASSERT_EQ(endScreen.width, 1024) << game.log();
    EXPECT_GT(wellDone(endScreen), 100) << "- Well done -";
    EXPECT_LT(goldBar(endScreen), 100) << "no empty results table with its first place's gold bar";

    // Now "< back" answers; a click a slow game misses is given again.
    ASSERT_TRUE(clickUntil(game, backX, backY, "Level script event: 'level_complete_back'")) << game.log();
    std::string log = game.log();
    const size_t back = log.find("Level script event: 'level_complete_back'");
    ASSERT_TRUE(game.waitFor("~ activating modal ~", 20)) << log;
    log = game.log();
    EXPECT_NE(log.find("~ activating modal ~", back), std::string::npos) << "the return question opens";
    // YES of the question ends the level: the map shows.
    ASSERT_TRUE(yesLeadsToTheMap(game)) << game.log();

    expectCleanQuit(game);
}

// The brain editor in the running game with a blank creature: the "Brain"
// button enlarges the ganglion; a click on a tile opens the cell palette,
// its first icon chooses the plain neuron (logged) and releases on two
// empty tiles paint neurons A and B; a drag from A to B grows an axon into
// a synapse onto B, which the creature file in the log (F2) shows. With
// the stimulator (Z) held on A, A lights up and B follows.
// Ctrl-dragging B regrows its input, a right click removes B and Ctrl+Z
// restores it. The ganglia menu's "+" shows a new, empty ganglion.
TEST_F(WindowGame, TheBrainEditorPaintsTwoNeuronsAndWiresThem) {
    Game game;
    ASSERT_TRUE(startBrainEditorLevel(game)) << game.log();

    // The ganglion's centre once enlarged: (0.75, 0.415) of the screen; a
    // tile (x, y, z) lies 28.5 x right and (x / 2 + z) 32.9 down of it.
    const float cx = 768, cy = 0.415f * 768;
    auto tileX = [&](int x) { return int(cx + 28.5f * x); };
    auto tileY = [&](int x, int z) { return int(cy + (0.5f * x + z) * 32.909f); };
    const int ax = tileX(-3), ay = tileY(-3, 0), bx = tileX(3), by = tileY(3, 0);
    ASSERT_TRUE(openBrainView(game)) << game.log();
    ASSERT_TRUE(chooseTheNeuronPaint(game, ax, ay)) << game.log();
    // Each painted neuron is one undo step: the next click waits for it, as
    // a click that comes while the step is taken is lost. A neuron at rest
    // is a dark hexagon; a tile still empty is clicked again, with the
    // pointer moved off the view for the picture.
    const std::string w = game.window();
    auto neuronAt = [](const Bitmap& b, int x, int y) { return b.near(0, 0, 0, 40, x - 6, y - 6, x + 6, y + 6) > 20; };
    Bitmap painted;
    bool hasA = false, hasB = false;
    for (int attempt = 0; attempt < 3 && !(hasA && hasB); ++attempt) {
        if (!hasA) {
            EXPECT_TRUE(paintNeuron(game, ax, ay)) << "A";
        }
        if (!hasB) {
            EXPECT_TRUE(paintNeuron(game, bx, by)) << "B";
        }
        run("xdotool mousemove --window " + w + " 100 100");
        painted = shotUntil(
            game, [&](const Bitmap& b) { return neuronAt(b, ax, ay) && neuronAt(b, bx, by); }, 10, "brain_editor.bmp");
        hasA = neuronAt(painted, ax, ay);
        hasB = neuronAt(painted, bx, by);
    }
    EXPECT_TRUE(hasA && hasB) << "neurons A and B painted";
    EXPECT_GT(painted.notWater(int(cx) - 120, int(cy) - 120, int(cx) + 120, int(cy) + 120), 5000)
        << "the enlarged ganglion";

    // A drag from A to B, one undo step.
    const size_t beforeDrag = game.logSize();
    run("xdotool mousemove --window " + w + " " + std::to_string(ax) + " " + std::to_string(ay) +
        "; sleep 0.3; xdotool mousedown 1; sleep 0.2; xdotool mousemove --window " + w + " " +
        std::to_string((ax + bx) / 2) + " " + std::to_string((ay + by) / 2) +
        "; sleep 0.3; xdotool mousemove --window " + w + " " + std::to_string(bx) + " " + std::to_string(by) +
        "; sleep 0.4; xdotool mouseup 1");
    ASSERT_TRUE(game.waitFor("adding step, new total", kGameWaitSeconds, beforeDrag)) << game.log();
    // The picture of the two at rest, dark, once the drag's wire is drawn,
    // with the pointer moved off B.
    game.pointAt(100, 100);
    const Bitmap wired = shotUntil(
        game, [&](const Bitmap& b) { return neuronAt(b, ax, ay) && neuronAt(b, bx, by); }, kGameWaitSeconds,
        "brain_wired.bmp");
    ASSERT_EQ(wired.width, 1024) << game.log();
    // The creature file the workshop keeps, logged by F2: whether a synapse is in it.
    auto wiredNow = [&] {
        const size_t before = game.logSize();
        game.keys("F2");
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kGameWaitSeconds);
        while (std::chrono::steady_clock::now() < until) {
            const std::string text = game.logFrom(before);
            const size_t file = text.find("[[");
            if (file != std::string::npos && text.find('\n', file) != std::string::npos)
                return text.find("\"n\":\"Excite\"", file) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
        }
        ADD_FAILURE() << "no creature file in the log";
        return false;
    };
    EXPECT_TRUE(wiredNow()) << "the drag made a synapse onto B";

    // Z takes the stimulator; holding the mouse on A drives A, and through
    // the synapse B. The picture is taken while the button is still held:
    // Ctrl (of Ctrl+P) hands the view to the move tool, so P follows it at
    // once, before A can settle. The neurons' yellow (red and green well
    // above blue) is summed over their centres, at rest and stimulated.
    auto yellow = [](const Bitmap& b, int x, int y) {
        int sum = 0;
        for (int py = y - 6; py <= y + 6; ++py)
            for (int px = x - 6; px <= x + 6; ++px) {
                const uint8_t* c = &b.rgb[(size_t(py) * size_t(b.width) + size_t(px)) * 3];
                sum += std::max(0, (c[0] + c[1]) / 2 - c[2]);
            }
        return sum;
    };
    game.keys("z");
    const int restA = yellow(wired, ax, ay), restB = yellow(wired, bx, by);
    // A game that falls behind may draw the frame after the move tool took
    // over, when A has already dimmed, and a busy machine's game runs fewer
    // updates in a second, so B has had less time to follow: the hold is
    // tried again, each time a second longer, a bounded number of times,
    // until a picture shows it.
    Bitmap stimulated;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const std::string hold = std::to_string(2 + attempt);
        const std::string heldShot = game.screenshotPressed([&] {
            run("xdotool mousemove --window " + w + " " + std::to_string(ax) + " " + std::to_string(ay) +
                "; sleep 0.3; xdotool mousedown 1; sleep " + hold +
                "; xdotool keydown ctrl; xdotool key p; sleep 0.6; "
                "xdotool keyup ctrl; xdotool mouseup 1");
        });
        ASSERT_TRUE(stimulated.load(heldShot)) << game.log();
        vt_test::SaveShotFile(heldShot, "brain_stimulated.bmp");
        fs::remove(heldShot);
        if (yellow(stimulated, ax, ay) > restA + 700 && yellow(stimulated, bx, by) > restB + 350) break;
        // Z again: the move tool that Ctrl chose has the view now.
        game.keys("z");
    }
    EXPECT_GT(yellow(stimulated, ax, ay), restA + 700) << "A brightens (at rest " << restA << ")";
    EXPECT_GT(yellow(stimulated, bx, by), restB + 350) << "B follows (at rest " << restB << ")";

    // Ctrl-dragging B two tiles on regrows its input; a right click removes
    // it; Ctrl+Z brings it back with its input.
    const int nx = tileX(3), ny = tileY(3, -2);
    size_t beforeEdit = game.logSize();
    run("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool mousemove --window " + w + " " + std::to_string(bx) +
        " " + std::to_string(by) + "; xdotool keydown ctrl; sleep 0.3; xdotool mousedown 1; " +
        "sleep 0.3; xdotool mousemove --window " + w + " " + std::to_string(nx) + " " + std::to_string(ny) +
        "; sleep 0.4; xdotool mouseup 1; sleep 0.2; xdotool keyup ctrl");
    EXPECT_TRUE(game.waitFor("adding step, new total", kGameWaitSeconds, beforeEdit)) << "B moved";
    EXPECT_TRUE(wiredNow()) << "the input regrown to B's new tile";
    beforeEdit = game.logSize();
    run("xdotool mousemove --window " + w + " " + std::to_string(nx) + " " + std::to_string(ny) +
        "; sleep 0.3; xdotool mousedown 3; sleep 0.2; xdotool mouseup 3");
    EXPECT_TRUE(game.waitFor("adding step, new total", kGameWaitSeconds, beforeEdit)) << "B removed";
    EXPECT_FALSE(wiredNow()) << "B removed";
    EXPECT_TRUE(game.keysUntil("ctrl+z", "getting undo step")) << game.log();
    EXPECT_TRUE(wiredNow()) << "B restored by the undo";

    // The ganglia menu's "+", on the ring two hexes up-left of the first
    // ganglion's icon, adds a ganglion and shows it: empty where A stood.
    EXPECT_GT(wired.near(0, 0, 0, 40, ax - 6, ay - 6, ax + 6, ay + 6), 20) << "neuron A, dark at rest";
    game.click(tileX(4), tileY(4, -8));
    const auto neuronA = [&](const Bitmap& b) { return b.near(0, 0, 0, 40, ax - 6, ay - 6, ax + 6, ay + 6); };
    const Bitmap added = shotUntil(
        game, [&](const Bitmap& b) { return neuronA(b) < 5; }, kGameWaitSeconds, "brain_ganglion.bmp");
    EXPECT_LT(neuronA(added), 5) << "an empty ganglion";
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0);
}

// The neuron detail panel in the running game: a neuron painted and then
// clicked shows its name, the sodium and potassium rows and a trace that
// moves; a click on the leak's dot switches it off and greys it; backtick
// makes the panel 400 px tall. At 1024 x 768 the panel's top is at 578, its
// trace at (8, 606), 140 tall and 734 wide (the sodium row has five icons of
// 54 px), so a row's first channel dot is centred 796 px from the left.
TEST_F(WindowGame, TheNeuronPanelShowsTheClickedNeuronAndAClickedDotGreys) {
    Game game;
    ASSERT_TRUE(startBrainEditorLevel(game)) << game.log();

    const int ax = int(768 + 28.5f * -3), ay = int(0.415f * 768 + (0.5f * -3) * 32.909f);
    ASSERT_TRUE(openBrainView(game)) << game.log();
    ASSERT_TRUE(chooseTheNeuronPaint(game, ax, ay)) << game.log();
    ASSERT_TRUE(paintNeuron(game, ax, ay)) << game.log();
    // A click on the painted neuron leaves the paint tool and selects it.
    const std::string shown = "neuron panel : 'Neuron Soma' with Na 'Leak' 'Na+' 'Sensory', K 'Leak' 'K+'";
    ASSERT_TRUE(clickUntil(game, ax, ay, shown, 4, 2)) << game.log();

    const int top = 768 - 190, traceX0 = 8, traceY0 = top + 28, traceX1 = 8 + 734, traceY1 = traceY0 + 140;
    // The panel rises into place, which a slow game shows later; the trace
    // then sweeps on from one picture to the next.
    const auto name = [&](const Bitmap& b) { return b.bright(40, top + 2, 240, top + 22); };
    const auto darkPanel = [&](const Bitmap& b) { return b.near(0, 0, 0, 30, 0, top + 2, 1024, 768); };
    const Bitmap first = shotUntil(
        game, [&](const Bitmap& b) { return name(b) > 40 && darkPanel(b) > 1024 * 150 / 2; }, kGameWaitSeconds);
    const Bitmap second = shotUntil(
        game, [&](const Bitmap& b) { return first.differs(b, traceX0, traceY0, traceX1, traceY1) > 0; },
        kGameWaitSeconds);
    EXPECT_GT(name(first), 40) << "the name";
    EXPECT_GT(first.differs(second, traceX0, traceY0, traceX1, traceY1), 0) << "the trace sweeps on";
    EXPECT_GT(darkPanel(first), 1024 * 150 / 2) << "the dark panel";

    // Down the column of the rows' first channel dots until one switches.
    const int dotX = 796;
    bool switched = false;
    for (int y = top + 10; y < 768 - 10 && !switched; y += 8) {
        game.click(dotX, y);
        switched = game.waitFor("channel 'Leak' switched off on 'Neuron Soma'", 1);
    }
    ASSERT_TRUE(switched) << game.log();
    const auto dotChanged = [&](const Bitmap& b) { return second.differs(b, dotX - 25, top, dotX + 25, 768); };
    const Bitmap greyed = shotUntil(
        game, [&](const Bitmap& b) { return dotChanged(b) > 10; }, kGameWaitSeconds, "neuron_panel.bmp");
    EXPECT_GT(dotChanged(greyed), 10) << "the dot greyed, its cross over it";

    game.keys("grave");
    ASSERT_TRUE(game.waitFor("neuron panel height : 400", 10)) << game.log();
    const int tallTop = 768 - 400;
    const auto darkAbove = [&](const Bitmap& b) { return b.near(0, 0, 0, 30, 0, tallTop + 30, 1024, top); };
    const int tallEnough = 1024 * (top - tallTop - 30) * 6 / 10;
    const Bitmap tall = shotUntil(
        game, [&](const Bitmap& b) { return darkAbove(b) > tallEnough; }, kGameWaitSeconds);
    EXPECT_GT(darkAbove(tall), tallEnough) << "the panel reaches 400 px up";
    EXPECT_LT(darkAbove(greyed), tallEnough);
    // The test level has no event function, which its runs log; nothing else is asked of the log.
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0);
}

// Dragging the water grabs the view: the world's picture follows the
// cursor by the way it went, and stays there once the button is let go.
// The workshop holds the creature still, and the view leans towards the
// mouse only while live, so the whole picture moves as the cursor did.
TEST_F(WindowGame, DraggingTheWaterMovesTheViewWithTheCursor) {
    Game game;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\ncreature\tjetter\nenable_shaders\tfalse\n" +
                                    kNoPatternBook));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    startShallows(game);
    ASSERT_TRUE(game.waitFor("setting player creature as ", kGameWaitSeconds)) << game.log();
    // Between the workshop's bars and clear of the shift looked for.
    constexpr int kRange = 160;
    constexpr int x0 = kRange, y0 = 60 + kRange, x1 = 1024 - kRange, y1 = 768 - 60 - kRange;
    constexpr int kDragX = 100, kDragY = -60;
    // The level settles (fades in, the camera finds the creature) before
    // the picture taken to compare with.
    Bitmap before = shotOf(game, "view_before_drag.bmp");
    for (int i = 0; i < kGameWaitSeconds; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kShotGapMs));
        const Bitmap next = shotOf(game, "view_before_drag.bmp");
        const bool still = changed(before, next, x0, y0, x1, y1) < 200;
        before = next;
        if (still) break;
    }
    game.drag(250, 600, 250 + kDragX, 600 + kDragY);
    const auto moved = [&](const Bitmap& b) {
        const auto [dx, dy] = viewShift(before, b, x0, y0, x1, y1, kRange);
        return std::abs(dx - kDragX) <= 8 && std::abs(dy - kDragY) <= 8;
    };
    const Bitmap after = shotUntil(game, moved, kGameWaitSeconds, "view_after_drag.bmp");
    const auto [dx, dy] = viewShift(before, after, x0, y0, x1, y1, kRange);
    EXPECT_NEAR(dx, kDragX, 8) << "the view follows the cursor across";
    EXPECT_NEAR(dy, kDragY, 8) << "and up";
    expectCleanQuit(game);
}

// The game screen on the test level with "creature" = "jetter" and the blur
// on: the creature is loaded and drawn sharp over the blurred world; a tap
// takes the game live and the creature waits as the player's egg; a click
// hatches it into the player creature; a click takes 30 calories and the
// ring shows. Quitting there leaves the creature in the autosave, which the
// next start offers again; a yes to the return question ends the level,
// shows the map and empties the autosave.
TEST_F(WindowGame, TheGameScreenLoadsTheNamedCreatureHatchesItRingsItAndKeepsItInTheAutosave) {
    Game game;
    fs::create_directories(game.save);
    installTestLevel(game.save);
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\ncreature\tjetter\nenable_shaders\ttrue\n" +
                                    kNoPatternBook));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    startShallows(game);
    // A level loads slowly on a busy machine: its lines get the long wait.
    ASSERT_TRUE(game.waitFor("Show: Auto-loading 'jetter'.", kGameWaitSeconds)) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as ", kGameWaitSeconds)) << game.log();

    // Editing with the blur: the world behind is soft, the creature sharp.
    // The level fades in over its first frames: the picture is taken until
    // it shows all of that.
    const auto creatureShown = [](const Bitmap& b) {
        return b.notWater(kMidX - 150, kMidY - 150, kMidX + 150, kMidY + 150) > 4000;
    };
    const auto outline = [](const Bitmap& b) { return b.sharp(kMidX - 150, kMidY - 150, kMidX + 150, kMidY + 150); };
    // Between the workshop's bars along the top and its band along the
    // bottom, each 60 pixels high and drawn sharp.
    const auto worldEdges = [](const Bitmap& b) {
        return b.sharpEdges(0, 60, 1024, kMidY - 200) + b.sharpEdges(0, kMidY + 200, 1024, 768 - 60);
    };
    const auto world = [](const Bitmap& b) {
        return b.notWater(0, 60, 1024, kMidY - 200) + b.notWater(0, kMidY + 200, 1024, 768 - 60);
    };
    Bitmap edit = shotUntil(
        game,
        [&](const Bitmap& b) { return creatureShown(b) && outline(b) > 100 && worldEdges(b) < 20 && world(b) > 0; },
        kGameWaitSeconds, "game_edit_blurred.bmp");
    std::string shot;
    EXPECT_TRUE(creatureShown(edit)) << "the creature is drawn";
    EXPECT_GT(outline(edit), 100) << "its outline is sharp";
    EXPECT_LT(worldEdges(edit), 20) << "the world is blurred";
    EXPECT_GT(world(edit), 0) << "something of the world shows there";

    // A tap, as a touchpad sends it, goes live: the level's script counts
    // it as a click. The creature becomes the player's egg.
    const size_t beforeTap = game.logSize();
    game.tap(200, 650);
    ASSERT_TRUE(game.waitFor("[ going live ]", 20, beforeTap)) << game.log();
    ASSERT_TRUE(game.waitFor("removing creature 'jetter'", 20, beforeTap)) << game.log();
    const auto eggShown = [](const Bitmap& b) { return b.notWater(kMidX - 60, kMidY - 60, kMidX + 60, kMidY + 60); };
    const Bitmap egg = shotUntil(
        game, [&](const Bitmap& b) { return eggShown(b) > 300; }, kGameWaitSeconds, "player_egg.bmp");
    // Where the camera looks, in the log, when the egg is not in the middle.
    if (eggShown(egg) <= 300) game.holdUntil("shift+c", "CAMERA ", 10);
    // The room's own eggs (its ocean stamp lays a jetter's egg now and
    // then) hatch by their timers 7 to 12 seconds into live play, which a
    // busy machine's pictures can take, and log the same "egg is hatching":
    // only the player's egg hatches into the player's creature.
    EXPECT_EQ(game.logFrom(beforeTap).find("setting player creature as "), std::string::npos) << game.log();
    EXPECT_GT(eggShown(egg), 300) << "the egg, the camera on it\n" << game.log();
    // A click hatches it.
    const size_t beforeClick = game.logSize();
    game.click(200, 650);
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20, beforeClick)) << game.log();
    ASSERT_TRUE(game.waitFor("Level script event: 'new_player_creature'", 20, beforeClick)) << game.log();
    const std::string hatched = game.logFrom(beforeClick);
    EXPECT_NE(hatched.rfind("egg is hatching", hatched.find("setting player creature as ")), std::string::npos)
        << "the player's egg hatched into it\n"
        << hatched;
    // The hatched creature drawn around the middle.
    const Bitmap calm = shotUntil(game, creatureShown, kGameWaitSeconds);
    if (!creatureShown(calm)) game.holdUntil("shift+c", "CAMERA ", 10);
    ASSERT_TRUE(creatureShown(calm)) << "the hatched creature\n" << game.log();
    EXPECT_LT(calm.near(0, 0, 0, 8, kMidX - 120, kMidY - 120, kMidX + 120, kMidY + 120), 20)
        << "no ring while the calories stay";

    // A click takes 30 calories: the ring shows, black behind, red where
    // the calories went. The red shows for less than two seconds after the
    // change (until the trailing mark catches up), so the first picture is
    // taken at once; a busy machine's pictures can still miss it, and a
    // second click takes 30 more.
    const auto around = [](const Bitmap& b, int r, int g, int bl, int tolerance) {
        return b.near(r, g, bl, tolerance, kMidX - 120, kMidY - 120, kMidX + 120, kMidY + 120);
    };
    const auto ringShown = [&](const Bitmap& b) {
        return around(b, 0, 0, 0, 8) > 150 && around(b, 154, 90, 90, 12) > 40 && around(b, 91, 173, 77, 12) > 40;
    };
    Bitmap ring;
    for (const char* left : {"40", "10"}) {
        const size_t from = game.logSize();
        game.click(200, 650);
        ASSERT_TRUE(game.waitFor(std::string("Level setting creature's calories to: ") + left, 20, from)) << game.log();
        ring = shotUntil(game, ringShown, 10, "calorie_ring.bmp", true);
        if (ringShown(ring)) break;
    }
    EXPECT_GT(around(ring, 0, 0, 0, 8), 150) << "the ring";
    EXPECT_GT(around(ring, 154, 90, 90, 12), 40) << "the loss";
    EXPECT_GT(around(ring, 91, 173, 77, 12), 40) << "the calories";
    EXPECT_EQ(readAll(game.save / "logs/autosaved_creature.json").substr(0, 1), "[");

    // Escape goes back to editing; the creature comes back from its egg.
    game.keys("Escape");
    ASSERT_TRUE(game.waitFor("[ you are loved ]", 20)) << game.log();
    expectCleanQuit(game);
    EXPECT_EQ(game.log().find("Can't load"), std::string::npos) << game.log();
    const std::string autosave = readAll(game.save / "logs/autosaved_creature.json");
    ASSERT_EQ(autosave.substr(0, 1), "[");

    // The next start offers the autosave; leaving the level empties it.
    Game& again = game;
    again.startAgain();
    ASSERT_TRUE(again.waitFor("game is initialized")) << again.log();
    startShallows(again);
    ASSERT_TRUE(again.waitFor("Show: Loaded autosave.", kGameWaitSeconds)) << again.log();
    EXPECT_EQ(again.log().find("Auto-loading"), std::string::npos) << "the setting was used once";
    // Escape asks to return home once the level takes keys, which it does
    // once its workshop has faded in; one a busy game lets pass is given again.
    ASSERT_TRUE(workshopShows(shotUntil(again, workshopShows, kGameWaitSeconds))) << again.log();
    bool asked = false;
    for (int i = 0; i < 3 && !asked; ++i) asked = again.keysUntil("Escape", "~ activating modal ~", 10);
    ASSERT_TRUE(asked) << again.log();
    shot = again.screenshot();
    vt_test::SaveShotFile(shot, "return_question.bmp");
    fs::remove(shot);
    ASSERT_TRUE(yesLeadsToTheMap(again)) << again.log();
    EXPECT_TRUE(fs::exists(again.save / "logs/autosaved_creature.json"));
    EXPECT_EQ(fs::file_size(again.save / "logs/autosaved_creature.json"), 0u);
    expectCleanQuit(again);
}

// Hostile creature files from the fuzz corpus, as the autosave and as the
// named creature, are refused with their reasons; the game goes on with a
// blank creature, and the refused autosave is kept aside.
TEST_F(WindowGame, HostileAutosaveAndNamedCreatureAreRefusedAndABlankCreatureIsMade) {
    Game game;
    const fs::path corpus = fs::path(VT_SOURCE_DIR) / "fuzz/corpus/creaturefile";
    fs::create_directories(game.save / "logs");
    fs::create_directories(game.save / "creatures");
    installTestLevel(game.save);
    fs::copy_file(corpus / "damaged_huge_vertex.json", game.save / "logs/autosaved_creature.json");
    fs::copy_file(corpus / "damaged_joint_body.json", game.save / "creatures/hostile.json");
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\ncreature\thostile\n" + kNoPatternBook));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    startShallows(game);
    ASSERT_TRUE(game.waitFor("the creature 'hostile' did not load; a blank one is made", 30)) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20)) << game.log();
    const std::string log = game.log();
    EXPECT_NE(log.find("ERROR: the autosaved creature is refused ("), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: the creature was not loaded: "), std::string::npos) << log;
    EXPECT_EQ(readAll(game.save / "logs/autosaved_creature.start.refused.1.json"),
              readAll(corpus / "damaged_huge_vertex.json"));
    const Bitmap blank = shotUntil(
        game, [](const Bitmap& b) { return b.notWater(kMidX - 150, kMidY - 150, kMidX + 150, kMidY + 150) > 4000; });
    EXPECT_GT(blank.notWater(kMidX - 150, kMidY - 150, kMidX + 150, kMidY + 150), 4000) << "the blank creature";
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

namespace {

// Pixels of the box around the creature in the web's colour: the grey at
// a fifth over the dish's water.
int web(const Bitmap& shot) { return shot.near(58, 87, 90, 10, kMidX - 400, kMidY - 300, kMidX + 400, kMidY + 300); }

}  // namespace

// The workshop on a test level that lets the player do everything, with
// the jetter: the bars at the top, the web around the creature while
// editing and not while live, Space going live with the stop icon, "]"
// twice to 300 % and 180 loops, Escape back to editing, the File menu's
// drop-down, the gear's options dialog, H's pattern book with its
// previews, and Ctrl+Z after clearing the creature bringing it back.
TEST_F(WindowGame, TheWorkshopsBarsWebFileMenuAndUndo) {
    Game game;
    fs::create_directories(game.save);
    installTestLevel(game.save, "workshop");
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\ncreature\tjetter\n" + kNoPatternBook));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    startShallows(game);
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20)) << game.log();

    // Editing: the bars along the top, black behind white icons, the web
    // around the creature in the water's colour lightened by its grey. Each
    // picture below is taken until it shows what is checked: a busy machine
    // draws a change seconds after the log tells of it, and eases the camera
    // onto the creature over more of the clock.
    const auto bars = [](const Bitmap& b) { return b.near(0, 0, 0, 8, 0, 0, 400, 60); };
    const auto play = [](const Bitmap& b) { return b.bright(0, 0, 140, 60); };
    const auto file = [](const Bitmap& b) { return b.bright(964, 0, 1024, 60); };
    // The jetter's blue parts around the middle, where the camera holds it.
    const auto blue = [](const Bitmap& b) {
        return b.near(77, 128, 204, 12, kMidX - 100, kMidY - 100, kMidX + 100, kMidY + 100);
    };
    const Bitmap edit = shotUntil(
        game,
        [&](const Bitmap& b) {
            return bars(b) > 400 * 60 / 2 && play(b) > 200 && file(b) > 1000 && web(b) > 2000 && blue(b) > 2000;
        },
        kGameWaitSeconds, "workshop_edit.bmp");
    EXPECT_GT(bars(edit), 400 * 60 / 2) << "the play, time and editor bars";
    const int playIcon = play(edit);
    EXPECT_GT(playIcon, 200) << "the play icon";
    EXPECT_GT(file(edit), 1000) << "the File icon";
    EXPECT_GT(web(edit), 2000) << "the web";

    // Space goes live: the stop icon, a square, fills more of the bar than
    // the play icon's triangle; File and the editor controls are gone, and
    // so is the web.
    game.keys("space");
    ASSERT_TRUE(game.waitFor("[ going live ]", 20)) << game.log();
    const auto percentage = [](const Bitmap& b) { return b.bright(kClockX - 25, 40, kClockX + 25, 58); };
    const Bitmap live = shotUntil(
        game,
        [&](const Bitmap& b) {
            return play(b) > playIcon * 3 / 2 && file(b) == 0 && web(b) < 500 && percentage(b) > 30;
        },
        kGameWaitSeconds, "workshop_live.bmp");
    EXPECT_GT(play(live), playIcon * 3 / 2) << "the stop icon";
    EXPECT_EQ(file(live), 0) << "no File while live";
    EXPECT_LT(web(live), 500) << "no web while live";

    game.keys("bracketright bracketright");
    ASSERT_TRUE(game.waitFor("- simulation speed 300%, 180 loops a second", 20)) << game.log();
    EXPECT_NE(game.log().find("- simulation speed 200%, 120 loops a second"), std::string::npos) << "one step a key";
    // The percentage under the clock reads anew.
    const Bitmap faster = shotUntil(
        game, [&](const Bitmap& b) { return changed(live, b, kClockX - 25, 40, kClockX + 25, 58) > 20; },
        kGameWaitSeconds, "workshop_300.bmp");
    EXPECT_GT(percentage(live), 30) << "100%";
    EXPECT_GT(changed(live, faster, kClockX - 25, 40, kClockX + 25, 58), 20) << "300%";
    game.keys("Escape");
    ASSERT_TRUE(game.waitFor("[ you are loved ]", 20)) << game.log();

    // File slides its drop-down in, black, left of the File icon; it shows
    // again once editing, and a click before then is given again.
    EXPECT_LT(edit.near(0, 0, 0, 8, 600, 0, 964, 60), 1000);
    ASSERT_TRUE(clickUntil(game, kFileX, kFileY, "Level script event: 'menu_hamburger'", 3, 10)) << game.log();
    const auto dropDown = [](const Bitmap& b) { return b.near(0, 0, 0, 8, 600, 0, 964, 60); };
    const auto icons = [](const Bitmap& b) { return b.bright(600, 0, 964, 60); };
    const Bitmap menu = shotUntil(
        game, [&](const Bitmap& b) { return dropDown(b) > 10000 && icons(b) > 1500; }, kGameWaitSeconds,
        "workshop_file_menu.bmp");
    EXPECT_GT(dropDown(menu), 10000) << "the drop-down";
    EXPECT_GT(icons(menu), 1500) << "its icons";

    // The gear opens the options dialog, whose Close closes it.
    game.click(kGearX, kFileY);
    ASSERT_TRUE(game.waitFor("~ activating modal ~", 20)) << game.log();
    const auto close = [](const Bitmap& b) {
        return b.near(232, 171, 48, 30, 512 - 140, 537 - 20, 512 + 140, 537 + 20);
    };
    const Bitmap options = shotUntil(
        game, [&](const Bitmap& b) { return close(b) > 5000; }, kGameWaitSeconds, "workshop_options.bmp");
    EXPECT_GT(close(options), 5000) << "Close";
    game.click(512, 537);
    ASSERT_TRUE(game.waitFor("- saving options to file -", 20)) << game.log();

    // H shows the pattern book with the previews of its manuals; a key the
    // closing dialog still takes is given again.
    bool toggled = false;
    for (int i = 0; i < 3 && !toggled; ++i) toggled = game.keysUntil("h", "- toggling pattern book", 10);
    ASSERT_TRUE(toggled) << game.log();
    const auto page = [](const Bitmap& b) { return b.near(36, 64, 71, 4, 280, 134, 820, 640); };
    const auto preview = [](const Bitmap& b) { return b.near(77, 128, 204, 12, 340, 185, 540, 345); };
    const Bitmap book = shotUntil(
        game, [&](const Bitmap& b) { return page(b) > 540 * 506 / 2 && preview(b) > 500; }, kGameWaitSeconds,
        "workshop_patterns.bmp");
    EXPECT_GT(page(book), 540 * 506 / 2) << "the book's page";
    EXPECT_GT(preview(book), 500) << "the jetter's preview, its blue part";
    ASSERT_TRUE(game.keysUntil("h", "- toggling pattern book")) << game.log();

    // Clear burns the creature for a blank one; Ctrl+Z brings it back.
    ASSERT_TRUE(clickUntil(game, kBurnX, kFileY, "Level script event: 'menu_burn'", 3, 10)) << game.log();
    const Bitmap blank = shotUntil(
        game, [&](const Bitmap& b) { return blue(b) == 0; }, kGameWaitSeconds, "workshop_cleared.bmp");
    EXPECT_GT(blue(edit), 2000) << "the jetter";
    EXPECT_EQ(blue(blank), 0) << "a core alone";
    const size_t beforeUndo = game.logSize();
    ASSERT_TRUE(game.keysUntil("ctrl+z", "getting undo step 1 out of len 2")) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20, beforeUndo)) << game.log();
    const Bitmap back = shotUntil(
        game, [&](const Bitmap& b) { return blue(b) > 2000; }, kGameWaitSeconds, "workshop_undone.bmp");
    EXPECT_GT(blue(back), 2000) << "the jetter\n" << game.log().substr(beforeUndo);

    expectCleanQuit(game);
    EXPECT_EQ(game.log().find("Can't load"), std::string::npos) << game.log();
}

// The File menu's save icon opens the creature file dialog: a name typed
// and Enter save the jetter into the save folder's "creatures/"; after the
// creature is cleared, Ctrl+S, Tab to LOAD, the name and Enter bring it back
// from that file.
TEST_F(WindowGame, TheFileMenusDialogSavesTheCreatureAndLoadsItBack) {
    Game game;
    fs::create_directories(game.save);
    installTestLevel(game.save, "workshop");
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\ncreature\tjetter\n" + kNoPatternBook));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    startShallows(game);
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20)) << game.log();
    const std::string opened = "opening file window for folder 'creatures/' and extension '.json'";

    // File and its drop-down's save icon, each given again while a level
    // still fading in or a drop-down still sliding lets the click pass; the
    // dialog's box takes the keys as it opens.
    ASSERT_TRUE(clickUntil(game, kFileX, kFileY, "Level script event: 'menu_hamburger'", 3, 10)) << game.log();
    ASSERT_TRUE(clickUntil(game, kSaveX, kFileY, opened, 3, 10)) << game.log();
    game.keys("m i n e");
    shotOf(game, "file_dialog_save.bmp");
    game.keys("Return");
    ASSERT_TRUE(game.waitFor("Show: Saved mine.", 20)) << game.log();
    const std::string saved = readAll(game.save / "creatures/mine.json");
    ASSERT_EQ(saved.substr(0, 1), "[") << saved;

    // Cleared: a core alone. The jetter's blue part is looked for around the
    // middle; a slow game may take a few frames to show the change.
    const auto jetterBlue = [](const Bitmap& b) {
        return b.near(77, 128, 204, 12, kMidX - 100, kMidY - 100, kMidX + 100, kMidY + 100);
    };
    ASSERT_TRUE(clickUntil(game, kBurnX, kFileY, "Level script event: 'menu_burn'", 3, 10)) << game.log();
    const Bitmap blank = shotUntil(
        game, [&](const Bitmap& b) { return jetterBlue(b) == 0; }, kGameWaitSeconds, "file_dialog_cleared.bmp");
    EXPECT_EQ(jetterBlue(blank), 0) << "a core alone";

    const size_t beforeLoad = game.logSize();
    ASSERT_TRUE(game.keysUntil("ctrl+s", opened)) << game.log();
    game.keys("Tab m i n e");
    shotOf(game, "file_dialog_load.bmp");
    game.keys("Return");
    ASSERT_TRUE(game.waitFor("requesting a load of mine     (from server? : 0)", 20, beforeLoad)) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20, beforeLoad)) << game.log();
    const Bitmap back = shotUntil(
        game, [&](const Bitmap& b) { return jetterBlue(b) > 2000; }, kGameWaitSeconds, "file_dialog_loaded.bmp");
    EXPECT_GT(jetterBlue(back), 2000) << "the jetter";

    expectCleanQuit(game);
}

// The file dialog over the disc and the pool, the pool being the HTTPS stub:
// "bob" saved on DISC becomes the save folder's file; on ONLINE it is
// uploaded once and the dialog says so; LOAD "bob" from ONLINE replaces the
// creature from the pool. With the pool gone the next opening shows the
// refresh button and holds the dialog on DISC, so "bob" loads from the disc.
// The SAVE/LOAD toggle keeps its side from one opening to the next.
TEST_F(WindowGame, TheFileDialogSavesOnDiscAndOnlineAndHoldsDiscWithoutThePool) {
    if (!vt_test::PoolStubMissing().empty()) GTEST_SKIP() << vt_test::PoolStubMissing();
    const std::string publicPool = "teskinals" + vt_test::kPoolTestSuffix;
    vt_test::PoolStub stub;
    vt_test::PoolStub::Options options;
    options.buckets.push_back(publicPool);
    ASSERT_EQ(stub.Start(options), "");
    Game game;
    fs::create_directories(game.save);
    installTestLevel(game.save, "workshop");
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\ncreature\tjetter\n" + kNoPatternBook +
                                    vt_test::PoolStubSettings(stub.Host())));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    startShallows(game);
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20)) << game.log();
    const std::string opened = "opening file window for folder 'creatures/' and extension '.json'";
    const std::string fetched = "Successfully received creatures from server.";
    // The DISC/ONLINE toggle right of the centre, the refresh button beside it.
    constexpr int32_t kOnlineX = kMidX + 172, kOnlineY = kMidY - 102;
    constexpr int32_t kRefreshX = kOnlineX + 90 + 9, kRefreshY = kOnlineY - 6;
    // Ctrl+S opens the dialog; a key a busy game missed is given again.
    auto openWithCtrlS = [&](size_t from) {
        for (int i = 0; i < 3; ++i)
            if (game.keysUntil("ctrl+s", opened, 10) || game.waitFor(opened, 0, from)) return true;
        return false;
    };
    // The DISC half loses its sapphire once ONLINE is selected (the ONLINE
    // half shows it lighter under the mouse); a click a busy game missed is
    // given again.
    const auto onlineChosen = [](const Bitmap& b) {
        return b.width > 0 && b.near(16, 89, 181, 20, kOnlineX - 80, kOnlineY - 15, kOnlineX - 10, kOnlineY + 15) == 0;
    };
    auto selectOnline = [&] {
        for (int i = 0; i < 3; ++i) {
            game.click(kOnlineX + 45, kOnlineY);
            if (onlineChosen(shotUntil(game, onlineChosen, 10))) return true;
        }
        return false;
    };

    // A busy machine may miss a click; nothing is logged then, and it is clicked again.
    ASSERT_TRUE(clickUntil(game, kFileX, kFileY, "Level script event: 'menu_hamburger'", 3, 10)) << game.log();
    ASSERT_TRUE(clickUntil(game, kSaveX, kFileY, opened, 3, 10)) << game.log();
    game.keys("b o b Return");
    ASSERT_TRUE(game.waitFor("Show: Saved bob.", 20)) << game.log();
    EXPECT_EQ(readAll(game.save / "creatures/bob.json").substr(0, 1), "[");

    size_t before = game.logSize();
    ASSERT_TRUE(openWithCtrlS(before)) << game.log();
    ASSERT_TRUE(game.waitFor(fetched, 20, before)) << game.log();
    ASSERT_TRUE(selectOnline()) << game.log();
    game.keys("b o b Return");
    ASSERT_TRUE(game.waitFor("Saved ONLINE as 'bob'!", 20, before)) << game.log();
    shotOf(game, "file_dialog.bmp");
    int posts = 0;
    for (const auto& e : stub.Entries("request")) posts += e->p_GetString("method") == "POST";
    EXPECT_EQ(posts, 1);
    game.keys("space");

    // Cleared from the File drop-down, still open, then bob again from the pool.
    ASSERT_TRUE(clickUntil(game, kBurnX, kFileY, "Level script event: 'menu_burn'", 3, 10)) << game.log();
    before = game.logSize();
    ASSERT_TRUE(openWithCtrlS(before)) << game.log();
    ASSERT_TRUE(game.waitFor(fetched, 20, before)) << game.log();
    game.keys("Tab b o b Return");
    ASSERT_TRUE(game.waitFor("requesting a load of bob     (from server? : 1)", 20, before)) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20, before)) << game.log();
    // The game says it set the new creature; a drifting rock may hide it in the picture.
    shotOf(game, "file_dialog_loaded_online.bmp");

    // The pool gone: the refresh button shows and LOAD stays on DISC.
    stub.Stop();
    before = game.logSize();
    ASSERT_TRUE(openWithCtrlS(before)) << game.log();
    ASSERT_TRUE(game.waitFor("Fetch request ", 30, before)) << game.log();
    game.click(kOnlineX, kOnlineY);
    const auto refreshIcon = [](const Bitmap& b) {
        return b.near(255, 255, 255, 40, kRefreshX - 14, kRefreshY - 14, kRefreshX + 14, kRefreshY + 14);
    };
    const Bitmap held = shotUntil(
        game, [&](const Bitmap& b) { return refreshIcon(b) > 40; }, kGameWaitSeconds, "file_dialog_no_pool.bmp");
    EXPECT_GT(refreshIcon(held), 40) << "the refresh icon";
    // The toggle is still on LOAD from the last opening.
    game.keys("b o b Return");
    ASSERT_TRUE(game.waitFor("requesting a load of bob     (from server? : 0)", 20, before)) << game.log();

    expectCleanQuit(game);
}

// The player's road through the menu on a 1024 by 768 window: the prompt, a
// key, the menu, "options" and the fourth Music dot (0.5, from 0), which
// reaches settings.csv only with "Close", then "credits", "BACK" and "exit".
TEST_F(WindowGame, TheMenuRoadThroughOptionsAndCreditsKeepsTheVolumeAndEndsWithGrace) {
    Game game;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\nvolume_music\t0.0\n"));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    // The title fades in, and the menu after a key: each picture is taken
    // until it shows.
    const auto promptShown = [](const Bitmap& b) {
        return b.bright(512 - 120, 768 - 38 - 20, 512 + 120, 768 - 38 + 20) > 40;
    };
    const Bitmap prompt = shotUntil(game, promptShown, kGameWaitSeconds, "menu_prompt.bmp");
    ASSERT_EQ(prompt.width, 1024) << game.log();
    EXPECT_TRUE(promptShown(prompt)) << "the prompt";

    // The labels of "credits" and "options" at 0.73 of the height, 0.15 and
    // 0.85 of the width, and "exit" 40 pixels over the bottom; "exit" stands
    // where the prompt stood, and the prompt's wider text is gone.
    const auto creditsLabel = [](const Bitmap& b) { return b.bright(154 - 40, 561 - 8, 154 + 40, 561 + 8); };
    const auto optionsLabel = [](const Bitmap& b) { return b.bright(870 - 40, 561 - 8, 870 + 40, 561 + 8); };
    const auto exitLabel = [](const Bitmap& b) { return b.bright(512 - 30, 728 - 8, 512 + 30, 728 + 8); };
    const auto promptLeft = [](const Bitmap& b) { return b.bright(512 - 75, 730 - 8, 512 - 35, 730 + 8); };
    game.keys("space");
    const Bitmap menu = shotUntil(
        game,
        [&](const Bitmap& b) {
            return creditsLabel(b) > 20 && optionsLabel(b) > 20 && exitLabel(b) > 10 && promptLeft(b) == 0;
        },
        kGameWaitSeconds, "menu_buttons.bmp");
    EXPECT_GT(creditsLabel(menu), 20) << "CREDITS";
    EXPECT_GT(optionsLabel(menu), 20) << "OPTIONS";
    EXPECT_GT(exitLabel(menu), 10) << "EXIT";
    EXPECT_EQ(promptLeft(menu), 0) << "the prompt is gone";

    game.click(870, 561);
    ASSERT_TRUE(game.waitFor("~ activating modal ~", 20)) << game.log();
    // The panel eases in, over more of the clock on a busy machine: its
    // gold "Close" button, 153 pixels under the middle, shows it in place.
    const auto close = [](const Bitmap& b) {
        return b.near(232, 171, 48, 30, 512 - 140, 537 - 20, 512 + 140, 537 + 20);
    };
    const Bitmap opened = shotUntil(
        game, [&](const Bitmap& b) { return close(b) > 5000; }, kGameWaitSeconds);
    EXPECT_GT(close(opened), 5000) << "Close";
    // The Music slider's fourth dot: the slider hangs 428 pixels left of the
    // 700-wide panel's right edge, 36 above the screen's middle. Another
    // click on the same dot sets the same volume, so the dot is clicked
    // again while the slider shows no change.
    const auto slider = [&opened](const Bitmap& b) {
        return b.width == opened.width && b.height == opened.height
                   ? changed(opened, b, 862 - 440, 362 - 20, 862, 362 + 20)
                   : 0;
    };
    Bitmap options;
    for (int i = 0; i < 3 && slider(options) <= 50; ++i) {
        game.click(614, 362);
        options = shotUntil(
            game, [&](const Bitmap& b) { return slider(b) > 50; }, 10, "menu_options.bmp");
    }
    EXPECT_GT(slider(options), 50) << "the Music slider moved";
    EXPECT_NE(readAll(game.save / "settings.csv").find("volume_music\t0.0\n"), std::string::npos)
        << "the file waits for Close";

    const size_t beforeClose = game.logSize();
    game.click(512, 537);
    ASSERT_TRUE(game.waitFor("- saving options to file -", 20)) << game.log();
    EXPECT_NE(game.log().find("- saving options to file -", beforeClose), std::string::npos);
    std::string saved = readAll(game.save / "settings.csv");
    EXPECT_NE(saved.find("volume_music\t0.5\n"), std::string::npos) << saved;

    // "credits" once the options have gone: the 720 by 400 panel in its moss
    // green fills the middle, "BACK" where "exit" stood. A click the closing
    // dialog still takes is given again.
    const auto creditsPanel = [](const Bitmap& b) {
        return b.near(143, 172, 96, 6, 512 - 300, 384 - 150, 512 + 300, 384 + 150) > 600 * 300 / 2;
    };
    Bitmap credits;
    for (int i = 0; i < 3 && !creditsPanel(credits); ++i) {
        game.click(154, 561);
        credits = shotUntil(game, creditsPanel, 10, "menu_credits.bmp");
    }
    EXPECT_TRUE(creditsPanel(credits)) << "credits";
    EXPECT_GT(exitLabel(credits), 10) << "BACK";

    // "BACK" shows the menu again, where "exit" ends the game.
    game.click(512, 728);
    const Bitmap again = shotUntil(
        game, [&](const Bitmap& b) { return !creditsPanel(b) && exitLabel(b) > 10 && optionsLabel(b) > 20; },
        kGameWaitSeconds);
    EXPECT_FALSE(creditsPanel(again)) << "the menu again";
    for (int i = 0; i < 3 && game.running(); ++i) {
        game.click(512, 728);
        game.waitFor("~~~~~ ending with grace ~~~~~", 10);
    }
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    const std::string log = game.log();
    EXPECT_NE(log.find("| ~~~~~ ending with grace ~~~~~\n"), std::string::npos) << log;
    for (const char* bad : kBadLines) {
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
    }
    saved = readAll(game.save / "settings.csv");
    EXPECT_NE(saved.find("volume_music\t0.5\n"), std::string::npos) << saved;
}

// The shipped map: its four world dots (Kelp Race locked); Tutorials opens
// the tutorials' submap; First Swim starts the tutorial, which queues its
// first voice line; Shift+Page Down (a developer key) completes it, and
// "< back" and yes end it, which unlocks Kelp Race. After a restart the
// unlock file holds it, and a click on Kelp Race starts the race.
TEST_F(WindowGame, TheShippedMapsTutorialUnlocksTheKelpRaceForTheNextStart) {
    Game game;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\ndeveloper_keys\ttrue\n"));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    ASSERT_TRUE(openMap(game)) << game.log();
    const auto dotsShown = [](const Bitmap& b) {
        for (const MapPoint& dot : {kShallows, kTutorials, kAbyss})
            if (rimAround(b, dot, kGoldRim) <= 30) return false;
        return rimAround(b, kKelpRace, kGreyRim) > 30;
    };
    const Bitmap world = shotUntil(game, dotsShown, kGameWaitSeconds, "world_map_levels.bmp");
    ASSERT_EQ(world.width, 1024) << game.log();
    for (const MapPoint& dot : {kShallows, kTutorials, kAbyss})
        EXPECT_GT(rimAround(world, dot, kGoldRim), 30) << "an unlocked dot at " << dot.x << ", " << dot.y;
    EXPECT_GT(rimAround(world, kKelpRace, kGreyRim), 30) << "the locked Kelp Race";
    EXPECT_LT(rimAround(world, kKelpRace, kGoldRim), 10) << "the locked Kelp Race";

    // Tutorials zooms into its submap, the lagoon.
    game.click(kTutorials.x, kTutorials.y);
    // The lagoon's shallows fill the middle, which the world map shows as
    // deep sea; the map zooms into it.
    const auto lagoon = [](const Bitmap& b) {
        return b.near(44, 122, 140, 30, 512 - 150, 384 - 60, 512 + 150, 384 + 60);
    };
    const Bitmap submap = shotUntil(
        game, [&](const Bitmap& b) { return lagoon(b) > 300 * 120 / 2 && rimAround(b, kFirstSwim, kGoldRim) > 30; },
        kGameWaitSeconds, "tutorials_submap.bmp");
    EXPECT_GT(lagoon(submap), 300 * 120 / 2);
    EXPECT_GT(rimAround(submap, kFirstSwim, kGoldRim), 30) << "First Swim";

    // A click while the map still eases onto the lagoon may miss the dot.
    ASSERT_TRUE(clickUntil(game, kFirstSwim.x, kFirstSwim.y, "making new game 'tutorials/full/level.mc'", 3, 8))
        << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as", 20)) << game.log();
    ASSERT_TRUE(game.waitFor("QUEUEING line first_jet", 20)) << game.log();
    {
        const std::string log = game.log();
        const size_t started = log.find("making new game 'tutorials/full/level.mc'");
        EXPECT_EQ(log.find("QUEUEING line ", started), log.find("QUEUEING line first_jet", started))
            << "the tutorial's first line comes first";
    }
    game.keys("shift+Next");
    // The end screen shows 2.7 s after the level is completed, and its
    // "< back" answers only then.
    ASSERT_TRUE(clickUntil(game, kEndBackX, kEndBackY, "Level script event: 'level_complete_back'")) << game.log();
    ASSERT_TRUE(game.waitFor("~ activating modal ~", 20)) << game.log();
    // YES of the return question, left of the centre, ends the level, and
    // the won level's end unlocks the next ones.
    ASSERT_TRUE(clickUntil(game, kYesX, kYesY, "UNLOCKED LEVEL : Kelp Race")) << game.log();
    EXPECT_NE(game.log().find("UNLOCKED LEVEL : Second Sight"), std::string::npos);
    expectCleanQuit(game);
    const std::string unlocked = readAll(game.save / "unlocked_levels.txt");
    EXPECT_NE(unlocked.find("kelp race\n"), std::string::npos) << unlocked;

    // The next start keeps the race unlocked: its dot starts it.
    game.startAgain();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    ASSERT_TRUE(openMap(game)) << game.log();
    ASSERT_TRUE(clickUntil(game, kKelpRace.x, kKelpRace.y, "making new game 'race/level.mc'", 3, 8)) << game.log();
    ASSERT_TRUE(game.waitFor("ENCLOSING LEVEL 48 , 16", 20)) << game.log();
    // Its first update asks for the racers.
    ASSERT_TRUE(game.waitFor("set level var 'phase' to 'waiting'", 20)) << game.log();
    expectCleanQuit(game);
}

// The body editor on a blank creature: "Basic", the fin's icon and a click
// at the creature's right edge attach a fin, which the autosave keeps; a
// right click on its blade removes it again and Ctrl+Z brings it back; with
// symmetry on (X) one click attaches two mirrored fins.
TEST_F(WindowGame, TheBodyEditorAttachesAFinRemovesItAndAttachesTwoMirrored) {
    Game game;
    ASSERT_TRUE(startBodyEditorLevel(game)) << game.log();
    const fs::path autosave = game.save / "logs/autosaved_creature.json";
    // The limbs of the autosave's creature: each limb root carries its limb.
    const auto limbs = [&autosave] {
        const std::string text = readAll(autosave);
        int n = 0;
        for (size_t at = text.find("\"limb\":"); at != std::string::npos; at = text.find("\"limb\":", at + 1)) ++n;
        return n;
    };
    ASSERT_EQ(readAll(autosave).substr(0, 1), "[") << "the blank creature's snapshot";
    EXPECT_EQ(limbs(), 0);

    // "Basic" lists stub, fin, arm. The core's right edge lies 22 units
    // (about 73 px) right of its middle.
    ASSERT_TRUE(attachLimb(game, kBasicX, 1, kMidX + 80, kMidY)) << "the fin\n" << game.log();
    EXPECT_TRUE(eventually([&] { return limbs() == 1; })) << "the autosave gains the fin";
    const auto finDrawn = [](const Bitmap& b) { return b.notWater(kMidX + 40, kMidY - 20, kMidX + 140, kMidY + 20); };
    const Bitmap attached = shotUntil(
        game, [&finDrawn](const Bitmap& b) { return finDrawn(b) > 1000; }, kGameWaitSeconds, "body_editor.bmp");
    EXPECT_GT(finDrawn(attached), 1000) << "the fin is drawn";

    // A right click on the blade removes the fin, whichever tool is active
    // (the view eases left to the grown creature: the blade then lies about
    // 90 px right of the screen's middle); one a view still easing sends
    // past the blade is given again.
    const std::string w = game.window();
    for (int i = 0; i < 3 && limbs() != 0; ++i) {
        run("xdotool mousemove --window " + w + " " + std::to_string(kMidX + 90) + " " + std::to_string(kMidY) +
            "; sleep 0.3; xdotool mousedown 3; sleep 0.2; xdotool mouseup 3");
        eventually([&] { return limbs() == 0; }, 5);
    }
    EXPECT_EQ(limbs(), 0) << "the fin is gone again";

    // Ctrl+Z brings the removed fin back: the log and the picture show the
    // rebuilt creature.
    const size_t beforeUndo = game.logSize();
    ASSERT_TRUE(game.keysUntil("ctrl+z", "getting undo step 1 out of len 3")) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20, beforeUndo)) << game.log();
    const Bitmap undone = shotUntil(game, [&finDrawn](const Bitmap& b) { return finDrawn(b) > 1000; });
    EXPECT_GT(finDrawn(undone), 1000) << "the fin is back";

    // The undo cleared the tools: the fin is chosen again. With X the limb
    // tool holds a mirrored twin: a click above the creature's line attaches
    // a fin there and one below, and the autosave holds all three.
    const auto finPicked = [](const Bitmap& b) { return limbPicked(b, 1); };
    game.click(kFirstLimbX + kLimbStep, kBarY);
    game.pointAt(kToolParkX, kToolParkY);
    ASSERT_TRUE(finPicked(shotUntil(game, finPicked, kGameWaitSeconds))) << "the fin picked";
    game.keys("x");
    ASSERT_TRUE(symmetryOn(shotUntil(game, symmetryOn, kGameWaitSeconds))) << "symmetry on";
    game.click(kMidX + 60, kMidY - 70);
    EXPECT_TRUE(eventually([&] { return limbs() == 3; }, 5)) << "the fin and two mirrored ones";
    const std::string mirrored = game.screenshot();
    vt_test::SaveShotFile(mirrored, "body_editor_symmetry.bmp");
    fs::remove(mirrored);

    expectCleanQuit(game);
}

// With the brain focused (a click on the core), hovering the eye draws the
// gold line from the eye to its neuron.
TEST_F(WindowGame, AClickOnTheCoreFocusesTheBrainAndTheHoveredEyeGetsItsGoldLine) {
    Game game;
    ASSERT_TRUE(startBodyEditorLevel(game)) << game.log();
    // "Senses" lists whisker, statocyst, eye.
    ASSERT_TRUE(attachLimb(game, kSensesX, 2, kMidX + 80, kMidY)) << "the eye\n" << game.log();
    // The core is the big beige part, the eye the whitish one right of it on
    // the creature's line; the camera eases after every change, so both are
    // found in the pictures. The camera keeps the player's creature near the
    // middle. The light on the eye changes with the room's light, so the eye
    // is found by being whitish (every channel above the core's blue, all
    // three close) rather than by one colour: a colour it does not have would
    // give the middle of the screen, and a pointer on the eye only by luck.
    // Bubbles rise from a new part and may still veil the eye on a slow
    // machine, so the picture is taken again until the eye shows.
    const auto centre = [](const Bitmap& bmp, int r, int g, int b, int tolerance) {
        return centreOf(bmp, r, g, b, tolerance, 200);
    };
    const auto findEye = [](const Bitmap& bmp, std::pair<int, int> core) {
        return patchIn(bmp, core.first, core.second - 25, core.first + 200, core.second + 25, [](const uint8_t* px) {
            const int lo = std::min({px[0], px[1], px[2]}), hi = std::max({px[0], px[1], px[2]});
            return lo > 195 && hi - lo < 40;
        });
    };
    Bitmap body;
    std::string shot;
    const auto eyeOn = [&](const Bitmap& b) { return findEye(b, centre(b, 201, 191, 168, 14)); };
    const auto eyeOnBody = [&] { return eyeOn(body); };
    // The picture that gives the core's and the eye's places is one where the
    // core stands where it stood in a picture kStillMs before.
    std::pair<int, int> earlier{-1000, -1000};
    const auto lookUntil = std::chrono::steady_clock::now() + std::chrono::seconds(kGameWaitSeconds);
    for (;;) {
        body = shotUntil(
            game, [&](const Bitmap& b) { return eyeOn(b).pixels > 100; }, kGameWaitSeconds, "body_editor_eye.bmp");
        const auto now = centre(body, 201, 191, 168, 14);
        if ((std::abs(now.first - earlier.first) <= 2 && std::abs(now.second - earlier.second) <= 2) ||
            std::chrono::steady_clock::now() >= lookUntil)
            break;
        earlier = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
    }
    ASSERT_GT(eyeOnBody().pixels, 100) << "the eye on the body";
    EXPECT_LT(gold(body, 0, 0, 1024, 700), 30) << "no line while the body is edited";

    const auto core = centre(body, 201, 191, 168, 14);
    // Once the brain shows, the camera moves the creature left, further than
    // the box the first picture was searched in. It keeps the creature's
    // height, so the core is looked for in a band around it: a shipped
    // creature that swims past lower down must not pull its middle away.
    const auto coreInBand = [&](const Bitmap& bmp) {
        const Patch found =
            patchIn(bmp, 0, std::max(60, core.second - 100), kMidX + 200, core.second + 100, colour(201, 191, 168, 14));
        return found.pixels ? found.middle : core;
    };
    game.click(core.first, core.second);
    // The view eases toward the brain; on a busy machine that takes longer,
    // so the core is looked for until it stands still, and the eye hovered
    // until the line shows.
    // The enlarged brain view covers the water right of the middle; a click
    // a busy game missed leaves the water there, and the core is clicked
    // again.
    // Each picture is compared with one taken kStillMs before it; the core
    // is clicked again when the view has not come for kClickAgainSeconds.
    constexpr int kClickAgainSeconds = 3;
    std::pair<int, int> moved{-1000, -1000};
    bool brainShown = false;
    auto clicked = std::chrono::steady_clock::now();
    const auto focusUntil = clicked + std::chrono::seconds(kGameWaitSeconds);
    Bitmap focused;
    while (std::chrono::steady_clock::now() < focusUntil) {
        shot = game.screenshot();
        ASSERT_TRUE(focused.load(shot)) << shot;
        fs::remove(shot);
        const auto now = coreInBand(focused);
        brainShown = focused.differs(body, 668, 218, 868, 418) > 20000;
        if (!brainShown && std::chrono::steady_clock::now() - clicked > std::chrono::seconds(kClickAgainSeconds)) {
            game.click(now.first, now.second);
            clicked = std::chrono::steady_clock::now();
        }
        const bool still = std::abs(now.first - moved.first) <= 2 && std::abs(now.second - moved.second) <= 2;
        moved = now;
        if (still && brainShown) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
    }
    EXPECT_TRUE(brainShown) << "the brain view";
    const std::string w = game.window();
    // How long a hovered place is given to show the line before the next.
    constexpr int kHoverSeconds = 3;
    // Under the brain view the creature's parts are drawn in the body's
    // beige, the eye too, until the pointer is on one (it whitens then): the
    // eye is not told by its colour there. It is the creature's right end on
    // its line: walking left from well right of the core, the first pixel of
    // the creature met on the core's row, or a row near it, is the eye's
    // right edge (the light the eye casts beyond it is dark water, and the
    // gold line is gold). Bubbles rising from the new eye are no guide in
    // the body's picture either: whitish like the eye, they draw its middle
    // left of it, the further the longer a slow machine keeps them there.
    const auto creaturePixel = [](const Bitmap& bmp, int x, int y) {
        const uint8_t* px = &bmp.rgb[(size_t(y) * size_t(bmp.width) + size_t(x)) * 3];
        const int lo = std::min({px[0], px[1], px[2]}), hi = std::max({px[0], px[1], px[2]});
        return lo > 140 && hi - lo <= 60;
    };
    // How far right of the core's middle the walk starts: past the eye,
    // short of the brain view.
    constexpr int kEyeReach = 200;
    // The eye's middle lies this far left of its right edge.
    constexpr int kEyeInset = 14;
    const auto rightEnd = [&](const Bitmap& bmp, std::pair<int, int> c) {
        int end = -1;
        for (int dy = -4; dy <= 4; dy += 2) {
            const int y = c.second + dy;
            if (y < 0 || y >= bmp.height) continue;
            for (int x = std::min(bmp.width - 1, c.first + kEyeReach); x > c.first; --x)
                if (creaturePixel(bmp, x, y)) {
                    end = std::max(end, x);
                    break;
                }
        }
        return end;
    };
    Bitmap brain = focused;
    std::string tried;
    for (int hover = 0; hover < 12 && gold(brain, 0, 0, 1024, 700) <= 30; ++hover) {
        // A slow machine may still be easing the view, so the eye is found
        // again in the last picture before each new try; the pointer steps a
        // few pixels along the line around it. A picture with nothing of the
        // creature right of the core (none should be) sends it to the core,
        // and the next picture is looked at.
        moved = coreInBand(brain);
        const int end = rightEnd(brain, moved);
        const int x = (end > 0 ? end - kEyeInset : moved.first) + (hover % 3 - 1) * 6, y = moved.second;
        tried += " (" + std::to_string(x) + "," + std::to_string(y) + ", right end " + std::to_string(end) + ")";
        run("xdotool mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y));
        brain = shotUntil(
            game, [](const Bitmap& b) { return gold(b, 0, 0, 1024, 700) > 30; }, kHoverSeconds, "body_editor_line.bmp");
        ASSERT_EQ(brain.width, 1024) << game.log();
    }
    EXPECT_GT(gold(brain, 0, 0, 1024, 700), 30)
        << "the gold line; core on the body (" << core.first << "," << core.second << "), pointer at" << tried << "\n"
        << game.log();

    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// "Decoration": the paintbrush with the blue swatch paints the core in a
// stroke (read back from the screenshot), and a lights click puts a light
// on it, which the autosave keeps.
TEST_F(WindowGame, DecorationPaintsTheCoreAndPlacesALight) {
    Game game;
    ASSERT_TRUE(startBodyEditorLevel(game)) << game.log();
    // The camera eases onto the creature, over more of the clock on a busy
    // machine: the picture is taken again until the core stands where it
    // stood kStillMs before. The core is sought near the middle: the level's
    // other creatures, of the same colours, swim in from farther out.
    constexpr int kCoreSearch = 200;
    const auto coreShown = [](const Bitmap& b) {
        return b.near(201, 191, 168, 14, kMidX - kCoreSearch, kMidY - kCoreSearch, kMidX + kCoreSearch,
                      kMidY + kCoreSearch) > 1000;
    };
    std::pair<int, int> core{-1, -1};
    Bitmap before;
    const auto lookUntil = std::chrono::steady_clock::now() + std::chrono::seconds(kGameWaitSeconds);
    for (;;) {
        before = shotUntil(game, coreShown, kGameWaitSeconds);
        const auto now = centreOf(before, 201, 191, 168, 14, kCoreSearch);
        const bool still = std::abs(now.first - core.first) <= 2 && std::abs(now.second - core.second) <= 2;
        core = now;
        if (still || std::chrono::steady_clock::now() >= lookUntil) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
    }
    ASSERT_EQ(before.width, 1024) << game.log();
    ASSERT_TRUE(coreShown(before)) << game.log();
    EXPECT_LT(before.near(34, 91, 188, 20, core.first - 60, core.second - 60, core.first + 60, core.second + 60), 50);

    // The tool bar right of the category bar (paint, lights); the swatches
    // above it, 52 px apart, the blue one ninth. The paintbrush, once
    // chosen, stands on the chosen tools' red with the swatches shown; a
    // chosen swatch colours the brush's dot under the pointer, parked on the
    // water above the core for the picture.
    const auto blueIn = [](const Bitmap& b, int x, int y) {
        return b.near(34, 91, 188, 20, x - 20, y - 20, x + 20, y + 20);
    };
    const auto paintChosen = [&](const Bitmap& b) { return limbPicked(b, 0) && blueIn(b, 768, 678) > 300; };
    bool chosen = false;
    for (int i = 0; i < 3 && !chosen; ++i) {
        game.click(kDecorationX, kBarY);
        game.click(358, kBarY);
        game.pointAt(kToolParkX, kToolParkY);
        chosen = paintChosen(shotUntil(game, paintChosen, 10));
    }
    ASSERT_TRUE(chosen) << "the paintbrush";
    const int parkX = core.first, parkY = core.second - 150;
    const auto blueBrush = [&](const Bitmap& b) { return blueIn(b, parkX, parkY) > 300; };
    game.click(768, 678);
    game.pointAt(parkX, parkY);
    ASSERT_TRUE(blueBrush(shotUntil(game, blueBrush, kGameWaitSeconds))) << "the blue swatch";
    // A stroke is a step once the button comes up; a busy game may let a
    // short stroke pass between two of its frames, so it is drawn again
    // until the step is logged, and the picture is taken until it shows
    // the paint.
    const std::string w = game.window();
    const int x = core.first + 40, y = core.second - 20;
    size_t from = game.logSize();
    bool stroked = false;
    for (int i = 0; i < 3 && !stroked; ++i) {
        run("xdotool mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y) +
            "; sleep 0.3; xdotool mousedown 1; sleep 0.2; xdotool mousemove --window " + w + " " +
            std::to_string(x + 5) + " " + std::to_string(y + 5) + "; sleep 0.2; xdotool mouseup 1");
        stroked = game.waitFor("adding step, new total", 8, from);
    }
    EXPECT_TRUE(stroked) << "the stroke is a step\n" << game.log().substr(from);
    const auto blueCore = [&core](const Bitmap& b) {
        return b.near(34, 91, 188, 20, core.first - 60, core.second - 60, core.first + 60, core.second + 60);
    };
    const Bitmap painted = shotUntil(
        game, [&](const Bitmap& b) { return blueCore(b) > 1000; }, kGameWaitSeconds, "body_editor_painted.bmp");
    EXPECT_GT(blueCore(painted), 1000) << "the core is blue";

    // "Bioluminescence" beside the paintbrush; a click on the core, again
    // while no step comes. The autosave is written a moment after the step.
    const auto lightsChosen = [](const Bitmap& b) { return limbPicked(b, 1); };
    game.click(422, kBarY);
    game.pointAt(kToolParkX, kToolParkY);
    ASSERT_TRUE(lightsChosen(shotUntil(game, lightsChosen, kGameWaitSeconds))) << "the lights tool";
    from = game.logSize();
    bool lit = false;
    for (int i = 0; i < 3 && !lit; ++i) {
        game.click(core.first - 40, core.second + 20);
        lit = game.waitFor("adding step, new total", 8, from);
    }
    EXPECT_TRUE(lit) << "the light is a step\n" << game.log().substr(from);
    const fs::path autosave = game.save / "logs/autosaved_creature.json";
    eventually([&] { return readAll(autosave).find("\"lights\"") != std::string::npos; });
    EXPECT_NE(readAll(autosave).find("\"lights\""), std::string::npos) << "the light is kept\n" << readAll(autosave);

    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// The muscle marks' red diamonds that "Muscles" shows, found in 8 px cells
// of a picture: the leftmost and the rightmost cell.
struct Diamonds {
    int left = 10000, right = -1, leftY = 0, rightY = 0;
    bool onBothSides() const { return right > left + 40; }
};
inline Diamonds diamondsIn(const Bitmap& marks) {
    Diamonds d;
    for (int32_t cy = 60; cy < 640; cy += 8)
        for (int32_t cx = 0; cx < 1024; cx += 8)
            if (marks.near(230, 51, 51, 25, cx, cy, cx + 8, cy + 8) >= 12) {
                if (cx < d.left) d.left = cx, d.leftY = cy;
                if (cx > d.right) d.right = cx, d.rightY = cy;
            }
    return d;
}

// The body editor's level with a fin on the right, which gives the core a
// part to join, and "Muscles" chosen with its diamonds on both sides of the
// screen; false when any of it did not come.
inline bool musclesShownBesideAFin(Game& game, Diamonds& diamonds) {
    if (!startBodyEditorLevel(game)) return false;
    if (!attachLimb(game, kBasicX, 1, kMidX + 80, kMidY)) return false;
    // The autosave is written a moment after the step.
    const fs::path autosave = game.save / "logs/autosaved_creature.json";
    if (!eventually([&] { return readAll(autosave).find("\"limb\":") != std::string::npos; })) return false;
    game.click(290, kBarY);
    const auto found = [&](const Bitmap& marks) {
        diamonds = diamondsIn(marks);
        return diamonds.onBothSides();
    };
    return found(shotUntil(game, found, kGameWaitSeconds, "body_editor_diamonds.bmp"));
}

// A swipe with the left button from the leftmost diamond to the rightmost,
// through twelve moves. A release on a mark leaves the muscle open: it
// waits for a click off the body to end it.
inline void swipeAcross(Game& game, const Diamonds& d) {
    const std::string w = game.window();
    std::string swipe = "xdotool mousemove --window " + w + " " + std::to_string(d.left + 4) + " " +
                        std::to_string(d.leftY + 4) + "; sleep 0.3; xdotool mousedown 1; sleep 0.2";
    for (int i = 1; i <= 12; ++i) {
        const int x = d.left + 4 + (d.right - d.left) * i / 12, y = d.leftY + 4 + (d.rightY - d.leftY) * i / 12;
        swipe +=
            "; xdotool mousemove --window " + w + " " + std::to_string(x) + " " + std::to_string(y) + "; sleep 0.1";
    }
    run(swipe + "; sleep 0.2; xdotool mouseup 1");
}

// The muscles a creature file's text holds.
inline int musclesIn(const std::string& text) {
    int n = 0;
    for (size_t at = text.find("\"units\""); at != std::string::npos; at = text.find("\"units\"", at + 1)) ++n;
    return n;
}

// "Muscles" shows the red diamonds; a swipe from the leftmost to the
// rightmost makes a muscle, which the autosave keeps, and a right click on
// its middle removes it again.
TEST_F(WindowGame, MusclesAreSwipedAcrossTheDiamondsAndARightClickRemovesOne) {
    Game game;
    const fs::path autosave = game.save / "logs/autosaved_creature.json";
    const auto muscles = [&autosave] { return musclesIn(readAll(autosave)); };
    Diamonds d;
    ASSERT_TRUE(musclesShownBesideAFin(game, d)) << "the fin and the diamonds on both sides\n" << game.log();
    const int before = muscles();
    swipeAcross(game, d);
    // A release on a mark waits for a click off the body to end the muscle.
    game.click(kMidX, 100);
    EXPECT_TRUE(eventually([&] { return muscles() > before; })) << "a muscle made";

    const int made = muscles();
    run("xdotool mousemove --window " + game.window() + " " + std::to_string((d.left + d.right) / 2 + 4) + " " +
        std::to_string((d.leftY + d.rightY) / 2 + 4) +
        "; sleep 0.3; xdotool mousedown 3; sleep 0.2; xdotool mouseup 3");
    EXPECT_TRUE(eventually([&] { return muscles() < made; })) << "the right click removes it";

    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// A polite end asked from outside (a log-out's SIGTERM, Ctrl+C's SIGINT,
// the terminal's SIGHUP) while a muscle is left open ends the game as
// Ctrl+Q does: the autosave holds the muscle, and the log is closed as a
// clean quit's.
class WindowGameEndSignal : public WindowGame, public testing::WithParamInterface<EndSignalCase> {};

TEST_P(WindowGameEndSignal, AnOpenMuscleIsInTheAutosave) {
    Game game;
    const fs::path autosave = game.save / "logs/autosaved_creature.json";
    Diamonds d;
    ASSERT_TRUE(musclesShownBesideAFin(game, d)) << "the fin and the diamonds on both sides\n" << game.log();
    const int before = musclesIn(readAll(autosave));
    swipeAcross(game, d);
    // Once F2 is answered the game has read the swipe: the muscle is open,
    // no step yet.
    const size_t from = game.logSize();
    ASSERT_TRUE(settle(game)) << game.log();
    EXPECT_EQ(game.logFrom(from).find("adding step, new total"), std::string::npos) << game.logFrom(from);
    EXPECT_EQ(musclesIn(readAll(autosave)), before);

    const size_t signalled = game.logSize();
    ASSERT_EQ(kill(game.pid, GetParam().sig), 0);
    ASSERT_EQ(game.exitCode(), 0) << game.log();
    const std::string end = game.logFrom(signalled);
    const size_t asked = end.find("| " + EndSignalLine(GetParam()) + "\n");
    EXPECT_NE(asked, std::string::npos) << end;
    EXPECT_LT(asked, end.find("| ~~~~~ ending with grace ~~~~~\n")) << end;
    EXPECT_EQ(game.log().find("ERROR"), std::string::npos) << game.log();
    EXPECT_TRUE(game.logFiles("crashlog").empty()) << "the log is closed as a clean quit's";
    EXPECT_EQ(game.logFiles("log_").size(), 1u);
    EXPECT_EQ(musclesIn(readAll(autosave)), before + 1) << "the open muscle is kept\n" << readAll(autosave);
}

INSTANTIATE_TEST_SUITE_P(WindowSignals, WindowGameEndSignal, testing::ValuesIn(kEndSignalCases),
                         NameOf(&EndSignalCase::name));

// The tutorial's road as a player meets it: the title's prompt, the menu's
// TUTORIAL button, First Swim in the workshop with its lone core, which
// Space cannot take live; "]" twice speeds the dish up to 300 %; Escape asks
// to return home (an open pattern book takes one Escape first); yes ends the
// level and the map shows. Nothing logs an error or a missing file.
TEST_F(WindowGame, TheTutorialRoadLeadsFromTheTitleThroughTheWorkshopToTheMap) {
    Game game;
    fs::create_directories(game.save);
    writeAll(game.save / "settings.csv", settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\n"));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    const std::string started = "making new game 'tutorials/full/level.mc'";
    for (int attempt = 0; attempt < 8 && !game.waitFor(started, 0); ++attempt) {
        game.keys("space");
        clickUntil(game, kTutorialX, kTutorialY, started, 1, 4);
    }
    ASSERT_TRUE(game.waitFor(started, 1)) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as", 30)) << game.log();
    shotUntil(game, workshopShows, 10, "tutorial_workshop.bmp");

    // The tutorial's creature is a lone core: Space leaves it in editing.
    game.keys("space");
    game.keys("bracketright bracketright");
    ASSERT_TRUE(game.waitFor("- simulation speed 300%, 180 loops a second", 20)) << game.log();
    EXPECT_EQ(game.log().find("[ going live ]"), std::string::npos) << "a lone core stays in editing";
    const size_t edited = game.logSize();
    bool asked = false;
    for (int i = 0; i < 3 && !asked; ++i) {
        game.keys("Escape");
        asked = game.waitFor("~ activating modal ~", 3, edited);
    }
    ASSERT_TRUE(asked) << game.log();
    ASSERT_TRUE(yesLeadsToTheMap(game, "tutorial_back_on_the_map.bmp")) << game.log();

    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    const std::string log = game.log();
    for (const char* bad : kBadLines) {
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
    }
}

// A race level opens the set-up dialog at once; two disc creatures chosen
// through their slots' file dialogs turn the slots green, and "Go!" closes
// the dialog: the level gets "contestants_chosen" and hatches both racers
// under their names.
TEST_F(WindowGame, TheRaceSetUpHandsTwoChosenRacersToTheLevel) {
    Game game;
    fs::create_directories(game.save);
    installTestLevel(game.save, "race");
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\n" + kNoPatternBook));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    startShallows(game);
    ASSERT_TRUE(game.waitFor("~ activating modal ~", 20)) << game.log();

    ASSERT_TRUE(chooseRacer(game, kSlot0X, kSlotTopY, "jetter")) << game.log();
    ASSERT_TRUE(chooseRacer(game, kSlot1X, kSlotTopY, "drifter")) << game.log();
    // Away from the slots: a hovered one is drawn lighter.
    game.pointAt(512, 700);
    const auto ready = [](const Bitmap& b, int x) {
        return b.near(155, 197, 61, 10, x - kSlotHalfW, kSlotTopY - kSlotHalfH, x + kSlotHalfW,
                      kSlotTopY + kSlotHalfH) > kSlotHalfW * kSlotHalfH * 2;
    };
    const Bitmap setup = shotUntil(
        game, [&](const Bitmap& b) { return ready(b, kSlot0X) && ready(b, kSlot1X); }, kGameWaitSeconds,
        "race_setup.bmp");
    for (int x : {kSlot0X, kSlot1X}) EXPECT_TRUE(ready(setup, x)) << "the slot at " << x << " holds a ready creature";
    EXPECT_EQ(game.log().find("contestants_chosen"), std::string::npos);

    ASSERT_TRUE(clickUntil(game, kGoX, kGoY, "Level script event: 'contestants_chosen'")) << game.log();
    ASSERT_TRUE(game.waitFor("racer 1: ", 10)) << game.log();
    const std::string log = game.log();
    EXPECT_NE(log.find(" set contestant jetter json of len "), std::string::npos);
    EXPECT_NE(log.find(" set contestant drifter json of len "), std::string::npos);
    EXPECT_NE(log.find("racer 0: jetter\n"), std::string::npos) << log;
    EXPECT_NE(log.find("racer 1: drifter\n"), std::string::npos) << log;
    expectCleanQuit(game);
}

// The trace panel and the activity recorder in the running game, with
// "enable_recorder" on: three painted neurons, one clicked and two more
// Shift-clicked, show three traces in their slot colours in the strip at the
// bottom; holding the stimulate tool (Z) on one paints a blue band behind
// them. With one deselected again, the recorder at the strip's top left
// opens, records about three seconds and stops, which leaves
// "recordings/<stem>1.csv": a header of three fields and lines of three
// numbers, every field followed by ",".
TEST_F(WindowGame, ShiftSelectedNeuronsShowColouredTracesOverStimulationBandsAndTheRecorderWritesThem) {
    Game game;
    ASSERT_TRUE(startBrainEditorLevel(game, "enable_recorder\ttrue\n")) << game.log();

    // Tiles of the enlarged ganglion, as in the painting test above.
    const float cx = 768, cy = 0.415f * 768;
    auto tileX = [&](int x) { return int(cx + 28.5f * x); };
    auto tileY = [&](int x, int z) { return int(cy + (0.5f * x + z) * 32.909f); };
    const int ax = tileX(-3), ay = tileY(-3, 0), bx = tileX(3), by = tileY(3, 0), qx = tileX(0), qy = tileY(0, 2);
    ASSERT_TRUE(openBrainView(game)) << game.log();
    ASSERT_TRUE(chooseTheNeuronPaint(game, ax, ay)) << game.log();
    // Each painted neuron is one undo step; the next click waits for it.
    for (const auto& [x, y] : {std::pair{ax, ay}, std::pair{bx, by}, std::pair{qx, qy}}) {
        ASSERT_TRUE(paintNeuron(game, x, y)) << game.log();
    }

    const std::string w = game.window();
    auto shiftClick = [&](int x, int y) {
        run("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool mousemove --window " + w + " " +
            std::to_string(x) + " " + std::to_string(y) +
            "; xdotool keydown shift; sleep 0.4; xdotool mousedown 1; sleep 0.5; xdotool mouseup 1; sleep 0.4; "
            "xdotool keyup shift");
    };
    // A click on a painted neuron selects it; Shift adds the others, which
    // the trace panel takes in slots 0, 1 and 2.
    const size_t painted = game.logSize();
    game.click(ax, ay);
    ASSERT_TRUE(game.waitFor("' in slot 0", 10, painted)) << game.log().substr(painted);
    shiftClick(bx, by);
    ASSERT_TRUE(game.waitFor("' in slot 1", 10, painted)) << game.log().substr(painted);
    shiftClick(qx, qy);
    ASSERT_TRUE(game.waitFor("' in slot 2", 10, painted)) << game.log().substr(painted);
    // Away from the brain and the strip, so no tile is hovered.
    game.pointAt(200, 200);

    // The strip's graph box: 24 below its top, 4 in from the sides and bottom.
    const int top = 768 - 190 + 24, bottom = 768 - 4;
    // Pixels in the blue of a stimulation band over the dark strip.
    auto bluish = [&](const Bitmap& b) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 4; x < 1020; ++x) {
                const uint8_t* px = &b.rgb[(size_t(y) * size_t(b.width) + size_t(x)) * 3];
                n += px[2] > px[0] + 25 && px[2] > px[1] + 20;
            }
        return n;
    };
    // Gold, pink and green: the first three slots' traces and labels, which
    // grow along the strip as the clock runs.
    const auto goldTrace = [&](const Bitmap& b) { return b.near(232, 171, 49, 40, 0, 768 - 190, 1024, bottom); };
    const auto pinkTrace = [&](const Bitmap& b) { return b.near(209, 106, 191, 40, 0, 768 - 190, 1024, bottom); };
    const auto greenTrace = [&](const Bitmap& b) { return b.near(91, 173, 77, 40, 0, 768 - 190, 1024, bottom); };
    const auto goldTileA = [&](const Bitmap& b) {
        return b.near(232, 171, 49, 60, ax - 14, ay - 14, ax + 14, ay + 14);
    };
    const Bitmap traced = shotUntil(
        game,
        [&](const Bitmap& b) {
            return goldTrace(b) > 300 && pinkTrace(b) > 300 && greenTrace(b) > 300 && goldTileA(b) > 20;
        },
        kGameWaitSeconds, "multi_trace.bmp");
    EXPECT_GT(goldTrace(traced), 300) << "the gold trace";
    EXPECT_GT(pinkTrace(traced), 300) << "the pink trace";
    EXPECT_GT(greenTrace(traced), 300) << "the green trace";
    EXPECT_GT(goldTileA(traced), 20) << "A's tile in gold";
    EXPECT_LT(bluish(traced), 200) << "no band before a stimulation";

    // Two seconds of stimulation on A with the stimulate tool.
    game.keys("z");
    run("xdotool mousemove --window " + w + " " + std::to_string(ax) + " " + std::to_string(ay) +
        "; sleep 0.3; xdotool mousedown 1; sleep 2; xdotool mouseup 1");
    game.pointAt(200, 200);
    game.keys("z");
    const Bitmap banded = shotUntil(
        game, [&](const Bitmap& b) { return bluish(b) > 20 * (bottom - top); }, kGameWaitSeconds,
        "multi_trace_band.bmp");
    EXPECT_GT(bluish(banded), 20 * (bottom - top)) << "a blue band at least 20 pixels wide";

    // Two neurons recorded for about three seconds.
    shiftClick(qx, qy);
    game.pointAt(200, 200);
    // The recorder opens (a file name made for the selection), then starts.
    const int recX = 45, recY = 768 - 230 + 20;
    const size_t before = game.logSize();
    ASSERT_TRUE(clickUntilAfter(game, recX, recY, "generating file name", 3, 5)) << game.log().substr(before);
    ASSERT_TRUE(clickUntilAfter(game, recX, recY, "Started neuron recording.", 3, 5)) << game.log().substr(before);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(clickUntilAfter(game, recX, recY, "Closing recording file stream.", 3, 5)) << game.log().substr(before);

    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(game.save / "recordings")) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.substr(name.size() - 5), "1.csv") << name;
    std::istringstream csv(readAll(files[0]));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(line.rfind("time (sec),", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 3) << line;
    EXPECT_EQ(line.back(), ',') << line;
    int lines = 0;
    for (; std::getline(csv, line); ++lines) {
        ASSERT_EQ(std::count(line.begin(), line.end(), ','), 3) << line;
        ASSERT_EQ(line.back(), ',') << line;
    }
    EXPECT_GT(lines, 30) << "samples of about three seconds";
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_EQ(game.log().find("ERROR"), std::string::npos) << game.log();
}

// The neuron panel's property panels and option menus in the running game:
// two painted neurons wired A to B. With A selected, a Shift-click on its
// sodium spike channel's dot opens "Channel Properties" reading the
// channel's rules; the edit button at the panel's bottom left opens "Cell
// Properties", where a new outside K concentration, typed and committed
// with Enter, moves the K reversal label. A click on the wire's last piece
// before B, which holds the synapse, shows the synapse's option menus at
// the panel's right. The panel geometry is that of the neuron panel test
// above: the top at 578, a row's first channel dot at x 796, its next at
// 850 (icons 54 px apart).
TEST_F(WindowGame, TheNeuronPanelOpensItsPropertyPanelsAndShowsASynapseTipsOptions) {
    Game game;
    ASSERT_TRUE(startBrainEditorLevel(game)) << game.log();

    const float cx = 768, cy = 0.415f * 768;
    auto tileX = [&](int x) { return int(cx + 28.5f * x); };
    auto tileY = [&](int x, int z) { return int(cy + (0.5f * x + z) * 32.909f); };
    const int ax = tileX(-3), ay = tileY(-3, 0), bx = tileX(3), by = tileY(3, 0);
    ASSERT_TRUE(openBrainView(game)) << game.log();
    ASSERT_TRUE(chooseTheNeuronPaint(game, ax, ay)) << game.log();
    for (const auto& [x, y] : {std::pair{ax, ay}, std::pair{bx, by}}) {
        ASSERT_TRUE(paintNeuron(game, x, y)) << game.log();
    }
    {
        const size_t before = game.logSize();
        game.drag(ax, ay, bx, by);
        ASSERT_TRUE(game.waitFor("adding step, new total", 10, before)) << game.log().substr(before);
    }
    const std::string soma = "neuron panel : 'Neuron Soma' with Na 'Leak' 'Na+' 'Sensory', K 'Leak' 'K+'";
    ASSERT_TRUE(clickUntil(game, ax, ay, soma, 4, 2)) << game.log();
    game.pointAt(200, 200);

    const int top = 768 - 190;
    auto shot = [&](const std::string& keepAs) {
        const std::string path = game.screenshot();
        Bitmap picture;
        EXPECT_TRUE(picture.load(path)) << path;
        if (!keepAs.empty()) vt_test::SaveShotFile(path, keepAs);
        fs::remove(path);
        return picture;
    };
    const Bitmap plain = shot("");

    // Down the column of the rows' second dots, Shift held, until a
    // channel's panel opens: the sodium spike channel, whose rules read as
    // sentences.
    const std::string w = game.window();
    const std::string opened = "Channel Properties : '";
    size_t from = game.logSize();
    bool open = false;
    for (int y = top + 10; y < 768 - 10 && !open; y += 8) {
        run("xdotool windowfocus --sync " + w + " 2>/dev/null; xdotool mousemove --window " + w + " 850 " +
            std::to_string(y) + "; xdotool keydown shift; sleep 0.3; xdotool mousedown 1; sleep 0.3; " +
            "xdotool mouseup 1; sleep 0.2; xdotool keyup shift");
        open = game.waitFor(opened, 1, from);
    }
    ASSERT_TRUE(open) << game.log().substr(from);
    const std::string log = game.log();
    const size_t at = log.find(opened, from);
    const std::string channelLine = log.substr(at, log.find('\n', at) - at);
    EXPECT_EQ(
        channelLine.rfind("Channel Properties : 'Na+' | If VOLTAGE ABOVE -55mV, OPEN. | If VOLTAGE ABOVE 20mV, ", 0),
        0u)
        << channelLine;
    EXPECT_NE(channelLine.find("'refractory'"), std::string::npos) << "the timer named" << channelLine;
    EXPECT_EQ(game.log().find("switched", from), std::string::npos) << "a Shift-click switches nothing";
    game.pointAt(200, 200);
    // The channel panel stands at x 280, 400 wide, from under the top bars.
    const auto channelPanel = [&](const Bitmap& b) { return plain.differs(b, 280, 120, 680, top); };
    const Bitmap channel = shotUntil(
        game, [&](const Bitmap& b) { return channelPanel(b) > 400 * 100; }, kGameWaitSeconds);
    EXPECT_GT(channelPanel(channel), 400 * 100) << "the channel panel over the dish";

    // The edit button opens the cell panel: 450 wide at the left, its
    // 180 px page ending on the neuron panel's top, under a 24 px bar.
    from = game.logSize();
    ASSERT_TRUE(clickUntil(game, 23, 768 - 17, "cell property panel shown", 3, 2)) << game.log().substr(from);
    game.pointAt(200, 200);
    const int pageTop = top - 180;
    const auto cellPanel = [&](const Bitmap& b) { return channel.differs(b, 0, pageTop, 270, top); };
    const Bitmap cellShown = shotUntil(
        game, [&](const Bitmap& b) { return cellPanel(b) > 270 * 180 / 2; }, kGameWaitSeconds);
    EXPECT_GT(cellPanel(cellShown), 270 * 180 / 2) << "the cell panel";

    // The table: four columns of 108.5 px from 8 px in, rows of a third of
    // 100 px from 15 px down the page; outside K is column 1 of row 2, its
    // reversal column 3.
    const int kRowY = pageTop + 15 + 100 * 5 / 6, outsideX = 8 + 108 * 3 / 2, reversalX = 8 + 108 * 7 / 2;
    // A click on the cell gives it the keys; typing that came before it had
    // them is given again after another click.
    from = game.logSize();
    bool committedLine = false;
    for (int i = 0; i < 2 && !committedLine; ++i) {
        game.click(outsideX, kRowY);
        committedLine = game.keysUntil("4 0 Return", "reversal potentials : Na ", 10);
    }
    ASSERT_TRUE(committedLine) << game.log().substr(from);
    game.pointAt(200, 200);
    const auto reversalLabel = [&](const Bitmap& b) {
        return cellShown.differs(b, reversalX - 50, kRowY - 14, reversalX + 50, kRowY + 14);
    };
    const Bitmap committed = shotUntil(
        game, [&](const Bitmap& b) { return reversalLabel(b) > 10; }, kGameWaitSeconds, "neuron_panel_properties.bmp");
    EXPECT_GT(reversalLabel(committed), 10) << "the K reversal label moved";

    // The synapse sits on the wire's last piece, next to B: a click there
    // shows the synapse's type menu and strength slider at the right.
    from = game.logSize();
    bool tip = false;
    for (int z : {0, 1}) {
        if (tip) break;
        tip = clickUntil(game, tileX(2), tileY(2, z), "'synapse_strength'", 2, 2);
    }
    ASSERT_TRUE(tip) << game.log().substr(from);
    const std::string menus = game.log().substr(from);
    EXPECT_NE(menus.find("options 'synapse_type'"), std::string::npos) << menus;
    game.pointAt(200, 200);
    // The type menu's unselected buttons, under the selected first one,
    // show their white pictures.
    const auto menusShown = [&](const Bitmap& b) {
        return committed.differs(b, 1024 - 8 - 160, top + 24, 1024 - 8, 768);
    };
    const auto otherTypes = [&](const Bitmap& b) { return b.bright(1024 - 8 - 76, top + 50, 1024 - 12, top + 125); };
    const Bitmap tipShot = shotUntil(
        game, [&](const Bitmap& b) { return menusShown(b) > 300 && otherTypes(b) > 40; }, kGameWaitSeconds,
        "neuron_panel_synapse.bmp");
    EXPECT_GT(menusShown(tipShot), 300) << "the option menus";
    EXPECT_GT(otherTypes(tipShot), 40) << "the other types shown";
    expectCleanQuit(game);
}

// The server button of the file dialog switches the pool: "private", typed
// in the pool dialog and entered, is checked with the stub, the button then
// reads "Server: PRIVATE" and the list holds that pool's names, though the
// public pool lists as many.
TEST_F(WindowGame, TheFileDialogsServerButtonSwitchesToAPrivatePool) {
    if (!vt_test::PoolStubMissing().empty()) GTEST_SKIP() << vt_test::PoolStubMissing();
    const std::string publicPool = "teskinals" + vt_test::kPoolTestSuffix;
    const std::string privatePool = "private" + vt_test::kPoolTestSuffix;
    vt_test::PoolStub stub;
    vt_test::PoolStub::Options options;
    options.buckets = {publicPool, privatePool};
    options.seeds = {publicPool + "/alfa.json=[]", publicPool + "/bravo.json=[]", privatePool + "/carrot.json=[]",
                     privatePool + "/delta.json=[]"};
    ASSERT_EQ(stub.Start(options), "");
    Game game;
    fs::create_directories(game.save);
    installTestLevel(game.save, "workshop");
    writeAll(game.save / "settings.csv",
             settings("0.7.16", "resolution_x\t1024.0\nresolution_y\t768.0\ncreature\tjetter\n" + kNoPatternBook +
                                    vt_test::PoolStubSettings(stub.Host())));
    game.start();
    ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
    startShallows(game);
    ASSERT_TRUE(game.waitFor("setting player creature as ", 20)) << game.log();
    const std::string opened = "opening file window for folder 'creatures/' and extension '.json'";
    const std::string listing = "listing the pool's creature names: ";
    // The DISC/ONLINE toggle right of the centre, the server button under it.
    constexpr int32_t kOnlineX = kMidX + 172, kOnlineY = kMidY - 102;
    constexpr int32_t kServerX = kOnlineX, kServerY = kOnlineY + 26;
    // The names' list across the middle of the panel.
    constexpr int32_t kListLeft = kMidX - 270, kListTop = kMidY - 51, kListRight = kMidX + 270,
                      kListBottom = kMidY + 69;
    // The listing line logged from `from` on, without the line's start.
    auto listedSince = [&](size_t from) {
        const std::string log = game.log();
        const size_t at = log.find(listing, from);
        if (at == std::string::npos) return std::string();
        const size_t start = at + listing.size();
        return log.substr(start, log.find('\n', start) - start);
    };

    size_t before = game.logSize();
    // Ctrl+S opens the dialog; a key a busy game missed is given again.
    bool open = false;
    for (int i = 0; i < 3 && !open; ++i) open = game.keysUntil("ctrl+s", opened, 10) || game.waitFor(opened, 0, before);
    ASSERT_TRUE(open) << game.log();
    ASSERT_TRUE(game.waitFor("Successfully received creatures from server.", 20, before)) << game.log();
    // ONLINE lists the public pool; a click a busy game missed is given again.
    ASSERT_TRUE(clickUntil(game, kOnlineX + 45, kOnlineY, listing, 3, 10)) << game.log();
    EXPECT_EQ(listedSince(before), "alfa, bravo");

    before = game.logSize();
    bool asking = false;
    for (int i = 0; i < 3 && !asking; ++i) {
        game.click(kServerX, kServerY);
        asking = game.waitFor("opening the pool dialog", 10, before);
    }
    ASSERT_TRUE(asking) << game.log();
    game.keys("p r i v a t e Return");
    ASSERT_TRUE(game.waitFor("checking whether the pool 'private' exists", 20, before)) << game.log();
    ASSERT_TRUE(game.waitFor("the pool exists", 20, before)) << game.log();
    ASSERT_TRUE(game.waitFor("the server button reads 'Server: PRIVATE'", 20, before)) << game.log();
    ASSERT_TRUE(game.waitFor(listing, 20, before)) << game.log();
    EXPECT_EQ(listedSince(before), "carrot, delta");
    bool askedPrivate = false;
    for (const auto& e : stub.Entries("request"))
        askedPrivate = askedPrivate || (e->p_GetString("method") == "GET" && e->p_GetString("bucket") == privatePool);
    EXPECT_TRUE(askedPrivate);
    game.pointAt(kMidX, kMidY + 300);
    // "Public server" keeps within 40 pixels of the button's middle; the
    // longer caption reaches out on both sides in its light grey. The names
    // are in dark letters on the list's white.
    const auto captionStart = [](const Bitmap& b) {
        return b.near(202, 202, 202, 40, kServerX - 85, kServerY - 10, kServerX - 45, kServerY + 10);
    };
    const auto captionEnd = [](const Bitmap& b) {
        return b.near(202, 202, 202, 40, kServerX + 45, kServerY - 10, kServerX + 85, kServerY + 10);
    };
    const auto names = [](const Bitmap& b) {
        return b.near(0, 0, 0, 60, kListLeft, kListTop, kListRight, kListBottom);
    };
    const Bitmap shown = shotUntil(
        game, [&](const Bitmap& b) { return captionStart(b) > 0 && captionEnd(b) > 0 && names(b) > 30; },
        kGameWaitSeconds, "file_dialog_private.bmp");
    EXPECT_GT(captionStart(shown), 0) << "the caption's start";
    EXPECT_GT(captionEnd(shown), 0) << "the caption's end";
    EXPECT_GT(names(shown), 30) << "the pool's names";

    expectCleanQuit(game);
}
