#include "screens/mainmenuwindow.h"

#include "engine/input.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "gui/zelguilabel.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamewindow.h"

Ref<c_MainMenuWindow> c_MainMenuWindow::m_new() { return bb_New<c_MainMenuWindow>(); }

void c_MainMenuWindow::p_Init() {
    m_modalPausesMode = false;
    m_backdropColor = c_ZelColor::m_new(21.0f / 255.0f, 33.0f / 255.0f, 28.0f / 255.0f);
    m_statusLabel = c_ZelGuiLabel::m_new(m_LOADING, "devarorav", 0, -38, &m_guiList);
    m_statusLabel->m_snap->p_Set11(5, 5);
    m_statusLabel->m_snapRatio->p_Set11(0.5f, 1);
    m_statusLabel->m_centered = true;
    m_versionLabel = c_ZelGuiLabel::m_new("work in progress; expect bugs. v0.7.16", "devaroravPcs", 0, 0, &m_guiList);
    m_versionLabel->m_snap->p_Set11(5, 5);
    m_versionLabel->m_snapRatio->p_Set11(0.5f, 0.025f);
    m_versionLabel->m_centered = true;
}

void c_MainMenuWindow::p_UpdateLoading() {
    ++m_loadingStage;
    // The menu's own stages build its buttons, dialogs and the world map;
    // in this form there is nothing to build.
    m_loaded = true;
}

void c_MainMenuWindow::p_Update() {
    c_ZelGui::m_UpdateGuiList(m_canvas, m_guiList);
    if (!m_loaded) return;
    switch (m_menuMode) {
    case 0:
        if (c_GameModeHost* host = m_Host(); host && host->p_HostInitialized()) p_SetMode(1);
        break;
    case 1:
        m_statusLabel->m_color->m_alpha = 0.2f + 0.8f * c_Rotator::m_slowPlus;
        if (bb_inputs_HitAnyKey()) {
            p_SetMode(2);
            m_statusLabel->m_color->m_alpha = 1;
            if (c_Cursor::m_main) c_Cursor::m_Flush();
        }
        break;
    default: break;
    }
    if (c_Key::m_main && c_Key::m_Hit(kKeyEscape, "") > 0) {
        if (c_GameModeHost* host = m_Host()) {
            if (Ref<c_GameMode> current = host->p_HostCurrentMode()) current->m_active = false;
        }
        p_ReturnToMainMenu();
    }
}

void c_MainMenuWindow::p_Cleanup() {}

void c_MainMenuWindow::p_Draw3() {
    m_canvas->p_Clear2(m_backdropColor->p_r(), m_backdropColor->p_g(), m_backdropColor->p_b(), 1);
    c_ZelGui::m_DrawGuiList(m_canvas, m_guiList, "hud");
}

void c_MainMenuWindow::p_SetMode(int32_t mode) {
    if (m_menuMode == mode) return;
    m_menuMode = mode;
    switch (mode) {
    case 1: m_statusLabel->p_SetText2(m_PRESS_ANY_KEY, -1); break;
    case 2:
    case 3: m_statusLabel->p_SetText2(" ", -1); break;
    case 6: m_statusLabel->p_SetText2(m_LOADING, -1); break;
    default: break;
    }
}

void c_MainMenuWindow::p_Reset() {
    if (m_menuMode == 6) p_SetMode(3);
    m_statusLabel->p_SetText2(" ", -1);
    m_fadeFromBlack->m_remaining = m_fadeFromBlack->m_duration;
    m_fadeFromBlack->m_fired = false;
}

void c_MainMenuWindow::p_ReturnToMainMenu() {
    bb_gamewindows_game = nullptr;
    if (c_GameModeHost* host = m_Host()) host->p_HostReturnedToMainMenu();
    m_active = true;
    p_SetMode(2);
}
