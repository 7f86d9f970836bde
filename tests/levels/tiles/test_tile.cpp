// Tiles: what a drawing becomes (fixtures, sprites, layers), bodies built at
// their final scale, and placements into a headless dish as items or room
// sprites.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/json.h"
#include "core/random.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "levels/liveroom.h"
#include "levels/tileplacement.h"
#include "levels/tileset.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/sprite.h"
#include "scene2d/zelcanvas.h"
#include "tiles_util.h"

using vt_test::LogCapture;
using vt_test::SeedGuard;
using vt_test::TileFixtures;

namespace {

// A tile of the drawing made with the properties (scale "1.0" as scripts
// give it).
Ref<c_TileSVG> MakeTile(TileFixtures& fx, const std::string& svg, t_TileProperties props) {
    // Every tile in these tests is made from this one path, which is why the log line checked for
    // a skipped piece can name 'tilesets/t/x.svg'.
    fx.Put("tilesets/t/x.svg", svg);
    // The properties come in by value, so the default lands in this copy, and a scale that a test
    // gives itself is kept.
    if (!props.count("scale")) props["scale"] = "1.0";
    return c_TileSVG::m_Create("tilesets/t/x.svg", props);
}

// Box2D hands out a body's fixtures as a linked list, so they are counted by walking it. A body
// without fixtures has a null head and gives 0, which the zero-scale test relies on.
int FixtureCount(const b2Body* body) {
    int n = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) ++n;
    return n;
}

// A canvas without GL with the layers tiles draw into.
Ref<c_ZelCanvas> Canvas() {
    // The layers must exist before sprites are placed, because tests compare a sprite's layer with
    // what p_GetLayer returns for the same name. "main_back" and "static" are the names the tests
    // give as "drawlayer".
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    canvas->p_AddDrawLayer("main_back", -10, false, 1);
    canvas->p_AddDrawLayer("static", -5, true, 1);
    return canvas;
}

// A headless dish drawing on the canvas, holding a room.
struct Dish {
    // Members are built in the order they are declared, so canvas, dish and room all exist by the
    // time the constructor body joins them.
    Ref<c_ZelCanvas> canvas = Canvas();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Room> room = c_Room::m_new();
    Dish() {
        dish->m_canvas = canvas;
        c_Room::m_SetDishRoom(dish.get(), room);
    }
};

// One row of the body table. Where physics is false the test returns before it reads type and
// category, so those rows hold mere fillers there.
struct KindCase {
    const char* name;
    const char* body;
    bool physics;
    b2BodyType type;
    uint16_t category;
};

// GoogleTest finds this overload by the type of its argument and prints the case's name in a
// failure message instead of the raw bytes of the struct. The other case structs have one for the
// same reason.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

// The class adds nothing of its own: it ties the tests to the parameter type, so that GetParam()
// returns a KindCase.
class TileKind : public testing::TestWithParam<KindCase> {};

// Runs one square drawing through each value of "body". With a body the tile holds one fixture of
// four corners and one top sprite; without one it holds no fixtures and both drawn layers stand as
// top sprites.
TEST_P(TileKind, MakesABodyDefinitionOnlyForStaticAndDynamic) {
    TileFixtures fx;
    LogCapture log;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"body", GetParam().body}});
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    // Has to be an ASSERT, since the lines below read through m_bodyDef and a null one would end
    // the whole test program.
    ASSERT_EQ(tile->m_bodyDef != nullptr, GetParam().physics);
    ASSERT_TRUE(tile->m_crystalizedSprites);
    if (!GetParam().physics) {
        EXPECT_TRUE(tile->m_fixtureDefs.empty());
        EXPECT_EQ(tile->m_crystalizedSprites->p_Length(), 2);  // every layer a top sprite
        return;
    }
    EXPECT_EQ(tile->m_bodyDef->type, GetParam().type);
    ASSERT_EQ(tile->m_fixtureDefs.size(), 1u);
    const c_TileFixture& f = tile->m_fixtureDefs[0];
    // The static value 0x8001 is the dynamic one, 0x0001, with the top bit 0x8000 added, so a
    // filter can tell static tiles apart by that bit while both kinds share the lowest one.
    EXPECT_EQ(f.m_filter.categoryBits, GetParam().category);
    EXPECT_EQ(f.m_filter.maskBits, 0xFFFF);
    // Group 0 leaves the decision to the category and mask bits. With a mask of 0xFFFF the tile
    // turns no category away from its own side.
    EXPECT_EQ(f.m_filter.groupIndex, 0);
    EXPECT_FLOAT_EQ(f.m_friction, 0.2f);
    EXPECT_FLOAT_EQ(f.m_restitution, 0.6f);
    EXPECT_FLOAT_EQ(f.m_density, 0.1f);
    EXPECT_EQ(f.m_vertices.size(), 4u);
    // The game layer is the one top sprite; the other layer rides on it.
    ASSERT_EQ(tile->m_crystalizedSprites->p_Length(), 1);
}

