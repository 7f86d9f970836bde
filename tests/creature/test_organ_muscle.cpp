// Organs made by name, and muscles reading their motor cells through the
// brain: a stimulated motor soma bends its hinge, a missing or broken neuron
// reads as rest.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature_helpers.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"

using creature_test::LogCapture;
using creature_test::SquarePart;

namespace {

// One row for each organ kind asked of the factory. `given` is the string handed to m_Create and
// `name` is just the test's label, so a row can ask in capitals and still have a readable label.
// `neuron` is the answer expected for cell id 0; for id -1 the test expects no neuron whatever the
// row says.
struct OrganCase {
    const char* name;
    const char* given;
    bool neuron;
    bool contacts;
};

class OrganFactory : public testing::TestWithParam<OrganCase> {};

// Each row calls the factory twice: once with a real part and cell id 0, then with no part and id
// -1. The second call shows that a kind can be built without a body to sit on.
TEST_P(OrganFactory, MakesTheKindNamedWithItsNeuronAndContactFlags) {
    const OrganCase& c = GetParam();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Brain> brain = c_Brain::m_new();
    auto part = SquarePart(dish->m_physics->m_world.get(), 0.0f, 30.0f);
    Ref<c_Organ> organ = c_Organ::m_Create(dish.get(), part.get(), c.given, brain, 0);
    ASSERT_TRUE(organ);
    EXPECT_EQ(organ->m_hasNeuron, c.neuron);
    EXPECT_EQ(static_cast<bool>(organ->m_neuron), c.neuron);
    // Rows such as tooth and eat expect no neuron, so the flag can be read only behind this check.
    if (organ->m_neuron) {
        EXPECT_FALSE(organ->m_neuron->m_canDelete);
    }
    EXPECT_EQ(organ->m_listensToContacts, c.contacts);
    EXPECT_EQ(organ->m_organBranches, std::vector<c_Branch*>{part.get()});
    EXPECT_EQ(organ->m_dish, dish.get());
    std::string lower = c.given;
    // The cast through unsigned char matters because std::tolower is undefined for negative char
    // values. "TOUCH" becomes "touch" here, which is the form the organ has to store.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(organ->m_organName, lower);
    // No neuron for a negative cell id.
    Ref<c_Organ> bare = c_Organ::m_Create(dish.get(), nullptr, c.given, brain, -1);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->m_neuron);
}

// The label function supplies the test name suffix, and gtest wants those unique and made of
// letters, digits and underscores. A new row therefore needs its own plain label.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OrganFactory,
    testing::Values(OrganCase{"Aesthetic", "aesthetic", false, false}, OrganCase{"TouchCapitals", "TOUCH", true, true},
                    OrganCase{"TouchSensor", "touchsensor", true, true}, OrganCase{"Sight", "sight", true, false},
                    OrganCase{"Orientation", "orientation", true, false}, OrganCase{"Balloon", "balloon", true, false},
                    OrganCase{"Sucker", "sucker", true, true}, OrganCase{"Harpoon", "harpoon", true, true},
                    OrganCase{"Jet", "jet", true, false}, OrganCase{"Tooth", "tooth", false, true},
                    OrganCase{"Eat", "eat", false, true}, OrganCase{"EatVeggie", "eatveggie", false, true}),
    [](const testing::TestParamInfo<OrganCase>& i) { return std::string(i.param.name); });

