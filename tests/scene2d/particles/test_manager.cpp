// The particle manager, pool, values and base emitter without a display:
// bursts on the frame clock, pooled reuse, the speed factor, fades, removal,
// the default manager and the bound on live particles.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "particle_util.h"
#include "scene2d/sprite.h"

using namespace vt_test;

namespace {

// Every test starts with the clock at 10000 and the seed at 4242, so the rolls of a burst repeat
// from run to run. Managers, emitters and layers are made inside each test, but the particle pool
// and the default manager are static and outlive them. Tests therefore compare pool sizes before
// and after a step rather than expecting a fixed count.
class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(10000);
        bb_random_Seed = 4242;
    }
    // Built with the fixture, before SetUp assigns the seed, so the value it puts back is the one
    // from before the test.
    SeedGuard seed;
};

// Counts the free particles in the pool shared by the whole process. Earlier tests leave particles
// there, so only differences between two calls mean anything.
int32_t PoolSize() { return static_cast<int32_t>(c_ZelParticle::m_ParticlePool->m_freeList.size()); }

// Runs manager updates, moving the clock on each time, until nothing lives.
int RunUntilEmpty(c_ZelParticleManager& manager, int limit = 10000) {
    int updates = 0;
    // The limit ends the loop if some particle never dies, or if an active emitter keeps adding
    // new ones; the caller's check for an empty list then fails instead of the test hanging.
    while (!manager.m_particles.empty() && updates < limit) {
        Tick();
        manager.p_Update();
        ++updates;
    }
    return updates;
}

}  // namespace

TEST_F(Particles, DeadParticlesGoBackToThePoolAndTheNextBurstReusesThem) {
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterBubbles>(manager);
    // Only the explicit p_SpawnBurst calls may add particles. An active emitter with life -1 would
    // go on bursting every 100 ms and RunUntilEmpty would not reach an empty list.
    emitter->m_active = false;

    // Raw pointers serve as identities here. They can still be read after the particles die
    // because the pool holds on to the freed objects.
    std::set<c_ZelParticle*> first;
    for (int i = 0; i < 5; ++i)
        for (const auto& p : emitter->p_SpawnBurst()) first.insert(p.get());
    // Equal sizes show two things at once: no burst handed out a particle that was already live,
    // and the manager lists each one.
    ASSERT_EQ(first.size(), manager->m_particles.size());
    ASSERT_GE(first.size(), 30u);

    RunUntilEmpty(*manager);
    EXPECT_EQ(manager->m_particles.size(), 0u);
    for (c_ZelParticle* p : first) EXPECT_TRUE(p->m_inPool);
    const int32_t pooled = PoolSize();
    ASSERT_GE(pooled, static_cast<int32_t>(first.size()));

    // The next burst takes every particle from the pool; none is made.
    auto again = emitter->p_SpawnBurst();
    ASSERT_FALSE(again.empty());
    // The free list shrinks by exactly the size of the burst, so no particle came from anywhere
    // else.
    EXPECT_EQ(PoolSize(), pooled - static_cast<int32_t>(again.size()));
    for (const auto& p : again) {
        EXPECT_TRUE(first.count(p.get())) << "a burst made a new particle while the pool had free ones";
        EXPECT_FALSE(p->m_inPool);
        EXPECT_FALSE(p->m_dead);
        // The clock has not moved since RunUntilEmpty returned, so a recycled particle must carry
        // the present time and not the spawn time of its former life.
        EXPECT_EQ(p->m_spawnTime, c_TimeKeeper::m_main->m_time);
    }
}

TEST_F(Particles, RemovingTwiceDoesNotPutAParticleInThePoolTwice) {
    auto manager = c_ZelParticleManager::m_new();
    auto p = Made<c_EmitterText>(manager)->p_Spawn();
    const int32_t before = PoolSize();
    manager->p_RemoveParticle(p);
    // The second call must change nothing. A particle listed twice in the pool would later be
    // handed to two owners at once.
    manager->p_RemoveParticle(p);
    EXPECT_EQ(PoolSize(), before + 1);
    EXPECT_TRUE(manager->m_particles.empty());
}

