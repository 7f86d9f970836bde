#include "scene2d/glyphfont.h"

#include "fontfixture.h"

#include <stb/stb_image.h>
#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace vt_test;

namespace {

int CountErrorLines(const std::string& out) {
    int n = 0;
    for (size_t at = out.find("ERROR: "); at != std::string::npos; at = out.find("ERROR: ", at + 1)) ++n;
    return n;
}

const char* kOurFonts[] = {"devarorav", "devarorav_bold", "devarorav_small", "devaroravPcs"};

std::string OurFontPath(const std::string& name) { return std::string(VT_SOURCE_DIR) + "/data/gfx/fonts/" + name; }

}  // namespace

// Each shipped font, loaded through the component, holds exactly what its
// XML says: every glyph record, line height, base and every kerning pair.
TEST(GlyphFontData, OurFontsLoadAsTheirXmlSays) {
    for (const char* name : kOurFonts) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        Ref<c_GlyphFont> font = c_GlyphFont::m_Load(OurFontPath(name));
        EXPECT_EQ(CountErrorLines(testing::internal::GetCapturedStdout()), 0);
        ASSERT_TRUE(font);

        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((OurFontPath(name) + ".xml").c_str()));
        pugi::xml_node root = doc.child("font");
        EXPECT_EQ(font->m_lineHeight, root.child("common").attribute("lineHeight").as_int());
        EXPECT_EQ(font->m_base, root.child("common").attribute("base").as_int());
        EXPECT_GT(font->m_lineHeight, font->m_base);

        int chars = 0;
        for (pugi::xml_node c : root.child("chars").children("char")) {
            ++chars;
            const c_GlyphChar* g = font->p_GetGlyph(c.attribute("id").as_int());
            ASSERT_NE(g, nullptr) << c.attribute("id").as_int();
            EXPECT_EQ(g->m_x, c.attribute("x").as_int());
            EXPECT_EQ(g->m_y, c.attribute("y").as_int());
            EXPECT_EQ(g->m_width, c.attribute("width").as_int());
            EXPECT_EQ(g->m_height, c.attribute("height").as_int());
            EXPECT_EQ(g->m_xoffset, c.attribute("xoffset").as_int());
            EXPECT_EQ(g->m_yoffset, c.attribute("yoffset").as_int());
            EXPECT_EQ(g->m_xadvance, c.attribute("xadvance").as_int());
            EXPECT_EQ(g->m_page, c.attribute("page").as_int());
        }
        EXPECT_EQ(font->p_GlyphCount(), chars);

        int kerns = 0;
        for (pugi::xml_node k : root.child("kernings").children("kerning")) {
            ++kerns;
            EXPECT_EQ(font->p_GetKerning(k.attribute("first").as_int(), k.attribute("second").as_int()),
                      k.attribute("amount").as_int());
        }
        EXPECT_GT(kerns, 0) << "the generator writes the font's kerning pairs";
        EXPECT_EQ(font->p_KerningCount(), kerns);
    }
}

// The interface needs every printable ASCII character and the Latin-1
// letters, and the page image must hold ink inside each glyph's rectangle.
TEST(GlyphFontData, OurFontsCoverLatin1WithInkOnThePage) {
    for (const char* name : kOurFonts) {
        SCOPED_TRACE(name);
        Ref<c_GlyphFont> font = c_GlyphFont::m_Load(OurFontPath(name));
        ASSERT_TRUE(font);
        ASSERT_EQ(font->m_pages.size(), 1u);
        int w = 0, h = 0, comp = 0;
        unsigned char* px = stbi_load(font->m_pages[0].m_path.c_str(), &w, &h, &comp, 4);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, font->m_pages[0].m_width);
        EXPECT_EQ(h, font->m_pages[0].m_height);
        for (int code = 32; code <= 255; ++code) {
            if (code > 126 && code < 160) continue;
            const c_GlyphChar* g = font->p_GetGlyph(code);
            ASSERT_NE(g, nullptr) << "missing character " << code;
            EXPECT_GT(g->m_xadvance, 0) << code;
            if (code == 32 || code == 160) continue;
            int ink = 0;
            for (int y = g->m_y; y < g->m_y + g->m_height; ++y)
                for (int x = g->m_x; x < g->m_x + g->m_width; ++x) ink = std::max<int>(ink, px[(y * w + x) * 4 + 3]);
            // The soft hyphen may render empty; every other glyph has ink.
            if (code != 173) {
                EXPECT_GT(ink, 128) << "no ink for character " << code;
            }
        }
        stbi_image_free(px);
    }
}

TEST(GlyphFontData, OurFontsKernTheClassicPairs) {
    Ref<c_GlyphFont> font = c_GlyphFont::m_Load(OurFontPath("devarorav"));
    ASSERT_TRUE(font);
    EXPECT_LT(font->p_GetKerning('A', 'V'), 0);
    EXPECT_EQ(font->p_TextWidth("AV"),
              font->p_GetGlyph('A')->m_xadvance + font->p_GetGlyph('V')->m_xadvance + font->p_GetKerning('A', 'V'));
    EXPECT_LT(font->p_TextWidth("AV"), font->p_TextWidth("A") + font->p_TextWidth("V"));
}

