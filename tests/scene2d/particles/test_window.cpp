// Particles on a real GL context (Mesa's software renderer under Xvfb in the
// test run): a burst of bubbles read back from the window rises and fades
// away, sparks light the screen, and image sprites are kept across reuse.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "engine/image2.h"
#include "particle_util.h"
#include "scene2d/asset.h"
#include "scene2d/sprite.h"
#include "scene2d/svg.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/gl_window.h"

using namespace vt_test;

namespace {

constexpr int32_t kW = 320, kH = 240;

bool WindowReady() { return vt_test::SharedGLWindow(kW, kH, "particle tests"); }

// What a frame shows: how many pixels are lit, where their weight sits and
// how bright they are together.
struct Seen {
    int lit = 0;
    double brightness = 0;
    double centreX = 0, centreY = 0;
};

Seen Look(c_Canvas& canvas) {
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    canvas.p_ReadPixels(0, 0, kW, kH, px);
    Seen s;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Rows come from the bottom.
            const uint8_t* p = &px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
            const int v = p[0] + p[1] + p[2];
            if (v < 30) continue;
            ++s.lit;
            s.brightness += v;
            s.centreX += double(x) * v;
            s.centreY += double(y) * v;
        }
    if (s.brightness > 0) {
        s.centreX /= s.brightness;
        s.centreY /= s.brightness;
    }
    return s;
}

class WindowParticles : public testing::Test {
protected:
    void SetUp() override {
        if (!WindowReady()) GTEST_SKIP() << "no display";
        ASSERT_EQ(bb_app__framebufWidth, kW) << "the display gives the window another size";
        SetClock(1000, 16.0f, 0.5f);
        bb_random_Seed = 2024;
        canvas = c_ZelCanvas::m_new();
        canvas->p_SetSize(kW, kH);
        manager = c_ZelParticleManager::m_new();
    }

    // One frame as a game mode draws it: black, then the particles.
    Seen Frame() {
        canvas->p_StartDraw();
        canvas->p_Clear2(0, 0, 0);
        manager->p_Render2();
        canvas->p_EndDraw();
        return Look(*canvas);
    }

    void Update() {
        Tick();
        manager->p_Update();
    }

    SeedGuard seed;
    Ref<c_ZelCanvas> canvas;
    Ref<c_ZelParticleManager> manager;
};

}  // namespace

TEST_F(WindowParticles, BubbleFadesInRisesAndFadesOut) {
    auto svg = c_Asset::m_svg("gfx/effects/bubble.svg", 0.5f, 0.5f);
    auto sprites = bb_sprites_MakeSpriteStackFromSVG(svg, "", 1.0f);
    ASSERT_FALSE(sprites.empty());
    auto hud = canvas->p_GetLayer("hud");  // screen pixels
    auto emitter = c_EmitterBubbles::m_new(sprites[0], hud, -1, 100);
    emitter->p_SetManager(manager);
    emitter->m_active = false;
    auto bubble = emitter->p_Spawn2(c_Vector2(160, 200));
    const c_ZelParticleValues& v = *bubble->m_values;

    struct Shot {
        Seen seen;
        float y, velY;
        int32_t age, life;
    };
    std::vector<Shot> shots;
    shots.push_back({Frame(), v.m_pos->p_y(), v.m_vel->p_y(), 0, v.m_life});
    EXPECT_EQ(shots[0].seen.lit, 0) << "a bubble shows before its fade-in";
    for (int u = 1; !bubble->m_inPool && u < 1000; ++u) {
        Update();
        if (bubble->m_inPool) break;
        shots.push_back(
            {Frame(), v.m_pos->p_y(), v.m_vel->p_y(), c_TimeKeeper::m_main->m_time - bubble->m_spawnTime, v.m_life});
    }
    ASSERT_GT(shots.size(), 150u) << "a bubble lives at least 3 seconds";

    float turned = 1e9f;  // where the bubble started to rise
    for (size_t i = 1; i < shots.size(); ++i) {
        const Shot& a = shots[i - 1];
        const Shot& b = shots[i];
        if (b.seen.lit > 0) {
            // The pixels sit where the particle is.
            EXPECT_NEAR(b.seen.centreX, 160, 80);
            EXPECT_NEAR(b.seen.centreY, b.y, 1.5) << "frame " << i;
        }
        if (b.age <= 250) {
            EXPECT_GE(b.seen.brightness, a.seen.brightness) << "fading in, frame " << i;
        }
        if (b.age > 250 && b.life >= 250) {
            EXPECT_NEAR(b.seen.brightness, a.seen.brightness, a.seen.brightness * 0.1) << "frame " << i;
        }
        if (b.life < 234) {
            EXPECT_LE(b.seen.brightness, a.seen.brightness) << "fading out, frame " << i;
        }
        // Accelerating upwards: once rising it keeps rising.
        if (b.velY < 0 && turned > 1e8f) turned = b.y;
        if (turned < 1e8f) {
            EXPECT_LT(b.velY, 0.0f);
        }
        if (i >= 10 && shots[i - 10].velY < -0.2f) {
            EXPECT_LT(b.seen.centreY, shots[i - 10].seen.centreY) << "rising, frame " << i;
        }
    }
    // Over the whole fade-in the light grows, over the fade-out it dies.
    const Shot* in = nullptr;
    for (const Shot& s : shots) {
        if (s.age >= 250) {
            in = &s;
            break;
        }
    }
    ASSERT_TRUE(in);
    EXPECT_GT(in->seen.brightness, 0);
    EXPECT_GT(shots[shots.size() - 15].seen.brightness, 2 * shots.back().seen.brightness);
    ASSERT_LT(turned, 1e8f);
    EXPECT_LT(shots.back().y, turned - 20) << "the bubble rose";
    // Pale and see-through at its brightest: no pixel near white.
    double most = 0;
    for (const Shot& s : shots) most = std::max(most, s.seen.brightness / std::max(1, s.seen.lit));
    EXPECT_GT(most, 3 * 25.0);
    EXPECT_LT(most, 3 * 160.0);
    // Gone from the screen the update its life ended.
    EXPECT_TRUE(manager->m_particles.empty());
    EXPECT_EQ(Frame().lit, 0);
}

