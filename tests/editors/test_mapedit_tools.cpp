// The marker, water current, object, stamp and creature tools, driven by the
// mouse and keys as the player uses them, and undo after each tool's edit.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "creature/watercurrent.h"
#include "engine/data.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "gui/zelguitooltip.h"
#include "levels/roomrules.h"
#include "levels/tileset.h"
#include "mapedit_fixture.h"
#include "pool/creatureselectbutton.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "scene2d/asset.h"
#include "tests/levels/tiles/tiles_util.h"

using vt_test::MapEditTest;

namespace {

// Occurrences of the text in the log.
int countOf(const std::string& log, const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
    return n;
}

// ---------------------------------------------------------------- markers

class MapEditMarkers : public MapEditTest {
public:
    // The marker tool with its name box taking typed text.
    void typeIntoBox() {
        chooseTool('R');
        steps(kFadeIn);
        // Chosen by its key, the tool waits for a click on its box.
        ASSERT_FALSE(editor->m_markersTool->p_Typing());
        clickWidget(editor->m_markersTool->m_nameBox);
        ASSERT_TRUE(editor->m_markersTool->p_Typing());
    }
    void backspace() {
        bb_input_device->p_KeyEvent(kHostEventKeyChar, c_ZelGuiTextBox::m_CHAR_BACKSPACE);
        step();
    }
};

TEST_F(MapEditMarkers, ATypedNameIsLowerCaseASecondClickMovesItAndARightClickRemovesIt) {
    open();
    typeIntoBox();
    type("START");
    EXPECT_EQ(editor->m_markersTool->m_nameBox->m_text, "start");
    const Ref<c_VoronoiPolygon> first = innerCell(0.3f, 0.5f), second = innerCell(0.7f, 0.5f);
    clickRoom(first->m_site);
    EXPECT_FALSE(editor->m_markersTool->p_Typing());
    ASSERT_EQ(editor->m_roomModel->m_markers.size(), 1u);
    const Ref<c_RoomMarker> marker = editor->m_roomModel->m_markers.at("start");
    EXPECT_TRUE(marker->m_position.p_Equals9(first->m_site));
    clickRoom(second->m_site);
    ASSERT_EQ(editor->m_roomModel->m_markers.size(), 1u);
    EXPECT_TRUE(editor->m_roomModel->m_markers.at("start")->m_position.p_Equals9(second->m_site));
    clickRoom(second->m_site, kHostKeyRmb);
    EXPECT_TRUE(editor->m_roomModel->m_markers.empty());
    EXPECT_EQ(editor->m_markersTool->m_nameBox->m_text, "");
}

TEST_F(MapEditMarkers, AClickOnAMarkedCellCopiesItsNameInsteadOfPlacing) {
    open();
    const Ref<c_VoronoiPolygon> cell = innerCell();
    editor->m_roomModel->p_SetMarker("exit", cell->m_site);
    typeIntoBox();
    type("start");
    const int32_t steps = editor->m_undo->p_Count();
    clickRoom(cell->m_site);
    EXPECT_EQ(editor->m_markersTool->m_nameBox->m_text, "exit");
    EXPECT_EQ(editor->m_roomModel->m_markers.count("start"), 0u);
    EXPECT_EQ(editor->m_undo->p_Count(), steps);
}

// While the box takes text, the editor's and tools' keys see nothing:
// typing x leaves the walls, the tool letters leave the tool, Space remakes
// no cells and W A S D move no camera.
TEST_F(MapEditMarkers, TheBoxHoldsTheKeyboardSoTypedLettersAreNoCommands) {
    open();
    typeIntoBox();
    const std::string room = roomJson();
    const int32_t steps = editor->m_undo->p_Count();
    const c_Vector2 pan(editor->m_dish->m_camera->m_pan->p_x(), editor->m_dish->m_camera->m_pan->p_y());
    type("startx");
    for (const char* letters : {"qefcv", "wasd"}) type(letters);
    keys({kKeySpace});
    keys({c_MapTool::m_KEY_TAB});
    EXPECT_EQ(editor->m_currentTool, editor->m_markersTool);
    EXPECT_EQ(roomJson(), room);
    EXPECT_EQ(editor->m_undo->p_Count(), steps);
    EXPECT_FLOAT_EQ(editor->m_dish->m_camera->m_pan->p_x(), pan.p_x());
    EXPECT_FLOAT_EQ(editor->m_dish->m_camera->m_pan->p_y(), pan.p_y());
    // The box read its own Tab and let the keyboard go.
    EXPECT_FALSE(editor->m_markersTool->p_Typing());
    EXPECT_NE(c_Key::m_main->m_focus, editor->m_markersTool->m_nameBox->m_focusOwner);
    // Back in the box: it took ten characters ("startxqefc"), five go.
    clickWidget(editor->m_markersTool->m_nameBox);
    EXPECT_EQ(editor->m_markersTool->m_nameBox->m_text, "startxqefc");
    for (int i = 0; i < 5; ++i) backspace();
    EXPECT_EQ(editor->m_markersTool->m_nameBox->m_text, "start");
    clickRoom(innerCell()->m_site);
    EXPECT_EQ(editor->m_roomModel->m_markers.count("start"), 1u);
    EXPECT_TRUE(editor->m_roomModel->m_enclosed);
}

// ---------------------------------------------------------------- currents

class MapEditCurrents : public MapEditTest {
public:
    const c_RoomGenerator& model() const { return *editor->m_roomModel; }
    // A press at one room point, the mouse dragged to another, the release.
    void drag(const c_Vector2& from, const c_Vector2& to) {
        mouseAt(from);
        step();
        down(kHostKeyLmb);
        step();
        mouseAt(to);
        steps(2);
        up(kHostKeyLmb);
        step();
    }
    Ref<c_RoomCurrentPoint> pointWithWidth(const c_Vector2& at, float width) {
        Ref<c_RoomWaterCurrent> current = c_RoomWaterCurrent::m_Create();
        Ref<c_RoomCurrentPoint> point = current->p_AddPoint(at);
        point->m_width = width;
        editor->m_roomModel->m_currents.push_back(current);
        return point;
    }
};

TEST_F(MapEditCurrents, ThreeClicksMakeOneCurrentOfThreePointsAndTheMiddleOneCanGo) {
    open();
    chooseTool('F');
    const c_Vector2 a(400, 600), b(600, 600), c(800, 600);
    const int32_t steps = editor->m_undo->p_Count();
    for (const c_Vector2& at : {a, b, c}) clickRoom(at);
    // Each click, its press and release, is one step of the history.
    EXPECT_EQ(editor->m_undo->p_Count(), steps + 3);
    ASSERT_EQ(model().m_currents.size(), 1u);
    const auto& points = model().m_currents[0]->m_points;
    ASSERT_EQ(points.size(), 3u);
    EXPECT_NEAR(points[1]->m_position.p_x(), 600, 0.5f);
    // A click in place leaves the point a pixel wide, never 0.
    for (const auto& p : points) EXPECT_GE(p->m_width, c_MapToolCurrents::m_MIN_WIDTH);
    ASSERT_NE(editor->p_room(), nullptr);
    EXPECT_EQ(editor->p_room()->m_currents.size(), 1u);
    clickRoom(b, kHostKeyRmb);
    ASSERT_EQ(model().m_currents[0]->m_points.size(), 2u);
    EXPECT_NEAR(model().m_currents[0]->m_points[0]->m_position.p_x(), 400, 0.5f);
    EXPECT_NEAR(model().m_currents[0]->m_points[1]->m_position.p_x(), 800, 0.5f);
}

TEST_F(MapEditCurrents, ANewPointDraggedThirtyPixelsIsThirtyWide) {
    open();
    chooseTool('F');
    drag(c_Vector2(500, 500), c_Vector2(530, 500));
    ASSERT_EQ(model().m_currents.size(), 1u);
    ASSERT_EQ(model().m_currents[0]->m_points.size(), 1u);
    EXPECT_NEAR(model().m_currents[0]->m_points[0]->m_width, 30.0f, 0.5f);
}

struct GrabCase {
    const char* name;
    float width;
    float distance;  // where the press lands, right of the point
    bool resizes;
};

void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.name; }