// GoogleTest builds each test's full name from the case name, so names must be unique within the
// suite and hold nothing but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TileKind,
                         testing::Values(KindCase{"static_body", "static", true, b2_staticBody, 0x8001},
                                         KindCase{"dynamic_body", "dynamic", true, b2_dynamicBody, 0x0001},
                                         KindCase{"kinematic_is_sprites_only", "kinematic", false, b2_staticBody, 0},
                                         KindCase{"no_body", "", false, b2_staticBody, 0}),
                         vt_test::NameOf(&KindCase::name));

TEST(Tile, ACollisionGroupIsGivenToEveryFixture) {
    TileFixtures fx;
    // The group arrives as text and must keep its sign: in Box2D, fixtures that share a negative
    // group never collide with each other, while a shared positive one makes them collide.
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"body", "dynamic"}, {"collisiongroup", "-7"}});
    ASSERT_EQ(tile->m_fixtureDefs.size(), 1u);
    EXPECT_EQ(tile->m_fixtureDefs[0].m_filter.groupIndex, -7);
}

TEST(Tile, APhysicsTileWithoutAGameLayerHasNoBodyAndNoSprites) {
    TileFixtures fx;
    LogCapture log;
    // The layer is called "body" here, which has nothing to do with the "body" property: the
    // outline itself is a sound triangle, and the name of its layer is the sole reason it is
    // turned down.
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::Svg(20, 20, {{"body", "0,0 20,0 20,20"}}), {{"body", "static"}});
    EXPECT_EQ(log.Count("ERROR: to convert an svg into a physics object, it must have a layer named 'game'"), 1);
    EXPECT_FALSE(tile->m_bodyDef);
    // The list of sprites is there but empty, so code that goes through it needs no null check for
    // such a tile.
    ASSERT_TRUE(tile->m_crystalizedSprites);
    EXPECT_EQ(tile->m_crystalizedSprites->p_Length(), 0);
}

// A concave outline of twelve corners: Box2D takes at most eight a polygon,
// so the outline is cut into convex pieces that each keep to the limit.
TEST(Tile, EveryPieceOfAConcaveOutlineKeepsToTheVertexLimit) {
    TileFixtures fx;
    const std::string star = "20,0 25,12 38,8 30,19 40,28 27,28 20,40 13,28 0,28 10,19 2,8 15,12";
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::Svg(40, 40, {{"game", star}}), {{"body", "dynamic"}});
    // Twelve corners cannot fit in one polygon of at most eight, so two pieces is the lowest
    // possible count. The exact number is left open, as it depends on how the outline is cut.
    ASSERT_GE(tile->m_fixtureDefs.size(), 2u);
    for (const c_TileFixture& f : tile->m_fixtureDefs) {
        EXPECT_GE(f.m_vertices.size(), 3u);
        EXPECT_LE(f.m_vertices.size(), static_cast<size_t>(b2_maxPolygonVertices));
    }
    // Gravity is zero, and the world is not stepped, so whatever the test reads from the body
    // comes from its placement alone.
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = tile->p_PlaceBody(&world, c_Vector2(0.0f, 0.0f), 0.0f, 1.0f);
    ASSERT_TRUE(body);
    // A piece that turns out degenerate is skipped when the body is built. Equal counts show that
    // no piece of the star was lost that way.
    EXPECT_EQ(FixtureCount(body), static_cast<int>(tile->m_fixtureDefs.size()));
}

