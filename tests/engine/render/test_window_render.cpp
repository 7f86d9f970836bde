// The renderer against a real GL context (Mesa's software renderer under
// Xvfb in the test run): shaders build, canvases draw what was asked where
// it was asked, and everything survives a new context.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <functional>

#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/drawlist.h"
#include "engine/graphics2.h"
#include "engine/gridfont.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/render_host.h"
#include "engine/shader.h"
#include "engine/texture.h"
#include "render_fakes.h"
#include "window_env.h"

namespace {

class WindowRender : public testing::Test {
protected:
    // Each test gets a new canvas over the shared window and clears it to opaque black, so neither
    // canvas state nor pixels from an earlier test can satisfy a later check.
    void SetUp() override {
        if (!windowReady()) GTEST_SKIP() << "no display";
        bb_graphics2_InitNacre2();
        window = c_Canvas::m_new(nullptr);
        window->p_Clear2(0, 0, 0, 1);
    }
    Ref<c_Canvas> window;
};

const Rgba kBlack{0, 0, 0, 255};
const Rgba kRed{255, 0, 0, 255};
const Rgba kGreen{0, 255, 0, 255};
const Rgba kBlue{0, 0, 255, 255};

// Only the colour channels: the window's framebuffer may lack alpha.
bool nearRgb(const Rgba& got, const Rgba& want, int tolerance = 2) {
    // Both alphas are set to 0 before the comparison, so they are always equal and only red, green
    // and blue count.
    return near({got.r, got.g, got.b, 0}, {want.r, want.g, want.b, 0}, tolerance);
}

}  // namespace

// A shader has five program slots, indexed by the number of lights from 0 to 4. The two lit
// shaders need a program of their own in each slot, while the other three share the program of
// slot 0.
TEST_F(WindowRender, StockShadersBuildForEveryLightCount) {
    for (const auto& shader : {bb_graphics2_bumpShader, bb_graphics2_matteShader}) {
        ASSERT_TRUE(shader);
        for (int n = 0; n < 5; ++n) {
            ASSERT_TRUE(shader->m__glPrograms[n]) << n << " lights";
            // Comparing with every earlier slot makes all five programs distinct, not just
            // neighbours.
            for (int k = 0; k < n; ++k) EXPECT_NE(shader->m__glPrograms[n], shader->m__glPrograms[k]);
        }
    }
    for (const auto& shader : {bb_graphics2_fastShader, bb_graphics2_shadowShader, bb_graphics2_lightMapShader}) {
        ASSERT_TRUE(shader);
        ASSERT_TRUE(shader->m__glPrograms[0]);
        for (int n = 1; n < 5; ++n) EXPECT_EQ(shader->m__glPrograms[n], shader->m__glPrograms[0]);
    }
    EXPECT_EQ(bb_graphics2_defaultShader, bb_graphics2_bumpShader);
    // Binding picks the program for the light count in force.
    for (int n = 0; n < 5; ++n) {
        // Set by hand in the renderer's shared state, which p_Bind reads to pick the slot; no
        // canvas or light is involved.
        bb_graphics2_rs_numLights = n;
        ASSERT_TRUE(bb_graphics2_bumpShader->p_Bind());
        EXPECT_EQ(bb_graphics2_rs_program, bb_graphics2_bumpShader->m__glPrograms[n]);
        ASSERT_TRUE(bb_graphics2_fastShader->p_Bind());
        EXPECT_EQ(bb_graphics2_rs_program, bb_graphics2_fastShader->m__glPrograms[0]);
    }
    // Put back to no lights, because this state outlives the test.
    bb_graphics2_rs_numLights = 0;
    // The stock materials' own uniforms were found.
    std::set<std::string> names;
    // Gathered into a set, so the order in which the uniforms were found does not matter.
    for (const auto& u : bb_graphics2_bumpShader->m__glPrograms[4]->m_matuniforms) names.insert(u->m_name);
    EXPECT_EQ(names,
              (std::set<std::string>{"AmbientColor", "ColorTexture", "NormalTexture", "Roughness", "SpecularTexture"}));
}

TEST_F(WindowRender, LitShadersDrawWithLightsOn) {
    // With black ambient light, whatever brightness is measured must come from the one light
    // below.
    window->m__ambientLight = {0, 0, 0, 1};
    auto light = window->m__lights[0];
    // Type 1 switches the light on, and type 0 further down switches it off.
    light->m_type = 1;
    // Placed over the middle of the rectangle, which spans 40 to 60 both ways, and 10 units off
    // its plane. The range of 1000 keeps the sampled pixel well within reach.
    light->m_vector = {50, 50, -10, 1};
    light->m_range = 1000;
    light->m_color = {1, 1, 1, 1};
    // The fields were written directly, so the canvas cannot know they changed. Without this flag
    // the next flush could go on with the old light state.
    window->m__dirty |= c_Canvas::DIRTY_SHADER;
    auto matte = c_Material::m_new(bb_graphics2_matteShader);
    window->p_DrawRect(40, 40, 20, 20, matte);
    window->p_Flush();
    EXPECT_EQ(bb_graphics2_rs_numLights, 1);
    EXPECT_EQ(bb_graphics2_rs_program, bb_graphics2_matteShader->m__glPrograms[1]);
    const Rgba lit = pixelAt(window, 50, 50);
    // A lower bound only, as the exact value depends on the lighting formula in the shader.
    EXPECT_GT(lit.r, 100) << show(lit);
    light->m_type = 0;
    window->m__dirty |= c_Canvas::DIRTY_SHADER;
    // Drawn over the lit rectangle without a clear, so a black pixel proves that the second draw
    // took place and used no light.
    window->p_DrawRect(40, 40, 20, 20, matte);
    window->p_Flush();
    // No light and a black material ambient: black.
    EXPECT_TRUE(nearRgb(pixelAt(window, 50, 50), kBlack)) << show(pixelAt(window, 50, 50));
    EXPECT_EQ(bb_graphics2_rs_numLights, 0);
}

