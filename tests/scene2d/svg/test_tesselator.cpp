// Ear clipping with holes, on small outlines whose triangles are known.
#include "scene2d/tesselator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The corners are offsets into the flat x,y list, so vertex 2 is passed as 4 and its y sits at 5.
// The result is half the absolute cross product, which makes the winding of the triangle
// irrelevant.
float triangleArea(const std::vector<float>& p, int32_t a, int32_t b, int32_t c) {
    const float ax = p[a], ay = p[a + 1], bx = p[b], by = p[b + 1], cx = p[c], cy = p[c + 1];
    return std::fabs((bx - ax) * (cy - ay) - (by - ay) * (cx - ax)) * 0.5f;
}

// Adds up the areas without looking for overlap, so ground covered by two triangles counts twice.
// The hole tests depend on this: a sum above the outline's own area shows up double coverage.
float coveredArea(const c_IndexedTriangles& t) {
    float sum = 0;
    for (size_t i = 0; i + 2 < t.m_corners.size(); i += 3)
        sum += triangleArea(t.m_points, t.m_corners[i], t.m_corners[i + 1], t.m_corners[i + 2]);
    return sum;
}

const t_FloatList kSquare{0, 0, 10, 0, 10, 10, 0, 10};

// Each triple reads previous corner, ear tip, next corner. The tip at offset 6 goes first, then
// the one at 4, which leaves only two points. p_Indexes halves the offsets into vertex numbers, so
// 4, 6, 0 becomes 2, 3, 0.
TEST(Tesselator, SquareGivesTwoEarsFromTheEndOfTheRing) {
    auto t = bb_tesselator_MakeIndexedTriangles({kSquare}, false);
    EXPECT_EQ(t->m_points, kSquare);
    EXPECT_EQ(t->m_corners, (std::vector<int32_t>{4, 6, 0, 2, 4, 0}));
    EXPECT_EQ(t->p_Indexes(), (std::vector<int32_t>{2, 3, 0, 1, 2, 0}));
}

TEST(Tesselator, TriangleIsOneEar) {
    auto t = bb_tesselator_MakeIndexedTriangles({{0, 0, 10, 0, 0, 10}}, false);
    EXPECT_EQ(t->m_corners, (std::vector<int32_t>{2, 4, 0}));
}

TEST(Tesselator, TooFewPointsGiveNoTriangles) {
    // Two points, one point, no point, and an odd count of floats that does not even make two
    // whole points.
    for (const t_FloatList& c : {t_FloatList{0, 0, 5, 5}, t_FloatList{1, 1}, t_FloatList{}, t_FloatList{1, 2, 3}}) {
        auto t = bb_tesselator_MakeIndexedTriangles({c}, false);
        EXPECT_TRUE(t->m_corners.empty()) << c.size();
    }
    EXPECT_TRUE(bb_tesselator_MakeIndexedTriangles({}, false)->m_points.empty());
}

TEST(Tesselator, EitherWindingIsFilled) {
    // The same ring as kSquare, walked backwards.
    const t_FloatList clockwise{0, 10, 10, 10, 10, 0, 0, 0};
    auto t = bb_tesselator_MakeIndexedTriangles({clockwise}, false);
    EXPECT_EQ(t->m_corners.size(), 6u);
    EXPECT_FLOAT_EQ(coveredArea(*t), 100.0f);
}

TEST(Tesselator, CollinearVertexIsSkippedUntilItsNeighboursChange) {
    // (5,0) lies on the bottom edge: no zero-area triangle may come out, and
    // the flat remainder (0,0), (5,0), (10,0) is left without a triangle.
    auto t = bb_tesselator_MakeIndexedTriangles({{0, 0, 5, 0, 10, 0, 10, 10, 0, 10}}, false);
    // Five vertices would normally give three triangles; the flat one is held back, so two remain.
    EXPECT_EQ(t->m_corners.size(), 6u);
    for (size_t i = 0; i < t->m_corners.size(); i += 3)
        EXPECT_GT(triangleArea(t->m_points, t->m_corners[i], t->m_corners[i + 1], t->m_corners[i + 2]), 0.0f);
    EXPECT_FLOAT_EQ(coveredArea(*t), 100.0f);
}

// The hole measures 4 by 4, so 100 - 16 = 84 must be covered. Eight vertices with one hole need 8
// + 2 - 2 = 8 triangles, hence 24 corners, while the points stay at two contours of 8 floats each.
TEST(Tesselator, CounterWoundHoleIsLeftEmpty) {
    const t_FloatList hole{3, 3, 3, 7, 7, 7, 7, 3};  // against the square
    auto t = bb_tesselator_MakeIndexedTriangles({kSquare, hole}, false);
    EXPECT_EQ(t->m_points.size(), 16u);
    EXPECT_EQ(t->m_corners.size(), 24u);
    EXPECT_FLOAT_EQ(coveredArea(*t), 84.0f);
}

