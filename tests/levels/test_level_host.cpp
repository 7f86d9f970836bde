// The level script host: where scripts are read from, sub-scripts and their
// folders, the property table, level variables, the routing of calls, and
// every way a level script can go wrong (logged, never fatal, no hang).
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "creature/camera.h"
#include "engine/input.h"
#include "gui/zelguilabel.h"
#include "level_fixture.h"
#include "levels/maplayer.h"
#include "scene2d/cursor.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::LevelTest;

class LevelHost : public LevelTest {};

// The two makes use the same level name, so only the place the script is read from can explain the
// different results. The first finds no copy in the test's save folder and falls back to the
// shipped level.
TEST_F(LevelHost, TheSaveFoldersCopyWinsAndTheDataFoldersLevelIsFoundWithoutOne) {
    std::string log;
    Ref<c_Level> shipped = make("shallows/level.mc", &log);
    EXPECT_EQ(shipped->m_name, "Shallows");
    EXPECT_NE(log.find("   path:(levels/shallows/level.mc)"), std::string::npos) << log;
    // The write has to come after the first make. Once this copy exists it takes precedence, and
    // the shipped level could no longer be seen under that name.
    write("shallows/level.mc", Script("level.name = \"Saved\";"));
    Ref<c_Level> saved = make("shallows/level.mc", &log);
    EXPECT_EQ(saved->m_name, "Saved");
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

// The update entry runs "go" of tools/helper, which calls the bare name "inner" while the tools
// folder is current. Both tools/inner.mc and sub/inner.mc exist and write different text to the
// same variable, so the value "tools" tells which of them ran. Then plain.mc copies that variable
// after control is back in the level's folder.
TEST_F(LevelHost, SubScriptsResolveInTheirOwnFolderAndCompileOncePerNameAndFunction) {
    write("sub/level.mc", Script("", "", R"(level.runscript("tools/helper", "go"); level.runscript("plain.mc");)"));
    write("tools/helper.mc",
          R"(var go = func() { var l = registerlevel(); l.helper = "ran"; l.runscript("inner"); };)");
    write("tools/inner.mc", R"(registerlevel().inner = "tools";)");
    write("sub/inner.mc", R"(registerlevel().inner = "sub";)");
    write("sub/plain.mc", R"(var l = registerlevel(); l.plain = l.inner;)");
    Ref<c_Level> level = make("sub/level.mc");
    std::string log = update(level);
    EXPECT_EQ(level->m_variables["helper"], "ran");
    EXPECT_EQ(level->m_variables["inner"], "tools");
    // Back in the level, a bare name is the level folder's again.
    EXPECT_EQ(level->m_variables["plain"], "tools");
    // Each sub-script call has to take its folder off the stack again. An entry left here would
    // make the next run resolve bare names in the wrong folder.
    EXPECT_TRUE(level->m_host->m_folderStack.empty());
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    // A cache key is the name with its folder but without the extension, then a comma, then the
    // function name, which is empty when the whole file is run. So "plain.mc" called from the
    // level in "sub" becomes "sub/plain,". The list is in key order, not in the order the scripts
    // ran: helper, inner, plain.
    const std::vector<std::string> keys = {"sub/plain,", "tools/helper,go", "tools/inner,"};
    std::vector<std::string> cached;
    for (const auto& [key, scope] : level->m_host->m_subScripts) cached.push_back(key);
    EXPECT_EQ(cached, keys);

    // A changed file is not read again while the level lives.
    write("tools/inner.mc", R"(registerlevel().inner = "changed";)");
    // The asset texts of the save folder are dropped first, so an unchanged "tools" below can't
    // come from old file text. It has to come from the compiled sub-script the host keeps.
    c_Asset::m_ClearTXT(bb_globals_PATH_SAVE);
    log = update(level);
    EXPECT_EQ(level->m_variables["inner"], "tools");
    EXPECT_EQ(log.find("loading txt"), std::string::npos) << log;
}

// An entry or sub-script that yields continues from its yield on its next
// run, with the names it had; once it has ended, its next run starts from
// the top.
TEST_F(LevelHost, AnEntryOrSubScriptThatYieldsContinuesFromItsYield) {
    // Traced over five updates: the first runs the sub-script and adds "b", the second resumes
    // after the yield, adds "a" and ends, the third starts from the top again, and so on, giving
    // "babab". The sub-script has a yield of its own, so its three runs add "1", then "2" on
    // resuming, then "1" from the top.
    write(
        "y/level.mc",
        Script(
            "", "",
            R"(level.runscript("sub"); level.updates = level.updates + "b"; yield; level.updates = level.updates + "a";)",
            R"(var first = level.event_name; yield; level.events = level.events + first + ">" + level.event_name + ";";)"));
    write("y/sub.mc", R"(var l = registerlevel(); l.subs = l.subs + "1"; yield; l.subs = l.subs + "2";)");
    Ref<c_Level> level = make("y/level.mc");
    // Reading a level variable that was never set logs an ERROR line. The scripts append to these
    // three, so they need a value beforehand for the check for a log without errors to hold.
    for (const char* name : {"updates", "subs", "events"}) level->m_variables[name] = "";
    const std::string log = update(level, 5);
    EXPECT_EQ(level->m_variables["updates"], "babab");
    // The sub-script runs at the first, third and fifth update.
    EXPECT_EQ(level->m_variables["subs"], "121");
    // The event entry keeps its local "first" over the yield, while event_name is read anew.
    // "live" stores the name and waits, "edit" resumes and writes "live>edit;", and "menu_file"
    // starts a new run that waits before it writes anything.
    for (const char* event : {"live", "edit", "menu_file"})
        level->p_ExecuteScript(c_LevelScriptInterface::m_EVENT, event);
    EXPECT_EQ(level->m_variables["events"], "live>edit;") << "the third event waits at the yield";
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

// What a waiting entry keeps may hold the host; the level lets it go.
TEST_F(LevelHost, ALevelWhoseEntryWaitsAtAYieldStillTakesItsHostAlong) {
    write("w/level.mc", Script("", "", "var held = registerlevel(); yield;"));
    // The reference must be weak, because a strong one would keep the host alive by itself and the
    // check after the block could not succeed.
    WeakRef<c_LevelScriptInterface> host;
    {
        Ref<c_Level> level = make("w/level.mc");
        update(level);
        host = level->m_host;
        // This makes sure that the case under test really arises. If the entry had ended instead
        // of waiting, its kept names might be gone already and the host's release would prove
        // nothing about a waiting entry.
        ASSERT_TRUE(level->m_host->m_scopes[c_LevelScriptInterface::m_UPDATE]->m_resumeAt) << "the entry waits";
    }
    EXPECT_TRUE(host.expired());
}

// However a sub-script in another folder ends, a bare name resolves in the
// caller's folder again afterwards, and calling it over and over never uses
// up the nesting depth: each call gives back the depth it took.
struct SubScriptEnding {
    const char* name;
    // "deep/x.mc", the sub-script each update runs twenty times; "" none.
    const char* script;
    // How often "deep/z.mc", two calls further in, ran.
    size_t nested = 0;
    // Whether the first update ends with it (the budget of the update's
    // run is spent).
    bool endsTheUpdate = false;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter.
// Without it a failing case would be shown as the raw bytes of the struct. The other case structs
// below have one for the same reason.
void PrintTo(const SubScriptEnding& c, std::ostream* os) { *os << c.name; }

class SubScriptEndings : public LevelTest, public testing::WithParamInterface<SubScriptEnding> {};

// Each update calls deep/x twenty times, more than the sixteen levels that sub-scripts may nest.
// If one ending failed to give its depth back, the limit would be reached within a single update
// and "nest deeper" would appear in the log. After each call the bare name "where" is run, which
// adds "L" from the level's folder or "D" from "deep", so a folder left on the stack shows up as a
// "D".
TEST_P(SubScriptEndings, GiveTheCallerItsFolderAndItsDepthBack) {
    const SubScriptEnding& c = GetParam();
    write("s/level.mc",
          Script("", "",
                 R"(for (var i = 0; i < 20; i = i + 1) { level.runscript("deep/x"); level.runscript("where"); })"));
    // A name with a folder part is taken under "levels/": "deep/x" is
    // "levels/deep/x.mc", and its bare names resolve in "deep".
    if (*c.script) write("deep/x.mc", c.script);
    write("deep/y.mc", R"(registerlevel().runscript("z");)");
    write("deep/z.mc", R"(var l = registerlevel(); l.nested = l.nested + "z";)");
    write("s/where.mc", R"(var l = registerlevel(); l.where = l.where + "L";)");
    write("deep/where.mc", R"(var l = registerlevel(); l.where = l.where + "D";)");
    Ref<c_Level> level = make("s/level.mc");
    for (const char* name : {"where", "nested", "ran"}) level->m_variables[name] = "";
    std::string log = update(level);
    EXPECT_TRUE(level->m_host->m_folderStack.empty());
    log += update(level);
    // Two updates of twenty rounds give forty "L". When the sub-script uses up the budget, the
    // first update stops inside its first round, before "where" was reached, so only the twenty of
    // the second update remain. The comparison covers the whole string, so a single "D" fails it
    // too.
    EXPECT_EQ(level->m_variables["where"], std::string(c.endsTheUpdate ? 20 : 40, 'L')) << log;
    EXPECT_TRUE(level->m_host->m_folderStack.empty());
    EXPECT_EQ(log.find("nest deeper"), std::string::npos) << log;
    EXPECT_EQ(level->m_variables["nested"], std::string(c.nested, 'z'));
}

// Each row is one way for deep/x to end. "nests_two_deeper" goes from x to y to z, so z runs 2
// times 20, that is 40 times. "runs_away_once" marks itself in the variable "ran" before its
// endless loop, which lets the second update pass normally. "yields" alternates between stopping
// at its yield and resuming to its end. An empty script means that no file is written.
const SubScriptEnding kSubScriptEndings[] = {
    {"ends", R"(registerlevel().x = "ran";)"},
    {"nests_two_deeper", R"(registerlevel().runscript("y");)", 40},
    {"fails", R"(registerlevel().load_room();)"},
    {"runs_away_once", R"(var l = registerlevel(); if (l.ran == "") { l.ran = "yes"; while (1) { } })", 0, true},
    {"yields", "yield;"},
    {"does_not_compile", "var = ;"},
    {"is_missing", ""},
    {"runs_itself_again", R"(registerlevel().runscript("x");)"},
};

// The case name becomes part of the test's name, and GoogleTest requires these names to be unique
// within a suite. A new row therefore needs a name that no other row of its table has.
INSTANTIATE_TEST_SUITE_P(Cases, SubScriptEndings, testing::ValuesIn(kSubScriptEndings),
                         [](const testing::TestParamInfo<SubScriptEnding>& i) {
                             return vt_test::CaseName(i.param.name);
                         });

// Sub-scripts three folders deep, each calling a bare name before and after
// the next: however the innermost ends, each caller's bare names resolve in
// its own folder again, down to the level's.
struct NestedEnding {
    const char* name;
    // "c/third.mc", run by "b/second.mc", run by "a/first.mc"; "" none.
    const char* script;
    // The folders whose "mark" ran, in order.
    const char* marks;
};
void PrintTo(const NestedEnding& c, std::ostream* os) { *os << c.name; }

class NestedSubScripts : public LevelTest, public testing::WithParamInterface<NestedEnding> {};

// The bare name "mark" is called on the way in and again on the way out at each level. For an
// innermost script that ends normally the trace is A, B, C going in, then B and A coming back,
// then L in the level itself: "ABCBAL". A folder that was not restored would change one of the
// last three letters.
TEST_P(NestedSubScripts, GiveEachCallerItsOwnFolderBack) {
    const NestedEnding& c = GetParam();
    write("lv/level.mc", Script("", "", R"(level.runscript("a/first"); level.runscript("mark");)"));
    write("a/first.mc",
          R"(var l = registerlevel(); l.runscript("mark"); l.runscript("b/second"); l.runscript("mark");)");
    write("b/second.mc",
          R"(var l = registerlevel(); l.runscript("mark"); l.runscript("c/third"); l.runscript("mark");)");
    if (*c.script) write("c/third.mc", c.script);
    for (const char* folder : {"lv", "a", "b", "c"}) {
        // The four mark scripts have the same file name and differ only in the letter they append,
        // the first of their folder in capitals, so "lv" gives "L". The finished string thus
        // records which folder each bare name was resolved in.
        const std::string letter(1, static_cast<char>(std::toupper(folder[0])));
        write(std::string(folder) + "/mark.mc", R"(var l = registerlevel(); l.marks = l.marks + ")" + letter + R"(";)");
    }
    Ref<c_Level> level = make("lv/level.mc");
    level->m_variables["marks"] = "";
    const std::string log = update(level);
    EXPECT_EQ(level->m_variables["marks"], c.marks) << log;
    EXPECT_TRUE(level->m_host->m_folderStack.empty());
}

// The "C" appears only if the third script got as far as its first mark. A script that does not
// compile or does not exist adds nothing, and calling b/second while that is still running is
// refused, so these give "ABBAL". In the yielding case the second mark lies behind the yield,
// which a single update does not pass.
const NestedEnding kNestedEndings[] = {
    {"ends", R"(registerlevel().runscript("mark");)", "ABCBAL"},
    {"yields", R"(registerlevel().runscript("mark"); yield; registerlevel().runscript("mark");)", "ABCBAL"},
    {"fails", R"(registerlevel().runscript("mark"); registerlevel().load_room();)", "ABCBAL"},
    {"does_not_compile", "var = ;", "ABBAL"},
    {"is_missing", "", "ABBAL"},
    {"calls_its_running_caller", R"(registerlevel().runscript("b/second");)", "ABBAL"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NestedSubScripts, testing::ValuesIn(kNestedEndings),
                         [](const testing::TestParamInfo<NestedEnding>& i) { return vt_test::CaseName(i.param.name); });

// The cursor properties read the left button held (not only its press) and
// a cursor a widget holds busy, as the game's input delivers them. A tap,
// pressed and released between two updates, reads as held for its one
// update: a script that counts clicks by the button going down and up again
// counts it as a slower click.
TEST_F(LevelHost, TheCursorPropertiesReadTheButtonHeldAndTheCursorBusy) {
    write("m/level.mc",
          Script("", "", R"(level.out = level.out + level.cursor_down + "," + level.cursor_busy + " ";)"));
    Ref<c_Level> level = make("m/level.mc");
    level->m_variables["out"] = "";
    // The input device and the main cursor are global and outlive this test, so both are put aside
    // and set back at the end. Checks in between should stay EXPECT: a failing ASSERT returns at
    // once and would leave the replacements in place for later tests.
    const Ref<c_InputDevice> savedDevice = bb_input_device;
    const Ref<c_Cursor> savedCursor = c_Cursor::m_main;
    bb_input_device = bb_New<c_InputDevice>();
    c_Cursor::m_main = nullptr;
    c_Cursor::m_Make();
    // One update of the game: the cursor reads the device, a widget may
    // claim the click, the level runs, the update's hits are cleared.
    auto step = [&](const std::function<void()>& input, bool widgetClaims) {
        // The order within a step matters. Input has to reach the device before the cursor reads
        // it, the claim has to come after the cursor's update and before the level runs, and the
        // device's update is closed last so that the script still sees this step's press. A null
        // function stands for a step without input.
        if (input) input();
        c_Cursor::m_Update();
        if (widgetClaims) c_Cursor::m_SetBusy();
        update(level);
        bb_input_device->p_EndUpdate();
    };
    step(nullptr, false);
    step([] { bb_input_device->p_MouseEvent(kHostEventMouseDown, 0, 10, 10, 0); }, false);
    step(nullptr, false);  // held
    step([] { bb_input_device->p_MouseEvent(kHostEventMouseUp, 0, 10, 10, 0); }, false);
    step(nullptr, true);
    step(nullptr, false);
    step(
        [] {
            // Both events arrive before the cursor's update, so the button is already up again
            // when the script runs. It must still read as down for this one step.
            bb_input_device->p_MouseEvent(kHostEventMouseDown, 0, 10, 10, 0);
            bb_input_device->p_MouseEvent(kHostEventMouseUp, 0, 10, 10, 0);
        },
        false);
    step(nullptr, false);
    // One pair of down and busy for each of the eight steps: idle, press, held, release, claimed
    // by a widget, idle, tap, idle. The tap reads "1.0,0.0" once and the step after it is back to
    // "0.0,0.0".
    EXPECT_EQ(level->m_variables["out"], "0.0,0.0 1.0,0.0 1.0,0.0 0.0,0.0 0.0,1.0 0.0,0.0 1.0,0.0 0.0,0.0 ");
    bb_input_device = savedDevice;
    c_Cursor::m_main = savedCursor;
}

// ------------------------------------------------------------ properties

struct PropertyCase {
    const char* name;
    // Statements of the update entry ("level" is the host).
    const char* script;
    // Runs after the one update, with the fixture for looking at the screen, the level for its
    // state and the log of that update only.
    std::function<void(LevelTest&, c_Level&, const std::string& log)> check;
};
void PrintTo(const PropertyCase& c, std::ostream* os) { *os << c.name; }

class LevelProperty : public LevelTest, public testing::WithParamInterface<PropertyCase> {};

// All rows run against the same prepared state: a live screen and a player creature at (30, 40)
// with 55 calories. It is set before the update because the scripts read it there. A row that
// reads a property before writing it sees these values or the level's defaults.
TEST_P(LevelProperty, ReadsAndWritesItsRow) {
    const PropertyCase& c = GetParam();
    write("p/level.mc", Script("", "", c.script));
    Ref<c_Level> level = make("p/level.mc");
    screen->live = true;
    screen->player = c_Creature::m_new(screen->dish.get());
    screen->player->p_AddCore();
    screen->player->p_SetPositionAndAngle2(c_Vector2(30.0f, 40.0f), 0.0f);
    screen->player->m_calories = 55.0f;
    std::string log = update(level);
    c.check(*this, *level, log);
}

// The scripts report what they read by storing it in the level variable "out", always as text.
// Numbers therefore come back with a decimal part, so a 12 written by a script is compared with
// "12.0".
std::string out(c_Level& level) { return level.m_variables["out"]; }

const PropertyCase kProperties[] = {
    {"name", R"(level.name = "N"; level.out = level.name;)",
     [](LevelTest&, c_Level& l, const std::string&) {
         // A write to the name has to reach the level and its map dot alike, so all three places
         // are compared.
         EXPECT_EQ(out(l), "N");
         EXPECT_EQ(l.m_name, "N");
         EXPECT_EQ(l.m_mapDot->m_name, "N");
     }},
    {"desc", R"(level.desc = "D"; level.out = level.desc;)",
     [](LevelTest&, c_Level& l, const std::string&) { EXPECT_EQ(l.m_mapDot->m_description, out(l)); }},
    {"coords", R"(level.coord_x = 0.25; level.coord_y = -1; level.out = level.coord_x + "," + level.coord_y;)",
     [](LevelTest&, c_Level& l, const std::string&) {
         EXPECT_FLOAT_EQ(l.m_mapDot->m_mapCoords.p_y(), -1.0f);
         EXPECT_EQ(out(l), "0.25,-1.0");
     }},
    {"icon", R"(level.out = level.icon; level.icon = "star.svg";)",
     [](LevelTest&, c_Level& l, const std::string&) {
         // The script reads the icon before it writes one, so this is the default of a new dot,
         // while the next check sees the written file name.
         EXPECT_EQ(out(l), "map_icon_compass.svg");
         EXPECT_EQ(l.m_mapDot->m_iconFile, "star.svg");
     }},
    {"event_name", R"(level.event_name = "e"; level.out = level.event_name;)",
     [](LevelTest&, c_Level& l, const std::string&) { EXPECT_EQ(out(l), "e"); }},
    {"live", R"(level.out = level.live; level.live = 0;)",
     [](LevelTest& t, c_Level& l, const std::string&) {
         // Writing "live" does not switch anything directly. It passes a request to the screen,
         // which the test screen records, so the single write of 0 shows up as one false.
         EXPECT_EQ(out(l), "1.0");
         EXPECT_EQ(t.screen->liveRequests, std::vector<bool>{false});
     }},
    {"cursor", R"(level.cursor_down = 1; level.out = level.cursor_down + "," + level.cursor_busy;)",
     [](LevelTest&, c_Level& l, const std::string&) { EXPECT_EQ(out(l), "0.0,0.0"); }},
    {"completed_is_a_variable_when_written", R"(level.completed = 1; level.out = level.completed;)",
     [](LevelTest&, c_Level& l, const std::string&) {
         // Reading and writing go to different places here. The read gives the level's own
         // completed state, still 0.0, while the write only lands in the variable table as "1.0"
         // and can't complete the level.
         EXPECT_FALSE(l.m_completed);
         EXPECT_EQ(out(l), "0.0");
         EXPECT_EQ(l.m_variables["completed"], "1.0");
     }},
    {"creature", R"(level.creature_x = 9; level.out = level.creature_x + "," + level.creature_y;)",
     [](LevelTest&, c_Level& l, const std::string&) { EXPECT_EQ(out(l), "30.0,40.0"); }},
    {"creature_calories", R"(level.creature_calories = 12; level.out = level.creature_calories;)",
     [](LevelTest&, c_Level& l, const std::string& log) {
         EXPECT_EQ(out(l), "12.0");
         EXPECT_NE(log.find("Level setting creature's calories to: 12.0"), std::string::npos);
     }},
    {"gravity", R"(level.gravity = 3; level.out = level.gravity;)",
     [](LevelTest&, c_Level& l, const std::string&) {
         EXPECT_EQ(out(l), "3.0");
         EXPECT_FLOAT_EQ(l.p_dish()->m_physics->m_world->GetGravity().y, 3.0f);
     }},
    {"enable_waveforce", R"(level.enable_waveforce = 0; level.out = level.enable_waveforce;)",
     [](LevelTest&, c_Level& l, const std::string&) {
         EXPECT_EQ(out(l), "0.0");
         EXPECT_FALSE(l.p_dish()->m_waveForceOn);
     }},
    {"maximum_zoom", R"(level.maximum_zoom = 7; level.out = level.maximum_zoom;)",
     [](LevelTest&, c_Level& l, const std::string&) { EXPECT_FLOAT_EQ(l.p_dish()->m_camera->m_maxZoom, 7.0f); }},
    {"line_folder_sets_the_line_set_and_reads_as_an_unset_variable",
     R"(level.line_folder = "tutorial"; level.out = level.line_folder;)",
     [](LevelTest&, c_Level& l, const std::string& log) {
         // The write is taken as a command to choose the line set and stores no variable. The read
         // then looks in the variable table, finds nothing, gives an empty text and logs the same
         // line as for a name that was never set.
         EXPECT_EQ(out(l), "");
         EXPECT_NE(log.find("ERROR:  level trying to get variable line_folder without it having been set!"),
                   std::string::npos)
             << log;
     }},
    {"tileset", R"(level.tileset = "reef"; level.out = level.tileset;)",
     [](LevelTest&, c_Level& l, const std::string&) { EXPECT_EQ(out(l), "reef"); }},
    {"variables_are_text", R"(level.v = 2; level.out = level.v + level.v; level.none = level.nope;)",
     [](LevelTest&, c_Level& l, const std::string& log) {
         // The number 2 is stored as the text "2.0", so adding the variable to itself joins the
         // texts to "2.02.0" instead of giving 4. Reading an unset name gives an empty text, logs
         // an error and lets the script go on.
         EXPECT_EQ(out(l), "2.02.0");
         EXPECT_EQ(l.m_variables["none"], "");
         EXPECT_NE(log.find("set level var 'v' to '2.0'"), std::string::npos);
         EXPECT_NE(log.find("ERROR:  level trying to get variable nope without it having been set!"),
                   std::string::npos);
     }},
    {"a_command_in_capitals_does_nothing", R"(level.Print("shout"); level.LOAD_ROOM("room"); level.out = "done";)",
     [](LevelTest&, c_Level& l, const std::string& log) {
         EXPECT_EQ(out(l), "done");
         EXPECT_EQ(l.p_room(), nullptr);
         EXPECT_EQ(log.find("shout"), std::string::npos);
         EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
     }},
};

INSTANTIATE_TEST_SUITE_P(Rows, LevelProperty, testing::ValuesIn(kProperties),
                         [](const testing::TestParamInfo<PropertyCase>& i) { return vt_test::CaseName(i.param.name); });

// ------------------------------------------------------------ what goes wrong

struct FaultCase {
    const char* name;
    std::string level;  // the level script
    // Other files of the level folder "f/", name and text.
    std::vector<std::pair<std::string, std::string>> files;
    // Compared as a part of the log and expected exactly once over making, loading and three
    // updates. It has to be specific enough that no other line of the same run contains it.
    const char* line;  // the one logged line (a part of it)
    std::function<void(c_Level&)> check;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class LevelFault : public LevelTest, public testing::WithParamInterface<FaultCase> {};

// The level is made, loaded and updated three times: the line appears once,
// the program goes on, and every run ends.
TEST_P(LevelFault, IsLoggedOnceAndTheLevelGoesOn) {
    const FaultCase& c = GetParam();
    for (const auto& [name, text] : c.files) write("f/" + name, text);
    write("f/level.mc", c.level);
    // Lines logged so far are moved into "all" first, so that "from" marks the start of this
    // case's output and nothing from the setup is counted.
    takeLog();
    const size_t from = all.size();
    {
        // The level lives in a block of its own so that it is released before the log is taken the
        // second time. Whatever is logged while it goes away is counted as well.
        Ref<c_Level> level = make("f/level.mc");
        load(level);
        update(level, 3);
        // Many rows have nothing to check beyond the logged line and leave the function empty.
        // Calling an empty std::function would throw.
        if (c.check) c.check(*level);
    }
    takeLog();
    const std::string log = all.substr(from);
    EXPECT_EQ(count(log, c.line), 1) << log;
}

// Gives the text of one link of the chain: it records its own number in "depth" and then runs the
// next link. For 1 that is depth "1" followed by a call of "d2".
std::string nested(int depth) {
    return R"(registerlevel().depth = ")" + std::to_string(depth) + R"("; registerlevel().runscript("d)" +
           std::to_string(depth + 1) + "\");";
}

std::vector<std::pair<std::string, std::string>> nestedFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    // Twenty links are more than the sixteen allowed, so the chain is stopped by the nesting limit
    // and not by a file that does not exist.
    for (int i = 1; i <= 20; ++i) files.push_back({"d" + std::to_string(i) + ".mc", nested(i)});
    return files;
}

// Each row gives the level script, further files, the expected line and an optional check of the
// state left behind. Several faults occur anew in each of the three updates, such as the
// sub-script that calls itself, which leaves "xxx" in its variable. Their line must nevertheless
// appear once, so repeated reports of the same fault are held back.
const FaultCase kFaults[] = {
    {"syntax_error_gets_no_dot_and_loads_showing_why",
     "var setinfo = func( { registerlevel().name = \"X\"; };",
     {},
     "ERROR: level 'f/level.mc' could not be loaded",
     [](c_Level& l) {
         EXPECT_EQ(l.m_name, "");
         EXPECT_TRUE(l.m_loaded);
         EXPECT_EQ(l.p_room(), nullptr);
         EXPECT_NE(l.m_messageLabel->m_text.find("could not be loaded"), std::string::npos);
     }},
    {"missing_entry_function",
     "var setinfo = func() { registerlevel().name = \"X\"; };",
     {},
     "update():",
     [](c_Level& l) { EXPECT_EQ(l.m_name, "X"); }},
    {"wrong_argument_count",
     LevelTest::Script("level.name = \"X\";", "", "level.load_room();"),
     {},
     "level.load_room has too few parameters",
     {}},
    {"runaway_loop", LevelTest::Script("", "", "while (1) { }"), {}, "update():", {}},
    {"last_line_a_comment_still_runs_the_entry",
     "var setinfo = func() { registerlevel().name = \"C\"; };\n// the end",
     {},
     "ERROR: level 'f/level.mc' update():",
     [](c_Level& l) { EXPECT_EQ(l.m_name, "C"); }},
    {"runscript_nests_at_most_16_deep", LevelTest::Script("", "", R"(level.runscript("d1");)"), nestedFiles(),
     "sub-scripts nest deeper than 16",
     [](c_Level& l) {
         // The sixteenth link still runs and writes its number, and its call of the seventeenth is
         // refused. The stack must be empty afterwards although sixteen calls were open at that
         // moment.
         EXPECT_EQ(l.m_variables["depth"], "16");
         EXPECT_TRUE(l.m_host->m_folderStack.empty());
     }},
    {"runscript_never_reenters_a_running_sub_script",
     LevelTest::Script("", "", R"(level.runscript("again");)"),
     {{"again.mc", R"(var l = registerlevel(); l.runs = l.runs + "x"; l.runscript("again");)"}},
     "runs already",
     [](c_Level& l) { EXPECT_EQ(l.m_variables["runs"], "xxx"); }},
    {"a_failing_sub_script_restores_the_folder_stack",
     LevelTest::Script("", "", R"(level.runscript("deep/bad"); level.runscript("where");)"),
     {{"deep/bad.mc", R"(registerlevel().load_room();)"},
      {"where.mc", R"(registerlevel().where = "level folder";)"},
      {"deep/where.mc", R"(registerlevel().where = "deep";)"}},
     "runscript('deep/bad'): ",
     [](c_Level& l) {
         EXPECT_EQ(l.m_variables["where"], "level folder");
         EXPECT_TRUE(l.m_host->m_folderStack.empty());
     }},
    {"a_missing_sub_script",
     LevelTest::Script("", "", R"(level.runscript("nothere");)"),
     {},
     "the sub-script is missing, empty or refused",
     {}},
    {"a_sub_script_leaving_its_folder",
     LevelTest::Script("", "", R"(level.runscript("../f/where");)"),
     {},
     "refused file name '../f/where.mc'",
     {}},
    {"a_room_name_leaving_its_folder",
     LevelTest::Script("", R"(level.load_room("../../etc/passwd");)"),
     {},
     "refused file name",
     [](c_Level& l) { EXPECT_EQ(l.p_room(), nullptr); }},
    {"a_creature_name_leaving_its_folder",
     LevelTest::Script("", R"(level.out = level.add_creature("../x", "egg");)"),
     {},
     "refused file name '../x.json'",
     [](c_Level& l) { EXPECT_EQ(l.m_variables["out"], ""); }},
    {"a_submap_with_a_scheme",
     LevelTest::Script(R"(level.submap("http://x/map.png");)"),
     {},
     "name with a scheme",
     [](c_Level& l) { EXPECT_EQ(l.m_mapDot->m_submap, nullptr); }},
    {"an_absolute_icon",
     LevelTest::Script(R"(level.icon = "/etc/icon.svg";)"),
     {},
     "absolute name",
     [](c_Level& l) { EXPECT_EQ(l.m_mapDot->m_iconFile, "map_icon_compass.svg"); }},
    {"a_missing_room_file",
     LevelTest::Script("", R"(level.load_room("missing");)"),
     {},
     "room file '",
     [](c_Level& l) { EXPECT_EQ(l.p_room(), nullptr); }},
    {"an_empty_room_file",
     LevelTest::Script("", R"(level.load_room("empty");)"),
     {{"empty.json", ""}},
     "is missing or empty; the dish keeps its room",
     {}},
    {"a_refused_room_file",
     LevelTest::Script("", R"(level.load_room("bad");)"),
     {{"bad.json", "[{\"wid\":1}]"}},
     "is refused; the dish keeps its room",
     {}},
    {"a_screen_command_in_setinfo",
     LevelTest::Script(R"(level.load_room("room");)"),
     {},
     "load_room: needs the game screen",
     {}},
    {"a_command_given_too_few_arguments",
     LevelTest::Script(R"(level.unlock_on_win(); level.disable();)"),
     {},
     "unlock_on_win: needs 1 argument(s)",
     [](c_Level& l) { EXPECT_TRUE(l.m_mapDot->m_unlockList.empty()); }},
    {"a_number_that_is_not_finite",
     LevelTest::Script("", R"(var big = 100000000000000000000; level.set_start(big * big, 2);)"),
     {},
     "set_start: the number inf.0 is not finite",
     {}},
    {"a_parallax_zoom_of_zero",
     LevelTest::Script("", R"(level.set_parallax_zoom(0);)"),
     {},
     "the divisor must be above 0",
     [](c_Level& l) { EXPECT_FLOAT_EQ(l.m_host->m_layerScaleDivisor, 1.0f); }},
    {"a_stamp_count_above_100",
     LevelTest::Script("", R"(level.add_room_stamp("reef", 5000);)"),
     {},
     "a count above 100 is cut to it",
     [](c_Level& l) { EXPECT_EQ(l.m_host->m_roomStamps.size(), 100u); }},
    {"creature_text_the_loader_refuses",
     LevelTest::Script("", R"(level.out = level.add_creature("[1, 2]", "json");)"),
     {},
     "the creature file is refused",
     [](c_Level& l) {
         // The "json" tag makes the first argument the creature's text instead of a file name. A
         // refused text gives an empty id, and no half-made creature may stay in the dish.
         EXPECT_EQ(l.m_variables["out"], "");
         EXPECT_TRUE(l.p_dish()->m_creatures.empty());
     }},
    {"a_submap_leading_back_to_its_level",
     LevelTest::Script(R"(level.submap("map_world.png"); level.submap_levels("level.mc", "other/level.mc");)"),
     {},
     "'f/level.mc' leads back to a level above it",
     [](c_Level& l) { EXPECT_EQ(l.m_mapDot->m_submap->m_levelList, std::vector<std::string>{"f/other/level.mc"}); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, LevelFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& i) { return vt_test::CaseName(i.param.name); });

// Submaps of submaps stop at the eighth level below the world.
TEST_F(LevelHost, SubmapChainsStopEightDeep) {
    std::string folder = "n";
    const std::string script =
        LevelTest::Script(R"(level.name = "N"; level.submap("map_world.png"); level.submap_levels("s/level.mc");)");
    std::vector<size_t> listed;
    std::string log;
    // The map never makes a level whose submap was refused, so the chain
    // ends at the ninth level.
    for (int depth = 0; depth < 9; ++depth) {
        write(folder + "/level.mc", script);
        std::string made;
        Ref<c_Level> level = make(folder + "/level.mc", &made);
        // The ninth level still gets its submap object, and only the list of levels in it stays
        // empty. That is why the expected sizes end in 0 and the pointer can be followed at each
        // depth.
        listed.push_back(level->m_mapDot->m_submap->m_levelList.size());
        log += made;
        folder += "/s";
    }
    EXPECT_EQ(listed, (std::vector<size_t>{1, 1, 1, 1, 1, 1, 1, 1, 0}));
    EXPECT_EQ(count(log, "submaps would nest deeper than 8"), 1) << log;
}

// The one delegate holds the host weakly, and a level that goes takes its
// host and the names its scripts bound with it.
TEST_F(LevelHost, AHostGoesWithItsLevel) {
    // The scripts get hold of the host in two ways: setinfo assigns it to one of the host's own
    // variables, and update keeps it in a local name. Either would be a cycle that keeps the host
    // alive if it were held strongly and not released with the level.
    write("g/level.mc", Script("level.keep = level;", "", "var held = registerlevel();"));
    WeakRef<c_LevelScriptInterface> host;
    {
        Ref<c_Level> level = make("g/level.mc");
        update(level);
        host = level->m_host;
        EXPECT_EQ(c_LevelDelegate::m_Instance()->m_current.lock(), level->m_host);
    }
    EXPECT_TRUE(host.expired());
    // The delegate is one shared instance that outlives the level, so its reference to the current
    // host must have run out too.
    EXPECT_TRUE(c_LevelDelegate::m_Instance()->m_current.expired());
}

}  // namespace
