// The dish headless: wrap-around, the clock through the frame clock, live and
// editing, the creature list.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "creature/dishengine.h"
#include "dish_util.h"
#include "scene2d/particle.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/log_capture.h"

using vt_test::FakeRoom;
using vt_test::FrameClock;
using vt_test::LogCapture;
using vt_test::MakeSwimmer;

namespace {

// ---------------------------------------------------------------- wrap-around

struct WrapCase {
    std::string name;
    float x, y;          // where the creature's core is put
    float wantX, wantY;  // where it is after one update
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class DishWrap : public testing::TestWithParam<WrapCase> {};

// The room is 20 by 10 tiles: 1000 by 500 pixels.
TEST_P(DishWrap, CreaturesOutsideTheRoomReappearOnTheOtherSide) {
    const WrapCase& c = GetParam();
    auto dish = c_DishEngine::m_new();
    auto room = bb_New<FakeRoom>();
    dish->p_SetRoom(room);
    auto s = MakeSwimmer(*dish, c.x, c.y, 1);
    dish->p_Update();
    const Ref<c_Vector2> at = s.creature->p_GetPosition();
    EXPECT_NEAR(at->p_x(), c.wantX, 1e-3f);
    EXPECT_NEAR(at->p_y(), c.wantY, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DishWrap,
    testing::Values(WrapCase{"pastLeft", -601, 100, 1550, 100}, WrapCase{"atLeftEdge", -600, 100, -600, 100},
                    WrapCase{"pastRight", 1601, 100, -550, 100}, WrapCase{"atRightEdge", 1600, 100, 1600, 100},
                    WrapCase{"pastTop", 100, -601, 100, 1050}, WrapCase{"pastBottom", 100, 1101, 100, -550},
                    WrapCase{"atBottomEdge", 100, 1100, 100, 1100},
                    // Out on both axes: the vertical rule fires last and wins.
                    WrapCase{"pastLeftAndTop", -601, -601, -601, 1050},
                    WrapCase{"pastRightAndBottom", 1601, 1101, 1601, -550}, WrapCase{"inside", 500, 250, 500, 250}),
    [](const testing::TestParamInfo<WrapCase>& i) { return i.param.name; });

TEST(DishWrapAround, BothAxesOutWrapsTheOtherAxisInTheNextUpdate) {
    auto dish = c_DishEngine::m_new();
    dish->p_SetRoom(bb_New<FakeRoom>());
    auto s = MakeSwimmer(*dish, -601, -601, 2);
    dish->p_Update();
    EXPECT_NEAR(s.creature->p_GetPosition()->p_x(), -601, 1e-3f);
    dish->p_Update();
    EXPECT_NEAR(s.creature->p_GetPosition()->p_x(), 1550, 1e-3f);
    EXPECT_NEAR(s.creature->p_GetPosition()->p_y(), 1050, 1e-3f);
    // The whole body moved with its core.
    EXPECT_NEAR(s.parts[1]->m_body->GetPosition().x, 1570, 1e-3f);
}

TEST(DishWrapAround, NoRoomNoWrap) {
    auto dish = c_DishEngine::m_new();
    auto s = MakeSwimmer(*dish, 5000, -5000, 1);
    dish->p_Update();
    EXPECT_NEAR(s.creature->p_GetPosition()->p_x(), 5000, 1e-3f);
}

TEST(DishWrapAround, TheCameraJumpsWithTheCreatureItFollows) {
    auto dish = c_DishEngine::m_new();
    dish->p_SetRoom(bb_New<FakeRoom>());
    auto followed = MakeSwimmer(*dish, 100, 100, 1);
    auto other = MakeSwimmer(*dish, -700, 100, 1);
    dish->m_camera->p_SetCameraFollow(followed.parts[0]->m_body);
    dish->m_camera->m_jump = false;
    dish->p_Update();  // the other creature wraps: no jump
    EXPECT_FALSE(dish->m_camera->m_jump);
    followed.creature->p_Teleport(c_Vector2(2000, 100));
    dish->p_Update();
    EXPECT_TRUE(dish->m_camera->m_jump);
    EXPECT_EQ(dish->m_camera->p_CameraFollowingCreature(), followed.creature.get());
}

// ---------------------------------------------------------------- creature list

TEST(DishCreatures, IdsAtOrBelowZeroFindNothing) {
    auto dish = c_DishEngine::m_new();
    auto s = MakeSwimmer(*dish, 0, 0, 1);
    s.creature->m_id = 12345;
    EXPECT_EQ(dish->p_GetCreatureByID(12345), s.creature.get());
    EXPECT_EQ(dish->p_GetCreatureByID(0), nullptr);
    EXPECT_EQ(dish->p_GetCreatureByID(-12345), nullptr);
    EXPECT_EQ(dish->p_GetCreatureByID(54321), nullptr);
    dish->p_AddCreature(s.creature);  // no duplicates
    EXPECT_EQ(dish->m_creatures.size(), 1u);
}

TEST(DishCreatures, ADeadCreatureLeavesWithALineNamingIt) {
    auto dish = c_DishEngine::m_new();
    auto s = MakeSwimmer(*dish, 0, 0, 2);
    s.creature->m_name = "Pell";
    s.creature->p_Die();
    LogCapture log;
    dish->p_Update();
    EXPECT_TRUE(dish->m_creatures.empty());
    EXPECT_EQ(log.Count("Dish removed creature 'Pell'"), 1);
}

TEST(DishCreatures, ClearThenOneUpdateEmptiesTheLists) {
    auto dish = c_DishEngine::m_new();
    auto room = bb_New<FakeRoom>();
    dish->p_SetRoom(room);
    for (int i = 0; i < 3; ++i) MakeSwimmer(*dish, 100.0f * float(i), 0, 2);
    LogCapture log;
    dish->p_Clear();
    EXPECT_EQ(dish->m_creatures.size(), 3u);  // they leave in the next update
    EXPECT_EQ(room->clears, 1);
    dish->p_Update();
    EXPECT_TRUE(dish->m_creatures.empty());
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), 0);
}

TEST(DishCreatures, RemovingAnUnlistedCreatureOnlyKillsIt) {
    auto dish = c_DishEngine::m_new();
    auto listed = MakeSwimmer(*dish, 0, 0, 1);
    Ref<c_Creature> stray = c_Creature::m_new(dish.get());
    LogCapture log;
    dish->p_RemoveCreature(stray);
    EXPECT_TRUE(stray->m_dead);
    EXPECT_EQ(dish->m_creatures.size(), 1u);
    EXPECT_EQ(log.Count("Dish removed creature"), 0);
}

// ---------------------------------------------------------------- the clock in the dish

// A ball of no creature at the origin of the dish's world: the wave pushes
// such a body directly, not through a part's water flow.
b2Body* AddLooseBall(c_DishEngine& dish) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0, 0);
    b2Body* loose = dish.m_physics->m_world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 5;
    loose->CreateFixture(&circle, 1.0f);
    return loose;
}

