/*
 * Checks how two kinds of font cut glyphs from a strip of 96 cells, starting at character 32, and
 * how they measure text. c_Font2 gets its glyphs from a computed grid, while c_Font derives them
 * from the size of an image. Characters without a glyph add nothing to either measure. The later
 * tests use the shared graphics context and load the font image from the data folder, so a test
 * that depends on the current font sets it first.
 */
#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/graphics.h"
#include "engine/gridfont.h"
#include "tests/engine/fakehost.h"

TEST(RenderFonts, GridGlyphsOfAPaddedRow) {
    auto glyphs = c_Font2::m_GridGlyphs(960, 18, 32, 96, true);
    ASSERT_EQ(glyphs.size(), 96u);
    auto font = c_Font2::m_new({}, 1, glyphs, 32, 16);
    auto a = font->p_GetGlyph('A');
    ASSERT_TRUE(a);
    EXPECT_EQ(a->m_x, 331);
    EXPECT_EQ(a->m_y, 1);
    EXPECT_EQ(a->m_width, 8);
    EXPECT_EQ(a->m_height, 16);
    EXPECT_EQ(a->m_advance, 8);
    EXPECT_EQ(a->m_page, 0);
    EXPECT_FALSE(font->p_GetGlyph(31));
    EXPECT_FALSE(font->p_GetGlyph(128));
    // Character 127 is in the last cell, 127 - 32 = 95, and its glyph starts one padding texel in.
    EXPECT_EQ(font->p_GetGlyph(127)->m_x, 1 + 10 * 95);

    struct Case {
        const char* text;
        float width, height;
    } cases[] = {
        {"AB", 16, 16}, {"", 0, 16}, {"A", 8, 16}, {"\x01\x7f\xc3\xa9", 8, 16}, {"\t\xc3\xa9", 0, 0},
    };
    // An empty string still has the height of the font, but a string made up only of unknown
    // characters has height 0.
    for (const auto& c : cases) {
        EXPECT_EQ(font->p_TextWidth(c.text), c.width) << c.text;
        EXPECT_EQ(font->p_TextHeight(c.text), c.height) << c.text;
    }
    // Unpadded: the full cell.
    auto plain = c_Font2::m_GridGlyphs(960, 18, 32, 96, false);
    // Glyphs are looked up by character code, not by cell number.
    EXPECT_EQ(plain['A']->m_x, 330);
    EXPECT_EQ(plain['A']->m_width, 10);
    EXPECT_EQ(plain['A']->m_height, 18);
}

TEST(RenderFonts, LegacyFontMetricsFromTheImageSize) {
    auto image = bb_New<c_Image>();
    image->m_width = 768;
    image->m_height = 14;
    // The sizes must be set before this call: 768 / 96 - 2 = 6 wide and 14 - 2 = 12 high.
    auto font = c_Font::m_FromImage(image, 32, 96, true);
    ASSERT_TRUE(font);
    // The split literal stops the b from being read as part of the hex escape before it.
    struct Case {
        const char* text;
        float width;
    } cases[] = {{"abc", 18},
                 {"", 0},
                 {"a\tb", 12},
                 {"a\xc3\xa9"
                  "b",
                  12},
                 {"~", 6}};
    for (const auto& c : cases) EXPECT_EQ(font->p_TextWidth(c.text), c.width) << c.text;
    EXPECT_EQ(font->p_TextHeight(""), 12);
    EXPECT_EQ(font->p_TextHeight("\t"), 0);
}

TEST(RenderFonts, LegacyDefaultFontIsTheDataFont) {
    bb_graphics_SetFont(nullptr);
    ASSERT_TRUE(bb_graphics_context->m_font) << "data/nacre_font.png did not load";
    const auto& image = bb_graphics_context->m_font->m_image;
    const float cell = static_cast<float>(image->m_width / 96 - 2);
    EXPECT_EQ(bb_graphics_TextWidth("abc"), 3 * cell);
    EXPECT_EQ(bb_graphics_TextWidth("a\tb"), 2 * cell);
    EXPECT_EQ(bb_graphics_TextWidth(""), 0);
    EXPECT_EQ(bb_graphics_TextHeight(), static_cast<float>(image->m_height - 2));
    // The shipped font: cells of 8 x 14.
    EXPECT_EQ(bb_graphics_TextWidth("abc"), 18);
    EXPECT_EQ(bb_graphics_TextHeight(), 12);

    // Without a font every measure is 0.
    auto saved = bb_graphics_context->m_font;
    // The context outlives this test, so the font is put back at the end; the checks between are
    // EXPECTs, which do not return early.
    bb_graphics_context->m_font = nullptr;
    EXPECT_EQ(bb_graphics_TextWidth("abc"), 0);
    EXPECT_EQ(bb_graphics_TextHeight(), 0);
    bb_graphics_context->m_font = saved;
}

TEST(RenderFonts, LegacyImageLoadOfAMissingFileIsNull) {
    EXPECT_FALSE(bb_graphics_LoadImage("no/such/picture.png", 1, 0));
    auto strip = bb_graphics_LoadImage("nacre_font.png", 96, 0);
    ASSERT_TRUE(strip);
    // The width is that of one frame, with its padding.
    EXPECT_EQ(strip->m_width, 8);
}

TEST(RenderFonts, TheHostsGraphicsHookMakesTheDeviceAndFont) {
    bb_app_deviceHooks = FrameworkFixtureReset::moduleHooks();
    ASSERT_TRUE(bb_app_deviceHooks.createGraphics);
    // With the font cleared, the width of 18 below can only come from a font the hook installed.
    bb_graphics_context->m_font = nullptr;
    auto device = bb_app_deviceHooks.createGraphics();
    ASSERT_TRUE(device);
    EXPECT_EQ(bb_graphics_device, device);
    EXPECT_EQ(device->BeginRender(), 0);
    EXPECT_EQ(bb_graphics_TextWidth("abc"), 18);
}
