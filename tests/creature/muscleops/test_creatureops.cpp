// Creature operations on a small creature in a real headless dish: scaling,
// eating, egg laying, calorie shares, killing and losing parts, and the
// queries that limbs, organs and the camera use.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json.h"
#include "core/text.h"
#include "creature/creaturefile.h"
#include "creature/photophore.h"
#include "geom/timer.h"
#include "muscleops_util.h"
#include "neuro/brain.h"
#include "scene2d/sprite.h"
#include "scene2d/zellight.h"
#include "tests/support/seed_guard.h"

using vt_test::Critter;
using vt_test::EggMakerGuard;
using vt_test::FlagGuard;
using vt_test::LogCapture;

namespace {

// Walks the fixture list and gathers the corner points, which Box2D keeps relative to the body, so
// moving or turning the body does not change them. The cast is unchecked: call it only for parts
// made wholly of polygons, never for a round part, whose shape is a circle.
std::vector<b2Vec2> Vertices(const c_Branch& b) {
    std::vector<b2Vec2> out;
    for (const b2Fixture* f = b.m_body->GetFixtureList(); f; f = f->GetNext()) {
        const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
        for (int32_t i = 0; i < p->m_count; ++i) out.push_back(p->m_vertices[i]);
    }
    return out;
}

// ---------------------------------------------------------------- loading

TEST(CreatureText, TextNotBeginningWithABracketIsRefusedWithTheErrorLine) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    // None of these has '[' as its very first character. Leading white space is not skipped, and
    // the empty text has no first character at all.
    for (const char* text : {"", " {}", "{}", "\n", "x[]"}) {
        LogCapture log;
        EXPECT_EQ(c_Creature::m_LoadFromJson(text, dish.get()), nullptr) << text;
        EXPECT_EQ(log.Count("ERROR: tried to load invalid creature json"), 1) << text;
        // The refusal has to come before the loader announces itself, so the loading line must not
        // appear.
        EXPECT_EQ(log.Count("LOADING"), 0) << text;
    }
    EXPECT_TRUE(dish->m_creatures.empty());
}

TEST(CreatureText, ASavedCreatureLoadsBackFromItsText) {
    Critter c;
    const std::string text = c.cr->p_SaveToJson();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], '[');
    LogCapture log;
    // The copy goes into the same dish as the original, so both creatures live side by side from
    // here on.
    Ref<c_Creature> back = c_Creature::m_LoadFromJson(text, c.dish.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_branches.size(), 4u);
    EXPECT_EQ(back->m_muscles.size(), 1u);
    EXPECT_EQ(log.Count("+++ LOADING creature json "), 1);
    // Critter's destructor detaches only its own creature, so the loaded one has to be detached
    // here.
    back->p_Detach();
}

// ---------------------------------------------------------------- scaling

TEST(CreatureScale, ByOneChangesNothing) {
    Critter c;
    const std::vector<b2Vec2> before = Vertices(*c.upper);
    const b2Vec2 anchor = static_cast<b2RevoluteJoint*>(c.hinge1)->GetLocalAnchorA();
    c.cr->p_Scale2(1.0f);
    EXPECT_EQ(c.cr->m_size, 1.0f);
    const std::vector<b2Vec2> after = Vertices(*c.upper);
    ASSERT_EQ(before.size(), after.size());
    // Compared exactly, not within a tolerance: a factor of one must not introduce even a rounding
    // error.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], after[i]);
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(c.hinge1)->GetLocalAnchorA(), anchor);
}

