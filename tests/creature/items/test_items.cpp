// Items in a real dish: classes by name, the type table, ids unique in the
// dish, behaviours that bump and decompose on the frame clock only while the
// dish is live, water drag and buoyancy per physics step, eating, and a
// clean exit of body and contact listeners however the item goes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/random.h"
#include "creature/contacts.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "items_world.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"
#include "tests/support/seed_guard.h"

using vt_test::Box;
using vt_test::BoxItem;
using vt_test::StepWorld;

namespace {

// Every frame of the test lasts ms milliseconds.
struct FrameTime {
    Ref<c_TimeKeeper> saved = c_TimeKeeper::m_main;
    explicit FrameTime(float ms) {
        c_TimeKeeper::m_main = c_TimeKeeper::m_new();
        c_TimeKeeper::m_main->m_delta = ms;
    }
    // Restoring in the destructor covers a failed ASSERT too, which returns early from the test;
    // otherwise later tests would run on this fixed delta.
    ~FrameTime() { c_TimeKeeper::m_main = saved; }
};

// ---------------------------------------------------------------- types

struct TypeCase {
    const char* name;
    std::string given;
    int32_t index;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.name; }
class ItemType : public testing::TestWithParam<TypeCase> {};

TEST_P(ItemType, IsFoundIgnoringCaseAndAnythingElseIsAPlant) {
    EXPECT_EQ(c_Item::m_GetType(GetParam().given), GetParam().index);
}

// "Stuff" is what m_GetTypeName answers outside the table, so the way from index to name and back
// does not hold there: -1 gives "Stuff", and "Stuff" gives 0. The trailing space shows that the
// text is not trimmed before it is compared.
INSTANTIATE_TEST_SUITE_P(Names, ItemType,
                         testing::Values(TypeCase{"meat_lower", "meat", 3}, TypeCase{"Rock", "Rock", 1},
                                         TypeCase{"METAL", "METAL", 5}, TypeCase{"Plankton", "pLaNkToN", 2},
                                         TypeCase{"egg", "egg", 4}, TypeCase{"empty", "", 0},
                                         TypeCase{"Stuff_is_no_type", "Stuff", 0},
                                         TypeCase{"trailing_space", "meat ", 0}),
                         vt_test::NameOf(&TypeCase::name));

TEST(ItemType, NamesOutsideTheTableAreStuff) {
    EXPECT_EQ(c_Item::m_GetTypeName(0), "Plant");
    EXPECT_EQ(c_Item::m_GetTypeName(5), "Metal");
    EXPECT_EQ(c_Item::m_GetTypeName(-1), "Stuff");
    EXPECT_EQ(c_Item::m_GetTypeName(6), "Stuff");
    EXPECT_TRUE(c_Item::m_IsValid(0));
    EXPECT_TRUE(c_Item::m_IsValid(5));
    EXPECT_FALSE(c_Item::m_IsValid(-1));
    EXPECT_FALSE(c_Item::m_IsValid(6));
}

// ---------------------------------------------------------------- classes

struct ClassCase {
    const char* name;
    std::string className;
    // The type the class sets, which is not what m_GetType says of the same word: "rock" looked up
    // as a type is 1, while an item made with the class "rock" is generic and has type 0.
    int32_t type;
    float calories;
    bool listens;
    float damping;
};
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }
class ItemClass : public testing::TestWithParam<ClassCase> {};