struct ScaleCase {
    const char* name;
    float scale;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class TileScale : public testing::TestWithParam<ScaleCase> {};

// Shapes are built at their final scale before the fixture is made, so the
// body's mass and the fixture's bounds follow the scale (a fixture scaled
// after it was made would keep the mass of the unscaled shape).
TEST_P(TileScale, BuildsTheBodyAtItsFinalScale) {
    TileFixtures fx;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"body", "dynamic"}});
    b2World world(b2Vec2(0.0f, 0.0f));
    const float s = GetParam().scale;
    b2Body* body = tile->p_PlaceBody(&world, c_Vector2(100.0f, 50.0f), 0.0f, s);
    ASSERT_TRUE(body);
    ASSERT_EQ(FixtureCount(body), 1);
    // The square is 20 by 20, so its area is 400 and its mass at scale 1 is 0.1 * 400 = 40. Area
    // grows with the square of the scale: 160 at scale 2, 360 at scale 3. The tolerance grows in
    // step, so each case is held to the same relative precision.
    EXPECT_NEAR(body->GetMass(), 0.1f * 400.0f * s * s, 1e-3f * s * s);
    const b2AABB box = body->GetFixtureList()->GetAABB(0);
    // The box of a polygon reaches past its corners by b2_polygonRadius on both sides, hence twice
    // that radius in the tolerance. Index 0 is the polygon's single child shape.
    EXPECT_NEAR(box.upperBound.x - box.lowerBound.x, 20.0f * s, 0.05f + 2.0f * b2_polygonRadius);
    // The centre of mass falls on the placement point, which holds because the outline is kept
    // centred on the body's origin.
    EXPECT_NEAR(body->GetWorldCenter().x, 100.0f, 1e-3f);
    EXPECT_NEAR(body->GetWorldCenter().y, 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body->GetAngularDamping(), 0.1f);
    // The tile keeps its unscaled outline for the next placement.
    EXPECT_NEAR(tile->m_fixtureDefs[0].m_vertices[0].Length(), std::sqrt(200.0f), 1e-3f);
}

// 0.01f * 10.0f is 0.1, which leaves a square 2 wide with a mass of 0.1 * 400 * 0.01 = 0.4, small
// but still enough for a fixture.
INSTANTIATE_TEST_SUITE_P(Cases, TileScale,
                         testing::Values(ScaleCase{"unit", 1.0f}, ScaleCase{"double", 2.0f},
                                         ScaleCase{"smallest_shift_factor", 0.01f * 10.0f}, ScaleCase{"large", 3.0f}),
                         vt_test::NameOf(&ScaleCase::name));

TEST(Tile, AScaleThatLeavesNoAreaMakesNoFixture) {
    TileFixtures fx;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"body", "dynamic"}});
    b2World world(b2Vec2(0.0f, 0.0f));
    // The capture starts after the tile is made, so the count below covers the placement alone.
    LogCapture log;
    // At scale 0 all four corners fall on one point and there is no polygon to build. The caller
    // still gets a body, just without fixtures, and one line is logged for the one piece.
    b2Body* body = tile->p_PlaceBody(&world, c_Vector2(0.0f, 0.0f), 0.0f, 0.0f);
    ASSERT_TRUE(body);
    EXPECT_EQ(FixtureCount(body), 0);
    EXPECT_EQ(log.Count("ERROR: degenerate piece of tile 'tilesets/t/x.svg' skipped"), 1) << log.Text();
}

struct BumpCase {
    const char* name;
    const char* bump;
    bool moves;
};

void PrintTo(const BumpCase& c, std::ostream* os) { *os << c.name; }

class TileBump : public testing::TestWithParam<BumpCase> {};

TEST_P(TileBump, GivesAWholeNumberImpulsePerUnitMass) {
    TileFixtures fx;
    SeedGuard seed;
    // A fixed seed makes the drawn impulse the same in every run.
    bb_random_Seed = 99;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"body", "dynamic"}, {"bump", GetParam().bump}});
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = tile->p_PlaceBody(&world, c_Vector2(0.0f, 0.0f), 0.0f, 1.0f);
    const b2Vec2 v = body->GetLinearVelocity();
    // Exact comparison is right here: a body that gets no impulse keeps the velocity of exactly
    // zero it was made with.
    if (!GetParam().moves) {
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        return;
    }
    // Velocity = impulse / mass = the drawn whole numbers, within the bound.
    EXPECT_FLOAT_EQ(v.x, std::round(v.x));
    EXPECT_FLOAT_EQ(v.y, std::round(v.y));
    // The bound is cut to a whole number as the tile does it, so "20" gives 20. The draw includes
    // the lower end and leaves out the upper one, so each axis lies in -20 to 19.
    const float bound = std::trunc(std::stof(GetParam().bump));
    EXPECT_GE(v.x, -bound);
    EXPECT_LT(v.x, bound);
    EXPECT_GE(v.y, -bound);
    EXPECT_LT(v.y, bound);
}