struct DishClock : testing::Test {
    FrameClock frames;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    // Runs `updates` frames of 16/17 ms; the steps the dish ran.
    int64_t Run(int updates) {
        const int64_t before = dish->m_stepsRun;
        for (int i = 0; i < updates; ++i) {
            frames.Advance((i % 3 == 2) ? 16 : 17);
            dish->p_Update();
        }
        return dish->m_stepsRun - before;
    }
};

TEST_F(DishClock, FirstUpdateRunsOneOrTwoSteps) {
    frames.Advance(17);
    dish->p_Update();
    EXPECT_GE(dish->m_stepsRun, 1);
    EXPECT_LE(dish->m_stepsRun, 2);
}

TEST_F(DishClock, ModifierScalesTheSteps) {
    Run(10);
    const int64_t normal = Run(300);  // five real seconds
    EXPECT_NEAR(double(normal), 5000.0 / 16.0, 2.0);
    dish->p_SetTimeMod(0.0f);
    EXPECT_EQ(Run(300), 0);
    dish->p_SetTimeMod(2.0f);
    Run(1);
    const int64_t twice = Run(300);
    EXPECT_NEAR(double(twice) / double(normal), 2.0, 0.02);
}

TEST_F(DishClock, StepTimeForwardRunsOneFrameAndFollowsTheParticleSpeed) {
    auto manager = c_ZelParticleManager::m_new();
    dish->m_particleManager = manager;
    dish->p_SetTimeMod(0.0f);
    EXPECT_FLOAT_EQ(manager->m_speed, 0.0f);
    Run(5);
    dish->p_StepTimeForward();
    EXPECT_FLOAT_EQ(manager->m_speed, 1.0f);
    const int64_t steps = Run(1);
    EXPECT_GE(steps, 1);
    EXPECT_LE(steps, 2);
    EXPECT_FLOAT_EQ(dish->p_TimeModifier(), 0.0f);
    EXPECT_FLOAT_EQ(manager->m_speed, 0.0f);
    EXPECT_EQ(Run(10), 0);
}

