// A headless application object for the shell's tests: a save folder of its
// own, the settings with their defaults, an input device the test presses
// keys on, a 1920 by 1080 desktop and a game screen with a level that can
// show debug text. The log is captured; takeLog() returns what arrived.
// The main menu's pictures count as missing (no GL here).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/applysettings.h"
#include "app/quorvelind.h"
#include "engine/app.h"
#include "engine/input.h"
#include "gui/zelguilabel.h"
#include "levels/level.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamewindow.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "tests/support/menu_pictures.h"
#include "tests/support/no_pictures.h"
#include "tests/support/workshop_pictures.h"

class HeadlessApp : public testing::Test {
protected:
    // Updates enough for a game screen to load: its workshop's body editor
    // fills its palette one limb type per update.
    static constexpr int kGameLoadingUpdates = 200;

    std::filesystem::path root;
    Ref<c_Quorvelind> app;
    std::string log;
    // Main menus made here show their title scene and dialogs without
    // pictures.
    std::unique_ptr<vt_test::NoPictures> menuPictures;
    // So do game screens with their workshop, whose pattern book has no
    // manuals (their previews would need GL).
    std::unique_ptr<vt_test::NoPictures> workshopPictures;

    void SetUp() override {
        menuPictures = std::make_unique<vt_test::NoPictures>(vt_test::MenuPictures());
        workshopPictures = std::make_unique<vt_test::NoPictures>(vt_test::WorkshopPictures());
        root = std::filesystem::temp_directory_path() / ("vt_app_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "logs");
        testing::internal::CaptureStdout();
        bb_globals_PATH_SAVE = root.string() + "/";
        bb_app__desktopMode = c_DisplayMode::m_new(1920, 1080);
        bb_app__devWidth = 1024;
        bb_app__devHeight = 768;
        bb_input_device = bb_New<c_InputDevice>();
        c_Key::m_Make();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        bb_applysettings_Install();
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        app = bb_New<c_Quorvelind>();
        bb_vellamartesk_mainapp = app;
        bb_gamewindows_game = c_GameWindow::m_new();
        bb_gamewindows_game->m_level = c_Level::m_new2();
        bb_gamewindows_game->m_level->m_messageLabel = c_ZelGuiLabel::m_new("", "devarorav", 0, 0, nullptr);
        bb_globals_framerate = 60;
        vt_test::NoManuals();
    }
    void TearDown() override {
        log = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fprintf(stderr, "%s", log.c_str());
        c_Key::m_main.reset();
        bb_input_device.reset();
        bb_gamewindows_game.reset();
        bb_vellamartesk_mainapp.reset();
        c_Options::m_main.reset();
        c_TimeKeeper::m_main.reset();
        bb_app__desktopMode.reset();
        bb_app__devWidth = 0;
        bb_app__devHeight = 0;
        bb_globals_framerate = 60;
        bb_globals_PATH_SAVE.clear();
        std::filesystem::remove_all(root);
        menuPictures.reset();
        workshopPictures.reset();
        c_Asset::m_txtMap.erase(c_InstructionManual::m_FOLDER + "/scripts.txt");
        c_InstructionManual::m_ForgetManualList();
    }
    std::string takeLog() {
        std::string out = testing::internal::GetCapturedStdout();
        testing::internal::CaptureStdout();
        return out;
    }
    // One update's key presses: the keys are hit once, ctrl is held.
    void press(std::initializer_list<int32_t> keys, bool ctrl = false) {
        bb_input_device->p_Reset();
        for (int32_t k : keys) bb_input_device->m_keyHit[k] = 1;
        bb_input_device->m_keyDown[17] = ctrl;
        app->p_UpdateCommands();
        bb_input_device->p_Reset();
    }
    std::string debugText() const { return bb_gamewindows_game->m_level->m_messageLabel->m_text; }
};
