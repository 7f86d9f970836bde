/*
 * Draws the recorded voltage of one piece with flat lines and bands over it, and keeps the two
 * readouts current. The main graph shows the editor's recorded data object itself, while the
 * reversal lines and the stimulation overlay hold data of their own that must keep the same length
 * and head. p_InitializeForBiobit lines them up when a piece is chosen. Each p_Update17 then
 * refreshes labels and potentials and appends one point per voltage sample. A zoom has to reach
 * the recorded traces and the separate data alike.
 */
#include "editors/biobitmvgraph.h"

#include <algorithm>
#include <cmath>

#include "editors/circuitwindow.h"
#include "editors/neuronpanelparts.h"
#include "gui/graphdata.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraph.h"
#include "gui/zelguilabel.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "scene2d/cursor.h"
#include "shell/globals.h"

namespace {

constexpr float kCapacitanceGrey = 55.0f / 255.0f;
// The readout and its unit stand above the trace's right end.
constexpr float kVoltageX = -80.0f, kUnitX = -50.0f, kLabelsY = -25.0f;
// The trace sits below the expand button; the capacitance beside the edit button.
constexpr float kGraphX = 8.0f, kGraphY = 28.0f;
constexpr float kCapacitanceX = 52.0f;

// Makes a new colour object per call, so the trace and the two labels do not share one.
Ref<c_ZelColor> gold() { return c_ZelColor::m_new3(*bb_globals_GUI_GOLD); }

}  // namespace

