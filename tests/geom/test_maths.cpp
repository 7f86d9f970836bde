/*
 * Checks the maths helpers against fixed results, from text hashes and rounding to distances,
 * polygons and scattered points. Most tests walk a local table and print the input of the row that
 * fails. Results that end up in files, the hashes and the rounded floats, are compared exactly,
 * the others mostly with a tolerance. The fatal case runs in a death-test child, which
 * prepareFatalChild sets up first. The blue noise draws on the global bb_random_Seed and writes to
 * the console, so its tests capture the output, and one sets the seed to get a repeatable scatter.
 */
#include "core/angles.h"
#include "geom/maths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "core/random.h"
#include "geom/vector.h"

namespace {

// In a death-test child: console lines go to stderr (where the death test
// looks) and the fatal path's debugger prompt meets the end of its input.
void prepareFatalChild() {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, STDIN_FILENO);
}

}  // namespace

TEST(Maths, StringHashOfKnownTexts) {
    // Stored creature files hold these keys, so they must never change.
    struct Case {
        const char* text;
        int32_t hash;
    } cases[] = {
        {"", 5381},
        {"a", 177604},
        {"ab", 5861062},
        {"hello", 1380169},
        {"light.mc", 1582347},
        {"Vellamar Tesk", 4566585},
        {"\xC3\xA9\xE2\x82\xAC", 5584576},  // two characters beyond ASCII hash by code point
        {"function update() { x = 1; }", 5978246},
    };
    for (auto& c : cases) EXPECT_EQ(bb_maths_StringHash(c.text), c.hash) << c.text;
}

TEST(Maths, StringHashStaysInRangeForLongTexts) {
    std::string text;
    // The text grows by one character a round, so every length from 1 to 300 is checked. The
    // characters run from '!' to 'z', and as 7 and 90 share no factor, all 90 appear before any
    // comes again.
    for (int i = 0; i < 300; ++i) {
        text += static_cast<char>('!' + (i * 7) % 90);
        const int32_t h = bb_maths_StringHash(text);
        EXPECT_GE(h, 0);
        EXPECT_LE(h, 9999990);
    }
}

// The decimal digits are taken in pairs from the left, and each pair modulo 26 picks a letter,
// with a for 0. 5381 splits into 53 and 81, which leave 1 and 3, so "bd". 9999990 splits into 99,
// 99, 99 and a single 0, so "vvva". The table includes 0 and 9999990, the ends of the range that
// the hash test allows.
TEST(Maths, ReadableHash) {
    struct Case {
        int32_t n;
        const char* text;
    } cases[] = {
        {5381, "bd"}, {7, "h"}, {2626, "aa"}, {9999990, "vvva"}, {0, "a"},
    };
    for (auto& c : cases) EXPECT_EQ(bb_maths_ReadableHash(c.n), c.text) << c.n;
}

TEST(Maths, RoundfHalvesAwayFromZeroInSinglePrecision) {
    struct Case {
        float v;
        int32_t places;
        float out;
    } cases[] = {
        {0.12345f, 4, 0.1235f}, {-0.00004f, 4, 0.0f},   {2.5f, 0, 3.0f},           {-2.5f, 0, -3.0f},
        {0.0005f, 3, 0.001f},   {-0.0005f, 3, -0.001f}, {1.23456789f, 4, 1.2346f}, {-7.77777f, 2, -7.78f},
        {0.99995f, 4, 1.0f},    {0.12345f, 3, 0.123f},  {0.0f, 4, 0.0f},
    };
    // Compared exactly, not within a tolerance: 0.12345 to four places is 1234.5 after scaling,
    // goes up to 1235 and must come out as the float nearest to 0.1235. A negative zero would
    // still pass as 0.
    for (auto& c : cases) EXPECT_EQ(bb_maths_Roundf(c.v, c.places), c.out) << c.v << " to " << c.places;
}

