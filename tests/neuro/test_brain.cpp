// The brain, its ganglia and the hex grid: coordinates, pixels, neighbours,
// corners, keys, the open-tile search, the greedy path, ganglion upkeep and
// the bounded id allocation.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/cellnames.h"
#include "neuro_helpers.h"

using neuro_test::LogCapture;

namespace {

// Builds a test name from a tile's coordinates. GoogleTest allows only letters, digits and
// underscores there, so a minus sign becomes an m: (1, -1, 0) gives "1_m1_0".
std::string Coord(int32_t x, int32_t y, int32_t z) {
    auto part = [](int32_t v) { return v < 0 ? "m" + std::to_string(-v) : std::to_string(v); };
    return part(x) + "_" + part(y) + "_" + part(z);
}

// A soma of its own cell on the tile, id given.
Ref<c_Biobit> Soma(const Ref<c_Brain>& brain, int32_t id, const Ref<c_HexTile>& tile) {
    // The id is the first unused one, and asking for an unknown id makes the cell, so two somas
    // made here belong to different cells.
    Ref<c_Cell> cell = brain->p_GetCellByID(brain->p_GetNewCellID());
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->m_id = id;
    b->p_SetType(c_BiobitType::m_SOMA);
    b->m_cell = cell;
    cell->p_AddBiobit(b.get());
    // Without a tile the soma still joins its cell and the brain but stands nowhere on the grid.
    if (tile) b->p_PlaceAtTile(tile, true);
    brain->p_AddBiobit(b);
    return b;
}

// A tile in cube coordinates, whose sum is always 0, and the pixel of its centre, measured from
// the centre of tile (0, 0, 0) with y growing downward.
struct PixelCase {
    int32_t x, y, z;
    float px, py;
};

class BrainPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(BrainPixels, TileToPixelAndBack) {
    const PixelCase& c = GetParam();
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    // Needs no ganglion: the pixel follows from the coordinates alone.
    Ref<c_Vector2> p = c_Ganglion::m_TilePixelPosition(c_Vector3(c.x, c.y, c.z));
    EXPECT_NEAR(p->p_x(), c.px, 1e-4);
    EXPECT_NEAR(p->p_y(), c.py, 1e-4);
    // The tile's centre, and points well inside the hex, find the tile again.
    for (float dx : {-6.0f, 0.0f, 6.0f})
        for (float dy : {-6.0f, 0.0f, 6.0f}) {
            // Neighbouring centres lie about 32.9 px apart, so the edge of a hex is at least 16.45
            // px from its centre. The farthest offset tried, 6 px both ways, is about 8.5 px out
            // and must still hit the same tile.
            Ref<c_HexTile> t = g->p_GetTileAtPixel(c.px + dx, c.py + dy);
            ASSERT_TRUE(t) << dx << "," << dy;
            EXPECT_EQ(t->p_x(), c.x);
            EXPECT_EQ(t->p_y(), c.y);
            EXPECT_EQ(t->p_z(), c.z);
        }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrainPixels,
    testing::Values(PixelCase{0, 0, 0, 0.0f, 0.0f}, PixelCase{0, 1, -1, 0.0f, -32.908966f},
                    PixelCase{1, 0, -1, 28.5f, -16.454483f}, PixelCase{1, -1, 0, 28.5f, 16.454483f},
                    PixelCase{0, -1, 1, 0.0f, 32.908966f}, PixelCase{-1, 0, 1, -28.5f, 16.454483f},
                    PixelCase{-1, 1, 0, -28.5f, -16.454483f}, PixelCase{3, -5, 2, 85.5f, 115.18138f},
                    PixelCase{6, -6, 0, 171.0f, 98.7269f}, PixelCase{0, 7, -7, 0.0f, -230.36276f},
                    PixelCase{-7, 0, 7, -199.5f, 115.18138f}),
    [](const testing::TestParamInfo<PixelCase>& info) { return Coord(info.param.x, info.param.y, info.param.z); });

TEST(Brain, EveryTileOfAGanglionRoundTripsThroughItsPixel) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    // A hexagon of radius 6 has 1 + 3 * 6 * 7 = 127 tiles, and six corner slots at distance 7 make
    // 133. The map having the same size shows that no two tiles share a key.
    ASSERT_EQ(g->m_tiles.size(), 133u);
    ASSERT_EQ(g->m_tileMap.size(), 133u);
    for (const Ref<c_HexTile>& t : g->m_tiles) {
        Ref<c_Vector2> p = g->p_GetTilePixelPosition(*t);
        // Compares the Refs, so the lookup must return the very tile object and not one with equal
        // coordinates.
        EXPECT_EQ(g->p_GetTileAtPixel(p->p_x(), p->p_y()), t) << t->m_position->p_ToString2(true);
    }
    // Far outside the grid there is no tile.
    EXPECT_EQ(g->p_GetTileAtPixel(400.0f, 0.0f), nullptr);
}

