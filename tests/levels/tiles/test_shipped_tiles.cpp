// The tilesets shipped in data/tilesets: every one loads and every tile of
// every batch places without an error line; the game's egg, the ocean's
// fae and nests, and the reef's rocks, plants and weed are what the game
// expects of them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/lightscripts.h"
#include "content/scripthandler.h"
#include "content/tilesetscripts.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/tileplacer.h"
#include "levels/liveroom.h"
#include "levels/tileset.h"
#include "scene2d/sprite.h"
#include "scene2d/zelcanvas.h"
#include "tiles_util.h"

using vt_test::LogCapture;

namespace {

// Takes shipped tiles along the whole route from tileset name through batch and tile into a live
// dish, then inspects what arrived. A successful placement returns a group id, which leads to the
// item, if the tile makes one, and to its sprites; a failed one returns 0 and logs a line. Each
// test builds its own ShippedDish, while the fixture resets the static tileset store around it.
// The last tests also step the dish, to see how placed items move in still water.
struct ShippedDish {
    Ref<c_ZelCanvas> canvas = bb_New<c_ZelCanvas>();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Room> room = c_Room::m_new();
    ShippedDish() {
        canvas->p_InitZelCanvas();
        canvas->p_AddDrawLayer("main_back", -10, false, 1);
        canvas->p_AddDrawLayer("static", -5, true, 1);
        dish->m_canvas = canvas;
        c_Room::m_SetDishRoom(dish.get(), room);
        c_LightScriptInterface::m_InitGlobals();
    }
};

// The dish is a local of the test body, so it is gone before TearDown empties the tileset store.
class ShippedTiles : public testing::Test {
protected:
    void SetUp() override {
        c_Tileset::m_Clear();
        c_Asset::m_ClearTXT("");
    }
    void TearDown() override { c_Tileset::m_Clear(); }
};

TEST_F(ShippedTiles, EveryTilesetLoadsAndEveryTilePlacesWithoutAnErrorLine) {
    const auto names = bb_scripthandler_GetScriptFileList("tilesets/", ".mc");
    // Compared as sets, so the order of the file listing doesn't matter; a tileset added to the
    // folder has to be added here too.
    ASSERT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"game.mc", "ocean.mc", "reef.mc"}));
    ShippedDish d;
    LogCapture log;
    int placed = 0;
    for (const std::string& file : names) {
        Ref<c_Tileset> set = c_Tileset::m_Get(file);
        ASSERT_TRUE(set) << file;
        for (const std::string& batch : set->p_GetBatchNames()) {
            const auto& paths = set->m_batches[batch];
            EXPECT_FALSE(paths.empty()) << file << " " << batch;
            for (size_t i = 0; i < paths.size(); ++i) {
                // Picking by explicit index visits each tile of the batch in turn, so no variant
                // is left out.
                Ref<c_Tile> tile = set->p_PickFromBatch(batch, static_cast<int32_t>(i));
                ASSERT_TRUE(tile) << paths[i];
                // Box2D caps the corners of one polygon at b2_maxPolygonVertices, so each fixture
                // outline is measured before the tile is placed.
                for (const c_TileFixture& f : tile->m_fixtureDefs)
                    EXPECT_LE(f.m_vertices.size(), static_cast<size_t>(b2_maxPolygonVertices)) << paths[i];
                // Tiles stand 100 apart along x by running count: the first lands at 0, the third
                // at 200.
                const int32_t id = tile->p_Place(d.dish.get(), c_Vector2(100.0f * static_cast<float>(placed), 0.0f));
                ++placed;
                EXPECT_GE(id, c_Tile::m_GROUP_LOW) << paths[i];
                // A tile without a body definition makes no item, so the lookups below would fail
                // for it; reef weed is such a tile.
                if (!tile->m_bodyDef) continue;
                c_Item* item = c_Item::m_GetItemByID(d.dish.get(), id);
                ASSERT_TRUE(item) << paths[i];
                ASSERT_TRUE(item->m_body) << paths[i];
                EXPECT_TRUE(item->m_body->GetFixtureList()) << paths[i];
                EXPECT_GT(item->m_area, 0.0f) << paths[i];
            }
        }
    }
    // Guards against the loops passing by finding hardly anything to place.
    EXPECT_GE(placed, 12);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    // Counted apart, because a line with this text need not contain the word ERROR.
    EXPECT_EQ(log.Count("No context"), 0) << log.Text();
}