TEST(Maths, RoundfOfValuesBeyondTheIntRangeKeepsThem) {
    // 300000 × 10000 does not fit a 32-bit int; the value must not wrap.
    EXPECT_FLOAT_EQ(bb_maths_Roundf(300000.0f, 4), 300000.0f);
    EXPECT_FLOAT_EQ(bb_maths_Roundf(-1e12f, 4), -1e12f);
    // Not a number stays not a number and does not turn into some ordinary value.
    EXPECT_TRUE(std::isnan(bb_maths_Roundf(std::nanf(""), 4)));
}

TEST(Maths, RoundfTwiceGivesWhatRoundfOnceGives) {
    // Every float written to a file is rounded first; reading it back and
    // writing it again must give the same value, or files drift save by save.
    struct Case {
        float v;
        int32_t places;
        float out;
    } cases[] = {
        {1010.0f, 4, 1010.0f},                                   // was 1010.0001, then 1010.0002 ...
        {-1010.0f, 4, -1010.0f},     {209.7152f, 4, 209.7152f},  // the first value scaled to 2^21
        {-838.8184f, 4, -838.8184f}, {1024.0001f, 4, 1024.0001f}, {65535.5f, 4, 65535.5f}, {12345.678f, 3, 12345.678f},
    };
    for (auto& c : cases) EXPECT_EQ(bb_maths_Roundf(c.v, c.places), c.out) << c.v << " to " << c.places;
    for (int32_t places : {3, 4}) {
        // Steps through more than 400000 values for each number of places. The ASSERT stops at the
        // first mismatch, where an EXPECT could print a message for every value.
        for (float v = -3000.0f; v < 3000.0f; v += 0.0137f) {
            const float once = bb_maths_Roundf(v, places);
            ASSERT_EQ(bb_maths_Roundf(once, places), once) << v << " to " << places;
        }
    }
}

TEST(Maths, ScalarFunctions) {
    EXPECT_FLOAT_EQ(bb_maths_Constrain(5, 0, 3), 3);
    EXPECT_FLOAT_EQ(bb_maths_Constrain(-5, 0, 3), 0);
    EXPECT_TRUE(bb_maths_IsWithin(3, 0, 3));
    EXPECT_FALSE(bb_maths_IsWithin(3.01f, 0, 3));
    EXPECT_FLOAT_EQ(bb_maths_Normalize(15, 10, 20, false), 0.5f);
    // The last argument turns clamping on. 25 lies one and a half ranges above 10, which gives 1.5
    // without clamping and 1 with it.
    EXPECT_FLOAT_EQ(bb_maths_Normalize(25, 10, 20, false), 1.5f);
    EXPECT_FLOAT_EQ(bb_maths_Normalize(25, 10, 20, true), 1.0f);
    EXPECT_FLOAT_EQ(bb_maths_Normalize(5, 10, 20, true), 0.0f);
    EXPECT_FLOAT_EQ(bb_maths_TweenTo(0, 10, 0.5f, 1), 5);
    // Half the remaining way would give 9.999975. This close to the target the result is the
    // target itself, so a tween comes to an end.
    EXPECT_FLOAT_EQ(bb_maths_TweenTo(9.99995f, 10, 0.5f, 1), 10);
    // A factor of 1 jumps straight to the target however small the last argument is. With a factor
    // of 0.5 the last argument does scale the step, as the next line shows: 10 × 0.5 × 0.5 = 2.5.
    EXPECT_FLOAT_EQ(bb_maths_TweenTo(0, 10, 1, 0.01f), 10);
    EXPECT_FLOAT_EQ(bb_maths_TweenTo(0, 10, 0.5f, 0.5f), 2.5f);
    EXPECT_FLOAT_EQ(bb_maths_DegToRad(180), 180 * bb_angles_D2R);
    EXPECT_FLOAT_EQ(bb_maths_RadToDeg(bb_maths_DegToRad(90)), 90);
    // There is no zero result: 0 counts as negative.
    EXPECT_EQ(bb_maths_BinSgn(0), -1);
    EXPECT_EQ(bb_maths_BinSgn(5), 1);
    EXPECT_EQ(bb_maths_BinSgn(-5), -1);
}

