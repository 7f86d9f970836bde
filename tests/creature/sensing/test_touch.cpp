// The touch organ in a real dish: contacts open its relay neuron's sensory
// channel and the neuron spikes; the counter keeps the channel open for one
// update after the touch, and then the channel closes by itself; an
// intangible part is passed through and still feels; the organ's saved
// member.
#include <gtest/gtest.h>

#include "core/json.h"
#include "creature/organsense.h"
#include "scene2d/sprite.h"
#include "sensing_world.h"

using namespace vt_test;

namespace {

class Touch : public SensingDish {
protected:
    Ref<c_BranchPoly> whisker;
    Ref<c_OrganTouch> touch;

    void Make(const std::string& kind = "touch") {
        whisker = Part(20.0f, 0.0f, 10.0f, 0.0f, core.get());
        touch = Organ<c_OrganTouch>(kind, whisker.get());
        ASSERT_TRUE(touch && touch->m_neuron);
        ASSERT_EQ(SensoryChannels(*touch->m_neuron).size(), 1u);
    }
};

}  // namespace

TEST_F(Touch, AContactOpensTheSensoryChannelAndTheRelaySpikes) {
    Make();
    Steps(30);  // settle at rest, nothing touching
    EXPECT_EQ(OpenSensory(*touch->m_neuron), 0);
    const float rest = touch->m_neuron->m_voltage;
    EXPECT_LT(rest, -50.0f);
    // A rock right against the whisker's far side.
    Rock(30.0f, 0.0f, 5.5f);
    float peak = rest;
    for (int i = 0; i < 120; ++i) {
        Step();
        peak = std::max(peak, touch->m_neuron->m_voltage);
    }
    EXPECT_EQ(OpenSensory(*touch->m_neuron), 1);
    EXPECT_GT(peak, 0.0f) << "the relay neuron never spiked";
}

TEST_F(Touch, WhenTheTouchEndsTheChannelClosesAndTheRelayFallsSilent) {
    Make();
    b2Body* rock = Rock(30.0f, 0.0f, 5.5f);
    Steps(120);
    ASSERT_EQ(OpenSensory(*touch->m_neuron), 1);
    rock->SetTransform(b2Vec2(500.0f, 500.0f), 0.0f);  // far out of reach
    Steps(60);
    EXPECT_EQ(OpenSensory(*touch->m_neuron), 0) << "a touch once felt stayed on";
    float peak = -1000.0f;
    for (int i = 0; i < 120; ++i) {
        Step();
        peak = std::max(peak, touch->m_neuron->m_voltage);
    }
    EXPECT_LT(peak, -50.0f) << "the relay neuron still spikes after the touch";
}

TEST_F(Touch, TheCounterOpensOnceMoreAfterTheTouchAndThenStops) {
    Make();
    touch->p_TouchedSomething2();
    EXPECT_EQ(touch->m_touchCounter, 2);
    touch->p_Update();
    EXPECT_EQ(touch->m_touchCounter, 1);
    EXPECT_EQ(OpenSensory(*touch->m_neuron), 1);
    CloseSensory(*touch->m_neuron);
    touch->p_Update();  // the touch has ended: one more opening
    EXPECT_EQ(touch->m_touchCounter, 0);
    EXPECT_EQ(OpenSensory(*touch->m_neuron), 1);
    CloseSensory(*touch->m_neuron);
    touch->p_Update();
    EXPECT_EQ(OpenSensory(*touch->m_neuron), 0);
}

TEST_F(Touch, AnIntangiblePartIsPassedThroughAndStillFeels) {
    Make("touchsensor");
    ASSERT_TRUE(touch->m_intangible);
    for (b2Fixture* f = whisker->m_body->GetFixtureList(); f; f = f->GetNext()) EXPECT_TRUE(f->IsSensor());
    // A free body thrown through the intangible part.
    b2Body* ball = Rock(20.0f, 40.0f, 3.0f, b2_dynamicBody);
    ball->SetLinearVelocity(b2Vec2(0.0f, -100.0f));
    bool felt = false;
    for (int i = 0; i < 90; ++i) {
        CloseSensory(*touch->m_neuron);
        Step();
        felt = felt || OpenSensory(*touch->m_neuron) == 1;
    }
    EXPECT_TRUE(felt);
    EXPECT_LT(ball->GetPosition().y, -20.0f) << "the ball should pass through the intangible part";
}

TEST_F(Touch, TheSavedObjectCarriesIntangibleOnlyWhenSet) {
    Make("touch");
    Ref<c_JsonObject> plain = touch->p_ToJson();
    EXPECT_FALSE(plain->p_Contains("intangible"));
    EXPECT_EQ(plain->p_GetString("type", ""), "touch");
    touch->m_intangible = true;
    EXPECT_TRUE(touch->p_ToJson()->p_GetBool("intangible", false));
}

TEST_F(Touch, ItsDrawingsFollowThePartAndVanishWhenThePartDies) {
    Make();
    ASSERT_GE(touch->m_sprites.size(), 2u) << "the touched drawing gave no sprites";
    core->m_body->SetTransform(b2Vec2(0.0f, 0.0f), 0.0f);
    touch->p_TouchedSomething2();
    touch->p_DrawSelf(nullptr);
    const b2Vec2 p = whisker->m_body->GetPosition();
    for (const Ref<c_ZelSprite>& sp : touch->m_sprites) {
        EXPECT_FLOAT_EQ(sp->p_x(), p.x);
        EXPECT_FLOAT_EQ(sp->p_y(), p.y);
    }
    whisker->m_health = 0;
    touch->p_DrawSelf(nullptr);
    for (const Ref<c_ZelSprite>& sp : touch->m_sprites) EXPECT_EQ(sp->m_color->m_alpha, 0.0f);
}
