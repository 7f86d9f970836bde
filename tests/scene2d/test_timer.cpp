/*
 * Checks countdown timers and the oscillators driven by the frame time. A timer counts m_remaining
 * down in p_Tick, reports when it runs out, and then either reloads or stays expired. A tick
 * without a given time takes the delta of the global time keeper, which the fixture replaces so
 * that a test can choose the length of each frame. The last test steps c_Rotator's shared state
 * through such frames.
 */
#include "geom/timer.h"

#include <gtest/gtest.h>

#include "core/random.h"
#include "scene2d/timekeeper.h"

namespace {

// Puts a bare time keeper in place of the global one and restores it afterwards; no clock is
// involved, the delta is simply written.
class TimerTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = c_TimeKeeper::m_main;
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
    }
    void TearDown() override { c_TimeKeeper::m_main = saved_; }
    void frame(float ms) { c_TimeKeeper::m_main->m_delta = ms; }

    Ref<c_TimeKeeper> saved_;
};

}  // namespace

TEST_F(TimerTest, NamesAreFoundIgnoringCase) {
    t_TimerList list;
    auto fade = c_Timer::m_Create("fade", 500, &list);
    ASSERT_TRUE(fade);
    // A name already in the list, in whatever case, gives null and leaves the list unchanged.
    EXPECT_FALSE(c_Timer::m_Create("Fade", 300, &list));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(c_Timer::m_Get(list, "FADE"), fade);
    EXPECT_FALSE(c_Timer::m_Get(list, "fade2"));
    auto other = c_Timer::m_Create("other", 0, &list);
    EXPECT_EQ(list.back(), other);
    // A duration of 0 makes the timer expired from the start, so it has nothing left to report.
    EXPECT_TRUE(other->m_fired);
    EXPECT_EQ(fade->m_duration, 500);
    EXPECT_EQ(fade->m_remaining, 500);
    EXPECT_TRUE(fade->m_loop);
    // Made without a list or a name, so m_Get can't find it; the caller's reference is the way to
    // reach it.
    auto loose = c_Timer::m_Create2(100, false);
    EXPECT_EQ(loose->m_name, "noname");
    EXPECT_FALSE(loose->m_loop);
}

TEST_F(TimerTest, TickTable) {
    // One call of p_Tick: the time passed in, the value returned, and the two fields as they stand
    // after the call.
    struct Step {
        int32_t ms;
        bool reports;
        bool justFired;
        int32_t remaining;
    };
    struct Case {
        const char* what;
        int32_t duration;
        bool loop;
        std::vector<Step> steps;
    } cases[] = {
        {"once", 100, false, {{60, false, false, 40}, {60, true, true, -20}, {60, false, false, -20}}},
        {"loop keeps the overshoot",
         100,
         true,
         {{60, false, false, 40}, {60, true, true, 120}, {120, true, true, 100}}},
        {"1000 ms reaching -30", 1000, true, {{1030, true, true, 1030}}},
        {"tick 0 on a running timer", 100, false, {{0, false, false, 100}}},
        {"made expired", 0, false, {{10, false, false, 0}, {10, false, false, 0}}},
    };
    // A looping timer adds its overshoot to the next round: 100 - 60 - 60 is -20 and reloads to
    // 120, and 1000 - 1030 is -30 and reloads to 1030. Without a loop it stays at -20, and further
    // ticks neither count nor report.
    for (auto& c : cases) {
        auto t = c_Timer::m_Create2(c.duration, c.loop);
        int i = 0;
        for (auto& s : c.steps) {
            EXPECT_EQ(t->p_Tick(s.ms), s.reports) << c.what << " step " << i;
            EXPECT_EQ(t->m_justFired, s.justFired) << c.what << " step " << i;
            EXPECT_EQ(t->m_remaining, s.remaining) << c.what << " step " << i;
            ++i;
        }
    }
}

TEST_F(TimerTest, NegativeTickUsesTheFrameTimeTruncated) {
    auto t = c_Timer::m_Create2(100, false);
    frame(16.7f);
    EXPECT_FALSE(t->p_Tick(-1));
    EXPECT_EQ(t->m_remaining, 83);  // trunc(100 − 16.7)
    frame(90.0f);
    // The default argument also means the frame time: 83 - 90 is -7.
    EXPECT_TRUE(t->p_Tick());
    EXPECT_EQ(t->m_remaining, -7);
}

TEST_F(TimerTest, TickZeroClearsFiredFlags) {
    auto t = c_Timer::m_Create2(100, false);
    // The flags are set by hand while time is left, so a tick of 0 must take them back without
    // touching the countdown.
    t->m_fired = true;
    t->m_justFired = true;
    EXPECT_FALSE(t->p_Tick(0));
    EXPECT_FALSE(t->m_fired);
    EXPECT_FALSE(t->m_justFired);
    EXPECT_EQ(t->m_remaining, 100);
}

