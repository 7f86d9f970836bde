// Convex hull and convex decomposition on shapes whose pieces are known.
#include "scene2d/convex.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

t_Vector2List vectors(std::initializer_list<std::pair<float, float>> pts) {
    t_Vector2List out;
    for (auto [x, y] : pts) out.push_back(c_Vector2::m_new2(x, y));
    return out;
}

t_b2Vec2List b2(std::initializer_list<std::pair<float, float>> pts) {
    t_b2Vec2List out;
    for (auto [x, y] : pts) out.push_back(bb_New<c_b2Vec2>(x, y));
    return out;
}

// Lists hold references, and comparing those compares identity, so tests that care about positions
// flatten a list to plain pairs first. A null entry would be dereferenced here.
std::vector<std::pair<float, float>> coords(const t_b2Vec2List& l) {
    std::vector<std::pair<float, float>> out;
    for (const auto& v : l) out.emplace_back(v->x, v->y);
    return out;
}

std::vector<std::pair<float, float>> coords(const t_Vector2List& l) {
    std::vector<std::pair<float, float>> out;
    for (const auto& v : l) out.emplace_back(v->p_x(), v->p_y());
    return out;
}

using Pts = std::vector<std::pair<float, float>>;

// Shoelace sum left undivided, with the modulo closing the outline. It is positive for a
// left-turning outline: the square (0,0), (10,0), (10,10), (0,10) adds 0 + 100 + 100 + 0 = 200. An
// empty list gives 0.
float twiceArea(const t_b2Vec2List& l) {
    float s = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        const auto& a = *l[i];
        const auto& b = *l[(i + 1) % l.size()];
        s += a.x * b.y - a.y * b.x;
    }
    return s;
}

// Looks at the cross product of each pair of neighbouring edges, wrapping at the end. Zero passes,
// so collinear vertices are allowed. Only local turns are tested: an outline that winds round more
// than once would pass too.
bool isConvexLeftTurning(const t_b2Vec2List& l) {
    for (size_t i = 0; i < l.size(); ++i) {
        const auto& p1 = *l[i];
        const auto& p2 = *l[(i + 1) % l.size()];
        const auto& p3 = *l[(i + 2) % l.size()];
        // Subtracting before multiplying keeps the factors small, so slight turns keep their sign
        // in single precision even when the outline lies far from the origin.
        if ((p2.x - p1.x) * (p3.y - p2.y) - (p2.y - p1.y) * (p3.x - p2.x) < 0) return false;
    }
    return true;
}

// The reflex corner (10,10) is the one left out: the hull edge from (20,10) to (10,20) runs along
// x + y = 30, and the corner's sum is only 20.
TEST(QuickHull, LShapeHasFiveCornersOfTheInputsOwnVectors) {
    auto l = vectors({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}});
    auto hull = c_QuickHull::m_Find2(l);
    EXPECT_EQ(coords(hull), (Pts{{20, 0}, {20, 10}, {10, 20}, {0, 20}, {0, 0}}));
    EXPECT_EQ(hull[0], l[1]);  // identity, not copies
    EXPECT_EQ(hull[4], l[0]);
}

