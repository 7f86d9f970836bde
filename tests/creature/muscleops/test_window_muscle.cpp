// A creature's muscle drawn on the real renderer (Mesa's software GL under
// Xvfb in the test run): at rest its unit is a dark red line, contracted its
// inner line glows nearly white. Saves both as screenshots into
// $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/graphics2.h"
#include "engine/input.h"
#include "muscleops_util.h"
#include "scene2d/bmpfile.h"
#include "scene2d/cursor.h"
#include "scene2d/particle.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "tests/creature/dish/dish_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/host_window.h"
#include "tests/support/screenshot.h"

using vt_test::Critter;
using vt_test::HoldVoltage;

namespace {

constexpr int32_t kW = 320, kH = 240;

class NoRoom : public c_Object, public c_DishRoom {
public:
    c_Vector2 p_SizeInTiles() const override { return c_Vector2(20.0f, 10.0f); }
    void p_Update() override {}
    void p_Draw5(const Ref<c_ZelCanvas>&) override {}
};

struct Colours {
    int darkRed = 0;  // the resting unit's lines
    int glow = 0;     // the contracted unit's inner line, nearly white with a pink cast
};

void SaveShot(const Ref<c_ZelCanvas>& canvas, const std::string& name) { vt_test::SaveShot(*canvas, name); }

TEST(WindowMuscle, AMuscleIsDrawnDarkRedAtRestAndGlowsContracted) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    vt_test::FrameClock frames(5000, 60);
    {
        vt_test::DishStage stage(kW, kH);
        Ref<c_ZelCanvas>& canvas = stage.canvas;
        Ref<c_DishEngine>& dish = stage.dish;
        dish->p_SetRoom(bb_New<NoRoom>());
        dish->m_live = true;
        dish->m_waveForceOn = false;
        Critter c(dish, 200.0f, 150.0f);
        // A long muscle along the top of the arm, over both hinges.
        Ref<c_Muscle> along =
            c.cr->p_AddMuscle(c.core->m_body, c.lower->m_body, b2Vec2(-8.0f, -10.0f), b2Vec2(0.0f, -10.0f));
        ASSERT_TRUE(along);
        Ref<c_Camera> cam = dish->m_camera;
        cam->m_mouseLean = false;
        cam->p_SetCameraFollow(c.core->m_body);
        cam->m_zoom = 0.5f;  // with the offset below: the layer's natural scale
        canvas->m_distOffset = -4.0f;

        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        auto frames = [&](int n, float mv) {
            for (int i = 0; i < n; ++i) {
                vt_test::FakeClock::now += (i % 3 == 2) ? 16 : 17;
                c_TimeKeeper::m_Update();
                HoldVoltage(c.muscle->m_neuron, mv);
                HoldVoltage(along->m_neuron, mv);
                dish->p_Update();
                canvas->p_StartDraw();
                canvas->p_Clear2(0, 0, 0, 1);
                dish->p_Draw3();
                canvas->p_EndDraw();
            }
            canvas->p_ReadPixels(0, 0, kW, kH, px);
            Colours seen;
            for (size_t i = 0; i + 3 < px.size(); i += 4) {
                const uint8_t r = px[i], g = px[i + 1], b = px[i + 2];
                if (r > 80 && g < 30 && b < 60) ++seen.darkRed;
                if (r > 215 && g > 170 && b > 185 && b >= g) ++seen.glow;
            }
            return seen;
        };

        const Colours rest = frames(60, -80.0f);
        EXPECT_EQ(c.muscle->m_activation, 0.0f);
        EXPECT_GT(rest.darkRed, 20) << "the resting unit is drawn";
        EXPECT_EQ(rest.glow, 0);
        SaveShot(canvas, "muscle_rest.bmp");

        // Held depolarised the muscle pulls its hinge over.
        const float straight = c.upper->m_body->GetAngle() - c.core->m_body->GetAngle();
        frames(30, 0.0f);
        EXPECT_GT(std::fabs(c.upper->m_body->GetAngle() - c.core->m_body->GetAngle() - straight), 0.2f);
        // Time stands while the neuron is held at 0 mV: the frame shows the
        // unit fully contracted.
        dish->p_SetTimeMod(0.0f);
        for (const Ref<c_Muscle>& m : {c.muscle, along}) {
            HoldVoltage(m->m_neuron, 0.0f);
            m->p_Update();
        }
        const Colours contracted = frames(2, 0.0f);
        EXPECT_EQ(c.muscle->m_activation, 1.0f);
        EXPECT_GT(contracted.glow, 20) << "the contracted unit's inner line glows";
        SaveShot(canvas, "muscle_contracted.bmp");
    }
}

}  // namespace
