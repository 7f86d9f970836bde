// Stamp scripts run on small hand-made rooms in a dish, headless.
#include <gtest/gtest.h>

#include <string>

#include "core/random.h"
#include "creature/dishengine.h"
#include "creature/levelflags.h"
#include "levels/liveroom.h"
#include "levels/roomrules.h"
#include "levels/stampscripts.h"
#include "room_fixture.h"
#include "scene2d/asset.h"

namespace {

using vt_test::GridRoom;
using vt_test::LogCapture;

// A stamp whose initialize runs the body with `room` bound to the host.
void Stamp(const std::string& name, const std::string& body) {
    // The text goes straight into the asset map, so no stamp file is needed on disk. The key must
    // keep the form "stamps/<name>.mc", because Run is given the bare name.
    c_Asset::m_txtMap["stamps/" + name + ".mc"] =
        "var initialize = func() {\n  var room = registerroom();\n" + body + "\n};\n";
}

// A test writes a script with Stamp, executes it with Run and reads the outcome back as the letter
// of the cell that carries a marker. The grid is the model the rules work on, while the markers
// end up in `room`.
class Stamps : public testing::Test {
protected:
    //   a b c d e
    //   f g h i j     "#" filled, "." open
    //   k l m n o
    GridRoom grid{"#...#/#.#../#####"};
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Room> room = c_Room::m_new();
    // Read while the fixture is built, before SetUp sets its own seed, so it holds the value that
    // TearDown has to put back.
    int32_t savedSeed = bb_random_Seed;

    void SetUp() override {
        // Run hands the stamp only the model and the dish. Without this link its markers would not
        // turn up in `room`, where the tests look for them.
        c_Room::m_SetDishRoom(dish.get(), room);
        bb_random_Seed = 99;
    }
    void TearDown() override { bb_random_Seed = savedSeed; }

