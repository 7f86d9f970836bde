/*
 * Checks two- and three-component vectors, a truncating sorted map keyed by vectors, and boxes
 * made of two vectors. In-place methods return the object itself, so one chain passes through
 * several operations before its result is compared, while static forms build a new vector and must
 * leave their arguments as they were. Expected values are worked out by hand and mostly exact in
 * binary. Neighbouring methods that look alike often differ in tolerance, snapping or edge
 * handling, and the cases here pin down those differences.
 */
#include "geom/vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Each component may differ by the few units in the last place that EXPECT_FLOAT_EQ allows. A
// failure is reported at the lines in here, not at the caller's.
void expectVec(const c_Vector2& v, float x, float y) {
    EXPECT_FLOAT_EQ(v.p_x(), x);
    EXPECT_FLOAT_EQ(v.p_y(), y);
}

}  // namespace

TEST(Vector2, InPlaceFormsChangeTheSharedVectorAndChain) {
    auto v = c_Vector2::m_new2(1, 2);
    auto alias = v;
    // The alias must see every change, since copying the handle does not copy the vector. Step by
    // step: (2, 3), (6, 9), (5, 7), (2.5, 3.5).
    v->p_Add14(*c_Vector2::m_new2(1, 1)).p_Multiply2(3).p_Subtract(1, 2).p_Divide2(2);
    expectVec(*alias, 2.5f, 3.5f);
    // Two numbers act per component and a single number acts on both: (3, 2), (3, 20), (4, 21),
    // (5, 22).
    v->p_Set11(6, 8).p_Divide(*c_Vector2::m_new2(2, 4)).p_Multiply3(1, 10).p_Add12(1, 1).p_Add13(1);
    expectVec(*v, 5, 22);
    v->p_Subtract3(c_Vector2(5, 2)).p_Subtract2(1).p_Multiply(c_Vector2(2, 0.5f));
    expectVec(*v, -2, 9.5f);
}

TEST(Vector2, StaticFormsLeaveArgumentsAlone) {
    auto a = c_Vector2::m_new2(6, 8);
    auto b = c_Vector2::m_new2(2, 4);
    expectVec(*c_Vector2::m_Add(*a, *b), 8, 12);
    expectVec(*c_Vector2::m_Subtract(*a, *b), 4, 4);
    expectVec(*c_Vector2::m_Multiply(*a, *b), 12, 32);
    expectVec(*c_Vector2::m_Multiply2(*a, 0.5f), 3, 4);
    expectVec(*c_Vector2::m_Divide(*a, *b), 3, 2);
    expectVec(*c_Vector2::m_Divide2(*a, 2), 3, 4);
    expectVec(*a->p_half(), 3, 4);
    // The operands are read again after all static calls and p_half, so a form that wrote into its
    // argument would show here.
    expectVec(*a, 6, 8);
    expectVec(*b, 2, 4);
    auto c = a->p_Copy2();
    c->p_x2(0);
    EXPECT_FLOAT_EQ(a->p_x(), 6);
    expectVec(*c_Vector2::m_new3(7), 7, 7);
    expectVec(*c_Vector2::m_new4(*a), 6, 8);
    EXPECT_TRUE(c_Vector2::m_Zero()->p_IsZero());
    EXPECT_TRUE(c_Vector2::m_new()->p_IsZero());
}

TEST(Vector2, RangeNamesAreXAndY) {
    auto r = c_Vector2::m_new();
    r->p_lo2(3);
    r->p_hi2(9);
    expectVec(*r, 3, 9);
    EXPECT_EQ(r->p_lo(), r->m_v[0]);
    EXPECT_EQ(r->p_hi(), r->m_v[1]);
}

// The tolerance is one millionth and the bound itself is outside it. NaN fails the comparison and
// so is unequal, while p_IsZero allows no tolerance: 0.0000001 already counts as not zero.
TEST(Vector2, EqualsUsesStrictTolerance) {
    struct Case {
        float x, y;
        bool equal;
    } cases[] = {
        {0.0000009f, 0, true},
        {0.000001f, 0, false},
        {0, -0.0000009f, true},
        {NAN, 0, false},
    };
    c_Vector2 zero;
    for (auto& c : cases) {
        EXPECT_EQ(zero.p_Equals9(c_Vector2(c.x, c.y)), c.equal) << c.x << "," << c.y;
        EXPECT_EQ(zero.p_Equals8(c.x, c.y, true), c.equal);
    }
    EXPECT_FALSE(c_Vector2(0.0000001f, 0).p_IsZero());
}

// The maxima come first in the argument list, then the minima: x of -5 rises to 0 and y of 50
// drops to 20.
TEST(Vector2, LimitTakesMaximaFirst) {
    auto v = c_Vector2::m_new2(-5, 50);
    v->p_Limit(10, 20, 0, 1);
    expectVec(*v, 0, 20);
}

