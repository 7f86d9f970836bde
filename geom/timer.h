// Countdown timers and the shared oscillators.
//
// c_Timer counts whole milliseconds of the frame clock (c_TimeKeeper), reports
// its expiry once, and when looping reloads to its duration plus the
// overshoot of the tick that ended the period, so looping timers do not drift.
// Timers can be kept in a list (t_TimerList) and found by name, ignoring case.
//
// c_Rotator holds class-wide oscillators driven by four looping timers: three
// sine waves of 22 s, 12 s and 4.5 s and a flag that flips every 400 ms.
// The application updates them once per update; any drawing may read them.
//
// Timers sit below the frame clock (scene2d/timekeeper.h), so that the
// neuron model can count with them without a window: the frame clock hands
// them its time through c_Timer::m_frameDelta when it is made. Until a
// frame clock exists there is no frame time, and a frame tick counts 0 ms.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "core/object.h"

class c_Timer;
using t_TimerList = std::list<Ref<c_Timer>>;

class c_Timer : public c_Object {
public:
    std::string m_name;
    int32_t m_duration = -1;   // full period in ms
    int32_t m_remaining = 0;   // ms left; 0 or less means expired
    bool m_fired = false;      // the expiry was reported and nothing counted down since
    bool m_loop = true;        // reload on expiry
    bool m_paused = false;     // no countdown and no report
    bool m_justFired = false;  // true only right after the tick that reported

    // The current frame's time in ms; set by the frame clock when one is
    // made (c_TimeKeeper's constructor), null before.
    static inline float (*m_frameDelta)() = nullptr;

    // A new looping timer appended to list, or null when the list already
    // holds a timer of that name (ignoring case).
    static Ref<c_Timer> m_Create(const std::string& name, int32_t ms, t_TimerList* list = nullptr);
    // An unlisted timer named "noname".
    static Ref<c_Timer> m_Create2(int32_t ms, bool loop);
    // The first timer of the list with that name, ignoring case; null when none.
    static Ref<c_Timer> m_Get(const t_TimerList& list, const std::string& name);

    // Counts down by ms (a negative ms: by the frame time) and returns true
    // in the tick in which the timer expires.
    bool p_Tick(int32_t ms = -1);
    void p_SetMaxTime(int32_t ms, bool reset);
    // remaining = trunc(fraction × duration), fraction limited to 0..1 when
    // limit, else to at least 0.
    void p_Reset2(float fraction, bool limit);
    // A random remaining time from min(minimum, duration − 1) to duration − 1.
    void p_Randomize(int32_t minimum);
    // Progress 1 − remaining / duration; 0 when the duration is 0.
    float p_tween() const;
    // The remaining time as clock text.
    std::string p_ToString() const;
};

// "m:ss", "mm:ss" or "h:mm:ss"-style clock text of a duration in ms
// (5000 → "0:05", 65000 → "01:05", 3665000 → "1:01:05").
std::string bb_strings_MillisecsToTimeString(int32_t ms);

class c_Rotator {
public:
    static inline Ref<c_Timer> m_slugTimer;
    static inline Ref<c_Timer> m_slowTimer;
    static inline Ref<c_Timer> m_mediumTimer;
    static inline Ref<c_Timer> m_flashTimer;
    static inline float m_slug = 0, m_slow = 0, m_medium = 0;
    static inline float m_slugPlus = 0, m_slowPlus = 0, m_mediumPlus = 0;
    static inline bool m_flash = false;
    static inline bool m_flashFlip = false;

    static void m_InitRotators();
    // Once per update; does nothing before m_InitRotators.
    static void m_Update();
};
