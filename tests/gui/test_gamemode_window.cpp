// A game mode drawn on a real GL context: the fades darken everything below
// the "hud" layer, whatever size the canvas has, while the layers above it
// stay visible.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "geom/timer.h"
#include "gui/gamemode.h"
#include "scene2d/drawlayer.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/gl_window.h"

namespace {

constexpr int32_t kW = 160, kH = 120;

// White over the whole screen in "main", and a white square on "tooltips".
class PaintingMode : public c_GameMode {
public:
    void p_Init() override {}
    void p_Update() override {}
    void p_Cleanup() override {}
    void p_Draw3() override {
        m_canvas->p_Clear2(0, 0, 0, 1);
        Ref<c_DrawLayer> main = m_canvas->p_GetLayer("main");
        main->p_ResetMatrix();
        main->p_SetColor2(1, 1, 1, 1);
        main->p_DrawRect(0, 0, kW, kH);
        Ref<c_DrawLayer> tips = m_canvas->p_GetLayer("tooltips");
        tips->p_SetColor2(1, 1, 1, 1);
        tips->p_DrawRect(10, 10, 20, 20);
    }
};

class WindowGameModeDrawing : public testing::Test {
protected:
    static void SetUpTestSuite() { window_ = vt_test::MakeGLWindow(kW, kH, "modes", false); }
    static void TearDownTestSuite() { vt_test::DestroyGLWindow(window_); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context";
        bb_app__devWidth = bb_app__framebufWidth = kW;
        bb_app__devHeight = bb_app__framebufHeight = kH;
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        std::string log = testing::internal::GetCapturedStdout();
        if (HasFailure()) std::fprintf(stderr, "%s", log.c_str());
        c_TimeKeeper::m_main.reset();
        bb_app__devWidth = bb_app__framebufWidth = 0;
        bb_app__devHeight = bb_app__framebufHeight = 0;
    }
    // Red, green and blue of the pixel at (x, y) from the top left.
    static std::vector<int> pixel(c_Canvas& canvas, int32_t x, int32_t y) {
        std::vector<uint8_t> buf(4);
        canvas.p_ReadPixels(x, kH - 1 - y, 1, 1, buf);  // the window's rows count from the bottom
        return {buf[0], buf[1], buf[2]};
    }
    static inline GLFWwindow* window_ = nullptr;
};

}  // namespace

TEST_F(WindowGameModeDrawing, AFullFadeDarkensTheModeButNotTheLayersAboveTheHud) {
    auto mode = bb_New<PaintingMode>();
    mode->p_InitMain();
    mode->m_canvas->p_SetSize(kW / 2, kH / 2);  // the fade still covers the device
    mode->p_ResizeCanvas(c_Vector2(kW, kH));
    mode->p_DrawMain();
    mode->m_canvas->p_Flush();
    EXPECT_EQ(pixel(*mode->m_canvas, 100, 80), (std::vector<int>{255, 255, 255})) << "no fade runs";

    mode->m_fadeToBlack->m_remaining = 0;  // the last frame of the fade-out
    mode->m_fadeToBlack->m_fired = false;
    mode->p_DrawMain();
    mode->m_canvas->p_Flush();
    EXPECT_EQ(pixel(*mode->m_canvas, 100, 80), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(*mode->m_canvas, kW - 2, kH - 2), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pixel(*mode->m_canvas, 20, 20), (std::vector<int>{255, 255, 255})) << "tooltips stay visible";

    mode->m_fadeToBlack->m_fired = true;
    mode->m_fadeFromBlack->m_remaining = 150;  // halfway into the fade-in
    mode->m_fadeFromBlack->m_fired = false;
    mode->p_DrawMain();
    mode->m_canvas->p_Flush();
    std::vector<int> half = pixel(*mode->m_canvas, 100, 80);
    EXPECT_NEAR(half[0], 128, 3);
}