TEST_P(ItemClass, SetsUpTheClassNamed) {
    const ClassCase& c = GetParam();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    b2Body* body = Box(*dish->m_physics->m_world, 0.0f, 0.0f);
    // Box2D copies the shape it is given, so the body's own first shape can serve again. The
    // second fixture makes the work done per fixture visible: two listeners instead of one, and an
    // area of 200 instead of 100.
    body->CreateFixture(body->GetFixtureList()->GetShape(), 0.1f);  // two fixtures
    Ref<c_Item> item = c_Item::m_CreateClass(dish.get(), body, c.className);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->m_type, c.type);
    EXPECT_EQ(item->m_calories, c.calories);
    EXPECT_EQ(item->m_listensToContacts, c.listens);
    EXPECT_EQ(item->m_contactListeners.size(), c.listens ? 2u : 0u);
    EXPECT_EQ(body->GetLinearDamping(), c.damping);
    EXPECT_EQ(item->m_body, body);
    EXPECT_FLOAT_EQ(item->m_area, 200.0f);  // two 10 x 10 squares at density 1
    EXPECT_EQ(c_Item::m_FromBody(body), item.get());
    EXPECT_GE(item->m_id, k_ITEM_ID_FIRST);
    EXPECT_LE(item->m_id, k_ITEM_ID_LAST);
    EXPECT_EQ(item->m_drag, 1.0f);
    EXPECT_EQ(item->m_buoyancy, 0.0f);
    if (c.className == "EGG") {
        auto* egg = dynamic_cast<c_ItemEgg*>(item.get());
        ASSERT_TRUE(egg);
        EXPECT_FALSE(egg->m_hatchTimer->m_loop);
        EXPECT_GE(egg->m_hatchTimer->m_duration, 7000);
        EXPECT_LT(egg->m_hatchTimer->m_duration, 12000);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, ItemClass,
                         testing::Values(ClassCase{"egg_in_capitals", "EGG", 4, 56.0f, true, 0.0f},
                                         ClassCase{"nest", "faenest", 0, 0.0f, true, 0.0f},
                                         ClassCase{"plankton", "plankton", 2, 0.0f, true, 0.5f},
                                         ClassCase{"generic_rock", "rock", 0, 0.0f, false, 0.0f},
                                         ClassCase{"generic_without_class", "", 0, 0.0f, false, 0.0f}),
                         vt_test::NameOf(&ClassCase::name));

// ---------------------------------------------------------------- ids

TEST(ItemIds, AnIdTakenInTheDishIsDrawnAgain) {
    vt_test::SeedGuard seed;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_DishEngine> otherDish = c_DishEngine::m_new();
    // Setting the seed before each item makes all three start from the same draw. The first gets
    // some id A; the second draws A as well, finds it taken in this dish and draws again; the
    // third draws A in a dish where it is free and keeps it.
    bb_random_Seed = 777;
    Ref<c_Item> first = BoxItem(*dish, "rock");
    bb_random_Seed = 777;  // the same draw again
    Ref<c_Item> second = BoxItem(*dish, "rock", 50.0f);
    bb_random_Seed = 777;
    Ref<c_Item> elsewhere = BoxItem(*otherDish, "rock");
    EXPECT_NE(first->m_id, second->m_id);
    EXPECT_EQ(elsewhere->m_id, first->m_id);  // another dish counts on its own
    EXPECT_EQ(c_Item::m_GetItemByID(dish.get(), first->m_id), first.get());
    EXPECT_EQ(c_Item::m_GetItemByID(dish.get(), second->m_id), second.get());

    vt_test::LogCapture log;
    EXPECT_FALSE(second->p_SetId(first->m_id));
    EXPECT_EQ(log.Count("is taken by another item of the dish"), 1);
    EXPECT_TRUE(first->p_SetId(first->m_id));  // its own id is no conflict

    // Once the first has died its id is free again: removing one placement
    // by id never finds another.
    const int32_t id = first->m_id;
    // The test still holds a reference to the first item, so the lookups below show that dying is
    // enough to free the id, without waiting for the last reference to go.
    first->p_Die();
    EXPECT_EQ(c_Item::m_GetItemByID(dish.get(), id), nullptr);
    EXPECT_FALSE(c_Item::m_IdInUse(dish.get(), id));
    EXPECT_TRUE(second->p_SetId(id));
    EXPECT_EQ(c_Item::m_GetItemByID(dish.get(), id), second.get());
    EXPECT_EQ(c_Item::m_GetItemByID(dish.get(), 0), nullptr);
}

// ---------------------------------------------------------------- behaviours