TEST(CreatureScale, HalfThenDoubleRestoresShapesAndAnchorsAndScalesTheJointRecords) {
    Critter c;
    b2World* w = c.dish->m_physics->m_world.get();
    // A round part is added because its circle has a radius instead of corner points, so it is
    // scaled differently from the square parts.
    Ref<c_BranchRound> round = c_BranchRound::m_Create(w, b2Vec2(0.0f, -20.0f), 6.0f);
    round->p_SetParent2(c.core.get(), false);
    c.cr->p_AddBranch(round);
    const std::vector<b2Vec2> before = Vertices(*c.upper);
    auto* rj = static_cast<b2RevoluteJoint*>(c.hinge1);
    auto* wj = static_cast<b2WeldJoint*>(c.weld);
    // These are copies on purpose. Box2D returns the anchors by reference, and a reference would
    // follow the scaling and make the later comparisons meaningless.
    const b2Vec2 ra = rj->GetLocalAnchorA(), rb = rj->GetLocalAnchorB(), wa = wj->GetLocalAnchorA();

    c.cr->p_Scale2(0.5f);
    EXPECT_FLOAT_EQ(c.cr->m_size, 0.5f);
    EXPECT_FLOAT_EQ(round->m_body->GetFixtureList()->GetShape()->m_radius, 3.0f);
    EXPECT_FLOAT_EQ(Vertices(*c.upper)[0].x, before[0].x * 0.5f);
    EXPECT_FLOAT_EQ(rj->GetLocalAnchorA().x, ra.x * 0.5f);
    EXPECT_FLOAT_EQ(rj->GetLocalAnchorB().x, rb.x * 0.5f);
    EXPECT_FLOAT_EQ(wj->GetLocalAnchorA().y, wa.y * 0.5f);
    EXPECT_FLOAT_EQ(c_PhysicsEngine::m_JointData(c.hinge1)->m_strengthScale, 0.5f);

    // The factor applies to the current size, not to the original one: 1.0 × 0.5 = 0.5, then 0.5 ×
    // 2.0 = 1.0.
    c.cr->p_Scale2(2.0f);
    EXPECT_FLOAT_EQ(c.cr->m_size, 1.0f);
    EXPECT_FLOAT_EQ(round->m_body->GetFixtureList()->GetShape()->m_radius, 6.0f);
    const std::vector<b2Vec2> after = Vertices(*c.upper);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FLOAT_EQ(after[i].x, before[i].x);
        EXPECT_FLOAT_EQ(after[i].y, before[i].y);
    }
    // Exact equality holds here because halving and then doubling a binary float loses no digits.
    EXPECT_EQ(rj->GetLocalAnchorA(), ra);
    EXPECT_FLOAT_EQ(c_PhysicsEngine::m_JointData(c.hinge1)->m_strengthScale, 1.0f);
}

TEST(CreatureScale, DeadPartsAndMotorUnitsKeepTheirSize) {
    Critter c;
    // Zero health is enough for scaling to treat the part as dead; it does not have to go through
    // p_KillBranch.
    c.lower->m_health = 0;
    const std::vector<b2Vec2> lower = Vertices(*c.lower);
    // A motor unit's joint is a distance joint whose rest length must survive scaling, unlike the
    // anchors of hinges and welds, which shrink with the body.
    auto* dj = static_cast<b2DistanceJoint*>(c.muscle->m_units.at(0)->m_joint);
    const float length = dj->GetLength();
    c.cr->p_Scale2(0.5f);
    EXPECT_EQ(Vertices(*c.lower)[0], lower[0]);
    EXPECT_EQ(dj->GetLength(), length);
}

TEST(CreatureScale, ANonFiniteOrNonPositiveFactorIsRefused) {
    Critter c;
    // NaN and infinity need a check of their own: NaN compares false with everything and infinity
    // is greater than zero, so a plain test for f <= 0 would let both through.
    for (float f : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        LogCapture log;
        c.cr->p_Scale2(f);
        EXPECT_EQ(c.cr->m_size, 1.0f);
        EXPECT_EQ(log.Count("refused to scale"), 1);
    }
}

// ---------------------------------------------------------------- eating

struct EatCase {
    const char* name;
    // Target size before the meal.
    float target;
    float amount;
    // The cases fit a gain of one two-hundredth of the calories eaten, capped at one: 0.5 + 20/200
    // = 0.6, 0.5 + 100/200 = 1.0, and 0.02 + 250/200 = 1.27, which becomes 1.0.
    float expectedTarget;
};

class CreatureEats : public testing::TestWithParam<EatCase> {};

TEST_P(CreatureEats, GainsTheCaloriesAndRaisesItsTargetSizeUpToOne) {
    const EatCase& e = GetParam();
    Critter c;
    c.cr->m_targetSize = e.target;
    LogCapture log;
    c.cr->p_EatCalories(e.amount, "plankton");
    // A new creature starts with 70 calories, so the meal is added to that.
    EXPECT_FLOAT_EQ(c.cr->m_calories, 70.0f + e.amount);
    // The growth rate starts at 1.0 and drops to 0.1 with any finite meal, even the one of zero
    // calories in the NothingEaten case.
    EXPECT_FLOAT_EQ(c.cr->m_growthRate, 0.1f);
    EXPECT_FLOAT_EQ(c.cr->m_targetSize, e.expectedTarget);
    // The total in the message is the one after the meal. Both numbers go through the same text
    // conversion that the expected line uses here, so the test does not depend on how floats are
    // printed.
    EXPECT_EQ(log.Count("creature critter ate " + bb_text_FromFloat(e.amount) +
                        " of plankton   ( new total : " + bb_text_FromFloat(70.0f + e.amount) + " )"),
              1);
}

