/*
 * Builds JSON values in memory or parses them from text, then checks what the getters return and
 * what printing gives, often by sending one form through the other and back. Values are held
 * through Ref, so a container can be shared or even hold itself. Refused text gives a null result
 * and a line on stdout, so the tests that look for that line capture stdout around the call. A
 * capture has to start before the call that logs and be fetched before the next one starts.
 */
#include "core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Json, PrintsCompactSortedAndTyped) {
    auto obj = c_JsonObject::m_new();
    obj->p_SetInt("wid", 12);
    obj->p_SetFloat("b", 0.5f);
    obj->p_SetFloat("a", 2.0f);
    // The float is widened to double before printing, so its rounding error shows: 0.1f comes out
    // as 0.10000000149011612, while 0.5f is exact and stays short.
    obj->p_SetFloat("c", 0.1f);
    obj->p_SetBool("on", true);
    obj->p_SetString("name", "Kelp \"one\"");
    // Both slots exist from the start, and the one never set prints as null.
    auto arr = c_JsonArray::m_new(2);
    arr->p_SetInt(0, -3);
    obj->p_Set("list", arr);
    // Setting null keeps the key with a null value; it does not remove the entry.
    obj->p_Set("nothing", nullptr);
    EXPECT_EQ(obj->p_ToJsonText(), R"({"a":2.0,"b":0.5,"c":0.10000000149011612,"list":[-3,null],"name":"Kelp \"one\"",)"
                                   R"("nothing":null,"on":true,"wid":12})");
}

// m_new makes whole numbers, printed without a point; m_new2 makes floating ones, which keep ".0"
// or an exponent. That difference in the text lets the kind survive a write and a read.
TEST(Json, NumberTextTable) {
    struct Case {
        Ref<c_JsonValue> value;
        const char* text;
    } cases[] = {
        {c_JsonNumber::m_new(0), "0"},
        {c_JsonNumber::m_new(-2147483648LL), "-2147483648"},
        {c_JsonNumber::m_new2(0.0), "0.0"},
        {c_JsonNumber::m_new2(-1.5f), "-1.5"},
        {c_JsonNumber::m_new2(1e20f), "1.0000000200408773e+20"},
        {c_JsonNumber::m_new2(123456.0f), "123456.0"},
        {c_JsonNumber::m_new2(0.1235f), "0.12349999696016312"},
    };
    for (auto& c : cases) EXPECT_EQ(bb_json_Print(c.value), c.text);
}

TEST(Json, StringsAreEscapedTheStandardWayAndReadBack) {
    // The space after \x01 ends the hex escape, which would otherwise take the f as another digit.
    // The last five bytes are two UTF-8 characters, which are copied and not escaped, as is the
    // slash.
    const std::string tricky = "a\"b\\c\nd\te\r\x01 f/\xC3\xA9\xE2\x82\xAC";
    auto obj = c_JsonObject::m_new();
    obj->p_SetString("script", tricky);
    const std::string text = obj->p_ToJsonText();
    EXPECT_EQ(text, "{\"script\":\"a\\\"b\\\\c\\nd\\te\\r\\u0001 f/\xC3\xA9\xE2\x82\xAC\"}");
    auto back = bb_json_ParseObject(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->p_GetString("script"), tricky);
}

TEST(Json, EveryControlByteHasItsOwnEscapeAndReadsBack) {
    static const char hex[] = "0123456789abcdef";
    for (int c = 0; c < 0x20; ++c) {
        // Built from a count and a character, so byte 0 becomes part of the text instead of ending
        // it.
        const std::string text = "a" + std::string(1, static_cast<char>(c)) + "b";
        std::string escape;
        switch (c) {
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        default: escape = std::string("\\u00") + hex[c >> 4] + hex[c & 15];
        }
        auto arr = c_JsonArray::m_new();
        arr->p_Push(c_JsonString::m_new(text));
        const std::string json = arr->p_ToJsonText();
        EXPECT_EQ(json, "[\"a" + escape + "b\"]") << "byte " << c;
        auto back = bb_json_ParseArray(json);
        ASSERT_TRUE(back) << json;
        EXPECT_EQ(back->p_GetString(0, "?"), text) << "byte " << c;
    }
}