    bool Run(const std::string& name, std::string* log = nullptr) {
        LogCapture capture;
        // True means that the stamp ran to its end. Lines logged on the way, for example for a
        // skipped item, do not make it false, so tests of such mistakes check the log as well.
        const bool ok = c_StampScriptInterface::m_Run(grid.model.get(), dish.get(), name);
        if (log) *log = capture.Text();
        return ok;
    }
    std::string MarkerCell(const std::string& name) {
        // A blank answer means the marker was not set, a letter means it lies exactly on that
        // cell's site, and "?" means it lies on no cell's site.
        if (!room->p_HasMarker(name)) return "";
        const Ref<c_Vector2> at = room->p_GetMarker(name);
        for (const auto& c : grid.model->m_cells)
            if (c->m_site.p_Equals9(*at)) return grid.names({c.get()});
        return "?";
    }
};

TEST_F(Stamps, ASingleEmptyCellGetsTheStartMarker) {
    Stamp("markstart", R"(  room.nextgroup("empty", "single");
  room.nextrule(1);
  room.marker("start");
  room.run_rules();)");
    ASSERT_TRUE(Run("markstart"));
    const std::string cell = MarkerCell("start");
    // This has to be an ASSERT, since a blank answer would leave no cell[0] to read below. Which
    // open cell is drawn depends on the seed, so no certain letter is expected.
    ASSERT_EQ(cell.size(), 1u) << "no start marker";
    EXPECT_FALSE(grid.cell(cell[0])->m_fill);
}

TEST_F(Stamps, AMarkerRuleWithOneUseNeverLeavesSoEveryCellOfTheGroupIsVisited) {
    // Markers do not count as placed: the last empty cell keeps the marker.
    Stamp("lastempty", R"(  room.nextgroup("empty");
  room.nextrule(1, 1);
  room.marker("m");
  room.run_rules();)");
    ASSERT_TRUE(Run("lastempty"));
    // The open cells are visited in the order b, c, d, g, i, j, and each visit moves the one
    // marker "m". If a marker used up the rule's single use, it would stay on b.
    EXPECT_EQ(MarkerCell("m"), "j");
}

TEST_F(Stamps, AGroupLimitAfterTheGroupStopsTheVisitsAndOneBeforeItIsReset) {
    Stamp("limited", R"(  room.nextgroup("empty");
  room.grouplimit = 2;
  room.nextrule(1);
  room.marker("after");
  room.run_rules();
  room.grouplimit = 1;
  room.nextgroup("empty");
  room.nextrule(1);
  room.marker("before");
  room.run_rules();)");
    ASSERT_TRUE(Run("limited"));
    EXPECT_EQ(MarkerCell("after"), "c");  // b, then c
    // This limit of 1 was set before nextgroup, which clears it, so all six open cells are
    // visited. Had the limit survived, the marker would be on b.
    EXPECT_EQ(MarkerCell("before"), "j");
}

TEST_F(Stamps, ItemsLandOnTheCellsTheirWhittleListChooses) {
    // From the filled floor cell nearest the top-right, the open cell above.
    Stamp("above", R"(  room.nextgroup("filled", "floor", "position:1,0");
  room.nextrule(1);
  room.marker("over", "above", "empty");
  room.marker("self");
  room.run_rules();)");
    ASSERT_TRUE(Run("above"));
    // Filled floors h, l, n, o; the one nearest the top-right corner of
    // their box is o, and the open cell above it is j.
    EXPECT_EQ(MarkerCell("self"), "o");
    // An item's whittle list starts from the visited cell: "above" turns o into j, and "empty"
    // keeps j because it is open. An item without a list lands on the visited cell itself.
    EXPECT_EQ(MarkerCell("over"), "j");
}

TEST_F(Stamps, RunningRulesWithoutAGroupIsLoggedAndASecondRunDoesNothing) {
    Stamp("nogroup", R"(  room.nextrule(1);
  room.run_rules();
  room.nextgroup("empty");
  room.nextrule(1);
  room.marker("m");
  room.run_rules();
  room.run_rules();)");
    std::string log;
    ASSERT_TRUE(Run("nogroup", &log));
    // The first run_rules has a rule but no group, which costs one line and does not stop the
    // stamp. The last one follows a run that has already used its group, and it stays silent.
    EXPECT_NE(log.find("ERROR: tried to run null poly/rule set for room!"), std::string::npos);
    // The search starts inside the tail of the first message, so it can find only a second copy.
    EXPECT_EQ(log.find("ERROR: tried to run null poly/rule set for room!", log.find("room!") + 1), std::string::npos);
    EXPECT_EQ(MarkerCell("m"), "j");
}

TEST_F(Stamps, PropertiesAndUnknownNamesAreServedOrLogged) {
    // The script hands nothing back to the test, so each condition that holds places its own
    // marker on the centre cell h. The limit keeps whole numbers: 7.9 reads back as 7.
    Stamp("props", R"(  room.grouplimit = 7.9;
  if (room.grouplimit == 7) { room.nextgroup("center"); room.nextrule(1); room.marker("seven"); room.run_rules(); }
  if (room.tileset == "") { room.nextgroup("center"); room.nextrule(1); room.marker("notileset"); room.run_rules(); }
  room.colour = 3;
  var x = room.shade;
  room.paint(1);)");
    std::string log;
    // Unknown names are logged and the script goes on. A known call with the wrong number of
    // arguments stops it instead, as the cases further down show.
    ASSERT_TRUE(Run("props", &log)) << log;
    // An assignment reads the member first: setting an unknown one logs both.
    EXPECT_NE(log.find("===== ERROR: No context for getting 'colour' found in internal stamp object"),
              std::string::npos);
    EXPECT_EQ(MarkerCell("seven"), "h");
    EXPECT_EQ(MarkerCell("notileset"), "h");
    EXPECT_NE(log.find("===== ERROR: No context for setting 'colour' found in internal stamp object"),
              std::string::npos);
    EXPECT_NE(log.find("===== ERROR: No context for getting 'shade' found in internal stamp object"),
              std::string::npos);
    EXPECT_NE(log.find("===== ERROR: No context for calling 'paint' found in internal object"), std::string::npos);
}

// ---------------------------------------------------------------- sound forms

struct FaultCase {
    // Goes into the stamp's file name, which several expected log lines quote, and is also the
    // test's name. It may therefore hold only letters, digits and underscores, and must not
    // repeat.
    std::string name;
    std::string body;    // the stamp; it ends by setting the marker "after" when it goes on
    std::string logged;  // a line the fault logs
    bool goesOn;         // the stamp runs to its end
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

// Opens its own group and rule, so it does not lean on anything the case body left behind.
const std::string kAfter = R"(
  room.nextgroup("center");
  room.nextrule(1);
  room.marker("after");
  room.run_rules();)";

// Stamps already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class StampFaults : public Stamps, public testing::WithParamInterface<FaultCase> {};

TEST_P(StampFaults, AreLoggedAndSkippedNeverFatal) {
    const FaultCase& c = GetParam();
    Stamp("fault_" + c.name, c.body + kAfter);
    std::string log;
    const bool ok = Run("fault_" + c.name, &log);
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    EXPECT_EQ(ok, c.goesOn);
    EXPECT_EQ(room->p_HasMarker("after"), c.goesOn);
}

// A request that cannot be met, such as an item without a rule or an include that is refused,
// costs only that request. A wrong argument count or a loop without end stops the whole script, so
// those three cases expect goesOn to be false. run_rules also ends the current rule, which is why
// creature('late') would need a new nextrule.
INSTANTIATE_TEST_SUITE_P(
    Stamps, StampFaults,
    testing::Values(
        FaultCase{"item_before_any_rule", R"(  room.nextgroup("empty");
  room.marker("early");)",
                  "ERROR: stamp 'fault_item_before_any_rule': marker('early') comes before any nextrule, item skipped",
                  true},
        FaultCase{"item_after_run_rules", R"(  room.nextgroup("empty");
  room.nextrule(1);
  room.run_rules();
  room.creature("late");)",
                  "creature('late') comes before any nextrule", true},
        FaultCase{"tile_without_tileset", R"(  room.nextgroup("empty");
  room.nextrule(1);
  room.tile("rock");
  room.run_rules();)",
                  "ERROR: stamp 'fault_tile_without_tileset': tile('rock') without a tileset, item skipped", true},
        FaultCase{"tileset_that_does_not_exist", R"(  room.tileset = "NoSuchSet";
  room.nextgroup("empty");
  room.nextrule(1);
  room.tile("rock");
  room.run_rules();)",
                  "asks for tileset 'NoSuchSet', which does not exist", true},
        FaultCase{"position_without_two_numbers", R"(  room.nextgroup("empty", "position:0.5");
  room.nextrule(1);
  room.marker("never");
  room.run_rules();)",
                  "ERROR: incorrect number of params for item position", true},
        FaultCase{"includes_itself", R"(  room.include("fault_includes_itself");)",
                  "ERROR: stamp 'fault_includes_itself' includes itself, include skipped", true},
        FaultCase{"includes_a_missing_stamp", R"(  room.include("no_such_stamp");)",
                  "ERROR: stamp script 'no_such_stamp' not found, stamp skipped", true},
        FaultCase{"includes_outside_its_folder", R"(  room.include("../levels/level");)",
                  "refused file name '../levels/level.mc'", true},
        FaultCase{"wrong_argument_count", R"(  room.nextrule(1, 2, 3);)",
                  "room.nextrule has too many parameters. Maximum is 2", false},
        FaultCase{"item_without_a_name", R"(  room.nextrule(1);
  room.egg();)",
                  "room.egg has too few parameters. Minimum is 1", false},
        FaultCase{"endless_loop", R"(  while (1) { room.grouplimit = 1; })",
                  "ERROR: stamp 'fault_endless_loop' stopped", false}),
    [](const auto& info) { return info.param.name; });