TEST_F(TimerTest, PausedTimerNeitherCountsNorReports) {
    auto t = c_Timer::m_Create2(100, false);
    t->p_Tick(50);
    t->m_paused = true;
    // Counting these 80 ms would have taken the timer from 50 to -30 and fired it.
    EXPECT_FALSE(t->p_Tick(80));
    EXPECT_EQ(t->m_remaining, 50);
    t->m_paused = false;
    EXPECT_FALSE(t->p_Tick(40));
    EXPECT_EQ(t->m_remaining, 10);
    // Reaching exactly 0 is enough to fire.
    EXPECT_TRUE(t->p_Tick(10));
}

TEST_F(TimerTest, NonLoopingReportsAgainOnlyAfterAReset) {
    auto t = c_Timer::m_Create2(100, false);
    EXPECT_TRUE(t->p_Tick(100));
    EXPECT_FALSE(t->p_Tick(100));
    // True restarts the countdown with the new duration and clears the fired flag, so 50 - 60
    // fires again at -10. False, used below, changes the duration alone and leaves -10 standing.
    t->p_SetMaxTime(50, true);
    EXPECT_EQ(t->m_remaining, 50);
    EXPECT_FALSE(t->m_fired);
    EXPECT_TRUE(t->p_Tick(60));
    t->p_SetMaxTime(80, false);
    EXPECT_EQ(t->m_duration, 80);
    EXPECT_EQ(t->m_remaining, -10);
}

TEST_F(TimerTest, Reset2Table) {
    struct Case {
        float fraction;
        bool limit;
        int32_t remaining;
        bool fired;
    } cases[] = {
        {1.5f, true, 1000, false}, {1.5f, false, 1500, false}, {-1, false, 0, true},
        {0.25f, true, 250, false}, {0.0005f, true, 0, true},
    };
    // The remaining time is the fraction of 1000 ms. The limit holds 1.5 down to the full
    // duration, negative fractions become 0, and 0.0005 gives half a millisecond, which is cut to
    // 0 and so counts as fired.
    for (auto& c : cases) {
        auto t = c_Timer::m_Create2(1000, false);
        t->p_Reset2(c.fraction, c.limit);
        EXPECT_EQ(t->m_remaining, c.remaining) << c.fraction;
        EXPECT_EQ(t->m_fired, c.fired) << c.fraction;
    }
}

TEST_F(TimerTest, TweenRandomizeAndText) {
    auto t = c_Timer::m_Create2(200, true);
    EXPECT_FLOAT_EQ(t->p_tween(), 0);
    t->p_Tick(50);
    // The tween is the share of the duration already gone: 50 of 200 ms.
    EXPECT_FLOAT_EQ(t->p_tween(), 0.25f);
    // A duration of 0 gives 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(c_Timer::m_Create2(0, true)->p_tween(), 0);
    bb_random_Seed = 3;
    for (int i = 0; i < 200; ++i) {
        t->p_Randomize(150);
        ASSERT_GE(t->m_remaining, 150);
        // The full 200 is never drawn, so some time has always passed after randomizing.
        ASSERT_LE(t->m_remaining, 199);
    }
    t->p_Randomize(500);  // a minimum beyond the duration gives the last millisecond
    EXPECT_EQ(t->m_remaining, 199);
    auto clock = c_Timer::m_Create2(65000, false);
    EXPECT_EQ(clock->p_ToString(), "01:05");
}

TEST_F(TimerTest, RotatorOscillators) {
    c_Rotator::m_InitRotators();
    frame(0);
    c_Rotator::m_Update();
    EXPECT_FLOAT_EQ(c_Rotator::m_slug, 0);
    // slugPlus is the slug moved from -1..1 into 0..1: (0 + 1) / 2 here, and 1 at the peak below.
    EXPECT_FLOAT_EQ(c_Rotator::m_slugPlus, 0.5f);
    EXPECT_FALSE(c_Rotator::m_flashFlip);
    const bool flash = c_Rotator::m_flash;

    // It is also longer than the 400 ms of the flash timer, so the same update flips the flash.
    frame(5500);  // a quarter of the slug period
    c_Rotator::m_Update();
    EXPECT_NEAR(c_Rotator::m_slug, 1, 1e-5f);
    EXPECT_NEAR(c_Rotator::m_slugPlus, 1, 1e-5f);
    EXPECT_TRUE(c_Rotator::m_flashFlip);
    EXPECT_NE(c_Rotator::m_flash, flash);

    // flash toggles every 400 ms plus the overshoot of each reload: with
    // 150 ms frames it expires at −50 and restarts at 450, then at 0 (400).
    c_Rotator::m_InitRotators();
    // The timer is back at 400, so three frames of 150 overshoot by 50.
    frame(150);
    std::vector<int> flipsAt;
    for (int i = 1; i <= 9; ++i) {
        c_Rotator::m_Update();
        if (c_Rotator::m_flashFlip) flipsAt.push_back(i);
        if (i == 3) {
            EXPECT_EQ(c_Rotator::m_flashTimer->m_remaining, 450);
        }
    }
    // The second round uses up 450 ms exactly in three frames, and landing on 0 counts as expired;
    // the third starts at 400 and again needs three.
    EXPECT_EQ(flipsAt, (std::vector<int>{3, 6, 9}));
}
