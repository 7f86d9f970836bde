// The multi-trace panel of the brain editor: while two to six pieces are
// selected, a full-width strip at the bottom of the screen shows their
// voltage traces stacked one above the other, each in the colour of its
// slot, over a stimulation graph whose blue (excited) and yellow (inhibited)
// bands share the traces' time axis. The tiles of the traced pieces glow in
// their slot's colour, and the wheel over the strip zooms every voltage
// trace of the editor together.
//
// A slot keeps its neuron and colour for as long as the neuron stays
// selected; a freed slot is the first one the next neuron takes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editors/braintool.h"
#include "gui/zelguigraph.h"
#include "gui/zelguishape.h"

class c_Biobit;
class c_CircuitWindow;
class c_GraphData;
class c_GraphDataSweep;
class c_ZelGuiLabel;
class c_ZelGuiTooltip;

// The bands behind voltage traces. Each point of its sweep is (thickness,
// value, mark): a band sample is as thick as the graph is high and sits on
// the middle of the voltage scale, so it fills the whole height; mark 2
// draws it in the second (yellow) colour, a gap mark draws nothing.
class c_StimulationGraph : public c_ZelGuiGraph {
public:
    static constexpr int32_t m_CAPACITY = 800;
    static constexpr float m_MIN_MV = -115;
    static constexpr float m_MAX_MV = 75;
    // The middle of the voltage scale.
    static constexpr float m_BAND_MV = -20;
    static constexpr float m_BAND_ALPHA = 0.2f;

    static Ref<c_StimulationGraph> m_Create(float x, float y, float width, float height,
                                            const Ref<c_ZelGuiElement>& parent, t_GuiList* list);
    c_GraphDataSweep& p_sweep() const;
    // Clears the bands and lines the sweep up with a voltage history (its
    // head and length), so new bands appear under the newest trace point.
    void p_SyncToData(const Ref<c_GraphData>& history);
    // One sample: a blue band when excited, else a yellow one when
    // inhibited, else a gap.
    void p_UpdateData(float width, bool excite, bool inhibit);
};

// The small toggle in the top-left corner of the trace strip: a triangle
// pointing up (grow) or down (shrink). Backtick does the same while no text
// box has the keyboard.
class c_TraceExpandButton : public c_ZelGuiShape {
public:
    static constexpr int32_t m_KEY_BACKTICK = 192;
    static constexpr float m_SIZE = 26;
    static inline const std::string m_EXPAND_TITLE = "Expand trace";
    static inline const std::string m_SHRINK_TITLE = "Shrink trace";

    bool m_expanded = false;
    Ref<c_ZelGuiTooltip> m_tooltip;

    static Ref<c_TraceExpandButton> m_Create(const Ref<c_ZelGuiElement>& parent);
    void p_SetExpanded(bool expanded);
    // Pressed this update, or backtick hit.
    bool p_Pressed() const;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;
};

class c_NeuronMultiTracePanel : public c_ZelGuiShape {
public:
    static constexpr int32_t m_SLOTS = 6;
    static constexpr float m_HEIGHT = 190;
    static constexpr float m_EXPANDED_HEIGHT = 400;
    // The graph box: 4 pixels in from the sides and the bottom, 24 below
    // the top (the name labels sit above it).
    static constexpr float m_BOX_X = 4;
    static constexpr float m_BOX_Y = 24;
    static constexpr float m_LABEL_STEP = 150;
    static constexpr float m_LABEL_X = 42;
    static constexpr float m_LABEL_Y = 5;
    // History samples per wheel step.
    static constexpr int32_t m_WHEEL_STEP = 50;
    static inline const std::string m_LABEL_FONT = "devarorav_small";
    static inline const std::string m_NO_HISTORY = "Trying to display biobit that has no graph data!";

    Ref<c_TraceExpandButton> m_expandButton;
    std::array<Ref<c_Biobit>, m_SLOTS> m_slotBits;
    std::array<Ref<c_ZelGuiGraph>, m_SLOTS> m_slotGraphs;
    std::array<Ref<c_ZelGuiLabel>, m_SLOTS> m_slotLabels;
    std::array<Ref<c_ZelColor>, m_SLOTS> m_slotColors;
    Ref<c_StimulationGraph> m_stimGraph;
    Ref<c_ZelGuiShape> m_cursorLine;
    // The editor whose traces the wheel zooms (none: no zoom).
    c_CircuitWindow* m_editor = nullptr;

    static Ref<c_NeuronMultiTracePanel> m_Create(c_CircuitWindow* editor);
    void p_Init();

    // The graph box relative to the panel: x, y, width, height.
    std::array<float, 4> p_GetGraphSize() const;
    int32_t p_SlotOf(const c_Biobit* bit) const;
    int32_t p_OccupiedSlots() const;
    // Empties the slots of pieces no longer selected, then gives each new
    // selected piece a slot.
    void p_SyncToSelectedList(const std::vector<Ref<c_Biobit>>& selection, const c_BiobitMap& traces);
    // Puts the piece into the first free slot (nothing when all are taken),
    // logging "tracing '<name>' in slot <i>".
    void p_TrackBiobit(const Ref<c_Biobit>& bit, const Ref<c_GraphData>& history);
    void p_ToggleExpanded(bool expanded);
    // Each traced piece's tile glows in its slot's colour; a later slot wins
    // a shared tile.
    void p_UpdateTileHighlights();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;

private:
    void p_EmptySlot(int32_t slot);
};