// The position in the list equals the direction index here because the centre tile has all six
// neighbours. Near the rim missing tiles are left out, so there the index can't be read as a
// direction.
TEST(Brain, NeighboursComeInTheOrderNorthToNorthWest) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    t_HexTileList n = g->p_TileNeighbors(*g->p_TileAtCoord2(0, 0, 0));
    // Opposite directions lie three places apart: entry 0 is north, entry 3 is south.
    const int32_t expected[6][3] = {{0, 1, -1}, {1, 0, -1}, {1, -1, 0}, {0, -1, 1}, {-1, 0, 1}, {-1, 1, 0}};
    ASSERT_EQ(n.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(n[static_cast<size_t>(i)]->p_x(), expected[i][0]) << i;
        EXPECT_EQ(n[static_cast<size_t>(i)]->p_y(), expected[i][1]) << i;
        EXPECT_EQ(n[static_cast<size_t>(i)]->p_z(), expected[i][2]) << i;
        EXPECT_TRUE(c_HexTile::m_DIRECTIONS[i].p_Equals11(expected[i][0], expected[i][1], expected[i][2]));
    }
    // North is straight up on the screen, south straight down.
    Ref<c_Vector2> north = g->p_GetTilePixelPosition(*n[0]);
    EXPECT_FLOAT_EQ(north->p_x(), 0.0f);
    EXPECT_LT(north->p_y(), 0.0f);
    Ref<c_Vector2> south = g->p_GetTilePixelPosition(*n[3]);
    EXPECT_FLOAT_EQ(south->p_x(), 0.0f);
    EXPECT_GT(south->p_y(), 0.0f);
}

// A direction number, possibly outside 0 to 5, and the entry of m_DIRECTIONS it must turn into.
struct DirectionCase {
    const char* name;
    int32_t d;
    int32_t expected;  // direction index
};

class BrainDirections : public testing::TestWithParam<DirectionCase> {};

// Numbers from 6 up wrap by their remainder, so 7 gives 1 and 11 gives 5. Below zero the cases pin
// something else than a plain wrap: a multiple of 6 gives 0 and the others give 5, so -6 gives 0
// while -5 and -7 both give 5.
TEST_P(BrainDirections, WrapAround) {
    const DirectionCase& c = GetParam();
    Ref<c_Vector3> v = c_HexTile::m_ConvertDirectionToVector(c.d);
    EXPECT_TRUE(v->p_Equals10(c_HexTile::m_DIRECTIONS[c.expected])) << v->p_ToString2(true);
    // A new copy each time: changing it leaves the table alone.
    v->p_Add13(5.0f);
    EXPECT_TRUE(c_HexTile::m_ConvertDirectionToVector(c.d)->p_Equals10(c_HexTile::m_DIRECTIONS[c.expected]));
}

