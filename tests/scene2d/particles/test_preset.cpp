// The emitter kinds with a fixed random seed: burst sizes, rolled ranges,
// the per-particle adjustments, streams, current streaks and the shared
// base setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "particle_util.h"

using namespace vt_test;

namespace {

// Checks emitter kinds by reading back their ranges or by spawning many particles and measuring
// the rolled values. GoogleTest builds a new fixture for each test, so the clock, the seed and the
// manager start the same way whatever ran before, and a statistical check gives the same result on
// each run. The tables below pair a kind with its set-up call and expected numbers. Spawned
// particles go back to the manager inside the loops, and an emitter has to be set up before it
// spawns.
class Presets : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(10000);
        bb_random_Seed = 31337;
        manager = c_ZelParticleManager::m_new();
    }
    // As a member it is constructed before SetUp writes the seed and destroyed after the test body
    // and the manager are done.
    SeedGuard seed;
    Ref<c_ZelParticleManager> manager;
};

using Maker = std::function<Ref<c_ZelParticleEmitter>(const Ref<c_ZelParticleManager>&)>;

// Hides the concrete kind behind the base emitter reference, so one table can hold different
// kinds. Each call makes a new emitter, so set-up done for one table row does not reach the next.
template <class T>
Maker Kind() {
    return [](const Ref<c_ZelParticleManager>& m) -> Ref<c_ZelParticleEmitter> { return Made<T>(m); };
}

// Every range of the variations and the burst range, in a fixed order.
std::vector<float> Ranges(const c_ZelParticleEmitter& e) {
    std::vector<float> out;
    const c_ZelParticleValueVariations& v = *e.m_variations;
    for (const Ref<c_Vector2>& r :
         {v.m_life, v.m_pos[0], v.m_pos[1], v.m_vel[0], v.m_vel[1], v.m_acc[0], v.m_acc[1], v.m_rotation, v.m_spin,
          v.m_spinAcc, v.m_scale, v.m_scaleSpeed, v.m_alpha, v.m_alphaSpeed, e.m_burst}) {
        out.push_back(r->p_lo());
        out.push_back(r->p_hi());
    }
    return out;
}

struct Span {
    // The ends start inverted, so the first value added becomes both the low and the high end.
    float lo = 1e30f, hi = -1e30f;
    void Add(float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
};

}  // namespace

// Sizes are whole numbers and the upper end of the burst range is not reached: a stream of
// strength 0 has the range 3 to 6 and yields 3, 4 or 5, and drifting bubbles with 1 to 3 yield 1
// or 2.
TEST_F(Presets, BurstSizesFollowTheKindAndStrength) {
    struct Case {
        const char* name;
        Maker make;
        std::function<void(c_ZelParticleEmitter&)> setup;
        int lo, hi;  // every size in lo..hi comes out, nothing else
    } cases[] = {
        {"dust 1", Kind<c_EmitterDust>(), [](c_ZelParticleEmitter&) {}, 1, 1},
        {"dust 4", Kind<c_EmitterDust>(), [](c_ZelParticleEmitter& e) { e.p_SetupVariation(4); }, 4, 5},
        {"bubbles 1", Kind<c_EmitterBubbles>(), [](c_ZelParticleEmitter&) {}, 6, 11},
        {"bubbles 0.5", Kind<c_EmitterBubbles>(), [](c_ZelParticleEmitter& e) { e.p_SetupVariation(0.5f); }, 3, 5},
        {"drifting", Kind<c_EmitterBubbles>(),
         [](c_ZelParticleEmitter& e) { static_cast<c_EmitterBubbles&>(e).p_SetToDrifting(); }, 1, 2},
        {"stream 0", Kind<c_EmitterBubbleStream>(),
         [](c_ZelParticleEmitter& e) { static_cast<c_EmitterBubbles&>(e).p_SetToStream(0, 10, 0); }, 3, 5},
        {"stream 1", Kind<c_EmitterBubbleStream>(),
         [](c_ZelParticleEmitter& e) { static_cast<c_EmitterBubbles&>(e).p_SetToStream(0, 10, 1); }, 7, 11},
        {"zaps", Kind<c_EmitterZaps>(), [](c_ZelParticleEmitter& e) { e.p_SetupVariation(3); }, 13, 18},
        {"text", Kind<c_EmitterText>(), [](c_ZelParticleEmitter& e) { e.p_SetupVariation(5); }, 1, 1},
        {"speedworm", Kind<c_EmitterSpeedworm>(), [](c_ZelParticleEmitter&) {}, 1, 1},
        {"current", Kind<c_EmitterSpeedworm>(),
         [](c_ZelParticleEmitter& e) { static_cast<c_EmitterSpeedworm&>(e).p_SetupVariationForCurrent(5, 0, 1, 900); },
         1, 2},
    };
    for (const Case& c : cases) {
        auto emitter = c.make(manager);
        c.setup(*emitter);
        std::vector<int> seen(32, 0);
        // The widest rows have six possible sizes, so 400 bursts leave practically no chance of
        // missing one.
        for (int i = 0; i < 400; ++i) {
            auto burst = emitter->p_SpawnBurst();
            // The size is used as an index next, so a burst of 32 or more has to end the test
            // here.
            ASSERT_LT(burst.size(), seen.size());
            ++seen[burst.size()];
            for (const auto& p : burst) manager->p_RemoveParticle(p);
        }
        for (int n = 0; n < static_cast<int>(seen.size()); ++n) {
            if (n >= c.lo && n <= c.hi) {
                EXPECT_GT(seen[n], 0) << c.name << ": never a burst of " << n;
            } else {
                EXPECT_EQ(seen[n], 0) << c.name << ": a burst of " << n;
            }
        }
    }
}