class MapEditCurrentGrab : public MapEditCurrents, public testing::WithParamInterface<GrabCase> {};

// A press on the band from min(w - 4, 0.85 w) out resizes the point; nearer
// its centre it moves.
TEST_P(MapEditCurrentGrab, ThePressesPlaceOnThePointChoosesResizeOrMove) {
    open();
    chooseTool('F');
    const GrabCase& c = GetParam();
    const c_Vector2 at(600, 600);
    const Ref<c_RoomCurrentPoint> point = pointWithWidth(at, c.width);
    step();
    const int32_t steps = editor->m_undo->p_Count();
    drag(c_Vector2(at.p_x() + c.distance, at.p_y()), c_Vector2(at.p_x() + 40, at.p_y() + 30));
    if (c.resizes) {
        EXPECT_NEAR(point->m_position.p_x(), 600, 1e-3f);
        EXPECT_NEAR(point->m_width, 50.0f, 0.5f);
    } else {
        EXPECT_NEAR(point->m_position.p_x(), 640, 0.5f);
        EXPECT_NEAR(point->m_position.p_y(), 630, 0.5f);
        EXPECT_FLOAT_EQ(point->m_width, c.width);
    }
    // The whole drag is one step of the history.
    EXPECT_EQ(editor->m_undo->p_Count(), steps + 1);
}

INSTANTIATE_TEST_SUITE_P(Grabs, MapEditCurrentGrab,
                         testing::Values(GrabCase{"Width24At20Resizes", 24, 20, true},
                                         GrabCase{"Width24At10Moves", 24, 10, false},
                                         GrabCase{"Width100At86Resizes", 100, 86, true},
                                         GrabCase{"Width100At84Moves", 100, 84, false}),
                         [](const testing::TestParamInfo<GrabCase>& info) { return std::string(info.param.name); });

