/*
 * Keeps a set of numbered slots in step with the selection and draws each slot's voltage trace
 * over shared stimulation bands. A selection sync first empties slots, then fills free ones; a
 * slot's piece, graph and label sit in three arrays under the same index and are set and cleared
 * together. Each update feeds the bands, then, if the panel is enabled, lays out the occupied
 * slots, moves the cursor line and reads the wheel. Heights and widths all derive from the panel's
 * own size, so that size has to be current before the graph box is measured.
 */
#include "editors/multitrace.h"

#include <algorithm>

#include "core/printlog.h"
#include "core/text.h"
#include "editors/circuitwindow.h"
#include "editors/neurondetailpanel.h"
#include "gui/graphdata.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

// ================================================================ stimulation graph

Ref<c_StimulationGraph> c_StimulationGraph::m_Create(float x, float y, float width, float height,
                                                     const Ref<c_ZelGuiElement>& parent, t_GuiList* list) {
    auto graph = bb_New<c_StimulationGraph>();
    graph->p_SetPosition2(x, y);
    graph->m_size->p_Set11(width, height);
    graph->m_kind = m_RECT;
    graph->m_min = m_MIN_MV;
    graph->m_max = m_MAX_MV;
    graph->m_scale = graph->p_ComputeScale();
    graph->m_data = c_GraphDataSweep::m_new(m_CAPACITY);
    if (list) list->push_back(graph);
    if (parent) graph->p_SetParent(parent, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    // Zero alpha leaves the graph without a background of its own; what shows is the bands.
    graph->m_color->p_Set15(0, 0, 0, 0);
    graph->m_lineColor = c_ZelColor::m_new5(bb_globals_GUI_OPTO_BLUE);
    graph->m_lineColor->m_alpha = m_BAND_ALPHA;
    graph->m_accentColor = c_ZelColor::m_new5(bb_globals_GUI_OPTO_YELLOW);
    graph->m_accentColor->m_alpha = m_BAND_ALPHA;
    return graph;
}

// The cast holds because m_Create gives this graph a c_GraphDataSweep; putting another kind of
// data into m_data would break every caller.
c_GraphDataSweep& c_StimulationGraph::p_sweep() const { return static_cast<c_GraphDataSweep&>(*m_data); }

// A null history leaves the sweep cleared, with its head and length untouched by the lines below.
void c_StimulationGraph::p_SyncToData(const Ref<c_GraphData>& history) {
    c_GraphDataSweep& sweep = p_sweep();
    sweep.p_Clear6(0);
    if (!history) return;
    const int32_t capacity = sweep.m_historyMax;
    // The head is held within the last m_historyLength places of the sweep: with a maximum of 800
    // and a length of 300 it lands in 500 to 799. The bounds use the length from before
    // p_ResizeTo, and std::clamp needs the lower one not to exceed the upper, so that length must
    // be at least 1.
    sweep.m_head = std::clamp(history->p_GetCurrentHead(), capacity - sweep.m_historyLength, std::max(capacity - 1, 0));
    sweep.p_ResizeTo(history->p_GetHistoryLength());
}

// The width is passed in on each call because the panel's width follows the canvas. When both
// flags are set, excitation wins.
void c_StimulationGraph::p_UpdateData(float width, bool excite, bool inhibit) {
    m_size->p_x2(width);
    c_GraphDataSweep& sweep = p_sweep();
    // The sweep supplies the point, which is filled in here and then handed back to be added.
    Ref<c_Vector3> point = sweep.p_GetNextPointToAdd();
    const float height = m_size->p_y();
    // The thickness is the graph's current height, 162 in the normal strip and 372 in the expanded
    // one, centred on -20, which is halfway between -115 and 75.
    if (excite) point->p_Set20(height, m_BAND_MV, c_GraphData::m_MARK_PLAIN);
    else if (inhibit) point->p_Set20(height, m_BAND_MV, c_GraphData::m_MARK_ACCENT);
    else point->p_Set20(1, m_BAND_MV, c_GraphData::m_MARK_GAP);
    sweep.p_AddPointToData(point);
}

// ================================================================ expand button

Ref<c_TraceExpandButton> c_TraceExpandButton::m_Create(const Ref<c_ZelGuiElement>& parent) {
    auto button = bb_New<c_TraceExpandButton>();
    button->p_SetPosition2(6, 2);
    button->m_size->p_Set11(m_SIZE, m_SIZE);
    button->m_color->p_Set17(*bb_globals_GUI_WHITE);
    button->p_AddButton(true, false);
    button->m_button->m_sounds = false;
    if (parent) button->p_SetParent(parent, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    // The button passes updates and draws on to this tooltip itself, in p_Update2 and p_Draw4.
    button->m_tooltip = c_ZelGuiTooltip::m_new(button, 260, nullptr);
    button->m_tooltip->m_layerName = "tooltips";
    button->m_tooltip->p_AddTitle(m_EXPAND_TITLE);
    button->m_tooltip->p_AddDesc(c_ExpandButton::m_KEY_LINE, nullptr);
    button->m_tooltip->p_AddDesc(c_ExpandButton::m_ZOOM_LINE, nullptr);
    button->m_tooltip->p_SnapToRight();
    button->m_tooltip->p_Hide();
    // Comes last because it looks up the tooltip's title, and because it is what gives the button
    // its triangle shape.
    button->p_SetExpanded(false);
    return button;
}

// Changes the button's look and title and nothing else; the strip's height is the work of the
// panel's p_ToggleExpanded, which calls this.
void c_TraceExpandButton::p_SetExpanded(bool expanded) {
    m_expanded = expanded;
    // Pointing up to grow the strip, down to shrink it.
    m_kind = expanded ? m_TRIANGLE_DOWN : m_TRIANGLE_UP;
    if (Ref<c_ZelGuiLabel> title = m_tooltip ? m_tooltip->p_GetTitleLabel() : nullptr)
        title->p_SetText2(expanded ? m_SHRINK_TITLE : m_EXPAND_TITLE, -1);
}

bool c_TraceExpandButton::p_Pressed() const {
    if (m_button && m_button->m_pressed) return true;
    // Without a c_Key::m_main the keyboard is not asked, and a click is the one way to press the
    // button.
    return c_Key::m_main && c_Key::m_Hit(m_KEY_BACKTICK, "") > 0;
}

void c_TraceExpandButton::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    if (m_tooltip) {
        m_tooltip->m_shown = m_button && m_button->m_hover;
        m_tooltip->p_Update2(canvas);
    }
}

// The tooltip goes to its own named layer instead of the one passed in. If the canvas is gone or
// has no such layer, the tooltip is skipped and the button still draws.
void c_TraceExpandButton::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    Ref<c_ZelCanvas> canvas = layer ? layer->m_canvas.lock() : nullptr;
    if (m_tooltip && canvas)
        if (Ref<c_DrawLayer> tips = canvas->p_GetLayer(m_tooltip->m_layerName)) m_tooltip->p_Draw4(tips);
}

