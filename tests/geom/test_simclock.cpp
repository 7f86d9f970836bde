// The fixed-step simulation clock, driven by hand-made frame times.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "geom/simclock.h"

namespace {

// Runs `updates` frames of alternately 16 and 17 ms (60 per second) from
// `start`; the number of steps run.
int64_t RunFrames(c_SimClock& clock, int64_t& now, int updates) {
    int64_t steps = 0;
    for (int i = 0; i < updates; ++i) {
        now += (i % 3 == 2) ? 16 : 17;
        steps += clock.p_BeginRun(now);
        clock.p_EndRun();
    }
    return steps;
}

struct RateCase {
    std::string name;
    float modifier;
    int32_t loops;
    int32_t stepMillis;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class SimClockRate : public testing::TestWithParam<RateCase> {};

// Steps per real second follow the whole-millisecond step: 1000 / int(1000 /
// loops), so 62.5 at modifier 1, 125 at 2, 250 at 4, 30.3 at 0.5.
TEST_P(SimClockRate, StepsPerRealSecondFollowTheModifier) {
    const RateCase& c = GetParam();
    c_SimClock clock;
    clock.p_SetTimeMod(c.modifier);
    EXPECT_EQ(clock.m_loopsPerSecond, c.loops);
    EXPECT_EQ(clock.p_StepMillis(), c.stepMillis);
    int64_t now = 5000;
    RunFrames(clock, now, 10);  // settle after the first skip
    const int64_t from = now;
    const int64_t steps = RunFrames(clock, now, 600);  // ten real seconds
    const double expected = double(now - from) / double(c.stepMillis);
    EXPECT_NEAR(double(steps), expected, 1.0);
    // The clock never lags by more than the cap nor runs ahead by a step.
    EXPECT_LE(now - clock.m_simClock, clock.p_LagCap());
    EXPECT_LE(clock.m_simClock - now, clock.p_StepMillis());
}

INSTANTIATE_TEST_SUITE_P(Modifiers, SimClockRate,
                         testing::Values(RateCase{"half", 0.5f, 30, 33}, RateCase{"normal", 1.0f, 60, 16},
                                         RateCase{"double", 2.0f, 120, 8}, RateCase{"fastest", 4.0f, 240, 4}),
                         [](const testing::TestParamInfo<RateCase>& i) { return i.param.name; });

struct ModCase {
    std::string name;
    float asked;
    float kept;
    int32_t loops;
    bool running;
};

void PrintTo(const ModCase& c, std::ostream* os) { *os << c.name; }

class SimClockModifier : public testing::TestWithParam<ModCase> {};

TEST_P(SimClockModifier, ModifierIsKeptWithinItsLimits) {
    const ModCase& c = GetParam();
    c_SimClock clock;
    clock.p_SetTimeMod(c.asked);
    EXPECT_FLOAT_EQ(clock.m_timeModifier, c.kept);
    EXPECT_EQ(clock.m_loopsPerSecond, c.loops);
    EXPECT_EQ(clock.p_Running(), c.running);
    // Whatever the modifier, a run is defined: a clock that cannot step
    // follows the frame clock.
    const int32_t steps = clock.p_BeginRun(123456);
    if (!c.running) {
        EXPECT_EQ(steps, 0);
        EXPECT_EQ(clock.m_simClock, 123456);
        EXPECT_EQ(clock.p_StepMillis(), 0);
    } else {
        // The first run skips ahead and runs at most the steps of the lag
        // cap (none at one loop per second, whose step is a whole second).
        EXPECT_LE(steps, clock.p_LagCap() / clock.p_StepMillis() + 1);
        EXPECT_GE(clock.m_simClock, 123456);
        EXPECT_LE(clock.m_simClock, 123456 + 2 * clock.p_StepMillis());
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, SimClockModifier,
                         testing::Values(ModCase{"negative", -1.0f, 0.0f, 0, false},
                                         ModCase{"zero", 0.0f, 0.0f, 0, false},
                                         ModCase{"belowOneLoop", 0.01f, 0.01f, 0, false},
                                         ModCase{"justOneLoop", 1.0f / 60.0f, 1.0f / 60.0f, 1, true},
                                         ModCase{"highest", 4.0f, 4.0f, 240, true},
                                         ModCase{"aboveHighest", 9.0f, 4.0f, 240, true},
                                         ModCase{"notANumber", std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, false},
                                         ModCase{"infinite", std::numeric_limits<float>::infinity(), 4.0f, 240, true}),
                         [](const testing::TestParamInfo<ModCase>& i) { return i.param.name; });

TEST(SimClock, SettingTheSameModifierChangesNothing) {
    c_SimClock clock;
    EXPECT_FALSE(clock.p_SetTimeMod(1.0f));
    EXPECT_TRUE(clock.p_SetTimeMod(2.0f));
    EXPECT_FALSE(clock.p_SetTimeMod(2.0f));
    EXPECT_TRUE(clock.p_SetTimeMod(-3.0f));
    EXPECT_FALSE(clock.p_SetTimeMod(0.0f));  // clamped to the same 0
}

TEST(SimClock, FirstRunSkipsAheadInsteadOfRunningThousandsOfSteps) {
    c_SimClock clock;
    const int64_t now = 10LL * 3600 * 1000;  // ten hours after start
    const int32_t steps = clock.p_BeginRun(now);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 2);
    EXPECT_GE(clock.m_simClock, now);
    EXPECT_LT(clock.m_simClock, now + 16);
}

struct StallCase {
    std::string name;
    float modifier;
    int32_t mostSteps;
};

void PrintTo(const StallCase& c, std::ostream* os) { *os << c.name; }

class SimClockStall : public testing::TestWithParam<StallCase> {};

// After a stall the skipped time is dropped: the clock lands one step past
// the first step at or above now - 33 ms, so it lags by one to 17 ms at
// modifier 1 (8 steps of 4 ms at most at modifier 4), and the update runs
// only the steps of that lag.
TEST_P(SimClockStall, AStallRunsAtMostTheCappedSteps) {
    const StallCase& c = GetParam();
    c_SimClock clock;
    clock.p_SetTimeMod(c.modifier);
    int64_t now = 1000;
    RunFrames(clock, now, 30);
    for (int32_t stall : {34, 100, 5000, 3600000}) {
        now += stall;
        const int32_t steps = clock.p_BeginRun(now);
        EXPECT_LE(steps, c.mostSteps) << "stall " << stall;
        EXPECT_GE(steps, 1) << "stall " << stall;
        EXPECT_LE(now - clock.m_simClock, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Modifiers, SimClockStall,
                         testing::Values(StallCase{"normal", 1.0f, 2}, StallCase{"double", 2.0f, 4},
                                         StallCase{"fastest", 4.0f, 8}),
                         [](const testing::TestParamInfo<StallCase>& i) { return i.param.name; });

struct StallExactCase {
    std::string name;
    float modifier;
    int32_t steps;
    int64_t landing;
};

void PrintTo(const StallExactCase& c, std::ostream* os) { *os << c.name; }

class SimClockStallExact : public testing::TestWithParam<StallExactCase> {};

// From 1000 ms to 1100 ms: the clock skips to one step past the first step
// at or above 1067 (1096 at 16 ms a step) and owes exactly the steps from
// there to now.
TEST_P(SimClockStallExact, OwesExactlyTheStepsOfTheLagLeft) {
    const StallExactCase& c = GetParam();
    c_SimClock clock;
    clock.p_SetTimeMod(c.modifier);
    clock.m_simClock = 1000;
    EXPECT_EQ(clock.p_BeginRun(1100), c.steps);
    EXPECT_EQ(clock.m_simClock, c.landing);
}

INSTANTIATE_TEST_SUITE_P(Modifiers, SimClockStallExact,
                         testing::Values(StallExactCase{"normal", 1.0f, 1, 1112},
                                         StallExactCase{"double", 2.0f, 3, 1104},
                                         StallExactCase{"fastest", 4.0f, 7, 1100}),
                         [](const testing::TestParamInfo<StallExactCase>& i) { return i.param.name; });

TEST(SimClock, ResumingAfterALongPauseNeverCatchesUp) {
    c_SimClock clock;
    int64_t now = 1000;
    RunFrames(clock, now, 30);
    clock.p_SetTimeMod(0.0f);
    EXPECT_EQ(RunFrames(clock, now, 600), 0);  // ten seconds paused
    EXPECT_EQ(clock.m_simClock, now);
    clock.p_SetTimeMod(1.0f);
    now += 17;
    EXPECT_LE(clock.p_BeginRun(now), 2);  // only the steps of one frame
}

TEST(SimClock, ASingleStepWhilePausedRunsOneFrameThenPausesAgain) {
    c_SimClock clock;
    int64_t now = 1000;
    RunFrames(clock, now, 30);
    clock.p_SetTimeMod(0.0f);
    RunFrames(clock, now, 5);
    EXPECT_TRUE(clock.p_StepTimeForward());
    EXPECT_FLOAT_EQ(clock.m_timeModifier, 1.0f);
    now += 17;
    const int32_t steps = clock.p_BeginRun(now);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 2);
    EXPECT_TRUE(clock.p_EndRun());  // paused again: the modifier changed
    EXPECT_FLOAT_EQ(clock.m_timeModifier, 0.0f);
    EXPECT_FALSE(clock.m_stepOnce);
    EXPECT_EQ(RunFrames(clock, now, 10), 0);
}

// A 64-bit clock keeps stepping after weeks of play, where a float clock
// would stall (16 ms falls below a float's precision past about 4.6 hours).
TEST(SimClock, KeepsItsPaceAfterWeeksOfPlay) {
    c_SimClock clock;
    int64_t now = 30LL * 24 * 3600 * 1000;
    RunFrames(clock, now, 10);
    const int64_t from = now;
    const int64_t steps = RunFrames(clock, now, 600);
    EXPECT_NEAR(double(steps), double(now - from) / 16.0, 1.0);
}

TEST(FrameTime64, WidensTheFrameClockAcrossItsWrap) {
    c_FrameTime64 t;
    const int64_t a = t.p_Read(INT32_MAX - 5);
    const int64_t b = t.p_Read(INT32_MIN + 10);  // the 32-bit clock wrapped
    EXPECT_EQ(b - a, 16);
    EXPECT_GT(b, int64_t(INT32_MAX));
    c_FrameTime64 fresh;
    EXPECT_GE(fresh.p_Read(-20), 0);  // a negative start reads as its unsigned value
}

TEST(SimClock, TimingFunctionsAtSixtyLoops) {
    c_SimClock clock;
    EXPECT_NEAR(clock.p_millisecsPerPhysicsLoop(), 16.666666f, 1e-4f);
    EXPECT_FLOAT_EQ(clock.p_physicsLoopsPerRender(), 2.0f);
    EXPECT_EQ(clock.p_millisecsPerRender(), 33);
    EXPECT_EQ(clock.p_LagCap(), 33);
    EXPECT_FLOAT_EQ(c_SimClock::p_timeStep(), 1.0f / 60.0f);
}

}  // namespace