// A point of a path dragged onto its neighbour stops short of it: every
// section, as the room file writes it in whole pixels, stays at least a
// pixel long, so the current stays in the room and nothing is logged as an
// error, here or where the room is played.
struct OntoNeighbourCase {
    const char* name;
    // The neighbour the middle point is dragged to (0 the first point, 2 the
    // last) and where, right of and below it.
    size_t neighbour;
    c_Vector2 offset;
};
void PrintTo(const OntoNeighbourCase& c, std::ostream* os) { *os << c.name; }

class MapEditCurrentOntoNeighbour : public MapEditCurrents, public testing::WithParamInterface<OntoNeighbourCase> {};

TEST_P(MapEditCurrentOntoNeighbour, StopsShortOfIt) {
    open();
    chooseTool('F');
    const c_Vector2 path[] = {c_Vector2(400.3f, 600.6f), c_Vector2(600, 600), c_Vector2(800.2f, 600.2f)};
    // Each point made by a click held and dragged 24 pixels: 24 wide, so a
    // press on its centre moves it.
    for (const c_Vector2& at : path) drag(at, c_Vector2(at.p_x(), at.p_y() + 24));
    ASSERT_EQ(model().m_currents.size(), 1u);
    ASSERT_EQ(model().m_currents[0]->m_points.size(), 3u);
    takeLog();
    const c_Vector2& to = path[GetParam().neighbour];
    drag(path[1], c_Vector2(to.p_x() + GetParam().offset.p_x(), to.p_y() + GetParam().offset.p_y()));
    const std::string log = takeLog();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    // The sections as the room's file holds them.
    const Ref<c_JsonArray> written = model().m_currents[0]->p_ToJson();
    ASSERT_EQ(written->p_Length(), 9);
    for (int32_t i = 3; i < 9; i += 3) {
        const double dx = written->p_GetFloat(i) - written->p_GetFloat(i - 3);
        const double dy = written->p_GetFloat(i + 1) - written->p_GetFloat(i - 2);
        EXPECT_GE(std::hypot(dx, dy), c_WaterCurrent::m_MIN_LENGTH) << "section " << i / 3;
    }
    ASSERT_EQ(editor->p_room()->m_currents.size(), 1u);
    EXPECT_EQ(editor->p_room()->m_currents[0]->m_sections.size(), 2u) << "the live current keeps its sections";
}

INSTANTIATE_TEST_SUITE_P(
    Drags, MapEditCurrentOntoNeighbour,
    testing::Values(OntoNeighbourCase{"OntoThePointBefore", 0, c_Vector2(0, 0)},
                    OntoNeighbourCase{"OntoThePointAfter", 2, c_Vector2(0, 0)},
                    OntoNeighbourCase{"BesideThePointBeforeInTheSamePixel", 0, c_Vector2(0.5f, 0.3f)}),
    [](const testing::TestParamInfo<OntoNeighbourCase>& info) { return std::string(info.param.name); });

TEST_F(MapEditCurrents, TheResizeBandStartsAtFourPixelsOrFifteenPercentInside) {
    open();
    const c_MapToolCurrents& tool = *editor->m_currentsTool;
    EXPECT_FLOAT_EQ(tool.p_RimStart(24), 20.0f);
    EXPECT_FLOAT_EQ(tool.p_RimStart(100), 85.0f);
    EXPECT_FLOAT_EQ(tool.p_RimStart(20), 16.0f);
}

TEST_F(MapEditCurrents, ResizingToTheCentreLeavesAPixel) {
    open();
    chooseTool('F');
    const Ref<c_RoomCurrentPoint> point = pointWithWidth(c_Vector2(600, 600), 24);
    step();
    drag(c_Vector2(622, 600), c_Vector2(600, 600));
    EXPECT_GE(point->m_width, c_MapToolCurrents::m_MIN_WIDTH);
}

// A press on the rim of a point 24 wide dragged toward its centre narrows
// it to the distance from the centre, never below a pixel.
struct RimDragCase {
    const char* name;
    float releaseAt;  // right of the centre
    float width;
};
void PrintTo(const RimDragCase& c, std::ostream* os) { *os << c.name; }

class MapEditRimDrag : public MapEditCurrents, public testing::WithParamInterface<RimDragCase> {};

TEST_P(MapEditRimDrag, NarrowsThePointToTheMouse) {
    open();
    chooseTool('F');
    const c_Vector2 at(600, 600);
    const Ref<c_RoomCurrentPoint> point = pointWithWidth(at, 24);
    step();
    drag(c_Vector2(at.p_x() + 22, at.p_y()), c_Vector2(at.p_x() + GetParam().releaseAt, at.p_y()));
    EXPECT_NEAR(point->m_width, GetParam().width, 0.5f);
    EXPECT_GE(point->m_width, c_MapToolCurrents::m_MIN_WIDTH);
    EXPECT_NEAR(point->m_position.p_x(), at.p_x(), 1e-3f) << "resized, not moved";
}

