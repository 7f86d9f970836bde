/*
 * Builds dialog pieces on request and runs a floating window dragged by its title bar. The
 * creating methods of c_EggModal put their elements into the modal's m_guiList, which the base
 * class updates and draws in order, and keep references in members for later use. The close button
 * hangs on the darkened screen, so that has to be there first. c_DraggablePanel keeps a list of
 * its own and passes updates and drawing on to it. p_Init18 should run before p_CreatePlainPage,
 * because the page takes its width from the bar that p_Init18 rounds.
 */
#include "gui/eggmodal.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "scene2d/cursor.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

namespace {

// The element's centre at the device centre plus its position.
void atScreenCentre(c_ZelGuiElement& e) {
    e.m_centered = true;
    e.m_margin = 0;
    e.m_snapRatio->p_Set11(0.5f, 0.5f);
    e.m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN);
}

// Copies the components into the element's own colour object instead of sharing the reference, so
// a later tint of one element cannot change the global colour.
void copyColor(c_ZelColor& to, const c_ZelColor& from) { to.p_Set15(from.p_r(), from.p_g(), from.p_b(), from.m_alpha); }

// A gold dialog button with a black caption, centred at (x, y).
Ref<c_ZelGuiShape> goldButton(float x, float y, const std::string& caption, t_GuiList& list) {
    auto button =
        c_ZelGuiShape::m_new(x, y, c_EggModal::m_BUTTON_W, c_EggModal::m_BUTTON_H, c_ZelGuiShape::m_RECT, &list);
    copyColor(*button->m_color, *bb_globals_GUI_GOLD);
    button->m_centered = true;
    button->p_AddButton(true, false);
    // No list for the label: it belongs to the button, not to the dialog's list.
    auto label = c_ZelGuiLabel::m_new(caption, "devarorav", 0, 0, nullptr);
    button->p_AddTextLabel(label);
    copyColor(*label->m_color, *bb_globals_GUI_BLACK);
    return button;
}

}  // namespace

Ref<c_EggModal> c_EggModal::m_new() { return bb_New<c_EggModal>(); }

// Call this before the other creating methods: the modal draws m_guiList in order, and a picture
// added later would be drawn after the buttons that stand on it.
void c_EggModal::p_CreateEggPanelGraphic() {
    m_panelGraphic = c_ZelGuiGraphic::m_new(m_PANEL_PICTURE, 0, 0, 1, &m_guiList);
    atScreenCentre(*m_panelGraphic);
}