TEST(Maths, Interpolation) {
    struct Case {
        float v, out;
    } two[] = {{0, 10}, {1, 10}, {2, 15}, {3, 20}, {9, 20}};
    // Inputs from 1 to 3 map to 10 to 20, so 2 gives 15. Outside that range the nearer end value
    // holds.
    for (auto& c : two) EXPECT_FLOAT_EQ(bb_maths_TwoPartInterpolate(c.v, 1, 3, 10, 20), c.out) << c.v;
    struct Case3 {
        float v, out;
    } three[] = {{0, 0}, {0.5f, 5}, {1, 10}, {1.5f, 5}, {2, 0}, {3, 0}};
    // Rises from 0 to 10 between 0 and 1 and falls back to 0 between 1 and 2, so 0.5 and 1.5 both
    // give 5.
    for (auto& c : three) EXPECT_FLOAT_EQ(bb_maths_ThreePartInterpolate(c.v, 0, 1, 2, 0, 10, 0), c.out) << c.v;
    // the result is rounded to 4 decimals
    EXPECT_EQ(bb_maths_TwoPartInterpolate(1, 0, 3, 0, 1), 0.3333f);
}

// The result is the first angle minus the second, brought to within half a turn: 350 - 10 = 340
// becomes -20. At exactly half a turn either sign can come out, 180 for 0 against 180 but -180 for
// -90 against 90, so callers can't count on one. The expected value for the huge angle comes from
// the same function, given the remainder after whole turns.
TEST(Maths, AngleDifferenceWraps) {
    struct Case {
        float a, b, out;
    } cases[] = {
        {350, 10, -20},
        {10, 350, 20},
        {0, 180, 180},
        {90, 90, 0},
        {-90, 90, -180},
        {720, 10, -10},
        {-1e10f, 0, bb_maths_AngleDifference(std::fmod(-1e10f, 360.0f), 0)},
    };
    for (auto& c : cases) EXPECT_FLOAT_EQ(bb_maths_AngleDifference(c.a, c.b), c.out) << c.a << " " << c.b;
    EXPECT_TRUE(std::isnan(bb_maths_AngleDifference(std::numeric_limits<float>::infinity(), 0)));
}

// The table holds only multiples of a quarter turn, where the approximation meets the true sine.
// Values between them can be off by more than this tolerance. The last two rows add whole turns,
// which must drop out.
TEST(Maths, ParabolicSine) {
    struct Case {
        float r, out;
    } cases[] = {
        {0, 0},
        {1.5707964f, 1},
        {-1.5707964f, -1},
        {3.1415927f, 0},
        {1.5707964f + 6.2831855f, 1},
        {-1.5707964f - 6.2831855f * 2, -1},
    };
    for (auto& c : cases) EXPECT_NEAR(bb_maths_SinRApproximate(c.r), c.out, 1e-5f) << c.r;
    EXPECT_NEAR(bb_maths_CosRApproximate(0), 1, 1e-5f);
    EXPECT_NEAR(bb_maths_CosRApproximate(3.1415927f), -1, 1e-5f);
    EXPECT_TRUE(std::isnan(bb_maths_SinRApproximate(-std::numeric_limits<float>::infinity())));
}

