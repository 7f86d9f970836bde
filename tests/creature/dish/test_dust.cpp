// Bump dust and the dish's named particle bursts, with an emitter that
// records what it is asked for.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "creature/dishengine.h"
#include "dish_util.h"
#include "scene2d/particle.h"
#include "scene2d/particleemitter.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/log_capture.h"

using vt_test::FrameClock;

namespace {

class RecordingEmitter : public c_ZelParticleEmitter {
public:
    std::vector<float> strengths;
    void p_SetupVariation(float strength) override {
        strengths.push_back(strength);
        m_burst->p_Set11(0.0f, 0.0f);  // spawn nothing
    }
};

struct Dust : testing::Test {
    FrameClock frames{1000, 60};
    Ref<c_ZelCanvas> canvas;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<RecordingEmitter> dust = bb_New<RecordingEmitter>();
    b2Body* ball = nullptr;
    b2Body* wall = nullptr;
    int marker = 0;  // the ball's user data points here (walls carry none)

    void SetUp() override {
        vt_test::LogCapture quiet;
        canvas = bb_New<c_ZelCanvas>();
        canvas->p_InitZelCanvas();
        canvas->p_SetSize(800, 600);
        dish->m_canvas = canvas;
        dish->m_emitters["dust"] = dust;
        b2World& world = *dish->m_physics->m_world;
        b2BodyDef wallDef;
        wall = world.CreateBody(&wallDef);
        b2PolygonShape box;
        box.SetAsBox(100, 10);
        wall->CreateFixture(&box, 0.0f);
        b2BodyDef ballDef;
        ballDef.type = b2_dynamicBody;
        ballDef.position.Set(0, -14);
        ballDef.userData.pointer = reinterpret_cast<uintptr_t>(&marker);
        ball = world.CreateBody(&ballDef);
        b2CircleShape circle;
        circle.m_radius = 5;
        ball->CreateFixture(&circle, 1.0f);
        world.Step(1.0f / 60.0f, 12, 3);  // the ball now touches the wall
    }
    void Bump(float vx, float vy, int32_t ms = 16) {
        frames.Advance(ms);
        ball->SetLinearVelocity(b2Vec2(vx, vy));
        dish->p_UpdateBumpContacts();
    }
};

TEST_F(Dust, DustRisesWhereAFastBodyBumpsAWallAtMostEveryThirtyMs) {
    bool touching = false;
    for (b2Contact* c = dish->m_physics->m_world->GetContactList(); c; c = c->GetNext()) touching |= c->IsTouching();
    ASSERT_TRUE(touching);
    Bump(1.0f, 2.1f);  // 16 ms: the timer has not fired
    EXPECT_TRUE(dust->strengths.empty());
    Bump(1.0f, 2.0f);  // 32 ms: fired, but speed squared is exactly 5
    EXPECT_TRUE(dust->strengths.empty());
    Bump(1.0f, 2.001f);  // just above 5: the weakest dust
    ASSERT_EQ(dust->strengths.size(), 1u);
    EXPECT_FLOAT_EQ(dust->strengths[0], 0.4f);
    Bump(30.0f, 40.0f);  // the timer restarted: nothing for 30 ms
    EXPECT_EQ(dust->strengths.size(), 1u);
    Bump(30.0f, 40.0f);
    ASSERT_EQ(dust->strengths.size(), 2u);
    EXPECT_NEAR(dust->strengths[1], std::log(50.0f / 5.0f), 1e-5f);
    // The burst inherits a hundredth of the body's velocity.
    EXPECT_NEAR(dust->m_velocity->p_x(), 0.3f, 1e-5f);
}

// While time stands (stopped, or so slow no step falls in a second)
// nothing moves, so a body that touched a wall at speed when it stood
// bumps into nothing; the dust that rises once time runs again shows the
// wall and the speed still make dust.
struct StandingTime {
    const char* name;
    float modifier;
};
const StandingTime kStandingTimes[] = {{"stopped", 0.0f}, {"slower_than_a_step_a_second", 0.01f}};

struct DustWhileTimeStands : Dust, testing::WithParamInterface<StandingTime> {};

TEST_P(DustWhileTimeStands, RisesOnlyOnceTimeRunsAgain) {
    dish->p_SetTimeMod(GetParam().modifier);
    for (int i = 0; i < 10; ++i) Bump(30.0f, 40.0f, 40);
    EXPECT_TRUE(dust->strengths.empty());
    dish->p_SetTimeMod(1.0f);
    Bump(30.0f, 40.0f, 40);
    EXPECT_EQ(dust->strengths.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Times, DustWhileTimeStands, testing::ValuesIn(kStandingTimes),
                         [](const testing::TestParamInfo<StandingTime>& info) { return std::string(info.param.name); });

TEST_F(Dust, TwoBodiesWithUserDataMakeNoDust) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(0, -24);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&marker);
    b2Body* other = dish->m_physics->m_world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 5;
    other->CreateFixture(&circle, 1.0f);
    dish->m_physics->m_world->DestroyBody(wall);
    dish->m_physics->m_world->Step(1.0f / 60.0f, 12, 3);
    Bump(30.0f, 40.0f, 40);
    EXPECT_TRUE(dust->strengths.empty());
}