INSTANTIATE_TEST_SUITE_P(Cases, TileBump,
                         testing::Values(BumpCase{"half_truncates_to_nothing", "0.5", false},
                                         BumpCase{"zero", "0", false}, BumpCase{"twenty", "20", true}),
                         vt_test::NameOf(&BumpCase::name));

// One row of the layer table. A null drawlayer leaves the key out of the properties altogether,
// which is a different case from a key with an empty value.
struct LayerCase {
    const char* name;
    const char* body;
    const char* drawlayer;  // nullptr: property absent
    const char* layer;      // layer of the top sprite
    int32_t fixid;          // -1: none
};

void PrintTo(const LayerCase& c, std::ostream* os) { *os << c.name; }

class TileLayer : public testing::TestWithParam<LayerCase> {};

TEST_P(TileLayer, NamesTheLayerAndTheFixtureOfTheTopSprite) {
    TileFixtures fx;
    t_TileProperties props{{"body", GetParam().body}};
    // The key is added solely for rows that name a layer. Storing a null pointer in a std::string
    // would be undefined behaviour.
    if (GetParam().drawlayer) props["drawlayer"] = GetParam().drawlayer;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), props);
    ASSERT_TRUE(tile->m_crystalizedSprites);
    ASSERT_GE(tile->m_crystalizedSprites->p_Length(), 1);
    Ref<c_JsonObject> top = tile->m_crystalizedSprites->p_Get(0)->p_AsObject();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->p_GetString("layer"), GetParam().layer);
    // The -1 passed as default comes back when the sprite has no "fixid", so a missing number and
    // a row's "none" compare equal. A present number counts from 0, so 0 means the first fixture,
    // not none.
    EXPECT_EQ(top->p_GetInt("fixid", -1), GetParam().fixid);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TileLayer,
    testing::Values(LayerCase{"static_default_is_main_and_numbered", "static", nullptr, "main", 0},
                    LayerCase{"dynamic_default_is_main_and_numbered", "dynamic", nullptr, "main", 0},
                    LayerCase{"static_empty_stays_static_and_numbered", "static", "", "static", 0},
                    LayerCase{"dynamic_empty_is_main", "dynamic", "", "main", 0},
                    LayerCase{"back_layer_follows_no_body", "dynamic", "main_back", "main_back", -1},
                    LayerCase{"sprite_tile_empty_keeps_game_as_main", "", "", "main", 0}),
    vt_test::NameOf(&LayerCase::name));

// Places the body and its sprites apart, as two calls that share a position and a scale, then
// moves the body alone to show that the sprite takes its position from the fixture.
TEST(TilePlacement, SpritesWithABodyFollowItsFixtureAndCarryTheGroupId) {
    TileFixtures fx;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"body", "dynamic"}});
    b2World world(b2Vec2(0.0f, 0.0f));
    Ref<c_ZelCanvas> canvas = Canvas();
    b2Body* body = tile->p_PlaceBody(&world, c_Vector2(40.0f, 30.0f), 0.5f, 2.0f);
    // The sprites get angle 0 although the body was placed at 0.5. The body is passed in so that
    // the top sprite can find the fixture it belongs to.
    auto sprites = tile->p_PlaceSprites(canvas.get(), c_Vector2(40.0f, 30.0f), 0.0f, 2.0f, 12345, body);
    ASSERT_EQ(sprites.size(), 1u);
    const Ref<c_ZelSprite>& s = sprites[0];
    EXPECT_EQ(s->m_groupId, 12345);
    ASSERT_TRUE(s->m_followsFixture);
    EXPECT_FLOAT_EQ(s->p_scale(), 1.0f);  // its outline is the fixture's, already scaled
    ASSERT_EQ(s->m_children.size(), 1u);
    // The child is not a fixture's outline, so nothing has scaled it yet and it carries the factor
    // 2 itself. Giving the factor to the parent as well would enlarge the outline twice.
    EXPECT_FLOAT_EQ(s->m_children[0]->p_scale(), 2.0f);
    EXPECT_EQ(s->m_layer.lock(), canvas->p_GetLayer("main"));
    // SetTransform moves the body at once, without a world step. The sprite catches up when
    // p_Update is called.
    body->SetTransform(b2Vec2(70.0f, 80.0f), 0.0f);
    s->p_Update();
    EXPECT_FLOAT_EQ(s->p_x(), 70.0f);
    EXPECT_FLOAT_EQ(s->p_y(), 80.0f);
    // The world is a local variable, so this call must come before the end of the test, while the
    // pointer it passes is still valid.
    bb_box2dsprites_ForgetWorld(&world);
}