TEST_F(Particles, PoolHandsOutTheMostRecentlyFreedAndGrowsWhenEmpty) {
    // A pool of its own, filled with two particles, makes the moment it runs empty known; the
    // shared pool's size depends on the tests before.
    auto pool = c_Pool::m_new(2);
    auto a = pool->p_Allocate();
    auto b = pool->p_Allocate();
    ASSERT_NE(a, b);
    auto c = pool->p_Allocate();  // empty: a new one
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    // Freed in the order a, b and handed out again as b, a: the free list works as a stack.
    pool->p_Free2(a);
    pool->p_Free2(b);
    EXPECT_EQ(pool->p_Allocate(), b);
    EXPECT_EQ(pool->p_Allocate(), a);
    // Particles implement no pool hooks; the first check remembers that.
    EXPECT_EQ(c_Pool::m_HasOnPoolAllocate, 2);
    EXPECT_EQ(c_Pool::m_HasOnPoolFree, 2);
}

TEST_F(Particles, SpeedFactorScalesEveryStepOfTheValues) {
    struct Case {
        float speed;
    } cases[] = {{0.0f}, {0.5f}, {1.0f}, {3.0f}};
    // The delta of 20 ms and the step of 0.5 are different on purpose: life is counted in delta,
    // everything else moves by the step, and a mix-up of the two would show.
    SetClock(10000, 20.0f, 0.5f);
    for (const Case& c : cases) {
        auto v = c_ZelParticleValues::m_new();
        v->m_life = 1000;
        v->m_pos->p_Set11(10, 20);
        v->m_vel->p_Set11(2, -4);
        v->m_acc->p_Set11(1, 1);
        v->m_rotation = 5;
        v->m_spin = 2;
        v->m_spinAcc = 1;
        v->m_scale = 1;
        v->m_scaleSpeed = 0.1f;
        v->m_alpha = 0.5f;
        v->m_alphaSpeed = -0.2f;
        v->p_Update6(c.speed);
        // At speed 3 the step is 1.5, so life goes from 1000 to 940, x from 10 to 13 and the x
        // velocity from 2 to 3.5. At speed 0 nothing changes.
        const float step = c.speed * 0.5f;
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(v->m_life, static_cast<int32_t>(1000 - 20 * c.speed));
        EXPECT_FLOAT_EQ(v->m_step, step);
        // The position moves with the velocity from before the acceleration.
        EXPECT_FLOAT_EQ(v->m_pos->p_x(), 10 + 2 * step);
        EXPECT_FLOAT_EQ(v->m_pos->p_y(), 20 - 4 * step);
        EXPECT_FLOAT_EQ(v->m_vel->p_x(), 2 + step);
        EXPECT_FLOAT_EQ(v->m_vel->p_y(), -4 + step);
        // Rotation, like position, uses the rate from before its acceleration: at speed 3 it gains
        // 2 * 1.5 = 3, while the spin itself rises to 3.5 only afterwards.
        EXPECT_FLOAT_EQ(v->m_rotation, 5 + 2 * step);
        EXPECT_FLOAT_EQ(v->m_spin, 2 + step);
        EXPECT_FLOAT_EQ(v->m_scale, 1 + 0.1f * step);
        EXPECT_FLOAT_EQ(v->m_alpha, 0.5f - 0.2f * step);
    }
}

