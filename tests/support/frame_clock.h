// The game's frame clock, set by a test that drives it.
#pragma once

#include <cstdint>

#include "scene2d/timekeeper.h"

namespace vt_test {

// The frame clock at a given time, with the delta and tween of 60 updates
// per second unless told otherwise.
inline void SetClock(int32_t time, float delta = 16.0f, float tween = 0.5f) {
    if (!c_TimeKeeper::m_main) c_TimeKeeper::m_main = c_TimeKeeper::m_new();
    c_TimeKeeper::m_main->m_time = time;
    c_TimeKeeper::m_main->m_delta = delta;
    c_TimeKeeper::m_main->m_tween = tween;
}

}  // namespace vt_test
