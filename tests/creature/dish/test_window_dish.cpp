// A creature swimming in a live dish on the real renderer (Mesa's software GL
// under Xvfb in the test run): drawn, moving at modifier 1, standing still at
// 0, running twice the steps at 2, and followed by the camera. Saves a
// screenshot into $VT_TEST_SHOTS when set.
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
#include "tests/support/host_window.h"
#include "tests/support/lit_box.h"
#include "tests/support/log_capture.h"
#include "tests/support/screenshot.h"

using vt_test::FrameClock;
using vt_test::MakeSwimmer;

namespace {

constexpr int32_t kW = 480, kH = 360;

struct Seen {
    int parts = 0;       // pixels in the parts' colour
    float x = 0, y = 0;  // their centre on screen (y downwards)
};

TEST(WindowDish, ACreatureSwimsInALiveDishFollowedByTheCamera) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    FrameClock frames(5000, 60);
    vt_test::DishStage stage(kW, kH);
    Ref<c_ZelCanvas>& canvas = stage.canvas;
    Ref<c_ZelParticleManager>& manager = stage.manager;
    Ref<c_DishEngine>& dish = stage.dish;
    EXPECT_FALSE(dish->m_live);  // a new game dish waits for the player
    EXPECT_EQ(dish->m_emitters.size(), 3u);
    dish->p_SetRoom(bb_New<vt_test::FakeRoom>());  // 1000 by 500 pixels

    auto s = MakeSwimmer(*dish, 300, 250, 3, 30.0f);
    Ref<c_Camera> cam = dish->m_camera;
    cam->m_mouseLean = false;
    cam->p_SetCameraFollow(s.parts[0]->m_body);
    // Nearest zoom: with the live offset the canvas ends at distance 4,
    // which the offset brings back to the layer's natural scale.
    cam->m_zoom = 0.5f;
    canvas->m_distOffset = -4.0f;
    dish->m_live = true;

    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    auto frame = [&](int n) {
        for (int i = 0; i < n; ++i) {
            frames.Advance((i % 3 == 2) ? 16 : 17);
            // The muscles beat twice a second.
            const float mv = (vt_test::FakeClock::now / 250) % 2 ? 0.0f : -80.0f;
            for (const auto& m : s.muscles) vt_test::Stimulate(m, mv);
            stage.Frame();
        }
        canvas->p_ReadPixels(0, 0, kW, kH, px);
    };
    auto look = [&]() {
        Seen seen;
        double sx = 0, sy = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const uint8_t* p = &px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
                if (p[0] > 150 && p[2] > 120) {
                    ++seen.parts;
                    sx += x;
                    sy += y;
                }
            }
        if (seen.parts) seen.x = float(sx / seen.parts), seen.y = float(sy / seen.parts);
        return seen;
    };
    auto core = [&]() { return s.parts[0]->m_body->GetPosition(); };

    // Modifier 1: one real second.
    frame(10);
    const b2Vec2 start = core();
    const int64_t stepsBefore = dish->m_stepsRun;
    frame(60);
    const int64_t normalSteps = dish->m_stepsRun - stepsBefore;
    EXPECT_NEAR(double(normalSteps), 1000.0 / 16.0, 3.0);
    const b2Vec2 moved = core();
    EXPECT_GT((moved - start).Length(), 1.0f) << "it swims";
    const Seen live = look();
    EXPECT_GT(live.parts, 500) << "the body is drawn";
    // The camera keeps it near the middle of the screen.
    EXPECT_NEAR(live.x, kW / 2.0f, 60.0f);
    EXPECT_NEAR(live.y, kH / 2.0f, 60.0f);
    EXPECT_NEAR(cam->m_anchor->p_x(), moved.x + 30.0f, 15.0f);  // centre of three parts

    vt_test::SaveShot(*canvas, "dish_live.bmp");

    // Modifier 0: nothing steps and nothing moves.
    dish->p_SetTimeMod(0.0f);
    EXPECT_FLOAT_EQ(manager->m_speed, 0.0f);
    const int64_t pausedFrom = dish->m_stepsRun;
    const b2Vec2 held = core();
    const float angle = s.parts[2]->m_body->GetAngle();
    frame(30);
    EXPECT_EQ(dish->m_stepsRun, pausedFrom);
    EXPECT_EQ(core().x, held.x);
    EXPECT_EQ(core().y, held.y);
    EXPECT_EQ(s.parts[2]->m_body->GetAngle(), angle);
    EXPECT_GT(look().parts, 500) << "still drawn while paused";

    // Modifier 2: about twice the steps of modifier 1 in the same time.
    dish->p_SetTimeMod(2.0f);
    frame(1);
    const int64_t fastFrom = dish->m_stepsRun;
    frame(60);
    const double ratio = double(dish->m_stepsRun - fastFrom) / double(normalSteps);
    EXPECT_NEAR(ratio, 2.0, 0.1);
    EXPECT_GT((core() - held).Length(), 1.0f);
}

}  // namespace
