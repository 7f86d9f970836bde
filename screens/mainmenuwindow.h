// The main-menu game mode, kept for the whole run. In this least form it
// shows the backdrop, its status text, a "play" button, a "BACK" button and
// the world map through the menu states:
// 0 start-up, 1 "( press any key )", 2 menu, 3 world map, 4 options,
// 5 credits, 6 "( Loading, please wait... )". The title animation, the
// other menu buttons, the options dialog and the credits come with the
// screens that own them.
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

class c_MainMenuWindow : public c_GameMode, public c_MapHost {
public:
    static inline const char* const m_PRESS_ANY_KEY = "( press any key )";
    static inline const char* const m_LOADING = "( Loading, please wait... )";
    static inline const std::string m_PLAY = "play";

    t_GuiList m_guiList;
    // The menu's buttons by name (in this form only "play").
    std::map<std::string, Ref<c_ZelGuiShape>> m_buttons;
    Ref<c_MapWindow> m_mapWindow;
    int32_t m_menuMode = 0;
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
};