TEST_F(Particles, ManagerSpeedScalesEmittersAndParticles) {
    // Same seed, same updates: at half speed a burst comes after twice the
    // frame time and particles move half as far.
    struct Run {
        // Number of the update in which the first particle appeared, counted from 1; it stays 0 if
        // none came within the 40 updates.
        int firstBurst = 0;
        float x = 0;
    };
    // Clock and seed are set again in each run, so both runs roll the same values and differ in
    // the manager's speed alone.
    auto run = [](float speed) {
        SetClock(10000, 10.0f, 1.0f);
        bb_random_Seed = 99;
        auto manager = c_ZelParticleManager::m_new();
        manager->m_speed = speed;
        auto emitter = Made<c_EmitterText>(manager);
        // Added after the roll, so no acceleration comes of it.
        emitter->m_velocity->p_Set11(1, 0);
        Run r;
        for (int u = 1; u <= 40 && manager->m_particles.empty(); ++u) {
            Tick();
            manager->p_Update();
            if (!manager->m_particles.empty()) r.firstBurst = u;
        }
        // The clock stands still here because movement depends on the delta and step, not on the
        // time. Without acceleration the distance grows in proportion to the step, so the
        // half-speed run covers exactly half; an acceleration would break that ratio.
        for (int u = 0; u < 4; ++u) manager->p_Update();
        if (!manager->m_particles.empty()) r.x = manager->m_particles[0]->m_values->m_pos->p_x();
        return r;
    };
    Run full = run(1.0f), half = run(0.5f);
    // At half speed the same countdown of 100 falls by 5 per update and so needs 20 updates.
    EXPECT_EQ(full.firstBurst, 10);  // countdown 100 in steps of 10
    EXPECT_EQ(half.firstBurst, 20);
    ASSERT_GT(full.x, 0.0f);
    EXPECT_NEAR(half.x, full.x / 2, 1e-4f);
}

TEST_F(Particles, VelocityLimitAndAlphaLimitsBoundTheUpdate) {
    SetClock(10000, 16.0f, 1.0f);
    auto v = c_ZelParticleValues::m_new();
    v->m_vel->p_Set11(5, -5);
    // A limit of 0 on an axis means no limit: x is cut from 5 to 2, while y keeps its -5.
    v->m_velLimit->p_Set11(2, 0);  // y unbounded
    v->m_alpha = 0.9f;
    v->m_alphaSpeed = 1.0f;
    // The first update would take alpha to 0.9 + 1.0 = 1.9 and stops at 0.95; the second would
    // take it to 0.95 - 5 = -4.05 and stops at 0.2.
    v->m_alphaLimits->p_Set11(0.2f, 0.95f);
    v->p_Update6(1.0f);
    EXPECT_FLOAT_EQ(v->m_vel->p_x(), 2);
    EXPECT_FLOAT_EQ(v->m_vel->p_y(), -5);
    EXPECT_FLOAT_EQ(v->m_alpha, 0.95f);
    v->m_alphaSpeed = -5.0f;
    v->p_Update6(1.0f);
    EXPECT_FLOAT_EQ(v->m_alpha, 0.2f);
}

TEST_F(Particles, RerollDrawsFourteenValuesInItsOrder) {
    auto var = c_ZelParticleValueVariations::m_new();
    // Every range distinct, so a draw taken out of turn lands out of range.
    var->m_life->p_Set11(100, 200);
    // Index 0 is the x axis and 1 the y axis. The draws go life, then position, velocity and
    // acceleration of x, then the same three of y, then the single values from rotation to alpha
    // speed.
    var->m_pos[0]->p_Set11(1000, 1001);
    var->m_vel[0]->p_Set11(2000, 2001);
    var->m_acc[0]->p_Set11(3000, 3001);
    var->m_pos[1]->p_Set11(4000, 4001);
    var->m_vel[1]->p_Set11(5000, 5001);
    var->m_acc[1]->p_Set11(6000, 6001);
    var->m_rotation->p_Set11(7000, 7001);
    var->m_spin->p_Set11(8000, 8001);
    var->m_spinAcc->p_Set11(9000, 9001);
    var->m_scale->p_Set11(10000, 10001);
    var->m_scaleSpeed->p_Set11(11000, 11001);
    var->m_alpha->p_Set11(12000, 12001);
    var->m_alphaSpeed->p_Set11(13000, 13001);

    bb_random_Seed = 777;
    // The fourteen raw draws are taken first from the same seed, as a reference. Most ranges are
    // one wide, so a rolled value is the lower bound plus its draw.
    std::vector<float> r;
    for (int i = 0; i < 14; ++i) r.push_back(bb_random_Rnd());
    const int32_t after = bb_random_Seed;

    bb_random_Seed = 777;
    auto v = c_ZelParticleValues::m_new();
    v->m_pos->p_Set11(5, 6);
    var->p_Reroll(*v);
    // The seed ends where fourteen draws leave it, so the reroll takes no draw more or less. An
    // extra one would shift every later roll of the shared generator.
    EXPECT_EQ(bb_random_Seed, after);
    // Life is the one whole number: its range is 100 wide, so a draw of 0.257 would give 125.7 and
    // be cut to 125.
    EXPECT_EQ(v->m_life, static_cast<int32_t>(100 + r[0] * 100));
    EXPECT_FLOAT_EQ(v->m_pos->p_x(), 5 + 1000 + r[1]);  // moved, not set
    EXPECT_FLOAT_EQ(v->m_vel->p_x(), 2000 + r[2]);
    EXPECT_FLOAT_EQ(v->m_acc->p_x(), 3000 + r[3]);
    EXPECT_FLOAT_EQ(v->m_pos->p_y(), 6 + 4000 + r[4]);
    EXPECT_FLOAT_EQ(v->m_vel->p_y(), 5000 + r[5]);
    EXPECT_FLOAT_EQ(v->m_acc->p_y(), 6000 + r[6]);
    EXPECT_FLOAT_EQ(v->m_rotation, 7000 + r[7]);
    EXPECT_FLOAT_EQ(v->m_spin, 8000 + r[8]);
    EXPECT_FLOAT_EQ(v->m_spinAcc, 9000 + r[9]);
    EXPECT_FLOAT_EQ(v->m_scale, 10000 + r[10]);
    EXPECT_FLOAT_EQ(v->m_scaleSpeed, 11000 + r[11]);
    EXPECT_FLOAT_EQ(v->m_alpha, 12000 + r[12]);
    EXPECT_FLOAT_EQ(v->m_alphaSpeed, 13000 + r[13]);
}