// ================================================================ panel

Ref<c_NeuronMultiTracePanel> c_NeuronMultiTracePanel::m_Create(c_CircuitWindow* editor) {
    auto panel = bb_New<c_NeuronMultiTracePanel>();
    // Held as a plain pointer, so the editor has to outlive the panel's use of it.
    panel->m_editor = editor;
    // The width stays 0 until the first p_Update2 takes it from the canvas. The size is set before
    // p_Init, which measures the graph box from it.
    panel->m_size->p_Set11(0, m_HEIGHT);
    panel->m_kind = m_RECT;
    panel->p_Init();
    panel->p_SetVertSnap(bb_zelgui::SNAP_SCREEN);
    // Measured from the snapped screen edge, so minus the height puts the strip's lower side on
    // that edge.
    panel->p_SetPosition2(0, -m_HEIGHT);
    return panel;
}

void c_NeuronMultiTracePanel::p_Init() {
    m_color->p_Set17(*bb_globals_GUI_SMOKE);
    p_AddButton(false, true);
    m_button->m_sounds = false;
    Ref<c_ZelGuiElement> self = bb_Self(this);
    m_expandButton = c_TraceExpandButton::m_Create(self);
    // Indexed by slot, so the order here decides which colour a slot's graph, label and tile get.
    // There must be m_SLOTS entries: a shorter list would leave null colours that p_TrackBiobit
    // dereferences.
    m_slotColors = {c_ZelColor::m_new3(*bb_globals_GUI_GOLD),
                    c_ZelColor::m_new(209.0f / 255.0f, 106.0f / 255.0f, 191.0f / 255.0f, 1),
                    c_ZelColor::m_new3(*bb_globals_GUI_GREEN_CALORIE),
                    c_ZelColor::m_new2(*bb_globals_GUI_GREY_LIGHT),
                    c_ZelColor::m_new2(*bb_globals_GUI_HIGHLIGHT_SALMON),
                    c_ZelColor::m_new3(*bb_globals_GUI_WHITE)};
    const auto box = p_GetGraphSize();
    m_stimGraph = c_StimulationGraph::m_Create(box[0], box[1], box[2], box[3], self, nullptr);
    m_cursorLine = c_ZelGuiShape::m_new(0, 0, 1, m_HEIGHT, m_RECT, nullptr);
    m_cursorLine->m_color->p_Set17(*bb_globals_GUI_GOLD_LIGHT);
    m_cursorLine->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    // Hidden until p_Update2 finds the mouse inside the graph box.
    m_cursorLine->p_Hide();
}

