// Cell and synapse options: variants, sliders, their texts and JSON objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json.h"
#include "neuro/options.h"
#include "neuro_helpers.h"

using neuro_test::LogCapture;

namespace {

// Pins down how options behave as values that are stepped through and stored as JSON. A variant
// option picks one of four name slots, and a slider holds a float within a minimum, default and
// maximum; both go through c_Choice for JSON, copies and lookup by label. Tables of named cases
// feed the parameterised tests, and the single tests cover log lines, wrap-around and lists. Each
// test builds its own options, so the order of the tests does not matter. The JSON texts are
// compared whole, which fixes key order and number format too.
struct CompactionCase {
    const char* name;
    std::vector<std::string> given;
    std::vector<std::string> expected;
    int32_t count;
};

class OptionsCompaction : public testing::TestWithParam<CompactionCase> {};

// The rows fit one pass from the left in which an empty slot pulls all later names down by one and
// is not looked at again. {"", "A", "", "B"} becomes {"A", "", "B", ""} and then {"A", "B", "",
// ""}, while {"", "", "A", "B"} ends as {"", "A", "B", ""} because slot 0 received another empty
// name.
TEST_P(OptionsCompaction, OnePassClosesSingleGaps) {
    const CompactionCase& c = GetParam();
    auto v = c_ChoiceVariant::m_new("L", c.given[0], c.given[1], c.given[2], c.given[3], 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v->m_variantNames[i], c.expected[static_cast<size_t>(i)]) << i;
    // The count is the run of names before the first empty slot, so {"", "A", "B", ""} counts 0
    // and not 2.
    EXPECT_EQ(v->p_Count(), c.count);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsCompaction,
                         testing::Values(CompactionCase{"Full", {"A", "B", "C", "D"}, {"A", "B", "C", "D"}, 4},
                                         CompactionCase{"GapFirstAndThird", {"", "A", "", "B"}, {"A", "B", "", ""}, 2},
                                         CompactionCase{"TwoGapsAtFront", {"", "", "A", "B"}, {"", "A", "B", ""}, 0},
                                         CompactionCase{"GapThird", {"A", "B", "", "C"}, {"A", "B", "C", ""}, 3},
                                         CompactionCase{"None", {"", "", "", ""}, {"", "", "", ""}, 0}),
                         [](const testing::TestParamInfo<CompactionCase>& info) {
                             // gtest accepts only letters, digits and underscores here, and the
                             // names must differ within the suite.
                             return std::string(info.param.name);
                         });

struct FlipCase {
    const char* name;
    // How many slots get a name, filled from slot 0; the others stay empty.
    int32_t names;
    int32_t from;
    bool up;
    int32_t to;
};

class OptionsVariantFlip : public testing::TestWithParam<FlipCase> {};

TEST_P(OptionsVariantFlip, WrapsWithinTheNamedSlots) {
    const FlipCase& c = GetParam();
    const std::string n[4] = {"A", "B", "C", "D"};
    auto v = c_ChoiceVariant::m_new("L", c.names > 0 ? n[0] : "", c.names > 1 ? n[1] : "", c.names > 2 ? n[2] : "",
                                    c.names > 3 ? n[3] : "", c.from);
    // The step wraps by the number of names, not by the four slots: with two names, up from 1
    // gives 0 and down from 0 gives 1.
    v->p_Flip3(c.up);
    EXPECT_EQ(v->m_selected, c.to);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsVariantFlip,
                         testing::Values(FlipCase{"TwoUpFromLast", 2, 1, true, 0},
                                         FlipCase{"TwoDownFromFirst", 2, 0, false, 1},
                                         FlipCase{"FourUp", 4, 2, true, 3}, FlipCase{"FourUpFromLast", 4, 3, true, 0},
                                         FlipCase{"OneNameStays", 1, 0, true, 0},
                                         // Without names there is no range to wrap into: a defined 0.
                                         FlipCase{"NoNamesUp", 0, 0, true, 0}, FlipCase{"NoNamesDown", 0, 0, false, 0}),
                         [](const testing::TestParamInfo<FlipCase>& info) { return std::string(info.param.name); });

TEST(Options, VariantTextListsEverySlotAndTheSelection) {
    auto v = c_ChoiceVariant::m_new("Mode", "A", "B", "", "", 1);
    // Empty slots are still printed, so the text has four entries however many names are set.
    EXPECT_EQ(v->p_ToString(), "Mode | 0)'A' 1)'B' 2)'' 3)''  | selected : 1");
    EXPECT_EQ(v->p_GetSelectedName(), "B");
}

TEST(Options, SetByNameIgnoresCaseAndKeepsTheSelectionOnAMiss) {
    auto v = c_ChoiceVariant::m_new("Mode", "Fast", "Slow", "", "", 0);
    // Moving from 0 to 1 first lets the checks below tell a kept selection from one that fell back
    // to 0.
    v->p_SetByName("SLOW");
    EXPECT_EQ(v->m_selected, 1);
    // The empty name must miss too, although slots 2 and 3 hold empty strings that would equal it.
    for (const std::string& bad : {std::string("Medium"), std::string("")}) {
        // A new capture for each name keeps the counts at 1 per miss.
        LogCapture log;
        v->p_SetByName(bad);
        EXPECT_EQ(v->m_selected, 1);
        EXPECT_EQ(log.Count("ERROR: could not select variant '" + bad + "' for option 'Mode'"), 1);
        EXPECT_EQ(log.Count("Mode | 0)'Fast'"), 1);
    }
}

TEST(Options, SliderStopsAndStepsOfTheSevenStopScale) {
    auto s = c_ChoiceSlider::m_new("Gain", 0.0f, 5.0f, 10.0f, 5.0f);
    // Seven stops at min + i * (max - min) / 7, rounded to four decimals: 10 / 7 = 1.428571 gives
    // 1.4286. The rounding matters, since EXPECT_FLOAT_EQ allows only 4 ULPs and the unrounded
    // value would fail.
    const std::vector<float> expected = {0.0f, 1.4286f, 2.8571f, 4.2857f, 5.7143f, 7.1429f, 8.5714f};
    const std::vector<float> stops = s->p_Stops();
    ASSERT_EQ(stops.size(), expected.size());
    for (size_t i = 0; i < stops.size(); ++i) EXPECT_FLOAT_EQ(stops[i], expected[i]) << i;
    // A value of 5 lies halfway between stops 3 (4.2857) and 4 (5.7143). Both directions count it
    // as stop 3, so up gives stop 4 and down gives stop 2 (2.8571), passing over 4.2857.
    s->p_Flip3(true);
    EXPECT_FLOAT_EQ(s->m_value, 5.7143f);
    s->m_value = 5.0f;
    s->p_Flip3(false);
    EXPECT_FLOAT_EQ(s->m_value, 2.8571f);
    // The maximum is not a stop: up from the last stop wraps to the minimum.
    s->m_value = 8.5714f;
    s->p_Flip3(true);
    EXPECT_FLOAT_EQ(s->m_value, 0.0f);
    s->p_Flip3(false);
    EXPECT_FLOAT_EQ(s->m_value, 8.5714f);
}

struct ClampCase {
    const char* name;
    float min, def, max, value, expected;
};

class OptionsSliderClamp : public testing::TestWithParam<ClampCase> {};

// The expected values match max(min, min(value, max)), where the minimum wins when the range is
// inverted: for 10 to 0, the value 20 becomes 0 and then 10. Testing the lower bound first and
// then returning the maximum for anything above it would pass for 7 but fail for 20.
TEST_P(OptionsSliderClamp, SetValueKeepsTheRange) {
    const ClampCase& c = GetParam();
    auto s = c_ChoiceSlider::m_new("S", c.min, c.def, c.max, c_ChoiceSlider::m_NOT_GIVEN);
    // NaN compares false with both bounds, so a plain pair of comparisons would let it through; it
    // must come out as the minimum.
    s->p_SetValue2(c.value);
    EXPECT_FLOAT_EQ(s->m_value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionsSliderClamp,
                         testing::Values(ClampCase{"Above", 0, 5, 10, 20, 10}, ClampCase{"Below", 0, 5, 10, -3, 0},
                                         ClampCase{"Inside", 0, 5, 10, 7.5f, 7.5f},
                                         ClampCase{"AtMaximum", 0, 5, 10, 10, 10},
                                         ClampCase{"EmptyRange", 3, 3, 3, 9, 3},
                                         // An inverted range and a NaN still give one defined value.
                                         ClampCase{"InvertedRange", 10, 5, 0, 7, 10},
                                         ClampCase{"InvertedRangeHigh", 10, 5, 0, 20, 10},
                                         ClampCase{"NaN", 0, 5, 10, std::numeric_limits<float>::quiet_NaN(), 0}),
                         [](const testing::TestParamInfo<ClampCase>& info) { return std::string(info.param.name); });

// With minimum equal to maximum the stops coincide and their spacing is 0, so a stop index found
// by dividing by the spacing would be undefined. Both directions must still land on 3.
TEST(Options, AnEmptySliderRangeStepsOntoItsOneValue) {
    auto s = c_ChoiceSlider::m_new("S", 3.0f, 3.0f, 3.0f, 3.0f);
    s->p_Flip3(true);
    EXPECT_FLOAT_EQ(s->m_value, 3.0f);
    s->p_Flip3(false);
    EXPECT_FLOAT_EQ(s->m_value, 3.0f);
}

// The marker itself is not kept: the value becomes 0, even though the range 1 to 3 does not
// contain 0 and the default is 2.
TEST(Options, MinusTwoHundredFiftyFiveMarksAValueNotGiven) {
    auto s = c_ChoiceSlider::m_new("S", 1.0f, 2.0f, 3.0f, -255.0f);
    EXPECT_FLOAT_EQ(s->m_value, 0.0f);
    EXPECT_FLOAT_EQ(s->p_Minimum(), 1.0f);
    EXPECT_FLOAT_EQ(s->p_Default(), 2.0f);
    EXPECT_FLOAT_EQ(s->p_Maximum(), 3.0f);
    EXPECT_FLOAT_EQ(c_ChoiceSlider::m_new("S", 1.0f, 2.0f, 3.0f, 2.5f)->m_value, 2.5f);
    // The range part comes from the range object itself, so only the text around it and the form
    // 0.0 are fixed here.
    EXPECT_EQ(s->p_ToString(), "S | range : " + s->m_range->p_ToString2(false) + " | current : 0.0");
}

struct JsonCase {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; the option is
    // built inside the test, not when the table is set up.
    Ref<c_Choice> (*make)();
    const char* text;
};

class OptionsJson : public testing::TestWithParam<JsonCase> {};

// Keys are t for the kind (0 slider, 1 variant), l for the label, cur for the value or index, v0
// to v3 for names and r0 to r2 for minimum, default and maximum. They come out in alphabetical
// order, and empty names are left out. A slider's float is widened to double, so 5.7143f is
// written as 5.7143001556396484.
TEST_P(OptionsJson, WritesItsKeysAndReadsBackTheSame) {
    const JsonCase& c = GetParam();
    Ref<c_Choice> choice = c.make();
    EXPECT_EQ(choice->p_ToJson()->p_ToJsonText(), c.text);
    Ref<c_Choice> back = c_Choice::m_CreateFromJson(choice->p_ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_kind, choice->m_kind);
    // Writing the option that was read back compares the stored fields at once, so a key that is
    // written but misread shows up here.
    EXPECT_EQ(back->p_ToJson()->p_ToJsonText(), c.text);
    Ref<c_Choice> copy = choice->p_Copy2();
    EXPECT_NE(copy.get(), choice.get());
    EXPECT_EQ(copy->p_ToString(), choice->p_ToString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsJson,
    testing::Values(
        JsonCase{"VariantsTwoNames", [] { return Ref<c_Choice>(c_ChoiceVariant::m_new("Speed", "A", "B", "", "", 1)); },
                 R"({"cur":1,"l":"Speed","t":1,"v0":"A","v1":"B"})"},
        JsonCase{"VariantsFourNames",
                 [] { return Ref<c_Choice>(c_ChoiceVariant::m_new("Kind", "W", "X", "Y", "Z", 3)); },
                 R"({"cur":3,"l":"Kind","t":1,"v0":"W","v1":"X","v2":"Y","v3":"Z"})"},
        JsonCase{"Slider", [] { return Ref<c_Choice>(c_ChoiceSlider::m_new("Gain", 0.0f, 5.0f, 10.0f, 5.7143f)); },
                 R"({"cur":5.7143001556396484,"l":"Gain","r0":0.0,"r1":5.0,"r2":10.0,"t":0})"},
        JsonCase{"SliderNotGiven", [] { return Ref<c_Choice>(c_ChoiceSlider::m_new("G", -1.5f, 0.0f, 2.0f, -255.0f)); },
                 R"({"cur":0.0,"l":"G","r0":-1.5,"r1":0.0,"r2":2.0,"t":0})"}),
    [](const testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

// Since writing leaves out empty names, reading must take a missing v2 or v3 as an empty slot.
TEST(Options, AVariantObjectWithTwoNamesReadsTheOtherSlotsEmpty) {
    Ref<c_JsonObject> o = bb_json_ParseObject(R"({"t":1,"l":"Mode","v0":"Fast","v1":"Slow","cur":1})");
    auto v = std::dynamic_pointer_cast<c_ChoiceVariant>(c_Choice::m_CreateFromJson(o));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->m_variantNames[2], "");
    EXPECT_EQ(v->m_variantNames[3], "");
    EXPECT_EQ(v->p_GetSelectedName(), "Slow");
}

TEST(Options, ASelectionOutsideTheSlotsFromAFileSelectsTheFirst) {
    // Slots run from 0 to 3, so 4 is the first index past the end; used unchecked, these values
    // would point outside m_variantNames.
    for (int32_t cur : {4, -1, 1000000}) {
        Ref<c_JsonObject> o = c_JsonObject::m_new();
        o->p_SetInt("t", 1);
        o->p_SetString("v0", "A");
        o->p_SetString("v1", "B");
        o->p_SetInt("cur", cur);
        auto v = std::dynamic_pointer_cast<c_ChoiceVariant>(c_Choice::m_CreateFromJson(o));
        ASSERT_TRUE(v);
        EXPECT_EQ(v->m_selected, 0) << cur;
        EXPECT_EQ(v->p_GetSelectedName(), "A");
    }
}

// Four of the six elements are refused: the unknown kind 2, the object without t, the number and
// the string. They account for the four errors, and the two good elements keep their order.
TEST(Options, AListReadsOnlyTheElementsThatMakeAnOption) {
    Ref<c_JsonObject> o = bb_json_ParseObject(
        R"({"ops":[{"t":0,"l":"A","r0":1,"r1":2,"r2":3,"cur":2},{"t":2,"l":"X"},{"l":"no kind"},7,"text",)"
        R"({"t":1,"l":"B","v0":"p","v1":"q"}]})");
    ASSERT_TRUE(o);
    LogCapture log;
    t_ChoiceList list = c_Choice::m_CreateChoiceListFromJson(o);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->m_optionLabel, "A");
    EXPECT_EQ(list[1]->m_optionLabel, "B");
    EXPECT_EQ(log.Count("ERROR: "), 4);
    // An object without ops and a null object both give an empty list. These calls come after the
    // log count, so they cannot affect it.
    EXPECT_TRUE(c_Choice::m_CreateChoiceListFromJson(c_JsonObject::m_new()).empty());
    EXPECT_TRUE(c_Choice::m_CreateChoiceListFromJson(nullptr).empty());
}

TEST(Options, ListsWriteOpsOnlyWhenNotEmptyAndCopyIndependently) {
    auto o = c_JsonObject::m_new();
    c_Choice::m_AddChoiceListToJson(o, {});
    EXPECT_FALSE(o->p_Contains("ops"));
    t_ChoiceList list = {c_ChoiceSlider::m_new("Speed", 0, 1, 2, 1),
                         c_ChoiceVariant::m_new("Mode", "a", "b", "", "", 0)};
    c_Choice::m_AddChoiceListToJson(o, list);
    EXPECT_EQ(
        o->p_ToJsonText(),
        R"({"ops":[{"cur":1.0,"l":"Speed","r0":0.0,"r1":1.0,"r2":2.0,"t":0},{"cur":0,"l":"Mode","t":1,"v0":"a","v1":"b"}]})");
    t_ChoiceList copy = c_Choice::m_CopyList(list);
    ASSERT_EQ(copy.size(), 2u);
    EXPECT_NE(copy[0].get(), list[0].get());
    // Flipping moves the copied Mode from 0 to 1; the original staying at 0 shows that the copy
    // holds its own objects, not shared pointers.
    copy[1]->p_Flip3(true);
    EXPECT_EQ(std::static_pointer_cast<c_ChoiceVariant>(list[1])->m_selected, 0);
    EXPECT_TRUE(c_Choice::m_CopyList(nullptr).empty());
    EXPECT_EQ(c_Choice::m_GetByLabelFromList("speed", list), list[0]);
    EXPECT_EQ(c_Choice::m_GetByLabelFromList("MODE", list), list[1]);
    // Lookup ignores case but needs the whole label, so a prefix gives null.
    EXPECT_EQ(c_Choice::m_GetByLabelFromList("spee", list), nullptr);
}

}  // namespace