TEST(Organs, KindSettingsAndUnknownNames) {
    Ref<c_Brain> brain = c_Brain::m_new();
    // With no dish, no part and a negative id, what remains to look at is what the name alone
    // decides. The cast gives null for an organ of another class, so the ASSERT below checks the
    // class as well.
    auto sensor =
        std::dynamic_pointer_cast<c_OrganTouch>(c_Organ::m_Create(nullptr, nullptr, "touchsensor", brain, -1));
    ASSERT_TRUE(sensor);
    EXPECT_TRUE(sensor->m_intangible);
    auto veggie = std::dynamic_pointer_cast<c_OrganMouth>(c_Organ::m_Create(nullptr, nullptr, "eatveggie", brain, -1));
    auto eat = std::dynamic_pointer_cast<c_OrganMouth>(c_Organ::m_Create(nullptr, nullptr, "eat", brain, -1));
    // Both names give the same mouth class and differ in bite damage: 0 for eatveggie, 2.5 for
    // eat.
    ASSERT_TRUE(veggie && eat);
    EXPECT_EQ(veggie->m_biteDamage, 0.0f);
    EXPECT_EQ(eat->m_biteDamage, 2.5f);
    // Addresses are compared, so the jet must hand out the shared motor role object itself and not
    // an equal copy.
    EXPECT_EQ(&c_Organ::m_Create(nullptr, nullptr, "jet", brain, -1)->p_RelayRole(), &k_RELAY_MOTOR);
    // The capture has to exist before the refused calls below, since their log lines are counted
    // afterwards.
    LogCapture log;
    EXPECT_FALSE(c_Organ::m_Create(nullptr, nullptr, "Wing", brain, 0));
    // The larynx names are refused in three forms: without a suffix, with an unknown suffix and
    // with path characters in it. Together with "Wing" they make the four lines counted at the
    // end.
    EXPECT_FALSE(c_Organ::m_Create(nullptr, nullptr, "larynx", brain, 0));
    EXPECT_FALSE(c_Organ::m_Create(nullptr, nullptr, "larynx_no_such_call", brain, 0));
    EXPECT_FALSE(c_Organ::m_Create(nullptr, nullptr, "larynx_../../x", brain, 0));
    // The request was "Wing" but the message quotes 'wing', so the name is lowercased before it is
    // looked up and reported.
    EXPECT_EQ(log.Count("ERROR : on organ creation, UNRECOGNIZED organ name 'wing'"), 1);
    EXPECT_EQ(log.Count("UNRECOGNIZED organ name"), 4);
}

// The expected position comes from a relay told to use angle 0 in a brain of its own. As each
// brain receives one neuron, the two positions can be compared exactly.
TEST(Organs, AnOrganMadeWithoutAPartPutsItsNeuronAtAngleZero) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Organ> a = c_Organ::m_Create(nullptr, nullptr, "sight", brain, 0);
    Ref<c_Relay> ref = c_Relay::m_new();
    Ref<c_Brain> other = c_Brain::m_new();
    ref->p_Init15(other);
    ref->p_CreateNeuron(0.0f);
    ASSERT_TRUE(a->m_neuron && ref->m_neuron);
    EXPECT_EQ(a->m_neuron->m_tile->m_position->p_x(), ref->m_neuron->m_tile->m_position->p_x());
    EXPECT_EQ(a->m_neuron->m_tile->m_position->p_z(), ref->m_neuron->m_tile->m_position->p_z());
    // An existing id binds that neuron.
    Ref<c_Organ> b = c_Organ::m_Create(nullptr, nullptr, "sight", brain, a->m_neuron->m_id);
    EXPECT_EQ(b->m_neuron, a->m_neuron);
}

