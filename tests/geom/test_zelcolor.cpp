/*
 * Checks a colour held as three float channels and a separate alpha: construction, packing into 24
 * bits, conversion to and from hue, saturation and lightness, random shifts, tweening and JSON.
 * Construction and the setters for a whole colour clamp channels to 0 to 1, but single-channel
 * setters, copies and tweens can leave them outside. Code that packs a colour must therefore cope
 * with such values. The random tests depend on a shared global seed, which they set before each
 * sequence of draws they compare.
 */
#include "geom/zelcolor.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/random.h"

namespace {

// Alpha is not compared here, so tests that care about it check m_alpha themselves.
void expectRgb(const c_ZelColor& c, float r, float g, float b) {
    EXPECT_FLOAT_EQ(c.p_r(), r);
    EXPECT_FLOAT_EQ(c.p_g(), g);
    EXPECT_FLOAT_EQ(c.p_b(), b);
}

}  // namespace

// An alpha of -1 becomes 1, while 3 is kept as given.
TEST(ZelColor, ConstructionClampsChannelsButNotAlpha) {
    auto c = c_ZelColor::m_new(2, -1, 0.5f, -1);
    expectRgb(*c, 1, 0, 0.5f);
    EXPECT_FLOAT_EQ(c->m_alpha, 1);
    c->p_Set15(0.1f, 0.2f, 0.3f, 0.25f);
    EXPECT_FLOAT_EQ(c->m_alpha, 0.25f);
    c->p_Set15(0.1f, 0.2f, 0.3f, 3);
    EXPECT_FLOAT_EQ(c->m_alpha, 3);
    expectRgb(*c_ZelColor::m_new2(c_Vector3(-2, 0.5f, 7)), 0, 0.5f, 1);
    expectRgb(*c_ZelColor::m_new4(), 1, 1, 1);
    auto raw = c_ZelColor::m_new4();
    raw->p_r2(1.5f);
    raw->m_alpha = 0.3f;
    auto copy = c_ZelColor::m_new3(*raw);
    EXPECT_FLOAT_EQ(copy->p_r(), 1.5f);  // copies keep channels as they are
    EXPECT_FLOAT_EQ(copy->m_alpha, 0.3f);
    EXPECT_NE(copy->m_rgb, raw->m_rgb);
    copy->p_Set16({0.2f, -1, 9});
    expectRgb(*copy, 0.2f, 0, 1);
}

// Each channel is multiplied by 255 and truncated, with red in the top byte: 0.999 gives 254.7 and
// so 254. Setting from a packed value leaves alpha alone.
TEST(ZelColor, PackedValueTable) {
    struct Case {
        float r, g, b;
        int32_t hex;
    } cases[] = {
        {1, 1, 1, 0xFFFFFF},
        {0, 0, 0, 0},
        {0.999f, 0.5f, 0, (254 << 16) | (127 << 8)},  // truncation, not rounding
        {1, 128.0f / 255.0f, 0, 0xFF8000},
    };
    for (auto& c : cases) EXPECT_EQ(c_ZelColor::m_new(c.r, c.g, c.b)->p_GetHex(), c.hex) << c.r;

    auto c = c_ZelColor::m_new(0, 0, 0, 0.5f);
    c->p_Set18(0xFF8000);
    expectRgb(*c, 1, 128.0f / 255.0f, 0);
    EXPECT_FLOAT_EQ(c->m_alpha, 0.5f);
    expectRgb(*c_ZelColor::m_new5(0x0000FF), 0, 0, 1);
    expectRgb(*c_ZelColor::m_new5(static_cast<int32_t>(0xFF00FF00u)), 0, 1, 0);  // bits above 24 ignored
}

// The stored channel stays 1.5 and only the packed byte is limited. Unlimited, a blue of 300 would
// give 76500 and spill into the bits of green and red.
TEST(ZelColor, ChannelsOutOfRangeStayInTheirByte) {
    auto c = c_ZelColor::m_new4();
    c->p_r2(1.5f);
    EXPECT_FLOAT_EQ(c->p_r(), 1.5f);
    EXPECT_EQ(c->p_GetHex(), 0xFFFFFF);
    c->p_g2(-0.5f);
    EXPECT_EQ(c->p_GetHex(), 0xFF00FF);
    c->p_b2(300);
    EXPECT_EQ(c->p_GetHex(), 0xFF00FF);
}

