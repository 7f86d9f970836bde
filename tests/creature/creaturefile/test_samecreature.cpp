// Whether two creature files hold the creature the player sees: the
// reader's motor-unit marks, the metadata (version and name) and the order
// of a group's light ids make no difference, nor a number a hair off (the
// settling of joints, an angle a hair below a full turn); any other number,
// text or piece does, and so does no file at all.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "core/json.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "tests/creature/creaturefile/creaturefile_helpers.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::ShippedCreature;

// The jetter's core, its first part.
Ref<c_JsonObject> core(const Ref<c_JsonArray>& file) {
    return file->p_GetArray(c_CreatureFile::m_PARTS)->p_GetObject(0);
}

struct SameCase {
    const char* name;
    // Changes the second copy of the jetter's file.
    std::function<void(const Ref<c_JsonArray>&)> change;
    bool same;
};
void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

void setLids(const Ref<c_JsonArray>& file, std::initializer_list<int64_t> ids) {
    Ref<c_JsonArray> lids = c_JsonArray::m_new();
    for (int64_t id : ids) lids->p_Push(c_JsonNumber::m_new(id));
    Ref<c_JsonObject> group = c_JsonObject::m_new();
    group->p_Set("lids", lids);
    Ref<c_JsonArray> groups = c_JsonArray::m_new();
    groups->p_Push(group);
    file->p_Set(c_CreatureFile::m_PHOTOPHORES, groups);
}

const SameCase kSameCases[] = {
    {"MarkedAsTheReaderMarksMotorUnits",
     [](const Ref<c_JsonArray>& f) {
         f->p_GetArray(c_CreatureFile::m_JOINTS)->p_GetObject(2)->p_Set("muscle", c_JsonBool::m_new(true));
     },
     true},
    {"AnotherName", [](const Ref<c_JsonArray>& f) { f->p_Set(c_CreatureFile::m_METADATA, c_JsonArray::m_new()); },
     true},
    {"LightIdsInAnotherOrder",
     [](const Ref<c_JsonArray>& f) {
         setLids(f, {3, 1, 2});
     },
     true},
    {"ANumberAHairOff", [](const Ref<c_JsonArray>& f) { core(f)->p_Set("px", c_JsonNumber::m_new2(0.0015)); }, true},
    {"AnAngleAHairBelowAFullTurn",
     [](const Ref<c_JsonArray>& f) { core(f)->p_Set("angle", c_JsonNumber::m_new2(359.9995)); }, true},
    {"ANumberMoreThanAHairOff", [](const Ref<c_JsonArray>& f) { core(f)->p_Set("px", c_JsonNumber::m_new2(0.01)); },
     false},
    {"AnAngleFarFromAFullTurn", [](const Ref<c_JsonArray>& f) { core(f)->p_Set("angle", c_JsonNumber::m_new2(359.0)); },
     false},
    {"AHairOffAnAngleThatIsNoAngle",
     [](const Ref<c_JsonArray>& f) { core(f)->p_Set("pa", c_JsonNumber::m_new2(359.9995)); }, false},
    {"LightIdsOfAnotherGroup",
     [](const Ref<c_JsonArray>& f) {
         setLids(f, {1, 2, 4});
     },
     false},
    {"ADigitInsideAText",
     [](const Ref<c_JsonArray>& f) {
         f->p_GetArray(c_CreatureFile::m_BIOBITS)->p_GetObject(0)->p_Set("name", c_JsonString::m_new("Motor1"));
     },
     false},
    {"APartLess", [](const Ref<c_JsonArray>& f) { f->p_GetArray(c_CreatureFile::m_PARTS)->m_data.pop_back(); }, false},
};

class SameCreature : public testing::TestWithParam<SameCase> {};

TEST_P(SameCreature, TellsTheCreatureThePlayerSees) {
    const Ref<c_JsonArray> first = bb_json_ParseArray(ShippedCreature("jetter"));
    const Ref<c_JsonArray> second = bb_json_ParseArray(ShippedCreature("jetter"));
    ASSERT_TRUE(first && second);
    // Both files hold a group of lights, so a change of the ids is the only
    // change of it.
    setLids(first, {1, 2, 3});
    setLids(second, {1, 2, 3});
    GetParam().change(second);
    const std::string a = c_CreatureFile::m_ComparableText(*first);
    const std::string b = c_CreatureFile::m_ComparableText(*second);
    EXPECT_EQ(c_CreatureFile::m_SameCreature(a, b), GetParam().same) << a << "\n" << b;
    EXPECT_EQ(c_CreatureFile::m_SameCreature(b, a), GetParam().same) << "either way round";
}

INSTANTIATE_TEST_SUITE_P(Changes, SameCreature, testing::ValuesIn(kSameCases),
                         [](const testing::TestParamInfo<SameCase>& i) { return vt_test::CaseName(i.param.name); });

// Numbers are compared with their hair only outside texts, wherever a
// text ends.
struct TextCase {
    const char* name;
    const char* a;
    const char* b;
    bool same;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const TextCase kTextCases[] = {
    {"AHairOutsideAText", R"(["x",0.0001])", R"(["x",0.0002])", true},
    {"AHairInsideAText", R"(["x0.0001"])", R"(["x0.0002"])", false},
    {"AHairAfterAnEscapedQuote", R"(["x\"0.0001"])", R"(["x\"0.0002"])", false},
    {"AHairAfterATextEndingInABackslash", R"(["x\\",0.0001])", R"(["x\\",0.0002])", true},
};

class SameCreatureTexts : public testing::TestWithParam<TextCase> {};

TEST_P(SameCreatureTexts, CompareNumbersOutsideTexts) {
    EXPECT_EQ(c_CreatureFile::m_SameCreature(GetParam().a, GetParam().b), GetParam().same);
}

INSTANTIATE_TEST_SUITE_P(Texts, SameCreatureTexts, testing::ValuesIn(kTextCases),
                         [](const testing::TestParamInfo<TextCase>& i) { return vt_test::CaseName(i.param.name); });

TEST(SameCreatureText, NoFileIsNoCreature) {
    const std::string jetter = c_CreatureFile::m_ComparableText(*bb_json_ParseArray(ShippedCreature("jetter")));
    EXPECT_FALSE(c_CreatureFile::m_SameCreature("", jetter));
    EXPECT_FALSE(c_CreatureFile::m_SameCreature(jetter, ""));
    EXPECT_FALSE(c_CreatureFile::m_SameCreature("", ""));
}

// A shipped creature built in a dish and written again, as the workshop
// shows it, is the creature of its file.
TEST(SameCreatureText, AFileAndTheCreatureBuiltFromItAreOne) {
    vt_test::ForgetScripts();
    {
        Ref<c_DishEngine> dish = c_DishEngine::m_new();
        const Ref<c_JsonArray> file = bb_json_ParseArray(ShippedCreature("jetter"));
        const std::string before = c_CreatureFile::m_ComparableText(*file);
        std::string why;
        Ref<c_Creature> built = c_CreatureFile::m_LoadFromJsonArray(file, dish.get(), &why);
        ASSERT_NE(built, nullptr) << why;
        EXPECT_TRUE(c_CreatureFile::m_SameCreature(before, c_CreatureFile::m_ComparableText(*file)))
            << "the file as the reader marked it";
        EXPECT_TRUE(c_CreatureFile::m_SameCreature(
            before, c_CreatureFile::m_ComparableText(*c_CreatureFile::m_SaveToJsonObject(*built))))
            << "the creature written again";
    }
    vt_test::ForgetScripts();
}

}  // namespace
