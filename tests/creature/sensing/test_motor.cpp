// The jet and the balloon in a real dish: the jet pushes harder as its
// neuron's voltage rises and not at all below its threshold, only while it
// squeezes, backwards from its angle, and blows bubbles only then; the
// balloon sets its parts' buoyancy from its neuron's voltage, and a part
// with a full balloon rises while an empty one stays.
#include <gtest/gtest.h>

#include <cmath>

#include "core/angles.h"
#include "creature/organballoon.h"
#include "creature/organjet.h"
#include "scene2d/particleemitter.h"
#include "sensing_world.h"
#include "tests/support/param_names.h"

using namespace vt_test;

namespace {

// A jet organ on one part attached to the core. Both references are empty until a test calls Make,
// so each test calls it first.
class Jet : public SensingDish {
protected:
    Ref<c_BranchPoly> nozzle;
    Ref<c_OrganJet> jet;

    // The angle is in degrees. The function returns void because gtest's ASSERT macros can only be
    // used in a void function.
    void Make(float angle = 0.0f) {
        nozzle = Part(0.0f, 15.0f, 10.0f, angle, core.get());
        jet = Organ<c_OrganJet>("jet", nozzle.get());
        ASSERT_TRUE(jet && jet->m_neuron);
    }
    // One update with the neuron held at the voltage; the force it queued.
    b2Vec2 PushAt(float mv) {
        jet->m_neuron->m_voltage = mv;
        // Forces left from an earlier update would be added to the sum. No physics step runs here,
        // so the new force stays queued and can be read. The contraction is not reset, so repeated
        // calls continue the same squeeze.
        nozzle->m_pendingForces.clear();
        jet->p_Update();
        b2Vec2 sum(0.0f, 0.0f);
        for (const b2Vec2& f : nozzle->m_pendingForces) sum += f;
        return sum;
    }
};

struct ActivationCase {
    const char* name;
    float mv;
    float activation;
};
// gtest picks this overload by the argument's type and shows the case's name in a failure message
// instead of its raw bytes.
void PrintTo(const ActivationCase& c, std::ostream* os) { *os << c.name; }
// Jet is already a gtest fixture, so only the parameter interface is added.
class JetActivation : public Jet, public testing::WithParamInterface<ActivationCase> {};

class Balloon : public SensingDish {
protected:
    Ref<c_BranchPoly> bladder;
    Ref<c_OrganBalloon> balloon;
    void Make() {
        bladder = Part(0.0f, 15.0f, 10.0f, 0.0f, core.get());
        balloon = Organ<c_OrganBalloon>("balloon", bladder.get());
        ASSERT_TRUE(balloon && balloon->m_neuron);
    }
};

// One voltage in millivolts and the buoyancy it should give; negative values lift, since y grows
// downward.
struct BuoyancyCase {
    const char* name;
    float mv;
    float buoyancy;
};
void PrintTo(const BuoyancyCase& c, std::ostream* os) { *os << c.name; }
class BalloonVoltage : public Balloon, public testing::WithParamInterface<BuoyancyCase> {};

}  // namespace

TEST_P(JetActivation, ActivationFollowsTheVoltageBetweenItsEnds) {
    Make();
    jet->m_neuron->m_voltage = GetParam().mv;
    EXPECT_FLOAT_EQ(jet->p_JetActivation(), GetParam().activation);
}

// Activation is (mv + 50) / 60, held between 0 and 1: −20 gives 30 / 60 = 0.5. At −49 the quotient
// is 0.01667, and the comparison is tight enough that the result has to be the four-decimal
// 0.0167. NaN has to end as 0, or it would spread into the contraction and the force.
INSTANTIATE_TEST_SUITE_P(Voltages, JetActivation,
                         testing::Values(ActivationCase{"Rest", -70.0f, 0.0f},
                                         ActivationCase{"AtTheLowEnd", -50.0f, 0.0f},
                                         ActivationCase{"JustAbove", -49.0f, 0.0167f},
                                         ActivationCase{"Middle", -20.0f, 0.5f},
                                         ActivationCase{"AtTheHighEnd", 10.0f, 1.0f},
                                         ActivationCase{"Spike", 40.0f, 1.0f}, ActivationCase{"NotANumber", NAN, 0.0f}),
                         NameOf(&ActivationCase::name));

