// Label wrapping and sizing by a font whose every character is 10 pixels
// wide, alignment of the drawn lines, and labels whose font is missing.
#include <gtest/gtest.h>

#include <ostream>

#include "gui/zelguilabel.h"
#include "gui_util.h"
#include "scene2d/glyphfont.h"
#include "tests/support/ten_pixel_font.h"

namespace {

using vt_test::LabelLines;
using vt_test::TenPixelFont;

// Each table row gives a text and a wrap width, and the label must answer with the listed lines
// and a size that follows from them. With fixed character widths, the expected numbers can be
// worked out by counting characters. The later tests cover what a label keeps between calls: its
// line slots, the text and width last wrapped, and a size that is computed only when asked for.
// The drawing test adds the font cache that labels share.
struct WrapCase {
    const char* name;
    std::string text;
    int32_t width;
    std::vector<std::string> want;
    float wantW, wantH;
};

// Parameter values print as their case name.
void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class GuiLabelWrap : public testing::TestWithParam<WrapCase> {};

// The gap between lines is a tenth of the line height, so n lines are 16 * n + 1.6 * (n - 1) high:
// three lines give 51.2.
constexpr float kLine = 16, kGap = 16 * 0.1f;

}  // namespace

TEST_P(GuiLabelWrap, BreaksOnlyAtSpaces) {
    static Ref<c_GlyphFont> font = TenPixelFont();
    ASSERT_TRUE(font);
    const WrapCase& c = GetParam();
    auto label = bb_New<c_ZelGuiLabel>();
    // The font goes in before the text because setting the text is what wraps and measures it.
    label->m_font = font;
    label->p_SetText2(c.text, c.width);
    EXPECT_EQ(LabelLines(*label), c.want);
    EXPECT_FLOAT_EQ(label->m_size->p_x(), c.wantW);
    EXPECT_FLOAT_EQ(label->m_size->p_y(), c.wantH);
}

// A line ends once it reaches the width, and the space at the break is dropped. In Width70, "aaa
// bbb" is already 70 wide with more text to come, so "bbb" moves down; "bbb ccc" is just as wide
// but ends the text, so it stays. In OnlySpaces, the second space reaches 20 and is dropped,
// leaving one space on each line. A wrapped label reports the wrap width, not its longest line.
INSTANTIATE_TEST_SUITE_P(
    Rules, GuiLabelWrap,
    testing::Values(WrapCase{"NoWrapWidthKeepsOneLineWithItsSpaces", "aaa bbb  ccc", -1, {"aaa bbb  ccc"}, 120, kLine},
                    WrapCase{"Width40", "aaa bbb ccc", 40, {"aaa", "bbb", "ccc"}, 40, 3 * kLine + 2 * kGap},
                    WrapCase{"Width70", "aaa bbb ccc", 70, {"aaa", "bbb ccc"}, 70, 2 * kLine + kGap},
                    WrapCase{"Width110", "aaa bbb ccc", 110, {"aaa bbb ccc"}, 110, kLine},
                    WrapCase{"LongWordStaysWhole", "aaaaaaaaaa", 30, {"aaaaaaaaaa"}, 100, kLine},
                    WrapCase{
                        "LongWordAmongShortOnes", "a bbbbbbbb c", 30, {"a", "bbbbbbbb", "c"}, 30, 3 * kLine + 2 * kGap},
                    // Only spaces break a line; a line feed is a character of its word.
                    WrapCase{"LineFeedIsNoBreak", "aa\nbb", 200, {"aa\nbb"}, 50, kLine},
                    WrapCase{"LineFeedInsideAWrappedWord", "aa\nbb cc", 40, {"aa\nbb", "cc"}, 40, 2 * kLine + kGap},
                    WrapCase{"EmptyText", "", 40, {""}, 0, kLine},
                    WrapCase{"OnlySpaces", "   ", 20, {" ", " "}, 20, 2 * kLine + kGap}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(GuiLabel, AtMost31LinesShowAndTheSameTextIsNotWrappedAgain) {
    auto label = bb_New<c_ZelGuiLabel>();
    label->m_font = TenPixelFont();
    std::string many;
    for (int i = 0; i < 40; ++i) many += (i ? " " : "") + std::string("ab");
    label->p_SetText2(many, 20);
    EXPECT_EQ(label->m_lineCount, 31);
    EXPECT_EQ(label->m_lines[31], "ab") << "the lines after the 31st land in the last slot";
    EXPECT_FLOAT_EQ(label->m_size->p_y(), 31 * kLine + 30 * kGap);
    // Overwriting a line shows whether a later call wraps again, since wrapping would restore
    // "ab". The same text with -1 or with the old width leaves it alone. Width 60 wraps: "ab ab"
    // is 50 wide and its next space reaches 60.
    label->m_lines[0] = "touched";
    label->p_SetText2(many, -1);
    EXPECT_EQ(label->m_lines[0], "touched");
    label->p_SetText2(many, 20);
    EXPECT_EQ(label->m_lines[0], "touched");
    label->p_SetText2(many, 60);
    EXPECT_EQ(label->m_lines[0], "ab ab");
}

TEST(GuiLabel, ChangingTheFontKeepsTheOldLinesUntilTheSizeIsRecomputed) {
    Ref<c_GlyphFont> font = TenPixelFont();
    auto label = bb_New<c_ZelGuiLabel>();
    label->p_SetText2("abc", -1);
    EXPECT_TRUE(label->m_size->p_IsZero()) << "without a font the size stays";
    label->m_font = font;
    EXPECT_TRUE(label->m_size->p_IsZero());
    // Assigning the font field measures nothing by itself; this call turns the stored three
    // characters into 3 * 10 by 16.
    label->p_UpdateSize();
    EXPECT_FLOAT_EQ(label->m_size->p_x(), 30);
    EXPECT_FLOAT_EQ(label->m_size->p_y(), 16);
}

class GuiLabelDraw : public guitest::GuiTest {};

TEST_F(GuiLabelDraw, AMissingFontIsReportedOnceAndTheTextStillDraws) {
    // Capturing starts before the labels are built, so a load tried by a constructor is counted
    // together with those the six draws could cause.
    testing::internal::CaptureStdout();
    auto one = c_ZelGuiLabel::m_new("hello", "guitest_missing", 0, 0, nullptr);
    auto two = c_ZelGuiLabel::m_new("world again", "guitest_missing", 0, 0, nullptr);
    two->p_SetText2("world again and again", 20);
    Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
    for (int frame = 0; frame < 3; ++frame) {
        one->p_Draw4(hud);
        two->p_Draw4(hud);
    }
    const std::string log = testing::internal::GetCapturedStdout();
    auto count = [&log](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("Loading font file 'guitest_missing'"), 1u) << log;
    EXPECT_EQ(count("ERROR: "), 1u) << log;
    EXPECT_FALSE(two->m_font);
    EXPECT_EQ(LabelLines(*two), std::vector<std::string>{"world again and again"}) << "no widths to wrap by: one line";
    // The cache is static and outlives this test, so the entry for the missing font is taken out
    // again.
    c_ZelCanvas::m_loadedFonts.erase("guitest_missing");
}
