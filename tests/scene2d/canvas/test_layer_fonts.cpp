// Text on a layer through the canvas's font cache, without a GL context:
// what is logged and loaded, and the grid-font fallback for fonts that
// cannot be loaded (recorded as rectangles, so its placement shows).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "canvas_util.h"
#include "engine/gridfont.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/texture.h"
#include "scene2d/glyphfont.h"
#include "tests/support/scratch_folder.h"

using namespace vt_test;

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A grid font of 96 cells of 8 x 10 pixels from code 32, on a page that
// exists only as a size.
Ref<c_Font2> FakeGridFont() {
    auto texture = bb_New<c_Texture>();
    texture->m_width = 96 * 8;
    texture->m_height = 10;
    auto material = bb_New<c_Material>();
    material->p_SetTexture("ColorTexture", texture);
    material->m__inited = true;
    auto page = bb_New<c_Image2>();
    page->m__material = material;
    page->m__width = texture->m_width;
    page->m__height = 10;
    page->p_SetHandle(0, 0);
    return c_Font2::m_new({page}, 1, c_Font2::m_GridGlyphs(96 * 8, 10, 32, 96, false), 32, 10);
}

// Points the font folder somewhere for one test and forgets what the test
// loaded.
class FontCache {
public:
    explicit FontCache(std::string folder) : m_saved(c_ZelCanvas::m_fontPath) {
        c_ZelCanvas::m_fontPath = std::move(folder);
    }
    ~FontCache() {
        c_ZelCanvas::m_fontPath = m_saved;
        for (const auto& name : m_names) c_ZelCanvas::m_loadedFonts.erase(name);
    }
    std::string Use(const std::string& name) {
        c_ZelCanvas::m_loadedFonts.erase(name);
        m_names.push_back(name);
        return name;
    }

private:
    std::string m_saved;
    std::vector<std::string> m_names;
};

std::string Scratch(const std::string& name) { return vt_test::ScratchFolder("canvas_fonts_" + name).string() + "/"; }

}  // namespace

TEST(DrawLayerFonts, FontIsLoadedOnceFromTheFontFolder) {
    FontCache cache("gfx/fonts/");
    const std::string name = cache.Use("devarorav");
    testing::internal::CaptureStdout();
    auto first = c_ZelCanvas::m_LoadGlyphFont(name);
    auto second = c_ZelCanvas::m_LoadGlyphFont(name);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(first) << out;
    EXPECT_EQ(first, second);
    EXPECT_EQ(Count(out, "Loading font file 'gfx/fonts/devarorav'"), 1u) << out;
    EXPECT_GT(first->p_TextWidth("Vellamar"), 0);
}

TEST(DrawLayerFonts, UnloadedFontIsReportedLoadedAndDrawsFromTheNextCall) {
    FontCache cache("gfx/fonts/");
    const std::string name = cache.Use("devarorav_small");
    auto layer = BareLayer();
    testing::internal::CaptureStdout();
    layer->p_DrawFont("abc", 10, 10, name, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: Font 'devarorav_small' not loaded, attempting to load..."), std::string::npos) << out;
    EXPECT_NE(out.find("Loading font file 'gfx/fonts/devarorav_small'"), std::string::npos) << out;
    EXPECT_TRUE(layer->p_IsEmpty()) << "nothing drawn in the loading call";
    ASSERT_TRUE(c_ZelCanvas::m_loadedFonts.count(name));
    EXPECT_TRUE(c_ZelCanvas::m_loadedFonts[name]);
    // Drawing with it needs its page image, so a GL context: the display
    // tests draw it.
}

TEST(DrawLayerFonts, EmptyFontNameDrawsNothingAndLogsNothing) {
    auto layer = BareLayer();
    layer->p_SetFont(FakeGridFont());
    testing::internal::CaptureStdout();
    layer->p_DrawFont("abc", 10, 10, "", 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(layer->p_IsEmpty());
}

// A missing or malformed font is reported once, when it is tried; its text
// then shows in the grid font, placed by the grid font's width.
TEST(DrawLayerFonts, BrokenFontsFallBackToTheGridFontAndAreReportedOnce) {
    const std::string folder = Scratch("broken");
    { std::ofstream(folder + "garbled.xml") << "<font><common lineHeight=\"x\"/><chars><char id=\"65\""; }
    { std::ofstream(folder + "empty.xml") << ""; }
    FontCache cache(folder);
    for (const std::string& name : {cache.Use("absent"), cache.Use("garbled"), cache.Use("empty")}) {
        auto layer = BareLayer();
        layer->p_SetFont(FakeGridFont());
        testing::internal::CaptureStdout();
        layer->p_DrawFont("hello", 100, 20, name, 0);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("not loaded, attempting to load..."), std::string::npos) << name << ": " << out;
        EXPECT_TRUE(layer->p_IsEmpty()) << name;
        ASSERT_TRUE(c_ZelCanvas::m_loadedFonts.count(name)) << name;
        ASSERT_FALSE(c_ZelCanvas::m_loadedFonts[name]) << name << " should not load";

        // "hello" is 5 cells of 8: 40 pixels wide.
        struct Case {
            int32_t align;
            int32_t vertices;
            float left;
        } cases[] = {{0, 20, 100}, {1, 20, 80}, {2, 20, 60}, {3, 0, 0}, {-1, 0, 0}};
        for (const auto& c : cases) {
            auto l = BareLayer();
            l->p_SetFont(FakeGridFont());
            testing::internal::CaptureStdout();
            l->p_DrawFont("hello", 100, 20, name, c.align);
            out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(out, "") << name << ": reported once only";
            ASSERT_EQ(l->p_VertexCount(), c.vertices) << name << ", align " << c.align;
            if (c.vertices == 0) continue;
            EXPECT_FLOAT_EQ(l->p_VertexAt(0).x, c.left) << name << ", align " << c.align;
            EXPECT_FLOAT_EQ(l->p_VertexAt(0).y, 20) << name << ", align " << c.align;
        }
    }
}
