/*
 * Gives the brain editor's tools their common ground: a tab in the strip, guarded access to the
 * editor's state, and small input and piece helpers. Which tool is active and what the mouse is
 * over live in the editor alone; the tools read them through the accessors here, which return null
 * or false without an editor. On each update p_UpdateTab passes the active state to the tab, which
 * picks its picture from it, and p_Draw5 later draws that tab.
 */
#include "editors/braintool.h"

#include "editors/circuitwindow.h"
#include "engine/image2.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

// The address breaks ties, so two different pieces with equal ids remain separate keys. Both
// references must be non-null, and an id must not change while its piece is a key in the map.
bool t_BiobitIdLess::operator()(const Ref<c_Biobit>& a, const Ref<c_Biobit>& b) const {
    if (a->m_id != b->m_id) return a->m_id < b->m_id;
    return a.get() < b.get();
}

Ref<c_BrainTab> c_BrainTab::m_new(const std::string& iconFile, float y) {
    auto tab = bb_New<c_BrainTab>();
    tab->m_baseImage = m_BASE_IMAGE;
    tab->m_base = c_ZelGuiGraphic::m_new(m_BASE_IMAGE, 0, y, 1, &tab->m_parts);
    // Moves the base up by half its height, so y 100 with height 40 gives 80. The x of 0 holds
    // only until p_Update2 runs with a brain present.
    tab->m_base->p_SetPosition2(0, y - tab->m_base->m_size->p_y() * 0.5f);
    tab->m_base->p_AddButton(true, false);
    tab->m_icon = c_ZelGuiGraphic::m_new(m_FOLDER + iconFile, 0, 0, 0.8f, &tab->m_parts);
    tab->m_icon->p_SetParent(tab->m_base, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    tab->m_icon->m_centered = true;
    // Placed, hit and drawn in the brain view's coordinates.
    tab->m_base->m_layerName = "brainhud";
    tab->m_icon->m_layerName = "brainhud";
    return tab;
}

// The tooltip hangs on the base and starts hidden; p_Update2 then shows it according to the hover
// state. An empty extra text adds no grey paragraph.
void c_BrainTab::p_AddTooltip(const std::string& title, const std::string& text, const std::string& extra) {
    m_tooltip = c_ZelGuiTooltip::m_new(m_base, m_TOOLTIP_WIDTH, &m_parts);
    m_tooltip->p_AddTitle(title);
    m_tooltip->p_AddDesc(text, nullptr);
    if (!extra.empty()) m_tooltip->p_AddDesc(extra, c_ZelColor::m_new2(*bb_globals_GUI_GREY_LIGHT));
    m_tooltip->p_SnapToLeft();
    m_tooltip->p_Hide();
}

bool c_BrainTab::p_Pressed() const { return m_base && m_base->m_button && m_base->m_button->m_pressed; }

bool c_BrainTab::p_Hovered() const { return m_base && m_base->m_button && m_base->m_button->m_hover; }

void c_BrainTab::p_Update2(const Ref<c_ZelCanvas>& canvas, bool hasBrain) {
    if (hasBrain) m_base->m_position->p_x2(m_X);
    // Disabled wins over selected, so a tab that is both shows the disabled picture.
    const std::string image = !m_enabled ? m_DISABLED_IMAGE : m_selected ? m_SELECTED_IMAGE : m_BASE_IMAGE;
    if (m_base->m_button) m_base->m_button->m_enabled = m_enabled;
    const float grey = m_enabled ? 1.0f : 0.5f;
    m_icon->m_color->p_Set15(grey, grey, grey);
    // The picture is set only when it differs from the one remembered in m_baseImage, not on every
    // update.
    if (image != m_baseImage) {
        m_baseImage = image;
        m_base->p_SetImage2(image);
    }
    if (m_tooltip) m_tooltip->m_shown = p_Hovered();
    m_base->p_Update2(canvas);
    m_icon->p_Update2(canvas);
    if (m_tooltip) m_tooltip->p_Update2(canvas);
    if (p_Hovered()) c_Cursor::m_SetBusy();
}

void c_BrainTab::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (!layer) return;
    m_base->p_Draw4(layer);
    m_icon->p_Draw4(layer);
    // The tooltip goes on a layer of its own, reached through the canvas, which the layer holds
    // only weakly. If the canvas or that layer is gone, the tab is still drawn, without its
    // tooltip.
    Ref<c_ZelCanvas> canvas = layer->m_canvas.lock();
    if (m_tooltip && canvas)
        if (Ref<c_DrawLayer> fx = canvas->p_GetLayer("brainfx")) m_tooltip->p_Draw4(fx);
}

