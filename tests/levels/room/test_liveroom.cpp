// The live room and its walls, headless, with a real physics world.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "creature/dishengine.h"
#include "creature/physicsengine.h"
#include "creature/watercurrent.h"
#include "levels/liveroom.h"
#include "levels/roomgenerator.h"
#include "levels/roomrecords.h"
#include "room_fixture.h"
#include "scene2d/polygon.h"
#include "scene2d/spritekinds.h"
#include "tests/levels/room_util.h"

namespace {

using vt_test::LogCapture;
using vt_test::RoomCanvas;

// Asks about the surroundings alone and not about the cell's own fill, so callers test m_fill
// separately. A border cell is never buried, however solid its neighbours are, because it can be
// reached from outside the diagram. One open neighbour is enough to expose an inner cell.
bool buried(const c_VoronoiPolygon& c) {
    if (c.m_border) return false;
    for (const c_VoronoiPolygon* n : c.m_neighbours)
        if (!n->m_fill) return false;
    return true;
}

// Shoelace formula: sums the cross products of neighbouring corners and halves the result. For the
// square (0,0), (2,0), (2,2), (0,2) the terms are 0, 4, 4 and 0, so the area is 4. The corners
// must run in order around the outline. Either direction works, since the sign is dropped at the
// end, and an empty list gives 0.
double polygonArea(const std::vector<b2Vec2>& v) {
    double a = 0.0;
    for (size_t i = 0; i < v.size(); ++i) {
        const b2Vec2& p = v[i];
        // The modulo joins the last corner back to the first; without that closing edge the sum
        // would depend on where the origin lies.
        const b2Vec2& q = v[(i + 1) % v.size()];
        // Widened to double before multiplying, because the two products can be large and nearly
        // equal, and their difference would lose digits in float.
        a += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(a) / 2.0;
}

// Takes the corners in the order the cell stores them, which has to be the order around its
// outline for the shoelace sum to hold.
double cellArea(const c_VoronoiPolygon& c) {
    std::vector<b2Vec2> v;
    for (const auto* x : c.m_vertices) v.emplace_back(x->m_position.p_x(), x->m_position.p_y());
    return polygonArea(v);
}

// ---------------------------------------------------------------- walls

struct WallCase {
    int32_t seed;
    float w, h;
    bool enclosed;
    bool solid;  // every cell filled, so every inner cell is buried
};
void PrintTo(const WallCase& c, std::ostream* os) { *os << c.w << "x" << c.h << " seed " << c.seed; }

class WallBodies : public testing::TestWithParam<WallCase> {};

// Works backwards from the physics world: each body is matched to the cell it lies in, its area is
// added to that cell, and afterwards the sums are compared with the cells' own areas. This catches
// missing, surplus and misplaced pieces without repeating how a cell is cut up.
TEST_P(WallBodies, OneStaticTerrainBodyPerConvexPieceOfEverySolidCellThatIsNotBuried) {
    const WallCase& p = GetParam();
    Ref<c_RoomGenerator> model = MakeRoom(p.seed, p.w, p.h);
    if (!p.enclosed) {
        // MakeRoom has already produced the cells, so changing the flag is not enough: the borders
        // must be filled again for the cells to follow it.
        model->m_enclosed = false;
        model->p_FillBorders();
    }
    // Comes after the border step so that nothing opens a cell again, and before p_AddWalls, which
    // reads the fill flags.
    if (p.solid)
        for (const auto& c : model->m_cells) c->m_fill = true;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    auto room = c_Room::m_new();
    model->p_AddWalls(dish->m_physics, room.get());
    b2World& world = *dish->m_physics->m_world;

    b2Filter terrain;
    // A new b2Filter starts with category bit 1 set. Clearing it leaves just the terrain bit here,
    // so that the expectation below can name both bits openly as 1 | terrain.
    terrain.categoryBits = 0;
    c_PhysicsEngine::p_CollisionCategoryAdd(terrain, "terrain");
    std::map<const c_VoronoiPolygon*, double> areaByCell;
    int bodies = 0;
    // The world is new and only p_AddWalls has put anything in it, so each body found here must be
    // a wall.
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        ++bodies;
        EXPECT_EQ(b->GetType(), b2_staticBody);
        // Stops the test here instead of failing softly, because the fixture is dereferenced right
        // after.
        ASSERT_NE(b->GetFixtureList(), nullptr);
        const b2Fixture* f = b->GetFixtureList();
        EXPECT_EQ(f->GetNext(), nullptr);  // one piece, one body
        EXPECT_FALSE(f->IsSensor());
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.2f);
        EXPECT_FLOAT_EQ(f->GetRestitution(), 0.0f);
        EXPECT_EQ(f->GetFilterData().categoryBits, 1 | terrain.categoryBits);
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
        EXPECT_EQ(f->GetFilterData().groupIndex, 0);
        // Must hold before the cast below, which does not check the shape's real type.
        ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
        const auto* shape = static_cast<const b2PolygonShape*>(f->GetShape());
        // The shape's array has a fixed capacity, and only the first m_count entries are corners
        // of this piece.
        std::vector<b2Vec2> v(shape->m_vertices, shape->m_vertices + shape->m_count);
        // A point of a Voronoi cell lies nearest to that cell's site.
        const c_VoronoiPolygon* cell = nullptr;
        float best = 1e30f;
        for (const auto& c : model->m_cells) {
            // The centroid is in the body's own space and is compared with the site as it stands,
            // which relies on wall bodies sitting unrotated at the origin. Squared distances are
            // enough to find the nearest site. The centroid is used because it lies inside the
            // convex piece, away from the edges shared with other cells.
            const float dx = c->m_site.p_x() - shape->m_centroid.x, dy = c->m_site.p_y() - shape->m_centroid.y;
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                cell = c.get();
            }
        }
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->m_fill);
        EXPECT_FALSE(buried(*cell)) << "a buried cell got a body at " << cell->m_site.p_ToString2(true);
        // A cell cut into several pieces collects their sum. A cell that no body matched reads as
        // 0 later on, far outside the tolerance: for an area of 2500 the check allows a difference
        // of 0.01 * 2500 + 1 = 26.
        areaByCell[cell] += polygonArea(v);
    }
    // The room must list each wall it made, since it is the room that later takes them out of the
    // world.
    EXPECT_EQ(bodies, static_cast<int>(room->m_wallBodies.size()));
    int buriedCells = 0, solidBorder = 0;
    for (const auto& c : model->m_cells) {
        // Open cells have no wall, and fewer than three corners enclose no area, so neither is
        // expected to have a body.
        if (!c->m_fill || c->m_vertices.size() < 3) continue;
        if (buried(*c)) {
            ++buriedCells;
            continue;
        }
        solidBorder += c->m_border ? 1 : 0;
        // The pieces cover the cell.
        EXPECT_NEAR(areaByCell[c.get()], cellArea(*c), 0.01 * cellArea(*c) + 1.0)
            << "cell at " << c->m_site.p_ToString2(true);
    }
    // Shows that the loops above had something to check. Without buried cells in the room, the
    // rule that they get no body would pass untested.
    if (p.enclosed || p.solid) {
        EXPECT_GT(buriedCells, 0) << "the room shows no buried cell";
        EXPECT_GT(solidBorder, 0);
    } else {
        // An open room must have no solid border cell left, which shows that the second
        // p_FillBorders took effect.
        EXPECT_EQ(solidBorder, 0);
    }
}

