// The terrain tool's brush strokes and the tile tool's modes.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "core/random.h"
#include "gui/zelguislider.h"
#include "mapedit_fixture.h"

using vt_test::MapEditTest;

namespace {

// Runs the terrain brush and the tile tool against a room and checks the points, cells and undo
// steps they leave behind. The ring test calls m_BrushPoints directly with no editor open, while
// the others call open() and then work through p_PaintTerrainAt or through simulated keys and
// clicks. Results are read from m_roomModel, whose cells and points a stroke may replace, so
// baselines are kept as plain coordinates or JSON. Brush strokes draw on the global
// bb_random_Seed, which several tests set first to make a stroke repeatable.
struct RingCase {
    const char* name;
    int32_t radius;
    // The larger of the two allowed ring sizes, centre not counted: with 3, a call returns 3 or 4
    // points in all.
    size_t base;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type; failures then print the case's name instead of its bytes.
void PrintTo(const RingCase& c, std::ostream* os) { *os << c.name; }

class TerrainRing : public testing::TestWithParam<RingCase> {};

TEST_P(TerrainRing, HasTheBaseCountOrOneLessAndTheCentreLast) {
    const int32_t saved = bb_random_Seed;
    // Gathers the ring sizes seen over all 60 seeds; the comparison after the loop then demands
    // that both sizes turn up and no third one does.
    std::set<size_t> sizes;
    const c_Vector2 centre(300, 400);
    for (int32_t i = 1; i <= 60; ++i) {
        // Seeds spread over the range: the first draw after a small seed is small.
        bb_random_Seed = static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u);
        const std::vector<c_Vector2> points = c_MapToolTerrain::m_BrushPoints(centre, GetParam().radius);
        // Must stop the test on an empty result: size() - 1 would wrap around and back() would be
        // undefined.
        ASSERT_GE(points.size(), 1u);
        sizes.insert(points.size() - 1);
        EXPECT_EQ(points.back().p_x(), 300.0f);
        EXPECT_EQ(points.back().p_y(), 400.0f);
        const float r = static_cast<float>(GetParam().radius);
        // Stops one short of the end because the last point is the centre, not part of the ring.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            // Half the radius out, shifted by up to a tenth of it toward +x and +y.
            const float dx = points[i].p_x() - centre.p_x(), dy = points[i].p_y() - centre.p_y();
            // For radius 100 each offset lies between -50 and 60, for radius 25 between -12.5 and
            // 15. The small slack absorbs float rounding in the subtraction.
            EXPECT_GE(dx, -r / 2 - 1e-3f);
            EXPECT_LE(dx, r / 2 + r / 10);
            EXPECT_GE(dy, -r / 2 - 1e-3f);
            EXPECT_LE(dy, r / 2 + r / 10);
        }
    }
    bb_random_Seed = saved;
    EXPECT_EQ(sizes, (std::set<size_t>{GetParam().base - 1, GetParam().base}));
}

