// Eggs from the game's tiles: made from creature files (checked text or
// arrays), hatched by time or, for the player's egg, only by the player;
// hatchlings start small and hungry; nests settle only on terrain and keep
// at most six fae; plankton is kicked at random times.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/json.h"
#include "creature/creaturefile.h"
#include "eggs_world.h"
#include "tests/support/param_names.h"

using vt_test::CountIn;
using vt_test::EggWorld;
using vt_test::LogCapture;

namespace {

class EggTest : public EggWorld {
protected:
    // The creature file of a small creature: a core and a mouth.
    Ref<c_JsonArray> SmallFile() {
        // The model stands far from the origin, where the eggs are laid, and is removed once
        // saved. The dish then holds no creature but those a test makes or hatches.
        Ref<c_Creature> c = NewCreature("model", -500.0f, -500.0f);
        Ref<c_BranchPoly> lips = Part(*c, -480.0f, -500.0f, 10.0f, c->m_core);
        Organ<c_OrganMouth>(*c, "eat", lips.get());
        Ref<c_JsonArray> file = c_CreatureFile::m_SaveToJsonObject(*c);
        dish->p_RemoveCreature(c);
        return file;
    }
};

TEST_F(EggTest, AnEmptyTextMakesNoEggAndSaysWhy) {
    LogCapture log;
    // The capture has to exist before the call, or the message would be missed. The refusal must
    // also leave no half-made egg among the dish's items.
    EXPECT_FALSE(c_ItemEgg::m_GenesisFromJson(c_Vector2(0.0f, 0.0f), "", dish.get(), false));
    EXPECT_EQ(log.Count("ERROR: Cannot create egg with an empty json!"), 1);
    EXPECT_TRUE(Eggs().empty());
}

TEST_F(EggTest, TextThatIsNoArrayMakesAnEggThatHatchesIntoNothingAndIsGone) {
    // Valid JSON, but an object where a creature file is an array. The egg is still made, only
    // with a null m_creatureFile, so the failure shows when it hatches and not when it is laid.
    Ref<c_ItemEgg> egg = c_ItemEgg::m_GenesisFromJson(c_Vector2(10.0f, 20.0f), "{\"a\":1}", dish.get(), false);
    ASSERT_TRUE(egg);
    EXPECT_FALSE(egg->m_creatureFile);
    const size_t creatures = dish->m_creatures.size();
    EXPECT_FALSE(egg->p_Hatch());
    EXPECT_TRUE(egg->m_dead);
    EXPECT_EQ(dish->m_creatures.size(), creatures);
    // The shell still breaks: two pieces that touch nothing.
    int pieces = 0;
    // The pieces are looked for directly after p_Hatch(), with no frame between, so hatching
    // itself must add them to the dish. Every fixture has to be a sensor, which Box2D never lets
    // push another body.
    for (c_Item* i : c_Item::m_ItemsOf(dish.get())) {
        if (i->m_batch != "eggpiece1" && i->m_batch != "eggpiece2") continue;
        ++pieces;
        for (b2Fixture* f = i->m_body->GetFixtureList(); f; f = f->GetNext()) EXPECT_TRUE(f->IsSensor());
    }
    EXPECT_EQ(pieces, 2);
}

TEST_F(EggTest, ABrokenCreatureFileIsRefusedByTheLoaderAndHatchesNothing) {
    // This parses as an array, so the egg accepts it; what is wrong lies inside, such as verts
    // being a string. Only hatching reads that deep, and it must return null, add no creature and
    // still use up the egg.
    Ref<c_JsonArray> bad = bb_json_ParseArray("[[],[],[{\"verts\":\"nope\"}],5]");
    ASSERT_TRUE(bad);
    Ref<c_ItemEgg> egg = c_ItemEgg::m_Genesis(c_Vector2(0.0f, 0.0f), bad, dish.get(), false);
    ASSERT_TRUE(egg);
    const size_t creatures = dish->m_creatures.size();
    EXPECT_FALSE(egg->p_Hatch());
    EXPECT_EQ(dish->m_creatures.size(), creatures);
    EXPECT_TRUE(egg->m_dead);
}

struct BabyCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    std::string name;
    bool eggBabies;
    // The m_targetSize the hatchling must have under that flag.
    float target;
};
// GoogleTest finds this by argument type and prints the name in place of the raw bytes of the
// struct.
void PrintTo(const BabyCase& c, std::ostream* os) { *os << c.name; }