// The first two rooms are enclosed with generated insides, the third has an open border, and the
// last two are filled completely, one wide and one tall.
INSTANTIATE_TEST_SUITE_P(Rooms, WallBodies,
                         testing::Values(WallCase{11, 20, 16, true, false}, WallCase{5, 20, 16, true, false},
                                         WallCase{3, 20, 16, false, false}, WallCase{7, 12, 10, true, true},
                                         WallCase{9, 10, 24, true, true}),
                         [](const auto& info) {
                             const WallCase& c = info.param;
                             // The size and seed keep the names apart, as GoogleTest demands
                             // unique ones. The third case passes on "20x16_seed3_open".
                             return vt_test::CaseName(std::to_string(static_cast<int>(c.w)) + "x" +
                                                      std::to_string(static_cast<int>(c.h)) + "_seed" +
                                                      std::to_string(c.seed) + (c.enclosed ? "" : "_open") +
                                                      (c.solid ? "_solid" : ""));
                         });

// Generates twice from the same model into the same dish: first with the body flag off, then,
// after clearing, with it on. The body count of the world is followed through both rounds.
TEST(WallBodiesLife, ARoomBuiltWithoutBodiesHasSpritesButNoBodiesAndClearingRemovesBuiltOnes) {
    Ref<c_RoomGenerator> model = MakeRoom(11, 12, 10);
    // Set on the model before generating, so that finding it in the room below shows that markers
    // are carried over.
    model->p_SetMarker("Start", c_Vector2(75.0f, 80.0f));
    Ref<c_ZelCanvas> canvas = RoomCanvas();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    // Needed before generating, because walls get sprites only when the dish has a canvas.
    dish->m_canvas = canvas;
    b2World& world = *dish->m_physics->m_world;

    Ref<c_Room> preview = model->p_GenerateRoom(dish.get(), false);
    EXPECT_EQ(world.GetBodyCount(), 0);
    EXPECT_FALSE(preview->m_staticSprites.empty());
    EXPECT_TRUE(preview->p_HasMarker("Start"));
    // Generating also registers the room with the dish; the test never calls m_SetDishRoom itself.
    EXPECT_EQ(c_Room::m_Of(dish.get()), preview.get());
    EXPECT_FLOAT_EQ(preview->m_size.p_x(), 12.0f);
    EXPECT_FLOAT_EQ(preview->m_size.p_y(), 10.0f);

    preview->p_Clear5(dish.get());
    Ref<c_Room> live = model->p_GenerateRoom(dish.get(), true);
    EXPECT_EQ(c_Room::m_Of(dish.get()), live.get());
    const int32_t walls = world.GetBodyCount();
    EXPECT_GT(walls, 0);
    live->p_Clear5(dish.get());
    EXPECT_EQ(world.GetBodyCount(), 0);  // a second room does not stack on the first one's walls
    EXPECT_TRUE(live->m_staticSprites.empty());
    EXPECT_TRUE(live->m_markers.empty());
}