// Strength scales only part of a kind. Dust at 2 doubles its life, scale and velocity but keeps
// its spin, while zaps double life and scale and keep their velocity. Text and the speedworm are
// given 7 to show that their ranges stay as they are.
TEST_F(Presets, RolledValuesFillTheKindsRanges) {
    struct Range {
        float lo, hi;
    };
    struct Case {
        const char* name;
        Maker make;
        float strength;
        Range life, alpha, scale, rotation, velX, velY, spin;
    } cases[] = {
        {"dust",
         Kind<c_EmitterDust>(),
         1,
         {400, 800},
         {1, 1},
         {0.08f, 0.12f},
         {0, 359},
         {-0.25f, 0.25f},
         {-0.25f, 0.25f},
         {-10, -7}},
        {"dust 2",
         Kind<c_EmitterDust>(),
         2,
         {800, 1600},
         {1, 1},
         {0.16f, 0.24f},
         {0, 359},
         {-0.5f, 0.5f},
         {-0.5f, 0.5f},
         {-10, -7}},
        {"bubbles",
         Kind<c_EmitterBubbles>(),
         1,
         {3000, 9000},
         {0.3f, 0.3f},
         {0.06f, 0.1f},
         {0, 0},
         {-0.5f, 0.5f},
         {-0.5f, 0.5f},
         {0, 0}},
        {"zaps",
         Kind<c_EmitterZaps>(),
         1,
         {100, 250},
         {0.6f, 0.8f},
         {0.15f, 0.3f},
         {0, 359},
         {-4.5f, 4.5f},
         {-4.5f, 4.5f},
         {-2, 2}},
        {"zaps 2",
         Kind<c_EmitterZaps>(),
         2,
         {200, 500},
         {0.6f, 0.8f},
         {0.3f, 0.6f},
         {0, 359},
         {-4.5f, 4.5f},
         {-4.5f, 4.5f},
         {-2, 2}},
        {"text", Kind<c_EmitterText>(), 7, {3000, 3000}, {1, 1}, {1, 1}, {0, 0}, {0, 0}, {-0.8f, -0.8f}, {0, 0}},
        {"speedworm",
         Kind<c_EmitterSpeedworm>(),
         7,
         {-250, 250},
         {0.2f, 0.3f},
         {0.4f, 1},
         {0, 0},
         {0, 0},
         {0, 0},
         {0, 0}},
    };
    for (const Case& c : cases) {
        auto emitter = c.make(manager);
        emitter->p_SetupVariation(c.strength);
        Span life, alpha, scale, rotation, velX, velY, spin;
        // With uniform rolls, the chance that 500 of them all miss the outer 5% at one end is
        // about 0.95 to the power 500, or 7 in a million million.
        for (int i = 0; i < 500; ++i) {
            auto p = emitter->p_Spawn();
            const c_ZelParticleValues& v = *p->m_values;
            life.Add(static_cast<float>(v.m_life));
            alpha.Add(v.m_alpha);
            scale.Add(v.m_scale);
            rotation.Add(v.m_rotation);
            velX.Add(v.m_vel->p_x());
            velY.Add(v.m_vel->p_y());
            spin.Add(v.m_spin);
            manager->p_RemoveParticle(p);
        }
        // Dust life of 400 to 800 has a width of 400 and a slack of 20, so the lowest value seen
        // must lie in 399 to 420 and the highest in 779 to 800. A fixed value has no width, and
        // the slack of 1e-5 then only covers float rounding. The first letter of the label selects
        // the extra 1 for life, so another label starting with l would get it too.
        auto check = [&](const char* what, const Span& got, const Range& want) {
            const float width = want.hi - want.lo;
            const float slack = std::max(width * 0.05f, 1e-5f);
            // Inside the range (life is truncated, so may sit 1 below) and
            // reaching close to both ends.
            EXPECT_GE(got.lo, want.lo - (what[0] == 'l' ? 1.0f : 1e-5f)) << c.name << " " << what;
            EXPECT_LE(got.hi, want.hi + 1e-5f) << c.name << " " << what;
            EXPECT_LE(got.lo, want.lo + slack) << c.name << " " << what;
            EXPECT_GE(got.hi, want.hi - slack - (what[0] == 'l' ? 1.0f : 0.0f)) << c.name << " " << what;
        };
        check("life", life, c.life);
        check("alpha", alpha, c.alpha);
        check("scale", scale, c.scale);
        check("rotation", rotation, c.rotation);
        check("velocity x", velX, c.velX);
        check("velocity y", velY, c.velY);
        check("spin", spin, c.spin);
    }
}