TEST(ItemBehaviour, DecomposingFadesTheSpritesAndEndsTheItem) {
    FrameTime frame(500.0f);
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Item> item = BoxItem(*dish, "rock");
    auto bright = c_PolySprite::m_new();
    auto faint = c_PolySprite::m_new();
    faint->m_color->m_alpha = 0.2f;
    item->m_sprites = {bright, faint};
    item->m_behaviours = {"decompose"};
    b2World& world = *dish->m_physics->m_world;

    item->p_Update7(false);  // not live: nothing starts
    EXPECT_FALSE(item->p_GetTimer("decompose"));
    item->p_Update7(true);
    Ref<c_Timer> t = item->p_GetTimer("decompose");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->m_duration % 1000, 0);
    EXPECT_GE(t->m_duration, 10000);
    EXPECT_LE(t->m_duration, 19000);
    const int32_t half = t->m_duration / 2;
    while (t->m_duration - t->m_remaining < half) item->p_Update7(true);
    // A duration of 10000 ms takes 20 frames, and a steady fade loses 0.05 of alpha in each. The
    // bound at half time is then 0.5 + 0.5 / 20 = 0.525, half a frame of slack, so a fade running
    // one frame late, at 0.55, would fail.
    EXPECT_LE(bright->m_color->m_alpha, 0.5f + 0.5f / static_cast<float>(t->m_duration / 500));
    EXPECT_FLOAT_EQ(faint->m_color->m_alpha, 0.2f);  // fainter sprites keep their alpha

    const int32_t left = t->m_remaining;
    for (int i = 0; i < 10; ++i) item->p_Update7(false);  // paused: the timer keeps its progress
    EXPECT_EQ(t->m_remaining, left);

    const int32_t bodies = world.GetBodyCount();
    while (!item->m_dead) item->p_Update7(true);
    EXPECT_EQ(item->m_body, nullptr);
    EXPECT_EQ(world.GetBodyCount(), bodies - 1);
    EXPECT_TRUE(c_Item::m_ItemsOf(dish.get()).empty());
}

TEST(ItemBehaviour, BumpingKicksHeavyAndLightItemsAlike) {
    vt_test::SeedGuard seed;
    FrameTime frame(5000.0f);  // every frame is a whole bump period
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    // Both boxes are 10 x 10, so densities of 0.1 and 3 give masses of 10 and 300. The same
    // impulse on both would leave speeds 30 times apart; equal velocities mean that the kick is
    // scaled by the mass.
    Ref<c_Item> light = BoxItem(*dish, "rock", 0.0f, 0.0f, 5.0f, 0.1f);
    Ref<c_Item> heavy = BoxItem(*dish, "rock", 100.0f, 0.0f, 5.0f, 3.0f);
    for (const Ref<c_Item>& item : {light, heavy}) {
        item->m_behaviours = {"bump", "unknown"};
        // The same seed before each update gives both items the same random kick; without it their
        // velocities could not be compared.
        bb_random_Seed = 4242;
        item->p_Update7(true);
        Ref<c_Timer> t = item->p_GetTimer("bump");
        ASSERT_TRUE(t);
        // Wherever in its period the timer starts, a frame of 5000 ms carries it to the end of a
        // 5000 ms period, so the kick falls within this first update and the looping timer wraps
        // to a value from 0 to 4999.
        EXPECT_EQ(t->m_duration, 5000);
        EXPECT_TRUE(t->m_loop);
        EXPECT_GE(t->m_remaining, 0);
        EXPECT_LT(t->m_remaining, 5000);
    }
    const b2Vec2 vl = light->m_body->GetLinearVelocity();
    const b2Vec2 vh = heavy->m_body->GetLinearVelocity();
    // The range checked below has room for 0, so a kick of (0, 0) would pass it without showing
    // that anything happened. A seed other than 4242 could draw zero on both axes.
    EXPECT_FALSE(vl.x == 0.0f && vl.y == 0.0f);
    EXPECT_NEAR(vl.x, vh.x, 1e-4f);
    EXPECT_NEAR(vl.y, vh.y, 1e-4f);
    for (float v : {vl.x, vl.y}) {
        EXPECT_EQ(v, std::round(v));  // whole numbers of pixels per second
        EXPECT_GE(v, -16.0f);
        EXPECT_LE(v, 15.0f);
    }
}

// ---------------------------------------------------------------- physics step

struct DragCase {
    const char* name;
    float speed;  // px/s along x
    bool slows;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }
class ItemDrag : public testing::TestWithParam<DragCase> {};