TEST(Json, NonFiniteFloatsAreWrittenAsZero) {
    auto arr = c_JsonArray::m_new();
    arr->p_Push(c_JsonNumber::m_new2(std::numeric_limits<double>::infinity()));
    arr->p_Push(c_JsonNumber::m_new2(std::nan("")));
    arr->p_Push(c_JsonNumber::m_new2(-std::numeric_limits<float>::infinity()));
    // The warning is written while printing, not when the values are made, so the capture starts
    // here. One line gives the count for the whole text.
    testing::internal::CaptureStdout();
    const std::string text = arr->p_ToJsonText();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(text, "[0.0,0.0,0.0]");
    EXPECT_NE(log.find("3 infinite or NaN"), std::string::npos) << log;
    ASSERT_TRUE(bb_json_Parse(text));
}

TEST(Json, ParsesEveryKind) {
    auto v = bb_json_Parse(R"( [1, -2.5, 1e2, "x\u00e9", true, false, null, {"k": [ ]}, 9000000000] )");
    ASSERT_TRUE(v);
    auto arr = v->p_AsArray();
    ASSERT_TRUE(arr);
    ASSERT_EQ(arr->p_Length(), 9);
    EXPECT_EQ(arr->p_GetInt(0), 1);
    EXPECT_FLOAT_EQ(arr->p_GetFloat(1), -2.5f);
    // Reading a fraction as an int cuts toward zero: -2.5 gives -2, not -3.
    EXPECT_EQ(arr->p_GetInt(1), -2);
    EXPECT_FLOAT_EQ(arr->p_GetFloat(2), 100.0f);
    EXPECT_EQ(arr->p_GetString(3), "x\xC3\xA9");
    EXPECT_TRUE(arr->p_GetBool(4));
    // The default is true, so a false result can only come from the stored value.
    EXPECT_FALSE(arr->p_GetBool(5, true));
    EXPECT_TRUE(arr->p_Get(6)->p_IsNull());
    ASSERT_TRUE(arr->p_GetObject(7));
    ASSERT_TRUE(arr->p_GetObject(7)->p_GetArray("k"));
    EXPECT_EQ(arr->p_GetObject(7)->p_GetArray("k")->p_Length(), 0);
    // 9000000000 does not fit an int32_t but is kept as a whole number, so it can be read as a
    // float and is written back digit for digit below.
    EXPECT_FLOAT_EQ(arr->p_GetFloat(8), 9e9f);
    // whole numbers stay whole and floats stay floats when written back
    EXPECT_EQ(arr->p_ToJsonText(), R"([1,-2.5,100.0,"x)"
                                   "\xC3\xA9"
                                   R"(",true,false,null,{"k":[]},9000000000])");
}

TEST(Json, GettersFallBackToDefaults) {
    auto obj = bb_json_ParseObject(R"({"n": 3, "s": "7", "b": true, "o": {}, "f": 2.75})");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->p_GetInt("missing", -1), -1);
    EXPECT_FLOAT_EQ(obj->p_GetFloat("missing", 0.5f), 0.5f);
    EXPECT_EQ(obj->p_GetString("missing", "dflt"), "dflt");
    // The default applies to a missing key as well as to a value of another kind; the string "7"
    // is not converted to a number.
    EXPECT_TRUE(obj->p_GetBool("missing", true));
    // another kind under the key gives the default too
    EXPECT_EQ(obj->p_GetInt("s", -1), -1);
    EXPECT_EQ(obj->p_GetString("n", "d"), "d");
    EXPECT_FALSE(obj->p_GetBool("n"));
    EXPECT_FALSE(obj->p_GetArray("o"));
    EXPECT_TRUE(obj->p_GetObject("o"));
    EXPECT_FALSE(obj->p_GetObject("missing"));
    // numbers convert both ways
    EXPECT_FLOAT_EQ(obj->p_GetFloat("n"), 3.0f);
    EXPECT_EQ(obj->p_GetInt("f"), 2);
    EXPECT_TRUE(obj->p_Contains("b"));
    EXPECT_TRUE(obj->p_Remove("b"));
    EXPECT_FALSE(obj->p_Contains("b"));
    // Keys come back sorted, not in the order of the text, and without the removed "b".
    EXPECT_EQ(obj->p_Keys(), (std::vector<std::string>{"f", "n", "o", "s"}));
    EXPECT_EQ(obj->p_Count(), 4);
}

