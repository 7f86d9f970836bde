/*
 * Shows one selected piece in a strip along the lower screen edge: its name, voltage graph,
 * channel rows and options, plus two side panels for cell and channel. Selecting a piece clears
 * everything and builds it again, and the same path, forced, serves to re-read a piece after an
 * edit or a change of height. Each update watches the piece's change mark, lays out the graph and
 * rows, updates the elements in m_guiList and then applies option edits. The panel shape and the
 * side panels are updated and drawn apart from that list. p_Init has to run before the other
 * methods, which m_Create sees to.
 */
#include "editors/neurondetailpanel.h"

#include <algorithm>

#include "core/printlog.h"
#include "editors/biobitmvgraph.h"
#include "editors/channeldot.h"
#include "editors/channelrows.h"
#include "editors/circuitwindow.h"
#include "editors/neuronpanelparts.h"
#include "engine/app.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraph.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "neuro/biobit.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "neuro/synapse.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

namespace {

constexpr float kButtonX = 6.0f, kButtonY = 2.0f;
constexpr float kNameX = 10.0f, kNameY = 3.0f;
constexpr float kNameGrey = 0.9f;
constexpr float kEditSize = 22.0f, kEditX = 12.0f, kEditY = -28.0f;
constexpr float kEditScale = 0.5f, kEditAlpha = 0.75f;

}  // namespace

// ---------------------------------------------------------------- expand button