TEST_F(Stamps, AMissingStampIsLoggedAndSkipped) {
    std::string log;
    // At the top level a missing stamp makes the run false, while a missing include is skipped and
    // the outer stamp still returns true.
    EXPECT_FALSE(Run("not_there", &log));
    EXPECT_NE(log.find("ERROR: stamp script 'not_there' not found, stamp skipped"), std::string::npos);
}

TEST_F(Stamps, AStampWithoutInitializeStopsWithALoggedLine) {
    // Written without the Stamp helper, which would add an initialize function.
    c_Asset::m_txtMap["stamps/noentry.mc"] = "var x = 1;\n";
    std::string log;
    EXPECT_FALSE(Run("noentry", &log));
    EXPECT_NE(log.find("ERROR: stamp 'noentry' stopped"), std::string::npos) << log;
}

TEST_F(Stamps, StampsIncludingEachOtherInACircleAreStoppedAtTheCircle) {
    Stamp("ring_a", R"(  room.include("ring_b");
  room.nextgroup("center");
  room.nextrule(1);
  room.marker("a_done");
  room.run_rules();)");
    Stamp("ring_b", R"(  room.include("ring_a");
  room.nextgroup("center");
  room.nextrule(1);
  room.marker("b_done");
  room.run_rules();)");
    std::string log;
    // ring_a includes ring_b, whose include of ring_a is refused because that stamp is still
    // running. ring_b then goes on to b_done, and ring_a resumes and sets a_done.
    EXPECT_TRUE(Run("ring_a", &log));
    EXPECT_NE(log.find("ERROR: stamp 'ring_a' includes itself, include skipped"), std::string::npos);
    EXPECT_TRUE(room->p_HasMarker("a_done"));  // the outer stamp keeps its own group and rules
    EXPECT_TRUE(room->p_HasMarker("b_done"));
}