INSTANTIATE_TEST_SUITE_P(Brushes, TerrainRing,
                         testing::Values(RingCase{"Brush25", 25, 3}, RingCase{"Brush100", 100, 5},
                                         RingCase{"Brush200", 200, 10}),
                         [](const testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

// Returns copies of the coordinates rather than cells, so the set still describes the old border
// after a stroke has remade the cells.
std::set<std::pair<float, float>> borderSites(const c_RoomGenerator& model) {
    std::set<std::pair<float, float>> out;
    for (const auto& c : model.m_cells)
        if (c->m_border) out.insert({c->m_site.p_x(), c->m_site.p_y()});
    return out;
}

std::set<std::pair<float, float>> pointsOf(const c_RoomGenerator& model) {
    std::set<std::pair<float, float>> out;
    for (const auto& p : model.m_points) out.insert({p->m_x, p->m_y});
    return out;
}

TEST_F(MapEditTest, TheBrushStartsAtItsSmallestSize) {
    open();
    EXPECT_FLOAT_EQ(editor->m_terrainTool->m_brushSlider->p_GetValue(), 25.0f);
    // The vectors are compared exactly, so the fractional steps must be these very floats; a value
    // computed as 400 / 3 would differ.
    EXPECT_EQ(editor->m_terrainTool->m_brushSlider->m_values,
              (std::vector<float>{25, 50, 75, 100, 133.3333f, 166.6667f, 200}));
}

TEST_F(MapEditTest, AStrokeThatReusesEveryPointNeverGrowsTheCount) {
    open();
    c_RoomGenerator& model = *editor->m_roomModel;
    // The 40 points added below form 8 columns by 5 rows, x from 592 to 606 in steps of 2 and y
    // from 595 to 599, as i / 8 is an integer division.
    const c_Vector2 centre(600, 600);
    // A cluster close to the centre: every brush point finds one in reach.
    for (int i = 0; i < 40; ++i)
        model.m_points.push_back(c_DelaunayPoint::m_new(centre.p_x() - 8 + (i % 8) * 2.0f, centre.p_y() - 5 + i / 8));
    editor->p_RemakeVoronoi(true);
    for (int32_t seed : {3, 17, 99, 2024}) {
        bb_random_Seed = seed;
        // Taken anew for each seed, since the strokes pile up on one model and each is measured
        // against what the last one left.
        const size_t before = model.m_points.size();
        editor->m_terrainTool->m_brushRadius = 100;
        editor->m_terrainTool->p_PaintTerrainAt(centre, true);
        EXPECT_LE(model.m_points.size(), before) << "seed " << seed;
    }
}

TEST_F(MapEditTest, AStrokeFillsTheCellsOfItsBrushPointsAndLeavesTheBorderAlone) {
    open();
    c_RoomGenerator& model = *editor->m_roomModel;
    const auto border = borderSites(model);
    bb_random_Seed = 7;
    // Near a corner, with the biggest brush: part of it lies outside the room.
    editor->m_terrainTool->m_brushRadius = 200;
    editor->m_terrainTool->p_PaintTerrainAt(c_Vector2(90, 90), true);
    // Every border site is still there, unmoved.
    const auto points = pointsOf(model);
    // The lookup matches floats exactly, so a border point shifted by any amount counts as
    // missing.
    for (const auto& site : border) EXPECT_TRUE(points.count(site)) << site.first << ", " << site.second;
    for (const auto& p : model.m_points) {
        // Half the radius out from 90 reaches 90 - 100 = -10, so the ring can cross the room's
        // edge; no such point may end up in the model.
        EXPECT_GT(p->m_x, 0.0f);
        EXPECT_GT(p->m_y, 0.0f);
    }
    Ref<c_VoronoiPolygon> centre;
    for (const auto& c : model.m_cells)
        if (c->m_site.p_x() == 90 && c->m_site.p_y() == 90) centre = c;
    ASSERT_NE(centre, nullptr);
    EXPECT_TRUE(centre->m_fill);
    editor->m_terrainTool->p_PaintTerrainAt(c_Vector2(90, 90), false);
    // Searches by site again instead of reusing the earlier cell, which the second stroke may have
    // replaced.
    for (const auto& c : model.m_cells) {
        if (c->m_site.p_x() == 90 && c->m_site.p_y() == 90) {
            EXPECT_FALSE(c->m_fill);
        }
    }
}

TEST_F(MapEditTest, AClickWithTheTerrainToolIsOneStrokeAndOneUndoStep) {
    open();
    chooseTool('Q');
    const std::string before = roomJson();
    // Counted after the tool is chosen, so only the click can account for the extra step.
    const int32_t steps = editor->m_undo->p_Count();
    clickRoom(innerCell()->m_site);
    EXPECT_NE(roomJson(), before);
    EXPECT_EQ(editor->m_undo->p_Count(), steps + 1);
}

// ---------------------------------------------------------------- tiles

TEST_F(MapEditTest, TabThreeTimesReturnsToTheStartingModeAndTheDigitsChoose) {
    open();
    c_MapToolTile& tool = *editor->m_tileTool;
    // The Tab sequence below is counted from solid mode, so another starting mode ends the test
    // here.
    ASSERT_EQ(tool.p_Mode(), c_MapToolTile::m_MODE_SOLID);
    keys({kKeyTab});
    EXPECT_EQ(tool.p_Mode(), c_MapToolTile::m_MODE_BACKGROUND);
    keys({kKeyTab});
    EXPECT_EQ(tool.p_Mode(), c_MapToolTile::m_MODE_POINTS);
    keys({kKeyTab});
    EXPECT_EQ(tool.p_Mode(), c_MapToolTile::m_MODE_SOLID);
    // The digits go 3, 2, 1 so that every press has to change the mode; starting with 1 would pass
    // even if the key did nothing.
    keys({c_MapToolTile::m_KEY_3});
    EXPECT_EQ(tool.p_Mode(), c_MapToolTile::m_MODE_POINTS);
    keys({c_MapToolTile::m_KEY_2});
    EXPECT_EQ(tool.p_Mode(), c_MapToolTile::m_MODE_BACKGROUND);
    keys({c_MapToolTile::m_KEY_1});
    EXPECT_EQ(tool.p_Mode(), c_MapToolTile::m_MODE_SOLID);
}

struct PaintCase {
    const char* name;
    int32_t mode;
    int32_t button;
    bool fill0, back0;  // the cell before
    bool fill1, back1;  // after
    bool change;        // an undo step
};

void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

// MapEditTest already brings in testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second copy of that base.
class MapEditPaint : public MapEditTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(MapEditPaint, SetsOrClearsTheCellUnderTheMouse) {
    open();
    const PaintCase& c = GetParam();
    Ref<c_VoronoiPolygon> cell = innerCell();
    cell->m_fill = c.fill0;
    cell->m_back = c.back0;
    cell->m_fore = false;
    // Handles only the solid and background modes: any other mode in a case would press the
    // background key.
    keys({c.mode == c_MapToolTile::m_MODE_SOLID ? c_MapToolTile::m_KEY_1 : c_MapToolTile::m_KEY_2});
    const int32_t steps = editor->m_undo->p_Count();
    clickRoom(cell->m_site, c.button);
    // Reads the same cell object that was clicked, so painting has to change it in place.
    EXPECT_EQ(cell->m_fill, c.fill1);
    EXPECT_EQ(cell->m_back, c.back1);
    EXPECT_FALSE(cell->m_fore);
    // Painting a cell with what it already holds, as in SolidOnSolid, must add no undo step.
    EXPECT_EQ(editor->m_undo->p_Count(), steps + (c.change ? 1 : 0));
}

// A left click sets one of fill and backdrop, and BackdropOnSolid shows the backdrop replacing the
// fill. A right click clears either, whatever the mode: ClearBackdropOnly removes a backdrop in
// solid mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapEditPaint,
    testing::Values(
        PaintCase{"SolidOnWater", c_MapToolTile::m_MODE_SOLID, kHostKeyLmb, false, false, true, false, true},
        PaintCase{"SolidOnSolid", c_MapToolTile::m_MODE_SOLID, kHostKeyLmb, true, false, true, false, false},
        PaintCase{"BackdropOnWater", c_MapToolTile::m_MODE_BACKGROUND, kHostKeyLmb, false, false, false, true, true},
        PaintCase{"BackdropOnSolid", c_MapToolTile::m_MODE_BACKGROUND, kHostKeyLmb, true, false, false, true, true},
        PaintCase{"ClearSolid", c_MapToolTile::m_MODE_SOLID, kHostKeyRmb, true, false, false, false, true},
        PaintCase{"ClearBackdropOnly", c_MapToolTile::m_MODE_SOLID, kHostKeyRmb, false, true, false, false, true},
        PaintCase{"ClearWater", c_MapToolTile::m_MODE_BACKGROUND, kHostKeyRmb, false, false, false, false, false}),
    [](const testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

TEST_F(MapEditTest, BorderCellsCannotBePainted) {
    open();
    Ref<c_VoronoiPolygon> border;
    for (const auto& c : editor->m_roomModel->m_cells)
        if (c->m_border && c->m_site.p_x() > 300 && c->m_site.p_y() < 100) border = c;
    ASSERT_NE(border, nullptr);
    // A right click is the telling one: it would clear an ordinary cell, whereas painting solid
    // over a filled border would show nothing.
    clickRoom(border->m_site, kHostKeyRmb);
    EXPECT_TRUE(border->m_fill);
}

TEST_F(MapEditTest, PointsModeAddsAPointWhereNoneIsAndRemovesTheCellsOwnPoint) {
    open();
    c_RoomGenerator& model = *editor->m_roomModel;
    keys({c_MapToolTile::m_KEY_3});
    Ref<c_VoronoiPolygon> cell = innerCell();
    // The fractions leave room for a second click in the same pixel: from a site on whole pixels,
    // 11.4 + 0.3 = 11.7 and 2.3 + 0.2 = 2.5 still truncate to 11 and 2.
    const c_Vector2 at(cell->m_site.p_x() + 11.4f, cell->m_site.p_y() + 2.3f);
    const size_t before = model.m_points.size();
    clickRoom(at);
    ASSERT_EQ(model.m_points.size(), before + 1);
    // A click on the same whole pixel adds nothing.
    clickRoom(c_Vector2(at.p_x() + 0.3f, at.p_y() + 0.2f));
    EXPECT_EQ(model.m_points.size(), before + 1);
    // A right click on the old cell's site takes that cell's own point, not
    // the new one 11 pixels away.
    Ref<c_VoronoiPolygon> again;
    for (const auto& c : model.m_cells)
        if (c->m_site.p_x() == cell->m_site.p_x() && c->m_site.p_y() == cell->m_site.p_y()) again = c;
    ASSERT_NE(again, nullptr);
    clickRoom(c_Vector2(again->m_site.p_x() + 1, again->m_site.p_y()), kHostKeyRmb);
    ASSERT_EQ(model.m_points.size(), before);
    // The flags start at opposite values because one match is enough to prove the new point kept,
    // while a single match disproves that the old one is gone.
    bool newOneKept = false, oldOneGone = true;
    for (const auto& p : model.m_points) {
        newOneKept |= std::trunc(p->m_x) == std::trunc(at.p_x()) && std::trunc(p->m_y) == std::trunc(at.p_y());
        oldOneGone &= !(p->m_x == cell->m_site.p_x() && p->m_y == cell->m_site.p_y());
    }
    EXPECT_TRUE(newOneKept);
    EXPECT_TRUE(oldOneGone);
}

}  // namespace
