// The base of every game mode (main menu, game screen, map editor). A mode
// owns a layered canvas with the shared set of eighteen named layers, loads
// itself over several updates, shows at most one modal dialog over itself,
// and ends with a 300 ms fade to black, after which the application object
// replaces it.
//
// Life of a mode: p_InitMain once; p_UpdateLoading once per update until
// m_loaded; then p_UpdateMain per update and p_DrawMain per frame. A mode
// ends itself by setting m_endRequested. While a dialog pauses the mode,
// p_UpdatePaused runs in its place; before the program ends, the
// application calls p_BeforeQuit.
#pragma once

#include <cstdint>
#include <string>

#include "core/object.h"

class c_ZelCanvas;
class c_DrawLayer;
class c_Timer;
class c_Modal;
class c_ConfirmModal;
class c_GameMode;
class c_Vector2;

// What game modes ask of the application above them: whether start-up has
// finished, the current mode, the subtitles of the voice lines, a note that
// the main menu took over, and for the world map that the main menu holds:
// starting a level or the map editor, and the set of level paths started in
// this run; and for the menu's "exit", quitting. The application object
// implements it and
// installs c_GameMode::m_host; with none installed (tests of a lone mode)
// modes do without.
class c_GameModeHost {
public:
    virtual ~c_GameModeHost() = default;
    virtual bool p_HostInitialized() = 0;
    virtual Ref<c_GameMode> p_HostCurrentMode() = 0;
    virtual void p_HostDrawSubtitles(const Ref<c_DrawLayer>& layer) = 0;
    virtual void p_HostResetLines() = 0;
    // The main menu is current again: modes kept for a return are dropped.
    virtual void p_HostReturnedToMainMenu() = 0;
    // Starts the level of a script path (logs "making new game '...'" and
    // makes the game screen current) / the map editor.
    virtual void p_HostNewGame(const std::string& levelPath) = 0;
    virtual void p_HostNewMapEditor() = 0;
    virtual bool p_HostWasStarted(const std::string& levelPath) = 0;
    // Empties the set of level paths started in this run.
    virtual void p_HostForgetStarted() = 0;
    // A mode waits on the mode stack to be returned to (the map editor's
    // test play): leaving the current mode returns there.
    virtual bool p_HostHasModeToReturnTo() = 0;
    // Keeps a mode on the mode stack, to be made current again when the
    // next mode ends (the map editor before its test play). A host without
    // a stack keeps nothing.
    virtual void p_HostPushMode(const Ref<c_GameMode>& mode) { (void)mode; }
    // Fades out the voice line now playing and stops it.
    virtual void p_HostFadeOutLine() = 0;
    // Saves the settings and ends the program; when what the player made
    // cannot be kept, asks first and goes on when told to.
    virtual void p_HostQuit() = 0;
};

class c_GameMode : public c_Object {
public:
    static constexpr int32_t m_FADE_MS = 300;

    Ref<c_ZelCanvas> m_canvas;
    Ref<c_Timer> m_fadeToBlack;
    Ref<c_Timer> m_fadeFromBlack;
    Ref<c_ConfirmModal> m_confirmModal;
    bool m_active = true;
    Ref<c_Modal> m_currentModal;
    bool m_modalPausesMode = true;
    bool m_endRequested = false;
    bool m_loaded = false;
    int32_t m_loadingStage = 0;

    // Makes the canvas of every new mode: the window canvas unless a test
    // puts a maker of canvases without GL in place.
    static inline Ref<c_ZelCanvas> (*m_canvasMaker)() = nullptr;
    // The application in charge of the modes, or null.
    static inline c_GameModeHost* (*m_host)() = nullptr;
    static c_GameModeHost* m_Host() { return m_host ? m_host() : nullptr; }

    c_GameMode();
    virtual ~c_GameMode() = default;

    virtual void p_ResizeCanvas(const c_Vector2& size);
    virtual void p_Init() = 0;
    virtual void p_Update() = 0;
    virtual void p_Cleanup() = 0;
    // The base is loaded at once; modes run one stage per call.
    virtual void p_UpdateLoading();
    virtual void p_Draw3() = 0;
    // The application drops this mode before it finished loading (Escape
    // while the main menu waits): the mode lets go of what it started, but
    // its clean-up does not run. The base started nothing.
    virtual void p_CancelLoading() {}
    // Once per update while a dialog pauses the mode (p_Update does not
    // run): what must not wait for the dialog to close. The base has none.
    virtual void p_UpdatePaused() {}
    // The program is about to end, loaded or not, without the mode's
    // clean-up: what the player would lose is written now. What could not
    // be written, named for the player ("the unsaved room"), or "" when all
    // of it is kept; the application then asks whether to quit anyway. The
    // base keeps nothing.
    virtual std::string p_BeforeQuit() { return ""; }

    // Makes the mode's canvas and sets the mode up.
    void p_InitMain();
    // The same on a canvas made by the caller (tests use one without GL).
    void p_InitMain2(const Ref<c_ZelCanvas>& canvas);
    void p_InitializeLayers();
    void p_UpdateMain();
    void p_DrawMain();
    void p_EndGameMode();
    void p_ActivateModal(const Ref<c_Modal>& modal);
    void p_DrawScreenFades(const Ref<c_DrawLayer>& layer);
};
