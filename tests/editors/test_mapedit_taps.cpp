// A tap works in the room editor wherever a slower click does. Each place
// that reads the mouse gets a tap (press and release before one update), a
// slow click and a held press, and ends the same, once, as one undo step
// where it edits: the terrain, the tile tool's cells and points, markers and
// the marker box, creatures, objects, water current points, stamps, the
// File column that a click elsewhere closes, and the brush slider.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "gui/zelguilabel.h"
#include "gui/zelguislider.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "levels/roomrules.h"
#include "levels/tileset.h"
#include "mapedit_fixture.h"
#include "pool/creatureselectbutton.h"
#include "tests/levels/tiles/tiles_util.h"
#include "tests/support/gestures.h"

namespace {

using vt_test::Gesture;
using vt_test::MapEditTest;

// Declared ahead because the two types need each other: the functions of a case take the fixture,
// and the fixture has the case as its parameter type.
class MapEditTaps;

// One place that reads the mouse. The test chooses the tool, runs prepare, then aim, then the
// gesture with the button, and compares the text from outcome with expected. Only prepare may be
// null; aim and outcome are called without a check.
struct MapTapCase {
    const char* name;
    int32_t toolKey;  // 0: the stamps icon
    // Readies the place (its set-up is no step of the history).
    std::function<void(MapEditTaps&)> prepare;
    // Leaves the mouse where the gesture lands.
    std::function<void(MapEditTaps&)> aim;
    int32_t button;  // kHostKeyLmb or kHostKeyRmb
    std::function<std::string(MapEditTaps&)> outcome;
    const char* expected;
};
// Prints a case by its name in a failure message. The functions inside it have no readable form of
// their own.
void PrintTo(const MapTapCase& c, std::ostream* os) { *os << c.name; }

class MapEditTaps : public MapEditTest, public testing::WithParamInterface<std::tuple<MapTapCase, Gesture>> {
public:
    vt_test::TileFixtures fixtures;

    // The scripts are put in place before the test body opens the editor, so that the stamp list
    // has "marka" as an entry and the objects tool has a "rocks" bar with one batch when the cases
    // look for them.
    void SetUp() override {
        MapEditTest::SetUp();
        fixtures.Put("stamps/scripts.txt", "marka.mc\n");
        fixtures.Put("stamps/marka.mc",
                     "var initialize = func() {\n  var room = registerroom();\n"
                     "  room.nextgroup(\"empty\", \"single\");\n  room.nextrule(1, 1);\n  room.marker(\"a\");\n"
                     "  room.run_rules();\n};\n");
        fixtures.Put("tilesets/scripts.txt", "rocks.mc\n");
        fixtures.Put("tilesets/rocks.mc",
                     "var initialize = func() {\n  var t = registertileset();\n"
                     "  t.newTileBatch('stone');\n  t.add('sq');\n};\n");
        fixtures.Put("tilesets/rocks/sq.svg", vt_test::SquareSvg());
    }

    c_RoomGenerator& model() { return *editor->m_roomModel; }
    // The step lets the editor see the pointer at its new place before the button goes down, so
    // the gesture that follows differs only in how the button is pressed.
    void aimAt(const c_Vector2& room) {
        mouseAt(room);
        step();
    }
    void aimAtWidget(const Ref<c_ZelGuiElement>& e) {
        mouseAtScreen(centreOf(e));
        step();
    }
    // Returned by value, so the place stays valid when an edit remakes the cells and the cell it
    // came from is dropped.
    c_Vector2 site() { return innerCell()->m_site; }
    // Undo steps added since the gesture began.
    std::string steps() const { return "+" + std::to_string(editor->m_undo->p_Count() - stepsBefore_) + " step"; }
    using MapEditTest::steps;
    // Compares with the count noted just before the gesture. The counts are unsigned, so a lost
    // point would show as a huge number and still fail the comparison.
    std::string pointsAdded() const {
        return "+" + std::to_string(editor->m_roomModel->m_points.size() - pointsBefore_) + " point";
    }

