/*
 * Runs the main menu as a state machine over m_menuMode. p_Init makes what the first screen needs,
 * then p_UpdateLoading builds the rest a stage per call; until m_loaded is set, p_Update stops
 * after the widgets and the title animation. From then on p_Update reads presses and turns them
 * into p_SetMode calls, which show and hide the widgets of the new state. Widgets made with
 * &m_guiList share the one list that p_Update updates and p_Draw3 draws. Starting a level, opening
 * the editor and quitting are requests to m_Host(), which may be null.
 */
#include "screens/mainmenuwindow.h"

#include "core/printlog.h"
#include "core/text.h"
#include "engine/input.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamewindow.h"
#include "screens/mainmenuanim.h"
#include "screens/optionsmodal.h"

namespace {

constexpr float kButtonWidth = 200;
constexpr float kButtonHeight = 40;
constexpr float kButtonFadeSpeed = 0.7f;
// A hovered button's label draws in this grey instead of white.
constexpr float kHoverGrey = 0.65f;
// The "play" button hangs this far under the logo.
constexpr int32_t kPlayGap = 20;
// The options dialog only dims the menu a little.
constexpr float kOptionsDim = 0.15f;
constexpr float kCreditsW = 720, kCreditsH = 400;
constexpr int32_t kCreditsColumns = 3;
constexpr int32_t kCreditsBorder = 3;

// A menu button: a clear box with a white label, a button component, hidden
// at once.
Ref<c_ZelGuiShape> makeMenuButton(const std::string& text, float w, float h, t_GuiList& list) {
    auto shape = c_ZelGuiShape::m_new(0, 0, w, h, c_ZelGuiShape::m_RECT, &list);
    shape->m_centered = true;
    shape->m_color->p_Set15(1, 1, 1, 0);
    shape->m_fadeSpeed = kButtonFadeSpeed;
    // The label goes into no list of its own (nullptr); p_AddTextLabel ties it to the shape, and
    // only the shape stands in the list.
    auto label = c_ZelGuiLabel::m_new(text, "devaroravPcs", 0, 0, nullptr);
    label->m_color->p_Set15(1, 1, 1, 1);
    shape->p_AddTextLabel(label);
    shape->p_AddButton(true, false);
    // Buttons are made while loading still runs, so they stay hidden until p_SetMode enters
    // m_MENU.
    shape->p_Hide();
    return shape;
}

// Placed at a fraction of the screen size.
void atScreen(c_ZelGuiElement& e, float rx, float ry) {
    // With no parent, both axes snap to the screen: a ratio of (0.5, 1) is the middle of the
    // bottom edge, and a position of (0, -40) then lifts the element 40 units above it.
    e.p_SetParent(nullptr, bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN, 0);
    e.m_snapRatio->p_Set11(rx, ry);
}

// Hover is carried by the tint's alpha alone: 1 applies the grey, 0 switches it off. The label's
// own colour stays white, so nothing has to be restored when the mouse leaves.
void tintWhileHovered(const Ref<c_ZelGuiShape>& shape) {
    if (!shape || !shape->m_label || !shape->m_button) return;
    shape->m_label->m_tint->p_Set15(kHoverGrey, kHoverGrey, kHoverGrey, shape->m_button->m_hover ? 1.0f : 0.0f);
}

// Takes channels of 0 to 255 and scales them to 0 to 1, so 143 becomes about 0.56.
void setRgb255(c_ZelColor& c, float r, float g, float b) { c.p_Set15(r / 255.0f, g / 255.0f, b / 255.0f); }

}  // namespace

Ref<c_MainMenuWindow> c_MainMenuWindow::m_new() { return bb_New<c_MainMenuWindow>(); }

// Loading stage 3 stores this object in the static m_host, which would dangle once the menu is
// gone. The comparison leaves a host alone that someone else has set since.
c_MainMenuWindow::~c_MainMenuWindow() {
    if (c_MapWindow::m_host == static_cast<c_MapHost*>(this)) c_MapWindow::m_host = nullptr;
}