// The layer lookup may yield null; p_Draw4 checks for that.
void c_BrainTool::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (m_tab && canvas) m_tab->p_Draw4(canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER));
}

bool c_BrainTool::p_IsActiveTool() const { return m_editor && m_editor->m_activeTool == this; }

// Passing null leaves no tool active, and p_IsActiveTool is then false for all of them.
void c_BrainTool::p_SetActiveTool2(c_BrainTool* tool) {
    if (m_editor) m_editor->m_activeTool = tool;
}

c_HexTile* c_BrainTool::p_mouseOverTile() const { return m_editor ? m_editor->m_hoverTile : nullptr; }

c_Biobit* c_BrainTool::p_mouseOverBit() const {
    // The hover is found once per update; a tool earlier in the list may have
    // killed that piece since, and the tools after it must not act on it.
    c_Biobit* b = m_editor ? m_editor->m_hoverBit : nullptr;
    return b && !b->m_dead ? b : nullptr;
}

Ref<c_Brain> c_BrainTool::p_brain() const { return m_editor ? m_editor->p_brain() : nullptr; }

// The selected mark is read afresh from the editor, so when another tool becomes active this tab
// loses its mark on its next update without being told.
void c_BrainTool::p_UpdateTab(const Ref<c_ZelCanvas>& canvas) {
    if (!m_tab) return;
    m_tab->m_selected = p_IsActiveTool();
    m_tab->p_Update2(canvas, p_brain() != nullptr);
}

namespace bb_braintool {

// These helpers test the input object first and report "not pressed" while it does not exist.
bool shiftDown() { return c_Key::m_main && c_Key::m_Down(c_CircuitWindow::m_KEY_SHIFT, ""); }
bool ctrlDown() { return c_Key::m_main && c_Key::m_Down(c_CircuitWindow::m_KEY_CTRL, ""); }
bool keyHit(int32_t key) { return c_Key::m_main && c_Key::m_Hit(key, "") > 0; }
bool leftHit() { return c_Cursor::m_main && c_Cursor::m_left().p_WentDown(); }
bool leftDown() { return c_Cursor::m_main && c_Cursor::m_left().m_down; }
bool leftHeldOrTapped() { return c_Cursor::m_main && c_Cursor::m_left().p_HeldOrTapped(); }
bool leftReleased() { return c_Cursor::m_main && c_Cursor::m_left().p_WentUp(); }
bool leftTapped() { return c_Cursor::m_main && c_Cursor::m_left().p_Tapped(); }
bool rightHit() { return c_Cursor::m_main && c_Cursor::m_right().p_WentDown(); }
bool rightHeldOrTapped() { return c_Cursor::m_main && c_Cursor::m_right().p_HeldOrTapped(); }

bool toolUsable(const c_Biobit* b) { return b && !b->m_dead && b->m_tile && b->m_cell && b->m_tile->p_ganglion(); }

// Turns the editor's plain tile pointer into a counted reference, for a tool that has to keep the
// tile.
Ref<c_HexTile> selfTile(c_HexTile* t) { return t ? bb_Self(t) : nullptr; }

bool isCornerSlot(const c_Ganglion& g, const c_HexTile* t) {
    for (const Ref<c_HexTile>& c : g.m_cornerSlots)
        if (c.get() == t) return true;
    return false;
}

// The cell is marked before p_Kill, so the mark does not depend on what the kill does to the
// piece's link to its cell. Null or dead pieces return before either step.
void killWithRebuild(c_Biobit* b) {
    if (!b || b->m_dead) return;
    if (b->m_cell) b->m_cell->m_needsSolverSetup = true;
    b->p_Kill();
}

void drawCursor(const Ref<c_ZelCanvas>& canvas, const Ref<c_Image2>& image, float dx, float dy, float angle,
                float scale) {
    if (!canvas || !image) return;
    Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
    if (!hud) return;
    // The position is taken in the hud layer's coordinates. The offset is added before the cast,
    // which cuts to whole units: 100.7 + 0.5 gives 101.
    Ref<c_Vector2> at = canvas->p_CursorPos(hud);
    hud->p_DrawImage2(image, static_cast<float>(static_cast<int32_t>(at->p_x() + dx)),
                      static_cast<float>(static_cast<int32_t>(at->p_y() + dy)), angle, scale, scale);
}

}  // namespace bb_braintool