TEST_F(Particles, EmitterBurstsEveryIntervalAtMostOncePerUpdate) {
    struct Case {
        float delta;
        int updates;
        int bursts;
    } cases[] = {
        {16.0f, 6, 0},    // 100 - 96 = 4 left
        {16.0f, 7, 1},    // the 7th update reaches -12: burst, 88 left
        {16.0f, 13, 2},   // 88 - 96 = -8 at the 13th
        {1000.0f, 5, 5},  // long updates: still one burst each
    };
    for (const Case& c : cases) {
        SetClock(10000, c.delta);
        // A new manager and emitter per case start the countdown at 100 again.
        auto manager = c_ZelParticleManager::m_new();
        auto emitter = Made<c_EmitterText>(manager);  // burst (1, 1), life 3 s
        int bursts = 0;
        for (int u = 0; u < c.updates; ++u) {
            const size_t before = manager->m_particles.size();
            // The emitter is updated directly, not through the manager, so no particle ages or is
            // removed. The list can only grow, and with a burst of one particle its growth is the
            // number of bursts.
            emitter->p_Update6(1.0f);
            bursts += static_cast<int>(manager->m_particles.size() - before);
        }
        EXPECT_EQ(bursts, c.bursts) << "delta " << c.delta << ", " << c.updates << " updates";
    }
}

TEST_F(Particles, InactiveEmitterNeverBurstsByItselfAndItsLifeStands) {
    SetClock(10000, 50.0f);
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager);
    // Twenty updates of 50 ms are 1000 ms, ten times this life, so an inactive emitter that still
    // counted its life down would be dead by the end.
    emitter->m_life = 100;
    emitter->m_active = false;
    for (int u = 0; u < 20; ++u) manager->p_Update();
    EXPECT_TRUE(manager->m_particles.empty());
    EXPECT_FALSE(emitter->m_dead);
    EXPECT_EQ(emitter->m_life, 100);
    // Its owner can still spawn.
    EXPECT_EQ(emitter->p_SpawnBurst().size(), 1u);
}

