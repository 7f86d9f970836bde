// The game's one application object. p_OnCreate starts the services and
// makes the main menu current; the rest of start-up runs as loading stages,
// one per update (p_UpdateLoading), until the log says the game is
// initialized. Each update then runs the current game mode (or, while a new
// mode still loads, the main menu in its place), the developer hotkeys and
// the voice-line controller; each frame draws the current mode.
//
// Other subsystems reach the object through bb_vellamartesk_mainapp: to
// start a level (p_NewGame) or the map editor (p_NewMapEditor), to quit
// (p_Quit), to queue voice lines, to push a mode to return to.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/app.h"
#include "gui/gamemode.h"

class c_ConfirmModal;
class c_MainMenuWindow;
class c_LineController;
class c_Modal;
class c_NoticeLine;
class c_Image2;
class c_Vector2;

class c_Quorvelind : public c_App, public c_GameModeHost {
public:
    Ref<c_GameMode> m_currentMode;
    Ref<c_MainMenuWindow> m_mainMenu;
    Ref<c_LineController> m_lineController;
    // Tells the player what was not kept (core/playernotice.h).
    Ref<c_NoticeLine> m_noticeLine;
    // Modes to return to when the current one ends (the map editor's test
    // play); the top is the back.
    std::vector<Ref<c_GameMode>> m_modeStack;
    bool m_initialized = false;
    int32_t m_loadingStage = 0;
    std::string m_introMusic = "sfx/Uluru_underwater.ogg";
    std::set<std::string> m_startedLevels;
    bool m_screenshotRequested = false;
    // The presses of P read since the last picture began, Ctrl held or not,
    // which its log line tells: presses read in one update, or while no
    // picture could be drawn, share a picture, and one that came without
    // Ctrl gets none; a test that pressed twice learns that both were read.
    int32_t m_screenshotPresses = 0;
    Ref<c_Image2> m_screenshotImage;
    // Another running game holds the save folder: this copy touches nothing
    // in it, shows why and ends at the player's first key or click or the
    // window's close.
    bool m_heldElsewhere = false;
    // The question a quit asks when what the player made could not be kept,
    // the mode it was asked over and the dialog that mode had open before.
    static inline const std::string m_QUIT_KEY = "quit_anyway";
    Ref<c_ConfirmModal> m_quitQuestion;
    WeakRef<c_GameMode> m_quitAskedOver;
    Ref<c_Modal> m_modalBeforeQuitQuestion;

    static Ref<c_Quorvelind> m_new();

    void p_OnCreate() override;
    void p_OnUpdate() override;
    void p_OnRender() override;
    void p_OnResize() override;
    void p_OnClose() override;

    // What a copy started on a save folder another game holds shows, on
    // standard error and in its window.
    static std::vector<std::string> m_HeldElsewhereLines(const std::string& folder);
    void p_StartHeldElsewhere();
    void p_UpdateHeldElsewhere();
    void p_DrawHeldElsewhere();
    // Logs the start banner and seeds the random generator from the time of
    // day.
    void p_PrintInitialInfo();
    // The banner's seed: hour × minute × second as a 32-bit integer.
    static int32_t m_SeedOf(int32_t hour, int32_t minute, int32_t second);
    // One start-up loading stage (0 to 12; later calls do nothing).
    void p_UpdateLoading();
    // The quote a throw of the die (1..6) picks from the set "passage".
    static std::string m_QuoteForFace(int32_t face);
    // Replaces a current mode that is no longer active by the top of the
    // mode stack or the main menu.
    void p_ChangeModeIfEnded();
    void p_SetGameCanvasSize(const c_Vector2& size);
    // Clamps the size to at least 800 × 600 and at most the desktop (less
    // 50 × 100 in a window), writing the result into size, and re-creates
    // the window.
    void p_ResizeScreen(c_Vector2& size, bool fullscreen, int32_t antialias);
    static void m_ClampWindowSize(c_Vector2& size, bool fullscreen, int32_t desktopW, int32_t desktopH);
    void p_NewGame(const std::string& level);
    void p_NewMapEditor();
    // Lets the current mode and the modes on the stack keep what the player
    // did (the workshop's autosave, the room editor's unsaved room), ends
    // the pool's transfers, saves the settings, keeps the log under its
    // dated name and ends the program with status 0. When something could
    // not be kept (a full or read-only disc) and ask is set, the game does
    // not end: it says what could not be kept and asks whether to quit
    // anyway; a quit an end signal asked for asks nobody (there may be
    // nobody to answer) and ends, the log saying what was lost.
    void p_Quit(bool ask = true);
    // The question before a quit that cannot keep everything.
    static std::string m_QuitQuestion(const std::string& lost);
    // Asks it over what is on screen.
    void p_AskToQuitAnyway(const std::string& lost);
    // The answer to that question, once the mode it was asked over has
    // updated: yes quits, no goes on with the work in memory and gives the
    // mode back the dialog it had open.
    void p_AnswerQuitQuestion();
    void p_StartScreenshot();
    void p_EndScreenshot();
    // The developer hotkeys, once per update after the current mode's.
    void p_UpdateCommands();
    // Counts the presses of P read in this update for the next picture's
    // line (m_screenshotPresses); the presses read. Also while a mode loads,
    // when no command acts.
    int32_t p_CountScreenshotPresses();

    // What game modes ask of the application (c_GameModeHost).
    bool p_HostInitialized() override;
    Ref<c_GameMode> p_HostCurrentMode() override;
    void p_HostDrawSubtitles(const Ref<c_DrawLayer>& layer) override;
    void p_HostResetLines() override;
    void p_HostReturnedToMainMenu() override;
    void p_HostNewGame(const std::string& levelPath) override;
    void p_HostNewMapEditor() override;
    bool p_HostWasStarted(const std::string& levelPath) override;
    void p_HostForgetStarted() override;
    bool p_HostHasModeToReturnTo() override;
    void p_HostPushMode(const Ref<c_GameMode>& mode) override;
    void p_HostFadeOutLine() override;
    void p_HostQuit() override;
};

// The application object, from the first step of p_OnCreate on; it is
// also the game modes' host (c_GameMode::m_host).
extern Ref<c_Quorvelind> bb_vellamartesk_mainapp;