Ref<c_ExpandButton> c_ExpandButton::m_Create(const Ref<c_ZelGuiElement>& parent, t_GuiList& list) {
    Ref<c_ExpandButton> button = m_new(kButtonX, kButtonY, m_SIZE, m_SIZE, list);
    button->p_SetParent(parent, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    return button;
}

Ref<c_ExpandButton> c_ExpandButton::m_new(float x, float y, float width, float height, t_GuiList& list) {
    auto button = bb_New<c_ExpandButton>();
    button->p_InitBar(x, y, width, height, &list);
    button->m_spacing = 0;
    // Both the bar and the icon's shape are fully transparent, so the image is what the user sees.
    button->m_color->p_Set15(0, 0, 0, 0);
    button->m_icon = c_ZelGuiShape::m_new(0, 0, m_SIZE, m_SIZE, c_ZelGuiShape::m_RECT, nullptr);
    button->m_icon->m_color->p_Set15(0, 0, 0, 0);
    button->m_icon->p_AddGraphicIcon(c_ZelGuiGraphic::m_new(m_EXPAND_IMAGE, 0, 0, 1.0f, nullptr));
    button->p_AddIcon(button->m_icon, m_ALIGN_LEFT, m_EXPAND_TITLE, m_KEY_LINE);
    // The tooltip is looked up by its icon, so this has to follow p_AddIcon; the zoom hint becomes
    // a further line under the key hint.
    if (Ref<c_ZelGuiTooltip> tip = button->p_GetToolTipForIcon(button->m_icon)) tip->p_AddDesc(m_ZOOM_LINE, nullptr);
    // Needs the icon's image and tooltip in place, as it sets both to the collapsed state.
    button->p_SetExpanded(false);
    return button;
}

// Each part is checked on its own, so a missing image or tooltip does not stop the other from
// changing. The panel's height is not touched here; p_ToggleExpanded does both.
void c_ExpandButton::p_SetExpanded(bool expanded) {
    m_expanded = expanded;
    if (m_icon && m_icon->m_icon) m_icon->m_icon->p_SetImage2(expanded ? m_CONTRACT_IMAGE : m_EXPAND_IMAGE);
    if (Ref<c_ZelGuiTooltip> tip = p_GetToolTipForIcon(m_icon))
        if (Ref<c_ZelGuiLabel> title = tip->p_GetTitleLabel())
            title->p_SetText2(expanded ? m_SHRINK_TITLE : m_EXPAND_TITLE, -1);
}

bool c_ExpandButton::p_Pressed() {
    if (m_icon && m_icon->m_button && m_icon->m_button->m_pressed) return true;
    // Read with the empty focus owner: nothing while a text field types.
    return c_Key::m_main && c_Key::m_Hit(m_KEY_BACKTICK, "") > 0;
}

// ---------------------------------------------------------------- panel

Ref<c_NeuronDetailPanel> c_NeuronDetailPanel::m_Create(c_CircuitWindow* editor, const Ref<c_NeuronPanelParts>& parts) {
    auto panel = bb_New<c_NeuronDetailPanel>();
    panel->m_editor = editor;
    // Given no parts, the panel makes its own. This must come before p_Init, which uses m_parts
    // without a check.
    panel->m_parts = parts ? parts : bb_neuronpanelparts_Make();
    panel->p_Init();
    return panel;
}

void c_NeuronDetailPanel::p_Init() {
    // The offset of minus the height, together with the vertical screen snap, rests the strip on
    // the lower edge. The width is a starting value that p_Update2 replaces with the canvas width.
    m_panelShape = c_ZelGuiShape::m_new(0, -m_HEIGHT, static_cast<float>(bb_app_DeviceWidth()), m_HEIGHT,
                                        c_ZelGuiShape::m_RECT, nullptr);
    m_panelShape->p_SetSnap(bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_SCREEN, 0);
    m_panelShape->m_color = c_ZelColor::m_new3(*bb_globals_GUI_SMOKE);
    // The button only tells that the mouse is over the panel.
    m_panelShape->p_AddButton(false, false);
    m_panelShape->m_button->m_sfxHover = nullptr;
    // Not shown until the editor shows it for a selected piece.
    m_panelShape->m_shown = false;

    m_expandButton = c_ExpandButton::m_Create(m_panelShape, m_guiList);

    m_nameLabel = c_ZelGuiLabel::m_new(m_NO_NEURON, m_FONT, kNameX, kNameY, &m_guiList);
    // Parented to the expand button and snapped after it, so the name follows the button instead
    // of having a place of its own in the panel.
    m_nameLabel->p_SetParent(m_expandButton, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    m_nameLabel->m_color->p_Set15(kNameGrey, kNameGrey, kNameGrey, 1.0f);

    m_editButton = c_ZelGuiShape::m_new(kEditX, kEditY, kEditSize, kEditSize, c_ZelGuiShape::m_RECT, &m_guiList);
    m_editButton->p_SetParent(m_panelShape, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
    Ref<c_ZelGuiGraphic> pencil = c_ZelGuiGraphic::m_new(m_EDIT_ICON, 0, 0, kEditScale, nullptr);
    pencil->m_color->m_alpha = kEditAlpha;
    m_editButton->p_AddGraphicIcon(pencil);
    m_editButton->p_AddButton(true, false);
    const c_Vector3& salmon = *bb_globals_GUI_HIGHLIGHT_SALMON;
    // The colour parts are limited to 0 to 1, and alpha starts at 0: the salmon background stays
    // invisible until p_Update2 finds the cell panel open.
    m_editButton->m_color->p_Set15(std::clamp(salmon.p_x(), 0.0f, 1.0f), std::clamp(salmon.p_y(), 0.0f, 1.0f),
                                   std::clamp(salmon.p_z(), 0.0f, 1.0f), 0.0f);

    for (const Ref<c_ZelGuiElement>& panel : {m_parts->p_CellPanel(), m_parts->p_ChannelPanel()})
        if (panel) panel->p_Hide();

    m_voltageGraph = c_BiobitMvGraph::m_new(m_editor, m_panelShape, m_guiList, *m_parts);
    // The rows attach to the voltage graph's main graph, so the graph has to exist first.
    m_channelRows = c_ChannelRowSection::m_new(m_voltageGraph->m_mainGraph, m_guiList);
    // Runs last to reach every element put into the list so far. Options that p_InitializeOptions
    // adds later are not covered by this loop.
    for (const Ref<c_ZelGuiElement>& e : m_guiList) e->m_delayDraw = true;
}

float c_NeuronDetailPanel::p_Height() const { return m_panelShape->m_size->p_y(); }

bool c_NeuronDetailPanel::p_IsEnabled() { return m_panelShape->p_IsEnabled(); }

// The shown flag lives on the panel shape. Once it is off, the next p_Update2 hides the two side
// panels as well.
void c_NeuronDetailPanel::p_SetEnabled(bool enabled) { m_panelShape->m_shown = enabled; }

// Resetting the mark to 0 keeps the re-read test in p_Update2 from firing on a mark left by the
// previous piece. The options are given m_guiList so that they can take their elements out of it.
// The side panels are not hidden here; p_Update2 does that when nothing is selected.
void c_NeuronDetailPanel::p_Clear() {
    m_selectedBiobit = nullptr;
    m_lastChangeMark = 0;
    m_nameLabel->p_SetText2(m_NO_NEURON, -1);
    m_voltageGraph->p_Clear();
    m_channelRows->p_Clear();
    m_parts->p_ClearOptions(m_guiList);
}

void c_NeuronDetailPanel::p_SelectBiobit(c_Biobit* biobit, bool force) {
    // Selecting the same piece again costs nothing unless forced; a forced call rebuilds all parts
    // from the piece's current state.
    if (biobit == m_selectedBiobit.get() && !force) return;
    // Has to be worked out before p_Clear, which resets m_selectedBiobit.
    const bool another = biobit != m_selectedBiobit.get();
    p_Clear();
    if (!biobit) return;
    m_selectedBiobit = bb_Self(biobit);
    // Starting from the piece's present mark means that an edit still counting down at selection
    // is noticed when it drops.
    m_lastChangeMark = biobit->m_changeCountdown;
    m_nameLabel->p_SetText2(biobit->p_GetNiceName(false), -1);
    m_parts->p_SelectCellBiobit(biobit);
    m_parts->p_InitializeChannelPanel(biobit);
    m_channelRows->p_InitializeForBiobit(biobit);
    // The options are built for the current expanded state, which is why p_ToggleExpanded selects
    // the piece again.
    m_parts->p_InitializeOptions(biobit, m_panelShape, m_expandButton->m_expanded, m_guiList);
    m_voltageGraph->p_InitializeForBiobit(biobit);
    // Forced re-reads stop here, so the log gets one line per newly selected piece and not one per
    // edit.
    if (!another) return;
    // What the panel shows of a newly selected piece: its name and the
    // channels of each row.
    std::string line = "neuron panel : '" + m_nameLabel->m_text + "'";
    // For a piece A with two ion rows the line reads: neuron panel : 'A' with X 'c1' 'c2', Y 'c3';
    // options 'k'. Row 0 opens with "with" and later ones with a comma; a dot holding several
    // channels gives the name of its first.
    for (const Ref<c_ChannelRow>& row : m_channelRows->m_rows) {
        line += row->m_ionIndex == 0 ? " with" : ",";
        line += " " + c_Ion::m_GetName(row->m_ionIndex);
        for (const Ref<c_ChannelDot>& dot : row->p_ChannelDots())
            if (!dot->m_channels.empty()) line += " '" + dot->m_channels.front()->m_name + "'";
    }
    const std::vector<std::string> keys = m_parts->p_OptionKeys();
    if (!keys.empty()) line += "; options";
    for (const std::string& key : keys) line += " '" + key + "'";
    bb_printlog_PrintLog(line);
}

void c_NeuronDetailPanel::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // Valid for one update: it becomes true below if an option was edited during this call.
    m_madeChange = false;
    m_panelShape->p_Update2(canvas);
    if (canvas) m_panelShape->m_size->p_x2(canvas->m_size->p_x());
    const bool enabled = m_panelShape->p_IsEnabled();
    Ref<c_ZelGuiElement> cellPanel = m_parts->p_CellPanel(), channelPanel = m_parts->p_ChannelPanel();
    // Runs on every update, so a side panel cannot stay open over a disabled panel, an empty
    // selection or a dead piece.
    if (!enabled || !m_selectedBiobit || m_selectedBiobit->m_dead)
        for (const Ref<c_ZelGuiElement>& panel : {cellPanel, channelPanel})
            if (panel) panel->m_shown = false;

    if (m_selectedBiobit) {
        // An edit marks the piece 2 and each frame upkeep lowers the mark;
        // once it has come down from 2 the piece is read anew, however many
        // upkeeps ran since the last update.
        const int32_t mark = m_selectedBiobit->m_changeCountdown;
        // With a limit of 2, a mark going from 2 to 1 or straight to 0 triggers the re-read, while
        // 2 to 2 and 1 to 0 do not.
        if (m_lastChangeMark >= c_Biobit::m_CHANGE_FRAMES && mark < c_Biobit::m_CHANGE_FRAMES)
            p_SelectBiobit(m_selectedBiobit.get(), true);
        if (m_selectedBiobit) m_lastChangeMark = mark;
    }
    if (m_selectedBiobit && m_selectedBiobit->m_dead) {
        p_Clear();
    } else if (m_selectedBiobit) {
        c_Biobit* bit = m_selectedBiobit.get();
        if (m_editButton->m_button && m_editButton->m_button->m_pressed && cellPanel) {
            cellPanel->m_shown = !cellPanel->m_shown;
            bb_printlog_PrintLog(m_CELL_PANEL_LOG + (cellPanel->m_shown ? " shown" : " hidden"));
        }
        // The background doubles as a sign that the cell panel is open: opaque when shown, clear
        // when hidden or absent.
        m_editButton->m_color->m_alpha = cellPanel && cellPanel->m_shown ? 1.0f : 0.0f;
        // The graph takes what the rows and options leave over: of 1280, with rows of 200 and
        // options of 300, it gets 780 less two gaps.
        const float width = m_panelShape->m_size->p_x() - m_GAP - static_cast<float>(m_channelRows->p_GetWidth()) -
                            m_GAP - static_cast<float>(m_parts->p_OptionsWidth());
        m_voltageGraph->p_SetWidth(static_cast<int32_t>(width));
        m_voltageGraph->p_Update17(bit);
        for (const Ref<c_ChannelRow>& row : m_channelRows->m_rows) {
            m_voltageGraph->m_conductanceShares[row->m_ionIndex] = row->m_share;
            // Sets each row beside the reversal level of its ion in the graph, moved up by
            // m_ROW_HALF. It is redone on every update because the level is asked of the graph
            // afresh.
            row->m_position->p_y2(m_voltageGraph->p_GetReversalDrawPosY(row->m_ionIndex) - m_ROW_HALF);
        }
    }
    if (channelPanel) channelPanel->p_Update2(canvas);
    if (cellPanel) cellPanel->p_Update2(canvas);
    // Follows the layout above, so the elements are updated with this frame's widths and row
    // positions.
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);

    if (m_panelShape->p_IsEnabled() && m_selectedBiobit) {
        c_Biobit* bit = m_selectedBiobit.get();
        // Null for a piece without synapses, so p_UpdateOptions has to accept that.
        c_Synapse* first = bit->m_synapses.empty() ? nullptr : bit->m_synapses.front().get();
        if (m_parts->p_UpdateOptions(bit, first)) {
            bit->p_MadeChange();
            m_madeChange = true;
            // Selecting again hands m_guiList to code that removes and adds options, so it must
            // stay outside any walk over that list; here m_UpdateGuiList has already returned.
            p_SelectBiobit(bit, true);
        }
        m_channelRows->p_Update18(bit, *m_parts);
        if (m_panelShape->m_button && m_panelShape->m_button->m_hover && c_Cursor::m_main) c_Cursor::m_SetBusy();
    }
    // The edit's mark is the one to see come down.
    if (m_madeChange && m_selectedBiobit) m_lastChangeMark = m_selectedBiobit->m_changeCountdown;
}

void c_NeuronDetailPanel::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (!layer) return;
    Ref<c_ZelCanvas> canvas = layer->m_canvas.lock();
    Ref<c_DrawLayer> panels = canvas ? canvas->p_GetLayer(m_PROPERTY_LAYER) : nullptr;
    // Falls back to the given layer when the canvas is gone or has no property layer, so the side
    // panels are still drawn.
    if (!panels) panels = layer;
    m_panelShape->p_Draw4(layer);
    for (const Ref<c_ZelGuiElement>& e : m_guiList) e->p_Draw4(layer);
    if (Ref<c_ZelGuiElement> cellPanel = m_parts->p_CellPanel()) cellPanel->p_Draw4(panels);
    if (Ref<c_ZelGuiElement> channelPanel = m_parts->p_ChannelPanel()) channelPanel->p_Draw4(panels);
    // Drawn after everything else so that tooltips are not covered by the elements of the same
    // layer.
    m_channelRows->p_DrawTooltips(layer);
}

void c_NeuronDetailPanel::p_ToggleExpanded(bool expanded) {
    // The new state is set first, because the forced selection below reads m_expanded to build the
    // options.
    m_expandButton->p_SetExpanded(expanded);
    const float height = expanded ? m_EXPANDED_HEIGHT : m_HEIGHT;
    m_panelShape->m_size->p_y2(height);
    // The graph follows the strip's height less a fixed inset, and gets it before the piece is
    // read again.
    m_voltageGraph->p_SetHeight(height - m_TRACE_INSET);
    if (m_selectedBiobit) p_SelectBiobit(m_selectedBiobit.get(), true);
    // The top moves up by the new height, which leaves the lower side on the screen edge.
    m_panelShape->m_position->p_y2(-height);
    bb_printlog_PrintLog("neuron panel height : " + std::to_string(static_cast<int32_t>(height)));
}