TEST_F(WindowRender, CanvasDrawsPrimitivesWhereAsked) {
    // Each colour is recorded with the shapes that follow it, so a single flush at the end draws
    // them all in their own colours.
    window->p_SetColor(1, 0, 0);
    window->p_DrawRect(10, 10, 20, 20);
    window->p_SetColor(0, 1, 0);
    window->p_DrawLine(40, 15, 80, 15);
    window->p_SetColor(0, 0, 1);
    // The oval fills the box from (100, 10) to (140, 30), with its centre at (120, 20). Near the
    // corner, pixel (101, 11) lies outside the curve and must stay black.
    window->p_DrawOval(100, 10, 40, 20);
    window->p_SetColor(1, 1, 0);
    // The slanted edge runs along x + y = 200, so (155, 15) is inside and (185, 45) is outside.
    window->p_DrawPoly({150, 10, 190, 10, 150, 50});
    window->p_SetColor(0, 1, 1);
    // Inside the push and pop, the triangle's corners map to (200, 100), (240, 100) and (200,
    // 140). Without the scaling it would end at x = 220, so the sample at (230, 105) proves the
    // factor of 2.
    window->p_PushMatrix();
    window->p_Translate(200, 100);
    window->p_Scale(2, 2);
    window->p_DrawTriangle(0, 0, 20, 0, 0, 20);
    window->p_PopMatrix();
    window->p_SetColor(1, 1, 1);
    // One primitive of four vertices, given as a coordinate list and the indices into it.
    window->p_DrawIndexedPrimitives(4, 1, {10, 100, 30, 100, 30, 120, 10, 120}, {0, 1, 2, 3});
    window->p_Flush();

    // Edges are half open: a rectangle at 10 with size 20 covers pixels 10 to 29, and pixel 30 is
    // already background.
    struct Case {
        const char* what;
        int32_t x, y;
        Rgba want;
    } cases[] = {
        {"rect inside", 15, 15, kRed},
        {"rect corner", 10, 10, kRed},
        {"rect last pixel", 29, 29, kRed},
        {"past the rect", 30, 30, kBlack},
        {"left of the rect", 9, 20, kBlack},
        {"line", 60, 15, kGreen},
        {"beside the line", 60, 17, kBlack},
        {"oval centre", 120, 20, kBlue},
        {"oval box corner", 101, 11, kBlack},
        {"polygon", 155, 15, {255, 255, 0, 255}},
        {"beyond the polygon's slant", 185, 45, kBlack},
        {"scaled triangle", 205, 105, {0, 255, 255, 255}},
        {"scaled triangle far corner", 230, 105, {0, 255, 255, 255}},
        {"indexed quad", 20, 110, {255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        const Rgba got = pixelAt(window, c.x, c.y);
        EXPECT_TRUE(nearRgb(got, c.want)) << c.what << ": " << show(got);
    }
}

TEST_F(WindowRender, BlendModesCombineAsListed) {
    auto target = c_Image2::m_new(16, 16, 0, 0, 0);
    auto canvas = c_Canvas::m_new(target);
    // Source colour (1, 0.5, 0, 0.5), premultiplied into the vertices.
    const float s[4] = {127 / 255.0f, 63 / 255.0f, 0, 127 / 255.0f};
    // The target's contents before each draw, opaque and different in every colour channel.
    const float d[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    using Blend = std::function<float(int)>;
    struct Case {
        int32_t mode;
        // Gives the expected result for one channel, 0 to 2 for the colours and 3 for alpha, so
        // that modes which treat alpha differently fit in one table.
        Blend out;
    } cases[] = {
        {0, [&](int i) { return s[i]; }},
        {1, [&](int i) { return s[i] + d[i] * (1 - s[3]); }},
        {2, [&](int i) { return std::min(1.0f, s[i] + d[i]); }},
        {3, [&](int i) { return s[i] * d[i] + d[i] * (1 - s[3]); }},
        {4, [&](int i) { return s[i] * d[i]; }},
        {5, [&](int i) { return i < 3 ? d[i] : s[3]; }},
        {6, [&](int i) { return s[i] * s[3] + d[i] * (1 - s[3]); }},
        {7, [&](int i) { return i < 3 ? d[i] * s[3] : s[3]; }},
        {8, [&](int i) { return s[i] + d[i] * (1 - s[3]); }},  // unknown: the previous mode (1) stays
    };
    for (const auto& c : cases) {
        // Every case starts from mode 1, because an unknown mode leaves the previous blending in
        // force and its result would otherwise depend on the case before it.
        canvas->p_SetBlendMode(1);
        canvas->p_Clear2(d[0], d[1], d[2], d[3]);
        canvas->p_DrawRect(0, 0, 1, 1);  // puts mode 1 in force for the unknown-mode case
        // Restores the destination colour over the whole target after the helper rectangle.
        canvas->p_Clear2(d[0], d[1], d[2], d[3]);
        canvas->p_SetBlendMode(c.mode);
        canvas->p_SetColor2(1, 0.5f, 0, 0.5f);
        canvas->p_DrawRect(0, 0, 16, 16);
        canvas->p_Flush();
        // The requested number is recorded even when it is unknown, so mode 8 reads back as 8
        // although it blends like mode 1.
        EXPECT_EQ(bb_graphics2_rs_blend, c.mode);
        const Rgba got = pixelAt(canvas, 8, 8);
        // Adding 0.5 rounds to the nearest byte. Red in mode 1 is 127/255 + 0.2 x (1 - 127/255),
        // about 0.598, which gives 153.
        const Rgba want{int(c.out(0) * 255 + 0.5f), int(c.out(1) * 255 + 0.5f), int(c.out(2) * 255 + 0.5f),
                        int(c.out(3) * 255 + 0.5f)};
        EXPECT_TRUE(near(got, want, 3)) << "mode " << c.mode << ": got " << show(got) << ", want " << show(want);
    }
}

TEST_F(WindowRender, TextMatchesTheGridFontImage) {
    auto font = bb_graphics2_defaultFont;
    ASSERT_TRUE(font);
    EXPECT_EQ(font->m__height, 16);
    ASSERT_EQ(font->m__pages.size(), 1u);
    auto page = font->m__pages[0];
    // The page is a single row of 96 cells, each 10 pixels wide.
    EXPECT_EQ(page->p_Width(), 960);
    EXPECT_EQ(page->p_Height(), 18);
    const auto& pixels = page->m__material->p_ColorTexture()->m_data;

    window->p_SetColor(1, 1, 1);
    window->p_DrawText("Hg", 20, 30);
    window->p_Flush();
    int lit = 0;
    // Each glyph moves the pen on by 8 pixels, so H starts at x = 20 and g at x = 28. The text is
    // drawn at its natural size, so a screen pixel corresponds to exactly one font pixel.
    for (int i = 0; i < 2; ++i) {
        auto glyph = font->p_GetGlyph(i == 0 ? 'H' : 'g');
        for (int y = 0; y < glyph->m_height; ++y) {
            for (int x = 0; x < glyph->m_width; ++x) {
                // White premultiplied: every channel equals the coverage.
                const int coverage = pixels[((glyph->m_y + y) * 960 + glyph->m_x + x) * 4 + 3];
                const Rgba got = pixelAt(window, 20 + i * 8 + x, 30 + y);
                EXPECT_NEAR(got.r, coverage, 3) << "glyph " << i << " at " << x << "," << y;
                if (coverage > 128) ++lit;
            }
        }
    }
    // Guards against a blank font: if both the page and the screen were empty, all the comparisons
    // above would pass.
    EXPECT_GT(lit, 20);
    // Nothing beyond the two cells.
    EXPECT_TRUE(nearRgb(pixelAt(window, 36, 38), kBlack));
}

TEST_F(WindowRender, ImagesFromFilesDrawPremultiplied) {
    const std::string dir = tempFolder("images");
    // 2 x 2: red, green / blue, half-transparent red.
    ASSERT_TRUE(writePng(dir + "quad.png", 2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 0, 0, 128}));
    // The zeros are the handle position and the flags; the null leaves the choice of shader to the
    // loader.
    auto image = c_Image2::m_Load(dir + "quad.png", 0, 0, 0, nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->p_Width(), 2);
    auto texture = image->m__material->p_ColorTexture();
    // No flags were asked for, yet a loaded image is clamped on both axes.
    EXPECT_EQ(texture->m_flags, c_Texture::CLAMPS | c_Texture::CLAMPT);
    // Kept premultiplied: red 255 at alpha 128 becomes 128.
    EXPECT_EQ(texture->m_data[12], 128);
    EXPECT_EQ(texture->m_data[15], 128);

    // Scaled by 10, each texel covers 10 x 10 pixels, and the samples lie near the middle of a
    // texel, away from its borders. Pixel (61, 50) is just past the image's right edge at 60.
    window->p_DrawImage2(image, 40, 40, 0, 10, 10);
    // The same image stretched to a given size: 20 x 20 pixels again make 10 for each texel.
    window->p_DrawRect4(100, 40, 20, 20, image);
    window->p_Flush();
    struct Case {
        int32_t x, y;
        Rgba want;
    } cases[] = {
        {45, 45, kRed},
        {55, 45, kGreen},
        {45, 55, kBlue},
        {55, 55, {128, 0, 0, 255}},
        {61, 50, kBlack},
        {105, 45, kRed},
        {115, 55, {128, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        const Rgba got = pixelAt(window, c.x, c.y);
        EXPECT_TRUE(nearRgb(got, c.want)) << c.x << "," << c.y << ": " << show(got);
    }
}

// The loaders say nothing: their callers report a missing image once, in
// their own words (the asset cache's "  >>> FAILURE!", sprites, fonts).
TEST_F(WindowRender, FailedImageLoadsAreNullAndSilent) {
    testing::internal::CaptureStdout();
    auto image = c_Image2::m_Load("/no/such/folder/picture.png", 0.5f, 0.5f, 0, nullptr);
    auto frames = c_Image2::m_LoadFrames("/no/such/folder/strip.png", 3, true, 0, 0, 0, nullptr);
    // The capture ends before the checks, since gtest writes failure messages to the same stream.
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(image);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(out, "");
}

TEST_F(WindowRender, FramesAreCutFromAStrip) {
    const std::string dir = tempFolder("frames");
    // Three frames of 32 pixels fill the 96-pixel strip. With padding on, one pixel is left out at
    // either side of a frame, which gives x = 1, 33 and 65 and a width of 30; the height stays 4.
    ASSERT_TRUE(writePng(dir + "strip.png", 96, 4, std::vector<uint8_t>(96 * 4 * 4, 255)));
    auto frames = c_Image2::m_LoadFrames(dir + "strip.png", 3, true, 0.5f, 0.5f, 0, nullptr);
    ASSERT_EQ(frames.size(), 3u);
    const int32_t xs[3] = {1, 33, 65};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i]->m__x, xs[i]);
        EXPECT_EQ(frames[i]->p_Width(), 30);
        EXPECT_EQ(frames[i]->p_Height(), 4);
        // The frames are windows onto one texture, not separate copies of the pixels.
        EXPECT_EQ(frames[i]->m__material, frames[0]->m__material);
    }
}

TEST_F(WindowRender, BumpLoaderFindsCompanionMaps) {
    const std::string dir = tempFolder("bump");
    const std::vector<uint8_t> red = {255, 0, 0, 255}, green = {0, 255, 0, 255}, blue = {0, 0, 255, 255};
    // The file sets differ on purpose: rock has a plain file and a _d file, moss only a _d file, a
    // only a normal map, and b only a specular map whose suffix is in capitals.
    ASSERT_TRUE(writePng(dir + "rock.png", 1, 1, red));
    ASSERT_TRUE(writePng(dir + "rock_d.png", 1, 1, green));
    ASSERT_TRUE(writePng(dir + "moss_d.png", 1, 1, green));
    ASSERT_TRUE(writePng(dir + "a_n.png", 1, 1, blue));
    ASSERT_TRUE(writePng(dir + "b_SPECULAR.png", 1, 1, red));

    auto firstColour = [](const Ref<c_Material>& m) {
        // Packs red into the low byte and green into the next, so a red file gives 255 and a green
        // one 255 << 8.
        return m->p_ColorTexture()->m_data[0] | m->p_ColorTexture()->m_data[1] << 8;
    };
    // Without an extension ".png" is assumed and the plain name wins.
    auto rock = c_Material::m_Load(dir + "rock", 0, nullptr);
    ASSERT_TRUE(rock);
    EXPECT_EQ(firstColour(rock), 255);
    auto moss = c_Material::m_Load(dir + "moss.png", 0, nullptr);
    ASSERT_TRUE(moss);
    EXPECT_EQ(firstColour(moss), 255 << 8);
    // With only a colour map the ambient colour and the roughness are both 1. The material with a
    // normal map below gets black ambient and a roughness of 0.5 instead.
    EXPECT_EQ((*moss->p_GetVector("AmbientColor"))[0], 1);
    EXPECT_EQ(moss->p_GetScalar("Roughness", -1), 1);

    auto a = c_Material::m_Load(dir + "a.png", 0, nullptr);
    ASSERT_TRUE(a);
    // Maps without a file are filled with shared one-colour textures: white for colour, black for
    // specular and the flat one for normals. One existing companion is enough for the load to
    // succeed.
    EXPECT_EQ(a->p_ColorTexture(), c_Texture::m_White());
    EXPECT_EQ(a->p_GetTexture("NormalTexture")->m_data[2], 255);
    EXPECT_EQ(a->p_GetTexture("SpecularTexture"), c_Texture::m_Black());
    EXPECT_EQ(*a->p_GetVector("AmbientColor"), std::vector<float>({0, 0, 0, 1}));
    EXPECT_EQ(a->p_GetScalar("Roughness", -1), 0.5f);
    // The material holds the only reference to its loaded map.
    EXPECT_EQ(a->p_GetTexture("NormalTexture")->m_refs, 1);

    auto b = c_Material::m_Load(dir + "b.png", 0, nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->p_GetTexture("SpecularTexture")->m_data[0], 255);
    EXPECT_EQ(b->p_GetTexture("NormalTexture"), c_Texture::m_Flat());

    EXPECT_FALSE(c_Material::m_Load(dir + "nothing.png", 0, nullptr));
    // The fast shader loads the file itself only.
    EXPECT_FALSE(c_Material::m_Load(dir + "a.png", 0, bb_graphics2_fastShader));
}

TEST_F(WindowRender, ColourTexturesAreCached) {
    EXPECT_EQ(c_Texture::m_White(), c_Texture::m_White());
    EXPECT_EQ(c_Texture::m_Color(0xffffffffu), c_Texture::m_White());
    auto flat = c_Texture::m_Flat();
    EXPECT_EQ(flat->m_data, std::vector<uint8_t>({0x88, 0x88, 0x88, 255}));
    // 12 is the two clamp flags together, 4 for S and 8 for T.
    EXPECT_EQ(flat->m_flags, 12);
    EXPECT_EQ(c_Texture::m_Black()->m_data, std::vector<uint8_t>({0, 0, 0, 255}));
}

// Bit 1 asks for linear filtering, bit 2 for mipmaps, 4 clamps S and 8 clamps T. Mipmaps change
// only the minifying filter, as GL has no mipmap mode for magnifying.
TEST_F(WindowRender, TextureFlagsChooseFiltersAndWraps) {
    struct Case {
        int32_t flags;
        GLint mag, min, wrapS, wrapT;
    } cases[] = {
        {0, GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT},
        {1, GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT},
        {2, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_REPEAT, GL_REPEAT},
        {3, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_REPEAT, GL_REPEAT},
        {12, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE},
        {4, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_REPEAT},
    };
    for (const auto& c : cases) {
        auto t = c_Texture::m_new(4, 4, 4, c.flags);
        ASSERT_TRUE(t);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(t->p_GLTexture()));
        GLint v[4] = {};
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &v[0]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &v[1]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &v[2]);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &v[3]);
        EXPECT_EQ(v[0], c.mag) << c.flags;
        EXPECT_EQ(v[1], c.min) << c.flags;
        EXPECT_EQ(v[2], c.wrapS) << c.flags;
        EXPECT_EQ(v[3], c.wrapT) << c.flags;
        // A plain texture has no framebuffer, unlike the render-target image at the end of the
        // test.
        EXPECT_EQ(t->p_GLFramebuffer(), 0);
        // This gives back the only counted reference, which deletes the GL texture. The handle t
        // still keeps the object itself readable for the check that follows.
        t->p_Release();
        EXPECT_EQ(t->m_glTexture, 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // A render-target image: the caller's flags within the mask, plus clamps
    // and the render-target flag.
    auto image = c_Image2::m_new(64, 64, 0, 0, 3 | 16 | 32);
    EXPECT_EQ(image->m__material->p_ColorTexture()->m_flags, 31);
    EXPECT_NE(image->m__material->p_ColorTexture()->p_GLFramebuffer(), 0);
    EXPECT_EQ(image->m__material->p_Shader(), bb_graphics2_fastShader);
}

