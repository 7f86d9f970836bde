// The running level's commands: dispatch and argument readings, timers, the
// player creature and its brain, the dish, the workshop and HUD answers of
// the screen, voice lines, and the limits a player's level cannot grow past.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "creature/branch.h"
#include "creature/item.h"
#include "creature/limb.h"
#include "gui/zelguilabel.h"
#include "level_ops_fixture.h"
#include "levels/tile.h"
#include "levels/tileplacement.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::LevelOpsTest;
using vt_test::Num;
using vt_test::Str;

// ---------------------------------------------------------------- readings

struct Reading {
    const char* name;
    Ref<c_VMValue> value;
    // text is filled only when the value holds a text. textForm also spells out a number, so 12
    // gives "" for the first and "12.0" for the second.
    std::string text, textForm;
    // stored is the number the value itself holds, so the text "5" gives 0. number also reads a
    // text up to where its digits end: "12.5 m" gives 12.5 and "abc" gives 0.
    float stored, number;
};
// googletest finds this overload through the argument's namespace and prints the case name in its
// messages instead of the raw bytes of the struct. It has to stay in the same namespace as
// Reading.
void PrintTo(const Reading& r, std::ostream* os) { *os << r.name; }

// The readings work on bare argument lists, so this suite runs without the level fixture.
class ArgumentReadings : public testing::TestWithParam<Reading> {};

TEST_P(ArgumentReadings, EachReadingGivesItsOwnView) {
    const Reading& r = GetParam();
    // The list holds exactly one argument, which makes index 1 the first one past the end in the
    // checks below.
    const c_VMArgs a{r.value};
    EXPECT_EQ(bb_levelargs::Text(a, 0), r.text);
    EXPECT_EQ(bb_levelargs::TextForm(a, 0), r.textForm);
    EXPECT_FLOAT_EQ(bb_levelargs::StoredNumber(a, 0), r.stored);
    EXPECT_FLOAT_EQ(bb_levelargs::Number(a, 0), r.number);
    // Past the arguments every reading is empty.
    EXPECT_EQ(bb_levelargs::Text(a, 1), "");
    EXPECT_FLOAT_EQ(bb_levelargs::Number(a, 1), 0.0f);
}

