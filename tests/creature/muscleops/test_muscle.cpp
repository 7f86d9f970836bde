// Muscles in a real headless world: the motor neuron's voltage shortens the
// muscle and rest lets it go; the unit's lines follow the activation; a
// joint that dies with its body leaves the muscle without touching it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "muscleops_util.h"
#include "neuro/brain.h"
#include "scene2d/fixturesprite.h"
#include "scene2d/sprite.h"

using vt_test::Critter;
using vt_test::HoldVoltage;

namespace {

float AnchorDistance(const Ref<c_MotorUnit>& u) {
    return (u->m_joint->GetAnchorB() - u->m_joint->GetAnchorA()).Length();
}

float Stiffness(const Ref<c_MotorUnit>& u, float hz) {
    float k = 0.0f, d = 0.0f;
    b2LinearStiffness(k, d, hz, 0.5f, u->m_joint->GetBodyA(), u->m_joint->GetBodyB());
    return k;
}

TEST(MuscleLife, ShortensAsItsMotorNeuronDepolarisesAndLetsGoAtRest) {
    Critter c;
    const Ref<c_MotorUnit> unit = c.muscle->m_units.at(0);
    c.dish->p_Update();  // the brain sets up its solver once per frame
    const float rest = AnchorDistance(unit);
    for (int i = 0; i < 30; ++i) c.dish->p_Step();
    EXPECT_EQ(c.muscle->m_activation, 0.0f);
    EXPECT_NEAR(AnchorDistance(unit), rest, 0.5f);
    // Depolarised for half a simulated second: the muscle pulls its anchors together.
    float shortest = rest;
    for (int i = 0; i < 30; ++i) {
        HoldVoltage(c.muscle->m_neuron, 0.0f);
        c.dish->p_Step();
        shortest = std::min(shortest, AnchorDistance(unit));
    }
    EXPECT_GT(c.muscle->m_activation, 0.5f);
    EXPECT_LT(shortest, 0.8f * rest);
    EXPECT_NEAR(unit->m_joint->GetType() == e_distanceJoint
                    ? static_cast<b2DistanceJoint*>(unit->m_joint)->GetStiffness()
                    : 0.0f,
                Stiffness(unit, (1.0f - c.muscle->m_activation) * 0.05f + c.muscle->m_activation * 6.0f), 1e-3f);
    // Back at rest the spring is weak again and the hinge straightens the arm.
    const float contracted = AnchorDistance(unit);
    float longest = contracted;
    for (int i = 0; i < 120; ++i) {
        c.dish->p_Step();
        longest = std::max(longest, AnchorDistance(unit));
    }
    EXPECT_EQ(c.muscle->m_activation, 0.0f);
    EXPECT_GT(longest, contracted + 0.5f * (rest - contracted));
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(unit->m_joint)->GetStiffness(), Stiffness(unit, 0.05f), 1e-4f);
}

TEST(MuscleMaking, ANewMuscleHasOneUnitAndAMotorNeuronTowardItsBodies) {
    Critter c;
    ASSERT_TRUE(c.muscle);
    ASSERT_TRUE(c.muscle->m_neuron);
    EXPECT_EQ(c.muscle->m_neuronScript, c_Muscle::m_NEURON_SCRIPT);
    EXPECT_EQ(c.muscle->m_engine, c.dish->m_physics.get());
    ASSERT_EQ(c.muscle->m_units.size(), 1u);
    const Ref<c_MotorUnit>& u = c.muscle->m_units[0];
    auto* dj = static_cast<b2DistanceJoint*>(u->m_joint);
    // Anchors (5, -10) on the core and (-5, -10) on the upper part at x = 20: 10 apart.
    EXPECT_NEAR(u->m_restLength, 10.0f, 1e-4f);
    EXPECT_NEAR(dj->GetLength(), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(u->m_length[0], 0.5f);
    EXPECT_FLOAT_EQ(u->m_dampingRatio[0], 0.5f);
    EXPECT_FALSE(dj->GetCollideConnected());
    const b2Vec2 centre = u->p_GetCenter();
    EXPECT_NEAR(centre.x, 10.0f, 1e-4f);
    EXPECT_NEAR(centre.y, -10.0f, 1e-4f);
}

TEST(MuscleMaking, NoMuscleAndNoNeuronWhenNoUnitCanBeMade) {
    Critter c;
    const size_t neurons = c.cr->m_brain->m_biobits.size();
    EXPECT_EQ(c_Muscle::m_Create(c.dish->m_physics.get(), c.core->m_body, c.core->m_body, b2Vec2(1, 0), b2Vec2(0, 1),
                                 c.cr->m_brain, true, c_Vector2(0.0f, 0.0f)),
              nullptr);
    EXPECT_EQ(c_Muscle::m_Create(nullptr, c.core->m_body, c.fin->m_body, b2Vec2(1, 0), b2Vec2(0, 1), c.cr->m_brain,
                                 true, c_Vector2(0.0f, 0.0f)),
              nullptr);
    EXPECT_EQ(c.cr->m_brain->m_biobits.size(), neurons);
    // Without placing, the muscle waits for its neuron (a file binds it by id).
    Ref<c_Muscle> m = c_Muscle::m_Create(c.dish->m_physics.get(), c.core->m_body, c.fin->m_body, b2Vec2(1, 0),
                                         b2Vec2(0, 1), c.cr->m_brain, false, c_Vector2(0.0f, 0.0f));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->m_neuron);
    EXPECT_EQ(m->p_ReadActivation(), 0.0f);
    c.cr->p_AddMuscle(m);
}

