#include "geom/simclock.h"

#include <algorithm>
#include <cmath>

#include "geom/maths.h"

bool c_SimClock::p_SetTimeMod(float m) {
    // NaN compares false everywhere: it would slip through the clamp.
    if (std::isnan(m)) m = m_MOD_LOW;
    const float clamped = std::min(std::max(m, m_MOD_LOW), m_MOD_HIGH);
    if (clamped == m_timeModifier) return false;
    m_timeModifier = clamped;
    // The product lies within 0..240, so the truncation is defined.
    m_loopsPerSecond = bb_maths_Trunc(float(m_STEPS_PER_SECOND) * clamped);
    return true;
}

bool c_SimClock::p_StepTimeForward() {
    const bool changed = p_SetTimeMod(1.0f);
    m_stepOnce = true;
    return changed;
}

int32_t c_SimClock::p_StepMillis() const {
    // A positive modifier below 1/60 gives no loop per second and so no step
    // length at all; it counts as paused.
    if (!p_Running()) return 0;
    return 1000 / m_loopsPerSecond;
}

int32_t c_SimClock::p_LagCap() const {
    if (!p_Running()) return 0;
    const double step = 1000.0 / double(m_loopsPerSecond);
    return int32_t(std::floor(double(m_loopsPerSecond) / 30.0 * step + 0.5));
}

float c_SimClock::p_millisecsPerPhysicsLoop() const { return 1000.0f / (float(m_loopsPerSecond) + 1e-8f); }

float c_SimClock::p_physicsLoopsPerRender() const { return float(m_loopsPerSecond) / 30.0f; }

int32_t c_SimClock::p_millisecsPerRender() const {
    // At 0 loops the loop length is huge but the product stays 1000/30.
    return bb_maths_Trunc(std::floor(p_physicsLoopsPerRender() * p_millisecsPerPhysicsLoop() + 0.5f));
}

int32_t c_SimClock::p_BeginRun(int64_t now) {
    if (!p_Running()) {
        m_simClock = now;
        return 0;
    }
    const int64_t step = p_StepMillis();
    const int64_t cap = p_LagCap();
    if (m_simClock == 0 || now - m_simClock > cap) {
        // Skip ahead to one step past the first clock value at or above
        // now - cap; the skipped time is never simulated.
        const int64_t target = now - cap;
        int64_t previous = m_simClock;
        if (previous < target) previous += (target - previous + step - 1) / step * step;
        m_simClock = previous + step;
    }
    if (m_simClock >= now) return 0;
    const int64_t owed = (now - m_simClock + step - 1) / step;
    m_simClock += owed * step;
    return int32_t(owed);
}

bool c_SimClock::p_EndRun() {
    if (!m_stepOnce) return false;
    m_stepOnce = false;
    return p_SetTimeMod(0.0f);
}

int64_t c_FrameTime64::p_Read(int32_t frameNow) {
    if (!m_started) {
        m_started = true;
        m_now = int64_t(uint32_t(frameNow));
    } else {
        // The difference in 32-bit wrapping arithmetic stays right across the
        // frame clock's wrap.
        m_now += int32_t(uint32_t(frameNow) - uint32_t(m_last));
    }
    m_last = frameNow;
    return m_now;
}
