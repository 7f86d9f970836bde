// The terrain automaton, erosion, floor marks and floor islands.
#include <gtest/gtest.h>

#include <cmath>

#include "levels/roomvoronoi.h"
#include "room_util.h"

namespace {

// A model around one inner cell whose boundary is made of edges of chosen
// lengths towards chosen neighbours.
struct Star {
    // The model holds the cells and vertices, while centre is a plain pointer to the first cell.
    // It stays good as m_cells grows, since the vector moves its references and not the cells.
    Ref<c_RoomGenerator> model = c_RoomGenerator::m_new();
    c_VoronoiPolygon* centre = nullptr;

    Star() {
        model->p_SetSize3(c_Vector2(10, 10));
        model->m_cells.push_back(c_VoronoiPolygon::m_new(250, 250));
        centre = model->m_cells[0].get();
    }
    // A neighbour (a border cell, so the pass leaves it alone) sharing an
    // edge of the given length with the centre.
    c_VoronoiPolygon* add(float length, bool fill, bool back) {
        auto n = c_VoronoiPolygon::m_new(250 + static_cast<float>(model->m_cells.size()), 0);
        n->m_border = true;
        n->m_fill = fill;
        n->m_back = back;
        model->m_cells.push_back(n);
        // Both corners take their y from the vertex count before either is added, so the edge is
        // level and exactly length long. The first neighbour's edge runs from (0, 0) to (24, 0)
        // for a length of 24, the next one's lies at y 2.
        auto a = c_VoronoiVertex::m_new(0, static_cast<float>(model->m_vertices.size()));
        auto b = c_VoronoiVertex::m_new(length, static_cast<float>(model->m_vertices.size()));
        model->m_vertices.push_back(a);
        model->m_vertices.push_back(b);
        // A length of 0 adds no edge but still links the neighbour, which gives a centre with
        // neighbours and no perimeter.
        if (length > 0) model->m_edges.push_back(c_VoronoiEdge::m_SetBetween(a.get(), b.get(), centre, n.get()));
        centre->p_AddNeighbor(n.get());
        n->p_AddNeighbor(centre);
        return n.get();
    }
};

// The cases pin the thresholds. Up to 24 percent solid opens a cell, 75 or more fills it, and
// between them it keeps its state. Walled means solid plus backdrop: an open cell loses its
// backdrop below 20, gains one from 65, and otherwise keeps what it had. With 74 solid an open
// cell is just short of filling but past 65, so it turns into a backdrop.
struct AutomatonCase {
    const char* name;
    float solid, back, open;  // edge lengths towards solid, backdrop and open neighbours
    bool prevFill, prevBack;  // the centre's working values from the previous pass
    bool fill, backAfter;     // the centre after one pass
};

}  // namespace

class RoomAutomaton : public testing::TestWithParam<AutomatonCase> {};

TEST_P(RoomAutomaton, OnePassFollowsTheShares) {
    const AutomatonCase& c = GetParam();
    Star star;
    // A length of 0 in a case means no neighbour of that kind at all.
    if (c.solid > 0) star.add(c.solid, true, false);
    if (c.back > 0) star.add(c.back, false, true);
    if (c.open > 0) star.add(c.open, false, false);
    // The previous state goes into the working values, not into m_fill and m_back.
    // solid25_keepsOpen and solid25_keepsSolid differ in nothing else and must end differently, so
    // the pass has to start from these.
    star.centre->m_nextFill = c.prevFill;
    star.centre->m_nextBack = c.prevBack;
    // Set so that the check for false below shows the pass clearing it.
    star.centre->m_fore = true;
    // An unchanged seed proves that no random number was drawn, so these outcomes rest on the
    // lengths and the previous state alone.
    const int32_t seed = bb_random_Seed;
    c_RoomGeneratorVoronoi::m_RunAutomata(*star.model, 1);
    EXPECT_EQ(bb_random_Seed, seed) << "no draw below a walled share of 0.95";
    EXPECT_EQ(star.centre->m_fill, c.fill);
    EXPECT_EQ(star.centre->m_back, c.backAfter);
    EXPECT_FALSE(star.centre->m_fore);
}