// The state of the generator one draw before the given one.
uint32_t StateBefore(uint32_t next) {
    // The generator steps by next = a * state + c modulo 2^32, and unsigned arithmetic wraps in
    // just that way. Going back means subtracting c first and then multiplying by the inverse of
    // a.
    const uint32_t a = 1664525u, c = 1013904223u;
    uint32_t inv = 1;
    // With inv = 1 the product a * inv is right in its lowest bit, because a is odd. Each round
    // doubles the right bits, 1, 2, 4, 8, 16, 32, so five rounds fill the whole word.
    for (int i = 0; i < 5; ++i) inv *= 2u - a * inv;
    // Worked example: for next = 1013904223 the difference is 0, so the state before is 0, and a
    // step from 0 does give 0 * a + c = 1013904223.
    return (next - c) * inv;
}

struct ShiftCase {
    const char* name;
    const char* shiftscale;
    uint32_t state;  // the generator state of the scale draw
    float low, high;
};

void PrintTo(const ShiftCase& c, std::ostream* os) { *os << c.name; }

class TileShiftScale : public testing::TestWithParam<ShiftCase> {};

TEST_P(TileShiftScale, DrawsAFactorWithinItsBounds) {
    TileFixtures fx;
    SeedGuard seed;
    Dish d;
    // Made before the seed is set, so whatever making a tile does cannot use up one of the planned
    // draws.
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"shiftscale", GetParam().shiftscale}});
    // Two draws: the group id, then the scale factor.
    bb_random_Seed = static_cast<int32_t>(StateBefore(StateBefore(GetParam().state)));
    // The dish is still empty, so the first id drawn is accepted and the second draw is the scale.
    // A redrawn id would push the scale to a later draw and the chosen state would miss it.
    const int32_t id = tile->p_Place(d.dish.get(), c_Vector2(0.0f, 0.0f));
    ASSERT_FALSE(d.room->m_dynamicSprites.empty());
    for (const Ref<c_ZelSprite>& s : d.room->m_dynamicSprites) {
        EXPECT_EQ(s->m_groupId, id);
        // The tile has no body, so the factor shows directly on the placed sprites and not on a
        // fixture.
        EXPECT_GE(s->p_scale(), GetParam().low);
        EXPECT_LT(s->p_scale(), GetParam().high);
    }
}

// For "0.2" the smallest draw gives 1 - 0.2 = 0.8. For "2" the same sum would be -1, and the
// factor is 0.01 instead, so a tile is not mirrored or lost. The largest draw comes close to 1 + 2
// = 3, where rounding could reach the limit; the strict comparison rules that out.
INSTANTIATE_TEST_SUITE_P(Cases, TileShiftScale,
                         testing::Values(ShiftCase{"two_smallest_is_a_hundredth", "2", 0u, 0.0099f, 0.0101f},
                                         ShiftCase{"two_largest_stays_below_three", "2", 0xFFFFFFFFu, 2.999f, 3.0f},
                                         ShiftCase{"fifth_smallest", "0.2", 0u, 0.7999f, 0.8001f}),
                         vt_test::NameOf(&ShiftCase::name));

struct RotationCase {
    const char* name;
    const char* rotation;
    bool turned;
};

void PrintTo(const RotationCase& c, std::ostream* os) { *os << c.name; }

class TileRotation : public testing::TestWithParam<RotationCase> {};

// Sets up the generator so that a scrambled tile would get the largest turn, which cannot be
// mistaken for the unturned angle 0.
TEST_P(TileRotation, TurnsOnlyWhenScrambled) {
    TileFixtures fx;
    SeedGuard seed;
    Dish d;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"rotation", GetParam().rotation}});
    // Group id, then the rotation draw at its largest: 358 degrees.
    bb_random_Seed = static_cast<int32_t>(StateBefore(StateBefore(0xFFFFFFFFu)));
    // No "shiftscale" is given, so no scale is drawn in between and the rotation takes the draw
    // right after the id.
    tile->p_Place(d.dish.get(), c_Vector2(0.0f, 0.0f));
    ASSERT_FALSE(d.room->m_dynamicSprites.empty());
    EXPECT_FLOAT_EQ(d.room->m_dynamicSprites[0]->p_angle(), GetParam().turned ? 358.0f : 0.0f);
}