// Each component is scaled by 10000, weighted by 234 or 739, and the sum is reduced modulo 99991
// with its sign dropped. Keys are therefore not unique: (1, 0) and (-1, 0) both give 40207.
TEST(Vector2, HashableIntTable) {
    struct Case {
        float x, y;
        int32_t key;
    } cases[] = {
        {0, 0, 0},
        {1, 0, (10000 * 234) % 99991},
        {0, 1, (10000 * 739) % 99991},
        {-1, 0, (10000 * 234) % 99991},
        {0.5f, -0.25f, std::abs((5000 * 234 + -2500 * 739) % 99991)},
        // 30000 × 10000 × 739 wraps through 32 bits
        {0, 30000, std::abs(static_cast<int32_t>(static_cast<uint32_t>(300000000) * 739u) % 99991)},
    };
    for (auto& c : cases) EXPECT_EQ(c_Vector2(c.x, c.y).p_HashableInt(), c.key) << c.x << "," << c.y;
}

// Both forms move by distance times rate times the last argument, but p_TweenTo lands on the
// target only when the rate itself reaches 1. With rate 0.5 and 4 the product is 2, so it goes to
// 20, where p_TweenTo2 stops at 10.
TEST(Vector2, TweenSnapsOnRateAloneButTween2OnTheProduct) {
    auto v = c_Vector2::m_new();
    v->p_TweenTo(10, 0, 0.5f, 1);
    expectVec(*v, 5, 0);
    v->p_Set11(0, 0).p_TweenTo(10, 4, 1, 0.01f);
    expectVec(*v, 10, 4);
    v->p_Set11(0, 0).p_TweenTo(10, 0, 0.5f, 4);  // rate < 1: overshoots, no snap
    expectVec(*v, 20, 0);
    v->p_Set11(0, 0).p_TweenTo2(c_Vector2(10, 0), 0.5f, 4);
    expectVec(*v, 10, 0);
    v->p_Set11(0, 0).p_TweenTo2(c_Vector2(10, 0), 0.25f, 2);
    expectVec(*v, 5, 0);
}

// The distance is the sum of the absolute differences, 3 + 4 = 7. A null on either side gives 0,
// which a caller cannot tell from two equal points.
TEST(Vector2, NewYorkDistAndMissingVectors) {
    auto a = c_Vector2::m_new2(1, 2);
    auto b = c_Vector2::m_new2(-2, 6);
    EXPECT_FLOAT_EQ(c_Vector2::m_NewYorkDist(a, b), 7);
    EXPECT_FLOAT_EQ(c_Vector2::m_NewYorkDist(nullptr, b), 0);
    EXPECT_FLOAT_EQ(c_Vector2::m_NewYorkDist(a, nullptr), 0);
}

TEST(Vector2, DecomposeArrayInterleaves) {
    EXPECT_TRUE(c_Vector2::m_DecomposeArray({}).empty());
    auto flat = c_Vector2::m_DecomposeArray({c_Vector2::m_new2(1, 2), c_Vector2::m_new2(3, 4)});
    EXPECT_EQ(flat, (std::vector<float>{1, 2, 3, 4}));
}

// The integer form truncates towards zero, so -2.9 prints as -2. The other form prints the float
// widened to double, which is why 0.1f shows its long tail, and whole numbers keep a ".0".
TEST(Vector2, TextForms) {
    struct Case {
        float x, y;
        bool asInts;
        const char* text;
    } cases[] = {
        {2.9f, -2.9f, true, "2, -2"},
        {2, 0.5f, false, "2.0, 0.5"},
        {0.1f, 0, false, "0.10000000149011612, 0.0"},
        {-0.5f, 1e20f, false, "-0.5, 1.0000000200408773e+20"},
    };
    for (auto& c : cases) EXPECT_EQ(c_Vector2(c.x, c.y).p_ToString2(c.asInts), c.text);
}