void c_MainMenuWindow::p_Init() {
    // p_Update has to keep running under an open dialog, because it is p_Update that notices the
    // options dialog has closed and goes back to the menu.
    m_modalPausesMode = false;
    m_backdropColor = c_ZelColor::m_new(21.0f / 255.0f, 33.0f / 255.0f, 28.0f / 255.0f);
    m_titleAnim = c_MainMenuAnim::m_new();
    m_titleAnim->p_Init();
    // p_Update, p_SetMode and p_Reset use this label without a null check, so it has to exist
    // before any of them runs its state code.
    m_statusLabel = c_ZelGuiLabel::m_new(m_LOADING, "devarorav", 0, -38, &m_guiList);
    m_statusLabel->m_snap->p_Set11(5, 5);
    m_statusLabel->m_snapRatio->p_Set11(0.5f, 1);
    m_statusLabel->m_centered = true;
    m_versionLabel = c_ZelGuiLabel::m_new("work in progress; expect bugs. v0.7.16", "devaroravPcs", 0, 0, &m_guiList);
    m_versionLabel->m_snap->p_Set11(5, 5);
    m_versionLabel->m_snapRatio->p_Set11(0.5f, 0.025f);
    m_versionLabel->m_centered = true;
    // BACK is kept out of m_buttons because p_SetMenuVisibility switches that whole map at once,
    // while BACK is shown in the map and credits states, where those buttons are hidden.
    m_backButton = makeMenuButton("BACK", 120, 36, m_guiList);
    m_backButton->p_SetPosition2(0, -40);
    atScreen(*m_backButton, 0.5f, 1);
}

// The map's keys are the plain lower-case names that p_Pressed looks up; only the label is
// upper-cased, so "play" reads PLAY on screen.
void c_MainMenuWindow::p_MakeButtons() {
    const Ref<c_ZelGuiElement> logo = m_titleAnim ? m_titleAnim->m_logo : nullptr;
    Ref<c_ZelGuiShape> play = makeMenuButton(bb_text_ToUpper(m_PLAY), kButtonWidth, kButtonHeight, m_guiList);
    play->p_SetParent(logo, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER, kPlayGap);
    m_buttons[m_PLAY] = play;
    Ref<c_ZelGuiShape> credits = makeMenuButton(bb_text_ToUpper(m_CREDITS), kButtonWidth, kButtonHeight, m_guiList);
    atScreen(*credits, 0.15f, 0.73f);
    m_buttons[m_CREDITS] = credits;
    Ref<c_ZelGuiShape> exit = makeMenuButton(bb_text_ToUpper(m_EXIT), kButtonWidth, kButtonHeight, m_guiList);
    exit->p_SetPosition2(0, -40);
    atScreen(*exit, 0.5f, 1);
    m_buttons[m_EXIT] = exit;
    Ref<c_ZelGuiShape> options = makeMenuButton(bb_text_ToUpper(m_OPTIONS), kButtonWidth, kButtonHeight, m_guiList);
    atScreen(*options, 0.85f, 0.73f);
    m_buttons[m_OPTIONS] = options;
    Ref<c_ZelGuiShape> tutorial = makeMenuButton(bb_text_ToUpper(m_TUTORIAL), kButtonWidth, kButtonHeight, m_guiList);
    atScreen(*tutorial, 0.5f, 0.8f);
    m_buttons[m_TUTORIAL] = tutorial;
}

// The counter moves on before the stage runs, so a stage that needs another turn has to take it
// back. If the world map needs 10 steps, loading takes 15 calls: stages 0 to 3, ten times stage 4,
// then stage 5.
void c_MainMenuWindow::p_UpdateLoading() {
    const int32_t stage = m_loadingStage++;
    switch (stage) {
    case 0: p_MakeButtons(); break;
    case 1:
        m_optionsModal = c_OptionsModal::m_new();
        m_optionsModal->m_darkenedScreen->m_color->m_alpha = kOptionsDim;
        break;
    case 2:
        m_creditsPanel = c_CreditsPanel::m_new(0, 0, kCreditsW, kCreditsH, kCreditsColumns, &m_guiList);
        m_creditsPanel->m_centered = true;
        atScreen(*m_creditsPanel, 0.5f, 0.5f);
        setRgb255(*m_creditsPanel->m_color, 143, 172, 96);
        m_creditsPanel->m_borderWidth = kCreditsBorder;
        setRgb255(*m_creditsPanel->m_borderColor, 29, 57, 29);
        setRgb255(*m_creditsPanel->m_buttonColors[0], 232, 214, 186);
        setRgb255(*m_creditsPanel->m_buttonColors[1], 73, 61, 43);
        m_creditsPanel->p_Hide();
        break;
    case 3:
        m_mapWindow = c_MapWindow::m_new();
        // Both statics are set a stage before the map's own loading begins, so its first step
        // already finds a current map and a host.
        c_MapWindow::m_current = m_mapWindow;
        c_MapWindow::m_host = this;
        break;
    case 4:
        m_mapWindow->p_UpdateLoading();
        // Undoes the increment, from 5 back to 4, so the next call loads one more step of the map.
        if (!m_mapWindow->m_loaded) --m_loadingStage;
        break;
    case 5: m_loaded = true; break;
    default:
        // Stays past the last stage, so the counter never wraps.
        m_loadingStage = 6;
        break;
    }
}

