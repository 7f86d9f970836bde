// The ion channel script host on small fixture scripts: how calls make rules,
// conditions, effects and timers.
#include "content_helpers.h"
#include "geom/maths.h"
#include "neuro/trigger.h"

using namespace content_test;

namespace {

// The channel a script body makes (on no biobit).
Ref<c_IonChannel> Make(const std::string& key, const std::string& body) {
    // The loader reads scripts from this shared map, so a body stored here acts as a shipped file:
    // key "t_rules" becomes "channels/t_rules.mc". The entry has to be in place before the create
    // call below.
    c_Asset::m_txtMap["channels/" + key + ".mc"] = body;
    Ref<c_IonChannel> ch = c_IonChannel::m_Create(nullptr, key, "");
    // The entry is dropped once the channel is built, so that a fixture does not stay among the
    // shipped channels. The result may be null, which is why the callers assert it before they
    // read a field.
    c_Asset::m_txtMap.erase("channels/" + key + ".mc");
    return ch;
}

}  // namespace

// The first condition starts a rule, and one that follows it directly joins it through
// m_andTriggers. An effect closes the group, so the next condition starts a new rule. Here the
// voltage test holds the transmitter test as its one extra condition, open() ends that rule, and
// the -80 condition stands alone with close().
TEST(ChannelHost, ConditionsWithoutEffectsBetweenThemFormOneRule) {
    ResetCaches();
    Ref<c_IonChannel> ch = Make("t_rules",
                                "channel.if_voltage_above(-50); channel.if_transmitter(glutamate); channel.open();"
                                "channel.if_voltage_below(-80); channel.close();");
    ASSERT_TRUE(ch);
    // This has to be an assert, not an expect: the lines below index both rules and would read
    // past the end of a shorter list.
    ASSERT_EQ(ch->m_triggers.size(), 2u);
    EXPECT_EQ(ch->m_triggers[0]->m_andTriggers.size(), 1u);
    EXPECT_EQ(ch->m_triggers[1]->m_andTriggers.size(), 0u);
}

TEST(ChannelHost, NotNegatesTheNextConditionOnly) {
    ResetCaches();
    Ref<c_IonChannel> ch =
        Make("t_not", "channel.not(); channel.if_open(); channel.close(); channel.if_locked(); channel.unlock();");
    ASSERT_TRUE(ch);
    ASSERT_EQ(ch->m_triggers.size(), 2u);
    // The negation is stored as m_expected being false. The second rule comes after the same not()
    // call and still expects true, so the flag is used up by one condition.
    EXPECT_FALSE(ch->m_triggers[0]->m_expected);
    EXPECT_TRUE(ch->m_triggers[1]->m_expected);
}

TEST(ChannelHost, AnEffectBeforeAnyConditionIsLoggedAndAddsNothing) {
    ResetCaches();
    LogCapture log;
    Ref<c_IonChannel> ch = Make("t_early", "channel.open(); channel.reset_timer('x');");
    ASSERT_TRUE(ch);
    EXPECT_TRUE(ch->m_triggers.empty());
    // The two effects log in different forms, one plain and one with "ERROR: ". The leading "| "
    // in the searched text keeps the plain form from also matching the other, so each count is
    // exactly 1. The channel itself is still made.
    EXPECT_EQ(log.Count("| Must make a trigger before you can add ion channel effects!"), 1) << log.Text();
    EXPECT_EQ(log.Count("| ERROR: Must make a trigger before you can add ion channel effects!"), 1) << log.Text();
}

TEST(ChannelHost, ConductancesSpeedsAndStartStates) {
    ResetCaches();
    Ref<c_IonChannel> ch = Make("t_values",
                                "channel.set_conductance(ion_k, 36); channel.set_opening_speed(2);"
                                " channel.set_closing_speed(-1); channel.start_closed(); channel.sensory = 1;"
                                " channel.name = channel.sensory;");
    ASSERT_TRUE(ch);
    // Scripts give conductances in units a thousand times smaller than the stored ones: 36 becomes
    // 0.036.
    EXPECT_FLOAT_EQ(ch->m_maxConductances[c_Ion::m_K], 0.036f);
    // Speeds are limited to the range 0 to 1, so the script's 2 is stored as 1 and its -1, on the
    // next line, as 0.
    EXPECT_FLOAT_EQ(ch->m_openingSpeed, 1.0f);
    EXPECT_FLOAT_EQ(ch->m_closingSpeed, 0.0f);
    EXPECT_FALSE(ch->m_targetOpen);
    EXPECT_FLOAT_EQ(ch->m_openness, 0.0f);  // closed from the start
    EXPECT_TRUE(ch->m_sensory);
    EXPECT_EQ(ch->m_name, "");  // a number (reading "sensory" gives 0) assigns no text
}

// Timer names are compared after lower-casing, so 'Slow' and 'slow' share one entry. A reset of an
// unknown name adds a timer with duration 0. Three timer calls therefore leave two timers, in
// order of first use.
TEST(ChannelHost, TimersAreNamedInLowerCaseAndResetAddsAMissingOne) {
    ResetCaches();
    Ref<c_IonChannel> ch =
        Make("t_timers",
             "channel.if_timer('Slow', 90); channel.close(); channel.if_timer('slow'); channel.open();"
             " channel.if_open(); channel.reset_timer('fresh');");
    ASSERT_TRUE(ch);
    ASSERT_EQ(ch->m_timers.size(), 2u);
    EXPECT_EQ(ch->m_timers[0]->m_name, "slow");
    EXPECT_EQ(ch->m_timers[0]->m_duration, 90);  // the name alone keeps the duration
    EXPECT_EQ(ch->m_timers[1]->m_name, "fresh");
    EXPECT_EQ(ch->m_timers[1]->m_duration, 0);
}