// Drag acts whenever the speed squared exceeds 1, as on body parts: the
// leading edge of the 10 px box alone meets the water, with the force
// speed² × drag × scale × edge length × the pressure factor.
TEST_P(ItemDrag, ActsWheneverTheSpeedSquaredExceedsOne) {
    const DragCase& c = GetParam();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Item> item = BoxItem(*dish, "rock");
    item->m_body->SetLinearVelocity(b2Vec2(c.speed, 0.0f));
    // The update puts the drag force on the body and the step turns it into velocity, so the order
    // matters: a force applied after the step would wait for the next one.
    item->p_UpdateInTime2();
    StepWorld(*dish->m_physics);
    const float after = item->m_body->GetLinearVelocity().x;
    if (!c.slows) {
        EXPECT_EQ(after, c.speed);
        return;
    }
    const float force =
        c.speed * c.speed * item->m_drag * dish->m_physics->m_dragScale * 10.0f * c_PhysicsEngine::m_FAKE_DRAGMULT;
    // Over one Box2D step the velocity changes by force / mass × step. The force goes with the
    // square of the speed and grows 3600 times from 2 to 120 px/s; a tolerance of 1% of the loss
    // fits both ends, with 1e-6 added for rounding where the loss is tiny.
    const float loss = force / item->m_body->GetMass() * c_DishEngine::m_STEP;
    EXPECT_LT(after, c.speed);
    EXPECT_NEAR(after, c.speed - loss, loss * 0.01f + 1e-6f);
    EXPECT_EQ(item->m_body->GetLinearVelocity().y, 0.0f);
}

// At 1 px/s the square is exactly 1, which does not exceed 1, so nothing happens. The speeds named
// per step show that the limit is not a pixel per step: 30 px/s covers half a pixel in a step and
// is still slowed.
INSTANTIATE_TEST_SUITE_P(Speeds, ItemDrag,
                         testing::Values(DragCase{"half_a_pixel_per_second", 0.5f, false},
                                         DragCase{"exactly_a_pixel_per_second", 1.0f, false},
                                         DragCase{"two_pixels_per_second", 2.0f, true},
                                         DragCase{"half_a_pixel_per_step", 30.0f, true},
                                         DragCase{"exactly_a_pixel_per_step", 60.0f, true},
                                         DragCase{"two_pixels_per_step", 120.0f, true}),
                         vt_test::NameOf(&DragCase::name));

TEST(ItemPhysics, BuoyancyPushesByTheAreaAndDeadListenersAreDropped) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    // An egg listens to contacts and so has a listener to lose, which a generic item would not. A
    // density of 0.1 on 100 square pixels gives a mass of 10, and the buoyancy of -2 a force of
    // -200, thus an acceleration of -20.
    Ref<c_Item> floater = BoxItem(*dish, "egg", 0.0f, 0.0f, 5.0f, 0.1f);
    floater->m_buoyancy = -2.0f;
    ASSERT_EQ(floater->m_contactListeners.size(), 1u);
    floater->m_contactListeners.front()->p_Destroy();
    floater->p_UpdateInTime2();
    EXPECT_TRUE(floater->m_contactListeners.empty());
    StepWorld(*dish->m_physics);
    // (0, buoyancy × area) on a mass of density × area: v = buoyancy / density × dt.
    EXPECT_NEAR(floater->m_body->GetLinearVelocity().y, -2.0f / 0.1f * c_DishEngine::m_STEP, 1e-3f);
    EXPECT_EQ(floater->m_body->GetLinearVelocity().x, 0.0f);
}

struct RestingCase {
    const char* name;
    bool asleep;
    bool disabled;
};
void PrintTo(const RestingCase& c, std::ostream* os) { *os << c.name; }
class ItemResting : public testing::TestWithParam<RestingCase> {};

// Buoyancy acts only on an awake, enabled body: a sleeping item is not woken
// and a disabled one gathers no force to use when it is enabled again.
TEST_P(ItemResting, FeelsNoBuoyancy) {
    const RestingCase& c = GetParam();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Item> floater = BoxItem(*dish, "egg");
    floater->m_buoyancy = -2.0f;
    if (c.asleep) floater->m_body->SetAwake(false);
    if (c.disabled) floater->m_body->SetEnabled(false);
    floater->p_UpdateInTime2();
    // Disabling a Box2D body leaves its awake flag set, so the disabled case expects an awake
    // body. The sleeping case expects a sleeping one, which a force applied with waking would have
    // roused.
    EXPECT_EQ(floater->m_body->IsAwake(), !c.asleep);
    // Both states are lifted before the step, as Box2D moves neither a sleeping nor a disabled
    // body: without this the velocity of 0 would prove nothing. With it, any force gathered
    // earlier would show in the step.
    floater->m_body->SetEnabled(true);
    floater->m_body->SetAwake(true);
    StepWorld(*dish->m_physics);
    EXPECT_EQ(floater->m_body->GetLinearVelocity().y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Bodies, ItemResting,
                         testing::Values(RestingCase{"asleep", true, false}, RestingCase{"disabled", false, true}),
                         vt_test::NameOf(&RestingCase::name));

// ---------------------------------------------------------------- ending

TEST(ItemEnd, AnEatenItemGivesItsCaloriesOnceAndDies) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Item> egg = BoxItem(*dish, "egg");
    // The first call hands over the egg's 56 calories, sets them to 0 and kills the item, so a
    // second eater gets 0 and nothing is counted twice.
    EXPECT_EQ(egg->p_GiveUpCalories(), 56.0f);
    EXPECT_TRUE(egg->m_dead);
    EXPECT_EQ(egg->m_calories, 0.0f);
    EXPECT_EQ(egg->p_GiveUpCalories(), 0.0f);
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), 0);
    EXPECT_FALSE(egg->p_PositionIsWithin2(c_Vector2(0.0f, 0.0f)));
}