// INT32_MIN is among the cases because its negative doesn't fit in an int32_t, so code that first
// drops the sign would overflow on it.
INSTANTIATE_TEST_SUITE_P(Cases, BrainDirections,
                         testing::Values(DirectionCase{"Zero", 0, 0}, DirectionCase{"Four", 4, 4},
                                         DirectionCase{"Five", 5, 5}, DirectionCase{"Six", 6, 0},
                                         DirectionCase{"Seven", 7, 1}, DirectionCase{"Eleven", 11, 5},
                                         DirectionCase{"MinusOne", -1, 5}, DirectionCase{"MinusFive", -5, 5},
                                         DirectionCase{"MinusSix", -6, 0}, DirectionCase{"MinusSeven", -7, 5},
                                         DirectionCase{"Lowest", INT32_MIN, 5}),
                         [](const testing::TestParamInfo<DirectionCase>& info) {
                             return std::string(info.param.name);
                         });

// The corner slots are single tiles that stick out one step beyond the radius 6 hexagon, one in
// each direction.
TEST(Brain, SixCornerSlotsEachWithOneNeighbour) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    ASSERT_EQ(g->m_cornerSlots.size(), 6u);
    for (int d = 0; d < 6; ++d) {
        const c_Vector3& dir = c_HexTile::m_DIRECTIONS[d];
        const Ref<c_HexTile>& corner = g->m_cornerSlots[static_cast<size_t>(d)];
        // For direction 0, which is (0, 1, -1), the slot is at (0, 7, -7).
        EXPECT_TRUE(corner->m_position->p_Equals10(*c_Vector3::m_Multiply(dir, 7.0f))) << d;
        // The slots come after the 127 tiles of the hexagon, in direction order. Building the
        // tiles in another order would break this index.
        EXPECT_EQ(g->m_tiles[static_cast<size_t>(127 + d)], corner);
        EXPECT_TRUE(c_HexTile::m_CoordIsCorner(corner->p_x(), corner->p_y(), corner->p_z(), 7));
        t_HexTileList n = g->p_TileNeighbors(*corner);
        // Of the six tiles around (0, 7, -7) only (0, 6, -6) exists. The others are at distance 7
        // or 8 and are no corners.
        ASSERT_EQ(n.size(), 1u) << d;
        EXPECT_TRUE(n[0]->m_position->p_Equals10(*c_Vector3::m_Multiply(dir, 6.0f)));
    }
}

// Coordinates as floats and whether a tile lies there. The last three fields are read only when
// valid is true.
struct ValidCase {
    const char* name;
    float x, y, z;
    bool valid;
    int32_t tx, ty, tz;  // the tile found when valid
};

class BrainTileValid : public testing::TestWithParam<ValidCase> {};

TEST_P(BrainTileValid, CoordinatesTruncateTowardZero) {
    const ValidCase& c = GetParam();
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_HexTile> t = brain->m_currentGanglion->p_TileAtCoord(c_Vector3(c.x, c.y, c.z));
    // Asserted first, so a tile where none is expected, or the reverse, ends the test before the
    // pointer is used.
    ASSERT_EQ(t != nullptr, c.valid);
    if (!t) return;
    EXPECT_EQ(t->p_x(), c.tx);
    EXPECT_EQ(t->p_y(), c.ty);
    EXPECT_EQ(t->p_z(), c.tz);
}