void c_EggModal::p_CreateCloseButton(const std::string& caption) {
    // Without a parent there is nothing to place the button against. m_closeButton then keeps its
    // former value, null if none was made, so callers have to check it.
    if (!m_darkenedScreen) {
        bb_printlog_PrintError(true, "EggModal: a close button needs the darkened screen to stand on");
        return;
    }
    auto button = goldButton(0, m_BUTTON_Y, caption, m_guiList);
    button->p_SetParent(m_darkenedScreen, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    button->m_centered = true;
    m_closeButton = button;
}

void c_EggModal::p_CreateTextbox(int32_t maxChars) {
    // Created without a list and pushed by hand below, after the bar picture, so that the bar is
    // drawn first and the text lands on top of it. The bar has the box as its parent and follows
    // its place.
    auto box = c_ZelGuiTextBox::m_new("devarorav", 0, m_TEXTBOX_Y, maxChars, nullptr);
    box->m_allowUpper = false;
    box->m_allowSymbols = false;
    atScreenCentre(*box);
    box->m_showClearButton = true;
    m_textBar = c_ZelGuiGraphic::m_new(m_BAR_PICTURE, 0, 0, 1, &m_guiList);
    m_textBar->p_SetParent(box, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    m_textBar->m_centered = true;
    m_guiList.push_back(box);
    m_textBox = box;
}

// With centres at -187 and 187 and a width of 290, the buttons span -332 to -42 and 42 to 332,
// which leaves a gap of 84. Cancel is stored in m_closeButton, the same member p_CreateCloseButton
// fills, so a dialog uses one or the other.
void c_EggModal::p_CreateEnterCancelButtons(const std::string& enterCaption, const std::string& cancelCaption) {
    m_enterButton = goldButton(-m_PAIR_X, m_BUTTON_Y, enterCaption, m_guiList);
    atScreenCentre(*m_enterButton);
    m_closeButton = goldButton(m_PAIR_X, m_BUTTON_Y, cancelCaption, m_guiList);
    atScreenCentre(*m_closeButton);
}

void c_EggModal::p_CreateDeleteButton() {
    // A square of 46 on the centre line spans -23 to 23, so it fits between the enter and cancel
    // buttons with 19 free on either side.
    auto button = c_ZelGuiShape::m_new(0, m_BUTTON_Y, m_BUTTON_H, m_BUTTON_H, c_ZelGuiShape::m_RECT, &m_guiList);
    copyColor(*button->m_color, *bb_globals_GUI_CRIMSON);
    atScreenCentre(*button);
    button->p_AddButton(true, false);
    button->p_AddGraphicIcon(c_ZelGuiGraphic::m_new(m_TRASH_ICON, 0, 0, 1, nullptr));
    m_deleteButton = button;
}

// Restores the colours goldButton gave and enables the button again, the reverse of
// p_InactivateEnterButton. Before the button exists both do nothing.
void c_EggModal::p_ActivateEnterButton() {
    if (!m_enterButton) return;
    if (m_enterButton->m_label) copyColor(*m_enterButton->m_label->m_color, *bb_globals_GUI_BLACK);
    copyColor(*m_enterButton->m_color, *bb_globals_GUI_GOLD);
    if (m_enterButton->m_button) m_enterButton->m_button->m_enabled = true;
}

void c_EggModal::p_InactivateEnterButton() {
    if (!m_enterButton) return;
    // The greys are plain vectors, not colours, so each component is limited to 0 to 1 (1.2 would
    // become 1), and the element keeps its own alpha.
    auto grey = [](c_ZelColor& c, const c_Vector3& v) {
        c.p_Set15(std::clamp(v.p_x(), 0.0f, 1.0f), std::clamp(v.p_y(), 0.0f, 1.0f), std::clamp(v.p_z(), 0.0f, 1.0f),
                  c.m_alpha);
    };
    grey(*m_enterButton->m_color, *bb_globals_GUI_GREY_DARK);
    if (m_enterButton->m_label) grey(*m_enterButton->m_label->m_color, *bb_globals_GUI_GREY_MID);
    if (m_enterButton->m_button) m_enterButton->m_button->m_enabled = false;
}

// ---------------------------------------------------------------------------

namespace {
// Colour components run from 0 to 1, hence the division of 8-bit levels by 255: 10 gives about
// 0.04, 202 about 0.79.
constexpr float kBarGrey = 10.0f / 255, kTitleGrey = 202.0f / 255;
}

// Makes the bare bar only; title, buttons and strip come with p_Init18. With a null list the
// caller has to keep, update and draw the panel itself.
Ref<c_DraggablePanel> c_DraggablePanel::m_new(float x, float y, float width, float height, int32_t kind,
                                              t_GuiList* list) {
    auto panel = bb_New<c_DraggablePanel>();
    panel->p_SetPosition2(x, y);
    panel->m_size->p_Set11(width, height);
    panel->m_kind = kind;
    if (list) list->push_back(panel);
    return panel;
}

void c_DraggablePanel::p_Init18(const std::string& title, const std::string& iconName, float iconScale) {
    // Rounded down to whole pixels first, since the close button, the strip and the page all take
    // their measures from this size: 300.7 becomes 300.
    m_size->p_Set11(std::trunc(m_size->p_x()), std::trunc(m_size->p_y()));
    m_color->p_Set15(kBarGrey, kBarGrey, kBarGrey);
    p_AddButton(false, false);
    m_button->m_sounds = false;
    m_draggable = true;

    auto label = c_ZelGuiLabel::m_new(title, "devarorav_small", 0, 0, nullptr);
    p_AddTextLabel(label);
    label->m_color->p_Set15(kTitleGrey, kTitleGrey, kTitleGrey);

    auto icon = c_ZelGuiGraphic::m_new("gfx/menus/" + iconName, 0, 0, iconScale, nullptr);
    p_AddGraphicIcon(icon);
    // Half the title's width plus 18 to the left, so the label must exist by now. A title 101 wide
    // gives -68.5, cut to -68.
    icon->p_SetPosition2(std::trunc(-18 - label->m_size->p_x() / 2), 0);
    icon->m_color->p_Set15(kTitleGrey, kTitleGrey, kTitleGrey);

    const float side = m_size->p_y();
    m_closeButton = c_ZelGuiShape::m_new(-side, 0, side, side, m_RECT, &m_guiList);
    m_closeButton->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    // The square itself is invisible; only the cross on it shows.
    m_closeButton->m_color->m_alpha = 0;
    auto cross = c_ZelGuiGraphic::m_new(m_CLOSE_ICON, 0, 0, 1, nullptr);
    m_closeButton->p_AddGraphicIcon(cross);
    cross->m_color->p_Set15(kTitleGrey, kTitleGrey, kTitleGrey);
    m_closeButton->p_AddButton(true, false);

    m_strip = c_ZelGuiShape::m_new(0, 0, m_size->p_x(), m_STRIP_HEIGHT, m_RECT, &m_guiList);
    m_strip->m_color->p_Set15(kBarGrey, kBarGrey, kBarGrey);
    m_strip->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
    m_strip->p_AddButton(false, false);
    m_strip->m_button->m_sounds = false;
}

// Uses the bar's width at the time of the call; a later change of the bar's size does not reach
// the page.
void c_DraggablePanel::p_CreatePlainPage(float height) {
    m_page = c_ZelGuiShape::m_new(0, 0, m_size->p_x(), height, m_RECT, &m_guiList);
    m_page->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
    copyColor(*m_page->m_color, *bb_globals_GUI_SMOKE);
    m_page->p_AddButton(false, true);
}

void c_DraggablePanel::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    // Part of the bar always stays on the canvas, where it can be grabbed.
    const float w = m_size->p_x(), h = m_size->p_y();
    const float cw = canvas ? canvas->m_size->p_x() : 0, ch = canvas ? canvas->m_size->p_y() : 0;
    if (canvas) {
        // For a bar 400 wide and 30 high on a canvas of 1280 by 720, x stays within -340 to 1220
        // and y within 60 to 630. The upper limit is applied last, so it wins when the canvas is
        // too small for both.
        m_position->p_x2(std::min(std::max(m_position->p_x(), m_KEEP_VISIBLE - w), cw - m_KEEP_VISIBLE));
        m_position->p_y2(std::min(std::max(m_position->p_y(), m_KEEP_VISIBLE), ch - m_KEEP_VISIBLE - h));
    }
    // After the clamp, so the contents are updated against the bar's corrected position.
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);
    // Accepts a null shape or one without a button, because the page is optional and the strip is
    // missing until p_Init18.
    auto hovered = [](const Ref<c_ZelGuiShape>& s) { return s && s->m_button && s->m_button->m_hover; };
    if (c_Cursor::m_main && (hovered(bb_Self<c_ZelGuiShape>(this)) || hovered(m_strip) || hovered(m_page))) {
        c_Cursor::m_SetBusy();
    }
    // Read after the list update, so it sees this update's press. Closing only hides the panel: it
    // stays in its owner's list and can be shown again through m_shown.
    if (m_shown && m_closeButton && m_closeButton->m_button && m_closeButton->m_button->m_pressed) m_shown = false;
}

void c_DraggablePanel::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    // Walks a copy, so an element that changes m_guiList while drawing cannot invalidate the loop.
    for (const auto& e : std::vector<Ref<c_ZelGuiElement>>(m_guiList.begin(), m_guiList.end())) e->p_Draw4(layer);
}