TEST(WallBodiesLife, ARoomOutlivingItsDishForgetsTheWorld) {
    // The model and the room are declared outside the block below and the dish inside it, so the
    // dish and its physics world go first while the room still lists its wall bodies.
    Ref<c_RoomGenerator> model = MakeRoom(11, 12, 10);
    Ref<c_Room> room = c_Room::m_new();
    {
        Ref<c_DishEngine> dish = c_DishEngine::m_new();
        model->p_AddWalls(dish->m_physics, room.get());
        EXPECT_FALSE(room->m_wallBodies.empty());
    }
    room->p_Clear5(nullptr);  // the world is gone: nothing to destroy, nothing touched
    EXPECT_TRUE(room->m_wallBodies.empty());
}

// A room whose model carries one water current across its middle.
Ref<c_RoomGenerator> RoomWithACurrent() {
    // Three points make a current of two sections, one between each pair of neighbours, which is
    // where the tests get their count of 2.
    Ref<c_RoomGenerator> model = MakeRoom(11, 12, 10);
    Ref<c_RoomWaterCurrent> record = c_RoomWaterCurrent::m_Create();
    for (float x : {100.0f, 300.0f, 500.0f})
        record->m_points.push_back(c_RoomCurrentPoint::m_new(c_Vector2(x, 250.0f), 30.0f));
    model->m_currents = {record};
    return model;
}

