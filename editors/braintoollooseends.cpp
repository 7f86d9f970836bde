/*
 * Lets a nerve that ends loose in one ganglion run on into another through the corner slots.
 * Invisible buttons follow the current ganglion's corner tiles: a click on an occupied slot jumps
 * to the soma of its nerve, and a click on an empty one opens a menu of the brain's loose ends.
 * Hovering a row there previews the ganglion of its soma, and clicking it grows a piece into the
 * chosen slot. The menu holds its brain and ends weakly, so p_Update2 first checks that they still
 * exist before it handles input.
 */
#include "editors/braintoollooseends.h"

#include <algorithm>

#include "content/generatormanager.h"
#include "editors/brainrenderer.h"
#include "editors/circuitwindow.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguishape.h"
#include "gui/zelguitooltip.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

using bb_braintool::kHud;
using bb_braintool::toolUsable;

namespace {

const std::string kSlotSound = "sfx/ui/category_open.ogg";

// The empty row's end: a reference that never named a piece (one that did
// and has expired is a dead loose end).
bool namesNoPiece(const WeakRef<c_Biobit>& end) {
    // owner_before compares what the references were made from, not whether it still lives. An
    // expired reference therefore differs from an empty one, while lock() gives null for both.
    const WeakRef<c_Biobit> none;
    return !end.owner_before(none) && !none.owner_before(end);
}

// A press of the left or right button in this update, a quick tap included.
bool anyPress() { return c_Cursor::m_main && (c_Cursor::m_left().p_WentDown() || c_Cursor::m_right().p_WentDown()); }

}  // namespace

void c_BrainToolLooseEnds::p_Init() {
    m_toolName = "select";
    // Cut to whole pixels: a hexToPixel of 25 gives 47.5 and so 47.
    const float size = static_cast<float>(static_cast<int32_t>(bb_hexes_hexToPixel * 1.9f));
    for (int32_t i = 0; i < c_HexTile::m_DIR_COUNT; ++i) {
        auto button = c_ZelGuiShape::m_new(0, 0, size, size, c_ZelGuiShape::m_OVAL, &m_widgets);
        button->m_centered = true;
        // Fully transparent: the oval serves only as the area that takes hover and clicks.
        button->m_color->m_alpha = 0.0f;
        button->p_AddButton(true, false);
        button->m_button->m_sfxPress = c_Asset::m_sfx(kSlotSound);
        auto tip = c_ZelGuiTooltip::m_new(button, 330, &m_widgets);
        tip->m_layerName = "tooltips";
        // This title differs from what p_SlotTitle returns for an empty slot, so the first showing
        // refills the tooltip.
        tip->p_AddTitle("Loose end slot");
        tip->p_AddDesc("Grow here to start a loose end.", nullptr);
        tip->p_AddDesc("Click to pull in an existing loose end.", nullptr);
        tip->p_Hide();
        // The three lists share one index, which is also the index into the ganglion's
        // m_cornerSlots.
        m_slotButtons.push_back(button);
        m_slotTooltips.push_back(tip);
        m_suppressed.push_back(false);
    }
    m_menu = c_ZelGuiMenubar::m_new(0, 0, 250, 250, &m_widgets);
    m_menu->m_color->p_Set17(*bb_globals_GUI_SMOKE);
    m_menu->m_borderWidth = 2;
    m_menu->m_borderColor->p_Set17(*bb_globals_GUI_WHITE);
    m_menu->m_borderFilled = false;
    auto label = c_ZelGuiLabel::m_new("Loose Ends", "devarorav_bold", 0, 25, &m_widgets);
    label->m_color->p_Set17(*bb_globals_GUI_SKYBLUE);
    label->p_SetParent(m_menu, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_NONE, 0);
    m_menu->p_Hide();
}

void c_BrainToolLooseEnds::p_Clear() {
    // The view goes back first, while the saved ganglion is still known.
    p_ClearHoverGanglion();
    m_menuBrain.reset();
    // The menu is null until p_Init has run.
    if (!m_menu) return;
    m_menu->p_ClearIcons();
    m_rows.clear();
    m_rowEnds.clear();
    m_menu->p_Hide();
}