TEST(Maths, WrapAndPowerOfTwo) {
    struct Case {
        int32_t v, min, max, out;
    } cases[] = {
        {12, 0, 9, 2}, {-1, 0, 9, 9}, {5, 0, 9, 5}, {999, 0, 9, 9}, {-990, 0, 9, 0}, {7, 3, 5, 4},
    };
    // Both bounds belong to the range, so 0 to 9 has a span of 10: 12 becomes 2, and -1 becomes 9.
    // 999 and -990 each need 99 steps of that span, the most that still works, since a hundred
    // steps end the program.
    for (auto& c : cases) EXPECT_EQ(bb_maths_Wrap(c.v, c.min, c.max), c.out) << c.v;
    struct P {
        int32_t n, out;
    } powers[] = {{0, 1}, {1, 2}, {10, 1024}, {16, 65536}, {17, 131072}, {20, 1 << 20}, {-1, 0}};
    for (auto& p : powers) EXPECT_EQ(bb_maths_PowerOfTwo(p.n), p.out) << p.n;
}

// 1000 needs a hundred steps of 10 to come down into 0 to 9. The message shows 0 because it prints
// the value after those steps, not the one passed in.
TEST(MathsDeathTest, WrapNeedingAHundredStepsIsFatal) {
    EXPECT_EXIT(
        {
            prepareFatalChild();
            bb_maths_Wrap(1000, 0, 9);
        },
        testing::ExitedWithCode(255), "Mardovan Runtime Error : BAD WRAP : 0 with min max 0, 9");
}

TEST(Maths, Distances) {
    c_Vector2 a(1, 2), b(4, 6);
    EXPECT_FLOAT_EQ(bb_maths_Distance(3, 4), 5);
    EXPECT_FLOAT_EQ(bb_maths_Distance2(a, b), 5);
    EXPECT_FLOAT_EQ(bb_maths_Distance3(c_Vector2(-3, 4)), 5);
    // The estimate drops the signs and weighs the longer side by 1007/1024 and the shorter by
    // 441/1024. For 3 and 4 that makes about 5.23 where the true distance is 5.
    EXPECT_FLOAT_EQ(bb_maths_DistanceApproximate(3, -4), 1007.0f / 1024 * 4 + 441.0f / 1024 * 3);
    EXPECT_FLOAT_EQ(bb_maths_DistanceApproximate2(c_Vector2(-3, 4)), bb_maths_DistanceApproximate(3, 4));
    EXPECT_FLOAT_EQ(bb_maths_DistanceApproximate3(a, b), bb_maths_DistanceApproximate(3, 4));
    EXPECT_FLOAT_EQ(a.p_x(), 1);  // the estimate works on a copy
    // the line y = 0 through (0, 0) and (10, 0): signed distance of (5, 3)
    EXPECT_FLOAT_EQ(bb_maths_DistanceFromPointToLine(c_Vector2(5, 3), c_Vector2(0, 0), c_Vector2(10, 0), false), -3);
    EXPECT_FLOAT_EQ(bb_maths_DistanceFromPointToLine(c_Vector2(5, -3), c_Vector2(0, 0), c_Vector2(10, 0), false), 3);
    // The last argument replaces the line's length by its estimate. The exact form divides -30 by
    // 10, this one by about 9.83, which gives about -3.05.
    EXPECT_FLOAT_EQ(bb_maths_DistanceFromPointToLine(c_Vector2(5, 3), c_Vector2(0, 0), c_Vector2(10, 0), true),
                    -30 / (10 * 1007.0f / 1024));
}

// Points on the edge are outside. The margin moves every edge outwards but keeps that rule: with a
// margin of 1 the box from 10 to 20 takes in 9.5, while 21 lies exactly on the widened edge and is
// out.
TEST(Maths, BoxTests) {
    c_Vector2 size(10, 10);
    EXPECT_TRUE(bb_maths_IsWithinBox(c_Vector2(5, 5), size, 0));
    EXPECT_FALSE(bb_maths_IsWithinBox(c_Vector2(0, 5), size, 0));
    EXPECT_TRUE(bb_maths_IsWithinBox(c_Vector2(0, 5), size, 1));
    c_Vector2 pos(10, 20);
    struct Case {
        float x, y, margin;
        bool inside;
    } cases[] = {
        {15, 25, 0, true},  {10, 25, 0, false},  {20, 25, 0, false},
        {15, 30, 0, false}, {9.5f, 25, 1, true}, {21, 25, 1, false},
    };
    for (auto& c : cases) EXPECT_EQ(bb_maths_IsWithinBox2(c_Vector2(c.x, c.y), pos, size, c.margin), c.inside) << c.x;
    EXPECT_TRUE(bb_maths_IsWithinBox3(c_Vector2(15, 25), *c_Box::m_new2(10, 20, 10, 10)));
    EXPECT_FALSE(bb_maths_IsWithinBox3(c_Vector2(10, 25), *c_Box::m_new2(10, 20, 10, 10)));
}