INSTANTIATE_TEST_SUITE_P(Drags, MapEditRimDrag,
                         testing::Values(RimDragCase{"HalfWay", 10, 10},
                                         RimDragCase{"ToTheCentre", 0, c_MapToolCurrents::m_MIN_WIDTH}),
                         [](const testing::TestParamInfo<RimDragCase>& info) { return std::string(info.param.name); });

// A point's rim dragged out past the next point of its path: the section
// stays, over the whole width of the wide end and out to the narrow end's
// tip, and nothing is logged as an error.
TEST_F(MapEditCurrents, ARimDraggedPastTheNextPointKeepsTheWholeSection) {
    open();
    chooseTool('F');
    const c_Vector2 first(400, 600), last(700, 600);
    // Each point made by a click held and dragged 24 pixels: 24 wide.
    for (const c_Vector2& at : {first, last}) drag(at, c_Vector2(at.p_x(), at.p_y() + 24));
    ASSERT_EQ(model().m_currents.size(), 1u);
    takeLog();
    const float wide = 420.0f;
    drag(c_Vector2(first.p_x() - 22, first.p_y()), c_Vector2(first.p_x(), first.p_y() - wide));
    ASSERT_NEAR(model().m_currents[0]->m_points[0]->m_width, wide, 0.5f);
    const std::string log = takeLog();
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    ASSERT_EQ(editor->p_room()->m_currents.size(), 1u);
    ASSERT_EQ(editor->p_room()->m_currents[0]->m_sections.size(), 1u);
    // The outline drawn, corner by corner, holds the wide end's sides and
    // back and the narrow end's tip, a pixel inside each.
    const std::vector<float>& outline = editor->p_room()->m_currents[0]->m_sections[0]->m_outline;
    const size_t n = outline.size() / 2;
    ASSERT_GE(n, 3u);
    const auto holds = [&](float x, float y) {
        int32_t side = 0;
        for (size_t i = 0; i < n; ++i) {
            const float ax = outline[2 * i], ay = outline[2 * i + 1];
            const float bx = outline[2 * ((i + 1) % n)], by = outline[2 * ((i + 1) % n) + 1];
            const float cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax);
            const int32_t s = cross > 0 ? 1 : -1;
            if (side == 0) side = s;
            else if (s != side) return false;
        }
        return true;
    };
    for (const c_Vector2& p :
         {c_Vector2(first.p_x(), first.p_y() - wide + 1), c_Vector2(first.p_x(), first.p_y() + wide - 1),
          c_Vector2(first.p_x() - wide + 1, first.p_y()), c_Vector2(last.p_x() + 23, last.p_y())})
        EXPECT_TRUE(holds(p.p_x(), p.p_y())) << "the section leaves out " << p.p_ToString2(true);
}

TEST_F(MapEditCurrents, TheLastPointOfACurrentTakesTheCurrentAlong) {
    open();
    chooseTool('F');
    clickRoom(c_Vector2(500, 500));
    ASSERT_EQ(model().m_currents.size(), 1u);
    clickRoom(c_Vector2(500, 500), kHostKeyRmb);
    EXPECT_TRUE(model().m_currents.empty());
    EXPECT_TRUE(editor->p_room()->m_currents.empty() || editor->p_room()->m_currents[0]->m_dead);
}

// After undo the selected point belongs to no current of the model: the
// next click starts a new current instead of doing nothing.
TEST_F(MapEditCurrents, APointUndoneAwayCountsAsNoSelection) {
    open();
    chooseTool('F');
    clickRoom(c_Vector2(500, 500));
    ASSERT_EQ(model().m_currents.size(), 1u);
    keys({c_MapEditWindow::m_KEY_Z}, {kKeyControl});
    ASSERT_TRUE(model().m_currents.empty());
    clickRoom(c_Vector2(700, 500));
    ASSERT_EQ(model().m_currents.size(), 1u);
    ASSERT_EQ(model().m_currents[0]->m_points.size(), 1u);
    EXPECT_NEAR(model().m_currents[0]->m_points[0]->m_position.p_x(), 700, 0.5f);
}

// ---------------------------------------------------------------- objects