// Perimeter 100 in every case, so the lengths are the percentages.
INSTANTIATE_TEST_SUITE_P(
    Shares, RoomAutomaton,
    testing::Values(AutomatonCase{"solid24_opens", 24, 0, 76, true, false, false, false},
                    AutomatonCase{"solid25_keepsOpen", 25, 0, 75, false, false, false, false},
                    AutomatonCase{"solid25_keepsSolid", 25, 0, 75, true, false, true, false},
                    AutomatonCase{"solid74_keepsOpenAsBackdrop", 74, 0, 26, false, false, false, true},
                    AutomatonCase{"solid75_fills", 75, 0, 25, false, false, true, false},
                    AutomatonCase{"walled19_dropsBackdrop", 10, 9, 81, false, true, false, false},
                    AutomatonCase{"walled20_keepsBackdrop", 10, 10, 80, false, true, false, true},
                    AutomatonCase{"walled64_keepsNoBackdrop", 10, 54, 36, false, false, false, false},
                    AutomatonCase{"walled65_growsBackdrop", 10, 55, 35, false, false, false, true},
                    AutomatonCase{"walled95_growsBackdrop", 10, 85, 5, false, false, false, true},
                    AutomatonCase{"solidCellHasNoBackdrop", 80, 15, 5, false, false, true, false}),
    [](const testing::TestParamInfo<AutomatonCase>& info) { return std::string(info.param.name); });

TEST(RoomAutomatonDraws, AboveNinetyFivePercentHalfTheBackdropsGo) {
    int gone = 0, kept = 0;
    for (int32_t i = 1; i <= 40; ++i) {
        // The product is taken unsigned, where wrapping is defined. The multiplier is odd, so the
        // 40 seeds all differ.
        const int32_t seed = static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u);
        Star star;
        star.add(10, true, false);
        // Solid 10 and backdrop 86 make 96 of a perimeter of 100, just past the 95 at which the
        // table above still sees no draw.
        star.add(86, false, true);
        star.add(4, false, false);
        star.centre->m_nextBack = true;
        RoomSeedGuard guard(seed);
        // Takes the number that the pass is going to draw, then puts the seed back so that the
        // pass draws the same one.
        const float draw = bb_random_Rnd();
        bb_random_Seed = seed;
        c_RoomGeneratorVoronoi::m_RunAutomata(*star.model, 1);
        EXPECT_NE(bb_random_Seed, seed);
        // A draw of 0.7 removes the backdrop; exactly 0.5 keeps it.
        EXPECT_EQ(star.centre->m_back, !(draw > 0.5f)) << seed;
        (star.centre->m_back ? kept : gone)++;
    }
    // Both outcomes have to turn up among the seeds, or the comparison in the loop would have
    // tried only one side.
    EXPECT_GT(gone, 0);
    EXPECT_GT(kept, 0);
}

TEST(RoomAutomatonDraws, AZeroPerimeterCountsNeighbours) {
    // Edges of length 0 (corners that coincide): 3 of 4 neighbours solid.
    Star star;
    star.add(0, true, false);
    star.add(0, true, false);
    star.add(0, true, false);
    star.add(0, false, false);
    // Confirms the precondition: lengths cannot give a share here, so neighbours are counted, and
    // 3 of 4 is 0.75, just enough to fill.
    ASSERT_EQ(star.centre->m_perimeter, 0.0f);
    c_RoomGeneratorVoronoi::m_RunAutomata(*star.model, 1);
    EXPECT_TRUE(star.centre->m_fill);
    // A cell with neither neighbours nor edges keeps its flags, only losing fore.
    Star lone;
    // With no perimeter and no neighbours there is nothing to take a share of, so the pass has no
    // ground for changing the cell.
    lone.centre->m_fill = true;
    lone.centre->m_fore = true;
    lone.centre->m_nextFill = true;
    c_RoomGeneratorVoronoi::m_RunAutomata(*lone.model, 1);
    EXPECT_TRUE(lone.centre->m_fill);
    EXPECT_FALSE(lone.centre->m_fore);
}