// The formulas work on the velocity as rolled. For dust with velocity 2 and life 500 the result is
// -2 / (500 * 0.2) = -0.02, against the motion. Bubbles at rest with the same life get t = 5 and a
// vertical acceleration of 5 / 25 * -5 = -1. Text replaces only the x part, and zaps and the
// speedworm keep both rolled parts.
TEST_F(Presets, PostSpawnDerivesAccelerationFromVelocityAndLife) {
    struct Case {
        const char* name;
        Maker make;
        // Expected acceleration from the rolled velocity, life and the
        // acceleration rolled before the adjustment.
        std::function<c_Vector2(const c_Vector2& vel, float life, const c_Vector2& rolledAcc)> want;
    } cases[] = {
        {"dust", Kind<c_EmitterDust>(),
         [](const c_Vector2& v, float life, const c_Vector2&) {
             return c_Vector2(-v.p_x() / (life * 0.2f), -v.p_y() / (life * 0.2f));
         }},
        {"bubbles", Kind<c_EmitterBubbles>(),
         [](const c_Vector2& v, float life, const c_Vector2&) {
             const float t = life * 0.01f;
             return c_Vector2(v.p_x() / life * -20.0f, (v.p_y() + 5.0f) / (t * t) * -5.0f);
         }},
        {"stream", Kind<c_EmitterBubbleStream>(),
         [](const c_Vector2& v, float life, const c_Vector2&) {
             return c_Vector2(v.p_x() / life * -25.0f, v.p_y() / life * -25.0f);
         }},
        {"text", Kind<c_EmitterText>(),
         [](const c_Vector2& v, float life, const c_Vector2& a) {
             return c_Vector2(v.p_x() / life * -10.0f, a.p_y());
         }},
        {"zaps", Kind<c_EmitterZaps>(), [](const c_Vector2&, float, const c_Vector2& a) { return a; }},
        {"speedworm", Kind<c_EmitterSpeedworm>(), [](const c_Vector2&, float, const c_Vector2& a) { return a; }},
    };
    for (const Case& c : cases) {
        auto emitter = c.make(manager);
        // Some velocity on both axes and a rolled acceleration to keep or
        // replace; the emitter's own velocity must not reach the formula.
        c_ZelParticleValueVariations& r = emitter->p_Ranges();
        r.m_vel[0]->p_Set11(-1.5f, 2.0f);
        r.m_vel[1]->p_Set11(-0.5f, 0.5f);
        r.m_acc[0]->p_Set11(0.25f, 0.25f);
        r.m_acc[1]->p_Set11(0.75f, 0.75f);
        // The formulas divide by the life, so the range stays well above zero.
        r.m_life->p_Set11(300, 900);
        // Large against the rolled velocities, so a formula that took in the emitter's velocity
        // would miss the expected value by far.
        emitter->m_velocity->p_Set11(100, 100);
        for (int i = 0; i < 50; ++i) {
            auto p = emitter->p_Spawn();
            const c_ZelParticleValues& v = *p->m_values;
            // The spawned velocity includes the emitter's 100, which is taken off to get back the
            // rolled part. The rounding this costs stays within the 1e-5 tolerance.
            const c_Vector2 vel(v.m_vel->p_x() - 100, v.m_vel->p_y() - 100);
            // The stored, truncated life is the one that counts. For dust with velocity 2, a life
            // of 300 gives -0.03333 and 300.9 gives -0.03323, a gap ten times the tolerance.
            const c_Vector2 want = c.want(vel, static_cast<float>(v.m_life), c_Vector2(0.25f, 0.75f));
            EXPECT_NEAR(v.m_acc->p_x(), want.p_x(), 1e-5f) << c.name;
            EXPECT_NEAR(v.m_acc->p_y(), want.p_y(), 1e-5f) << c.name;
            manager->p_RemoveParticle(p);
        }
    }
}