TEST_F(Jet, BelowItsThresholdItNeverPushes) {
    Make();
    for (float mv : {-90.0f, -70.0f, -50.0f}) {
        for (int i = 0; i < 20; ++i) {
            const b2Vec2 f = PushAt(mv);
            EXPECT_EQ(f.Length(), 0.0f) << mv;
        }
        // A contraction built up here would later be released as a relaxing push.
        EXPECT_EQ(jet->m_contraction, 0.0f);
    }
}

// Thrust follows the change in contraction, not the voltage. Each update closes 5% of the gap to
// the activation, so the change shrinks by a factor of 0.95 every time and a held voltage soon
// stops pushing.
TEST_F(Jet, AJumpToASpikePushesBackwardsAndThePushFadesAway) {
    Make(0.0f);
    const b2Vec2 first = PushAt(20.0f);
    // Activation 1: the contraction gains 0.05, thrust 5 × 0.05 × 100000,
    // toward the part's angle + 180 degrees.
    EXPECT_NEAR(jet->m_contraction, 0.05f, 1e-6f);
    EXPECT_NEAR(first.x, -25000.0f, 1.0f);
    EXPECT_NEAR(first.y, 0.0f, 0.01f);
    float last = first.Length();
    int pushes = 1;
    for (int i = 0; i < 200; ++i) {
        const float f = PushAt(20.0f).Length();
        if (f == 0.0f) break;
        EXPECT_LT(f, last);
        last = f;
        ++pushes;
    }
    // 0.05 × 0.95^k falls to 0.003 after 55 updates.
    EXPECT_EQ(pushes, 55);
    EXPECT_EQ(PushAt(20.0f).Length(), 0.0f) << "a steady voltage gives no push";
}

TEST_F(Jet, AHigherVoltagePushesHarder) {
    Make();
    float previous = 0.0f;
    for (float mv : {-40.0f, -20.0f, 0.0f, 10.0f}) {
        // Starting each voltage from a relaxed jet makes the change 0.05 × activation, so the
        // forces compare fairly: −40 gives about 4167, −20 gives 12500 and 10 gives 25000.
        jet->m_contraction = 0.0f;
        const float f = PushAt(mv).Length();
        EXPECT_GT(f, previous) << mv;
        previous = f;
    }
}

TEST_F(Jet, RelaxingPushesTheOtherWayAtThirtyPercent) {
    Make(90.0f);
    // Fully squeezed with an activation of 0, one update drops the contraction from 1 to 0.95.
    // That is the same size of change as a first squeeze, at 30% of its thrust: 7500.
    jet->m_contraction = 1.0f;
    const b2Vec2 f = PushAt(-70.0f);  // change −0.05
    EXPECT_NEAR(f.y, 0.3f * 25000.0f, 1.0f) << "angle 90: squeezing pushes toward −y, relaxing toward +y";
    EXPECT_NEAR(f.x, 0.0f, 0.01f);
}

TEST_F(Jet, BubblesOnlyWhileSqueezing) {
    Make();
    ASSERT_TRUE(jet->m_bubbles) << "the bubble drawing did not load";
    EXPECT_FALSE(jet->m_bubbles->m_active);
    PushAt(20.0f);
    EXPECT_TRUE(jet->m_bubbles->m_active);
    // After one squeeze the contraction is only 0.05, which leaves little to relax. Starting from
    // 1 gives a clear relaxing change of −0.05.
    jet->m_contraction = 1.0f;
    PushAt(-70.0f);
    EXPECT_FALSE(jet->m_bubbles->m_active);
    jet->p_Destroy();
    EXPECT_TRUE(jet->m_bubbles->m_dead);
}