// Winding is what makes a hole work. Every vertex lies in the 10 by 10 square, so a sum of 128 can
// only come from overlapping triangles. A caller has to wind holes against their outer contour.
TEST(Tesselator, HoleWoundLikeItsOuterIsPartlyCovered) {
    const t_FloatList hole{3, 3, 7, 3, 7, 7, 3, 7};
    auto t = bb_tesselator_MakeIndexedTriangles({kSquare, hole}, false);
    EXPECT_EQ(t->m_corners.size(), 24u);
    EXPECT_FLOAT_EQ(coveredArea(*t), 128.0f);
}

TEST(Tesselator, ContourOutsideTheFirstIsItsOwnOuterContour) {
    const t_FloatList apart{20, 0, 30, 0, 30, 10, 20, 10};
    auto t = bb_tesselator_MakeIndexedTriangles({kSquare, apart}, false);
    EXPECT_EQ(t->m_points.size(), 16u);
    // Second pass: its corners address the points behind the first square.
    ASSERT_EQ(t->m_corners.size(), 12u);
    // The first square fills floats 0 to 7, so a corner of the second contour below 8 would point
    // into the wrong shape.
    for (size_t i = 6; i < 12; ++i) EXPECT_GE(t->m_corners[i], 8);
    EXPECT_FLOAT_EQ(coveredArea(*t), 200.0f);
}

TEST(Tesselator, ContourInsideAHoleBecomesAnotherHoleOfTheOuter) {
    const t_FloatList big{0, 0, 30, 0, 30, 30, 0, 30};
    const t_FloatList hole{5, 5, 5, 25, 25, 25, 25, 5};
    const t_FloatList island{10, 10, 20, 10, 20, 20, 10, 20};
    auto t = bb_tesselator_MakeIndexedTriangles({big, hole, island}, false);
    EXPECT_EQ(t->m_points.size(), 24u);
    // All three contours are one compound polygon: nothing is merged twice.
    EXPECT_FALSE(t->m_corners.empty());
}

// With the last argument true each contour is filled by itself, so the inner square is covered
// again: 100 + 16 = 116.
TEST(Tesselator, SeparatelyIgnoresHoles) {
    const t_FloatList hole{3, 3, 3, 7, 7, 7, 7, 3};
    auto t = bb_tesselator_MakeIndexedTriangles({kSquare, hole}, true);
    EXPECT_FLOAT_EQ(coveredArea(*t), 116.0f);
}

TEST(Tesselator, PointInPolygonTable) {
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{5, 5, true}, {-1, 5, false}, {11, 5, false}, {5, 11, false}, {9.99f, 0.01f, true}};
    for (const auto& c : cases) EXPECT_EQ(bb_tesselator_IsInsidePoly(kSquare, c.x, c.y), c.inside) << c.x << "," << c.y;
    // The table above has (5,5) inside the square, yet with an empty second list this call answers
    // false. The polygon test below answers true for an empty second list.
    EXPECT_FALSE(bb_tesselator_PointInPolygon(kSquare, {}, 5, 5));
    EXPECT_TRUE(bb_tesselator_PolyIsInsidePoly(kSquare, {}));
}

// The result is a code and not a truth value: 2 is non-zero although the segments do not meet. In
// that row the lines y = x and x = 5 cross at (5,5), beyond the end of both segments.
TEST(Tesselator, SegmentIntersectionTable) {
    struct Case {
        float x1, y1, x2, y2, x3, y3, x4, y4;
        int32_t result;
    } cases[] = {
        {0, 0, 10, 10, 0, 10, 10, 0, 4},  // crossing
        {0, 0, 10, 0, 10, 0, 10, 10, 4},  // touching at an end counts
        {0, 0, 10, 0, 0, 5, 10, 5, 0},    // parallel
        {0, 0, 10, 0, 5, 0, 15, 0, 1},    // coincident
        {0, 0, 1, 1, 5, 0, 5, -10, 2},    // apart
    };
    for (const auto& c : cases)
        EXPECT_EQ(bb_tesselator_Intersects(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4), c.result);
}

// Merging appends the points of b behind the used points of a and shifts b's corners by that
// amount: with 2 floats in use, 0, 2, 4 become 2, 4, 6.
TEST(IndexedTriangles, MergeGrowsAndReportsWhenShort) {
    auto a = c_IndexedTriangles::m_new(2, 0);
    c_IndexedTriangles b;
    b.m_points = {1, 2, 3, 4, 5, 6};
    b.m_corners = {0, 2, 4};
    b.m_usedPoints = 6;
    b.m_usedCorners = 3;
    // Marks the two zero floats as taken. They must still stand in front of the merged points
    // afterwards.
    a->m_usedPoints = 2;
    testing::internal::CaptureStdout();
    a->p_Merge(b);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Resize Points 8"), std::string::npos);
    EXPECT_NE(out.find("Resize Indexes 3 0"), std::string::npos);
    EXPECT_EQ(a->m_corners, (std::vector<int32_t>{2, 4, 6}));
    EXPECT_EQ(a->m_points, (std::vector<float>{0, 0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