TEST(QuickHull, PointsOnAHullEdgeAreDropped) {
    auto sq = vectors({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}});
    EXPECT_EQ(coords(c_QuickHull::m_Find(sq)), (Pts{{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
}

// The first triangle turns right (twice its area is -100) and the second turns left, so three
// points are expected back without being reoriented.
TEST(QuickHull, ThreePointsComeBackInTheirOwnOrder) {
    for (const auto& tri : {vectors({{0, 0}, {0, 10}, {10, 0}}), vectors({{0, 0}, {10, 0}, {0, 10}})}) {
        auto hull = c_QuickHull::m_Find(tri);
        ASSERT_EQ(hull.size(), 3u);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(hull[i], tri[i]);
    }
}

// The triangle is (0,0), (10,0), (0,10), its long side on x + y = 10. So (6,6) with sum 12 is
// outside, while (5,0) on a side and the corner (0,0) count as inside.
TEST(QuickHull, PointInTriangleIncludesTheEdges) {
    struct Case {
        float x, y;
        bool in;
    } cases[] = {{1, 1, true}, {5, 0, true}, {0, 0, true}, {6, 6, false}, {-1, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c_QuickHull::m_pointintriangle(c.x, c.y, 0, 0, 10, 0, 0, 10), c.in) << c.x << "," << c.y;
}

TEST(Separator, ConvexSquareIsOnePieceTheInputItself) {
    auto sq = b2({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    auto pieces = c_b2Separator::m_calcShapes(sq);
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), 1u);
    // Equality of the lists means the same vertex objects in the same order, not merely equal
    // coordinates.
    EXPECT_EQ((*pieces)[0], sq);
}

// The edge arriving at (10,10) from (20,10) is extended towards negative x until it meets the left
// side at (0,10). That point is not in the input; it becomes a new vertex of both pieces, whose
// areas 200 and 100 add up to the L's 300.
TEST(Separator, LShapeIsCutFromTheReflexCorner) {
    auto pieces = c_b2Separator::m_calcShapes(b2({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}));
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), 2u);
    EXPECT_EQ(coords((*pieces)[0]), (Pts{{0, 0}, {20, 0}, {20, 10}, {0, 10}}));
    EXPECT_EQ(coords((*pieces)[1]), (Pts{{0, 10}, {10, 10}, {10, 20}, {0, 20}}));
}

// The first cut extends the edge (20,20)-(20,10) down to (20,0) and frees the right column. The L
// that remains still has a reflex corner at (10,10), so it is cut again along y = 10 and its two
// pieces come after the column.
TEST(Separator, UShapeGivesThreeRectanglesBreadthFirst) {
    auto pieces =
        c_b2Separator::m_calcShapes(b2({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}));
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), 3u);
    EXPECT_EQ(coords((*pieces)[0]), (Pts{{30, 0}, {30, 20}, {20, 20}, {20, 0}}));
    EXPECT_EQ(coords((*pieces)[1]), (Pts{{0, 0}, {20, 0}, {20, 10}, {0, 10}}));
    EXPECT_EQ(coords((*pieces)[2]), (Pts{{0, 10}, {10, 10}, {10, 20}, {0, 20}}));
}

TEST(Separator, CollinearVerticesDoNotCut) {
    auto pieces = c_b2Separator::m_calcShapes(b2({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}));
    ASSERT_TRUE(pieces);
    EXPECT_EQ(pieces->size(), 1u);
}

TEST(Separator, CutLongerThanItsLimitFails) {
    // The reflex corner (4010,10) looks 4010 units along its cut for an edge.
    testing::internal::CaptureStdout();
    // Apart from its length this is the L shape that is cut without trouble above, so the reach of
    // the cut is what makes it fail.
    auto pieces = c_b2Separator::m_calcShapes(b2({{0, 0}, {4020, 0}, {4020, 10}, {4010, 10}, {4010, 20}, {0, 20}}));
    // Reading the captured text also ends the capture. This has to happen before the next capture
    // starts, as googletest allows one at a time.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(pieces);
    EXPECT_NE(out.find("ERROR VERTEX : minlen = max "), std::string::npos);
}

// A narrow convex cell, as two sites a pixel or two apart make, left
// turning; its turns are too slight for products of coordinates in the
// hundreds taken in single precision.
const Pts kSliver = {{326.700012f, 490.300018f}, {325.649963f, 490.037506f}, {325.649994f, 465.907837f},
                     {325.974426f, 465.820129f}, {328.200012f, 465.311432f}, {328.200012f, 490.371429f}};