// The value must match "scramble" exactly. Anything else, a number of degrees included, leaves the
// sprite at angle 0.
INSTANTIATE_TEST_SUITE_P(Cases, TileRotation,
                         testing::Values(RotationCase{"scramble", "scramble", true},
                                         RotationCase{"degrees_are_not_read", "45", false},
                                         RotationCase{"other_capitals", "Scramble", false}),
                         vt_test::NameOf(&RotationCase::name));

TEST(TilePlacement, APhysicsTileBecomesAnItemWithTheTilesValues) {
    TileFixtures fx;
    Dish d;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(),
                                   {{"body", "dynamic"},
                                    {"class", "Plankton"},
                                    {"material", "meat"},
                                    {"calories", "12.5"},
                                    {"bouyancy", "-0.25"},
                                    {"drag", "3"},
                                    {"behavior", "bump,decompose"}});
    // The tile is made directly and not through a tileset, so the batch name has to be filled in
    // by hand for the item to pick up.
    tile->m_batchName = "food";
    const int32_t id = tile->p_Place(d.dish.get(), c_Vector2(10.0f, 20.0f));
    // The id that p_Place returns is the one handle the caller gets, so the item must be found in
    // the dish under it.
    c_Item* item = c_Item::m_GetItemByID(d.dish.get(), id);
    ASSERT_TRUE(item);
    // The "class" property chooses the C++ type of the item. Without it the item is a
    // c_ItemGeneric, as the plant test shows.
    EXPECT_TRUE(dynamic_cast<c_ItemPlankton*>(item));
    EXPECT_EQ(item->m_id, id);
    EXPECT_EQ(item->m_batch, "food");
    EXPECT_EQ(item->m_properties, tile->m_properties);  // shared, not copied
    EXPECT_EQ(item->m_type, k_ITEM_MEAT);
    EXPECT_FLOAT_EQ(item->m_calories, 12.5f);
    // The property key is spelled "bouyancy" and the member m_buoyancy. The key has to keep its
    // spelling, or the value of such a tile would no longer be read.
    EXPECT_FLOAT_EQ(item->m_buoyancy, -0.25f);
    EXPECT_FLOAT_EQ(item->m_drag, 3.0f);
    // The list is cut at the comma and keeps the order in which it was written.
    EXPECT_EQ(item->m_behaviours, (std::vector<std::string>{"bump", "decompose"}));
    ASSERT_TRUE(item->m_body);
    // The link works in both directions: the item holds its body, and the body leads back to the
    // same item.
    EXPECT_EQ(c_Item::m_FromBody(item->m_body), item);
    ASSERT_EQ(item->m_sprites.size(), 1u);
    EXPECT_EQ(item->m_sprites[0]->m_groupId, id);
    EXPECT_TRUE(d.room->m_dynamicSprites.empty());  // an item's sprites are its own
}

TEST(TilePlacement, ATileWithoutAMaterialMakesAPlant) {
    TileFixtures fx;
    Dish d;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {{"body", "static"}});
    const int32_t id = tile->p_Place(d.dish.get(), c_Vector2(0.0f, 0.0f));
    c_Item* item = c_Item::m_GetItemByID(d.dish.get(), id);
    ASSERT_TRUE(item);
    EXPECT_TRUE(dynamic_cast<c_ItemGeneric*>(item));
    EXPECT_EQ(item->m_type, k_ITEM_PLANT);
    // A static tile becomes an item as well; "static" changes the body's type, not the kind of
    // thing that is placed.
    EXPECT_EQ(item->m_body->GetType(), b2_staticBody);
}