// The lambda turns each case's name into the test's suffix, so names must be unique and hold only
// characters that gtest accepts.
INSTANTIATE_TEST_SUITE_P(Meals, CreatureEats,
                         testing::Values(EatCase{"SmallMealWhileSmall", 0.5f, 20.0f, 0.6f},
                                         EatCase{"ExactlyToOne", 0.5f, 100.0f, 1.0f},
                                         EatCase{"BigMealCapsAtOne", 0.02f, 250.0f, 1.0f},
                                         EatCase{"FullGrownStaysAtOne", 1.0f, 10.0f, 1.0f},
                                         EatCase{"NothingEaten", 0.5f, 0.0f, 0.5f}),
                         [](const testing::TestParamInfo<EatCase>& i) { return std::string(i.param.name); });

TEST(CreatureEatsBadly, ANonFiniteMealIsIgnored) {
    Critter c;
    LogCapture log;
    c.cr->p_EatCalories(std::numeric_limits<float>::quiet_NaN(), "meat");
    EXPECT_EQ(c.cr->m_calories, 70.0f);
    // Still the starting value: a refused meal does not touch the growth rate, whereas a meal of
    // zero would set it to 0.1.
    EXPECT_EQ(c.cr->m_growthRate, 1.0f);
    EXPECT_EQ(log.Count("non-finite meal"), 1);
}

// ---------------------------------------------------------------- eggs

struct EggCase {
    const char* name;
    float calories;
    int eggs;
    // Laying needs at least 150 calories and costs 70. From 290 the frames go 220, 150, 80, which
    // makes three eggs, and 80 is too little for a fourth.
    float left;
};

class CreatureLaysEggs : public testing::TestWithParam<EggCase> {};

TEST_P(CreatureLaysEggs, OncePerFrameWhileItHasTheCaloriesForOne) {
    const EggCase& e = GetParam();
    Critter c;
    FlagGuard flags;
    EggMakerGuard maker;
    c.cr->m_calories = e.calories;
    LogCapture log;
    // At most one egg is laid per update. Five updates are more than the three that the richest
    // case needs, so the spare ones show that laying stops by itself.
    for (int frame = 0; frame < 5; ++frame) c.cr->p_Update();
    EXPECT_EQ(static_cast<int>(maker.eggs.size()), e.eggs);
    EXPECT_FLOAT_EQ(c.cr->m_calories, e.left);
    EXPECT_EQ(log.Count("Creature 'critter' laying egg."), e.eggs);
    for (const Ref<c_Item>& egg : maker.eggs) {
        ASSERT_TRUE(egg->m_body);
        // The egg keeps out of its parent's way: the creature's own group.
        EXPECT_EQ(egg->m_body->GetFixtureList()->GetFilterData().groupIndex, c.cr->m_group);
        // The maker puts the egg exactly where it is told, so this checks the point the creature
        // passed. The push changes only the velocity, as the world is not stepped here.
        EXPECT_LE(std::fabs(egg->m_body->GetPosition().x - c.core->m_body->GetPosition().x), 0.01f);
    }
    for (const Ref<c_JsonArray>& f : maker.files) EXPECT_EQ(f, c.cr->m_savedJson);
}

INSTANTIATE_TEST_SUITE_P(Calories, CreatureLaysEggs,
                         testing::Values(EggCase{"JustShort", 149.9f, 0, 149.9f},
                                         EggCase{"Exactly150", 150.0f, 1, 80.0f},
                                         EggCase{"ThreeEggsIn290", 290.0f, 3, 80.0f},
                                         EggCase{"Start70", 70.0f, 0, 70.0f}),
                         [](const testing::TestParamInfo<EggCase>& i) { return std::string(i.param.name); });