TEST_F(ShippedTiles, TheEggBatchOfTheGameTilesetGivesOneEgg) {
    ShippedDish d;
    LogCapture log;
    const int32_t id = bb_tileset_PlaceFromBatch(d.dish.get(), "game", "egg", c_Vector2(200.0f, 300.0f));
    // Both bounds are inclusive, and the 0 of a failed placement falls outside them.
    EXPECT_GE(id, 10000);
    EXPECT_LE(id, 99998);
    std::vector<c_Item*> items = c_Item::m_ItemsOf(d.dish.get());
    ASSERT_EQ(items.size(), 1u);
    // The cast checks the class of the object; m_type is a separate field and gets its own check
    // below.
    auto* egg = dynamic_cast<c_ItemEgg*>(items[0]);
    ASSERT_TRUE(egg);
    EXPECT_EQ(egg->m_id, id);
    EXPECT_EQ(d.dish->p_GetItemByID(id), egg);  // the dish holds it
    ASSERT_EQ(d.dish->m_items.size(), 1u);
    EXPECT_EQ(egg->m_type, k_ITEM_EGG);
    EXPECT_FLOAT_EQ(egg->m_calories, c_ItemEgg::m_CALORIES);
    EXPECT_EQ(egg->m_batch, "egg");
    ASSERT_TRUE(egg->m_body);
    EXPECT_EQ(egg->m_body->GetType(), b2_dynamicBody);
    // No step has run yet, so the body must still be where the call put it.
    EXPECT_NEAR(egg->m_body->GetPosition().x, 200.0f, 1e-3f);
    EXPECT_NEAR(egg->m_body->GetPosition().y, 300.0f, 1e-3f);
    EXPECT_FALSE(egg->m_sprites.empty());
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST_F(ShippedTiles, TheShellHalvesAreItemsThatDecompose) {
    ShippedDish d;
    for (const char* batch : {"eggpiece1", "eggpiece2"}) {
        const int32_t id = bb_tileset_PlaceFromBatch(d.dish.get(), "game", batch, c_Vector2(0.0f, 0.0f));
        c_Item* piece = c_Item::m_GetItemByID(d.dish.get(), id);
        ASSERT_TRUE(piece) << batch;
        EXPECT_TRUE(dynamic_cast<c_ItemGeneric*>(piece)) << batch;
        // The whole list is compared, so an extra behaviour fails as surely as a missing one.
        EXPECT_EQ(piece->m_behaviours, std::vector<std::string>{"decompose"}) << batch;
    }
}

TEST_F(ShippedTiles, TheOceanHoldsNestsThatSpawnFaeAndPlankton) {
    ShippedDish d;
    const int32_t nest = bb_tileset_PlaceFromBatch(d.dish.get(), "ocean", "nest", c_Vector2(0.0f, 0.0f));
    EXPECT_TRUE(dynamic_cast<c_ItemNest*>(c_Item::m_GetItemByID(d.dish.get(), nest)));
    for (const char* batch : {"fae", "plankton"}) {
        const int32_t id = bb_tileset_PlaceFromBatch(d.dish.get(), "ocean", batch, c_Vector2(50.0f, 0.0f));
        c_Item* item = c_Item::m_GetItemByID(d.dish.get(), id);
        // A dynamic_cast of null gives null, so this stops the test both for a missing item and
        // for one of another class, before its fields are read.
        ASSERT_TRUE(dynamic_cast<c_ItemPlankton*>(item)) << batch;
        EXPECT_EQ(item->m_type, k_ITEM_PLANKTON) << batch;
        EXPECT_GT(item->m_calories, 0.0f) << batch;
    }
}

TEST_F(ShippedTiles, TheReefHasStaticRocksEdiblePlantsAndWeedBehind) {
    ShippedDish d;
    const int32_t rock = bb_tileset_PlaceFromBatch(d.dish.get(), "reef", "rock", c_Vector2(0.0f, 0.0f));
    c_Item* r = c_Item::m_GetItemByID(d.dish.get(), rock);
    ASSERT_TRUE(r);
    // A static body is not moved by the Box2D solver, whereas the plant below is dynamic and can
    // drift.
    EXPECT_EQ(r->m_body->GetType(), b2_staticBody);
    EXPECT_EQ(r->m_type, k_ITEM_ROCK);
    const int32_t plant = bb_tileset_PlaceFromBatch(d.dish.get(), "reef", "plant", c_Vector2(100.0f, 0.0f));
    c_Item* p = c_Item::m_GetItemByID(d.dish.get(), plant);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->m_body->GetType(), b2_dynamicBody);
    EXPECT_EQ(p->m_type, k_ITEM_PLANT);
    EXPECT_FLOAT_EQ(p->m_calories, 25.0f);
    const int32_t weed = bb_tileset_PlaceFromBatch(d.dish.get(), "reef", "weed", c_Vector2(200.0f, 0.0f));
    // Weed is scenery only: its id is valid but leads to sprites, not to an item.
    EXPECT_FALSE(c_Item::m_GetItemByID(d.dish.get(), weed));
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(d.room->m_dynamicSprites.empty());
    // Every dynamic sprite has to carry the weed's id, so rock and plant must have added none to
    // this list.
    for (const Ref<c_ZelSprite>& s : d.room->m_dynamicSprites) {
        EXPECT_EQ(s->m_groupId, weed);
        EXPECT_EQ(s->m_layer.lock(), d.canvas->p_GetLayer("main_back"));
        EXPECT_FALSE(s->m_behaviors.empty());  // it sways
    }
}

