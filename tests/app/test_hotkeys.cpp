/*
 * Presses developer keys on a headless application and checks what they leave behind: options,
 * globals, cache maps, log text, the debug text on screen and files below the fixture's root. Most
 * tests use the fixture's press helper, whose second argument holds Ctrl, while the chord tests
 * send key events to the input device and run the commands once per update. Keys that end the
 * program run in a child process, so what they did is judged by the exit code and the files left
 * on disk. Much of the state is static and outlives a test, so some tests clean up by hand at
 * their end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "content/generatormanager.h"
#include "core/printlog.h"
#include "creature/limbtypes.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "levels/mapwindow.h"
#include "pool/creatureserver.h"
#include "scene2d/asset.h"
#include "tests/app/app_fixture.h"
#include "tests/support/chords.h"

namespace {

// Letter keys go by their uppercase ASCII codes, which also index the input device's key arrays.
constexpr int32_t kP = 'P', kQ = 'Q';

using Hotkeys = HeadlessApp;

// The developer chords given through the input device, one update at a time
// as the application runs them.
class HotkeyChords : public HeadlessApp, public testing::WithParamInterface<vt_test::ChordTiming> {
protected:
    // Plays the keys with the timing of the current parameter. The first callback turns each press
    // or release into a host event, the second runs one update and then hands over to afterUpdate,
    // so a test can read and clear what that update's commands set.
    void chord(std::initializer_list<int32_t> keys, const std::function<void()>& afterUpdate) {
        vt_test::PerformChord(
            GetParam(), keys,
            [](int32_t code, bool down) {
                bb_input_device->p_KeyEvent(down ? kHostEventKeyDown : kHostEventKeyUp, code);
            },
            [&] {
                // The commands have to read the keys before p_EndUpdate closes the update's input.
                app->p_UpdateCommands();
                bb_input_device->p_EndUpdate();
                afterUpdate();
            });
    }
};

}  // namespace

TEST_P(HotkeyChords, CtrlPAsksForOneScreenshot) {
    int asked = 0;
    // Adding the flag and clearing it after each update counts the requests: a chord that acted in
    // two updates would give 2, a missed one 0.
    chord({kKeyControl, kP}, [&] {
        asked += app->m_screenshotRequested;
        app->m_screenshotRequested = false;
    });
    EXPECT_EQ(asked, 1);
}

TEST_P(HotkeyChords, CtrlQEnds) {
    // Quitting ends the process, so the chord runs in a child and the test program lives on. A
    // chord that returned without quitting would fail the test, and the empty pattern accepts any
    // error output.
    EXPECT_EXIT(chord({kKeyControl, kQ}, [] {}), testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Timings, HotkeyChords, testing::ValuesIn(vt_test::kChordTimings),
                         vt_test::ChordTimingParamName);

TEST_F(Hotkeys, F1MutesWithoutSaving) {
    press({kKeyF1});
    EXPECT_EQ(c_Options::m_CheckString("volume_music"), "0.0");
    EXPECT_EQ(c_Options::m_CheckString("volume_sound"), "0.0");
    // The mute changes the options in memory; no settings file may appear because of it.
    EXPECT_FALSE(std::filesystem::exists(root / "settings.csv"));
}

TEST_F(Hotkeys, F6TogglesBetweenSixtyAndThirty) {
    // 45 is neither of the two rates the key switches between, so the first press shows where an
    // odd rate goes: 45 to 60, then 30, then 60 again. Setting the option also changes the global
    // at once.
    c_Options::m_Set2("framerate", "45", false);
    ASSERT_EQ(bb_globals_framerate, 45);
    struct Step {
        int32_t want;
        const char* shown;
    } steps[] = {
        {60, "Set framerate from 45 to 60"}, {30, "Set framerate from 60 to 30"}, {60, "Set framerate from 30 to 60"}};
    // The steps build on one another, since the old rate in a message is the one the step before
    // has set.
    for (const Step& s : steps) {
        press({kKeyF6});
        EXPECT_EQ(bb_globals_framerate, s.want);
        EXPECT_EQ(bb_app_UpdateRate(), s.want);
        EXPECT_EQ(debugText(), s.shown);
        EXPECT_NE(takeLog().find(std::string("Show: ") + s.shown), std::string::npos);
    }
    // The window was asked for anew at the stored size, within the desktop.
    ASSERT_TRUE(bb_screen_CurrentWindowMode);
    EXPECT_EQ(bb_screen_CurrentWindowMode->m_width, 1870);
    EXPECT_EQ(bb_screen_CurrentWindowMode->m_height, 980);
}

TEST_F(Hotkeys, F12RecreatesTheWindowFromTheSettings) {
    // In a window 4000 by 3000 is held at 1870 by 980, in fullscreen at 1920 by 1080, and 100 by
    // 100 is raised to 800 by 600. Half resolution gives 1024 by 768 in the fullscreen row but
    // leaves the windowed 1280 by 900 as it is.
    struct Case {
        const char* x;
        const char* y;
        bool fullscreen, half;
        int32_t wantW, wantH;
    } cases[] = {
        {"4000", "3000", false, false, 1870, 980}, {"4000", "3000", true, false, 1920, 1080},
        {"100", "100", false, false, 800, 600},    {"1920", "1080", true, true, 1024, 768},
        {"1280", "900", false, true, 1280, 900},
    };
    for (const Case& c : cases) {
        // Each row writes all four options, so nothing carries over from the row before.
        c_Options::m_Set2("resolution_x", c.x, false);
        c_Options::m_Set2("resolution_y", c.y, false);
        c_Options::m_Set("fullscreen", c.fullscreen, false);
        c_Options::m_Set("half_resolution", c.half, false);
        press({kKeyF12});
        ASSERT_TRUE(bb_screen_CurrentWindowMode);
        EXPECT_EQ(bb_screen_CurrentWindowMode->m_width, c.wantW) << c.x << "x" << c.y;
        EXPECT_EQ(bb_screen_CurrentWindowMode->m_height, c.wantH) << c.x << "x" << c.y;
        EXPECT_EQ(bb_screen_CurrentWindowMode->m_fullscreen, c.fullscreen);
    }
}

TEST_F(Hotkeys, F4ClearsTheCachesAndReloadsTheRegistries) {
    // Entries no reload would bring back are planted in the caches. Null values are enough, as the
    // checks look for the keys.
    c_Asset::m_txtMap["some.txt"] = "text";
    c_Asset::m_svgMap["some.svg"] = nullptr;
    c_Asset::m_sfxMap["some.ogg"] = nullptr;
    c_CreatureServer::m_Initialize();
    c_CreatureServer::m_main->m_getCache["fish"] = bb_New<c_HttpRequest>();
    c_LimbScriptInterface::m_scriptMap = bb_New<std::map<std::string, Ref<c_LimbScriptInterface>>>(
        std::map<std::string, Ref<c_LimbScriptInterface>>{{"x", nullptr}});
    c_BiobitScriptInterface::m_fileHashMap =
        bb_New<std::map<std::string, int32_t>>(std::map<std::string, int32_t>{{"a", 1}});
    // Cleared by hand, so that finding it true afterwards proves the registry was loaded again.
    c_LimbGenerator::m_manager->m_loaded = false;
    takeLog();
    press({kKeyF4});
    EXPECT_NE(takeLog().find("--CLEARING CACHES--"), std::string::npos);
    EXPECT_EQ(c_Asset::m_txtMap.count("some.txt"), 0u);
    // The stale drawing is gone (the limb reload may load the shipped ones again).
    EXPECT_EQ(c_Asset::m_svgMap.count("some.svg"), 0u);
    EXPECT_EQ(c_Asset::m_sfxMap.count("some.ogg"), 1u) << "sounds stay";
    EXPECT_TRUE(c_CreatureServer::m_main->m_getCache.empty());
    EXPECT_EQ(c_LimbScriptInterface::m_scriptMap->count("x"), 0u);
    // The stale entry is gone (the reload fills the map again from the
    // shipped cell scripts).
    EXPECT_EQ(c_BiobitScriptInterface::m_fileHashMap->count("a"), 0u);
    EXPECT_TRUE(c_LimbGenerator::m_manager->m_loaded);
    EXPECT_TRUE(c_BiobitGenerator::m_manager->m_loaded);
    EXPECT_EQ(debugText(), "Cleared asset cache.");
    // The planted sound survives the key press and the map is static, so it is taken out here,
    // before a later test can find it.
    c_Asset::m_sfxMap.clear();
    c_CreatureServer::m_main.reset();
}

TEST_F(Hotkeys, F3TurnsCachingOffAndOn) {
    ASSERT_TRUE(c_Asset::m_cachingEnabled);
    takeLog();
    press({kKeyF3});
    EXPECT_FALSE(c_Asset::m_cachingEnabled);
    EXPECT_EQ(debugText(), "Disabled asset caching.");
    EXPECT_NE(takeLog().find("--DISABLING ASSET CACHING--"), std::string::npos);
    // The second press also puts the static flag back to on for the tests that follow.
    press({kKeyF3});
    EXPECT_TRUE(c_Asset::m_cachingEnabled);
    EXPECT_EQ(debugText(), "Enabled asset caching.");
    EXPECT_NE(takeLog().find("--ENABLING ASSET CACHING--"), std::string::npos);
}

TEST_F(Hotkeys, WithoutALevelTheCommandsStillRun) {
    // With no game window there is nowhere to show a message, so no "Show: " may reach the log,
    // yet caching and framerate still change.
    bb_gamewindows_game.reset();
    takeLog();
    press({kKeyF3});
    EXPECT_FALSE(c_Asset::m_cachingEnabled);
    press({kKeyF3});
    press({kKeyF6});
    EXPECT_EQ(bb_globals_framerate, 30);
    EXPECT_EQ(takeLog().find("Show: "), std::string::npos);
}

TEST_F(Hotkeys, CtrlPAsksForAScreenshot) {
    press({kP});
    EXPECT_FALSE(app->m_screenshotRequested);
    press({kP}, true);
    EXPECT_TRUE(app->m_screenshotRequested);
}

// Every press of P read counts until the picture begins, two read in one
// update as well, and one without Ctrl, which asks for no picture.
TEST_F(Hotkeys, EachPressOfPIsCountedUntilThePictureBegins) {
    press({kP});
    EXPECT_EQ(app->m_screenshotPresses, 1);
    EXPECT_FALSE(app->m_screenshotRequested);
    bb_input_device->p_Reset();
    // Two hits within one update are set directly in the device. With the earlier press the count
    // goes from 1 to 3.
    bb_input_device->m_keyHit[kP] = 2;
    bb_input_device->m_keyDown[kKeyControl] = true;
    app->p_UpdateCommands();
    bb_input_device->p_Reset();
    EXPECT_EQ(app->m_screenshotPresses, 3);
    EXPECT_TRUE(app->m_screenshotRequested);
    // A widget holding the keys takes its P.
    c_Key::m_FocusOn("textbox");
    press({kP}, true);
    c_Key::m_ClearFocus();
    EXPECT_EQ(app->m_screenshotPresses, 3);
}

TEST_F(Hotkeys, NoKeyActsWhileAWidgetHoldsTheFocus) {
    c_Key::m_FocusOn("textbox");
    // Ctrl is held so that P and Q would act too. That the test goes on after this line shows that
    // Ctrl+Q did not quit.
    press({kKeyF1, kKeyF3, kKeyF4, kKeyF6, kKeyF12, kP, kQ}, true);
    EXPECT_EQ(c_Options::m_CheckString("volume_music"), "0.5");
    EXPECT_TRUE(c_Asset::m_cachingEnabled);
    EXPECT_EQ(bb_globals_framerate, 60);
    EXPECT_FALSE(app->m_screenshotRequested);
    EXPECT_EQ(debugText(), "");
    c_Key::m_ClearFocus();
}

TEST_F(Hotkeys, CtrlQSavesTheSettingsKeepsTheLogAndEnds) {
    // The child opens the log and quits; the parent then reads the files it left under the shared
    // root.
    EXPECT_EXIT(
        {
            c_PrintLogger::m_CreatePrintLog(bb_globals_PATH_SAVE + "logs/", false);
            press({kP, kQ}, true);
        },
        testing::ExitedWithCode(0), "");
    std::string settings;
    {
        std::ifstream in(root / "settings.csv");
        settings.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(settings.find("framerate\t60.0\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(root / "logs" / "crashlog.txt"));
    int dated = 0;
    // rfind with position 0 matches at the start of the name alone, so this counts the files
    // beginning with "log_".
    for (auto& e : std::filesystem::directory_iterator(root / "logs"))
        dated += e.path().filename().string().rfind("log_", 0) == 0;
    EXPECT_EQ(dated, 1);
}

// A win whose unlock could not be written (its save folder could not be
// written for a while) waits: the quit writes it.
TEST_F(Hotkeys, CtrlQKeepsTheUnlocksAWinCouldNotWrite) {
    const std::filesystem::path unlocks = root / c_MapWindow::m_UNLOCK_FILE;
    // The blocking folder's name ends in the process id, so it has to be made inside the child,
    // whose id differs from the parent's. Exit code 3 means the unlock file was there before the
    // quit, in which case the test would prove nothing about the quit.
    EXPECT_EXIT(
        {
            // No temporary file of the write can be made while a folder
            // stands in its place.
            const std::filesystem::path blocker = unlocks.string() + ".part" + std::to_string(::getpid());
            std::filesystem::create_directory(blocker);
            c_MapWindow::m_KeepUnlocks({"Reef"});
            if (std::filesystem::exists(unlocks)) std::_Exit(3);
            std::filesystem::remove(blocker);
            press({kQ}, true);
        },
        testing::ExitedWithCode(0), "");
    std::ifstream in(unlocks);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name is stored in lower case, so "Reef" comes back as "reef" with a line end.
    EXPECT_EQ(kept, "reef\n");
}
