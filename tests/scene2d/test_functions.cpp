/*
 * Checks the small text, path, rounding, random and key-flushing helpers, largely with tables that
 * pair an input with its exact result. The input device and the C locale are process-wide, so the
 * tests that replace them save the old value and put it back. The random tests set the generator's
 * seed first, so their draws repeat from run to run.
 */
#include "scene2d/functions.h"

#include <gtest/gtest.h>

#include <clocale>

#include "core/random.h"
#include "engine/input.h"
#include "geom/timer.h"

// Parts of a second are dropped, so 59999 ms still reads 0:59. Minutes are a lone 0 below one
// minute and two digits from 60000 ms, but beyond an hour zero minutes shrink to one digit: 1:0:00
// beside 1:01:05.
TEST(Strings, MillisecsToTimeStringTable) {
    struct Case {
        int32_t ms;
        const char* text;
    } cases[] = {
        {0, "0:00"},       {5000, "0:05"},      {59999, "0:59"},      {60000, "01:00"},      {65000, "01:05"},
        {600000, "10:00"}, {3600000, "1:0:00"}, {3665000, "1:01:05"}, {90000000, "25:0:00"},
    };
    for (auto& c : cases) EXPECT_EQ(bb_strings_MillisecsToTimeString(c.ms), c.text) << c.ms;
}

// The results fit a rounded whole percent cut to three characters, sign included, before the
// percent sign: 12.34 makes 1234 and shows 123%, -1 makes -100 and shows -10%.
TEST(Strings, ToPercentTable) {
    struct Case {
        float f;
        const char* text;
    } cases[] = {
        {0.5f, "50%"},   {1, "100%"},  {12.34f, "123%"}, {0.333f, "33%"},
        {-0.5f, "-50%"}, {-1, "-10%"}, {0.005f, "1%"},   {0, "0%"},
    };
    for (auto& c : cases) EXPECT_EQ(bb_strings_ToPercent(c.f), c.text) << c.f;
}

TEST(Strings, Capitalize) {
    // The flag decides what happens to the rest of each word: true lowers it, false leaves WORLD
    // as it was.
    EXPECT_EQ(bb_strings_Capitalize("hello big WORLD", true), "Hello Big World");
    EXPECT_EQ(bb_strings_Capitalize("hello big WORLD", false), "Hello big WORLD");
    EXPECT_EQ(bb_strings_Capitalize("", true), "");
    EXPECT_EQ(bb_strings_Capitalize("a  b", true), "A  B");
}

TEST(Strings, CollapseAndStripComments) {
    const std::vector<std::string> items = {"a", "b", "a"};
    EXPECT_EQ(bb_strings_CollapseStringArray(items, ", "), "a, b, a");
    EXPECT_EQ(bb_strings_CollapseStringStack(items, ", "), "a, b, a");
    EXPECT_EQ(bb_strings_CollapseStringArray({}, ", "), "");
    // The mark counts inside quotes too, so the string literal is cut at a//b. The line separators
    // are replaced by the last argument, here nothing.
    EXPECT_EQ(bb_strings_StripComments("x = 1; // one\n// whole line\ny = \"a//b\";\n", "//", "\n", ""),
              "x = 1; y = \"a");
    // The joiner follows each line, the last one included, which is why an empty text still gives
    // one "+" below.
    EXPECT_EQ(bb_strings_StripComments("a#1|b|c#", "#", "|", ";"), "a;b;c;");
    EXPECT_EQ(bb_strings_StripComments("", "//", "\n", "+"), "+");
}

