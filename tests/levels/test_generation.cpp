// Sites and cells of generated rooms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "levels/roomvoronoi.h"
#include "room_util.h"

namespace {

// Checks the sites and cells of whole generated rooms: where sites are placed and in which order,
// that cells tile the room, how neighbours are sorted into directions, and that a seed reproduces
// its room. Most tests make a room from a fixed seed and examine the model; a few build single
// polygons by hand. Positions are in pixels with y growing downward, and a tile is 50 pixels, so
// this helper divides by 50 to recognise a border site from its position alone.
bool isRingSite(float px, float py, int32_t w, int32_t h) {
    if (std::fmod(px, 50.0f) != 0.0f || std::fmod(py, 50.0f) != 0.0f) return false;
    const int32_t x = static_cast<int32_t>(px) / 50, y = static_cast<int32_t>(py) / 50;
    if ((y == 1 || y == h - 1) && x >= 1 && x <= w - 1) return x != 2 && x != w - 2;
    if ((x == 1 || x == w - 1) && y >= 3 && y <= h - 3) return true;
    return false;
}

}  // namespace

TEST(RoomSites, TwentyFourSquareHasItsCountsAndLogsThem) {
    std::string log;
    auto model = MakeRoom(77, 24, 24, 2, 2, &log);
    EXPECT_NE(log.find("| DELAUNAY : 60 delaunayList\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << "a generated room needs no repair: " << log;
    // 80 ring sites, 4 corner sites, 60 blue-noise sites, in that order.
    ASSERT_EQ(model->m_points.size(), 80u + 4u + 60u);
    std::vector<int32_t> topRow;
    for (size_t i = 0; i < 80; ++i) {
        EXPECT_TRUE(isRingSite(model->m_points[i]->m_x, model->m_points[i]->m_y, 24, 24)) << i;
        if (model->m_points[i]->m_y == 50.0f) topRow.push_back(static_cast<int32_t>(model->m_points[i]->m_x) / 50);
    }
    // Tiles 2 and 22 are left out, next to the corners. Comparing whole vectors also fixes the
    // left-to-right order of the row.
    std::vector<int32_t> expectedTop{1};
    for (int32_t x = 3; x <= 21; ++x) expectedTop.push_back(x);
    expectedTop.push_back(23);
    EXPECT_EQ(topRow, expectedTop);
    // Corner sites at 2.75 tiles, halves rounded up: 137.5 -> 138.
    EXPECT_EQ(model->m_points[80]->m_x, 138.0f);
    EXPECT_EQ(model->m_points[80]->m_y, 138.0f);
    EXPECT_EQ(model->m_points[82]->m_x, 1063.0f);  // (24 - 2.75) × 50 = 1062.5
    // The scattered sites sit on whole pixels and keep the same distance from both sides: 87 on
    // the left and 1200 - 1113 = 87 on the right.
    for (size_t i = 84; i < model->m_points.size(); ++i) {
        const auto& p = *model->m_points[i];
        EXPECT_EQ(p.m_x, std::floor(p.m_x));
        EXPECT_GE(p.m_x, 87.0f);
        EXPECT_LE(p.m_x, 1113.0f);
    }
}

TEST(RoomSites, SiteCountFollowsTheRoomArea) {
    struct Case {
        float w, h;
        // The expected counts equal 2.5 × sqrt(w × h) with the fraction dropped: 120 for 48 by 48,
        // 84.85 gives 84, and 19.36 gives 19. Four times the area therefore means only twice the
        // sites.
        size_t inner;
    } cases[] = {{48, 48, 120}, {24, 48, 84}, {10, 6, 19}};
    for (const auto& c : cases) {
        std::string log;
        auto model = MakeRoom(5, c.w, c.h, 0, 0, &log);
        EXPECT_NE(log.find("DELAUNAY : " + std::to_string(c.inner) + " delaunayList"), std::string::npos) << log;
    }
}

TEST(RoomCells, ExactlyTheRingCellsAreBorderCells) {
    auto model = MakeRoom(77, 24, 24);
    ASSERT_EQ(model->m_cells.size(), 144u);
    size_t borders = 0;
    for (const auto& c : model->m_cells) {
        // Compared in both directions: a ring cell without the flag fails, and so does an inner
        // cell that has it.
        const bool ring = isRingSite(c->m_site.p_x(), c->m_site.p_y(), 24, 24);
        EXPECT_EQ(c->m_border, ring) << c->m_site.p_ToString2(true);
        if (c->m_border) {
            ++borders;
            EXPECT_TRUE(c->m_fill) << "an enclosed room's border is solid";
        }
    }
    EXPECT_EQ(borders, 80u);
}

// The parameters are the seed and the side of a square room in tiles.
class RoomCellsBySeed : public testing::TestWithParam<std::tuple<int32_t, int32_t>> {};

TEST_P(RoomCellsBySeed, EveryCellIsClosedConvexAndTheyTileTheRoom) {
    const auto [seed, size] = GetParam();
    auto model = MakeRoom(seed, static_cast<float>(size), static_cast<float>(size));
    double total = 0.0;
    for (const auto& c : model->m_cells) {
        EXPECT_TRUE(CellIsClosedAndConvex(*c));
        total += CellArea(*c);
        for (const auto* v : c->m_vertices) {
            // Corners on the sides come from line intersections: within float error of them.
            EXPECT_GE(v->m_position.p_x(), -0.01f);
            EXPECT_LE(v->m_position.p_x(), size * 50.0f + 0.01f);
            EXPECT_GE(v->m_position.p_y(), -0.01f);
            EXPECT_LE(v->m_position.p_y(), size * 50.0f + 0.01f);
        }
    }
    // For 24 tiles the room is 1440000 square pixels and the tolerance 144.
    const double room = size * 50.0 * size * 50.0;
    EXPECT_NEAR(total, room, room * 1e-4);
    // Each room corner is a corner of a cell.
    for (const auto& corner : model->m_corners) {
        // The area sum alone would not notice a corner cut off by a small triangle: one with two
        // sides of 10 pixels covers only 50 square pixels, well within the tolerance.
        bool found = false;
        for (const auto& c : model->m_cells)
            for (const auto* v : c->m_vertices) found = found || v->m_position.p_Equals9(*corner);
        EXPECT_TRUE(found) << corner->p_ToString2(true);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoomCellsBySeed,
                         testing::Combine(testing::Values(1, 77, 1234, 90210), testing::Values(24, 48)),
                         [](const testing::TestParamInfo<std::tuple<int32_t, int32_t>>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, and each must be unique within the suite.
                             return "seed" + std::to_string(std::get<0>(info.param)) + "_size" +
                                    std::to_string(std::get<1>(info.param));
                         });

// Rooms whose border holds a Voronoi vertex exactly halfway between two
// border sites (the circumcentre of a right-angled triangle of sites): the
// edge between those two cells still runs out to the room's side, with no
// repair logged.
class RoomBorderBySeed : public testing::TestWithParam<int32_t> {};

TEST_P(RoomBorderBySeed, ClosesEveryBorderCellAtTheSides) {
    // A small room of 500 by 300 pixels, so the area may be off by 15 square pixels at most.
    constexpr float kWidth = 10, kHeight = 6;
    std::string log;
    auto model = MakeRoom(GetParam(), kWidth, kHeight, 2, 2, &log);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    double total = 0.0;
    for (const auto& c : model->m_cells) {
        EXPECT_TRUE(CellIsClosedAndConvex(*c)) << c->m_site.p_ToString2(true);
        total += CellArea(*c);
    }
    const double room = kWidth * 50.0 * kHeight * 50.0;
    EXPECT_NEAR(total, room, room * 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RoomBorderBySeed, testing::Values(11, 25),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return "seed" + std::to_string(info.param);
                         });

TEST(RoomCells, VerticesRunClockwiseFromStraightBelowWithoutRepeatedAngles) {
    auto model = MakeRoom(1234, 24, 24);
    for (const auto& c : model->m_cells) {
        float previous = 0.0f;
        for (size_t i = 0; i < c->m_vertices.size(); ++i) {
            const c_Vector2& v = c->m_vertices[i]->m_position;
            // With x as the first argument the angle is measured from the vertical. A vertex
            // straight below the site gives 180, one to the left 90, one above 0 and one to the
            // right -90, so falling angles run clockwise on the screen.
            const float theta = std::atan2(c->m_site.p_x() - v.p_x(), c->m_site.p_y() - v.p_y()) * 57.29577951308232f;
            // The first vertex has nothing before it, and the step from the last back to the first
            // is not compared because the angle jumps there.
            if (i > 0) {
                EXPECT_LT(theta, previous) << "angles fall strictly";
            }
            previous = theta;
        }
    }
}

TEST(RoomCells, NeighboursAreSortedIntoFourDirectionsSymmetrically) {
    auto model = MakeRoom(90210, 24, 24);
    // Returns how often the cell occurs, not just whether it does, so the comparisons with 1 also
    // rule out duplicates.
    auto in = [](const std::vector<c_VoronoiPolygon*>& l, const c_VoronoiPolygon* c) {
        return std::count(l.begin(), l.end(), c);
    };
    for (const auto& ref : model->m_cells) {
        const c_VoronoiPolygon* a = ref.get();
        // Together with the count of 1 for each neighbour below, this shows that the four lists
        // split the neighbours with none lost, repeated or foreign.
        EXPECT_EQ(a->m_below.size() + a->m_left.size() + a->m_above.size() + a->m_right.size(), a->m_neighbours.size());
        for (const c_VoronoiPolygon* b : a->m_neighbours) {
            EXPECT_EQ(in(a->m_below, b) + in(a->m_left, b) + in(a->m_above, b) + in(a->m_right, b), 1);
            // The relation must mirror: if b is below a, then a is above b. A boundary angle
            // treated differently from its opposite would break this.
            EXPECT_EQ(in(a->m_below, b), in(b->m_above, a));
            EXPECT_EQ(in(a->m_left, b), in(b->m_right, a));
            EXPECT_EQ(in(b->m_neighbours, a), 1) << "neighbours are mutual";
            if (in(a->m_below, b)) {
                EXPECT_GT(b->m_site.p_y(), a->m_site.p_y());
            }
            if (in(a->m_left, b)) {
                EXPECT_LT(b->m_site.p_x(), a->m_site.p_x());
            }
        }
    }
}

TEST(RoomCells, DirectionBoundariesBetweenTwoCells) {
    // The diagonals belong to below and above; a site straight beside goes
    // left or right.
    struct Case {
        // The offset of b from a. Below or above wins when |dy| is at least |dx|, so (10, 10) is
        // below while (-10, 1) is left.
        float dx, dy;
        const char* dir;
    } cases[] = {{0, 10, "below"},  {10, 10, "below"},  {-10, 10, "below"},  {-10, 0, "left"}, {10, 0, "right"},
                 {0, -10, "above"}, {10, -10, "above"}, {-10, -10, "above"}, {-10, 1, "left"}};
    for (const auto& c : cases) {
        auto a = c_VoronoiPolygon::m_new(100, 100);
        auto b = c_VoronoiPolygon::m_new(100 + c.dx, 100 + c.dy);
        a->p_AddNeighbor(b.get());
        // Adding the same neighbour again must leave a single entry.
        a->p_AddNeighbor(b.get());
        ASSERT_EQ(a->m_neighbours.size(), 1u);
        a->p_OrientateNeighbors();
        const std::string got = !a->m_below.empty()   ? "below"
                                : !a->m_left.empty()  ? "left"
                                : !a->m_above.empty() ? "above"
                                : !a->m_right.empty() ? "right"
                                                      : "none";
        EXPECT_EQ(got, c.dir) << c.dx << "," << c.dy;
    }
    // Two cells on the same site have no direction between them, so the neighbour lands in none of
    // the four lists.
    auto a = c_VoronoiPolygon::m_new(5, 5);
    auto same = c_VoronoiPolygon::m_new(5, 5);
    a->p_AddNeighbor(same.get());
    a->p_OrientateNeighbors();
    EXPECT_TRUE(a->m_below.empty() && a->m_left.empty() && a->m_above.empty() && a->m_right.empty());
}

TEST(RoomCells, TheSameSeedGivesTheSameRoom) {
    auto a = MakeRoom(4242, 24, 24);
    auto b = MakeRoom(4242, 24, 24);
    ASSERT_EQ(a->m_cells.size(), b->m_cells.size());
    // Comparing index by index requires the same order of cells too, not just the same set.
    for (size_t i = 0; i < a->m_cells.size(); ++i) {
        EXPECT_TRUE(a->m_cells[i]->m_site.p_Equals9(b->m_cells[i]->m_site));
        EXPECT_EQ(a->m_cells[i]->m_fill, b->m_cells[i]->m_fill);
        EXPECT_EQ(a->m_cells[i]->m_back, b->m_cells[i]->m_back);
    }
}

TEST(RoomCells, PointIsWithinFindsTheCellUnderAPoint) {
    auto model = MakeRoom(77, 24, 24);
    // A site is nearer to itself than to any other, so it must lie in its own cell.
    for (const auto& c : model->m_cells) EXPECT_EQ(model->p_CellAt(c->m_site), c.get());
    EXPECT_EQ(model->p_CellAt(c_Vector2(-5, -5)), nullptr);
    // A cell without vertices contains nothing, not even its own site.
    auto empty = c_VoronoiPolygon::m_new(0, 0);
    EXPECT_FALSE(empty->p_PointIsWithin(c_Vector2(0, 0)));
}

TEST(RoomCells, RebuildAfterAnAddedSiteKeepsFlagsBySite) {
    auto model = MakeRoom(77, 24, 24);
    // The values are copied out because the rebuild replaces the cells they come from.
    std::vector<std::tuple<float, float, bool, bool>> before;
    for (const auto& c : model->m_cells) before.emplace_back(c->m_site.p_x(), c->m_site.p_y(), c->m_fill, c->m_back);
    // Generated sites lie on whole pixels, so this fractional position cannot coincide with one
    // and must add exactly one cell.
    model->m_points.push_back(c_DelaunayPoint::m_new(600.25f, 600.5f));
    CaptureLog([&] { model->p_RebuildCells(); });
    ASSERT_EQ(model->m_cells.size(), before.size() + 1);
    for (const auto& [x, y, fill, back] : before) {
        // Old cells are looked up by site, so the test does not depend on the order of cells after
        // the rebuild.
        const c_VoronoiPolygon* found = nullptr;
        for (const auto& c : model->m_cells)
            if (c->m_site.p_Equals8(x, y)) found = c.get();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->m_fill, fill);
        EXPECT_EQ(found->m_back, back);
    }
    for (const auto& c : model->m_cells) EXPECT_TRUE(CellIsClosedAndConvex(*c));
}
