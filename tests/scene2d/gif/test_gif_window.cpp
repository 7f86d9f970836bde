// The GIF player's image on a real GL context: each shown frame is uploaded
// into the image's texture, and drawing puts the image's centre on the point.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "engine/canvas.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "engine/image2.h"
#include "scene2d/gifplayer.h"
#include "scene2d/timekeeper.h"
#include "tests/scene2d/gif/gif_test_util.h"
#include "tests/support/gl_window.h"

using namespace vt_test;

namespace {

class WindowGifPlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_ = vt_test::MakeGLWindow(64, 64, "gif", false); }
    static void TearDownTestSuite() { vt_test::DestroyGLWindow(window_); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context";
        saved_ = c_TimeKeeper::m_main;
        c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
    }
    void TearDown() override {
        if (window_) c_TimeKeeper::m_main = saved_;
    }

    // The pixels of an image, read back through a canvas on it (rows in the
    // texture's order, the first uploaded row first).
    static std::vector<uint8_t> ImagePixels(const Ref<c_Image2>& image) {
        auto canvas = c_Canvas::m_new(image);
        std::vector<uint8_t> out(size_t(image->p_Width()) * size_t(image->p_Height()) * 4);
        canvas->p_ReadPixels(0, 0, image->p_Width(), image->p_Height(), out);
        return out;
    }

    static inline GLFWwindow* window_ = nullptr;
    Ref<c_TimeKeeper> saved_;
};

}  // namespace

TEST_F(WindowGifPlayer, EachShownFrameIsUploadedIntoTheImage) {
    auto gif = ReadFixture("bounce.gif");
    ASSERT_TRUE(gif);
    auto p = c_GIFPlayer::m_new(gif);
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->m_image);
    EXPECT_EQ(p->m_image->p_Width(), 4);
    EXPECT_EQ(p->m_image->p_Height(), 4);
    EXPECT_EQ(ImagePixels(p->m_image), p->m_pixels->m_data) << "frame 0";
    c_TimeKeeper::m_main->m_time = 100000;
    ASSERT_TRUE(p->p_Step(1.0f));
    EXPECT_EQ(ImagePixels(p->m_image), p->m_pixels->m_data) << "frame 1";
    // Frame 1: green, black at (1, 1).
    EXPECT_EQ(At(p->m_pixels, 4, 1, 1), kBlack);
    EXPECT_EQ(At(p->m_pixels, 4, 2, 1), kGreen);
}

TEST_F(WindowGifPlayer, DrawPutsTheImageCentreOnThePoint) {
    auto gif = ReadFixture("bounce.gif");
    ASSERT_TRUE(gif);
    auto p = c_GIFPlayer::m_new(gif);
    ASSERT_TRUE(p && p->m_image);
    auto target = c_Image2::m_new(8, 8, 0, 0, 0);
    ASSERT_TRUE(target);
    auto canvas = c_Canvas::m_new(target);
    canvas->p_Clear2(0, 0, 0, 0);
    // Well before its delay: draws frame 0 without stepping.
    c_TimeKeeper::m_main->m_time = 50;
    p->p_Draw9(canvas, 3, 5, 1.0f, -1);
    canvas->p_Flush();
    EXPECT_EQ(p->m_frameIndex, 0);
    auto px = ImagePixels(target);
    auto at = [&](int x, int y) {
        size_t i = (size_t(y) * 8 + size_t(x)) * 4;
        return Px{px[i], px[i + 1], px[i + 2], px[i + 3]};
    };
    // The 4 x 4 image covers x 1..4 and y 3..6; frame 0 is red with black at
    // its (0, 0).
    EXPECT_EQ(at(1, 3), kBlack);
    EXPECT_EQ(at(2, 3), kRed);
    EXPECT_EQ(at(4, 6), kRed);
    EXPECT_EQ(at(0, 3), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(5, 6), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(1, 2), (Px{0, 0, 0, 0}));
    EXPECT_EQ(at(1, 7), (Px{0, 0, 0, 0}));
}
