// The program's frame clock: time of the current update, milliseconds since
// the previous one, the tween factor and the frames-per-second average.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

class c_TimeKeeper : public c_Object {
public:
    int32_t m_framerate = 30;
    int32_t m_lastTime = 0;
    int32_t m_measureStart = 0;
    int32_t m_time = 0;
    float m_delta = 0;
    float m_tween = 0;
    bool m_rendered = false;
    std::deque<int32_t> m_fpsSamples;
    float m_fpsAverage = 0;
    bool m_profiling = false;
    std::map<std::string, std::vector<int32_t>> m_checks;

    static inline Ref<c_TimeKeeper> m_main;

    // Hands the timers below (geom/timer.h) the frame time of m_main: no
    // frame time is ever read before a frame clock is made.
    c_TimeKeeper();

    // The millisecond clock the keeper reads: the host's clock unless a test
    // puts its own in place.
    static inline int32_t (*m_clock)() = nullptr;
    static int32_t m_Now();

    static Ref<c_TimeKeeper> m_new();
    static void m_Init(int32_t framerate);
    static void m_Update();
    // The tween factor; 1 without a frame clock (tools, tests).
    static float m_Tween();
    // Milliseconds of the last frame; 0 without a frame clock (tools, tests).
    static float m_FrameMs() { return m_main ? static_cast<float>(m_main->m_delta) : 0.0f; }
    static float m_FPS();
    static int32_t m_Current();
    static float m_Check();
    static int32_t m_Measure(bool log);
    static void m_Checkin(const std::string& label);
    static void m_Checkout(const std::string& label);
};
