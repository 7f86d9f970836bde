// Glyph-font text drawn through the real renderer (Mesa's software GL under
// Xvfb in the test run): the pixels lit are the ones the font's metrics say.
#include "scene2d/glyphfont.h"

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "fontfixture.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>
#include "tests/support/gl_window.h"

using namespace vt_test;

namespace {

constexpr int32_t kW = 320, kH = 240;

bool WindowReady() { return vt_test::SharedGLWindow(kW, kH, "font tests"); }

// The window's pixels, rows from the top, as lit (red channel above half).
class Frame {
public:
    explicit Frame(const Ref<c_Canvas>& canvas) : m_px(static_cast<size_t>(kW) * kH * 4) {
        canvas->p_ReadPixels(0, 0, kW, kH, m_px);
    }
    int Red(int x, int y) const { return m_px[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4]; }
    int Green(int x, int y) const { return m_px[(static_cast<size_t>(kH - 1 - y) * kW + x) * 4 + 1]; }
    bool Lit(int x, int y) const { return Red(x, y) > 127; }

private:
    std::vector<uint8_t> m_px;
};

class WindowGlyphFont : public testing::Test {
protected:
    void SetUp() override {
        if (!WindowReady()) GTEST_SKIP() << "no display";
        bb_graphics2_InitNacre2();
        canvas = c_Canvas::m_new(nullptr);
        canvas->p_Clear2(0, 0, 0, 1);
    }
    Ref<c_Canvas> canvas;
};

}  // namespace

// The tiny font's glyphs are solid rectangles, so every pixel is known:
// "AV" at (20, 30) puts A's 8 x 12 block at (20, 32) and V's, pulled 2 to the
// left by kerning and pushed 1 right by its offset, at (29, 32).
TEST_F(WindowGlyphFont, SolidGlyphsLightExactlyTheirRectangles) {
    std::string folder = MakeScratchFolder("window");
    WriteFile(folder, "tiny.xml", TinyFontXml());
    Ref<c_GlyphFont> font = c_GlyphFont::m_Load(folder + "tiny");
    ASSERT_TRUE(font);

    canvas->p_SetColor(1, 1, 1);
    font->p_DrawText(*canvas, "AV", 20, 30);
    canvas->p_SetColor(1, 0, 0);
    font->p_DrawText(*canvas, "\xC3\xA9", 100, 100);  // e acute, tinted red
    canvas->p_Flush();
    Frame f(canvas);

    struct Case {
        int x, y;
        bool lit;
    } cases[] = {
        {20, 32, true},   {27, 43, true},   // A's corners
        {19, 32, false},  {28, 32, false},  // left of A, the gap between A and V
        {20, 31, false},  {20, 44, false},  // above and below A
        {29, 32, true},   {36, 43, true},   // V's corners
        {37, 40, false},                    // right of V
        {100, 101, true}, {106, 113, true}, {107, 101, false}, {100, 100, false},
    };
    for (const Case& c : cases) EXPECT_EQ(f.Lit(c.x, c.y), c.lit) << "(" << c.x << ", " << c.y << ")";
    EXPECT_GT(f.Red(103, 105), 250);
    EXPECT_LT(f.Green(103, 105), 5) << "the draw colour tints the glyphs";
    EXPECT_GT(f.Green(24, 36), 250);
}

// Our interface font: every lit pixel lies in a rectangle of the layout,
// every rectangle of a visible glyph shows ink, and the text ends where its
// measured width says.
TEST_F(WindowGlyphFont, OurFontDrawsWhereItsLayoutSays) {
    Ref<c_GlyphFont> font = c_GlyphFont::m_Load("gfx/fonts/devarorav");
    ASSERT_TRUE(font);
    const std::string text = "Vellamar Tesk AVAWAY 0.7.16";
    const float x = 12, y = 40;
    canvas->p_SetColor(1, 1, 1);
    font->p_DrawText(*canvas, text, x, y);
    canvas->p_Flush();
    Frame f(canvas);

    std::vector<c_GlyphQuad> quads = font->p_Layout(text, x, y);
    ASSERT_FALSE(quads.empty());
    auto inQuad = [&](int px, int py) {
        for (const c_GlyphQuad& q : quads)
            if (px >= q.m_x && px < q.m_x + q.m_width && py >= q.m_y && py < q.m_y + q.m_height) return true;
        return false;
    };
    int lit = 0, stray = 0;
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px)
            if (f.Lit(px, py)) {
                ++lit;
                if (!inQuad(px, py)) ++stray;
            }
    EXPECT_GT(lit, 100);
    EXPECT_EQ(stray, 0);
    for (const c_GlyphQuad& q : quads) {
        bool ink = false;
        for (int py = static_cast<int>(q.m_y); py < q.m_y + q.m_height && !ink; ++py)
            for (int px = static_cast<int>(q.m_x); px < q.m_x + q.m_width && !ink; ++px) ink = f.Lit(px, py);
        EXPECT_TRUE(ink) << "glyph at (" << q.m_x << ", " << q.m_y << ")";
    }
    // Nothing beyond the measured width (the last glyph, 6, has no overhang).
    for (int py = 0; py < kH; ++py)
        for (int px = static_cast<int>(x) + font->p_TextWidth(text); px < kW; ++px) ASSERT_FALSE(f.Lit(px, py)) << px;
}

// A page image that vanished after loading: the first draw reports it once,
// no draw shows anything, nothing crashes; measuring is unaffected.
TEST_F(WindowGlyphFont, PageImageGoneByDrawTimeIsReportedOnce) {
    std::string folder = MakeScratchFolder("window_gone");
    WriteFile(folder, "tiny.xml", TinyFontXml());
    Ref<c_GlyphFont> font = c_GlyphFont::m_Load(folder + "tiny");
    ASSERT_TRUE(font);
    ASSERT_EQ(std::remove((folder + "tiny_0.png").c_str()), 0);

    canvas->p_SetColor(1, 1, 1);
    testing::internal::CaptureStdout();
    font->p_DrawText(*canvas, "AV", 20, 30);
    std::string first = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    font->p_DrawText(*canvas, "AV", 20, 60);
    std::string second = testing::internal::GetCapturedStdout();
    canvas->p_Flush();
    EXPECT_NE(first.find("| ERROR: Font page image '" + folder + "tiny_0.png' could not be loaded for drawing\n"),
              std::string::npos)
        << first;
    EXPECT_EQ(second, "") << "the page is not tried again";
    Frame f(canvas);
    EXPECT_FALSE(f.Lit(24, 36));
    EXPECT_FALSE(f.Lit(24, 66));
    EXPECT_EQ(font->p_TextWidth("AV"), 17);
}