TEST_F(WindowParticles, EveryBubbleOfABurstIsDrawnUntilItsLifeEnds) {
    auto svg = c_Asset::m_svg("gfx/effects/bubble.svg", 0.5f, 0.5f);
    auto sprites = bb_sprites_MakeSpriteStackFromSVG(svg, "", 1.0f);
    ASSERT_FALSE(sprites.empty());
    auto emitter = c_EmitterBubbles::m_new(sprites[0], canvas->p_GetLayer("hud"), -1, 100);
    emitter->p_SetManager(manager);
    emitter->m_active = false;
    const auto burst = emitter->p_SpawnBurst2(c_Vector2(160, 200));
    ASSERT_GE(burst.size(), 6u);
    ASSERT_LE(burst.size(), 11u);
    int updates = 0;
    while (!manager->m_particles.empty() && updates < 1000) {
        Update();
        ++updates;
        if (updates % 25 != 0) continue;
        const Seen s = Frame();
        // Each live bubble past its fade-in lights pixels around its place.
        int shown = 0;
        for (const auto& p : manager->m_particles) {
            if (c_TimeKeeper::m_main->m_time - p->m_spawnTime > 250 && p->p_time() > 250) ++shown;
        }
        if (shown > 0) {
            EXPECT_GT(s.lit, 20) << "update " << updates;
        }
        EXPECT_LT(s.centreY, 200 + 20) << "update " << updates;
    }
    EXPECT_GE(updates, 3000 / 16);
    EXPECT_LE(updates, 9000 / 16 + 1);
    EXPECT_TRUE(manager->m_particles.empty());
    EXPECT_EQ(Frame().lit, 0);
}

TEST_F(WindowParticles, SparksLightTheScreenAroundTheirPoint) {
    auto spark = c_GraphicSprite::m_new("gfx/effects/spark.png", nullptr);
    ASSERT_TRUE(spark->m_image);
    auto emitter = c_EmitterZaps::m_new(spark, canvas->p_GetLayer("hud"), -1, 200);
    emitter->p_SetManager(manager);
    emitter->m_active = false;
    emitter->p_SpawnBurst2(c_Vector2(100, 120));
    for (const auto& p : manager->m_particles) p->m_values->m_fadeIn = 0;
    Update();
    Seen s = Frame();
    EXPECT_GT(s.lit, 50);
    EXPECT_NEAR(s.centreX, 100, 25);
    EXPECT_NEAR(s.centreY, 120, 25);
    for (int u = 0; u < 40; ++u) Update();  // zaps live at most 250 ms
    EXPECT_TRUE(manager->m_particles.empty());
    EXPECT_EQ(Frame().lit, 0);
}

TEST_F(WindowParticles, ImageSpriteIsKeptForTheSameImageAndRebuiltOtherwise) {
    auto emitter = Made<c_EmitterText>(manager, canvas->p_GetLayer("hud"));
    emitter->m_spriteJson = ParseObject(R"({"type":3,"gfx":"gfx/effects/spark.png"})");
    auto p = emitter->p_Spawn();
    Ref<c_ZelSprite> sprite = p->m_sprite;
    auto* graphic = dynamic_cast<c_GraphicSprite*>(sprite.get());
    ASSERT_TRUE(graphic);
    EXPECT_TRUE(graphic->m_image);
    manager->p_RemoveParticle(p);
    auto again = emitter->p_Spawn();
    ASSERT_EQ(again, p);  // the most recently freed
    EXPECT_EQ(again->m_sprite, sprite);
    manager->p_RemoveParticle(again);

    // Another image: a new sprite.
    emitter->m_spriteJson = ParseObject(R"({"type":3,"gfx":"gfx/effects/speedworm.png"})");
    auto other = emitter->p_Spawn();
    ASSERT_EQ(other, p);
    EXPECT_NE(other->m_sprite, sprite);
    auto* worm = dynamic_cast<c_GraphicSprite*>(other->m_sprite.get());
    ASSERT_TRUE(worm);
    ASSERT_TRUE(worm->m_image);
    // A streak: long along x.
    EXPECT_GT(worm->m_image->p_Width(), 4 * worm->m_image->p_Height());
}