TEST(Vector3, ArithmeticAndWeightedAverage) {
    auto v = c_Vector3::m_new2(1, 2, 3);
    // The steps give (2, 3, 4), (3, 4, 5), (3, 3, 3) and then 2.5 in each component.
    v->p_Add16(c_Vector3(1, 1, 1)).p_Add13(1).p_Subtract4(c_Vector3(0, 1, 2)).p_Subtract2(0.5f);
    EXPECT_TRUE(v->p_Equals11(2.5f, 2.5f, 2.5f));
    v->p_Multiply4(c_Vector3(2, 0, 1)).p_Multiply2(2);
    EXPECT_TRUE(v->p_Equals11(10, 0, 5));
    EXPECT_TRUE(c_Vector3::m_Add(*v, c_Vector3(1, 2, 3))->p_Equals11(11, 2, 8));
    EXPECT_TRUE(c_Vector3::m_Add2(*v, 1)->p_Equals11(11, 1, 6));
    EXPECT_TRUE(c_Vector3::m_Multiply(*v, 0.5f)->p_Equals11(5, 0, 2.5f));
    EXPECT_TRUE(c_Vector3::m_Multiply2(*v, c_Vector3(0, 1, 2))->p_Equals11(0, 0, 10));
    EXPECT_TRUE(v->p_Equals11(10, 0, 5));
    // The weight belongs to the second vector: x is 0 * 0.75 + 10 * 0.25 = 2.5 and y is 10 * 0.75
    // = 7.5.
    auto avg = c_Vector3::m_WeightedAverage(c_Vector3(0, 10, 4), c_Vector3(10, 0, 4), 0.25f);
    EXPECT_TRUE(avg->p_Equals11(2.5f, 7.5f, 4));
    // the result may be one of the inputs
    auto a = c_Vector3::m_new2(0, 10, 4);
    a->p_SetToWeightedAverage(*a, c_Vector3(10, 0, 4), 0.25f);
    EXPECT_TRUE(a->p_Equals10(*avg));
    auto copy = c_Vector3::m_Copy(*a);
    copy->p_x2(99);
    EXPECT_FLOAT_EQ(a->p_x(), 2.5f);
    EXPECT_TRUE(c_Vector3::m_new3(*a)->p_Equals10(*a->p_Copy2()));
}

// Unlike the two-component p_Equals9, this comparison has no tolerance, so expected values in
// these tests must be exactly representable or computed the same way.
TEST(Vector3, EqualityIsExactAndClampAll) {
    EXPECT_FALSE(c_Vector3(0, 0, 0).p_Equals11(0.0000001f, 0, 0));
    auto v = c_Vector3::m_new2(-1, 0.5f, 2);
    v->p_ClampAll(0, 1);
    EXPECT_TRUE(v->p_Equals11(0, 0.5f, 1));
}

TEST(Vector3, Tween5PassesRateThroughAndOvershoots) {
    auto v = c_Vector3::m_new();
    v->p_TweenTo5(c_Vector3(10, 0, 0), 0.5f, 4);
    EXPECT_TRUE(v->p_Equals11(20, 0, 0));
    v->p_Set20(0, 0, 0).p_TweenTo4(10, 20, -4, 0.5f, 1);
    EXPECT_TRUE(v->p_Equals11(5, 10, -2));
    // A rate of 1 lands on the target even though the last argument is 0, which would otherwise
    // mean no movement.
    v->p_TweenTo4(1, 2, 3, 1, 0);
    EXPECT_TRUE(v->p_Equals11(1, 2, 3));
}

// Components are truncated and then weighted by 1, 1000 and 1000000. A z of 3000 gives 3000000000,
// which does not fit and wraps to a negative key.
TEST(Vector3, HashableIntAndText) {
    EXPECT_EQ(c_Vector3(1.9f, -2.9f, 3).p_HashableInt(), 1 - 2000 + 3000000);
    EXPECT_EQ(c_Vector3(0, 0, 3000).p_HashableInt(), static_cast<int32_t>(3000000000u));
    EXPECT_EQ(c_Vector3(1.5f, 2, -3.7f).p_ToString2(false), "1.5, 2.0, -3.7000000476837158");
    EXPECT_EQ(c_Vector3(1.5f, 2, -3.7f).p_ToString2(true), "1, 2, -3");
}

TEST(Vector3Map, ComponentsThatTruncateAlikeAreOneKey) {
    auto map = c_Vector3Map<int32_t>::m_new();
    map->p_Set(c_Vector3::m_new2(1.2f, 5.9f, 0), 1);
    // Both keys have the whole parts (1, 5, 0), so this replaces the value 1 instead of adding an
    // entry.
    map->p_Set(c_Vector3::m_new2(1.0f, 5.0f, 0), 2);
    EXPECT_EQ(map->p_Count(), 1);
    EXPECT_EQ(map->p_Get(c_Vector3(1.7f, 5.1f, 0.3f)), 2);
    EXPECT_TRUE(map->p_Contains(c_Vector3(1, 5, 0)));
    EXPECT_FALSE(map->p_Contains(c_Vector3(5, 1, 0)));
    // A lookup of an absent key gives 0, so p_Contains is needed to tell it from a stored 0.
    EXPECT_EQ(map->p_Get(c_Vector3(5, 1, 0)), 0);
    map->p_Set(c_Vector3::m_new2(-1, 0, 0), 3);
    map->p_Set(c_Vector3::m_new2(0, 0, 1), 4);
    std::vector<int32_t> order;
    for (auto& [key, value] : *map) order.push_back(value);
    // Iteration follows the key order, not insertion, and z weighs most: (-1, 0, 0) comes before
    // (1, 5, 0), and (0, 0, 1) comes last.
    EXPECT_EQ(order, (std::vector<int32_t>{3, 2, 4}));
    EXPECT_TRUE(map->p_Remove(c_Vector3(1, 5, 0)));
    EXPECT_FALSE(map->p_Remove(c_Vector3(1, 5, 0)));
    EXPECT_EQ(map->p_Count(), 2);
}