TEST(CreatureLaysNoEgg, WhenTheLevelForbidsItOrNoEggCanBeMade) {
    Critter c;
    c.cr->m_calories = 200.0f;
    {
        // Both guards last only for this block. After it the default flags are back and the egg
        // maker is null, which sets up the next check.
        FlagGuard flags;
        flags.flags->p_Disable(c_LevelFlag::m_EGG_LAYING);
        EggMakerGuard maker;
        c.cr->p_Update();
        EXPECT_TRUE(maker.eggs.empty());
    }
    // No egg maker installed: no game to hatch eggs in.
    c.cr->p_Update();
    // Neither failed attempt may charge for an egg, so all 200 calories are still there.
    EXPECT_FLOAT_EQ(c.cr->m_calories, 200.0f);
    // A dead core lays nothing.
    EggMakerGuard maker;
    // With a maker installed and the default flags in force, the dead core is the only thing left
    // that can prevent an egg.
    c.cr->p_KillBranch(c.core.get());
    // Killing the core handed shares of the calories to the parts, so they are filled up again;
    // otherwise a shortage could explain the missing egg.
    c.cr->m_calories = 200.0f;
    c.cr->p_Update();
    EXPECT_TRUE(maker.eggs.empty());
}

TEST(CreatureLaysEggs, TheEggIsPushedAwayByAtMostAHundredTimesItsMass) {
    vt_test::SeedGuard seed;
    // The push is random. A fixed seed makes it the same on each run, so the check for a non-zero
    // velocity cannot fail by chance.
    bb_random_Seed = 1234;
    Critter c;
    FlagGuard flags;
    EggMakerGuard maker;
    c.cr->m_calories = 150.0f;
    c.cr->p_Update();
    ASSERT_EQ(maker.eggs.size(), 1u);
    b2Body* egg = maker.eggs[0]->m_body;
    const b2Vec2 v = egg->GetLinearVelocity();
    // An impulse of at most 100 × mass on each axis: at most 100 px/s.
    EXPECT_LE(std::fabs(v.x), 100.0f);
    EXPECT_LE(std::fabs(v.y), 100.0f);
    EXPECT_GT(v.LengthSquared(), 0.0f);
}

// ---------------------------------------------------------------- killing

TEST(CreatureKills, TheCoreTakesItsShareFirstThenEachDescendantBreadthFirst) {
    Critter c;
    c.cr->m_calories = 100.0f;
    // Read before the kill, because the creature's mass is zero afterwards.
    const float total = c.cr->m_mass;
    const float share = c.core->m_body->GetMass() / total;  // every part weighs the same
    c.cr->p_KillBranch(c.core.get());
    // Breadth first from the core: core, upper, fin, lower.
    float left = 100.0f;
    const std::vector<c_Branch*> order{c.core.get(), c.upper.get(), c.fin.get(), c.lower.get()};
    // Each part takes a quarter of what is still left, not of the original 100: 25, then 18.75,
    // 14.06 and 10.55, leaving about 31.64 with the creature. A different order would give the
    // parts different amounts.
    for (c_Branch* b : order) {
        EXPECT_NEAR(b->m_calories, share * left, 1e-3f);
        left -= share * left;
        EXPECT_TRUE(b->m_decomposing);
        ASSERT_TRUE(b->m_decomposeTimer);
        EXPECT_GE(b->m_decomposeTimer->m_remaining, 17500);
        EXPECT_LE(b->m_decomposeTimer->m_remaining, 34999);
    }
    EXPECT_NEAR(c.cr->m_calories, left, 1e-3f);
    EXPECT_TRUE(c.core->m_killed);
    EXPECT_FALSE(c.upper->m_killed);  // descendants are killed later, by their own timers
    // Decomposing parts no longer count towards the mass, even those not yet killed.
    EXPECT_EQ(c.cr->m_mass, 0.0f);
}

TEST(CreatureKills, APartLosesItsJointsAndMusclesAndTurnsGrey) {
    Critter c;
    b2World* w = c.dish->m_physics->m_world.get();
    ASSERT_EQ(c.cr->m_muscles.size(), 1u);
    c.cr->p_KillBranch(c.upper.get());
    // Both hinges touch the upper part; the weld stays.
    EXPECT_EQ(c.cr->m_joints, std::vector<b2Joint*>{c.weld});
    // The world is counted as well as m_joints, because the muscle unit's distance joint is in the
    // world but not in that list.
    int joints = 0;
    for (b2Joint* j = w->GetJointList(); j; j = j->GetNext()) ++joints;
    EXPECT_EQ(joints, 1);
    // The muscle's only unit went, and the muscle with it.
    EXPECT_TRUE(c.cr->m_muscles.empty());
    // The Critter's own reference keeps the muscle object readable after the creature has dropped
    // it.
    EXPECT_TRUE(c.muscle->m_units.empty());
    for (const Ref<c_ZelSprite>& sp : c.upper->m_bodySprites) EXPECT_FLOAT_EQ(sp->m_color->p_r(), 0.4f);
    EXPECT_TRUE(c.upper->m_killed);
    // Decomposition spreads only downwards: lower hangs from upper, while core and fin are not
    // below it.
    EXPECT_TRUE(c.lower->m_decomposing);
    EXPECT_FALSE(c.core->m_decomposing);
    EXPECT_FALSE(c.fin->m_decomposing);
}