// Bad sizes give null, and bad pixel accesses log a message and leave both sides untouched. Each
// case breaks a single rule, so a missing check cannot hide behind another one.
TEST_F(WindowRender, TextureSizesAndPixelAccessAreBoundsChecked) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(c_Texture::m_new(0, 4, 4, 0));
    EXPECT_FALSE(c_Texture::m_new(4, -1, 4, 0));
    EXPECT_FALSE(c_Texture::m_new(bb_graphics2_MaxTextureSize + 1, 4, 4, 0));
    // Four texels of four bytes need 16 bytes, so this is one short.
    EXPECT_FALSE(c_Texture::m_new2(2, 2, 4, 0, std::vector<uint8_t>(15)));
    EXPECT_FALSE(c_Image2::m_new(0, 0, 0, 0, 0));

    // A managed texture keeps its pixels in memory as well, which lets the test see that refused
    // writes changed nothing.
    auto t = c_Texture::m_new(4, 4, 4, c_Texture::MANAGED);
    const std::vector<uint8_t> kept = t->m_data;
    // Exactly enough for 2 x 2 texels at offset 0. Starting at offset 4, the same write would need
    // 20 bytes.
    std::vector<uint8_t> small(16, 7);
    t->p_WritePixels(2, 2, 3, 1, small, 0, 0);   // runs past the right edge
    t->p_WritePixels(-1, 0, 1, 1, small, 0, 0);  // left of the texture
    t->p_WritePixels(0, 0, 2, 2, small, 4, 0);   // buffer too short from that offset
    t->p_WritePixels(0, 0, 2, 2, small, 0, 4);   // stride shorter than a row
    EXPECT_EQ(t->m_data, kept);

    std::vector<uint8_t> out(16, 0);
    // The three refused reads are, in order: one pixel past the right edge, 24 bytes wanted from a
    // 16-byte buffer, and a stride of 4 for rows of 8 bytes.
    window->p_ReadPixels(kWindowWidth - 1, 0, 2, 1, out);
    window->p_ReadPixels(0, 0, 3, 2, out);
    window->p_ReadPixels(0, 0, 2, 2, out, 0, 4);
    EXPECT_EQ(out, std::vector<uint8_t>(16, 0));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Invalid texture size"), std::string::npos) << log;
    EXPECT_NE(log.find("WritePixels rectangle outside the texture"), std::string::npos) << log;
    EXPECT_NE(log.find("WritePixels buffer too short"), std::string::npos) << log;
    EXPECT_NE(log.find("ReadPixels rectangle outside the target"), std::string::npos) << log;
    EXPECT_NE(log.find("ReadPixels buffer too short"), std::string::npos) << log;
}

