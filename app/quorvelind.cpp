#include "app/quorvelind.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/applysettings.h"
#include "app/linecontroller.h"
#include "app/noticeline.h"
#include "content/generatormanager.h"
#include "content/lightscripts.h"
#include "content/neurohosts.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "creature/egg.h"
#include "creature/limbtypes.h"
#include "editors/mapeditwindow.h"
#include "editors/workshopparts.h"
#include "engine/canvas.h"
#include "engine/data.h"
#include "engine/gridfont.h"
#include "engine/host.h"
#include "engine/image2.h"
#include "engine/input.h"
#include "engine/savefolder.h"
#include "engine/screen.h"
#include "engine/texture.h"
#include "geom/timer.h"
#include "geom/vector.h"
#include "gui/modal.h"
#include "gui/zelguibutton.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguislider.h"
#include "levels/level.h"
#include "levels/levelhooks.h"
#include "levels/mapwindow.h"
#include "levels/tileset.h"
#include "pool/creatureserver.h"
#include "pool/httpclient.h"
#include "scene2d/asset.h"
#include "scene2d/bmpfile.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"
#include "screens/gamewindow.h"
#include "screens/mainmenuwindow.h"
#include "shell/backers.h"
#include "shell/globals.h"
#include "shell/lineset.h"
#include "shell/music.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

Ref<c_Quorvelind> bb_vellamartesk_mainapp;

namespace {

// The game modes reach the application through c_GameModeHost; whoever
// holds bb_vellamartesk_mainapp (the game, or a test) answers them.
const bool hostInstalled = (
    c_GameMode::m_host = [] { return static_cast<c_GameModeHost*>(bb_vellamartesk_mainapp.get()); }, true);

}  // namespace

namespace {

std::string gameDirectory() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path real = fs::canonical("data/", ec);
    if (ec) real = fs::canonical(fs::path(bb_data_AppFolder()) / "data", ec);
    if (ec) return bb_data_AppFolder() + "data/";
    return real.string();
}

}  // namespace

Ref<c_Quorvelind> c_Quorvelind::m_new() {
    auto app = bb_New<c_Quorvelind>();
    app->c_App::m_new();
    return app;
}

void c_Quorvelind::p_OnCreate() {
    bb_vellamartesk_mainapp = bb_Self(this);
    bb_globals_InitializeSavePath();
    // One game per save folder, settled before anything in it is read or
    // written: a second copy started on a folder another running game
    // holds would rotate that game's log, read and save its settings and
    // empty its autosave. It only says so and ends.
    const c_SaveFolderHoldResult hold = bb_globals_HoldSaveFolder();
    if (hold.m_state == c_SaveFolderHold::m_HELD_ELSEWHERE) {
        p_StartHeldElsewhere();
        return;
    }
    c_PrintLogger::m_CreatePrintLog(bb_globals_PATH_SAVE + "logs/", false);
    if (hold.m_state == c_SaveFolderHold::m_NO_HOLD)
        bb_printlog_PrintLog("no hold on the save folder could be taken (" + hold.m_why +
                             "): a second copy of the game started on it would not be stopped");
    // Half-written files a game that crashed or was killed left behind.
    bb_wholefile_RemoveLeftTemporaries(bb_globals_PATH_SAVE);
    p_PrintInitialInfo();
    bb_app_SetUpdateRate(bb_globals_framerate);
    c_TimeKeeper::m_Init(bb_globals_framerate);
    c_Asset::m_Initialize();
    c_ZelLight::m_Initialize("gfx/unsheeted/light/");
    // Lights made from here on run their scripts through the light host,
    // neurons get their kinds from the cell, channel and synapse hosts.
    c_LightScriptInterface::m_InitGlobals();
    bb_neurohosts_Install();
    // Creature code lays eggs and places tiles through hooks the egg and
    // tile code install; installed here as well so the game never depends
    // on which static initialisers the linker kept.
    c_EggHooks::m_InstallEggMaker();
    c_Tileset::m_InstallPlacer();
    // The workshop of every game screen gets its editors from here.
    c_EditorParts::m_Install();
    c_ZelCanvas::m_fontPath = "gfx/fonts/";
    for (const char* font : {"devarorav", "devarorav_bold", "devarorav_small", "devaroravPcs"}) {
        c_ZelCanvas::m_LoadGlyphFont(font);
    }
    bb_globals_InitSoundGroups();
    c_CreatureServer::m_Initialize();
    c_CreatureEntryHelper::m_Initialize();
    c_Cursor::m_Make();
    c_Key::m_Make();
    bb_applysettings_Install();
    c_Options::m_Init();
    c_Options::m_ResetToDefault();
    c_Options::m_LoadFromFile();
    c_Options::m_UpdateAllGameVMValues();
    c_Rotator::m_InitRotators();
    m_lineController = c_LineController::m_new();
    m_noticeLine = c_NoticeLine::m_new();
    // Levels queue, interrupt and wait for voice lines through it.
    c_LevelHooks::m_lines = m_lineController;
    c_Level::m_InstallMapMaker();
    c_ZelGuiMenubar::m_LAYER_TOOLTIP = "tooltips";
    m_mainMenu = c_MainMenuWindow::m_new();
    m_mainMenu->p_InitMain();
    m_currentMode = m_mainMenu;
}