// For a strip 1280 wide and 190 high this gives 4, 24, 1272, 162: the box ends at 24 + 162 = 186,
// 4 above the lower side.
std::array<float, 4> c_NeuronMultiTracePanel::p_GetGraphSize() const {
    return {m_BOX_X, m_BOX_Y, m_size->p_x() - 2 * m_BOX_X, m_size->p_y() - 2 * m_BOX_X - 20};
}

// Compares by identity. Empty slots are passed over, so a null piece gives -1 just like an
// untracked one.
int32_t c_NeuronMultiTracePanel::p_SlotOf(const c_Biobit* bit) const {
    for (int32_t i = 0; i < m_SLOTS; ++i)
        if (m_slotBits[i] && m_slotBits[i].get() == bit) return i;
    return -1;
}

int32_t c_NeuronMultiTracePanel::p_OccupiedSlots() const {
    return static_cast<int32_t>(std::count_if(m_slotBits.begin(), m_slotBits.end(), [](auto& b) { return !!b; }));
}

// All three go together, because p_Update2 uses a slot's graph and label without a check wherever
// its piece is set.
void c_NeuronMultiTracePanel::p_EmptySlot(int32_t slot) {
    m_slotBits[slot] = nullptr;
    m_slotGraphs[slot] = nullptr;
    m_slotLabels[slot] = nullptr;
}

void c_NeuronMultiTracePanel::p_SyncToSelectedList(const std::vector<Ref<c_Biobit>>& selection,
                                                   const c_BiobitMap& traces) {
    // Freeing comes before filling. With six slots taken and the piece in slot 2 swapped for
    // another, the newcomer finds slot 2 empty; in the reverse order it would find no room and be
    // dropped.
    for (int32_t i = 0; i < m_SLOTS; ++i)
        if (m_slotBits[i] && std::find(selection.begin(), selection.end(), m_slotBits[i]) == selection.end())
            p_EmptySlot(i);
    for (const Ref<c_Biobit>& bit : selection) {
        // Pieces that already have a slot are left alone, which keeps their colour and also makes
        // a duplicate in the selection harmless.
        if (!bit || p_SlotOf(bit.get()) >= 0) continue;
        auto it = traces.find(bit);
        // A piece without an entry in the map is passed on with a null history, which logs an
        // error and takes no slot.
        p_TrackBiobit(bit, it != traces.end() ? it->second : nullptr);
    }
}

