// A trace of values plotted oscilloscope style inside a rectangle: the range
// between m_min and m_max fills the height, the points of the data's shown
// window are spread evenly over the width. Nearly level runs of points of one
// thickness merge into one line; points marked 2 are drawn in the accent
// colour stretch by stretch; points marked 1 (and with m_markHead the newest
// point) get a dot.
//
// A range of zero width plots every point on the middle line; data with no
// shown points draws only the background.
#pragma once

#include "gui/zelguishape.h"

class c_GraphData;

class c_ZelGuiGraph : public c_ZelGuiShape {
public:
    // Every stretch ends after this many points, so a flat trace is drawn
    // in pieces of this length.
    static constexpr int32_t m_MERGE_LIMIT = 120;
    // A stretch ends once the trace leaves its start by more than this many
    // pixels, or changes thickness by more than m_THICKNESS_JUMP.
    static constexpr float m_LEVEL_TOLERANCE = 1.5f;
    static constexpr float m_THICKNESS_JUMP = 0.5f;
    static constexpr float m_DOT_OUTER = 8;
    static constexpr float m_DOT_INNER = 4;

    float m_min = 0;
    float m_max = 0;
    // Pixels per value unit, recomputed at every draw; 0 for an empty range.
    float m_scale = 0;
    Ref<c_ZelColor> m_lineColor = c_ZelColor::m_new(0.3f, 0.6f, 0.33f, 1);
    Ref<c_ZelColor> m_accentColor = c_ZelColor::m_new(0.3f, 0.3f, 0.6f, 1);
    Ref<c_GraphData> m_data;
    // Thick stretches are lightened toward white by their thickness.
    bool m_glow = false;
    // Also put a dot on the point just before the write head.
    bool m_markHead = false;
    Ref<c_ZelColor> m_glowColor = c_ZelColor::m_new(1, 1, 1, 1);

    static Ref<c_ZelGuiGraph> m_new(float x, float y, float width, float height, float min, float max,
                                    const Ref<c_GraphData>& data, t_GuiList* list);

    // Pixels per value unit of the current size and range.
    float p_ComputeScale() const;
    // The value's distance below the top edge.
    float p_GetPointDrawPosY(float value) const;
    void p_DrawSection(const Ref<c_DrawLayer>& layer, const c_Vector2& from, const c_Vector2& to, float thickness,
                       float alpha);
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
};
