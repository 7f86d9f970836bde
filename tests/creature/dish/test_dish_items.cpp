// Items in the dish, the cached environment and the position log.
#include <gtest/gtest.h>

#include "creature/dishengine.h"
#include "creature/item.h"
#include "dish_util.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/log_capture.h"

using vt_test::FakeRoom;
using vt_test::FrameClock;
using vt_test::LogCapture;
using vt_test::MakeSwimmer;

namespace {

// The world owns the body, and the pointer is valid only until the body is destroyed. It is
// dynamic and has a fixture with density, so it has mass and can be moved and slowed.
// CreateFixture copies the shape, so the local circle may go out of scope.
b2Body* Ball(c_DishEngine& dish, float x, float y) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x, y);
    b2Body* body = dish.m_physics->m_world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 10;
    body->CreateFixture(&circle, 1.0f);
    return body;
}

struct DishItems : testing::Test {
    FrameClock frames;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    LogCapture quiet;
    // The returned reference keeps the item alive for the test after the dish has dropped it from
    // its list.
    Ref<c_Item> Add(float x, float y) {
        Ref<c_Item> item = c_Item::m_CreateClass(dish.get(), Ball(*dish, x, y), "rock");
        dish->p_AddItem(item);
        return item;
    }
    // Returns the steps the dish ran, which need not equal the updates: a frame lasts 17 ms, and
    // steps depend on the dish's clock.
    int64_t Run(int updates) {
        const int64_t before = dish->m_stepsRun;
        for (int i = 0; i < updates; ++i) {
            frames.Advance(17);
            dish->p_Update();
        }
        return dish->m_stepsRun - before;
    }
};

TEST_F(DishItems, ItemsFeelTheWaterOnlyWhileLive) {
    Ref<c_Item> item = Add(0, 0);
    item->m_body->SetLinearVelocity(b2Vec2(200, 0));
    dish->m_live = false;
    Run(10);
    // Exact equality: while the dish is not live neither drag nor movement applies, so the speed
    // of 200 is kept without moving the item.
    EXPECT_FLOAT_EQ(item->m_body->GetLinearVelocity().x, 200.0f);
    EXPECT_FLOAT_EQ(item->m_body->GetPosition().x, 0.0f);
    dish->m_live = true;
    Run(10);
    EXPECT_LT(item->m_body->GetLinearVelocity().x, 200.0f);  // drag slowed it
    EXPECT_GT(item->m_body->GetPosition().x, 0.0f);
}

TEST_F(DishItems, ItemsAreFoundByPositiveIdsOnly) {
    Ref<c_Item> a = Add(0, 0);
    // Makes sure that -m_id below really is a negative number.
    ASSERT_GT(a->m_id, 0);
    EXPECT_EQ(dish->p_GetItemByID(a->m_id), a.get());
    EXPECT_EQ(dish->p_GetItemByID(0), nullptr);
    EXPECT_EQ(dish->p_GetItemByID(-a->m_id), nullptr);
}

// An item that died waits in the dish's list until the next update, and its
// id is free at once: a tile placed meanwhile (a room built again after a
// clear) may draw it, and the id then finds the new item, not the dead one.
TEST_F(DishItems, TheIdOfAnItemThatDiedFindsTheLivingItemThatTookIt) {
    Ref<c_Item> dead = Add(0, 0);
    const int32_t id = dead->m_id;
    dead->p_Die();
    ASSERT_EQ(dish->m_items.size(), 1u) << "the dead item waits for the next update";
    EXPECT_EQ(dish->p_GetItemByID(id), nullptr);
    Ref<c_Item> born = Add(50, 0);
    // Succeeds only because the id was freed at death. The dead item still stands first in the
    // list, so the lookup has to pass over it to reach this one.
    ASSERT_TRUE(born->p_SetId(id));
    EXPECT_EQ(dish->p_GetItemByID(id), born.get());
}

TEST_F(DishItems, ClearKillsItemsAndCreaturesAndTheListsEmptyInTheNextUpdate) {
    Add(0, 0);
    Add(50, 0);
    MakeSwimmer(*dish, 100, 100, 2);
    auto room = bb_New<FakeRoom>();
    dish->p_SetRoom(room);
    dish->p_Clear();
    // Clearing only marks the items dead; the entries stay until the dish's next update, so code
    // that walks the list in between has to expect dead ones.
    EXPECT_EQ(dish->m_items.size(), 2u);
    for (const auto& item : dish->m_items) EXPECT_TRUE(item->m_dead);
    Run(1);
    EXPECT_TRUE(dish->m_items.empty());
    EXPECT_TRUE(dish->m_creatures.empty());
    EXPECT_EQ(room->clears, 1);
}

TEST_F(DishItems, RemovingAnItemKillsItAndDropsItsFirstOccurrence) {
    Ref<c_Item> a = Add(0, 0);
    dish->p_AddItem(a);  // listed twice: no check for duplicates
    dish->p_RemoveItem(a);
    EXPECT_TRUE(a->m_dead);
    // One of the two entries is gone. The other points to the same dead item and leaves with the
    // next update.
    EXPECT_EQ(dish->m_items.size(), 1u);
    Run(1);
    EXPECT_TRUE(dish->m_items.empty());
}

TEST(DishEnvironment, StaticsAreDrawnOnceUntilTheEnvironmentIsRedrawn) {
    LogCapture quiet;
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    canvas->p_SetSize(200, 100);
    Ref<c_DrawLayer> bg = canvas->p_AddDrawLayer("bgcolor", -100, true, 1);
    auto dish = c_DishEngine::m_new();
    dish->m_canvas = canvas;
    auto room = bb_New<FakeRoom>();
    dish->p_SetRoom(room);
    dish->p_Draw3();
    dish->p_Draw3();
    // Two draws, but the statics were drawn only in the first; the second reused what the layers
    // already held.
    EXPECT_EQ(room->statics, 1);
    EXPECT_EQ(room->draws, 2);
    EXPECT_FALSE(bg->p_IsEmpty());  // the background colour
    dish->p_RedrawEnvironment();
    // The redraw request empties the layer at once, and the next draw fills it again, which brings
    // the statics to 2.
    EXPECT_TRUE(bg->p_IsEmpty());
    dish->p_Draw3();
    EXPECT_EQ(room->statics, 2);
}

TEST(DishDebugKeys, HoldingPLogsEveryCreaturesPlaceAndTheRoomSize) {
    FrameClock frames;
    auto dish = c_DishEngine::m_new();
    dish->p_SetRoom(bb_New<FakeRoom>());
    MakeSwimmer(*dish, 10, 20, 1);
    MakeSwimmer(*dish, 30, 40, 1);
    FrameClock::Hold(80, true);
    LogCapture log;
    // Called directly, without the rest of the dish's update. 80 is P, and the room's size is
    // logged once for each creature, hence 2.
    dish->p_UpdateCreatures();
    FrameClock::Hold(80, false);
    EXPECT_EQ(log.Count("  room dims: "), 2);
    EXPECT_EQ(log.Count("  creature pos : "), 2);
}

}  // namespace
