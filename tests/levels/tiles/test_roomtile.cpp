// Placed-tile records of the room model building their placement in a dish
// and taking it out again, without touching another record's placement.
#include <gtest/gtest.h>

#include "content/lightscripts.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "levels/liveroom.h"
#include "levels/roomrecords.h"
#include "levels/tileset.h"
#include "scene2d/sprite.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"
#include "tiles_util.h"

using vt_test::LogCapture;

namespace {

// Drives room tile records against a real dish: a test makes a RoomDish, creates records by
// tileset and batch name, then calls p_BuildTile and p_DestroyTile on them. A record's m_groupId
// ties it to what it placed: zero while nothing stands, positive after a successful build, and the
// key under which item, sprites and lights are found. The tileset store is static, so RoomDish
// empties it on entry and on exit.
struct RoomDish {
    Ref<c_ZelCanvas> canvas = bb_New<c_ZelCanvas>();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Room> room = c_Room::m_new();
    RoomDish() {
        c_Tileset::m_Clear();
        canvas->p_InitZelCanvas();
        canvas->p_AddDrawLayer("main_back", -10, false, 1);
        canvas->p_AddDrawLayer("static", -5, true, 1);
        dish->m_canvas = canvas;
        c_Room::m_SetDishRoom(dish.get(), room);
        c_LightScriptInterface::m_InitGlobals();
    }
    ~RoomDish() { c_Tileset::m_Clear(); }
    // Searches both sprite lists of the room and skips sprites flagged m_removed, so the count can
    // reach zero even while flagged entries still sit in a list.
    int Sprites(int32_t id) const {
        int n = 0;
        for (const auto* list : {&room->m_staticSprites, &room->m_dynamicSprites})
            for (const Ref<c_ZelSprite>& s : *list)
                if (s->m_groupId == id && !s->m_removed) ++n;
        return n;
    }
};

TEST(RoomTileRecord, BuildsItsPlacementOnceAndTakesItOutWhole) {
    RoomDish d;
    auto plant = c_RoomTile::m_Create("reef", "plant", c_Vector2(10.0f, 10.0f));
    // The capitalised tileset name must still resolve, or the positive id asserted below never
    // comes; batch names get no such leniency, as the 'Rock' case shows.
    auto weed = c_RoomTile::m_Create("Reef", "weed", c_Vector2(60.0f, 10.0f));
    auto fae = c_RoomTile::m_Create("ocean", "fae", c_Vector2(110.0f, 10.0f));
    plant->p_BuildTile(d.dish.get());
    weed->p_BuildTile(d.dish.get());
    fae->p_BuildTile(d.dish.get());
    ASSERT_GT(plant->m_groupId, 0);
    ASSERT_GT(weed->m_groupId, 0);
    ASSERT_GT(fae->m_groupId, 0);
    EXPECT_TRUE(c_Item::m_GetItemByID(d.dish.get(), plant->m_groupId));
    EXPECT_GT(d.Sprites(weed->m_groupId), 0);

    {
        LogCapture log;
        const int32_t before = plant->m_groupId;
        plant->p_BuildTile(d.dish.get());
        EXPECT_EQ(plant->m_groupId, before);
        EXPECT_EQ(log.Count("ERROR: RoomTile is trying to re-build its tile before deleting the old one!"), 1);
        // The two are the plant and the fae, since weed has sprites but no item; a second plant
        // would make three.
        EXPECT_EQ(c_Item::m_ItemsOf(d.dish.get()).size(), 2u);
    }

    // Kept aside because p_DestroyTile resets m_groupId to zero.
    const int32_t weedId = weed->m_groupId;
    weed->p_DestroyTile(d.dish.get());
    EXPECT_EQ(weed->m_groupId, 0);
    EXPECT_EQ(d.Sprites(weedId), 0);
    EXPECT_TRUE(c_Item::m_GetItemByID(d.dish.get(), plant->m_groupId));  // others stay

    // Read again after p_DestroyTile, so the m_dead check relies on that call flagging the item
    // without freeing it.
    c_Item* faeItem = c_Item::m_GetItemByID(d.dish.get(), fae->m_groupId);
    ASSERT_TRUE(faeItem);
    ASSERT_FALSE(faeItem->m_lights.empty());
    EXPECT_EQ(faeItem->m_lights[0]->m_id, fae->m_groupId);  // the light carries the group id too
    fae->p_DestroyTile(d.dish.get());
    EXPECT_TRUE(faeItem->m_dead);
    EXPECT_EQ(fae->m_groupId, 0);
    // Destroying again is harmless.
    fae->p_DestroyTile(d.dish.get());
    EXPECT_EQ(fae->m_groupId, 0);
}

struct MissingCase {
    const char* name;
    const char* tileset;
    const char* batch;
    const char* logged;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MissingCase.
void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class RoomTileMissing : public testing::TestWithParam<MissingCase> {};

TEST_P(RoomTileMissing, IsLoggedAndKeepsGroupIdZero) {
    RoomDish d;
    auto record = c_RoomTile::m_Create(GetParam().tileset, GetParam().batch, c_Vector2(0.0f, 0.0f));
    // Capture starts after m_Create, so the one counted line must come from p_BuildTile.
    LogCapture log;
    record->p_BuildTile(d.dish.get());
    EXPECT_EQ(record->m_groupId, 0);
    EXPECT_EQ(log.Count(GetParam().logged), 1) << log.Text();
    EXPECT_TRUE(c_Item::m_ItemsOf(d.dish.get()).empty());
}

// The first case fails at the tileset; the other two get past it and fail at the batch, 'Rock'
// differing from the existing 'rock' only in case.
INSTANTIATE_TEST_SUITE_P(
    Cases, RoomTileMissing,
    testing::Values(MissingCase{"unknown_tileset", "coral", "rock", "ERROR: Could not find tileset 'coral'"},
                    MissingCase{"unknown_batch", "reef", "kelp", "ERROR: Could not find tile 'kelp'"},
                    MissingCase{"batch_names_are_exact", "reef", "Rock", "ERROR: Could not find tile 'Rock'"}),
    vt_test::NameOf(&MissingCase::name));

}  // namespace