// Each entry's m_button is used unchecked because makeMenuButton gives every button that
// component. Before stage 0 the map is empty and only BACK and the logo are affected.
void c_MainMenuWindow::p_EnableMouse(bool enabled) {
    for (const auto& [name, button] : m_buttons) button->m_button->m_enabled = enabled;
    if (m_backButton) m_backButton->m_button->m_enabled = enabled;
    if (m_titleAnim && m_titleAnim->m_logo && m_titleAnim->m_logo->m_button)
        m_titleAnim->m_logo->m_button->m_enabled = enabled;
}

void c_MainMenuWindow::p_OpenMap() {
    p_SetMode(m_MAP);
    if (m_mapWindow) m_mapWindow->p_StartOpenAnim();
}

void c_MainMenuWindow::p_Update() {
    // An open dialog (also one left open by Escape) keeps the menu's own
    // buttons from taking a click meant for the dialog.
    p_EnableMouse(m_currentModal == nullptr);
    // Runs after p_EnableMouse, so the new enabled state already counts, and before the switch
    // below, so p_Pressed reads the flags of this update.
    c_ZelGui::m_UpdateGuiList(m_canvas, m_guiList);
    const Ref<c_ZelGuiGraphic> logo = m_titleAnim ? m_titleAnim->m_logo : nullptr;
    if (m_titleAnim) m_titleAnim->p_Update2(m_canvas);
    // Shown again on every update; only the m_MAP case hides it afterwards, so leaving the map
    // brings the logo back without any work in p_SetMode.
    if (logo) logo->m_shown = true;
    if (!m_loaded) return;
    switch (m_menuMode) {
    case m_STARTUP:
        if (c_GameModeHost* host = m_Host(); host && host->p_HostInitialized()) p_SetMode(m_PROMPT);
        break;
    case m_PROMPT:
        // Pulses the prompt: with m_slowPlus at 0.5 the alpha is 0.2 + 0.4 = 0.6.
        m_statusLabel->m_color->m_alpha = 0.2f + 0.8f * c_Rotator::m_slowPlus;
        if (bb_inputs_HitAnyKey()) {
            p_SetMode(m_MENU);
            // The pulse stops at whatever alpha it had reached, which would leave later texts on
            // this label faint.
            m_statusLabel->m_color->m_alpha = 1;
            if (c_Cursor::m_main) c_Cursor::m_Flush();
        }
        break;
    case m_MENU:
        // The chain acts on at most one press per update, the first match in this order.
        if (p_Pressed(m_PLAY) || (logo && logo->m_button && logo->m_button->m_pressed)) {
            p_OpenMap();
        } else if (p_Pressed(m_TUTORIAL)) {
            // Opening the map first leaves the menu in m_MAP, not m_MENU, while the level is being
            // started.
            p_OpenMap();
            p_NewGame(m_TUTORIAL_LEVEL);
        } else if (p_Pressed(m_OPTIONS)) {
            p_SetMode(m_OPTIONS_OPEN);
        } else if (p_Pressed(m_CREDITS)) {
            p_SetMode(m_CREDITS_OPEN);
        } else if (p_Pressed(m_EXIT)) {
            if (c_GameModeHost* host = m_Host()) host->p_HostQuit();
        }
        break;
    case m_MAP:
        if (m_mapWindow) m_mapWindow->p_Update2(m_canvas);
        if (logo) logo->m_shown = false;
        break;
    case m_OPTIONS_OPEN:
        // The dialog reports nothing when it closes, so its m_active is polled here; a missing
        // dialog counts as closed.
        if (!m_optionsModal || !m_optionsModal->m_active) p_ReturnToMainMenu();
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
        if (m_menuMode == m_MAP && m_mapWindow && m_mapWindow->m_layers.size() >= 2) {
            // BACK comes this way as well as Escape: with two or more layers one sub-map closes
            // and the state stays m_MAP, with a single layer the else branch leaves for the menu.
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
    // The title goes into the "hud" layer ahead of the widget list, so that the menu's widgets lie
    // over it.
    if (m_titleAnim) m_titleAnim->p_Draw4(m_canvas->p_GetLayer("hud"));
    c_ZelGui::m_DrawGuiList(m_canvas, m_guiList, "hud");
    if (m_menuMode == m_MAP && m_mapWindow) m_mapWindow->p_Draw5(m_canvas);
}

// An unknown name, or one asked for before the buttons exist, counts as not pressed. Using find
// also avoids adding a null entry, which the loops over m_buttons would dereference.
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

// Asking for the current state does nothing, so its entry work is not repeated. A case changes
// only what its state needs, and only m_MENU hides the credits panel, so the credits have to be
// left through m_MENU.
void c_MainMenuWindow::p_SetMode(int32_t mode) {
    if (m_menuMode == mode) return;
    m_menuMode = mode;
    auto hideTitle = [this] {
        if (m_titleAnim && m_titleAnim->m_title) m_titleAnim->m_title->m_shown = false;
    };
    switch (mode) {
    case m_PROMPT: m_statusLabel->p_SetText2(m_PRESS_ANY_KEY, -1); break;
    case m_MENU:
        hideTitle();
        p_ShowBack(false);
        p_SetMenuVisibility(true);
        if (m_creditsPanel) m_creditsPanel->p_Hide();
        // The label stays shown in the list; a lone space simply leaves nothing to see.
        m_statusLabel->p_SetText2(" ", -1);
        break;
    case m_MAP:
        hideTitle();
        p_ShowBack(true);
        p_SetMenuVisibility(false);
        m_statusLabel->p_SetText2(" ", -1);
        break;
    case m_OPTIONS_OPEN:
        hideTitle();
        p_ShowBack(false);
        p_SetMenuVisibility(false);
        if (m_optionsModal) p_ActivateModal(m_optionsModal);
        break;
    case m_CREDITS_OPEN:
        p_ShowBack(true);
        p_SetMenuVisibility(false);
        if (m_creditsPanel) m_creditsPanel->p_Show();
        break;
    case m_LOADING_OTHER:
        p_ShowBack(false);
        p_SetMenuVisibility(false);
        m_statusLabel->p_SetText2(m_LOADING, -1);
        break;
    default: break;
    }
}

void c_MainMenuWindow::p_Reset() {
    // Another mode has finished loading, so the loading text gives way to the map; any other state
    // is kept.
    if (m_menuMode == m_LOADING_OTHER) p_SetMode(m_MAP);
    m_statusLabel->p_SetText2(" ", -1);
    // Rewinds the timer to its full length and clears its fired flag, so the fade from black plays
    // again.
    m_fadeFromBlack->m_remaining = m_fadeFromBlack->m_duration;
    m_fadeFromBlack->m_fired = false;
}

void c_MainMenuWindow::p_ReturnToMainMenu() {
    bb_gamewindows_game = nullptr;
    if (c_GameModeHost* host = m_Host()) host->p_HostReturnedToMainMenu();
    // p_PlayEditor clears this flag when it hands over to the editor, so it has to be set again on
    // the way back.
    m_active = true;
    p_SetMode(m_MENU);
}

void c_MainMenuWindow::p_NewGame(const std::string& levelPath) {
    if (c_GameModeHost* host = m_Host()) host->p_HostNewGame(levelPath);
}

void c_MainMenuWindow::p_PlayEditor() {
    bb_printlog_PrintLog(" ");
    bb_printlog_PrintLog("------------- PRESSED MAP EDITOR -----------------");
    if (c_GameModeHost* host = m_Host()) host->p_HostNewMapEditor();
    p_SetMode(m_LOADING_OTHER);
    m_active = false;
}

bool c_MainMenuWindow::p_WasStarted(const std::string& levelPath) {
    c_GameModeHost* host = m_Host();
    return host && host->p_HostWasStarted(levelPath);
}

void c_MainMenuWindow::p_ForgetStarted() {
    if (c_GameModeHost* host = m_Host()) host->p_HostForgetStarted();
}
