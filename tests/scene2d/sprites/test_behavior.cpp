// Sprite behaviours: the factory, the phase step, and each kind's rule with a
// fixed seed (the order of random draws is part of each rule).
#include <gtest/gtest.h>

#include <cmath>

#include "core/angles.h"
#include "core/random.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritekinds.h"
#include "sprite_util.h"

using namespace vt_test;

namespace {

// The tests start from the same clock time and seed. A rule that draws at random therefore gives
// the same numbers on each run, and a test can reseed to replay them.
class SpriteBehaviors : public ::testing::Test {
protected:
    SeedGuard seed;
    void SetUp() override {
        SetClock(1000);
        bb_random_Seed = 4242;
    }
};

// A square outline of side 2 * h around the origin, as two triangles.
Ref<c_PolySprite> Square(float h) {
    // The corners run from (-h, -h) round to (-h, h) and the triangles share the diagonal from
    // corner 0 to corner 2. Later tests rely on this order when they index m_drawPoints, where
    // corner i sits at 2 * i and 2 * i + 1.
    auto s = c_PolySprite::m_new();
    s->p_Init6({-h, -h, h, -h, h, h, -h, h}, {0, 1, 2, 0, 2, 3});
    return s;
}

// Creating a behaviour takes a draw from the shared generator for its phase. A test that predicts
// later draws must therefore set the seed after calling this, not before.
Ref<c_SpriteBehavior> Make(const std::string& name) {
    auto b = c_CustomSpriteBehavior::m_Create(name);
    EXPECT_TRUE(b) << name;
    return b;
}

// Runs the node's behaviour update frame by frame until it has none left or
// the frame limit passes; the number of frames it took.
int RunUntilDone(const Ref<c_ZelSprite>& s, int limit) {
    // Starting from the current time keeps the clock moving forwards when a test has already
    // advanced it.
    int32_t t = c_TimeKeeper::m_main->m_time;
    for (int i = 1; i <= limit; ++i) {
        t += 16;
        // The clock has to move before each update, because the phase steps once per tick and a
        // repeated time would not count as a new frame.
        SetClock(t);
        s->p_Update();
        if (s->m_behaviors.empty()) return i;
    }
    // The callers expect a result greater than 1, so -1 fails their check just as a behaviour that
    // ended in its first frame would.
    return -1;
}

}  // namespace

TEST_F(SpriteBehaviors, FactoryKnowsExactlyTheSeventeenNames) {
    const char* names[] = {"growfrom",     "shrinkto",   "heartbeat",  "kelpdrift",     "bubble",
                           "bubblewiggle", "ephemeral",  "tint",       "scale",         "delay",
                           "faedrift",     "faecircle",  "pointdrift", "burrcreatures", "smoothburr",
                           "lightdrift",   "spinrandom", "spinleft",   "spinright"};
    for (const char* name : names) {
        auto b = c_CustomSpriteBehavior::m_Create(name);
        ASSERT_TRUE(b) << name;
        EXPECT_EQ(b->m_name, name);
    }
    // Names are matched exactly: a capital, a trailing space or a mere prefix yields no behaviour.
    // "null" is the name a finished behaviour carries, and the factory does not make one under it.
    for (const char* name : {"Tint", "", "spin", "tint ", "null"}) {
        EXPECT_FALSE(c_CustomSpriteBehavior::m_Create(name)) << '"' << name << '"';
    }
}

TEST_F(SpriteBehaviors, EachMakeDrawsOneNumberForItsStartingPhase) {
    bb_random_Seed = 77;
    // The two declarators are evaluated from left to right, so u1 is the first draw after the seed
    // and u2 the second. The same holds for a and b below, which is why they pair up. The expected
    // phase is the draw scaled to 360 and cut to whole degrees.
    const float u1 = bb_random_Rnd(), u2 = bb_random_Rnd();
    bb_random_Seed = 77;
    auto a = Make("tint"), b = Make("tint");
    EXPECT_EQ(a->m_phase, std::floor(360.0f * u1));
    EXPECT_EQ(b->m_phase, std::floor(360.0f * u2));
    EXPECT_NE(a->m_phase, b->m_phase);
}