// The id of a placement is drawn again while the dish holds it already, so
// removing one placement by its id never takes another's pieces along.
TEST(TilePlacement, ATakenGroupIdIsDrawnAgain) {
    TileFixtures fx;
    SeedGuard seed;
    Dish d;
    // Two kinds of tile are needed, because ids are held in two places: an item placement by the
    // dish's items, a sprite placement by the room's sprites. A new id must be checked against
    // both.
    Ref<c_TileSVG> item = MakeTile(fx, vt_test::SquareSvg(), {{"body", "dynamic"}});
    Ref<c_TileSVG> sprite = MakeTile(fx, vt_test::SquareSvg(), {});
    bb_random_Seed = 4242;
    const int32_t first = item->p_Place(d.dish.get(), c_Vector2(0.0f, 0.0f));
    bb_random_Seed = 4242;  // the next draw gives the same id again
    const int32_t second = sprite->p_Place(d.dish.get(), c_Vector2(0.0f, 0.0f));
    bb_random_Seed = 4242;
    // From the same seed the ids come in the same order again. The first is held by the first item
    // and the next by the sprite placement, so this call has to pass over both before it finds a
    // free one.
    const int32_t third = item->p_Place(d.dish.get(), c_Vector2(0.0f, 0.0f));
    EXPECT_NE(first, second);
    EXPECT_NE(first, third);
    EXPECT_NE(second, third);
    // Ids that were drawn again must keep to the same range as first draws, both ends included.
    for (int32_t id : {first, second, third}) {
        EXPECT_GE(id, c_Tile::m_GROUP_LOW);
        EXPECT_LE(id, c_Tile::m_GROUP_HIGH);
    }
    // Removing the sprite placement leaves both items.
    for (const Ref<c_ZelSprite>& s : d.room->m_dynamicSprites)
        if (s->m_groupId == second) s->p_Die();
    // The loop above goes through the room's list, and an item's sprites are not in it, so both
    // items must still be found by their ids.
    EXPECT_TRUE(c_Item::m_GetItemByID(d.dish.get(), first));
    EXPECT_TRUE(c_Item::m_GetItemByID(d.dish.get(), third));
}

TEST(TilePlacement, SpriteTilesGoToTheRoomOnTheirLayers) {
    TileFixtures fx;
    Dish d;
    Ref<c_TileSVG> back = MakeTile(fx, vt_test::SquareSvg(), {{"drawlayer", "main_back"}});
    const int32_t id = back->p_Place(d.dish.get(), c_Vector2(5.0f, 6.0f));
    // Without a body, both layers of the drawing become sprites of their own. One "drawlayer" and
    // one group id apply to the two alike.
    ASSERT_EQ(d.room->m_dynamicSprites.size(), 2u);
    for (const Ref<c_ZelSprite>& s : d.room->m_dynamicSprites) {
        EXPECT_EQ(s->m_groupId, id);
        EXPECT_EQ(s->m_layer.lock(), d.canvas->p_GetLayer("main_back"));
        EXPECT_FLOAT_EQ(s->p_x(), 5.0f);
        EXPECT_FLOAT_EQ(s->p_y(), 6.0f);
    }
    // A tile on the "static" layer ends up in the room's other list, m_staticSprites, so code that
    // looks for a placement by its id has to know of both lists.
    Ref<c_TileSVG> onStatic = MakeTile(fx, vt_test::SquareSvg(), {{"drawlayer", "static"}});
    onStatic->p_Place(d.dish.get(), c_Vector2(0.0f, 0.0f));
    EXPECT_EQ(d.room->m_staticSprites.size(), 2u);
}

TEST(TilePlacement, WithoutARoomASpriteTileIsLoggedAndNothingBreaks) {
    TileFixtures fx;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), {});
    LogCapture log;
    // The dish has neither canvas nor room, yet a valid id comes back, so the return value alone
    // does not tell whether anything was placed.
    EXPECT_GE(tile->p_Place(dish.get(), c_Vector2(0.0f, 0.0f)), c_Tile::m_GROUP_LOW);
    // One line is logged for the placement, not one for each of the drawing's two layers.
    EXPECT_EQ(log.Count("ERROR: tile placed in a dish without a room"), 1) << log.Text();
}

TEST(TilePlacement, APhysicsTileWithoutAGameLayerPlacesNothingButItsId) {
    TileFixtures fx;
    Dish d;
    // Declared outside the block so that the tile outlives the capture, which is there just for
    // the error that making this tile logs.
    Ref<c_TileSVG> tile;
    {
        LogCapture quiet;
        tile = MakeTile(fx, vt_test::Svg(20, 20, {{"rock", "0,0 20,0 20,20"}}), {{"body", "dynamic"}});
    }
    const int32_t id = tile->p_Place(d.dish.get(), c_Vector2(0.0f, 0.0f));
    EXPECT_GE(id, c_Tile::m_GROUP_LOW);
    EXPECT_TRUE(d.room->m_dynamicSprites.empty());
    // The id is a number that nothing in the dish answers to, so callers must be ready for a null
    // item.
    EXPECT_FALSE(c_Item::m_GetItemByID(d.dish.get(), id));
}

}  // namespace

