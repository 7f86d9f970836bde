// A creature's life in a live headless dish, step by step: it grows toward
// its target size, a starving one dies and decomposes part by part until
// nothing is left, a core whose limbs are all dead dies, and what a level
// forbids does not happen.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "geom/timer.h"
#include "muscleops_util.h"
#include "neuro/brain.h"

using vt_test::Critter;
using vt_test::FlagGuard;
using vt_test::LogCapture;

namespace {

// A minute and a quarter of simulated time covers both decompose periods
// (each at most 35 s).
constexpr int k_DECOMPOSE_STEPS = 75 * 60;

int32_t Bodies(b2World* w) {
    int32_t n = 0;
    for (b2Body* b = w->GetBodyList(); b; b = b->GetNext()) ++n;
    return n;
}

TEST(CreatureStarves, DiesAtOnceAndItsPartsHoldItsCalories) {
    Critter c;
    FlagGuard flags;
    c.cr->m_calories = 9.9f;
    LogCapture log;
    c.dish->p_Step();
    EXPECT_EQ(log.Count("creature critter starved and died"), 1);
    float held = 0.0f;
    for (c_Branch* b : c.Parts()) {
        EXPECT_TRUE(b->m_decomposing);
        held += b->m_calories;
    }
    EXPECT_TRUE(c.core->m_killed);
    // Nothing is lost: what the creature had is now in its dead parts.
    EXPECT_NEAR(held + c.cr->m_calories, 9.9f, 1e-4f);
    EXPECT_GT(held, 0.0f);
    // The dead core's joints are cut; the rest of the carcass stays joined
    // until each part's own timer kills it.
    EXPECT_EQ(c.cr->m_joints, std::vector<b2Joint*>{c.hinge2});
}

TEST(CreatureStarves, ExactlyTenCaloriesIsNotStarving) {
    Critter c;
    FlagGuard flags;
    c.cr->m_calories = 10.0f;
    for (int i = 0; i < 60; ++i) c.dish->p_Step();
    for (c_Branch* b : c.Parts()) EXPECT_FALSE(b->m_decomposing);
}

TEST(CreatureStarves, ThenDecomposesPartByPartUntilTheDishLetsItGo) {
    Critter c;
    FlagGuard flags;
    b2World* w = c.dish->m_physics->m_world.get();
    c.cr->m_calories = 5.0f;
    std::set<c_Branch*> killedFirst;
    Ref<c_Creature> held = c.cr;
    int step = 0;
    for (; step < k_DECOMPOSE_STEPS && !c.cr->m_dead; ++step) {
        c.dish->p_Step();
        for (c_Branch* b : c.Parts()) {
            if (b->m_killed && !b->m_destroyed) killedFirst.insert(b);
            // A part is killed (health 0, joints cut) before it is destroyed.
            if (b->m_destroyed) {
                EXPECT_TRUE(killedFirst.count(b)) << step;
            }
        }
        if (step % 60 == 0) c.dish->p_UpdateCreatures();
    }
    EXPECT_TRUE(c.cr->m_dead);
    EXPECT_GE(step, 2 * 17500 / 17);  // no part goes before two of its shortest periods
    for (c_Branch* b : c.Parts()) EXPECT_TRUE(b->m_destroyed);
    EXPECT_TRUE(c.cr->m_branches.empty());
    EXPECT_TRUE(c.cr->m_muscles.empty());
    EXPECT_EQ(Bodies(w), 0);
    c.dish->p_UpdateCreatures();
    c.dish->p_UpdateCreatures();
    EXPECT_TRUE(c.dish->m_creatures.empty());
}

TEST(CreatureStarves, NotWhereTheLevelForbidsDying) {
    Critter c;
    FlagGuard flags;
    flags.flags->p_Disable(c_LevelFlag::m_CREATURE_DEATH);
    c.cr->m_calories = 0.0f;
    for (int i = 0; i < 120; ++i) c.dish->p_Step();
    for (c_Branch* b : c.Parts()) EXPECT_FALSE(b->m_decomposing);
}

TEST(CreatureStarves, NotWhileTheDishIsPaused) {
    Critter c;
    FlagGuard flags;
    c.dish->m_live = false;
    c.cr->m_calories = 0.0f;
    c.lower->m_health = 0;
    for (int i = 0; i < 120; ++i) c.dish->p_Step();
    for (c_Branch* b : c.Parts()) EXPECT_FALSE(b->m_decomposing);
    EXPECT_EQ(c.cr->m_age, 0.0f);
}

TEST(CreatureDies, WhenEveryLimbOfItsCoreIsDead) {
    Critter c;
    FlagGuard flags;
    c.cr->p_KillBranch(c.upper.get());
    c.dish->p_Step();
    EXPECT_FALSE(c.core->m_killed);  // the fin still lives
    LogCapture log;
    c.cr->p_KillBranch(c.fin.get());
    c.dish->p_Step();
    EXPECT_TRUE(c.core->m_killed);
    EXPECT_EQ(log.Count("creature critter lost its limbs and died"), 1);
}

TEST(CreatureDies, ABareCoreThatNeverHadLimbsLivesOn) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    FlagGuard flags;
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    Ref<c_BranchPoly> core = vt_test::MoPart(dish->m_physics->m_world.get(), 0.0f, 0.0f, 20.0f);
    cr->p_AddBranch(core);
    cr->m_core = core.get();
    for (int i = 0; i < 60; ++i) dish->p_Step();
    EXPECT_FALSE(core->m_decomposing);
    EXPECT_TRUE(cr->p_IsCoreAlive());
    cr->p_Detach();
}

