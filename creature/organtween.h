// Small helpers the organ kinds share: the per-update easing of visual
// values by the frame's tween factor, and the organs' step clock.
//
// Organ timers count simulated time: an organ is updated twice per step for
// every part that carries it (once by the creature step, once by the
// physics step), and a frame holds as many steps as the time modifier asks,
// so counting frames or calls would run its timers fast. c_OrganStepClock
// hands out the milliseconds of the dish steps run since it last asked, once
// per step however often it is asked within one.
#pragma once

#include <cstdint>

class c_DishEngine;

// The frame clock's tween factor (1 before the frame clock exists).
float bb_organtween_Tween();
// value moved toward target by (value − target) × −rate × tween, exactly the
// target once within 0.0001 of it.
float bb_organtween_Ease(float value, float target, float rate, float tween);

class c_OrganStepClock {
public:
    // Whole milliseconds of simulated time (1/60 s per step) since the last
    // call; 0 at the first call and while no step has run since.
    int32_t p_Elapsed(const c_DishEngine* dish);

private:
    bool m_started = false;
    int64_t m_lastStep = 0;
};