// The slightest turn of the sliver has a cross product of about 0.03. Coordinate products near 326
// * 490 = 160000 are spaced about 0.016 apart as floats, and near 3326 * 2490 = 8.3 million they
// are spaced 0.5 apart, which would swamp the turn.
TEST(Separator, SlightTurnsOfAConvexOutlineFarFromTheOriginCutNothing) {
    struct Case {
        const char* name;
        float dx, dy;  // where the sliver is moved to
    } cases[] = {{"InARoom", 0, 0}, {"FarOut", 3000, 2000}};
    for (const auto& c : cases) {
        t_b2Vec2List outline;
        for (auto [x, y] : kSliver) outline.push_back(bb_New<c_b2Vec2>(x + c.dx, y + c.dy));
        // Moving the points rounds them again, so the outline is first shown to be still convex;
        // otherwise a cut would be a correct answer.
        ASSERT_TRUE(isConvexLeftTurning(outline)) << c.name;
        testing::internal::CaptureStdout();
        auto pieces = c_b2Separator::m_calcShapes(outline);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "") << c.name;
        ASSERT_TRUE(pieces) << c.name;
        ASSERT_EQ(pieces->size(), 1u) << c.name;
        EXPECT_EQ((*pieces)[0], outline) << c.name;
    }
}

TEST(Separator, OneVertexFails) { EXPECT_FALSE(c_b2Separator::m_calcShapes(b2({{1, 1}}))); }

// The ray starts at x = 10 and its second point is at x = 5. The segment on x = 0 is met at (0,0),
// beyond that point; the one on x = 20 lies the other way. Where no hit is expected, hx and hy are
// placeholders.
TEST(Separator, RayHitsOnlyBeyondItsSecondPointAndOnTheSegment) {
    struct Case {
        float x3, y3, x4, y4;
        bool hit;
        float hx, hy;
    } cases[] = {
        {0, -5, 0, 5, true, 0, 0},     // ahead of P2 on the segment
        {0, 6, 0, 9, false, 0, 0},     // the line is met beside the segment
        {20, -5, 20, 5, false, 0, 0},  // behind P1
        {0, 0, 10, 0, false, 0, 0},    // parallel
    };
    for (const auto& c : cases) {
        // Ray from (10,0) through (5,0), going towards negative x.
        auto h = c_b2Separator::m_hitRay(10, 0, 5, 0, c.x3, c.y3, c.x4, c.y4);
        EXPECT_EQ(static_cast<bool>(h), c.hit) << c.x3;
        // Both conditions are needed: a wrong result is already reported above, and an absent hit
        // must not be dereferenced.
        if (h && c.hit) {
            EXPECT_FLOAT_EQ(h->x, c.hx);
            EXPECT_FLOAT_EQ(h->y, c.hy);
        }
    }
}

// The tolerance applies past the ends as well: (10.05,10) is just beyond the corner and accepted,
// whereas (11,11) lies exactly on the line but too far beyond the end.
TEST(Separator, OnSegmentWithinATenth) {
    struct Case {
        float px, py;
        bool on;
    } cases[] = {{5, 5.05f, true}, {5, 5.2f, false}, {10.05f, 10, true}, {11, 11, false}};
    for (const auto& c : cases) EXPECT_EQ(c_b2Separator::m_isOnSegment(c.px, c.py, 0, 0, 10, 10), c.on);
    EXPECT_TRUE(c_b2Separator::m_isOnSegment(0.05f, 5, 0, 0, 0, 10));  // near-vertical segment
    EXPECT_FALSE(c_b2Separator::m_isOnSegment(0.5f, 5, 0, 0, 0, 10));
}