std::vector<std::string> c_Quorvelind::m_HeldElsewhereLines(const std::string& folder) {
    return {"Vellamar Tesk is already running with this save folder:", folder,
            "Only one game at a time can use a save folder, so this one does not start.",
            "Press any key or close this window."};
}

void c_Quorvelind::p_StartHeldElsewhere() {
    m_heldElsewhere = true;
    // Standard error, for a start from a terminal or without a window to
    // read; the same lines show in the window until the player answers.
    std::string text;
    for (const std::string& line : m_HeldElsewhereLines(bb_globals_PATH_SAVE)) text += line + "\n";
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    bb_app_SetUpdateRate(bb_globals_framerate);
}

void c_Quorvelind::p_UpdateHeldElsewhere() {
    if (bb_input_device && bb_input_device->m_keyHitCount > 0) bb_app_EndApp();
}

void c_Quorvelind::p_DrawHeldElsewhere() {
    Ref<c_Canvas> canvas = c_Canvas::m_new(nullptr);
    canvas->p_Clear2(0.02f, 0.05f, 0.08f, 1);
    const std::vector<std::string> lines = m_HeldElsewhereLines(bb_globals_PATH_SAVE);
    const float lineHeight = canvas->p_Font() ? canvas->p_Font()->p_TextHeight("X") * 1.6f : 28;
    const float x = static_cast<float>(bb_app_DeviceWidth()) / 2;
    float y = (static_cast<float>(bb_app_DeviceHeight()) - lineHeight * static_cast<float>(lines.size())) / 2;
    for (const std::string& line : lines) {
        canvas->p_DrawText(line, x, y, 0.5f, 0);
        y += lineHeight;
    }
    canvas->p_Flush();
}

int32_t c_Quorvelind::m_SeedOf(int32_t hour, int32_t minute, int32_t second) {
    return static_cast<int32_t>(static_cast<uint32_t>(hour) * static_cast<uint32_t>(minute) *
                                static_cast<uint32_t>(second));
}

void c_Quorvelind::p_PrintInitialInfo() {
    std::vector<int32_t> date = bb_app_GetDate2();
    date.resize(7, 0);
    const int32_t seed = m_SeedOf(date[3], date[4], date[5]);
    bb_printlog_PrintLog("VELLAMAR TESK v0.7.16");
    bb_printlog_PrintLog("Operating system: Linux (linux)");
    bb_printlog_PrintLog("Game directory: " + gameDirectory());
    bb_printlog_PrintLog(bb_text_FromInt(date[0]) + " " + bb_text_FromInt(date[1]) + " " + bb_text_FromInt(date[2]));
    bb_printlog_PrintLog(bb_text_FromInt(date[3]) + ":" + bb_text_FromInt(date[4]));
    bb_printlog_PrintLog("rand seed : " + bb_text_FromInt(seed));
    bb_printlog_PrintLog("Special build mode? : NORMAL");
    bb_random_Seed = seed;
}

std::string c_Quorvelind::m_QuoteForFace(int32_t face) {
    switch (face) {
    case 2: return "bible_youtakeaway";
    case 4: return "frankenstein_iwillpioneer";
    case 5: return "frankenstein_whenceioftenask";
    case 6: return "frankenstein_ifeelmyheart";
    default: return "bible_allgotothesame";
    }
}

