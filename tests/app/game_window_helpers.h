// Helpers of the window tests that drive the real game: the places of the
// title's, the map's and the workshop's buttons on a 1024 by 768 window, the
// roads to the map and into a level, and the checks that a screen shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/game_run.h"
#include "tests/support/screenshot.h"

namespace vt_test {

// The Shallows dot stands at (-0.35, 0.2) of the map picture's half size from
// its centre: (512 - 0.35 * 384, 384 + 0.2 * 224).
inline constexpr int kShallowsX = 378, kShallowsY = 429;
// What the world map logs while "m" is held on it.
inline constexpr const char* kMapCursorLine = "| cursor map coords : ";
// What the game logs for an error or a file it could not load.
inline constexpr const char* kBadLines[] = {"ERROR", "FAILURE", "FAILED to LOAD", "Empty string", "Can't load"};
// A file the game could not find or read, besides the error lines.
inline constexpr const char* kUnreadLine = "could not be read";
// The main menu's TUTORIAL button, at 0.8 of the height.
inline constexpr int kTutorialX = 512, kTutorialY = 614;
// What the game logs when the Shallows dot starts its level.
inline constexpr const char* kShallowsStarts = "making new game 'shallows/level.mc'";
// The pattern book opens with the workshop by default, over the middle of
// the screen, and takes the first Escape: tests of the game screen's other
// parts turn it off.
inline const std::string kNoPatternBook = "open_patterns_on_start\tfalse\n";

// The world map's sea fills the middle of the screen once its picture has
// grown to its full size.
inline bool mapOpen(const Bitmap& b) { return b.sea(512 - 300, 384 - 180, 512 + 300, 384 + 180) > 600 * 360 * 6 / 10; }

// From the prompt through PLAY to the world map, open at its full size:
// holding M logs the cursor's map coordinates, which only the map does, and
// the picture shows its sea. On a busy machine the prompt or the buttons may
// not take the first key or click (nothing logs them), so the road is taken
// again until the map answers; a key or a click there on the map does
// nothing.
inline bool mapOpensFully(Game& game);
inline bool openMap(Game& game) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        game.keys("space");
        game.click(kPlayX, kPlayY);
        if (game.holdUntil("m", kMapCursorLine, kMapAnswerSeconds)) return mapOpensFully(game);
    }
    return false;
}

// Clicks a button that answers only once it shows (the end screen's, a
// dialog's), or that a busy game's long update can miss (a map dot), until
// the log shows its answer.
inline bool clickUntil(Game& game, int x, int y, const std::string& answer, int tries = 10, int seconds = 2) {
    for (int i = 0; i < tries; ++i) {
        game.click(x, y);
        if (game.waitFor(answer, seconds)) return true;
    }
    return false;
}

// As clickUntil, but only an answer logged after the first click counts:
// for a line the game also logs at other times.
inline bool clickUntilAfter(Game& game, int x, int y, const std::string& answer, int tries = 10, int seconds = 2) {
    return game.actUntil([&] { game.click(x, y); }, answer, tries, seconds);
}

// Takes screenshots until `holds` is true of one or `seconds` have passed,
// and returns the last: a busy machine draws the same picture later than a
// quiet one. `keepAs` names the kept copy in $VT_TEST_SHOTS. The first
// picture is taken at once and each next one kShotGapMs after the last is
// read (`atOnce` is kept for the callers that asked for that).
inline Bitmap shotUntil(Game& game, const std::function<bool(const Bitmap&)>& holds, int seconds = 10,
                        const std::string& keepAs = "", bool atOnce = false) {
    (void)atOnce;
    Bitmap bmp;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (bool first = true;; first = false) {
        if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(kShotGapMs));
        const std::string shot = game.screenshot();
        const bool loaded = bmp.load(shot);
        if (!keepAs.empty()) vt_test::SaveShotFile(shot, keepAs);
        fs::remove(shot);
        if ((loaded && holds(bmp)) || !game.running() || std::chrono::steady_clock::now() >= until) break;
    }
    return bmp;
}

