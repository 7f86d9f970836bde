// Capture beacons: one beam per creature, the capture 1.7 s of simulated
// time after the tip touches, a paused dish that freezes the beam, and a
// creature that goes some other way while the beam holds it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "creature/branch.h"
#include "geom/maths.h"
#include "level_ops_fixture.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"

namespace {

using vt_test::LevelOpsTest;
using vt_test::Num;
using vt_test::Str;

int brainsPainted = 0;

class Beacons : public LevelOpsTest {
protected:
    Ref<c_Level> level;
    Ref<c_Creature> prey;

    // A loaded level with the beacon "home" at (400, 150) and a creature of
    // one part 300 pixels from it, which nothing moves.
    void SetUp() override {
        LevelOpsTest::SetUp();
        for (const char* layer : {"hud", "tooltips"}) screen->canvas->p_AddDrawLayer(layer, 50, false, 1);
        level = loaded("level.add_beacon(\"Home\", 400, 150);");
        prey = c_Creature::m_new(screen->dish.get());
        prey->p_AddCore();
        prey->m_name = "Prey";
        prey->p_SetPositionAndAngle2(c_Vector2(100.0f, 150.0f), 0.0f);
        screen->dish->p_AddCreature(prey);
        screen->player = prey;
    }
    c_LevelBeacon& beacon() { return *level->m_beacons.front(); }
    // One update and frame of the level at 60 updates per second.
    void step() {
        frame(60);
        level->p_Update();
        level->p_Draw3();
    }
    // Steps until the condition holds (at most limit steps); the simulated
    // milliseconds that took.
    template <typename F>
    int32_t stepUntil(F done, int limit = 2000) {
        int32_t ms = 0;
        for (int i = 0; i < limit && !done(); ++i) {
            step();
            ms += static_cast<int32_t>(c_TimeKeeper::m_main->m_delta * screen->dish->p_TimeModifier());
        }
        return ms;
    }
};

TEST_F(Beacons, ABeaconCatchesACreatureOnceAndMisnamesAreLogged) {
    takeLog();
    call(level, "beacon_capture", {Str("HOME"), Str("PlAyEr")});
    call(level, "beacon_capture", {Str("home"), Str("prey")});
    call(level, "beacon_capture", {Str("home"), Str(std::to_string(prey->m_id))});
    EXPECT_EQ(beacon().m_beams.size(), 1u);
    call(level, "beacon_capture", {Str("away"), Str("nobody")});
    const std::string log = takeLog();
    EXPECT_NE(log.find("ERROR: could not find beacon 'away'"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR: could not find creature 'nobody'"), std::string::npos);
    // Its look: eight heartbeat circles on "main_back" and a camera attractor.
    ASSERT_EQ(beacon().m_sprites.size(), 8u);
    for (const Ref<c_ZelSprite>& s : beacon().m_sprites) {
        EXPECT_EQ(s->m_layerName, "main_back");
        EXPECT_NE(s->m_layer.lock(), nullptr);
        ASSERT_EQ(s->m_behaviors.size(), 1u);
        EXPECT_EQ(s->m_behaviors.front()->m_name, "heartbeat");
    }
    EXPECT_EQ(screen->dish->m_camera->m_attractors.back(), beacon().m_attractor);
}

TEST_F(Beacons, TheCreatureDies1700MsOfSimulatedTimeAfterTheTipTouchesIt) {
    // The brain inside the body is drawn until the catch.
    const auto savedPainter = c_Creature::m_brainPainter;
    c_Creature::m_brainPainter = [](const Ref<c_DrawLayer>&, const Ref<c_Ganglion>&, const c_Vector2&, float, float) {
        ++brainsPainted;
    };
    Ref<c_DrawLayer> main = screen->canvas->p_GetLayer("main");
    ASSERT_TRUE(main);
    prey->p_DrawBrain(main);
    EXPECT_EQ(brainsPainted, 1);
    call(level, "beacon_capture", {Str("home"), Str("player")});
    Ref<c_BeaconBeam> beam = beacon().m_beams.front();
    const int32_t reach = stepUntil([&] { return beam->m_capturing; });
    ASSERT_TRUE(beam->m_capturing);
    EXPECT_GT(reach, 0);
    EXPECT_LT(bb_maths_DistanceApproximate3(beam->m_tip, *prey->p_GetPosition()), c_BeaconBeam::m_CATCH_DISTANCE);
    // The capture look: the sprites swell, turn gold and shrink away.
    const Ref<c_ZelSprite>& sprite = prey->m_branches.front()->m_bodySprites.front();
    ASSERT_GE(sprite->m_behaviors.size(), 2u);
    EXPECT_EQ(sprite->m_behaviors.front()->m_name, "scale");
    EXPECT_EQ(sprite->m_behaviors.front()->m_followUps.size(), 1u);
    // The brain does not swell and shrink with it: it is no longer drawn.
    prey->p_DrawBrain(main);
    EXPECT_EQ(brainsPainted, 1);
    c_Creature::m_brainPainter = savedPainter;

    // A paused dish freezes the beam: no move, no kill.
    screen->dish->p_SetTimeMod(0.0f);
    const c_Vector2 tip = beam->m_tip;
    const float glow = beam->m_glow;
    for (int i = 0; i < 300; ++i) step();
    EXPECT_FALSE(prey->m_dead);
    EXPECT_FLOAT_EQ(beam->m_tip.p_x(), tip.p_x());
    EXPECT_FLOAT_EQ(beam->m_glow, glow);
    screen->dish->p_SetTimeMod(1.0f);

    const int32_t capture = stepUntil([&] { return prey->m_dead; });
    EXPECT_TRUE(prey->m_dead);
    EXPECT_GE(capture, c_BeaconBeam::m_CAPTURE_MS);
    EXPECT_LE(capture, c_BeaconBeam::m_CAPTURE_MS + 17);
    // Then the beam goes home and is dropped.
    stepUntil([&] { return beacon().m_beams.empty(); });
    EXPECT_TRUE(beacon().m_beams.empty());
    EXPECT_TRUE(beam->m_points.empty());
}

// A creature that goes some other way ends the capture: no second death,
// no kill of the beam's own, and the beam retracts.
struct Escape {
    const char* name;
    void (*go)(Beacons&, c_Level&, c_Creature&);
};
void PrintTo(const Escape& e, std::ostream* os) { *os << e.name; }

class BeaconEscapes : public Beacons, public testing::WithParamInterface<Escape> {};

TEST_P(BeaconEscapes, TheBeamLetsGoAndRetracts) {
    call(level, "beacon_capture", {Str("home"), Str("prey")});
    Ref<c_BeaconBeam> beam = beacon().m_beams.front();
    stepUntil([&] { return beam->m_capturing; });
    for (int i = 0; i < 30; ++i) step();
    ASSERT_TRUE(beam->m_capturing);
    takeLog();
    GetParam().go(*this, *level, *prey);
    step();
    EXPECT_FALSE(beam->m_holding);
    EXPECT_FALSE(beam->m_capturing);
    EXPECT_FLOAT_EQ(beam->m_glow, 0.0f);
    stepUntil([&] { return beacon().m_beams.empty(); });
    EXPECT_TRUE(beacon().m_beams.empty());
    EXPECT_LE(count(takeLog(), "removing creature 'Prey'"), 1) << "never a second death";
    // Gone for good: nothing holds it any longer.
    WeakRef<c_Creature> weak = prey;
    screen->dish->m_creatures.clear();
    screen->player = nullptr;
    prey.reset();
    EXPECT_TRUE(weak.expired());
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BeaconEscapes,
    testing::Values(
        Escape{"order66", [](Beacons&, c_Level& l, c_Creature&) { LevelOpsTest::call(bb_Self(&l), "order66"); }},
        Escape{"leaves_the_dish", [](Beacons& t, c_Level&, c_Creature&) { t.screen->dish->m_creatures.clear(); }},
        Escape{"loses_its_parts",
               [](Beacons&, c_Level&, c_Creature& c) {
                   for (const Ref<c_Branch>& b : std::vector<Ref<c_Branch>>(c.m_branches))
                       c.p_DestroyBranch(b.get(), false, false);
               }}),
    [](const testing::TestParamInfo<Escape>& i) { return std::string(i.param.name); });

TEST_F(Beacons, BeamPointsAreCappedAndAPositionNotFiniteEndsTheBeam) {
    Ref<c_BeaconBeam> beam = c_BeaconBeam::m_new(prey);
    beam->m_hasTip = true;
    beam->m_tip = c_Vector2(1.0e7f, 0.0f);
    beam->p_UpdateBeamPoints(c_Vector2(0.0f, 0.0f));
    EXPECT_EQ(beam->m_points.size(), static_cast<size_t>(c_BeaconBeam::m_MAX_POINTS));
    // About one point every 22 pixels, from the beacon toward the tip.
    beam->m_tip = c_Vector2(220.0f, 0.0f);
    beam->p_UpdateBeamPoints(c_Vector2(0.0f, 0.0f));
    EXPECT_EQ(beam->m_points.size(), 11u);
    EXPECT_FLOAT_EQ(beam->m_points.front().p_x(), 0.0f);
    for (size_t i = 1; i < beam->m_points.size(); ++i)
        EXPECT_GT(beam->m_points[i].p_x(), beam->m_points[i - 1].p_x() - 16);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    beam->p_Update15(c_Vector2(nan, 0.0f), 1.0f, screen->dish.get());
    EXPECT_TRUE(beam->p_Finished());
    EXPECT_FALSE(beam->m_holding);
    EXPECT_TRUE(beam->m_points.empty());
}

}  // namespace
