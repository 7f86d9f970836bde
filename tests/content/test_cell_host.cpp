// The cell script host on small fixture scripts: options, defaults and the
// readings scripts get.
#include "content_helpers.h"
#include "core/text.h"
#include "geom/maths.h"
#include "script/runtime.h"

using namespace content_test;

namespace {

Ref<c_BiobitScriptInterface> Host(const std::string& key, const std::string& body) {
    c_Asset::m_txtMap["cells/" + key + ".mc"] =
        "var initialize = func() { var cell = registercell(); cell.type = soma; " + body + " };";
    Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_CreateFromFile(key);
    c_Asset::m_txtMap.erase("cells/" + key + ".mc");
    return host;
}

}  // namespace

TEST(CellHost, OptionsAreDefinedOnlyOnABiobitWithoutAnyAndTheirSettingsSurvive) {
    ResetCaches();
    Ref<c_BiobitScriptInterface> host =
        Host("t_opts",
             "cell.add_slider('Speed', 0, 2, 10); cell.add_slider('Half', 0, 10); cell.add_slider('Unset', 0, -255, 4);"
             " cell.add_variants('Mode', 'Slow', 'Fast'); cell.set_default_option('speed', 50);"
             " cell.set_default_option('MODE', 'fast'); cell.name = cell.get_selected_option('Speed');"
             " cell.desc = cell.get_selected_option('Nothing');");
    ASSERT_TRUE(host);
    Ref<c_Biobit> b = c_Biobit::m_new();
    LogCapture log;
    b->p_InitProperties2(host.get(), nullptr);
    ASSERT_EQ(b->m_options.size(), 4u);
    auto* speed = dynamic_cast<c_ChoiceSlider*>(b->m_options[0].get());
    auto* half = dynamic_cast<c_ChoiceSlider*>(b->m_options[1].get());
    auto* unset = dynamic_cast<c_ChoiceSlider*>(b->m_options[2].get());
    auto* mode = dynamic_cast<c_ChoiceVariant*>(b->m_options[3].get());
    ASSERT_TRUE(speed && half && unset && mode);
    EXPECT_FLOAT_EQ(speed->m_value, 10.0f);  // 50 lowered to the maximum
    EXPECT_FLOAT_EQ(half->m_value, 5.0f);
    EXPECT_FLOAT_EQ(unset->m_value, 0.0f);
    EXPECT_EQ(mode->p_GetSelectedName(), "Fast");
    EXPECT_EQ(b->m_name, "10.0");
    EXPECT_EQ(b->m_description, "");
    EXPECT_EQ(log.Count("ERROR: can't find option 'Nothing'"), 1) << log.Text();
    // A second run on the biobit keeps what the player set.
    speed->p_SetValue2(3.0f);
    host->p_Execute(b);
    EXPECT_FLOAT_EQ(dynamic_cast<c_ChoiceSlider*>(b->m_options[0].get())->m_value, 3.0f);
    EXPECT_EQ(b->m_name, "3.0");
    b->p_Unlink();
}

TEST(CellHost, ReadingsOfFlagsAndIgnoredNames) {
    ResetCaches();
    Ref<c_BiobitScriptInterface> host = Host(
        "t_read",
        "cell.efferent = 1; cell.desc = cell.efferent; cell.can_delete = 0; cell.capacitance = cell.can_delete + 2;"
        " cell.option = 5; cell.optionlabel = 'x'; cell.resistance = cell.simulate_axons + 6; cell.add_option(1, 2);"
        " cell.print('x');");
    ASSERT_TRUE(host);
    Ref<c_Biobit> b = c_Biobit::m_new();
    LogCapture log;
    b->p_InitProperties2(host.get(), nullptr);
    EXPECT_TRUE(b->m_canMove);
    EXPECT_FALSE(b->m_canConnect);
    EXPECT_EQ(b->m_description, "");  // a number assigns no text
    EXPECT_FLOAT_EQ(b->m_capacitance, 2.0f);
    EXPECT_FLOAT_EQ(b->m_resistance, 7.0f);  // no cell yet: simulate_axons reads 1
    EXPECT_EQ(log.Count("No context"), 0) << log.Text();
    EXPECT_EQ(log.Count("Need to be in debug mode to print zuzev params!"), 1);
    b->p_Unlink();
}