// A room that is dropped without being cleared (replaced in its dish, or
// let go by its level) still takes its walls and its currents' sensor
// bodies and listeners out of the world that holds them.
TEST(WallBodiesLife, ARoomDroppedWithoutBeingClearedTakesItsWallsAndCurrentsOut) {
    Ref<c_RoomGenerator> model = RoomWithACurrent();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    b2World& world = *dish->m_physics->m_world;
    // Taken before the room exists, as a dish may have listeners of its own. The test wants this
    // number back, not zero.
    const size_t listenersBefore = dish->m_physics->m_contactManager->m_listeners.size();
    Ref<c_Room> room = model->p_GenerateRoom(dish.get(), true);
    const int32_t walls = static_cast<int32_t>(room->m_wallBodies.size());
    ASSERT_EQ(room->m_currents.size(), 1u);
    ASSERT_EQ(room->m_currents[0]->m_sections.size(), 2u);
    // The bodies are the walls plus one for each of the two sections, so nothing else was put into
    // the world.
    EXPECT_EQ(world.GetBodyCount(), walls + 2);
    // Keeps the current alive beyond its room, so that m_dead can still be read after the room is
    // gone.
    const Ref<c_WaterCurrent> current = room->m_currents[0];
    // The dish holds a reference too. It has to let go first, or resetting the local one below
    // would not destroy the room and nothing would be taken out.
    c_Room::m_SetDishRoom(dish.get(), nullptr);
    room = nullptr;
    EXPECT_EQ(world.GetBodyCount(), 0);
    EXPECT_TRUE(current->m_dead);
    EXPECT_EQ(dish->m_physics->m_contactManager->m_listeners.size(), listenersBefore);
    dish->p_Step();  // nothing left behind to step
}

TEST(WallBodiesLife, ARoomWithCurrentsOutlivingItsDishForgetsTheWorld) {
    Ref<c_Room> room;
    Ref<c_WaterCurrent> current;
    {
        Ref<c_DishEngine> dish = c_DishEngine::m_new();
        room = RoomWithACurrent()->p_GenerateRoom(dish.get(), true);
        // Leaves the outer variable as the room's holder, so the room outlives the dish and is
        // destroyed by the reset after the block.
        c_Room::m_SetDishRoom(dish.get(), nullptr);
        current = room->m_currents.at(0);
    }
    room = nullptr;  // the world is gone: nothing to destroy, nothing touched
    EXPECT_TRUE(current->m_dead);
    EXPECT_TRUE(current->m_sections.empty());
}

// ---------------------------------------------------------------- wall sprites

// A dish without a canvas has no layers to draw on: its walls get their
// bodies but no sprites, and not one refused sprite is logged.
TEST(WallSpritesHeadless, WithoutACanvasTheWallsGetNoSpritesAndLogNothing) {
    Ref<c_RoomGenerator> model = MakeRoom(11, 12, 10);
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    // Started before generating, so that whatever building the walls might log is caught.
    LogCapture log;
    Ref<c_Room> room = model->p_GenerateRoom(dish.get(), true);
    EXPECT_FALSE(room->m_wallBodies.empty());
    EXPECT_TRUE(room->m_staticSprites.empty());
    EXPECT_TRUE(room->m_dynamicSprites.empty());
    EXPECT_EQ(log.Count("Attempting to add sprite to room without having set its layer!"), 0);
    EXPECT_EQ(log.Text(), "");
}

// The three flags are written straight into one cell, and the two layer names are what its sprites
// must then show. An empty copyLayer also means that no copies are expected at all.
struct SpriteCase {
    std::string name;
    bool fill, back, fore;
    std::string layer;      // of the cell's own sprites
    std::string copyLayer;  // of the two inner copies ("" for none)
};
void PrintTo(const SpriteCase& c, std::ostream* os) { *os << c.name; }

class WallSprites : public testing::TestWithParam<SpriteCase> {};

const float* kTerrain = c_RoomGenerator::m_terraincolor;
const float* kBackdrop = c_RoomGenerator::m_backdropcolor;