// Being in range isn't enough: (7, -6, -1) sums to 0 but is neither inside radius 6 nor a corner,
// and (1, 1, 1) is near the centre but breaks the sum. NaN and 3e9, which is above the int32_t
// maximum, must give no tile, since converting either to an integer is undefined in C++.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrainTileValid,
    testing::Values(ValidCase{"Centre", 0, 0, 0, true, 0, 0, 0}, ValidCase{"Fractions", 0.7f, -0.7f, 0, true, 0, 0, 0},
                    ValidCase{"Rim", 6, -6, 0, true, 6, -6, 0}, ValidCase{"NotACorner", 7, -6, -1, false, 0, 0, 0},
                    ValidCase{"Corner", 7, -7, 0, true, 7, -7, 0}, ValidCase{"CornerSW", -7, 0, 7, true, -7, 0, 7},
                    ValidCase{"BeyondCorner", 8, -8, 0, false, 0, 0, 0},
                    ValidCase{"SumNotZero", 1, 1, 1, false, 0, 0, 0},
                    ValidCase{"NaN", std::nanf(""), 0, 0, false, 0, 0, 0},
                    ValidCase{"Huge", 3e9f, -3e9f, 0, false, 0, 0, 0}),
    [](const testing::TestParamInfo<ValidCase>& info) { return std::string(info.param.name); });

// A tile and the integer under which the ganglion's map holds it.
struct KeyCase {
    int32_t x, y, z, key;
};

class BrainTileKeys : public testing::TestWithParam<KeyCase> {};

// For (1, 2, -3) the key is 1 + 2000 - 3000000 = -2997999. Coordinates stay within -7 to 7, far
// less than the factor of 1000 between the parts, so two tiles can't get the same key.
TEST_P(BrainTileKeys, KeyIsXPlusThousandYPlusMillionZ) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(c_HexTile::m_TileKey(c.x, c.y, c.z), c.key);
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_HexTile> t = brain->m_currentGanglion->p_TileAtCoord2(c.x, c.y, c.z);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->p_Key(), c.key);
    EXPECT_EQ(brain->m_currentGanglion->m_tileMap.at(c.key), t);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrainTileKeys,
                         testing::Values(KeyCase{0, 0, 0, 0}, KeyCase{1, 2, -3, -2997999}, KeyCase{-6, 6, 0, 5994},
                                         KeyCase{0, -7, 7, 6993000}, KeyCase{6, 0, -6, -5999994},
                                         KeyCase{-1, 0, 1, 999999}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return Coord(info.param.x, info.param.y, info.param.z);
                         });

TEST(Brain, CubeRoundingAndDistance) {
    Ref<c_Vector3> r = c_Ganglion::m_cube_round(c_Vector3(0.4f, -0.2f, -0.2f));
    EXPECT_TRUE(r->p_Equals11(0, 0, 0));
    // Each part rounds to its nearest whole number, 2, -1 and -1, which already sum to 0.
    r = c_Ganglion::m_cube_round(c_Vector3(1.6f, -0.7f, -0.9f));
    EXPECT_TRUE(r->p_Equals11(2, -1, -1)) << r->p_ToString2(true);
    EXPECT_EQ(c_Ganglion::m_TileDistance(c_Vector3(0, 0, 0), c_Vector3(6, -6, 0)), 6);
    // The differences are 6, 2 and 4. The distance in steps is the largest of them, which is also
    // half their sum.
    EXPECT_EQ(c_Ganglion::m_TileDistance(c_Vector3(-3, 1, 2), c_Vector3(3, -1, -2)), 6);
    EXPECT_EQ(c_Ganglion::m_TileDistance(c_Vector3(0, 0, 0), c_Vector3(0, 0, 0)), 0);
}

// The start tile is free as well, yet its north neighbour (0, -4, 4) is returned: the search looks
// at the neighbours before the tile it starts from.
TEST(Brain, FindOpenTileTakesTheFirstFreeNeighbourOfTheStart) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    // Angle 0 points straight down: 171 px below the centre is (0, -5, 5).
    Ref<c_HexTile> start = g->p_FindHexAtAngle(6.0f, 0.0f);
    ASSERT_TRUE(start);
    EXPECT_TRUE(start->m_position->p_Equals11(0, -5, 5));
    // The probe is never placed. The search needs a biobit to ask which tiles it would fit on.
    Ref<c_Biobit> probe = c_Biobit::m_new();
    Ref<c_HexTile> t = g->p_FindOpenTile(0.0f, probe.get());
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->m_position->p_Equals11(0, -4, 4)) << t->m_position->p_ToString2(true);
}

