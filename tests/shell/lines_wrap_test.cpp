// Subtitles are cut into chunks at the lines of a wrapped label, so the
// wrapping rule decides what the player reads and for how long.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "gui/zelguilabel.h"
#include "scene2d/glyphfont.h"

namespace {

// A font whose characters a, b, c and space all advance 10 pixels; "X" is
// 14 high at offset 2, so a line is 16 high. It has no page image, which
// measuring does not need.
Ref<c_GlyphFont> tenPixelFont() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vt_wrap_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path xml = dir / "ten.xml";
    std::ofstream(xml) << R"(<?xml version="1.0"?>
<font>
  <info face="Ten" size="10"/>
  <common lineHeight="16" base="12" scaleW="64" scaleH="64" pages="1"/>
  <pages><page id="0" file="ten_0.png"/></pages>
  <chars count="5">
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="10" page="0"/>
    <char id="97" x="0" y="0" width="8" height="8" xoffset="0" yoffset="4" xadvance="10" page="0"/>
    <char id="98" x="0" y="0" width="8" height="8" xoffset="0" yoffset="4" xadvance="10" page="0"/>
    <char id="99" x="0" y="0" width="8" height="8" xoffset="0" yoffset="4" xadvance="10" page="0"/>
    <char id="88" x="0" y="0" width="8" height="14" xoffset="0" yoffset="2" xadvance="10" page="0"/>
  </chars>
</font>
)";
    testing::internal::CaptureStdout();
    Ref<c_GlyphFont> font = c_GlyphFont::m_Load(xml.string());
    testing::internal::GetCapturedStdout();
    std::filesystem::remove_all(dir);
    return font;
}

std::vector<std::string> lines(const c_ZelGuiLabel& label) {
    return std::vector<std::string>(label.m_lines.begin(), label.m_lines.begin() + label.m_lineCount);
}

}  // namespace

TEST(SubtitleWrapping, WordsBreakAtSpacesWhenALineReachesTheWidth) {
    Ref<c_GlyphFont> font = tenPixelFont();
    ASSERT_TRUE(font);
    ASSERT_EQ(font->p_TextWidth("aaa bbb"), 70);
    struct Case {
        int32_t width;
        std::vector<std::string> want;
        float wantW, wantH;
    } cases[] = {
        {40, {"aaa", "bbb", "ccc"}, 40, 3 * 16 + 2 * 16 * 0.1f},
        // "aaa bbb" reaches 70 before its following space is read.
        {70, {"aaa", "bbb ccc"}, 70, 2 * 16 + 16 * 0.1f},
        {80, {"aaa bbb", "ccc"}, 80, 2 * 16 + 16 * 0.1f},
        {110, {"aaa bbb ccc"}, 110, 16},
    };
    for (const Case& c : cases) {
        auto label = bb_New<c_ZelGuiLabel>();
        label->m_font = font;
        label->p_SetText2("aaa bbb ccc", c.width);
        EXPECT_EQ(lines(*label), c.want) << c.width;
        EXPECT_FLOAT_EQ(label->m_size->p_y(), c.wantH) << c.width;
        if (c.want.size() > 1) {
            EXPECT_FLOAT_EQ(label->m_size->p_x(), c.wantW) << c.width;
        }
    }
}

TEST(SubtitleWrapping, LongWordsStayWholeAndAtMost31LinesShow) {
    Ref<c_GlyphFont> font = tenPixelFont();
    ASSERT_TRUE(font);
    auto label = bb_New<c_ZelGuiLabel>();
    label->m_font = font;
    label->p_SetText2("aaaaaaaaaa", 30);
    EXPECT_EQ(lines(*label), std::vector<std::string>{"aaaaaaaaaa"});
    EXPECT_FLOAT_EQ(label->m_size->p_x(), 100);
    std::string many;
    for (int i = 0; i < 40; ++i) many += (i ? " " : "") + std::string("ab");
    label->p_SetText2(many, 20);
    EXPECT_EQ(label->m_lineCount, 31);
    EXPECT_FLOAT_EQ(label->m_size->p_y(), 31 * 16 + 30 * 16 * 0.1f);
    // The same text and width again change nothing; a new width re-wraps.
    label->m_lines[0] = "touched";
    label->p_SetText2(many, -1);
    EXPECT_EQ(label->m_lines[0], "touched");
    label->p_SetText2(many, 60);
    EXPECT_EQ(label->m_lines[0], "ab ab");
}
