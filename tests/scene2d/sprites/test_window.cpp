// Sprites drawn through the real renderer (Mesa's software GL under Xvfb in
// the test run): a sprite made from an SVG drawing grows in with "growfrom",
// then beats with "heartbeat", and the window's pixels show each stage.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/app.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "scene2d/zelcanvas.h"
#include "sprite_util.h"
#include "tests/support/host_window.h"

using namespace vt_test;

namespace {

constexpr int32_t kW = 320, kH = 240;

// A red square 40 units wide, its anchor in the middle.
const char* kSquareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="40" height="40">
  <g inkscape:label="body"><path d="M 0,0 L 40,0 L 40,40 L 0,40 Z" fill="#ff0000"/></g>
</svg>)";

class WindowSprites : public ::testing::Test {
protected:
    Ref<c_ZelCanvas> canvas;
    Ref<c_DrawLayer> hud;
    int32_t time = 1000;

    void SetUp() override {
        if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
        bb_graphics2_InitNacre2();
        canvas = c_ZelCanvas::m_new();
        canvas->p_SetSize(kW, kH);
        hud = canvas->p_GetLayer("hud");  // screen-fixed: layer units are pixels
        SetClock(time);
    }

    // One frame: the clock ticks, the sprite draws, the window is read back.
    std::vector<uint8_t> Frame(const Ref<c_ZelSprite>& sprite) {
        time += 16;
        SetClock(time);
        canvas->p_StartDraw();
        canvas->p_Clear2(0, 0, 0, 1);
        sprite->p_Draw6(hud, true);
        canvas->p_EndDraw();
        std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
        canvas->p_ReadPixels(0, 0, kW, kH, px);
        return px;
    }
    static int Red(const std::vector<uint8_t>& px, int x, int y) {
        return px[(static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4];
    }
};

}  // namespace

TEST_F(WindowSprites, SvgSpriteGrowsInThenBeats) {
    auto svg = c_SVG::m_new();
    svg->p_LoadSVG(kSquareSvg, 0.5f, 0.5f);
    auto stack = bb_sprites_MakeSpriteStackFromSVG(svg, "body", 1);
    ASSERT_EQ(stack.size(), 1u);
    Ref<c_PolySprite> square = stack[0];
    square->p_SetTranslate(160, 120);

    auto grow = c_CustomSpriteBehavior::m_Create("growfrom");
    grow->p_SetParam("fromx", 160);
    grow->p_SetParam("fromy", 120);
    auto beat = c_CustomSpriteBehavior::m_Create("heartbeat");
    grow->m_followUps.push_back(beat);
    square->p_SetBehavior(grow);

    // Collapsed into its centre: nothing lit away from it.
    auto first = Frame(square);
    EXPECT_LT(Red(first, 175, 120), 128);

    int frames = 0;
    while (!square->m_behaviors.empty() && square->m_behaviors[0] == grow && frames < 600) {
        Frame(square);
        ++frames;
    }
    ASSERT_LT(frames, 600) << "growfrom never ended";
    ASSERT_EQ(square->m_behaviors.size(), 1u);
    EXPECT_EQ(square->m_behaviors[0], beat);

    // Fully grown: the whole square is lit, and nothing beyond it.
    auto grown = Frame(square);
    EXPECT_GT(Red(grown, 160, 120), 200);
    EXPECT_GT(Red(grown, 178, 102), 200);
    EXPECT_LT(Red(grown, 183, 120), 128);

    // A beat at the top of the wave shrinks the square to 0.8 of its size
    // (half width 16); at a wave of 0 it is back to full size.
    beat->m_wave = 1;
    beat->m_speed = 0;  // hold the phase still
    auto small = Frame(square);
    EXPECT_FLOAT_EQ(square->p_scale(), 0.8f);
    EXPECT_GT(Red(small, 170, 120), 200);
    EXPECT_LT(Red(small, 178, 120), 128);
    beat->m_wave = 0;
    auto full = Frame(square);
    EXPECT_FLOAT_EQ(square->p_scale(), 1.0f);
    EXPECT_GT(Red(full, 178, 120), 200);
}

TEST_F(WindowSprites, CentredTextKeepsItsScreenSizeOnAZoomedOutLayer) {
    const std::string savedPath = c_ZelCanvas::m_fontPath;
    c_ZelCanvas::m_fontPath = "gfx/fonts/";
    auto text = c_TextSprite::m_new();
    text->p_Init12("HHHH", "devarorav");
    ASSERT_TRUE(text->m_font);
    // "main" draws world units at half size around the window's centre; the
    // text cancels that scale and centres itself on its node.
    auto main = canvas->p_GetLayer("main");
    time += 16;
    SetClock(time);
    canvas->p_StartDraw();
    canvas->p_Clear2(0, 0, 0, 1);
    text->p_Draw6(main, true);
    canvas->p_EndDraw();
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    canvas->p_ReadPixels(0, 0, kW, kH, px);
    int minX = kW, maxX = -1, minY = kH, maxY = -1;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (Red(px, x, y) > 127) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    ASSERT_GE(maxX, 0) << "nothing drawn";
    const float width = text->m_size->p_x();
    EXPECT_GT(static_cast<float>(maxX - minX + 1), width * 0.75f) << "drawn at full size, not halved";
    EXPECT_NEAR((minX + maxX) / 2.0f, 160.0f, 4.0f);
    EXPECT_NEAR((minY + maxY) / 2.0f, 120.0f, 6.0f);
    c_ZelCanvas::m_fontPath = savedPath;
}