namespace {

// One row of the density table. The expected value 0.1 is the default, so it marks the rows whose
// text is missing or turned down.
struct DensityCase {
    const char* name;
    const char* density;  // nullptr: property absent
    float expected;
};

void PrintTo(const DensityCase& c, std::ostream* os) { *os << c.name; }

class TileDensity : public testing::TestWithParam<DensityCase> {};

// A tile may give its fixtures a density; anything that is no positive
// number keeps the default.
TEST_P(TileDensity, SetsTheFixturesDensity) {
    TileFixtures fx;
    t_TileProperties props{{"body", "dynamic"}};
    if (GetParam().density) props["density"] = GetParam().density;
    Ref<c_TileSVG> tile = MakeTile(fx, vt_test::SquareSvg(), props);
    ASSERT_EQ(tile->m_fixtureDefs.size(), 1u);
    // The density is checked twice: here in the tile's definition, and below through the mass,
    // which shows that it reaches the real fixture.
    EXPECT_FLOAT_EQ(tile->m_fixtureDefs[0].m_density, GetParam().expected);
    b2World world(b2Vec2(0.0f, 0.0f));
    b2Body* body = tile->p_PlaceBody(&world, c_Vector2(0.0f, 0.0f), 0.0f, 1.0f);
    // The square's area is 400, so "0.5" must weigh 200 and a tile that falls back to the default
    // 40.
    EXPECT_NEAR(body->GetMass(), 400.0f * GetParam().expected, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Cases, TileDensity,
                         testing::Values(DensityCase{"absent", nullptr, 0.1f}, DensityCase{"given", "0.5", 0.5f},
                                         DensityCase{"zero", "0", 0.1f}, DensityCase{"negative", "-2", 0.1f},
                                         DensityCase{"not_a_number", "heavy", 0.1f}),
                         vt_test::NameOf(&DensityCase::name));

struct BehaviorCase {
    const char* name;
    const char* behavior;
    bool attached;
};

void PrintTo(const BehaviorCase& c, std::ostream* os) { *os << c.name; }

class TileSpriteBehavior : public testing::TestWithParam<BehaviorCase> {};

// Follows a behaviour name through both stages: the JSON kept by the tile, where the top sprite
// and its child must each carry it, and the sprite made from that JSON.
TEST_P(TileSpriteBehavior, IsCarriedByEverySpriteAndChild) {
    TileFixtures fx;
    Ref<c_TileSVG> tile =
        MakeTile(fx, vt_test::SquareSvg(), {{"body", "dynamic"}, {"spritebehavior", GetParam().behavior}});
    ASSERT_EQ(tile->m_crystalizedSprites->p_Length(), 1);
    Ref<c_JsonObject> top = tile->m_crystalizedSprites->p_Get(0)->p_AsObject();
    Ref<c_JsonValue> children = top->p_Get("cld");
    ASSERT_TRUE(children && children->p_IsArray());
    ASSERT_EQ(children->p_AsArray()->p_Length(), 1);
    for (const Ref<c_JsonObject>& o : {top, children->p_AsArray()->p_Get(0)->p_AsObject()}) {
        Ref<c_JsonValue> behav = o->p_Get("behav");
        // A missing "behav", one that is no array and an empty array all count as not attached, so
        // the test does not fix how an unknown name is left out.
        const bool has = behav && behav->p_IsArray() && behav->p_AsArray()->p_Length() == 1;
        EXPECT_EQ(has, GetParam().attached);
    }
    // Every placement makes the behaviours anew.
    Ref<c_ZelCanvas> canvas = Canvas();
    // The tile has a fixture, but the body passed is null: sprites can be placed on their own,
    // with nothing to follow.
    auto sprites = tile->p_PlaceSprites(canvas.get(), c_Vector2(0.0f, 0.0f), 0.0f, 1.0f, 10001, nullptr);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0]->m_behaviors.size(), GetParam().attached ? 1u : 0u);
    ASSERT_EQ(sprites[0]->m_children.size(), 1u);
}

// Names are matched with their capitals, so "Heartbeat" is as unknown as "twirl". An unknown name
// costs the sprite its behaviour, not its place.
INSTANTIATE_TEST_SUITE_P(Cases, TileSpriteBehavior,
                         testing::Values(BehaviorCase{"known", "heartbeat", true},
                                         BehaviorCase{"unknown", "twirl", false},
                                         BehaviorCase{"other_capitals", "Heartbeat", false}),
                         vt_test::NameOf(&BehaviorCase::name));

}  // namespace