TEST_F(Particles, EmitterLifeRunsOutAndKilledEmittersAreDropped) {
    SetClock(10000, 16.0f);
    auto manager = c_ZelParticleManager::m_new();
    auto mortal = Made<c_EmitterText>(manager);
    // Three updates of 16 ms leave 50 - 48 = 2, so it is still alive; the fourth takes it to -14.
    mortal->m_life = 50;
    auto forever = Made<c_EmitterText>(manager);  // life -1
    for (int u = 0; u < 3; ++u) manager->p_Update();
    EXPECT_FALSE(mortal->m_dead);
    manager->p_Update();  // 50 - 64 < 0: dead and dropped in this update
    EXPECT_TRUE(mortal->m_dead);
    ASSERT_EQ(manager->m_emitters.size(), 1u);
    EXPECT_EQ(manager->m_emitters[0], forever);
    // A life of -1 means no end and must not be counted down itself.
    EXPECT_EQ(forever->m_life, -1);

    // Killing only marks the emitter. The list keeps it until the manager's next update, so code
    // that reads the list in between still finds it.
    forever->p_Kill();
    EXPECT_EQ(manager->m_emitters.size(), 1u);
    manager->p_Update();
    EXPECT_TRUE(manager->m_emitters.empty());
}

TEST_F(Particles, AddingAnEmitterTwiceListsItOnce) {
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager);
    // Made has already registered the emitter, so this call and the next are both repeats. A
    // second entry would have the manager update it twice per frame and run its countdown at
    // double speed.
    emitter->p_SetManager(manager);
    manager->p_AddEmitter(emitter);
    EXPECT_EQ(manager->m_emitters.size(), 1u);
}

TEST_F(Particles, ParticleWhoseLifeEndsIsRemovedInThatUpdateAndNotDrawn) {
    SetClock(10000, 16.0f);
    auto layer = FxLayer();
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager, layer);
    auto p = emitter->p_Spawn();
    // With a delta of 16, a life of 16 reaches exactly 0 and ends, while 17 leaves 1 and goes on.
    // This fixes the boundary: a life of 0 is dead.
    p->m_values->m_life = 16;
    auto q = emitter->p_Spawn();
    q->m_values->m_life = 17;
    // The clock has not moved since the spawn, so a fade-in would put q's alpha at 0 when it is
    // drawn below.
    q->m_values->m_fadeIn = 0;
    manager->p_Update();
    // One update takes only 16 off the emitter's interval of 100, so no burst of its own adds to
    // the count.
    ASSERT_EQ(manager->m_particles.size(), 1u);
    EXPECT_EQ(manager->m_particles[0], q);
    EXPECT_TRUE(p->m_inPool);
    manager->p_Render2();
    EXPECT_EQ(layer->p_VertexCount(), 6);  // q's square only
    // A particle marked dead by its owner goes at the next update.
    q->m_dead = true;
    manager->p_Update();
    EXPECT_TRUE(manager->m_particles.empty());
}

TEST_F(Particles, FadeInAndFadeOutShapeTheDrawnAlpha) {
    struct Case {
        int32_t age;
        int32_t life;
        float want;
    } cases[] = {
        {0, 500, 0.0f},                      // just spawned
        {125, 375, 0.5f},                    // half way in
        {250, 250, 1.0f},                    // fade-in over; life not below the fade-out
        {300, 200, 0.8f},                    // fading out: remaining 200 of 250
        {450, 50, 0.2f},  {125, 100, 0.5f},  // fading in wins over fading out
        {-50, 500, 0.0f},                    // clock behind the spawn: limited to 0
    };
    auto layer = FxLayer();
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager, layer);
    for (const Case& c : cases) {
        // The spawn time is taken from this clock, and the clock is then moved on by the age. Life
        // is set by hand, since drawing does not count it down.
        SetClock(20000);
        auto p = emitter->p_Spawn();
        p->m_values->m_life = c.life;
        p->m_values->m_fadeIn = 250;
        p->m_values->m_fadeOut = 250;
        // An alpha of 0.5 shows that the fade multiplies the value instead of replacing it: with
        // 200 of 250 ms left the factor is 0.8 and the drawn alpha 0.4.
        p->m_values->m_alpha = 0.5f;
        SetClock(20000 + c.age);
        p->p_Render2();
        EXPECT_NEAR(p->m_sprite->m_color->m_alpha, c.want * 0.5f, 1e-6f) << "age " << c.age << ", life " << c.life;
    }
    // Without fades the values' alpha is drawn as it is.
    auto p = emitter->p_Spawn();
    p->m_values->m_fadeIn = 0;
    p->m_values->m_fadeOut = 0;
    // A life of 1 would dim the particle almost to nothing under any fade-out, so an unchanged 0.7
    // shows that a length of 0 switches the fade off.
    p->m_values->m_life = 1;
    p->m_values->m_alpha = 0.7f;
    p->p_Render2();
    EXPECT_FLOAT_EQ(p->m_sprite->m_color->m_alpha, 0.7f);
}

