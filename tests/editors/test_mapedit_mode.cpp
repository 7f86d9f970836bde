// The room editor's mode: its first room, the saved mark, the editor keys,
// the size sliders, undo and redo, the stamps icon and test play.
#include <gtest/gtest.h>

#include "editors/maptool.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguislider.h"
#include "gui/zelguitooltip.h"
#include "mapedit_fixture.h"

using vt_test::MapEditTest;

namespace {

constexpr int32_t kCtrl = kKeyControl;
constexpr int32_t kShift = kKeyShift;

TEST_F(MapEditTest, TheFirstUpdateShowsA24By24RoomWithTheTilesToolAndTheCameraOnItsCentre) {
    open();
    c_Room* room = editor->p_room();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->m_size.p_x(), 24.0f);
    EXPECT_EQ(room->m_size.p_y(), 24.0f);
    EXPECT_EQ(editor->m_toolBar->m_selected, icon(c_MapEditWindow::m_ICON_TILES));
    EXPECT_EQ(editor->m_currentTool, editor->m_tileTool);
    const c_Camera& camera = *editor->m_dish->m_camera;
    // The anchor is half the room's size at 50 per room unit: 24 / 2 * 50 = 600. The 16 by 8 room
    // of the next test follows the same sum with 400 and 200.
    EXPECT_FLOAT_EQ(camera.m_anchor->p_x(), 600.0f);
    EXPECT_FLOAT_EQ(camera.m_anchor->p_y(), 600.0f);
    EXPECT_FLOAT_EQ(camera.m_zoom, c_MapEditWindow::m_ROOM_ZOOM);
    EXPECT_FLOAT_EQ(camera.m_maxZoom, 80.0f);
    EXPECT_FALSE(camera.m_mouseLean);
    // The first room is the first snapshot; nothing to undo yet.
    EXPECT_EQ(editor->m_undo->p_Count(), 1);
    // Undo needs an earlier snapshot to go back to, so a count of 1 means there is nothing to
    // undo, and a first change brings the count to 2.
    EXPECT_FALSE(editor->m_undo->p_UndoAvailable());
    EXPECT_NE(takeLog().find("map editor finished loading"), std::string::npos);
}

TEST_F(MapEditTest, ANewRoomOf16By8PutsTheCameraOn400By200AtZoom30) {
    open();
    const c_Vector2 size(16, 8);
    // Width and height differ, so a camera that mixed up the two axes would fail here, which the
    // square first room could not show.
    editor->p_NewRoomGenerator(&size);
    const c_Camera& camera = *editor->m_dish->m_camera;
    EXPECT_FLOAT_EQ(camera.m_anchor->p_x(), 400.0f);
    EXPECT_FLOAT_EQ(camera.m_anchor->p_y(), 200.0f);
    EXPECT_FLOAT_EQ(camera.m_pan->p_x(), 0.0f);
    EXPECT_FLOAT_EQ(camera.m_zoom, 30.0f);
}

TEST_F(MapEditTest, AChangeAfterASaveEndsTheSavedMarkAndDisablesTestPlay) {
    open();
    Ref<c_VoronoiPolygon> cell = innerCell();
    editor->m_roomModel->p_SetMarker("start", cell->m_site);
    editor->p_SaveToFolder("testroom");
    ASSERT_TRUE(editor->m_saved);
    // The icon's state is refreshed during an update, so the button is looked at after a step and
    // not straight after the save.
    step();
    const Ref<c_ZelGuiElement> test = icon(c_MapEditWindow::m_ICON_TEST);
    EXPECT_TRUE(test->m_button->m_enabled);
    EXPECT_FLOAT_EQ(test->m_color->m_alpha, 1.0f);
    // X flips the walls: a change, which the next update turns into "not saved".
    keys({c_MapEditWindow::m_KEY_X});
    EXPECT_TRUE(editor->m_saved);
    step();
    EXPECT_FALSE(editor->m_saved);
    EXPECT_FALSE(editor->p_CanTestPlay());
    EXPECT_FALSE(test->m_button->m_enabled);
    EXPECT_FLOAT_EQ(test->m_color->m_alpha, 0.5f);
}

TEST_F(MapEditTest, XWithTheWallsIconPressedInTheSameUpdateFlipsTheWallsOnce) {
    open();
    const Ref<c_ZelGuiElement> walls = icon(c_MapEditWindow::m_ICON_ENCLOSED);
    // The mouse is moved and one update run before the button goes down, so the icon is already
    // hovered when the press arrives.
    mouseAtScreen(centreOf(walls));
    step();
    ASSERT_TRUE(editor->m_roomModel->m_enclosed);
    down(kHostKeyLmb);
    keys({c_MapEditWindow::m_KEY_X});
    up(kHostKeyLmb);
    step();
    // Two flips would bring the walls back to closed, so finding them open rules out that the key
    // and the click each flipped them.
    EXPECT_FALSE(editor->m_roomModel->m_enclosed);
    // Border cells follow the walls.
    for (const auto& c : editor->m_roomModel->m_cells)
        if (c->m_border) {
            EXPECT_FALSE(c->m_fill);
        }
    EXPECT_EQ(std::dynamic_pointer_cast<c_ZelGuiGraphic>(walls)->m_imagePath, "gfx/menus/icon_walls_open.png");
    EXPECT_EQ(editor->m_editBar->p_GetToolTipForIcon(walls)->p_GetTitleLabel()->m_text, "Walls OPEN");
    // The first room and one flip make two snapshots.
    EXPECT_EQ(editor->m_undo->p_Count(), 2);
}