TEST(CreatureKills, NullAndAlreadyKilledPartsAreIgnored) {
    Critter c;
    c.cr->p_KillBranch(nullptr);
    c.cr->m_calories = 100.0f;
    c.cr->p_KillBranch(c.lower.get());
    const float after = c.cr->m_calories;
    const float held = c.lower->m_calories;
    // A second kill must not draw another share, so both amounts are compared exactly.
    c.cr->p_KillBranch(c.lower.get());
    EXPECT_EQ(c.cr->m_calories, after);
    EXPECT_EQ(c.lower->m_calories, held);
}

TEST(CreatureCalories, ASharePassesOnlyToAPartWithNoneWhileTheCreatureHasSome) {
    Critter c;
    c.cr->m_calories = 80.0f;
    // Any calories already held block the transfer, so a part cannot be paid twice.
    c.lower->m_calories = 3.0f;
    c.cr->p_TransferCaloriesToBranch(c.lower.get());
    EXPECT_EQ(c.lower->m_calories, 3.0f);
    c.cr->m_calories = 0.0f;
    c.cr->p_TransferCaloriesToBranch(c.fin.get());
    EXPECT_EQ(c.fin->m_calories, 0.0f);
    c.cr->m_calories = 80.0f;
    c.cr->p_TransferCaloriesToBranch(c.fin.get());
    // 80 × 1/4 = 20 goes to the fin and 60 stays with the creature.
    EXPECT_NEAR(c.fin->m_calories, 20.0f, 1e-3f);  // a quarter of the mass
    EXPECT_NEAR(c.cr->m_calories, 60.0f, 1e-3f);
    c.cr->p_TransferCaloriesToBranch(nullptr);
}

TEST(CreatureLimbs, DestroyingALimbClimbsToItsBaseAndTakesTheSubtree) {
    Critter c;
    c.upper->m_isLimbBase = true;
    b2World* w = c.dish->m_physics->m_world.get();
    // The climb goes from lower to upper and stops there, as upper is marked as the limb's base.
    // Upper and everything below it go; core and fin remain.
    c.cr->p_DestroyLimb(c.lower.get(), true);
    EXPECT_EQ(c.cr->m_branches.size(), 2u);
    EXPECT_TRUE(c.upper->m_destroyed);
    EXPECT_TRUE(c.lower->m_destroyed);
    EXPECT_FALSE(c.core->m_destroyed);
    // Counts the bodies in the world itself, since a part dropped from the creature's list could
    // still leave its body behind.
    int bodies = 0;
    for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) ++bodies;
    EXPECT_EQ(bodies, 2);
    EXPECT_TRUE(c.cr->m_muscles.empty());
}

TEST(CreatureLimbs, DownstreamPartsFollowTheListWithOrWithoutLimbsBelow) {
    Critter c;
    using V = std::vector<c_Branch*>;
    // The creature keeps its parts parents first: core, upper, fin, lower.
    ASSERT_EQ(c.cr->p_BranchPointers(), (V{c.core.get(), c.upper.get(), c.fin.get(), c.lower.get()}));
    // Critter adds lower before fin, yet fin comes first here: the list is ordered by depth, not
    // by the order of adding.
    EXPECT_EQ(c.cr->p_GetDownstreamBranches(c.core.get(), false),
              (V{c.core.get(), c.upper.get(), c.fin.get(), c.lower.get()}));
    EXPECT_EQ(c.cr->p_GetDownstreamBranches(c.upper.get(), false), (V{c.upper.get(), c.lower.get()}));
    c.lower->m_isLimbBase = true;
    c.fin->m_isLimbBase = true;
    // With true, parts that are limb bases are left out, so marking lower and fin leaves only core
    // and upper.
    EXPECT_EQ(c.cr->p_GetDownstreamBranches(c.core.get(), true), (V{c.core.get(), c.upper.get()}));
    // The part itself always comes first, limb base or not.
    EXPECT_EQ(c.cr->p_GetDownstreamBranches(c.lower.get(), true), (V{c.lower.get()}));
    EXPECT_TRUE(c.cr->p_GetDownstreamBranches(nullptr, false).empty());
}