TEST(Brain, FindOpenTileTestsTilesBeyondTheNorthNeighbourBeforeTheStart) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    Ref<c_HexTile> start = g->p_FindHexAtAngle(6.0f, 0.0f);
    int32_t id = 10000;
    // Takes all six tiles around (0, -5, 5) and leaves the start itself empty.
    for (const Ref<c_HexTile>& n : g->p_TileNeighbors(*start)) Soma(brain, id++, n);
    Ref<c_Biobit> probe = c_Biobit::m_new();
    Ref<c_HexTile> t = g->p_FindOpenTile(0.0f, probe.get());
    ASSERT_TRUE(t);
    // North of the occupied (0, -4, 4), so the search went on outward through a taken tile.
    EXPECT_TRUE(t->m_position->p_Equals11(0, -3, 3)) << t->m_position->p_ToString2(true);
    // Shows that the start was still open and was passed over, not blocked.
    EXPECT_TRUE(g->p_IsTileClear(start.get()));
}

// With a soma on all 133 tiles the search has to run out and return null, so callers must be ready
// for no tile.
TEST(Brain, FindOpenTileOnAFullGanglionGivesNone) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    int32_t id = 10000;
    for (const Ref<c_HexTile>& t : g->m_tiles) Soma(brain, id++, t);
    Ref<c_Biobit> probe = c_Biobit::m_new();
    EXPECT_EQ(g->p_FindOpenTile(120.0f, probe.get()), nullptr);
}

// A soma needs a tile without other biobits, while an axon bit may join another axon bit. A tile
// with a soma on it takes neither.
TEST(Brain, ASomaStandsAloneWhileNeuriteBitsShare) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    Ref<c_HexTile> somaTile = g->p_TileAtCoord2(0, 0, 0);
    Ref<c_HexTile> axonTile = g->p_TileAtCoord2(1, 0, -1);
    Soma(brain, 10000, somaTile);
    Ref<c_Biobit> axon = c_Biobit::m_new();
    axon->p_SetType(c_BiobitType::m_AXON);
    axon->p_PlaceAtTile(axonTile, false);
    brain->p_AddBiobit(axon);
    // Keeps the type a new biobit starts with, and that is refused on the axon's tile where axon2
    // is accepted.
    Ref<c_Biobit> soma2 = c_Biobit::m_new();
    Ref<c_Biobit> axon2 = c_Biobit::m_new();
    axon2->p_SetType(c_BiobitType::m_AXON);
    EXPECT_FALSE(g->p_DoesBiobitFit(axonTile.get(), soma2.get()));
    EXPECT_TRUE(g->p_DoesBiobitFit(axonTile.get(), axon2.get()));
    {
        LogCapture log;
        EXPECT_FALSE(g->p_DoesBiobitFit(somaTile.get(), axon2.get()));
        EXPECT_EQ(log.Count(">>>>>>>> occupied...by a soma!"), 1);
    }
    // A missing tile or biobit counts as not fitting, so results of a failed tile lookup can be
    // passed in directly.
    EXPECT_FALSE(g->p_DoesBiobitFit(nullptr, axon2.get()));
    EXPECT_FALSE(g->p_DoesBiobitFit(axonTile.get(), nullptr));
}