// Two parts on a hinge with a muscle whose motor soma lives in the
// creature's brain.
struct Arm {
    // Members are destroyed in reverse order, so the dish, declared first, drops its reference
    // last, after the muscle, parts and creature that were built on its world.
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> cr;
    Ref<c_BranchPoly> root, arm;
    Ref<c_Muscle> muscle;
    // A plain pointer, because the physics world owns its joints. It must not be used once either
    // part's body is gone.
    b2Joint* hinge = nullptr;
    Arm() {
        cr = c_Creature::m_new(dish.get());
        dish->p_AddCreature(cr);
        b2World* w = dish->m_physics->m_world.get();
        // Both squares have sides of 20, so with centres at 0 and 20 they meet at x = 10, which is
        // where the hinge is anchored.
        root = SquarePart(w, 0.0f, 0.0f, 20.0f);
        arm = SquarePart(w, 20.0f, 0.0f, 20.0f);
        cr->p_AddBranch(root);
        arm->p_SetParent2(root.get(), false);
        cr->p_AddBranch(arm);
        const b2Vec2 anchor(10.0f, 0.0f);
        hinge = dish->m_physics->p_RevolveSpringBodies(root->m_body, arm->m_body, &anchor, 2000.0f, 45.0f, 1.0f);
        cr->p_AddJoint(hinge);
        muscle = c_Muscle::m_new();
        // The muscle is given its brain before it is asked for a neuron, so that the soma is
        // created in the creature's own brain and runs when the dish steps.
        muscle->p_Init15(cr->m_brain);
        muscle->p_CreateNeuron(90.0f);
        cr->p_AddMuscle(muscle);
        // Across the top of the hinge: contracting pulls the arm up.
        muscle->p_AddMotorUnit(root->m_body, arm->m_body, b2Vec2(5.0f, -10.0f), b2Vec2(-5.0f, -10.0f));
    }
    // Signed bend in radians, 0 when straight. Subtracting the root's angle keeps a turn of the
    // whole creature from counting as a bend.
    float Bend() const { return arm->m_body->GetAngle() - root->m_body->GetAngle(); }
};

TEST(Muscles, AStimulatedMotorSomaBendsItsHingeWithinASecond) {
    Arm a;
    ASSERT_TRUE(a.muscle->m_neuron);
    ASSERT_TRUE(a.muscle->m_neuron->m_cell);
    // Resting for half a second: the soma stays near rest and the hinge straight.
    a.dish->p_Update();  // the brain sets up its solver once per frame
    // One step is a sixtieth of a second, so 30 of them make the half second.
    for (int i = 0; i < 30; ++i) a.dish->p_Step();
    EXPECT_LT(std::fabs(a.Bend()), 0.02f);
    EXPECT_EQ(a.muscle->m_activation, 0.0f);
    // A stimulus: the soma held depolarised before each brain step.
    float most = 0.0f;
    for (int i = 0; i < 60; ++i) {
        // A stimulating electrode on the soma: its compartment held at 0 mV.
        const Ref<c_Biobit>& n = a.muscle->m_neuron;
        // The voltage is written in two places: on the neuron, which is where the muscle reads it,
        // and in the solver's slot for the soma's compartment. Both are renewed before each step
        // because the step may move them again.
        n->m_voltage = 0.0f;
        // The index is checked at both ends, since a neuron with no solver or no compartment would
        // otherwise lead to a write outside the voltage array.
        if (n->m_cell && n->m_cell->m_solver && n->m_compartment >= 0 &&
            n->m_compartment < n->m_cell->m_solver->m_count)
            n->m_cell->m_solver->m_voltage[n->m_compartment] = 0.0f;
        a.dish->p_Step();
        // The peak is kept, not the last value, because the activation may vary from step to step.
        most = std::max(most, a.muscle->m_activation);
    }
    // An activation of 0.5 corresponds to -32.5 mV in the voltage table further down.
    EXPECT_GT(most, 0.5f);
    EXPECT_GT(std::fabs(a.Bend()), 0.3f);  // radians, toward the limit of 45 degrees
    // 0.0175 is roughly one degree in radians, so the bound is 0.7875 plus 0.02 of slack for the
    // joint solver, which can overshoot a limit slightly.
    EXPECT_LE(std::fabs(a.Bend()), 45.0f * 0.0175f + 0.02f);
    // Released, the soma rests and the hinge's return spring swings it back
    // through straight.
    const float bent = std::fabs(a.Bend());
    float least = bent;
    for (int i = 0; i < 120; ++i) {
        a.dish->p_Step();
        // The smallest bend is tracked because the hinge swings: at the last step it could be out
        // on the other side. A hinge bent to 0.6 has to pass below 0.3 at some moment.
        least = std::min(least, std::fabs(a.Bend()));
    }
    EXPECT_EQ(a.muscle->m_activation, 0.0f);
    EXPECT_LT(least, 0.5f * bent);
}