TEST(RoomAutomatonDraws, PassesAreSynchronous) {
    // b sits between a solid a (80) and an open c (20); c touches only b.
    // b fills in this pass, but c still sees the open b of the last pass.
    auto model = c_RoomGenerator::m_new();
    model->p_SetSize3(c_Vector2(10, 10));
    auto a = c_VoronoiPolygon::m_new(0, 0), b = c_VoronoiPolygon::m_new(100, 0), c = c_VoronoiPolygon::m_new(200, 0);
    // A border cell is left alone by the pass, so this one stays solid throughout.
    a->m_border = true;
    a->m_fill = true;
    // b stands before c, so a pass that changed cells in place while walking the list would let c
    // see b already solid.
    model->m_cells = {a, b, c};
    // Both ends get the same y, so the distance between them is exactly length. The neighbour link
    // is made in both directions.
    auto edge = [&](c_VoronoiPolygon* l, c_VoronoiPolygon* r, float length) {
        auto v1 = c_VoronoiVertex::m_new(0, static_cast<float>(model->m_vertices.size()));
        auto v2 = c_VoronoiVertex::m_new(length, static_cast<float>(model->m_vertices.size()));
        model->m_vertices.push_back(v1);
        model->m_vertices.push_back(v2);
        model->m_edges.push_back(c_VoronoiEdge::m_SetBetween(v1.get(), v2.get(), l, r));
        l->p_AddNeighbor(r);
        r->p_AddNeighbor(l);
    };
    // For b the solid share is 80 of 100, past the 75 needed. The whole perimeter of c is its 20
    // towards b, so its share jumps from 0 to 100 percent once b counts as solid.
    edge(a.get(), b.get(), 80);
    edge(b.get(), c.get(), 20);
    c_RoomGeneratorVoronoi::m_RunAutomata(*model, 1);
    EXPECT_TRUE(b->m_fill);
    EXPECT_FALSE(c->m_fill);
    c_RoomGeneratorVoronoi::m_RunAutomata(*model, 1);
    EXPECT_TRUE(c->m_fill) << "the next pass sees b solid";
}

TEST(RoomAutomatonDraws, BorderCellsKeepEnclosedAndTheirBackdrop) {
    // The two zeros skip the automaton and erosion, so the passes run below are the first on this
    // room.
    auto model = MakeRoom(31, 24, 24, 0, 0);
    for (const auto& c : model->m_cells)
        if (c->m_border) c->m_back = true;
    // With m_enclosed false the border has to end up unfilled, while the backdrop set by hand
    // outlasts three passes.
    model->m_enclosed = false;
    c_RoomGeneratorVoronoi::m_RunAutomata(*model, 3);
    for (const auto& c : model->m_cells) {
        if (!c->m_border) continue;
        EXPECT_FALSE(c->m_fill);
        EXPECT_TRUE(c->m_back);
    }
}

TEST(RoomErosion, OpensOnlyInnerCellsNextToOpenOnes) {
    auto model = MakeRoom(8, 24, 24, 0, 0);
    // Everything solid except one inner cell.
    c_VoronoiPolygon* seedCell = nullptr;
    for (const auto& c : model->m_cells) {
        c->m_fill = true;
        if (!c->m_border && !seedCell) seedCell = c.get();
    }
    ASSERT_NE(seedCell, nullptr);
    seedCell->m_fill = false;
    // Erosion draws random numbers, so the seed is fixed to make every run the same.
    RoomSeedGuard guard(99);
    c_RoomGeneratorVoronoi::m_Erode(*model, 1);
    for (const auto& c : model->m_cells) {
        if (c->m_border) {
            EXPECT_TRUE(c->m_fill);
        }
        if (c->m_fill) continue;
        // Neighbours are looked at after the pass, so a cell counts as beside an open one even if
        // that one opened in the same pass.
        bool besideOpen = false;
        for (const auto* n : c->m_neighbours) besideOpen = besideOpen || !n->m_fill;
        // The first open cell is excepted because it may still stand alone if nothing around it
        // opened.
        EXPECT_TRUE(besideOpen || c.get() == seedCell);
    }
    // Given passes enough, the opening spreads through every inner cell and
    // never into the border.
    c_RoomGeneratorVoronoi::m_Erode(*model, 400);
    // One equality covers both sides: inner cells must be open and border cells solid.
    for (const auto& c : model->m_cells) EXPECT_EQ(c->m_fill, c->m_border);
}

TEST(RoomErosion, ASolidRoomDoesNotErode) {
    auto model = MakeRoom(8, 24, 24, 0, 0);
    for (const auto& c : model->m_cells) c->m_fill = true;
    // With nothing open there is no cell to erode from, and the random sequence must stay where it
    // was for whatever draws next.
    const int32_t seed = bb_random_Seed;
    c_RoomGeneratorVoronoi::m_Erode(*model, 5);
    EXPECT_EQ(bb_random_Seed, seed) << "no draws without an open cell";
    for (const auto& c : model->m_cells) EXPECT_TRUE(c->m_fill);
}

