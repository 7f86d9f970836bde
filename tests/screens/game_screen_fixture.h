// A game screen without the application: a temporary save folder with the
// settings at their defaults, a keyboard and mouse the test presses, a frame
// clock at 30 updates a second, a canvas without a renderer, a stand-in for
// the application (c_GameModeHost) and a pool client whose requests finish
// when a test says so. Levels are written into the save folder's "levels/".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "content/lightscripts.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "engine/app.h"
#include "engine/input.h"
#include "gui/gamemode.h"
#include "levels/level.h"
#include "levels/leveldot.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/shadereffect.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamestatus.h"
#include "screens/gamewindow.h"
#include "screens/instructionmanual.h"
#include "screens/modeshadermanager.h"
#include "screens/teskwindow.h"
#include "screens/undostack.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "tests/pool/pool_fixture.h"
#include "tests/support/no_pictures.h"
#include "tests/support/save_sandbox.h"
#include "tests/support/workshop_pictures.h"

namespace vt_test {

// What the application would answer; records what it is asked to do.
class StandInHost : public c_GameModeHost {
public:
    bool modeToReturnTo = false;
    int quits = 0;
    int lineFades = 0;

    bool p_HostInitialized() override { return true; }
    Ref<c_GameMode> p_HostCurrentMode() override { return nullptr; }
    void p_HostDrawSubtitles(const Ref<c_DrawLayer>&) override {}
    void p_HostResetLines() override {}
    void p_HostReturnedToMainMenu() override {}
    void p_HostNewGame(const std::string&) override {}
    void p_HostNewMapEditor() override {}
    bool p_HostWasStarted(const std::string&) override { return false; }
    void p_HostForgetStarted() override {}
    bool p_HostHasModeToReturnTo() override { return modeToReturnTo; }
    void p_HostFadeOutLine() override { ++lineFades; }
    void p_HostQuit() override { ++quits; }
};

class GameScreenTest : public testing::Test {
protected:
    static inline StandInHost* host_ = nullptr;

    void SetUp() override {
        testing::internal::CaptureStdout();
        folder = std::make_unique<TempSaveFolder>("screens");
        bb_app__desktopMode = c_DisplayMode::m_new(1920, 1080);
        bb_app__devWidth = 1024;
        bb_app__devHeight = 768;
        bb_input_device = bb_New<c_InputDevice>();
        c_Key::m_Make();
        c_Cursor::m_Make();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_delta = 1000.0f / 30.0f;
        c_TimeKeeper::m_main->m_tween = 1.0f;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        // The pattern book would open with the workshop and take the first
        // Escape; the tests of the book turn the setting on.
        c_Options::m_Set(c_OpenOnStartBox::m_KEY, false, false);
        ForgetScripts();
        host = std::make_unique<StandInHost>();
        host_ = host.get();
        c_GameMode::m_host = [] { return static_cast<c_GameModeHost*>(host_); };
        c_ModeShaderManager::m_effectMaker = [] { return c_BlurShaderEffect::m_new2(); };
        savedServer_ = c_CreatureServer::m_main;
        server = bb_New<FakePoolServer>();
        c_CreatureServer::m_main = server;
        canExit_ = bb_globals_CAN_EXIT_MAP;
        bb_globals_CAN_EXIT_MAP = true;
        // The pattern book's previews are GIFs, which need a GL context.
        NoManuals();
    }
    void TearDown() override {
        // Nothing the screen installed stays for the next test.
        if (game) game->p_CancelLoading();
        game.reset();
        bb_gamewindows_game.reset();
        bb_globals_CAN_EXIT_MAP = canExit_;
        c_CreatureServer::m_main = savedServer_;
        c_ModeShaderManager::m_effectMaker = nullptr;
        c_GameMode::m_host = nullptr;
        host_ = nullptr;
        c_Cursor::m_main.reset();
        c_Key::m_main.reset();
        bb_input_device.reset();
        c_Options::m_main.reset();
        c_TimeKeeper::m_main.reset();
        bb_app__desktopMode.reset();
        bb_app__devWidth = 0;
        bb_app__devHeight = 0;
        c_Asset::m_ClearTXT("");
        c_InstructionManual::m_ForgetManualList();
        ForgetScripts();
        folder.reset();
        const std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fprintf(stderr, "%s", log.c_str());
    }

