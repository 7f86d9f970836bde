/*
 * Breaks shapes down into polygons, lines and ovals appended to the caller's draw list. Curves
 * become n straight steps whose ends come from m_PiePoint or m_ArcPoint, and thick outlines go
 * through m_DrawThickLine piece by piece. The one shared setting, m_DefaultRounded, is read by
 * m_DrawArcOutline alone; the rectangle outline takes its own flag.
 */
#include "scene2d/noodleshape.h"

#include <cmath>
#include <vector>

#include "engine/graphics2.h"

void c_NoodleShape::m_PiePoint(float cx, float cy, float rx, float ry, float deg, float& x, float& y) {
    const float r = deg * bb_graphics2_D2R;
    x = cx + std::sin(r) * rx;
    y = cy - std::cos(r) * ry;
}

void c_NoodleShape::m_ArcPoint(float cx, float cy, float rx, float ry, float deg, float& x, float& y) {
    const float r = deg * bb_graphics2_D2R;
    x = cx + std::sin(r) * rx;
    y = cy + std::cos(r) * ry;
}

void c_NoodleShape::m_DrawPie(c_DrawList& list, float cx, float cy, float rx, float ry, float start, float end,
                              int32_t n) {
    if (n <= 0) return;
    std::vector<float> xy;
    // Centre plus n + 1 rim points, two floats each: a full turn with n = 4 steps by 90 degrees
    // and stores 6 points, 12 floats.
    xy.reserve(static_cast<size_t>(n) * 2 + 4);
    xy.push_back(cx);
    xy.push_back(cy);
    const float step = (end - start) / static_cast<float>(n);
    for (int32_t k = 0; k <= n; ++k) {
        float x, y;
        m_PiePoint(cx, cy, rx, ry, start + static_cast<float>(k) * step, x, y);
        xy.push_back(x);
        xy.push_back(y);
    }
    list.p_DrawPoly(xy);
}

void c_NoodleShape::m_DrawArcOutline(c_DrawList& list, float cx, float cy, float rx, float ry, float start, float end,
                                     int32_t n, float thickness) {
    if (n <= 0) return;
    const float step = (end - start) / static_cast<float>(n);
    float px, py;
    m_ArcPoint(cx, cy, rx, ry, start, px, py);
    for (int32_t k = 1; k <= n; ++k) {
        float x, y;
        m_ArcPoint(cx, cy, rx, ry, start + static_cast<float>(k) * step, x, y);
        if (thickness != 1.0f) {
            m_DrawThickLine(list, px, py, x, y, thickness, m_DefaultRounded);
        } else {
            list.p_DrawLine(px, py, x, y);
        }
        // The end of this segment starts the next, so the outline has no gaps.
        px = x;
        py = y;
    }
}

void c_NoodleShape::m_DrawThickLine(c_DrawList& list, float x1, float y1, float x2, float y2, float width,
                                    bool rounded) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    const float h = width / 2;
    if (len > 0) {
        // (ox, -oy) is the segment's normal scaled to half the width. From (0, 0) to (10, 0) with
        // width 4 it is (0, -2), giving corners (0, -2), (0, 2), (10, 2), (10, -2), in order round
        // the quad.
        const float ox = dy / len * h;
        const float oy = dx / len * h;
        list.p_DrawPoly({x1 + ox, y1 - oy, x1 - ox, y1 + oy, x2 - ox, y2 + oy, x2 + ox, y2 - oy});
    }
    if (rounded) {
        // Taking h off both coordinates centres the cap on the end point, so it reaches half the
        // width past the segment.
        list.p_DrawOval(x1 - h, y1 - h, width, width);
        list.p_DrawOval(x2 - h, y2 - h, width, width);
    }
}

void c_NoodleShape::m_DrawRectOutline(c_DrawList& list, float x, float y, float w, float h, float thickness,
                                      bool rounded) {
    const float x2 = x + w, y2 = y + h;
    // Edges run corner to corner on the rectangle's border, so a thick outline spreads half its
    // thickness to each side; without round caps the outer corners stay notched.
    const float edges[4][4] = {{x, y, x2, y}, {x, y, x, y2}, {x2, y, x2, y2}, {x, y2, x2, y2}};
    for (const auto& e : edges) {
        if (thickness != 1.0f) {
            m_DrawThickLine(list, e[0], e[1], e[2], e[3], thickness, rounded);
        } else {
            list.p_DrawLine(e[0], e[1], e[2], e[3]);
        }
    }
}

void c_NoodleShape::m_DrawDonut(c_DrawList& list, float cx, float cy, float r1, float r2, float start, float end,
                                int32_t n) {
    if (n <= 0) return;
    const float step = (end - start) / static_cast<float>(n);
    float prev = start;
    for (int32_t k = 1; k <= n; ++k) {
        // Computed from start each time rather than by adding step to prev, so rounding does not
        // pile up over many steps.
        const float a = start + static_cast<float>(k) * step;
        float ax1, ay1, ax2, ay2, bx1, by1, bx2, by2;
        m_ArcPoint(cx, cy, r1, r1, prev, ax1, ay1);
        m_ArcPoint(cx, cy, r2, r2, prev, ax2, ay2);
        m_ArcPoint(cx, cy, r2, r2, a, bx2, by2);
        m_ArcPoint(cx, cy, r1, r1, a, bx1, by1);
        // Inner, outer, outer, inner: this order walks round the quad, and swapping the last two
        // points would make its sides cross.
        list.p_DrawPoly({ax1, ay1, ax2, ay2, bx2, by2, bx1, by1});
        list.p_DrawLine(bx2, by2, bx1, by1);
        prev = a;
    }
}
