// The program-wide random generator and the small maths helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/random.h"
#include "engine/host.h"
#include "engine/math.h"
#include "engine/startup.h"

namespace {

TEST(Random, FirstNumberFromTheDefaultSeed) {
    hostInit();
    // The seed is program-wide state, so its starting value is checked before a number is drawn.
    EXPECT_EQ(bb_random_Seed, 1234);
    float r = bb_random_Rnd();
    // One step is seed * 1664525 + 1013904223 modulo 2^32, in unsigned arithmetic because signed
    // overflow is undefined. Here it gives 3067928073, which is negative as an int32_t. Its upper
    // 24 bits, 11984094, divided by 2^24 give about 0.714.
    uint32_t expected = 1234u * 1664525u + 1013904223u;
    EXPECT_EQ(bb_random_Seed, static_cast<int32_t>(expected));
    EXPECT_LT(bb_random_Seed, 0);
    EXPECT_EQ(r, static_cast<float>(expected >> 8) / 16777216.0f);
    EXPECT_NEAR(r, 0.71, 0.01);
}

TEST(Random, RestoringTheSeedRepeatsTheSequence) {
    bb_random_Seed = 987654;
    int32_t saved = bb_random_Seed;
    std::vector<float> first, second;
    for (int i = 0; i < 10; ++i) first.push_back(bb_random_Rnd2(-3, 8));
    bb_random_Seed = saved;
    for (int i = 0; i < 10; ++i) second.push_back(bb_random_Rnd2(-3, 8));
    // Exact equality is right for these floats: the seed is the generator's whole state, so the
    // same steps run again.
    EXPECT_EQ(first, second);
}

TEST(Random, RangesOfTheVariants) {
    bb_random_Seed = 1;
    for (int i = 0; i < 20000; ++i) {
        float r = bb_random_Rnd();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
        // With the bounds turned round, the first one is still included and the second excluded,
        // so the range is above 0 and up to 10.
        float a = bb_random_Rnd2(10, 0);
        ASSERT_GT(a, 0.0f);
        ASSERT_LE(a, 10.0f);
        float b = bb_random_Rnd3(4);
        ASSERT_GE(b, 0.0f);
        ASSERT_LT(b, 4.0f);
    }
    EXPECT_EQ(bb_random_Rnd2(5, 5), 5.0f);
}

TEST(Random, LargestValueStaysBelowOne) {
    // A seed that the next step turns into 0xFFFFFFxx.
    uint32_t target = 0xFFFFFFFFu;
    // Inverse of the step: seed = (target - c) * inverse(a) mod 2^32.
    uint32_t inv = 1;
    // Newton's step for an inverse modulo a power of two. For an odd factor, 1 is right in the
    // lowest bit, and each round doubles the correct bits: 2, 4, 8, 16, 32.
    for (int i = 0; i < 5; ++i) inv *= 2u - 1664525u * inv;
    bb_random_Seed = static_cast<int32_t>((target - 1013904223u) * inv);
    float r = bb_random_Rnd();
    EXPECT_EQ(static_cast<uint32_t>(bb_random_Seed), target);
    EXPECT_LT(r, 1.0f);
    // Dropping the low 8 bits leaves 16777215, which a float holds exactly. Converting all 32 bits
    // would round up to 2^32 and give 1.0.
    EXPECT_EQ(r, 16777215.0f / 16777216.0f);
}

TEST(Maths, IntHelpers) {
    struct Case {
        int32_t got, want;
    };
    // The smallest value has no positive counterpart in 32 bits, so its absolute value is expected
    // to be itself.
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    const Case cases[] = {
        {bb_math_Max(3, 7), 7},
        {bb_math_Max(-2, -9), -2},
        {bb_math_Min(3, 7), 3},
        {bb_math_Min(-2, -9), -9},
        {bb_math_Abs(-5), 5},
        {bb_math_Abs(5), 5},
        {bb_math_Abs(kMin), kMin},
        {bb_math_Sgn(-12), -1},
        {bb_math_Sgn(0), 0},
        {bb_math_Sgn(9), 1},
        {bb_math_Clamp(7, 0, 5), 5},
        {bb_math_Clamp(-1, 0, 5), 0},
        {bb_math_Clamp(3, 0, 5), 3},
        // Low above high: low wins below it, high otherwise.
        {bb_math_Clamp(1, 5, 0), 5},
        {bb_math_Clamp(7, 5, 0), 0},
        {bb_math_Clamp(5, 5, 0), 0},
    };
    // The row number is printed because the two values alone do not tell which call failed.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

TEST(Maths, FloatHelpers) {
    // Comparisons with a NaN are false, so Max2 and Min2 fall through to their second argument,
    // and Sgn2 finds neither sign and gives 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float got, want;
    };
    const Case cases[] = {
        {bb_math_Max2(1.5f, 2.5f), 2.5f}, {bb_math_Min2(1.5f, 2.5f), 1.5f}, {bb_math_Max2(nan, 3), 3},
        {bb_math_Min2(nan, 3), 3},        {bb_math_Abs2(-2.5f), 2.5f},      {bb_math_Sgn2(-0.1f), -1},
        {bb_math_Sgn2(0.0f), 0},          {bb_math_Sgn2(nan), 0},           {bb_math_Sgn2(4), 1},
        {bb_math_Clamp2(7, 0, 5), 5},     {bb_math_Clamp2(-1, 0, 5), 0},    {bb_math_Clamp2(2.5f, 0, 5), 2.5f},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
    // Either side not a number gives b.
    EXPECT_TRUE(std::isnan(bb_math_Max2(3, nan)));
    // A NaN does not equal itself, so these results need isnan and cannot stand in the table
    // above.
    EXPECT_TRUE(std::isnan(bb_math_Min2(3, nan)));
}

}  // namespace