TEST_F(Particles, SpriteIsDrawnAtTheValuesTransformInTheEmittersLayer) {
    auto layer = FxLayer();
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager, layer);
    emitter->p_Ranges().m_vel[1]->p_Set11(0, 0);
    auto p = emitter->p_Spawn2(c_Vector2(100, 50));
    p->m_values->m_rotation = 90;
    p->m_values->m_scale = 3;
    // The particle is drawn at age 0, where a fade-in would make its alpha 0.
    p->m_values->m_fadeIn = 0;
    manager->p_Render2();
    ASSERT_EQ(layer->p_VertexCount(), 6);
    // (1, -1) of the square, scaled by 3 and turned a quarter.
    bool found = false;
    for (int i = 0; i < 6; ++i) {
        auto v = layer->p_VertexAt(i);
        // Each corner lies 1 from the centre on both axes, so after scaling by 3 it lies 3 away,
        // and a quarter turn only swaps the corners. The tolerance takes up rounding in the
        // rotation.
        EXPECT_NEAR(std::abs(v.x - 100), 3, 1e-3f);
        EXPECT_NEAR(std::abs(v.y - 50), 3, 1e-3f);
        found = found || (std::abs(v.x - 97) < 1e-3f && std::abs(v.y - 47) < 1e-3f);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(p->m_sprite->p_x(), 100);
    EXPECT_EQ(p->m_sprite->p_angle(), 90);
    EXPECT_EQ(p->m_sprite->p_scale(), 3);
}

TEST_F(Particles, EmitterWithoutLayerUpdatesParticlesButDrawsNone) {
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager);
    auto p = emitter->p_Spawn();
    const float y = p->m_values->m_pos->p_y();
    manager->p_Update();
    // Text rises, and y grows downward, so a smaller y shows that the particle moved although it
    // has no layer.
    EXPECT_LT(p->m_values->m_pos->p_y(), y);
    manager->p_Render2();  // nothing to draw into, nothing fails
    EXPECT_EQ(manager->m_particles.size(), 1u);
}

TEST_F(Particles, SpawnWithoutAnyManagerIsLoggedWithTheIntegerPosition) {
    auto emitter = Made<c_EmitterText>(nullptr, FxLayer());
    // No default manager is in the way here: it is held weakly, and those of earlier tests ended
    // with them.
    const int32_t pooled = PoolSize();
    testing::internal::CaptureStdout();
    auto p = emitter->p_Spawn2(c_Vector2(12.7f, -3.2f));
    const std::string out = testing::internal::GetCapturedStdout();
    // The position is cut toward zero, not rounded down: 12.7 is logged as 12 and -3.2 as -3.
    EXPECT_NE(out.find("ERROR: tried to emit particle at 12, -3 but manager is null!"), std::string::npos) << out;
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->m_inPool);
    // The particle was taken from the pool all the same. With no manager to list it, nothing but
    // the caller's reference leads to it.
    EXPECT_EQ(PoolSize(), pooled - 1);
}

TEST_F(Particles, FirstRegisteredManagerIsTheDefaultWhileItLives) {
    auto first = c_ZelParticleManager::m_new();
    auto second = c_ZelParticleManager::m_new();
    // The returned emitter is not needed: registering it is what makes its manager the default, if
    // there is none yet.
    Made<c_EmitterText>(first);
    auto other = Made<c_EmitterText>(second);
    EXPECT_EQ(c_ZelParticleEmitter::m_mainManager.lock(), first);
    EXPECT_EQ(other->m_manager.lock(), second);

    // An emitter never registered spawns into the default manager.
    auto loose = Made<c_EmitterText>(nullptr);
    auto p = loose->p_Spawn();
    ASSERT_EQ(first->m_particles.size(), 1u);
    EXPECT_EQ(first->m_particles[0], p);
    EXPECT_TRUE(second->m_particles.empty());
}