// ---------------------------------------------------------------- queries

TEST(CreatureQueries, CentreOfMassIsThePlainAverageOfTheLivingParts) {
    Critter c;
    Ref<c_Vector2> m = c.cr->p_GetCenterOfMass();
    EXPECT_NEAR(m->p_x(), 15.0f, 1e-3f);  // (0 + 20 + 40 + 0) / 4
    EXPECT_NEAR(m->p_y(), 5.0f, 1e-3f);   // (0 + 0 + 0 + 20) / 4
    // This also sets lower decomposing, which takes it out of the average. Core at (0, 0) and fin
    // at (0, 20) remain, giving (0, 10).
    c.cr->p_KillBranch(c.upper.get());
    m = c.cr->p_GetCenterOfMass();
    EXPECT_NEAR(m->p_x(), 0.0f, 1e-3f);
    EXPECT_NEAR(m->p_y(), 10.0f, 1e-3f);
    c.cr->p_KillBranch(c.core.get());
    // No living part is left, so the result is exactly zero instead of a division by zero.
    m = c.cr->p_GetCenterOfMass();
    EXPECT_EQ(m->p_x(), 0.0f);
    EXPECT_EQ(m->p_y(), 0.0f);
}

TEST(CreatureQueries, AngleOfTheFirstPartInDegreesWrapped) {
    Critter c;
    // A quarter turn backwards is -90 degrees, which wraps to 270.
    c.core->m_body->SetTransform(c.core->m_body->GetPosition(), -0.5f * b2_pi);
    EXPECT_NEAR(c.cr->p_GetAngle(), 270.0f, 1e-3f);
    // Two whole turns drop out, and the remaining 0.1 radians are 5.7296 degrees.
    c.core->m_body->SetTransform(c.core->m_body->GetPosition(), 4.0f * b2_pi + 0.1f);
    EXPECT_NEAR(c.cr->p_GetAngle(), 5.7296f, 1e-3f);
    // A creature without parts or a dish must still answer these queries.
    Ref<c_Creature> empty = c_Creature::m_new(nullptr);
    EXPECT_EQ(empty->p_GetAngle(), 0.0f);
    EXPECT_FALSE(empty->p_IsCoreAlive());
}

TEST(CreatureAdds, MusclesAndPhotophoresOnlyWhileTheCoreLives) {
    Critter c;
    ASSERT_TRUE(c.muscle);
    ASSERT_TRUE(c.muscle->m_neuron);
    EXPECT_EQ(c.muscle->m_neuronScript, "soma_motor.mc");
    EXPECT_EQ(c.muscle->m_units.size(), 1u);
    // A photophore needs at least one light.
    EXPECT_EQ(c.cr->p_AddPhotophore({}), nullptr);
    Ref<c_ZelLight> light = c_ZelLight::m_new();
    Ref<c_Photophore> p = c.cr->p_AddPhotophore({light});
    ASSERT_TRUE(p);
    EXPECT_EQ(c.cr->m_photophores.size(), 1u);
    // Only the health is changed, so the existing muscle and photophore stay in place and the
    // counts below show just what the refused calls did.
    c.core->m_health = 0;
    EXPECT_FALSE(c.cr->p_IsCoreAlive());
    // Adding a muscle also makes a motor neuron. The count is taken to show that a refused muscle
    // leaves no stray neuron in the brain.
    const size_t neurons = c.cr->m_brain->m_biobits.size();
    EXPECT_EQ(c.cr->p_AddMuscle(c.core->m_body, c.fin->m_body, b2Vec2(1, 1), b2Vec2(-1, -1)), nullptr);
    EXPECT_EQ(c.cr->p_AddPhotophore({light}), nullptr);
    EXPECT_EQ(c.cr->m_muscles.size(), 1u);
    EXPECT_EQ(c.cr->m_photophores.size(), 1u);
    EXPECT_EQ(c.cr->m_brain->m_biobits.size(), neurons);
}

TEST(CreatureAdds, AJointIsListedOnce) {
    Critter c;
    c.cr->p_AddJoint(c.weld);
    c.cr->p_AddJoint(nullptr);
    // The two hinges and the weld from Critter's constructor; neither the repeated weld nor the
    // null adds an entry.
    EXPECT_EQ(c.cr->m_joints.size(), 3u);
}

}  // namespace
