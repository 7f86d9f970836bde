// The main-menu game mode, kept for the whole run. Behind everything the
// title animation plays (c_MainMenuAnim); over it the menu shows, by state:
// 0 start-up (waits for the application's own loading), 1 the title prompt
// "( press any key )", 2 the menu with its five buttons ("play", "credits",
// "exit", "options", "tutorial"), 3 the world map with a "BACK" button,
// 4 the options dialog as the current modal, 5 the credits with "BACK",
// 6 "( Loading, please wait... )" while another mode loads. Back and Escape
// return to the menu; inside a zoomed sub-map Escape first closes the
// sub-map. The menu keeps updating while a modal is open, but then its
// buttons, its logo and "BACK" ignore the mouse, so nothing under the
// dialog can be pressed through it.
//
// The menu owns the world map (c_MapWindow): it makes it at its loading
// stage 3, loads it one step per update at stage 4, updates and draws it in
// state 3, and answers it as its c_MapHost (starting a level or the map
// editor, the levels started in this run) by asking the application through
// c_GameModeHost.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "gui/gamemode.h"
#include "gui/zelguielement.h"
#include "levels/mapwindow.h"

class c_ZelGuiLabel;
class c_ZelGuiShape;
class c_ZelColor;
class c_MainMenuAnim;
class c_OptionsModal;
class c_CreditsPanel;

class c_MainMenuWindow : public c_GameMode, public c_MapHost {
public:
    static inline const char* const m_PRESS_ANY_KEY = "( press any key )";
    static inline const char* const m_LOADING = "( Loading, please wait... )";
    static inline const std::string m_PLAY = "play";
    static inline const std::string m_CREDITS = "credits";
    static inline const std::string m_EXIT = "exit";
    static inline const std::string m_OPTIONS = "options";
    static inline const std::string m_TUTORIAL = "tutorial";
    // The level the "tutorial" button starts.
    static inline const std::string m_TUTORIAL_LEVEL = "tutorials/full/level.mc";

    // Menu states (m_menuMode).
    static constexpr int32_t m_STARTUP = 0;
    static constexpr int32_t m_PROMPT = 1;
    static constexpr int32_t m_MENU = 2;
    static constexpr int32_t m_MAP = 3;
    static constexpr int32_t m_OPTIONS_OPEN = 4;
    static constexpr int32_t m_CREDITS_OPEN = 5;
    static constexpr int32_t m_LOADING_OTHER = 6;

    t_GuiList m_guiList;
    Ref<c_MainMenuAnim> m_titleAnim;
    // The menu's five buttons by name.
    std::map<std::string, Ref<c_ZelGuiShape>> m_buttons;
    Ref<c_OptionsModal> m_optionsModal;
    Ref<c_CreditsPanel> m_creditsPanel;
    Ref<c_MapWindow> m_mapWindow;
    int32_t m_menuMode = m_STARTUP;
    Ref<c_ZelGuiLabel> m_statusLabel;
    Ref<c_ZelGuiShape> m_backButton;
    Ref<c_ZelColor> m_backdropColor;
    Ref<c_ZelGuiLabel> m_versionLabel;

    static Ref<c_MainMenuWindow> m_new();
    ~c_MainMenuWindow() override;

    void p_Init() override;
    void p_Update() override;
    void p_Cleanup() override;
    void p_UpdateLoading() override;
    void p_Draw3() override;

    void p_SetMode(int32_t mode);
    // Shows or hides the menu's buttons (their fade then eases).
    void p_SetMenuVisibility(bool visible);
    void p_Reset();
    void p_ReturnToMainMenu();

    // What the world map asks of the menu (c_MapHost).
    void p_NewGame(const std::string& levelPath) override;
    void p_PlayEditor() override;
    bool p_WasStarted(const std::string& levelPath) override;
    void p_ForgetStarted() override;

private:
    void p_MakeButtons();
    // The named button was pressed in this update.
    bool p_Pressed(const std::string& name) const;
    void p_ShowBack(bool shown);
    void p_OpenMap();
    // Buttons, logo and "BACK" take the mouse only while no modal is open.
    void p_EnableMouse(bool enabled);
};
