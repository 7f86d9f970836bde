// Mouths, teeth and suckers on real parts in a headless dish: what a mouth
// bites and eats and the number each meal floats, how hard a tooth bites by
// its speed, and a sucker that grips a rock while its neuron is up and lets
// go when it falls.
#include <gtest/gtest.h>

#include <string>

#include "eggs_world.h"
#include "neuro/channel.h"
#include "scene2d/particle.h"
#include "scene2d/particleemitter.h"
#include "scene2d/spritekinds.h"
#include "tests/support/param_names.h"

using vt_test::EggWorld;

namespace {

// ---------------------------------------------------------------- mouth

struct MouthCase {
    // Used as the test's name suffix, so letters, digits and underscores only.
    std::string name;
    std::string kind;  // "eat" or "eatveggie"
    // Copied to m_eatsBranches, and herbi below to m_eatsItems, replacing whatever the organ was
    // created with.
    bool carni = true;
    bool herbi = true;
    // Growing here means a target size of 1.5 where the others have 1.0. If either the eater or
    // the victim is growing, the dead part is refused, while bites and items go on as before.
    bool eaterGrowing = false;
    bool victimGrowing = false;
    // What comes of touching a living part of another creature, a dead one
    // and an item of 12 calories.
    int32_t livingHealthAfter;  // from 10
    // Needs carni set and neither creature growing; the kind of mouth makes no difference.
    bool deadEaten;
    bool itemEaten;
};
void PrintTo(const MouthCase& c, std::ostream* os) { *os << c.name; }

// Calls the mouth's touch handlers directly and runs no frame. Each target is therefore touched
// exactly once, and the bodies stand too far apart to matter to each other.
class MouthTouch : public EggWorld, public testing::WithParamInterface<MouthCase> {};

TEST_P(MouthTouch, BitesTheLivingAndEatsTheDeadAndItemsAsItsKindAllows) {
    const MouthCase& c = GetParam();
    Ref<c_Creature> eater = NewCreature("eater", 0.0f, 0.0f);
    Ref<c_BranchPoly> lips = Part(*eater, 20.0f, 0.0f, 10.0f, eater->m_core);
    Ref<c_OrganMouth> mouth = Organ<c_OrganMouth>(*eater, c.kind, lips.get());
    ASSERT_TRUE(mouth);
    mouth->m_eatsBranches = c.carni;
    mouth->m_eatsItems = c.herbi;
    eater->m_targetSize = c.eaterGrowing ? 1.5f : 1.0f;

    Ref<c_Creature> victim = NewCreature("victim", 200.0f, 0.0f);
    Ref<c_BranchPoly> living = Part(*victim, 220.0f, 0.0f, 10.0f, victim->m_core);
    // Hangs from the living part, so one victim offers both kinds of flesh.
    Ref<c_BranchPoly> dead = Part(*victim, 240.0f, 0.0f, 10.0f, living.get());
    victim->m_targetSize = c.victimGrowing ? 1.5f : 1.0f;
    living->m_health = 10;
    dead->p_StartDecomposing();
    // Set after decomposing has begun, so that 9 is surely the amount on offer when the mouth
    // arrives.
    dead->m_calories = 9.0f;
    Ref<c_Item> food = Block(400.0f, 0.0f, 5.0f, b2_dynamicBody);
    food->m_calories = 12.0f;
    const float before = eater->m_calories;

    b2Fixture* own = lips->m_body->GetFixtureList();
    // One touch of a living part costs it 2 health, 10 down to 8, and feeds the eater nothing. A
    // veggie mouth leaves it at 10.
    mouth->p_OnTouch(own, lips.get(), living->m_body->GetFixtureList(), living.get());
    EXPECT_EQ(living->m_health, c.livingHealthAfter);
    mouth->p_OnTouch(own, lips.get(), dead->m_body->GetFixtureList(), dead.get());
    EXPECT_EQ(dead->m_destroyed, c.deadEaten);
    mouth->p_OnTouch2(own, lips.get(), food->m_body ? food->m_body->GetFixtureList() : nullptr, food.get());
    EXPECT_EQ(food->m_dead, c.itemEaten);
    // A meal hands over its calories whole: 21 more when both are eaten, 9 for the dead part
    // alone, 12 for the item alone.
    const float expected = before + (c.deadEaten ? 9.0f : 0.0f) + (c.itemEaten ? 12.0f : 0.0f);
    EXPECT_NEAR(eater->m_calories, expected, 1e-4f);
    if (c.itemEaten) {
        // An eaten item is emptied, so another touch could not feed anyone from it again.
        EXPECT_EQ(food->m_calories, 0.0f);
    }
}

// CarnivoreOff still expects 8: m_eatsBranches decides whether dead parts are eaten, not whether
// living ones are bitten. Only the eatveggie kind spares the living, and it eats the dead part all
// the same.
INSTANTIATE_TEST_SUITE_P(Kinds, MouthTouch,
                         testing::Values(MouthCase{"Carnivore", "eat", true, true, false, false, 8, true, true},
                                         MouthCase{"Veggie", "eatveggie", true, true, false, false, 10, true, true},
                                         MouthCase{"HerbivoreOff", "eat", true, false, false, false, 8, true, false},
                                         MouthCase{"CarnivoreOff", "eat", false, true, false, false, 8, false, true},
                                         MouthCase{"EaterGrowing", "eat", true, true, true, false, 8, false, true},
                                         MouthCase{"VictimGrowing", "eat", true, true, false, true, 8, false, true}),
                         vt_test::NameOf(&MouthCase::name));

TEST_F(EggWorld, AMouthLeavesTheEggsOfItsOwnCreatureAlone) {
    Ref<c_Creature> mother = NewCreature("mother", 0.0f, 0.0f);
    Ref<c_BranchPoly> lips = Part(*mother, 20.0f, 0.0f, 10.0f, mother->m_core);
    Ref<c_OrganMouth> mouth = Organ<c_OrganMouth>(*mother, "eat", lips.get());
    auto* own = dynamic_cast<c_ItemEgg*>(Place("game", "egg", 100.0f, 0.0f));
    auto* other = dynamic_cast<c_ItemEgg*>(Place("game", "egg", 150.0f, 0.0f));
    ASSERT_TRUE(own && other);
    // The only difference between the two eggs, and so what the mouth must go by to know its own.
    // The second egg shows that the mouth does eat eggs otherwise.
    own->p_SkipCollisionsWithGroup(mother->m_group);
    b2Fixture* f = lips->m_body->GetFixtureList();
    mouth->p_OnTouch2(f, lips.get(), own->m_body->GetFixtureList(), own);
    EXPECT_FALSE(own->m_dead);
    mouth->p_OnTouch2(f, lips.get(), other->m_body->GetFixtureList(), other);
    EXPECT_TRUE(other->m_dead);
}

TEST_F(EggWorld, TwoMouthsOnOneKilledPartEatItOnce) {
    Ref<c_Creature> a = NewCreature("a", 0.0f, 0.0f);
    Ref<c_Creature> b = NewCreature("b", 100.0f, 0.0f);
    Ref<c_BranchPoly> la = Part(*a, 20.0f, 0.0f, 10.0f, a->m_core);
    Ref<c_BranchPoly> lb = Part(*b, 120.0f, 0.0f, 10.0f, b->m_core);
    Ref<c_OrganMouth> ma = Organ<c_OrganMouth>(*a, "eat", la.get());
    Ref<c_OrganMouth> mb = Organ<c_OrganMouth>(*b, "eat", lb.get());
    Ref<c_Creature> prey = NewCreature("prey", 300.0f, 0.0f);
    Ref<c_BranchPoly> meat = Part(*prey, 320.0f, 0.0f, 10.0f, prey->m_core);
    meat->p_StartDecomposing();
    meat->m_calories = 5.0f;
    const float aBefore = a->m_calories, bBefore = b->m_calories;
    // Fetched before the first bite and used only there. After it the part is eaten and its
    // fixture may be gone, so the second mouth gets null for the fixture along with the branch,
    // which the Ref still holds.
    b2Fixture* mf = meat->m_body->GetFixtureList();
    ma->p_OnTouch(la->m_body->GetFixtureList(), la.get(), mf, meat.get());
    mb->p_OnTouch(lb->m_body->GetFixtureList(), lb.get(), nullptr, meat.get());
    EXPECT_NEAR(a->m_calories, aBefore + 5.0f, 1e-4f);
    // The second mouth must gain nothing, or five calories would have fed two creatures.
    EXPECT_NEAR(b->m_calories, bBefore, 1e-4f);
}

// ---------------------------------------------------------------- tooth

struct ToothCase {
    std::string name;
    // Copied to the tooth's m_damage; at 0 even a speed of 120 does no harm.
    float damage;
    float speed;  // pixels per second relative to the core
    // Health lost in one touch, a whole number.
    int32_t taken;
};
void PrintTo(const ToothCase& c, std::ostream* os) { *os << c.name; }

class ToothBite : public EggWorld, public testing::WithParamInterface<ToothCase> {};

TEST_P(ToothBite, TakesHealthBySpeedRelativeToTheCore) {
    const ToothCase& c = GetParam();
    Ref<c_Creature> biter = NewCreature("biter", 0.0f, 0.0f);
    Ref<c_BranchPoly> fang = Part(*biter, 20.0f, 0.0f, 10.0f, biter->m_core);
    Ref<c_OrganTooth> tooth = Organ<c_OrganTooth>(*biter, "tooth", fang.get());
    ASSERT_TRUE(tooth);
    tooth->m_damage = c.damage;
    Ref<c_Creature> prey = NewCreature("prey", 200.0f, 0.0f);
    Ref<c_BranchPoly> flank = Part(*prey, 220.0f, 0.0f, 10.0f, prey->m_core);
    // More than the hardest bite in the table, 5, so health never reaches zero and the difference
    // can be read off directly.
    flank->m_health = 20;
    // The whole creature drifts; only the tooth's own swing counts.
    biter->m_core->m_body->SetLinearVelocity(b2Vec2(40.0f, 0.0f));
    // The velocities are set by hand and the touch is called with no step between. A step would
    // let the weld pull fang and core to a common speed, and the difference under test would be
    // lost.
    fang->m_body->SetLinearVelocity(b2Vec2(40.0f + c.speed, 0.0f));
    tooth->p_OnTouch(fang->m_body->GetFixtureList(), fang.get(), flank->m_body->GetFixtureList(), flank.get());
    EXPECT_EQ(flank->m_health, 20 - c.taken);
    // The tooth only reads the velocities: a bite must neither slow the fang nor push the core.
    EXPECT_FLOAT_EQ(fang->m_body->GetLinearVelocity().x, 40.0f + c.speed);
    EXPECT_FLOAT_EQ(biter->m_core->m_body->GetLinearVelocity().x, 40.0f);
}

// The rows agree with damage * speed / 30, rounded down: 2.5 at 30 gives 2.5 and takes 2, at 60 it
// gives 5, and at 2.99 about 0.25 and takes nothing.
INSTANTIATE_TEST_SUITE_P(Speeds, ToothBite,
                         testing::Values(ToothCase{"Still", 2.5f, 0.0f, 0}, ToothCase{"JustBelowThree", 2.5f, 2.99f, 0},
                                         ToothCase{"Thirty", 2.5f, 30.0f, 2}, ToothCase{"Sixty", 2.5f, 60.0f, 5},
                                         ToothCase{"NoDamageNeverHarms", 0.0f, 120.0f, 0}),
                         vt_test::NameOf(&ToothCase::name));

TEST_F(EggWorld, AToothSparesItsOwnCreatureAndSavedWithoutDamageNeverHarms) {
    Ref<c_Creature> biter = NewCreature("biter", 0.0f, 0.0f);
    Ref<c_BranchPoly> fang = Part(*biter, 20.0f, 0.0f, 10.0f, biter->m_core);
    Ref<c_BranchPoly> tail = Part(*biter, -20.0f, 0.0f, 10.0f, biter->m_core);
    Ref<c_OrganTooth> tooth = Organ<c_OrganTooth>(*biter, "tooth", fang.get());
    tail->m_health = 20;
    // The core rests, so the fang swings at 90 relative to it, three times the speed that already
    // costs prey health in ToothBite. The tail is spared because it belongs to the biter.
    fang->m_body->SetLinearVelocity(b2Vec2(90.0f, 0.0f));
    tooth->p_OnTouch(fang->m_body->GetFixtureList(), fang.get(), tail->m_body->GetFixtureList(), tail.get());
    EXPECT_EQ(tail->m_health, 20);
    // The part that carries a tooth cannot be harmed itself.
    EXPECT_TRUE(fang->m_invulnerable);
    // An object without any keys: a missing damage has to be read as 0 and must not leave the
    // earlier value standing.
    c_JsonObject none;
    tooth->p_SetFromJson(none);
    EXPECT_EQ(tooth->m_damage, 0.0f);
}

// ---------------------------------------------------------------- sucker

TEST_F(EggWorld, ASuckerGripsARockWhileItsNeuronIsUpAndTheBrainFeelsTheGrip) {
    Ref<c_Creature> climber = NewCreature("climber", 0.0f, 0.0f);
    // The pad reaches from x = 10 to 20 and the rock from 19 to 31, so they overlap by one pixel
    // from the start and nothing has to move for a touch.
    Ref<c_BranchPoly> pad = Part(*climber, 15.0f, 0.0f, 10.0f, climber->m_core);
    Ref<c_OrganSucker> sucker = Organ<c_OrganSucker>(*climber, "sucker", pad.get());
    ASSERT_TRUE(sucker);
    ASSERT_TRUE(sucker->m_neuron);
    Ref<c_Item> rock = Block(25.0f, 0.0f, 6.0f, b2_staticBody);
    // As sensors the pad's fixtures report the overlap without being pushed out of it.
    for (b2Fixture* f = pad->m_body->GetFixtureList(); f; f = f->GetNext()) EXPECT_TRUE(f->IsSensor());

    // Up: after the 500 ms cool-down it listens and grips what it touches.
    int frames = 0;
    // The clamp is repeated before every frame because the brain goes on computing this neuron's
    // voltage. The count gives the time to the grip: two organ updates of 16.67 ms per frame make
    // 33.3 ms, so 500 ms take 15 frames. The limit of 120 only stops a sucker that never grips.
    for (; frames < 120 && !sucker->p_Gripping(); ++frames) {
        vt_test::Clamp(sucker->m_neuron, -40.0f);
        Frame();
    }
    ASSERT_TRUE(sucker->p_Gripping());
    // Not before the cool-down fired: 500 ms of organ time, which runs twice
    // per frame for an organ on one part (creature step and physics step).
    EXPECT_GE(frames, 15);
    EXPECT_EQ(sucker->m_gripJoint->GetType(), e_distanceJoint);
    // The rock must be the joint's second body, which leaves the pad as the first.
    EXPECT_EQ(sucker->m_gripJoint->GetBodyB(), rock->m_body);
    // The grip opens the neuron's sensory channels every update.
    int open = 0, sensory = 0;
    // Slots in the channel list may be null and are skipped.
    for (const Ref<c_IonChannel>& ch : sucker->m_neuron->m_channels)
        if (ch && ch->m_sensory) {
            ++sensory;
            open += ch->m_targetOpen ? 1 : 0;
        }
    // Without this check a neuron with no sensory channels would pass the next line as 0 equal to
    // 0.
    EXPECT_GT(sensory, 0);
    EXPECT_EQ(open, sensory);
}

// The sucker's neuron on an electrode alone (no brain drives it), so the
// test sets exactly the voltage the sucker reads.
TEST_F(EggWorld, ASuckerHoldsWhileItsNeuronIsUpAndLetsGoWhenItFalls) {
    Ref<c_Creature> climber = NewCreature("climber", 0.0f, 0.0f);
    Ref<c_BranchPoly> pad = Part(*climber, 15.0f, 0.0f, 10.0f, climber->m_core);
    // Made directly, not through Organ(), because -1 is what yields a sucker without a neuron of
    // the brain.
    auto sucker = std::dynamic_pointer_cast<c_OrganSucker>(
        c_Organ::m_Create(dish.get(), pad.get(), "sucker", climber->m_brain, -1));
    ASSERT_TRUE(sucker);
    // A bare neuron with no cell behind it: the voltage stays where the test puts it, so no clamp
    // is needed before each frame.
    sucker->m_neuron = c_Biobit::m_new();
    Ref<c_Item> rock = Block(25.0f, 0.0f, 6.0f, b2_staticBody);

    // At rest (-70 mV, not above it) it never listens.
    sucker->m_neuron->m_voltage = -70.0f;
    // A full second, longer than the cool-down, so it is the voltage and not the timer that keeps
    // the sucker idle.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FALSE(sucker->p_Gripping());
    EXPECT_FALSE(sucker->m_listensToContacts);

    sucker->m_neuron->m_voltage = -45.0f;
    // Five frames are enough because the cool-down already ran out during the second at rest.
    for (int i = 0; i < 5 && !sucker->p_Gripping(); ++i) Frame();
    ASSERT_TRUE(sucker->p_Gripping());
    // Above -50 mV it holds on however long.
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_TRUE(sucker->p_Gripping());

    // Below -50 mV it lets go once the hold time is past, and cools down.
    sucker->m_neuron->m_voltage = -55.0f;
    // A single frame suffices: the 300 frames above have long used up the hold time, so only the
    // voltage still decides.
    Frame();
    EXPECT_FALSE(sucker->p_Gripping());
    EXPECT_GT(sucker->m_cooldownTimer->m_remaining, 0);
    sucker->m_neuron->m_voltage = -45.0f;
    // The neuron is up and the rock still touches, so only the cool-down can be what prevents a
    // grip here.
    Frame();
    EXPECT_FALSE(sucker->p_Gripping());  // still cooling down
    // Twenty frames are 333 ms of frame time but 667 ms for an organ updated twice a frame, which
    // covers the 500 ms.
    for (int i = 0; i < 20 && !sucker->p_Gripping(); ++i) Frame();
    EXPECT_TRUE(sucker->p_Gripping());  // grips again 500 ms later

    // A fresh grip is held for its 500 ms even with the neuron down at once.
    sucker->m_neuron->m_voltage = -60.0f;
    Frame();
    EXPECT_TRUE(sucker->p_Gripping());
    // The same sum applies to the hold: within 20 frames the 500 ms pass, and the lowered voltage
    // then takes effect.
    for (int i = 0; i < 20 && sucker->p_Gripping(); ++i) Frame();
    EXPECT_FALSE(sucker->p_Gripping());
}

TEST_F(EggWorld, ASuckerWithoutANeuronNeverGrips) {
    Ref<c_Creature> climber = NewCreature("climber", 0.0f, 0.0f);
    Ref<c_BranchPoly> pad = Part(*climber, 15.0f, 0.0f, 10.0f, climber->m_core);
    auto sucker = std::dynamic_pointer_cast<c_OrganSucker>(
        c_Organ::m_Create(dish.get(), pad.get(), "sucker", climber->m_brain, -1));
    ASSERT_TRUE(sucker);
    // Checks the premise: the case means nothing if the organ came with a neuron after all.
    ASSERT_FALSE(sucker->m_neuron);
    Ref<c_Item> rock = Block(25.0f, 0.0f, 6.0f, b2_staticBody);
    // The rock overlaps the pad just as in the tests that grip, and a second outlasts the
    // cool-down, so the missing neuron is the only thing in the way.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_FALSE(sucker->p_Gripping());
}

TEST_F(EggWorld, ASuckersGripDyingWithTheRockIsForgotten) {
    Ref<c_Creature> climber = NewCreature("climber", 0.0f, 0.0f);
    Ref<c_BranchPoly> pad = Part(*climber, 15.0f, 0.0f, 10.0f, climber->m_core);
    Ref<c_OrganSucker> sucker = Organ<c_OrganSucker>(*climber, "sucker", pad.get());
    Ref<c_Item> rock = Block(25.0f, 0.0f, 6.0f, b2_dynamicBody);
    // Called directly to get a grip at once, without waiting for the cool-down or raising the
    // neuron.
    sucker->p_TouchedSomething3(rock->m_body->GetFixtureList(), c_Vector2(0.0f, 0.0f));
    ASSERT_TRUE(sucker->p_Gripping());
    // Box2D destroys a body's joints together with the body. The sucker has to drop its pointer
    // then, or p_Gripping() and p_LetGo() would use a joint that no longer exists.
    rock->p_Die();  // the joint goes with the body
    EXPECT_FALSE(sucker->p_Gripping());
    sucker->p_LetGo();  // nothing left to destroy twice
    EXPECT_FALSE(sucker->p_Gripping());
}

}  // namespace

