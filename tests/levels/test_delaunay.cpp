// The triangulation under the cells, and cells from awkward sites.
#include <gtest/gtest.h>

#include <cmath>

#include "levels/delaunay.h"
#include "levels/roomvoronoi.h"
#include "room_util.h"

namespace {

// Exercises the triangulation, and the Voronoi cells built on it, with awkward sites: duplicates,
// collinear runs, points on one circle, right angles at the border. Some tests call the triangle,
// edge and tile types directly; the others put sites into a model, build its cells and check their
// number, shape, area or the log. Triangles, edges and tiles are given raw pointers, so the Refs
// behind them must be kept alive for as long as they are used.
std::vector<Ref<c_DelaunayPoint>> pts(std::initializer_list<std::pair<float, float>> list) {
    std::vector<Ref<c_DelaunayPoint>> out;
    for (const auto& [x, y] : list) out.push_back(c_DelaunayPoint::m_new(x, y));
    return out;
}

// Builds no cells itself; the caller does that next. The size is in tiles of 50 pixels but the
// sites are in pixels, so the default room is 500 by 500 pixels.
Ref<c_RoomGenerator> modelWithSites(const std::vector<Ref<c_DelaunayPoint>>& sites, float w = 10, float h = 10) {
    auto model = c_RoomGenerator::m_new();
    model->p_SetSize3(c_Vector2(w, h));
    model->m_points = sites;
    return model;
}

}  // namespace

// Positive means inside, negative outside, zero on the circle. The first circle has its centre at
// (5, 5) and a squared radius of 50: (1, 1) lies at 32, (10, 10) at exactly 50 and (20, 20) at
// 450.
TEST(Delaunay, InCircleSignOnTheCircleAndInDoublePrecision) {
    auto p = pts({{0, 0}, {10, 0}, {0, 10}});
    const c_DelaunayTriangle t(p[0].get(), p[1].get(), p[2].get());
    EXPECT_GT(t.p_ContainsInCircumcircle(*c_DelaunayPoint::m_new(1, 1)), 0.0);
    EXPECT_LT(t.p_ContainsInCircumcircle(*c_DelaunayPoint::m_new(20, 20)), 0.0);
    EXPECT_EQ(t.p_ContainsInCircumcircle(*c_DelaunayPoint::m_new(10, 10)), 0.0) << "on the circle";
    // Large whole-pixel coordinates: the terms reach 1e13, beyond what single
    // precision keeps; a point one pixel outside must still test outside.
    auto q = pts({{0, 0}, {2400, 0}, {0, 2400}});
    // Centre (1200, 1200), squared radius 2880000. The point (2401, 2400) lies at 2882401 and
    // (2399, 2400) at 2877601, so one pixel changes the squared distance by less than a
    // thousandth.
    const c_DelaunayTriangle big(q[0].get(), q[1].get(), q[2].get());
    EXPECT_EQ(big.p_ContainsInCircumcircle(*c_DelaunayPoint::m_new(2400, 2400)), 0.0);
    EXPECT_LT(big.p_ContainsInCircumcircle(*c_DelaunayPoint::m_new(2401, 2400)), 0.0);
    EXPECT_GT(big.p_ContainsInCircumcircle(*c_DelaunayPoint::m_new(2399, 2400)), 0.0);
}

TEST(Delaunay, EdgesEqualInEitherOrderAndTrianglesShareCorners) {
    auto p = pts({{0, 0}, {1, 0}, {0, 1}, {1, 0}});
    EXPECT_TRUE((c_DelaunayEdge{p[0].get(), p[1].get()}).p_Equals44({p[1].get(), p[0].get()}));
    // p[3] is a separate object at the position of p[1], so comparing pointers would fail here.
    EXPECT_TRUE((c_DelaunayEdge{p[0].get(), p[3].get()}).p_Equals44({p[1].get(), p[0].get()})) << "by coordinates";
    EXPECT_FALSE((c_DelaunayEdge{p[0].get(), p[1].get()}).p_Equals44({p[0].get(), p[2].get()}));
    const c_DelaunayTriangle a(p[0].get(), p[1].get(), p[2].get());
    auto far = pts({{5, 5}, {6, 5}, {5, 6}});
    EXPECT_FALSE(a.p_SharesVertexWith(c_DelaunayTriangle(far[0].get(), far[1].get(), far[2].get())));
    EXPECT_TRUE(a.p_SharesVertexWith(c_DelaunayTriangle(far[0].get(), p[3].get(), far[2].get())));
}