class GlyphFontTiny : public testing::Test {
protected:
    void SetUp() override {
        folder = MakeScratchFolder("tiny");
        WriteFile(folder, "tiny.xml", TinyFontXml());
        font = c_GlyphFont::m_Load(folder + "tiny");
        ASSERT_TRUE(font);
    }
    std::string folder;
    Ref<c_GlyphFont> font;
};

TEST_F(GlyphFontTiny, TextWidthSumsAdvancesAndKerning) {
    struct Case {
        const char* text;
        int32_t width;
    } cases[] = {
        {"", 0},
        {"A", 10},
        {"AV", 10 + 9 - 2},
        {"VA", 9 + 10 - 1},
        {"AVA", 10 - 2 + 9 - 1 + 10},
        {"A V", 10 + 4 + 9},    // no pair across the space
        {"AA", 20},             // no pair defined
        {"A\xC3\xA9", 10 + 8},  // UTF-8 e acute is one character
        // Characters without a glyph are skipped; their neighbours kern.
        {"A\nV", 10 + 9 - 2},
        {"A\xE2\x82\xAC"
         "V",
         10 + 9 - 2},
        {"zzz", 0},
    };
    for (auto& c : cases) EXPECT_EQ(font->p_TextWidth(c.text), c.width) << '"' << c.text << '"';
}

TEST_F(GlyphFontTiny, TextHeightIsTheLowestGlyphBottom) {
    struct Case {
        const char* text;
        int32_t height;
    } cases[] = {
        {"", 16},                                         // the line height
        {"A", 2 + 12}, {"A\xC3\xA9", 1 + 13}, {" ", 12},  // a space reaches the baseline
        {"zz", 0},                                        // nothing measurable
    };
    for (auto& c : cases) EXPECT_EQ(font->p_TextHeight(c.text), c.height) << '"' << c.text << '"';
}

TEST_F(GlyphFontTiny, LayoutPlacesGlyphsAtPenPlusOffsetsAfterKerning) {
    std::vector<c_GlyphQuad> q = font->p_Layout("A V\xC3\xA9?A", 100, 50);
    // The space and the unknown '?' give no rectangle.
    ASSERT_EQ(q.size(), 4u);
    struct Want {
        float x, y;
        int32_t w, h, sx, sy;
    } want[] = {
        {100 + 0, 50 + 2, 8, 12, 1, 1},        // A at pen 0
        {100 + 14 + 1, 50 + 2, 8, 12, 10, 1},  // V at pen 10 + 4, offset 1
        {100 + 23 + 0, 50 + 1, 7, 13, 19, 1},  // e acute at pen 14 + 9
        {100 + 31 + 0, 50 + 2, 8, 12, 1, 1},   // A at 23 + 8; no pair e-A
    };
    for (size_t i = 0; i < q.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(q[i].m_page, 0);
        EXPECT_FLOAT_EQ(q[i].m_x, want[i].x);
        EXPECT_FLOAT_EQ(q[i].m_y, want[i].y);
        EXPECT_EQ(q[i].m_width, want[i].w);
        EXPECT_EQ(q[i].m_height, want[i].h);
        EXPECT_EQ(q[i].m_srcX, want[i].sx);
        EXPECT_EQ(q[i].m_srcY, want[i].sy);
    }
    std::vector<c_GlyphQuad> kerned = font->p_Layout("AV", 0, 0);
    ASSERT_EQ(kerned.size(), 2u);
    EXPECT_FLOAT_EQ(kerned[1].m_x, 10 - 2 + 1);
    // The layout ends where the measured width says.
    EXPECT_EQ(font->p_TextWidth("A V\xC3\xA9?A"), 31 + 10);
}

TEST_F(GlyphFontTiny, PathWithExtensionIsTakenAsIs) {
    EXPECT_TRUE(c_GlyphFont::m_Load(folder + "tiny.xml"));
    WriteFile(folder, "other.fnt", TinyFontXml());
    EXPECT_TRUE(c_GlyphFont::m_Load(folder + "other.fnt"));
}