TEST_F(SpriteBehaviors, PhaseStepsOncePerClockTickAndWraps) {
    auto s = Square(1);
    auto b = Make("ephemeral");
    s->p_SetBehavior(b);
    // The step of 0.2 carries the phase to 360.1, which wraps to 0.1.
    b->m_phase = 359.9f;
    b->m_speed = 2.5f;  // 16 ms x 2.5 x 0.01 x 0.5 = 0.2 degrees
    b->p_Update();
    // The clock has not moved since the call above, so the phase stays at 0.1 instead of reaching
    // 0.3. The kind's rule still runs, taking a second quarter off the alpha.
    b->p_Update();
    EXPECT_NEAR(b->m_phase, 0.1f, 1e-3f);
    EXPECT_FLOAT_EQ(b->m_wave, std::sin(b->m_phase * bb_angles_D2R));
    EXPECT_FLOAT_EQ(s->m_color->m_alpha, 0.5f) << "the kind's rule ran twice";
}

TEST_F(SpriteBehaviors, HeartbeatScaleFollowsTheWave) {
    auto s = Square(1);
    auto b = Make("heartbeat");
    b->p_SetParam("beatsize", 0.5f);
    s->p_SetBehavior(b);
    // The 0.5 set before attaching does not survive: the behaviour reads back its own beat size of
    // 0.2.
    EXPECT_EQ(b->p_Param("beatsize"), 0.2f);
    EXPECT_EQ(b->m_speed, 16.0f);
    // The dip depends on the size of the wave, not its sign, and is not linear. A full wave takes
    // off 0.2, while half a wave already takes off 0.175, seven eighths of it.
    for (auto [wave, scale] : {std::pair{0.0f, 1.0f}, {1.0f, 0.8f}, {-1.0f, 0.8f}, {0.5f, 0.825f}}) {
        b->m_wave = wave;
        // Calling the rule directly keeps the wave set by hand; p_Update would step the phase and
        // compute the wave anew.
        b->p_UpdateClass();
        EXPECT_FLOAT_EQ(s->p_scale(), scale) << "wave " << wave;
    }
}

TEST_F(SpriteBehaviors, GrowFromCollapsesIntoTheStartPointAndGrowsBackExactly) {
    auto s = Square(20);
    s->p_SetTranslate(10, 0);
    auto b = Make("growfrom");
    // The start point is given in the coordinates the node is placed in, and must be set before
    // attaching, since p_SetBehavior is what collapses the outline.
    b->p_SetParam("fromx", 10);
    b->p_SetParam("fromy", 5);
    b->p_SetParam("fromangle", 90);
    s->p_SetBehavior(b);
    // (0, 5) from the node, seen in a frame turned by 90 degrees: (5, 0).
    for (size_t i = 0; i < s->m_drawPoints.size(); i += 2) {
        EXPECT_NEAR(s->m_drawPoints[i], 5.0f, 1e-4f);
        EXPECT_NEAR(s->m_drawPoints[i + 1], 0.0f, 1e-4f);
    }
    EXPECT_EQ(b->p_Param("speed"), 1.0f);
    EXPECT_GT(RunUntilDone(s, 2000), 1);
    EXPECT_EQ(b->m_name, "null");
    // The comparison is exact on purpose: the last frame has to restore the rest points
    // themselves, not stop somewhere near them.
    EXPECT_EQ(s->m_drawPoints, s->m_points);
}