inline bool mapOpensFully(Game& game) { return mapOpen(shotUntil(game, mapOpen, kGameWaitSeconds)); }

// Waits until the game has handled every key and click sent so far: F2
// logs the creature file only in an update after the events sent before it.
// The paint is chosen when the icon's button goes down; a slow game that had
// not yet seen it come up would see it come up over the next tile the
// pointer moves to, and paint there.
inline bool settle(Game& game) { return game.keysUntil("F2", "[[", kGameWaitSeconds); }

// The cell palette lists the cell types left to right in load order: the
// first, the plain neuron, stands 14 icons of 64 pixels left of the "Brain"
// button, the pacemaker right of it.
inline constexpr int kNeuronIconX = 964 - 14 * 64 + 30, kPacemakerIconX = kNeuronIconX + 64;

// The brain view's blue, over most of the screen's right half while open.
inline bool brainViewShows(const Bitmap& b) { return b.near(77, 105, 139, 6, 0, 0, b.width, b.height) > 20000; }

// The "Brain" button in the bottom right corner opens the brain view, which
// eases in; it is clicked again while a picture does not show the view, as
// a busy game may let a click pass. The picture's Ctrl hands the view to its
// move tool, which the next tool chosen replaces.
inline constexpr int kBrainButtonX = 1024 - 30, kBrainButtonY = 768 - 30;
inline bool openBrainView(Game& game) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        game.click(kBrainButtonX, kBrainButtonY);
        if (brainViewShows(shotUntil(game, brainViewShows, 10))) return true;
    }
    return false;
}

// With the brain view open, a click on an empty tile opens the cell palette
// and a click on its first icon sets the neuron paint, which the log tells;
// a click a busy game let pass is given again.
inline bool chooseTheNeuronPaint(Game& game, int tileX, int tileY) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        const size_t from = game.logSize();
        game.click(tileX, tileY);
        for (int i = 0; i < 2; ++i) {
            game.click(kNeuronIconX, 768 - 30);
            if (game.waitFor("setting cell paint : 'neuron'", 3, from)) return settle(game);
        }
    }
    return false;
}

// With the neuron paint chosen, a click on an empty tile paints a neuron,
// which is one undo step. A click that comes while a step is taken, or
// that a busy game misses between frames, is lost: the tile is clicked
// again until the step is logged.
inline bool paintNeuron(Game& game, int tileX, int tileY) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const size_t before = game.logSize();
        game.click(tileX, tileY);
        if (game.waitFor("adding step, new total", 5, before)) return true;
    }
    // What the screen showed instead, for the one who reads the failure.
    const std::string shot = game.screenshot();
    vt_test::SaveShotFile(shot, "paint_missed.bmp");
    fs::remove(shot);
    return false;
}

// YES of the return question, left of the screen's centre.
inline constexpr int kYesX = 512 - 270 + 125, kYesY = 384;

// Answers the return question yes and sees the world map again, its sea
// filling the middle; false when the level never ended. The shot is kept in
// $VT_TEST_SHOTS under the name given, if any.
inline bool yesLeadsToTheMap(Game& game, const std::string& keepAs = "") {
    if (!clickUntil(game, kYesX, kYesY, "ending game mode")) return false;
    const Bitmap map = shotUntil(game, mapOpen, kGameWaitSeconds, keepAs);
    EXPECT_TRUE(mapOpen(map)) << "the map again";
    return true;
}

// Ctrl+Q ends the game with exit status 0 and no error line.
inline void expectCleanQuit(Game& game) {
    game.keysUntil("ctrl+q", "~~~~~ ending with grace ~~~~~");
    EXPECT_EQ(game.exitCode(), 0) << game.log();
    EXPECT_EQ(game.log().find("ERROR"), std::string::npos) << game.log();
}