TEST(Maths, ClosestPointOnSegment) {
    c_Vector2 a(0, 0), b(10, 0);
    struct Case {
        // The second and third points project beyond the ends of the segment, so they get the end
        // itself.
        float px, py, x, y;
    } cases[] = {{5, 3, 5, 0}, {-5, 3, 0, 0}, {15, -3, 10, 0}};
    for (auto& c : cases) {
        auto p = bb_maths_ClosestPointOnSegment(c_Vector2(c.px, c.py), a, b);
        EXPECT_FLOAT_EQ(p->p_x(), c.x);
        EXPECT_FLOAT_EQ(p->p_y(), c.y);
    }
    // A segment of no length has no direction to project on. Its one point is the answer, and the
    // length of zero must not spoil it.
    auto same = bb_maths_ClosestPointOnSegment(c_Vector2(3, 3), a, a);
    EXPECT_TRUE(same->p_Equals8(0, 0));
}

TEST(Maths, LinesIntersectAndCircumcircle) {
    // Parallel lines have no crossing, and the result is null, so callers have to test it before
    // use.
    EXPECT_FALSE(bb_maths_LinesIntersect(c_Vector2(0, 0), c_Vector2(1, 1), c_Vector2(0, 1), c_Vector2(1, 2)));
    auto x = bb_maths_LinesIntersect(c_Vector2(0, 0), c_Vector2(2, 2), c_Vector2(0, 2), c_Vector2(2, 0));
    ASSERT_TRUE(x);
    EXPECT_TRUE(x->p_Equals8(1, 1));
    // infinite lines: the point lies beyond both segments
    auto far = bb_maths_LinesIntersect(c_Vector2(0, 0), c_Vector2(1, 0), c_Vector2(5, 1), c_Vector2(5, 2));
    ASSERT_TRUE(far);
    EXPECT_TRUE(far->p_Equals8(5, 0));
    // In a right triangle the centre is the middle of the longest side, here between (4, 0) and
    // (0, 4).
    auto c = bb_maths_CircumcircleCenter(c_Vector2(0, 0), c_Vector2(4, 0), c_Vector2(0, 4));
    EXPECT_TRUE(c->p_Equals8(2, 2));
}

TEST(Maths, ConvexPolygonContainment) {
    std::vector<Ref<c_Vector2>> two = {c_Vector2::m_new2(0, 0), c_Vector2::m_new2(1, 0)};
    // Fewer than three corners enclose nothing, so even a point that is one of the corners is
    // outside.
    EXPECT_FALSE(bb_maths_IsWithinConvexPolygon(c_Vector2(0, 0), two));
    std::vector<Ref<c_Vector2>> tri = {c_Vector2::m_new2(0, 0), c_Vector2::m_new2(4, 0), c_Vector2::m_new2(0, 4)};
    // The same triangle with its corners in the opposite order. The answer must not depend on the
    // direction. Unlike in the box tests, the border counts as inside: (0, 0) is a corner, and (2,
    // 2) lies on the slanted side.
    std::vector<Ref<c_Vector2>> reversed(tri.rbegin(), tri.rend());
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {0, 0, true}, {2, 0, true}, {2, 2, true}, {1, 1, true}, {3, 3, false}, {-1, 1, false},
    };
    for (auto& c : cases) {
        EXPECT_EQ(bb_maths_IsWithinConvexPolygon(c_Vector2(c.x, c.y), tri), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(bb_maths_IsWithinConvexPolygon(c_Vector2(c.x, c.y), reversed), c.inside) << c.x << "," << c.y;
    }
}