    // Both are set in the test body after prepare and aim, so nothing done to ready the place is
    // counted as the gesture's work.
    int32_t stepsBefore_ = 0;
    size_t pointsBefore_ = 0;
};

// Most outcomes join the state of the room with the number of undo steps added. That catches a
// gesture that was missed, which reads "+0 step", as well as one that acted twice, which reads "+2
// step", and the same text is expected for tap, slow click and held press.
const MapTapCase kMapTapCases[] = {
    {"Terrain", 'Q', nullptr, [](MapEditTaps& t) { t.aimAt(t.site()); }, kHostKeyLmb,
     [](MapEditTaps& t) { return t.steps(); }, "+1 step"},
    {"TerrainBrushDot", 'Q', nullptr,
     [](MapEditTaps& t) { t.aimAtWidget(t.editor->m_terrainTool->m_brushSlider->m_dotIcons.back()); }, kHostKeyLmb,
     [](MapEditTaps& t) { return std::to_string(int(t.editor->m_terrainTool->m_brushSlider->p_GetValue())); }, "200"},
    {"TileCell", 'E', [](MapEditTaps& t) { t.innerCell()->m_fill = false; }, [](MapEditTaps& t) { t.aimAt(t.site()); },
     kHostKeyLmb, [](MapEditTaps& t) { return std::string(t.innerCell()->m_fill ? "solid, " : "water, ") + t.steps(); },
     "solid, +1 step"},
    {"TilePoint", 'E', [](MapEditTaps& t) { t.keys({c_MapToolTile::m_KEY_3}); },
     [](MapEditTaps& t) { t.aimAt(c_Vector2(t.site().p_x() + 11.4f, t.site().p_y() + 2.3f)); }, kHostKeyLmb,
     [](MapEditTaps& t) { return t.pointsAdded() + ", " + t.steps(); }, "+1 point, +1 step"},
    {"Marker", 'R', [](MapEditTaps& t) { t.editor->m_markersTool->m_nameBox->m_text = "start"; },
     [](MapEditTaps& t) { t.aimAt(t.site()); }, kHostKeyLmb,
     [](MapEditTaps& t) { return std::string(t.model().p_GetMarker("start") ? "start, " : "none, ") + t.steps(); },
     "start, +1 step"},
    {"MarkerRemoved", 'R', [](MapEditTaps& t) { t.model().p_SetMarker("start", t.site()); },
     [](MapEditTaps& t) { t.aimAt(t.site()); }, kHostKeyRmb,
     [](MapEditTaps& t) { return std::string(t.model().p_GetMarker("start") ? "start, " : "none, ") + t.steps(); },
     "none, +1 step"},
    {"MarkerBoxTakesTyping", 'R', nullptr, [](MapEditTaps& t) { t.aimAtWidget(t.editor->m_markersTool->m_nameBox); },
     kHostKeyLmb,
     [](MapEditTaps& t) { return std::string(t.editor->m_markersTool->p_Typing() ? "typing" : "not typing"); },
     "typing"},
    {"Creature", 'C', [](MapEditTaps& t) { t.editor->m_creaturesTool->m_selectButton->m_creatureName = "drifter"; },
     [](MapEditTaps& t) { t.aimAt(t.site()); }, kHostKeyLmb,
     [](MapEditTaps& t) { return std::to_string(t.model().m_creatures.size()) + " creature, " + t.steps(); },
     "1 creature, +1 step"},
    {"CreatureRemoved", 'C',
     [](MapEditTaps& t) { t.model().m_creatures.push_back(c_RoomCreature::m_Create("drifter", false, t.site())); },
     [](MapEditTaps& t) { t.aimAt(t.site()); }, kHostKeyRmb,
     [](MapEditTaps& t) { return std::to_string(t.model().m_creatures.size()) + " creature, " + t.steps(); },
     "0 creature, +1 step"},
    {"Object", 'V',
     [](MapEditTaps& t) {
         // The object is chosen through the tool's own bars, in two clicks: first the tileset,
         // then a batch of it.
         const c_MapToolObjects& tool = *t.editor->m_objectsTool;
         t.clickWidget(tool.m_tilesetBar->m_icons.front());
         // The batch bar comes up after the tileset click and needs its fade-in before it takes a
         // click.
         t.steps(MapEditTest::kFadeIn);
         t.clickWidget(tool.m_batchBars.at("rocks")->m_icons.front());
     },
     [](MapEditTaps& t) { t.aimAt(t.site()); }, kHostKeyLmb,
     [](MapEditTaps& t) { return std::to_string(t.model().m_tiles.size()) + " object, " + t.steps(); },
     "1 object, +1 step"},
    {"ObjectRemoved", 'V',
     [](MapEditTaps& t) {
         // The object is built before it joins the model, as the editor's objects have sprites and
         // a group. The test body then records the room with it as a step, so its removal is a
         // step of its own.
         Ref<c_RoomTile> tile = c_RoomTile::m_Create("rocks", "stone", t.site());
         tile->p_BuildTile(t.editor->m_dish.get());
         t.model().m_tiles.push_back(tile);
     },
     [](MapEditTaps& t) { t.aimAt(t.site()); }, kHostKeyRmb,
     [](MapEditTaps& t) { return std::to_string(t.model().m_tiles.size()) + " object, " + t.steps(); },
     "0 object, +1 step"},
    // Sized while held: a click that does not move leaves the narrowest.
    {"CurrentPoint", 'F', nullptr, [](MapEditTaps& t) { t.aimAt(c_Vector2(700, 500)); }, kHostKeyLmb,
     [](MapEditTaps& t) {
         // Tells a gesture that made no current as text, since reading the first current of an
         // empty list would be undefined.
         if (t.model().m_currents.empty()) return std::string("no current, ") + t.steps();
         // The width is cut to a whole number for the text, so 1.9 would still read as 1.
         const auto& points = t.model().m_currents[0]->m_points;
         return std::to_string(points.size()) + " point " + std::to_string(int(points.front()->m_width)) + " wide, " +
                t.steps();
     },
     "1 point 1 wide, +1 step"},
    {"CurrentPointRemoved", 'F',
     [](MapEditTaps& t) {
         // Two points are needed so that the current is still there to be counted after one is
         // removed. They lie 200 apart and the pointer aims at the second, which leaves the first
         // out of its way.
         Ref<c_RoomWaterCurrent> current = c_RoomWaterCurrent::m_Create();
         current->p_AddPoint(c_Vector2(500, 500))->m_width = 24;
         current->p_AddPoint(c_Vector2(700, 500))->m_width = 24;
         t.model().m_currents.push_back(current);
     },
     [](MapEditTaps& t) { t.aimAt(c_Vector2(700, 500)); }, kHostKeyRmb,
     [](MapEditTaps& t) { return std::to_string(t.model().m_currents[0]->m_points.size()) + " point left"; },
     "1 point left"},
    {"Stamp", 0, nullptr, [](MapEditTaps& t) { t.aimAtWidget(t.editor->m_stampsTool->m_stampList->m_entries.at(0)); },
     kHostKeyLmb,
     [](MapEditTaps& t) {
         // With no stamp ticked the text starts with "none", so the first entry is read only when
         // there is one.
         return (t.model().m_stamps.empty() ? std::string("none") : t.model().m_stamps.front()) + ", " + t.steps();
     },
     "marka, +1 step"},
    {"FileColumnClosedByAClickElsewhere", 'E',
     [](MapEditTaps& t) {
         // The column is opened by an ordinary click and given its fade-in, so the gesture under
         // test is the one that closes it. The outcome looks only at the column, not at what the
         // tile tool beneath may do with the same click.
         t.clickWidget(t.icon(c_MapEditWindow::m_ICON_HAMBURGER));
         t.steps(MapEditTest::kFadeIn);
     },
     [](MapEditTaps& t) { t.aimAt(t.site()); }, kHostKeyLmb,
     [](MapEditTaps& t) { return std::string(t.editor->m_hamburgerBar->m_selected ? "open" : "closed"); }, "closed"},
};

TEST_P(MapEditTaps, ActAsASlowerClickDoes) {
    const MapTapCase& c = std::get<0>(GetParam());
    const Gesture gesture = std::get<1>(GetParam());
    open();
    // The stamps have no key in this table, so a key of 0 opens them by their icon instead.
    if (c.toolKey) {
        chooseTool(c.toolKey);
    } else {
        clickWidget(icon(c_MapEditWindow::m_ICON_STAMPS));
    }
    // The chosen tool's widgets fade in, and cases that click or aim at them need them fully
    // there.
    steps(kFadeIn);
    if (c.prepare) {
        c.prepare(*this);
        // The preparing functions change the model directly, which the undo history does not see.
        // Recording the room here makes the prepared state the current step, so that the gesture's
        // step holds the gesture's change alone.
        editor->m_undo->p_AddStep(c_RoomGeneratorJson::m_ToArray(*editor->m_roomModel), false);
        step();
    }
    c.aim(*this);
    // Taken after aim, because the clicks and steps before this point may have added to the
    // history.
    stepsBefore_ = editor->m_undo->p_Count();
    pointsBefore_ = model().m_points.size();
    // The gesture decides when updates run between press and release. For a tap both come before a
    // single update, so code that only looks at whether the button is down now would miss it.
    vt_test::Perform(
        gesture, [&] { down(c.button); }, [&] { up(c.button); }, [&] { step(); });
    // Two more updates give work put off until after the release time to finish, and would also
    // show an edit that wrongly happens a second time.
    steps(2);
    EXPECT_EQ(c.outcome(*this), c.expected);
}

// Pairs each place with each gesture, so a new row in the table is tested with all of them, and
// the test's name tells both.
INSTANTIATE_TEST_SUITE_P(Places, MapEditTaps,
                         testing::Combine(testing::ValuesIn(kMapTapCases), testing::ValuesIn(vt_test::kGestures)),
                         vt_test::PlaceAndGestureName<MapTapCase>);

}  // namespace
