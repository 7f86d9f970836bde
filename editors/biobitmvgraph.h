// The voltage trace of the neuron detail panel. For the shown piece it plots
// the voltage history the brain editor records (editors/circuitwindow.h) over
// -115..75 mV, two flat lines at the sodium and potassium reversal potentials
// whose width follows each ion's share of the current conductance
// (max(share x 10, 1) px), the stimulation bands, a readout of the newest
// voltage (or of the hovered point) and the membrane capacitance.
//
// A piece the editor has not recorded yet shows an empty trace, never the
// trace of the piece shown before. The reversal lines advance one point per
// simulation step, in step with the recorded trace, so a paused dish adds
// none. The mouse wheel over the trace zooms every recorded trace of the
// editor by 50 points a step, within 100..800.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/zelguielement.h"

class c_Biobit;
class c_CircuitWindow;
class c_GraphData;
class c_GraphDataSweep;
class c_NeuronPanelParts;
class c_StimulationOverlay;
class c_ZelGuiGraph;
class c_ZelGuiLabel;
class c_ZelGuiShape;

class c_BiobitMvGraph : public c_Object {
public:
    static constexpr float m_MIN_MV = -115.0f;
    static constexpr float m_MAX_MV = 75.0f;
    static constexpr float m_WIDTH = 550.0f;
    static constexpr float m_HEIGHT = 140.0f;
    // Points per wheel step.
    static constexpr int32_t m_ZOOM_STEP = 50;
    // A reversal line is this many pixels wide per unit of conductance share, at least 1.
    static constexpr float m_LINE_PER_SHARE = 10.0f;
    static inline const std::string m_CAPACITANCE = "Capacitance: ";
    static inline const std::string m_FONT = "devarorav_small";

    c_CircuitWindow* m_editor = nullptr;
    Ref<c_ZelGuiGraph> m_mainGraph;
    Ref<c_ZelGuiLabel> m_voltageLabel;
    Ref<c_ZelGuiLabel> m_unitLabel;
    std::vector<Ref<c_ZelGuiGraph>> m_reversalGraphs;
    Ref<c_StimulationOverlay> m_stimGraph;
    float m_conductanceShares[2] = {0.0f, 0.0f};
    float m_reversalPotentials[2] = {0.0f, 0.0f};
    Ref<c_ZelGuiLabel> m_capacitanceLabel;
    // The recorded trace shown (none: the piece has none yet).
    Ref<c_GraphData> m_recorded;

    static Ref<c_BiobitMvGraph> m_new(c_CircuitWindow* editor, const Ref<c_ZelGuiShape>& panel, t_GuiList& list,
                                      c_NeuronPanelParts& parts);
    void p_InitializeForBiobit(c_Biobit* biobit);
    void p_Clear();
    void p_Update17(c_Biobit* biobit);
    void p_UpdateLabels(c_Biobit* biobit);
    void p_UpdateMvGraph(c_Biobit* biobit);
    void p_UpdateReversalPotentials(c_Biobit* biobit);
    void p_SetWidth(int32_t width);
    // The height of the trace, the reversal lines and the bands.
    void p_SetHeight(float height);
    // The reversal line's offset below the graph's top.
    float p_GetReversalDrawPosY(int32_t ion) const;

    // The capacitance as the label writes it: below 10 with one decimal
    // (halves away from zero), else the nearest whole number, all its digits.
    static std::string m_CapacitanceText(float capacitance);
    // Marks the point at that position of the shown window (clearing other
    // dots) and answers it; none when the position lies outside.
    static Ref<c_Vector3> m_MarkShownPoint(c_GraphData& data, int32_t position);
};
