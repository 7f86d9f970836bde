/*
 * Checks number and UTF-8 helpers with small tables of input and expected result. Text that cannot
 * be read as a number gives zero.
 */
#include "core/text.h"

#include <gtest/gtest.h>

// Whole values gain ".0", but a form with an exponent does not: 1e20 gives "1e+20".
TEST(CoreText, FloatToTextUsesSeventeenDigits) {
    struct Case {
        double in;
        const char* out;
    } cases[] = {
        {3.0, "3.0"},           {double(0.1f), "0.10000000149011612"}, {-2.5, "-2.5"}, {0.0, "0.0"}, {1e20, "1e+20"},
        {123456.0, "123456.0"},
    };
    for (auto& c : cases) EXPECT_EQ(bb_text_FromFloat(c.in), c.out) << c.in;
}

TEST(CoreText, TextToIntReadsLeadingDigits) {
    struct Case {
        const char* in;
        int32_t out;
    } cases[] = {
        {"12.7", 12}, {"  -42abc", -42}, {"+7", 7}, {"abc", 0}, {"", 0}, {"-", 0},
    };
    for (auto& c : cases) EXPECT_EQ(bb_text_ToInt(c.in), c.out) << c.in;
}

// An exponent counts only when digits follow: "1e3x" gives 1000, while "1e" falls back to 1.
TEST(CoreText, TextToNumberReadsLongestLeadingNumber) {
    struct Case {
        const char* in;
        double out;
    } cases[] = {
        {"12.7", 12.7}, {"1e3x", 1000.0}, {"1e", 1.0}, {"-.5", -0.5}, {".", 0.0}, {"x1", 0.0}, {" 2.5 ", 2.5},
    };
    for (auto& c : cases) EXPECT_DOUBLE_EQ(bb_text_ToNumber(c.in), c.out) << c.in;
}

TEST(CoreText, Utf8RoundTripAndLength) {
    std::string s = "a";
    bb_text_AppendChar(s, 0xE9);
    bb_text_AppendChar(s, 0x20AC);
    // Length counts characters, not bytes: these take 1 + 2 + 3 = 6 bytes.
    EXPECT_EQ(bb_text_Length(s), 3);
    auto codes = bb_text_Decode(s);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[1], 0xE9u);
    EXPECT_EQ(codes[2], 0x20ACu);
}

// There is one piece more than there are separators: ",a," has two commas and gives three pieces,
// and empty text gives one empty piece.
TEST(CoreText, SplitKeepsEmptyPieces) {
    using V = std::vector<std::string>;
    struct Case {
        const char* in;
        V out;
    } cases[] = {
        {"", V{""}}, {"a", V{"a"}}, {"a,b", V{"a", "b"}}, {",a,", V{"", "a", ""}}, {"a,,b", V{"a", "", "b"}},
    };
    for (auto& c : cases) EXPECT_EQ(bb_text_Split(c.in, ','), c.out) << c.in;
}