struct StartCase {
    // Also used as the suffix of the generated test's name, so it has to be unique in the table
    // and hold only letters, digits and underscores.
    const char* name;
    const char* body;
    float openness;  // at once and after the updates
};
// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the struct's raw bytes.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ChannelStart : public testing::TestWithParam<StartCase> {};

// A channel is in the state its script declares from the start: one
// declared closed conducts nothing at once, and without rules (never
// updated) it stays closed for good; one declared open, or left as made,
// conducts fully.
TEST_P(ChannelStart, IsTheStateTheScriptDeclaresAtOnceAndStaysSo) {
    const StartCase& c = GetParam();
    ResetCaches();
    // The conductance is set before the case's body runs. The script's 100 is stored as 0.1, the
    // factor in the last check.
    Ref<c_IonChannel> ch = Make("t_start", std::string("channel.set_conductance(ion_na, 100); ") + c.body);
    ASSERT_TRUE(ch);
    EXPECT_EQ(ch->m_openness, c.openness);
    // The table uses only 0 and 1 for openness, so the expected target follows from it: 1 means
    // open, 0 means closed.
    EXPECT_EQ(ch->m_targetOpen, c.openness == 1.0f);
    // The check above covers the state before any update. These five updates would let a channel
    // with the wrong target drift, for example at the opening speed of 0.5 in the second case.
    for (int i = 0; i < 5; ++i) ch->p_Update8(1);
    EXPECT_EQ(ch->m_openness, c.openness);
    EXPECT_FLOAT_EQ(ch->p_GetCurrentIonConductance(c_Ion::m_NA), 0.1f * c.openness);
}

// The third case calls both start verbs and expects 1, so the later call wins. The last has an
// empty body and shows the state a channel has when its script chooses none.
INSTANTIATE_TEST_SUITE_P(Scripts, ChannelStart,
                         testing::Values(StartCase{"closed_without_rules", "channel.start_closed();", 0.0f},
                                         StartCase{"closed_with_a_rule_that_never_holds",
                                                   "channel.start_closed(); channel.set_opening_speed(0.5);"
                                                   " channel.if_voltage_above(100); channel.open();",
                                                   0.0f},
                                         StartCase{"open_without_rules",
                                                   "channel.start_closed(); channel.start_open();", 1.0f},
                                         StartCase{"as_made", "", 1.0f}),
                         [](const testing::TestParamInfo<StartCase>& i) { return std::string(i.param.name); });

namespace {

struct CountCase {
    const char* name;
    const char* body;
    const char* error;  // "" when the channel is made
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.name; }

class ChannelCounts : public testing::TestWithParam<CountCase> {};

// A verb called with a wrong count of arguments stops a carried (untrusted)
// script with the label of the verb's row; verbs whose count is not checked
// take any.
TEST_P(ChannelCounts, AWrongCountStopsTheScriptNamingTheVerbsLabel) {
    const CountCase& c = GetParam();
    ResetCaches();
    // Raw text has to declare the channel variable itself, whereas the bodies given to Make use it
    // without declaring it.
    const std::string source = std::string("var channel = registerchannel();") + c.body;
    // The channel cache accepts a text only under the hash of that same text, so the key is
    // computed from the full source, declaration included.
    const int32_t hash = bb_maths_StringHash(source);
    ASSERT_TRUE(c_IonChannelScriptInterface::m_AddScriptFromRaw(source, hash));
    // Capturing starts after the script is cached, so the counts cover the run alone.
    LogCapture log;
    Ref<c_IonChannel> ch = c_IonChannel::m_CreateFromHash(nullptr, hash, "");
    if (std::string(c.error).empty()) {
        EXPECT_TRUE(ch) << log.Text();
        EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    } else {
        EXPECT_FALSE(ch);
        // One line is expected, not several, because the script ends at the faulty call.
        EXPECT_EQ(log.Count(c.error), 1) << log.Text();
    }
}

// The label in the message can differ from the verb called: set_opening_speed reports
// set_open_speed, and close shares effect_open/close. The close and unlock cases put a condition
// first, so that the wrong count is their only fault and not also an effect without a rule.
INSTANTIATE_TEST_SUITE_P(
    Verbs, ChannelCounts,
    testing::Values(CountCase{"opening_speed_two", "channel.set_opening_speed(1, 2);",
                              "channel.set_open_speed has too many parameters. Maximum is 1"},
                    CountCase{"conductance_opened_one", "channel.set_conductance_opened(ion_k);",
                              "channel.set_conductance has too few parameters. Minimum is 2"},
                    CountCase{"timer_three", "channel.if_timer('a', 1, 2);",
                              "channel.trigger_timer has too many parameters. Maximum is 2"},
                    CountCase{"random_none", "channel.if_random();",
                              "channel.trigger_random has too few parameters. Minimum is 1"},
                    CountCase{"close_one", "channel.if_open(); channel.close(1);",
                              "channel.effect_open/close has too many parameters. Maximum is 0"},
                    CountCase{"unlock_one", "channel.if_locked(); channel.unlock(1);",
                              "channel.effect_lock/unlock has too many parameters. Maximum is 0"},
                    CountCase{"start_open_three", "channel.start_open(1, 2, 3); channel.not(4);", ""},
                    CountCase{"timer_two", "channel.if_timer('a', 1); channel.reset_timer('a');", ""}),
    [](const testing::TestParamInfo<CountCase>& i) { return std::string(i.param.name); });

}  // namespace