// The sign of the result orders the keys and 0 makes them one key, so 1.9 and 1.1 compare as
// equal.
TEST(Vector3Map, CompareFormula) {
    EXPECT_EQ(c_Vector3Compare::m_Compare(c_Vector3(2, 3, 4), c_Vector3(1, 1, 1)), 1 + 2000 + 3000000);
    EXPECT_EQ(c_Vector3Compare::m_Compare(c_Vector3(1.9f, 0, 0), c_Vector3(1.1f, 0, 0)), 0);
}

// A box owns its two vectors: changing the source vectors or a copy must not reach it, and p_Copy3
// takes over values, not handles.
TEST(Box, ConstructionCopiesTheVectors) {
    auto pos = c_Vector2::m_new2(1, 2);
    auto size = c_Vector2::m_new2(3, 4);
    auto box = c_Box::m_new(*pos, *size);
    pos->p_Set11(100, 100);
    expectVec(*box->m_pos, 1, 2);
    auto copy = box->p_Copy2();
    copy->m_size->p_Set11(0, 0);
    expectVec(*box->m_size, 3, 4);
    auto other = c_Box::m_new3();
    other->p_Copy3(*box);
    expectVec(*other->m_pos, 1, 2);
    expectVec(*other->m_size, 3, 4);
    EXPECT_NE(other->m_pos, box->m_pos);
    expectVec(*box->p_center(), 2.5f, 4);
    // The amount applies to every side, so the position moves by 2 and the size loses 4; growing
    // by 1 moves it back by 1 and adds 2.
    box->p_Set15(0, 0, 10, 10).p_Shrink(2);
    expectVec(*box->m_pos, 2, 2);
    expectVec(*box->m_size, 6, 6);
    box->p_Grow3(1);
    expectVec(*box->m_pos, 1, 1);
    expectVec(*box->m_size, 8, 8);
    box->p_Set25(c_Vector2(5, 6), c_Vector2(7, 8));
    expectVec(*box->m_pos, 5, 6);
}

// Corners start at the position and go along x first, then y, with the far ones at 10 + 30 and 20
// + 40.
TEST(Box, Vertices) {
    auto v = c_Box::m_new2(10, 20, 30, 40)->p_GetVertices();
    ASSERT_EQ(v.size(), 4u);
    expectVec(*v[0], 10, 20);
    expectVec(*v[1], 40, 20);
    expectVec(*v[2], 40, 60);
    expectVec(*v[3], 10, 60);
}

// A point on an edge is outside unless a margin widens the box: with 0.5 the left limit is -0.5,
// so 0 is inside and -0.6 is not. A box may touch the edges, so a box contains its own copy.
TEST(Box, ContainsPointStrictlyAndBoxWithEdges) {
    auto box = c_Box::m_new2(0, 0, 10, 10);
    struct Case {
        float x, y, margin;
        bool inside;
    } cases[] = {
        {5, 5, 0, true}, {0, 5, 0, false}, {10, 5, 0, false}, {0, 5, 0.5f, true}, {-0.6f, 5, 0.5f, false},
    };
    for (auto& c : cases) EXPECT_EQ(box->p_Contains6(c_Vector2(c.x, c.y), c.margin), c.inside) << c.x;
    EXPECT_TRUE(box->p_Contains7(*box->p_Copy2()));
    EXPECT_TRUE(box->p_Contains7(*c_Box::m_new2(1, 1, 9, 9)));
    EXPECT_FALSE(box->p_Contains7(*c_Box::m_new2(1, 1, 10, 9)));
    EXPECT_FALSE(box->p_Contains7(*c_Box::m_new2(-1, 1, 2, 2)));
}

TEST(Box, TextForm) {
    EXPECT_EQ(c_Box::m_new3()->p_ToString2(false), "[ pos: 0.0, 0.0 size: 0.0, 0.0 ]");
    EXPECT_EQ(c_Box::m_new2(1.5f, 2, 3, 4.9f)->p_ToString2(true), "[ pos: 1, 2 size: 3, 4 ]");
}
