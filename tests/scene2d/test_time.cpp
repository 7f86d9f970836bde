/*
 * Checks the frame clock and the profiler built on it against a fake millisecond clock that moves
 * only when a test moves it, so intervals and printed text can be compared exactly. An update
 * turns the time since the last one into a delta, a tween and, for a rendered frame, a frame-rate
 * sample. The profiler stores times by label between m_Checkin and m_Checkout and prints a summary
 * when "_upda" or "_rend" is checked out. m_Init has to come first, since the helpers use the
 * keeper it makes.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "scene2d/timekeeper.h"
#include "tests/support/fake_clock.h"

namespace {

// Starts each test at 10000 ms and drops the keeper afterwards, so no samples or profiler entries
// reach the next test.
class FrameClock : public testing::Test {
protected:
    void SetUp() override { vt_test::FakeClock::Install(10000); }
    void TearDown() override {
        vt_test::FakeClock::Uninstall();
        c_TimeKeeper::m_main.reset();
    }
    c_TimeKeeper& keeper() { return *c_TimeKeeper::m_main; }
    // The clock and the rendered flag must be set before m_Update, which reads both and clears the
    // flag again.
    void update(int32_t ms, bool rendered) {
        vt_test::FakeClock::now += ms;
        keeper().m_rendered = rendered;
        c_TimeKeeper::m_Update();
    }
};

}  // namespace

TEST_F(FrameClock, FirstUpdateSeesAboutThirtyThreeMilliseconds) {
    c_TimeKeeper::m_Init(60);
    EXPECT_EQ(keeper().m_time, 10000);
    // There is no earlier frame to measure from, so the first delta is taken from a last time set
    // 33 ms back.
    EXPECT_FLOAT_EQ(c_TimeKeeper::m_Check(), 33.0f);
    EXPECT_EQ(keeper().m_lastTime, 10000);
    EXPECT_EQ(c_TimeKeeper::m_Current(), 10000);
}

TEST_F(FrameClock, TweenIsThirtyOverTheFrameRate) {
    struct Case {
        int32_t rate;
        float tween;
    } cases[] = {{60, 0.5f}, {30, 1.0f}, {20, 1.5f}, {0, 30.0f}, {-5, 30.0f}, {1, 30.0f}};
    // 30 / 60 gives 0.5 and 30 / 20 gives 1.5. Rates of 0 and below count as 1, which avoids a
    // division by zero and gives 30.
    for (const Case& c : cases) {
        c_TimeKeeper::m_Init(c.rate);
        EXPECT_FLOAT_EQ(c_TimeKeeper::m_Tween(), c.tween) << c.rate;
    }
    // Changing the rate takes effect at the next update.
    c_TimeKeeper::m_Init(60);
    keeper().m_framerate = 30;
    EXPECT_FLOAT_EQ(c_TimeKeeper::m_Tween(), 0.5f);
    update(16, false);
    EXPECT_FLOAT_EQ(c_TimeKeeper::m_Tween(), 1.0f);
}

TEST_F(FrameClock, SameMillisecondGivesZeroDeltaAndKeepsTheLastTime) {
    c_TimeKeeper::m_Init(60);
    update(17, true);
    ASSERT_EQ(keeper().m_fpsSamples.size(), 1u);
    EXPECT_EQ(keeper().m_fpsSamples.front(), 58);  // 1000 / 17
    update(0, true);
    EXPECT_FLOAT_EQ(keeper().m_delta, 0.0f);
    EXPECT_EQ(keeper().m_lastTime, 10017);
    // No frame rate to sample from a zero delta: the sample is skipped.
    EXPECT_EQ(keeper().m_fpsSamples.size(), 1u);
    EXPECT_FALSE(keeper().m_rendered);
    update(20, true);
    EXPECT_FLOAT_EQ(keeper().m_delta, 20.0f);
    // New samples go in at the front: 1000 / 20 is 50, ahead of the older 58.
    EXPECT_EQ(keeper().m_fpsSamples.front(), 50);
}

TEST_F(FrameClock, FpsAverageCoversTheThirtyNewestRenderedFrames) {
    c_TimeKeeper::m_Init(60);
    for (int i = 0; i < 10; ++i) update(10, true);  // 100 fps, oldest
    for (int i = 0; i < 30; ++i) update(20, true);  // 50 fps, newest
    update(5, false);                               // no frame: no sample
    // Forty frames were rendered, but the ten samples of 100 have been pushed out, so the average
    // is exactly 50.
    EXPECT_EQ(keeper().m_fpsSamples.size(), 30u);
    EXPECT_FLOAT_EQ(keeper().m_fpsAverage, 50.0f);
    update(40, true);
    EXPECT_EQ(keeper().m_fpsSamples.front(), 25);
    EXPECT_FLOAT_EQ(keeper().m_fpsAverage, (29 * 50 + 25) / 30.0f);
    // m_FPS follows the latest delta, 1000 / 40, not the average of about 49.2.
    EXPECT_FLOAT_EQ(c_TimeKeeper::m_FPS(), 25.0f);
}

TEST_F(FrameClock, MeasureLogsTheIntervalSinceTheLastMeasurement) {
    c_TimeKeeper::m_Init(60);
    vt_test::FakeClock::now += 250;
    testing::internal::CaptureStdout();
    // The first measurement counts from m_Init. Each call restarts the interval, so the next gives
    // 40 and not 290; the argument decides only whether a line is logged.
    EXPECT_EQ(c_TimeKeeper::m_Measure(true), 250);
    vt_test::FakeClock::now += 40;
    EXPECT_EQ(c_TimeKeeper::m_Measure(false), 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "|  ------------- INTERVAL : 250ms\n");
}

TEST_F(FrameClock, ProfilerIsSilentWhenOff) {
    c_TimeKeeper::m_Init(60);
    testing::internal::CaptureStdout();
    c_TimeKeeper::m_Checkin("_upda");
    vt_test::FakeClock::now += 5;
    c_TimeKeeper::m_Checkout("_upda");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // With profiling off nothing is stored either, so entries can't pile up unseen.
    EXPECT_TRUE(keeper().m_checks.empty());
}

TEST_F(FrameClock, UpdateSummaryListsEveryLabelInOrder) {
    c_TimeKeeper::m_Init(60);
    update(20, false);  // delta 20: the summary starts with 50
    keeper().m_profiling = true;
    c_TimeKeeper::m_Checkin("_upda");
    for (int i = 0; i < 12; ++i) {  // twelve physics steps, 153 ms in all
        c_TimeKeeper::m_Checkin("phys");
        // Nine steps of 13 ms and three of 12 ms make 117 + 36 = 153.
        vt_test::FakeClock::now += i < 9 ? 13 : 12;
        c_TimeKeeper::m_Checkout("phys");
    }
    c_TimeKeeper::m_Checkin("brain");
    vt_test::FakeClock::now += 7;
    c_TimeKeeper::m_Checkout("brain");
    vt_test::FakeClock::now += 2;
    testing::internal::CaptureStdout();
    c_TimeKeeper::m_Checkout("_upda");
    std::string out = testing::internal::GetCapturedStdout();
    // The total is 153 + 7 + 2 = 162. Labels after the first come in alphabetical order, not in
    // the order of their check-ins. Values are cut to six characters and padded to twelve, so the
    // count of 12 steps after 153 shows only as "(1".
    EXPECT_EQ(out, "| 50 ] _UPDA: 162         BRAIN: 7           PHYS: 153 (1      \n");
    // Printing the summary empties the entries, so the next update starts from nothing.
    EXPECT_TRUE(keeper().m_checks.empty());
}

TEST_F(FrameClock, RenderSummaryAndZeroLengthBrackets) {
    c_TimeKeeper::m_Init(60);
    keeper().m_profiling = true;
    testing::internal::CaptureStdout();
    c_TimeKeeper::m_Checkin("_rend");
    c_TimeKeeper::m_Checkout("_rend");  // 0 ms: no summary, the entry stays
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(keeper().m_checks["_rend"], std::vector<int32_t>{0});
    testing::internal::CaptureStdout();
    c_TimeKeeper::m_Checkin("_rend");
    vt_test::FakeClock::now += 3;
    c_TimeKeeper::m_Checkout("_rend");
    // The leftover 0 adds nothing to the 3 ms. A render summary shows "--" where an update summary
    // shows the frame rate.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "| -- ] _REND: 3           \n");
}

TEST_F(FrameClock, SecondCheckinKeepsTheOlderStartTimeForTheSummary) {
    c_TimeKeeper::m_Init(60);
    update(25, false);
    keeper().m_profiling = true;
    c_TimeKeeper::m_Checkin("_upda");
    c_TimeKeeper::m_Checkin("io");  // at 10025, never checked out
    vt_test::FakeClock::now += 4;
    c_TimeKeeper::m_Checkin("io");
    vt_test::FakeClock::now += 1;
    c_TimeKeeper::m_Checkout("io");  // 1 ms, replaces the newer start
    // The check-ins stored 10025 and 10029; the check-out at 10030 turned the newer one into 1 and
    // left the older as it was.
    EXPECT_EQ(keeper().m_checks["io"], (std::vector<int32_t>{10025, 1}));
    testing::internal::CaptureStdout();
    c_TimeKeeper::m_Checkout("_upda");
    // The raw start time is summed with the elapsed time, cut to six characters.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "| 40 ] _UPDA: 5           IO: 10026       \n");
}

TEST_F(FrameClock, IntervalsStayRightWhereTheHostClockWrapsAround) {
    // The host's millisecond count wraps in 32 bits after 24.8 days.
    vt_test::FakeClock::now = INT32_MIN + 10;  // 33 ms back lies before the wrap
    c_TimeKeeper::m_Init(60);
    // The last time becomes INT32_MAX - 22, so the delta is right only if the subtraction wraps as
    // well.
    EXPECT_FLOAT_EQ(keeper().m_delta, 33.0f);
    vt_test::FakeClock::now = INT32_MAX - 4;
    c_TimeKeeper::m_Init(60);
    // Five steps lead from INT32_MAX - 4 to INT32_MIN, and 15 more make 20.
    vt_test::FakeClock::now = INT32_MIN + 15;  // 20 ms later
    keeper().m_rendered = true;
    c_TimeKeeper::m_Update();
    EXPECT_FLOAT_EQ(keeper().m_delta, 20.0f);
    EXPECT_EQ(keeper().m_fpsSamples.front(), 50);
    keeper().m_profiling = true;
    vt_test::FakeClock::now = INT32_MAX - 1;
    c_TimeKeeper::m_Checkin("_rend");
    vt_test::FakeClock::now = INT32_MIN + 2;  // 4 ms later
    testing::internal::CaptureStdout();
    c_TimeKeeper::m_Checkout("_rend");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "| -- ] _REND: 4           \n");
    vt_test::FakeClock::now = INT32_MAX;
    // Sets the starting point for the next measurement; its own result doesn't matter.
    c_TimeKeeper::m_Measure(false);
    vt_test::FakeClock::now = INT32_MIN + 99;
    EXPECT_EQ(c_TimeKeeper::m_Measure(false), 100);
}

TEST_F(FrameClock, CheckoutWithoutCheckinDoesNothing) {
    c_TimeKeeper::m_Init(60);
    keeper().m_profiling = true;
    testing::internal::CaptureStdout();
    // Even a label that would print a summary stays silent when it has no start time.
    c_TimeKeeper::m_Checkout("_upda");
    c_TimeKeeper::m_Checkout("phys");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