// Whether a pixel is in the countdown's and end screen's gold (#e8ab31 and
// the numerals' face), which the reef and the sea never show.
inline bool isGold(const Bitmap& bmp, int32_t x, int32_t y) {
    const uint8_t* px = &bmp.rgb[(size_t(y) * size_t(bmp.width) + size_t(x)) * 3];
    return px[0] > 190 && px[1] > 130 && px[1] < 200 && px[2] < 110 && px[0] > px[1] + 30;
}

// Pixels of the box in that gold.
inline int gold(const Bitmap& bmp, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int n = 0;
    for (int32_t y = std::max(0, y0); y < std::min(bmp.height, y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min(bmp.width, x1); ++x) n += isGold(bmp, x, y);
    return n;
}

// Pixels of the box that are gold in one of two shots of the same size and
// not in the other: a numeral that gave way to the next, not the sea moving
// behind it.
inline int goldChanged(const Bitmap& a, const Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int n = 0;
    for (int32_t y = std::max(0, y0); y < std::min(a.height, y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min(a.width, x1); ++x) n += isGold(a, x, y) != isGold(b, x, y);
    return n;
}

// How far the picture of the world moved from shot `a` to shot `b` inside
// the box: the shift, within `range` pixels each way, that best lays `b`
// over `a`, compared on the mean brightness of 4 by 4 pixel blocks (so to
// 4 pixels). The box must stay `range` pixels inside the shots.
inline std::pair<int, int> viewShift(const Bitmap& a, const Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                     int range) {
    constexpr int kBlock = 4;
    const int32_t w = a.width / kBlock, h = a.height / kBlock;
    auto blocks = [&](const Bitmap& s) {
        std::vector<int> out(size_t(w) * size_t(h), 0);
        for (int32_t y = 0; y < h * kBlock; ++y)
            for (int32_t x = 0; x < w * kBlock; ++x) {
                const size_t at = (size_t(y) * size_t(s.width) + size_t(x)) * 3;
                out[size_t(y / kBlock) * size_t(w) + size_t(x / kBlock)] += s.rgb[at] + s.rgb[at + 1] + s.rgb[at + 2];
            }
        return out;
    };
    const std::vector<int> pa = blocks(a), pb = blocks(b);
    const int steps = range / kBlock;
    std::pair<int, int> best{0, 0};
    int64_t bestCost = -1;
    for (int sy = -steps; sy <= steps; ++sy)
        for (int sx = -steps; sx <= steps; ++sx) {
            int64_t cost = 0;
            for (int32_t by = y0 / kBlock; by < y1 / kBlock; ++by)
                for (int32_t bx = x0 / kBlock; bx < x1 / kBlock; ++bx)
                    cost += std::abs(pa[size_t(by) * size_t(w) + size_t(bx)] -
                                     pb[size_t(by + sy) * size_t(w) + size_t(bx + sx)]);
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best = {sx * kBlock, sy * kBlock};
            }
        }
    return best;
}

// Pixels of the box that differ between two shots of the same size.
inline int changed(const Bitmap& a, const Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int n = 0;
    for (int32_t y = std::max(0, y0); y < std::min(a.height, y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min(a.width, x1); ++x) {
            const size_t at = (size_t(y) * size_t(a.width) + size_t(x)) * 3;
            n += a.rgb[at] != b.rgb[at] || a.rgb[at + 1] != b.rgb[at + 1] || a.rgb[at + 2] != b.rgb[at + 2];
        }
    return n;
}

// The save folder's "shallows" becomes a test level: its script from the
// fixtures' folder given, the shipped room beside it.
inline void installTestLevel(const fs::path& save, const std::string& fixture = "gamescreen") {
    const fs::path level = save / "levels" / "shallows";
    fs::create_directories(level);
    fs::copy_file(fs::path(VT_SOURCE_DIR) / "tests/app/fixtures" / fixture / "level.mc", level / "level.mc");
    fs::copy_file(fs::path(VT_SOURCE_DIR) / "data/levels/shallows/room.json", level / "room.json");
}

// From the prompt through PLAY to the Shallows dot, which starts the level.
inline void startShallows(Game& game) {
    ASSERT_TRUE(openMap(game)) << game.log();
    ASSERT_TRUE(clickUntil(game, kShallowsX, kShallowsY, kShallowsStarts, 3, 6)) << game.log();
}

// The player creature stands in the middle of the screen, the camera on it.
inline constexpr int32_t kMidX = 512, kMidY = 384;

// The game's own screenshot, copied into $VT_TEST_SHOTS under the name
// given and read back.
inline Bitmap shotOf(Game& game, const std::string& name) {
    const std::string path = game.screenshot();
    Bitmap shot;
    EXPECT_TRUE(shot.load(path)) << path;
    vt_test::SaveShotFile(path, name);
    fs::remove(path);
    return shot;
}

// The workshop's bars along the top of a 1024 by 768 window: the play bar
// at the left, the File icon at the right; the File menu's drop-down ends
// where the File icon begins.
inline constexpr int32_t kFileX = 994, kFileY = 30;
// The drop-down's icons from the right: save, clear, patterns, controls,
// options, home, 56 pixels apart.
inline constexpr int32_t kSaveX = 926, kBurnX = 869, kGearX = 701;
// The clock of the speed bar, its percentage below its middle.
inline constexpr int32_t kClockX = 175;

// The shipped world map on the 1024 by 768 screen: the 768 by 448 picture is
// centred, and a dot at map coordinates (x, y) stands at (512 + 384 x,
// 384 + 224 y). The tutorials' submap has the same size.
struct MapPoint {
    int x, y;
};
inline constexpr MapPoint kTutorials{512 - 211, 384 - 67};    // (-0.55, -0.3)
inline constexpr MapPoint kKelpRace{512 + 115, 384 - 45};     // (0.3, -0.2)
inline constexpr MapPoint kAbyss{512 + 288, 384 - 134};       // (0.75, -0.6)
inline constexpr MapPoint kShallows{kShallowsX, kShallowsY};  // (-0.35, 0.2)
inline constexpr MapPoint kFirstSwim{512 - 173, 384 + 11};    // (-0.45, 0.05) on the submap
inline constexpr MapPoint kSecondSight{512 + 58, 384 - 56};   // (0.15, -0.25) on the submap
inline constexpr MapPoint kSubmapBack{512 + 269, 384 + 134};  // (0.7, 0.6) on the submap: the world map
// The icons' rim: the compass's gold, and the greys of a locked icon.
inline constexpr int kGoldRim[3] = {216, 196, 138};
inline constexpr int kGreyRim[3] = {106, 106, 106};

inline int rimAround(const Bitmap& bmp, const MapPoint& at, const int (&rgb)[3]) {
    return bmp.near(rgb[0], rgb[1], rgb[2], 24, at.x - 26, at.y - 26, at.x + 26, at.y + 26);
}

// The tutorials' submap shows: its lagoon's blue fills the middle.
inline bool tutorialsSubmapShows(const Bitmap& b) {
    return b.near(44, 122, 140, 30, 512 - 150, 384 - 60, 512 + 150, 384 + 60) > 300 * 120 / 2;
}

// From the world map, the Tutorials dot zooms into its submap; it is clicked
// again while the submap does not show, as a busy game may let a click pass.
inline bool openTutorials(Game& game) {
    Bitmap submap;
    for (int i = 0; i < 3 && !tutorialsSubmapShows(submap); ++i) {
        game.click(kTutorials.x, kTutorials.y);
        submap = shotUntil(game, tutorialsSubmapShows, 10);
    }
    return tutorialsSubmapShows(submap);
}

// The workshop has faded in over the level: its dish's water fills a good
// part of the screen between the bars (the loading cover darkens it first).
inline bool workshopShows(const Bitmap& b) { return b.near(22, 58, 62, 8, 0, 60, 1024, 640) > 1024 * 580 / 4; }

// An editor's test level (tests/app/fixtures/<fixture>/level.mc) over the
// Shallows room, started at 1024 x 768 with a blank creature, the pattern
// book closed and any further settings lines, once the workshop shows;
// false when the game, the player's creature or the workshop did not come up.
inline bool startEditorLevel(Game& game, const std::string& fixture, const std::string& moreSettings) {
    fs::create_directories(game.save);
    const fs::path level = game.save / "levels" / "shallows";
    fs::create_directories(level);
    fs::copy_file(fs::path(VT_SOURCE_DIR) / "tests/app/fixtures" / fixture / "level.mc", level / "level.mc");
    fs::copy_file(fs::path(VT_SOURCE_DIR) / "data/levels/shallows/room.json", level / "room.json");
    writeAll(game.save / "settings.csv",
             "version\t0.7.16\nframerate\t60.0\nresolution_x\t1024.0\nresolution_y\t768.0\n" + kNoPatternBook +
                 moreSettings);
    game.start();
    if (!game.waitFor("game is initialized")) return false;
    startShallows(game);
    if (!game.waitFor("setting player creature as ", 20)) return false;
    return workshopShows(shotUntil(game, workshopShows, kGameWaitSeconds));
}

// The body editor's test level.
inline bool startBodyEditorLevel(Game& game) { return startEditorLevel(game, "bodyeditor", ""); }

// The brain editor's test level, with any further settings lines.
inline bool startBrainEditorLevel(Game& game, const std::string& moreSettings = "") {
    return startEditorLevel(game, "braineditor", moreSettings);
}

// The category bar along the bottom left, the chosen category's limbs
// beside it in descending name order, 64 px apart.
inline constexpr int kBarY = 768 - 30, kBasicX = 34, kSensesX = 162, kDecorationX = 226, kFirstLimbX = 358,
                     kLimbStep = 64;

// Polls a condition the game reaches in its own time (a file it writes)
// until it holds or the seconds have passed.
inline bool eventually(const std::function<bool()>& holds, int seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (holds()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLookMs));
    }
    return holds();
}