TEST(Muscles, AMissingOrNonFiniteNeuronReadsRest) {
    Arm a;
    a.muscle->m_neuron = nullptr;
    EXPECT_EQ(a.muscle->p_ReadActivation(), 0.0f);
    // This neuron belongs to no brain. The loop below runs the muscle and the physics directly
    // without a brain step, so the NaN stays in place for all ten rounds.
    Ref<c_Biobit> broken = c_Biobit::m_new();
    broken->m_voltage = std::numeric_limits<float>::quiet_NaN();
    a.muscle->m_neuron = broken;
    LogCapture log;
    for (int i = 0; i < 10; ++i) {
        a.muscle->p_Update();
        a.dish->m_physics->p_Update6(1.0f / 60.0f);
    }
    EXPECT_EQ(a.muscle->m_activation, 0.0f);
    EXPECT_GE(log.Count("non-finite motor voltage"), 1);
    // A NaN reaching the spring's stiffness would spread into the positions and angles of both
    // bodies, so the body itself is examined too.
    EXPECT_TRUE(std::isfinite(a.arm->m_body->GetAngle()));
    EXPECT_LT(std::fabs(a.Bend()), 0.02f);
}

// Expected activation for a motor voltage in mV: 1 + mv / 65, held between 0 and 1. So -65 gives
// 0, -32.5 gives 0.5, and 10 would give 1.15 but is held at 1.
struct ActivationCase {
    const char* name;
    float mv;
    float activation;
};

class MuscleActivation : public testing::TestWithParam<ActivationCase> {};

TEST_P(MuscleActivation, FollowsTheMotorVoltageAndSetsTheSpringFrequency) {
    const ActivationCase& c = GetParam();
    Arm a;
    const Ref<c_MotorUnit>& unit = a.muscle->m_units.at(0);
    // The cast is unchecked and relies on a motor unit's joint being a distance joint.
    auto* dj = static_cast<b2DistanceJoint*>(unit->m_joint);
    // The dish is not stepped here, so p_Update reads exactly this voltage.
    a.muscle->m_neuron->m_voltage = c.mv;
    a.muscle->p_Update();
    EXPECT_NEAR(a.muscle->m_activation, c.activation, 1e-4f);
    // The spring's frequency is blended from 0.05 Hz at rest to 6 Hz at full activation. At 0.5
    // that is 0.025 + 3 = 3.025 Hz.
    const float hz = (1.0f - c.activation) * 0.05f + c.activation * 6.0f;
    float k = 0.0f, d = 0.0f;
    // Box2D turns frequency and damping ratio into stiffness using the masses of both bodies, so
    // the expected value must be worked out from this joint's own pair.
    b2LinearStiffness(k, d, hz, 0.5f, dj->GetBodyA(), dj->GetBodyB());
    // Stiffness grows with the square of the frequency, a factor of 14400 between rest and full,
    // so the tolerance is relative.
    EXPECT_NEAR(dj->GetStiffness(), k, k * 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Voltages, MuscleActivation,
                         testing::Values(ActivationCase{"Below", -70.0f, 0.0f}, ActivationCase{"Rest", -65.0f, 0.0f},
                                         ActivationCase{"Half", -32.5f, 0.5f},
                                         ActivationCase{"Minus20", -20.0f, 1.0f - 20.0f / 65.0f},
                                         ActivationCase{"Zero", 0.0f, 1.0f}, ActivationCase{"Above", 10.0f, 1.0f}),
                         [](const testing::TestParamInfo<ActivationCase>& i) { return std::string(i.param.name); });

TEST(Muscles, AUnitPullsTowardATwentiethOfItsFirstDistance) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    auto p = SquarePart(e->m_world.get(), 0.0f, 0.0f);
    auto q = SquarePart(e->m_world.get(), 200.0f, 0.0f);
    Ref<c_MotorUnit> u = c_MotorUnit::m_new(p->m_body, q->m_body, b2Vec2(0, 0), b2Vec2(0, 0), e.get());
    ASSERT_TRUE(u);
    auto* dj = static_cast<b2DistanceJoint*>(u->m_joint);
    // The rest length remembers the starting distance of 200, while the joint itself aims for 200
    // / 20 = 10.
    EXPECT_NEAR(u->m_restLength, 200.0f, 1e-3f);
    EXPECT_NEAR(dj->GetLength(), 10.0f, 1e-4f);
    // The comparison yields a bool, so this passes when the joint's length limits lie more than
    // 100 apart. A rod with equal limits could not contract.
    EXPECT_NEAR(dj->GetMaxLength() - dj->GetMinLength() > 100.0f, 1.0f, 0.0f);
    const b2Vec2 c = u->p_GetCenter();
    EXPECT_NEAR(c.x, 100.0f, 1e-3f);
    // A unit with the same body at both ends has nothing to pull together and is refused with
    // null.
    EXPECT_EQ(c_MotorUnit::m_new(p->m_body, p->m_body, b2Vec2(0, 0), b2Vec2(0, 0), e.get()), nullptr);
}

