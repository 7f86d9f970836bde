// A millisecond clock for the frame clock (c_TimeKeeper::m_clock) that tests
// set by hand: each read moves it on by step, then gives the time.
#pragma once

#include <cstdint>

#include "scene2d/timekeeper.h"

namespace vt_test {

struct FakeClock {
    static inline int32_t now = 0;
    static inline int32_t step = 0;

    static int32_t Read() { return now += step; }
    // Puts the clock in place of the host's, starting at start.
    static void Install(int32_t start, int32_t stepMs = 0) {
        now = start;
        step = stepMs;
        c_TimeKeeper::m_clock = Read;
    }
    static void Uninstall() { c_TimeKeeper::m_clock = nullptr; }
};

}  // namespace vt_test