void c_Quorvelind::p_UpdateLoading() {
    const int32_t stage = m_loadingStage++;
    switch (stage) {
    case 0: c_TimeKeeper::m_Measure(true); break;
    case 1: {
        c_MusicManager::m_Play(m_introMusic);
        c_LineSet::m_Load("passage");
        const int32_t face = static_cast<int32_t>(bb_random_Rnd2(1, 7));
        Ref<c_Line> line = c_LineSet::m_GetLine(m_QuoteForFace(face), "passage");
        if (line) {
            line->p_Buffer();
            m_lineController->p_QueueLine(line, false);
            m_lineController->m_startDelay->m_duration = 1000;
            m_lineController->m_startDelay->m_remaining = 1000;
            m_lineController->m_startDelay->m_fired = false;
        }
        break;
    }
    case 2:
        c_ZelGuiSlider::m_svgConnectorEmpty = c_Asset::m_svg("gfx/menus/slider_empty.svg", 0.5f, 0.5f);
        c_ZelGuiSlider::m_svgConnectorFilled = c_Asset::m_svg("gfx/menus/slider_fill.svg", 0.5f, 0.5f);
        c_ZelGuiSlider::m_svgEnd = c_Asset::m_svg("gfx/menus/slider_end.svg", 0.5f, 0.5f);
        break;
    case 3:
        m_mainMenu->p_UpdateLoading();
        if (!m_mainMenu->m_loaded) --m_loadingStage;
        break;
    case 4: c_Asset::m_LoadMungedText("mungedText", "mungedTextMap", 3); break;
    case 5: c_Asset::m_LoadMungedText("mungedSVG", "mungedSVGMap", 2); break;
    case 6:
        c_Asset::m_LoadMungedGraphics("mungedPNG", "mungedPNGMap");
        c_TimeKeeper::m_Measure(true);
        break;
    case 7:
        c_ZelGuiButton::m_SFXGROUP = "buttons";
        c_ZelGuiButton::m_sfx_mouseover_global = c_Asset::m_sfx("sfx/ui/click_hover.ogg");
        c_ZelGuiButton::m_sfx_pressed_global = c_Asset::m_sfx("sfx/ui/click_select.ogg");
        c_TimeKeeper::m_Measure(true);
        break;
    case 8: c_BackerData::m_Load(); break;
    case 9:
        c_LimbGenerator::m_manager->p_UpdateLoading2("limbs");
        if (c_LimbGenerator::m_manager->m_loaded) {
            c_TimeKeeper::m_Measure(true);
        } else {
            --m_loadingStage;
        }
        break;
    case 10:
        c_BiobitGenerator::m_manager->p_UpdateLoading2("cells");
        if (c_BiobitGenerator::m_manager->m_loaded) {
            c_TimeKeeper::m_Measure(true);
        } else {
            --m_loadingStage;
        }
        break;
    case 11: break;
    case 12:
        m_initialized = true;
        bb_printlog_PrintLog("...");
        bb_printlog_PrintLog("____________________________ game is initialized _________________________________");
        bb_printlog_PrintLog("...");
        break;
    default:
        // Stays past the last stage, so the counter never wraps.
        m_loadingStage = 13;
        break;
    }
}

void c_Quorvelind::p_ChangeModeIfEnded() {
    if (m_currentMode && m_currentMode->m_active) return;
    // A mode dropped while it loads never ran its clean-up.
    if (m_currentMode && !m_currentMode->m_loaded) m_currentMode->p_CancelLoading();
    m_currentMode = nullptr;
    if (!m_modeStack.empty()) {
        m_currentMode = m_modeStack.back();
        m_modeStack.pop_back();
        m_currentMode->m_active = true;
    } else {
        m_currentMode = m_mainMenu;
        if (m_mainMenu) m_mainMenu->m_active = true;
    }
}

