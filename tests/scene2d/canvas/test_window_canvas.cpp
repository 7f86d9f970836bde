// The layered canvas on a real GL context (Mesa's software renderer under
// Xvfb in the test run): a frame drawn the way a game mode draws it, the
// blur over the lower layers, static and hidden layers, glyph-font text and
// the BMP screenshot of the window.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "canvas_util.h"
#include "engine/app.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "scene2d/bmpfile.h"
#include "scene2d/glyphfont.h"
#include "scene2d/shadereffect.h"
#include "scene2d/zellight.h"
#include "tests/support/gl_window.h"
#include "tests/support/lit_box.h"

using namespace vt_test;

namespace {

// A common laptop screen: its width is not a multiple of 4, so the BMP rows
// carry padding and the blur's quarter-size images have a fractional width.
constexpr int32_t kW = 1366, kH = 768;

bool WindowReady() { return vt_test::SharedGLWindow(kW, kH, "canvas tests"); }

// The window's pixels, rows from the top.
class Frame {
public:
    explicit Frame(c_Canvas& canvas) : m_px(size_t(kW) * kH * 4) { canvas.p_ReadPixels(0, 0, kW, kH, m_px); }
    int Red(int x, int y) const { return m_px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4]; }
    int Green(int x, int y) const { return m_px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4 + 1]; }
    int Blue(int x, int y) const { return m_px[(size_t(kH - 1 - y) * kW + size_t(x)) * 4 + 2]; }
    // Bounding box of the pixels with red above half in the rectangle.
    bool LitBox(int x0, int y0, int x1, int y1, int box[4]) const {
        return vt_test::LitBox(
            x0, y0, x1, y1, [&](int x, int y) { return Red(x, y) > 127; }, box);
    }

private:
    std::vector<uint8_t> m_px;
};

// Squares of 80 pixels on screen, one per layer, all at y 100..180.
constexpr int kTop = 100, kSide = 80;
struct Square {
    const char* layer;
    int left;
};
constexpr Square kMain{"main", 100}, kStatic{"static", 400}, kSharp{"sharp", 700}, kHud{"hud", 1000};

class WindowZelCanvas : public testing::Test {
protected:
    void SetUp() override {
        if (!WindowReady()) GTEST_SKIP() << "no display";
        ASSERT_EQ(bb_app__framebufWidth, kW) << "the display gives the window another size";
        canvas = c_ZelCanvas::m_new();
        canvas->p_SetSize(kW, kH);
        // As a game mode adds its own: a static world layer that the effect
        // still covers, and a layer just above the effect's priority.
        canvas->p_AddDrawLayer("static", 40, true, 1);
        canvas->p_AddDrawLayer("sharp", 41, false, 1);
    }

    // A rectangle given in screen pixels, drawn on a layer through its
    // current matrix.
    void ScreenRect(const Ref<c_DrawLayer>& layer, float x, float y, float w, float h) {
        auto p = canvas->p_ScreenToLayer(c_Vector2(x, y), layer);
        auto s = canvas->p_ScreenSizeToLayer(c_Vector2(w, h), layer);
        layer->p_DrawRect(p->p_x(), p->p_y(), s->p_x(), s->p_y());
    }

    void DrawSquare(const Square& sq) {
        auto layer = canvas->p_GetLayer(sq.layer);
        layer->p_SetColor(1, 1, 1);
        ScreenRect(layer, float(sq.left), kTop, kSide, kSide);
    }

    // A frame as a game mode draws it: a black background on "main", one
    // white square per layer; the static layer's square is recorded once,
    // with the identity transform as static painters do, and then kept.
    void DrawFrame(bool withStatic = true) {
        canvas->p_StartDraw();
        auto main = canvas->p_GetLayer("main");
        main->p_SetColor(0, 0, 0);
        ScreenRect(main, 0, 0, kW, kH);
        DrawSquare(kMain);
        DrawSquare(kSharp);
        DrawSquare(kHud);
        if (withStatic) {
            auto layer = canvas->p_GetLayer("static");
            layer->p_Reset();
            layer->p_PushMatrix();
            layer->p_SetMatrix(1, 0, 0, 1, 0, 0);
            // The layer scales by 0.5 around the screen centre.
            layer->p_DrawRect(float(2 * (kStatic.left - kW / 2)), float(2 * (kTop - kH / 2)), 2 * kSide, 2 * kSide);
            layer->p_PopMatrix();
        }
        canvas->p_EndDraw();
    }