TEST(Maths, BlueNoiseScattersInsideTheBoxAndPrints) {
    bb_random_Seed = 4242;
    testing::internal::CaptureStdout();
    auto points = bb_maths_BlueNoise(*c_Box::m_new2(0, 0, 10, 10), 4, 0.1f);
    const std::string out = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the very start, so this checks how the
    // output begins. The looseness is the float 0.1 printed with the digits of a double.
    EXPECT_EQ(out.rfind("GENERATING blue noise in box [ pos: 0.0, 0.0 size: 10.0, 10.0 ]\n"
                        "     points : 4 with looseness : 0.10000000149011612\n",
                        0),
              0u)
        << out;
    ASSERT_EQ(points.size(), 4u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_TRUE(bb_maths_IsWithin(points[i]->p_x(), 0, 10));
        EXPECT_TRUE(bb_maths_IsWithin(points[i]->p_y(), 0, 10));
        // The spacing is 10 × 10 ÷ 4 × 0.1 = 2.5, and each pair is checked once. The distance is
        // measured with the estimate, not the true length.
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(bb_maths_DistanceApproximate3(*points[i], *points[j]), 2.5f) << i << " " << j;
    }
    // the same seed gives the same scatter
    bb_random_Seed = 4242;
    testing::internal::CaptureStdout();
    auto again = bb_maths_BlueNoise(*c_Box::m_new2(0, 0, 10, 10), 4, 0.1f);
    testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < points.size(); ++i) EXPECT_TRUE(points[i]->p_Equals9(*again[i]));
}

TEST(Maths, BlueNoiseGivesUpWhenNoSpotIsLeft) {
    // 2 points in a 1 × 1 box with spacing 1 × 1 ÷ 2 × 10 = 5: the second cannot fit.
    testing::internal::CaptureStdout();
    auto points = bb_maths_BlueNoise(*c_Box::m_new2(0, 0, 1, 1), 2, 10);
    const std::string out = testing::internal::GetCapturedStdout();
    // Giving up drops the spacing, not the point: the caller still gets as many points as it asked
    // for.
    EXPECT_EQ(points.size(), 2u);
    EXPECT_NE(out.find("     >> forced to give up finding a spot!"), std::string::npos);
    testing::internal::CaptureStdout();
    // No points asked for gives an empty result, even though the spacing is divided by their
    // number.
    EXPECT_TRUE(bb_maths_BlueNoise(*c_Box::m_new2(0, 0, 1, 1), 0, 0.1f).empty());
    testing::internal::GetCapturedStdout();
}

TEST(Maths, CopyArrays) {
    EXPECT_EQ(bb_maths_CopyArray({1, 2, 3}, 2), (std::vector<float>{2, 4, 6}));
    EXPECT_EQ(bb_maths_CopyArray2({1, -2}), (std::vector<int32_t>{1, -2}));
    EXPECT_TRUE(bb_maths_CopyArray({}, 2).empty());
}

TEST(Maths, TruncOutsideTheIntRange) {
    // Cuts towards zero, so -2.9 gives -2, not -3.
    EXPECT_EQ(bb_maths_Trunc(-2.9f), -2);
    // In C++ a plain cast of a float that does not fit, or of a NaN, is undefined. Here all of
    // these give the smallest int. The last line passes that very number, which is in range, so a
    // caller can't tell it from a failure by the result.
    EXPECT_EQ(bb_maths_Trunc(3e9f), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(bb_maths_Trunc(std::nanf("")), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(bb_maths_Trunc(-2147483648.0f), std::numeric_limits<int32_t>::min());
}
