// The world map without a display: where dots stand, how layers and the map
// load step by step, what clicks on dots do, how the pictures zoom, the
// developer keys, the cursor's map coordinates, and the unlocks kept in the
// save folder. Levels are stand-ins made from a table (the map's level
// maker); pictures get their sizes by hand, as none can be loaded without GL.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/playernotice.h"
#include "engine/app.h"
#include "engine/input.h"
#include "engine/savefolder.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "gui/zelguitooltip.h"
#include "levels/leveldot.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/options.h"
#include "tests/support/fifo_watch.h"
#include "tests/support/log_capture.h"
#include "tests/support/map_standin.h"
#include "tests/support/no_pictures.h"
#include "tests/support/param_names.h"

namespace fs = std::filesystem;

namespace {

// The tests put an index text under this key in c_Asset::m_txtMap before a map loads, and TearDown
// erases it so that no later map finds it.
const std::string kIndex = "levels/scripts.txt";
// The world picture of these tests, on a screen of 1000 by 800: its centre
// is the screen's centre (500, 400).
constexpr float kPictureW = 1000, kPictureH = 600;
// The screen is 200 taller than the picture, so the picture's top edge lies at y = 100 and its
// bottom edge at y = 700, while its sides touch the screen's.
constexpr float kScreenW = 1000, kScreenH = 800;
// Coordinates (0.5, 0.5) put a dot here on the screen.
constexpr float kDotX = 750, kDotY = 550;

using vt_test::GivePicture;
using vt_test::StandinLevel;

// What the menu answers the map, recorded.
struct RecordingHost : c_MapHost {
    // Paths in the order the map asked for them, so a click that starts a level twice shows up as
    // two entries.
    std::vector<std::string> games;
    int editors = 0;
    // What p_WasStarted answers from. A test may also insert a path by hand to pretend that its
    // level was played earlier in the run.
    std::set<std::string> started;
    int forgets = 0;
    // Marks the path as started as well, so the map's next update finds it through p_WasStarted
    // and drops that dot's highlight.
    void p_NewGame(const std::string& path) override {
        games.push_back(path);
        started.insert(path);
    }
    void p_PlayEditor() override { ++editors; }
    bool p_WasStarted(const std::string& path) override { return started.count(path) > 0; }
    // Empties the set besides counting, so the levels count as never started and their highlights
    // can come back.
    void p_ForgetStarted() override {
        ++forgets;
        started.clear();
    }
};

// Reads in binary so that line ends come back as they were written. A file that is missing or
// cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The fixture under most of these tests. SetUp saves the globals the map works with and puts fresh
// ones in their place, and TearDown puts the saved ones back, so a test can set options, waves and
// input without touching the next. The helpers load a map from a list of paths and drive it update
// by update with events fed to the input device.
class WorldMap : public testing::Test {
protected:
    // Saves before it replaces anything. A global that a test comes to change has to be added
    // here, in TearDown and among the saved fields, or its value leaks into later tests.
    void SetUp() override {
        savedDevice_ = bb_input_device;
        savedCursor_ = c_Cursor::m_main;
        savedKey_ = c_Key::m_main;
        savedKeeper_ = c_TimeKeeper::m_main;
        savedOptions_ = c_Options::m_main;
        savedSave_ = bb_globals_PATH_SAVE;
        savedW_ = bb_app__devWidth;
        savedH_ = bb_app__devHeight;
        savedMedium_ = c_Rotator::m_medium;
        savedMediumPlus_ = c_Rotator::m_mediumPlus;

        // A save folder of each test's own: unlocks a test's folder could not
        // keep wait for that folder, not for the next test's.
        static int tests = 0;
        // The process id keeps test programs that run side by side apart, and the counter keeps
        // the tests of one process apart.
        root_ =
            fs::temp_directory_path() / ("vt_worldmap_" + std::to_string(::getpid()) + "_" + std::to_string(++tests));
        // A folder left by an ended process whose id has come round again could still hold an
        // unlock file, and the map would read it.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // The game reads and writes here during the test, while UnlockFile() names the same place
        // through root_.
        bb_globals_PATH_SAVE = root_.string() + "/";
        bb_input_device = bb_New<c_InputDevice>();
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        // Held at one value because several tests count updates, such as 27 for the opening and 9
        // for leaving a submap.
        c_TimeKeeper::m_main->m_tween = 1;
        // Captions and tooltips are measured in the game's fonts.
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        // The device and the canvas below get the same size, so the screen's centre is (500, 400)
        // whichever of the two is asked.
        bb_app__devWidth = static_cast<int32_t>(kScreenW);
        bb_app__devHeight = static_cast<int32_t>(kScreenH);
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        // With both waves at rest nothing bobs or breathes until IconScales sets them by hand.
        c_Rotator::m_medium = 0;
        c_Rotator::m_mediumPlus = 0;
        canvas_ = bb_New<c_ZelCanvas>();
        canvas_->p_InitZelCanvas();
        canvas_->p_SetSize(static_cast<int32_t>(kScreenW), static_cast<int32_t>(kScreenH));
        // A plain pointer to a member of this fixture. TearDown has to clear it, or it would
        // dangle once the fixture is gone.
        c_MapWindow::m_host = &host_;
        // Submap pictures are as large as the world's, so a dot at (0.5, 0.5) stands at (750, 550)
        // on a fully opened submap just as it does on the world.
        levels_.submapW = kPictureW;
        levels_.submapH = kPictureH;
    }
    // The host and the current map go first because both are statics that would outlive the
    // fixture. The rest undoes SetUp value by value.
    void TearDown() override {
        c_MapWindow::m_host = nullptr;
        c_MapWindow::m_current.reset();
        c_Asset::m_txtMap.erase(kIndex);
        fs::remove_all(root_);
        bb_input_device = savedDevice_;
        c_Cursor::m_main = savedCursor_;
        c_Key::m_main = savedKey_;
        c_TimeKeeper::m_main = savedKeeper_;
        c_Options::m_main = savedOptions_;
        bb_globals_PATH_SAVE = savedSave_;
        bb_app__devWidth = savedW_;
        bb_app__devHeight = savedH_;
        c_Rotator::m_medium = savedMedium_;
        c_Rotator::m_mediumPlus = savedMediumPlus_;
    }

    // A map loaded from an index of these paths, its world picture
    // kPictureW by kPictureH; it is the main menu's map.
    Ref<c_MapWindow> LoadMap(const std::vector<std::string>& index) {
        // One path per line, each with its line end. An empty list gives an empty text and so a
        // world without dots.
        std::string text;
        for (const auto& path : index) text += path + "\n";
        c_Asset::m_txtMap[kIndex] = text;
        auto map = c_MapWindow::m_new();
        c_MapWindow::m_current = map;
        // The first step makes the world layer, which has no picture size yet. The size has to be
        // given before the later steps, since m_Placement puts each dot of a picture of size 0 at
        // the centre.
        map->p_UpdateLoading();
        GivePicture(*map->m_layers.front(), kPictureW, kPictureH);
        // The bound turns a map that never finishes into a failed check instead of a hung test
        // run.
        for (int i = 0; i < 1000 && !map->m_loaded; ++i) map->p_UpdateLoading();
        // An EXPECT, because the ASSERT macros return without a value and cannot stand in a
        // function that returns one.
        EXPECT_TRUE(map->m_loaded);
        return map;
    }
    // A layer makes the last listed level first, so the index runs against the list given to
    // LoadMap: after {"reef.mc", "open.mc", "kelp.mc"}, index 0 is kelp and 2 is reef. An index
    // out of range throws from at() and fails the test.
    static Ref<c_LevelDot> Dot(const Ref<c_MapWindow>& map, size_t layer, size_t index) {
        return map->m_layers.at(layer)->m_dots.at(index);
    }

