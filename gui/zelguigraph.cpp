/*
 * Plots a history of values as a trace over the background shape, joining neighbouring points into
 * longer line sections where level, thickness and marks allow. Each draw refreshes m_scale, maps
 * the points to pixels through p_GetPointDrawPosY and hands finished stretches to p_DrawSection.
 * The draw enumerator belongs to the data object, so it is reset before the walk and advanced once
 * per point.
 */
#include "gui/zelguigraph.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "gui/graphdata.h"
#include "scene2d/drawlayer.h"

Ref<c_ZelGuiGraph> c_ZelGuiGraph::m_new(float x, float y, float width, float height, float min, float max,
                                        const Ref<c_GraphData>& data, t_GuiList* list) {
    auto graph = bb_New<c_ZelGuiGraph>();
    graph->p_SetPosition2(x, y);
    graph->m_size->p_Set11(width, height);
    graph->m_kind = m_RECT;
    graph->m_min = min;
    graph->m_max = max;
    graph->m_scale = graph->p_ComputeScale();
    graph->m_color->p_Set15(0, 0, 0, 1);
    graph->m_data = data;
    if (list) list->push_back(graph);
    return graph;
}

float c_ZelGuiGraph::p_ComputeScale() const {
    const float range = m_max - m_min;
    return range == 0 || !std::isfinite(range) ? 0.0f : m_size->p_y() / range;
}

// Reads the stored m_scale, so a change of size or range counts only once p_ComputeScale has run
// again. With height 100, m_min -1 and m_max 1 the scale is 50, and value 0.5 lies (1 - 0.5) * 50
// = 25 pixels below the top. Values outside the range are not clipped.
float c_ZelGuiGraph::p_GetPointDrawPosY(float value) const {
    // An empty range has no scale: everything lies on the middle line.
    if (m_scale == 0) return m_size->p_y() * 0.5f;
    return (m_max - value) * m_scale;
}

void c_ZelGuiGraph::p_DrawSection(const Ref<c_DrawLayer>& layer, const c_Vector2& from, const c_Vector2& to,
                                  float thickness, float alpha) {
    if (thickness <= 1) {
        layer->p_DrawLine2(from.p_x(), from.p_y(), to.p_x(), to.p_y());
        return;
    }
    if (m_glow) {
        // Thickness 50 gives c = 0.25, so a red of 0.3 becomes 0.75 * 0.3 + 0.25 = 0.475.
        const float c = std::clamp(thickness / 200.0f, 0.0f, 1.0f);
        m_glowColor->p_Set15((1 - c) * m_lineColor->p_r() + c, (1 - c) * m_lineColor->p_g() + c,
                             (1 - c) * m_lineColor->p_b() + c, alpha * m_lineColor->m_alpha);
        layer->p_ApplyColor(*m_glowColor);
    }
    layer->p_DrawThickLine(from.p_x(), from.p_y(), to.p_x(), to.p_y(), thickness);
}

void c_ZelGuiGraph::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    const float f = p_GetFade();
    if (f <= 0) return;
    c_ZelGuiShape::p_DrawElement(layer);
    if (!m_data || m_data->m_historyLength < 1) return;

    layer->p_ApplyColor(*m_lineColor);
    layer->p_SetAlpha(m_lineColor->m_alpha * f);
    Ref<c_Vector2> d = p_GetDrawPos();
    const int32_t length = m_data->m_historyLength;
    const float step = m_size->p_x() / static_cast<float>(length);
    m_scale = p_ComputeScale();
    const int32_t first = m_data->m_historyMax - length;
    const int32_t head = m_data->p_GetCurrentHead();
    auto place = [&](int32_t slot, float value, c_Vector2& out) {
        out.p_Set11(d->p_x() + static_cast<float>(slot) * step, d->p_y() + p_GetPointDrawPosY(value));
    };

    m_data->p_ResetDrawEnumerator();
    c_Vector2 start, previous, current;
    // The first point starts the first stretch; its mark and thickness are
    // not read.
    place(0, m_data->p_GetNextDrawPoint()->p_y(), start);
    previous.p_Copy(start);
    float stretchThickness = 0, previousThickness = 0;
    bool accent = false;
    // Dots wait until the sections are drawn, so that no line covers them.
    std::vector<c_Vector2> dots;
    const int32_t last = m_data->m_historyMax - 1;
    for (int32_t i = first + 1; i <= last; ++i) {
        Ref<c_Vector3> p = m_data->p_GetNextDrawPoint();
        const float t = p->p_x();
        const int32_t m = static_cast<int32_t>(p->p_z());
        place(i - first, p->p_y(), current);
        if (m == c_GraphData::m_MARK_DOT || (m_markHead && i == head - 1)) dots.push_back(current);
        // A closed stretch is drawn only as far as the previous point. The level is compared with
        // the start, not the neighbour, so a slow drift ends it too: at 0.4 pixels per point the
        // fourth point is 1.6 away, and the section stops at the third.
        const bool endStretch = (!accent && m == c_GraphData::m_MARK_ACCENT) || i % m_MERGE_LIMIT == 0 ||
                                m == c_GraphData::m_MARK_GAP || std::fabs(stretchThickness - t) > m_THICKNESS_JUMP ||
                                std::fabs(start.p_y() - current.p_y()) > m_LEVEL_TOLERANCE || i == last || accent;
        if (endStretch) {
            // A stretch that never left its start (a gap, or the first
            // point) has nothing to draw.
            if (start.p_x() != previous.p_x() || start.p_y() != previous.p_y()) {
                p_DrawSection(layer, start, previous, stretchThickness, f);
            }
            start.p_Copy(previous);
            stretchThickness = previousThickness;
        }
        previous.p_Copy(current);
        previousThickness = t;
        // Moving the start onto the gap point leaves out the line that would lead to it.
        if (m == c_GraphData::m_MARK_GAP) {
            start.p_Copy(current);
            stretchThickness = t;
        }
        // The colour changes after the section above is drawn, since that section ends one point
        // earlier. With a single accent at point 5, pass 5 draws up to point 4, and pass 6 draws 4
        // to 5 before switching back.
        if (m == c_GraphData::m_MARK_ACCENT && !accent) {
            layer->p_ApplyColor(*m_accentColor);
            accent = true;
        } else if (m != c_GraphData::m_MARK_ACCENT && accent) {
            layer->p_ApplyColor(*m_lineColor);
            accent = false;
        }
    }

    layer->p_SetAlpha(f);
    for (const c_Vector2& at : dots) {
        layer->p_SetColor2(0.9f, 0.9f, 0.9f, f);
        layer->p_DrawOval(at.p_x() - m_DOT_OUTER / 2, at.p_y() - m_DOT_OUTER / 2, m_DOT_OUTER, m_DOT_OUTER);
        layer->p_SetColor2(0.1f, 0.1f, 0.1f, f);
        layer->p_DrawOval(at.p_x() - m_DOT_INNER / 2, at.p_y() - m_DOT_INNER / 2, m_DOT_INNER, m_DOT_INNER);
    }
}