// Broken font files: each is reported in exactly one logged error line and
// gives no font or a font that keeps what is sound.
TEST(GlyphFontFaults, BrokenFilesAreReportedOnceAndKeepWhatIsSound) {
    std::string good = TinyFontXml();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    struct Case {
        const char* name;
        std::string xml;      // "" writes no file at all
        bool loads;           // a font (possibly partial) results
        int32_t glyphs;       // glyphs kept
        const char* message;  // part of the logged line
        int32_t widthOfAV;    // measured "AV"
        size_t quadsOfAV;     // rectangles laid out for "AV"
    } cases[] = {
        {"missing", "", false, 0, "could not be read", 0, 0},
        {"empty_text", "\n", false, 0, "no <font> element", 0, 0},
        {"not_a_font", "<html><body/></html>", false, 0, "no <font> element", 0, 0},
        {"no_glyphs", "<font><common lineHeight=\"16\" base=\"12\" scaleW=\"32\" scaleH=\"16\"/></font>", false, 0,
         "no usable glyph", 0, 0},
        // Cut short inside the V record: the glyphs read before stay.
        {"truncated", good.substr(0, good.find("<char id=\"86\"") + 20), true, 2, "XML error", 10, 1},
        // The page image is not there: metrics remain, nothing draws.
        {"page_missing", TinyFontXml("absent_0.png"), true, 4, "page image", 17, 0},
        // A rectangle reaching past the 32-pixel page edge loses that glyph only.
        {"rect_outside", replaced("<char id=\"86\" x=\"10\"", "<char id=\"86\" x=\"30\""), true, 3,
         "1 glyph(s) left out", 10, 1},
        {"rect_below", replaced("y=\"1\" width=\"7\" height=\"13\"", "y=\"4\" width=\"7\" height=\"13\""), true, 3,
         "left out", 17, 2},
        {"negative_x", replaced("<char id=\"65\" x=\"1\"", "<char id=\"65\" x=\"-1\""), true, 3, "left out", 9, 1},
        {"not_a_number",
         replaced("width=\"8\" height=\"12\" xoffset=\"1\"", "width=\"eight\" height=\"12\" xoffset=\"1\""), true, 3,
         "left out", 10, 1},
        {"huge_advance", replaced("xadvance=\"10\"", "xadvance=\"2147483647\""), true, 3, "left out", 9, 1},
        {"unknown_page", replaced("xadvance=\"9\" page=\"0\"", "xadvance=\"9\" page=\"3\""), true, 3, "left out", 10,
         1},
        // A page name may not leave the font's folder, even towards a file that exists.
        {"page_escapes", TinyFontXml("../vt_fonts_faults/tiny_0.png"), false, 0, "not a plain name", 0, 0},
        {"page_absolute", TinyFontXml("/etc/passwd"), false, 0, "not a plain name", 0, 0},
        {"bad_kerning", replaced("amount=\"-2\"", "amount=\"lots\""), true, 4, "1 kerning pair(s) left out", 19, 2},
    };
    std::string folder = MakeScratchFolder("faults");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.xml.empty()) WriteFile(folder, std::string(c.name) + ".xml", c.xml);
        testing::internal::CaptureStdout();
        Ref<c_GlyphFont> font = c_GlyphFont::m_Load(folder + c.name);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(CountErrorLines(out), 1) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find(c.name), std::string::npos) << "the message names the file: " << out;
        ASSERT_EQ(static_cast<bool>(font), c.loads);
        if (!font) continue;
        EXPECT_EQ(font->p_GlyphCount(), c.glyphs);
        EXPECT_EQ(font->p_TextWidth("AV"), c.widthOfAV);
        EXPECT_EQ(font->p_Layout("AV", 0, 0).size(), c.quadsOfAV);
    }
}

TEST(GlyphFontCache, LoadsEachNameOnceAndLogsOnce) {
    std::string folder = MakeScratchFolder("cache");
    WriteFile(folder, "tiny.xml", TinyFontXml());
    std::map<std::string, Ref<c_GlyphFont>> loaded;

    testing::internal::CaptureStdout();
    Ref<c_GlyphFont> a = bb_glyphfont_LoadGlyphFont(loaded, folder, "tiny");
    Ref<c_GlyphFont> b = bb_glyphfont_LoadGlyphFont(loaded, folder, "tiny");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(out, "| Loading font file '" + folder + "tiny'\n");

    // A font that cannot be loaded is remembered as none: one attempt, one report.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bb_glyphfont_LoadGlyphFont(loaded, folder, "nosuchfont"));
    EXPECT_FALSE(bb_glyphfont_LoadGlyphFont(loaded, folder, "nosuchfont"));
    out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountErrorLines(out), 1) << out;
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_TRUE(loaded.count("nosuchfont"));
}

// The game's start-up loads its four fonts by bare name from "gfx/fonts/",
// which the data path rules place in the data folder beside the executable.
TEST(GlyphFontCache, FindsOurFontsByNameInTheFontFolder) {
    std::map<std::string, Ref<c_GlyphFont>> loaded;
    for (const char* name : kOurFonts) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStdout();
        Ref<c_GlyphFont> font = bb_glyphfont_LoadGlyphFont(loaded, "gfx/fonts/", name);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, std::string("| Loading font file 'gfx/fonts/") + name + "'\n");
        ASSERT_TRUE(font);
        EXPECT_GT(font->p_TextWidth("Vellamar Tesk"), 0);
    }
}