    // Feeds the event and remembers the place, which Click needs again for its press and release.
    // The map notices the move in the next Update.
    void Move(float x, float y) {
        mx_ = x;
        my_ = y;
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, 0);
    }
    // One update of the map: the cursor service, the map, then the device
    // forgets its hits.
    void Update(const Ref<c_MapWindow>& map) {
        // p_EndUpdate has to come last: a hit fed in beforehand is then seen by one update of the
        // map and gone in the next. Moved ahead of the map's update, it would wipe presses before
        // the map saw them.
        c_Cursor::m_Update();
        map->p_Update2(canvas_);
        bb_input_device->p_EndUpdate();
    }
    // A click at (x, y): an update to hover, one with the press, one with
    // the release.
    void Click(const Ref<c_MapWindow>& map, float x, float y) {
        // Costs three updates, which matters to a test that counts them or looks at a zoom in
        // progress. The cursor stays at (x, y) afterwards, so what lies there remains hovered.
        Move(x, y);
        Update(map);
        bb_input_device->p_MouseEvent(kHostEventMouseDown, 0, mx_, my_, 0);
        Update(map);
        bb_input_device->p_MouseEvent(kHostEventMouseUp, 0, mx_, my_, 0);
        Update(map);
    }
    // Press and release both arrive before the next Update. The press still counts there, because
    // the device keeps the hit until p_EndUpdate. A test that needs a key held sends the two
    // events itself.
    void Key(int32_t code) {
        bb_input_device->p_KeyEvent(kHostEventKeyDown, code);
        bb_input_device->p_KeyEvent(kHostEventKeyUp, code);
    }
    // Forty updates outlast the zooms tested here: the world is whole from the 27th on, and a left
    // submap is dropped in the 9th.
    void Settle(const Ref<c_MapWindow>& map) {
        for (int i = 0; i < 40; ++i) Update(map);
    }
    // The file that m_UnlockLevel writes and m_SavedUnlocks reads, inside this test's own folder.
    fs::path UnlockFile() const { return root_ / c_MapWindow::m_UNLOCK_FILE; }

    vt_test::NoPictures pictures_{{c_MapLayer::m_PICTURE_FOLDER + c_MapWindow::m_WORLD_PICTURE,
                                   c_MapLayer::m_PICTURE_FOLDER + vt_test::kStandinSubmapPicture,
                                   c_LevelDot::m_ALERT_IMAGE}};
    // Fill its table before the levels load. Its made counter tells how often a path was turned
    // into a level, which lets a test prove that one was never made.
    vt_test::StandinLevels levels_;
    RecordingHost host_;
    Ref<c_ZelCanvas> canvas_;
    fs::path root_;
    float mx_ = 0, my_ = 0;

private:
    // Holds what the globals held before the test, so objects that other tests share stay alive
    // while the fixture's own stand in for them.
    Ref<c_InputDevice> savedDevice_;
    Ref<c_Cursor> savedCursor_;
    Ref<c_Key> savedKey_;
    Ref<c_TimeKeeper> savedKeeper_;
    Ref<c_Options> savedOptions_;
    std::string savedSave_;
    int32_t savedW_ = 0, savedH_ = 0;
    float savedMedium_ = 0, savedMediumPlus_ = 0;
};

// ---------------------------------------------------------------- placement