TEST_F(SpriteBehaviors, GrowFromSnapsWhenEveryVertexIsWithinAFifth) {
    auto s = Square(20);
    auto b = Make("growfrom");
    s->p_SetBehavior(b);
    // Attaching has collapsed the outline, so it is put back to rest here and two coordinates are
    // moved by less than 0.2: x of corner 0 and y of corner 2. A single update then has to finish
    // the job.
    s->m_drawPoints = s->m_points;
    s->m_drawPoints[0] += 0.15f;
    s->m_drawPoints[5] -= 0.1f;
    b->p_UpdateClass();
    EXPECT_EQ(b->m_name, "null");
    EXPECT_EQ(s->m_drawPoints, s->m_points);

    auto empty = c_PolySprite::m_new();
    auto b2 = Make("growfrom");
    empty->p_SetBehavior(b2);
    b2->p_UpdateClass();
    EXPECT_EQ(b2->m_name, "null") << "a polygon without vertices ends at once";
}

TEST_F(SpriteBehaviors, GrowFromOnACircleEasesScaleAndOffset) {
    auto s = c_CircleSprite::m_new();
    s->p_Init11(c_Vector2(0, 0), 5);
    auto b = Make("growfrom");
    b->p_SetParam("fromx", 8);
    s->p_SetBehavior(b);
    // The circle starts at a scale of 0.001 rather than zero, and the shift to the start point
    // goes into its offset, leaving its position alone.
    EXPECT_FLOAT_EQ(s->p_scale(), 0.001f);
    EXPECT_FLOAT_EQ(s->m_offset->p_x(), 8.0f);
    b->p_UpdateClass();
    // f = 1 x 0.25 and k = 0.5: the scale moves by f (1 - scale) k.
    EXPECT_FLOAT_EQ(s->p_scale(), 0.001f + 0.25f * (1.0f - 0.001f) * 0.5f);
    // The offset eases by the same share as the scale, an eighth of what is left: 8 becomes 7. The
    // speed then rises from 1 to 1.1, so later updates cover a larger share.
    EXPECT_FLOAT_EQ(s->m_offset->p_x(), 8.0f - 8.0f * 0.25f * 0.5f);
    EXPECT_FLOAT_EQ(b->p_Param("speed"), 1.1f);
    EXPECT_GT(RunUntilDone(s, 2000), 1);
    EXPECT_EQ(s->p_scale(), 1.0f);
    EXPECT_TRUE(s->m_offset->p_IsZero());

    // Other kinds are left alone and never end.
    auto line = c_LineSprite::m_new();
    auto b3 = Make("growfrom");
    line->p_SetBehavior(b3);
    b3->p_UpdateClass();
    EXPECT_EQ(b3->m_name, "growfrom");
}

TEST_F(SpriteBehaviors, ShrinkToCollapsesIntoTheTarget) {
    auto s = Square(10);
    auto b = Make("shrinkto");
    b->p_SetParam("tox", 30);
    b->p_SetParam("toy", -10);
    s->p_SetBehavior(b);
    EXPECT_FLOAT_EQ(b->p_Param("targetx"), 30.0f);
    EXPECT_FLOAT_EQ(b->p_Param("targety"), -10.0f);
    // The speed follows from the mean of the two target distances, here 20: 20 x 0.2 + 0.2 = 4.2.
    EXPECT_FLOAT_EQ(b->p_Param("speed"), (10.0f + 30.0f) * 0.5f * 0.2f + 0.2f);
    EXPECT_GT(RunUntilDone(s, 2000), 1);
    for (size_t i = 0; i < s->m_drawPoints.size(); i += 2) {
        EXPECT_EQ(s->m_drawPoints[i], 30.0f);
        EXPECT_EQ(s->m_drawPoints[i + 1], -10.0f);
    }
    EXPECT_EQ(s->m_points[0], -10.0f) << "the rest shape stays";

    auto c = c_CircleSprite::m_new();
    auto bc = Make("shrinkto");
    bc->p_SetParam("tox", 4);
    bc->p_SetParam("speed", 0.5f);
    c->p_SetBehavior(bc);
    // A speed given by the caller multiplies the derived one instead of replacing it. The mean
    // distance is 2, so 0.6 is halved to 0.3.
    EXPECT_FLOAT_EQ(bc->p_Param("speed"), (4.0f * 0.5f * 0.2f + 0.2f) * 0.5f);
    EXPECT_GT(RunUntilDone(c, 2000), 1);
    // The circle ends at the tiny scale growfrom starts from, not at zero.
    EXPECT_EQ(c->p_scale(), 0.001f);
    EXPECT_EQ(c->m_offset->p_x(), 4.0f);
}

