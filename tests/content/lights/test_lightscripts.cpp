// The light script host: scripts set the properties of a light by name,
// compile once per text, are found again by key, and a script that cannot
// make a light skips that light type with one logged line.
#include <gtest/gtest.h>

#include "content/lightscripts.h"
#include "content/scripthandler.h"
#include "core/json.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "lights_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"

using namespace vt_test;

namespace {

class LightHost : public testing::Test {
protected:
    void SetUp() override { ResetLightCaches(); }
    void TearDown() override { ResetLightCaches(); }
};

}  // namespace

TEST_F(LightHost, AScriptThatSetsNothingLeavesTheDefaults) {
    UseFixture("plain");
    Ref<c_ZelLight> light = c_ZelLight::m_Create("plain");
    ASSERT_TRUE(light);
    EXPECT_FLOAT_EQ(light->p_Get("alpha"), 1.0f);
    EXPECT_FLOAT_EQ(light->p_Get("scale"), 1.0f);
    EXPECT_FLOAT_EQ(light->p_Get("pulsemag"), 0.1f);
    ASSERT_TRUE(light->m_color);
    EXPECT_TRUE(light->m_color->p_Matches(*c_ZelColor::m_new4(), true));
    ASSERT_TRUE(light->m_pulseTimer);
    EXPECT_EQ(light->m_pulseTimer->m_duration, 3000);
    EXPECT_TRUE(light->m_pulseTimer->m_loop);
    // Started at a random phase: somewhere inside the period.
    EXPECT_GE(light->m_pulseTimer->m_remaining, 0);
    EXPECT_LT(light->m_pulseTimer->m_remaining, 3000);
    EXPECT_GE(light->m_id, 100000);
    EXPECT_LE(light->m_id, 999998);
    EXPECT_NE(light->m_scriptHash, 0);
}

TEST_F(LightHost, NamesReachTheLightLowerCasedAndUnsetNamesReadZero) {
    UseFixture("capitals");
    LogCapture log;
    Ref<c_ZelLight> light = c_ZelLight::m_Create("capitals");
    log.Text();
    ASSERT_TRUE(light);
    EXPECT_FLOAT_EQ(light->p_Get("alpha"), 0.25f);
    EXPECT_FLOAT_EQ(light->p_Get("scale"), 2.0f);
    // ALPHA read back what Alpha set; "never" read 0.
    EXPECT_FLOAT_EQ(light->p_Get("seen"), 1.25f);
    EXPECT_EQ(light->m_properties.count("never"), 0u) << "reading a name stores nothing";
    EXPECT_FLOAT_EQ(light->p_Get("never"), 0.0f);
    // A text assigns 0.
    EXPECT_FLOAT_EQ(light->p_Get("word"), 0.0f);
    EXPECT_EQ(light->m_properties.count("Alpha"), 0u);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST_F(LightHost, SingleQuotesBecomeDoubleBeforeTheKeyIsTaken) {
    const std::string text = UseFixture("quoted");
    Ref<c_ZelLight> light = c_ZelLight::m_Create("quoted");
    ASSERT_TRUE(light);
    std::string expected = text + "initialize();";
    for (char& c : expected)
        if (c == '\'') c = '"';
    EXPECT_EQ(light->m_scriptHash, bb_maths_StringHash(expected));
    Ref<c_LightScriptInterface> host = c_LightScriptInterface::m_GetFromHash(light->m_scriptHash);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->m_source, expected);
    // Comments and line ends are kept as they were.
    EXPECT_EQ(c_LightScriptInterface::m_Clean("// a\r\nx = 'b';"), "// a\r\nx = \"b\";initialize();");
    // The text property took 0, and its pulse timer is 0 long.
    EXPECT_FLOAT_EQ(light->p_Get("pulsetimer"), 0.0f);
    EXPECT_EQ(light->m_pulseTimer->m_duration, 0);
}

