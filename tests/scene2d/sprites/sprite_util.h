// Helpers of the sprite tests: a frame clock the test drives, lone layers and
// canvases that only record, and the recorded vertices of a layer.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/random.h"
#include "scene2d/drawlayer.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/frame_clock.h"
#include "tests/support/seed_guard.h"
#include "tests/support/vertices.h"

namespace vt_test {

// A layer of no canvas: identity matrix, nothing culled.
inline Ref<c_DrawLayer> LoneLayer(const std::string& name = "lone") {
    return c_DrawLayer::m_new(name, false, nullptr, 0, 1);
}

// A layered canvas that records but never reaches GL, its frame started.
inline Ref<c_ZelCanvas> StartedCanvas(int32_t w, int32_t h) {
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    canvas->p_SetSize(w, h);
    canvas->p_StartDraw();
    return canvas;
}

struct Vtx {
    float x, y;
    int r, g, b, a;  // premultiplied bytes as recorded
};

inline std::vector<Vtx> Recorded(const c_DrawList& list) {
    std::vector<Vtx> out;
    for (const auto& v : RecordedVertices(list)) {
        out.push_back({v.x, v.y, int(v.color & 0xff), int((v.color >> 8) & 0xff), int((v.color >> 16) & 0xff),
                       int(v.color >> 24)});
    }
    return out;
}

inline bool Near(float a, float b, float tol = 1e-3f) { return std::fabs(a - b) <= tol; }

}  // namespace vt_test