TEST_F(SpriteBehaviors, TintScaleAndDelayEndWhenTheirRuleSays) {
    auto s = Square(1);
    auto tint = Make("tint");
    tint->p_SetParam("speed", 1);
    s->p_SetBehavior(tint);
    tint->p_UpdateClass();
    EXPECT_EQ(tint->m_name, "null");
    EXPECT_EQ(s->m_tint->m_alpha, 1.0f);
    EXPECT_FLOAT_EQ(s->m_tint->p_r(), 0.1f);

    auto slow = Make("tint");
    // A red above 1 is accepted as a parameter and limited when it reaches the tint colour.
    // Without a speed parameter one update barely moves the alpha, so the behaviour keeps its
    // name.
    slow->p_SetParam("r", 3);
    s->p_SetBehavior(slow);
    slow->p_UpdateClass();
    EXPECT_EQ(slow->m_name, "tint");
    EXPECT_FLOAT_EQ(slow->p_Param("alpha"), 0.005f);  // 0 - (0 - 1) x 0.01 x 0.5
    EXPECT_EQ(s->m_tint->p_r(), 1.0f) << "clamped";

    auto scale = Make("scale");
    // The node already has the target scale, so the first update ends the behaviour.
    scale->p_SetParam("target", 1.0f);
    s->p_SetBehavior(scale);
    scale->p_UpdateClass();
    EXPECT_EQ(scale->m_name, "null");
    EXPECT_EQ(s->p_scale(), 1.0f);

    auto defaults = Make("scale");
    s->p_SetBehavior(defaults);
    EXPECT_FLOAT_EQ(defaults->p_Param("target"), 1.1f);
    EXPECT_FLOAT_EQ(defaults->p_Param("speed"), 0.01f);
}

TEST_F(SpriteBehaviors, DelayCountsDownItsMilliseconds) {
    // The two flags tell a parameter that was never set from one set to zero; a value whose flag
    // is false is ignored. The default delay needs 63 steps of 16 ms, since 62 reach just 992,
    // which gives 1000 + 1008 = 2008.
    struct Case {
        bool setDelay;
        float delay;
        bool setTime;
        float time;
        int32_t endsAt;  // clock time of the update that ends it
    } cases[] = {
        {true, 100, false, 0, 1112},  // 16 ms steps: the 7th update passes 100 ms
        {false, 0, false, 0, 2008},   // the default of 1000 ms
        {true, 100, true, 30, 1032},  // a caller's own count wins
    };
    for (const Case& c : cases) {
        // The end times count from 1000, and the previous case has left the clock later than that.
        SetClock(1000);
        auto s = Square(1);
        auto d = Make("delay");
        if (c.setDelay) d->p_SetParam("delay", c.delay);
        if (c.setTime) d->p_SetParam("time", c.time);
        s->p_SetBehavior(d);
        int32_t t = 1000;
        // The limit lets a delay that does not end fail the check below instead of hanging the
        // test.
        while (d->m_name != "null" && t < 5000) {
            t += 16;
            SetClock(t);
            d->p_UpdateClass();
        }
        EXPECT_EQ(t, c.endsAt) << c.delay << " " << c.time;
    }
}