TEST(ItemEnd, AnItemDyingBetweenTheStepAndTheListenersLeavesNoContactBehind) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    b2World& world = *dish->m_physics->m_world;
    Ref<c_Item> egg = BoxItem(*dish, "egg");
    b2Body* rock = Box(world, 9.0f, 0.0f);
    Ref<c_ContactListener> watcher = c_ContactListener::m_new(dish->m_physics.get(), rock->GetFixtureList());
    // The world is stepped directly, so the contact has begun but still waits in m_begunContacts.
    // The boxes reach 5 px from their centres and stand 9 apart, so they overlap by 1.
    world.Step(c_DishEngine::m_STEP, 12, 3);
    ASSERT_FALSE(dish->m_physics->m_contactManager->m_begunContacts.empty());
    std::vector<Ref<c_ContactListener>> listeners = egg->m_contactListeners;
    egg->p_Die();
    for (const Ref<c_ContactListener>& l : listeners) EXPECT_TRUE(l->m_dead);
    EXPECT_TRUE(dish->m_physics->m_contactManager->m_begunContacts.empty());
    StepWorld(*dish->m_physics);
    EXPECT_TRUE(watcher->m_current.empty());
    EXPECT_EQ(dish->m_physics->m_contactManager->m_listeners.size(), 1u);
}

TEST(ItemEnd, ADroppedItemTakesItsBodyAndOneOutlivingItsWorldTouchesNothing) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Item> rock = BoxItem(*dish, "rock");
    Ref<c_Item> plankton = BoxItem(*dish, "plankton", 50.0f);
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), 2);
    rock.reset();
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), 1);
    dish.reset();  // the world goes first
    EXPECT_EQ(plankton->p_engine(), nullptr);
    // The item's body was freed with the world, so both updates and the release below have to
    // notice the missing engine before they touch it.
    plankton->p_UpdateInTime2();
    plankton->p_Update7(true);
    plankton.reset();
}

TEST(ItemPlace, PointsInsideAnyFixtureAreWithin) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Item> item = BoxItem(*dish, "rock", 100.0f, 50.0f);
    EXPECT_TRUE(item->p_PositionIsWithin2(c_Vector2(104.0f, 54.0f)));
    EXPECT_FALSE(item->p_PositionIsWithin2(c_Vector2(106.0f, 50.0f)));
    EXPECT_EQ(item->p_GetPosition()->p_x(), 100.0f);
    EXPECT_EQ(item->p_GetPosition()->p_y(), 50.0f);
}

TEST(ItemEgg, TakesTheLayersCollisionGroupKeepingCategoryAndMask) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Item> item = BoxItem(*dish, "egg");
    b2Filter f = item->m_body->GetFixtureList()->GetFilterData();
    // Box2D's defaults are category 0x0001 and mask 0xFFFF. With other values here, a filter
    // rebuilt from the defaults, instead of changed in its group alone, would be noticed.
    f.categoryBits = 0x0002;
    f.maskBits = 0x00F0;
    item->m_body->GetFixtureList()->SetFilterData(f);
    const int16_t group = dish->m_physics->p_AllocateGroup();
    static_cast<c_ItemEgg*>(item.get())->p_SkipCollisionsWithGroup(group);
    const b2Filter after = item->m_body->GetFixtureList()->GetFilterData();
    EXPECT_EQ(after.groupIndex, group);
    EXPECT_EQ(after.categoryBits, 0x0002);
    EXPECT_EQ(after.maskBits, 0x00F0);
}

}  // namespace
