// The harpoon in a real dish: it docks at its first update, fires on its fire
// cell, flies on a slack rope for three simulated seconds (counted by steps,
// not by updates), is reeled home and docks; a strike grabs the struck body,
// opens the latched cell's channels, reels it in and lets go at home or on
// the release cell; joints that die with their bodies are forgotten; a lost
// base takes the harpoon along.
#include <gtest/gtest.h>

#include <cmath>

#include "creature/organharpoon.h"
#include "geom/timer.h"
#include "sensing_world.h"

using namespace vt_test;

namespace {

class Harpoon : public SensingDish {
protected:
    Ref<c_BranchPoly> barb;
    Ref<c_OrganHarpoon> harpoon;

    void SetUp() override {
        SensingDish::SetUp();
        // The barb lies against the core's right side, pointing along +x.
        barb = Part(14.0f, 0.0f, 8.0f, 0.0f, core.get(), false);
        harpoon = Organ<c_OrganHarpoon>("harpoon", barb.get());
        ASSERT_TRUE(harpoon && harpoon->m_neuron);
    }

    c_Biobit& Member(size_t i) { return *harpoon->m_neuron->m_bundle->m_members.at(i); }
    float Distance() { return b2Distance(barb->m_body->GetPosition(), core->m_body->GetPosition()); }

    // The command cell held above −45 mV for one organ update.
    void Command(c_Biobit& cell) {
        cell.m_voltage = 0.0f;
        harpoon->p_Update();
        cell.m_voltage = c_Biobit::m_REST_VOLTAGE;
    }
    // Docked and reloaded, then fired.
    void Fire() {
        Steps(80);
        ASSERT_TRUE(harpoon->p_Docked());
        Command(Member(3));
        ASSERT_FALSE(harpoon->p_Docked()) << "the harpoon did not fire";
    }
    bool StepUntilDocked(int limit, float* farthest = nullptr) {
        for (int i = 0; i < limit; ++i) {
            Step();
            if (farthest) *farthest = std::max(*farthest, Distance());
            if (harpoon->p_Docked()) return true;
        }
        return false;
    }
};

}  // namespace

TEST_F(Harpoon, ItsBundleCellsAreNamedAndItDocksAtItsFirstUpdate) {
    ASSERT_TRUE(harpoon->m_neuron->m_bundle);
    ASSERT_GE(harpoon->m_neuron->m_bundle->m_members.size(), 4u);
    EXPECT_EQ(Member(1).m_name, "Release");
    EXPECT_EQ(Member(2).m_name, "Latched");
    EXPECT_EQ(Member(3).m_name, "Fire");
    EXPECT_EQ(Member(3).m_graphic, "cell_organ_harpoon_fire.svg");
    EXPECT_FALSE(harpoon->p_Docked()) << "fired until the first docking";
    Steps(1);
    EXPECT_TRUE(harpoon->m_rope);
    EXPECT_TRUE(harpoon->m_dockWeld);
    EXPECT_TRUE(harpoon->p_Docked());
    EXPECT_TRUE(barb->m_invulnerable);
    for (b2Fixture* f = barb->m_body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_TRUE(f->IsSensor());
        EXPECT_FLOAT_EQ(f->GetDensity(), 0.001f);
    }
    EXPECT_LT(Distance(), 0.01f);
}

TEST_F(Harpoon, ItCannotFireUntilReloadedAfterDocking) {
    Steps(1);
    Command(Member(3));
    EXPECT_TRUE(harpoon->p_Docked()) << "fired within the reload time";
    Steps(74);  // 1233 ms of the 1250
    Command(Member(3));
    EXPECT_TRUE(harpoon->p_Docked());
    Steps(2);
    Command(Member(3));
    EXPECT_FALSE(harpoon->p_Docked());
}

TEST_F(Harpoon, FiringKicksTheBarbForwardAndTheBaseBack) {
    Steps(80);
    const float baseMass = core->m_body->GetMass();
    Command(Member(3));
    ASSERT_FALSE(harpoon->p_Docked());
    // It flies with the part's own weight, not the docked 0.001.
    const float mass = barb->m_body->GetMass();
    EXPECT_NEAR(mass, barb->m_density * 64.0f, 1e-4f);
    EXPECT_FALSE(harpoon->m_dockWeld);
    for (b2Fixture* f = barb->m_body->GetFixtureList(); f; f = f->GetNext()) EXPECT_FALSE(f->IsSensor());
    // Along +x at the fastest speed the world carries (the kick of m × 50000
    // is held to it); the base gets the same impulse backwards.
    const float speed = c_OrganHarpoon::m_MAX_LAUNCH_SPEED;
    EXPECT_FLOAT_EQ(speed, 120.0f);
    EXPECT_NEAR(barb->m_body->GetLinearVelocity().x, speed, 0.5f);
    EXPECT_NEAR(core->m_body->GetLinearVelocity().x * baseMass, -mass * speed, mass * 0.5f);
}

