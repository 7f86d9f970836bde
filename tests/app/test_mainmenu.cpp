// The main menu with its world map, headless: PLAY opens the map, Escape
// closes a submap before it leaves the map, and the map's dots and Room
// Editor button start a level or the editor through the application.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/mapeditwindow.h"
#include "engine/input.h"
#include "gui/zelguibutton.h"
#include "gui/zelguishape.h"
#include "levels/leveldot.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "screens/gamewindow.h"
#include "screens/mainmenuwindow.h"
#include "tests/app/app_fixture.h"
#include "tests/support/map_standin.h"
#include "tests/support/no_pictures.h"

namespace {

const std::string kIndex = "levels/scripts.txt";
// The script the menu's tutorial button starts, as the text cache keys it.
const std::string kTutorialScript = "levels/tutorials/full/level.mc";
// The world picture's size; on the 1024 by 768 screen its centre is (512, 384)
// and coordinates (0.5, 0.5) stand at (762, 534).
constexpr float kPictureW = 1000, kPictureH = 600;
constexpr float kDotX = 512 + 250, kDotY = 384 + 150;

class MainMenuMap : public HeadlessApp {
protected:
    void SetUp() override {
        HeadlessApp::SetUp();
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_TimeKeeper::m_main->m_tween = 1;
        c_GameMode::m_canvasMaker = headlessCanvas;
        app->m_initialized = true;
        levels_.submapW = kPictureW;
        levels_.submapH = kPictureH;
        levels_.table = {{"open.mc", {"Open", "", 0.5f, 0.5f, "", false, false, false, false, {"inner.mc"}}},
                         {"inner.mc", {"Inner"}},
                         {"fresh.mc", {"Fresh", "", -0.5f, 0.5f, "", false, true}}};
        c_Asset::m_txtMap[kIndex] = "open.mc\nfresh.mc\n";
    }
    void TearDown() override {
        menu_.reset();
        app->m_mainMenu.reset();
        app->m_currentMode.reset();
        bb_mapeditwindows_mapedit.reset();
        c_Asset::m_txtMap.erase(kIndex);
        c_Asset::m_txtMap.erase(kTutorialScript);
        c_GameMode::m_canvasMaker = nullptr;
        c_Cursor::m_main.reset();
        HeadlessApp::TearDown();
    }
    static Ref<c_ZelCanvas> headlessCanvas() {
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        return canvas;
    }
    // The menu loaded (its map's world picture kPictureW by kPictureH) and in
    // its menu state, with its buttons faded in.
    void StartMenu() {
        menu_ = c_MainMenuWindow::m_new();
        menu_->p_InitMain2(headlessCanvas());
        app->m_mainMenu = menu_;
        app->m_currentMode = menu_;
        for (int i = 0; i < 100 && !menu_->m_loaded; ++i) {
            menu_->p_UpdateLoading();
            if (menu_->m_mapWindow && menu_->m_mapWindow->m_loadingStep == 1) {
                vt_test::GivePicture(*menu_->m_mapWindow->m_layers[0], kPictureW, kPictureH);
            }
        }
        ASSERT_TRUE(menu_->m_loaded);
        EXPECT_EQ(c_MapWindow::m_current.lock(), menu_->m_mapWindow);
        menu_->p_SetMode(2);
        for (int i = 0; i < 10; ++i) Update();
    }
    void Update() {
        app->p_ChangeModeIfEnded();
        c_Cursor::m_Update();
        menu_->p_UpdateMain();
        bb_input_device->p_EndUpdate();
    }
    void Click(float x, float y) {
        bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, x, y, 0);
        Update();
        bb_input_device->p_MouseEvent(kHostEventMouseDown, 0, x, y, 0);
        Update();
        bb_input_device->p_MouseEvent(kHostEventMouseUp, 0, x, y, 0);
        Update();
    }
    void Escape() {
        bb_input_device->p_KeyEvent(kHostEventKeyDown, kKeyEscape);
        bb_input_device->p_KeyEvent(kHostEventKeyUp, kKeyEscape);
        Update();
    }
    // The middle of the "play" button, which hangs under the title's logo.
    c_Vector2 PlayButton() const {
        const Ref<c_ZelGuiShape>& play = menu_->m_buttons.at(c_MainMenuWindow::m_PLAY);
        Ref<c_Vector2> at = play->p_GetDrawPos();
        return c_Vector2(at->p_x() + play->m_size->p_x() / 2, at->p_y() + play->m_size->p_y() / 2);
    }

    vt_test::NoPictures pictures_{{c_MapLayer::m_PICTURE_FOLDER + c_MapWindow::m_WORLD_PICTURE,
                                   c_MapLayer::m_PICTURE_FOLDER + vt_test::kStandinSubmapPicture,
                                   c_LevelDot::m_ALERT_IMAGE}};
    vt_test::StandinLevels levels_;
    Ref<c_MainMenuWindow> menu_;
};

}  // namespace