TEST_F(LightHost, NamesInAnyCaseShareOneHostAndTheFileIsReadOnce) {
    UseFixture("pulse");
    LogCapture log;
    Ref<c_ZelLight> a = c_ZelLight::m_Create("pulse");
    Ref<c_ZelLight> b = c_ZelLight::m_Create("PULSE.mc");
    Ref<c_ZelLight> c = c_ZelLight::m_Create("Pulse");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->m_scriptHash, b->m_scriptHash);
    EXPECT_EQ(a->m_scriptHash, c->m_scriptHash);
    EXPECT_EQ(c_LightScriptInterface::m_fileHashMap->size(), 1u);
    EXPECT_EQ(c_LightScriptInterface::m_scriptMap->size(), 1u);
    // The fixture stands in the text cache; a second read would log it.
    c_Asset::m_ClearTXT("");
    EXPECT_TRUE(c_ZelLight::m_Create("pulse"));
    EXPECT_EQ(log.Count("loading txt"), 0) << log.Text();
}

TEST_F(LightHost, ACarriedScriptUnderItsOwnKeyMakesTheSameLight) {
    const std::string text = UseFixture("pulse");
    Ref<c_ZelLight> fromFile = c_ZelLight::m_Create("pulse");
    ASSERT_TRUE(fromFile);
    const std::string source = c_LightScriptInterface::m_Clean(text);
    Ref<c_LightScriptInterface> host = c_LightScriptInterface::m_AddScriptFromRaw(source, 0);
    ASSERT_TRUE(host);
    EXPECT_EQ(host->m_hash, fromFile->m_scriptHash);

    // A fresh run of the program: only the carried copy is known.
    ResetLightCaches();
    ASSERT_TRUE(c_LightScriptInterface::m_AddScriptFromRaw(source, fromFile->m_scriptHash));
    Ref<c_ZelLight> carried = c_ZelLight::m_Create2(fromFile->m_scriptHash);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->m_properties, fromFile->m_properties);
    EXPECT_FALSE(c_ZelLight::m_Create2(fromFile->m_scriptHash + 1)) << "a key not cached makes no light";
}

// A creature file cannot put a text under the key of another script.
TEST_F(LightHost, ACarriedScriptUnderAForeignKeyIsRefused) {
    const std::string good = c_LightScriptInterface::m_Clean(FixtureText("pulse.mc"));
    const std::string other = c_LightScriptInterface::m_Clean(FixtureText("plain.mc"));
    const int32_t key = bb_maths_StringHash(good);
    LogCapture log;
    EXPECT_FALSE(c_LightScriptInterface::m_AddScriptFromRaw(other, key));
    EXPECT_EQ(log.Count("its key does not match its text"), 1) << log.Text();
    ASSERT_TRUE(c_LightScriptInterface::m_AddScriptFromRaw(good, key));
    EXPECT_EQ(c_LightScriptInterface::m_GetFromHash(key)->m_source, good);
}

// A carried script that fails is dropped: its lights are not made and the
// light reader says so.
TEST_F(LightHost, AFailingCarriedScriptIsDropped) {
    const std::string bad = c_LightScriptInterface::m_Clean(FixtureText("callonlight.mc"));
    Ref<c_LightScriptInterface> host = c_LightScriptInterface::m_AddScriptFromRaw(bad, 0);
    ASSERT_TRUE(host);
    LogCapture log;
    EXPECT_FALSE(c_ZelLight::m_Create2(host->m_hash));
    EXPECT_FALSE(c_LightScriptInterface::m_GetFromHash(host->m_hash));
    Ref<c_JsonArray> lights = bb_json_ParseArray("[{\"h\":" + std::to_string(host->m_hash) + "}]");
    EXPECT_TRUE(c_ZelLight::m_JsonToLightStack(lights).empty());
    EXPECT_EQ(log.Count("failed: ZuzeV Q.Edition Runtime Error: No context for calling 'glow'"), 1) << log.Text();
    EXPECT_EQ(log.Count("could not find cached light script with hash " + std::to_string(host->m_hash)), 1)
        << log.Text();
}

namespace {

struct SkipCase {
    const char* name;      // the light name asked for
    const char* fixture;   // the fixture that answers for it, or "" for none
    const char* expected;  // a text of the logged line
};
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class LightHostSkips : public LightHost, public testing::WithParamInterface<SkipCase> {};

}  // namespace