TEST_F(Jet, ASpikingNeuronMovesTheCreatureAgainstTheJetsAngle) {
    Make(0.0f);  // the jet points along +x and pushes toward −x
    const b2Vec2 start = core->m_body->GetPosition();
    // The neuron rises and falls as a spiking cell does.
    for (int i = 0; i < 240; ++i) {
        // Each 20 updates hold four at full activation and 16 at none, so 240 updates make 12
        // spikes. Relaxing pushes back at only 30%, which leaves a net drift toward −x.
        jet->m_neuron->m_voltage = (i % 20) < 4 ? 30.0f : -70.0f;
        jet->p_Update();
        dish->m_physics->p_Update6(c_DishEngine::m_STEP);
    }
    const b2Vec2 moved = core->m_body->GetPosition() - start;
    EXPECT_LT(moved.x, -5.0f);
    EXPECT_LT(std::fabs(moved.y), std::fabs(moved.x));
}

TEST_P(BalloonVoltage, TheTargetSetsThePartsBuoyancyAtOnce) {
    const BuoyancyCase& c = GetParam();
    Make();
    balloon->m_neuron->m_voltage = c.mv;
    balloon->p_Update();
    EXPECT_NEAR(bladder->m_buoyancy, c.buoyancy, 1e-4f);
}

// Two straight stretches meet at −68 mV: 0 to −2 from −80 to −68, then −2 to −4 from −68 to −10.
// So −70 gives −2 × 10 / 12, about −1.6667, and −39 lies halfway along the second stretch at −3.
// Voltages outside the ends stay at 0 or −4.
INSTANTIATE_TEST_SUITE_P(Voltages, BalloonVoltage,
                         testing::Values(BuoyancyCase{"Empty", -90.0f, 0.0f}, BuoyancyCase{"AtEmpty", -80.0f, 0.0f},
                                         BuoyancyCase{"Rest", -70.0f, -1.6666f}, BuoyancyCase{"Normal", -68.0f, -2.0f},
                                         BuoyancyCase{"Halfway", -39.0f, -3.0f}, BuoyancyCase{"AtFull", -10.0f, -4.0f},
                                         BuoyancyCase{"Spike", 30.0f, -4.0f}),
                         NameOf(&BuoyancyCase::name));

TEST_F(Balloon, WithoutANeuronOrAVoltageItIsEmpty) {
    Make();
    balloon->m_neuron->m_voltage = NAN;
    balloon->p_Update();
    EXPECT_EQ(bladder->m_buoyancy, 0.0f);
    balloon->m_neuron.reset();
    // A leftover lift shows that the update writes 0 itself when the neuron is gone, rather than
    // leaving the last value in place.
    bladder->m_buoyancy = -3.0f;
    balloon->p_Update();
    EXPECT_EQ(bladder->m_buoyancy, 0.0f);
}

TEST_F(Balloon, TheInflationEasesWhileTheBuoyancyJumps) {
    Make();
    balloon->m_neuron->m_voltage = -10.0f;
    balloon->p_Update();
    EXPECT_FLOAT_EQ(bladder->m_buoyancy, -4.0f);
    EXPECT_GT(balloon->m_inflation, 1.0f);
    EXPECT_LT(balloon->m_inflation, 2.0f);
    for (int i = 0; i < 400; ++i) balloon->p_Update();
    // The comparison is exact, so the easing has to arrive at 2 and not just come near it.
    EXPECT_EQ(balloon->m_inflation, 2.0f);
}

TEST_F(Balloon, AFullBalloonLiftsItsPartAndAnEmptyOneDoesNot) {
    Make();
    // The core is a heavy stone here, so only the balloon's lift moves things.
    const float startY = bladder->m_body->GetPosition().y;
    // −80 mV is the upper end of empty, where buoyancy is exactly 0. This first run shows that the
    // part does not drift without lift, so the later rise can be put down to the balloon.
    balloon->m_neuron->m_voltage = -80.0f;
    for (int i = 0; i < 60; ++i) {
        balloon->p_Update();
        dish->m_physics->p_Update6(c_DishEngine::m_STEP);
    }
    EXPECT_NEAR(bladder->m_body->GetPosition().y, startY, 0.5f);
    balloon->m_neuron->m_voltage = -10.0f;
    for (int i = 0; i < 60; ++i) {
        balloon->p_Update();
        dish->m_physics->p_Update6(c_DishEngine::m_STEP);
    }
    EXPECT_LT(bladder->m_body->GetPosition().y, startY - 2.0f) << "y grows downward: rising means smaller y";
}