TEST_F(MainMenuMap, PlayOpensTheMapAndEscapeClosesASubmapBeforeLeavingIt) {
    StartMenu();
    const Ref<c_MapWindow> map = menu_->m_mapWindow;
    const c_Vector2 play = PlayButton();
    bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, play.p_x(), play.p_y(), 0);
    Update();
    bb_input_device->p_MouseEvent(kHostEventMouseDown, 0, play.p_x(), play.p_y(), 0);
    Update();
    EXPECT_EQ(menu_->m_menuMode, 3);
    EXPECT_FLOAT_EQ(map->m_layers[0]->p_Scale(), 0.1f) << "the map opens from a tenth of its size";
    bb_input_device->p_MouseEvent(kHostEventMouseUp, 0, play.p_x(), play.p_y(), 0);
    for (int i = 0; i < 40; ++i) Update();
    EXPECT_EQ(map->m_layers[0]->p_Scale(), 1.0f) << "state 3 updates the map";

    Click(kDotX, kDotY);
    ASSERT_EQ(map->m_layers.size(), 2u);
    ASSERT_EQ(map->m_activeLayer, 1);
    Escape();
    EXPECT_EQ(menu_->m_menuMode, 3) << "Escape in a submap only closes it";
    EXPECT_EQ(map->m_activeLayer, 0);
    Escape();
    EXPECT_EQ(menu_->m_menuMode, 3) << "the closing submap still counts as open";
    for (int i = 0; i < 10; ++i) Update();
    ASSERT_EQ(map->m_layers.size(), 1u);
    Escape();
    EXPECT_EQ(menu_->m_menuMode, 2);
    EXPECT_TRUE(menu_->m_active);
}

TEST_F(MainMenuMap, TheMapStartsLevelsAndTheEditorThroughTheApplication) {
    c_Options::m_Set("enable_map_editor", true, false);
    StartMenu();
    const Ref<c_MapWindow> map = menu_->m_mapWindow;
    menu_->p_SetMode(3);
    for (int i = 0; i < 40; ++i) Update();
    const Ref<c_LevelDot> fresh = map->m_layers[0]->m_dots.at(0);
    ASSERT_EQ(fresh->m_name, "Fresh");
    ASSERT_TRUE(fresh->m_highlighted);
    takeLog();
    Click(512 - 250, kDotY);
    EXPECT_NE(takeLog().find("| making new game 'fresh.mc'\n"), std::string::npos);
    EXPECT_EQ(app->m_startedLevels.count("fresh.mc"), 1u);
    EXPECT_EQ(app->m_currentMode, bb_gamewindows_game);
    EXPECT_EQ(menu_->m_menuMode, 6);
    // The game screen loaded: the map waits behind it, and knows the level
    // was played.
    menu_->p_Reset();
    app->m_currentMode = menu_;
    menu_->m_active = true;
    Update();
    EXPECT_FALSE(fresh->m_highlighted);

    Click(100, 16);  // the Room Editor button
    const std::string log = takeLog();
    EXPECT_NE(log.find("|  \n| ------------- PRESSED MAP EDITOR -----------------\n| entering map editor\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(app->m_currentMode, bb_mapeditwindows_mapedit);
    EXPECT_EQ(menu_->m_menuMode, 6);
}

TEST_F(MainMenuMap, AMenuThatGoesTakesItsMapAlong) {
    StartMenu();
    ASSERT_NE(c_MapWindow::m_host, nullptr);
    menu_.reset();
    app->m_mainMenu.reset();
    app->m_currentMode.reset();
    EXPECT_EQ(c_MapWindow::m_host, nullptr);
    EXPECT_TRUE(c_MapWindow::m_current.expired());
}

// "tutorial" starts its level through the application, with the map opening
// behind it. A missing script (here the text cache holds the shipped one
// empty, as a missing file reads) is logged and the game screen still loads.
TEST_F(MainMenuMap, TheTutorialStartsItsLevelAndAMissingScriptIsOnlyLogged) {
    c_Asset::m_txtMap[kTutorialScript] = "";
    StartMenu();
    const Ref<c_ZelGuiShape>& tutorial = menu_->m_buttons.at(c_MainMenuWindow::m_TUTORIAL);
    Ref<c_Vector2> at = tutorial->p_GetDrawPos();
    takeLog();
    Click(at->p_x() + tutorial->m_size->p_x() / 2, at->p_y() + tutorial->m_size->p_y() / 2);
    EXPECT_EQ(menu_->m_menuMode, 6);
    ASSERT_NE(bb_gamewindows_game, nullptr);
    EXPECT_EQ(app->m_currentMode, bb_gamewindows_game);
    Ref<c_GameWindow> game = bb_gamewindows_game;
    for (int i = 0; i < 60 && !game->m_loaded; ++i) game->p_UpdateLoading();
    const std::string log = takeLog();
    EXPECT_NE(log.find("| making new game 'tutorials/full/level.mc'\n"), std::string::npos) << log;
    EXPECT_NE(
        log.find("ERROR: level 'tutorials/full/level.mc' could not be loaded: the level script is missing or empty"),
        std::string::npos)
        << log;
    EXPECT_TRUE(game->m_loaded) << log;
}