// Two tilesets whose names start with the same letter, one drawing each,
// and a tileset without a batch.
class MapEditObjects : public MapEditTest {
public:
    vt_test::TileFixtures tiles;
    void SetUp() override {
        MapEditTest::SetUp();
        tiles.Index({"rocks.mc", "ruins.mc", "nothing.mc"});
        for (const char* name : {"rocks", "ruins"}) {
            tiles.Put(std::string("tilesets/") + name + ".mc",
                      "var initialize = func() {\n  var t = registertileset();\n  t.newTileBatch('" +
                          std::string(name) + "_stone');\n  t.drawlayer = 'static_front';\n  t.add('sq');\n};\n");
            tiles.Put(std::string("tilesets/") + name + "/sq.svg", vt_test::SquareSvg());
        }
        tiles.Put("tilesets/nothing.mc", "var initialize = func() {\n  var t = registertileset();\n};\n");
    }
    Ref<c_ZelGuiMenubar> bar() const { return editor->m_objectsTool->m_tilesetBar; }
    Ref<c_ZelGuiElement> letter(const std::string& name) const {
        for (const auto& icon : bar()->m_icons)
            if (icon->m_tag == name) return icon;
        return nullptr;
    }
    // The objects tool with the tileset's bar open.
    void openTileset(const std::string& name) {
        chooseTool('V');
        steps(kFadeIn);
        clickWidget(letter(name));
        steps(kFadeIn);
    }
    Ref<c_RoomTile> put(const std::string& batch, const c_Vector2& at) {
        Ref<c_RoomTile> tile = c_RoomTile::m_Create("rocks", batch, at);
        tile->p_BuildTile(editor->m_dish.get());
        editor->m_roomModel->m_tiles.push_back(tile);
        return tile;
    }
};

TEST_F(MapEditObjects, TwoTilesetsWithOneLetterKeepTheirOwnBatches) {
    open();
    ASSERT_NE(letter("rocks"), nullptr);
    ASSERT_NE(letter("ruins"), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<c_ZelGuiLabel>(letter("rocks"))->m_text, "  R");
    EXPECT_EQ(std::dynamic_pointer_cast<c_ZelGuiLabel>(letter("ruins"))->m_text, "  R");
    openTileset("ruins");
    const Ref<c_ZelGuiMenubar> ruins = editor->m_objectsTool->m_batchBars.at("ruins");
    ASSERT_EQ(ruins->m_icons.size(), 1u);
    EXPECT_EQ(ruins->m_icons.front()->m_tag, "ruins_stone");
    // The other bar is filled only when it first shows.
    EXPECT_TRUE(editor->m_objectsTool->m_batchBars.at("rocks")->m_icons.empty());
    clickWidget(ruins->m_icons.front());
    const c_Vector2 at = innerCell()->m_site;
    clickRoom(at);
    ASSERT_EQ(editor->m_roomModel->m_tiles.size(), 1u);
    EXPECT_EQ(editor->m_roomModel->m_tiles[0]->m_tileset, "ruins");
    EXPECT_EQ(editor->m_roomModel->m_tiles[0]->m_batch, "ruins_stone");
    EXPECT_GT(editor->m_roomModel->m_tiles[0]->m_groupId, 0);
}

TEST_F(MapEditObjects, ReopeningTheToolDoesNotLoadTheBarAgain) {
    open();
    takeLog();
    openTileset("rocks");
    chooseTool('Q');
    steps(2);
    chooseTool('V');
    steps(kFadeIn);
    EXPECT_EQ(countOf(takeLog(), "loading tileset menu rocks"), 1);
    EXPECT_EQ(editor->m_objectsTool->m_batchBars.at("rocks")->m_icons.size(), 1u);
}

TEST_F(MapEditObjects, ATilesetWithoutBatchesOffersTheNullIconWhichPlacesNothing) {
    open();
    openTileset("nothing");
    const Ref<c_ZelGuiMenubar> nothing = editor->m_objectsTool->m_batchBars.at("nothing");
    ASSERT_EQ(nothing->m_icons.size(), 1u);
    EXPECT_EQ(nothing->p_GetToolTipForIcon(nothing->m_icons.front())->p_GetTitleLabel()->m_text, "Null");
    clickWidget(nothing->m_icons.front());
    clickRoom(innerCell()->m_site);
    EXPECT_TRUE(editor->m_roomModel->m_tiles.empty());
    EXPECT_EQ(editor->m_objectsTool->m_paintBatch, "");
}

// A batch whose first entry is neither a drawing nor a picture.
TEST_F(MapEditObjects, ABatchWithoutAPictureOffersAnIconThatChoosesNothing) {
    open();
    const Ref<c_Tileset> set = c_Tileset::m_Get("nothing");
    ASSERT_NE(set, nullptr);
    set->m_batches["odd"] = {"tilesets/nothing/odd.gif"};
    openTileset("nothing");
    const Ref<c_ZelGuiMenubar> nothing = editor->m_objectsTool->m_batchBars.at("nothing");
    ASSERT_EQ(nothing->m_icons.size(), 1u);
    EXPECT_EQ(nothing->m_icons.front()->m_tag, "");
    EXPECT_EQ(nothing->p_GetToolTipForIcon(nothing->m_icons.front())->p_GetTitleLabel()->m_text, "Odd");
    clickWidget(nothing->m_icons.front());
    clickRoom(innerCell()->m_site);
    EXPECT_TRUE(editor->m_roomModel->m_tiles.empty());
    EXPECT_EQ(editor->m_objectsTool->m_paintBatch, "");
}