TEST(ZelColor, HslTable) {
    struct Case {
        float r, g, b, h, s, l;
    } cases[] = {
        {1, 0, 0, 0, 1, 0.5f},
        {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
        {0, 0, 1, 2.0f / 3.0f, 1, 0.5f},
        {0, 1, 0, 1.0f / 3.0f, 1, 0.5f},
        {1, 0, 0.5f, 11.0f / 12.0f, 1, 0.5f},  // g < b adds a full turn
        {0.2f, 0.1f, 0.1f, 0, 1.0f / 3.0f, 0.15f},
        {0.9f, 0.8f, 0.8f, 0, 1.0f / 3.0f, 0.85f},
    };
    for (auto& c : cases) {
        auto hsl = c_ZelColor::m_new(c.r, c.g, c.b)->p_GetHSL();
        EXPECT_NEAR(hsl->p_x(), c.h, 1e-6f) << c.r << c.g << c.b;
        EXPECT_NEAR(hsl->p_y(), c.s, 1e-6f);
        EXPECT_NEAR(hsl->p_z(), c.l, 1e-6f);
        // and back
        auto back = c_ZelColor::m_new4();
        back->p_SetHSL2(*hsl);
        EXPECT_NEAR(back->p_r(), c.r, 1e-5f);
        EXPECT_NEAR(back->p_g(), c.g, 1e-5f);
        EXPECT_NEAR(back->p_b(), c.b, 1e-5f);
    }
    auto grey = c_ZelColor::m_new(0, 0, 0, 0.5f);
    grey->p_SetHSL(0, 0, 0.3f);
    expectRgb(*grey, 0.3f, 0.3f, 0.3f);
    EXPECT_FLOAT_EQ(grey->m_alpha, 0.5f);
    auto green = c_ZelColor::m_new4();
    green->p_SetHSL(1.0f / 3.0f, 1, 0.5f);
    EXPECT_NEAR(green->p_r(), 0, 1e-6f);
    EXPECT_NEAR(green->p_g(), 1, 1e-6f);
    EXPECT_NEAR(green->p_b(), 0, 1e-6f);
}

TEST(ZelColor, ShiftHslWrapsHue) {
    auto c = c_ZelColor::m_new4();
    c->p_SetHSL(0.5f, 1, 0.5f);  // cyan
    // Hue wraps, 0.5 + 0.75 = 1.25 becoming 0.25, whereas the saturation shift of -2 below stops
    // at 0.
    c->p_ShiftHSL(0.75f, 0, 0);
    EXPECT_NEAR(c->p_GetHSL()->p_x(), 0.25f, 1e-5f);
    c->p_ShiftHSL(0, -2, 0);
    EXPECT_FLOAT_EQ(c->p_GetHSL()->p_y(), 0);
}

TEST(ZelColor, RandomShiftsStayInRangeAndFollowTheSeed) {
    auto a = c_ZelColor::m_new(0.5f, 0.5f, 0.5f);
    auto b = c_ZelColor::m_new(0.5f, 0.5f, 0.5f);
    bb_random_Seed = 77;
    a->p_Shift(0.2f);
    bb_random_Seed = 77;
    // Separate declarators are evaluated in order, matching the draws for red, green and blue. As
    // function arguments the three calls would have no fixed order.
    const float u1 = bb_random_Rnd(), u2 = bb_random_Rnd(), u3 = bb_random_Rnd();
    expectRgb(*a, 0.5f * (0.8f + 0.4f * u1), 0.5f * (0.8f + 0.4f * u2), 0.5f * (0.8f + 0.4f * u3));
    b->p_ShiftBrightness(0.5f, false);
    expectRgb(*b, 0.75f, 0.75f, 0.75f);
    // The factor is 1 plus the amount, so 0.75 doubles to 1.5 and is clamped to 1.
    b->p_ShiftBrightness(1, false);
    expectRgb(*b, 1, 1, 1);
    bb_random_Seed = 5;
    b->p_Set15(0.5f, 0.5f, 0.5f).p_ShiftBrightness(0.5f, true);
    bb_random_Seed = 5;
    // One draw serves all three channels, which keeps their proportions: a draw of 0.25 gives x =
    // -0.25 and channels of 0.375.
    const float x = 2 * 0.5f * bb_random_Rnd() - 0.5f;
    expectRgb(*b, 0.5f * (1 + x), 0.5f * (1 + x), 0.5f * (1 + x));
}

TEST(ZelColor, MatchesIsExact) {
    auto a = c_ZelColor::m_new(0.1f, 0.2f, 0.3f, 1);
    auto b = c_ZelColor::m_new(0.1f, 0.2f, 0.3f, 0.5f);
    EXPECT_TRUE(a->p_Matches(*b, false));
    EXPECT_FALSE(a->p_Matches(*b, true));
    EXPECT_TRUE(a->p_Matches2(c_Vector3(0.1f, 0.2f, 0.3f)));
    EXPECT_FALSE(a->p_Matches2(c_Vector3(0.1f, 0.2f, 0.3000001f)));
}

// The step is distance times rate times the last argument: 0.25 * 2 reaches 0.5, then 0.5 * 4 adds
// twice the remaining 0.5. A rate of 1 lands on the target even with 0 as the last argument.
TEST(ZelColor, TweenMovesChannelsAndKeepsAlpha) {
    auto c = c_ZelColor::m_new(0, 0, 0, 0.5f);
    auto white = c_ZelColor::m_new4();
    c->p_TweenTo3(*white, 0.25f, 2);
    expectRgb(*c, 0.5f, 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(c->m_alpha, 0.5f);
    c->p_TweenTo3(*white, 0.5f, 4);  // not clamped: overshoots past white
    expectRgb(*c, 1.5f, 1.5f, 1.5f);
    c->p_TweenTo3(*c_ZelColor::m_new(0.2f, 0.3f, 0.4f), 1, 0);
    expectRgb(*c, 0.2f, 0.3f, 0.4f);
}

// Channels are rounded to three decimals, halves away from zero, and alpha is written only when it
// is not 1. Keys come out in alphabetical order.
TEST(ZelColor, JsonFormTable) {
    struct Case {
        float r, g, b, a;
        const char* text;
    } cases[] = {
        {0.12345f, 1, 0, 1, R"({"b":0.0,"g":1.0,"r":0.12300000339746475})"},
        {0.12345f, 1, 0, 0.5f, R"({"a":0.5,"b":0.0,"g":1.0,"r":0.12300000339746475})"},
        {0.0005f, 0.25f, 0.9996f, 1, R"({"b":1.0,"g":0.25,"r":0.0010000000474974513})"},
    };
    for (auto& c : cases) EXPECT_EQ(c_ZelColor::m_new(c.r, c.g, c.b, c.a)->p_ToJson()->p_ToJsonText(), c.text);
    EXPECT_FLOAT_EQ(c_ZelColor::m_Round3(-0.0005f), -0.001f);
    EXPECT_FLOAT_EQ(c_ZelColor::m_Round3(0.0005f), 0.001f);
}

TEST(ZelColor, JsonReader) {
    testing::internal::CaptureStdout();
    auto white = c_ZelColor::m_CreateFromJson(nullptr);
    // The capture ends before the first check, so failure messages are not swallowed with the log.
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERROR: tried to load from null color json!"), std::string::npos);
    expectRgb(*white, 1, 1, 1);

    // An absent channel reads as 0 and an absent alpha as 1, so an empty object is black while a
    // null one is white.
    auto black = c_ZelColor::m_CreateFromJson(c_JsonObject::m_new());
    expectRgb(*black, 0, 0, 0);
    EXPECT_FLOAT_EQ(black->m_alpha, 1);

    auto c = c_ZelColor::m_CreateFromJson(bb_json_ParseObject(R"({"r":2,"g":-1,"b":0.5,"a":1.5})"));
    expectRgb(*c, 1, 0, 0.5f);
    EXPECT_FLOAT_EQ(c->m_alpha, 1.5f);

    // The exact match holds because these channels have no more than three decimals; 0.12345 would
    // come back as 0.123.
    auto round = c_ZelColor::m_CreateFromJson(c_ZelColor::m_new(0.3f, 0.6f, 0.9f, 0.25f)->p_ToJson());
    EXPECT_TRUE(round->p_Matches(*c_ZelColor::m_new(0.3f, 0.6f, 0.9f, 0.25f), true));
}