    static bool Sharp(const Frame& f, int left) {
        const int y = kTop + kSide / 2;
        return f.Red(left - 1, y) < 10 && f.Red(left, y) > 245 && f.Red(left + kSide - 1, y) > 245 &&
               f.Red(left + kSide, y) < 10;
    }
    static bool Blurred(const Frame& f, int left) {
        const int y = kTop + kSide / 2;
        return f.Red(left - 3, y) > 30 && f.Red(left + 2, y) < 235 && f.Red(left + kSide / 2, y) > 200 &&
               f.Red(left - 40, y) < 10;
    }
    static std::string Around(const Frame& f, int left) {
        const int y = kTop + kSide / 2;
        std::string s;
        for (int dx : {-40, -3, -1, 0, 2, kSide / 2, kSide - 1, kSide})
            s += std::to_string(dx) + ":" + std::to_string(f.Red(left + dx, y)) + " ";
        return s;
    }

    Ref<c_ZelCanvas> canvas;
};

Ref<c_BlurShaderEffect> MakeBlur() { return c_BlurShaderEffect::m_new(c_BlurShader::m_new()); }

}  // namespace

TEST_F(WindowZelCanvas, BlurShaderBuildsWithItsDefaults) {
    auto shader = c_BlurShader::m_new();
    ASSERT_TRUE(shader->m__glPrograms[0]) << "blur7shader.glsl does not build";
    auto blur = c_BlurShaderEffect::m_new(shader);
    ASSERT_TRUE(blur->m_material);
    struct Case {
        const char* name;
        float want;
    } cases[] = {{"SizeX", 1024}, {"SizeY", 768}, {"DirectionX", 1}, {"DirectionY", 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(blur->m_material->p_GetScalar(c.name, -5), c.want) << c.name;
    EXPECT_EQ(blur->m_material->p_GetTexture("ColorTexture"), c_Texture::m_White());
    EXPECT_EQ(blur->m_priority, 40);
    EXPECT_FLOAT_EQ(blur->m_downscale, 4);
    EXPECT_EQ(blur->m_passes, 3);
    EXPECT_TRUE(c_ShaderEffect::m_canvas);
}

// The shared light image that start-up prepares: three frames side by side,
// one glow per colour channel, each drawn centred on the light and filtered.
TEST_F(WindowZelCanvas, LightImageIsThreeCentredFramesOfOneGlowPerChannel) {
    c_ZelLight::m_Initialize("gfx/unsheeted/light/");
    ASSERT_EQ(c_ZelLight::m_lightgfx.size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        const Ref<c_Image2>& frame = c_ZelLight::m_lightgfx[size_t(i)];
        ASSERT_TRUE(frame) << i;
        EXPECT_EQ(frame->m__x, 64 * i) << i;
        EXPECT_EQ(frame->m__y, 0) << i;
        EXPECT_EQ(frame->p_Width(), 64) << i;
        EXPECT_EQ(frame->p_Height(), 64) << i;
        EXPECT_FLOAT_EQ(frame->m__x0, -32) << i;
        EXPECT_FLOAT_EQ(frame->m__y1, 32) << i;
        Ref<c_Texture> texture = frame->m__material->p_ColorTexture();
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->m_flags, c_Texture::FILTER | c_Texture::MIPMAP | c_Texture::CLAMPS | c_Texture::CLAMPT);
        // The centre of frame i glows in channel i only (premultiplied).
        ASSERT_EQ(texture->m_data.size(), size_t(192) * 64 * 4);
        const uint8_t* centre = &texture->m_data[(size_t(32) * 192 + size_t(64 * i + 32)) * 4];
        for (int32_t c = 0; c < 3; ++c) {
            if (c == i) {
                EXPECT_GT(centre[c], 200) << "frame " << i << " channel " << c;
            } else {
                EXPECT_EQ(centre[c], 0) << "frame " << i << " channel " << c;
            }
        }
        EXPECT_EQ(texture->m_data[(size_t(0) * 192 + size_t(64 * i)) * 4 + 3], 0) << "corners are clear";
    }
    // A folder without the image leaves no frames and says so.
    testing::internal::CaptureStdout();
    c_ZelLight::m_Initialize("gfx/no_such_folder/");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(c_ZelLight::m_lightgfx.empty());
    EXPECT_NE(out.find("ERROR: the light image 'gfx/no_such_folder/light.png' could not be loaded"), std::string::npos)
        << out;
    c_ZelLight::m_Initialize("gfx/unsheeted/light/");
}

TEST_F(WindowZelCanvas, WithoutEffectEveryLayerIsSharp) {
    DrawFrame();
    Frame f(*canvas);
    for (const auto& sq : {kMain, kStatic, kSharp, kHud})
        EXPECT_TRUE(Sharp(f, sq.left)) << sq.layer << ": " << Around(f, sq.left);
}

// Layers up to the effect's priority (40) go through the blur, the ones
// above it (41 and the HUD) stay sharp; clearing the effect renders every
// layer directly from the next frame on.
TEST_F(WindowZelCanvas, EffectBlursLayersUpToItsPriority) {
    canvas->p_SetShader(MakeBlur());
    DrawFrame();
    {
        Frame f(*canvas);
        for (const auto& sq : {kMain, kStatic})
            EXPECT_TRUE(Blurred(f, sq.left)) << sq.layer << ": " << Around(f, sq.left);
        for (const auto& sq : {kSharp, kHud}) EXPECT_TRUE(Sharp(f, sq.left)) << sq.layer << ": " << Around(f, sq.left);
    }
    canvas->m_effect->m_priority = -2;
    DrawFrame(false);
    {
        Frame f(*canvas);
        for (const auto& sq : {kMain, kStatic, kSharp, kHud})
            EXPECT_TRUE(Sharp(f, sq.left)) << "priority -2, " << sq.layer << ": " << Around(f, sq.left);
    }
    canvas->p_SetShader(nullptr);
    DrawFrame(false);
    Frame f(*canvas);
    for (const auto& sq : {kMain, kStatic, kSharp, kHud})
        EXPECT_TRUE(Sharp(f, sq.left)) << "no effect, " << sq.layer << ": " << Around(f, sq.left);
}

// A frame headed for an image (the game's screenshot draws into one) stays
// there with the effect on: the blurred layers and the sharp ones above
// them both land in the image, and the image is still the target after.
TEST_F(WindowZelCanvas, EffectKeepsTheFramesImageTarget) {
    Ref<c_Image2> image = c_Image2::m_new(kW, kH, 0, 0, c_Texture::FILTER);
    ASSERT_NE(image, nullptr);
    canvas->p_SetShader(MakeBlur());
    canvas->p_SetRenderTarget(image);
    DrawFrame();
    EXPECT_EQ(canvas->m__image, image);
    canvas->p_SetRenderTarget(image);
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    canvas->p_ReadPixels(0, 0, kW, kH, px);
    canvas->p_SetRenderTarget(nullptr);
    // Rows lit in the middle column of a square, whichever way the image's
    // rows run.
    auto litRows = [&](int x) {
        int n = 0;
        for (int y = 0; y < kH; ++y) n += px[(size_t(y) * kW + size_t(x)) * 4] > 245;
        return n;
    };
    EXPECT_EQ(litRows(kSharp.left + kSide / 2), kSide) << "the sharp layer";
    EXPECT_GT(litRows(kMain.left + kSide / 2), kSide / 2) << "the blurred layer";
}

TEST_F(WindowZelCanvas, BlurWithoutPassesOnlyShrinksAndStretches) {
    auto blur = MakeBlur();
    blur->p_Init19(4, 0);
    canvas->p_SetShader(blur);
    DrawFrame();
    Frame f(*canvas);
    const int y = kTop + kSide / 2;
    EXPECT_GT(f.Red(kMain.left + kSide / 2, y), 245) << Around(f, kMain.left);
    EXPECT_LT(f.Red(kMain.left - 10, y), 10) << Around(f, kMain.left);
    EXPECT_TRUE(Sharp(f, kSharp.left)) << Around(f, kSharp.left);
}

// 1366 / 4 is 341.5: the images stay whole pixels and are kept from frame
// to frame, like the canvas's own two, until the canvas size changes.
TEST_F(WindowZelCanvas, EffectImagesAreKeptAcrossFrames) {
    auto blur = MakeBlur();
    canvas->p_SetShader(blur);
    DrawFrame();
    ASSERT_TRUE(blur->m_workA && blur->m_workB && canvas->m_effectSource && canvas->m_effectOutput);
    EXPECT_EQ(blur->m_workA->p_Width(), 341);
    EXPECT_EQ(blur->m_workA->p_Height(), 192);
    EXPECT_EQ(canvas->m_effectSource->p_Width(), kW);
    EXPECT_FLOAT_EQ(blur->m_material->p_GetScalar("SizeX"), 341);
    const auto a = blur->m_workA, b = blur->m_workB, source = canvas->m_effectSource, output = canvas->m_effectOutput;
    DrawFrame(false);
    DrawFrame(false);
    EXPECT_EQ(blur->m_workA, a);
    EXPECT_EQ(blur->m_workB, b);
    EXPECT_EQ(canvas->m_effectSource, source);
    EXPECT_EQ(canvas->m_effectOutput, output);

    canvas->p_SetSize(1024, 768);
    DrawFrame(false);
    EXPECT_NE(canvas->m_effectSource, source);
    EXPECT_EQ(canvas->m_effectSource->p_Width(), 1024);
    EXPECT_EQ(blur->m_workA->p_Width(), 256);
}

// A static layer's recording stays and is rendered through the layer's
// current matrix: moving the camera moves it without redrawing.
TEST_F(WindowZelCanvas, StaticLayerKeepsItsDrawingAndFollowsTheCamera) {
    DrawFrame();
    DrawFrame(false);
    {
        Frame f(*canvas);
        EXPECT_TRUE(Sharp(f, kStatic.left)) << Around(f, kStatic.left);
    }
    canvas->m_camera->p_Set11(100, 0);  // half of it on screen
    DrawFrame(false);
    Frame f(*canvas);
    EXPECT_TRUE(Sharp(f, kStatic.left + 50)) << Around(f, kStatic.left + 50);
    EXPECT_TRUE(Sharp(f, kHud.left)) << "the HUD ignores the camera: " << Around(f, kHud.left);
}

TEST_F(WindowZelCanvas, HiddenLayersAreSkippedWithAndWithoutEffect) {
    for (bool withEffect : {false, true}) {
        canvas->p_SetShader(withEffect ? MakeBlur() : nullptr);
        canvas->p_GetLayer("static")->m_hidden = true;
        canvas->p_GetLayer("sharp")->m_hidden = true;
        DrawFrame();
        Frame f(*canvas);
        const int y = kTop + kSide / 2;
        for (const auto& sq : {kStatic, kSharp})
            EXPECT_LT(f.Red(sq.left + kSide / 2, y), 10)
                << sq.layer << (withEffect ? " with" : " without") << " effect";
        EXPECT_GT(f.Red(kHud.left + kSide / 2, y), 245);
    }
}

// Text in a glyph font lights only pixels inside the rectangles its layout
// names, and the alignments move it by its width.
TEST_F(WindowZelCanvas, GlyphFontTextLandsWhereItsMetricsSay) {
    const std::string savedPath = c_ZelCanvas::m_fontPath;
    c_ZelCanvas::m_fontPath = "gfx/fonts/";
    auto font = c_ZelCanvas::m_LoadGlyphFont("devarorav");
    c_ZelCanvas::m_fontPath = savedPath;
    ASSERT_TRUE(font);
    const std::string text = "Vellamar Tesk 0.7";
    const int32_t width = font->p_TextWidth(text);
    ASSERT_GT(width, 0);
    const int x = 600, y = 300;
    int box[3][4];
    for (int align = 0; align < 3; ++align) {
        canvas->p_StartDraw();
        auto hud = canvas->p_GetLayer("hud");
        hud->p_SetColor(0, 0, 0);
        hud->p_DrawRect(0, 0, kW, kH);
        hud->p_SetColor(1, 1, 1);
        hud->p_DrawFont(text, x, y, "devarorav", align);
        canvas->p_EndDraw();
        Frame f(*canvas);
        ASSERT_TRUE(f.LitBox(0, 0, kW, kH, box[align])) << "align " << align << " drew nothing";
    }
    // Every lit pixel lies inside the laid-out glyph rectangles' bounds.
    auto quads = font->p_Layout(text, x, y);
    ASSERT_FALSE(quads.empty());
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (const auto& q : quads) {
        l = std::min(l, q.m_x);
        t = std::min(t, q.m_y);
        r = std::max(r, q.m_x + float(q.m_width));
        b = std::max(b, q.m_y + float(q.m_height));
    }
    EXPECT_GE(box[0][0], int(l));
    EXPECT_GE(box[0][1], int(t));
    EXPECT_LT(box[0][2], int(std::ceil(r)));
    EXPECT_LT(box[0][3], int(std::ceil(b)));
    // Centred starts half the width (whole pixels) to the left, right-aligned
    // the whole width.
    const int shift[3] = {0, width / 2, width};
    for (int align = 1; align < 3; ++align)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(box[align][k], box[0][k] - ((k % 2 == 0) ? shift[align] : 0))
                << "align " << align << ", side " << k;
}

// The first call with a font not asked for before only reports and loads
// it; from the next call the text shows, in that font or, when it could not
// be loaded, in the grid font.
TEST_F(WindowZelCanvas, UnloadedFontDrawsFromTheNextCall) {
    const std::string savedPath = c_ZelCanvas::m_fontPath;
    c_ZelCanvas::m_fontPath = "gfx/fonts/";
    for (const std::string& name : {std::string("devarorav_bold"), std::string("no_such_font_here")}) {
        c_ZelCanvas::m_loadedFonts.erase(name);
        for (int frame = 0; frame < 2; ++frame) {
            canvas->p_StartDraw();
            auto hud = canvas->p_GetLayer("hud");
            hud->p_SetColor(0, 0, 0);
            hud->p_DrawRect(0, 0, kW, kH);
            hud->p_SetColor(1, 1, 1);
            testing::internal::CaptureStdout();
            hud->p_DrawFont("HELLO", 200, 200, name, 0);
            const std::string out = testing::internal::GetCapturedStdout();
            canvas->p_EndDraw();
            Frame f(*canvas);
            int box[4];
            const bool lit = f.LitBox(150, 150, 400, 260, box);
            if (frame == 0) {
                EXPECT_NE(out.find("not loaded, attempting to load..."), std::string::npos) << name << ": " << out;
                EXPECT_FALSE(lit) << name << ": nothing drawn in the loading call";
            } else {
                EXPECT_EQ(out, "") << name;
                ASSERT_TRUE(lit) << name << ": no text on the second call";
                EXPECT_GE(box[0], 200) << name;
                EXPECT_GE(box[1], 200) << name;
            }
        }
    }
    EXPECT_TRUE(c_ZelCanvas::m_loadedFonts["devarorav_bold"]);
    EXPECT_FALSE(c_ZelCanvas::m_loadedFonts["no_such_font_here"]);
    c_ZelCanvas::m_loadedFonts.erase("no_such_font_here");
    c_ZelCanvas::m_fontPath = savedPath;
}

// Layers render by ascending priority and, within one priority, in the
// order they were added, whatever the order they were drawn into.
TEST_F(WindowZelCanvas, EqualPrioritiesRenderInTheOrderTheyWereAdded) {
    auto first = canvas->p_AddDrawLayer("first", 20, false, 1);
    auto second = canvas->p_AddDrawLayer("second", 20, false, 1);
    auto below = canvas->p_AddDrawLayer("below", 15, false, 1);
    for (auto& l : {first, second, below}) l->m_screenFixed = true;
    canvas->p_ResetCanvas();
    canvas->p_StartDraw();
    second->p_SetColor(0, 1, 0);
    second->p_DrawRect(120, 300, 100, 100);
    first->p_SetColor(1, 0, 0);
    first->p_DrawRect(100, 300, 100, 100);
    below->p_SetColor(0, 0, 1);
    below->p_DrawRect(80, 300, 100, 100);
    canvas->p_EndDraw();
    Frame f(*canvas);
    EXPECT_EQ(f.Green(150, 350), 255) << "added later, drawn later";
    EXPECT_EQ(f.Red(150, 350), 0);
    EXPECT_EQ(f.Red(110, 350), 255) << "a higher priority covers a lower one";
    EXPECT_EQ(f.Blue(90, 350), 255);
}

// The screenshot holds exactly the window's pixels, bottom row first, each
// row padded to 4100 bytes; saved, the file reads back the same.
TEST_F(WindowZelCanvas, ScreenshotIsTheWindowAsA24BitBmp) {
    canvas->p_StartDraw();
    auto hud = canvas->p_GetLayer("hud");
    hud->p_SetColor(0, 0, 0);
    hud->p_DrawRect(0, 0, kW, kH);
    struct Mark {
        int x, y;
        float r, g, b;
    } marks[] = {{0, 0, 1, 0, 0}, {0, kH - 2, 0, 1, 0}, {kW - 2, 0, 0, 0, 1}, {kW - 2, kH - 2, 1, 1, 0}};
    for (const auto& m : marks) {
        hud->p_SetColor(m.r, m.g, m.b);
        hud->p_DrawRect(float(m.x), float(m.y), 2, 2);
    }
    hud->p_SetColor(0.25f, 0.5f, 0.75f);
    hud->p_DrawOval(300, 200, 500, 300);
    canvas->p_EndDraw();

    auto bmp = c_BmpFile::m_new();
    bmp->p_Create2(*canvas);
    ASSERT_EQ(bmp->m_width, kW);
    ASSERT_EQ(bmp->m_height, kH);
    EXPECT_EQ(bmp->m_stride, 4100);
    const auto& file = bmp->m_fileBuffer;
    ASSERT_EQ(file.size(), size_t(54 + 4100 * kH));
    EXPECT_EQ(file[28], 24);
    Frame f(*canvas);
    int mismatches = 0;
    for (int row = 0; row < kH && mismatches < 5; ++row) {
        const int y = kH - 1 - row;  // the file's first row is the bottom
        for (int x = 0; x < kW; ++x) {
            const size_t at = 54 + size_t(row) * 4100 + size_t(x) * 3;
            if (file[at] != f.Blue(x, y) || file[at + 1] != f.Green(x, y) || file[at + 2] != f.Red(x, y)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
                if (++mismatches == 5) break;
            }
        }
        EXPECT_EQ(file[54 + size_t(row) * 4100 + 4098], 0);
        EXPECT_EQ(file[54 + size_t(row) * 4100 + 4099], 0);
    }
    // The top-left pixel (red) is the first of the last row; the bottom-left
    // (green) the first of the first row.
    const size_t lastRow = 54 + size_t(kH - 1) * 4100;
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + long(lastRow), file.begin() + long(lastRow) + 3),
              (std::vector<uint8_t>{0, 0, 255}));
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 57), (std::vector<uint8_t>{0, 255, 0}));

    testing::internal::CaptureStdout();
    const std::string path = bmp->p_Save("canvas_test_screenshot");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(path, "");
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), file);
    std::filesystem::remove(path);
}