TEST_F(MapEditObjects, ARightClickRemovesTheNearerObjectWithinReachOfItsBox) {
    open();
    const c_Vector2 at = innerCell()->m_site;
    const Ref<c_RoomTile> nearer = put("rocks_stone", c_Vector2(at.p_x() + 8, at.p_y()));
    put("rocks_stone", c_Vector2(at.p_x() - 15, at.p_y()));
    // In its 40 by 40 box, but 25 away by the octagonal distance.
    const Ref<c_RoomTile> corner = put("rocks_stone", c_Vector2(at.p_x() + 18, at.p_y() + 18));
    chooseTool('V');
    clickRoom(at, kHostKeyRmb);
    ASSERT_EQ(editor->m_roomModel->m_tiles.size(), 2u);
    EXPECT_EQ(nearer->m_groupId, 0);
    clickRoom(at, kHostKeyRmb);
    ASSERT_EQ(editor->m_roomModel->m_tiles.size(), 1u);
    EXPECT_EQ(editor->m_roomModel->m_tiles[0], corner);
    clickRoom(at, kHostKeyRmb);
    EXPECT_EQ(editor->m_roomModel->m_tiles.size(), 1u);
    EXPECT_GT(corner->m_groupId, 0);
}

// ---------------------------------------------------------------- stamps

// Two stamps that each set a marker of their own.
class MapEditStamps : public MapEditTest {
public:
    vt_test::TileFixtures fixtures;
    void SetUp() override {
        MapEditTest::SetUp();
        fixtures.Put("stamps/scripts.txt", "marka.mc\nmarkb.mc\n");
        for (const char* name : {"a", "b"})
            fixtures.Put(std::string("stamps/mark") + name + ".mc",
                         "var initialize = func() {\n  var room = registerroom();\n"
                         "  room.nextgroup(\"empty\", \"single\");\n  room.nextrule(1, 1);\n  room.marker(\"" +
                             std::string(name) + "\");\n  room.run_rules();\n};\n");
    }
    const Ref<c_ZelGuiLabel>& entry(size_t i) const { return editor->m_stampsTool->m_stampList->m_entries.at(i); }
    void openPanel() {
        clickWidget(icon(c_MapEditWindow::m_ICON_STAMPS));
        steps(kFadeIn);
    }
};

TEST_F(MapEditStamps, TickTickUntickLeavesTheSecondAfterThreeRestampsAndThreeUndoSteps) {
    open();
    openPanel();
    ASSERT_EQ(editor->m_stampsTool->m_stampList->m_entries.size(), 2u);
    const int32_t steps = editor->m_undo->p_Count();
    takeLog();
    clickWidget(entry(0));
    EXPECT_EQ(editor->m_roomModel->m_stamps, (std::vector<std::string>{"marka"}));
    EXPECT_TRUE(editor->m_stampsTool->m_checkboxes[0]->m_ticked);
    EXPECT_TRUE(editor->p_room()->p_HasMarker("a"));
    clickWidget(editor->m_stampsTool->m_checkboxes[1]);
    EXPECT_EQ(editor->m_roomModel->m_stamps, (std::vector<std::string>{"marka", "markb"}));
    clickWidget(entry(0));
    EXPECT_EQ(editor->m_roomModel->m_stamps, (std::vector<std::string>{"markb"}));
    EXPECT_FALSE(editor->m_stampsTool->m_checkboxes[0]->m_ticked);
    EXPECT_TRUE(editor->m_stampsTool->m_checkboxes[1]->m_ticked);
    EXPECT_FALSE(editor->p_room()->p_HasMarker("a"));
    EXPECT_TRUE(editor->p_room()->p_HasMarker("b"));
    EXPECT_EQ(countOf(takeLog(), "ROOM EDITOR: restamping the room with: "), 3);
    EXPECT_EQ(editor->m_undo->p_Count(), steps + 3);
}

TEST_F(MapEditStamps, AStampTheIndexLacksStaysInTheRoomAndIsLoggedOnce) {
    open();
    editor->m_roomModel->m_stamps = {"gone"};
    takeLog();
    openPanel();
    clickWidget(entry(1));
    EXPECT_EQ(editor->m_roomModel->m_stamps, (std::vector<std::string>{"gone", "markb"}));
    steps(5);
    EXPECT_EQ(countOf(takeLog(), "Stamp 'gone' of this room is not in stamps/scripts.txt"), 1);
}

TEST_F(MapEditStamps, UndoingATickUnticksTheBox) {
    open();
    openPanel();
    clickWidget(entry(1));
    ASSERT_TRUE(editor->m_stampsTool->m_checkboxes[1]->m_ticked);
    keys({c_MapEditWindow::m_KEY_Z}, {kKeyControl});
    step();
    EXPECT_TRUE(editor->m_roomModel->m_stamps.empty());
    EXPECT_FALSE(editor->m_stampsTool->m_checkboxes[1]->m_ticked);
}