    std::string takeLog() {
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }
    static Ref<c_ZelCanvas> headlessCanvas() {
        auto canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        return canvas;
    }
    // A level of the save folder: setinfo and initialize as given, a 10 by
    // 6 room with the marker "start" at (175, 125); its event entry
    // appends each event's name and ";" to the level variable "events".
    void writeLevel(const std::string& name, const std::string& setinfo, const std::string& initialize = "") {
        Ref<c_RoomGenerator> model = c_RoomGenerator::m_Create(c_Vector2(10, 6), 2, 2);
        model->p_SetMarker("start", c_Vector2(175, 125));
        WriteFile(*folder / ("levels/" + name + "/room.json"), c_RoomGeneratorJson::m_ToString(*model));
        WriteFile(*folder / ("levels/" + name + "/level.mc"),
                  "var setinfo = func() { var level = registerlevel(); " + setinfo +
                      " };\nvar initialize = func() { var level = registerlevel(); level.events = \"\"; "
                      "level.load_room(\"room\"); level.set_start(\"start\"); " +
                      initialize +
                      " };\nvar update = func() { };\n"
                      "var event = func() { var level = registerlevel(); level.events = level.events + "
                      "level.event_name + \";\"; };\n");
    }
    // The screen made as the application makes it, loaded up to (not
    // including) the stage given, or until it is loaded.
    Ref<c_GameWindow> start(const std::string& name, int32_t untilStage = 1000) {
        game = c_GameWindow::m_new();
        bb_gamewindows_game = game;
        game->p_InitMain2(headlessCanvas());
        game->p_SetLevel(name + "/level.mc");
        for (int i = 0; i < 100 && !game->m_loaded && game->m_loadingStage < untilStage; ++i) game->p_UpdateLoading();
        return game;
    }
    // One update of the screen with the keys given hit in it.
    void update(std::initializer_list<int32_t> keys = {}) {
        bb_input_device->p_Reset();
        for (int32_t k : keys) bb_input_device->m_keyHit[k] = 1;
        game->p_UpdateMain();
        bb_input_device->p_Reset();
    }
    // One update, and when the workshop's autosave is being written, the
    // updates that see the write through: its worker is waited for by its
    // progress before each, and each goes on from where the worker is.
    void updateThrough(std::initializer_list<int32_t> keys = {}) {
        constexpr int kUpdatesAWriteTakes = 100;
        update(keys);
        c_UndoStack* stack = game->m_workshop ? game->m_workshop->m_undoStack.get() : nullptr;
        for (int i = 0; stack && i < kUpdatesAWriteTakes && stack->p_AutosaveRunning(); ++i) {
            stack->p_WaitForAutosaveWorker();
            update();
        }
        ASSERT_FALSE(stack && stack->p_AutosaveRunning())
            << "the autosave's write did not end within " << kUpdatesAWriteTakes << " updates";
    }
    std::filesystem::path autosavePath() const { return *folder / "logs/autosaved_creature.json"; }
    std::string events() const { return game->m_level->m_variables["events"]; }

    std::unique_ptr<TempSaveFolder> folder;
    std::unique_ptr<StandInHost> host;
    Ref<FakePoolServer> server;
    Ref<c_GameWindow> game;
    NoPictures pictures_{{c_LevelDot::m_ALERT_IMAGE}};
    NoPictures workshopPictures_{WorkshopPictures()};

private:
    Ref<c_CreatureServer> savedServer_;
    bool canExit_ = true;
};

}  // namespace vt_test
