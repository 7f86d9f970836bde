// The creature drag tool in a headless dish: what a press grabs (a player
// part within reach, a part under the cursor), the pull toward the cursor,
// the level flag that forbids it, the beam's chain of points and its refresh
// timer, and letting go of a part that dies while it is held.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "creature/camera.h"
#include "creature/dragtool.h"
#include "creature/levelflags.h"
#include "currents_util.h"
#include "geom/timer.h"
#include "scene2d/cursor.h"
#include "scene2d/zelcanvas.h"

namespace {

// Stands in for the game's screen: the tool asks it for the player's creature and hands it another
// one when a press or tap lands there.
class FakeScreen : public c_DragToolScreen {
public:
    Ref<c_Creature> player;
    // Counts each call, a null creature included, so a test can tell one change of player from
    // several.
    int setPlayer = 0;
    c_Creature* p_PlayerCreature() override { return player.get(); }
    void p_SetPlayerCreature(c_Creature* c) override {
        ++setPlayer;
        // The tool passes a bare pointer, so shared ownership is taken through shared_from_this.
        // That works only for a creature already held by a Ref, as OnePartCreature returns it.
        player = c ? std::static_pointer_cast<c_Creature>(c->shared_from_this()) : nullptr;
    }
};

// Members are destroyed in reverse order, so the screen lets go of its creature before the dish is
// freed.
struct DragDish : testing::Test {
    vt_test::FrameClock frames{1000, 60};
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_CreatureDragTool> tool = c_CreatureDragTool::m_new();
    FakeScreen screen;
    Ref<c_LevelFlags> flags = c_LevelFlags::m_new();

    void SetUp() override {
        tool->m_screen = &screen;
        c_LevelFlags::m_SetCurrent(flags);
    }
    // The current flags are global, so they are taken back here lest a later test run under this
    // one's flags.
    void TearDown() override { c_LevelFlags::m_SetCurrent(nullptr); }

