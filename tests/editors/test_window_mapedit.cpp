// The room editor in the real game under the test display: reached from the
// main menu through the world map's "Room Editor" button with the setting
// "enable_map_editor" on, driven with xdotool and judged by its log, the
// level folder it writes and the game's own screenshots.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "editors/mapeditwindow.h"
#include "tests/support/end_signals.h"
#include "tests/support/game_run.h"
#include "tests/support/param_names.h"
#include "tests/support/room_editor_screen.h"
#include "tests/support/screenshot.h"

namespace fs = std::filesystem;

using vt_test::Bitmap;
using vt_test::Game;
using vt_test::readAll;
using vt_test::run;
using vt_test::writeAll;
using namespace vt_test;

namespace {

// The YES button of a question box.
constexpr int kYesX = 512 - 270 + 125, kYesY = 384;

class WindowMapEditor : public testing::Test {
protected:
    Game game;

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        if (!fs::exists(Game::executable())) GTEST_SKIP() << "the game is not built here";
        if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    }
    size_t mark() const { return game.logSize(); }
    // The game's screenshot with the pointer parked, read back. A busy game
    // (a level loading) may miss the first Ctrl+P.
    Bitmap shot(const std::string& keepAs = "") {
        game.pointAt(kParkX, kParkY);
        std::string path;
        for (int i = 0; i < 3 && path.empty(); ++i) path = game.screenshot();
        Bitmap bmp;
        EXPECT_TRUE(bmp.load(path)) << path << "\n" << game.log();
        if (!keepAs.empty()) vt_test::SaveShotFile(path, keepAs);
        fs::remove(path);
        return bmp;
    }
    // Shots as above until `holds` is true of one or `seconds` have passed;
    // the last, kept as keepAs. The editor logs a step in the update that
    // takes it and draws it in a later frame, which a busy machine draws
    // seconds later.
    Bitmap shotUntil(const std::function<bool(const Bitmap&)>& holds, const std::string& keepAs = "",
                     int seconds = 30) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        Bitmap bmp = shot(keepAs);
        while (!holds(bmp) && std::chrono::steady_clock::now() < until) bmp = shot(keepAs);
        return bmp;
    }
    // F2: the room JSON as the editor logs it. A key read while the editor
    // is made again (after a test play) is lost, so F2 is pressed each second
    // until the room shows.
    std::string room() {
        const size_t from = mark();
        EXPECT_TRUE(game.actUntil([&] { game.keys("F2"); }, "[{\"creature\":", kGameWaitSeconds, 1)) << game.log();
        return lastRoom(game.log(), from);
    }
    // The walls opened with X, a step the room is not saved in; the room
    // as it is then.
    std::string openTheWalls() {
        const size_t from = mark();
        game.keysUntil("x", "adding step, new total");
        EXPECT_TRUE(game.waitFor("adding step, new total", 20, from)) << game.log();
        const std::string changed = room();
        EXPECT_NE(changed.find("\"enclosed\":false"), std::string::npos) << changed;
        return changed;
    }
    // A click on the room that the editor records as a step of its history;
    // given again while no step comes, as a busy game may let a click pass
    // between two of its frames.
    void editAt(const Site& s, int button = 1) {
        const size_t from = mark();
        const ScreenPoint p = screenOf(s.x, s.y);
        bool stepped = false;
        for (int i = 0; i < 3 && !stepped; ++i) {
            game.click(p.x, p.y, button);
            stepped = game.waitFor("adding step, new total", 8, from);
        }
        ASSERT_TRUE(stepped) << game.log().substr(from);
    }
    // A press on the room dragged 30 room pixels to the right, recorded as
    // a step of the history.
    void dragFrom(const Site& s) {
        const size_t from = mark();
        const ScreenPoint p = screenOf(s.x, s.y), q = screenOf(s.x + 30, s.y);
        game.drag(p.x, p.y, q.x, q.y);
        ASSERT_TRUE(game.waitFor("adding step, new total", 20, from)) << game.log();
    }
    // Clicks a widget until the log shows the text (the widget may still be
    // fading in).
    bool clickUntil(int x, int y, const std::string& text) {
        const size_t from = mark();
        for (int i = 0; i < 5; ++i) {
            game.click(x, y);
            if (game.waitFor(text, 2, from)) return true;
        }
        return false;
    }

    // The game started (or started again) with the room editor enabled,
    // and the editor opened from the world map's "Room Editor" button.
    void openTheEditor() {
        if (game.pid > 0) {
            game.startAgain();
        } else {
            fs::create_directories(game.save);
            writeAll(game.save / "settings.csv",
                     "version\t0.7.16\nframerate\t60.0\nresolution_x\t1024.0\nresolution_y\t768.0\n"
                     "enable_map_editor\ttrue\n"
                     // The pattern book would open with the test play's
                     // workshop and take the Escape that asks to leave.
                     "open_patterns_on_start\tfalse\n");
            game.start();
        }
        ASSERT_TRUE(game.waitFor("game is initialized")) << game.log();
        // The title's prompt, PLAY, and the world map (holding M there logs
        // the cursor's map coordinates, which only the map does).
        game.keys("space");
        const size_t from = mark();
        for (int i = 0; i < 5 && !game.waitFor("| cursor map coords : ", 0, from); ++i) {
            game.click(vt_test::kPlayX, vt_test::kPlayY);
            game.holdUntil("m", "| cursor map coords : ", kMapAnswerSeconds);
        }
        ASSERT_TRUE(game.waitFor("| cursor map coords : ", 20, from)) << game.log();
        ASSERT_TRUE(clickUntil(kEditorButtonX, kEditorButtonY, "entering map editor")) << game.log();
        ASSERT_TRUE(game.waitFor("map editor finished loading", 30, from)) << game.log();
    }
};