TEST(Functions, RoundAndLSet) {
    struct Case {
        float v;
        int32_t out;
    } rounds[] = {{2.5f, 3}, {-2.5f, -2}, {2.49f, 2}, {-2.51f, -3}, {0, 0}};
    // Halves go up, not away from zero: 2.5 gives 3 but -2.5 gives -2.
    for (auto& c : rounds) EXPECT_EQ(bb_functions_Round(c.v), c.out) << c.v;
    EXPECT_EQ(bb_functions_LSet("ab", 4, " "), "ab  ");
    EXPECT_EQ(bb_functions_LSet("abcdef", 4, " "), "abcd");
    EXPECT_EQ(bb_functions_LSet("ab", 5, "xy"), "abxyx");
    EXPECT_EQ(bb_functions_LSet("\xC3\xA9t\xC3\xA9", 2, " "), "\xC3\xA9t");  // counts characters
    EXPECT_EQ(bb_functions_LSet("ab", 0, " "), "");
}

TEST(Functions, PathStripping) {
    struct Case {
        const char* path;
        const char* dir;
        const char* ext;
        const char* all;
    } cases[] = {
        {"gfx/menus/icon.png", "icon.png", "gfx/menus/icon", "icon"},
        {"name", "name", "name", "name"},
        {"folder.d/name", "name", "folder.d/name", "name"},
        {"a.b.c", "a.b.c", "a.b", "a.b"},
        {"dir/", "", "dir/", ""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(bb_functions_StripDir(c.path), c.dir) << c.path;
        // Just the last dot of the file name starts an extension: a.b.c loses .c, while the dot in
        // folder.d is left alone.
        EXPECT_EQ(bb_functions_StripExt(c.path), c.ext) << c.path;
        EXPECT_EQ(bb_functions_StripAll(c.path), c.all) << c.path;
    }
}

TEST(Functions, RandStaysBelowHi) {
    bb_random_Seed = 99;
    bool seen[3] = {};
    for (int i = 0; i < 2000; ++i) {
        const int32_t r = bb_functions_Rand(0, 3);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 3);
        seen[r] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
    // An empty range gives its lower bound.
    EXPECT_EQ(bb_functions_Rand(1, 1), 1);
    for (int i = 0; i < 2000; ++i) {
        const int32_t r = bb_functions_Rand(-3, 2);
        ASSERT_GE(r, -3);
        ASSERT_LT(r, 2);
    }
    // the draw is r × (hi − lo) + lo of one generator value
    bb_random_Seed = 1234;
    const float u = bb_random_Rnd();
    // Seeding again makes the call below draw the same generator value as u.
    bb_random_Seed = 1234;
    EXPECT_EQ(bb_functions_Rand(10, 20), static_cast<int32_t>(u * 10.0f + 10.0f));
}

TEST(Functions, FlushKeysClearsTheInputDevice) {
    auto saved = bb_input_device;
    bb_input_device = bb_New<c_InputDevice>();
    bb_input_device->m_keyDown[65] = true;
    bb_input_device->m_keyHit[65] = 2;
    bb_input_device->m_charPut = 1;
    bb_functions_FlushKeys();
    EXPECT_FALSE(bb_input_device->p_KeyDown(65));
    EXPECT_EQ(bb_input_device->p_KeyHit(65), 0);
    EXPECT_EQ(bb_input_device->p_GetChar(), 0);
    bb_input_device = saved;
    bb_functions_FlushKeys();  // without a device nothing happens
}

TEST(Functions, LowerCase) {
    EXPECT_EQ(bb_stringutil_ToLower("Hello WORLD 42"), "hello world 42");
    EXPECT_EQ(bb_retrostrings_Lower("ABC"), "abc");
    EXPECT_EQ(bb_stringutil_ToLower(""), "");
}

TEST(Functions, LowerCaseBeyondAsciiFollowsTheLocale) {
    // Copied into a string because a later setlocale call may overwrite the text the pointer
    // refers to.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no UTF-8 locale";
    // The literal is split because C is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ(bb_stringutil_ToLower("\xC3\x89"
                                    "COLE \xE2\x82\xAC"),
              "\xC3\xA9"
              "cole \xE2\x82\xAC");
    EXPECT_EQ(bb_strings_Capitalize("\xC3\xA9t\xC3\xA9 \xC3\xA0 PARIS", true), "\xC3\x89t\xC3\xA9 \xC3\x80 Paris");
    std::setlocale(LC_CTYPE, saved.c_str());
}