// ---------------------------------------------------------------- creatures

// The creature tool offers exactly the creatures a room can name: those of
// the data folder, which placing and the level that loads the room read;
// no saved creature and no pool. A saved creature named like a shipped one
// does not stand in for it.
TEST_F(MapEditTest, TheCreatureToolListsAndReadsOnlyTheDataFoldersCreatures) {
    const std::string shipped = c_Asset::m_txt("creatures/swimmer.json");
    ASSERT_FALSE(shipped.empty());
    vt_test::WriteFile(folder->Root() / "creatures" / "mine.json", shipped);
    vt_test::WriteFile(folder->Root() / "creatures" / "swimmer.json", c_Asset::m_txt("creatures/drifter.json"));
    std::set<std::string> dataCreatures;
    for (const auto& entry :
         std::filesystem::directory_iterator(bb_data_PathToFilePath(bb_data_FixDataPath("creatures/"))))
        if (entry.path().extension() == ".json") dataCreatures.insert(entry.path().stem().string());
    ASSERT_GT(dataCreatures.size(), 1u);

    open();
    chooseTool('C');
    // The button fades in before it takes clicks.
    steps(30);
    c_CreatureSelectButton& button = *editor->m_creaturesTool->m_selectButton;
    clickWidget(bb_Self<c_ZelGuiElement>(&button));
    const Ref<c_FileModal>& dialog = editor->m_fileDialog;
    ASSERT_TRUE(dialog->m_active);
    steps(2);
    std::set<std::string> listed;
    for (const Ref<c_ZelGuiLabel>& row : dialog->m_selector->m_list->m_entries) listed.insert(row->m_tag);
    EXPECT_EQ(listed, dataCreatures);
    for (const std::string& name : listed) EXPECT_FALSE(bb_roomrules_CreatureText(name).empty()) << name;
    EXPECT_FALSE(dialog->m_selector->m_onlineToggle->m_shown) << "no pool";

    button.p_Choose("swimmer", false);
    EXPECT_EQ(button.p_GetCreatureJson(), shipped);
    button.p_Choose("mine", false);
    EXPECT_FALSE(button.p_IsReady());
}

TEST_F(MapEditTest, ACreatureFileThatCannotBeReadPlacesNothingAndSaysSo) {
    open();
    chooseTool('C');
    editor->m_creaturesTool->m_selectButton->m_creatureName = "no_such_creature";
    const std::string room = roomJson();
    takeLog();
    clickRoom(innerCell()->m_site);
    EXPECT_TRUE(editor->m_roomModel->m_creatures.empty());
    EXPECT_EQ(roomJson(), room);
    EXPECT_NE(takeLog().find("ROOM EDITOR: Creature file 'no_such_creature' cannot be read; nothing placed."),
              std::string::npos);
}

TEST_F(MapEditTest, AClickPlacesTheChosenCreatureInTheDishAndARightClickTakesItOut) {
    open();
    chooseTool('C');
    editor->m_creaturesTool->m_selectButton->m_creatureName = "drifter";
    const c_Vector2 at = innerCell()->m_site;
    const size_t before = editor->m_dish->m_creatures.size();
    clickRoom(at);
    ASSERT_EQ(editor->m_roomModel->m_creatures.size(), 1u);
    const Ref<c_RoomCreature> placed = editor->m_roomModel->m_creatures[0];
    EXPECT_EQ(placed->m_name, "drifter");
    EXPECT_FALSE(placed->m_egg);
    EXPECT_GT(placed->m_id, 0);
    EXPECT_EQ(editor->m_dish->m_creatures.size(), before + 1);
    clickRoom(at, kHostKeyRmb);
    EXPECT_TRUE(editor->m_roomModel->m_creatures.empty());
    EXPECT_EQ(placed->m_id, 0);
    editor->m_dish->p_Update();
    EXPECT_EQ(editor->m_dish->m_creatures.size(), before);
}

TEST_F(MapEditTest, ARightClickRemovesTheNearestCreatureWithin25) {
    open();
    const c_Vector2 at = innerCell()->m_site;
    auto& creatures = editor->m_roomModel->m_creatures;
    const Ref<c_RoomCreature> far = c_RoomCreature::m_Create("drifter", false, c_Vector2(at.p_x() + 30, at.p_y()));
    const Ref<c_RoomCreature> mid = c_RoomCreature::m_Create("drifter", false, c_Vector2(at.p_x() - 20, at.p_y()));
    const Ref<c_RoomCreature> near = c_RoomCreature::m_Create("drifter", true, c_Vector2(at.p_x() + 5, at.p_y()));
    creatures = {far, mid, near};
    chooseTool('C');
    clickRoom(at, kHostKeyRmb);
    EXPECT_EQ(creatures, (std::vector<Ref<c_RoomCreature>>{far, mid}));
    clickRoom(at, kHostKeyRmb);
    EXPECT_EQ(creatures, (std::vector<Ref<c_RoomCreature>>{far}));
    clickRoom(at, kHostKeyRmb);
    EXPECT_EQ(creatures, (std::vector<Ref<c_RoomCreature>>{far}));
}

