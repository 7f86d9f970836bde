// Lights drawn on a real GL context (Mesa's software renderer under Xvfb in
// the test run): the glow lands on the light's layer at its place and offset,
// in its colour, added to what lies under it; a dark light adds nothing.
// Saves a screenshot into $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "geom/zelcolor.h"
#include "lights_util.h"
#include "scene2d/bmpfile.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/gl_window.h"
#include "tests/support/lit_box.h"
#include "tests/support/screenshot.h"

using namespace vt_test;

namespace {

constexpr int32_t kW = 640, kH = 480;

class Pixels {
public:
    explicit Pixels(c_Canvas& canvas) : m_px(size_t(kW) * kH * 4) { canvas.p_ReadPixels(0, 0, kW, kH, m_px); }
    int At(int x, int y, int c) const { return m_px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4 + size_t(c)]; }

private:
    std::vector<uint8_t> m_px;
};

class WindowLights : public testing::Test {
protected:
    void SetUp() override {
        if (!SharedGLWindow(kW, kH, "light tests")) GTEST_SKIP() << "no display";
        ResetLightCaches();
        c_ZelLight::m_Initialize("gfx/unsheeted/light/");
        ASSERT_EQ(c_ZelLight::m_lightgfx.size(), 3u);
        canvas = c_ZelCanvas::m_new();
        canvas->p_SetSize(kW, kH);
        glowLayer = canvas->p_AddDrawLayer("glow", 10, false, 1);
        UseFixture("steady");
    }
    void TearDown() override { ResetLightCaches(); }

    // A frame: a dark blue background on "main", then every light on its
    // own layer at its owner's position and angle.
    void DrawFrame(const std::vector<std::pair<Ref<c_ZelLight>, c_Vector2>>& lights, float angle) {
        canvas->p_StartDraw();
        canvas->p_Clear2(0.0f, 0.0f, 0.2f, 1.0f);
        for (const auto& [light, pos] : lights) light->p_Draw(light->m_layer, pos, angle, 1.0f);
        canvas->p_EndDraw();
    }

    void Shot(const char* name) { vt_test::SaveShot(*canvas, name); }

    Ref<c_Vector2> Screen(const c_Vector2& p) { return canvas->p_LayerToScreen(p, glowLayer); }

    Ref<c_ZelCanvas> canvas;
    Ref<c_DrawLayer> glowLayer;
};

}  // namespace

TEST_F(WindowLights, AGlowLandsOnItsLayerInItsColourAtItsPlace) {
    Ref<c_ZelLight> light = c_ZelLight::m_Create("steady");
    ASSERT_TRUE(light);
    light->m_layer = glowLayer;
    // Owner at the layer's origin; the light sits 100 units right of it,
    // on an owner turned by 90 degrees, so it is drawn 100 units below.
    light->p_SetPos(c_Vector2(0, 100), 90);
    DrawFrame({{light, c_Vector2(0, 0)}}, 90);
    Pixels px(*canvas);
    const Ref<c_Vector2> at = Screen(c_Vector2(0, 100));
    const int cx = int(at->p_x()), cy = int(at->p_y());
    ASSERT_TRUE(cx > 70 && cx < kW - 70 && cy > 70 && cy < kH - 70) << cx << "," << cy;
    // Orange added to the dark blue background.
    EXPECT_GT(px.At(cx, cy, 0), 150);
    EXPECT_GT(px.At(cx, cy, 0), px.At(cx, cy, 1) + 30);
    EXPECT_GT(px.At(cx, cy, 1), 40);
    EXPECT_NEAR(px.At(cx, cy, 2), 51, 12) << "blue is the background's alone";
    // The glow is centred where the light is, within its image (64 × 2).
    int box[4];
    ASSERT_TRUE(LitBox(
        0, 0, kW, kH, [&](int x, int y) { return px.At(x, y, 0) > 40; }, box));
    EXPECT_NEAR((box[0] + box[2]) / 2.0, cx, 3);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, cy, 3);
    EXPECT_GT(box[2] - box[0], 20);
    EXPECT_LE(box[2] - box[0], 128);
    // Nothing at the owner's own place.
    const Ref<c_Vector2> owner = Screen(c_Vector2(0, 0));
    EXPECT_LT(px.At(int(owner->p_x()), int(owner->p_y()), 0), 10);
    Shot("light_glow.bmp");
}

// Alpha 0 (a photophore at rest) adds nothing; a light whose colour was
// changed glows in the new colour, not the script's.
TEST_F(WindowLights, ADarkLightAddsNothingAndAPaintedLightGlowsInItsPaint) {
    Ref<c_ZelLight> dark = c_ZelLight::m_Create("steady");
    Ref<c_ZelLight> painted = c_ZelLight::m_Create("steady");
    ASSERT_TRUE(dark && painted);
    dark->m_layer = glowLayer;
    painted->m_layer = glowLayer;
    dark->p_Set("alpha", 0);
    painted->m_color->p_Set18(0x00ff00);
    const c_Vector2 left(-150, 0), right(150, 0);
    DrawFrame({{dark, left}, {painted, right}}, 0);
    Pixels px(*canvas);
    const Ref<c_Vector2> l = Screen(left), r = Screen(right);
    for (int c = 0; c < 2; ++c) EXPECT_LT(px.At(int(l->p_x()), int(l->p_y()), c), 5) << c;
    EXPECT_GT(px.At(int(r->p_x()), int(r->p_y()), 1), 150);
    EXPECT_LT(px.At(int(r->p_x()), int(r->p_y()), 0), 5);
    Shot("light_dark_and_painted.bmp");
}

// A light whose layer is hidden, or that has no layer, draws nothing; the
// glow is on the light's layer only.
TEST_F(WindowLights, TheGlowIsOnTheLightsLayerOnly) {
    Ref<c_ZelLight> light = c_ZelLight::m_Create("steady");
    ASSERT_TRUE(light);
    light->m_layer = glowLayer;
    glowLayer->m_hidden = true;
    DrawFrame({{light, c_Vector2(0, 0)}}, 0);
    const Ref<c_Vector2> at = Screen(c_Vector2(0, 0));
    {
        Pixels px(*canvas);
        EXPECT_LT(px.At(int(at->p_x()), int(at->p_y()), 0), 5);
    }
    glowLayer->m_hidden = false;
    light->m_layer = nullptr;
    DrawFrame({{light, c_Vector2(0, 0)}}, 0);
    {
        Pixels px(*canvas);
        EXPECT_LT(px.At(int(at->p_x()), int(at->p_y()), 0), 5);
    }
    light->m_layer = glowLayer;
    DrawFrame({{light, c_Vector2(0, 0)}}, 0);
    Pixels px(*canvas);
    EXPECT_GT(px.At(int(at->p_x()), int(at->p_y()), 0), 150);
}
