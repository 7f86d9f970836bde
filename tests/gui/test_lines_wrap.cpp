// Subtitles are cut into chunks at the lines of a wrapped label, so the
// wrapping rule decides what the player reads and for how long.
#include <gtest/gtest.h>

#include "gui/zelguilabel.h"
#include "scene2d/glyphfont.h"
#include "tests/support/ten_pixel_font.h"

namespace {

using vt_test::LabelLines;
using vt_test::TenPixelFont;

}  // namespace

TEST(SubtitleWrapping, WordsBreakAtSpacesWhenALineReachesTheWidth) {
    Ref<c_GlyphFont> font = TenPixelFont();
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
        EXPECT_EQ(LabelLines(*label), c.want) << c.width;
        EXPECT_FLOAT_EQ(label->m_size->p_y(), c.wantH) << c.width;
        if (c.want.size() > 1) {
            EXPECT_FLOAT_EQ(label->m_size->p_x(), c.wantW) << c.width;
        }
    }
}

TEST(SubtitleWrapping, LongWordsStayWholeAndAtMost31LinesShow) {
    Ref<c_GlyphFont> font = TenPixelFont();
    ASSERT_TRUE(font);
    auto label = bb_New<c_ZelGuiLabel>();
    label->m_font = font;
    label->p_SetText2("aaaaaaaaaa", 30);
    EXPECT_EQ(LabelLines(*label), std::vector<std::string>{"aaaaaaaaaa"});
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