// ---------------------------------------------------------------- undo

// Each tool's edit, made with the tool current after an optional set-up of
// the room (its own undo step); the edit must change the room.
struct UndoCase {
    const char* name;
    int32_t toolKey;  // 0: the stamps icon
    std::function<void(MapEditTest&)> prepare;
    std::function<void(MapEditTest&)> edit;
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class MapEditUndoEach : public MapEditStamps, public testing::WithParamInterface<UndoCase> {
public:
    vt_test::TileFixtures tiles;
    void SetUp() override {
        MapEditStamps::SetUp();
        tiles.Put("tilesets/scripts.txt", "rocks.mc\n");
        tiles.Put("tilesets/rocks.mc",
                  "var initialize = func() {\n  var t = registertileset();\n"
                  "  t.newTileBatch('stone');\n  t.add('sq');\n};\n");
        tiles.Put("tilesets/rocks/sq.svg", vt_test::SquareSvg());
    }
};

TEST_P(MapEditUndoEach, UndoAfterTheEditRestoresThePreviousRoomExactly) {
    open();
    if (GetParam().toolKey) chooseTool(GetParam().toolKey);
    else openPanel();
    steps(kFadeIn);
    if (GetParam().prepare) {
        // Set up between updates, so recorded here as the editor records
        // the change of an update.
        GetParam().prepare(*this);
        editor->m_undo->p_AddStep(c_RoomGeneratorJson::m_ToArray(*editor->m_roomModel), false);
        step();
    }
    const std::string before = roomJson();
    GetParam().edit(*this);
    step();
    ASSERT_NE(roomJson(), before);
    keys({c_MapEditWindow::m_KEY_Z}, {kKeyControl});
    step();
    EXPECT_EQ(roomJson(), before);
}

const UndoCase kUndoCases[] = {
    {"Terrain", 'Q', nullptr, [](MapEditTest& t) { t.clickRoom(t.innerCell()->m_site); }},
    {"Tiles", 'E', nullptr, [](MapEditTest& t) { t.clickRoom(t.innerCell()->m_site); }},
    {"Markers", 'R', nullptr,
     [](MapEditTest& t) {
         t.editor->m_markersTool->m_nameBox->m_text = "start";
         t.clickRoom(t.innerCell()->m_site);
     }},
    {"MarkerRemoved", 'R', [](MapEditTest& t) { t.editor->m_roomModel->p_SetMarker("start", t.innerCell()->m_site); },
     [](MapEditTest& t) { t.clickRoom(t.innerCell()->m_site, kHostKeyRmb); }},
    // A current is written from its second point on.
    {"Currents", 'F', [](MapEditTest& t) { t.clickRoom(c_Vector2(500, 500)); },
     [](MapEditTest& t) { t.clickRoom(c_Vector2(700, 500)); }},
    {"CurrentDragged", 'F',
     [](MapEditTest& t) {
         Ref<c_RoomWaterCurrent> current = c_RoomWaterCurrent::m_Create();
         current->p_AddPoint(c_Vector2(500, 500))->m_width = 24;
         current->p_AddPoint(c_Vector2(700, 500));
         t.editor->m_roomModel->m_currents.push_back(current);
     },
     [](MapEditTest& t) {
         t.mouseAt(c_Vector2(505, 500));
         t.step();
         t.down(kHostKeyLmb);
         t.step();
         t.mouseAt(c_Vector2(560, 540));
         t.steps(2);
         t.up(kHostKeyLmb);
         t.step();
     }},
    {"Creatures", 'C',
     // A record the tool removes: kept without a live creature.
     [](MapEditTest& t) {
         t.editor->m_roomModel->m_creatures.push_back(
             c_RoomCreature::m_Create("drifter", false, t.innerCell()->m_site));
     },
     [](MapEditTest& t) { t.clickRoom(t.innerCell()->m_site, kHostKeyRmb); }},
    {"Objects", 'V', nullptr,
     [](MapEditTest& t) {
         const c_MapToolObjects& tool = *t.editor->m_objectsTool;
         t.clickWidget(tool.m_tilesetBar->m_icons.front());
         t.steps(MapEditTest::kFadeIn);
         t.clickWidget(tool.m_batchBars.at("rocks")->m_icons.front());
         t.clickRoom(t.innerCell()->m_site);
     }},
    {"Stamps", 0, nullptr, [](MapEditTest& t) { t.clickWidget(t.editor->m_stampsTool->m_stampList->m_entries.at(0)); }},
};

INSTANTIATE_TEST_SUITE_P(Tools, MapEditUndoEach, testing::ValuesIn(kUndoCases),
                         [](const testing::TestParamInfo<UndoCase>& info) { return std::string(info.param.name); });

}  // namespace