TEST(Delaunay, RandomSitesGiveEmptyCircumcircles) {
    RoomSeedGuard guard(2026);
    std::vector<Ref<c_DelaunayPoint>> points;
    for (int i = 0; i < 300; ++i)
        points.push_back(
            c_DelaunayPoint::m_new(std::floor(bb_random_Rnd() * 2400), std::floor(bb_random_Rnd() * 2400)));
    const auto triangles = c_DelaunayTriangulation2D::m_Triangulate(points);
    // A triangulation of n distinct points with h of them on the hull has 2n - 2 - h triangles,
    // here 598 - h. The bound of 400 leaves room for the hull and for a few sites that coincide
    // after rounding to whole pixels.
    ASSERT_GT(triangles.size(), 400u);
    for (const auto& t : triangles) {
        EXPECT_GT(t.p_Orientation(), 0.0) << "counter-clockwise with y up";
        // The points include the triangle's own three corners, which lie on the circle and give
        // zero, so the test is "at most zero" and not "below zero".
        for (const auto& p : points) EXPECT_LE(t.p_ContainsInCircumcircle(*p), 0.0);
    }
}

TEST(Delaunay, TheFirstTriangleCoversEveryPointIncludingTheFirstOnesHeight) {
    // The first point's y is the largest coordinate.
    auto p = pts({{0, 500}, {1, 0}, {2, 1}});
    // The expected 5000 is ten times the first point's y of 500. Without that y the largest
    // coordinate would be 2, and the triangle would be far too small to cover the point. The
    // single triangle left at the end is the one made of the three sites themselves.
    const auto super = c_DelaunayTriangulation2D::m_SuperTriangle(p);
    EXPECT_EQ(super[0]->m_x, 5000.0f);
    const auto triangles = c_DelaunayTriangulation2D::m_Triangulate(p);
    EXPECT_EQ(triangles.size(), 1u);
}

TEST(Delaunay, FewerThanThreeDistinctSitesAreRefusedWithALoggedLine) {
    // In the last case 10.0000005f is stored as about 10.00000095, the next float above 10. The
    // two sites therefore differ as floats, yet by less than 1e-6, and still count as one.
    struct Case {
        const char* name;
        std::vector<Ref<c_DelaunayPoint>> points;
    } cases[] = {{"none", {}},
                 {"two", pts({{10, 10}, {20, 20}})},
                 {"threeWithADuplicate", pts({{10, 10}, {20, 20}, {10, 10}})},
                 {"withinAMillionth", pts({{10, 10}, {20, 20}, {10.0000005f, 10}})}};
    for (auto& c : cases) {
        std::vector<c_DelaunayTriangle> triangles;
        const std::string log = CaptureLog([&] { triangles = c_DelaunayTriangulation2D::m_Triangulate(c.points); });
        EXPECT_TRUE(triangles.empty()) << c.name;
        EXPECT_NE(log.find("| ERROR: Can not t:riangulate less than three vertices!"), std::string::npos) << c.name;
        // The model builds no cells and goes on.
        auto model = modelWithSites(c.points);
        CaptureLog([&] { c_RoomGeneratorVoronoi::m_GeneratePolygons(*model); });
        EXPECT_TRUE(model->m_cells.empty()) << c.name;
    }
}

TEST(Delaunay, CollinearAndDuplicateSitesNeverGiveNaNCells) {
    // cells is the number of distinct sites once at least one real triangle exists, so five sites
    // with two repeats give 3. Sites all on one line form no triangle and give 0, however many
    // there are.
    struct Case {
        const char* name;
        std::vector<Ref<c_DelaunayPoint>> points;
        size_t cells;
    } cases[] = {
        {"allOnALine", pts({{50, 50}, {100, 50}, {150, 50}, {200, 50}}), 0},
        {"lineAndOneOff", pts({{50, 50}, {100, 50}, {150, 50}, {200, 50}, {100, 200}}), 5},
        {"duplicatesOfACorner", pts({{50, 50}, {400, 60}, {200, 300}, {50, 50}, {400, 60}}), 3},
        {"squareOnOneCircle", pts({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {200, 200}}), 5},
        {"diagonal", pts({{0, 0}, {100, 100}, {200, 200}, {300, 300}, {500, 500}}), 0},
    };
    for (auto& c : cases) {
        auto model = modelWithSites(c.points);
        CaptureLog([&] { c_RoomGeneratorVoronoi::m_GeneratePolygons(*model); });
        EXPECT_EQ(model->m_cells.size(), c.cells) << c.name;
        for (const auto& v : model->m_vertices) {
            EXPECT_TRUE(std::isfinite(v->m_position.p_x()) && std::isfinite(v->m_position.p_y())) << c.name;
        }
        for (const auto& cell : model->m_cells) {
            EXPECT_TRUE(std::isfinite(cell->m_perimeter)) << c.name;
        }
        // Both steps must also cope with a model that has no cells; getting through them is all
        // that is checked.
        c_RoomGeneratorVoronoi::m_RunAutomata(*model, 2);
        c_RoomGeneratorVoronoi::m_OritentateMap(*model);
    }
}