void c_BrainToolLooseEnds::p_DeselectCorner() {
    if (m_menu) m_menu->p_Hide();
    // -1 means that no corner is chosen; p_Update2 pulls a loose end only for a corner of 0 or
    // more.
    m_selectedCorner = -1;
}

// Ends a preview by returning the view to the ganglion shown before it. Both references are
// dropped before any early return, so a stale one cannot be restored later. Without a saved
// ganglion the view stays as it is, which makes repeated calls harmless.
void c_BrainToolLooseEnds::p_ClearHoverGanglion() {
    Ref<c_Ganglion> saved = m_savedGanglion.lock();
    m_savedGanglion.reset();
    m_hoverGanglion.reset();
    Ref<c_Brain> brain = p_brain();
    // A brain replaced since (an undo, a redo) has ganglia of its own: the
    // old one would put the view, and the next edits, outside the creature.
    if (!saved || !brain ||
        std::find(brain->m_ganglia.begin(), brain->m_ganglia.end(), saved) == brain->m_ganglia.end())
        return;
    saved->p_ClearTileHighlights();
    brain->p_SetCurrentGanglion(saved);
}

// Rebuilds the menu from the brain's present loose ends. m_rows and m_rowEnds must stay parallel,
// since hover, click and drawing look up a row's end by its index. The menu is fitted to its rows
// last, and p_PlaceMenu needs that final size, so it has to be called afterwards.
void c_BrainToolLooseEnds::p_RecalculateLooseEndMenu() {
    m_menu->p_ClearIcons();
    m_rows.clear();
    m_rowEnds.clear();
    m_menu->m_size->p_y2(76);
    Ref<c_Brain> brain = p_brain();
    m_menuBrain = brain;
    Ref<c_Ganglion> current = brain ? brain->m_currentGanglion : nullptr;
    const float width = m_menu->m_size->p_x();
    if (brain)
        for (const Ref<c_Biobit>& end : brain->p_GetAllLooseEnds()) {
            // Must come first: the lines below use the end's tile and cell without a check.
            if (!toolUsable(end.get())) continue;
            Ref<c_Ganglion> g = end->m_tile->p_ganglion();
            auto row = c_ZelGuiShape::m_new(0, 0, width, 32, c_ZelGuiShape::m_RECT, nullptr);
            c_Biobit* soma = end->m_cell->p_GetSoma();
            auto label = c_ZelGuiLabel::m_new(
                (soma ? soma->m_name : end->m_name) + " " + end->m_cell->p_GetThreeLetterName(false), "devarorav_small",
                50, 6, nullptr);
            row->p_AddTextLabel(label);
            m_menu->p_AddIcon(row, c_ZelGuiMenubar::m_ALIGN_DOWN, "", "");
            row->m_button->m_sounds = false;
            row->m_button->m_hitGrow = 2;
            // An end whose tile lies in the current ganglion is listed but greyed out and
            // disabled, so that only ends from elsewhere can be pulled in.
            if (g == current) {
                row->m_color->p_Set19(*bb_globals_GUI_GREY_DARK);
                label->m_color->p_Set19(*bb_globals_GUI_GREY_LIGHT);
                row->m_button->m_enabled = false;
            } else {
                row->m_color->p_Set17(*g->p_GetColor2());
                label->m_color->p_Set15(0, 0, 0, 1);
            }
            m_rows.push_back(row);
            m_rowEnds.push_back(end);
        }
    if (m_rows.empty()) {
        auto row = c_ZelGuiShape::m_new(0, 0, width, 32, c_ZelGuiShape::m_RECT, nullptr);
        row->m_color->m_alpha = 0.0f;
        auto label = c_ZelGuiLabel::m_new(m_NONE_ROW, "devarorav_small", 0, 6, nullptr);
        label->m_color->p_Set19(*bb_globals_GUI_GREY_MID);
        row->p_AddTextLabel(label);
        m_menu->p_AddIcon(row, c_ZelGuiMenubar::m_ALIGN_DOWN, "", "");
        row->m_button->m_enabled = false;
        m_rows.push_back(row);
        // An empty reference keeps the lists parallel and marks the placeholder row, which
        // namesNoPiece tells from a dead end.
        m_rowEnds.emplace_back();
    }
    m_menu->p_FitSizeToIcons(c_ZelGuiMenubar::m_ALIGN_DOWN);
}