namespace {

TEST_F(EggWorld, AMouthFloatsTheRoundedCaloriesItAte) {
    // Must come before the mouth is made: a mouth made in a dish without a particle manager has no
    // text emitter.
    dish->m_particleManager = c_ZelParticleManager::m_new();
    Ref<c_Creature> eater = NewCreature("eater", 0.0f, 0.0f);
    Ref<c_BranchPoly> lips = Part(*eater, 20.0f, 0.0f, 10.0f, eater->m_core);
    Ref<c_OrganMouth> mouth = Organ<c_OrganMouth>(*eater, "eat", lips.get());
    ASSERT_TRUE(mouth && mouth->m_textEmitter);
    // The emitter stays idle until there is something to show.
    EXPECT_FALSE(mouth->m_textEmitter->m_active);
    // The two amounts sit on either side of the rounding point: a half goes up, 2.5 to 3, and
    // anything less goes down, 2.49 to 2.
    for (const auto& [amount, text] : std::vector<std::pair<float, std::string>>{{2.5f, "+3"}, {2.49f, "+2"}}) {
        mouth->p_EmitGibParticles2(c_Vector2(40.0f, 50.0f), amount);
        EXPECT_EQ(mouth->m_textEmitter->m_spriteJson->p_GetString("txt"), text);
        EXPECT_FLOAT_EQ(mouth->m_textEmitter->m_position->p_x(), 40.0f);
    }
    // The emitter is a separate object, so destroying the mouth must mark it dead too, or it would
    // outlive its organ.
    mouth->p_Destroy();
    EXPECT_TRUE(mouth->m_textEmitter->m_dead);
}

// The texts the live particles of the dish float, in the order they rose.
std::vector<std::string> FloatingTexts(const c_ZelParticleManager& manager) {
    std::vector<std::string> texts;
    // Particles with any other kind of sprite are passed over, so only numbers end up in the list.
    for (const Ref<c_ZelParticle>& p : manager.m_particles)
        if (const auto* text = dynamic_cast<const c_TextSprite*>(p->m_sprite.get())) texts.push_back(text->m_text);
    return texts;
}

TEST_F(EggWorld, EachMealFloatsItsOwnRoundedNumber) {
    dish->m_particleManager = c_ZelParticleManager::m_new();
    Ref<c_Creature> eater = NewCreature("eater", 0.0f, 0.0f);
    Ref<c_BranchPoly> lips = Part(*eater, 20.0f, 0.0f, 10.0f, eater->m_core);
    Ref<c_OrganMouth> mouth = Organ<c_OrganMouth>(*eater, "eat", lips.get());
    ASSERT_TRUE(mouth && mouth->m_textEmitter);
    // Fetched once for all meals, since nothing here destroys the eater's own part.
    b2Fixture* own = lips->m_body->GetFixtureList();
    Ref<c_Creature> victim = NewCreature("victim", 200.0f, 0.0f);
    // Items and a dead part, one after another; a meal of the same size as
    // the last floats the same number again.
    struct Meal {
        // Names the meal in failure messages, as the loop alone would not tell which one went
        // wrong.
        const char* what;
        float calories;
        // True sends the meal through p_OnTouch() as a dead part of the victim, false through
        // p_OnTouch2() as an item.
        bool part;
        std::string text;
    } meals[] = {
        {"an item rounded up", 12.5f, false, "+13"}, {"an item rounded down", 12.49f, false, "+12"},
        {"a dead part", 9.0f, true, "+9"},           {"an item as large", 9.0f, false, "+9"},
        {"a small item", 0.7f, false, "+1"},
    };
    // Grows by one entry per meal and is compared with every text in the dish. That catches a meal
    // that floats nothing, floats twice or rewrites an earlier number. No frame runs in between,
    // so no particle can age and vanish.
    std::vector<std::string> floated;
    float x = 300.0f;
    for (const Meal& meal : meals) {
        // Each meal lies 40 pixels past the last, wide apart for bodies 10 wide.
        x += 40.0f;
        if (meal.part) {
            Ref<c_BranchPoly> dead = Part(*victim, x, 0.0f, 10.0f, victim->m_core);
            dead->p_StartDecomposing();
            dead->m_calories = meal.calories;
            mouth->p_OnTouch(own, lips.get(), dead->m_body->GetFixtureList(), dead.get());
            ASSERT_TRUE(dead->m_destroyed) << meal.what;
        } else {
            Ref<c_Item> food = Block(x, 0.0f, 5.0f, b2_dynamicBody);
            food->m_calories = meal.calories;
            mouth->p_OnTouch2(own, lips.get(), food->m_body->GetFixtureList(), food.get());
            ASSERT_TRUE(food->m_dead) << meal.what;
        }
        floated.push_back(meal.text);
        // The new number rises beside the earlier ones, which keep theirs.
        EXPECT_EQ(FloatingTexts(*dish->m_particleManager), floated) << "after " << meal.what;
    }
}

TEST_F(EggWorld, AMouthInADishThatShowsNoParticlesFloatsNoText) {
    Ref<c_Creature> eater = NewCreature("eater", 0.0f, 0.0f);
    Ref<c_BranchPoly> lips = Part(*eater, 20.0f, 0.0f, 10.0f, eater->m_core);
    Ref<c_OrganMouth> mouth = Organ<c_OrganMouth>(*eater, "eat", lips.get());
    ASSERT_TRUE(mouth);
    // SetUp() gives the dish no particle manager, so the mouth gets no emitter.
    EXPECT_FALSE(mouth->m_textEmitter);
    vt_test::LogCapture log;
    // Emitting must then do nothing, quietly: a null emitter is an ordinary state here, not an
    // error to log.
    mouth->p_EmitGibParticles2(c_Vector2(0.0f, 0.0f), 4.0f);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

}  // namespace