TEST_F(SpriteBehaviors, SpinRandomPicksADirectionThenTurns) {
    bb_random_Seed = 9;
    const float u = bb_random_Rnd(), v = bb_random_Rnd();
    // A first draw of one half or more means left. The second gives a speed between 0.05 and 0.15,
    // the bounds checked further down.
    const std::string dir = std::floor(2.0f * u) == 1.0f ? "spinleft" : "spinright";
    const float speed = (v + 0.5f) / 10.0f;

    auto s = Square(1);
    auto b = Make("spinrandom");
    s->p_SetBehavior(b);
    bb_random_Seed = 9;
    // The first update just renames the behaviour and sets its speed, so the angle is still 0. The
    // turning begins with the second, left being positive and right negative.
    b->p_UpdateClass();
    EXPECT_EQ(b->m_name, dir);
    EXPECT_EQ(s->p_angle(), 0.0f);
    EXPECT_FLOAT_EQ(b->m_speed, speed);
    b->p_UpdateClass();
    EXPECT_FLOAT_EQ(s->p_angle(), dir == "spinleft" ? speed : -speed);
    EXPECT_GE(std::fabs(s->p_angle()), 0.05f);
    EXPECT_LE(std::fabs(s->p_angle()), 0.15f);

    auto left = Make("spinleft");
    auto s2 = Square(1);
    s2->p_SetBehavior(left);
    left->p_UpdateClass();
    EXPECT_EQ(s2->p_angle(), 1.0f);
}

TEST_F(SpriteBehaviors, DriftsOfAnyNode) {
    // bubble: the first update picks its rise from the scale.
    auto s = c_CircleSprite::m_new();
    auto bubble = Make("bubble");
    s->p_SetBehavior(bubble);
    bubble->m_wave = 0.5f;
    bubble->p_UpdateClass();
    EXPECT_EQ(bubble->m_speed, 4.0f);
    EXPECT_FLOAT_EQ(s->p_x(), 0.025f);
    EXPECT_FLOAT_EQ(s->p_y(), -4.0f / 30.0f);
    EXPECT_FLOAT_EQ(s->m_color->m_alpha, 0.995f);
    // At this alpha the usual loss of 0.005 would leave 0.045; the rule goes straight to 0
    // instead.
    s->m_color->m_alpha = 0.05f;
    bubble->p_UpdateClass();
    EXPECT_EQ(s->m_color->m_alpha, 0.0f);
    EXPECT_EQ(bubble->m_speed, 1.0f) << "faded: set up again next time";

    auto w = c_CircleSprite::m_new();
    w->p_SetScale(2.5f);
    auto wiggle = Make("bubblewiggle");
    w->p_SetBehavior(wiggle);
    wiggle->p_UpdateClass();
    EXPECT_EQ(wiggle->m_speed, 20.0f);

    auto e = c_CircleSprite::m_new();
    auto eph = Make("ephemeral");
    e->p_SetBehavior(eph);
    for (float want : {0.75f, 0.5f, 0.25f, 0.0f, 0.0f}) {
        eph->p_UpdateClass();
        EXPECT_FLOAT_EQ(e->m_color->m_alpha, want);
    }
}

TEST_F(SpriteBehaviors, FaeLightsDrawTheirRangesInOrder) {
    bb_random_Seed = 31;
    // The expected values are drawn in the order the behaviour draws them: speed, x, then y.
    // Swapping two draws here or in the rule breaks the match.
    const float speed = bb_random_Rnd2(1, 6), sx = bb_random_Rnd2(0.8f, 2.0f), sy = bb_random_Rnd2(0.4f, 0.7f);
    auto s = Square(1);
    auto drift = Make("faedrift");
    s->p_SetBehavior(drift);
    bb_random_Seed = 31;
    // A wave of 1 lets the drawn ranges show up unscaled in the position.
    drift->m_wave = 1.0f;
    drift->p_UpdateClass();
    EXPECT_EQ(drift->m_speed, speed);
    EXPECT_FLOAT_EQ(s->p_x(), sx);
    EXPECT_FLOAT_EQ(s->p_y(), sy);

    bb_random_Seed = 32;
    const float cs = bb_random_Rnd2(15, 20);
    // Each axis takes two draws, a size and then a sign, and x is finished before y begins.
    const float m0 = bb_random_Rnd2(0.5f, 0.8f);
    const float s0 = std::floor(2 * bb_random_Rnd()) > 0 ? 1.0f : -1.0f;
    const float m1 = bb_random_Rnd2(0.5f, 0.8f);
    const float s1 = std::floor(2 * bb_random_Rnd()) > 0 ? 1.0f : -1.0f;
    auto c = Square(1);
    auto circle = Make("faecircle");
    c->p_SetBehavior(circle);
    bb_random_Seed = 32;
    circle->m_wave = 1.0f;
    circle->p_UpdateClass();
    EXPECT_EQ(circle->m_speed, cs);
    EXPECT_FLOAT_EQ(c->p_x(), m0 * s0);
    EXPECT_FLOAT_EQ(c->p_y(), m1 * s1);
}