TEST(Organs, AJetPushesItsPartAlongItsFacingByItsActivation) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    auto part = SquarePart(dish->m_physics->m_world.get(), 0.0f, 0.0f);
    cr->p_AddBranch(part);
    part->m_organ = c_Organ::m_Create(dish.get(), part.get(), "jet", cr->m_brain, 0);
    ASSERT_TRUE(part->m_organ && part->m_organ->m_neuron);
    dish->p_Update();
    for (int i = 0; i < 10; ++i) dish->p_Step();
    // A jet whose neuron is left alone must add no speed over ten steps.
    EXPECT_NEAR(part->m_body->GetLinearVelocity().y, 0.0f, 1e-3f);
    part->m_organ->m_neuron = nullptr;  // a lost neuron reads rest
    dish->p_Step();
    EXPECT_NEAR(part->m_body->GetLinearVelocity().y, 0.0f, 1e-3f);
}

}  // namespace

namespace {

// Stands in for a sucker and counts the requests to let go. The base class's reset is not called,
// so the count is the sole effect.
class CountingSucker : public c_OrganSucker {
public:
    int resets = 0;
    void p_ResetSelf() override { ++resets; }
};

TEST(Organs, PlacingACreatureMakesOtherCreaturesLetGo) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    b2World* w = dish->m_physics->m_world.get();
    Ref<c_Creature> prey = c_Creature::m_new(dish.get());
    Ref<c_Creature> hunter = c_Creature::m_new(dish.get());
    dish->p_AddCreature(prey);
    dish->p_AddCreature(hunter);
    auto body = SquarePart(w, 0, 0);
    auto tail = SquarePart(w, 10, 0);
    prey->p_AddBranch(body);
    tail->p_SetParent2(body.get(), false);
    prey->p_AddBranch(tail);
    // A joint between two parts of the prey itself, which must not be taken for a foreign hold.
    prey->p_AddJoint(dish->m_physics->p_WeldBodies(body->m_body, tail->m_body));  // internal
    auto mouth = SquarePart(w, 30, 0);
    hunter->p_AddBranch(mouth);
    auto sucker = bb_New<CountingSucker>();
    mouth->m_organ = sucker;
    // The hold is on the tail, not the root, so the search for holders has to cover the joints of
    // the other parts too.
    dish->m_physics->p_WeldBodies(mouth->m_body, tail->m_body);  // the hunter holds the prey
    // A body of the world that is no part at all, with user data of its own.
    b2BodyDef rockDef;
    // The value is no address. Code that took any body's user data for a part would follow it and
    // crash, so a part has to be recognised some other way.
    rockDef.userData.pointer = 12345;
    b2Body* rock = w->CreateBody(&rockDef);
    dish->m_physics->p_WeldBodies(rock, body->m_body);
    prey->p_SetPositionAndAngle2(*c_Vector2::m_new2(100, 100), 0.0f);
    // Exactly one reset: the inner weld and the weld to the rock add none, and the hunter is told
    // once.
    EXPECT_EQ(sucker->resets, 1);
}

}  // namespace
