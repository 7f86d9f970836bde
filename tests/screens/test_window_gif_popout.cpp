// The GIF popout a level script opens in the workshop, on a real GL context
// (a GIF needs one to load), with the workshop's navigation built alone from
// the shipped data: where it opens and what it shows, the same path kept
// with its first title, another path replacing it at once, and "" letting
// it fade out until the navigation drops it.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/input.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/instructionmanual.h"
#include "screens/navimenu.h"
#include "screens/teskwindow.h"
#include "shell/options.h"
#include "tests/support/gl_window.h"
#include "tests/support/save_sandbox.h"
#include "tests/support/screenshot.h"

namespace {

constexpr int32_t kW = 1024, kH = 768;
const std::string kPulse = "popouts/pulse.gif";

class WindowGifPopout : public testing::Test {
protected:
    static void SetUpTestSuite() { window_ = vt_test::MakeGLWindow(kW, kH, "gif popout", false); }
    static void TearDownTestSuite() { vt_test::DestroyGLWindow(window_); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context";
        bb_app__devWidth = bb_app__framebufWidth = kW;
        bb_app__devHeight = bb_app__framebufHeight = kH;
        bb_input_device = bb_New<c_InputDevice>();
        c_Cursor::m_main = nullptr;
        c_Cursor::m_Make();
        c_Key::m_Make();
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
        c_TimeKeeper::m_main->m_tween = 1;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        save_ = std::make_unique<vt_test::TempSaveFolder>("window_gif_popout");
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        c_InstructionManual::m_ForgetManualList();
        canvas_ = c_ZelCanvas::m_new();
        canvas_->p_SetSize(kW, kH);
        navigation_ = c_NaviMenu::m_Create(&list_);
        // A workshop of no game: the bars have nothing to do.
        workshop_ = c_TeskWindow::m_new(nullptr);
    }
    void TearDown() override {
        workshop_.reset();
        navigation_.reset();
        list_.clear();
        canvas_.reset();
        c_InstructionManual::m_ForgetManualList();
        c_Options::m_main.reset();
        save_.reset();
        c_TimeKeeper::m_main.reset();
        c_Cursor::m_main.reset();
        c_Key::m_main.reset();
        bb_input_device.reset();
    }
    void update() {
        c_Cursor::m_Update();
        navigation_->p_Update5(*workshop_, canvas_);
        bb_input_device->p_EndUpdate();
    }
    // Pixels of the box that the navigation's panels drew over black.
    int drawn(int x0, int y0, int x1, int y1, const std::string& shot) {
        canvas_->p_StartDraw();
        canvas_->p_Clear2(0, 0, 0, 1);
        navigation_->p_Draw5(canvas_);
        canvas_->p_EndDraw();
        vt_test::SaveShot(*canvas_, shot);
        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        canvas_->p_ReadPixels(0, 0, kW, kH, px);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = &px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4];
                n += p[0] > 12 || p[1] > 12 || p[2] > 12;
            }
        return n;
    }

    std::unique_ptr<vt_test::TempSaveFolder> save_;
    Ref<c_ZelCanvas> canvas_;
    t_GuiList list_;
    Ref<c_NaviMenu> navigation_;
    Ref<c_TeskWindow> workshop_;
    static inline GLFWwindow* window_ = nullptr;
};

}  // namespace

TEST_F(WindowGifPopout, IsKeptForItsPathReplacedForAnotherAndFadesOutForNone) {
    navigation_->p_SetGifPopout(kPulse, "Pulse");
    const Ref<c_GifPopout> first = navigation_->m_gifPopout;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->m_gif->m_gif, nullptr);
    EXPECT_FLOAT_EQ(first->m_position->p_x(), c_GifPopout::m_X);
    EXPECT_FLOAT_EQ(first->m_position->p_y(), c_GifPopout::m_Y);
    const float width = first->m_gif->m_size->p_x(), height = first->m_gif->m_size->p_y();
    EXPECT_FLOAT_EQ(first->m_size->p_x(), width) << "as wide as its picture";
    for (int i = 0; i < 3; ++i) update();
    // The picture hangs under the title bar.
    const int x0 = static_cast<int>(c_GifPopout::m_X),
              y0 = static_cast<int>(c_GifPopout::m_Y + c_GifPopout::m_BAR_HEIGHT);
    EXPECT_GT(drawn(x0, y0, x0 + static_cast<int>(width), y0 + static_cast<int>(height), "gif_popout.bmp"),
              static_cast<int>(width * height) / 4);

    // The same path: the popout stays, with its first title.
    navigation_->p_SetGifPopout(kPulse, "Another title");
    EXPECT_EQ(navigation_->m_gifPopout, first);
    EXPECT_EQ(first->m_label->m_text, "Pulse");

    // Another path to a picture: a new popout at once.
    navigation_->p_SetGifPopout("./" + kPulse, "Again");
    ASSERT_NE(navigation_->m_gifPopout, nullptr);
    EXPECT_NE(navigation_->m_gifPopout, first);
    EXPECT_EQ(navigation_->m_gifPopout->m_label->m_text, "Again");

    // None: it fades out and is dropped once gone.
    navigation_->p_SetGifPopout("", "");
    ASSERT_NE(navigation_->m_gifPopout, nullptr);
    EXPECT_FALSE(navigation_->m_gifPopout->m_shown);
    for (int i = 0; i < 60 && navigation_->m_gifPopout; ++i) update();
    EXPECT_EQ(navigation_->m_gifPopout, nullptr);
}