TEST_F(Stamps, ASecondRunUnderOtherCapitalsReusesTheScriptWithoutReadingTheFile) {
    Stamp("cached", R"(  room.nextgroup("center");
  room.nextrule(1);
  room.marker("c");
  room.run_rules();)");
    ASSERT_TRUE(Run("cached"));
    // With the text gone under both spellings, the second run has to use the script kept from the
    // first.
    c_Asset::m_txtMap.erase("stamps/cached.mc");
    c_Asset::m_txtMap.erase("stamps/CaChed.mc");
    // Otherwise the marker left by the first run would satisfy the last check.
    room->m_markers.clear();
    std::string log;
    ASSERT_TRUE(Run("CaChed.mc", &log));
    EXPECT_EQ(log.find("loading txt"), std::string::npos) << log;
    EXPECT_TRUE(room->p_HasMarker("c"));
}

TEST_F(Stamps, TwoStampNamesWithTheSameTextShareOneHost) {
    const std::string body = R"(  room.nextgroup("center");
  room.nextrule(1);
  room.marker("twin");
  room.run_rules();)";
    Stamp("twin_one", body);
    Stamp("twin_two", body);
    ASSERT_TRUE(Run("twin_one"));
    ASSERT_TRUE(Run("twin_two"));
    // Both stamps must have run before this, because at() throws for a name that has no entry.
    EXPECT_EQ(c_StampScriptInterface::m_fileHashMap.at("twin_one"),
              c_StampScriptInterface::m_fileHashMap.at("twin_two"));
}