class MapEditTallRoom : public MapEditTest {
protected:
    void SetUp() override {
        MapEditTest::SetUp();
        // Set after the base fixture's own setup, which could otherwise replace it, and before the
        // test body calls open(), where the first room is made.
        firstRoom = c_Vector2(24, 32);
    }
};

TEST_F(MapEditTallRoom, Width16OnA24By32RoomMakesA16By32RoomAsOneUndoStep) {
    open();
    // The sliders are kept by position, width first and height second. The room is deliberately
    // not square, so swapping them would show in the values.
    const Ref<c_ZelGuiSlider> width = editor->m_sizeSliders[0];
    const Ref<c_ZelGuiSlider> height = editor->m_sizeSliders[1];
    EXPECT_FLOAT_EQ(width->p_GetValue(), 24.0f);
    EXPECT_FLOAT_EQ(height->p_GetValue(), 32.0f);
    EXPECT_FALSE(width->m_shown);
    // Hovering the width icon shows the slider; the slider keeps itself
    // shown while hovered.
    mouseAtScreen(centreOf(icon(c_MapEditWindow::m_ICON_WIDTH)));
    step();
    EXPECT_TRUE(width->m_shown);
    EXPECT_FALSE(height->m_shown);
    // The second dot stands for 16, as the value after the click shows. The mouse goes from the
    // icon to the dot, and the slider has to stay shown on the way for the click to land.
    mouseAtScreen(centreOf(width->m_dotIcons[1]));
    step();
    ASSERT_TRUE(width->m_shown);
    // Counted right before the click, so neither opening the room nor hovering can account for the
    // one step expected below.
    const int32_t before = editor->m_undo->p_Count();
    click();
    c_Room* room = editor->p_room();
    EXPECT_EQ(room->m_size.p_x(), 16.0f);
    EXPECT_EQ(room->m_size.p_y(), 32.0f);
    EXPECT_FLOAT_EQ(width->p_GetValue(), 16.0f);
    EXPECT_FLOAT_EQ(height->p_GetValue(), 32.0f);
    EXPECT_EQ(editor->m_undo->p_Count(), before + 1);
}

TEST_F(MapEditTest, CtrlZUndoesCtrlShiftZRedoesAndNeverUndoes) {
    open();
    const std::string first = roomJson();
    keys({c_MapEditWindow::m_KEY_X});
    step();
    const std::string second = roomJson();
    ASSERT_NE(first, second);
    // Nothing to redo: Ctrl+Shift+Z does nothing, and never undoes.
    keys({c_MapEditWindow::m_KEY_Z}, {kCtrl, kShift});
    step();
    EXPECT_EQ(roomJson(), second);
    keys({c_MapEditWindow::m_KEY_Z}, {kCtrl});
    step();
    EXPECT_EQ(roomJson(), first);
    EXPECT_TRUE(editor->m_undo->p_RedoAvailable());
    // Back at the first snapshot there is nothing more to undo, so that icon is dimmed to 0.3
    // while redo is at full strength.
    EXPECT_FLOAT_EQ(icon(c_MapEditWindow::m_ICON_UNDO)->m_color->m_alpha, 0.3f);
    EXPECT_FLOAT_EQ(icon(c_MapEditWindow::m_ICON_REDO)->m_color->m_alpha, 1.0f);
    keys({c_MapEditWindow::m_KEY_Z}, {kCtrl, kShift});
    step();
    EXPECT_EQ(roomJson(), second);
    // The rebuilds of undo and redo added no snapshot of their own.
    EXPECT_EQ(editor->m_undo->p_Count(), 2);
}

TEST_F(MapEditTest, TheStampsIconTwiceLeavesNoToolAndNoToolIconSelected) {
    open();
    const Ref<c_ZelGuiElement> stamps = icon(c_MapEditWindow::m_ICON_STAMPS);
    clickWidget(stamps);
    EXPECT_EQ(editor->m_currentTool, editor->m_stampsTool);
    // Stamps is a current tool without a selected icon in the tool bar, so code that needs the
    // active tool has to read m_currentTool and not the bar's selection.
    EXPECT_EQ(editor->m_toolBar->m_selected, nullptr);
    EXPECT_TRUE(editor->m_stampsTool->m_stampPanel->m_shown);
    // The mouse still rests on the stamps icon from the first click, so this one presses the same
    // icon again and switches the tool off.
    click();
    EXPECT_EQ(editor->m_currentTool, nullptr);
    EXPECT_EQ(editor->m_toolBar->m_selected, nullptr);
    EXPECT_FALSE(editor->m_stampsTool->m_stampPanel->m_shown);
}