// Tries the two lookups that can fail: an unknown tileset, then an unknown batch in a tileset that
// exists. Both return 0, and the log tells them apart.
TEST_F(ShippedTiles, AMissingTilesetOrBatchIsLoggedAndPlacesNothing) {
    ShippedDish d;
    LogCapture log;
    EXPECT_EQ(bb_tileset_PlaceFromBatch(d.dish.get(), "nowhere", "egg", c_Vector2(0.0f, 0.0f)), 0);
    EXPECT_EQ(bb_tileset_PlaceFromBatch(d.dish.get(), "game", "omelette", c_Vector2(0.0f, 0.0f)), 0);
    EXPECT_TRUE(c_Item::m_ItemsOf(d.dish.get()).empty());
    EXPECT_EQ(log.Count("TILESET NOT FOUND IN SCRIPTS.txt : nowhere"), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR: tileset 'game' has no tile in batch 'omelette'"), 1) << log.Text();
}

}  // namespace

namespace {

// Eggs, shells and fae are placed by items, below the rooms' layer, through
// the placer the tilesets install.
TEST_F(ShippedTiles, ItemsBelowTheRoomsPlaceTilesThroughTheInstalledPlacer) {
    ShippedDish d;
    // Nothing in the test body installs the placer, so it must already be in place here.
    ASSERT_EQ(bb_tileplacer_placer, &bb_tileset_PlaceFromBatch);
    const int32_t id = bb_tileplacer_PlaceFromBatch(d.dish.get(), "game", "egg", c_Vector2(0.0f, 0.0f));
    EXPECT_TRUE(dynamic_cast<c_ItemEgg*>(d.dish->p_GetItemByID(id)));
    // The placer is a global shared with the other tests, so it is saved and put back. The checks
    // in between are EXPECTs, which carry on after a failure; an ASSERT would return early and
    // leave the pointer null.
    const t_TilePlacer saved = bb_tileplacer_placer;
    bb_tileplacer_placer = nullptr;
    LogCapture log;
    // With no placer set, the call must report 0 and a log line, and not jump through the null
    // pointer.
    EXPECT_EQ(bb_tileplacer_PlaceFromBatch(d.dish.get(), "game", "egg", c_Vector2(0.0f, 0.0f)), 0);
    EXPECT_EQ(log.Count("ERROR: no tile placer; batch 'egg' of tileset 'game' not placed"), 1);
    bb_tileplacer_placer = saved;
}

}  // namespace

namespace {

// A nest has to sink onto terrain before it settles: in still water it goes
// down at a pace the eye can follow, neither hanging in place nor dropping
// faster than the physics carries parts.
TEST_F(ShippedTiles, ANestSinksSteadilyInStillWater) {
    ShippedDish d;
    const int32_t id = bb_tileset_PlaceFromBatch(d.dish.get(), "ocean", "nest", c_Vector2(0.0f, 0.0f));
    c_Item* nest = d.dish->p_GetItemByID(id);
    ASSERT_TRUE(nest);
    // With wave force off, sideways drift should stay within the 5 units checked at the end.
    d.dish->m_waveForceOn = false;
    for (int step = 0; step < 300; ++step) d.dish->p_Step();  // five simulated seconds
    const b2Vec2 p = nest->m_body->GetPosition();
    const b2Vec2 v = nest->m_body->GetLinearVelocity();
    // Positive y is down. Starting from 0, a depth between 20 and 400 after 300 steps, or five
    // seconds, means an average of 4 to 80 units per second.
    EXPECT_GT(p.y, 20.0f);
    EXPECT_LT(p.y, 400.0f);
    // The speed at the last step is checked as well, since depth alone would also accept a nest
    // that dropped early and then stopped.
    EXPECT_GT(v.y, 2.0f);
    EXPECT_LT(v.y, 120.0f);
    EXPECT_NEAR(p.x, 0.0f, 5.0f);
}

// Food that is placed stays about where it was put: plants and eggs float
// level in still water.
TEST_F(ShippedTiles, PlantsAndEggsFloatLevelInStillWater) {
    ShippedDish d;
    d.dish->m_waveForceOn = false;
    const int32_t plant = bb_tileset_PlaceFromBatch(d.dish.get(), "reef", "plant", c_Vector2(0.0f, 0.0f));
    // Placed 200 to the side of the plant, so the two float apart.
    const int32_t egg = bb_tileset_PlaceFromBatch(d.dish.get(), "game", "egg", c_Vector2(200.0f, 0.0f));
    for (int step = 0; step < 300; ++step) d.dish->p_Step();
    for (int32_t id : {plant, egg}) {
        c_Item* item = d.dish->p_GetItemByID(id);
        ASSERT_TRUE(item);
        // Only height is held, to 5 units up or down; the nest must sink more than 20 in the same
        // 300 steps.
        EXPECT_NEAR(item->m_body->GetPosition().y, 0.0f, 5.0f) << item->m_batch;
    }
}

}  // namespace