void c_Quorvelind::p_OnUpdate() {
    if (m_heldElsewhere) {
        p_UpdateHeldElsewhere();
        return;
    }
    c_TimeKeeper::m_Update();
    c_TimeKeeper::m_main->m_profiling = c_Key::m_Down(kKeyPeriod, "") != 0;
    c_TimeKeeper::m_Checkin("_upda");
    c_Cursor::m_Update();
    c_Rotator::m_Update();
    c_SoundGroup::m_Update();
    c_MusicManager::m_Update();
    // Finished pool requests are delivered first, so the name fetcher sees
    // an answer in the update it arrived.
    bb_httpclient_UpdateAsyncEvents();
    c_CreatureEntryHelper::m_Update();
    p_ChangeModeIfEnded();
    if (m_initialized) {
        if (m_currentMode->m_loaded) {
            m_currentMode->p_UpdateMain();
            p_UpdateCommands();
        } else {
            m_currentMode->p_UpdateLoading();
            if (m_currentMode->m_loaded) m_mainMenu->p_Reset();
            m_mainMenu->p_UpdateMain();
            p_CountScreenshotPresses();
        }
    } else {
        m_mainMenu->p_UpdateMain();
        p_UpdateLoading();
        p_CountScreenshotPresses();
    }
    p_AnswerQuitQuestion();
    m_lineController->p_Update2(m_currentMode ? m_currentMode->m_canvas : nullptr);
    if (m_noticeLine) m_noticeLine->p_Update2(m_currentMode ? m_currentMode->m_canvas : nullptr);
    c_TimeKeeper::m_Checkout("_upda");
}

void c_Quorvelind::p_OnRender() {
    if (m_heldElsewhere) {
        p_DrawHeldElsewhere();
        return;
    }
    c_TimeKeeper::m_Checkin("_rend");
    p_StartScreenshot();
    Ref<c_GameMode> mode =
        m_currentMode && m_currentMode->m_loaded && m_currentMode->m_active ? m_currentMode : m_mainMenu;
    if (mode) mode->p_DrawMain();
    p_EndScreenshot();
    c_TimeKeeper::m_main->m_rendered = true;
    c_TimeKeeper::m_Checkout("_rend");
}

void c_Quorvelind::p_OnResize() {
    if (m_heldElsewhere) return;
    const int32_t w = bb_app_DeviceWidth(), h = bb_app_DeviceHeight();
    bb_printlog_PrintLog("#### resize detected ####");
    bb_printlog_PrintLog("     new dimensions : " + bb_text_FromInt(w) + ", " + bb_text_FromInt(h));
    if (w < 11 || h < 11) {
        bb_printlog_PrintLog("    (I think it was a minimize)");
        return;
    }
    p_SetGameCanvasSize(c_Vector2(static_cast<float>(w), static_cast<float>(h)));
    c_Options::m_Set4("resolution_x", w, false);
    c_Options::m_Set4("resolution_y", h, false);
}

void c_Quorvelind::p_SetGameCanvasSize(const c_Vector2& size) {
    if (m_currentMode) m_currentMode->p_ResizeCanvas(size);
    if (m_mainMenu && m_mainMenu->m_canvas) {
        m_mainMenu->m_canvas->p_SetSize(static_cast<int32_t>(size.p_x()), static_cast<int32_t>(size.p_y()));
    }
}

void c_Quorvelind::m_ClampWindowSize(c_Vector2& size, bool fullscreen, int32_t desktopW, int32_t desktopH) {
    float x = std::max(size.p_x(), 800.0f), y = std::max(size.p_y(), 600.0f);
    float limitX = static_cast<float>(desktopW), limitY = static_cast<float>(desktopH);
    if (!fullscreen) {
        limitX -= 50;
        limitY -= 100;
    }
    size.p_Set11(std::min(x, limitX), std::min(y, limitY));
}

void c_Quorvelind::p_ResizeScreen(c_Vector2& size, bool fullscreen, int32_t antialias) {
    Ref<c_DisplayMode> desk = bb_app_DesktopMode();
    const int32_t dw = desk ? desk->p_Width() : bb_app_DeviceWidth();
    const int32_t dh = desk ? desk->p_Height() : bb_app_DeviceHeight();
    m_ClampWindowSize(size, fullscreen, dw, dh);
    auto mode = c_DesktopScreenMode::m_new2(static_cast<int32_t>(size.p_x()), static_cast<int32_t>(size.p_y()),
                                            fullscreen, antialias, bb_globals_framerate, false, nullptr, {});
    bb_screen_InitWindow(mode, true, false);
    p_SetGameCanvasSize(size);
}

