// The main-menu game mode, kept for the whole run. In this least form it
// shows the backdrop and its status text through the menu states:
// 0 start-up, 1 "( press any key )", 2 menu, 3 world map, 4 options,
// 5 credits, 6 "( Loading, please wait... )". The title animation, the
// buttons, the options dialog, the credits and the world map come with the
// screens that own them.
#pragma once

#include <cstdint>

#include "gui/gamemode.h"
#include "gui/zelguielement.h"

class c_ZelGuiLabel;
class c_ZelColor;

class c_MainMenuWindow : public c_GameMode {
public:
    static inline const char* const m_PRESS_ANY_KEY = "( press any key )";
    static inline const char* const m_LOADING = "( Loading, please wait... )";

    t_GuiList m_guiList;
    int32_t m_menuMode = 0;
    Ref<c_ZelGuiLabel> m_statusLabel;
    Ref<c_ZelColor> m_backdropColor;
    Ref<c_ZelGuiLabel> m_versionLabel;

    static Ref<c_MainMenuWindow> m_new();

    void p_Init() override;
    void p_Update() override;
    void p_Cleanup() override;
    void p_UpdateLoading() override;
    void p_Draw3() override;

    void p_SetMode(int32_t mode);
    void p_Reset();
    void p_ReturnToMainMenu();
};