TEST_F(Particles, SpawnsAfterTheDefaultManagersModeEndedReachTheNextManager) {
    // Made before either manager exists, so it cannot have stored one. Its spawn below has to look
    // up the default at that moment.
    auto loose = Made<c_EmitterText>(nullptr);
    {
        // A game mode's manager, gone when the mode ends.
        auto ended = c_ZelParticleManager::m_new();
        Made<c_EmitterText>(ended)->m_active = false;
        ASSERT_EQ(c_ZelParticleEmitter::m_mainManager.lock(), ended);
    }
    // The emitter and the default hold the manager weakly, so leaving the block destroys it and
    // leaves the default expired, free to be filled by the next registration.
    EXPECT_TRUE(c_ZelParticleEmitter::m_mainManager.expired());
    auto next = c_ZelParticleManager::m_new();
    // Inactive, so that RunUntilEmpty below is not kept going by new bursts.
    Made<c_EmitterText>(next)->m_active = false;
    EXPECT_EQ(c_ZelParticleEmitter::m_mainManager.lock(), next);
    auto p = loose->p_Spawn();
    ASSERT_EQ(next->m_particles.size(), 1u);
    EXPECT_EQ(next->m_particles[0], p);
    // Updated and returned to the pool like any other.
    RunUntilEmpty(*next);
    EXPECT_TRUE(p->m_inPool);
}

TEST_F(Particles, EmitterDoesNotKeepItsManagerOrLayerAlive) {
    auto manager = c_ZelParticleManager::m_new();
    auto layer = FxLayer();
    auto emitter = Made<c_EmitterText>(manager, layer);
    // Weak references watch the two objects without keeping them alive, so after the resets only a
    // strong reference inside the emitter could stop them from expiring.
    WeakRef<c_ZelParticleManager> weakManager = manager;
    WeakRef<c_DrawLayer> weakLayer = layer;
    manager.reset();
    layer.reset();
    EXPECT_TRUE(weakManager.expired());
    EXPECT_TRUE(weakLayer.expired());
    // The orphaned emitter still spawns safely (logged, not tracked).
    testing::internal::CaptureStdout();
    auto p = emitter->p_Spawn();
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(p);
    // The particle's layer is gone as well, so drawing has to cope with a weak reference that no
    // longer leads anywhere.
    p->p_Render2();
}

TEST_F(Particles, LiveParticlesAreBoundedAndTheBoundIsLoggedOnce) {
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = c_EmitterText::m_new2();
    // A cheap template: one circle.
    emitter->p_Init14(c_CircleSprite::m_new(), nullptr, -1, 100);
    emitter->p_SetManager(manager);
    emitter->m_active = false;
    const int32_t max = c_ZelParticleManager::m_MaxParticles;
    // Going 2500 over the bound makes the manager drop particles many times, which is what could
    // repeat the log line.
    const int32_t spawned = max + 2500;
    testing::internal::CaptureStdout();
    // Each particle's x is its spawn number, so the positions tell later which ones were kept and
    // in what order.
    for (int32_t n = 0; n < spawned; ++n) emitter->p_Spawn2(c_Vector2(static_cast<float>(n), 0));
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(static_cast<int32_t>(manager->m_particles.size()), max);
    const std::string line = "live particles";
    const size_t at = out.find(line);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find(line, at + 1), std::string::npos) << "logged more than once";
    // The oldest made room: the newest stay, in spawn order, none pooled.
    EXPECT_EQ(manager->m_particles.front()->m_values->m_pos->p_x(), static_cast<float>(spawned - max));
    EXPECT_EQ(manager->m_particles.back()->m_values->m_pos->p_x(), static_cast<float>(spawned - 1));
    // A particle that was put in the pool but still listed could be handed out again while it is
    // live.
    for (const auto& p : manager->m_particles) ASSERT_FALSE(p->m_inPool);
    RunUntilEmpty(*manager);
    EXPECT_TRUE(manager->m_particles.empty());
}

