// Helpers of the canvas tests: layered canvases made without the renderer
// (they only record), and the recorded primitives of a draw list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/drawlist.h"
#include "scene2d/drawlayer.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/vertices.h"

namespace vt_test {

// A layered canvas of the given size that records but never reaches GL.
inline Ref<c_ZelCanvas> HeadlessCanvas(int32_t w, int32_t h) {
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    canvas->p_SetSize(w, h);
    return canvas;
}

// A lone layer with the identity matrix.
inline Ref<c_DrawLayer> BareLayer() { return c_DrawLayer::m_new("bare", false, nullptr, 0, 1); }

struct Point {
    float x, y;
};

// The vertices per primitive of every recorded primitive, in order.
inline std::vector<int32_t> PrimitiveOrders(const c_DrawList& list) {
    std::vector<int32_t> out;
    for (const auto& op : list.m__ops)
        for (int32_t i = 0; i < op->m_count / op->m_order; ++i) out.push_back(op->m_order);
    return out;
}

// The recorded vertex positions from index first, count of them.
inline std::vector<Point> Vertices(const c_DrawList& list, int32_t first, int32_t count) {
    std::vector<Point> out;
    for (const auto& v : RecordedVertices(list, first, count)) out.push_back({v.x, v.y});
    return out;
}

inline std::string Show(const std::vector<Point>& points) {
    std::string s;
    for (const auto& p : points) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return s;
}

inline bool Near(const std::vector<Point>& got, const std::vector<Point>& want, float tolerance = 1e-3f) {
    if (got.size() != want.size()) return false;
    for (size_t i = 0; i < got.size(); ++i) {
        if (std::abs(got[i].x - want[i].x) > tolerance || std::abs(got[i].y - want[i].y) > tolerance) return false;
    }
    return true;
}

}  // namespace vt_test