// The dark red behind a chosen tool in the workshop's bars: the picked
// limb's icon, the symmetry button while it is on.
inline constexpr int kChosenRed[3] = {116, 33, 33};
inline int chosenRed(const Bitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return b.near(kChosenRed[0], kChosenRed[1], kChosenRed[2], 12, x0, y0, x1, y1);
}
// The limb at that place of the chosen category's list is picked.
inline bool limbPicked(const Bitmap& b, int limbIndex) {
    const int x = kFirstLimbX + limbIndex * kLimbStep;
    return chosenRed(b, x - kLimbStep / 2, kBarY - 30, x + kLimbStep / 2, kBarY + 30) > 1000;
}
// The symmetry button (X) in the top bar is on.
inline bool symmetryOn(const Bitmap& b) { return chosenRed(b, 330, 0, 410, 60) > 1000; }

// Where the pointer waits while a picture shows a tool chosen: a hovered
// button is drawn lighter than its chosen red. Open water above the creature.
inline constexpr int kToolParkX = kMidX, kToolParkY = kMidY - 250;

// Picks a limb: its category's button, then the limb's place in the list,
// given again while the picture does not show it picked (a busy game may
// let a click pass).
inline bool pickLimb(Game& game, int categoryX, int limbIndex) {
    const auto picked = [limbIndex](const Bitmap& b) { return limbPicked(b, limbIndex); };
    for (int i = 0; i < 3; ++i) {
        game.click(categoryX, kBarY);
        game.click(kFirstLimbX + limbIndex * kLimbStep, kBarY);
        game.pointAt(kToolParkX, kToolParkY);
        if (picked(shotUntil(game, picked, 10))) return true;
    }
    return false;
}