// Whatever keeps a light script from making its light skips that type: one
// logged line, no light, and later asks for it make no light and no line.
TEST_P(LightHostSkips, TheTypeIsSkippedWithOneLoggedLine) {
    const SkipCase& c = GetParam();
    if (*c.fixture) UseFixture(c.fixture);
    {
        LogCapture log;
        EXPECT_FALSE(c_ZelLight::m_Create(c.name));
        EXPECT_EQ(log.Count(c.expected), 1) << log.Text();
        EXPECT_GE(log.Count("ERROR"), 1) << log.Text();
    }
    LogCapture again;
    EXPECT_FALSE(c_ZelLight::m_Create(c.name));
    if (*c.fixture) {
        EXPECT_EQ(again.Count("ERROR"), 0) << again.Text();
    }
    // Other light types still load.
    UseFixture("plain");
    EXPECT_TRUE(c_ZelLight::m_Create("plain"));
}

INSTANTIATE_TEST_SUITE_P(Faults, LightHostSkips,
                         testing::Values(SkipCase{"nosuchlight", "", "nosuchlight not found!"},
                                         SkipCase{"nofunction", "nofunction", "light script 'nofunction' skipped"},
                                         SkipCase{
                                             "callonlight", "callonlight",
                                             "skipped: ZuzeV Q.Edition Runtime Error: No context for calling 'glow'"},
                                         SkipCase{"wrongcount", "wrongcount", "light script 'wrongcount' skipped"},
                                         SkipCase{"syntax", "syntax", "light script 'syntax' skipped"},
                                         SkipCase{"../cells/soma_default", "", "is not a light file name"},
                                         SkipCase{"lights/smallblue", "", "is not a light file name"},
                                         SkipCase{"", "", "is not a light file name"}),
                         [](const testing::TestParamInfo<SkipCase>& info) {
                             return IndexedCaseName(*info.param.name ? info.param.name : "empty name", info.index);
                         });

TEST(ShippedLights, EveryListedLightLoadsWithoutAnErrorLine) {
    ResetLightCaches();
    const std::vector<std::string> names = bb_scripthandler_GetScriptFileList("lights", ".mc");
    // The body editor's three bulbs and the capture beacon's glow.
    for (const char* needed : {"smallblue.mc", "medblue.mc", "bigblue.mc", "capturegold.mc"})
        EXPECT_NE(std::find(names.begin(), names.end(), needed), names.end()) << needed;
    LogCapture log;
    for (const std::string& name : names) {
        Ref<c_ZelLight> light = c_ZelLight::m_Create(name);
        ASSERT_TRUE(light) << name;
        EXPECT_GT(light->p_Get("scale"), 0.0f) << name;
        EXPECT_GT(light->p_Get("alpha"), 0.0f) << name;
        EXPECT_GT(light->m_pulseTimer->m_duration, 0) << name;
        EXPECT_GT(light->p_Get("pulsemag"), 0.0f) << name;
        EXPECT_LT(light->p_Get("pulsemag"), 1.0f) << name;
    }
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    EXPECT_EQ(log.Count("No context"), 0) << log.Text();
    ResetLightCaches();
}

// Without a light script host (a program that never linked one) a light
// cannot be made: one logged line each, and nothing else goes wrong.
TEST_F(LightHost, WithoutAHostNoLightIsMade) {
    UseFixture("plain");
    c_ZelLightScripts* saved = c_ZelLight::m_scripts;
    c_ZelLight::m_scripts = nullptr;
    {
        LogCapture log;
        EXPECT_FALSE(c_ZelLight::m_Create("plain"));
        EXPECT_FALSE(c_ZelLight::m_Create2(1234));
        EXPECT_EQ(c_ZelLight::m_StackToScriptArray({c_ZelLight::m_new()})->p_Length(), 0);
        EXPECT_EQ(log.Count("ERROR: no light script host; light 'plain' skipped"), 1) << log.Text();
    }
    c_ZelLight::m_scripts = saved;
    c_LightScriptInterface::m_InitGlobals();
    EXPECT_TRUE(c_ZelLight::m_Create("plain"));
}