struct ToolKeyCase {
    const char* name;
    int32_t key;
    // A pointer, because the table is built during static initialisation, when icon names defined
    // in another source file may not be constructed yet. The address is valid by then, and the
    // text is read when the test runs.
    const std::string* icon;
    // A function instead of a tool, since no editor exists when the table is built. Each entry
    // names its own member and returns it as the base type, which is what m_currentTool is
    // compared with.
    Ref<c_MapTool> (*tool)(const c_MapEditWindow&);
};

class MapEditToolKeys : public MapEditTest, public testing::WithParamInterface<ToolKeyCase> {};

TEST_P(MapEditToolKeys, EachKeySelectsItsIconAndMakesItsToolCurrent) {
    open();
    keys({GetParam().key});
    EXPECT_EQ(editor->m_toolBar->m_selected, icon(*GetParam().icon));
    EXPECT_EQ(editor->m_currentTool, GetParam().tool(*editor));
}

const ToolKeyCase kToolKeys[] = {
    {"Q_terrain", 'Q', &c_MapEditWindow::m_ICON_TERRAIN,
     [](const c_MapEditWindow& e) -> Ref<c_MapTool> { return e.m_terrainTool; }},
    {"E_tiles", 'E', &c_MapEditWindow::m_ICON_TILES,
     [](const c_MapEditWindow& e) -> Ref<c_MapTool> { return e.m_tileTool; }},
    {"R_markers", 'R', &c_MapEditWindow::m_ICON_MARKERS,
     [](const c_MapEditWindow& e) -> Ref<c_MapTool> { return e.m_markersTool; }},
    {"F_currents", 'F', &c_MapEditWindow::m_ICON_CURRENTS,
     [](const c_MapEditWindow& e) -> Ref<c_MapTool> { return e.m_currentsTool; }},
    {"C_creatures", 'C', &c_MapEditWindow::m_ICON_CREATURES,
     [](const c_MapEditWindow& e) -> Ref<c_MapTool> { return e.m_creaturesTool; }},
    {"V_objects", 'V', &c_MapEditWindow::m_ICON_OBJECTS,
     [](const c_MapEditWindow& e) -> Ref<c_MapTool> { return e.m_objectsTool; }},
};

void PrintTo(const ToolKeyCase& c, std::ostream* os) { *os << c.name; }

INSTANTIATE_TEST_SUITE_P(Keys, MapEditToolKeys, testing::ValuesIn(kToolKeys),
                         [](const testing::TestParamInfo<ToolKeyCase>& info) { return std::string(info.param.name); });

TEST_F(MapEditTest, EscapeAsksToReturnAndYesEndsTheMode) {
    open();
    keys({kKeyEscape});
    ASSERT_EQ(editor->m_currentModal, editor->m_confirmModal);
    EXPECT_EQ(editor->m_confirmModal->m_questionLabel->m_text, "Return to the main menu?");
    // Answers the question directly instead of clicking. The editor acts on the answer in the
    // following update, where it sets a request to end.
    editor->m_confirmModal->p_Answer(true);
    step();
    EXPECT_TRUE(editor->m_endRequested);
}

TEST_F(MapEditTest, TheTestIconPushesTheEditorAndPlaysTheSavedFoldersLevel) {
    open();
    editor->m_roomModel->p_SetMarker("start", innerCell()->m_site);
    editor->p_SaveToFolder("testroom");
    step();
    ASSERT_TRUE(editor->p_CanTestPlay());
    clickWidget(icon(c_MapEditWindow::m_ICON_HAMBURGER));
    ASSERT_TRUE(editor->m_fileBar->m_shown);
    // Waits until the file bar has faded in before its test icon is clicked.
    steps(kFadeIn);
    clickWidget(icon(c_MapEditWindow::m_ICON_TEST));
    ASSERT_EQ(host->pushed.size(), 1u);
    // The editor itself is pushed before play, so the session with its room is kept. What is
    // started is the level script of the saved folder, not the room in memory, which is why test
    // play depends on the saved mark.
    EXPECT_EQ(host->pushed[0], editor);
    ASSERT_EQ(host->started.size(), 1u);
    EXPECT_EQ(host->started[0], "testroom/level.mc");
    EXPECT_NE(takeLog().find("Testing map : testroom/level.mc"), std::string::npos);
}

TEST_F(MapEditTest, F2LogsTheRoomJson) {
    open();
    takeLog();
    keys({c_MapEditWindow::m_KEY_F2});
    // The whole JSON is searched for as one piece, so the log must hold it unbroken and uncut.
    EXPECT_NE(takeLog().find(roomJson()), std::string::npos);
}

}  // namespace