// The path is listed backwards: the goal comes first and the start is left out. Code that grows an
// axon from the start has to walk the list from its end.
TEST(Brain, GreedyPathRunsFromTheGoalBackToTheStartsNeighbour) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    Ref<c_HexTile> s = g->p_TileAtCoord2(-3, 0, 3);
    Ref<c_HexTile> goal = g->p_TileAtCoord2(3, 0, -3);
    Ref<c_Biobit> soma = Soma(brain, 10000, s);
    t_HexTileList path = g->p_Pathfind_Greedy(s, goal, soma->m_cell->m_id);
    // The tiles are 6 steps apart, so a shortest path without the start has 6 entries, goal
    // included.
    ASSERT_EQ(path.size(), 6u);
    EXPECT_EQ(path.front(), goal);
    EXPECT_EQ(c_Ganglion::m_TileDistance(*path.back()->m_position, *s->m_position), 1);
    for (size_t i = 1; i < path.size(); ++i)
        EXPECT_EQ(c_Ganglion::m_TileDistance(*path[i]->m_position, *path[i - 1]->m_position), 1) << i;
    for (const Ref<c_HexTile>& t : path) EXPECT_NE(t, s);
}

// The direct way runs along x = 0 through (0, 0, 0), where the soma of another cell stands, so the
// path has to step aside. Its length isn't checked, only that it exists, avoids the soma and
// reaches the goal.
TEST(Brain, GreedyPathGoesAroundASomaAndRefusesStrangers) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const Ref<c_Ganglion>& g = brain->m_currentGanglion;
    Ref<c_HexTile> s = g->p_TileAtCoord2(0, -2, 2);
    Ref<c_HexTile> goal = g->p_TileAtCoord2(0, 2, -2);
    Ref<c_HexTile> middle = g->p_TileAtCoord2(0, 0, 0);
    Ref<c_Biobit> soma = Soma(brain, 10000, s);
    Soma(brain, 10001, middle);
    t_HexTileList path = g->p_Pathfind_Greedy(s, goal, soma->m_cell->m_id);
    ASSERT_FALSE(path.empty());
    for (const Ref<c_HexTile>& t : path) EXPECT_NE(t, middle);
    EXPECT_EQ(path.front(), goal);
    // Same tile, a tile of another ganglion, or none: no path.
    EXPECT_TRUE(g->p_Pathfind_Greedy(s, s, 1).empty());
    // The other ganglion's tile has the same coordinates as the goal, so the refusal must come
    // from the ganglion it belongs to and not from its position.
    Ref<c_Ganglion> other = brain->p_AddNewGanglion();
    EXPECT_TRUE(g->p_Pathfind_Greedy(s, other->p_TileAtCoord2(0, 2, -2), 1).empty());
    EXPECT_TRUE(g->p_Pathfind_Greedy(nullptr, goal, 1).empty());
}

// With 1, 2 and 4 in use the next id is 3, not 5. An id is therefore reused once no cell holds it.
TEST(Brain, CellIdsFillTheFirstGap) {
    Ref<c_Brain> brain = c_Brain::m_new();
    for (int32_t id : {1, 2, 4}) brain->p_GetCellByID(id);
    EXPECT_EQ(brain->p_GetNewCellID(), 3);
    // A known positive id returns the existing cell, here the second one made, instead of adding
    // another.
    EXPECT_EQ(brain->p_GetCellByID(2), brain->m_cells[1]);
    // Id 0 and negative ids always make a new cell.
    const size_t before = brain->m_cells.size();
    Ref<c_Cell> a = brain->p_GetCellByID(0);
    Ref<c_Cell> b = brain->p_GetCellByID(0);
    Ref<c_Cell> c = brain->p_GetCellByID(-7);
    EXPECT_NE(a, b);
    EXPECT_EQ(brain->m_cells.size(), before + 3);
    // The cell keeps the negative id it was asked for; it isn't replaced by a fresh one.
    EXPECT_EQ(c->m_id, -7);
}