TEST(CreatureParts, APartWithNoHealthLeftIsKilledAtTheNextLiveStep) {
    Critter c;
    FlagGuard flags;
    c.lower->m_health = 0;
    c.dish->p_Step();
    EXPECT_TRUE(c.lower->m_killed);
    EXPECT_TRUE(c.lower->m_decomposing);
    EXPECT_EQ(c.cr->m_joints.size(), 2u);  // the second hinge went with it
    EXPECT_FALSE(c.upper->m_decomposing);
}

TEST(CreatureParts, AgeCountsLiveSimulatedTime) {
    Critter c;
    for (int i = 0; i < 120; ++i) c.dish->p_Step();
    EXPECT_NEAR(c.cr->m_age, 2.0f, 1e-3f);
}

// ---------------------------------------------------------------- growth

TEST(CreatureGrows, AHatchlingGrowsToItsTargetAndStops) {
    Critter c;
    FlagGuard flags;
    const float side = 20.0f;
    c.cr->p_Scale2(0.02f);
    c.cr->m_growthRate = 0.75f;
    c.cr->m_targetSize = 1.0f;
    int steps = 0;
    float last = c.cr->m_size;
    for (; steps < 600 && c.cr->m_size < 1.0f; ++steps) {
        c.dish->p_Step();
        EXPECT_GT(c.cr->m_size, last);
        last = c.cr->m_size;
    }
    EXPECT_LT(steps, 600);
    // The last step may overshoot by at most one small step.
    EXPECT_LT(c.cr->m_size, 1.02f);
    const float grown = c.cr->m_size;
    for (int i = 0; i < 60; ++i) c.dish->p_Step();
    EXPECT_EQ(c.cr->m_size, grown);
    // The shapes carry the size.
    const auto* poly = static_cast<const b2PolygonShape*>(c.upper->m_body->GetFixtureList()->GetShape());
    EXPECT_NEAR(std::fabs(poly->m_vertices[0].x), 0.5f * side * grown, 1e-2f);
    // Nothing came apart on the way.
    for (c_Branch* b : c.Parts()) EXPECT_FALSE(b->m_decomposing);
    EXPECT_EQ(c.cr->m_joints.size(), 3u);
}

TEST(CreatureGrows, EatingWhileSmallGrowsItSlowly) {
    Critter c;
    c.cr->p_Scale2(0.5f);
    c.cr->m_targetSize = 0.5f;
    c.cr->p_EatCalories(20.0f, "plankton");
    ASSERT_FLOAT_EQ(c.cr->m_targetSize, 0.6f);
    c.dish->p_Step();
    // ratio 1.2 × 0.02 × 0.1 + 1
    EXPECT_NEAR(c.cr->m_size, 0.5f * 1.0024f, 1e-5f);
    for (int i = 0; i < 6000 && c.cr->m_size < 0.6f; ++i) c.dish->p_Step();
    EXPECT_GE(c.cr->m_size, 0.6f);
    EXPECT_LT(c.cr->m_size, 0.61f);
}

}  // namespace
