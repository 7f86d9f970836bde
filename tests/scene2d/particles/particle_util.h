// Helpers of the particle tests: a frame clock the test drives, a fixed
// random seed restored afterwards, and small sprite templates.
#pragma once

#include <cstdint>
#include <string>

#include "core/json.h"
#include "core/random.h"
#include "scene2d/drawlayer.h"
#include "scene2d/particle.h"
#include "scene2d/particleemitter.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "tests/support/frame_clock.h"
#include "tests/support/seed_guard.h"

namespace vt_test {

// Moves the clock on by its delta, as one update does.
inline void Tick() { c_TimeKeeper::m_main->m_time += static_cast<int32_t>(c_TimeKeeper::m_main->m_delta); }

// A layer of no canvas: identity matrix, nothing culled.
inline Ref<c_DrawLayer> FxLayer(const std::string& name = "fx") {
    return c_DrawLayer::m_new(name, false, nullptr, 0, 1);
}

// A square of side 2 around the origin: drawn as two triangles.
inline Ref<c_ZelSprite> Square() {
    auto s = c_PolySprite::m_new();
    s->p_Init6({-1, -1, 1, -1, 1, 1, -1, 1}, {0, 1, 2, 0, 2, 3});
    return s;
}

// An emitter of the given kind set up with the square template, life −1
// and interval 100, registered with the manager when one is given.
template <class T>
Ref<T> Made(const Ref<c_ZelParticleManager>& manager, const Ref<c_DrawLayer>& layer = nullptr) {
    auto emitter = T::m_new2();
    emitter->p_Init14(Square(), layer, -1, 100);
    if (manager) emitter->p_SetManager(manager);
    return emitter;
}

inline Ref<c_JsonObject> ParseObject(const std::string& text) { return bb_json_ParseObject(text); }

}  // namespace vt_test