TEST_F(SpriteBehaviors, KelpdriftDrawsTwoNumbersAndTintsPolygonsOnly) {
    bb_random_Seed = 5;
    const float speed = bb_random_Rnd2(1, 3);
    // The second draw has no visible result to compare, but it has to be taken so that the seed
    // afterwards can be checked.
    bb_random_Rnd();
    const int32_t after = bb_random_Seed;

    auto s = Square(1);
    auto kelp = Make("kelpdrift");
    // Kelpdrift draws while it is being attached, so the seed is set before p_SetBehavior; the fae
    // lights above draw in their first update.
    bb_random_Seed = 5;
    s->p_SetBehavior(kelp);
    EXPECT_EQ(kelp->m_speed, speed);
    EXPECT_EQ(bb_random_Seed, after);
    kelp->m_wave = 0.5f;
    kelp->p_UpdateClass();
    EXPECT_FLOAT_EQ(s->m_tint->m_alpha, 0.1f);
    EXPECT_EQ(s->m_tint->p_r(), 0.0f);
    EXPECT_FLOAT_EQ(s->p_angle(), 1.5f);

    auto c = c_CircleSprite::m_new();
    auto kelp2 = Make("kelpdrift");
    c->p_SetBehavior(kelp2);
    kelp2->m_wave = 0.5f;
    kelp2->p_UpdateClass();
    EXPECT_EQ(c->p_angle(), 0.0f);
}

TEST_F(SpriteBehaviors, BurrowJitterOnPolygonsOnly) {
    auto c = c_CircleSprite::m_new();
    auto onCircle = Make("burrcreatures");
    c->p_SetBehavior(onCircle);
    bb_random_Seed = 12;
    const float speed = bb_random_Rnd2(0.5f, 2.5f);
    const int32_t after = bb_random_Seed;
    bb_random_Seed = 12;
    onCircle->m_wave = 1;
    onCircle->p_UpdateClass();
    EXPECT_EQ(onCircle->m_speed, speed);
    EXPECT_EQ(bb_random_Seed, after) << "only the speed is drawn";
    EXPECT_EQ(c->p_x(), 0.0f);

    // A polygon at rest with a low phase: every vertex jumps by two draws.
    auto s = Square(1);
    auto burr = Make("burrcreatures");
    s->p_SetBehavior(burr);
    burr->m_phase = 10;
    burr->m_wave = 1;
    bb_random_Seed = 13;
    // This skips the draw that goes to the speed; the next two belong to the first corner, x
    // before y.
    bb_random_Rnd();
    const float jx = bb_random_Rnd2(-20, 20), jy = bb_random_Rnd2(-20, 20);
    bb_random_Seed = 13;
    burr->p_UpdateClass();
    EXPECT_FLOAT_EQ(s->m_drawPoints[0], -1 + jx);
    EXPECT_FLOAT_EQ(s->m_drawPoints[1], -1 + jy);
    EXPECT_FLOAT_EQ(s->p_x(), 0.1f);
}