// Follows one brain from one ganglion to three and back to one. The steps build on each other, so
// their order matters.
TEST(Brain, DestroyingGanglia) {
    Ref<c_Brain> brain = c_Brain::m_new();
    {
        LogCapture log;
        EXPECT_FALSE(brain->p_DestroyGanglion(brain->m_currentGanglion, false));
        EXPECT_EQ(log.Count("Cannot destroy final ganglion in brain."), 1);
    }
    Ref<c_Ganglion> first = brain->m_ganglia[0];
    Ref<c_Ganglion> second = brain->p_AddNewGanglion();
    Ref<c_Ganglion> third = brain->p_AddNewGanglion();
    // Adding ganglia leaves the current one as it was.
    EXPECT_EQ(brain->m_currentGanglion, first);
    Ref<c_Biobit> relay = Soma(brain, 10000, second->p_TileAtCoord2(0, 0, 0));
    // Marks the biobit as one that must not be deleted, which blocks an unforced destruction of
    // its ganglion.
    relay->m_canDelete = false;
    {
        LogCapture log;
        EXPECT_FALSE(brain->p_DestroyGanglion(second, false));
        EXPECT_EQ(log.Count("Aborted destruction of ganglia due to presence of motor/sensory neurons."), 1);
    }
    // The refused call removed nothing but did make second the current ganglion, so a failed
    // destruction is not without effect.
    EXPECT_EQ(brain->m_currentGanglion, second);
    EXPECT_EQ(brain->m_ganglia.size(), 3u);
    // Puts first back as current, so that destroying it shows which ganglion takes over.
    brain->p_SetCurrentGanglion(first);
    Ref<c_Biobit> onFirst = Soma(brain, 10001, first->p_TileAtCoord2(1, 0, -1));
    EXPECT_TRUE(brain->p_DestroyGanglion(first, false));
    EXPECT_TRUE(onFirst->m_dead);
    EXPECT_EQ(brain->m_currentGanglion, second);
    ASSERT_EQ(brain->m_ganglia.size(), 2u);
    // The indices close up after a removal: second moves from 1 to 0 and third from 2 to 1. An
    // index kept from before would point at another ganglion.
    EXPECT_EQ(second->m_index, 0);
    EXPECT_EQ(third->m_index, 1);
    // The second argument forces the destruction, and the protected relay dies with its ganglion.
    EXPECT_TRUE(brain->p_DestroyGanglion(second, true));
    EXPECT_TRUE(relay->m_dead);
    EXPECT_EQ(brain->p_GetGanglion(0), third);
    // Opened only now, so the count of two covers just the two lookups below, one past the end and
    // one negative.
    LogCapture log;
    EXPECT_EQ(brain->p_GetGanglion(1), nullptr);
    EXPECT_EQ(brain->p_GetGanglion(-1), nullptr);
    EXPECT_EQ(log.Count("ERROR: no ganglion with index"), 2);
}

// The colour is made on the first request and then kept. Changing the index afterwards must give
// back the same object.
TEST(Brain, GanglionColourIsFixedAtItsFirstRequest) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Ganglion> g = brain->p_AddNewGanglion();
    Ref<c_ZelColor> c = g->p_GetColor2();
    ASSERT_TRUE(c);
    g->m_index = 5;
    EXPECT_EQ(g->p_GetColor2(), c);
    EXPECT_NE(brain->m_ganglia[0]->p_GetColor2()->p_r(), -1.0f);
}

// Fills the brain with biobits whose ids take every name but the one at
// skipName (none skipped for -1).
void FillNames(const Ref<c_Brain>& brain, int32_t skipName) {
    // Consecutive ids run through the names one after the other, so m_COUNT of them take each name
    // once. The biobits have no cell or tile, because the allocation looks only at ids and names.
    for (int32_t i = 0; i < c_CellNameData::m_COUNT; ++i) {
        const int32_t id = 11040 + i;  // 11040 is a multiple of 552
        if (c_CellNameData::m_Index(id) == skipName) continue;
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->m_id = id;
        brain->p_AddBiobit(b);
    }
}

