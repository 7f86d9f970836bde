/*
 * Keeps the frame clock of the program: the time between updates, a tween factor, a frame rate
 * average, and labelled timings printed as one log line. The state lives in the single instance
 * m_main, which m_Init creates; m_Update then refreshes it from m_Now, and the getters return what
 * that update stored. Except for m_Now, m_Tween and the timer hook, the static calls need m_Init
 * to have run.
 */
#include "scene2d/timekeeper.h"

#include "core/printlog.h"
#include "core/text.h"
#include "engine/app.h"
#include "geom/timer.h"
#include "scene2d/functions.h"

namespace {

// Milliseconds from then to now. The host's clock wraps around in 32 bits
// after 24.8 days; the difference taken in unsigned arithmetic stays right
// across the wrap, where a signed one would overflow.
int32_t elapsed(int32_t now, int32_t then) { return int32_t(uint32_t(now) - uint32_t(then)); }

}  // namespace

namespace {

// The constructor installs this hook before m_Init has stored the instance in m_main, hence the
// null test.
float mainDelta() { return c_TimeKeeper::m_main ? c_TimeKeeper::m_main->m_delta : 0.0f; }

}  // namespace

c_TimeKeeper::c_TimeKeeper() { c_Timer::m_frameDelta = mainDelta; }

Ref<c_TimeKeeper> c_TimeKeeper::m_new() { return bb_New<c_TimeKeeper>(); }

int32_t c_TimeKeeper::m_Now() { return m_clock ? m_clock() : bb_app_Millisecs(); }

void c_TimeKeeper::m_Init(int32_t framerate) {
    m_main = m_new();
    m_main->m_framerate = framerate;
    int32_t now = m_Now();
    // Gives the first update a plausible frame of about 33 ms instead of a delta of zero.
    m_main->m_lastTime = int32_t(uint32_t(now) - 33u);  // 33 ms before now, wrapping too
    m_main->m_measureStart = now;
    m_Update();
}

void c_TimeKeeper::m_Update() {
    c_TimeKeeper& k = *m_main;
    int32_t now = m_Now();
    k.m_time = now;
    int32_t diff = elapsed(now, k.m_lastTime);
    k.m_delta = float(diff);
    // If the clock steps back, the later time is kept as the reference, so delta stays negative
    // until the clock has caught up.
    if (diff > 0) k.m_lastTime = now;
    // Scales steps meant for 30 frames a second: 60 gives 0.5. Rates below 1 count as 1, which
    // rules out division by zero.
    k.m_tween = 30.0f / float(k.m_framerate > 1 ? k.m_framerate : 1);
    if (k.m_rendered) {
        // Two updates in the same millisecond have no frame rate to sample.
        if (k.m_delta > 0) {
            // Whole numbers only: a delta of 16 ms is stored as 62. The average covers the latest
            // 30 samples.
            k.m_fpsSamples.push_front(int32_t(1000.0f / k.m_delta));
            if (k.m_fpsSamples.size() > 30) k.m_fpsSamples.pop_back();
            int64_t sum = 0;
            for (int32_t s : k.m_fpsSamples) sum += s;
            k.m_fpsAverage = float(sum) / float(k.m_fpsSamples.size());
        }
        k.m_rendered = false;
    }
}

float c_TimeKeeper::m_Tween() { return m_main ? m_main->m_tween : 1.0f; }

float c_TimeKeeper::m_FPS() { return 1000.0f / m_main->m_delta; }

int32_t c_TimeKeeper::m_Current() { return m_main->m_time; }

float c_TimeKeeper::m_Check() { return m_main->m_delta; }

int32_t c_TimeKeeper::m_Measure(bool log) {
    c_TimeKeeper& k = *m_main;
    int32_t n = elapsed(m_Now(), k.m_measureStart);
    k.m_measureStart = m_Now();
    if (log) bb_printlog_PrintLog(" ------------- INTERVAL : " + bb_text_FromInt(n) + "ms");
    return n;
}

void c_TimeKeeper::m_Checkin(const std::string& label) {
    c_TimeKeeper& k = *m_main;
    if (!k.m_profiling) return;
    // An entry starts as a start time and is overwritten with a duration at checkout, so a label
    // must be checked out before it is checked in again.
    k.m_checks[label].push_back(m_Now());
}

void c_TimeKeeper::m_Checkout(const std::string& label) {
    c_TimeKeeper& k = *m_main;
    if (!k.m_profiling) return;
    auto it = k.m_checks.find(label);
    if (it == k.m_checks.end() || it->second.empty()) return;
    int32_t took = elapsed(m_Now(), it->second.back());
    it->second.back() = took;
    // Only these two labels print a report, and only if they took measurable time; otherwise the
    // timings go on collecting. Other labels should be checked out by then, since the sums below
    // add up every entry as a duration.
    if ((label != "_upda" && label != "_rend") || took <= 0) return;

    std::string line;
    for (auto& [name, stack] : k.m_checks) {
        int64_t sum = 0;
        for (int32_t v : stack) sum += v;
        std::string field = bb_text_FromInt(sum);
        if (name == "phys" && stack.size() >= 2) field += " (" + bb_text_FromInt(int64_t(stack.size())) + ")";
        line += bb_text_ToUpper(name) + ": " + bb_functions_LSet(field, 6) + "      ";
    }
    // Each report thus covers only what was timed since the previous one.
    k.m_checks.clear();
    if (label == "_upda") {
        int32_t fps = k.m_delta > 0 ? int32_t(1000.0f / k.m_delta) : 0;
        line = bb_text_FromInt(fps) + " ] " + line;
    } else {
        line = "-- ] " + line;
    }
    bb_printlog_PrintLog(line);
}