// With one slot, index 0 is the valid one; -1 and 1 are the nearest misses. Reads outside give
// null or the default, and writes outside log a line and neither grow nor change the array.
TEST(Json, ArrayIndexesOutsideAreHarmless) {
    auto arr = c_JsonArray::m_new(1);
    EXPECT_FALSE(arr->p_Get(-1));
    EXPECT_FALSE(arr->p_Get(1));
    EXPECT_EQ(arr->p_GetInt(5, 42), 42);
    testing::internal::CaptureStdout();
    arr->p_SetInt(1, 3);
    arr->p_SetString(-1, "x");
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("outside an array"), std::string::npos);
    EXPECT_EQ(arr->p_Length(), 1);
    EXPECT_EQ(arr->p_ToJsonText(), "[null]");
}

TEST(Json, MalformedTextGivesNullAndALoggedLine) {
    // Among these are text left over after a complete value, a trailing comma, a byte that is not
    // UTF-8 and a number too large for a double. None of them gives a partial result.
    const char* bad[] = {
        "",    "   ",    "[1,2",       "{\"a\":}",  "[1,]",       "{'a':1}", "[1] x",
        "nul", "\"open", "[\"\xFF\"]", "{\"a\" 1}", "[1e999999]", "[NaN]",
    };
    for (const char* text : bad) {
        testing::internal::CaptureStdout();
        auto v = bb_json_Parse(text);
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(v) << text;
        EXPECT_NE(log.find("JSON: cannot read the text"), std::string::npos) << text;
    }
}

TEST(Json, WrongTopKindForTypedParse) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bb_json_ParseObject("[1]"));
    // An empty object is valid JSON but not an array, so the typed parse gives null just as it
    // does for broken text.
    EXPECT_FALSE(bb_json_ParseArray("{}"));
    EXPECT_FALSE(bb_json_ParseArray("[1"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(bb_json_ParseArray("[]"));
}

TEST(Json, DeepNestingIsRefusedWithoutExhaustingTheStack) {
    // 200000 levels, closed correctly, so the depth alone is the reason for refusal.
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bb_json_Parse(deep));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("nested deeper"), std::string::npos);

    // Exactly the maximum depth is still accepted, so the limit is inclusive, and the printer must
    // reach that depth too for the text to match.
    const std::string ok = std::string(bb_json_MaxDepth, '[') + std::string(bb_json_MaxDepth, ']');
    auto v = bb_json_Parse(ok);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->p_ToJsonText(), ok);
}

TEST(Json, ContainerInsideItselfPrintsWithoutRunningAway) {
    auto arr = c_JsonArray::m_new();
    arr->p_Push(c_JsonNumber::m_new(1));
    // The array now holds a reference to itself, so printing has to stop at some depth. The text
    // must still parse, so it may not nest deeper than the reader accepts.
    arr->p_Push(arr);
    testing::internal::CaptureStdout();
    const std::string text = arr->p_ToJsonText();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(bb_json_Parse(text));
    arr->m_data.clear();  // break the cycle so the array is freed
}

TEST(Json, SharedValuesAndTypedReferences) {
    auto inner = c_JsonObject::m_new();
    auto a = c_JsonArray::m_new();
    a->p_Push(inner);
    a->p_Push(inner);
    // Set after both pushes, yet it shows in both places: the array refers to one object and holds
    // no copies.
    inner->p_SetInt("x", 1);
    EXPECT_EQ(a->p_ToJsonText(), R"([{"x":1},{"x":1}])");
    Ref<c_JsonValue> v = a;
    EXPECT_EQ(v->p_AsArray(), a);
    EXPECT_FALSE(v->p_AsObject());
    EXPECT_EQ(v->p_StringValue(), "");
    EXPECT_EQ(bb_json_Print(nullptr), "null");
}