class Hatchling : public EggTest, public testing::WithParamInterface<BabyCase> {};

TEST_P(Hatchling, StartsAtSizeTwoHundredthsWithSeventyCaloriesAndItsTarget) {
    // Both branches set the flag outright, so neither case leans on its default.
    if (GetParam().eggBabies) flags->p_Enable(c_LevelFlag::m_EGG_BABIES);
    else flags->p_Disable(c_LevelFlag::m_EGG_BABIES);
    Ref<c_ItemEgg> egg = c_ItemEgg::m_Genesis(c_Vector2(100.0f, 50.0f), SmallFile(), dish.get(), false);
    ASSERT_TRUE(egg);
    egg->m_eggName = "pip";
    // Kept because the hatchling takes over the egg's id: the lookup after hatching must find the
    // creature under it.
    const int32_t id = egg->m_id;
    Frame();  // takes its home from its position
    Ref<c_Creature> c = egg->p_Hatch();
    ASSERT_TRUE(c);
    EXPECT_EQ(dish->p_GetCreatureByID(id), c.get());
    EXPECT_EQ(c->m_name, "pip");
    EXPECT_NEAR(c->m_size, 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(c->m_calories, 70.0f);
    EXPECT_FLOAT_EQ(c->m_growthRate, 0.75f);
    EXPECT_FLOAT_EQ(c->m_targetSize, GetParam().target);
    ASSERT_TRUE(c->m_homePosition);
    // One pixel of slack covers any drift of the egg during the single frame before it hatches.
    EXPECT_NEAR(c->m_homePosition->p_x(), 100.0f, 1.0f);
    EXPECT_NEAR(c->m_homePosition->p_y(), 50.0f, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Flag, Hatchling,
                         testing::Values(BabyCase{"EggBabiesOff", false, 1.0f}, BabyCase{"EggBabiesOn", true, 0.5f}),
                         vt_test::NameOf(&BabyCase::name));

TEST_F(EggTest, APlayerEggNeverHatchesByTimeButOnThePlayersInput) {
    bool asked = false;
    c_EggHooks::m_hatchInput = [&asked] { return asked; };
    c_Creature* made = nullptr;
    c_EggHooks::m_makePlayer = [&made](c_Creature* c) { made = c; };
    Ref<c_ItemEgg> egg = c_ItemEgg::m_Genesis(c_Vector2(0.0f, 0.0f), SmallFile(), dish.get(), true);
    ASSERT_TRUE(egg);
    EXPECT_TRUE(egg->m_playerEgg);
    // The paused timer is what keeps time from hatching a player's egg.
    EXPECT_TRUE(egg->m_hatchTimer->m_paused);
    const int32_t id = egg->m_id;
    // 780 frames are 13 seconds, longer than the 12 seconds that bound an ordinary egg's timer, so
    // an unpaused one would have hatched by now.
    for (int i = 0; i < 60 * 13; ++i) Frame();
    EXPECT_FALSE(egg->m_dead);
    EXPECT_FALSE(dish->p_GetCreatureByID(id));
    // Not while the dish stands still either, nor in the update in which
    // it begins to wait live again: that update's input took the game live.
    asked = true;
    // With input already given, three updates follow: one while not live, the first live one,
    // which must still ignore it, and the second live one, which hatches the egg.
    dish->m_live = false;
    dish->p_UpdateItems();
    EXPECT_FALSE(egg->m_dead);
    dish->m_live = true;
    Frame();
    EXPECT_FALSE(egg->m_dead);
    Frame();
    EXPECT_TRUE(egg->m_dead);
    ASSERT_TRUE(dish->p_GetCreatureByID(id));
    EXPECT_EQ(made, dish->p_GetCreatureByID(id));
    // The lambda refers to a local of this test, so it must not outlive it.
    c_EggHooks::m_makePlayer = nullptr;
}

TEST_F(EggTest, AnEggsHatchTimerCountsOnlyLiveFrames) {
    Ref<c_ItemEgg> egg = c_ItemEgg::m_Genesis(c_Vector2(0.0f, 0.0f), SmallFile(), dish.get(), false);
    ASSERT_TRUE(egg);
    // The period lies from 7000 up to but not including 12000 ms. The 780 updates below would
    // count off 13000 ms, enough to empty even the longest timer if it ran while the dish is not
    // live.
    EXPECT_GE(egg->m_hatchTimer->m_remaining, 7000);
    EXPECT_LT(egg->m_hatchTimer->m_remaining, 12000);
    const int32_t left = egg->m_hatchTimer->m_remaining;
    dish->m_live = false;
    for (int i = 0; i < 60 * 13; ++i) dish->p_UpdateItems();
    EXPECT_EQ(egg->m_hatchTimer->m_remaining, left);
    EXPECT_FALSE(egg->m_dead);
}

// ---------------------------------------------------------------- nests

TEST_F(EggWorld, ANestSettlesOnTerrainOnlyAndThenStaysPut) {
    // The raft spans 20 pixels either way from (0, 10), so it covers the nest's position. Thirty
    // frames are half a second, five times the touch that terrain needs.
    auto* nest = dynamic_cast<c_ItemNest*>(Place("ocean", "nest", 0.0f, 0.0f));
    ASSERT_TRUE(nest);
    // Lying on another (moving) item does not settle it...
    Ref<c_Item> raft = Block(0.0f, 10.0f, 20.0f, b2_kinematicBody);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_TRUE(nest->m_settling);
    // ...terrain does, a tenth of a second of touching later.
    raft->p_Die();
    // A b2BodyDef is static by default, and this body gets no item, unlike the raft. It is placed
    // from the nest's present position, since the nest may have moved; being 20 high either way
    // and 10 off centre, it overlaps the nest.
    b2BodyDef def;
    def.position.Set(nest->m_body->GetPosition().x, nest->m_body->GetPosition().y + 10.0f);
    b2Body* ground = World().CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(40.0f, 20.0f);
    ground->CreateFixture(&shape, 0.0f);
    for (int i = 0; i < 30 && nest->m_settling; ++i) Frame();
    EXPECT_FALSE(nest->m_settling);
    // A disabled body takes no part in the simulation, so nothing can push the nest any more.
    EXPECT_FALSE(nest->m_body->IsEnabled());
}

TEST_F(EggWorld, ANestWithSixLivingFaeWaitsUntilOneDies) {
    auto* nest = dynamic_cast<c_ItemNest*>(Place("ocean", "nest", 0.0f, 0.0f));
    ASSERT_TRUE(nest);
    // Set by hand, so that no terrain is needed before the nest does its work.
    nest->m_settling = false;
    for (int i = 0; i < 6; ++i) nest->p_SpawnFae();
    ASSERT_EQ(nest->m_fae.size(), 6u);
    // With six fae the timer must stand still, not merely fail to spawn, so its remaining time is
    // compared exactly.
    const int32_t left = nest->m_spawnTimer->m_remaining;
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_EQ(nest->m_spawnTimer->m_remaining, left);
    // One from the middle of the list. A single frame must both drop it from m_fae and set the
    // timer counting again.
    nest->m_fae[2]->p_Die();
    Frame();
    EXPECT_EQ(nest->m_fae.size(), 5u);
    EXPECT_LT(nest->m_spawnTimer->m_remaining, left);
    // It spawns again within its longest period.
    for (int i = 0; i < 60 * 21 && nest->m_fae.size() < 6; ++i) Frame();
    EXPECT_EQ(nest->m_fae.size(), 6u);
}

// ---------------------------------------------------------------- plankton

TEST_F(EggWorld, PlanktonIsKickedWithinTenSecondsAndThenAgain) {
    auto* p = dynamic_cast<c_ItemPlankton*>(Place("ocean", "plankton", 0.0f, 0.0f));
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->m_body->GetLinearDamping(), 0.5f);
    int kicks = 0;
    for (int i = 0; i < 60 * 21; ++i) {
        const b2Vec2 v0 = p->m_body->GetLinearVelocity();
        Frame();
        const b2Vec2 v1 = p->m_body->GetLinearVelocity();
        // The change is taken as a vector, so a turn counts as well as a gain in speed. Damping is
        // not mistaken for a kick: in a step of 1/60 s, 0.5 removes under one percent, which
        // exceeds 1 only at speeds over about 120.
        if ((v1 - v0).Length() > 1.0f) ++kicks;
    }
    // Twenty-one seconds hold two full spans of ten, hence at least two kicks.
    EXPECT_GE(kicks, 2);
}

}  // namespace