TEST(PhysicsLimits, LargeConvexPolygonIsSplitIntoPiecesThatFit) {
    t_b2Vec2List circle;
    for (int i = 0; i < 360; ++i)
        circle.push_back(bb_New<c_b2Vec2>(std::cos(i * 3.14159265f / 180) * 50, std::sin(i * 3.14159265f / 180) * 50));
    auto pieces = bb_convex_LimitVertices(circle, b2_maxPolygonVertices);
    float area = 0;
    for (const auto& p : pieces) {
        EXPECT_GE(p.size(), 3u);
        EXPECT_LE(p.size(), static_cast<size_t>(b2_maxPolygonVertices));
        EXPECT_TRUE(isConvexLeftTurning(p));
        area += twiceArea(p);
    }
    // Equal totals show that the pieces neither overlap nor leave gaps. Twice the area is about
    // 15707 here, so a tolerance of 1 only absorbs rounding.
    EXPECT_NEAR(area, twiceArea(circle), 1.0f);
    auto square = b2({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(bb_convex_LimitVertices(square, 8), std::vector<t_b2Vec2List>{square});
}

// Saved files name fixtures by their index: a piece the physics library
// takes whole must stay one piece, so the indices after it do not move.
TEST(PhysicsLimits, RegularPolygonOfTheVertexLimitStaysOnePiece) {
    t_b2Vec2List octagon;
    for (int i = 0; i < b2_maxPolygonVertices; ++i) {
        const float a = static_cast<float>(i) * 2 * 3.14159265f / b2_maxPolygonVertices;
        octagon.push_back(bb_New<c_b2Vec2>(std::cos(a) * 30, std::sin(a) * 30));
    }
    EXPECT_EQ(bb_convex_LimitVertices(octagon, b2_maxPolygonVertices), std::vector<t_b2Vec2List>{octagon});
    auto pieces = c_b2Separator::m_calcShapes(octagon);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(*pieces, std::vector<t_b2Vec2List>{octagon});
    EXPECT_FALSE(bb_convex_IsDegenerate(octagon));
    // One vertex more is cut in two.
    octagon.push_back(bb_New<c_b2Vec2>(29, -5));
    // With a limit of eight, (29,-5) falls between the last vertex (21.2,-21.2) and the first
    // (30,0), slightly outside the chord joining them, so the outline stays convex and only the
    // vertex count forces the split.
    EXPECT_EQ(bb_convex_LimitVertices(octagon, b2_maxPolygonVertices).size(), 2u);
}

TEST(PhysicsLimits, PiecesWithoutAreaAreDegenerate) {
    EXPECT_FALSE(bb_convex_IsDegenerate(b2({{0, 0}, {1, 0}, {0, 1}})));
    EXPECT_FALSE(bb_convex_IsDegenerate(b2({{0, 0}, {0.01f, 0}, {0, 0.01f}})));  // small but real
    // An equilateral triangle with sides of 0.01, away from the origin: its smallness alone must
    // not make it degenerate.
    EXPECT_FALSE(bb_convex_IsDegenerate(b2({{5, 5}, {5.01f, 5}, {5.005f, 5.00866f}})));
    EXPECT_TRUE(bb_convex_IsDegenerate(b2({{0, 0}, {5, 0}, {10, 0}})));           // collinear
    EXPECT_TRUE(bb_convex_IsDegenerate(b2({{0, 0}, {0.001f, 0}, {0, 0.001f}})));  // welded together
    EXPECT_TRUE(bb_convex_IsDegenerate(b2({{0, 0}, {1, 1}})));
}

// A null entry stays null at its own index in both directions, so positions in the two lists keep
// corresponding.
TEST(VectorConverter, BothWaysKeepOrderValuesAndGaps) {
    t_Vector2List v{c_Vector2::m_new2(1, 2), nullptr, c_Vector2::m_new2(-3, 4.5f)};
    auto b = bb_b2vectorconverter_Vector2s_to_b2Vec2s(v);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1], nullptr);
    EXPECT_FLOAT_EQ(b[2]->x, -3);
    EXPECT_FLOAT_EQ(b[2]->y, 4.5f);
    auto back = bb_b2vectorconverter_b2Vec2s_to_Vector2s(b);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1], nullptr);
    EXPECT_NE(back[0], v[0]);  // new vectors
    EXPECT_FLOAT_EQ(back[0]->p_x(), 1);
    EXPECT_FLOAT_EQ(back[0]->p_y(), 2);
    EXPECT_TRUE(bb_b2vectorconverter_Vector2s_to_b2Vec2s({}).empty());

    // This overload reads vectors stored by value; a bare array carries no length, so the count is
    // passed along.
    const c_b2Vec2 shape[2] = {{7, 8}, {9, 10}};
    auto fromArray = bb_b2vectorconverter_b2Vec2s_to_Vector2s(shape, 2);
    ASSERT_EQ(fromArray.size(), 2u);
    EXPECT_FLOAT_EQ(fromArray[1]->p_y(), 10);
}

}  // namespace