TEST_F(Stamps, RegisterRoomAfterAnIncludeGivesTheIncludedStampsHost) {
    Stamp("inner_host", R"(  room.grouplimit = 5;)");
    Stamp("outer_host", R"(  room.include("inner_host");
  var again = registerroom();
  again.nextgroup("center");
  again.nextrule(1);
  again.marker("through_inner");
  again.run_rules();
  room.nextgroup("center");
  room.nextrule(1);
  room.marker("outer");
  room.run_rules();)");
    std::string log;
    ASSERT_TRUE(Run("outer_host", &log)) << log;
    // The included host's run is over: it has no room model or dish left,
    // so its group is empty and it places nothing; the outer host goes on.
    EXPECT_FALSE(room->p_HasMarker("through_inner"));
    // In the outer script `room` still holds the outer host, although registerroom() now returns
    // the included one.
    EXPECT_EQ(MarkerCell("outer"), "h");
}

TEST_F(Stamps, WithoutARunningLevelCreaturesAndEggsAddNoItemsAndTheOthersKeepTheirLists) {
    // The hook is static and outlives this test, and another test needs it unset, so the old value
    // is put back before the check.
    auto saved = c_RoomRule::m_levelIsRunning;
    c_RoomRule::m_levelIsRunning = [] { return false; };
    auto rule = c_RoomRule::m_new(-1);
    rule->p_AddCreature3("fish", false, {"below"});
    rule->p_AddMarker3("spot", {"above"});
    rule->p_AddCreature3("fish", true, {"left"});
    c_RoomRule::m_levelIsRunning = [] { return true; };
    rule->p_AddCreature3("fish", true, {"right"});
    rule->p_AddCreature3("", false, {"right"});
    c_RoomRule::m_levelIsRunning = saved;
    // Two of the five calls leave an item: the marker, which needs no level, and the named egg
    // added while a level runs. Each keeps its own list, so a dropped item does not shift the
    // lists of the others.
    EXPECT_EQ(rule->m_items, (std::vector<c_RoomRuleItem>{{c_RoomItemKind::kMarker, "spot", {"above"}},
                                                          {c_RoomItemKind::kEgg, "fish", {"right"}}}));
}

TEST_F(Stamps, AnItemOfNoKnownKindIsRefusedWithALineAndNotTakenAsAMarker) {
    auto rule = c_RoomRule::m_new(-1);
    LogCapture log;
    EXPECT_FALSE(rule->p_AddItem("bush", "spot", {"above"}));
    EXPECT_FALSE(rule->p_AddItem(static_cast<c_RoomItemKind>(99), "spot", {}));
    EXPECT_TRUE(rule->p_AddItem("marker", "spot", {}));
    EXPECT_EQ(log.Count("ERROR: room rule item bush('spot') is of no known kind, item skipped"), 1) << log.Text();
    EXPECT_EQ(log.Count("ERROR: room rule item 'spot' is of no known kind, item skipped"), 1) << log.Text();
    EXPECT_EQ(rule->m_items, (std::vector<c_RoomRuleItem>{{c_RoomItemKind::kMarker, "spot", {}}}));
}

TEST_F(Stamps, ALevelRunsWhileItsFeatureFlagsAreInPlace) {
    // Only with the hook unset does the answer come from the current level flags, which is what
    // this test is about.
    ASSERT_FALSE(c_RoomRule::m_levelIsRunning);
    auto rule = c_RoomRule::m_new(-1);
    rule->p_AddCreature3("fish", false, {});  // no level: the editor's preview
    {
        // The Ref ends with this block, and m_SetCurrent must not keep the flags alive. If it did,
        // the creature added afterwards would be accepted and the list would hold two items.
        Ref<c_LevelFlags> flags = c_LevelFlags::m_new();
        c_LevelFlags::m_SetCurrent(flags);
        rule->p_AddCreature3("fish", true, {});
    }
    rule->p_AddCreature3("fish", false, {});  // the level is gone
    EXPECT_EQ(rule->m_items, (std::vector<c_RoomRuleItem>{{c_RoomItemKind::kEgg, "fish", {}}}));
}

}  // namespace