// A cell script runs from its beginning every time. This one counts its runs
// in a loop that yields, so a run that resumed the one before would name
// its biobit one higher; and the part yield suspended holds the host object
// in a name, which would keep the host alive through its own script.
TEST(CellHost, EveryRunStartsCleanAndKeepsNothingOfTheRunBefore) {
    ResetCaches();
    const std::string counting =
        "var initialize = func() {}; for (var n = 1; n < 9; n++) { var cell = registercell(); cell.name = \"run \" + "
        "n; yield; }";
    c_Asset::m_txtMap["cells/t_count.mc"] = counting;
    Ref<c_BiobitScriptInterface> own = c_BiobitScriptInterface::m_CreateFromFile("t_count");
    c_Asset::m_txtMap.erase("cells/t_count.mc");
    Ref<c_BiobitScriptInterface> carried = c_BiobitScriptInterface::m_AddScriptFromRaw(counting, 0);
    ASSERT_TRUE(own && carried);
    ASSERT_FALSE(own->m_untrusted);
    ASSERT_TRUE(carried->m_untrusted);
    for (const Ref<c_BiobitScriptInterface>& host : {own, carried}) {
        Ref<c_Biobit> first = c_Biobit::m_new();
        Ref<c_Biobit> second = c_Biobit::m_new();
        EXPECT_TRUE(host->p_Execute(first));
        EXPECT_TRUE(host->p_Execute(second));
        EXPECT_EQ(first->m_name, "run 1.0");
        EXPECT_EQ(second->m_name, "run 1.0");
        first->p_Unlink();
        second->p_Unlink();
    }
    WeakRef<c_BiobitScriptInterface> ownLeft = own, carriedLeft = carried;
    own.reset();
    carried.reset();
    ResetCaches();
    EXPECT_TRUE(ownLeft.expired());
    EXPECT_TRUE(carriedLeft.expired());
}

TEST(CellHost, OptionsOfOneLabelAreAllAppended) {
    ResetCaches();
    Ref<c_BiobitScriptInterface> host =
        Host("t_same",
             "cell.add_slider('Speed', 0, 10); cell.add_slider('Speed', 0, 4, 8);"
             " cell.add_variants('Mode', 'Slow', 'Fast'); cell.add_variants('Mode', 'Low', 'High');"
             " cell.set_default_option('speed', 9); cell.name = cell.get_selected_option('Speed');");
    ASSERT_TRUE(host);
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->p_InitProperties2(host.get(), nullptr);
    ASSERT_EQ(b->m_options.size(), 4u);
    auto* wide = dynamic_cast<c_ChoiceSlider*>(b->m_options[0].get());
    auto* narrow = dynamic_cast<c_ChoiceSlider*>(b->m_options[1].get());
    auto* slow = dynamic_cast<c_ChoiceVariant*>(b->m_options[2].get());
    auto* low = dynamic_cast<c_ChoiceVariant*>(b->m_options[3].get());
    ASSERT_TRUE(wide && narrow && slow && low);
    EXPECT_EQ(narrow->m_optionLabel, "Speed");
    EXPECT_EQ(low->m_optionLabel, "Mode");
    // The default goes to every option of the label; reading takes the first.
    EXPECT_FLOAT_EQ(wide->m_value, 9.0f);
    EXPECT_FLOAT_EQ(narrow->m_value, 8.0f);
    EXPECT_EQ(slow->p_GetSelectedName(), "Slow");
    EXPECT_EQ(low->p_GetSelectedName(), "Low");
    EXPECT_EQ(b->m_name, "9.0");
    b->p_Unlink();
}

TEST(CellHost, ChannelsPastTheLimitOfACellAreLeftOutWithOneLine) {
    ResetCaches();
    Ref<c_BiobitScriptInterface> host = Host("t_many", "for (var i = 0; i < 1000; i++) { cell.add_channel('leak'); }");
    ASSERT_TRUE(host);
    const std::string line =
        "ERROR: a cell takes at most " + std::to_string(c_Biobit::m_MAX_CHANNELS) + " channels; the rest are left out";
    for (int run = 0; run < 2; ++run) {
        Ref<c_Biobit> b = c_Biobit::m_new();
        LogCapture log;
        b->p_InitProperties2(host.get(), nullptr);
        EXPECT_EQ(b->m_channels.size(), static_cast<size_t>(c_Biobit::m_MAX_CHANNELS));
        EXPECT_EQ(log.Count(line), 1) << log.Text();
        b->p_Unlink();
    }
}

// Options keep copies of their texts: a carried script that adds options of
// long texts in a loop is stopped by the bytes its run may make.
TEST(CellHost, WhatHostCallsMakeCountsAgainstTheBytesARunMayMake) {
    ResetCaches();
    const std::string source =
        "var initialize = func() { var cell = registercell(); var s = \"x\" * 1000000;"
        " for (var i = 0; i < 80; i++) { cell.add_variants(s, s, s, s, s); } };initialize();";
    Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_AddScriptFromRaw(source, 0);
    ASSERT_TRUE(host);
    Ref<c_Biobit> b = c_Biobit::m_new();
    LogCapture log;
    EXPECT_FALSE(host->p_Execute(b));
    EXPECT_EQ(log.Count("failed: ZuzeV Q.Edition Runtime Error: Script made too much data, limit of " +
                        std::to_string(c_VMLimits().m_maxMadeBytes) + " bytes reached"),
              1)
        << log.Text();
    EXPECT_LT(b->m_options.size() * 5000000, static_cast<size_t>(c_VMLimits().m_maxMadeBytes));
    b->p_Unlink();
}

