// The workshop's navigation: it makes and owns the workshop's menubars
// (screens/workshopbars.h), the level's objective display, the pattern book,
// an open pattern manual, the controls sheet, the options, file and race
// set-up dialogs, the map of icons by name that every bar fills, and the
// GIF popout that level scripts open.
//
// Once per update, after the workshop's widget list: the bars, the objective
// display placed right of the editor controls (right of the time bar while
// those are hidden), the pattern book kept closed unless the level lets the
// player edit both body and brain, a picked pattern opened where the book
// stood, the manual and popout dropped once faded out, the file dialog's
// answer turned into save and load requests, the race set-up dialog's
// "Go!" turned into the level event "contestants_chosen" and its leave
// answer into leaving the game screen, and a level event "menu_" + name for
// every icon clicked in the update, in name order.
//
// The GIF popout's path comes from a level script (a save-folder level wins
// over the shipped one): only a path of the data folder's "gfx/" ending in
// ".gif" is taken, through the checked path join; "..", absolute paths,
// "\", schemes and NUL bytes are refused with a logged line.
#pragma once

#include <string>

#include "gui/eggmodal.h"
#include "screens/workshopbars.h"

class c_ContestantModal;
class c_ControlCheatsheet;
class c_FileModal;
class c_InstructionManual;
class c_LevelObjective;
class c_OptionsModal;
class c_TeskWindow;
class c_ZelGuiGif;

// A draggable panel that shows one animated GIF under its title bar.
class c_GifPopout : public c_DraggablePanel {
public:
    static constexpr float m_X = 280, m_Y = 110;
    static constexpr float m_WIDTH = 580, m_BAR_HEIGHT = 24;
    static constexpr float m_ICON_SCALE = 0.7f;

    Ref<c_ZelGuiGif> m_gif;

    // The popout of "gfx/" + path, whose path is checked already; null
    // (logged) when the GIF does not load.
    static Ref<c_GifPopout> m_Create(const std::string& path, const std::string& title);
    // The path it shows.
    const std::string& p_Path() const { return m_tag; }
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};

class c_NaviMenu : public c_Object {
public:
    static inline const std::string m_GIF_FOLDER = "gfx";
    static inline const std::string m_GIF_EXTENSION = ".gif";
    static inline const std::string m_EVENT_PREFIX = "menu_";
    static inline const std::string m_CONTESTANTS_EVENT = "contestants_chosen";

    Ref<c_HamburgerMenu> m_hamburgerMenu;
    Ref<c_EditorControlsMenu> m_editorControls;
    Ref<c_PlayPauseMenu> m_playPauseMenu;
    Ref<c_TimeMenu> m_timeMenu;
    Ref<c_InstructionManual> m_patternBook;
    Ref<c_ContestantModal> m_contestantDialog;
    t_IconMap m_iconsByName;
    Ref<c_LevelObjective> m_objectiveDisplay;
    Ref<c_GifPopout> m_gifPopout;
    Ref<c_FileModal> m_fileDialog;
    Ref<c_ExperimentMenu> m_experimentMenu;
    Ref<c_OptionsModal> m_optionsDialog;
    Ref<c_ControlCheatsheet> m_cheatsheet;
    Ref<c_InstructionManual> m_openManual;

    static Ref<c_NaviMenu> m_Create(t_GuiList* guiList);
    // Makes the parts, appending the bars, the objective display, the book
    // and the sheet to the workshop's list.
    void p_Init13(t_GuiList* guiList);
    void p_Update5(c_TeskWindow& workshop, const Ref<c_ZelCanvas>& canvas);
    void p_Draw5(const Ref<c_ZelCanvas>& canvas);
    // Closes the topmost of the options dialog, the open manual and the
    // shown pattern book; false when none was there.
    bool p_UseEscapeHit();
    // The File menu and the editor controls shown only while editing; the
    // play icon for the state.
    void p_ToggleLiveMenus(bool live);
    void p_TogglePatterns();
    void p_ToggleCheatsheet();
    // "" lets the popout fade out; the path it shows keeps it; another
    // (accepted) path replaces it at once.
    void p_SetGifPopout(const std::string& path, const std::string& title);
    // "gfx/" + path when the path may be shown, else "" (logged).
    static std::string m_CheckGifPath(const std::string& path);
};