// Within the shift of a random factor of up to x per channel.
void ExpectShifted(const c_ZelColor& c, const float* rgb, float k, float x, const std::string& what) {
    // Each channel is checked by itself, with a small allowance for float rounding. With a base of
    // 0.4, k = 1.25 and x = 0.05 the channel must lie between 0.475 and 0.525.
    const float got[3] = {c.p_r(), c.p_g(), c.p_b()};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(got[i], rgb[i] * k * (1.0f - x) - 1e-4f) << what << " channel " << i;
        EXPECT_LE(got[i], rgb[i] * k * (1.0f + x) + 1e-4f) << what << " channel " << i;
    }
}

// Sets the flags of a single inner cell, builds the sprites of the whole room and picks out those
// of that cell. Their number, layers and colours must follow from the flags alone.
TEST_P(WallSprites, CellFlagsChooseLayersAndColours) {
    const SpriteCase& p = GetParam();
    Ref<c_RoomGenerator> model = MakeRoom(5, 14, 12);
    // An inner cell (not on the border) with a few corners.
    size_t k = 0;
    while (k < model->m_cells.size() && (model->m_cells[k]->m_border || model->m_cells[k]->m_vertices.size() < 3)) ++k;
    // The search ends with k equal to the cell count when no cell fits, and indexing with that
    // would read past the end.
    ASSERT_LT(k, model->m_cells.size());
    c_VoronoiPolygon& cell = *model->m_cells[k];
    cell.m_fill = p.fill;
    cell.m_back = p.back;
    cell.m_fore = p.fore;
    // Cuts the cell in the same way to learn how many sprites one set has. The colour and alpha
    // given here play no part, since only the count is used.
    const size_t pieces = c_Polygon::m_CreateFromVertices(cell.p_ProduceVertices(), {1, 1, 1}, 1.0f).size();
    ASSERT_GT(pieces, 0u);

    auto room = c_Room::m_new();
    model->p_AddWallSprites(*room, RoomCanvas());
    EXPECT_TRUE(room->m_dynamicSprites.empty());  // every wall layer is static
    // Wall sprites carry their cell's index plus one as group id, so the cell at index 0 owns
    // group 1.
    std::vector<Ref<c_ZelSprite>> mine;
    for (const auto& s : room->m_staticSprites)
        if (s->m_groupId == static_cast<int32_t>(k + 1)) mine.push_back(s);
    const size_t copies = p.copyLayer.empty() ? 0 : 2;
    // With 2 pieces and two copies there are 6 sprites: 0 and 1 are the cell's own, 2 and 3 the
    // first copy, 4 and 5 the second. The indexing below depends on this order.
    ASSERT_EQ(mine.size(), pieces * (1 + copies));
    for (size_t i = 0; i < mine.size(); ++i)
        EXPECT_EQ(mine[i]->m_layerName, i < pieces ? p.layer : p.copyLayer) << "sprite " << i;

    const c_ZelColor& own = *mine[0]->m_color;
    // Such a cell has no copies, so the test has to return before mine[pieces] is read.
    if (!p.fill && !p.back) {
        EXPECT_FLOAT_EQ(own.m_alpha, 0.0f);  // open water: invisible
        EXPECT_FLOAT_EQ(own.p_r(), 0.1f);
        return;
    }
    EXPECT_FLOAT_EQ(own.m_alpha, 1.0f);
    // Fill outranks back, and fore brightens by a quarter. A backdrop cell with fore takes the
    // terrain colour, not the backdrop one.
    if (p.fore && p.fill) ExpectShifted(own, kTerrain, 1.25f, 0.05f, "fore wall");
    else if (p.fill) ExpectShifted(own, kTerrain, 1.0f, 0.05f, "wall");
    else if (p.fore) ExpectShifted(own, kTerrain, 1.25f, 0.05f, "fore backdrop");
    else ExpectShifted(own, kBackdrop, 1.0f, 0.05f, "backdrop");
    const c_ZelColor& first = *mine[pieces]->m_color;
    const c_ZelColor& second = *mine[2 * pieces]->m_color;
    // The copies of a solid cell are measured against its own, already shifted colour: an own red
    // of 0.4 puts the first copy near 0.46. Copies in a backdrop start from the plain backdrop
    // colour and get darker, even when fore gave the cell itself the terrain colour.
    if (p.fill) {
        const float base[3] = {own.p_r(), own.p_g(), own.p_b()};
        ExpectShifted(first, base, 1.15f, 0.01f, "first copy");
        ExpectShifted(second, base, 1.3f, 0.025f, "second copy");
    } else {
        ExpectShifted(first, kBackdrop, 0.8f, 0.1f, "first copy");
        ExpectShifted(second, kBackdrop, 0.6f, 0.1f, "second copy");
    }
}