TEST_F(WindowRender, RenderTargetImageIsDrawnIntoThenDrawn) {
    // An image in the middle of a larger texture: the canvas draws only into
    // the image's rectangle.
    auto sheet = c_Image2::m_new(64, 32, 0, 0, 0);
    // Shares the sheet's material, and so its texture, and covers x from 16 to 35 and y from 8 to
    // 17.
    auto image = c_Image2::m_new4(sheet->m__material, 16, 8, 20, 10, 0, 0);
    auto canvas = c_Canvas::m_new(sheet);
    // Blue covers the whole sheet first, so anything drawn outside the image's rectangle later
    // would show against it.
    canvas->p_Clear2(0, 0, 1, 1);
    // The viewport and projection are set after the target and in the image's own coordinates,
    // where (0, 0) is the sheet's pixel (16, 8).
    canvas->p_SetRenderTarget(image);
    canvas->p_SetViewport(0, 0, 20, 10);
    canvas->p_SetProjection2d(0, 20, 0, 10);
    canvas->p_Clear2(0, 0, 0, 1);
    canvas->p_SetColor(0, 1, 0);
    canvas->p_DrawRect(0, 0, 10, 10);
    canvas->p_Flush();
    // Reads use sheet coordinates. (16, 8) is the image's first pixel and (30, 12) is black beyond
    // the 10-pixel green square, while (15, 8) and (16, 18) lie just outside the image and must
    // have stayed blue.
    EXPECT_TRUE(near(pixelAt(canvas, 16, 8), kGreen)) << show(pixelAt(canvas, 16, 8));
    EXPECT_TRUE(near(pixelAt(canvas, 30, 12), kBlack)) << show(pixelAt(canvas, 30, 12));
    EXPECT_TRUE(near(pixelAt(canvas, 15, 8), kBlue)) << show(pixelAt(canvas, 15, 8));
    EXPECT_TRUE(near(pixelAt(canvas, 16, 18), kBlue)) << show(pixelAt(canvas, 16, 18));

    // Drawing the image shows only its 20 x 10 part of the sheet, so (121, 105) must still be the
    // window's black and not the sheet's blue.
    window->p_DrawImage4(image, 100, 100);
    window->p_Flush();
    EXPECT_TRUE(nearRgb(pixelAt(window, 101, 101), kGreen)) << show(pixelAt(window, 101, 101));
    EXPECT_TRUE(nearRgb(pixelAt(window, 115, 105), kBlack)) << show(pixelAt(window, 115, 105));
    EXPECT_TRUE(nearRgb(pixelAt(window, 121, 105), kBlack)) << show(pixelAt(window, 121, 105));
}