struct LineCase {
    const char* name;
    float activation;
};

class MotorUnitLines : public testing::TestWithParam<LineCase> {};

TEST_P(MotorUnitLines, ThickenAndBrightenWithTheActivation) {
    const float a = GetParam().activation;
    Critter c;
    const Ref<c_MotorUnit>& u = c.muscle->m_units.at(0);
    ASSERT_TRUE(u->m_sprite);
    ASSERT_EQ(u->m_sprite->m_children.size(), 1u);
    u->m_sprite->m_transform[3] = 0.75f;
    u->p_Update6(a);
    const Ref<c_ZelSprite>& inner = u->m_sprite->m_children[0];
    EXPECT_NEAR(inner->m_color->p_r(), 0.6f + 0.4f * 0.85f * a, 1e-5f);
    EXPECT_NEAR(inner->m_color->p_g(), 0.85f * a, 1e-5f);
    EXPECT_NEAR(inner->m_color->p_b(), 0.1f + 0.9f * 0.85f * a, 1e-5f);
    EXPECT_NEAR(u->m_sprite->m_thickness, 1.5f * a + 5.2f, 1e-5f);
    EXPECT_NEAR(static_cast<c_JointSprite*>(inner.get())->m_thickness, 1.25f * a + 3.12f, 1e-5f);
    EXPECT_EQ(inner->m_transform[3], 0.75f);
    // The outer line keeps its darker red.
    EXPECT_NEAR(u->m_sprite->m_color->p_r(), 0.42f, 1e-5f);
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(u->m_joint)->GetStiffness(), Stiffness(u, (1.0f - a) * 0.05f + a * 6.0f),
                1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Activations, MotorUnitLines,
                         testing::Values(LineCase{"Relaxed", 0.0f}, LineCase{"Half", 0.5f}, LineCase{"Full", 1.0f}),
                         [](const testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

TEST(MotorUnitLinesBare, AUnitWithoutInnerLineChangesOnlyItsSpring) {
    Critter c;
    const Ref<c_MotorUnit>& u = c.muscle->m_units.at(0);
    u->m_sprite->m_children.clear();
    u->p_Update6(1.0f);
    EXPECT_FLOAT_EQ(u->m_sprite->m_thickness, 5.2f);
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(u->m_joint)->GetStiffness(), Stiffness(u, 6.0f), 1e-3f);
    // A non-finite activation rests.
    u->p_Update6(std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(u->m_joint)->GetStiffness(), Stiffness(u, 0.05f), 1e-4f);
}

TEST(MuscleJoints, AJointThatDiesWithItsBodyLeavesTheMuscleAndTheCreature) {
    Critter c;
    const Ref<c_MotorUnit> u = c.muscle->m_units.at(0);
    // The upper part's body goes without the creature being told.
    c.dish->m_physics->p_DestroyBody(c.upper->m_body);
    c.upper->m_body = nullptr;
    EXPECT_EQ(u->m_joint, nullptr);
    EXPECT_EQ(c.cr->m_joints, std::vector<b2Joint*>{c.weld});
    // Nothing of it is read again: updates, centre and drawing are quiet.
    HoldVoltage(c.muscle->m_neuron, 0.0f);
    c.muscle->p_Update();
    EXPECT_EQ(u->p_GetCenter(), b2Vec2(0.0f, 0.0f));
    for (int i = 0; i < 10; ++i) c.dish->p_Step();
    EXPECT_TRUE(std::isfinite(c.core->m_body->GetPosition().x));
}

TEST(MuscleJoints, AMissingMotorNeuronReadsZero) {
    Critter c;
    c.muscle->m_neuron = nullptr;
    for (int i = 0; i < 5; ++i) c.dish->p_Step();
    EXPECT_EQ(c.muscle->m_activation, 0.0f);
    const Ref<c_MotorUnit>& u = c.muscle->m_units.at(0);
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(u->m_joint)->GetStiffness(), Stiffness(u, 0.05f), 1e-4f);
}

}  // namespace