// Fore matters only together with fill or back: on its own the cell stays open water on the rear
// layer. With either of them it moves the cell's own sprites to the forefront, while the copies
// stay where they would be without it.
INSTANTIATE_TEST_SUITE_P(
    Flags, WallSprites,
    testing::Values(SpriteCase{"open", false, false, false, "static_back", ""},
                    SpriteCase{"fore_only_is_open_water", false, false, true, "static_back", ""},
                    SpriteCase{"backdrop", false, true, false, "static_back", "static_back"},
                    SpriteCase{"solid", true, false, false, "static", "static"},
                    SpriteCase{"solid_over_backdrop", true, true, false, "static", "static"},
                    SpriteCase{"solid_fore_copies_stay_on_static", true, false, true, "static_forefront", "static"},
                    SpriteCase{"backdrop_fore", false, true, true, "static_forefront", "static_back"}),
    [](const auto& info) { return info.param.name; });

TEST(WallSpritesBorder, ASolidBorderCellGetsNoCopiesAndNoShift) {
    Ref<c_RoomGenerator> model = MakeRoom(5, 14, 12);
    auto room = c_Room::m_new();
    model->p_AddWallSprites(*room, RoomCanvas());
    // Counts the border cells really examined, so that a room without a solid one fails instead of
    // passing with nothing checked.
    int checked = 0;
    for (size_t k = 0; k < model->m_cells.size(); ++k) {
        const c_VoronoiPolygon& c = *model->m_cells[k];
        if (!c.m_border || !c.m_fill || c.m_vertices.size() < 3) continue;
        const size_t pieces = c_Polygon::m_CreateFromVertices(c.p_ProduceVertices(), {1, 1, 1}, 1.0f).size();
        size_t n = 0;
        for (const auto& s : room->m_staticSprites)
            if (s->m_groupId == static_cast<int32_t>(k + 1)) {
                ++n;
                EXPECT_EQ(s->m_layerName, "static");
                EXPECT_FLOAT_EQ(s->m_color->p_r(), kTerrain[0]);
                EXPECT_FLOAT_EQ(s->m_color->p_b(), kTerrain[2]);
            }
        // Exactly one set of pieces, where an inner solid cell would have three.
        EXPECT_EQ(n, pieces);
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(WallSpritesCopies, TheInnerCopiesShrinkToThreeQuartersAndThreeEighthsAroundTheCellsMean) {
    Ref<c_RoomGenerator> model = MakeRoom(5, 14, 12);
    size_t k = 0;
    while (k < model->m_cells.size() && (model->m_cells[k]->m_border || model->m_cells[k]->m_vertices.size() < 3)) ++k;
    ASSERT_LT(k, model->m_cells.size());
    // Filled before the sprites are made, because an open cell would get no copies to measure.
    model->m_cells[k]->m_fill = true;
    auto room = c_Room::m_new();
    model->p_AddWallSprites(*room, RoomCanvas());
    std::vector<c_PolySprite*> mine;
    for (const auto& s : room->m_staticSprites)
        if (s->m_groupId == static_cast<int32_t>(k + 1)) mine.push_back(static_cast<c_PolySprite*>(s.get()));
    // The sprites must divide into three equal sets: the cell itself, then the larger copy, then
    // the smaller one.
    ASSERT_EQ(mine.size() % 3, 0u);
    const size_t pieces = mine.size() / 3;
    // Measures a whole set and not a single piece. The points are a flat list of x, y pairs, so
    // stepping by two visits the x values. If the cell spans 100 to 180, its width is 80 and the
    // copies must measure 60 and 30.
    auto width = [&](size_t from) {
        float lo = 1e9f, hi = -1e9f;
        for (size_t i = from; i < from + pieces; ++i)
            for (size_t j = 0; j + 1 < mine[i]->m_points.size(); j += 2) {
                lo = std::min(lo, mine[i]->m_points[j]);
                hi = std::max(hi, mine[i]->m_points[j]);
            }
        return hi - lo;
    };
    EXPECT_NEAR(width(pieces) / width(0), 0.75f, 1e-3f);
    EXPECT_NEAR(width(2 * pieces) / width(0), 0.375f, 1e-3f);
}

// ---------------------------------------------------------------- the room

Ref<c_ZelSprite> SpriteOn(const Ref<c_ZelCanvas>& canvas, const std::string& layer, float y = 0.0f) {
    Ref<c_ZelSprite> s = c_PolySprite::m_new();
    s->m_layerName = layer;
    s->m_layer = canvas->p_GetLayer(layer);
    // The height only matters to the sorting test; elsewhere it stays at 0.
    s->p_SetTranslate(0.0f, y);
    return s;
}

TEST(LiveRoom, SpritesAreFiledByTheirLayersStaticFlagAndOneWithoutALayerIsRefused) {
    Ref<c_ZelCanvas> canvas = RoomCanvas();
    auto room = c_Room::m_new();
    auto a = SpriteOn(canvas, "static"), b = SpriteOn(canvas, "main"), c = SpriteOn(canvas, "static_back");
    EXPECT_TRUE(room->p_AddSprite(a, false));
    EXPECT_TRUE(room->p_AddSprite(b, false));
    EXPECT_TRUE(room->p_AddSprite(c, true));
    // The sprite added with true stands before the one added earlier, so that argument puts a
    // sprite at the front of its list and false at the back.
    EXPECT_EQ(room->m_staticSprites, (std::vector<Ref<c_ZelSprite>>{c, a}));
    EXPECT_EQ(room->m_dynamicSprites, (std::vector<Ref<c_ZelSprite>>{b}));
    LogCapture log;
    // A new sprite has no layer yet. It and a null pointer are both turned down with the same log
    // line, and neither changes the lists.
    EXPECT_FALSE(room->p_AddSprite(c_PolySprite::m_new(), false));
    EXPECT_FALSE(room->p_AddSprite(nullptr, false));
    EXPECT_EQ(log.Count("ERROR: Attempting to add sprite to room without having set its layer!"), 2);
    EXPECT_EQ(room->m_staticSprites.size() + room->m_dynamicSprites.size(), 3u);
}

TEST(LiveRoom, MarkersAreExactNamesAndAMissingOneIsLoggedAsOrigin) {
    auto room = c_Room::m_new();
    c_Vector2 p(10.0f, 20.0f);
    room->p_AddMarker("start", p);
    p.p_Set11(99.0f, 99.0f);  // the room keeps its own copy
    room->p_AddMarker("goal", c_Vector2(1.0f, 1.0f));
    // Adding a name a second time is allowed, and the later position is the one returned.
    room->p_AddMarker("goal", c_Vector2(2.0f, 3.0f));
    EXPECT_FLOAT_EQ(room->p_GetMarker("start")->p_x(), 10.0f);
    EXPECT_FLOAT_EQ(room->p_GetMarker("goal")->p_y(), 3.0f);
    room->p_GetMarker("start")->p_Set11(5.0f, 5.0f);  // a copy each time
    EXPECT_FLOAT_EQ(room->p_GetMarker("start")->p_x(), 10.0f);
    LogCapture log;
    // Differs from the stored name only in its capital letter. The caller still gets a usable
    // vector at (0, 0), so p_HasMarker is the way to tell a missing marker from one at the origin.
    Ref<c_Vector2> missing = room->p_GetMarker("Start");
    EXPECT_EQ(log.Text(), "| Failed to find marker 'Start'\n");
    EXPECT_FLOAT_EQ(missing->p_x(), 0.0f);
    EXPECT_FLOAT_EQ(missing->p_y(), 0.0f);
}

TEST(LiveRoom, SortingByHeightKeepsTheOrderOfEqualWholePixels) {
    Ref<c_ZelCanvas> canvas = RoomCanvas();
    auto room = c_Room::m_new();
    // Compared as raw floats, b at 10.0004 would come before a at 10.0009. Both count as 10 here,
    // so they keep the order in which they were added, and c at 10.9 stays behind them.
    auto low = SpriteOn(canvas, "main", 30.0f), a = SpriteOn(canvas, "main", 10.0009f),
         b = SpriteOn(canvas, "main", 10.0004f), high = SpriteOn(canvas, "main", -5.0f),
         c = SpriteOn(canvas, "main", 10.9f);
    for (const auto& s : {low, a, b, high, c}) room->p_AddSprite(s, false);
    room->p_SortSpritesByPosition();
    EXPECT_EQ(room->m_dynamicSprites, (std::vector<Ref<c_ZelSprite>>{high, a, b, c, low}));
}

TEST(LiveRoom, DrawingDropsRemovedSpritesAndClearingEmptiesTheRoom) {
    Ref<c_ZelCanvas> canvas = RoomCanvas();
    auto room = c_Room::m_new();
    auto wall = SpriteOn(canvas, "static"), gone = SpriteOn(canvas, "static"), plant = SpriteOn(canvas, "main"),
         eaten = SpriteOn(canvas, "main");
    for (const auto& s : {wall, gone, plant, eaten}) room->p_AddSprite(s, false);
    // Raising the flag takes nothing out yet; the sprite leaves its list when that list is next
    // drawn.
    gone->m_removed = true;
    eaten->m_removed = true;
    room->p_DrawStatics();
    EXPECT_EQ(room->m_staticSprites, (std::vector<Ref<c_ZelSprite>>{wall}));
    EXPECT_EQ(room->m_dynamicSprites.size(), 2u);  // dynamic ones wait for their own draw
    room->p_Draw5(canvas);
    EXPECT_EQ(room->m_dynamicSprites, (std::vector<Ref<c_ZelSprite>>{plant}));
    room->p_AddMarker("x", c_Vector2(1.0f, 1.0f));
    // No dish is needed, as this room never got bodies in a physics world.
    room->p_Clear5(nullptr);
    EXPECT_TRUE(room->m_staticSprites.empty());
    EXPECT_TRUE(room->m_dynamicSprites.empty());
    EXPECT_TRUE(room->m_markers.empty());
}

TEST(LiveRoom, ADishHoldsOneRoomWhichASecondOneReplaces) {
    Ref<c_DishEngine> one = c_DishEngine::m_new(), two = c_DishEngine::m_new();
    auto r1 = c_Room::m_new(), r2 = c_Room::m_new();
    c_Room::m_SetDishRoom(one.get(), r1);
    c_Room::m_SetDishRoom(two.get(), r2);
    EXPECT_EQ(c_Room::m_Of(one.get()), r1.get());
    EXPECT_EQ(c_Room::m_Of(two.get()), r2.get());
    // Replacing touches only this dish's entry, so r2 is now the room of both dishes.
    c_Room::m_SetDishRoom(one.get(), r2);  // simply replaced
    EXPECT_EQ(c_Room::m_Of(one.get()), r2.get());
    c_Room::m_SetDishRoom(one.get(), nullptr);
    EXPECT_EQ(c_Room::m_Of(one.get()), nullptr);
    EXPECT_EQ(c_Room::m_Of(nullptr), nullptr);
}

}  // namespace
