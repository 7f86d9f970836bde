// Stamp rules and room records placing real tiles of the shipped reef set,
// headless, with a real physics world.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "content/lightscripts.h"
#include "core/json.h"
#include "core/random.h"
#include "creature/creatureops.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "levels/liveroom.h"
#include "levels/roomgenerator.h"
#include "levels/roomrules.h"
#include "levels/stampscripts.h"
#include "levels/tileset.h"
#include "room_fixture.h"
#include "scene2d/asset.h"
#include "scene2d/sprite.h"
#include "scene2d/zellight.h"

namespace {

using vt_test::GridRoom;
using vt_test::LogCapture;

void Stamp(const std::string& name, const std::string& body) {
    c_Asset::m_txtMap["stamps/" + name + ".mc"] =
        "var initialize = func() {\n  var room = registerroom();\n  room.tileset = \"Reef\";\n" + body + "\n};\n";
}

class StampTiles : public testing::Test {
protected:
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Room> room = c_Room::m_new();
    int32_t savedSeed = bb_random_Seed;

    void SetUp() override {
        c_Tileset::m_Clear();
        c_LightScriptInterface::m_InitGlobals();
        dish->m_canvas = vt_test::RoomCanvas();
        c_Room::m_SetDishRoom(dish.get(), room);
        bb_random_Seed = 321;
    }
    void TearDown() override {
        bb_random_Seed = savedSeed;
        c_Tileset::m_Clear();
    }
    void Run(GridRoom& grid, const std::string& name) {
        LogCapture log;
        ASSERT_TRUE(c_StampScriptInterface::m_Run(grid.model.get(), dish.get(), name));
        EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    }
    // Living rocks (items of the batch) by the cell their body sits on.
    std::string RockCells(const GridRoom& grid) {
        std::string out;
        for (const c_Item* item : c_Item::m_ItemsOf(dish.get())) {
            if (item->m_batch != "rock" || !item->m_body) continue;
            const b2Vec2 p = item->m_body->GetPosition();
            for (const auto& c : grid.model->m_cells)
                if (std::abs(c->m_site.p_x() - p.x) < 0.5f && std::abs(c->m_site.p_y() - p.y) < 0.5f)
                    out += grid.names({c.get()});
        }
        return out;
    }
    // Placements of sprite tiles (weed) in the room: distinct group ids.
    size_t SpritePlacements() const {
        std::set<int32_t> ids;
        for (const auto* list : {&room->m_staticSprites, &room->m_dynamicSprites})
            for (const auto& s : *list)
                if (s->m_groupId >= 10000 && !s->m_removed) ids.insert(s->m_groupId);
        return ids.size();
    }
};

// An item is of the kind its call names, and its name is kept as the stamp
// gave it: a tile whose batch begins like a marker sets no marker, and a
// marker's name keeps every character.
TEST_F(StampTiles, AnItemKeepsTheKindItsCallNamesAndItsNameAsGiven) {
    GridRoom grid("...");
    Stamp("kinds", R"(  room.nextgroup("position:0.5,0.5");
  room.nextrule(1);
  room.tile("@@@spot");
  room.marker("a@@@b");
  room.run_rules();)");
    LogCapture log;
    ASSERT_TRUE(c_StampScriptInterface::m_Run(grid.model.get(), dish.get(), "kinds"));
    EXPECT_FALSE(room->p_HasMarker("spot"));
    EXPECT_TRUE(room->p_HasMarker("a@@@b"));
    EXPECT_FALSE(room->p_HasMarker("ab"));
}

TEST_F(StampTiles, ATileItemWithBelowAndFilledLandsOnEveryFilledNeighbourBelow) {
    //   a b c
    //   d e f     the top middle cell b has e below it: open, so nothing;
    //   g h i     e has h below it: filled, so one rock on h.
    GridRoom grid(".../.../.#.");
    Stamp("below_filled", R"(  room.nextgroup("position:0.5,0.5");
  room.nextrule(1);
  room.tile("rock", "below", "filled");
  room.run_rules();
  room.nextgroup("position:0.5,0");
  room.nextrule(1);
  room.tile("rock", "below", "filled");
  room.run_rules();)");
    Run(grid, "below_filled");
    EXPECT_EQ(RockCells(grid), "h");
}

TEST_F(StampTiles, ARuleWithOneUseLeavesAfterTheFirstCellItPlacedOn) {
    GridRoom grid("#####/#####");
    Stamp("one_rock", R"(  room.nextgroup("filled");
  room.nextrule(1, 1);
  room.tile("rock");
  room.run_rules();)");
    Run(grid, "one_rock");
    EXPECT_EQ(RockCells(grid), "a");
}

TEST_F(StampTiles, UntouchedInARuleSkipsTheCellsItsTilesAlreadyLandedOn) {
    //   # . #
    //   . . .      every open cell puts weed on its filled neighbours, each
    //   # # .      filled cell at most once: a, c, g, h.
    GridRoom grid("#.#/.../##.");
    Stamp("weed_once", R"(  room.nextgroup("empty");
  room.nextrule(1);
  room.tile("weed", "adjacent", "filled", "untouched");
  room.run_rules();)");
    Run(grid, "weed_once");
    EXPECT_EQ(SpritePlacements(), 4u);
    Stamp("weed_always", R"(  room.nextgroup("empty");
  room.nextrule(1);
  room.tile("weed", "adjacent", "filled");
  room.run_rules();)");
    Run(grid, "weed_always");
    // b: a, c; d: a, g; e: h; f: c; i: h.
    EXPECT_EQ(SpritePlacements(), 4u + 7u);
}

TEST_F(StampTiles, ARuleWithThreeCopiesIsDrawnThreeTimesInFour) {
    GridRoom grid(std::string(20, '.') + "/" + std::string(20, '.') + "/" + std::string(20, '.') + "/" +
                  std::string(20, '.') + "/" + std::string(20, '.') + "/" + std::string(20, '.') + "/" +
                  std::string(20, '.') + "/" + std::string(20, '.') + "/" + std::string(20, '.') + "/" +
                  std::string(20, '.'));
    Stamp("weighted", R"(  room.nextgroup("empty");
  room.nextrule(3);
  room.tile("weed");
  room.nextrule(1);
  room.run_rules();)");
    Run(grid, "weighted");
    const double share = static_cast<double>(SpritePlacements()) / 200.0;
    EXPECT_GT(share, 0.68);
    EXPECT_LT(share, 0.82);
}

TEST_F(StampTiles, ATileBatchTheTilesetLacksPlacesNothingYetUsesItsRule) {
    GridRoom grid("###");
    Stamp("no_batch", R"(  room.nextgroup("filled");
  room.nextrule(1, 1);
  room.tile("coral");
  room.nextrule(1);
  room.tile("rock");
  room.run_rules();)");
    LogCapture log;
    ASSERT_TRUE(c_StampScriptInterface::m_Run(grid.model.get(), dish.get(), "no_batch"));
    // The "coral" rule counts as placed and leaves after one cell; the
    // rock rule takes the cells after it.
    EXPECT_GE(RockCells(grid).size(), 2u);
}

TEST_F(StampTiles, ARunPlacesNoMoreThanItsLimitAndSaysSoOnce) {
    GridRoom grid(".../.../...");
    Stamp("crowded", R"(  room.nextgroup("empty");
  room.nextrule(1);
  room.tile("weed", "adjacent");
  room.marker("last");
  room.run_rules();)");
    const int64_t saved = c_StampScriptInterface::m_maxPlacements;
    c_StampScriptInterface::m_maxPlacements = 5;
    LogCapture log;
    const bool ok = c_StampScriptInterface::m_Run(grid.model.get(), dish.get(), "crowded");
    c_StampScriptInterface::m_maxPlacements = saved;
    EXPECT_TRUE(ok);
    EXPECT_EQ(SpritePlacements(), 5u);
    EXPECT_EQ(log.Count("ERROR: stamp 'crowded' placed 5 things, the rest are skipped"), 1);
    EXPECT_TRUE(room->p_HasMarker("last"));  // markers are not placements
}

// ---------------------------------------------------------------- records

TEST_F(StampTiles, TileRecordsAreRebuiltInPlaceAndMissingOnesAreLogged) {
    GridRoom grid("...");
    grid.model->m_tiles = {c_RoomTile::m_Create("reef", "rock", c_Vector2(75.0f, 25.0f)),
                           c_RoomTile::m_Create("nope", "rock", c_Vector2(25.0f, 25.0f)),
                           c_RoomTile::m_Create("reef", "coral", c_Vector2(125.0f, 25.0f))};
    LogCapture log;
    grid.model->p_AddTiles(dish.get());
    const int32_t first = grid.model->m_tiles[0]->m_groupId;
    EXPECT_GE(first, 10000);
    EXPECT_EQ(grid.model->m_tiles[1]->m_groupId, 0);
    EXPECT_EQ(grid.model->m_tiles[2]->m_groupId, 0);
    EXPECT_EQ(log.Count("ERROR: Could not find tileset 'nope'"), 1);
    EXPECT_EQ(log.Count("ERROR: Could not find tile 'coral'"), 1);
    EXPECT_EQ(RockCells(grid), "b");
    grid.model->p_AddTiles(dish.get());  // destroyed, then built again
    EXPECT_EQ(RockCells(grid), "b");     // one living rock: the first one died
}

TEST_F(StampTiles, CreatureRecordsWithAMissingFileOrAnUnsafeNamePlaceNothing) {
    GridRoom grid("...");
    grid.model->m_creatures = {c_RoomCreature::m_Create("no_such_creature", false, c_Vector2(25.0f, 25.0f)),
                               c_RoomCreature::m_Create("../levels/x", false, c_Vector2(25.0f, 25.0f)),
                               c_RoomCreature::m_Create("drifter", false, c_Vector2(75.0f, 25.0f))};
    LogCapture log;
    grid.model->p_AddCreatures(dish.get());
    EXPECT_EQ(grid.model->m_creatures[0]->m_id, 0);
    EXPECT_EQ(grid.model->m_creatures[1]->m_id, 0);
    EXPECT_EQ(log.Count("refused file name '../levels/x.json'"), 1);
    const int32_t id = grid.model->m_creatures[2]->m_id;
    ASSERT_GT(id, 0);
    ASSERT_NE(dish->p_GetCreatureByID(id), nullptr);
    grid.model->p_AddCreatures(dish.get());  // the first one dies, a new one comes
    int living = 0;
    for (const auto& c : dish->m_creatures) living += c->m_dead ? 0 : 1;
    EXPECT_EQ(living, 1);
    EXPECT_GT(grid.model->m_creatures[2]->m_id, 0);
}

TEST_F(StampTiles, RoomLightsPulseAndDeadOnesLeave) {
    Ref<c_ZelLight> on = c_ZelLight::m_new(), off = c_ZelLight::m_new();
    room->p_AddLight(on);
    room->p_AddLight(off);
    off->m_dead = true;
    room->p_Update();
    ASSERT_EQ(room->m_lights.size(), 1u);
    EXPECT_EQ(room->m_lights[0], on);
    EXPECT_TRUE(on->m_pulseTimer);  // set up on first use
}

}  // namespace

namespace {

TEST(StampEggs, EggsAreLaidByTheEggMakerWithTheCreatureFileWhenOneIsInstalled) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    const auto saved = c_CreatureOps::m_eggMaker;
    Ref<c_JsonArray> given;
    c_Vector2 where;
    c_CreatureOps::m_eggMaker = [&](c_DishEngine&, const c_Vector2& p, const Ref<c_JsonArray>& file) -> Ref<c_Item> {
        given = file;
        where.p_Copy(p);
        return nullptr;
    };
    const std::string text = bb_roomrules_CreatureText("drifter");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(bb_roomrules_PlaceCreature(dish.get(), text, true, c_Vector2(40.0f, 60.0f)), 0);
    {
        vt_test::LogCapture quiet;
        EXPECT_EQ(bb_roomrules_PlaceCreature(dish.get(), "[not json", true, c_Vector2(1.0f, 1.0f)), 0);
    }
    c_CreatureOps::m_eggMaker = saved;
    ASSERT_TRUE(given);
    EXPECT_EQ(given->p_Length(), 10);  // the whole creature file
    EXPECT_FLOAT_EQ(where.p_x(), 40.0f);
    EXPECT_FLOAT_EQ(where.p_y(), 60.0f);
}

}  // namespace