TEST(Delaunay, SitesWithinAMillionthAreOneCell) {
    auto model = MakeRoom(77, 24, 24, 0, 0);
    const size_t cells = model->m_cells.size();
    // Index 100 lies past the 80 ring and 4 corner sites, so this repeats one of the scattered
    // inner sites.
    model->m_points.push_back(c_DelaunayPoint::m_new(model->m_points[100]->m_x, model->m_points[100]->m_y));
    CaptureLog([&] { model->p_RebuildCells(); });
    EXPECT_EQ(model->m_cells.size(), cells);
}

TEST(Delaunay, TilesShareAnEdgeWhenTwoOfTheirCellsAreEqual) {
    // Floats near 10 are about 9.5e-7 apart, so 10.0000001f is stored as 10. bAgain is thus
    // another object at b's position, and the shared edge has to be found by position, not by
    // pointer.
    auto a = c_VoronoiPolygon::m_new(0, 0), b = c_VoronoiPolygon::m_new(10, 0), c = c_VoronoiPolygon::m_new(0, 10),
         d = c_VoronoiPolygon::m_new(10, 10), bAgain = c_VoronoiPolygon::m_new(10.0000001f, 0);
    c_DelaunayTile one, two, three;
    one.m_cells[0] = a.get(), one.m_cells[1] = b.get(), one.m_cells[2] = c.get();
    two.m_cells[0] = d.get(), two.m_cells[1] = c.get(), two.m_cells[2] = bAgain.get();
    three.m_cells[0] = d.get(), three.m_cells[1] = a.get(), three.m_cells[2] = bAgain.get();
    EXPECT_TRUE(one.p_SharesEdgeWith(two)) << "sites equal within 1e-6";
    EXPECT_TRUE(one.p_SharesEdgeWith(three));
    auto far = c_VoronoiPolygon::m_new(20, 20);
    three.m_cells[2] = far.get();
    EXPECT_FALSE(one.p_SharesEdgeWith(three)) << "one shared corner is no edge";
}