// Up is negative y. The rolled vertical velocity lies in -0.5 to 0.5, so the velocity plus 5 in
// the bubble formula stays positive and the factor of -5 makes the result negative.
TEST_F(Presets, EveryBubbleRisesAndFades) {
    auto emitter = Made<c_EmitterBubbles>(manager);
    for (int i = 0; i < 300; ++i) {
        auto p = emitter->p_Spawn();
        EXPECT_LT(p->m_values->m_acc->p_y(), 0.0f);
        EXPECT_FLOAT_EQ(p->m_values->m_alpha, 0.3f);
        manager->p_RemoveParticle(p);
    }
}

TEST_F(Presets, DustFadeOutStaysWithAReusedParticle) {
    // A particle never used for dust has the default fade-out.
    c_ZelParticle fresh;
    EXPECT_EQ(fresh.m_values->m_fadeOut, 250);

    auto dust = Made<c_EmitterDust>(manager);
    auto text = Made<c_EmitterText>(manager);
    auto p = dust->p_Spawn();
    EXPECT_EQ(p->m_values->m_fadeOut, 350);
    manager->p_RemoveParticle(p);
    auto reused = text->p_Spawn();
    // The manager hands out the particle just removed. Without this the next check could look at a
    // different particle and say nothing about reuse.
    ASSERT_EQ(reused, p);
    // Spawning text does not reset the fade-out, so the value depends on what the particle was
    // used for before.
    EXPECT_EQ(reused->m_values->m_fadeOut, 350);
}