    // One update with the cursor at (x, y) of layer "main".
    void Update(float x, float y, bool hit = false, bool down = false, bool released = false) {
        frames.Advance(16);
        // A reference to the shared button, not a copy. The three fields below are overwritten on
        // each call, so no press carries over, but m_clicked is left alone: a test that sets it
        // must clear it.
        c_InputButton& left = c_Cursor::m_left();
        left.m_hit = hit;
        // A press implies that the button is down, so callers need to pass only hit.
        left.m_down = down || hit;
        left.m_released = released;
        tool->m_cursor = c_Vector2(x, y);
        tool->p_Update16(dish.get(), nullptr);
        tool->p_Draw5(nullptr);
    }
};

struct ReachCase {
    std::string name;
    float distance;  // octagonal, straight to the right of the part
    bool grabs;
};
// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const ReachCase& c, std::ostream* os) { *os << c.name; }

// DragDish is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class DragReach : public DragDish, public testing::WithParamInterface<ReachCase> {};

TEST_P(DragReach, APressNearAPlayerPartGrabsItOnlyWithinSixtyUnits) {
    screen.player = vt_test::OnePartCreature(*dish, 0, 0);
    // Turns the octagonal distance back into a plain x offset, since along an axis the tool's
    // measure is 0.98339844 of the true one: 59 gives x = 59.996 and 61 gives x = 62.03.
    const float x = GetParam().distance / 0.98339844f;
    Update(x, 0, true);
    EXPECT_EQ(tool->m_hovering, GetParam().grabs);
    EXPECT_EQ(tool->p_GrabbedBody() == screen.player->m_core->m_body, GetParam().grabs);
    EXPECT_EQ(tool->m_beam->m_target != nullptr, GetParam().grabs);
}

// The cases at 59 and 61 close in on the limit of 60 from both sides; the limit itself is left
// out, as rounding could tip it either way.
INSTANTIATE_TEST_SUITE_P(Table, DragReach,
                         testing::Values(ReachCase{"near", 30, true}, ReachCase{"fiftyNine", 59, true},
                                         ReachCase{"sixtyOne", 61, false}, ReachCase{"far", 200, false}),
                         [](const testing::TestParamInfo<ReachCase>& i) { return i.param.name; });

struct OctagonCase {
    std::string name;
    float dx, dy, distance;
};
void PrintTo(const OctagonCase& c, std::ostream* os) { *os << c.name; }
class DragOctagon : public testing::TestWithParam<OctagonCase> {};

TEST_P(DragOctagon, ApproximatesTheDistanceWithoutARoot) {
    // The expected values fit 0.98339844 times the larger side plus 0.43066406 times the smaller,
    // signs ignored. For (-3, 4) that is 3.93359 + 1.29199 = 5.22559, where the true distance is
    // 5.
    EXPECT_NEAR(c_CreatureDragTool::m_OctagonalDistance(GetParam().dx, GetParam().dy), GetParam().distance, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Table, DragOctagon,
                         testing::Values(OctagonCase{"zero", 0, 0, 0}, OctagonCase{"alongX", 60, 0, 59.0039f},
                                         OctagonCase{"diagonal", -10, 10, 14.140625f},
                                         OctagonCase{"mixed", -3, 4, 5.2255859f}),
                         [](const testing::TestParamInfo<OctagonCase>& i) { return i.param.name; });

TEST_F(DragDish, APressOnAnyCreaturesPartGrabsItAndMakesItThePlayersWhileTheCameraFollows) {
    screen.player = vt_test::OnePartCreature(*dish, 0, 0);
    Ref<c_Creature> other = vt_test::OnePartCreature(*dish, 300, 0);
    dish->m_camera->p_SetCameraFollow(screen.player->m_core->m_body);
    // The cursor is 303 units from the player's part, far past the reach of 60, so only the part
    // under the cursor can be grabbed.
    Update(303, 2, true);
    EXPECT_EQ(tool->p_GrabbedBody(), other->m_core->m_body);
    EXPECT_EQ(screen.player, other);
    EXPECT_EQ(screen.setPlayer, 1);
}

// A tap (press and release before one update) on another creature's part
// while the camera follows is a click: that creature becomes the player's,
// and nothing stays grabbed to be pulled.
TEST_F(DragDish, ATapOnAnyCreaturesPartMakesItThePlayersAndHoldsNothing) {
    screen.player = vt_test::OnePartCreature(*dish, 0, 0);
    Ref<c_Creature> other = vt_test::OnePartCreature(*dish, 300, 0);
    dish->m_camera->p_SetCameraFollow(screen.player->m_core->m_body);
    // Set by hand because Update has no argument for it; hit, down and released all stay false, as
    // when press and release fall between two updates.
    c_Cursor::m_left().m_clicked = true;
    Update(303, 2);
    c_Cursor::m_left().m_clicked = false;
    EXPECT_TRUE(screen.player == other) << "the tapped creature is the player's";
    EXPECT_EQ(screen.setPlayer, 1);
    EXPECT_FALSE(tool->p_HasGrab());
    EXPECT_EQ(tool->m_beam->m_target, nullptr);
}

TEST_F(DragDish, AHeldPartIsPulledTowardTheCursorUntilTheButtonIsReleased) {
    screen.player = vt_test::OnePartCreature(*dish, 0, 0);
    Update(0, 0, true);
    ASSERT_TRUE(tool->p_HasGrab());
    b2Body* body = screen.player->m_core->m_body;
    for (int i = 0; i < 30; ++i) {
        // The pull is applied in the update and moves the body only in the step after it, so both
        // run in each round.
        Update(100, 0, false, true);
        EXPECT_FALSE(dish->m_camera->m_mouseDrag) << "pulling does not pan the view";
        dish->p_Step();
    }
    EXPECT_GT(body->GetPosition().x, 5.0f);
    Update(100, 0, false, false, true);
    EXPECT_FALSE(tool->p_HasGrab());
    EXPECT_EQ(tool->m_beam->m_target, nullptr);
}

TEST_F(DragDish, WithoutTheLevelsPermissionNothingIsGrabbedOrPulled) {
    screen.player = vt_test::OnePartCreature(*dish, 0, 0);
    Update(0, 0, true);
    ASSERT_TRUE(tool->p_HasGrab());
    // Withdrawn only after the grab, so the loop below tests a part already held; the second press
    // further down tests a new grab.
    flags->p_Disable(c_LevelFlag::m_CAN_DRAG);
    b2Body* body = screen.player->m_core->m_body;
    for (int i = 0; i < 30; ++i) {
        Update(100, 0, false, true);
        dish->p_Step();
    }
    EXPECT_NEAR(body->GetPosition().x, 0.0f, 1e-3f) << "a held part stops being pulled";
    // Lets go first, so that a grab seen after the next press could only come from that press.
    Update(0, 0, false, false, true);
    Update(0, 0, true);
    EXPECT_FALSE(tool->p_HasGrab());
    EXPECT_FALSE(tool->m_hovering);
}

TEST_F(DragDish, APausedDishKeepsTheGrabButHidesTheBeam) {
    screen.player = vt_test::OnePartCreature(*dish, 0, 0);
    Update(0, 0, true);
    // Pausing is not a release: the button is still down in the next update, so the grab must
    // outlast it while the beam loses its target.
    dish->m_live = false;
    Update(50, 0, false, true);
    EXPECT_TRUE(tool->p_HasGrab());
    EXPECT_EQ(tool->m_beam->m_target, nullptr);
}

TEST_F(DragDish, APartThatDiesWhileHeldIsLetGoAndNeverTouched) {
    Ref<c_Creature> c = vt_test::OnePartCreature(*dish, 0, 0);
    screen.player = c;
    Update(0, 0, true);
    ASSERT_TRUE(tool->p_HasGrab());
    Update(40, 0, false, true);
    // The screen, the dish and the local Ref each keep the creature alive, so all three must let
    // go before its body is really freed.
    screen.player.reset();
    dish->p_RemoveCreature(c);
    c.reset();  // the part and its body are freed
    Update(60, 0, false, true);
    EXPECT_FALSE(tool->p_HasGrab());
    EXPECT_EQ(tool->m_beam->m_target, nullptr);
    EXPECT_TRUE(tool->m_beam->m_points.empty());
    // Releasing the button with nothing held takes the tool's release path once more; the call
    // only has to get through.
    Update(60, 0, false, false, true);
}

TEST_F(DragDish, ADishThatEndsWhileAPartIsHeldLeavesNothingToTouch) {
    screen.player = vt_test::OnePartCreature(*dish, 0, 0);
    Update(0, 0, true);
    ASSERT_TRUE(tool->p_HasGrab());
    screen.player.reset();
    dish.reset();
    // Asked without an update in between, so the tool must notice by itself that the body went
    // with its dish.
    EXPECT_FALSE(tool->p_HasGrab());
    tool->p_Draw5(nullptr);
}

struct BeamCase {
    std::string name;
    float mouseX;
    size_t points;
};
void PrintTo(const BeamCase& c, std::ostream* os) { *os << c.name; }
class PullBeamPoints : public testing::TestWithParam<BeamCase> {};

// The target stays at the origin, so mouseX is also the length of the beam.
TEST_P(PullBeamPoints, OnePointPerTwentyTwoUnitsAfterTheMouse) {
    b2World world(b2Vec2(0, 0));
    b2BodyDef def;
    b2Body* target = world.CreateBody(&def);
    Ref<c_PullBeam> beam = c_PullBeam::m_new();
    beam->p_Activate3(target);
    beam->p_BuildPoints(c_Vector2(GetParam().mouseX, 0));
    ASSERT_EQ(beam->m_points.size(), GetParam().points);
    EXPECT_EQ(beam->m_points[0].p_x(), GetParam().mouseX);
    // Starts at 1 because the first point sits exactly on the mouse; only the later ones are
    // jittered.
    for (size_t i = 1; i < beam->m_points.size(); ++i) {
        EXPECT_LT(beam->m_points[i].p_x(), GetParam().mouseX + 8.0f);
        EXPECT_LE(std::fabs(beam->m_points[i].p_y()), 8.0f) << "jitter stays within 8";
    }
}

// One point at the mouse and one more per full 22 units: 21 gives 1, 22 gives 2, and 110 / 22 + 1
// gives 6.
INSTANTIATE_TEST_SUITE_P(Table, PullBeamPoints,
                         testing::Values(BeamCase{"onTheTarget", 0, 1}, BeamCase{"twentyOne", 21, 1},
                                         BeamCase{"twentyTwo", 22, 2}, BeamCase{"hundredTen", 110, 6}),
                         [](const testing::TestParamInfo<BeamCase>& i) { return i.param.name; });

TEST(PullBeamTimer, PointsComeOnePeriodAfterTheGrabAndStandStillAtTimeModifierZero) {
    vt_test::FrameClock frames(1000, 60);
    Ref<c_ZelCanvas> canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    canvas->p_SetSize(640, 480);
    b2World world(b2Vec2(0, 0));
    b2BodyDef def;
    def.position.Set(-300, 0);
    b2Body* target = world.CreateBody(&def);
    Ref<c_PullBeam> beam = c_PullBeam::m_new();
    beam->p_Activate3(target);
    frames.Advance(16);
    beam->p_Update14(canvas.get(), 0.0f);
    for (int i = 0; i < 10; ++i) {
        frames.Advance(16);
        beam->p_Update14(canvas.get(), 0.0f);
    }
    EXPECT_TRUE(beam->m_points.empty()) << "no time passes at modifier 0";
    int updates = 0;
    // The cap of 20 ends the loop if no points ever come, so the test fails instead of hanging.
    while (beam->m_points.empty() && updates < 20) {
        frames.Advance(16);
        beam->p_Update14(canvas.get(), 1.0f);
        ++updates;
    }
    // Three updates make 48 ms, just short of the period, and the fourth makes 64. The eleven
    // updates at modifier 0 must have added nothing, or fewer would do.
    EXPECT_EQ(updates, 4) << "50 ms at 16 ms per update";
    // Copied by value, to be compared with the beam after ten more updates in which no time
    // passes.
    const std::vector<c_Vector2> first = beam->m_points;
    for (int i = 0; i < 10; ++i) {
        frames.Advance(16);
        beam->p_Update14(canvas.get(), 0.0f);
    }
    ASSERT_EQ(beam->m_points.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(beam->m_points[i].p_x(), first[i].p_x());
    // Clears the target, so even an update with time running leaves no points behind.
    beam->p_Deactivate2();
    beam->p_Update14(canvas.get(), 1.0f);
    EXPECT_TRUE(beam->m_points.empty());
}

}  // namespace
