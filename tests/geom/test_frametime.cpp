// Timers sit below the frame clock: a frame tick reads the time the frame
// clock hands them (c_Timer::m_frameDelta). This program links no frame
// clock, so before a stand-in is installed a frame tick counts nothing.
#include <gtest/gtest.h>

#include "geom/timer.h"

namespace {

float g_frame = 0.0f;
float standInFrame() { return g_frame; }

TEST(TimerFrameTime, AFrameTickWithoutAFrameClockCountsNothing) {
    ASSERT_EQ(c_Timer::m_frameDelta, nullptr);
    auto t = c_Timer::m_Create2(100, false);
    EXPECT_FALSE(t->p_Tick());
    EXPECT_EQ(t->m_remaining, 100);
    EXPECT_FALSE(t->m_fired);
}

TEST(TimerFrameTime, AFrameTickCountsTheInstalledFrameTimeTruncated) {
    c_Timer::m_frameDelta = standInFrame;
    auto t = c_Timer::m_Create2(100, false);
    g_frame = 16.7f;
    EXPECT_FALSE(t->p_Tick());
    EXPECT_EQ(t->m_remaining, 83);  // trunc(100 - 16.7)
    g_frame = 83.0f;
    EXPECT_TRUE(t->p_Tick());
    EXPECT_TRUE(t->m_fired);
    EXPECT_FALSE(t->p_Tick());  // reported once
    c_Timer::m_frameDelta = nullptr;
}

}  // namespace