// Chooses a limb and clicks it onto the body at (x, y), until the
// attachment is an undo step: a busy game may let a click pass.
inline bool attachLimb(Game& game, int categoryX, int limbIndex, int x, int y) {
    const size_t before = game.logSize();
    for (int i = 0; i < 3; ++i) {
        if (!pickLimb(game, categoryX, limbIndex)) continue;
        game.click(x, y);
        if (game.waitFor("adding step, new total", 5, before)) return true;
    }
    return game.waitFor("adding step, new total", 5, before);
}

// The pixels of a box (clipped to the picture) that pass `is` (given a
// pixel's red, green and blue): how many, and their middle (the screen's
// middle when there are none).
struct Patch {
    int pixels = 0;
    std::pair<int, int> middle{kMidX, kMidY};
};
template <typename Test>
Patch patchIn(const Bitmap& bmp, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test is) {
    Patch patch;
    long sx = 0, sy = 0;
    for (int32_t y = std::max(0, y0); y < std::min(bmp.height, y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min(bmp.width, x1); ++x)
            if (is(&bmp.rgb[(size_t(y) * size_t(bmp.width) + size_t(x)) * 3])) {
                sx += x;
                sy += y;
                ++patch.pixels;
            }
    if (patch.pixels) patch.middle = {int(sx / patch.pixels), int(sy / patch.pixels)};
    return patch;
}

// A test for `patchIn`: the colour within the tolerance.
inline auto colour(int r, int g, int b, int tolerance) {
    return [=](const uint8_t* px) {
        return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance && std::abs(px[2] - b) <= tolerance;
    };
}

// The middle of the largest patch of the colour (within the tolerance) in
// the picture between the top bar and the palette, within halfBox of the
// screen's middle (the level's other creatures stand farther out); the
// screen's middle when there is none.
inline std::pair<int, int> centreOf(const Bitmap& bmp, int r, int g, int b, int tolerance, int halfBox = 1024) {
    return patchIn(bmp, std::max(0, kMidX - halfBox), std::max(60, kMidY - halfBox), kMidX + halfBox,
                   std::min(640, kMidY + halfBox), colour(r, g, b, tolerance))
        .middle;
}

// The end screen's "< back", left of its panel's centre and 40 below it: the
// panel spans the window along the bottom 190 pixels, less the results
// table's 430 once a contestant is placed (a race).
inline constexpr int kEndBackX = 1024 / 2 - 80, kRaceEndBackX = (1024 - 430) / 2 - 80;
inline constexpr int kEndBackY = 768 - 190 / 2 + 40;

// The race set-up dialog on a 1024 by 768 window: the slots' middles and
// "Go!", each from the screen's middle.
inline constexpr int kSlot0X = 512 - 166, kSlot1X = 512 + 166, kSlotTopY = 384 - 10;
inline constexpr int kGoX = 512 - 187, kGoY = 384 + 153;
inline constexpr int kSlotHalfW = 160, kSlotHalfH = 20;

// What the file dialog logs when it opens over the creature files.
inline const std::string kCreatureDialogOpens = "opening file window for folder 'creatures/'";

// Whether the slot at x holds a ready creature: its green fills it (a
// hovered slot is drawn lighter).
inline bool slotReady(const Bitmap& b, int x) {
    return b.near(155, 197, 61, 10, x - kSlotHalfW, kSlotTopY - kSlotHalfH, x + kSlotHalfW, kSlotTopY + kSlotHalfH) >
           kSlotHalfW * kSlotHalfH * 2;
}

// Clicks the slot until its file dialog opens, then loads the creature of
// the disc by its name; true once the slot shows it ready, with the pointer
// away from it.
inline bool chooseRacer(Game& game, int x, int y, const std::string& name) {
    const size_t before = game.logSize();
    bool opened = false;
    for (int i = 0; i < 5 && !opened; ++i) {
        game.click(x, y);
        opened = game.waitFor(kCreatureDialogOpens, 2, before);
    }
    if (!opened) return false;
    std::string keys;
    for (char c : name) keys += std::string(1, c) + " ";
    game.keys(keys + "Return");
    game.pointAt(512, 700);
    return slotReady(shotUntil(
                         game, [x](const Bitmap& b) { return slotReady(b, x); }, kGameWaitSeconds),
                     x);
}

}  // namespace vt_test