// The scissor is relative to the viewport and clipped to it, and the pixel result counts y from
// the bottom, as GL does. In the second case x = 300 leaves a width of 20 out of 100, and y
// becomes 240 - 0 - 100 = 140. In the last, the top is at 20 + 10 = 30 and the height 0, so y is
// 210.
TEST_F(WindowRender, ViewportAndScissorPixels) {
    struct Case {
        std::array<int32_t, 4> viewport, scissor;
        std::array<int32_t, 4> scissorPixels;
        // The GL test is needed only when the scissor cuts something off the viewport. One that
        // covers it entirely leaves the test off.
        bool scissorTest;
    } cases[] = {
        {{0, 0, 320, 240}, {-5, -5, 10000, 10000}, {0, 0, 320, 240}, false},
        {{0, 0, 320, 240}, {300, 0, 100, 100}, {300, 140, 20, 100}, true},
        {{10, 20, 100, 50}, {0, 0, 10000, 10000}, {10, 170, 100, 50}, false},
        // A negative x moves to 0 keeping the width; a negative height becomes 0.
        {{10, 20, 100, 50}, {-5, 10, 20, -3}, {10, 210, 20, 0}, true},
    };
    for (const auto& c : cases) {
        window->p_SetViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        window->p_SetScissor(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
        // Applies the pending viewport and scissor to GL without drawing anything.
        window->p_Validate();
        EXPECT_EQ(window->p_ScissorPixels(), c.scissorPixels) << c.scissor[0] << "," << c.scissor[1];
        EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE, c.scissorTest) << c.scissor[0] << "," << c.scissor[1];
    }
    // Clearing a smaller viewport clears only the viewport.
    window->p_SetViewport(0, 0, 320, 240);
    window->p_SetScissor(0, 0, 10000, 10000);
    window->p_Clear2(0, 0, 0, 1);
    window->p_SetViewport(10, 20, 100, 50);
    // glClear ignores the GL viewport, so the canvas has to limit this clear with the scissor. The
    // last check of the test shows that the scissor is switched off again afterwards.
    window->p_Clear2(1, 0, 0, 1);
    EXPECT_TRUE(nearRgb(pixelAt(window, 10, 20), kRed));
    // The viewport covers x from 10 to 109 and y from 20 to 69. These two are its corner pixels,
    // and the three black samples lie just outside its left, right and lower edges.
    EXPECT_TRUE(nearRgb(pixelAt(window, 109, 69), kRed));
    EXPECT_TRUE(nearRgb(pixelAt(window, 9, 20), kBlack));
    EXPECT_TRUE(nearRgb(pixelAt(window, 110, 69), kBlack));
    EXPECT_TRUE(nearRgb(pixelAt(window, 50, 70), kBlack));
    EXPECT_EQ(glIsEnabled(GL_SCISSOR_TEST), GL_FALSE);
}