// Velocity runs from 0.7 to 1.3 times the speed along the angle, and the expected bursts follow 3
// + 4 * strength to 6 + 6 * strength, so 0.5 gives 5 to 9. At 180 degrees the low end is -0.7 and
// the high end -1.3: low is not always the smaller number.
TEST_F(Presets, StreamAimsTheBubblesAndBurstsEveryTenMilliseconds) {
    struct Case {
        float angle, speed, strength;
        float vx0, vx1, vy0, vy1, burstLo, burstHi;
    } cases[] = {
        {0, 10, 0, 7, 13, 0, 0, 3, 6},
        {90, 2, 1, 0, 0, 1.4f, 2.6f, 7, 12},
        {180, 1, 0.5f, -0.7f, -1.3f, 0, 0, 5, 9},
    };
    for (bool stream : {false, true}) {
        for (const Case& c : cases) {
            Ref<c_EmitterBubbles> e = stream ? Made<c_EmitterBubbleStream>(manager) : Made<c_EmitterBubbles>(manager);
            // An arbitrary wait in progress, which has to survive the call even though the
            // interval changes to 10.
            e->m_countdown = 42;
            e->p_SetToStream(c.angle, c.speed, c.strength);
            const c_ZelParticleValueVariations& v = *e->m_variations;
            SCOPED_TRACE(std::to_string(c.angle) + (stream ? " stream" : " bubbles"));
            EXPECT_NEAR(v.m_vel[0]->p_lo(), c.vx0, 1e-5f);
            EXPECT_NEAR(v.m_vel[0]->p_hi(), c.vx1, 1e-5f);
            EXPECT_NEAR(v.m_vel[1]->p_lo(), c.vy0, 1e-5f);
            EXPECT_NEAR(v.m_vel[1]->p_hi(), c.vy1, 1e-5f);
            EXPECT_FLOAT_EQ(v.m_rotation->p_lo(), -c.angle);
            EXPECT_FLOAT_EQ(v.m_rotation->p_hi(), -c.angle);
            EXPECT_FLOAT_EQ(v.m_life->p_lo(), 500);
            EXPECT_FLOAT_EQ(v.m_life->p_hi(), 1500);
            EXPECT_FLOAT_EQ(e->m_burst->p_lo(), c.burstLo);
            EXPECT_FLOAT_EQ(e->m_burst->p_hi(), c.burstHi);
            EXPECT_EQ(e->m_interval, 10);
            EXPECT_EQ(e->m_countdown, 42);
        }
    }
}

// The two kinds differ in the acceleration derived after a spawn, not in the ranges they start
// from.
TEST_F(Presets, StreamKindKeepsTheBubbleSetUp) {
    auto bubbles = Made<c_EmitterBubbles>(manager);
    auto stream = Made<c_EmitterBubbleStream>(manager);
    EXPECT_EQ(Ranges(*bubbles), Ranges(*stream));
}

TEST_F(Presets, DriftingBubblesRiseSlowly) {
    auto e = Made<c_EmitterBubbles>(manager);
    e->p_SetToDrifting();
    const c_ZelParticleValueVariations& v = *e->m_variations;
    EXPECT_FLOAT_EQ(v.m_vel[0]->p_lo(), -0.1f);
    EXPECT_FLOAT_EQ(v.m_vel[0]->p_hi(), 0.1f);
    EXPECT_FLOAT_EQ(v.m_vel[1]->p_lo(), -0.4f);
    EXPECT_FLOAT_EQ(v.m_vel[1]->p_hi(), -0.1f);
    EXPECT_FLOAT_EQ(v.m_acc[1]->p_lo(), -0.008f);
    EXPECT_FLOAT_EQ(v.m_acc[1]->p_hi(), -0.008f);
    EXPECT_FLOAT_EQ(e->m_burst->p_lo(), 1);
    EXPECT_FLOAT_EQ(e->m_burst->p_hi(), 3);
}

TEST_F(Presets, CurrentStreaksMoveWithTheCurrentAndFixTheirLifeOnce) {
    auto e = Made<c_EmitterSpeedworm>(manager);
    bb_random_Seed = 555;
    // Draws the two life factors in the order the emitter must draw them, then the seed is put
    // back so that the emitter gets the same numbers. An extra random draw ahead of these in the
    // set-up would break the match.
    const float r1 = bb_random_Rnd2(0.95f, 1.0f);
    const float r2 = bb_random_Rnd2(1.0f, 1.05f);
    bb_random_Seed = 555;
    e->p_SetupVariationForCurrent(10, 180, 3, 1000);
    const c_ZelParticleValueVariations& v = *e->m_variations;
    // The factors are rolled once, during set-up, and become the ends of the range. Particles then
    // roll between those ends.
    EXPECT_FLOAT_EQ(v.m_life->p_lo(), r1 * 1000);
    EXPECT_FLOAT_EQ(v.m_life->p_hi(), r2 * 1000);
    EXPECT_GE(v.m_life->p_lo(), 950);
    EXPECT_LE(v.m_life->p_hi(), 1050);
    for (int axis = 0; axis < 2; ++axis) {
        EXPECT_FLOAT_EQ(v.m_pos[axis]->p_lo(), -8);
        EXPECT_FLOAT_EQ(v.m_pos[axis]->p_hi(), 8);
    }
    // The direction goes through sine and cosine, so 180 degrees gives -3 and 0 only up to
    // rounding. Both ends must still be exactly equal, as the streaks share one velocity.
    EXPECT_NEAR(v.m_vel[0]->p_lo(), -3, 1e-5f);
    EXPECT_EQ(v.m_vel[0]->p_lo(), v.m_vel[0]->p_hi());
    EXPECT_NEAR(v.m_vel[1]->p_lo(), 0, 1e-5f);
    EXPECT_EQ(v.m_vel[1]->p_lo(), v.m_vel[1]->p_hi());
    EXPECT_FLOAT_EQ(v.m_rotation->p_lo(), -180);
    EXPECT_FLOAT_EQ(e->m_burst->p_lo(), 1);
    EXPECT_FLOAT_EQ(e->m_burst->p_hi(), 3);
    // The speedworm's own set-up keeps its scale and alpha.
    EXPECT_FLOAT_EQ(v.m_scale->p_lo(), 0.4f);
    EXPECT_FLOAT_EQ(v.m_alpha->p_hi(), 0.3f);
}