// With a single name left, drawing ids at random until one fits could go on for very long, so the
// search has to be bounded and still find that name.
TEST(Brain, TheLastFreeNameIsFoundWithoutEndlessDraws) {
    Ref<c_Brain> brain = c_Brain::m_new();
    const int32_t free = 300;
    FillNames(brain, free);
    std::set<int32_t> ids;
    for (const Ref<c_Biobit>& b : brain->m_biobits) ids.insert(b->m_id);
    // Several seeds, so that the result doesn't depend on one lucky first draw.
    for (int32_t seed : {1, 1234, 99}) {
        bb_random_Seed = seed;
        const int32_t id = brain->p_GetNewBiobitID();
        EXPECT_GE(id, 10000);
        EXPECT_LE(id, 99998);
        EXPECT_EQ(c_CellNameData::m_Index(id), free);
        // A free name alone isn't enough; the id itself must be unused too.
        EXPECT_FALSE(ids.count(id));
    }
}

// Ids may differ and still share a name, so the set holds the names: insert reports false on the
// first repeat.
TEST(Brain, NewBiobitIdsHaveDistinctIdsAndNames) {
    Ref<c_Brain> brain = c_Brain::m_new();
    bb_random_Seed = 1234;
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        const int32_t id = brain->p_GetNewBiobitID();
        ASSERT_GE(id, 10000);
        ASSERT_LE(id, 99998);
        EXPECT_TRUE(names.insert(c_CellNameData::m_Get(id)).second);
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->m_id = id;
        // Must happen before the next draw, since ids and names count as taken through the biobits
        // the brain holds.
        brain->p_AddBiobit(b);
    }
}

// Destroying a biobit only marks it dead. The list shrinks at the next p_Update7, so code that
// walks m_biobits has to expect dead entries until then.
TEST(Brain, UpkeepDropsDeadBiobitsAndBuildsFlaggedSolvers) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Biobit> a = Soma(brain, 10000, brain->m_currentGanglion->p_TileAtCoord2(0, 0, 0));
    Ref<c_Biobit> b = Soma(brain, 10001, brain->m_currentGanglion->p_TileAtCoord2(2, 0, -2));
    // Adding the soma flagged its cell. The solver isn't built on the spot but at the next update,
    // which clears the flag.
    EXPECT_TRUE(a->m_cell->m_needsSolverSetup);
    brain->p_Update7();
    EXPECT_FALSE(a->m_cell->m_needsSolverSetup);
    brain->p_DestroyBiobit(b);
    EXPECT_TRUE(b->m_dead);
    EXPECT_EQ(brain->m_biobits.size(), 2u);
    brain->p_Update7();
    ASSERT_EQ(brain->m_biobits.size(), 1u);
    EXPECT_EQ(brain->m_biobits[0], a);
    // Clearing works the same way: the biobits are dead at once but leave the list at the update
    // after it.
    brain->p_Clear();
    EXPECT_TRUE(a->m_dead);
    brain->p_Update7();
    EXPECT_TRUE(brain->m_biobits.empty());
}

// The ion amounts outside the cells are shared by the whole brain, so a test or script that
// changes them has to reset them to get back to 150 for NA and 4 for K.
TEST(Brain, OutsideIonsStartAndResetAtTheirDefaults) {
    Ref<c_Brain> brain = c_Brain::m_new();
    EXPECT_FLOAT_EQ(brain->m_outsideIons->p_Get2(c_Ion::m_NA), 150.0f);
    EXPECT_FLOAT_EQ(brain->m_outsideIons->p_Get2(c_Ion::m_K), 4.0f);
    brain->m_outsideIons->p_Set38(c_Ion::m_K, 20.0f);
    brain->p_ResetExternalIons();
    EXPECT_FLOAT_EQ(brain->m_outsideIons->p_Get2(c_Ion::m_K), 4.0f);
    // A new brain starts with one ganglion that is also the current one. The tests above rely on
    // this when they use m_currentGanglion without adding any.
    EXPECT_EQ(brain->m_ganglia.size(), 1u);
    EXPECT_EQ(brain->m_currentGanglion, brain->m_ganglia[0]);
}

}  // namespace