TEST_F(Dust, EmitterNamesAreFoundInAnyCase) {
    dish->p_EmitParticles("DUST", c_Vector2(5, 6), 0.7f, nullptr);
    ASSERT_EQ(dust->strengths.size(), 1u);
    EXPECT_FLOAT_EQ(dust->strengths[0], 0.7f);
    EXPECT_FLOAT_EQ(dust->m_position->p_x(), 5.0f);
    EXPECT_FLOAT_EQ(dust->m_velocity->p_x(), 0.0f);
    dish->p_EmitParticles("sparkle", c_Vector2(5, 6), 0.7f, nullptr);  // not there: nothing
    EXPECT_EQ(dust->strengths.size(), 1u);
}

}  // namespace

namespace {

TEST_F(Dust, AClickBlowsBubblesUnlessTheCursorIsBusyOrTimeStands) {
    auto bubble = bb_New<RecordingEmitter>();
    dish->m_emitters["bubble"] = bubble;
    c_Cursor& cursor = *c_Cursor::m_main;
    cursor.m_position->p_Set11(500, 350);
    cursor.m_leftButton->m_hit = true;
    dish->p_Update();
    ASSERT_EQ(bubble->strengths.size(), 1u);
    EXPECT_FLOAT_EQ(bubble->strengths[0], 0.5f);
    // At the cursor's place in "main".
    const Ref<c_Vector2> at = canvas->p_CursorPos2("main");
    EXPECT_FLOAT_EQ(bubble->m_position->p_x(), at->p_x());
    cursor.m_busy = 1;  // a widget took the click
    dish->p_Update();
    EXPECT_EQ(bubble->strengths.size(), 1u);
    cursor.m_busy = 0;
    dish->p_SetTimeMod(0.0f);
    dish->p_Update();
    EXPECT_EQ(bubble->strengths.size(), 1u);
    cursor.m_leftButton->m_hit = false;
    cursor.m_rightButton->m_hit = true;
    dish->p_SetTimeMod(1.0f);
    dish->p_Update();
    EXPECT_EQ(bubble->strengths.size(), 2u);
}

// A tap (press and release before one update) blows bubbles once, as a
// click does; a button held on from an earlier update blows none.
TEST_F(Dust, ATapBlowsBubblesOnceAndAHeldButtonNone) {
    auto bubble = bb_New<RecordingEmitter>();
    dish->m_emitters["bubble"] = bubble;
    c_InputButton& left = *c_Cursor::m_main->m_leftButton;
    c_Cursor::m_main->m_position->p_Set11(500, 350);
    left.m_clicked = true;
    dish->p_Update();
    EXPECT_EQ(bubble->strengths.size(), 1u);
    left.m_clicked = false;
    left.m_down = true;
    dish->p_Update();
    left.m_down = false;
    EXPECT_EQ(bubble->strengths.size(), 1u);
}

}  // namespace