TEST(RoomGenerationShares, NewRoomsHaveWaterAndWalls) {
    auto model = MakeRoom(1234, 24, 24);
    int solid = 0, open = 0, back = 0;
    for (const auto& c : model->m_cells) {
        if (c->m_border) continue;
        (c->m_fill ? solid : open)++;
        // A backdrop is not solid, so it is also counted in open. solid and back do not overlap,
        // which makes their sum below the number of walled cells.
        if (c->m_back) {
            ++back;
            EXPECT_FALSE(c->m_fill) << "a solid cell is never a backdrop";
        }
        EXPECT_FALSE(c->m_fore);
    }
    EXPECT_GT(open, 0);
    EXPECT_GT(solid + back, 0);
}

// ---------------------------------------------------------------- orientation

struct MarkCase {
    const char* name;
    bool fill;
    // 0 leaves the list on that side empty, as at the edge of a room, which is not the same as an
    // open neighbour.
    int above;  // 0 none, 1 open, 2 solid, 3 backdrop
    int below;
    // A solid cell is a floor if what lies above it is not solid, and a ceiling if what lies below
    // is open. For a cell that is not solid it turns round: solid below makes a floor, solid above
    // a ceiling, both together a gap. A backdrop below does not carry a floor, as waterOnBackdrop
    // shows, and an empty side marks nothing.
    bool floor, ceiling, gap;
};

class RoomMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(RoomMarks, FloorCeilingAndGap) {
    const MarkCase& m = GetParam();
    auto cell = c_VoronoiPolygon::m_new(100, 100);
    auto up = c_VoronoiPolygon::m_new(100, 0), down = c_VoronoiPolygon::m_new(100, 200);
    auto set = [](c_VoronoiPolygon& c, int kind) {
        c.m_fill = kind == 2;
        c.m_back = kind == 3;
    };
    cell->m_fill = m.fill;
    if (m.above) {
        set(*up, m.above);
        cell->m_above.push_back(up.get());
    }
    if (m.below) {
        set(*down, m.below);
        cell->m_below.push_back(down.get());
    }
    // All three start true, so the expected false values prove that the method clears old marks
    // and does not only set new ones.
    cell->m_floor = cell->m_ceiling = cell->m_gap = true;
    cell->p_OrientateEdges();
    EXPECT_EQ(cell->m_floor, m.floor);
    EXPECT_EQ(cell->m_ceiling, m.ceiling);
    EXPECT_EQ(cell->m_gap, m.gap);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomMarks,
                         testing::Values(MarkCase{"solidUnderWater", true, 1, 2, true, false, false},
                                         MarkCase{"solidOverWater", true, 2, 1, false, true, false},
                                         MarkCase{"solidUnderBackdrop", true, 3, 0, true, false, false},
                                         MarkCase{"buriedSolid", true, 2, 2, false, false, false},
                                         MarkCase{"waterOnGround", false, 1, 2, true, false, false},
                                         MarkCase{"waterUnderRock", false, 2, 1, false, true, false},
                                         MarkCase{"waterBetween", false, 2, 2, true, true, true},
                                         MarkCase{"backdropOnGround", false, 0, 2, true, false, false},
                                         MarkCase{"waterOnBackdrop", false, 1, 3, false, false, false},
                                         MarkCase{"alone", false, 0, 0, false, false, false}),
                         [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

namespace {

// Three rows of four cells on a grid, 4-connected:
//   top    . . . .        . open
//   middle # . . .        # solid
//   bottom # # # #
Ref<c_RoomGenerator> gridRoom() {
    auto model = c_RoomGenerator::m_new();
    model->p_SetSize3(c_Vector2(8, 6));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            auto c = c_VoronoiPolygon::m_new(static_cast<float>(x * 100 + 50), static_cast<float>(y * 100 + 50));
            // Solid are the whole bottom row and the first cell of the middle one.
            c->m_fill = y == 2 || (y == 1 && x == 0);
            model->m_cells.push_back(c);
        }
    // Cells lie row by row, so column x of row y has index y * 4 + x: the middle row is 4 to 7,
    // the bottom row 8 to 11.
    auto at = [&](int x, int y) { return model->m_cells[static_cast<size_t>(y * 4 + x)].get(); };
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Each cell adds only its own side of a link; the other side follows when the loop
            // reaches that neighbour. The checks on x and y keep the lookup inside the grid.
            if (x > 0) at(x, y)->p_AddNeighbor(at(x - 1, y));
            if (x < 3) at(x, y)->p_AddNeighbor(at(x + 1, y));
            if (y > 0) at(x, y)->p_AddNeighbor(at(x, y - 1));
            if (y < 2) at(x, y)->p_AddNeighbor(at(x, y + 1));
        }
    // Runs after all links are made, since a cell can only sort neighbours it already has.
    for (const auto& c : model->m_cells) c->p_OrientateNeighbors();
    return model;
}

// Turns islands into cell indices, keeping the order of islands and of cells within them. Results
// can then be compared with written-out lists and across two orientations, where pointers would
// not serve.
std::vector<std::vector<size_t>> islandCells(const c_RoomGenerator& model) {
    std::vector<std::vector<size_t>> out;
    for (const auto& island : model.m_floorIslands) {
        std::vector<size_t> cells;
        for (const auto* c : island->m_cells)
            for (size_t i = 0; i < model.m_cells.size(); ++i)
                if (model.m_cells[i].get() == c) cells.push_back(i);
        out.push_back(cells);
    }
    return out;
}

}  // namespace