// Puts the menu 20 pixels left of the point and centres it vertically, but no higher than
// m_MENU_TOP. A menu of 250 by 140 at (600, 300) goes to x 330 and y 230; for a point near the top
// edge, m_MENU_TOP takes over as y.
void c_BrainToolLooseEnds::p_PlaceMenu(float x, float y) {
    m_menu->m_position->p_Set11(x - m_menu->m_size->p_x() - 20.0f,
                                std::max(y - m_menu->m_size->p_y() * 0.5f, m_MENU_TOP));
}

// Grows a neurite of the loose end's own type on a corner slot of the current ganglion, with the
// loose end as its parent. The ganglion is read from the brain at this moment, so a preview must
// have ended before the call. Returns null, with nothing marked as changed, when the end is
// unusable, the corner is out of range or the piece cannot be made.
Ref<c_Biobit> c_BrainToolLooseEnds::p_PullLooseEnd(c_Biobit* looseEnd, int32_t corner) {
    Ref<c_Brain> brain = p_brain();
    Ref<c_Ganglion> g = brain ? brain->m_currentGanglion : nullptr;
    if (!toolUsable(looseEnd) || !g || corner < 0 || corner >= static_cast<int32_t>(g->m_cornerSlots.size()))
        return nullptr;
    const bool simulated = looseEnd->m_cell->m_simulateAxons;
    Ref<c_BiobitGenerator> type =
        c_BiobitGenerator::m_Get(c_BiobitType::m_GetNeuriteScriptFile(looseEnd->m_type, simulated));
    Ref<c_Biobit> grown =
        type ? type->p_MakeBiobit(brain, g->m_cornerSlots[corner], bb_Self(looseEnd), nullptr) : nullptr;
    if (!grown) return nullptr;
    grown->m_name = looseEnd->m_name;
    // Name and graphic are carried over by hand: the name from the loose end, the graphic from the
    // cell's soma.
    if (c_Biobit* soma = looseEnd->m_cell->p_GetSoma()) grown->m_graphic = soma->m_graphic;
    // The nerve now runs on into this ganglion: one undo step.
    if (m_editor) m_editor->m_changed = true;
    return grown;
}

// Shows the ganglion of the nerve's soma and selects the soma. Only the view and the selection
// change, so no edit is recorded. A soma without a tile is still selected, but the view stays.
void c_BrainToolLooseEnds::p_JumpToSource(c_Biobit* looseEnd) {
    if (!toolUsable(looseEnd)) return;
    c_Biobit* soma = looseEnd->m_cell->p_GetSoma();
    if (!soma) return;
    if (soma->m_tile)
        if (Ref<c_Ganglion> g = soma->m_tile->p_ganglion()) {
            g->p_ClearTileHighlights();
            if (Ref<c_Brain> brain = p_brain()) brain->p_SetCurrentGanglion(g);
        }
    m_editor->p_SelectBit(soma);
    soma->p_InitGrowTimer();
}

// Also serves as the key for refreshing a tooltip: p_Update2 refills it only when this text
// differs from the title shown. Whatever should trigger a refill has to show up in this string.
std::string c_BrainToolLooseEnds::p_SlotTitle(c_Biobit* end) {
    if (!toolUsable(end)) return "Loose Ends";
    return end->m_name + " " + end->m_cell->p_GetThreeLetterName(false);
}