void c_Quorvelind::p_NewGame(const std::string& level) {
    bb_printlog_PrintLog("making new game '" + level + "'");
    m_startedLevels.insert(level);
    m_mainMenu->p_SetMode(6);
    if (m_currentMode) m_currentMode->m_active = false;
    bb_gamewindows_game = c_GameWindow::m_new();
    bb_gamewindows_game->p_InitMain();
    bb_gamewindows_game->p_SetLevel(level);
    m_currentMode = bb_gamewindows_game;
}

void c_Quorvelind::p_NewMapEditor() {
    bb_printlog_PrintLog("entering map editor");
    m_mainMenu->p_SetMode(6);
    if (m_currentMode) m_currentMode->m_active = false;
    bb_mapeditwindows_mapedit = c_MapEditWindow::m_new();
    bb_mapeditwindows_mapedit->p_InitMain();
    m_currentMode = bb_mapeditwindows_mapedit;
}

namespace {

// What could not be kept, one after another ("the autosave of your creature
// and the unsaved room").
void addLost(std::string& lost, const std::string& what) {
    if (what.empty()) return;
    lost += (lost.empty() ? "" : " and ") + what;
}

}  // namespace

std::string c_Quorvelind::m_QuitQuestion(const std::string& lost) {
    std::string sentence = lost;
    if (!sentence.empty()) sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence + " could not be kept. Quit anyway?";
}

void c_Quorvelind::p_Quit(bool ask) {
    // Every way out comes here (Ctrl+Q, the window's close, the menu's exit,
    // a yes to leaving where no map is left to, an end signal): the modes
    // keep what the player did first, the current one and those waiting to
    // be returned to. While it runs, a polite end signal (a log-out) ends
    // the process at once rather than asking for a quit that already runs.
    const HostQuitting quitting;
    std::string lost;
    if (m_currentMode) addLost(lost, m_currentMode->p_BeforeQuit());
    for (const Ref<c_GameMode>& mode : m_modeStack)
        if (mode) addLost(lost, mode->p_BeforeQuit());
    if (!lost.empty()) {
        const int signal = hostEndSignal();
        if (ask && signal == 0) {
            p_AskToQuitAnyway(lost);
            return;
        }
        bb_printlog_PrintLog("ERROR: " + lost + " could not be kept and is lost: " +
                             (signal != 0 ? std::string(hostEndSignalName(signal)) + " ended the game"
                                          : std::string("the player quit anyway")));
    }
    // Wins whose unlocks no write could keep yet (a folder that could not be
    // written for a while) are written once more.
    c_MapWindow::m_KeepWaitingUnlocks();
    // No pool transfer outlives the game: each is ended and its worker joined.
    bb_httpclient_AbortAll();
    c_Options::m_SaveToFile();
    bb_printlog_PrintLog("~~~~~ ending with grace ~~~~~");
    c_PrintLogger::m_ClosePrintLog();
    bb_app_EndApp();
}

void c_Quorvelind::p_AskToQuitAnyway(const std::string& lost) {
    // Asked over what is on screen: the current mode, or the menu while
    // the current one loads.
    const Ref<c_GameMode> mode = m_currentMode && m_currentMode->m_loaded ? m_currentMode : Ref<c_GameMode>(m_mainMenu);
    if (!mode) return;
    if (!m_quitQuestion) m_quitQuestion = c_ConfirmModal::m_new();
    // Asked again (Ctrl+Q pressed once more), the dialog it covers stays the
    // one from before.
    if (mode->m_currentModal != m_quitQuestion) m_modalBeforeQuitQuestion = mode->m_currentModal;
    m_quitAskedOver = mode;
    const std::string question = m_QuitQuestion(lost);
    bb_printlog_PrintLog("asking whether to quit: " + question);
    // Escape stays: a key that only meant to close loses nothing.
    mode->p_ActivateModal(m_quitQuestion->p_Ask(question, m_QUIT_KEY, false));
}

