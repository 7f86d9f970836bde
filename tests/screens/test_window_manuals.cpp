// The manual index with its animated previews, a manual's picture page and
// the controls sheet, built alone from the shipped data and drawn on a real
// GL context (saved as screenshots into $VT_TEST_SHOTS when set). Each is
// read back where its pictures must show.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/input.h"
#include "gui/zelguigraphic.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/instructionmanual.h"
#include "shell/options.h"
#include "tests/support/gl_window.h"
#include "tests/support/save_sandbox.h"
#include "tests/support/screenshot.h"

namespace {

constexpr int32_t kW = 1024, kH = 768;
// The panels' page colour.
constexpr int kPage[3] = {36, 64, 71};

class Frame {
public:
    explicit Frame(c_Canvas& canvas) : px_(size_t(kW) * kH * 4) { canvas.p_ReadPixels(0, 0, kW, kH, px_); }
    const uint8_t* At(int x, int y) const { return &px_[(size_t(kH - 1 - y) * kW + size_t(x)) * 4]; }
    // Pixels of the box that are neither the page colour nor black: what a
    // picture drew there.
    int Drawn(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = At(x, y);
                const bool page =
                    std::abs(p[0] - kPage[0]) < 6 && std::abs(p[1] - kPage[1]) < 6 && std::abs(p[2] - kPage[2]) < 6;
                n += !page && (p[0] > 12 || p[1] > 12 || p[2] > 12);
            }
        return n;
    }
    // Pixels of the box near the colour.
    int Near(int x0, int y0, int x1, int y1, int r, int g, int b, int tol) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = At(x, y);
                n += std::abs(p[0] - r) <= tol && std::abs(p[1] - g) <= tol && std::abs(p[2] - b) <= tol;
            }
        return n;
    }

private:
    std::vector<uint8_t> px_;
};

class WindowManuals : public testing::Test {
protected:
    static void SetUpTestSuite() { window_ = vt_test::MakeGLWindow(kW, kH, "manuals", false); }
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
        save_ = std::make_unique<vt_test::TempSaveFolder>("window_manuals");
        c_Options::m_Init();
        c_Options::m_ResetToDefault();
        c_InstructionManual::m_ForgetManualList();
        canvas_ = c_ZelCanvas::m_new();
        canvas_->p_SetSize(kW, kH);
    }
    void TearDown() override {
        canvas_.reset();
        c_InstructionManual::m_ForgetManualList();
        c_Options::m_main.reset();
        save_.reset();
        c_TimeKeeper::m_main.reset();
        c_Cursor::m_main.reset();
        c_Key::m_main.reset();
        bb_input_device.reset();
    }
    // A few updates (fades settle), then one frame of the panels on black.
    Frame Draw(const t_GuiList& list, const std::string& shot) {
        for (int i = 0; i < 3; ++i) {
            c_Cursor::m_Update();
            c_ZelGui::m_UpdateGuiList(canvas_, list);
            bb_input_device->p_EndUpdate();
        }
        for (int i = 0; i < 2; ++i) {
            canvas_->p_StartDraw();
            canvas_->p_Clear2(0, 0, 0, 1);
            c_ZelGui::m_DrawGuiList(canvas_, list, "hud");
            canvas_->p_EndDraw();
        }
        vt_test::SaveShot(*canvas_, shot);
        return Frame(*canvas_);
    }

    std::unique_ptr<vt_test::TempSaveFolder> save_;
    Ref<c_ZelCanvas> canvas_;
    static inline GLFWwindow* window_ = nullptr;
};

}  // namespace

// The shipped index: five manuals, four on the first page, each name over
// its swimming creature.
TEST_F(WindowManuals, TheIndexShowsEveryManualOverItsPreview) {
    t_GuiList list;
    Ref<c_InstructionManual> index = c_InstructionManual::m_CreateSelectionMenu(&list);
    ASSERT_EQ(c_InstructionManual::m_ManualList.size(), 5u);
    ASSERT_EQ(index->m_pages.size(), 2u);
    index->p_Show();
    const Frame f = Draw(list, "manual_index.bmp");
    // The page hangs at (320, 134); the entries at (20, 20), (280, 20),
    // (20, 220) and (280, 220) of it, each preview 200 by 165 right under
    // its 30-pixel name.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{340, 154}, {600, 154}, {340, 354}, {600, 354}}) {
        EXPECT_GT(f.Near(x, y, x + 200, y + 30, 10, 10, 10, 4), 200 * 30 / 2) << "the name's bar at " << x << ", " << y;
        EXPECT_GT(f.Drawn(x, y + 30, x + 200, y + 195), 2000) << "the creature at " << x << ", " << y;
    }
    EXPECT_GT(f.Near(320, 134, 820, 644, kPage[0], kPage[1], kPage[2], 3), 500 * 510 / 3) << "the page";
}

// A manual opened at its first picture page: the jetter so far, its step's
// line, and the bars and arrows around the page.
TEST_F(WindowManuals, AManualShowsItsPicturePages) {
    t_GuiList list;
    Ref<c_InstructionManual> manual = c_InstructionManual::m_CreateManual("jetter_3.gif", &list);
    ASSERT_NE(manual, nullptr);
    ASSERT_EQ(manual->m_pages.size(), 4u);
    manual->p_SetCurrentPage(1);
    const Frame f = Draw(list, "manual_page.bmp");
    EXPECT_GT(f.Drawn(320 + 150, 134 + 60, 320 + 350, 134 + 300), 3000) << "the core of the first step";
    EXPECT_GT(f.Drawn(320 + 100, 134 + 330, 320 + 400, 134 + 360), 200) << "the step's line";
    EXPECT_GT(f.Near(280, 134, 320, 534, 50, 89, 99, 3), 40 * 400 / 2) << "the lit previous arrow";
    EXPECT_GT(f.Near(280, 110, 860, 134, 10, 10, 10, 3), 580 * 24 / 2) << "the title bar";
}

TEST_F(WindowManuals, TheControlsSheetShowsTheKeys) {
    t_GuiList list;
    Ref<c_ControlCheatsheet> sheet = c_ControlCheatsheet::m_Create(&list);
    ASSERT_GT(sheet->m_picture->m_size->p_y(), 300);
    const Frame f = Draw(list, "controls_sheet.bmp");
    // The key caps are a light cream.
    EXPECT_GT(f.Near(280, 134, 860, 134 + static_cast<int>(sheet->m_picture->m_size->p_y()), 237, 232, 214, 12), 3000);
}