namespace {

// The ring of border sites leaves out the second site from each corner, so
// a corner's two ring neighbours and the corner site make a right angle that
// only the inner corner site (2.75 tiles in) keeps from being a cell's only
// triangle. A stroke or a click of the room editor may take that site away
// or put one where a ring pair meets a right angle: the border cells are
// still closed at the room's sides, and nothing is logged as an error.
struct RingCornerCase {
    const char* name;
    // Pixel positions. Each one in gone must equal an existing site exactly, since sites are
    // removed by comparing floats with ==.
    std::vector<std::pair<float, float>> gone;
    std::vector<std::pair<float, float>> added;
};

void PrintTo(const RingCornerCase& c, std::ostream* os) { *os << c.name; }

class RingCorners : public testing::TestWithParam<RingCornerCase> {};

TEST_P(RingCorners, CloseEveryBorderCellQuietly) {
    auto model = MakeRoom(77, 24, 24, 0, 0);
    for (const auto& site : GetParam().gone) {
        const float x = site.first, y = site.second;
        const auto before = model->m_points.size();
        std::erase_if(model->m_points, [&](const Ref<c_DelaunayPoint>& p) { return p->m_x == x && p->m_y == y; });
        // Stops a case from passing without testing anything, should the generator place its inner
        // corner sites elsewhere.
        ASSERT_EQ(model->m_points.size(), before - 1) << "no site at " << x << ", " << y;
    }
    for (const auto& [x, y] : GetParam().added) model->m_points.push_back(c_DelaunayPoint::m_new(x, y));
    const std::string log = CaptureLog([&] { model->p_RebuildCells(); });
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    ASSERT_EQ(model->m_cells.size(), model->m_points.size());
    for (const auto& c : model->m_cells) EXPECT_TRUE(CellIsClosedAndConvex(*c));
    // One pixel inside each corner of the 1200 by 1200 room, where a border cell cut off too early
    // would leave a gap.
    for (const c_Vector2& corner : {c_Vector2(1, 1), c_Vector2(1199, 1), c_Vector2(1199, 1199), c_Vector2(1, 1199)}) {
        EXPECT_TRUE(std::any_of(model->m_cells.begin(), model->m_cells.end(),
                                [&](const auto& c) { return c->p_PointIsWithin(corner); }))
            << "no cell holds the room's corner near " << corner.p_ToString2(true);
    }
}

// The inner corner sites are at 2.75 × 50 = 137.5, rounded to 138, and at 21.25 × 50 = 1062.5,
// rounded to 1063. The added site (100, 100) sees the ring pair (50, 50) and (150, 50) at a right
// angle, so the circumcentre of the three is the pair's midpoint (100, 50).
INSTANTIATE_TEST_SUITE_P(
    Sites, RingCorners,
    testing::Values(RingCornerCase{"TopLeftInnerCornerGone", {{138, 138}}, {}},
                    RingCornerCase{"BottomRightInnerCornerGone", {{1063, 1063}}, {}},
                    RingCornerCase{"EveryInnerCornerGone", {{138, 138}, {1063, 138}, {1063, 1063}, {138, 1063}}, {}},
                    RingCornerCase{"ARightAngleOverARingPair", {}, {{100, 100}}}),
    [](const testing::TestParamInfo<RingCornerCase>& info) { return std::string(info.param.name); });

// The ring of border sites a new room of w by h tiles has, one tile in.
std::vector<Ref<c_DelaunayPoint>> ringOf(int32_t w, int32_t h) {
    std::vector<Ref<c_DelaunayPoint>> out;
    for (int32_t y = 1; y <= h - 1; ++y)
        for (int32_t x = 1; x <= w - 1; ++x) {
            // The rows own the four corner sites; the columns start at 3 and stop at h - 3, so no
            // site comes twice and the second from each corner stays out. For 24 by 24 that makes
            // 2 × 21 + 2 × 19 = 80.
            const bool row = (y == 1 || y == h - 1) && x != 2 && x != w - 2;
            const bool column = (x == 1 || x == w - 1) && y >= 3 && y <= h - 3;
            if (row || column) out.push_back(c_DelaunayPoint::m_new(x * 50.0f, y * 50.0f));
        }
    return out;
}

struct HullCase {
    const char* name;
    std::vector<Ref<c_DelaunayPoint>> sites;
    float w, h;
};
void PrintTo(const HullCase& c, std::ostream* os) { *os << c.name; }

class CellsOnTheHull : public testing::TestWithParam<HullCase> {};

TEST_P(CellsOnTheHull, CloseWithoutAnErrorLineAndTileTheRoom) {
    const HullCase& c = GetParam();
    auto model = modelWithSites(c.sites, c.w, c.h);
    const std::string log = CaptureLog([&] { c_RoomGeneratorVoronoi::m_GeneratePolygons(*model); });
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    ASSERT_EQ(model->m_cells.size(), c.sites.size());
    // Cells can each be closed and convex and still leave a gap or overlap, which the sum of their
    // areas reveals. For 12 by 12 tiles the room is 360000 square pixels and the tolerance 36.
    double total = 0.0;
    for (const auto& cell : model->m_cells) {
        EXPECT_TRUE(CellIsClosedAndConvex(*cell));
        total += CellArea(*cell);
    }
    const double room = c.w * 50.0 * c.h * 50.0;
    EXPECT_NEAR(total, room, room * 1e-4);
}

std::vector<Ref<c_DelaunayPoint>> ringWithMiddle() {
    // No site near a corner: each corner's three ring sites make a triangle
    // with two sides on the hull, whose long side two border cells share.
    auto sites = ringOf(12, 12);
    // The corner sites (50, 50), (150, 50) and (50, 150) have their circumcentre at (100, 100)
    // with a squared radius of 5000. The nearest middle site, (250, 250), lies at 45000, so the
    // corner triangle survives.
    for (const auto& p : pts({{300, 300}, {250, 250}, {350, 350}, {250, 350}, {350, 250}})) sites.push_back(p);
    return sites;
}

INSTANTIATE_TEST_SUITE_P(
    Sites, CellsOnTheHull,
    testing::Values(HullCase{"EarsAtTheCorners", ringWithMiddle(), 12, 12},
                    // A right angle at an inner site facing a side of the hull:
                    // the corner of the cells lies on that side's midpoint.
                    HullCase{"RightAngleFacingTheHull",
                             pts({{100, 50}, {200, 50}, {150, 100}, {350, 150}, {50, 250}, {300, 350}}), 8, 8}),
    [](const testing::TestParamInfo<HullCase>& info) { return std::string(info.param.name); });

}  // namespace
