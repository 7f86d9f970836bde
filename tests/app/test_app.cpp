/*
 * Tests the application object without a window: its start-up helpers, the hand-over between
 * modes, resizing, on-screen notices and the staged loading that p_OnUpdate drives. The first
 * tests call static helpers and a bare object. The rest build on two fixtures: AppModes gives the
 * app a main menu on a headless canvas, and AppUpdates adds a stepped clock and emptied caches so
 * that whole updates can run. Control moves between modes through m_currentMode, m_active and the
 * app's mode stack, which the tests read and set directly. Much of the state is static or global
 * (canvas maker, asset maps, the current game), so what one test leaves there can reach the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/linecontroller.h"
#include "app/noticeline.h"
#include "content/generatormanager.h"
#include "content/scripthandler.h"
#include "core/playernotice.h"
#include "core/random.h"
#include "creature/limbtypes.h"
#include "editors/mapeditwindow.h"
#include "engine/audio.h"
#include "geom/timer.h"
#include "gui/zelguislider.h"
#include "levels/leveldot.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "screens/mainmenuwindow.h"
#include "shell/lineset.h"
#include "shell/music.h"
#include "shell/soundgroup.h"
#include "tests/app/app_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/frame_clock.h"
#include "tests/support/no_pictures.h"

namespace {

// A headless application object with a main menu on a canvas without GL
// (whose world map shows no pictures).
class AppModes : public HeadlessApp {
protected:
    // The base set-up comes first because app is used right after it. The menu gets its canvas
    // directly, while modes that the app makes itself have to get theirs through m_canvasMaker.
    void SetUp() override {
        HeadlessApp::SetUp();
        // Put in place before the menu is made and held as a member, so it lasts through the whole
        // test body and goes in TearDown.
        pictures_ = std::make_unique<vt_test::NoPictures>(std::vector<std::string>{
            c_MapLayer::m_PICTURE_FOLDER + c_MapWindow::m_WORLD_PICTURE, c_LevelDot::m_ALERT_IMAGE});
        app->m_lineController = c_LineController::m_new();
        app->m_mainMenu = c_MainMenuWindow::m_new();
        app->m_mainMenu->p_InitMain2(headlessCanvas());
        app->m_currentMode = app->m_mainMenu;
        c_GameMode::m_canvasMaker = headlessCanvas;
    }
    void TearDown() override {
        // The maker is a static pointer that outlives the fixture; left set, it would hand
        // headless canvases to later tests outside this one.
        c_GameMode::m_canvasMaker = nullptr;
        pictures_.reset();
        HeadlessApp::TearDown();
    }
    std::unique_ptr<vt_test::NoPictures> pictures_;
    // Static, so that it converts to the plain function stored in m_canvasMaker. It makes a new
    // canvas at every call, so the menu and the modes under test do not share one.
    static Ref<c_ZelCanvas> headlessCanvas() {
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        return canvas;
    }
    // A game mode marked as loaded by hand: its loading stages are skipped, so tests of mode
    // switching see a finished mode at once. It is not made the current mode; the caller places
    // it.
    Ref<c_GameWindow> readyMode() {
        auto mode = c_GameWindow::m_new();
        mode->p_InitMain2(headlessCanvas());
        mode->m_loaded = true;
        return mode;
    }
};

}  // namespace

// The expected value is hour * minute * second, so any zero part gives seed 0 (14 * 0 * 37), and
// the largest, one second before midnight, is 23 * 59 * 59 = 80063, well within an int32_t.
TEST(AppStart, TheSeedIsTheProductOfTheTimeOfDay) {
    struct Case {
        int32_t h, m, s, want;
    } cases[] = {{14, 0, 37, 0}, {0, 30, 30, 0}, {1, 1, 1, 1}, {23, 59, 59, 80063}, {5, 47, 30, 7050}};
    for (const Case& c : cases)
        EXPECT_EQ(c_Quorvelind::m_SeedOf(c.h, c.m, c.s), c.want) << c.h << ":" << c.m << ":" << c.s;
}

TEST(AppStart, TheBannerSeedsTheGeneratorAndListsTheRun) {
    testing::internal::CaptureStdout();
    c_Quorvelind app;
    app.p_PrintInitialInfo();
    std::string out = testing::internal::GetCapturedStdout();
    // rfind with position 0 can match at the very start and nowhere else, so this checks that the
    // banner opens the output.
    EXPECT_EQ(out.rfind("| VELLAMAR TESK v0.7.16\n| Operating system: ", 0), 0u) << out;
    EXPECT_NE(out.find("| Game directory: "), std::string::npos);
    EXPECT_NE(out.find("| Special build mode? : NORMAL\n"), std::string::npos);
    // The seed line and the generator agree (the second may have turned).
    size_t at = out.find("| rand seed : ");
    ASSERT_NE(at, std::string::npos);
    // The marker "| rand seed : " is 14 characters long, so the number runs from at + 14 up to the
    // line break.
    EXPECT_EQ(std::to_string(bb_random_Seed), out.substr(at + 14, out.find('\n', at) - at - 14));
}

TEST(AppStart, TheDiePicksTheQuote) {
    // Indexed by the face itself, 1 to 6; entry 0 is padding that the loop never reads. Faces 1
    // and 3 share a quote, so that one comes up twice as often on a fair die.
    const char* want[] = {"",
                          "bible_allgotothesame",
                          "bible_youtakeaway",
                          "bible_allgotothesame",
                          "frankenstein_iwillpioneer",
                          "frankenstein_whenceioftenask",
                          "frankenstein_ifeelmyheart"};
    for (int32_t face = 1; face <= 6; ++face) EXPECT_EQ(c_Quorvelind::m_QuoteForFace(face), want[face]) << face;
}

// In a window the limit is the desktop less 50 across and 100 down: 1920x1080 allows 1870x980.
// Fullscreen may use the whole desktop. Sizes below 800x600 are raised to it, but the desktop
// limit wins over that minimum: on an 840 pixel wide desktop the width becomes 840 - 50 = 790, not
// 800.
TEST(AppStart, WindowSizesStayWithinTheDesktop) {
    struct Case {
        float x, y;
        bool fullscreen;
        int32_t deskW, deskH;
        float wantX, wantY;
    } cases[] = {
        {4000, 3000, false, 1920, 1080, 1870, 980},
        {4000, 3000, true, 1920, 1080, 1920, 1080},
        {100, 100, false, 1920, 1080, 800, 600},
        {1024, 768, false, 840, 700, 790, 600},
    };
    for (const Case& c : cases) {
        c_Vector2 size(c.x, c.y);
        c_Quorvelind::m_ClampWindowSize(size, c.fullscreen, c.deskW, c.deskH);
        EXPECT_EQ(size.p_x(), c.wantX) << c.x << "x" << c.y;
        EXPECT_EQ(size.p_y(), c.wantY) << c.x << "x" << c.y;
    }
}

TEST_F(AppModes, AnEndedModeGivesWayToTheStackThenTheMenu) {
    auto a = readyMode(), b = readyMode(), current = readyMode();
    // The back of the vector is the top of the stack: b returns first, then a, and the main menu
    // once the stack is empty.
    app->m_modeStack = {a, b};
    // Waiting modes are inactive, so the checks below can tell that the switch itself sets
    // m_active again on the mode it brings back.
    a->m_active = b->m_active = false;
    app->m_currentMode = current;
    app->p_ChangeModeIfEnded();
    EXPECT_EQ(app->m_currentMode, current) << "an active mode stays";
    current->m_active = false;
    app->p_ChangeModeIfEnded();
    EXPECT_EQ(app->m_currentMode, b);
    EXPECT_TRUE(b->m_active);
    b->m_active = false;
    app->p_ChangeModeIfEnded();
    EXPECT_EQ(app->m_currentMode, a);
    a->m_active = false;
    // Cleared by hand so that the check below proves the fallback reactivates the menu rather than
    // finding it already active.
    app->m_mainMenu->m_active = false;
    app->p_ChangeModeIfEnded();
    EXPECT_EQ(app->m_currentMode, app->m_mainMenu);
    EXPECT_TRUE(app->m_mainMenu->m_active);
    EXPECT_TRUE(app->m_modeStack.empty());
}

TEST_F(AppModes, ResizingStoresTheSizeButAMinimizeChangesNothing) {
    bb_app__devWidth = 1200;
    bb_app__devHeight = 700;
    // Drops whatever set-up logged, since the next check compares the whole log and not a part of
    // it.
    takeLog();
    app->p_OnResize();
    EXPECT_EQ(takeLog(), "| #### resize detected ####\n|      new dimensions : 1200, 700\n");
    EXPECT_EQ(c_Options::m_CheckString("resolution_x"), "1200.0");
    EXPECT_EQ(c_Options::m_CheckString("resolution_y"), "700.0");
    EXPECT_FLOAT_EQ(app->m_mainMenu->m_canvas->m_size->p_x(), 1200);
    EXPECT_FALSE(std::filesystem::exists(root / "settings.csv")) << "stored, not saved";
    // One zero dimension is enough to count as a minimize, even with a height of 10. The stored
    // options and the canvas then keep the last real size, 1200 wide.
    bb_app__devWidth = 0;
    bb_app__devHeight = 10;
    app->p_OnResize();
    EXPECT_EQ(takeLog(),
              "| #### resize detected ####\n|      new dimensions : 0, 10\n|     (I think it was a minimize)\n");
    EXPECT_EQ(c_Options::m_CheckString("resolution_x"), "1200.0");
    EXPECT_FLOAT_EQ(app->m_mainMenu->m_canvas->m_size->p_x(), 1200);
}

// What the player made and the game could not keep is shown on screen, over
// whatever mode runs, one line after another, each for its seconds.
TEST_F(AppModes, LinesOfWhatWasNotKeptShowOneAfterAnother) {
    // Told subjects are remembered globally, so a "settings" notice left by another test would
    // make the first Tell below return false. The reset at the end does the same for later tests.
    bb_playernotice_Reset();
    app->m_noticeLine = c_NoticeLine::m_new();
    const std::string first = "Your settings were not kept.";
    const std::string second = "The unlocked levels were not kept.";
    ASSERT_TRUE(bb_playernotice_Tell("settings", first));
    ASSERT_TRUE(bb_playernotice_Tell("unlocks", second));
    EXPECT_FALSE(bb_playernotice_Tell("settings", "told twice")) << "a subject already told is not told again";
    app->p_OnUpdate();
    Ref<c_NoticeLine> line = app->m_noticeLine;
    EXPECT_EQ(line->p_Shown(), first);
    EXPECT_TRUE(line->m_box->m_shown);
    // The line's own clock from here: not yet gone a second before its time.
    vt_test::SetClock(0, static_cast<float>(c_NoticeLine::m_SHOW_MS - 1000));
    line->p_Update2(nullptr);
    EXPECT_EQ(line->p_Shown(), first);
    // Together with the step before, this makes m_SHOW_MS + 1000 ms, past the first line's time,
    // so the second takes its place.
    vt_test::SetClock(0, 2000.0f);
    line->p_Update2(nullptr);
    EXPECT_EQ(line->p_Shown(), second);
    vt_test::SetClock(0, static_cast<float>(c_NoticeLine::m_SHOW_MS));
    line->p_Update2(nullptr);
    EXPECT_EQ(line->p_Shown(), "");
    EXPECT_FALSE(line->m_box->m_shown);
    vt_test::SetClock(0);
    bb_playernotice_Reset();
}

TEST_F(AppModes, TheMenuWaitsForStartUpBeforeAskingForAKey) {
    Ref<c_MainMenuWindow> menu = app->m_mainMenu;
    // The bound keeps a menu that never finishes loading from hanging the run; the assertion after
    // the loop reports it instead.
    for (int i = 0; i < 100 && !menu->m_loaded; ++i) menu->p_UpdateLoading();
    ASSERT_TRUE(menu->m_loaded);
    menu->p_UpdateMain();
    EXPECT_EQ(menu->m_menuMode, 0);
    EXPECT_EQ(menu->m_statusLabel->m_text, c_MainMenuWindow::m_LOADING);
    // A loaded menu is not enough: it stays in mode 0 with its loading text until the application
    // sets this flag, then moves to mode 1 and asks for a key.
    app->m_initialized = true;
    menu->p_UpdateMain();
    EXPECT_EQ(menu->m_menuMode, 1);
    EXPECT_EQ(menu->m_statusLabel->m_text, c_MainMenuWindow::m_PRESS_ANY_KEY);
    bb_input_device->p_KeyEvent(kHostEventKeyChar, 'a');
    menu->p_UpdateMain();
    EXPECT_EQ(menu->m_menuMode, 2);
}

TEST_F(AppModes, StartingAGameLeavesTheMenuLoadingUntilTheGameIsLoaded) {
    app->p_NewGame("levels/a/level.mc");
    // The same level is started twice on purpose: m_startedLevels is a set, so the path is in it
    // once.
    app->p_NewGame("levels/a/level.mc");
    EXPECT_EQ(app->m_startedLevels, (std::set<std::string>{"levels/a/level.mc"}));
    EXPECT_EQ(app->m_currentMode, bb_gamewindows_game);
    EXPECT_EQ(bb_gamewindows_game->m_levelPath, "levels/a/level.mc");
    EXPECT_FALSE(app->m_mainMenu->m_active);
    EXPECT_EQ(app->m_mainMenu->m_menuMode, 6);
    EXPECT_NE(takeLog().find("making new game 'levels/a/level.mc'"), std::string::npos);
    // The game loads in stages; the menu leaves its loading state in the
    // update that finishes it.
    for (int i = 0; i < kGameLoadingUpdates && !bb_gamewindows_game->m_loaded; ++i)
        bb_gamewindows_game->p_UpdateLoading();
    ASSERT_TRUE(bb_gamewindows_game->m_loaded);
    // Reset goes to mode 3 here because the game has loaded.
    app->m_mainMenu->p_Reset();
    EXPECT_EQ(app->m_mainMenu->m_menuMode, 3);
    EXPECT_FALSE(app->m_mainMenu->m_fadeFromBlack->m_fired);
    app->p_NewMapEditor();
    EXPECT_EQ(app->m_currentMode, bb_mapeditwindows_mapedit);
    EXPECT_FALSE(bb_gamewindows_game->m_active);
    // The editor is held by a global as well as by the app; dropping it here keeps it from lasting
    // into later tests.
    bb_mapeditwindows_mapedit.reset();
}

namespace {

// The whole per-update dispatch on a headless object: services made, a frame
// clock of 16 ms steps, no mixer.
class AppUpdates : public AppModes {
protected:
    void SetUp() override {
        AppModes::SetUp();
        // Installed before the time keeper is initialized, so that its first reading already comes
        // from the fake clock.
        vt_test::FakeClock::Install(1000, 16);
        c_TimeKeeper::m_Init(60);
        c_Cursor::m_Make();
        c_SoundGroup::m_groupList.clear();
        bb_globals_InitSoundGroups();
        // Line sets and assets are cached in statics. Emptying them makes the loading stages do
        // their work in every test instead of finding what an earlier one loaded.
        c_LineSet::m_loadedSetMap.reset();
        c_Asset::m_txtMap.clear();
        c_Asset::m_svgMap.clear();
        c_Asset::m_sfxMap.clear();
        vt_test::NoManuals();
    }
    void TearDown() override {
        vt_test::FakeClock::Uninstall();
        c_Cursor::m_main.reset();
        bb_audio_device.reset();
        c_SoundGroup::m_groupList.clear();
        c_LineSet::m_loadedSetMap.reset();
        c_Asset::m_txtMap.clear();
        c_Asset::m_svgMap.clear();
        c_Asset::m_sfxMap.clear();
        c_MusicManager::m_toPlay.clear();
        // These drawings are static and are filled by start-up stage 2; cleared, they let the
        // checks for that stage prove that it loaded them.
        c_ZelGuiSlider::m_svgConnectorEmpty = c_ZelGuiSlider::m_svgConnectorFilled = c_ZelGuiSlider::m_svgEnd = nullptr;
        AppModes::TearDown();
    }
};

}  // namespace

TEST_F(AppUpdates, StartUpStagesRunOnePerUpdate) {
    // A mixer on OpenAL Soft's null backend, so the quote's recording loads.
    setenv("ALSOFT_DRIVERS", "null", 1);
    // Made after the environment variable is set, because OpenAL Soft reads its driver choice when
    // it starts up.
    bb_audio_device = bb_New<HostAudio>();
    app->p_OnUpdate();  // stage 0
    EXPECT_EQ(app->m_loadingStage, 1);
    EXPECT_NE(takeLog().find(" ------------- INTERVAL : "), std::string::npos);
    app->p_OnUpdate();  // stage 1: music and a quote that waits a second
    EXPECT_EQ(c_MusicManager::m_toPlay, "sfx/Uluru_underwater.ogg");
    ASSERT_EQ(app->m_lineController->m_queue.size(), 1u);
    EXPECT_TRUE(app->m_lineController->m_queue.front()->m_sound);
    EXPECT_FALSE(app->m_lineController->m_startDelay->m_fired);
    // Above 900 rather than exactly 1000, as the updates may already have used some of the second:
    // one 16 ms step leaves 984.
    EXPECT_GT(app->m_lineController->m_startDelay->m_remaining, 900);
    app->p_OnUpdate();  // stage 2: the slider drawings
    EXPECT_TRUE(c_ZelGuiSlider::m_svgConnectorEmpty);
    EXPECT_TRUE(c_ZelGuiSlider::m_svgConnectorFilled);
    EXPECT_TRUE(c_ZelGuiSlider::m_svgEnd);
    EXPECT_FALSE(app->m_mainMenu->m_loaded);
    // Stage 3 repeats the menu's own loading until it is loaded: its stages
    // 0 to 3, the world map's steps (0, 1, one per listed level and three
    // for the world layer, 3, 4) at its stage 4, and its stage 5.
    const int levels = static_cast<int>(bb_scripthandler_GetScriptFileList("levels", ".mc").size());
    int updates = 0;
    while (!app->m_mainMenu->m_loaded && updates < 200) {
        app->p_OnUpdate();
        ++updates;
        // The update that completes the menu also moves the application on to stage 4, so stage 3
        // is expected just while the menu is unfinished.
        if (!app->m_mainMenu->m_loaded) {
            EXPECT_EQ(app->m_loadingStage, 3);
        }
    }
    // This adds up to 12 plus the number of listed levels: 5 levels would take 17 updates. The
    // loop's cap of 200 therefore leaves room for 188 levels.
    EXPECT_EQ(updates, 4 + (2 + levels + 3 + 2) + 1);
    ASSERT_TRUE(app->m_mainMenu->m_mapWindow);
    EXPECT_TRUE(app->m_mainMenu->m_mapWindow->m_loaded);
    EXPECT_EQ(app->m_loadingStage, 4);
    EXPECT_FALSE(app->m_initialized);
    EXPECT_EQ(app->m_mainMenu->m_menuMode, 0) << "no prompt before start-up has finished";
}

TEST_F(AppUpdates, TheRegistryStagesRepeatUntilLoadedThenTheGameIsInitialized) {
    // Jumps straight to the registry stages; the two managers they load are made by hand below,
    // since the earlier stages do not run here.
    app->m_loadingStage = 9;
    c_LimbGenerator::m_manager = c_GeneratorManager::m_new();
    c_BiobitGenerator::m_manager = c_GeneratorManager2::m_new();
    int updates = 0;
    while (!app->m_initialized && updates < 500) {
        app->p_OnUpdate();
        ++updates;
    }
    // Three steps each and one more per listed script (the cell registry
    // also loads the channel and synapse scripts), then stage 11 and 12.
    const int limbs = static_cast<int>(bb_scripthandler_GetScriptFileList("limbs", ".mc").size());
    const int cellsToo = static_cast<int>(bb_scripthandler_GetScriptFileList("channels", ".mc").size() +
                                          bb_scripthandler_GetScriptFileList("cells", ".mc").size() +
                                          bb_scripthandler_GetScriptFileList("synapses", ".mc").size());
    // In all 8 updates plus one per listed script. A new script in an index file raises the
    // expected count by itself, as long as the total stays within the loop's cap of 500.
    EXPECT_EQ(updates, 3 + limbs + 3 + cellsToo + 2);
    EXPECT_NE(
        takeLog().find(
            "| ...\n| ____________________________ game is initialized _________________________________\n| ...\n"),
        std::string::npos);
    app->p_OnUpdate();
    EXPECT_EQ(app->m_loadingStage, 13);
}

TEST_F(AppUpdates, ANewModeLoadsWhileTheMenuRunsInItsPlace) {
    // Both flags are set by hand to skip start-up, so the updates below go to the new game's
    // loading.
    app->m_initialized = true;
    app->m_mainMenu->m_loaded = true;
    app->p_NewGame("levels/b/level.mc");
    EXPECT_EQ(app->m_mainMenu->m_menuMode, 6);
    // The game screen loads in stages while the menu waits in its loading
    // state; the menu resets in the update that finishes it.
    app->p_OnUpdate();
    EXPECT_FALSE(bb_gamewindows_game->m_loaded);
    EXPECT_EQ(app->m_mainMenu->m_menuMode, 6);
    for (int i = 0; i < kGameLoadingUpdates && !bb_gamewindows_game->m_loaded; ++i) app->p_OnUpdate();
    EXPECT_TRUE(bb_gamewindows_game->m_loaded);
    EXPECT_EQ(app->m_mainMenu->m_menuMode, 3);
    EXPECT_EQ(app->m_currentMode, bb_gamewindows_game);
    // The game screen ends: after its fade the menu is current again, and
    // the screen's clean-up let go of the global.
    Ref<c_GameWindow> game = bb_gamewindows_game;
    // Ending is a request: the screen stays current while it fades, so the loop allows up to 40
    // updates for the switch. The local reference keeps the object alive after the global lets go,
    // so that m_active can still be read.
    game->m_endRequested = true;
    for (int i = 0; i < 40 && app->m_currentMode == game; ++i) app->p_OnUpdate();
    EXPECT_EQ(app->m_currentMode, app->m_mainMenu);
    EXPECT_TRUE(app->m_mainMenu->m_active);
    EXPECT_FALSE(game->m_active);
    EXPECT_EQ(bb_gamewindows_game, nullptr);
}