void c_BrainToolLooseEnds::p_FillSlotTooltip(const Ref<c_ZelGuiTooltip>& tip, c_Biobit* end) {
    tip->p_Clear();
    tip->p_AddTitle(p_SlotTitle(end));
    // The width first: the lines wrap to it.
    if (toolUsable(end)) {
        tip->m_size->p_x2(240);
        tip->p_AddDesc("Click: Jump to source", nullptr);
        // This tool leaves right-clicks alone: the delete tool clears the
        // loose end under the pointer.
        tip->p_AddDesc("Right-click: Clear", nullptr);
    } else {
        tip->m_size->p_x2(330);
        tip->p_AddDesc("Grow here to start a loose end.", nullptr);
        tip->p_AddDesc("Click to pull in an existing loose end.", nullptr);
    }
}

// Also true when the old brain has been freed, as the lock then gives null while the editor has a
// new one.
bool c_BrainToolLooseEnds::p_MenuOutlivedItsBrain() const {
    return m_menu && m_menu->m_shown && m_menuBrain.lock() != p_brain();
}

bool c_BrainToolLooseEnds::p_RowOutlivedItsEnd() const {
    // The placeholder row is passed over; counting it as dead would rebuild an empty menu on each
    // update.
    for (const WeakRef<c_Biobit>& end : m_rowEnds)
        if (!namesNoPiece(end) && !toolUsable(end.lock().get())) return true;
    return false;
}