// The last argument builds each test's name from the row. googletest accepts only letters, digits
// and underscores there and wants each name once, so a new row needs a name of that form.
INSTANTIATE_TEST_SUITE_P(Values, ArgumentReadings,
                         testing::Values(Reading{"text_5", Str("5"), "5", "5", 0, 5},
                                         Reading{"text_12_5_m", Str("12.5 m"), "12.5 m", "12.5 m", 0, 12.5f},
                                         Reading{"text_word", Str("abc"), "abc", "abc", 0, 0},
                                         Reading{"number_12", Num(12), "", "12.0", 12, 12},
                                         Reading{"number_minus_3_5", Num(-3.5f), "", "-3.5", -3.5f, -3.5f},
                                         Reading{"null", c_VMValue::m_CreateNull(), "", "", 0, 0}),
                         [](const testing::TestParamInfo<Reading>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- dispatch

class LevelOperations : public LevelOpsTest {};

TEST_F(LevelOperations, NamesAreExactAndUnknownOnesGiveNothing) {
    Ref<c_Level> level = loaded();
    for (const char* name : {"TIMER_CREATE", "Timer_create", "Complete", "ORDER66", "no_such_command"}) {
        // Declared inside the loop so that each name starts with an empty result; a value left by
        // an earlier name could otherwise hide a failure or cause one.
        Ref<c_VMValue> result;
        // The operation table is called directly here because its return value tells whether the
        // name was known, which a script cannot see.
        EXPECT_FALSE(c_LevelScriptOperation::m_VMCall(level->m_host.get(), nullptr, name, {Str("t"), Num(2)}, result))
            << name;
        EXPECT_EQ(result, nullptr) << name;
    }
    // Three of the names differ from real commands only in letter case. Had one matched, a timer
    // would exist now or the level would be completed.
    EXPECT_TRUE(level->m_timers.empty());
    EXPECT_FALSE(level->m_completed);
    // Through a script the same: nothing happens and the script goes on.
    Ref<c_Level> scripted = loaded("level.TIMER_CREATE(\"t\", 2); level.after = \"yes\";");
    EXPECT_TRUE(scripted->m_timers.empty());
    // The assignment stands after the unknown call in the script, so its value shows that the
    // script was not stopped there.
    EXPECT_EQ(scripted->m_variables["after"], "yes");
}

// ---------------------------------------------------------------- timers

TEST_F(LevelOperations, TimersRunInSimulatedTimeAndReportInTheirUnits) {
    Ref<c_Level> level = loaded();
    call(level, "timer_create", {Str("t"), Num(2)});
    // The timer was made as "t" and is asked for as "T": timer names are matched without regard to
    // letter case.
    EXPECT_FLOAT_EQ(number(call(level, "timer_elapsed", {Str("T")})), 0.0f);
    int fired = 0;
    // Sixty calls of frame(60) make one simulated second at normal speed, half of the timer's two
    // seconds. The tick follows each frame, and a result above 0 means that the timer ended in it.
    for (int i = 0; i < 60; ++i) {
        frame(60);
        fired += number(call(level, "timer_tick", {Str("t")})) > 0;
    }
    // Elapsed counts up and current counts down. Halfway through a timer of two seconds the first
    // gives 1000 and the second 1.
    EXPECT_FLOAT_EQ(number(call(level, "timer_elapsed", {Str("t")})), 1000.0f) << "milliseconds";
    EXPECT_FLOAT_EQ(number(call(level, "timer_current", {Str("t")})), 1.0f) << "seconds";
    EXPECT_EQ(fired, 0);

    // Paused, the dish holds the timer.
    screen->dish->p_SetTimeMod(0.0f);
    // Two hundred frames would be more than three seconds at normal speed, well past the second
    // that is left, so a timer that ignored the dish's time would fire here.
    for (int i = 0; i < 200; ++i) {
        frame(60);
        fired += number(call(level, "timer_tick", {Str("t")})) > 0;
    }
    EXPECT_EQ(fired, 0);
    EXPECT_FLOAT_EQ(number(call(level, "timer_current", {Str("t")})), 1.0f);

    // At four times the speed the second that is left passes in 250 ms; a
    // timer that does not loop reports its end once.
    screen->dish->p_SetTimeMod(4.0f);
    // Thirty frames last 500 ms, which is 2000 ms at four times the speed. The timer ends about
    // halfway through, and the remaining frames would reveal a second report.
    for (int i = 0; i < 30; ++i) {
        frame(60);
        fired += number(call(level, "timer_tick", {Str("t")})) > 0;
    }
    EXPECT_EQ(fired, 1);
    // A reset gives an ended timer its full length back, so current returns to 2.
    call(level, "timer_reset", {Str("t")});
    EXPECT_FLOAT_EQ(number(call(level, "timer_current", {Str("t")})), 2.0f);
    // An unknown timer name is answered with 0, the same as a timer that has not ended.
    EXPECT_FLOAT_EQ(number(call(level, "timer_tick", {Str("none")})), 0.0f);
}

TEST_F(LevelOperations, ALoopingTimerFiresEveryPeriod) {
    Ref<c_Level> level = loaded();
    // Ten periods of 0.1 seconds fit into the sixty frames, and the tenth ends right at the last
    // of them. Nine is accepted as well, because a little rounding moves that end past the loop.
    call(level, "timer_create", {Str("beat"), Num(0.1f)});
    call(level, "timer_loop", {Str("beat"), Num(1)});
    int fired = 0;
    for (int i = 0; i < 60; ++i) {
        frame(60);
        fired += number(call(level, "timer_tick", {Str("beat")})) > 0;
    }
    EXPECT_GE(fired, 9);
    EXPECT_LE(fired, 10);
    // A second timer of the same name, in any letter case, is refused.
    call(level, "timer_create", {Str("BEAT"), Num(5)});
    // The refused call leaves the list as it was. Were "BEAT" kept beside "beat", a lookup that
    // ignores case could not tell the two apart.
    EXPECT_EQ(level->m_timers.size(), 1u);
}

// timer_loop turns a timer's loop on for a number above 0 and off for any
// other, also after it was on.
struct TimerLoop {
    const char* name;
    // The number given to the second timer_loop call; the first one always turns the loop on.
    float loop;
    bool loops;
};
void PrintTo(const TimerLoop& t, std::ostream* os) { *os << t.name; }

// LevelOpsTest is a googletest fixture already, so only the parameter interface is added.
// TestWithParam would bring in a second testing::Test base and make the class ambiguous.
class TimerLoops : public LevelOpsTest, public testing::WithParamInterface<TimerLoop> {};

TEST_P(TimerLoops, AfterTheLoopWasOnTheLastCallDecides) {
    Ref<c_Level> level = loaded();
    call(level, "timer_create", {Str("beat"), Num(0.1f)});
    // The loop is turned on first so that the stopping rows prove a switch from on to off. A new
    // timer does not loop, and without this call those rows would pass even if timer_loop did
    // nothing.
    call(level, "timer_loop", {Str("beat"), Num(1)});
    call(level, "timer_loop", {Str("beat"), Num(GetParam().loop)});
    int fired = 0;
    for (int i = 0; i < 60; ++i) {
        frame(60);
        fired += number(call(level, "timer_tick", {Str("beat")})) > 0;
    }
    // Sixty frames hold about ten periods of 0.1 seconds. A looping timer therefore reports at
    // least nine ends and a stopped one exactly one.
    if (GetParam().loops) {
        EXPECT_GE(fired, 9);
    } else {
        EXPECT_EQ(fired, 1) << "it ends once and stays ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Values, TimerLoops,
                         testing::Values(TimerLoop{"one_loops", 1, true}, TimerLoop{"zero_stops", 0, false},
                                         TimerLoop{"minus_one_stops", -1, false}),
                         [](const testing::TestParamInfo<TimerLoop>& i) { return std::string(i.param.name); });

// timer_create reads its seconds as a number: the text "5" is five seconds.
struct TimerLength {
    const char* name;
    // Either a text or a number, because the command accepts both.
    Ref<c_VMValue> seconds;
    int32_t ms;  // -1: refused
};
void PrintTo(const TimerLength& t, std::ostream* os) { *os << t.name; }

class TimerLengths : public LevelOpsTest, public testing::WithParamInterface<TimerLength> {};

TEST_P(TimerLengths, SecondsBecomeWholeMilliseconds) {
    Ref<c_Level> level = loaded();
    call(level, "timer_create", {Str("t"), GetParam().seconds});
    if (GetParam().ms < 0) {
        EXPECT_TRUE(level->m_timers.empty());
        // A refusal names the command in the log, so a script's author can find the call.
        EXPECT_NE(takeLog().find("timer_create: "), std::string::npos);
        // Nothing is left to compare after a refusal, and front() on the empty list below would be
        // undefined.
        return;
    }
    // An ASSERT rather than an EXPECT: the test must stop here if no timer was made, as the next
    // lines read the first one.
    ASSERT_EQ(level->m_timers.size(), 1u);
    EXPECT_EQ(level->m_timers.front()->m_duration, GetParam().ms);
    // A new timer starts with its whole length left and without a loop.
    EXPECT_EQ(level->m_timers.front()->m_remaining, GetParam().ms);
    EXPECT_FALSE(level->m_timers.front()->m_loop);
}

// Zero is a valid length, while a negative, infinite or undefined one is refused. 1.0e30 seconds
// is finite but far beyond an int32_t in milliseconds, so it is held at the largest value;
// converting it directly would be undefined.
INSTANTIATE_TEST_SUITE_P(Cases, TimerLengths,
                         testing::Values(TimerLength{"text_5", Str("5"), 5000}, TimerLength{"number_2", Num(2), 2000},
                                         TimerLength{"text_1_25", Str("1.25"), 1250}, TimerLength{"zero", Num(0), 0},
                                         TimerLength{"negative", Num(-1), -1},
                                         TimerLength{"infinite", Num(std::numeric_limits<float>::infinity()), -1},
                                         TimerLength{"not_a_number", Num(std::numeric_limits<float>::quiet_NaN()), -1},
                                         TimerLength{"huge_saturates", Num(1.0e30f),
                                                     std::numeric_limits<int32_t>::max()}),
                         [](const testing::TestParamInfo<TimerLength>& i) { return std::string(i.param.name); });

// A player's level cannot grow its timers and variables without end; each
// refusal is logged once.
TEST_F(LevelOperations, TimersAndVariablesStopAtTheirLimits) {
    Ref<c_Level> level = loaded();
    // The list is filled directly rather than through timer_create, which leaves the level exactly
    // at its limit before the first command runs.
    for (size_t i = 0; i < c_Level::m_MAX_TIMERS; ++i)
        level->m_timers.push_back(c_Timer::m_Create("t" + std::to_string(i), 1000, nullptr));
    // Takes what was logged so far, so that the count below covers only the two refused calls.
    takeLog();
    call(level, "timer_create", {Str("one_more"), Num(1)});
    call(level, "timer_create", {Str("and_another"), Num(1)});
    EXPECT_EQ(level->m_timers.size(), c_Level::m_MAX_TIMERS);
    // Two calls were refused but one line was logged. A script that asks in each frame would
    // otherwise flood the log.
    EXPECT_EQ(count(takeLog(), "timers already; no more are made"), 1);

    // Ten thousand variables is the count from which p_VMSet takes no new name. They are written
    // straight into the map, past that check.
    for (int i = 0; i < 10000; ++i) level->m_variables["v" + std::to_string(i)] = "";
    c_LevelScriptInterface& host = *level->m_host;
    host.p_VMSet(nullptr, "fresh", Str("x"));
    host.p_VMSet(nullptr, "fresh2", Str("x"));
    // count() looks a name up without adding it, whereas operator[] would create the very entry
    // whose absence is checked.
    EXPECT_EQ(level->m_variables.count("fresh"), 0u);
    // A variable it keeps may still change.
    host.p_VMSet(nullptr, "v7", Str("changed"));
    EXPECT_EQ(level->m_variables["v7"], "changed");
    // The map is emptied so that the limit on the number of variables cannot be what refuses the
    // long texts below.
    level->m_variables.clear();
    // A text of exactly 1048576 bytes is still kept; the one below is a single byte longer and is
    // not stored at all, not even cut short.
    host.p_VMSet(nullptr, "long", Str(std::string(1u << 20, 'a')));
    EXPECT_EQ(level->m_variables["long"].size(), 1u << 20);
    host.p_VMSet(nullptr, "longer", Str(std::string((1u << 20) + 1, 'a')));
    EXPECT_EQ(level->m_variables.count("longer"), 0u);
    const std::string log = takeLog();
    // "fresh" and "fresh2" were both refused for the same reason and share this one line. The
    // limit on length has its own message, also logged once.
    EXPECT_EQ(count(log, "variables already; no more are made"), 1);
    EXPECT_EQ(count(log, "bytes; such texts are not kept"), 1);
}

// ---------------------------------------------------------------- commands short of arguments

// Commands without a count check that read arguments the call did not give
// log and do nothing.
class ShortCalls : public LevelOpsTest, public testing::WithParamInterface<const char*> {};

TEST_P(ShortCalls, LogAndDoNothing) {
    Ref<c_Level> level = loaded();
    takeLog();
    // The call gives no arguments at all, so every command in the list falls short of what it
    // reads.
    const Ref<c_VMValue> result = call(level, GetParam());
    const std::string log = takeLog();
    EXPECT_NE(log.find(std::string(GetParam()) + ": needs "), std::string::npos) << log;
    // A command may give back nothing or a value whose number is 0; both count as no answer.
    if (result) {
        EXPECT_FLOAT_EQ(result->m_number, 0.0f);
    }
    // These are the traces that window_set_focus, set_max_undo and run_countdown would leave had
    // they gone on with an empty argument read as 0.
    EXPECT_TRUE(screen->focusRequests.empty());
    EXPECT_TRUE(screen->undoLimits.empty());
    EXPECT_EQ(level->m_countdown, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Commands, ShortCalls,
                         testing::Values("window_set_focus", "set_max_undo", "run_countdown", "show_text",
                                         "add_contestant_to_endscreen", "timer_current", "timer_elapsed", "timer_tick",
                                         "count_item_tags", "creature_hide_neurons", "creature_disable_neurons",
                                         "creature_enable_neurons"),
                         [](const testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

TEST_F(LevelOperations, NumbersAreCheckedAndTheUndoLimitHeldWithinReach) {
    Ref<c_Level> level = loaded();
    call(level, "set_max_undo", {Num(1)});
    call(level, "set_max_undo", {Num(0)});
    call(level, "set_max_undo", {Num(40)});
    call(level, "set_max_undo", {Num(1.0e9f)});
    call(level, "set_max_undo", {Num(std::numeric_limits<float>::quiet_NaN())});
    // Five calls leave four entries: 1 and 0 are raised to 2, 40 passes unchanged, 1.0e9 is
    // lowered to 1000, and the undefined number never reaches the screen.
    EXPECT_EQ(screen->undoLimits, (std::vector<int32_t>{2, 2, 40, 1000}));
    const std::string held = takeLog();
    EXPECT_NE(held.find("set_max_undo: 0.0 is outside 2 to 1000; the limit is 2"), std::string::npos) << held;
    EXPECT_NE(held.find("set_max_undo: 1000000000.0 is outside 2 to 1000; the limit is 1000"), std::string::npos)
        << held;
    EXPECT_EQ(held.find("set_max_undo: 40"), std::string::npos) << held;
    // The text "0" is read as the number 0 and passed on. The infinite number in the next call is
    // refused, so only one request arrives.
    call(level, "window_set_focus", {Str("0")});
    call(level, "window_set_focus", {Num(std::numeric_limits<float>::infinity())});
    EXPECT_EQ(screen->focusRequests, std::vector<int32_t>{0});
    // A negative length starts no countdown.
    call(level, "run_countdown", {Num(-4)});
    EXPECT_EQ(level->m_countdown, nullptr);
    // The messages of the undo calls were taken above, so this one stems from the infinite focus
    // number.
    EXPECT_NE(takeLog().find("is not finite"), std::string::npos);
}

// ---------------------------------------------------------------- the player

// A player of a core and one limb root named "Spike", with a brain of two
// plain neurons: the first synapses onto the second.
class PlayerOperations : public LevelOpsTest {
protected:
    Ref<c_Creature> player;
    Ref<c_Biobit> first, second;

    // Makes one plain neuron with a cell of its own and adds it to the brain. Both IDs come from
    // the brain, which keeps neurons made by repeated calls distinct.
    Ref<c_Biobit> soma(const Ref<c_Brain>& brain, int32_t x, int32_t y) {
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->m_id = brain->p_GetNewBiobitID();
        Ref<c_Cell> cell = brain->p_GetCellByID(brain->p_GetNewCellID());
        b->m_cell = cell;
        cell->p_AddBiobit(b.get());
        b->p_InitProperties4("soma_default", nullptr);
        // A tile has three coordinates that add up to 0, so the third follows from the other two:
        // (-2, 0) lies at (-2, 0, 2) and (3, -1) at (3, -1, -2).
        b->p_PlaceAtTile(brain->m_ganglia.front()->p_TileAtCoord2(x, y, -x - y), true);
        brain->p_AddBiobit(b);
        return b;
    }
    // Builds the player in the dish that exists at the time of the call and also sets it as the
    // screen's player, which is where the creature commands look for it.
    void makePlayer(const c_Vector2& at) {
        player = c_Creature::m_new(screen->dish.get());
        player->p_AddCore();
        player->p_SetPositionAndAngle2(at, 0.0f);
        screen->dish->p_AddCreature(player);
        auto limb = c_Limb::m_new();
        limb->m_name = "Spike";
        // The limb goes onto the first branch, so the core has to be added before this; front()
        // needs a branch to return.
        player->m_branches.front()->m_limb = limb;
        player->m_branches.front()->m_isLimbBase = true;
        Ref<c_Brain> brain = c_Brain::m_new();
        first = soma(brain, -2, 0);
        second = soma(brain, 3, -1);
        // The one connection in the brain, from first to second. Both neurons count as connected
        // through it, which matters to the pointer test.
        first->p_SynapseWith(second, "excite.mc");
        player->m_brain = brain;
        screen->player = player;
    }
    // The level's room is made first: a new room empties the dish.
    Ref<c_Level> loadedWithPlayer(const c_Vector2& at, const std::string& initialize = "") {
        Ref<c_Level> level = loaded(initialize);
        makePlayer(at);
        return level;
    }
    // Gives the names of the active channels in the order the neuron holds them. Callers rely on
    // that order when they compare front(), back() or whole lists.
    static std::vector<std::string> activeChannels(const c_Biobit& b) {
        std::vector<std::string> names;
        for (const Ref<c_IonChannel>& c : b.m_channels)
            if (c->m_active) names.push_back(c->m_name);
        return names;
    }
};

TEST_F(PlayerOperations, QueriesCountPartsNeuronsAndSynapses) {
    Ref<c_Level> level = loadedWithPlayer(c_Vector2(200.0f, 100.0f));
    // Limb names are compared lower-cased on both sides.
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_part", {Str("spike")})), 1.0f);
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_part", {Str("SPIKE")})), 1.0f);
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_part", {Str("fin")})), 0.0f);
    // Both neurons are of the plain kind, so the answer is how many there are and not merely yes
    // or no.
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_neuron", {Str("NEURON")})), 2.0f);
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_synapse", {Str("excite")})), 1.0f);
    // A second argument narrows the count to synapses with a neuron of that name. The brain has no
    // eye, so the next query gives 0.
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_synapse", {Str("excite"), Str("neuron")})), 1.0f);
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_synapse", {Str("excite"), Str("eye")})), 0.0f);
    // The brain holds two plain neurons and nothing else, so there is no muscle to count.
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_muscle")), 0.0f);
    // One part: no size between part centres.
    EXPECT_FLOAT_EQ(number(call(level, "creature_width")), 0.0f);
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the text begins with a bracket.
    EXPECT_EQ(text(call(level, "get_player_json")).rfind("[", 0), 0u);
    // Whether the creature counts as saved is read from this level variable, not from the
    // creature.
    level->m_variables["opened_save_window"] = "true";
    EXPECT_FLOAT_EQ(number(call(level, "creature_is_saved")), 1.0f);
    // The creature is still in the dish, but without a player on the screen the queries answer 0
    // or an empty text.
    screen->player = nullptr;
    EXPECT_FLOAT_EQ(number(call(level, "creature_has_neuron", {Str("neuron")})), 0.0f);
    EXPECT_EQ(text(call(level, "get_player_json")), "");
}

TEST_F(PlayerOperations, DisablingANeuronKeepsItsLeakAndItsSynapses) {
    Ref<c_Level> level = loadedWithPlayer(c_Vector2(200.0f, 100.0f));
    // Remembered before anything is switched off, so that enabling can be compared with the full
    // list, order included.
    const std::vector<std::string> all = activeChannels(*first);
    ASSERT_GE(all.size(), 5u);
    call(level, "creature_disable_neurons", {Str("Neuron")});
    // Of at least five channels two stay active: the leak at the front and the last one in the
    // list, which belongs to the synapse.
    EXPECT_EQ(activeChannels(*first), (std::vector<std::string>{"Leak", all.back()}));
    EXPECT_EQ(activeChannels(*second).front(), "Leak");
    EXPECT_EQ(activeChannels(*second).size(), 2u) << "the leak and the channel the synapse opens";
    call(level, "creature_enable_neurons", {Str("neuron")});
    EXPECT_EQ(activeChannels(*first), all);
    // Channels by name or long name, or all of them.
    call(level, "creature_disable_channels", {Str("leak channel")});
    EXPECT_EQ(activeChannels(*first).size(), all.size() - 1);
    // Without an argument the command takes every channel, the leak and the synapse's included.
    call(level, "creature_disable_channels");
    EXPECT_TRUE(activeChannels(*first).empty());
    call(level, "creature_enable_channels");
    EXPECT_EQ(activeChannels(*first), all);
}

TEST_F(PlayerOperations, BrainResetsRestoreIonsLightAndAblation) {
    Ref<c_Level> level = loadedWithPlayer(c_Vector2(200.0f, 100.0f));
    Ref<c_Brain> brain = player->m_brain;
    // The state is bent on purpose first: ions outside and inside, the cell's voltages, ablation
    // and light. Each reset below then has something to put right.
    brain->m_outsideIons->p_Set38(c_Ion::m_NA, 10.0f);
    first->m_cell->m_insideIons->p_Set38(c_Ion::m_K, 2.0f);
    // The voltages are stored apart from the concentrations and follow them only when calculated.
    // This call makes the stored value match the lowered potassium.
    first->m_cell->p_CalculateIonVoltages();
    const float bent = first->m_cell->m_ionVoltages[c_Ion::m_K];
    first->m_cell->m_ablated = true;
    brain->m_optogeneticLight = c_Brain::m_LIGHT_BLUE;
    first->m_optogeneticKind = 1;
    call(level, "creature_reset_ions");
    call(level, "creature_unablate_neurons");
    call(level, "creature_reset_optogenetics");
    EXPECT_FLOAT_EQ(brain->m_outsideIons->p_Get2(c_Ion::m_NA), 150.0f);
    EXPECT_FLOAT_EQ(brain->m_outsideIons->p_Get2(c_Ion::m_K), 4.0f);
    EXPECT_FLOAT_EQ(first->m_cell->m_insideIons->p_Get2(c_Ion::m_NA), 15.0f);
    EXPECT_FLOAT_EQ(first->m_cell->m_insideIons->p_Get2(c_Ion::m_K), 150.0f);
    // Had the reset restored only the concentrations, the cell would still hold the old voltage.
    EXPECT_NE(first->m_cell->m_ionVoltages[c_Ion::m_K], bent) << "reversal potentials recomputed";
    EXPECT_FALSE(first->m_cell->m_ablated);
    EXPECT_EQ(brain->m_optogeneticLight, c_Brain::m_LIGHT_NONE);
    EXPECT_EQ(first->m_optogeneticKind, 0);
    call(level, "creature_jolt_neurons");
    // Only the range is held here, since the test does not fix how strong the jolt to a single
    // neuron is.
    for (const Ref<c_Biobit>& b : brain->m_biobits) {
        EXPECT_GE(b->m_stimulation, 0);
        EXPECT_LE(b->m_stimulation, 2);
    }
    // The argument is the whole description in a different letter case, so this match ignores case
    // as the match by name does.
    call(level, "creature_hide_neurons",
         {Str("A PLAIN NEURON. It rests near -70 mV and spikes when it is driven above -55 mV.")});
    EXPECT_TRUE(first->m_hidden && second->m_hidden) << "found by the cell's description too";
}

TEST_F(PlayerOperations, DistancesAreMeasuredBetweenNamedPlacesIn25PixelUnits) {
    // The player's centre is 250 pixels from the marker.
    Ref<c_Level> level =
        loadedWithPlayer(c_Vector2(125.0f + 150.0f, 75.0f + 200.0f), "level.add_beacon(\"Gate\", 125, 375);");
    // The player stands at (275, 275) and the marker at (125, 75). The offsets 150 and 200 give
    // 250 pixels, and 250 / 25 is 10.
    EXPECT_NEAR(number(call(level, "check_distance", {Str("player"), Str("spot")})), 10.0f, 0.01f);
    // The beacon at (125, 375) lies 300 pixels straight below the marker, which makes 12 units.
    EXPECT_NEAR(number(call(level, "check_distance", {Str("GATE"), Str("spot")})), 12.0f, 0.01f);
    // Markers are found ignoring case, as the other commands find them.
    EXPECT_NEAR(number(call(level, "check_distance", {Str("player"), Str("Spot")})), 10.0f, 0.01f);
    // A creature can also be named by its ID, provided the ID is passed as a text.
    const std::string id = std::to_string(player->m_id);
    EXPECT_NEAR(number(call(level, "check_distance", {Str(id), Str("spot")})), 10.0f, 0.01f);
    // An ID passed as a number has no text: it measures from (0, 0).
    EXPECT_NEAR(number(call(level, "check_distance", {Num(static_cast<float>(player->m_id)), Str("spot")})),
                std::sqrt(125.0f * 125.0f + 75.0f * 75.0f) / 25.0f, 0.01f);
    // This command reads its ID as a number, so the form that check_distance cannot use works
    // here.
    EXPECT_EQ(text(call(level, "get_creature_name", {Num(static_cast<float>(player->m_id))})), player->m_name);
    // An ID that no creature has gives the general word instead of an empty text.
    EXPECT_EQ(text(call(level, "get_creature_name", {Str("12345678")})), "creature");
}

// ---------------------------------------------------------------- the dish

TEST_F(LevelOperations, TileTagsFillItemsThatTheTagCommandsCountAndClear) {
    Ref<c_Level> level = loaded();
    auto tile = bb_New<c_TilePNG>();
    // The tag text covers the awkward cases at once: spaces around tags, a capital letter, an
    // empty entry between two commas and a tag given twice.
    tile->m_properties = std::make_shared<const t_TileProperties>(t_TileProperties{{"tags", " Shell, food ,,shell"}});
    Ref<c_Item> item = bb_tileplacement_MakeItem(screen->dish.get(), nullptr, *tile, 1, nullptr);
    ASSERT_NE(item, nullptr);
    // Tags are split at commas, trimmed and lower-cased, and empty entries are dropped. The
    // repeated "shell" is kept, which the counting and clearing below depend on.
    EXPECT_EQ(item->m_tags, (std::vector<std::string>{"shell", "food", "shell"}));
    screen->dish->m_items.push_back(item);
    Ref<c_Item> bare = bb_tileplacement_MakeItem(screen->dish.get(), nullptr, *bb_New<c_TilePNG>(), 2, nullptr);
    screen->dish->m_items.push_back(bare);
    // Items are counted, not occurrences: one item carries "shell" twice and still gives 1.
    EXPECT_FLOAT_EQ(number(call(level, "count_item_tags", {Str("SHELL")})), 1.0f);
    EXPECT_FLOAT_EQ(number(call(level, "count_items")), 2.0f);
    // An empty tag means no filter, the same as no argument, so the untagged item is counted too.
    EXPECT_FLOAT_EQ(number(call(level, "count_items", {Str("")})), 2.0f);
    // One occurrence per item goes.
    call(level, "clear_item_tags", {Str("Shell")});
    EXPECT_EQ(item->m_tags, (std::vector<std::string>{"food", "shell"}));
    // Without a tag to look for, the command empties the whole list of tags.
    call(level, "clear_item_tags");
    EXPECT_TRUE(item->m_tags.empty());
}

TEST_F(LevelOperations, CreaturesAreCountedAliveEggsHatchAndOrder66EndsThemAll) {
    Ref<c_Level> level = loaded(R"(level.add_creature("drifter", "spot"); level.add_creature("drifter", "spot");
  level.add_creature("jetter", "egg", "pos:300,100");)");
    // Only a lower bound, as the two drifters must be there but the level may hold others. The egg
    // is not counted yet.
    const float before = number(call(level, "count_creatures"));
    EXPECT_GE(before, 2.0f);
    EXPECT_FLOAT_EQ(number(call(level, "count_creatures", {Str("DRIFTER")})), 2.0f);
    call(level, "hatch_all_eggs");
    // Measured against the count before: exactly one egg hatched, and its creature now counts.
    EXPECT_FLOAT_EQ(number(call(level, "count_creatures")), before + 1.0f);
    // A fresh egg, which order66 ends too.
    level->m_host->p_VMCall(nullptr, "add_creature", {Str("jetter"), Str("egg")});
    call(level, "order66");
    EXPECT_FLOAT_EQ(number(call(level, "count_creatures")), 0.0f);
    int eggs = 0;
    for (const Ref<c_Item>& item : screen->dish->m_items) {
        // The dish keeps its items in one list, so the eggs are picked out by their type.
        if (!dynamic_cast<c_ItemEgg*>(item.get())) continue;
        ++eggs;
        // An ended egg is marked dead and is still found in the list here, rather than being gone
        // from it.
        EXPECT_TRUE(item->m_dead);
    }
    // Without this check the loop would also pass if the dish held no egg at all.
    EXPECT_GE(eggs, 1);
}

// ---------------------------------------------------------------- HUD

struct Objective {
    const char* name;
    // Built as a vector because the rows differ in how many arguments they give.
    std::vector<Ref<c_VMValue>> args;
    std::string shown;  // "" hides the panel
};
void PrintTo(const Objective& o, std::ostream* os) { *os << o.name; }

class ObjectiveTexts : public LevelOpsTest, public testing::WithParamInterface<Objective> {};

TEST_P(ObjectiveTexts, ThePanelShowsTheText) {
    Ref<c_Level> level = loaded();
    // Made for the row that names a timer and asks for it as "t". Its 65 seconds are shown as
    // 01:05; the other rows do not use it.
    call(level, "timer_create", {Str("T"), Num(65)});
    Ref<c_VMValue> result;
    c_LevelScriptOperation::m_VMCall(level->m_host.get(), nullptr, "set_objective", c_VMArgs(GetParam().args), result);
    c_LevelObjective& panel = *screen->objective;
    // An empty expected text stands for a hidden panel, and its label is then not compared.
    EXPECT_EQ(panel.m_shown, !GetParam().shown.empty());
    if (!GetParam().shown.empty()) {
        EXPECT_EQ(panel.m_label->m_text, GetParam().shown);
    }
}

// Distances and calories are rounded up to whole units, so 12.3 becomes "13.0 m" and 4.2 becomes
// "5.0 calories remaining". The kind is matched in any letter case, and an unknown kind shows the
// text as it is.
INSTANTIATE_TEST_SUITE_P(Cases, ObjectiveTexts,
                         testing::Values(Objective{"distance", {Str("12.3"), Str("distance")}, "13.0 m"},
                                         Objective{
                                             "calories_number", {Num(4.2f), Str("CALORIES")}, "5.0 calories remaining"},
                                         Objective{"timer_clock", {Str("t")}, "01:05"},
                                         Objective{"other_kind", {Str("Swim home"), Str("plain")}, "Swim home"},
                                         Objective{"empty_hides", {Str("")}, ""}),
                         [](const testing::TestParamInfo<Objective>& i) { return std::string(i.param.name); });

// An objective naming a timer shows the time the timer has left, which
// ticking takes from its length.
TEST_F(LevelOperations, AnObjectiveNamingATickedTimerShowsTheTimeItHasLeft) {
    Ref<c_Level> level = loaded();
    call(level, "timer_create", {Str("race"), Num(65)});
    // 120 frames are two seconds, so 63 of the 65 are left and the clock shows 01:03. The tick
    // belongs in the loop because it is what takes each frame's time off the timer.
    for (int i = 0; i < 120; ++i) {
        frame(60);
        call(level, "timer_tick", {Str("race")});
    }
    call(level, "set_objective", {Str("Race")});
    EXPECT_EQ(screen->objective->m_label->m_text, "01:03");
}

TEST_F(LevelOperations, TheObjectiveHidesOnCompletionAndItsPanelFollowsTheText) {
    Ref<c_Level> level = loaded();
    c_LevelObjective& panel = *screen->objective;
    call(level, "set_objective", {Str("Find the way out of the reef and into open water")});
    // The test stops here if the text fits the normal width, since the panel would then have
    // nothing to widen to.
    ASSERT_GT(panel.m_label->m_size->p_x(), c_LevelObjective::m_WIDTH) << "a long text";
    const float target = panel.m_label->m_size->p_x() + c_LevelObjective::m_TEXT_MARGIN;
    panel.p_Update2(screen->canvas);
    // It widens step by step: 30 % of the gap per update.
    EXPECT_NEAR(panel.m_size->p_x(), c_LevelObjective::m_WIDTH + (target - c_LevelObjective::m_WIDTH) * 0.3f, 0.01f);
    // Each update leaves 0.7 of the gap, so a hundred of them leave about 3e-16 of it, less than a
    // float can show at this width.
    for (int i = 0; i < 100; ++i) panel.p_Update2(screen->canvas);
    EXPECT_FLOAT_EQ(panel.m_size->p_x(), target);
    EXPECT_FLOAT_EQ(panel.m_slide->p_x(), -target) << "it slides by its own width";
    // Completion hides the panel for good: the objective set after it is ignored. It also asks the
    // screen for the body focus, once.
    call(level, "complete");
    EXPECT_FALSE(panel.m_shown);
    call(level, "set_objective", {Str("again")});
    EXPECT_FALSE(panel.m_shown);
    EXPECT_EQ(screen->focusRequests, std::vector<int32_t>{c_LevelScreen::m_FOCUS_BODY});
}

// The pointer's table: each call, what the stand-in screen answers, and
// where the pointer then is ((0, 0) and inactive for hidden).
TEST_F(PlayerOperations, ThePointerFollowsTheScreensPlacesAndTheCircuit) {
    Ref<c_Level> level = loadedWithPlayer(c_Vector2(200.0f, 100.0f));
    // The circuit step at the end converts a tile's position through this layer, so it must exist
    // on the canvas by then.
    screen->canvas->p_AddDrawLayer("brainhud", 45, false, 1);
    // Places are keyed by lower-case place and target. The first step asks for "HUD" and "Save"
    // and still finds this one. The centre is 100 + 40 / 2 and 50 + 20 / 2, which gives (120, 60).
    screen->places["hud/save"] = c_LevelPointerPlace::m_Rect(100, 50, 40, 20);
    screen->places["cells/neuron"] = c_LevelPointerPlace::m_Hide();
    screen->places["creature/x"] = c_LevelPointerPlace::m_Rect(0, 0, 10, 10);
    c_TutorialPointer& pointer = *level->m_tutorialPointer;
    struct Step {
        const char* place;
        const char* target;
        bool active;
        float x, y;
    };
    // The steps run on one pointer and build on each other: "nowhere" keeps what the step before
    // it set, and a hidden pointer keeps its last target. Changing the order changes the expected
    // values.
    const Step steps[] = {
        {"HUD", "Save", true, 120, 60},                                              // the centre of the element
        {"nowhere", "x", true, 120, 60},                                             // no element: the pointer stays
        {"cells", "neuron", false, 120, 60},                                         // the screen hides it
        {"hud", "save", true, 120, 60},      {"circuit", "neuron", false, 120, 60},  // the body editor has the focus
        {"creature", "x", true, 5, 5},
    };
    for (const Step& s : steps) {
        call(level, "set_tutorialpointer", {Str(s.place), Str(s.target)});
        EXPECT_EQ(pointer.m_active, s.active) << s.place;
        EXPECT_FLOAT_EQ(pointer.m_target.p_x(), s.x) << s.place;
        EXPECT_FLOAT_EQ(pointer.m_target.p_y(), s.y) << s.place;
    }
    screen->player = nullptr;
    call(level, "set_tutorialpointer", {Str("creature"), Str("x")});
    EXPECT_FALSE(pointer.m_active) << "no creature to point at";

    // In the brain editor: the unconnected neuron of the name is preferred.
    screen->player = player;
    screen->focus = c_LevelScreen::m_FOCUS_BRAIN;
    // This third neuron gets no synapse, unlike the two made with the player. All three share the
    // name, so the pointer has to choose between them.
    Ref<c_Biobit> loose = soma(player->m_brain, 0, 4);
    call(level, "set_tutorialpointer", {Str("circuit"), Str("Neuron")});
    EXPECT_TRUE(pointer.m_active);
    // The expected point is worked out as the brain editor shows it: first the tile's pixel
    // position, then its place on the screen through the layer.
    const Ref<c_Vector2> tile = c_Ganglion::m_TilePixelPosition(*loose->m_tile->m_position, nullptr);
    const Ref<c_Vector2> want = screen->canvas->p_LayerToScreen(*tile, screen->canvas->p_GetLayer("brainhud"));
    EXPECT_FLOAT_EQ(pointer.m_target.p_x(), want->p_x());
    EXPECT_FLOAT_EQ(pointer.m_target.p_y(), want->p_y());
    call(level, "hide_tutorialpointer");
    EXPECT_FALSE(pointer.m_active);
}

TEST_F(LevelOperations, WorkshopQuestionsAndRequestsGoToTheScreen) {
    Ref<c_Level> level = loaded();
    screen->paintType = "neuron";
    screen->symmetry = true;
    EXPECT_EQ(text(call(level, "brain_painting")), "neuron");
    // An editor without a category answers with this text, so a script can compare it like any
    // other answer.
    EXPECT_EQ(text(call(level, "editor_category")), "n/a");
    EXPECT_FLOAT_EQ(number(call(level, "editor_symmetry")), 1.0f);
    EXPECT_FLOAT_EQ(number(call(level, "brain_stimulator")), 1.0f);
    EXPECT_FLOAT_EQ(number(call(level, "window_focus")), 1.0f);
    EXPECT_FLOAT_EQ(number(call(level, "mouse_down")), 0.0f);
    call(level, "open_creature_file_modal");
    call(level, "open_contestant_modal");
    call(level, "toggle_live");
    call(level, "set_gif_popout", {Str("gfx/tutorial/swim.gif")});
    call(level, "set_gif_popout", {Str("../../escape.gif"), Str("x")});
    call(level, "set_gif_popout", {Str("")});
    call(level, "leave_level");
    EXPECT_EQ(screen->fileDialogs, 1);
    EXPECT_EQ(screen->contestantDialogs, 1);
    EXPECT_EQ(screen->liveRequests, std::vector<bool>{true});
    using Gif = std::pair<std::string, std::string>;
    // Three calls leave two entries. The path that climbs out of its folder is dropped, while the
    // empty one is passed on. A call without a title gets "Gif".
    EXPECT_EQ(screen->gifs, (std::vector<Gif>{{"gfx/tutorial/swim.gif", "Gif"}, {"", "Gif"}}));
    EXPECT_EQ(screen->homePrompts, 1);
    // A number is shown in its text form, which has a decimal place even for a whole number.
    call(level, "show_text", {Num(3)});
    EXPECT_EQ(level->m_messageLabel->m_text, "3.0");
}

// ---------------------------------------------------------------- voice lines

TEST_F(LevelOperations, VoiceLinesPlayOnceAndInterruptsFadeOrLetFinish) {
    Ref<c_Level> level = loaded();
    // The set loaded here becomes the default, which play_line uses when the call names no set.
    call(level, "load_lineset", {Str("passage")});
    EXPECT_EQ(lines->defaultSet, "passage");
    call(level, "play_line", {Str("one")});
    // The ID in capitals counts as the same line, so nothing is added to what is already waiting
    // or playing.
    call(level, "play_line", {Str("ONE")});
    frame(60);
    EXPECT_EQ(lines->started, std::vector<std::string>{"one"}) << "the same id plays once";
    EXPECT_FLOAT_EQ(number(call(level, "line_playing")), 1.0f) << "the last line, while it plays";

    // A hard interrupt drops the waiting lines and fades the playing one out.
    call(level, "play_line", {Str("two")});
    call(level, "play_line_interrupt", {Str("three")});
    // The extra update gives the next line a frame to start in once the fade is over.
    for (int i = 0; i < vt_test::FakeLines::kFadeUpdates + 1; ++i) frame(60);
    EXPECT_EQ(lines->faded, std::vector<std::string>{"one"});
    // "two" never appears in the list: it was still waiting when the interrupt came.
    EXPECT_EQ(lines->started, (std::vector<std::string>{"one", "three"}));

    // A soft one drops the waiting lines and lets the playing one finish.
    call(level, "play_line", {Str("four")});
    call(level, "play_line_softinterrupt", {Str("five")});
    while (lines->playing == "three") frame(60);
    // The list of faded lines has not grown, so "three" ran to its own end before "five" began,
    // and "four" was dropped while it waited.
    EXPECT_EQ(lines->faded, std::vector<std::string>{"one"});
    EXPECT_EQ(lines->started, (std::vector<std::string>{"one", "three", "five"}));
    while (!lines->playing.empty()) frame(60);
    EXPECT_FLOAT_EQ(number(call(level, "line_playing")), 0.0f);

    // A line of a named set waits a second first, and counts as playing.
    call(level, "play_line", {Str("six"), Str("other")});
    EXPECT_EQ(lines->delayMs, 1000);
    // The line is still in its delay here. A script that waits for silence must not take that
    // second for the end of the line.
    EXPECT_FLOAT_EQ(number(call(level, "line_playing")), 1.0f);
    call(level, "interrupt_line");
    call(level, "play_line", {Str("seven"), Str("../escape")});
    EXPECT_EQ(lines->queue.size(), 1u) << "a set name that leaves the line folder is refused";
}

TEST_F(LevelOperations, ALineSetThatDoesNotLoadIsReportedAndNotBuffered) {
    Ref<c_Level> level = loaded();
    takeLog();
    call(level, "load_lineset", {Str("no_such_set")});
    EXPECT_NE(takeLog().find("load_lineset: line set 'no_such_set' is missing or empty"), std::string::npos);
    // The voice lines hang on a static hook that the commands look up when they run. With the hook
    // empty, play_line logs what it lacks and line_playing answers 0.
    c_LevelHooks::m_lines.reset();
    call(level, "play_line", {Str("x")});
    EXPECT_NE(takeLog().find("play_line: needs the voice lines"), std::string::npos);
    EXPECT_FLOAT_EQ(number(call(level, "line_playing")), 0.0f);
}

}  // namespace