// Out of range gives zero, not the nearest limit, both for numbers written with an exponent and
// for whole ones. The two int32_t limits themselves come through unchanged.
TEST(Json, IntValueOfOutOfRangeNumbersIsZero) {
    auto v = bb_json_ParseArray("[3e10, -3e10, 9000000000, 2147483647, -2147483648]");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->p_GetInt(0), 0);
    EXPECT_EQ(v->p_GetInt(1), 0);
    EXPECT_EQ(v->p_GetInt(2), 0);
    EXPECT_EQ(v->p_GetInt(3), 2147483647);
    EXPECT_EQ(v->p_GetInt(4), -2147483647 - 1);
}

TEST(Json, FloatValueOfNumbersBeyondTheFloatRangeIsZero) {
    // A shared file must not hand an infinite coordinate to drawing or physics.
    auto v = bb_json_ParseArray(
        "[1e39, -1e39, 1e300, 3.4028234663852886e+38, 3.40282347e+38, "
        "-3.40282347e+38, 3.4028236e+38, 1e-50, 2.5]");
    ASSERT_TRUE(v);
    struct Case {
        int32_t index;
        float value;
    } cases[] = {
        {0, 0.0f},
        {1, 0.0f},
        {2, 0.0f},
        {3, std::numeric_limits<float>::max()},  // the largest float, written in full
        {4, std::numeric_limits<float>::max()},  // the same, written with nine digits
        {5, -std::numeric_limits<float>::max()},
        {6, 0.0f},  // rounds to infinity as a float
        {7, 0.0f},  // underflows to zero
        {8, 2.5f},
    };
    // The range has to be judged after rounding to float. 3.40282347e+38 is slightly above the
    // largest float yet rounds down to it and is kept, while 3.4028236e+38 lies past the halfway
    // point to the next step and would become infinite.
    for (const auto& c : cases) {
        // The default of -1 tells the cases apart: a zero here comes from converting the stored
        // number, not from a missing element.
        const float f = v->p_GetFloat(c.index, -1.0f);
        EXPECT_TRUE(std::isfinite(f)) << c.index;
        EXPECT_EQ(f, c.value) << c.index;
    }
    auto obj = bb_json_ParseObject(R"({"x":1e39,"y":-7})");
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->p_GetFloat("x", 5.0f), 0.0f);
    EXPECT_EQ(obj->p_GetFloat("y", 5.0f), -7.0f);
    // Made directly, because the parser refuses NaN in text.
    EXPECT_EQ(c_JsonNumber::m_new2(std::nan(""))->p_FloatValue(), 0.0f);
    // Beyond the double range the text itself is refused.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bb_json_Parse("[1e400]"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("JSON: cannot read the text"), std::string::npos);
}

// In text that is not well-formed UTF-8, each bad byte is written as the character with that code:
// 0xFF becomes U+00FF, which is C3 BF in UTF-8. The surrogate's three bytes so become three
// characters of two bytes each.
TEST(Json, TextThatIsNotUtf8StillWritesAReadableFile) {
    struct Case {
        std::string in, readBack;
    } cases[] = {
        {"a\xFF"
         "b",
         "a\xC3\xBF"
         "b"},                                           // a stray byte becomes that byte's character
        {"\xC3", "\xC3\x83"},                            // a sequence cut short
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},    // an encoded surrogate
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                // an overlong form
        {"ok \xF0\x9F\x90\x9F", "ok \xF0\x9F\x90\x9F"},  // well-formed text is copied
        // Well-formed characters at the edges of their ranges are copied too.
        {"\xC2\x80 \xDF\xBF \xD0\xBF", "\xC2\x80 \xDF\xBF \xD0\xBF"},
        {"\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80", "\xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80"},
        {"\xEF\xBF\xBD \xEF\xBF\xBF", "\xEF\xBF\xBD \xEF\xBF\xBF"},
        {"\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF", "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF"},
        // Just past the top: not a character, so each byte is one.
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
    };
    for (auto& c : cases) {
        auto obj = c_JsonObject::m_new();
        // The same text serves as key and value, so both have to be repaired alike; the lookup
        // below uses the repaired key.
        obj->p_SetString(c.in, c.in);
        auto back = bb_json_ParseObject(obj->p_ToJsonText());
        ASSERT_TRUE(back) << obj->p_ToJsonText();
        EXPECT_EQ(back->p_GetString(c.readBack), c.readBack);
    }
}