// A carried channel script runs inside the cell script's run and spends
// what that run has left: one that never ends leaves the cell script no
// steps, however many channels it still asks for.
TEST(CellHost, ChannelScriptsSpendTheBudgetOfTheCellScriptThatAddsThem) {
    ResetCaches();
    const std::string spin = "var channel = registerchannel();while (1) { }";
    ASSERT_TRUE(c_IonChannelScriptInterface::m_AddScriptFromRaw(spin, 0));
    const std::string key = bb_text_FromInt(bb_maths_StringHash(spin));
    const std::string source =
        "var initialize = func() { var cell = registercell();"
        " for (var i = 0; i < 5; i++) { cell.add_channel(" +
        key + "); } };initialize();";
    Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_AddScriptFromRaw(source, 0);
    ASSERT_TRUE(host);
    Ref<c_Biobit> b = c_Biobit::m_new();
    LogCapture log;
    EXPECT_FALSE(host->p_Execute(b));
    const std::string tooLong = "ZuzeV Q.Edition Runtime Error: Script ran too long, limit of " +
                                std::to_string(c_VMLimits().m_maxSteps) + " steps reached";
    EXPECT_EQ(log.Count("ERROR: ion channel script " + key + " failed: " + tooLong), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR: cell script " + bb_text_FromInt(host->m_hash) + " failed: " + tooLong), 1)
        << log.Text();
    EXPECT_TRUE(b->m_channels.empty());
    b->p_Unlink();
}

// A carried cell script holding one sum as long as a script may be is
// refused with the run's message.
TEST(CellHost, ACarriedScriptWithALongSumFailsWithTheDepthMessage) {
    ResetCaches();
    std::string source = "var initialize = func() { var cell = registercell(); };initialize();var x=1";
    while (source.size() + 8 < static_cast<size_t>(c_VMLimits().m_maxSourceLength)) source += "+1";
    Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_AddScriptFromRaw(source + ";", 0);
    ASSERT_TRUE(host);
    Ref<c_Biobit> b = c_Biobit::m_new();
    LogCapture log;
    EXPECT_FALSE(host->p_Execute(b));
    EXPECT_EQ(log.Count("failed: ZuzeV Q.Edition Runtime Error: Script nested too deeply, depth limit of 1500 reached"),
              1)
        << log.Text();
    b->p_Unlink();
}

namespace {

struct CellCountCase {
    const char* name;
    const char* body;
    const char* error;  // "" when the run succeeds
};
void PrintTo(const CellCountCase& c, std::ostream* os) { *os << c.name; }

class CellCounts : public testing::TestWithParam<CellCountCase> {};

// A verb called with a wrong count of arguments stops a carried (untrusted)
// cell script with the label of the verb's row, the old spelling of
// add_variants with the label of the new; print and add_option take any.
TEST_P(CellCounts, AWrongCountStopsTheScriptNamingTheVerbsLabel) {
    const CellCountCase& c = GetParam();
    ResetCaches();
    const std::string source =
        std::string("var initialize = func() { var cell = registercell(); ") + c.body + " };initialize();";
    Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_AddScriptFromRaw(source, 0);
    ASSERT_TRUE(host);
    Ref<c_Biobit> b = c_Biobit::m_new();
    LogCapture log;
    const bool ok = host->p_Execute(b);
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(ok) << log.Text();
    } else {
        EXPECT_FALSE(ok);
        EXPECT_EQ(log.Count(c.error), 1) << log.Text();
    }
    b->p_Unlink();
}

INSTANTIATE_TEST_SUITE_P(Verbs, CellCounts,
                         testing::Values(CellCountCase{"varients_two", "cell.add_varients('Mode', 'Slow');",
                                                       "cell.add_variants has too few parameters. Minimum is 3"},
                                         CellCountCase{"slider_five", "cell.add_slider('Speed', 0, 1, 2, 3);",
                                                       "cell.add_slider has too many parameters. Maximum is 4"},
                                         CellCountCase{"bundle_one", "cell.add_to_bundle('axon');",
                                                       "cell.add_to_bundle has too few parameters. Minimum is 2"},
                                         CellCountCase{"channel_none", "cell.add_channel();",
                                                       "cell.add_channel has too few parameters. Minimum is 1"},
                                         CellCountCase{"print_and_option_any",
                                                       "cell.print(1, 2, 3); cell.add_option();", ""}),
                         [](const testing::TestParamInfo<CellCountCase>& i) { return std::string(i.param.name); });

}  // namespace