TEST_F(WindowRender, SwitchingCanvasesFlushesTheActiveOne) {
    auto target = c_Image2::m_new(8, 8, 0, 0, 0);
    auto other = c_Canvas::m_new(target);
    window->p_SetColor(1, 0, 0);
    window->p_DrawRect(0, 0, 8, 8);  // recorded, not yet drawn
    other->p_Clear2(0, 0, 0, 1);     // makes the other canvas active first
    other->p_SetColor(0, 1, 0);
    other->p_DrawRect(0, 0, 4, 4);
    other->p_Flush();
    // The window was never flushed by the test, so its empty list shows that activating the other
    // canvas drew the waiting rectangle.
    EXPECT_TRUE(window->p_IsEmpty());
    EXPECT_TRUE(nearRgb(pixelAt(window, 4, 4), kRed));
    // The other target has only its own quarter-size square, so the window's red rectangle did not
    // end up in it.
    EXPECT_TRUE(near(pixelAt(other, 2, 2), kGreen));
    EXPECT_TRUE(near(pixelAt(other, 6, 6), kBlack));
}

TEST_F(WindowRender, PlayingAListUsesTheCanvasTransformAndColour) {
    auto list = c_DrawList::m_new();
    list->p_SetColor(1, 1, 1);
    list->p_DrawRect(0, 0, 10, 10);
    // Straight through.
    window->p_RenderDrawList(list);
    window->p_Flush();
    EXPECT_TRUE(nearRgb(pixelAt(window, 5, 5), {255, 255, 255, 255}));
    // Moved and half transparent.
    window->p_SetAlpha(0.5f);
    // Placed at (50, 60) and doubled, the 10 x 10 square covers 50 to 69 by 60 to 79. That makes
    // (69, 79) its last pixel and (71, 81) background.
    window->p_RenderDrawList2(list, 50, 60, 0, 2, 2);
    window->p_Flush();
    // White at half alpha over black gives 128. The alpha comes from the playing canvas, as the
    // list itself was recorded in opaque white.
    EXPECT_TRUE(nearRgb(pixelAt(window, 55, 65), {128, 128, 128, 255}, 3)) << show(pixelAt(window, 55, 65));
    EXPECT_TRUE(nearRgb(pixelAt(window, 69, 79), {128, 128, 128, 255}, 3));
    EXPECT_TRUE(nearRgb(pixelAt(window, 71, 81), kBlack));
    // Playback changes the global colour and the model matrix only for its duration. Left in
    // place, they would tint or shift whatever is drawn next.
    EXPECT_EQ(bb_graphics2_rs_globalColor, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(window->m__modelMatrix[12], 0);
    // The list is its owner's to reset.
    EXPECT_FALSE(list->p_IsEmpty());
    // The canvas's own drawing afterwards is at full colour again.
    window->p_SetAlpha(1);
    window->p_DrawRect(200, 200, 4, 4);
    window->p_Flush();
    EXPECT_TRUE(nearRgb(pixelAt(window, 201, 201), {255, 255, 255, 255}));
}

TEST_F(WindowRender, ManyVerticesAreDrawnInBatches) {
    // 3000 one-pixel quads in one op and polygons past one buffer.
    window->p_SetColor(0, 1, 0);
    // Rows of 300 make 10 rows. The quads have 12000 vertices, more than five full uploads of
    // 2340.
    for (int i = 0; i < 3000; ++i) window->p_DrawRect(static_cast<float>(i % 300), static_cast<float>(i / 300), 1, 1);
    window->p_SetColor(0, 0, 1);
    // With a radius of 2000 the circle covers the whole window, so a blue pixel at the origin
    // shows that it was drawn after the quads, in recorded order.
    window->p_DrawCircle(200, 150, 2000);  // 2340 vertices, clipped to the window
    window->p_Flush();
    EXPECT_TRUE(nearRgb(pixelAt(window, 0, 0), kBlue));
    // The first picture ended up blue, so the clear and the second round test the quads alone.
    window->p_Clear2(0, 0, 0, 1);
    window->p_SetColor(0, 1, 0);
    for (int i = 0; i < 3000; ++i) window->p_DrawRect(static_cast<float>(i % 300), static_cast<float>(i / 300), 1, 1);
    window->p_Flush();
    // Turns a quad's number back into its pixel: 599 is (299, 1) and 2999 is the last, at (299,
    // 9). Row 10 must have stayed black.
    for (int i : {0, 599, 2339, 2340, 2999}) EXPECT_TRUE(nearRgb(pixelAt(window, i % 300, i / 300), kGreen)) << i;
    EXPECT_TRUE(nearRgb(pixelAt(window, 0, 10), kBlack));
}

TEST_F(WindowRender, ShaderBuildFailuresAreFatal) {
    // Resolve the GL entry points of the failure path in this process, so
    // the forked children find them resolved.
    window->p_DrawRect(0, 0, 4, 4);
    window->p_Flush();
    GLint length = 0;
    // Called with object 0, these four calls do nothing useful except resolve their entry points.
    // They raise a GL error, which glGetError then takes away.
    glGetShaderiv(0, GL_INFO_LOG_LENGTH, &length);
    glGetShaderInfoLog(0, 0, nullptr, nullptr);
    glGetProgramiv(0, GL_INFO_LOG_LENGTH, &length);
    glGetProgramInfoLog(0, 0, nullptr, nullptr);
    glGetError();

    const std::string program = bb_graphics2_mainShader;
    // Both chunks are present, so the search for them succeeds and only the compiler can object,
    // in the vertex stage.
    const std::string brokenVertex =
        "//@vertex\nattribute vec4 Position;\nvoid main() { gl_Position = no_such_thing; }\n"
        "//@fragment\nvoid main() { gl_FragColor = vec4(1.0); }\n";
    struct Case {
        std::string mainText;
        const char* source;
        // A regular expression matched against the child's output, so parentheses and braces of
        // shader code in it are escaped.
        const char* output;
    } cases[] = {
        // The driver's log, every line numbered from 1, then the fatal error.
        {program, "void shader() { b3d_FragColor = no_such_thing; }",
         "Failed to compile fragment shader:.*\n1:\t#define NUM_LIGHTS 0\n2:\t#define B3D_FRAGCOLOR 1\n.*"
         "[0-9]+:\tvoid shader\\(\\) \\{ b3d_FragColor = no_such_thing; \\}\n.*"
         "Mardovan Runtime Error : Compile fragment shader failed\n"},
        {brokenVertex, "void shader() {}",
         "Failed to compile vertex shader:.*\n1:\t#define NUM_LIGHTS 0\n2:\t//@vertex\n3:\tattribute vec4 Position;\n"
         "4:\tvoid main\\(\\) \\{ gl_Position = no_such_thing; \\}\n.*"
         "Mardovan Runtime Error : Compile vertex shader failed\n"},
        // Both stages compile; the declared function has no body anywhere.
        {program, "vec4 missing(); void shader() { b3d_FragColor = missing(); }",
         "Mardovan Runtime Error : Failed to link program:.*missing"},
    };
    for (const auto& c : cases) {
        // The build runs in a child process because a failure ends the program; exit code 255
        // marks the fatal error path.
        EXPECT_EXIT(
            {
                prepareDeathChild();
                bb_graphics2_mainShader = c.mainText;
                c_Shader::m_new(c.source);
            },
            testing::ExitedWithCode(255), c.output)
            << c.source;
    }
    // Nothing of the children's builds reached this process.
    EXPECT_EQ(bb_graphics2_mainShader, program);
}

TEST_F(WindowRender, ShaderDefinesSelectLitPrograms) {
    // Using b3d_Diffuse makes the shader depend on lights, so it gets a program for each count.
    // The next shader writes gl_FragColor itself, and one program serves all five slots.
    auto lit = c_Shader::m_new("void shader() { b3d_Diffuse = b3d_Color; }");
    auto own = c_Shader::m_new("uniform float Level; void shader() { gl_FragColor = vec4(Level, 0.0, 0.0, 1.0); }");
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(lit->m__glPrograms[n]) << n;
    EXPECT_NE(lit->m__glPrograms[1], lit->m__glPrograms[0]);
    EXPECT_EQ(own->m__defines, std::vector<std::string>({"B3D_GL_FRAGCOLOR"}));
    EXPECT_EQ(own->m__glPrograms[4], own->m__glPrograms[0]);
    ASSERT_EQ(own->m__glPrograms[0]->m_matuniforms.size(), 1u);
    EXPECT_EQ(own->m__glPrograms[0]->m_matuniforms[0]->m_name, "Level");
    // The shader's own uniform is fed from the material (default 1).
    auto material = c_Material::m_new(own);
    window->p_DrawRect(0, 0, 4, 4, material);
    window->p_Flush();
    EXPECT_TRUE(nearRgb(pixelAt(window, 1, 1), kRed));
}

TEST_F(WindowRender, EverythingRebuildsAfterANewContext) {
    const std::string dir = tempFolder("context");
    ASSERT_TRUE(writePng(dir + "blue.png", 2, 2,
                         std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
    auto loaded = c_Image2::m_Load(dir + "blue.png", 0, 0, 0, nullptr);
    ASSERT_TRUE(loaded);
    // A managed render target keeps what is drawn into it.
    auto managed = c_Image2::m_new(8, 8, 0, 0, c_Texture::MANAGED);
    auto managedCanvas = c_Canvas::m_new(managed);
    managedCanvas->p_Clear2(0, 1, 0, 1);
    managedCanvas->p_SetColor(1, 0, 0);
    // Red covers the left half, columns 0 to 3, and leaves the right half green, so both colours
    // can be checked after the rebuild.
    managedCanvas->p_DrawRect(0, 0, 4, 8);
    managedCanvas->p_Flush();
    // A reference and not a copy, so the check near the end of the test sees later drawing arrive
    // in the same memory.
    const auto& kept = managed->m__material->p_ColorTexture()->m_data;
    EXPECT_EQ(kept[0], 255);
    // The green byte of the last texel, (7, 7).
    EXPECT_EQ(kept[(8 * 7 + 7) * 4 + 1], 255);
    // Written pixels of a managed texture are kept too.
    auto written = c_Image2::m_new(2, 1, 0, 0, c_Texture::MANAGED);
    written->p_WritePixels(0, 0, 2, 1, {255, 255, 0, 255, 255, 255, 0, 255}, 0, 0);

    const int32_t seqBefore = bb_render_GraphicsSeq();
    // Holding the old program keeps its memory from being reused, so the pointer comparison
    // further down can tell a new object from the old one.
    const Ref<c_GLProgram> programBefore = bb_graphics2_fastShader->m__glPrograms[0];
    ASSERT_TRUE(programBefore);
    // Recreating the context makes every old GL name worthless. The sequence number goes up by
    // one, and resources compare it with the number they were built under.
    windowRecreate();
    ASSERT_EQ(bb_render_GraphicsSeq(), seqBefore + 1);
    window->p_Clear2(0, 0, 0, 1);
    // Nothing is reloaded by hand: using the same objects in ordinary draw calls has to be enough
    // to rebuild them.
    window->p_DrawImage2(loaded, 10, 10, 0, 5, 5);
    // Doubled to 16 x 16 at x = 30, its red half ends at x = 38, so the samples at 31 and 45 fall
    // into the red and the green half.
    window->p_DrawImage2(managed, 30, 10, 0, 2, 2);
    window->p_DrawImage2(written, 60, 10, 0, 4, 4);
    window->p_SetColor(1, 1, 1);
    window->p_DrawText("W", 80, 10);
    window->p_Flush();
    // Vertex buffers, shader and texture each carry the number of the context they were built in,
    // and all must now show the new one.
    EXPECT_EQ(bb_graphics2_vbosSeq, seqBefore + 1);
    EXPECT_EQ(bb_graphics2_fastShader->m__seq, seqBefore + 1);
    // The shader was built again in the new context: a new program that the
    // context knows (a name of the old context may or may not recur).
    const Ref<c_GLProgram> programAfter = bb_graphics2_fastShader->m__glPrograms[0];
    ASSERT_TRUE(programAfter);
    EXPECT_NE(programAfter.get(), programBefore.get());
    EXPECT_TRUE(glIsProgram(static_cast<GLuint>(programAfter->m_program)));
    EXPECT_EQ(loaded->m__material->p_ColorTexture()->m_graphicsSeq, seqBefore + 1);
    EXPECT_TRUE(nearRgb(pixelAt(window, 12, 12), kBlue));
    EXPECT_TRUE(nearRgb(pixelAt(window, 31, 12), kRed));
    EXPECT_TRUE(nearRgb(pixelAt(window, 45, 12), kGreen));
    EXPECT_TRUE(nearRgb(pixelAt(window, 62, 12), {255, 255, 0, 255}));
    // Counts bright pixels in the 8 x 16 cell of the letter; its exact shape is the concern of the
    // text test.
    int lit = 0;
    for (int y = 10; y < 26; ++y)
        for (int x = 80; x < 88; ++x) lit += pixelAt(window, x, y).r > 128;
    EXPECT_GT(lit, 8);

    // Drawing into the managed target works in the new context as well.
    managedCanvas->p_SetColor(0, 0, 1);
    managedCanvas->p_DrawRect(0, 0, 8, 8);
    managedCanvas->p_Flush();
    // Blue has arrived in the memory copy too, so the target would survive another new context
    // with its latest content.
    EXPECT_EQ(kept[2], 255);
    EXPECT_TRUE(near(pixelAt(managedCanvas, 7, 7), kBlue));
}

TEST_F(WindowRender, HighDensityFramebufferScalesViewportAndScissor) {
    // The framebuffer size is shared by the whole process, so it is saved here and put back before
    // the test ends.
    const int32_t fw = bb_app__framebufWidth, fh = bb_app__framebufHeight;
    bb_app__framebufWidth = 2 * kWindowWidth;
    bb_app__framebufHeight = 2 * kWindowHeight;
    auto canvas = c_Canvas::m_new(nullptr);
    // Given in window units and doubled in pixels: 10 becomes 20 and 50 becomes 100. Counted from
    // the bottom, y is the framebuffer height less 20 above the box and 100 for the box itself.
    canvas->p_SetScissor(10, 10, 50, 50);
    canvas->p_Validate();
    EXPECT_EQ(canvas->p_ViewportPixels(), (std::array<int32_t, 4>{0, 0, 2 * kWindowWidth, 2 * kWindowHeight}));
    EXPECT_EQ(canvas->p_ScissorPixels(), (std::array<int32_t, 4>{20, 2 * kWindowHeight - 20 - 100, 100, 100}));
    bb_app__framebufWidth = fw;
    bb_app__framebufHeight = fh;
    // Setting the viewport again before validating makes the canvas work out its pixel rectangle
    // from the restored size.
    canvas->p_SetViewport(0, 0, kWindowWidth, kWindowHeight);
    canvas->p_Validate();
    EXPECT_EQ(canvas->p_ViewportPixels(), (std::array<int32_t, 4>{0, 0, kWindowWidth, kWindowHeight}));
}

TEST_F(WindowRender, BlendStateIsAppliedAgainAfterRevalidation) {
    window->p_SetBlendMode(2);
    window->p_DrawRect(0, 0, 1, 1);
    window->p_Flush();
    EXPECT_EQ(bb_graphics2_rs_blend, 2);
    // Changing the projection makes the next validation apply canvas state again, which also
    // forgets the blend mode and program thought to be in force.
    window->p_SetProjection2d(0, kWindowWidth, 0, kWindowHeight);
    window->p_Validate();
    // -1 matches no mode that was set, so the next draw has to send its blend mode to GL even if
    // it is the same as before.
    EXPECT_EQ(bb_graphics2_rs_blend, -1);
    EXPECT_FALSE(bb_graphics2_rs_program);
    // Clear4 takes 0xRRGGBB.
    window->p_Clear4(0x00ff00);
    EXPECT_TRUE(nearRgb(pixelAt(window, 3, 3), kGreen));
}

TEST_F(WindowRender, DefaultFontAndLegacyDeviceHook) {
    auto a = bb_graphics2_defaultFont->p_GetGlyph('A');
    ASSERT_TRUE(a);
    // The cell of A is number 33 after the space, and 33 x 10 plus a one-pixel margin is 331.
    EXPECT_EQ(a->m_x, 331);
    EXPECT_EQ(a->m_width, 8);
    auto list = c_DrawList::m_new();
    EXPECT_EQ(list->p_Font(), bb_graphics2_defaultFont);
    EXPECT_EQ(list->p_DefaultMaterial(), bb_graphics2_fastShader->p_DefaultMaterial());
    // Null selects the default font again, so a list is never left without one.
    list->p_SetFont(nullptr);
    EXPECT_EQ(list->p_Font(), bb_graphics2_defaultFont);
}

TEST_F(WindowRender, UnsupportedUniformTypeIsFatalWhenBound) {
    // The type is valid GLSL, so building the shader and making a material both succeed. The
    // failure comes only when a draw has to feed the uniform.
    auto shader = c_Shader::m_new("uniform vec3 Tint; void shader() { b3d_FragColor = vec4(Tint, 1.0); }");
    ASSERT_TRUE(shader->m__glPrograms[0]);
    auto material = c_Material::m_new(shader);
    // GL entry points resolve on first use, which a forked child cannot do:
    // draw once here so the child finds them resolved.
    window->p_DrawRect(0, 0, 4, 4);
    window->p_DrawLine(0, 0, 4, 4);
    window->p_Flush();
    // The child must name the uniform and its GL type; 35665 is GL_FLOAT_VEC3. The location is
    // matched loosely, since the driver assigns it.
    EXPECT_EXIT(
        {
            prepareDeathChild();
            window->p_DrawRect(0, 0, 4, 4, material);
            window->p_Flush();
        },
        testing::ExitedWithCode(255), "Unsupported uniform type: name=Tint, location=[0-9]+, size=1, type=35665");
}
