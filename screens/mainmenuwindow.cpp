#include "screens/mainmenuwindow.h"

#include "core/printlog.h"
#include "core/text.h"
#include "engine/input.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamewindow.h"

namespace {

constexpr float kButtonWidth = 200;
constexpr float kButtonHeight = 40;
constexpr float kButtonFadeSpeed = 0.7f;
// A hovered button's label draws in this grey instead of white.
constexpr float kHoverGrey = 0.65f;

// A menu button: a clear box with a white label, a button component, hidden
// at once.
Ref<c_ZelGuiShape> makeMenuButton(const std::string& text, float w, float h, t_GuiList& list) {
    auto shape = c_ZelGuiShape::m_new(0, 0, w, h, c_ZelGuiShape::m_RECT, &list);
    shape->m_centered = true;
    shape->m_color->p_Set15(1, 1, 1, 0);
    shape->m_fadeSpeed = kButtonFadeSpeed;
    auto label = c_ZelGuiLabel::m_new(text, "devaroravPcs", 0, 0, nullptr);
    label->m_color->p_Set15(1, 1, 1, 1);
    shape->p_AddTextLabel(label);
    shape->p_AddButton(true, false);
    shape->p_Hide();
    return shape;
}

void tintWhileHovered(const Ref<c_ZelGuiShape>& shape) {
    if (!shape || !shape->m_label || !shape->m_button) return;
    shape->m_label->m_tint->p_Set15(kHoverGrey, kHoverGrey, kHoverGrey, shape->m_button->m_hover ? 1.0f : 0.0f);
}

}  // namespace

Ref<c_MainMenuWindow> c_MainMenuWindow::m_new() { return bb_New<c_MainMenuWindow>(); }

c_MainMenuWindow::~c_MainMenuWindow() {
    if (c_MapWindow::m_host == static_cast<c_MapHost*>(this)) c_MapWindow::m_host = nullptr;
}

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
    m_backButton = makeMenuButton("BACK", 120, 36, m_guiList);
    m_backButton->p_SetPosition2(0, -40);
    m_backButton->p_SetParent(nullptr, bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN, 0);
    m_backButton->m_snapRatio->p_Set11(0.5f, 1);
}

void c_MainMenuWindow::p_MakeButtons() {
    Ref<c_ZelGuiShape> play = makeMenuButton(bb_text_ToUpper(m_PLAY), kButtonWidth, kButtonHeight, m_guiList);
    // Where the title's logo will stand over it: the middle of the screen.
    play->p_SetParent(nullptr, bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN, 0);
    play->m_snapRatio->p_Set11(0.5f, 0.55f);
    m_buttons[m_PLAY] = play;
}

void c_MainMenuWindow::p_UpdateLoading() {
    const int32_t stage = m_loadingStage++;
    switch (stage) {
    case 0: p_MakeButtons(); break;
    // Stages 1 and 2 make the options dialog and the credits, which come
    // with their screens.
    case 1:
    case 2: break;
    case 3:
        m_mapWindow = c_MapWindow::m_new();
        c_MapWindow::m_current = m_mapWindow;
        c_MapWindow::m_host = this;
        break;
    case 4:
        m_mapWindow->p_UpdateLoading();
        if (!m_mapWindow->m_loaded) --m_loadingStage;
        break;
    case 5: m_loaded = true; break;
    default:
        // Stays past the last stage, so the counter never wraps.
        m_loadingStage = 6;
        break;
    }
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
    case 2:
        if (p_Pressed(m_PLAY)) {
            p_SetMode(3);
            if (m_mapWindow) m_mapWindow->p_StartOpenAnim();
        }
        break;
    case 3:
        if (m_mapWindow) m_mapWindow->p_Update2(m_canvas);
        break;
    default: break;
    }
    const bool back =
        (m_backButton && m_backButton->m_button->m_released) || (c_Key::m_main && c_Key::m_Hit(kKeyEscape, "") > 0);
    if (back) {
        if (c_GameModeHost* host = m_Host()) {
            if (Ref<c_GameMode> current = host->p_HostCurrentMode()) current->m_active = false;
        }
        // Escape inside a submap only closes the submap.
        if (m_menuMode == 3 && m_mapWindow && m_mapWindow->m_layers.size() >= 2) {
            m_mapWindow->p_DeactivateSubMap();
        } else {
            p_ReturnToMainMenu();
        }
    }
    for (const auto& [name, button] : m_buttons) tintWhileHovered(button);
    tintWhileHovered(m_backButton);
}

void c_MainMenuWindow::p_Cleanup() {}

void c_MainMenuWindow::p_Draw3() {
    m_canvas->p_Clear2(m_backdropColor->p_r(), m_backdropColor->p_g(), m_backdropColor->p_b(), 1);
    c_ZelGui::m_DrawGuiList(m_canvas, m_guiList, "hud");
    if (m_menuMode == 3 && m_mapWindow) m_mapWindow->p_Draw5(m_canvas);
}

bool c_MainMenuWindow::p_Pressed(const std::string& name) const {
    auto it = m_buttons.find(name);
    return it != m_buttons.end() && it->second->m_button && it->second->m_button->m_pressed;
}

void c_MainMenuWindow::p_SetMenuVisibility(bool visible) {
    for (const auto& [name, button] : m_buttons) button->m_shown = visible;
}

void c_MainMenuWindow::p_ShowBack(bool shown) {
    if (m_backButton) m_backButton->m_shown = shown;
}

void c_MainMenuWindow::p_SetMode(int32_t mode) {
    if (m_menuMode == mode) return;
    m_menuMode = mode;
    switch (mode) {
    case 1: m_statusLabel->p_SetText2(m_PRESS_ANY_KEY, -1); break;
    case 2:
        p_ShowBack(false);
        p_SetMenuVisibility(true);
        m_statusLabel->p_SetText2(" ", -1);
        break;
    case 3:
        p_ShowBack(true);
        p_SetMenuVisibility(false);
        m_statusLabel->p_SetText2(" ", -1);
        break;
    case 4:
    case 5:
        p_ShowBack(mode == 5);
        p_SetMenuVisibility(false);
        break;
    case 6:
        p_ShowBack(false);
        p_SetMenuVisibility(false);
        m_statusLabel->p_SetText2(m_LOADING, -1);
        break;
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

void c_MainMenuWindow::p_NewGame(const std::string& levelPath) {
    if (c_GameModeHost* host = m_Host()) host->p_HostNewGame(levelPath);
}

void c_MainMenuWindow::p_PlayEditor() {
    bb_printlog_PrintLog(" ");
    bb_printlog_PrintLog("------------- PRESSED MAP EDITOR -----------------");
    if (c_GameModeHost* host = m_Host()) host->p_HostNewMapEditor();
    p_SetMode(6);
    m_active = false;
}

bool c_MainMenuWindow::p_WasStarted(const std::string& levelPath) {
    c_GameModeHost* host = m_Host();
    return host && host->p_HostWasStarted(levelPath);
}

void c_MainMenuWindow::p_ForgetStarted() {
    if (c_GameModeHost* host = m_Host()) host->p_HostForgetStarted();
}
