// The creature file: save, load and save give the same text; the array holds
// every piece of the creature; a damaged file is refused whole, leaving
// nothing in the dish or the script caches.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/lightscripts.h"
#include "core/text.h"
#include "creature/photophore.h"
#include "creaturefile_helpers.h"
#include "geom/maths.h"
#include "scene2d/zellight.h"

using namespace vt_test;

namespace {

class CreatureFileTest : public ::testing::Test {
protected:
    void SetUp() override { ForgetScripts(); }
    void TearDown() override { ForgetScripts(); }
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
};

// ------------------------------------------------------------ shipped files

struct ShippedCase {
    std::string name;
    int32_t cellScripts;
};
void PrintTo(const ShippedCase& c, std::ostream* os) { *os << c.name; }

class CreatureFileShipped : public CreatureFileTest, public ::testing::WithParamInterface<ShippedCase> {};

TEST_P(CreatureFileShipped, LoadsAndSavesAsTheSameTextWithEveryElement) {
    const std::string text = ShippedCreature(GetParam().name);
    ASSERT_FALSE(text.empty());
    LogCapture log;
    Ref<c_Creature> c = LoadOrFail(text, dish.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    c->m_name = GetParam().name;
    const std::string again = c_CreatureFile::m_SaveToJson(*c);
    EXPECT_EQ(again, text);
    ASSERT_EQ(again.front(), '[');

    Ref<c_JsonArray> a = bb_json_ParseArray(again);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->p_Length(), 10);
    EXPECT_EQ(a->p_GetArray(0)->p_Length(), 3);  // hinge, weld, muscle joint
    EXPECT_EQ(a->p_GetArray(1)->p_Length(), 1);  // the hinge's spring
    EXPECT_EQ(a->p_GetArray(2)->p_Length(), 3);  // core, body, tail
    EXPECT_EQ(a->p_GetArray(3)->p_Length(), 1);  // one muscle ...
    EXPECT_EQ(a->p_GetArray(3)->p_GetObject(0)->p_GetArray("units")->p_Length(), 1);
    EXPECT_EQ(a->p_GetArray(4)->p_Length(), 2);  // its motor neuron and the jet's
    EXPECT_EQ(a->p_GetArray(5)->p_Length(), GetParam().cellScripts);
    EXPECT_GE(a->p_GetArray(6)->p_Length(), 4);
    EXPECT_EQ(a->p_GetArray(7)->p_Length(), 0);
    EXPECT_EQ(a->p_GetArray(8)->p_GetObject(0)->p_GetString("version"), "0.7.16");
    EXPECT_EQ(a->p_GetArray(8)->p_GetObject(1)->p_GetString("name"), GetParam().name);
    EXPECT_EQ(a->p_GetArray(9)->p_Length(), 0);
    EXPECT_EQ(c->m_branches.size(), 3u);
    ASSERT_TRUE(c->m_core);
    EXPECT_EQ(c->m_core, c->m_branches.front().get());
}

INSTANTIATE_TEST_SUITE_P(Creatures, CreatureFileShipped,
                         ::testing::Values(ShippedCase{"drifter", 2}, ShippedCase{"jetter", 2}),
                         [](const ::testing::TestParamInfo<ShippedCase>& info) { return info.param.name; });

// Every shipped creature, by the name of its file, in name order.
std::vector<std::string> ShippedCreatureNames() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VT_SOURCE_DIR) + "/data/creatures"))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The runners, the pool and a level's stamps load shipped creatures into a
// program that has loaded no shipped script, in whatever order they come:
// the first file that carries a script caches its text under the script's
// key, and a later file with another text under that key is refused. With
// each file first and the others after it, every pair of files meets in
// both orders, so two texts under one key always show.
class CreatureFileShippedOrder : public CreatureFileTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CreatureFileShippedOrder, EveryShippedCreatureLoadsAfterThisOneWithNoShippedScriptLoaded) {
    std::vector<std::string> order = {GetParam()};
    for (const std::string& name : ShippedCreatureNames())
        if (name != GetParam()) order.push_back(name);
    ASSERT_GE(order.size(), 7u);
    LogCapture log;
    for (const std::string& name : order) {
        std::string why;
        EXPECT_TRUE(c_CreatureFile::m_LoadFromJson(ShippedCreature(name), dish.get(), &why))
            << name << " after " << GetParam() << ": " << why;
    }
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(First, CreatureFileShippedOrder, ::testing::ValuesIn(ShippedCreatureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// With the game's own scripts loaded first, as the game's start loads them,
// a shipped creature finds every script it carries under its key and saves
// as the very text it was loaded from: it carries the shipped text of each.
class CreatureFileShippedScripts : public CreatureFileTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CreatureFileShippedScripts, SavesAsItsOwnTextAfterTheGameLoadedItsScripts) {
    LogCapture quiet;
    c_BiobitGenerator::m_manager->m_folder = "cells";
    c_BiobitGenerator::m_manager->p_Reload();
    const std::string text = ShippedCreature(GetParam());
    Ref<c_Creature> c = LoadOrFail(text, dish.get());
    ASSERT_TRUE(c);
    // The name is the file's own; the loader leaves it to the caller.
    c->m_name = bb_json_ParseArray(text)->p_GetArray(8)->p_GetObject(1)->p_GetString("name");
    EXPECT_EQ(c_CreatureFile::m_SaveToJson(*c), text);
}

INSTANTIATE_TEST_SUITE_P(Creatures, CreatureFileShippedScripts, ::testing::ValuesIn(ShippedCreatureNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// ------------------------------------------------------------ round trips

TEST_F(CreatureFileTest, ABuiltCreatureSavesLoadsAndSavesTheSameText) {
    RichCreature rich(dish.get());
    const std::string first = c_CreatureFile::m_SaveToJson(*rich.creature);
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    Ref<c_Creature> back = LoadOrFail(first, other.get());
    ASSERT_TRUE(back);
    back->m_name = rich.creature->m_name;
    EXPECT_EQ(c_CreatureFile::m_SaveToJson(*back), first);

    // What the reader rebuilt.
    ASSERT_EQ(back->m_branches.size(), 4u);
    c_Branch* core = back->m_branches[0].get();
    c_Branch* body = back->m_branches[1].get();
    c_Branch* fin = back->m_branches[2].get();
    c_Branch* tail = back->m_branches[3].get();
    EXPECT_EQ(back->m_core, core);
    EXPECT_EQ(body->m_parent, core);
    EXPECT_EQ(fin->m_parent, body);
    EXPECT_EQ(tail->m_parent, body);
    ASSERT_TRUE(body->m_limb);
    EXPECT_TRUE(body->m_isLimbBase);
    EXPECT_EQ(fin->m_limb, body->m_limb);
    EXPECT_EQ(body->m_organ, fin->m_organ);  // one organ on two parts
    ASSERT_TRUE(dynamic_cast<c_OrganTouch*>(body->m_organ.get()));
    EXPECT_TRUE(static_cast<c_OrganTouch&>(*body->m_organ).m_intangible);
    ASSERT_TRUE(dynamic_cast<c_OrganMouth*>(tail->m_organ.get()));
    EXPECT_FALSE(static_cast<c_OrganMouth&>(*tail->m_organ).m_eatsBranches);
    EXPECT_TRUE(static_cast<c_OrganMouth&>(*tail->m_organ).m_eatsItems);
    EXPECT_TRUE(tail->m_invulnerable);
    EXPECT_FALSE(tail->m_attachable);
    EXPECT_FLOAT_EQ(fin->m_buoyancy, 0.25f);
    ASSERT_EQ(back->m_joints.size(), 3u);
    const c_JointData* hinge = c_PhysicsEngine::m_JointData(back->m_joints[0]);
    ASSERT_TRUE(hinge);
    EXPECT_EQ(back->m_joints[0]->GetType(), e_revoluteJoint);
    EXPECT_FLOAT_EQ(hinge->m_stiffness, 500.0f);
    EXPECT_FLOAT_EQ(hinge->m_damping, 0.5f);
    EXPECT_EQ(back->m_joints[1]->GetType(), e_weldJoint);
    ASSERT_EQ(back->m_muscles.size(), 1u);
    ASSERT_EQ(back->m_muscles[0]->m_units.size(), 2u);
    EXPECT_FLOAT_EQ(back->m_muscles[0]->m_units[1]->m_frequency[1], 3.5f);
    ASSERT_TRUE(back->m_muscles[0]->m_neuron);
    EXPECT_EQ(back->m_muscles[0]->m_neuron->m_id, rich.creature->m_muscles[0]->m_neuron->m_id);
    // Placed at the origin, unturned.
    EXPECT_NEAR(core->m_body->GetPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(core->m_body->GetPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(tail->m_body->GetPosition().y, 36.0f, 1e-3f);
}

TEST_F(CreatureFileTest, LightsTheirScriptsAndPhotophoresTravelWithTheCreature) {
    RichCreature rich(dish.get());
    const std::string script =
        "var initialize = func() { var light = registerlight(); light.r = 0.5; light.g = 1; light.b = 0.25;"
        " light.alpha = 1; light.scale = 0.8; };initialize();";
    ASSERT_TRUE(c_LightScriptInterface::m_AddScriptFromRaw(script, 0));
    Ref<c_ZelLight> light = c_ZelLight::m_Create2(bb_maths_StringHash(script));
    ASSERT_TRUE(light);
    light->m_id = 123456;
    light->m_offset->p_Set11(2.5f, -1.0f);
    rich.fin->m_lights.push_back(light);
    Ref<c_JsonArray> a = c_CreatureFile::m_SaveToJsonObject(*rich.creature);
    ASSERT_EQ(a->p_GetArray(7)->p_Length(), 1);
    EXPECT_EQ(a->p_GetArray(7)->p_GetObject(0)->p_GetString("script"), script);
    a->p_Set(9, bb_json_Parse("[{\"lids\":[123456]}]"));
    const std::string first = bb_json_Print(a);

    // Another run of the game: only the file knows the light script.
    ForgetScripts();
    c_LightScriptInterface::m_scriptMap.reset();
    c_LightScriptInterface::m_fileHashMap.reset();
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    Ref<c_Creature> back = LoadOrFail(first, other.get());
    ASSERT_TRUE(back);
    back->m_name = rich.creature->m_name;
    ASSERT_EQ(back->m_branches[2]->m_lights.size(), 1u);
    EXPECT_EQ(back->m_branches[2]->m_lights[0]->m_id, 123456);
    EXPECT_FLOAT_EQ(back->m_branches[2]->m_lights[0]->p_Get("scale"), 0.8f);
    ASSERT_EQ(back->m_photophores.size(), 1u);
    ASSERT_EQ(back->m_photophores[0]->m_lights.size(), 1u);
    EXPECT_EQ(back->m_photophores[0]->m_lights[0], back->m_branches[2]->m_lights[0]);
    EXPECT_EQ(c_CreatureFile::m_SaveToJson(*back), first);
}

TEST_F(CreatureFileTest, DefaultsAreLeftOutAndAFloatIsWrittenWidened) {
    RichCreature rich(dish.get());
    Ref<c_JsonArray> a = c_CreatureFile::m_SaveToJsonObject(*rich.creature);
    Ref<c_JsonArray> parts = a->p_GetArray(2);
    Ref<c_JsonObject> core = parts->p_GetObject(0), body = parts->p_GetObject(1), fin = parts->p_GetObject(2);
    EXPECT_FALSE(core->p_Contains("dens"));
    EXPECT_FALSE(core->p_Contains("fric"));
    EXPECT_FALSE(core->p_Contains("rest"));
    EXPECT_FALSE(core->p_Contains("bouy"));
    EXPECT_NE(bb_json_Print(body).find("\"dens\":0.10000000149011612"), std::string::npos) << bb_json_Print(body);
    // The default colour with another alpha is still the default colour.
    EXPECT_FALSE(fin->p_Contains("col"));
    // The organ is written with its first part only; the other names it.
    EXPECT_TRUE(body->p_Contains("organ"));
    EXPECT_EQ(fin->p_GetInt("orgid", -1), 1);
    EXPECT_FALSE(fin->p_Contains("organ"));
}

TEST_F(CreatureFileTest, NamesAreWrittenWithFullEscaping) {
    RichCreature rich(dish.get());
    rich.creature->m_name = "quote \" back \\ tab \t end";
    const std::string text = c_CreatureFile::m_SaveToJson(*rich.creature);
    EXPECT_NE(text.find("quote \\\" back \\\\ tab \\t end"), std::string::npos);
    Ref<c_JsonArray> a = bb_json_ParseArray(text);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->p_GetArray(8)->p_GetObject(1)->p_GetString("name"), rich.creature->m_name);
}

// The text reader takes "$q" and "$Q" for quotes: a name (or a script)
// holding them is written so that the text reads back as it was.
TEST_F(CreatureFileTest, MotorUnitJointsAreMarkedInTheLoadedArrayAndNotWrittenAgain) {
    RichCreature rich(dish.get());
    Ref<c_JsonArray> a = c_CreatureFile::m_SaveToJsonObject(*rich.creature);
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    Ref<c_Creature> back = c_CreatureFile::m_LoadFromJsonArray(a, other.get());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->m_savedJson, a);  // the array itself
    Ref<c_JsonArray> joints = a->p_GetArray(0);
    ASSERT_EQ(joints->p_Length(), 5);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(joints->p_GetObject(i)->p_GetBool("muscle", false), i >= 3) << "joint " << i;
    EXPECT_EQ(c_CreatureFile::m_SaveToJson(*back).find("\"muscle\""), std::string::npos);
}

TEST_F(CreatureFileTest, ANineElementFileLoadsWithoutPhotophores) {
    Ref<c_JsonArray> a = bb_json_ParseArray(ShippedCreature("drifter"));
    a->m_data.pop_back();
    ASSERT_EQ(a->p_Length(), 9);
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJsonArray(a, dish.get());
    ASSERT_TRUE(c);
    Ref<c_JsonArray> saved = c_CreatureFile::m_SaveToJsonObject(*c);
    ASSERT_EQ(saved->p_Length(), 10);
    EXPECT_EQ(saved->p_GetArray(9)->p_Length(), 0);
    // The snapshot's brain refreshes, and the missing element becomes empty.
    c_CreatureFile::m_UpdateSavedBrain(*c);
    ASSERT_EQ(c->m_savedJson->p_Length(), 10);
    EXPECT_EQ(c->m_savedJson->p_GetArray(9)->p_Length(), 0);
}

TEST_F(CreatureFileTest, RefreshingTheSavedBrainKeepsTheBodyElementsAsSaved) {
    Ref<c_JsonArray> a = bb_json_ParseArray(ShippedCreature("drifter"));
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJsonArray(a, dish.get());
    ASSERT_TRUE(c);
    const std::string parts = a->p_GetArray(2)->p_ToJsonText();
    c->m_brain->m_biobits.back()->p_Kill();  // a brain edit: the jet's neuron dies
    ASSERT_TRUE(c_CreatureFile::m_UpdateSavedBrain(*c));
    Ref<c_JsonArray> now = c->m_savedJson;
    ASSERT_NE(now, a);
    for (int32_t i : {0, 1, 3, 7, 8, 9}) EXPECT_EQ(now->p_Get(i), a->p_Get(i)) << "element " << i;
    EXPECT_EQ(now->p_GetArray(4)->p_Length(), a->p_GetArray(4)->p_Length() - 1);
    // The jet names the dead neuron no more (it gets a new one when read):
    // that alone of the parts changed, and the saved file kept its own.
    EXPECT_EQ(a->p_GetArray(2)->p_ToJsonText(), parts);
    std::string expected = parts;
    const std::string cell = "\"cell\":33602,";
    ASSERT_NE(expected.find(cell), std::string::npos);
    expected.erase(expected.find(cell), cell.size());
    EXPECT_EQ(now->p_GetArray(2)->p_ToJsonText(), expected);
    std::string why;
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    EXPECT_TRUE(c_CreatureFile::m_LoadFromJsonArray(now, other.get(), &why)) << why;
}

// A creature that lost parts while live (a bite kills a part and the
// parts below it, and with them the muscles across it and their neurons; a
// part is gone once it has decomposed, and its organ's neuron with it), then
// had its brain refreshed in its saved file: the file is the creature as it
// is, and the checked reader takes it back without an error line.
struct LossCase {
    std::string name;
    // "rich" (made in code and saved as a snapshot) or a shipped file.
    std::string creature;
    // Each loss is followed by a refresh: a part by its place in the
    // creature's part list, killed or (with a '-') gone.
    std::vector<int> losses;
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

class CreatureFileLoss : public CreatureFileTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(CreatureFileLoss, TheRefreshedFileIsTheCreatureAsItIsAndReadsBack) {
    const LossCase& c = GetParam();
    std::unique_ptr<RichCreature> rich;
    Ref<c_Creature> live;
    if (c.creature == "rich") {
        rich = std::make_unique<RichCreature>(dish.get());
        live = rich->creature;
        c_CreatureFile::m_RecordSaved(*live);
    } else {
        live = LoadOrFail(ShippedCreature(c.creature), dish.get());
    }
    ASSERT_TRUE(live);
    const std::vector<Ref<c_Branch>> parts = live->m_branches;
    for (const int loss : c.losses) {
        c_Branch* part = parts.at(static_cast<size_t>(std::abs(loss))).get();
        if (loss < 0) live->p_DestroyBranch(part, true, false);
        else live->p_KillBranch(part);
        ASSERT_TRUE(c_CreatureFile::m_UpdateSavedBrain(*live));
    }
    size_t living = 0;
    // An organ of a living part whose neuron died (it was shared with a
    // part now gone) gets a new neuron when the file is read.
    std::vector<const c_Organ*> renewed;
    for (const Ref<c_Branch>& b : live->m_branches) {
        if (b->m_decomposing) continue;
        ++living;
        const c_Organ* organ = b->m_organ.get();
        if (organ && organ->m_neuron && organ->m_neuron->m_dead &&
            std::find(renewed.begin(), renewed.end(), organ) == renewed.end())
            renewed.push_back(organ);
    }
    size_t neurons = renewed.size();
    for (const Ref<c_Biobit>& b : live->m_brain->m_biobits) neurons += !b->m_dead;

    Ref<c_DishEngine> other = c_DishEngine::m_new();
    LogCapture log;
    std::string why;
    Ref<c_Creature> back =
        c_CreatureFile::m_LoadFromJsonArray(bb_json_ParseArray(live->m_savedJson->p_ToJsonText()), other.get(), &why);
    ASSERT_TRUE(back) << why;
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    EXPECT_EQ(back->m_branches.size(), living);
    ASSERT_EQ(back->m_muscles.size(), live->m_muscles.size());
    for (size_t m = 0; m < back->m_muscles.size(); ++m)
        EXPECT_EQ(back->m_muscles[m]->m_units.size(), live->m_muscles[m]->m_units.size()) << "muscle " << m;
    EXPECT_EQ(back->m_brain->m_biobits.size(), neurons);
}

INSTANTIATE_TEST_SUITE_P(Losses, CreatureFileLoss,
                         ::testing::Values(LossCase{"NothingLost", "rich", {}}, LossCase{"AFinKilled", "rich", {2}},
                                           LossCase{"AFinGoneWithItsSharedOrgansNeuron", "rich", {-2}},
                                           LossCase{"ABodyKilledWithTheMuscleAcrossIt", "rich", {1}},
                                           LossCase{"AFinKilledThenTheTailGone", "rich", {2, -3}},
                                           LossCase{"TheShippedJettersBallKilled", "jetter", {1}},
                                           LossCase{"TheShippedJettersJetGone", "jetter", {-2}}),
                         [](const ::testing::TestParamInfo<LossCase>& info) { return info.param.name; });

struct FreedomCase {
    std::string name;
    std::string keys;  // extra keys of the hinge object
    float degrees;
};
void PrintTo(const FreedomCase& c, std::ostream* os) { *os << c.name; }

class CreatureFileFreedom : public CreatureFileTest, public ::testing::WithParamInterface<FreedomCase> {};

TEST_P(CreatureFileFreedom, HingeTakesItsFreedomFromTheFile) {
    Ref<c_JsonArray> a = bb_json_ParseArray(ShippedCreature("drifter"));
    Ref<c_JsonObject> hinge = a->p_GetArray(0)->p_GetObject(0);
    ASSERT_EQ(hinge->p_GetInt("t", 0), 1);
    hinge->p_Remove("f");
    Ref<c_JsonObject> extra = bb_json_ParseObject("{" + GetParam().keys + "}");
    ASSERT_TRUE(extra);
    for (const auto& [k, v] : extra->m_data) hinge->p_Set(k, v);
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJsonArray(a, dish.get());
    ASSERT_TRUE(c);
    ASSERT_EQ(c->m_joints.front()->GetType(), e_revoluteJoint);
    const float upper = static_cast<b2RevoluteJoint*>(c->m_joints.front())->GetUpperLimit();
    EXPECT_NEAR(upper * 180.0f / 3.14159265f, GetParam().degrees, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Hinges, CreatureFileFreedom,
                         ::testing::Values(FreedomCase{"NoKeyGives180", "", 180.0f},
                                           FreedomCase{"ShortKey", "\"f\":40", 40.0f},
                                           FreedomCase{"LongKeyWins", "\"f\":40,\"freedom\":20", 20.0f},
                                           FreedomCase{"ZeroIsAFixedHinge", "\"f\":0", 0.0f}),
                         [](const ::testing::TestParamInfo<FreedomCase>& info) { return info.param.name; });

TEST_F(CreatureFileTest, AUnitAnchoredAtAnOriginIsLeftOutAndItsMuscleStays) {
    RichCreature rich(dish.get());
    Ref<c_JsonArray> a = c_CreatureFile::m_SaveToJsonObject(*rich.creature);
    // The second unit's joint gets a zero second anchor.
    Ref<c_JsonObject> joint = a->p_GetArray(0)->p_GetObject(4);
    joint->p_SetFloat("x2", 0.0f);
    joint->p_SetFloat("y2", 0.0f);
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    LogCapture log;
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJsonArray(a, other.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(log.Count("ERROR: NULL VALUE for loading a muscle -6.0,6.0       0.0,0.0"), 1) << log.Text();
    ASSERT_EQ(c->m_muscles.size(), 1u);
    EXPECT_EQ(c->m_muscles[0]->m_units.size(), 1u);
}

struct EscapeCase {
    std::string name;
    std::string in, out;
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
class CreatureFileEscapes : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(CreatureFileEscapes, DollarEscapesAreUndoneOnlyWithALowerQ) {
    EXPECT_EQ(c_CreatureFile::m_Unescape(GetParam().in), GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Texts, CreatureFileEscapes,
                         ::testing::Values(EscapeCase{"Both", "[$qa$q,$Qb$Q]", "[\"a\",'b']"},
                                           EscapeCase{"UpperAloneStays", "[$Qb$Q]", "[$Qb$Q]"},
                                           EscapeCase{"DollarAtTheEnd", "[$q$", "[\"$"}, EscapeCase{"Empty", "", ""}),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

// Texts from outside files (a name, a script) that look like the text
// form's quote escapes, or hold quotes and dollars beside them.
struct DollarCase {
    std::string name;
    std::string text;
};
void PrintTo(const DollarCase& c, std::ostream* os) { *os << c.name; }

const DollarCase kDollarTexts[] = {
    {"LoneDollar", "a$b"},
    {"LowerQ", "a$qb"},
    {"UpperQ", "a$Qb"},
    {"BothQs", "$Q and $q"},
    {"DoubleDollar", "$$"},
    {"DoubleDollarLowerQ", "$$q"},
    {"DollarAtTheEnd", "pays $"},
    {"DollarBeforeAQuote", "$\"q"},
    {"Quotes", "say \"hi\" and 'bye'"},
    {"BackslashBeforeTheEscape", "\\$q"},
    {"WrittenLikeAJsonEscape", "\\u0024q"},
    {"Empty", ""},
};

// The text as a double-quoted script string: a backslash and a double
// quote are escaped with a backslash.
std::string scriptString(const std::string& text) {
    std::string out = "\"";
    for (char ch : text) {
        if (ch == '\\' || ch == '"') out += '\\';
        out += ch;
    }
    return out + "\"";
}

class CreatureFileDollarTexts : public CreatureFileTest, public ::testing::WithParamInterface<DollarCase> {};

TEST_P(CreatureFileDollarTexts, ANameAndACarriedScriptReadBackAsWritten) {
    const std::string& text = GetParam().text;
    const std::string kOldDesc = "\"A motor neuron. The muscle it belongs to pulls while it spikes.\"";
    Ref<c_JsonArray> file = bb_json_ParseArray(ShippedCreature("drifter"));
    Ref<c_JsonObject> item = file->p_GetArray(5)->p_GetObject(0);
    std::string script = item->p_GetString("script");
    const size_t at = script.find(kOldDesc);
    ASSERT_NE(at, std::string::npos) << script;
    script.replace(at, kOldDesc.size(), scriptString(text));
    item->p_SetString("script", script);
    const int32_t hash = item->p_GetInt("hash");
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJsonArray(file, dish.get());
    ASSERT_TRUE(c);
    c->m_name = text;

    const std::string written = c_CreatureFile::m_SaveToJson(*c);
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    std::string why;
    Ref<c_Creature> back = c_CreatureFile::m_LoadFromJson(written, other.get(), &why);
    ASSERT_TRUE(back) << why << "\n" << written;
    // The array read from the text: the name and the carried script as
    // they were.
    Ref<c_JsonArray> read = back->m_savedJson;
    EXPECT_EQ(read->p_GetArray(8)->p_GetObject(1)->p_GetString("name"), text);
    std::string carried = "(none)";
    for (int32_t i = 0; i < read->p_GetArray(5)->p_Length(); ++i)
        if (read->p_GetArray(5)->p_GetObject(i)->p_GetInt("hash") == hash)
            carried = read->p_GetArray(5)->p_GetObject(i)->p_GetString("script");
    EXPECT_EQ(carried, script);
    back->m_name = text;
    EXPECT_EQ(c_CreatureFile::m_SaveToJson(*back), written);
}

INSTANTIATE_TEST_SUITE_P(Texts, CreatureFileDollarTexts, ::testing::ValuesIn(kDollarTexts),
                         [](const ::testing::TestParamInfo<DollarCase>& info) { return info.param.name; });

TEST_F(CreatureFileTest, AnEscapedFileLoadsAsTheSameCreature) {
    std::string text = ShippedCreature("drifter");
    std::string escaped;
    for (char ch : text) escaped += ch == '"' ? std::string("$q") : std::string(1, ch);
    Ref<c_Creature> c = LoadOrFail(escaped, dish.get());
    ASSERT_TRUE(c);
    c->m_name = "drifter";
    EXPECT_EQ(c_CreatureFile::m_SaveToJson(*c), text);
}

TEST_F(CreatureFileTest, AnOldRoundPartLoadsAsTheCoreDrawingAndSavesAsOutlines) {
    Ref<c_JsonArray> a = bb_json_ParseArray(ShippedCreature("drifter"));
    Ref<c_JsonObject> core = a->p_GetArray(2)->p_GetObject(0);
    core->p_Remove("verts");
    core->p_SetInt("shape", 0);
    core->p_SetFloat("radius", 16.0f);
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJsonArray(a, dish.get());
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->m_core && c->m_core->m_body);
    EXPECT_NE(c->m_core->m_body->GetFixtureList(), nullptr);
    Ref<c_JsonObject> saved = c_CreatureFile::m_SaveToJsonObject(*c)->p_GetArray(2)->p_GetObject(0);
    EXPECT_FALSE(saved->p_Contains("shape"));
    ASSERT_TRUE(saved->p_GetArray("verts"));
    EXPECT_GT(saved->p_GetArray("verts")->p_Length(), 0);
}

TEST_F(CreatureFileTest, TheVersionReadHasNoEffectAndTheCurrentOneIsWritten) {
    Ref<c_JsonArray> a = bb_json_ParseArray(ShippedCreature("drifter"));
    a->p_Set(8, bb_json_Parse("[{\"version\":\"0.1.0\"},7]"));
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJsonArray(a, dish.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(c_CreatureFile::m_SaveToJsonObject(*c)->p_GetArray(8)->p_GetObject(0)->p_GetString("version"), "0.7.16");
}

// ------------------------------------------------------------ refusals

// A change to the drifter's file, made on its array or its text.
struct Damage {
    std::string name;
    std::function<void(c_JsonArray&)> onArray;
    std::function<std::string(const std::string&)> onText;
    std::string reason;  // part of the reason given
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

Ref<c_JsonObject> Part(c_JsonArray& a, int32_t i) { return a.p_GetArray(2)->p_GetObject(i); }
Ref<c_JsonObject> Joint(c_JsonArray& a, int32_t i) { return a.p_GetArray(0)->p_GetObject(i); }
Ref<c_JsonObject> Unit(c_JsonArray& a) { return a.p_GetArray(3)->p_GetObject(0)->p_GetArray("units")->p_GetObject(0); }
int32_t FirstCell(c_JsonArray& a) { return a.p_GetArray(4)->p_GetObject(0)->p_GetInt("id", 0); }

// The first cell script of the file calls one more channel, carried with it.
void AddChannel(c_JsonArray& a, const std::string& channelText) {
    const int32_t hash = bb_maths_StringHash(channelText);
    Ref<c_JsonObject> cell = a.p_GetArray(5)->p_GetObject(0);
    std::string text = cell->p_GetString("script");
    const size_t at = text.find("cell.add_channel(");
    text.insert(at, "cell.add_channel(" + bb_text_FromInt(hash) + ");");
    cell->p_SetString("script", text);
    auto item = c_JsonObject::m_new();
    item->p_SetInt("hash", hash);
    item->p_SetString("script", channelText);
    a.p_GetArray(6)->p_Push(item);
}

Damage OnArray(std::string name, std::function<void(c_JsonArray&)> f, std::string reason) {
    return Damage{std::move(name), std::move(f), nullptr, std::move(reason)};
}
Damage OnText(std::string name, std::function<std::string(const std::string&)> f, std::string reason) {
    return Damage{std::move(name), nullptr, std::move(f), std::move(reason)};
}

class CreatureFileRefused : public CreatureFileTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(CreatureFileRefused, WholeWithAReasonAndNothingLeftBehind) {
    const Damage& d = GetParam();
    std::string text = ShippedCreature("drifter");
    if (d.onArray) {
        Ref<c_JsonArray> a = bb_json_ParseArray(text);
        d.onArray(*a);
        text = bb_json_Print(a);
    } else {
        text = d.onText(text);
    }
    b2World& world = *dish->m_physics->m_world;
    const size_t cells = c_BiobitScriptInterface::m_scriptMap->size();
    const size_t channels = c_IonChannelScriptInterface::m_scriptMap->size();
    LogCapture log;
    std::string why;
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJson(text, dish.get(), &why);
    EXPECT_FALSE(c);
    EXPECT_NE(why.find(d.reason), std::string::npos) << "reason: " << why;
    EXPECT_GE(log.Count("ERROR"), 1) << log.Text();
    EXPECT_EQ(world.GetBodyCount(), 0);
    EXPECT_EQ(world.GetJointCount(), 0);
    EXPECT_EQ(c_BiobitScriptInterface::m_scriptMap->size(), cells);
    EXPECT_EQ(c_IonChannelScriptInterface::m_scriptMap->size(), channels);
    // The dish is still good for a sound creature.
    ForgetScripts();
    EXPECT_TRUE(c_CreatureFile::m_LoadFromJson(ShippedCreature("drifter"), dish.get()));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, CreatureFileRefused,
    ::testing::Values(
        OnText(
            "LeadingText", [](const std::string& t) { return " creature " + t; }, "does not begin with"),
        OnText(
            "Empty", [](const std::string&) { return std::string(); }, "does not begin with"),
        OnText(
            "CutShort", [](const std::string& t) { return t.substr(0, t.size() / 2); }, "JSON"),
        OnArray(
            "EightElements", [](c_JsonArray& a) { a.m_data.resize(8); }, "at least nine"),
        OnArray(
            "PartsNotAnArray", [](c_JsonArray& a) { a.p_Set(2, c_JsonObject::m_new()); }, "element 2"),
        OnArray(
            "PhotophoresNotAnArray", [](c_JsonArray& a) { a.p_SetInt(9, 3); }, "element 9"),
        OnArray(
            "NoParts", [](c_JsonArray& a) { a.p_Set(2, c_JsonArray::m_new()); }, "no body parts"),
        OnArray(
            "PartNotAnObject", [](c_JsonArray& a) { a.p_GetArray(2)->p_SetInt(1, 4); }, "not an object"),
        OnArray(
            "ParentIsItself", [](c_JsonArray& a) { Part(a, 1)->p_SetInt("parent", 1); }, "parent"),
        OnArray(
            "ParentAfterChild", [](c_JsonArray& a) { Part(a, 1)->p_SetInt("parent", 2); }, "parent"),
        OnArray(
            "ParentBelowMinusOne", [](c_JsonArray& a) { Part(a, 1)->p_SetInt("parent", -2); }, "parent"),
        OnArray(
            "TwoRoots", [](c_JsonArray& a) { Part(a, 2)->p_SetInt("parent", -1); }, "root parts"),
        OnArray(
            "BranchIndexWrong", [](c_JsonArray& a) { Part(a, 1)->p_SetInt("branch", 0); }, "own index"),
        OnArray(
            "BodyIndexTaken", [](c_JsonArray& a) { Part(a, 2)->p_SetInt("body", 0); }, "body index"),
        OnArray(
            "BodyIndexAtTheLimit", [](c_JsonArray& a) { Part(a, 2)->p_SetInt("body", 3); }, "body index"),
        OnArray(
            "FloatWhereWhole", [](c_JsonArray& a) { Part(a, 1)->p_SetFloat("parent", 0.5f); }, "whole number"),
        OnArray(
            "TextWhereNumber", [](c_JsonArray& a) { Part(a, 1)->p_SetString("px", "3"); }, "not a number"),
        OnArray(
            "HugeVertex", [](c_JsonArray& a) { Part(a, 0)->p_GetArray("verts")->p_GetArray(0)->p_SetFloat(0, 1e30f); },
            "out of range"),
        OnArray(
            "TwoCornerOutline", [](c_JsonArray& a) { Part(a, 0)->p_Set("verts", bb_json_Parse("[[0,0,5,5]]")); },
            "three corners"),
        OnArray(
            "FlatOutline", [](c_JsonArray& a) { Part(a, 0)->p_Set("verts", bb_json_Parse("[[0,0,5,5,10,10]]")); },
            "makes no body"),
        OnArray(
            "OddOutline", [](c_JsonArray& a) { Part(a, 0)->p_Set("verts", bb_json_Parse("[[0,0,5,5,10]]")); },
            "odd count"),
        OnArray(
            "NineCornerOutline",
            [](c_JsonArray& a) {
                Part(a, 0)->p_Set("verts", bb_json_Parse("[[0,0,1,0,2,0,3,1,3,2,2,3,1,3,0,2,-1,1]]"));
            },
            "too many points"),
        OnArray(
            "UnknownShape", [](c_JsonArray& a) { Part(a, 0)->p_SetInt("shape", 1); }, "unknown shape"),
        OnArray(
            "NoDensity", [](c_JsonArray& a) { Part(a, 0)->p_SetFloat("dens", 0.0f); }, "density"),
        OnArray(
            "OrganWithoutAType", [](c_JsonArray& a) { Part(a, 2)->p_GetObject("organ")->p_Remove("type"); }, "no type"),
        OnArray(
            "OrganTypeNotAText", [](c_JsonArray& a) { Part(a, 2)->p_GetObject("organ")->p_SetInt("type", 3); },
            "not a text"),
        OnArray(
            "OrganCellMissing", [](c_JsonArray& a) { Part(a, 2)->p_GetObject("organ")->p_SetInt("cell", 424242); },
            "cell 424242"),
        OnArray(
            "SharedOrganMissing",
            [](c_JsonArray& a) {
                Part(a, 2)->p_Remove("organ");
                Part(a, 2)->p_SetInt("orgid", 0);
            },
            "has none"),
        OnArray(
            "OrganAndSharedOrgan", [](c_JsonArray& a) { Part(a, 2)->p_SetInt("orgid", 0); }, "shares another"),
        // The tail's organ is a jet; members other kinds save are checked on it too.
        OnArray(
            "JetWithAToothDamageNotANumber",
            [](c_JsonArray& a) { Part(a, 2)->p_GetObject("organ")->p_SetString("damage", "sharp"); },
            "organ: \"damage\" is not a number"),
        OnArray(
            "JetWithAMouthFlagNotAFlag", [](c_JsonArray& a) { Part(a, 2)->p_GetObject("organ")->p_SetInt("herbi", 1); },
            "organ: \"herbi\" is not true or false"),
        OnArray(
            "LimbCategoryOutside", [](c_JsonArray& a) { Part(a, 1)->p_GetObject("limb")->p_SetInt("c", 4); },
            "category"),
        OnArray(
            "JointBodyMissing", [](c_JsonArray& a) { Joint(a, 0)->p_SetInt("A", 3); }, "missing body"),
        OnArray(
            "JointJoinsOneBody", [](c_JsonArray& a) { Joint(a, 1)->p_SetInt("B", 1); }, "to itself"),
        OnArray(
            "JointTypeUnknown", [](c_JsonArray& a) { Joint(a, 1)->p_SetInt("t", 2); }, "unknown joint type"),
        OnArray(
            "JointIdNotItsIndex", [](c_JsonArray& a) { Joint(a, 1)->p_SetInt("id", 0); }, "own index"),
        OnArray(
            "SpringOnAWeld", [](c_JsonArray& a) { a.p_GetArray(1)->p_GetObject(0)->p_SetInt("id", 1); }, "no hinge"),
        OnArray(
            "SpringOnNoJoint", [](c_JsonArray& a) { a.p_GetArray(1)->p_GetObject(0)->p_SetInt("id", 3); }, "no hinge"),
        OnArray(
            "UnitOnTheHinge", [](c_JsonArray& a) { Unit(a)->p_SetInt("id", 0); }, "no muscle joint"),
        OnArray(
            "UnitOnNoJoint", [](c_JsonArray& a) { Unit(a)->p_SetInt("id", 3); }, "missing joint"),
        OnArray(
            "MuscleJointWithoutMuscle",
            [](c_JsonArray& a) { a.p_GetArray(3)->p_GetObject(0)->p_Set("units", c_JsonArray::m_new()); },
            "of no muscle"),
        OnArray(
            "MuscleWithoutUnits", [](c_JsonArray& a) { a.p_GetArray(3)->p_GetObject(0)->p_Remove("units"); },
            "no units"),
        OnArray(
            "MuscleCellMissing", [](c_JsonArray& a) { a.p_GetArray(3)->p_GetObject(0)->p_SetInt("cell", 424242); },
            "cell 424242"),
        OnArray(
            "BrainPartIdRepeated",
            [](c_JsonArray& a) { a.p_GetArray(4)->p_GetObject(1)->p_SetInt("id", FirstCell(a)); }, "repeats"),
        OnArray(
            "BrainPartScriptMissing", [](c_JsonArray& a) { a.p_GetArray(4)->p_GetObject(0)->p_SetInt("script", 17); },
            "needs cell script"),
        OnArray(
            "BrainPartGanglionOutside", [](c_JsonArray& a) { a.p_GetArray(4)->p_GetObject(0)->p_SetInt("gang", 64); },
            "ganglion"),
        OnArray(
            "BrainLinkMissing",
            [](c_JsonArray& a) { a.p_GetArray(4)->p_GetObject(0)->p_Set("cxns", bb_json_Parse("[5]")); },
            "missing part"),
        OnArray(
            "ScriptItemWithoutText", [](c_JsonArray& a) { a.p_GetArray(5)->p_GetObject(0)->p_Remove("script"); },
            "lacks"),
        OnArray(
            "CellScriptFails",
            [](c_JsonArray& a) {
                Ref<c_JsonObject> cell = a.p_GetArray(5)->p_GetObject(0);
                cell->p_SetString("script", "cell.nonsense(1);" + cell->p_GetString("script"));
            },
            "failed"),
        OnArray(
            "CellScriptDoesNotCompile",
            [](c_JsonArray& a) { a.p_GetArray(5)->p_GetObject(0)->p_SetString("script", "var = ;"); }, "refused"),
        OnArray(
            "ChannelKeyNotItsText", [](c_JsonArray& a) { a.p_GetArray(6)->p_GetObject(0)->p_SetInt("hash", 12345); },
            "refused"),
        OnArray(
            "ChannelScriptFails",
            [](c_JsonArray& a) { AddChannel(a, "var channel = registerchannel();no_such_function(2);"); }, "failed"),
        OnArray(
            "LightScriptDoesNotCompile",
            [](c_JsonArray& a) {
                auto item = c_JsonObject::m_new();
                item->p_SetInt("hash", bb_maths_StringHash("var = ;"));
                item->p_SetString("script", "var = ;");
                a.p_GetArray(7)->p_Push(item);
            },
            "light script"),
        OnArray(
            "LightWithoutItsScript",
            [](c_JsonArray& a) { Part(a, 0)->p_Set("lights", bb_json_Parse("[{\"h\":77,\"id\":5}]")); },
            "light whose script"),
        OnArray(
            "LightScriptFails",
            [](c_JsonArray& a) {
                const std::string text = "var initialize = func() { no_such_function(); };initialize();";
                auto item = c_JsonObject::m_new();
                item->p_SetInt("hash", bb_maths_StringHash(text));
                item->p_SetString("script", text);
                a.p_GetArray(7)->p_Push(item);
                Part(a, 0)->p_Set(
                    "lights", bb_json_Parse("[{\"h\":" + bb_text_FromInt(bb_maths_StringHash(text)) + ",\"id\":5}]"));
            },
            "light"),
        OnArray(
            "LightIdNotWhole",
            [](c_JsonArray& a) { Part(a, 0)->p_Set("lights", bb_json_Parse("[{\"h\":77,\"id\":1.5}]")); },
            "whole number"),
        OnArray(
            "PhotophoreNamesNoLight", [](c_JsonArray& a) { a.p_Set(9, bb_json_Parse("[{\"lids\":[9]}]")); },
            "no part carries"),
        OnArray(
            "PhotophoreCellMissing",
            [](c_JsonArray& a) { a.p_Set(9, bb_json_Parse("[{\"cell\":424242,\"lids\":[]}]")); }, "cell 424242"),
        OnArray(
            "PhotophoreLightIdNotWhole", [](c_JsonArray& a) { a.p_Set(9, bb_json_Parse("[{\"lids\":[1.5]}]")); },
            "whole number")),
    [](const ::testing::TestParamInfo<Damage>& info) { return info.param.name; });

// ------------------------------------------------------------ organ kinds

// A file from a newer game: the tail carries an organ of a kind this game
// does not know (with members of its own), and a fin shares it.
TEST_F(CreatureFileTest, AnOrganOfAnUnknownKindIsLeftOutWithOneLineAndItsPartsStay) {
    const std::string text =
        ReadText(std::string(VT_SOURCE_DIR) + "/tests/creature/creaturefile/fixtures/newer_organ_kind.json");
    ASSERT_FALSE(text.empty());
    LogCapture log;
    Ref<c_Creature> c = LoadOrFail(text, dish.get());
    ASSERT_TRUE(c);
    EXPECT_EQ(log.Count("ERROR"), 1) << log.Text();
    EXPECT_EQ(log.Count("UNRECOGNIZED organ name 'wing'"), 1) << log.Text();
    ASSERT_EQ(c->m_branches.size(), 4u);
    EXPECT_FALSE(c->m_branches[2]->m_organ);
    EXPECT_FALSE(c->m_branches[3]->m_organ);
    EXPECT_EQ(c->m_joints.size(), 3u);  // hinge and both welds
    EXPECT_EQ(c->m_brain->m_biobits.size(), 2u);

    // Saved without the organ, as text that loads and saves the same.
    c->m_name = "again";
    const std::string saved = c_CreatureFile::m_SaveToJson(*c);
    Ref<c_JsonArray> parts = bb_json_ParseArray(saved)->p_GetArray(2);
    for (int32_t i : {2, 3}) {
        EXPECT_FALSE(parts->p_GetObject(i)->p_Contains("organ")) << i;
        EXPECT_FALSE(parts->p_GetObject(i)->p_Contains("orgid")) << i;
    }
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    Ref<c_Creature> back = LoadOrFail(saved, other.get());
    ASSERT_TRUE(back);
    back->m_name = "again";
    EXPECT_EQ(c_CreatureFile::m_SaveToJson(*back), saved);
}

// ------------------------------------------------------------ physical numbers

// One physical number of the drifter set to a value, and whether it loads.
struct Physical {
    std::string name;
    std::function<void(c_JsonArray&)> set;
    bool loads;
    std::string key;  // named in the refusal
};
void PrintTo(const Physical& p, std::ostream* os) { *os << p.name; }

Physical InPart(std::string name, std::string key, double value, bool loads, int32_t part = 0) {
    return Physical{std::move(name),
                    [key, value, part](c_JsonArray& a) { Part(a, part)->p_Set(key, c_JsonNumber::m_new2(value)); },
                    loads, key};
}
Physical InUnit(std::string name, std::string key, double value, bool loads) {
    return Physical{std::move(name), [key, value](c_JsonArray& a) { Unit(a)->p_Set(key, c_JsonNumber::m_new2(value)); },
                    loads, key};
}
Physical InSpring(std::string name, std::string key, double value, bool loads) {
    return Physical{
        std::move(name),
        [key, value](c_JsonArray& a) { a.p_GetArray(1)->p_GetObject(0)->p_Set(key, c_JsonNumber::m_new2(value)); },
        loads, key};
}
Physical InHinge(std::string name, std::string key, double value, bool loads) {
    return Physical{std::move(name),
                    [key, value](c_JsonArray& a) { Joint(a, 0)->p_Set(key, c_JsonNumber::m_new2(value)); }, loads, key};
}
// The core's outline as a square of the given half side.
Physical CoreSquare(std::string name, double half, bool loads) {
    return Physical{std::move(name),
                    [half](c_JsonArray& a) {
                        const std::string h = bb_text_FromFloat(half), m = bb_text_FromFloat(-half);
                        Part(a, 0)->p_Set("verts", bb_json_Parse("[[" + m + "," + m + "," + h + "," + m + "," + h +
                                                                 "," + h + "," + m + "," + h + "]]"));
                    },
                    loads, "outline"};
}

class CreatureFilePhysical : public CreatureFileTest, public ::testing::WithParamInterface<Physical> {};

TEST_P(CreatureFilePhysical, NumbersLoadWithinTheirRangeAndAreRefusedBeyondItWithTheRange) {
    const Physical& p = GetParam();
    Ref<c_JsonArray> a = bb_json_ParseArray(ShippedCreature("drifter"));
    p.set(*a);
    LogCapture log;
    std::string why;
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJson(bb_json_Print(a), dish.get(), &why);
    if (p.loads) {
        EXPECT_TRUE(c) << why;
        return;
    }
    EXPECT_FALSE(c);
    EXPECT_NE(why.find(p.key), std::string::npos) << why;
    EXPECT_NE(why.find(" is out of range ("), std::string::npos) << why;
    EXPECT_EQ(log.Count("ERROR: creature file refused: "), 1) << log.Text();
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), 0);
}

using CF = c_CreatureFile;
INSTANTIATE_TEST_SUITE_P(
    Ranges, CreatureFilePhysical,
    ::testing::Values(
        InPart("DensityAtTheLowerBound", "dens", CF::m_MIN_DENSITY, true),
        InPart("DensityJustBelow", "dens", 0.00099, false), InPart("DensityOfAFuzzedFile", "dens", 1e-30, false),
        InPart("DensityZero", "dens", 0.0, false), InPart("DensityAtTheUpperBound", "dens", CF::m_MAX_DENSITY, true),
        InPart("DensityJustAbove", "dens", 100.01, false), InPart("FrictionZero", "fric", 0.0, true),
        InPart("FrictionAtTheBound", "fric", CF::m_MAX_FRICTION, true),
        InPart("FrictionJustAbove", "fric", 10.01, false), InPart("FrictionNegative", "fric", -0.01, false),
        InPart("RestitutionAtOne", "rest", CF::m_MAX_RESTITUTION, true),
        InPart("RestitutionAboveOne", "rest", 1.01, false), InPart("RestitutionNegative", "rest", -0.01, false),
        InPart("DragAtTheBound", "drag", CF::m_MAX_DRAG, true), InPart("DragJustAbove", "drag", 100.01, false),
        InPart("DragNegative", "drag", -0.01, false), InPart("BuoyancyUpAtTheBound", "bouy", CF::m_MAX_BUOYANCY, true),
        InPart("BuoyancyDownAtTheBound", "bouy", -CF::m_MAX_BUOYANCY, true),
        InPart("BuoyancyUpBeyond", "bouy", 100.01, false), InPart("BuoyancyDownBeyond", "bouy", -100.01, false),
        InPart("OffsetAtTheBound", "px", CF::m_MAX_SIZE, true, 1), InPart("OffsetBeyond", "py", -2000.5, false, 2),
        CoreSquare("OutlineAtTheBound", CF::m_MAX_SIZE, true), CoreSquare("OutlineBeyond", 2000.5, false),
        InUnit("MuscleLengthAtTheBound", "len1", CF::m_MAX_SIZE, true),
        InUnit("MuscleLengthBeyond", "dist", 2000.5, false), InUnit("MuscleLengthNegative", "len0", -0.01, false),
        InUnit("MuscleFrequencyAtTheBound", "hz1", CF::m_MAX_MUSCLE_HZ, true),
        InUnit("MuscleFrequencyBeyond", "hz0", 30.01, false),
        InUnit("MuscleDampingAtTheBound", "damp1", CF::m_MAX_DAMPING_RATIO, true),
        InUnit("MuscleDampingBeyond", "damp0", 100.01, false), InUnit("MuscleDampingNegative", "damp1", -0.01, false),
        // The limb drawings' strongest hinge spring.
        InSpring("SpringOfTheStrongestDrawnHinge", "k", 450000.0, true),
        InSpring("SpringAtTheBound", "damp", CF::m_MAX_SPRING, true), InSpring("SpringBeyond", "k", 1000000.5, false),
        InSpring("SpringNegative", "damp", -0.01, false), InHinge("FreedomOfAWholeTurn", "f", CF::m_MAX_FREEDOM, true),
        InHinge("FreedomBeyondAWholeTurn", "freedom", 360.01, false), InHinge("FreedomNegative", "f", -0.01, false),
        InHinge("AnchorAtTheBound", "x1", -CF::m_MAX_SIZE, true), InHinge("AnchorBeyond", "y1", 2000.5, false)),
    [](const ::testing::TestParamInfo<Physical>& info) { return info.param.name; });

// ------------------------------------------------------------ refused after building

// A refused file leaves the caller's array as it came, even when its first
// muscle was built (and its joint marked) before the second one failed.
struct MarkCase {
    std::string name;
    Ref<c_JsonValue> before;  // the unit joint's "muscle" in the file, or null for none
};
void PrintTo(const MarkCase& m, std::ostream* os) { *os << m.name; }

class CreatureFileRefusedLate : public CreatureFileTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(CreatureFileRefusedLate, LeavesTheCallersArrayByteForByteUnchanged) {
    Ref<c_JsonArray> a = bb_json_ParseArray(ShippedCreature("drifter"));
    Ref<c_JsonObject> unitJoint = Joint(*a, Unit(*a)->p_GetInt("id", -1));
    ASSERT_TRUE(unitJoint);
    if (GetParam().before) unitJoint->p_Set("muscle", GetParam().before);
    a->p_GetArray(3)->p_Push(bb_json_Parse("{\"cell\":424242,\"units\":[]}"));
    const std::string before = bb_json_Print(a);
    std::string why;
    EXPECT_FALSE(c_CreatureFile::m_LoadFromJsonArray(a, dish.get(), &why));
    EXPECT_NE(why.find("muscle 1 names cell 424242"), std::string::npos) << why;
    EXPECT_EQ(bb_json_Print(a), before);
}

INSTANTIATE_TEST_SUITE_P(Marks, CreatureFileRefusedLate,
                         ::testing::Values(MarkCase{"NoMark", nullptr},
                                           MarkCase{"MarkedFalse", c_JsonBool::m_new(false)},
                                           MarkCase{"MarkedTrue", c_JsonBool::m_new(true)}),
                         [](const ::testing::TestParamInfo<MarkCase>& info) { return info.param.name; });

// ------------------------------------------------------------ angles

// A part turned just short of a whole turn: its angle, brought to four
// decimals, is a whole turn, which is written as 0 (the same angle).
// Reading a file back (the check before a file is kept) takes and refuses a
// file as a load does, with the load's reason for a file it refuses, and
// leaves nothing behind: no body or joint, no script the file carried, and
// the array as it came (a load marks its motor-unit joints "muscle").
struct ReadBackCase {
    const char* name;
    const char* corpus;  // a file of the fuzz corpus; null: a built creature
    bool reads;
};

void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

class CreatureFileReadBack : public CreatureFileTest, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(CreatureFileReadBack, BuildsAsALoadAndLeavesNothingBehind) {
    const ReadBackCase& c = GetParam();
    std::string text;
    if (c.corpus) {
        text = ReadText(std::string(VT_SOURCE_DIR) + "/fuzz/corpus/creaturefile/" + c.corpus + ".json");
    } else {
        RichCreature rich(dish.get());
        text = c_CreatureFile::m_SaveToJson(*rich.creature);
    }
    ASSERT_FALSE(text.empty());
    // Another run of the game: only the file knows its scripts.
    ForgetScripts();
    Ref<c_JsonArray> array = bb_json_ParseArray(text);
    ASSERT_TRUE(array);
    const size_t cells = c_BiobitScriptInterface::m_scriptMap->size();
    const size_t channels = c_IonChannelScriptInterface::m_scriptMap->size();
    const size_t lights = c_LightScriptInterface::m_scriptMap->size();
    const int32_t bodies = dish->m_physics->m_world->GetBodyCount();
    std::string reason;
    {
        LogCapture quiet;
        reason = c_CreatureFile::m_ReadBack(array);
    }
    EXPECT_EQ(reason.empty(), c.reads) << reason;
    EXPECT_TRUE(bb_json_Print(array) == bb_json_Print(bb_json_ParseArray(text))) << "the array changed";
    EXPECT_EQ(c_BiobitScriptInterface::m_scriptMap->size(), cells);
    EXPECT_EQ(c_IonChannelScriptInterface::m_scriptMap->size(), channels);
    EXPECT_EQ(c_LightScriptInterface::m_scriptMap->size(), lights);
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), bodies);
    // A load of the same file in a game that knows none of its scripts.
    ForgetScripts();
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    std::string loadReason;
    LogCapture quiet;
    Ref<c_Creature> loaded = c_CreatureFile::m_LoadFromJsonArray(bb_json_ParseArray(text), other.get(), &loadReason);
    EXPECT_EQ(loaded != nullptr, c.reads);
    EXPECT_EQ(reason, loadReason);
}

INSTANTIATE_TEST_SUITE_P(Files, CreatureFileReadBack,
                         ::testing::Values(ReadBackCase{"ABuiltCreature", nullptr, true},
                                           ReadBackCase{"AShippedCreature", "jetter", true},
                                           ReadBackCase{"APartTooLight", "damaged_tiny_density", false},
                                           ReadBackCase{"ACellScriptThatFails", "damaged_failing_cell_script", false}),
                         [](const ::testing::TestParamInfo<ReadBackCase>& info) {
                             return std::string(info.param.name);
                         });

struct AngleCase {
    std::string name;
    float degrees;
    double written;
};
void PrintTo(const AngleCase& c, std::ostream* os) { *os << c.name; }

class CreatureFileAngle : public CreatureFileTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(CreatureFileAngle, APartAngleIsWrittenBelowAWholeTurn) {
    RichCreature rich(dish.get());
    b2Body* fin = rich.fin->m_body;
    fin->SetTransform(fin->GetPosition(), GetParam().degrees * 3.14159265358979f / 180.0f);
    const std::string text = c_CreatureFile::m_SaveToJson(*rich.creature);
    Ref<c_JsonObject> saved = bb_json_ParseArray(text)->p_GetArray(2)->p_GetObject(2);
    ASSERT_TRUE(saved->p_Get("angle"));
    EXPECT_EQ(static_cast<const c_JsonNumber&>(*saved->p_Get("angle")).p_DoubleValue(), GetParam().written)
        << bb_json_Print(saved);
}

INSTANTIATE_TEST_SUITE_P(Turns, CreatureFileAngle,
                         ::testing::Values(AngleCase{"RoundsUpToAWholeTurn", 359.99997f, 0.0},
                                           AngleCase{"ThreeTenThousandthsBelowAWholeTurn", -0.00003f, 0.0},
                                           AngleCase{"StaysBelowAWholeTurn", 359.9998f,
                                                     static_cast<double>(359.9998f)}),
                         [](const ::testing::TestParamInfo<AngleCase>& info) { return info.param.name; });

}  // namespace
