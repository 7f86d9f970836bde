// The cell script host on small fixture scripts: options, defaults and the
// readings scripts get.
#include "content_helpers.h"

using namespace content_test;

namespace {

// Builds a script host from text alone: the body is spliced into an initialize function after a
// soma cell is registered, so it can use `cell` directly. It must consist of whole statements and
// quote its strings with single quotes.
Ref<c_BiobitScriptInterface> Host(const std::string& key, const std::string& body) {
    c_Asset::m_txtMap["cells/" + key + ".mc"] =
        "var initialize = func() { var cell = registercell(); cell.type = soma; " + body + " };";
    Ref<c_BiobitScriptInterface> host = c_BiobitScriptInterface::m_CreateFromFile(key);
    // The cached text is needed only while the host is created; the tests run the script from the
    // host afterwards.
    c_Asset::m_txtMap.erase("cells/" + key + ".mc");
    return host;
}

}  // namespace

TEST(CellHost, OptionsAreDefinedOnlyOnABiobitWithoutAnyAndTheirSettingsSurvive) {
    ResetCaches();
    // The defaults are set as 'speed' and 'MODE' for options added as 'Speed' and 'Mode', so
    // option names must match without regard to case.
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
    // With only the bounds 0 and 10 given, the slider starts halfway, at 5.
    EXPECT_FLOAT_EQ(half->m_value, 5.0f);
    // The -255 lies outside 0 to 4 and gives 0, not the halfway value 2.
    EXPECT_FLOAT_EQ(unset->m_value, 0.0f);
    EXPECT_EQ(mode->p_GetSelectedName(), "Fast");
    // The script reads the option after setting its default, so it gets the limited 10 as text.
    EXPECT_EQ(b->m_name, "10.0");
    EXPECT_EQ(b->m_description, "");
    EXPECT_EQ(log.Count("ERROR: can't find option 'Nothing'"), 1) << log.Text();
    // A second run on the biobit keeps what the player set.
    speed->p_SetValue2(3.0f);
    // The script adds its sliders and sets speed to 50 again, yet the list must still hold 3.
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
    // can_delete was set to 0 and reads back as 0, so 0 + 2 gives 2.
    EXPECT_FLOAT_EQ(b->m_capacitance, 2.0f);
    EXPECT_FLOAT_EQ(b->m_resistance, 7.0f);  // no cell yet: simulate_axons reads 1
    // Using option, optionlabel and add_option must not log this message.
    EXPECT_EQ(log.Count("No context"), 0) << log.Text();
    EXPECT_EQ(log.Count("Need to be in debug mode to print zuzev params!"), 1);
    b->p_Unlink();
}
