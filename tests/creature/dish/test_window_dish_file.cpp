// A creature loaded from a shipped creature file, put in a dish and played
// on the real renderer (Mesa's software GL under Xvfb in the test run): it is
// drawn, its jet moves it at modifier 1, it stands still at 0, it runs about
// twice the steps at 2, and the camera keeps it in view. Saves a screenshot
// into $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "creature/dishengine.h"
#include "dish_util.h"
#include "engine/graphics2.h"
#include "scene2d/bmpfile.h"
#include "scene2d/particle.h"
#include "scene2d/zelcanvas.h"
#include "tests/creature/creaturefile/creaturefile_helpers.h"
#include "tests/support/host_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/screenshot.h"

namespace {

constexpr int32_t kW = 480, kH = 360;

// Pixels that differ from the cleared background, and their centre on screen.
struct Drawn {
    int pixels = 0;
    float x = 0, y = 0;
};

Drawn Look(const std::vector<uint8_t>& px) {
    Drawn d;
    double sx = 0, sy = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint8_t* p = &px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
            if (p[0] > 24 || p[1] > 24 || p[2] > 24) {
                ++d.pixels;
                sx += x;
                sy += y;
            }
        }
    if (d.pixels) d.x = float(sx / d.pixels), d.y = float(sy / d.pixels);
    return d;
}

TEST(WindowDish, ACreatureFromItsFilePlaysInADishFollowedByTheCamera) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    vt_test::ForgetScripts();
    bb_graphics2_InitNacre2();
    vt_test::FrameClock frames(5000, 60);
    vt_test::DishStage stage(kW, kH);
    Ref<c_ZelCanvas>& canvas = stage.canvas;
    Ref<c_DishEngine>& dish = stage.dish;
    dish->p_SetRoom(bb_New<vt_test::FakeRoom>());

    Ref<c_Creature> jetter = vt_test::LoadOrFail(vt_test::ShippedCreature("jetter"), dish.get());
    ASSERT_TRUE(jetter);
    ASSERT_TRUE(jetter->m_core);
    dish->p_AddCreature(jetter);
    b2Body* core = jetter->m_core->m_body;
    ASSERT_NE(core, nullptr);
    Ref<c_Camera> cam = dish->m_camera;
    cam->m_mouseLean = false;
    cam->p_SetCameraFollow(core);
    cam->m_zoom = 0.5f;
    canvas->m_distOffset = -4.0f;
    dish->m_live = true;

    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    auto frame = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frames.Advance((i % 3 == 2) ? 16 : 17);
            stage.Frame();
        }
        canvas->p_ReadPixels(0, 0, kW, kH, px);
    };

    // Modifier 1: the jet, driven from its neuron, moves the creature.
    frame(10);
    const b2Vec2 start = core->GetPosition();
    const int64_t stepsBefore = dish->m_stepsRun;
    frame(180);
    const int64_t normalSteps = dish->m_stepsRun - stepsBefore;
    EXPECT_NEAR(double(normalSteps), 3 * 1000.0 / 16.0, 6.0);
    const b2Vec2 moved = core->GetPosition();
    EXPECT_GT((moved - start).Length(), 1.0f) << "the jet moves it";
    const Drawn live = Look(px);
    EXPECT_GT(live.pixels, 200) << "the creature is drawn";
    // The camera keeps it near the middle of the screen.
    EXPECT_NEAR(live.x, kW / 2.0f, 80.0f);
    EXPECT_NEAR(live.y, kH / 2.0f, 80.0f);

    vt_test::SaveShot(*canvas, "dish_creature_file.bmp");

    // Modifier 0: nothing steps and nothing moves, but it is still drawn.
    dish->p_SetTimeMod(0.0f);
    const int64_t pausedFrom = dish->m_stepsRun;
    const b2Vec2 held = core->GetPosition();
    frame(30);
    EXPECT_EQ(dish->m_stepsRun, pausedFrom);
    EXPECT_EQ(core->GetPosition().x, held.x);
    EXPECT_EQ(core->GetPosition().y, held.y);
    EXPECT_GT(Look(px).pixels, 200);

    // Modifier 2: about twice the steps of modifier 1 in the same time.
    dish->p_SetTimeMod(2.0f);
    frame(1);
    const int64_t fastFrom = dish->m_stepsRun;
    frame(180);
    EXPECT_NEAR(double(dish->m_stepsRun - fastFrom) / double(normalSteps), 2.0, 0.1);
    EXPECT_GT((core->GetPosition() - held).Length(), 1.0f);
    vt_test::ForgetScripts();
}

}  // namespace