void c_Quorvelind::p_AnswerQuitQuestion() {
    if (!m_quitQuestion || !m_quitQuestion->p_HasResult(m_QUIT_KEY)) return;
    const bool quit = m_quitQuestion->p_GetAnswer(m_QUIT_KEY);
    const Ref<c_GameMode> mode = m_quitAskedOver.lock();
    const Ref<c_Modal> before = m_modalBeforeQuitQuestion;
    m_quitAskedOver.reset();
    m_modalBeforeQuitQuestion = nullptr;
    if (quit) {
        p_Quit(false);
        return;
    }
    bb_printlog_PrintLog("the game goes on: what could not be kept stays in the game");
    if (mode && before && before->m_active && !mode->m_currentModal) mode->m_currentModal = before;
}

void c_Quorvelind::p_OnClose() {
    // Nothing of the save folder's is this copy's to keep.
    if (m_heldElsewhere) bb_app_EndApp();
    bb_printlog_PrintLog("#### hit close ####");
    p_Quit();
}

void c_Quorvelind::p_StartScreenshot() {
    if (!m_screenshotRequested || !m_currentMode || !m_currentMode->m_canvas) return;
    // How many presses this picture answers goes on the line before it: a
    // tool driving the game counts them (a press read without its Ctrl, or
    // two read in one update, get no picture of their own).
    bb_printlog_PrintLog("P read " + bb_text_FromInt(m_screenshotPresses) +
                         (m_screenshotPresses == 1 ? " time" : " times") + " for the next screenshot");
    bb_printlog_PrintLog("HIT SCREENSHOT BUTTON");
    m_screenshotPresses = 0;
    m_screenshotImage = c_Image2::m_new(bb_app_DeviceWidth(), bb_app_DeviceHeight(), 0.5f, 0.5f, c_Texture::FILTER);
    if (m_screenshotImage) m_currentMode->m_canvas->p_SetRenderTarget(m_screenshotImage);
}

void c_Quorvelind::p_EndScreenshot() {
    if (!m_screenshotImage) {
        m_screenshotRequested = false;
        return;
    }
    bb_printlog_PrintLog("saving the screenshot...");
    const int32_t w = bb_app_DeviceWidth(), h = bb_app_DeviceHeight();
    Ref<c_Canvas> screen = c_Canvas::m_new(nullptr);
    screen->p_Clear2(0, 0, 0, 1);
    screen->p_DrawImage4(m_screenshotImage, static_cast<float>(w / 2), static_cast<float>(h / 2));
    screen->p_Flush();
    auto bmp = c_BmpFile::m_new();
    bmp->p_Create2(*screen);
    bmp->p_Save("screenshot");
    if (m_currentMode && m_currentMode->m_canvas) m_currentMode->m_canvas->p_SetRenderTarget(nullptr);
    m_screenshotImage = nullptr;
    m_screenshotRequested = false;
}

bool c_Quorvelind::p_HostInitialized() { return m_initialized; }

Ref<c_GameMode> c_Quorvelind::p_HostCurrentMode() { return m_currentMode; }

void c_Quorvelind::p_HostDrawSubtitles(const Ref<c_DrawLayer>& layer) {
    if (m_lineController) m_lineController->p_DrawSubtitles(layer);
    if (m_noticeLine) m_noticeLine->p_Draw(layer);
}

void c_Quorvelind::p_HostResetLines() {
    if (m_lineController) m_lineController->p_Reset();
}

void c_Quorvelind::p_HostReturnedToMainMenu() { bb_mapeditwindows_mapedit = nullptr; }

void c_Quorvelind::p_HostNewGame(const std::string& levelPath) { p_NewGame(levelPath); }

void c_Quorvelind::p_HostNewMapEditor() { p_NewMapEditor(); }

bool c_Quorvelind::p_HostWasStarted(const std::string& levelPath) { return m_startedLevels.count(levelPath) > 0; }

void c_Quorvelind::p_HostForgetStarted() { m_startedLevels.clear(); }

bool c_Quorvelind::p_HostHasModeToReturnTo() { return !m_modeStack.empty(); }

void c_Quorvelind::p_HostPushMode(const Ref<c_GameMode>& mode) {
    if (mode) m_modeStack.push_back(mode);
}

void c_Quorvelind::p_HostFadeOutLine() {
    if (m_lineController) m_lineController->m_interrupt = true;
}

void c_Quorvelind::p_HostQuit() { p_Quit(); }