TEST(RoomFloorIslands, RunsOfEqualFloorsJoinAndSingleFloorsDoNot) {
    auto model = gridRoom();
    c_RoomGeneratorVoronoi::m_OritentateMap(*model);
    // Water resting on ground (middle 1..3), then ground tops (bottom 1..3);
    // the lone floors (top 0 on the solid middle 0, middle 0 itself) make none.
    EXPECT_EQ(islandCells(*model), (std::vector<std::vector<size_t>>{{5, 6, 7}, {9, 10, 11}}));
    EXPECT_TRUE(model->m_cells[0]->m_floor);
    EXPECT_EQ(model->m_cells[0]->m_island, nullptr);
    // Cell 4 is solid with water above, so it is a floor. Its neighbour 5 is one too, but open,
    // and floors join only when both are solid or both are not.
    EXPECT_TRUE(model->m_cells[4]->m_floor);
    EXPECT_EQ(model->m_cells[4]->m_island, nullptr);
    EXPECT_FALSE(model->m_floorIslands[0]->m_fill);
    EXPECT_TRUE(model->m_floorIslands[1]->m_fill);
    for (const auto& island : model->m_floorIslands)
        for (const auto* c : island->m_cells) EXPECT_EQ(c->m_island, island.get());
    // Orienting again gives the same islands.
    const auto first = islandCells(*model);
    c_RoomGeneratorVoronoi::m_OritentateMap(*model);
    EXPECT_EQ(islandCells(*model), first);
}

TEST(RoomFloorIslands, AChainStartedInTheMiddleTakesRightThenLeft) {
    auto model = gridRoom();
    // m_Create relies on the floor marks, so these have to be set on all cells first.
    for (const auto& c : model->m_cells) c->p_OrientateEdges();
    auto island = c_FloorIsland::m_Create(model->m_cells[10].get());
    ASSERT_NE(island, nullptr);
    // From cell 10 the chain goes right to 11 and then back to the left end, 9. The map run gives
    // 9, 10, 11 for the same ground.
    std::vector<c_VoronoiPolygon*> expected{model->m_cells[10].get(), model->m_cells[11].get(),
                                            model->m_cells[9].get()};
    EXPECT_EQ(island->m_cells, expected);
    EXPECT_EQ(c_FloorIsland::m_Create(model->m_cells[9].get()), nullptr) << "already in an island";
    island->p_Destroy();
    // p_Destroy has to clear the cells' pointers to the island, or they would still count as
    // taken.
    EXPECT_EQ(model->m_cells[9]->m_island, nullptr);
    // Cell 1 is open water with open water below it.
    EXPECT_EQ(c_FloorIsland::m_Create(model->m_cells[1].get()), nullptr) << "not a floor";
}

TEST(RoomFloorIslands, GeneratedRoomsAreMarkedConsistently) {
    auto model = MakeRoom(1234, 48, 48);
    size_t inIslands = 0;
    for (const auto& island : model->m_floorIslands) {
        // A floor with no equal floor beside it makes no island, so one cell alone would be an
        // error.
        EXPECT_GT(island->m_cells.size(), 1u);
        inIslands += island->m_cells.size();
        for (const auto* c : island->m_cells) {
            EXPECT_TRUE(c->m_floor);
            EXPECT_EQ(c->m_fill, island->m_fill);
        }
    }
    // Guards against a room without islands, for which the loop above would check nothing.
    EXPECT_GT(inIslands, 0u);
    for (const auto& c : model->m_cells) {
        // Checked one way only: a gap must be an open cell that is both floor and ceiling.
        if (c->m_gap) {
            EXPECT_TRUE(c->m_floor && c->m_ceiling && !c->m_fill);
        }
    }
}