TEST_F(SpriteBehaviors, SmoothBurrNeedsFiveVerticesAndPushesActiveOnesOut) {
    auto four = Square(1);
    auto b4 = Make("smoothburr");
    four->p_SetBehavior(b4);
    // Four vertices are too few: the outline stays as it is and the speed is not drawn.
    b4->p_UpdateClass();
    EXPECT_EQ(four->m_drawPoints, four->m_points);
    EXPECT_EQ(b4->m_speed, 1.0f);

    // A hexagon-ish outline of 6 vertices centred on (1, 0).
    auto s = c_PolySprite::m_new();
    s->p_Init6({3, 0, 2, 2, 0, 2, -1, 0, 0, -2, 2, -2}, {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5});
    ASSERT_FLOAT_EQ(s->m_centerX, 1.0f);
    auto b = Make("smoothburr");
    s->p_SetBehavior(b);
    b->m_phase = 0;  // only the first vertex of each half is active
    b->p_UpdateClass();
    EXPECT_GE(b->m_speed, 40.0f);
    // The active vertices double their distance from the centre at x = 1: (3, 0) goes from 2 to 4
    // away and lands on 5, and (-1, 0) lands on -3. The other four stay put.
    const std::vector<float> want = {5, 0, 2, 2, 0, 2, -3, 0, 0, -2, 2, -2};
    EXPECT_EQ(s->m_drawPoints, want);
    b->p_UpdateClass();  // no longer at rest: eases back by a tenth
    // The vertex is 2 beyond its rest place at 3, and a tenth of that is 0.2, so 5 becomes 4.8.
    EXPECT_FLOAT_EQ(s->m_drawPoints[0], 4.8f);
}

TEST_F(SpriteBehaviors, LightdriftShearsTheShaftAndDrawsAdditively) {
    bb_random_Seed = 21;
    const float speed = bb_random_Rnd2(0.6f, 0.9f);
    const float shift = std::floor(bb_random_Rnd2(-300, 300));
    const float f = bb_random_Rnd2(0.4f, 0.9f);
    auto s = Square(10);
    auto b = Make("lightdrift");
    bb_random_Seed = 21;
    s->p_SetBehavior(b);
    EXPECT_EQ(b->m_speed, speed);
    EXPECT_EQ(s->p_x(), shift);
    // This is the left edge minus the right edge, times the drawn factor, so it is negative.
    // Subtracting it moves the two right corners outwards: a factor of 0.5 gives -10 and puts them
    // at 20. The left corners keep their place.
    const float c = (-10.0f - 10.0f) * f;
    const std::vector<float> want = {-10, -10, 10 - c, -10, 10 - c, 10, -10, 10};
    EXPECT_EQ(s->m_drawPoints, want);
    b->m_wave = 1;
    b->p_UpdateClass();
    EXPECT_EQ(s->m_blend, 2);
    EXPECT_TRUE(s->m_alwaysDraw);
    EXPECT_FLOAT_EQ(s->p_x(), shift + 0.9f);
}

TEST_F(SpriteBehaviors, LoadedNamesBecomeBehavioursInOrder) {
    auto s = Square(1);
    s->m_loadedBehaviorNames = {"growfrom", "nosuchthing", "tint"};
    c_CustomSpriteBehavior::m_CreateFromLoadedList(s);
    ASSERT_EQ(s->m_behaviors.size(), 2u);
    EXPECT_EQ(s->m_behaviors[0]->m_name, "growfrom");
    EXPECT_EQ(s->m_behaviors[1]->m_name, "tint");
    // The list of names is not used up, so a second call appends the same two behaviours again.
    // The unknown name is skipped both times and leaves no gap.
    c_CustomSpriteBehavior::m_CreateFromLoadedList(s);
    EXPECT_EQ(s->m_behaviors.size(), 4u);
    // A null node has to be accepted; the test passes here simply by returning from the call.
    c_CustomSpriteBehavior::m_CreateFromLoadedList(nullptr);
}

TEST_F(SpriteBehaviors, PointdriftChangesNothing) {
    auto s = Square(3);
    auto b = Make("pointdrift");
    s->p_SetBehavior(b);
    // A full wave would reveal any movement that scales with it.
    b->m_wave = 1;
    b->p_UpdateClass();
    EXPECT_EQ(s->m_drawPoints, s->m_points);
    EXPECT_EQ(s->p_x(), 0.0f);
}