TEST_F(DishClock, EditingKeepsBrainsSteppingButThePhysicsStill) {
    auto s = MakeSwimmer(*dish, 200, 200, 2);
    s.parts[0]->m_body->SetLinearVelocity(b2Vec2(60.0f, 0.0f));
    dish->m_live = false;
    Run(30);
    EXPECT_FLOAT_EQ(s.parts[0]->m_body->GetPosition().x, 200.0f);
    EXPECT_GT(dish->m_stepsRun, 20);
    dish->m_live = true;
    Run(30);
    EXPECT_GT(s.parts[0]->m_body->GetPosition().x, 205.0f);
}

TEST_F(DishClock, TheRoomIsUpdatedEveryUpdateAndItsCurrentsOnlyWhileLive) {
    auto room = bb_New<FakeRoom>();
    dish->p_SetRoom(room);
    dish->m_live = false;
    Run(10);
    EXPECT_EQ(room->updates, 10);
    EXPECT_EQ(room->currentSteps, 0);
    dish->m_live = true;
    const int64_t steps = Run(10);
    EXPECT_EQ(room->currentSteps, steps);
}

// The wave force pushes parts through their water flow (the drag of the next
// step) and other bodies directly; with the wave off nothing moves.
TEST_F(DishClock, WaveForceMovesBodiesOnlyWhileOn) {
    c_Rotator::m_slow = 1.0f;
    b2Body* loose = AddLooseBall(*dish);
    dish->m_waveForceOn = false;
    Run(20);
    EXPECT_FLOAT_EQ(loose->GetPosition().x, 0.0f);
    dish->m_waveForceOn = true;
    Run(20);
    EXPECT_GT(loose->GetPosition().x, 0.0f);
    c_Rotator::m_slow = 0.0f;
}

// The water stopped while live, then running again: the wave force given in
// each update while time stood is not stored up, so the first update after
// moves a part and a loose body no faster than the first update of a dish
// that never stopped.
TEST(DishStoppedWater, TheWaveGivenWhileTimeStandsIsNotStoredUp) {
    constexpr int kStoppedUpdates = 300;
    // An update's push may vary with the frame's steps: well under the
    // hundreds of pushes a stored-up force would give.
    constexpr float kMostFasterThanAnUnstoppedUpdate = 3.0f;
    c_Rotator::m_slow = 1.0f;
    const auto firstUpdateSpeeds = [](bool stopFirst) {
        FrameClock frames;
        Ref<c_DishEngine> dish = c_DishEngine::m_new();
        auto swimmer = MakeSwimmer(*dish, 200, 200, 2);
        b2Body* loose = AddLooseBall(*dish);
        dish->m_live = true;
        if (stopFirst) {
            dish->p_SetTimeMod(0.0f);
            for (int i = 0; i < kStoppedUpdates; ++i) {
                frames.Advance(17);
                dish->p_Update();
            }
            dish->p_SetTimeMod(1.0f);
        }
        // The update that takes up the forces of the one before it.
        for (int i = 0; i < 2; ++i) {
            frames.Advance(17);
            dish->p_Update();
        }
        return std::make_pair(swimmer.parts[0]->m_body->GetLinearVelocity().Length(),
                              loose->GetLinearVelocity().Length());
    };
    const auto [partSpeed, looseSpeed] = firstUpdateSpeeds(false);
    const auto [partAfterStop, looseAfterStop] = firstUpdateSpeeds(true);
    c_Rotator::m_slow = 0.0f;
    ASSERT_GT(partSpeed, 0.0f);
    ASSERT_GT(looseSpeed, 0.0f);
    EXPECT_LT(partAfterStop, kMostFasterThanAnUnstoppedUpdate * partSpeed) << "a part of a creature";
    EXPECT_LT(looseAfterStop, kMostFasterThanAnUnstoppedUpdate * looseSpeed) << "a loose body";
}

}  // namespace