TEST_F(Particles, TemplateGoesThroughTheSpriteReadersChecks) {
    auto layer = FxLayer();
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager, layer);
    struct Case {
        const char* json;
    } cases[] = {
        // A triangle naming vertices that do not exist.
        {R"({"type":0,"verts":[0,0,1,0,0,1],"indices":[0,1,7]})"},
        // An image outside the data folder.
        {R"({"type":3,"gfx":"../../../etc/passwd"})"},
        // An unknown kind.
        {R"({"type":99})"},
    };
    for (const Case& c : cases) {
        // Spawning reads the template from this field each time, so one emitter can serve all the
        // cases.
        emitter->m_spriteJson = ParseObject(c.json);
        ASSERT_TRUE(emitter->m_spriteJson) << c.json;
        testing::internal::CaptureStdout();
        auto p = emitter->p_Spawn();
        manager->p_Update();
        manager->p_Render2();
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(p);
        // Only a graphic sprite has an image to check. For another kind, or for no sprite at all,
        // the cast gives null and the check is skipped.
        if (auto* g = dynamic_cast<c_GraphicSprite*>(p->m_sprite.get())) {
            EXPECT_FALSE(g->m_image) << c.json;
        }
        EXPECT_EQ(layer->p_VertexCount(), 0) << c.json;
        // Removed so that the next case draws its own particle only.
        manager->p_RemoveParticle(p);
    }
    // No template at all: the particle lives but draws nothing.
    emitter->m_spriteJson = nullptr;
    auto p = emitter->p_Spawn();
    EXPECT_FALSE(p->m_sprite);
    manager->p_Render2();
    EXPECT_EQ(layer->p_VertexCount(), 0);
}

TEST_F(Particles, PolygonSpritesAreRebuiltAtEverySpawn) {
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager);
    auto first = emitter->p_Spawn();
    // This reference keeps the old sprite alive. If it were destroyed, the new one might be placed
    // at the same address and the comparison below would fail for no reason.
    Ref<c_ZelSprite> sprite = first->m_sprite;
    manager->p_RemoveParticle(first);
    auto again = emitter->p_Spawn();
    ASSERT_EQ(again, first);  // the most recently freed
    EXPECT_NE(again->m_sprite, sprite);
}

TEST_F(Particles, EmitterVelocityIsAddedAfterThePresetsAdjustment) {
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager);
    // A range from 1 to 1 makes the roll certain, so the expected values can be written out.
    emitter->p_Ranges().m_vel[0]->p_Set11(1, 1);
    emitter->m_velocity->p_Set11(10, 0);
    auto p = emitter->p_Spawn();
    // The text kind's acceleration sees the rolled velocity 1, not 11.
    EXPECT_FLOAT_EQ(p->m_values->m_vel->p_x(), 11);
    // The rolled velocity of 1 gives -10 / 3000, about -0.0033; had the emitter's 10 been added
    // first, the result would be eleven times as large.
    EXPECT_FLOAT_EQ(p->m_values->m_acc->p_x(), 1.0f / 3000.0f * -10.0f);
}

TEST_F(Particles, EmptyBurstStillTakesOneDrawOfTheGenerator) {
    // Others share the generator, so the sequence must not depend on the
    // burst's outcome.
    auto manager = c_ZelParticleManager::m_new();
    auto emitter = Made<c_EmitterText>(manager);
    emitter->m_burst->p_Set11(0.0f, 0.9f);  // truncated to (0, 0)
    // One draw from a known seed gives the state that the empty burst must leave behind: the draw
    // that decides its size and nothing more.
    bb_random_Seed = 123;
    bb_random_Rnd();
    const int32_t afterOne = bb_random_Seed;
    bb_random_Seed = 123;
    EXPECT_TRUE(emitter->p_SpawnBurst().empty());
    EXPECT_EQ(bb_random_Seed, afterOne);
    EXPECT_TRUE(manager->m_particles.empty());
}
