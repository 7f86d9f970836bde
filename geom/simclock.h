// The dish's fixed-step simulation clock.
//
// The clock counts milliseconds in 64 bits, so hours of play never stall it
// (a float clock stops moving once a 16 ms step falls below its precision).
// Each step simulates 1/60 s and moves the clock on by the whole
// milliseconds of one loop at the current speed: 16 ms at modifier 1, 8 ms
// at 2, 4 ms at 4, so a real second runs 62 or 63 steps at modifier 1.
//
// Steps are owed while the clock lags the frame clock. After a stall of more
// than one frame's worth (33 ms) the clock skips ahead instead of catching
// up, so a slow frame never triggers a burst of steps. Paused (modifier 0,
// or a modifier too small to give one loop per second) the clock follows the
// frame clock and no step runs, so resuming never catches up either.
#pragma once

#include <cstdint>

#include "core/object.h"

class c_SimClock : public c_Object {
public:
    // Lowest and highest time modifier.
    static constexpr float m_MOD_LOW = 0.0f;
    static constexpr float m_MOD_HIGH = 4.0f;
    // Steps per simulated second; one step simulates 1/60 s.
    static constexpr int32_t m_STEPS_PER_SECOND = 60;

    float m_timeModifier = 1.0f;
    // int(60 × modifier): loops per real second.
    int32_t m_loopsPerSecond = 60;
    // A single step was asked for: after the next run the clock pauses.
    bool m_stepOnce = false;
    // The simulation clock in milliseconds; 0 until the first run.
    int64_t m_simClock = 0;

    static Ref<c_SimClock> m_new() { return bb_New<c_SimClock>(); }

    // Clamps m to the limits; true when the modifier changed (and with it the
    // loops per second).
    bool p_SetTimeMod(float m);
    // Modifier 1 and one frame's worth of steps, then paused again.
    bool p_StepTimeForward();
    // Whether steps run at all.
    bool p_Running() const { return m_timeModifier > 0.0f && m_loopsPerSecond > 0; }

    // Whole milliseconds one step adds to the clock; 0 while paused.
    int32_t p_StepMillis() const;
    // The lag the clock keeps at most before it skips ahead (33 ms).
    int32_t p_LagCap() const;
    float p_millisecsPerPhysicsLoop() const;
    float p_physicsLoopsPerRender() const;
    int32_t p_millisecsPerRender() const;
    static float p_timeStep() { return 1.0f / 60.0f; }

    // Brings the clock up to now (milliseconds, 64-bit): skips ahead when it
    // lags by more than the cap, then returns how many steps are owed and
    // moves the clock past them. The caller runs that many steps, then calls
    // p_EndRun.
    int32_t p_BeginRun(int64_t now);
    // Ends a run: a single step request pauses the clock (true when the
    // modifier changed).
    bool p_EndRun();
};

// Widens the frame clock (32-bit milliseconds that wrap after 24.8 days) into
// a 64-bit time that only moves on by each reading's difference.
class c_FrameTime64 {
public:
    int64_t p_Read(int32_t frameNow);

private:
    bool m_started = false;
    int32_t m_last = 0;
    int64_t m_now = 0;
};