void c_NeuronMultiTracePanel::p_TrackBiobit(const Ref<c_Biobit>& bit, const Ref<c_GraphData>& history) {
    if (!bit) return;
    if (!history) {
        bb_printlog_PrintError(true, m_NO_HISTORY);
        return;
    }
    int32_t slot = 0;
    while (slot < m_SLOTS && m_slotBits[slot]) ++slot;
    if (slot == m_SLOTS) return;
    Ref<c_ZelGuiElement> self = bb_Self(this);
    const auto box = p_GetGraphSize();
    // The graph starts out covering the whole box; the next enabled p_Update2 cuts it down to its
    // share of the height.
    auto graph = c_ZelGuiGraph::m_new(box[0], box[1], box[2], box[3], c_StimulationGraph::m_MIN_MV,
                                      c_StimulationGraph::m_MAX_MV, history, nullptr);
    graph->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    graph->m_lineColor->p_Set17(*m_slotColors[slot]);
    // A clear background lets the stimulation bands show through.
    graph->m_color->m_alpha = 0;
    // Every newly tracked piece restarts the shared bands, lined up with that piece's history.
    m_stimGraph->p_SyncToData(history);
    // Labels stand at fixed places by slot, not by row: slot 2 starts at 150 * 2 + 42 = 342.
    auto label = c_ZelGuiLabel::m_new(bit->p_GetNiceName(false), m_LABEL_FONT,
                                      m_LABEL_STEP * static_cast<float>(slot) + m_LABEL_X, m_LABEL_Y, nullptr);
    label->p_SetParent(self, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    label->m_color->p_Set17(*m_slotColors[slot]);
    bb_printlog_PrintLog("tracing '" + label->m_text + "' in slot " + bb_text_FromInt(slot));
    m_slotBits[slot] = bit;
    m_slotGraphs[slot] = graph;
    m_slotLabels[slot] = label;
}

void c_NeuronMultiTracePanel::p_ToggleExpanded(bool expanded) {
    m_expandButton->p_SetExpanded(expanded);
    // The height changes first, since the graph heights, the box and the position below are all
    // computed from it.
    m_size->p_y2(expanded ? m_EXPANDED_HEIGHT : m_HEIGHT);
    // Expanded, this is 400 - 24 - 4 = 372, the full box height; the next enabled p_Update2
    // divides it among the occupied slots.
    for (const Ref<c_ZelGuiGraph>& graph : m_slotGraphs)
        if (graph) graph->m_size->p_y2(m_size->p_y() - m_BOX_Y - m_BOX_X);
    // The bands keep covering the whole graph box.
    m_stimGraph->m_size->p_y2(p_GetGraphSize()[3]);
    // Moving the top up by the new height keeps the lower side where it was.
    m_position->p_y2(-m_size->p_y());
}

// Turns the glow on and does not turn it off: the tile of a piece that has left its slot is not
// touched here.
void c_NeuronMultiTracePanel::p_UpdateTileHighlights() {
    for (int32_t i = 0; i < m_SLOTS; ++i) {
        const Ref<c_Biobit>& bit = m_slotBits[i];
        if (!bit || !bit->m_tile) continue;
        bit->m_tile->m_highlighted = true;
        if (!bit->m_tile->m_highlightColor) bit->m_tile->m_highlightColor = c_ZelColor::m_new4();
        bit->m_tile->m_highlightColor->p_Set17(*m_slotColors[i]);
    }
}

void c_NeuronMultiTracePanel::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    // Taken before p_GetGraphSize below, so that a resized canvas counts in this same update.
    if (canvas) m_size->p_x2(canvas->m_size->p_x());
    bool excite = false, inhibit = false;
    size_t samples = 0;
    for (const Ref<c_Biobit>& bit : m_slotBits) {
        if (!bit) continue;
        const int32_t light =
            bit->m_cell && bit->m_cell->m_brain ? bit->m_cell->m_brain->m_optogeneticLight : c_Brain::m_LIGHT_NONE;
        // One excited piece in any slot is enough to turn the shared band blue, whether by its own
        // positive stimulation or by the blue light of its brain.
        excite = excite || bit->m_stimulation > 0 || light == c_Brain::m_LIGHT_BLUE;
        inhibit = inhibit || bit->m_stimulation < 0 || light == c_Brain::m_LIGHT_YELLOW;
        // Assigned, not summed: the count is that of the last occupied slot. With three pieces of
        // 4 samples each, 4 band points are added; a sum would add 12 and run the bands ahead of
        // the traces.
        samples = bit->m_voltageHistory.size();
    }
    const auto box = p_GetGraphSize();
    for (size_t i = 0; i < samples; ++i) m_stimGraph->p_UpdateData(box[2], excite, inhibit);
    m_stimGraph->p_Update2(canvas);
    // The bands have been fed by now, so they advance even while the panel is disabled; layout,
    // cursor line and wheel are skipped.
    if (!p_IsEnabled()) return;

    const int32_t k = p_OccupiedSlots();
    // Rounded down to whole pixels: four traces in a box of 162 get 40 each, not 40.5. The test on
    // k avoids a division by zero when no slot is taken.
    const float height = k > 0 ? static_cast<float>(static_cast<int32_t>(box[3] / static_cast<float>(k))) : 0;
    int32_t j = 0;
    for (int32_t i = 0; i < m_SLOTS; ++i) {
        if (!m_slotBits[i]) continue;
        // Rows are counted by j, not by slot, so freed slots leave no holes: with slots 0 and 3
        // taken in a box of 162, the graphs start at 24 and 24 + 81 = 105.
        m_slotGraphs[i]->p_SetPosition2(box[0], box[1] + static_cast<float>(j++) * height);
        m_slotGraphs[i]->m_size->p_Set11(box[2], height);
        m_slotGraphs[i]->p_Update2(canvas);
        m_slotLabels[i]->p_Update2(canvas);
    }

    Ref<c_Vector2> at = p_GetDrawPos();
    Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(m_layerName) : nullptr;
    Ref<c_Vector2> mouse = layer ? canvas->p_CursorPos(layer) : nullptr;
    // Made relative to the panel, because the box is given that way and the cursor line is the
    // panel's child.
    const float mx = mouse ? mouse->p_x() - at->p_x() : -1, my = mouse ? mouse->p_y() - at->p_y() : -1;
    if (mouse && mx >= box[0] && mx < box[0] + box[2] && my >= box[1] && my < box[1] + box[3]) {
        m_cursorLine->p_Show();
        m_cursorLine->p_SetPosition2(mx, box[1]);
        m_cursorLine->m_size->p_Set11(1, box[3]);
    } else {
        m_cursorLine->p_Hide();
    }
    m_cursorLine->p_Update2(canvas);
    m_expandButton->p_Update2(canvas);

    if (m_button && m_button->m_hover) {
        c_Cursor::m_SetBusy();
        const int32_t steps = c_Cursor::m_main ? c_Cursor::m_GetScroll() : 0;
        if (steps != 0 && m_editor) {
            // Scrolling by a positive step shortens the visible history: from 300, one step gives
            // 250 and a step of -1 gives 350.
            const int32_t length = m_editor->p_GetCurrentDataGraphZoom() - steps * m_WHEEL_STEP;
            m_editor->p_ResizeDataGraphs(length);
            // The bands get the same length as the editor's traces; otherwise the two time axes
            // would drift apart.
            m_stimGraph->p_sweep().p_ResizeTo(length);
        }
    }
}

// Bands come first so that they lie behind the traces, and the cursor line last so that it crosses
// them.
void c_NeuronMultiTracePanel::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    m_stimGraph->p_Draw4(layer);
    for (int32_t i = 0; i < m_SLOTS; ++i) {
        if (m_slotGraphs[i]) m_slotGraphs[i]->p_Draw4(layer);
        if (m_slotLabels[i]) m_slotLabels[i]->p_Draw4(layer);
    }
    m_expandButton->p_Draw4(layer);
    m_cursorLine->p_Draw4(layer);
}
