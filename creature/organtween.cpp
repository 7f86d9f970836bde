#include "creature/organtween.h"

#include <cmath>

#include "creature/dishengine.h"
#include "scene2d/timekeeper.h"

float bb_organtween_Tween() {
    const c_TimeKeeper* keeper = c_TimeKeeper::m_main.get();
    if (!keeper || !std::isfinite(keeper->m_tween)) return 1.0f;
    return keeper->m_tween;
}

float bb_organtween_Ease(float value, float target, float rate, float tween) {
    value += (value - target) * -rate * tween;
    if (std::fabs(value - target) < 0.0001f || !std::isfinite(value)) value = target;
    return value;
}

int32_t c_OrganStepClock::p_Elapsed(const c_DishEngine* dish) {
    if (!dish) return 0;
    const int64_t steps = dish->m_stepsRun;
    if (!m_started || steps < m_lastStep) {
        m_started = true;
        m_lastStep = steps;
        return 0;
    }
    // Whole milliseconds between the two step counts, so the fractions of
    // the 16⅔ ms steps add up instead of being lost.
    const int64_t ms =
        steps * 1000 / c_SimClock::m_STEPS_PER_SECOND - m_lastStep * 1000 / c_SimClock::m_STEPS_PER_SECOND;
    m_lastStep = steps;
    return static_cast<int32_t>(ms > 1000000 ? 1000000 : ms);
}