struct PlacementCase {
    // A case gives the map coordinates, the length of the dot's texts and the picture's size, then
    // the offset expected from the picture's centre, positive to the right and down.
    const char* name;
    float cx, cy;
    int32_t length;
    float w, h;
    float x, y;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// messages instead of the struct's raw bytes. The case structs below each have one for the same
// reason.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// Needs no WorldMap fixture: m_Placement is static and is given everything it works from as
// arguments.
class DotPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(DotPlacement, StandsWhereItsCoordinatesOrItsLengthSay) {
    const PlacementCase& c = GetParam();
    const c_Vector2 at = c_LevelDot::m_Placement(c_Vector2(c.cx, c.cy), c.length, c.w, c.h);
    EXPECT_FLOAT_EQ(at.p_x(), c.x);
    EXPECT_FLOAT_EQ(at.p_y(), c.y);
}

// In the first case x = 0.5 × 1000 / 2 = 250 and y = -1 × 600 / 2 = -300, and the length 3 plays
// no part. For length 10, 12^7 = 35831808 leaves 808 by 1000 and 14^7 = 105413504 leaves 104 by
// 600. For length 400000 the power is about 1.6e39, past the largest float.
INSTANTIATE_TEST_SUITE_P(Cases, DotPlacement,
                         testing::Values(
                             // Half a picture's width is 1: 0.5 is a quarter of the width right
                             // of the centre, -1 the top edge.
                             PlacementCase{"coordinates_right_and_top", 0.5f, -1, 3, 1000, 600, 250, -300},
                             // Without coordinates: fmod((n + 2)^7, w) - w / 2, fmod((n + 4)^7, h) - h / 2.
                             PlacementCase{"no_coordinates_length_0", 0, 0, 0, 1000, 600, 128 - 500, 184 - 300},
                             PlacementCase{"no_coordinates_length_10", 0, 0, 10, 1000, 600, 808 - 500, 104 - 300},
                             // These gave NaN: no remainder of a picture of size 0, none of an
                             // infinite power. Such a dot stands at the centre.
                             PlacementCase{"no_coordinates_on_a_picture_of_size_0", 0, 0, 5, 0, 0, 0, 0},
                             PlacementCase{"no_coordinates_length_power_overflows", 0, 0, 400000, 1000, 600, 0, 0},
                             PlacementCase{"coordinates_on_a_picture_of_size_0", 0.5f, 0.5f, 5, 0, 0, 0, 0}),
                         [](const testing::TestParamInfo<PlacementCase>& info) {
                             // Becomes the end of the test's name, so case names have to be unique
                             // and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST_F(WorldMap, DotsHangFromThePictureAndEqualLengthsShareAPlace) {
    // The layer is never loaded here. It only needs a picture with a size, and p_AddToMap then
    // places each dot on it.
    auto layer = c_MapLayer::m_new(vt_test::kStandinSubmapPicture);
    GivePicture(*layer, kPictureW, kPictureH);
    auto dot = [&](const std::string& name, const std::string& desc, float cx, float cy) {
        auto d = c_LevelDot::m_new(nullptr);
        d->m_name = name;
        d->m_description = desc;
        d->m_mapCoords.p_Set11(cx, cy);
        d->p_AddToMap(*layer);
        return c_Vector2(d->p_pos()->p_x(), d->p_pos()->p_y());
    };
    // Characters count, not bytes: "Ré" + "abc" is five, like "abcde".
    const c_Vector2 accented = dot("R\xc3\xa9", "abc", 0, 0);
    // The accented letter takes two bytes, so a count of bytes would give six for the first dot
    // and five for this one, and the two would stand apart.
    const c_Vector2 plain = dot("abcde", "", 0, 0);
    // For length 5, 7^7 = 823543 leaves 543 by 1000 and 9^7 = 4782969 leaves 369 by 600. The
    // offset is therefore (43, 69), and both dots stand at (543, 469) on the screen.
    const c_Vector2 want = c_LevelDot::m_Placement(c_Vector2(0, 0), 5, kPictureW, kPictureH);
    EXPECT_FLOAT_EQ(accented.p_x(), plain.p_x());
    EXPECT_FLOAT_EQ(accented.p_y(), plain.p_y());
    EXPECT_FLOAT_EQ(plain.p_x(), kScreenW / 2 + want.p_x());
    EXPECT_FLOAT_EQ(plain.p_y(), kScreenH / 2 + want.p_y());
    // With coordinates the length of the name no longer matters: 500 + 250 = 750 and 400 - 300 =
    // 100.
    const c_Vector2 placed = dot("Reef", "", 0.5f, -1);
    EXPECT_FLOAT_EQ(placed.p_x(), kScreenW / 2 + 250);
    EXPECT_FLOAT_EQ(placed.p_y(), kScreenH / 2 - 300);
}

// ---------------------------------------------------------------- loading

TEST_F(WorldMap, ALayerMakesOneLevelPerStepTheLastListedFirst) {
    // The fourth level has an empty name, so it costs a loading step like the others but adds no
    // dot.
    levels_.table = {{"a.mc", {"A"}}, {"b.mc", {"B"}}, {"c.mc", {"C"}}, {"nameless.mc", {""}}};
    auto layer = c_MapLayer::m_new(vt_test::kStandinSubmapPicture);
    layer->m_levelList = {"a.mc", "b.mc", "c.mc", "nameless.mc"};
    int steps = 0;
    while (!layer->m_done && steps < 100) {
        layer->p_UpdateLoading();
        ++steps;
        // The list shrinks from its end, from four paths to none over the first four steps. The
        // steps after that must not be checked here, since 4 - steps would turn negative.
        if (steps <= 4) {
            EXPECT_EQ(static_cast<int>(layer->m_levelList.size()), 4 - steps) << "one level per step";
        }
    }
    // One step for each of the four levels, then three that finish the layer. Other step counts in
    // these tests build on the same sum of levels plus three.
    EXPECT_EQ(steps, 4 + 3);
    // A level whose setinfo left its name empty gets no dot.
    ASSERT_EQ(layer->m_dots.size(), 3u);
    EXPECT_EQ(layer->m_dots[0]->m_name, "C");
    EXPECT_EQ(layer->m_dots[1]->m_name, "B");
    EXPECT_EQ(layer->m_dots[2]->m_name, "A");
    EXPECT_EQ(layer->m_dots[0]->m_levelPath, "c.mc");
    // The nameless level was made once and then left out, so its missing dot does not come from
    // its path being skipped.
    EXPECT_EQ(levels_.made["nameless.mc"], 1);
    // A caller may go on stepping a finished layer: it stays done and makes no second set of dots.
    layer->p_UpdateLoading();
    EXPECT_TRUE(layer->m_done);
    EXPECT_EQ(layer->m_dots.size(), 3u) << "later steps change nothing";
}

TEST_F(WorldMap, SubmapsLoadSideBySideWhileTheirLayerWaits) {
    // After x and y a row holds a text, empty in these rows, then four flags for locked,
    // highlighted, scenic and zoom-out, and last the levels of its submap. A dot has a submap when
    // that last list is given.
    levels_.table = {{"big.mc", {"Big", "", 0, 0, "", false, false, false, false, {"x.mc", "y.mc", "z.mc"}}},
                     {"small.mc", {"Small", "", 0, 0, "", false, false, false, false, {"x.mc"}}},
                     {"x.mc", {"X"}},
                     {"y.mc", {"Y"}},
                     {"z.mc", {"Z"}}};
    auto world = c_MapLayer::m_new(vt_test::kStandinSubmapPicture);
    world->m_levelList = {"big.mc", "small.mc"};
    int steps = 0, bigDoneAt = 0, smallDoneAt = 0;
    while (!world->m_done && steps < 100) {
        world->p_UpdateLoading();
        ++steps;
        for (const auto& dot : world->m_dots) {
            // Each dot in this world is one of the two, so whatever is not Big is Small. Small's
            // dot appears first, being listed last.
            int& at = dot->m_name == "Big" ? bigDoneAt : smallDoneAt;
            // The zero marks a submap not yet seen done, so the step is recorded once and later
            // rounds do not overwrite it.
            if (dot->m_submap->m_done && at == 0) at = steps;
        }
    }
    // Two levels, then the submaps one step each per call: the submap of
    // three is done after its 6th step, the one of one after its 4th; the
    // world waits in its step 1 until both are.
    EXPECT_EQ(smallDoneAt, 2 + 1 + 4);
    // One after the other, the submaps' 4 and 6 steps would add up and the last would be done at
    // step 2 + 1 + 4 + 6 = 13. Side by side it is done at step 9, and the world follows at step
    // 11.
    EXPECT_EQ(bigDoneAt, 2 + 1 + 6);
    EXPECT_EQ(steps, bigDoneAt + 2);
    // Big is listed first, so its dot was made second and stands at index 1.
    EXPECT_EQ(world->m_dots[1]->m_submap->m_dots.size(), 3u);
    EXPECT_EQ(world->m_dots[1]->m_submap->m_depth, 1);
}

struct ChainCase {
    const char* name;
    std::map<std::string, StandinLevel> table;
    std::string refusal;
    // Dots expected over the world and all its submaps together, which tells how far the chain got
    // before it was cut.
    size_t dots;
    int neverMade;  // index into the chain "l0".."l10" never made, or -1
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class SubmapChains : public WorldMap, public testing::WithParamInterface<ChainCase> {};

// Each of these chains never finished loading; the map refuses its end.
TEST_P(SubmapChains, AreCutWithALineAndTheMapFinishes) {
    // The world layer is stepped directly, without a map window around it, as the chain is cut
    // while layers load their submaps.
    const ChainCase& c = GetParam();
    levels_.table = c.table;
    vt_test::LogCapture log;
    auto world = c_MapLayer::m_new(vt_test::kStandinSubmapPicture);
    world->m_levelList = {"l0"};
    for (int i = 0; i < 1000 && !world->m_done; ++i) world->p_UpdateLoading();
    ASSERT_TRUE(world->m_done);
    size_t dots = 0;
    // Goes through the submaps as well as the world, so a submap left half loaded behind a
    // finished world would be caught.
    for (const auto& layer : world->p_AllLayers()) {
        EXPECT_TRUE(layer->m_done);
        dots += layer->m_dots.size();
    }
    EXPECT_EQ(dots, c.dots);
    EXPECT_NE(log.Text().find(c.refusal), std::string::npos) << log.Text();
    if (c.neverMade >= 0) {
        // Zero means the refusal came before the level was made, not after its dot was dropped.
        EXPECT_EQ(levels_.made["l" + std::to_string(c.neverMade)], 0);
    }
}

// Level i opens a submap holding level i + 1. The last one names a level outside the table, so the
// length must exceed the depth at which the chain is cut, or the map would reach for it.
std::map<std::string, StandinLevel> chainOf(int length) {
    std::map<std::string, StandinLevel> table;
    for (int i = 0; i < length; ++i) {
        StandinLevel level{"L" + std::to_string(i)};
        level.submapLevels = {"l" + std::to_string(i + 1)};
        table["l" + std::to_string(i)] = level;
    }
    return table;
}

// In the loop, l0 stands on the world and l1 on its submap, and l1's own submap is refused: two
// dots. In the long chain l0 to l8 stand at depths 0 to 8, which makes nine dots, and l9 would
// need depth 9 and is never made.
INSTANTIATE_TEST_SUITE_P(Cases, SubmapChains,
                         testing::Values(ChainCase{"chain_returns_to_a_level_on_it",
                                                   {{"l0", {"L0", "", 0, 0, "", false, false, false, false, {"l1"}}},
                                                    {"l1", {"L1", "", 0, 0, "", false, false, false, false, {"l0"}}}},
                                                   "ERROR: map: the submap chain returns to 'l0'",
                                                   2,
                                                   -1},
                                         // The world holds l0 at depth 0; the submap of l8 would lie at 9.
                                         ChainCase{"chain_deeper_than_eight", chainOf(12),
                                                   "ERROR: map: the submap of 'l8' would lie deeper than 8", 9, 9}),
                         [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST_F(WorldMap, TheMapLoadsInStepsAroundItsWorldLayer) {
    levels_.table = {{"a.mc", {"A"}}, {"b.mc", {"B"}}};
    // The last line does not name a level. The index is filtered, so the world's list below has
    // the two .mc paths and not this one.
    c_Asset::m_txtMap[kIndex] = "a.mc\nb.mc\nnotes.txt\n";
    auto map = c_MapWindow::m_new();
    map->p_UpdateLoading();
    ASSERT_EQ(map->m_layers.size(), 1u);
    ASSERT_TRUE(map->m_caption);
    EXPECT_EQ(map->m_caption->m_text, "Select a site to visit:");
    // The caption refers to its parent weakly, hence the lock. It hangs from the world's picture,
    // not from the map window.
    EXPECT_EQ(map->m_caption->m_parent.lock(), map->m_layers[0]->m_image);
    map->p_UpdateLoading();
    EXPECT_EQ(map->m_layers[0]->m_levelList, (std::vector<std::string>{"a.mc", "b.mc"}));
    // Starts at 2 for the two steps already made above. The total then comes to 9.
    int steps = 2;
    while (!map->m_loaded && steps < 100) {
        map->p_UpdateLoading();
        ++steps;
    }
    // Steps 0 and 1, the world layer's 2 + 3 steps in step 2, then 3 and 4.
    EXPECT_EQ(steps, 2 + (2 + 3) + 2);
    EXPECT_EQ(map->m_layers[0]->m_dots.size(), 2u);
    ASSERT_TRUE(map->m_editorButton);
    // A step on a loaded map must not start over, which would add a second world layer.
    map->p_UpdateLoading();
    EXPECT_EQ(map->m_layers.size(), 1u);
}

struct EditorCase {
    const char* name;
    bool setting;
    // How often the host is asked for the editor after one click on the button's place.
    int editors;
};
void PrintTo(const EditorCase& c, std::ostream* os) { *os << c.name; }

class RoomEditorButton : public WorldMap, public testing::WithParamInterface<EditorCase> {};

TEST_P(RoomEditorButton, ShowsAndStartsTheEditorOnlyWithItsSetting) {
    const EditorCase& c = GetParam();
    // Set before the map is made. The button exists with either setting, which decides whether it
    // is shown.
    c_Options::m_Set("enable_map_editor", c.setting, false);
    auto map = LoadMap({});
    ASSERT_TRUE(map->m_editorButton);
    EXPECT_EQ(map->m_editorButton->m_shown, c.setting);
    // A fade of 0 keeps the hidden button from being drawn. The click further down checks
    // separately that it cannot be pressed either.
    EXPECT_FLOAT_EQ(map->m_editorButton->m_fade, c.setting ? 1.0f : 0.0f);
    ASSERT_TRUE(map->m_editorButton->m_label);
    EXPECT_EQ(map->m_editorButton->m_label->m_text, "Room Editor");
    Click(map, 100, 16);  // the middle of its 200 by 32 box at (0, 0)
    EXPECT_EQ(host_.editors, c.editors);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomEditorButton,
                         testing::Values(EditorCase{"setting_off_neither_drawn_nor_clickable", false, 0},
                                         EditorCase{"setting_on_starts_the_editor", true, 1}),
                         [](const testing::TestParamInfo<EditorCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- zooming

TEST_F(WorldMap, TheWorldOpensFromATenthAndIsWholeFromThe27thUpdate) {
    auto map = LoadMap({});
    const Ref<c_MapLayer>& world = map->m_layers[0];
    // Loading leaves the world at full size, so the opening has to be started. The first check
    // comes before any update: the picture is 1000 × 0.1 = 100 wide at once.
    map->p_StartOpenAnim();
    EXPECT_FLOAT_EQ(world->p_Scale(), 0.1f);
    EXPECT_FLOAT_EQ(world->m_image->m_size->p_x(), kPictureW * 0.1f);
    for (int update = 1; update <= 27; ++update) {
        Update(map);
        if (update < 27) {
            EXPECT_LT(world->p_Scale(), 1.0f) << update;
            EXPECT_GT(world->p_Scale(), 0.1f) << update;
        }
    }
    // Compared exactly: the zoom has to land on 1 and not merely come near it, or the picture
    // would stay slightly scaled for good.
    EXPECT_EQ(world->p_Scale(), 1.0f);
    EXPECT_EQ(world->m_image->m_size->p_x(), kPictureW);
}

TEST_F(WorldMap, ALeftSubmapZoomsBackToItsDotAndIsDroppedInTheNinthUpdate) {
    levels_.table = {{"s.mc", {"S", "", 0.5f, 0.5f, "", false, false, false, false, {"in.mc"}}}, {"in.mc", {"In"}}};
    auto map = LoadMap({"s.mc"});
    const Ref<c_LevelDot> dot = Dot(map, 0, 0);
    // Called directly instead of by a click, so that the starting scale and place can be read
    // before any update has moved them.
    map->p_ActivateSubmap(*dot);
    ASSERT_EQ(map->m_layers.size(), 2u);
    // Keeps the layer alive for the checks below even after the map has dropped it from its stack.
    const Ref<c_MapLayer> submap = map->m_layers[1];
    EXPECT_EQ(map->m_activeLayer, 1);
    EXPECT_FLOAT_EQ(submap->p_Scale(), 0.05f);
    // The submap grows out of its dot: 0.5 × 1000 / 2 = 250 and 0.5 × 600 / 2 = 150 from the
    // world's centre, moving to 0 as it opens.
    EXPECT_FLOAT_EQ(submap->m_image->m_position->p_x(), 250);
    EXPECT_FLOAT_EQ(submap->m_image->m_position->p_y(), 150);
    Settle(map);
    EXPECT_EQ(submap->p_Scale(), 1.0f);
    EXPECT_NEAR(submap->m_image->m_position->p_x(), 0, 0.01f);

    map->p_DeactivateSubMap();
    EXPECT_EQ(map->m_activeLayer, 0) << "the layer below is active at once";
    // The submap stays on the stack to zoom out, but its dots are hidden at once, so they are
    // neither seen nor clicked on a shrinking picture.
    EXPECT_FALSE(submap->m_dots[0]->m_shown);
    for (int update = 1; update <= 9; ++update) {
        Update(map);
        // Through the 8th update there are two layers although the world is already active, so the
        // stack's size does not tell which layer is active.
        EXPECT_EQ(map->m_layers.size(), update < 9 ? 2u : 1u) << update;
        if (update == 8) {
            EXPECT_GT(submap->m_image->m_position->p_x(), 230) << "toward its dot";
            EXPECT_LT(submap->p_Alpha(), 0.1f);
        }
    }
}

TEST_F(WorldMap, OnTheWorldAloneLeavingOnlyHidesItsDotsAndAMissingSubmapIsRefused) {
    levels_.table = {{"a.mc", {"A", "", 0.5f, 0.5f}}};
    auto map = LoadMap({"a.mc"});
    const Ref<c_LevelDot> dot = Dot(map, 0, 0);
    // The world has no layer below it: the active index must stay 0 and not fall to -1, and the
    // layer must not be taken off the stack.
    map->p_DeactivateSubMap();
    EXPECT_EQ(map->m_activeLayer, 0);
    EXPECT_FALSE(dot->m_shown);
    Update(map);
    EXPECT_TRUE(dot->m_shown) << "the next update shows them again";
    vt_test::LogCapture log;
    map->p_ActivateSubmap(*dot);
    // The whole log is compared, so the refusal is one line and nothing else. The map then goes on
    // with its single layer.
    EXPECT_EQ(log.Text(), "| ERROR: 'A' dot has null submap, can't activate!\n");
    EXPECT_EQ(map->m_layers.size(), 1u);
}

// ---------------------------------------------------------------- clicks

struct ClickCase {
    const char* name;
    // The test replaces x and y with 0.5, so the zeros in the table are placeholders.
    StandinLevel dot;
    // The dot stands on a submap, opened first.
    bool onSubmap;
    // Levels the host was asked to start, then the size of the stack and the index of the active
    // layer once the click is over.
    size_t games;
    size_t layers;
    int32_t active;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class DotClicks : public WorldMap, public testing::WithParamInterface<ClickCase> {};

TEST_P(DotClicks, DoWhatTheDotIsFor) {
    const ClickCase& c = GetParam();
    StandinLevel dot = c.dot;
    dot.x = dot.y = 0.5f;
    levels_.table["dot.mc"] = dot;
    // Stands on the opposite side from the tested dot, at (250, 250) on the screen, so the click
    // that opens the submap does not land where the tested dot will be.
    levels_.table["open.mc"] = {"Open", "", -0.5f, -0.5f, "", false, false, false, false, {"dot.mc"}};
    auto map = LoadMap({c.onSubmap ? "open.mc" : "dot.mc"});
    if (c.onSubmap) {
        Click(map, kScreenW / 2 - 250, kScreenH / 2 - 150);
        ASSERT_EQ(map->m_activeLayer, 1);
        // Dots of a submap that still zooms in do not take clicks, unless they are zoom-out dots,
        // so the submap must be fully open first.
        Settle(map);
    }
    // The active layer is 0 or 1 by now, and the tested dot is the single level on it.
    const Ref<c_LevelDot> clicked = map->m_layers[static_cast<size_t>(map->m_activeLayer)]->m_dots.at(0);
    Move(kDotX, kDotY);
    Update(map);
    // Every dot explains itself when hovered, whether it takes clicks or not.
    EXPECT_TRUE(clicked->m_tooltip->m_shown);
    Click(map, kDotX, kDotY);
    EXPECT_EQ(host_.games.size(), c.games);
    if (c.games) {
        EXPECT_EQ(host_.games[0], "dot.mc");
    }
    EXPECT_EQ(map->m_layers.size(), c.layers);
    EXPECT_EQ(map->m_activeLayer, c.active);
}

// The last case has both roles and stands on the world. Acting as zoom-out it opens nothing, and
// the world itself cannot be left, so one layer remains and index 0 stays active.
INSTANTIATE_TEST_SUITE_P(
    Cases, DotClicks,
    testing::Values(
        ClickCase{"unlocked_dot_plays_its_level", {"Dot"}, false, 1, 1, 0},
        ClickCase{"locked_dot_ignores_clicks", {"Dot", "", 0, 0, "", true}, false, 0, 1, 0},
        ClickCase{"scenic_dot_is_never_pressed", {"Dot", "", 0, 0, "", false, false, true}, false, 0, 1, 0},
        ClickCase{
            "dot_with_a_submap_opens_it", {"Dot", "", 0, 0, "", false, false, false, false, {"x.mc"}}, false, 0, 2, 1},
        // Closed at once; it stays on the stack while it zooms out.
        ClickCase{"zoom_out_dot_closes_its_submap", {"Dot", "", 0, 0, "", false, false, false, true}, true, 0, 2, 0},
        ClickCase{"submap_and_zoom_out_acts_as_zoom_out",
                  {"Dot", "", 0, 0, "", false, false, false, true, {"x.mc"}},
                  false,
                  0,
                  1,
                  0}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST_F(WorldMap, ZoomOutDotsTakeClicksWhileTheirSubmapStillZoomsIn) {
    levels_.table = {{"open.mc", {"Open", "", 0.5f, 0.5f, "", false, false, false, false, {"out.mc", "plain.mc"}}},
                     {"out.mc", {"Out", "", -0.5f, 0, "", false, false, false, true}},
                     {"plain.mc", {"Plain", "", 0.5f, 0}}};
    auto map = LoadMap({"open.mc"});
    // The release opens the submap in the click's last update, so the zoom is still running when
    // the buttons are looked at below.
    Click(map, kDotX, kDotY);
    ASSERT_EQ(map->m_activeLayer, 1);
    const Ref<c_MapLayer> submap = map->m_layers[1];
    // The list names out.mc first, so Plain is index 0 and Out is index 1.
    const Ref<c_LevelDot> out = submap->m_dots[1], plain = submap->m_dots[0];
    ASSERT_EQ(out->m_name, "Out");
    EXPECT_TRUE(out->p_iconbutton()->m_enabled);
    // A level cannot be started from a picture that still moves, while the zoom-out dot beside it
    // already lets the player turn back.
    EXPECT_FALSE(plain->p_iconbutton()->m_enabled);
    Settle(map);
    EXPECT_TRUE(plain->p_iconbutton()->m_enabled);
    EXPECT_FALSE(Dot(map, 0, 0)->p_iconbutton()->m_enabled) << "the world's dots wait below";
}

struct ScaleCase {
    const char* name;
    StandinLevel dot;
    bool hovered;
    float base;  // 0: locked, drawn at 0.85 throughout
    bool badge;
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class IconScales : public WorldMap, public testing::WithParamInterface<ScaleCase> {};

TEST_P(IconScales, BreatheAroundTheirBase) {
    const ScaleCase& c = GetParam();
    StandinLevel dot = c.dot;
    dot.x = dot.y = 0.5f;
    levels_.table["dot.mc"] = dot;
    auto map = LoadMap({"dot.mc"});
    const Ref<c_LevelDot> d = Dot(map, 0, 0);
    // Without hovering the cursor goes to the lower left corner, far from the dot at (750, 550).
    Move(c.hovered ? kDotX : 10, c.hovered ? kDotY : 790);
    Update(map);
    // The icon's layers follow m_mediumPlus and the badge follows m_medium. The two values differ
    // so that a mix-up shows: with 0.25 the first layer would move by 0.02 and not by 0.04.
    c_Rotator::m_mediumPlus = 0.5f;
    c_Rotator::m_medium = 0.25f;
    Update(map);
    if (c.base > 0) {
        // base + 0.4 × 0.5 × (0.2, -0.2, 0.7)
        const float want[3] = {c.base + 0.04f, c.base - 0.04f, c.base + 0.14f};
        // For a resting dot with base 0.85 the three layers are expected at 0.89, 0.81 and 0.99.
        // The second one shrinks while the others grow.
        for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(d->m_iconLayers[i]->m_sprite->p_scale(), want[i], 1e-5f) << i;
    } else {
        // A locked dot ignores both the wave and the cursor, although its case hovers it.
        for (const auto& layer : d->m_lockedIconLayers) EXPECT_FLOAT_EQ(layer->m_sprite->p_scale(), 0.85f);
    }
    EXPECT_EQ(d->m_alertBadge->m_shown, c.badge);
    if (c.badge) {
        EXPECT_FLOAT_EQ(d->m_alertBadge->m_offset->p_y(), 0.5f) << "bobbing by 2 × the wave";
    }
}

// Hovering wins over highlighting: a dot that is both takes the hovered base 1.19, not 1.02, and
// its badge is hidden. A scenic dot keeps the resting base under the cursor.
INSTANTIATE_TEST_SUITE_P(
    Cases, IconScales,
    testing::Values(ScaleCase{"resting", {"Dot"}, false, 0.85f, false},
                    ScaleCase{"hovered", {"Dot"}, true, 1.19f, false},
                    ScaleCase{"highlighted", {"Dot", "", 0, 0, "", false, true}, false, 1.02f, true},
                    ScaleCase{"highlighted_and_hovered", {"Dot", "", 0, 0, "", false, true}, true, 1.19f, false},
                    ScaleCase{
                        "scenic_and_hovered_rests", {"Dot", "", 0, 0, "", false, false, true}, true, 0.85f, false},
                    ScaleCase{"locked", {"Dot", "", 0, 0, "", true}, true, 0, false}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST_F(WorldMap, TheBadgeShowsUntilTheLevelWasStartedAndActsLikeTheIconEvenOnAScenicDot) {
    levels_.table = {{"dot.mc", {"Dot", "", 0.5f, 0.5f, "", false, true, true}}};
    auto map = LoadMap({"dot.mc"});
    const Ref<c_LevelDot> dot = Dot(map, 0, 0);
    // The badge's picture has no size without GL, so a sprite of 24 by 24 gives it an area that
    // the cursor can hit.
    auto badge = bb_New<c_GraphicSprite>();
    badge->m_size->p_Set11(24, 24);
    dot->m_alertBadge->p_SetImage(badge);
    // Places the badge with its new size. Its position must not be read before this.
    Update(map);
    ASSERT_TRUE(dot->m_alertBadge->m_shown);
    const c_Vector2 at(dot->m_alertBadge->p_pos()->p_x(), dot->m_alertBadge->p_pos()->p_y());
    EXPECT_FLOAT_EQ(at.p_x(), kDotX);
    EXPECT_LT(at.p_y(), kDotY - 24) << "above the dot";
    // The icon of a scenic dot is never pressed, so a level started here can only come from the
    // badge.
    Click(map, at.p_x(), at.p_y());
    ASSERT_EQ(host_.games, (std::vector<std::string>{"dot.mc"}));
    // RecordingHost marked the path as started, and the map takes the highlight away when it next
    // asks.
    Update(map);
    EXPECT_FALSE(dot->m_highlighted) << "started once in this run";
    EXPECT_FALSE(dot->m_alertBadge->m_shown);
}

// ---------------------------------------------------------------- keys

struct KeysCase {
    const char* name;
    bool setting;
};
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class DeveloperKeys : public WorldMap, public testing::WithParamInterface<KeysCase> {};

TEST_P(DeveloperKeys, HomeAndEndActOnlyWithTheirSetting) {
    const bool on = GetParam().setting;
    c_Options::m_Set(c_Options::m_DEVELOPER_KEYS, on, false);
    levels_.table = {{"locked.mc", {"Locked", "", 0.5f, 0, "", true}},
                     {"fresh.mc", {"Fresh", "", -0.5f, 0, "", false, true}},
                     {"open.mc", {"Open", "", 0, 0.5f, "", false, false, false, false, {"deep.mc"}}},
                     {"deep.mc", {"Deep", "", 0, 0, "", true}}};
    auto map = LoadMap({"locked.mc", "fresh.mc", "open.mc"});
    // Listed as locked, fresh, open and made in reverse, so open is index 0 and locked is index 2.
    const Ref<c_LevelDot> open = Dot(map, 0, 0), fresh = Dot(map, 0, 1), locked = Dot(map, 0, 2);
    const Ref<c_LevelDot> deep = open->m_submap->m_dots.at(0);
    ASSERT_EQ(locked->m_name, "Locked");
    // The unnamed stream closes at the end of the statement, so the line is on disk before a key
    // is pressed.
    std::ofstream(UnlockFile()) << "kept\n";
    Key(kKeyHome);
    Update(map);
    EXPECT_EQ(locked->m_unlocked, on);
    EXPECT_FALSE(deep->m_unlocked) << "a submap that is not open is not updated";

    // Takes the highlight away first. Without this, the check after End could not tell a restored
    // highlight from one that never went.
    host_.started.insert("fresh.mc");
    Update(map);
    ASSERT_FALSE(fresh->m_highlighted);
    Key(kKeyEnd);
    Update(map);
    // Holds with either setting: End locks the dot again when the keys act, and Home never
    // unlocked it when they do not.
    EXPECT_FALSE(locked->m_unlocked);
    EXPECT_EQ(fresh->m_highlighted, on);
    EXPECT_EQ(host_.forgets, on ? 1 : 0);
    // With the keys on, the saved unlocks are gone as well, so the next start would not bring them
    // back. An empty result stands for an emptied file or for one that is no longer there.
    EXPECT_EQ(readAll(UnlockFile()), on ? "" : "kept\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, DeveloperKeys,
                         testing::Values(KeysCase{"setting_off", false}, KeysCase{"setting_on", true}),
                         [](const testing::TestParamInfo<KeysCase>& info) { return std::string(info.param.name); });

struct CoordsCase {
    const char* name;
    // Presses M while the world picture is still growing, when its current size is far from the
    // full one.
    bool opening;
    float x, y;
    const char* logged;
};
void PrintTo(const CoordsCase& c, std::ostream* os) { *os << c.name; }

class CursorCoords : public WorldMap, public testing::WithParamInterface<CoordsCase> {};

TEST_P(CursorCoords, AreLoggedInHalfPicturesWhileMIsHeld) {
    const CoordsCase& c = GetParam();
    auto map = LoadMap({});
    if (c.opening) map->p_StartOpenAnim();
    Move(c.x, c.y);
    Update(map);
    // Starts after the first update, so the log holds just what the map writes because of the key.
    vt_test::LogCapture log;
    bb_input_device->p_KeyEvent(kHostEventKeyDown, 'M');
    Update(map);
    // A second update with the key still held, which has to log again. The third comes after the
    // release and must add nothing, so two equal lines are expected.
    Update(map);
    bb_input_device->p_KeyEvent(kHostEventKeyUp, 'M');
    Update(map);
    const std::string line = std::string("| cursor map coords : ") + c.logged + "\n";
    EXPECT_EQ(log.Text(), line + line) << "once per update while held";
}

// At (750, 550) the offset from the centre is 250 of half a width of 500 and 150 of half a height
// of 300, which gives 0.5 for both. At (1000, 100) it is 500 / 500 = 1 and -300 / 300 = -1.
INSTANTIATE_TEST_SUITE_P(Cases, CursorCoords,
                         testing::Values(CoordsCase{"centre_while_opening", true, kScreenW / 2, kScreenH / 2,
                                                    "0.0, 0.0"},
                                         CoordsCase{"centre", false, kScreenW / 2, kScreenH / 2, "0.0, 0.0"},
                                         CoordsCase{"quarter_right_and_down", false, kDotX, kDotY, "0.5, 0.5"},
                                         CoordsCase{"right_and_top_edges", false, 1000, 100, "1.0, -1.0"}),
                         [](const testing::TestParamInfo<CoordsCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- unlocks

TEST_F(WorldMap, UnlockingReachesEveryLayerAndOutlastsARestart) {
    // Two levels with different paths share the name Reef, one on the world and one inside Open's
    // submap. Unlocks go by name, so one win has to open both.
    levels_.table = {{"reef.mc", {"Reef", "", 0.5f, 0, "", true}},
                     {"open.mc", {"Open", "", 0, 0.5f, "", false, false, false, false, {"inner_reef.mc"}}},
                     {"inner_reef.mc", {"Reef", "", 0, 0, "", true}},
                     {"kelp.mc", {"Kelp", "", -0.5f, 0, "", true}}};
    {
        auto map = LoadMap({"reef.mc", "open.mc", "kelp.mc"});
        // Made in reverse of the list: Kelp is index 0, Open is 1 and Reef is 2.
        const Ref<c_LevelDot> reef = Dot(map, 0, 2), inner = Dot(map, 0, 1)->m_submap->m_dots.at(0);
        ASSERT_EQ(reef->m_name, "Reef");
        vt_test::LogCapture log;
        // Won inside a submap, it reaches the world dot of the same name too.
        c_MapWindow::m_UnlockLevel("REEF");
        EXPECT_TRUE(reef->m_unlocked);
        EXPECT_TRUE(inner->m_unlocked);
        EXPECT_FALSE(Dot(map, 0, 0)->m_unlocked);
        // One line for each dot reached, with the name as the dot spells it and not as it was
        // passed in.
        EXPECT_EQ(log.Count("| UNLOCKED LEVEL : Reef\n"), 2);
        // A name already in the file is not added again, whatever its capitals, and the file keeps
        // names in small letters.
        c_MapWindow::m_UnlockLevel("reef");
        EXPECT_EQ(readAll(UnlockFile()), "reef\n");
    }
    // The local map went with its block, so after this no map is left for the next unlock to
    // reach.
    c_MapWindow::m_current.reset();
    // Without a map the name is still kept.
    c_MapWindow::m_UnlockLevel("Kelp");
    EXPECT_EQ(readAll(UnlockFile()), "reef\nkelp\n");

    // The next run's map.
    auto map = LoadMap({"reef.mc", "open.mc", "kelp.mc"});
    EXPECT_TRUE(Dot(map, 0, 0)->m_unlocked);
    EXPECT_TRUE(Dot(map, 0, 2)->m_unlocked);
    // The dot inside the submap is opened from the file too, although that submap has not been
    // opened on the screen.
    EXPECT_TRUE(Dot(map, 0, 1)->m_submap->m_dots.at(0)->m_unlocked);
}

struct UnlockFileCase {
    const char* name;
    std::string content;
    // Expected in small letters, whatever the file's capitals. For a list longer than three the
    // test compares nothing but the number of names.
    std::vector<std::string> names;
    int ignored;
};
void PrintTo(const UnlockFileCase& c, std::ostream* os) { *os << c.name; }

class SavedUnlocks : public WorldMap, public testing::WithParamInterface<UnlockFileCase> {};

TEST_P(SavedUnlocks, AreReadAsUntrusted) {
    const UnlockFileCase& c = GetParam();
    // Written in binary so that the carriage returns of the first case reach the file as they
    // stand.
    std::ofstream(UnlockFile(), std::ios::binary) << c.content;
    vt_test::LogCapture log;
    const std::vector<std::string> names = c_MapWindow::m_SavedUnlocks();
    // The case with 1000 names fills its list with a placeholder text, so the names themselves
    // cannot be compared, just how many there are.
    if (c.names.size() > 3) {
        ASSERT_EQ(names.size(), c.names.size());
    } else {
        EXPECT_EQ(names, c.names);
    }
    const std::string note = "| unlocked_levels.txt: " + std::to_string(c.ignored) + " line(s) ignored";
    if (c.ignored > 0) {
        EXPECT_NE(log.Text().find(note), std::string::npos) << log.Text();
    } else {
        // Blank lines and repeated names are dropped without a note. Lines count as ignored when
        // they are too long or past the limit.
        EXPECT_EQ(log.Text(), "");
    }
}

// Each name is different, so none is lost as a repeat and the count of lines is also the count of
// names.
std::string manyNames(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "level" + std::to_string(i) + "\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavedUnlocks,
    testing::Values(UnlockFileCase{"crlf_capitals_and_blank_lines", "Reef\r\nKELP\r\n\r\n\n", {"reef", "kelp"}, 0},
                    UnlockFileCase{"repeated_name_once", "reef\nREEF\n", {"reef"}, 0},
                    UnlockFileCase{"name_of_200_characters_kept", std::string(200, 'a'), {std::string(200, 'a')}, 0},
                    UnlockFileCase{"longer_name_ignored", std::string(201, 'a') + "\nreef\n", {"reef"}, 1},
                    UnlockFileCase{"lines_past_1000_ignored", manyNames(1002), std::vector<std::string>(1000, "level"),
                                   2},
                    UnlockFileCase{"one_huge_line_ignored", std::string(300000, 'x'), {}, 1},
                    UnlockFileCase{"empty", "", {}, 0}),
    [](const testing::TestParamInfo<UnlockFileCase>& info) { return std::string(info.param.name); });

// The earlier progress a player keeps in the unlock file: a file that is
// there but cannot be read is never written over by the next unlock, and
// the player is told, once when the map loads and once for what the unlock
// did not keep. A test run as root reads any file whatever its permission,
// so the refused permission and the failing disc come from the open.
struct UnreadableCase {
    const char* name;
    // Puts what cannot be read where the unlock file stands.
    void (*make)(const fs::path& file);
    // The open's failure, 0 for the real one.
    int openFails;
    // The reason the player has to read, both in the notice at load and in the one for the unlock
    // that was not kept.
    const char* why;
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

// What stands at a path: its kind and, for a file or a link, what it holds.
std::string standing(const fs::path& p) {
    // Asked first because the other questions follow links: for a link that points to itself they
    // would throw instead of answering.
    if (fs::is_symlink(p)) return "link to " + fs::read_symlink(p).string();
    if (fs::is_directory(p)) return "folder";
    // Has to come before the read below, since opening a pipe for reading waits until someone
    // opens it for writing.
    if (fs::is_fifo(p)) return "pipe";
    return "file holding " + readAll(p);
}

// Kept outside the function because m_openForRead is a plain function pointer, which can carry no
// value of its own.
int failingOpenErrno = 0;
// Fails the way the system's open does, with -1 as the result and the reason in errno.
int failingOpen(const char*) {
    errno = failingOpenErrno;
    return -1;
}

class UnreadableUnlocks : public WorldMap, public testing::WithParamInterface<UnreadableCase> {
protected:
    // Puts the real open back before the base class cleans up, so no later test opens through the
    // failing one. Notices nobody took are dropped as well.
    void TearDown() override {
        c_MapWindow::m_openForRead = savedOpen_;
        bb_playernotice_Reset();
        WorldMap::TearDown();
    }
    // Initialised when the fixture is constructed, before a test body can put failingOpen in its
    // place.
    int (*savedOpen_)(const char*) = c_MapWindow::m_openForRead;
};

TEST_P(UnreadableUnlocks, AreNeverWrittenOverAndThePlayerIsTold) {
    const UnreadableCase& c = GetParam();
    levels_.table = {{"reef.mc", {"Reef", "", 0.5f, 0, "", true}}};
    c.make(UnlockFile());
    const std::string before = standing(UnlockFile());
    // A map that waits on the pipe is let go, and fails, after a bound.
    std::optional<vt_test::FifoWatch> watch;
    // With an error code the question does not throw for the link that points to itself, which
    // would end the test before the map is even loaded.
    std::error_code notThere;
    if (fs::is_fifo(UnlockFile(), notThere)) watch.emplace(UnlockFile());
    if (c.openFails != 0) {
        failingOpenErrno = c.openFails;
        c_MapWindow::m_openForRead = failingOpen;
    }
    bb_playernotice_Reset();
    vt_test::LogCapture log;
    auto map = LoadMap({"reef.mc"});
    // Taking the notices also empties them, so the second take further down holds just what the
    // unlock added.
    const std::vector<std::string> atLoad = bb_playernotice_Take();
    ASSERT_EQ(atLoad.size(), 1u) << log.Text();
    EXPECT_NE(atLoad[0].find(c.why), std::string::npos) << atLoad[0];

    c_MapWindow::m_UnlockLevel("Reef");
    EXPECT_TRUE(Dot(map, 0, 0)->m_unlocked) << "the dot shows the win for this run";
    // Compares the kind of thing as well as what it holds, so a folder, pipe or link replaced by a
    // regular file would be caught too.
    EXPECT_EQ(standing(UnlockFile()), before);
    const std::vector<std::string> atUnlock = bb_playernotice_Take();
    ASSERT_EQ(atUnlock.size(), 1u) << log.Text();
    EXPECT_NE(atUnlock[0].find("'Reef' was not kept"), std::string::npos) << atUnlock[0];
    EXPECT_NE(atUnlock[0].find(c.why), std::string::npos) << atUnlock[0];
    EXPECT_NE(log.Text().find("ERROR"), std::string::npos);
    if (watch) {
        // Stop reports whether the watch had to let a waiting reader go. The map has to refuse the
        // pipe without waiting on it.
        EXPECT_FALSE(watch->Stop()) << "the map waited for a writer of the pipe";
    }
}

// The first three cases fail by what stands at the path and use the real open. The last two put an
// ordinary file there and fail in the open itself, so they give the same result for root as for
// any other user.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableUnlocks,
    testing::Values(UnreadableCase{"a_folder_in_its_place", [](const fs::path& f) { fs::create_directory(f); }, 0,
                                   "Is a directory"},
                    UnreadableCase{"a_pipe_in_its_place", [](const fs::path& f) { vt_test::MakeFifo(f); }, 0,
                                   "it is not a regular file"},
                    UnreadableCase{"a_link_to_itself", [](const fs::path& f) { fs::create_symlink(f.filename(), f); },
                                   0, "Too many levels of symbolic links"},
                    UnreadableCase{"no_permission", [](const fs::path& f) { std::ofstream(f) << "kelp\n"; }, EACCES,
                                   "Permission denied"},
                    UnreadableCase{"a_failing_disc", [](const fs::path& f) { std::ofstream(f) << "kelp\n"; }, EIO,
                                   "Input/output error"}),
    [](const testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.name); });

// An unlock the game cannot write is told on the screen, naming the level
// whose unlock was lost, each win alike: a second one that fails the same
// way is told too. What the file held stays.
struct UnwrittenCase {
    const char* name;
    // Stops the write of the unlock file at that path.
    void (*block)(const fs::path& file);
};
void PrintTo(const UnwrittenCase& c, std::ostream* os) { *os << c.name; }

// The folder the write of the unlock file at that path makes its temporary
// file as: while it stands there, no write of the file can be made.
fs::path temporaryOf(const fs::path& file) { return file.string() + ".part" + std::to_string(::getpid()); }

class UnwrittenUnlocks : public WorldMap, public testing::WithParamInterface<UnwrittenCase> {
protected:
    // Drops notices left by a failed check, so that they are not counted by a later test.
    void TearDown() override {
        bb_playernotice_Reset();
        WorldMap::TearDown();
    }
};

TEST_P(UnwrittenUnlocks, AreToldOnScreenEachWin) {
    const UnwrittenCase& c = GetParam();
    std::ofstream(UnlockFile(), std::ios::binary) << "kelp race\n";
    // Comes before the file is read for comparison, because the case with the full file replaces
    // its content.
    c.block(UnlockFile());
    const std::string before = readAll(UnlockFile());
    bb_playernotice_Reset();
    vt_test::LogCapture log;
    // No map is loaded here, so the notice comes from the failed write alone and does not depend
    // on a dot being there to unlock.
    c_MapWindow::m_UnlockLevel("Reef");
    c_MapWindow::m_UnlockLevel("Abyss");
    const std::vector<std::string> told = bb_playernotice_Take();
    // Two notices for two wins: the second is not swallowed as a repeat of the first, though both
    // fail for the same reason.
    ASSERT_EQ(told.size(), 2u) << log.Text();
    EXPECT_NE(told[0].find("'Reef' was not kept"), std::string::npos) << told[0];
    EXPECT_NE(told[1].find("'Abyss' was not kept"), std::string::npos) << told[1];
    EXPECT_EQ(log.Count("| Told the player: "), 2) << log.Text();
    EXPECT_EQ(readAll(UnlockFile()), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwrittenUnlocks,
                         testing::Values(UnwrittenCase{"its_temporary_file_cannot_be_made",
                                                       [](const fs::path& f) { fs::create_directory(temporaryOf(f)); }},
                                         UnwrittenCase{"the_file_is_full",
                                                       [](const fs::path& f) {
                                                           std::ofstream out(f, std::ios::binary);
                                                           // Fills the file up to the limit and not past it, so
                                                           // its lines are all valid and the next name is the
                                                           // first one without room.
                                                           for (size_t i = 0; i < c_MapWindow::m_MAX_UNLOCK_LINES; ++i)
                                                               out << "level" << i << "\n";
                                                       }}),
                         [](const testing::TestParamInfo<UnwrittenCase>& info) {
                             return std::string(info.param.name);
                         });

// Wins lost to a save folder that could not be written for a while are kept
// by the next write that works, with what the file held: the map shows
// them, and so does the next start's.
TEST_F(WorldMap, WinsAWriteCouldNotKeepAreKeptByTheNextThatWorks) {
    levels_.table = {{"reef.mc", {"Reef", "", 0.5f, 0, "", true}},
                     {"abyss.mc", {"Abyss", "", 0, 0.5f, "", true}},
                     {"kelp.mc", {"Kelp", "", -0.5f, 0, "", true}},
                     {"vent.mc", {"Vent", "", 0, -0.5f, "", true}}};
    // A name from an earlier run. It has to survive both the failed writes and the one that works.
    std::ofstream(UnlockFile(), std::ios::binary) << "vent\n";
    {
        auto map = LoadMap({"reef.mc", "abyss.mc", "kelp.mc", "vent.mc"});
        // Blocks writing but not reading, so the map loads and unlocks as usual while nothing
        // reaches the disk.
        fs::create_directory(temporaryOf(UnlockFile()));
        bb_playernotice_Reset();
        vt_test::LogCapture log;
        c_MapWindow::m_UnlockLevel("Reef");
        c_MapWindow::m_UnlockLevel("Abyss");
        EXPECT_EQ(bb_playernotice_Take().size(), 2u) << log.Text();
        EXPECT_EQ(readAll(UnlockFile()), "vent\n");
        // With the empty folder gone the next write can make its temporary file.
        fs::remove(temporaryOf(UnlockFile()));
        c_MapWindow::m_UnlockLevel("Kelp");
        EXPECT_TRUE(bb_playernotice_Take().empty()) << log.Text();
    }
    bb_playernotice_Reset();
    // Names already in the file come first, then the wins in the order they were made, with the
    // two held back ahead of the one that brought them along.
    EXPECT_EQ(readAll(UnlockFile()), "vent\nreef\nabyss\nkelp\n");
    // Lets the first map go, so the next one has to learn its unlocks as after a restart.
    c_MapWindow::m_current.reset();
    auto next = LoadMap({"reef.mc", "abyss.mc", "kelp.mc", "vent.mc"});
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Dot(next, 0, i)->m_unlocked) << Dot(next, 0, i)->m_name;
}

// ---------------------------------------------------------------- icons

struct IconCase {
    const char* name;
    // An empty text leaves the dot's own default icon file untouched.
    std::string icon;
    // File expected for the unlocked drawing, followed by the one for the locked drawing. Each can
    // fall back to the compass without the other.
    std::string path;
    std::string lockedPath;
    const char* logged;  // "" for no error line
};
void PrintTo(const IconCase& c, std::ostream* os) { *os << c.name; }

class DotIcons : public WorldMap, public testing::WithParamInterface<IconCase> {
protected:
    void SetUp() override {
        // Runs first, so the base has its globals in place before the drawings are added.
        WorldMap::SetUp();
        // Builds a small SVG with one labelled group per name, the form in which Inkscape stores
        // layers. Each group holds a filled triangle, so each layer has something to draw.
        auto drawing = [](std::vector<const char*> layers) {
            std::string svg =
                "<svg xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"10\" height=\"10\">";
            for (const char* layer : layers) {
                svg += std::string("<g inkscape:label=\"") + layer +
                       "\"><path d=\"M 0,0 L 10,0 L 10,10 Z\" fill=\"#ff0000\"/></g>";
            }
            return svg + "</svg>";
        };
        c_Asset::m_txtMap[kFolder + "test_full.svg"] = drawing({"bottom", "middle", "top"});
        // Has no "top" layer. A drawing needs all three to be used as an icon.
        c_Asset::m_txtMap[kFolder + "test_two_layers.svg"] = drawing({"bottom", "middle"});
    }
    void TearDown() override {
        for (const char* name : {"test_full.svg", "test_two_layers.svg"}) {
            c_Asset::m_txtMap.erase(kFolder + name);
            // The parsed drawing is cached apart from its text under the same key, so erasing the
            // text alone would leave the icon behind for later tests.
            c_Asset::m_svgMap.erase(kFolder + name);
        }
        WorldMap::TearDown();
    }
    const std::string kFolder = c_LevelDot::m_ICON_FOLDER;
};

TEST_P(DotIcons, FallBackToTheCompass) {
    const IconCase& c = GetParam();
    vt_test::LogCapture log;
    auto dot = c_LevelDot::m_new(nullptr);
    dot->m_name = "Dot";
    if (!c.icon.empty()) dot->m_iconFile = c.icon;
    // Loads both sets of layers from m_iconFile, so the icon has to be chosen before this call.
    dot->p_Init();
    ASSERT_EQ(dot->m_iconLayers.size(), 3u);
    ASSERT_EQ(dot->m_lockedIconLayers.size(), 3u);
    EXPECT_EQ(dot->m_iconLayers[0]->m_svgPath, c_LevelDot::m_ICON_FOLDER + c.path);
    EXPECT_EQ(dot->m_lockedIconLayers[0]->m_svgPath, c_LevelDot::m_ICON_FOLDER + c.lockedPath);
    // Checks the sprites too, as a right path alone would not show that the layer was found in the
    // drawing.
    for (const auto& layer : dot->m_iconLayers) EXPECT_TRUE(layer->m_sprite) << layer->m_svgPath;
    for (const auto& layer : dot->m_lockedIconLayers) EXPECT_TRUE(layer->m_sprite) << layer->m_svgPath;
    if (*c.logged) {
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
    } else {
        EXPECT_EQ(log.Text().find("ERROR"), std::string::npos) << log.Text();
    }
}

// A name without an ending gets ".svg", and "_off.svg" for the locked drawing. So "test_full"
// finds its own unlocked drawing, while its missing "test_full_off.svg" sends just the locked set
// to the compass. A name that leads out of the icon folder is refused, and both sets fall back.
INSTANTIATE_TEST_SUITE_P(
    Cases, DotIcons,
    testing::Values(IconCase{"default_compass", "", "map_icon_compass.svg", "map_icon_compass_off.svg", ""},
                    IconCase{"missing_icon", "no_such_icon.svg", "map_icon_compass.svg", "map_icon_compass_off.svg",
                             "no_such_icon.svg' is missing or lacks one of the layers"},
                    IconCase{"icon_lacking_a_layer", "test_two_layers.svg", "map_icon_compass.svg",
                             "map_icon_compass_off.svg", "test_two_layers.svg' is missing or lacks"},
                    IconCase{"icon_leaving_its_folder", "../menus/slider_end.svg", "map_icon_compass.svg",
                             "map_icon_compass_off.svg", "ERROR: refused file name '../menus/slider_end.svg'"},
                    IconCase{"icon_without_its_locked_drawing", "test_full", "test_full.svg",
                             "map_icon_compass_off.svg", "test_full_off.svg' is missing or lacks"}),
    [](const testing::TestParamInfo<IconCase>& info) { return std::string(info.param.name); });

}  // namespace
