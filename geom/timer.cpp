/*
 * Counts timers down tick by tick and turns four of them into shared waves and a blinking flag. A
 * caller ticks a timer and acts when p_Tick returns true; m_fired keeps one expiry from being
 * reported again until time counts down once more. c_Rotator::m_Update works the same way for its
 * flag, and uses p_tween of the other three timers as the phase of a sine.
 */
#include "geom/timer.h"

#include <algorithm>
#include <cmath>

#include "core/random.h"
#include "core/text.h"
#include "geom/maths.h"

namespace {

std::string twoDigits(int32_t v) {
    std::string s = bb_text_FromInt(v);
    return v < 10 ? "0" + s : s;
}

}  // namespace

std::string bb_strings_MillisecsToTimeString(int32_t ms) {
    const int32_t s = bb_maths_Trunc(static_cast<float>(ms) / 1000.0f);
    const int32_t m = bb_maths_Trunc(std::floor(static_cast<float>(s) / 60.0f));
    const int32_t h = bb_maths_Trunc(std::floor(static_cast<float>(m) / 60.0f));
    std::string out = twoDigits(s % 60);
    const int32_t minutes = m % 60;
    // 3665000 ms make 3665 s, 61 min and 1 h, which leaves 1 min and 5 s here.
    out = (minutes >= 1 ? twoDigits(minutes) : std::string("0")) + ":" + out;
    if (h > 0) out = bb_text_FromInt(h) + ":" + out;
    return out;
}

Ref<c_Timer> c_Timer::m_Create(const std::string& name, int32_t ms, t_TimerList* list) {
    if (list && m_Get(*list, name)) return nullptr;
    auto t = bb_New<c_Timer>();
    t->m_name = name;
    t->m_duration = ms;
    t->m_remaining = ms;
    // A timer made with no time starts as already reported, so ticking it signals nothing.
    t->m_fired = ms <= 0;
    t->m_loop = true;
    if (list) list->push_back(t);
    return t;
}

Ref<c_Timer> c_Timer::m_Create2(int32_t ms, bool loop) {
    auto t = m_Create("noname", ms, nullptr);
    t->m_loop = loop;
    return t;
}

Ref<c_Timer> c_Timer::m_Get(const t_TimerList& list, const std::string& name) {
    const std::string key = bb_stringutil_ToLower(name);
    for (const auto& t : list)
        if (t && bb_stringutil_ToLower(t->m_name) == key) return t;
    return nullptr;
}

bool c_Timer::p_Tick(int32_t ms) {
    if (m_remaining > 0) {
        if (m_paused) {
            m_justFired = false;
            return false;
        }
        if (ms >= 0) {
            m_remaining -= ms;
        } else {
            const float d = m_frameDelta ? m_frameDelta() : 0.0f;
            // The fraction is cut after the subtraction: 100 less a 16.7 ms frame is 83.3 and
            // leaves 83.
            m_remaining = bb_maths_Trunc(static_cast<float>(m_remaining) - d);
        }
        // Arms the report again; without this a reloaded timer would stay silent after its first
        // expiry.
        m_fired = false;
        m_justFired = false;
        if (m_remaining > 0) return false;
    } else {
        m_justFired = false;
    }
    if (m_loop) m_remaining = m_duration - m_remaining;
    if (m_paused || m_fired) return false;
    m_fired = true;
    m_justFired = true;
    return true;
}

void c_Timer::p_SetMaxTime(int32_t ms, bool reset) {
    m_duration = ms;
    // Without reset the countdown goes on, but p_tween uses the new duration at once: 500 left of
    // 1000 is 0.5, and 0.75 after a change to 2000.
    if (reset) {
        m_remaining = ms;
        m_fired = ms <= 0;
    }
}

void c_Timer::p_Reset2(float fraction, bool limit) {
    const float f = limit ? std::min(std::max(fraction, 0.0f), 1.0f) : std::max(fraction, 0.0f);
    m_remaining = bb_maths_Trunc(f * static_cast<float>(m_duration));
    // A reset to nothing counts as already reported, so it does not look like an expiry.
    m_fired = m_remaining < 1;
}

void c_Timer::p_Randomize(int32_t minimum) {
    // A minimum at or above the duration is lowered, so the range below never turns negative.
    const int32_t m = std::min(minimum, m_duration - 1);
    const float u = bb_random_Rnd();
    m_remaining = bb_maths_Trunc(static_cast<float>(m) + u * static_cast<float>(m_duration - m));
}

float c_Timer::p_tween() const {
    if (m_duration == 0) return 0.0f;
    return 1.0f - static_cast<float>(m_remaining) / static_cast<float>(m_duration);
}

std::string c_Timer::p_ToString() const { return bb_strings_MillisecsToTimeString(m_remaining); }

void c_Rotator::m_InitRotators() {
    m_slugTimer = c_Timer::m_Create2(22000, true);
    m_slowTimer = c_Timer::m_Create2(12000, true);
    m_mediumTimer = c_Timer::m_Create2(4500, true);
    m_flashTimer = c_Timer::m_Create2(400, true);
}

void c_Rotator::m_Update() {
    // Testing one timer is enough, because m_InitRotators makes all four together.
    if (!m_flashTimer) return;
    // Cleared first, so it is true only during the update that flips m_flash.
    m_flashFlip = false;
    if (m_flashTimer->p_Tick(-1)) {
        m_flash = !m_flash;
        m_flashFlip = true;
    }
    struct Wave {
        Ref<c_Timer>* timer;
        float* wave;
        float* plus;
    };
    const Wave waves[] = {{&m_slugTimer, &m_slug, &m_slugPlus},
                          {&m_slowTimer, &m_slow, &m_slowPlus},
                          {&m_mediumTimer, &m_medium, &m_mediumPlus}};
    for (const Wave& w : waves) {
        c_Timer& t = **w.timer;
        t.p_Tick(-1);
        const float p = t.p_tween();
        // A quarter of the period gives 1 and three quarters give -1; the Plus value maps these to
        // 1 and 0.
        const float v = static_cast<float>(std::sin(static_cast<double>(p) * 2.0 * M_PI));
        *w.wave = v;
        *w.plus = (v + 1.0f) * 0.5f;
    }
}