TEST_F(Presets, FactoryPresetZeroSetsItsRangesAndOtherNumbersNothing) {
    auto e = Made<c_EmitterZaps>(manager);
    const std::vector<float> before = Ranges(*e);
    for (int32_t preset : {1, -1, 7}) {
        bb_particlefactories_ApplyFactoryPreset(*e, preset, 3);
        EXPECT_EQ(Ranges(*e), before) << "preset " << preset;
    }
    // Starts from the zaps ranges, so the ten ranges not set below must keep their zaps values,
    // the burst included.
    bb_particlefactories_ApplyFactoryPreset(*e, 0, 2);
    std::vector<float> want = before;
    auto set = [&](int index, float lo, float hi) {
        want[2 * index] = lo;
        want[2 * index + 1] = hi;
    };
    set(0, 800, 1800);    // life
    set(3, -0.5f, 0.5f);  // velocity x
    set(4, -0.5f, 0.5f);  // velocity y
    set(7, 0, 359);       // rotation
    set(8, -2, 2);        // spin
    EXPECT_EQ(Ranges(*e), want);
}

TEST_F(Presets, TextRisesAtItsFixedSpeed) {
    SetClock(10000, 16.0f, 0.5f);
    auto e = Made<c_EmitterText>(manager);
    auto p = e->p_Spawn2(c_Vector2(0, 100));
    EXPECT_FLOAT_EQ(p->m_values->m_acc->p_x(), 0);
    manager->p_Update();
    // One update moves the text by its speed times the 0.5 given to SetClock, from 100 to 99.6,
    // while its time drops by the 16, from 3000 to 2984.
    EXPECT_FLOAT_EQ(p->m_values->m_pos->p_y(), 100 - 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(p->m_values->m_pos->p_x(), 0);
    EXPECT_EQ(p->p_time(), 3000 - 16);
}

TEST_F(Presets, KindMadeWithItsFactoryIsSetUpForStrengthOne) {
    // The emitter is asked for its layer through lock(), a weak reference, so this local keeps the
    // layer alive for the check.
    auto layer = FxLayer();
    auto dust = c_EmitterDust::m_new(Square(), layer, 400, 50);
    EXPECT_EQ(dust->m_life, 400);
    EXPECT_EQ(dust->m_interval, 50);
    EXPECT_EQ(dust->m_countdown, 50);
    EXPECT_EQ(dust->m_layer.lock(), layer);
    ASSERT_TRUE(dust->m_spriteJson);
    EXPECT_EQ(dust->m_spriteJson->p_GetInt("type", -1), c_ZelSprite::m_POLY);
    // Repeats the set-up by hand, constructor, then init, then strength 1, and must arrive at the
    // same ranges.
    auto twin = c_EmitterDust::m_new2();
    twin->p_Init14(Square(), layer, 400, 50);
    twin->p_SetupVariation(1);
    EXPECT_EQ(Ranges(*dust), Ranges(*twin));
    // The constructor alone leaves the defaults.
    auto bare = c_EmitterZaps::m_new2();
    EXPECT_FALSE(bare->m_variations);
    EXPECT_EQ(bare->m_interval, 100);
    EXPECT_EQ(bare->m_life, 1);
    EXPECT_TRUE(bare->m_active);
}