Ref<c_BiobitMvGraph> c_BiobitMvGraph::m_new(c_CircuitWindow* editor, const Ref<c_ZelGuiShape>& panel, t_GuiList& list,
                                            c_NeuronPanelParts& parts) {
    auto graph = bb_New<c_BiobitMvGraph>();
    graph->m_editor = editor;
    // Created without a list, unlike the other widgets: they need it now as their parent, but it
    // may enter the list only after them. Its empty sweep stays until p_InitializeForBiobit swaps
    // in a recording.
    Ref<c_ZelGuiGraph> main = c_ZelGuiGraph::m_new(0, 0, m_WIDTH, m_HEIGHT, m_MIN_MV, m_MAX_MV,
                                                   c_GraphDataSweep::m_new(c_CircuitWindow::m_TRACE_POINTS), nullptr);
    main->p_SetParent(panel, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
    main->p_SetPosition2(kGraphX, kGraphY);
    main->m_lineColor = gold();
    main->m_color->m_alpha = 0.0f;
    // The hover state of this button is what p_UpdateLabels and p_UpdateMvGraph test before they
    // read the mouse or the wheel.
    main->p_AddButton(false, false);
    main->m_button->m_sfxHover = nullptr;
    main->m_button->m_sounds = false;
    main->m_markHead = true;
    graph->m_mainGraph = main;

    graph->m_voltageLabel = c_ZelGuiLabel::m_new("-", m_FONT, kVoltageX, kLabelsY, &list);
    graph->m_voltageLabel->p_SetParent(main, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    graph->m_voltageLabel->m_color = gold();
    graph->m_unitLabel = c_ZelGuiLabel::m_new("mV", m_FONT, kUnitX, kLabelsY, &list);
    graph->m_unitLabel->p_SetParent(main, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
    graph->m_unitLabel->m_color = gold();

    // The position in m_reversalGraphs is the ion index, the same one used for
    // m_reversalPotentials and the cell's m_ionVoltages. Each line gets a sweep of its own, which
    // p_InitializeForBiobit relies on when it casts the data.
    for (int32_t ion = 0; ion < 2; ++ion) {
        Ref<c_ZelGuiGraph> line = c_ZelGuiGraph::m_new(0, 0, m_WIDTH, m_HEIGHT, m_MIN_MV, m_MAX_MV,
                                                       c_GraphDataSweep::m_new(c_CircuitWindow::m_TRACE_POINTS), &list);
        line->p_SetParent(main, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_NONE, 0);
        line->m_color->m_alpha = 0.0f;
        line->m_lineColor = c_ZelColor::m_new3(*bb_globals_GUI_DARKBLUE);
        line->m_glow = true;
        graph->m_reversalGraphs.push_back(line);
    }
    graph->m_stimGraph = parts.p_MakeStimulationOverlay(main, list);
    // Last, so the trace is drawn over the reversal lines and the bands.
    list.push_back(main);

    graph->m_capacitanceLabel = c_ZelGuiLabel::m_new(m_CAPACITANCE, m_FONT, 0, 0, &list);
    graph->m_capacitanceLabel->p_SetParent(panel, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
    // Subtracting the label's own height keeps its lower edge in place whatever the font: a label
    // 12 high gets 2 - 8 - 12 = -18.
    graph->m_capacitanceLabel->p_SetPosition2(kCapacitanceX, 2.0f - 8.0f - graph->m_capacitanceLabel->m_size->p_y());
    graph->m_capacitanceLabel->m_color->p_Set15(kCapacitanceGrey, kCapacitanceGrey, kCapacitanceGrey, 1.0f);
    return graph;
}

std::string c_BiobitMvGraph::m_CapacitanceText(float capacitance) {
    const double c = capacitance;
    if (c >= 10.0) return std::to_string(static_cast<int64_t>(std::floor(c + 0.5)));
    // One decimal, halves away from zero; a value that reaches 10.0 this way
    // keeps three characters, "10.".
    const double sign = c < 0 ? -1.0 : (c > 0 ? 1.0 : 0.0);
    // Adding 0.05 before the cut does the rounding: 3.14 gives 31.9 and so 31 tenths, "3.1", while
    // 3.16 gives 32.1 and so "3.2".
    const int64_t tenths = static_cast<int64_t>(std::trunc((c + 0.05 * sign) * 10.0));
    const int64_t magnitude = tenths < 0 ? -tenths : tenths;
    const std::string text =
        (tenths < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." + std::to_string(magnitude % 10);
    return text.substr(0, 3);
}

Ref<c_Vector3> c_BiobitMvGraph::m_MarkShownPoint(c_GraphData& data, int32_t position) {
    // Only a sweep has a history window, so other data is left unmarked and answers null.
    auto* sweep = dynamic_cast<c_GraphDataSweep*>(&data);
    if (!sweep) return nullptr;
    const int32_t start = sweep->p_GetHistoryStart();
    const int32_t count = static_cast<int32_t>(sweep->m_points.size());
    // Runs before the range check, so even a position outside the window removes the dot left by
    // the previous hover.
    for (int32_t i = std::max(start, 0); i < count; ++i) {
        const Ref<c_Vector3>& p = sweep->m_points[static_cast<size_t>(i)];
        if (p->p_z() > 0) p->p_z2(c_GraphData::m_MARK_PLAIN);
    }
    // The position counts from the window's start, the index from the start of m_points: with the
    // window starting at 600, position 50 is point 650. The index is also checked against the
    // stored points.
    const int32_t index = start + position;
    if (position < 0 || position >= sweep->p_GetHistoryLength() || index < 0 || index >= count) return nullptr;
    const Ref<c_Vector3>& p = sweep->m_points[static_cast<size_t>(index)];
    p->p_z2(c_GraphData::m_MARK_DOT);
    return p;
}

void c_BiobitMvGraph::p_InitializeForBiobit(c_Biobit* biobit) {
    m_recorded = nullptr;
    if (m_editor && biobit) {
        // The editor's traces are keyed by the piece's reference, so the raw pointer is turned
        // into one for the lookup.
        auto it = m_editor->m_traces.find(bb_Self(biobit));
        if (it != m_editor->m_traces.end()) m_recorded = it->second;
    }
    // Without a recording of its own the piece shows an empty trace, not
    // the one of the piece shown before.
    m_mainGraph->m_data = m_recorded ? m_recorded : c_GraphDataSweep::m_new(c_CircuitWindow::m_TRACE_POINTS);
    // Has to come before the loop, which clears each line to the potential read here.
    p_UpdateReversalPotentials(biobit);
    for (int32_t ion = 0; ion < 2; ++ion) {
        auto* sweep = static_cast<c_GraphDataSweep*>(m_reversalGraphs[static_cast<size_t>(ion)]->m_data.get());
        sweep->p_Clear6(m_reversalPotentials[ion]);
        if (!m_recorded) continue;
        // The head is set before the resize and again after it, so the line ends at the
        // recording's head whatever the resize does to the index.
        sweep->p_SetCurrentSweepIndex(m_recorded->p_GetCurrentHead());
        sweep->p_ResizeTo(m_recorded->p_GetHistoryLength());
        sweep->p_SetCurrentSweepIndex(m_recorded->p_GetCurrentHead());
    }
    if (m_stimGraph) m_stimGraph->p_SyncToData(m_recorded);
}

void c_BiobitMvGraph::p_Clear() {
    m_voltageLabel->p_SetText2("-", -1);
    m_capacitanceLabel->p_SetText2(m_CAPACITANCE + "-", -1);
}

void c_BiobitMvGraph::p_Update17(c_Biobit* biobit) {
    if (!biobit) return;
    // A piece shown before the editor recorded it takes its trace as soon
    // as there is one.
    if (!m_recorded && m_editor && m_editor->m_traces.count(bb_Self(biobit))) p_InitializeForBiobit(biobit);
    p_UpdateLabels(biobit);
    // Read before p_UpdateMvGraph, which appends these values as the new points.
    p_UpdateReversalPotentials(biobit);
    p_UpdateMvGraph(biobit);
}

void c_BiobitMvGraph::p_UpdateReversalPotentials(c_Biobit* biobit) {
    // Without a cell the values read last stay in place.
    if (!biobit || !biobit->m_cell) return;
    for (int32_t ion = 0; ion < 2; ++ion) m_reversalPotentials[ion] = biobit->m_cell->m_ionVoltages[ion];
}

void c_BiobitMvGraph::p_UpdateLabels(c_Biobit* biobit) {
    m_capacitanceLabel->p_SetText2(m_CAPACITANCE + m_CapacitanceText(biobit->m_capacitance), -1);
    m_mainGraph->m_markHead = true;
    // The cast cuts towards zero, so -64.7 reads -64. This is the newest voltage, kept unless a
    // hovered point replaces it below.
    int32_t v = static_cast<int32_t>(biobit->m_smoothedVoltage);
    const float width = m_mainGraph->m_size->p_x();
    if (m_mainGraph->m_button && m_mainGraph->m_button->m_hover && c_Cursor::m_main) {
        m_mainGraph->m_markHead = false;
        // A graph squeezed to nothing has no point under the mouse.
        if (width > 0.0f && m_mainGraph->m_data) {
            const float left = m_mainGraph->p_GetDrawPos()->p_x();
            // The mouse offset as a share of the width, then scaled to the window: 275 px into a
            // graph 550 wide is 0.5, which in a window of 200 points is position 100.
            const float f = static_cast<float>(static_cast<int32_t>(c_Cursor::m_Position().p_x() - left)) / width;
            const int32_t position =
                static_cast<int32_t>(static_cast<float>(m_mainGraph->m_data->p_GetHistoryLength()) * f);
            if (position >= 0 && m_recorded && position < m_recorded->p_GetHistoryLength())
                if (Ref<c_Vector3> point = m_MarkShownPoint(*m_recorded, position))
                    v = static_cast<int32_t>(point->p_y());
        }
    }
    m_voltageLabel->p_SetText2(std::to_string(v), -1);
}

void c_BiobitMvGraph::p_UpdateMvGraph(c_Biobit* biobit) {
    const c_Brain* brain = biobit->m_cell ? biobit->m_cell->m_brain : nullptr;
    const int32_t light = brain ? brain->m_optogeneticLight : c_Brain::m_LIGHT_NONE;
    // One point per sample in the piece's history, so the lines advance as far as the trace does
    // and stand still when there are no samples.
    for (size_t sample = 0; sample < biobit->m_voltageHistory.size(); ++sample) {
        for (int32_t ion = 0; ion < 2; ++ion) {
            c_ZelGuiGraph& line = *m_reversalGraphs[static_cast<size_t>(ion)];
            // A share of 0.35 draws 3.5 px wide; 0.05 would be 0.5 and is raised to 1, so the line
            // stays visible.
            line.m_data->p_AddPoint2(m_reversalPotentials[ion],
                                     std::max(m_conductanceShares[ion] * m_LINE_PER_SHARE, 1.0f),
                                     c_GraphData::m_MARK_PLAIN);
            line.m_size->p_x2(m_mainGraph->m_size->p_x());
        }
        // Positive stimulation or blue light sets the first flag, negative stimulation or yellow
        // light the second. Both can be set at once, for example positive stimulation under yellow
        // light.
        if (m_stimGraph)
            m_stimGraph->p_UpdateData(static_cast<int32_t>(m_mainGraph->m_size->p_x()),
                                      biobit->m_stimulation > 0 || light == c_Brain::m_LIGHT_BLUE,
                                      biobit->m_stimulation < 0 || light == c_Brain::m_LIGHT_YELLOW);
    }
    if (!m_mainGraph->m_button || !m_mainGraph->m_button->m_hover || !c_Cursor::m_main) return;
    const int32_t steps = c_Cursor::m_GetScroll();
    if (steps == 0 || !m_editor) return;
    // Positive steps shorten the window and so magnify it: from 400 points, two steps give 400 -
    // 50 * 2 = 300.
    const int32_t length = m_editor->p_GetCurrentDataGraphZoom() - m_ZOOM_STEP * steps;
    m_editor->p_ResizeDataGraphs(length);
    // The lines and bands are not among the editor's traces, so they are given the new length
    // here; otherwise they would drift from the trace.
    for (const Ref<c_ZelGuiGraph>& line : m_reversalGraphs) line->m_data->p_ResizeTo(length);
    if (m_stimGraph) m_stimGraph->p_ResizeTo(length);
}

// Sets the main graph alone. The reversal lines and the bands take over its width in
// p_UpdateMvGraph, when the next sample is added.
void c_BiobitMvGraph::p_SetWidth(int32_t width) { m_mainGraph->m_size->p_x2(static_cast<float>(width)); }

void c_BiobitMvGraph::p_SetHeight(float height) {
    m_mainGraph->m_size->p_y2(height);
    for (const Ref<c_ZelGuiGraph>& line : m_reversalGraphs) line->m_size->p_y2(height);
    if (m_stimGraph) m_stimGraph->p_SetHeight(height);
}

float c_BiobitMvGraph::p_GetReversalDrawPosY(int32_t ion) const {
    // An index that is no ion answers 0, the same as a potential at the graph's upper limit.
    if (ion < 0 || ion > 1) return 0.0f;
    // Measured down from the upper limit: a potential of 55 mV lies 75 - 55 = 20 mV below the top,
    // times the graph's scale.
    return (m_mainGraph->m_max - m_reversalPotentials[ion]) * m_mainGraph->p_ComputeScale();
}