TEST_F(Harpoon, AMissIsReeledInAfterThreeSimulatedSecondsAndDocks) {
    Fire();
    // The flight timer counts steps of 1/60 s, though the organ is updated
    // twice in every step.
    Steps(179);
    EXPECT_FALSE(harpoon->m_flightTimer->m_fired);
    EXPECT_FALSE(harpoon->p_Docked());
    EXPECT_GT(Distance(), 60.0f);
    Steps(2);
    EXPECT_TRUE(harpoon->m_flightTimer->m_fired);
    EXPECT_FLOAT_EQ(harpoon->m_ropePull, 4.0f);
    ASSERT_TRUE(StepUntilDocked(900)) << "the harpoon never came home";
    EXPECT_TRUE(harpoon->m_dockWeld);
    EXPECT_LT(Distance(), 0.01f);
    EXPECT_FLOAT_EQ(harpoon->m_ropePull, 0.05f);
}

TEST_F(Harpoon, AStrikeGrabsReelsInAndLetsGoAtHome) {
    // A loose light body ahead of the barb.
    b2Body* prey = Rock(80.0f, 0.0f, 6.0f, b2_dynamicBody);
    Fire();
    bool grabbed = false;
    for (int i = 0; i < 120 && !grabbed; ++i) {
        Step();
        grabbed = harpoon->p_Grabbing();
    }
    ASSERT_TRUE(grabbed) << "the harpoon never struck";
    EXPECT_TRUE(harpoon->m_flightTimer->m_fired) << "a strike starts the reeling at once";
    for (b2Fixture* f = barb->m_body->GetFixtureList(); f; f = f->GetNext()) EXPECT_TRUE(f->IsSensor());
    CloseSensory(Member(2));
    Step();
    EXPECT_EQ(OpenSensory(Member(2)), static_cast<int>(SensoryChannels(Member(2)).size()));
    const float before = b2Distance(prey->GetPosition(), core->m_body->GetPosition());
    ASSERT_TRUE(StepUntilDocked(900)) << "the harpoon never came home with its catch";
    EXPECT_FALSE(harpoon->p_Grabbing());
    EXPECT_LT(b2Distance(prey->GetPosition(), core->m_body->GetPosition()), before - 20.0f)
        << "the catch was not reeled in";
}

TEST_F(Harpoon, TheReleaseCellDropsTheCatch) {
    Rock(60.0f, 0.0f, 6.0f, b2_dynamicBody);
    Fire();
    for (int i = 0; i < 120 && !harpoon->p_Grabbing(); ++i) Step();
    ASSERT_TRUE(harpoon->p_Grabbing());
    Command(Member(1));
    EXPECT_FALSE(harpoon->p_Grabbing());
    EXPECT_FALSE(harpoon->p_Docked()) << "still in flight, reeling home";
    EXPECT_TRUE(StepUntilDocked(900));
}

TEST_F(Harpoon, AStruckBodyThatDiesTakesOnlyItsGrabAlong) {
    b2Body* prey = Rock(60.0f, 0.0f, 6.0f, b2_dynamicBody);
    Fire();
    for (int i = 0; i < 120 && !harpoon->p_Grabbing(); ++i) Step();
    ASSERT_TRUE(harpoon->p_Grabbing());
    dish->m_physics->p_DestroyBody(prey);
    EXPECT_FALSE(harpoon->m_grabJoint) << "the destruction listener clears the grab";
    EXPECT_TRUE(harpoon->m_rope);
    EXPECT_TRUE(StepUntilDocked(900));
}

TEST_F(Harpoon, ALostBaseTakesTheHarpoonAlong) {
    Steps(2);
    creature->p_DestroyBranch(core.get(), false, false);
    EXPECT_FALSE(harpoon->m_rope) << "the rope died with the base's body";
    Steps(1);
    EXPECT_TRUE(barb->m_destroyed);
}

TEST_F(Harpoon, WithoutAParentItSaysSoAndNeverFires) {
    Ref<c_BranchPoly> loose = Part(200.0f, 0.0f, 8.0f);
    Ref<c_OrganHarpoon> lost = Organ<c_OrganHarpoon>("harpoon", loose.get());
    ASSERT_TRUE(lost);
    LogCapture log;
    lost->p_Update();
    lost->p_Update();
    EXPECT_EQ(log.Count("ERROR: Could not find harpoon's parent"), 2);
    lost->p_FireHarpoon();
    EXPECT_FALSE(lost->m_rope);
}

TEST_F(Harpoon, PlacingTheCreatureAnewDropsTheCatchAndDocks) {
    Rock(60.0f, 0.0f, 6.0f, b2_dynamicBody);
    Fire();
    for (int i = 0; i < 120 && !harpoon->p_Grabbing(); ++i) Step();
    ASSERT_TRUE(harpoon->p_Grabbing());
    creature->p_SetPositionAndAngle2(c_Vector2(300.0f, 0.0f), 0.0f);
    EXPECT_FALSE(harpoon->p_Grabbing());
    EXPECT_TRUE(harpoon->p_Docked());
}