void c_BrainToolLooseEnds::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    if (p_MenuOutlivedItsBrain()) {
        // Its ganglia went with the old brain: nothing to give the view back to.
        p_Clear();
        p_DeselectCorner();
    }
    if (m_menu->m_shown && p_RowOutlivedItsEnd()) {
        // A loose end died with the menu open (its part decomposed, live):
        // the rows are built anew from the ends that remain.
        p_ClearHoverGanglion();
        // The rebuild can change the menu's height, so it is placed again beside the slot it was
        // opened from.
        p_RecalculateLooseEndMenu();
        if (m_selectedCorner >= 0 && m_selectedCorner < static_cast<int32_t>(m_slotButtons.size())) {
            const Ref<c_ZelGuiShape>& slot = m_slotButtons[m_selectedCorner];
            p_PlaceMenu(slot->m_position->p_x(), slot->m_position->p_y());
        }
    }
    // Sets the hover and click flags that the rest of this method reads.
    c_ZelGui::m_UpdateGuiList(canvas, m_widgets);
    Ref<c_Ganglion> g = m_editor->p_ganglion();
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER) : nullptr;
    if (!g) return;
    // The menu opens when the click on a slot ends, so the press that began
    // it is no press outside the menu; a press and release in one update
    // opens it without closing it again.
    bool opened = false;
    for (int32_t i = 0;
         i < static_cast<int32_t>(m_slotButtons.size()) && i < static_cast<int32_t>(g->m_cornerSlots.size()); ++i) {
        const Ref<c_HexTile>& slot = g->m_cornerSlots[i];
        const Ref<c_ZelGuiShape>& button = m_slotButtons[i];
        if (layer) {
            // The slots lie in the brain layer but the buttons in screen coordinates, so they are
            // placed anew here to follow the view.
            Ref<c_Vector2> screen = canvas->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*slot->m_position), layer);
            button->p_SetPosition2(screen->p_x(), screen->p_y());
        }
        c_Biobit* end = slot->m_biobits.empty() ? nullptr : slot->m_biobits.front();
        const bool hovered = button->m_button && button->m_button->m_hover;
        if (button->m_button && button->m_button->m_clicked && !c_Cursor::m_IsBusy()) {
            if (end) {
                p_JumpToSource(end);
            } else {
                p_RecalculateLooseEndMenu();
                m_menu->p_Show();
                p_PlaceMenu(button->m_position->p_x(), button->m_position->p_y());
                m_selectedCorner = i;
                opened = true;
            }
            // Hides the tooltip after a click, even with the pointer still on the slot, until it
            // leaves or the cursor becomes busy.
            m_suppressed[i] = true;
        }
        if (!hovered || c_Cursor::m_IsBusy()) m_suppressed[i] = false;
        const Ref<c_ZelGuiTooltip>& tip = m_slotTooltips[i];
        tip->m_shown = hovered && !c_Cursor::m_IsBusy() && !m_suppressed[i];
        if (tip->m_shown && tip->p_GetTitleString() != p_SlotTitle(end)) p_FillSlotTooltip(tip, end);
    }
    if (m_menu->m_shown) {
        const bool menuHovered = m_menu->m_button && m_menu->m_button->m_hover;
        // A press outside the menu and its rows closes it. The rows have buttons of their own, so
        // they are checked separately from the menu's.
        if (anyPress() && !menuHovered && !opened) {
            bool rowHovered = false;
            for (const Ref<c_ZelGuiShape>& row : m_rows)
                if (row->m_button && row->m_button->m_hover) rowHovered = true;
            if (!rowHovered) {
                p_DeselectCorner();
                return;
            }
        }
        bool anyHovered = false;
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const Ref<c_Biobit> end = m_rowEnds[r].lock();
            const Ref<c_ZelGuiShape>& row = m_rows[r];
            // Passes over the placeholder, ends that have died and the disabled rows of the
            // ganglion the menu was built in.
            if (!end || !row->m_button || !row->m_button->m_enabled) continue;
            if (row->m_button->m_hover) {
                anyHovered = true;
                c_Biobit* soma = toolUsable(end.get()) ? end->m_cell->p_GetSoma() : nullptr;
                Ref<c_Ganglion> sg = soma && soma->m_tile ? soma->m_tile->p_ganglion() : nullptr;
                Ref<c_Brain> brain = p_brain();
                // Once the preview is up this no longer holds, so the highlight and grow timer are
                // set once per switch and not on each update.
                if (sg && brain && sg != brain->m_currentGanglion) {
                    // Saved only for the first preview: going from home A over a row of B to a row
                    // of C keeps A as the ganglion to return to.
                    if (m_savedGanglion.expired()) m_savedGanglion = brain->m_currentGanglion;
                    sg->p_ClearTileHighlights();
                    brain->p_SetCurrentGanglion(sg);
                    m_hoverGanglion = sg;
                    soma->m_tile->m_highlighted = true;
                    soma->p_InitGrowTimer();
                }
            }
            if (row->m_button->m_clicked && m_selectedCorner >= 0) {
                // The preview must end before the pull. p_PullLooseEnd grows in the current
                // ganglion, which would otherwise be the previewed one and not the one whose slot
                // was clicked.
                p_ClearHoverGanglion();
                p_PullLooseEnd(end.get(), m_selectedCorner);
                p_DeselectCorner();
                return;
            }
        }
        // With the pointer off all usable rows the view returns home.
        if (!anyHovered) p_ClearHoverGanglion();
    }
}

void c_BrainToolLooseEnds::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!c_CircuitWindow::m_CanEditBrain()) return;
    c_BrainTool::p_Draw5(canvas);
    if (!canvas) return;
    c_ZelGui::m_DrawGuiList(canvas, m_widgets, kHud);
    // Between a brain's replacement and the next update the rows still belong to the old brain, so
    // no somas are drawn for them.
    if (!m_menu->m_shown || p_MenuOutlivedItsBrain()) return;
    Ref<c_DrawLayer> hud = canvas->p_GetLayer(kHud);
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const Ref<c_Biobit> end = m_rowEnds[r].lock();
        // The end is checked again, as it may have died since the rows were built; the placeholder
        // row gives null here as well.
        c_Biobit* soma = toolUsable(end.get()) ? end->m_cell->p_GetSoma() : nullptr;
        if (!soma) continue;
        Ref<c_Vector2> at = m_rows[r]->p_GetDrawPos();
        // The soma sits left of the label, which starts at 50, and at 16 down it is in the middle
        // of the 32 high row.
        c_BrainRenderer::m_DrawBiobit(hud, soma, *c_Vector2::m_new2(at->p_x() + 24, at->p_y() + 16), 0, 0, 0, false,
                                      1.0f);
    }
}