TEST_F(WindowMapEditor, OpensFromTheMapPaintsMarksSavesTestPlaysAndPlacesWithEveryTool) {
    ASSERT_NO_FATAL_FAILURE(openTheEditor());
    size_t from = mark();

    const std::vector<Site> sites = sitesOf(room());
    ASSERT_GT(sites.size(), 50u);

    // The terrain tool fills open water where it is clicked; Ctrl+Z takes
    // the stroke back.
    const Site water = openSiteNear(sites, 420, 760);
    ASSERT_TRUE(water.open);
    const ScreenPoint w = screenOf(water.x, water.y);
    game.keys("q");
    const Bitmap before = shot();
    editAt(water);
    const int box = 30;
    const Bitmap painted = shotUntil(
        [&](const Bitmap& b) { return b.differs(before, w.x - box, w.y - box, w.x + box, w.y + box) > box * box; },
        "map_editor_painted.bmp");
    const int paintedPixels = painted.differs(before, w.x - box, w.y - box, w.x + box, w.y + box);
    EXPECT_GT(paintedPixels, box * box) << "the stroke filled the water around " << w.x << ", " << w.y;
    from = mark();
    game.keysUntil("ctrl+z", "getting undo step");
    ASSERT_TRUE(game.waitFor("getting undo step", 20, from)) << game.log();
    const Bitmap reverted = shotUntil(
        [&](const Bitmap& b) {
            return b.differs(before, w.x - box, w.y - box, w.x + box, w.y + box) < paintedPixels / 5;
        },
        "map_editor_undone.bmp");
    EXPECT_LT(reverted.differs(before, w.x - box, w.y - box, w.x + box, w.y + box), paintedPixels / 5)
        << "the water is back";

    // The marker tool: a click on its name box, "startx" typed (the x flips
    // no walls while the box takes text), Backspace, a click on a cell.
    const Site spot = openSiteNear(sites, 800, 420);
    ASSERT_TRUE(spot.open);
    const ScreenPoint m = screenOf(spot.x, spot.y);
    game.keys("r");
    const Bitmap unmarked = shot();
    ASSERT_TRUE(typeMarkerName(game, "s t a r t x BackSpace")) << "the marker name box shows";
    editAt(spot);
    const Bitmap marked =
        shotUntil([&](const Bitmap& b) { return b.differs(unmarked, m.x - 25, m.y - 35, m.x + 25, m.y + 20) > 100; },
                  "map_editor_marker.bmp");
    EXPECT_GT(marked.differs(unmarked, m.x - 25, m.y - 35, m.x + 25, m.y + 20), 100) << "the marker is drawn";

    // Ctrl+S, a folder name, Enter: the level folder with its room and script.
    from = mark();
    game.keysUntil("ctrl+s", "~ activating modal ~");
    ASSERT_TRUE(game.waitFor("~ activating modal ~", 20, from)) << game.log();
    game.keys("t e s t r o o m Return");
    ASSERT_TRUE(game.waitFor("MAP EDIT COMMAND: save this: 'testroom/map.json'", 20, from)) << game.log();
    const fs::path folder = game.save / "levels" / "testroom";
    ASSERT_TRUE(game.waitFor("Successfully saved '" + (folder / "map.json").string() + "'", 20, from)) << game.log();
    const std::string saved = readAll(folder / "map.json");
    EXPECT_NE(readAll(folder / "level.mc").find("level.name = \"Testroom\";"), std::string::npos);
    EXPECT_NE(saved.find("\"enclosed\":true"), std::string::npos) << saved;
    std::smatch marker;
    ASSERT_TRUE(std::regex_search(saved, marker, std::regex(R"re("marker":\["start",(-?[0-9]+),(-?[0-9]+)\])re")))
        << saved;
    EXPECT_EQ(std::stof(marker[1]), spot.x);
    EXPECT_EQ(std::stof(marker[2]), spot.y);

    // The test icon plays the folder's level with the creature at "start".
    // The room is first taken as the editor shows it once the save dialog
    // has gone: two pictures in a row alike.
    // The two pictures are taken kStillMs apart, so a dialog fading out
    // slowly shows as a change.
    // The room's part of a picture lies between the editor's bars, less the
    // band where a voice line's subtitle comes and goes on a clock of its
    // own.
    constexpr int kRoomLeft = 150, kRoomTop = 100, kRoomRight = 900, kRoomBottom = 700, kSubtitleTop = 575,
                  kSubtitleBottom = 620;
    const int roomBox = (kRoomRight - kRoomLeft) * (kRoomBottom - kRoomTop - (kSubtitleBottom - kSubtitleTop));
    const auto roomDiffers = [&](const Bitmap& a, const Bitmap& b) {
        const int above = a.differs(b, kRoomLeft, kRoomTop, kRoomRight, kSubtitleTop);
        const int below = a.differs(b, kRoomLeft, kSubtitleBottom, kRoomRight, kRoomBottom);
        return above < 0 || below < 0 ? -1 : above + below;
    };
    Bitmap previous;
    const Bitmap editing = shotUntil(
        [&](const Bitmap& b) {
            const int moved = roomDiffers(b, previous);
            previous = b;
            const bool still = moved >= 0 && moved < roomBox / 100;
            if (!still) std::this_thread::sleep_for(std::chrono::milliseconds(kStillMs));
            return still;
        },
        "map_editor_saved.bmp");
    ASSERT_TRUE(openEditorMenu(game)) << game.log().substr(from);
    ASSERT_TRUE(clickUntil(kTestX, kTestY, "Testing map : testroom/level.mc")) << game.log();
    from = mark();
    ASSERT_TRUE(game.waitFor("making new game 'testroom/level.mc'", 20)) << game.log();
    ASSERT_TRUE(game.waitFor("setting player creature as", 30)) << game.log();
    std::smatch placed;
    const std::string log = game.log();
    ASSERT_TRUE(
        std::regex_search(log, placed, std::regex(R"re(setting player creature as .* at (-?[0-9.]+), (-?[0-9.]+))re")))
        << log;
    EXPECT_NEAR(std::stof(placed[1]), spot.x, 1.0f);
    EXPECT_NEAR(std::stof(placed[2]), spot.y, 1.0f);
    shot("map_editor_testplay.bmp");

    // Leaving the level returns to the same room.
    from = mark();
    game.keys("Escape");
    ASSERT_TRUE(game.waitFor("~ activating modal ~", 20, from)) << game.log();
    ASSERT_TRUE(clickUntil(kYesX, kYesY, "ending game mode")) << game.log();
    EXPECT_EQ(room(), saved);
    const Bitmap back = shotUntil(
        [&](const Bitmap& b) {
            const int moved = roomDiffers(b, editing);
            return moved >= 0 && moved < roomBox / 100;
        },
        "map_editor_back.bmp");
    EXPECT_LT(roomDiffers(back, editing), roomBox / 100) << "the room as it was";

    // Three presses of the current tool, each dragged out to a width of 30,
    // make one current of three points and draw its stream.
    game.keys("f");
    const Bitmap still = shot();
    const Site a{360, 560, true}, b{560, 600, true}, c{760, 560, true};
    for (const Site& s : {a, b, c}) dragFrom(s);
    const std::string withCurrent = room();
    EXPECT_TRUE(std::regex_search(withCurrent, std::regex(R"re("currents":\[\[(-?[0-9]+,){8}-?[0-9]+\]\])re")))
        << withCurrent;
    const ScreenPoint sa = screenOf(a.x, a.y), sc = screenOf(c.x, c.y);
    const Bitmap stream =
        shotUntil([&](const Bitmap& b) { return b.differs(still, sa.x, sa.y - 20, sc.x, sc.y + 40, 30) > 200; },
                  "map_editor_current.bmp");
    EXPECT_GT(stream.differs(still, sa.x, sa.y - 20, sc.x, sc.y + 40, 30), 200) << "the stream is drawn";

    // The object tool places a rock of the reef and a right click takes it
    // away.
    const Site rockAt = openSiteNear(sites, 760, 820);
    game.keys("v");
    ASSERT_TRUE(clickUntil(kReefX, kReefY, "loading tileset menu reef")) << game.log();
    from = mark();
    game.actUntil(
        [&] {
            game.click(kRockX, kRockY);
            const ScreenPoint r = screenOf(rockAt.x, rockAt.y);
            game.click(r.x, r.y);
        },
        "> Placing object rock at", 5, 2);
    ASSERT_TRUE(game.waitFor("> Placing object rock at", 5, from)) << game.log();
    EXPECT_NE(room().find("\"tiles\":[{\"set\":\"reef\",\"tile\":\"rock\""), std::string::npos);
    from = mark();
    editAt(rockAt, 3);
    ASSERT_TRUE(game.waitFor("> Removing object rock at", 20, from)) << game.log();
    EXPECT_NE(room().find("\"tiles\":[]"), std::string::npos);

    // A tick on the stamp list stamps the room anew.
    const Bitmap unstamped = shot();
    game.click(kStampsX, kStampsY);
    ASSERT_TRUE(clickUntil(kFirstStampX, kFirstStampY, "ROOM EDITOR: restamping the room with: reef")) << game.log();
    EXPECT_NE(room().find("\"stamp\":[\"reef\"]"), std::string::npos);
    const Bitmap stamped =
        shotUntil([&](const Bitmap& b) { return b.differs(unstamped, 150, 100, 600, 700) > 200; }, "map_editor.bmp");
    EXPECT_GT(stamped.differs(unstamped, 150, 100, 600, 700), 200) << "the reef's contents";

    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// Ctrl+Q over a room the player changed and did not save keeps the room;
// the editor of the next run asks whether to take it back, and YES does.
TEST_F(WindowMapEditor, CtrlQKeepsTheUnsavedRoomForTheNextRunsEditor) {
    ASSERT_NO_FATAL_FAILURE(openTheEditor());
    const std::string changed = openTheWalls();
    if (HasFailure()) return;
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    ASSERT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_TRUE(readAll(game.save / "logs" / c_MapEditWindow::m_KEPT_ROOM_NAME) == changed) << "the room is kept";

    ASSERT_NO_FATAL_FAILURE(openTheEditor());
    ASSERT_TRUE(game.waitFor("ROOM EDITOR: offering the unsaved room kept in", 20)) << game.log();
    // The question darkens the room behind it.
    const auto darkened = [](const Bitmap& b) { return b.near(0, 0, 0, 16, 300, 150, 700, 250) > 400 * 100 * 9 / 10; };
    EXPECT_TRUE(darkened(shotUntil(darkened, "map_editor_kept_room.bmp"))) << "the question shows";
    ASSERT_TRUE(clickUntil(kYesX, kYesY, "ROOM EDITOR: took back the unsaved room")) << game.log();
    EXPECT_TRUE(room() == changed) << "the room is taken back";
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// A kill a few seconds after an edit (a shutdown's last step: no quit and
// no clean-up run) loses nothing: the editor keeps the unsaved room in the
// background once the edits pause, and the next run's editor offers it.
TEST_F(WindowMapEditor, KilledAfterAnEditTheNextRunsEditorOffersTheRoom) {
    ASSERT_NO_FATAL_FAILURE(openTheEditor());
    const std::string changed = openTheWalls();
    if (HasFailure()) return;
    const fs::path kept = game.save / "logs" / c_MapEditWindow::m_KEPT_ROOM_NAME;
    ASSERT_TRUE(game.waitForFile(kept, [&](const std::string& text) { return text == changed; }))
        << "the room is kept while the editor runs\n"
        << game.log();
    ASSERT_EQ(kill(game.pid, SIGKILL), 0);
    EXPECT_EQ(game.exitCode(), -1) << "killed";

    ASSERT_NO_FATAL_FAILURE(openTheEditor());
    ASSERT_TRUE(game.waitFor("ROOM EDITOR: offering the unsaved room kept in", 20)) << game.log();
    ASSERT_TRUE(clickUntil(kYesX, kYesY, "ROOM EDITOR: took back the unsaved room")) << game.log();
    EXPECT_TRUE(room() == changed) << "the room is taken back";
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
}

// A polite end asked from outside (a log-out's SIGTERM, Ctrl+C's SIGINT,
// the terminal's SIGHUP) over a room the player changed and did not save
// ends the game as Ctrl+Q does: the room is kept for the next run's editor,
// and the log is closed as a clean quit's. A log-out sends SIGTERM and
// SIGHUP back to back, both before the game's next update: one quit.
struct SentSignals {
    std::string name;
    std::vector<EndSignalCase> sent;
};
void PrintTo(const SentSignals& c, std::ostream* os) { *os << c.name; }

std::vector<SentSignals> sentSignalCases() {
    std::vector<SentSignals> cases;
    for (const EndSignalCase& one : kEndSignalCases) cases.push_back({one.name, {one}});
    cases.push_back({"SIGTERMThenSIGHUP", {kEndSignalCases[0], kEndSignalCases[2]}});
    return cases;
}

class WindowMapEditorEndSignal : public WindowMapEditor, public testing::WithParamInterface<SentSignals> {};

TEST_P(WindowMapEditorEndSignal, KeepsTheUnsavedRoomAndQuitsCleanly) {
    ASSERT_NO_FATAL_FAILURE(openTheEditor());
    const std::string changed = openTheWalls();
    if (HasFailure()) return;
    const size_t from = mark();
    for (const EndSignalCase& sig : GetParam().sent) ASSERT_EQ(kill(game.pid, sig.sig), 0);
    ASSERT_EQ(game.exitCode(), 0) << game.log();
    const std::string log = game.logFrom(from);
    // Signals pending together are taken lowest number first, so the line
    // names one of those sent, once.
    size_t asked = std::string::npos;
    for (const EndSignalCase& sig : GetParam().sent)
        asked = std::min(asked, log.find("| " + EndSignalLine(sig) + "\n"));
    EXPECT_NE(asked, std::string::npos) << log;
    const std::string answer = " asked the game to end";
    EXPECT_EQ(log.find(answer, log.find(answer) + 1), std::string::npos) << "answered once: " << log;
    EXPECT_LT(asked, log.find("| ~~~~~ ending with grace ~~~~~\n")) << log;
    EXPECT_EQ(game.log().find("ERROR"), std::string::npos) << game.log();
    EXPECT_TRUE(game.logFiles("crashlog").empty()) << "the log is closed as a clean quit's";
    EXPECT_EQ(game.logFiles("log_").size(), 1u);
    EXPECT_TRUE(readAll(game.save / "logs" / c_MapEditWindow::m_KEPT_ROOM_NAME) == changed) << "the room is kept";
}

INSTANTIATE_TEST_SUITE_P(WindowSignals, WindowMapEditorEndSignal, testing::ValuesIn(sentSignalCases()),
                         NameOf(&SentSignals::name));

}  // namespace
