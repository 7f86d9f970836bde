// The loose ends, ganglia, stimulate, select, move, modify and delete tools,
// the tool tabs and the palette's visibility on the fixture brain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguishape.h"
#include "gui/zelguitooltip.h"
#include "neuro/options.h"
#include "scene2d/drawlayer.h"
#include "shell/globals.h"
#include "tests/editors/brain_editor_fixture.h"

namespace {

using vt_test::BrainEditorTest;
using vt_test::LogCapture;

// ---------------------------------------------------------------- loose ends

using LooseEnds = BrainEditorTest;

// c_Brain::m_new() gives a brain with a single ganglion, so no other ganglion can offer a loose
// end. The menu still gets one row: a placeholder with a null entry in m_rowEnds, a disabled
// button and the text m_NONE_ROW.
TEST_F(LooseEnds, ABrainOfOneGanglionHasNothingToPull) {
    Ref<c_Brain> single = c_Brain::m_new();
    editor_->m_ownBrain = single;
    c_BrainToolLooseEnds& tool = *editor_->m_looseEndsTool;
    tool.p_RecalculateLooseEndMenu();
    ASSERT_EQ(tool.m_rows.size(), 1u);
    EXPECT_EQ(tool.m_rowEnds.front().lock(), nullptr);
    EXPECT_FALSE(tool.m_rows.front()->m_button->m_enabled);
    EXPECT_EQ(tool.m_rows.front()->m_label->m_text, c_BrainToolLooseEnds::m_NONE_ROW);
}

// A loose end is meant to be pulled from one ganglion into another. With g0_ shown, the row of
// end_ is usable. Once its own ganglion g1_ is shown the row stays in the list but is disabled,
// and the menu is recalculated so that the row is judged against the new current ganglion.
TEST_F(LooseEnds, RowsOfTheCurrentGanglionAreGreyedAndTheMenuStaysBelow62) {
    c_BrainToolLooseEnds& tool = *editor_->m_looseEndsTool;
    tool.p_RecalculateLooseEndMenu();
    ASSERT_EQ(tool.m_rowEnds.size(), 1u);
    EXPECT_EQ(tool.m_rowEnds.front().lock(), end_);
    EXPECT_TRUE(tool.m_rows.front()->m_button->m_enabled);
    brain_->p_SetCurrentGanglion(g1_);
    tool.p_RecalculateLooseEndMenu();
    EXPECT_FALSE(tool.m_rows.front()->m_button->m_enabled);
    // The expected x leaves the menu's width and a further 20 to the left of 600. The y comes out
    // as m_MENU_TOP, because a menu placed at a height of 20 would reach above that limit.
    tool.p_PlaceMenu(600, 20);
    EXPECT_EQ(tool.m_menu->m_position->p_y(), c_BrainToolLooseEnds::m_MENU_TOP);
    EXPECT_EQ(tool.m_menu->m_position->p_x(), 600 - tool.m_menu->m_size->p_x() - 20);
}

// The new piece lies on slot 2 of g0_ while its parent end_ belongs to another ganglion, so the
// parent link crosses ganglia. It takes its name from the loose end but its graphic from c_, the
// soma the axon starts from.
TEST_F(LooseEnds, APulledLooseEndGrowsOnTheSlotAsOneUndoStep) {
    c_BrainToolLooseEnds& tool = *editor_->m_looseEndsTool;
    Ref<c_Biobit> grown = tool.p_PullLooseEnd(end_.get(), 2);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->m_tile, g0_->m_cornerSlots[2]);
    EXPECT_EQ(grown->p_GetParent(), end_.get());
    EXPECT_EQ(grown->m_name, end_->m_name);
    EXPECT_EQ(grown->m_graphic, c_->m_graphic);
    EXPECT_TRUE(editor_->m_changed);
}

// The jump follows the loose end back to its soma: the view changes to g1_ and c_ is selected, not
// end_ itself. The tooltip is filled through a static method, so this half needs neither a hover
// nor a drawn slot.
TEST_F(LooseEnds, AnOccupiedSlotJumpsToItsSomaAndItsTooltipEndsWithTheClearing) {
    c_BrainToolLooseEnds& tool = *editor_->m_looseEndsTool;
    tool.p_JumpToSource(end_.get());
    EXPECT_EQ(brain_->m_currentGanglion, g1_);
    ASSERT_EQ(editor_->m_selectedBits.size(), 1u);
    EXPECT_EQ(editor_->m_selectedBits.front(), c_);
    auto tip = c_ZelGuiTooltip::m_new(nullptr, 240, nullptr);
    c_BrainToolLooseEnds::p_FillSlotTooltip(tip, end_.get());
    EXPECT_EQ(tip->p_GetTitleString(), c_BrainToolLooseEnds::p_SlotTitle(end_.get()));
    EXPECT_EQ(tip->p_GetFinalLabel()->m_text, "Right-click: Clear");
}

// The brain editor as the player uses it: presses and releases through the
// editor's own update, where the view and its widgets were last drawn.
class BrainEditorByHand : public BrainEditorTest {
protected:
    // The tests aim the pointer at positions read from the widgets and the layer. Those must have
    // settled before the first one is read, or a press would land beside its target.
    void SetUp() override {
        BrainEditorTest::SetUp();
        // The view grows to its full size first.
        for (int i = 0; i < 80; ++i) frame();
    }
    // One round as the game runs it. The draw comes after the update, so that the next update
    // tests the pointer against the places this one produced.
    void frame() {
        Update([&] { editor_->p_Update2(canvas_); });
        editor_->p_Draw5(canvas_);
    }
    // The tile's position is turned into pixels on the brain layer, and then into screen
    // coordinates through that layer as it was last drawn. The frame at the end lets the editor
    // register the hover before a test presses a button.
    void pointAtTile(const Ref<c_HexTile>& tile) {
        Ref<c_DrawLayer> layer = canvas_->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER);
        Ref<c_Vector2> at = canvas_->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*tile->m_position), layer);
        MoveMouse(at->p_x(), at->p_y());
        frame();
    }
    // A press and a release, each in its own update; whether the editor
    // raised its change mark in either.
    bool click(int32_t button = 0) {
        Mouse(button, true);
        frame();
        // The mark is read before the release gets its own update, because that update may set it
        // anew and an edit made by the press would then go unnoticed.
        bool changed = editor_->m_changed;
        Mouse(button, false);
        frame();
        return changed || editor_->m_changed;
    }
};

// The loose-ends menu, opened, used and closed by presses.
class LooseEndsByHand : public BrainEditorByHand {
protected:
    c_BrainToolLooseEnds& tool() { return *editor_->m_looseEndsTool; }
    // A slot button is hit at its own m_position. The rows below need p_GetDrawPos plus half their
    // size instead. The final frame makes the hover known before a press.
    void pointAtSlot(int32_t corner) {
        const c_ZelGuiShape& slot = *tool().m_slotButtons[corner];
        MoveMouse(slot.m_position->p_x(), slot.m_position->p_y());
        frame();
    }
    // The menu must be open and drawn, and the row must exist, since the index is not checked.
    // Pointing at a usable row has a side effect: the view switches to the ganglion of that row's
    // loose end.
    void pointAtRow(size_t row) {
        c_ZelGuiShape& r = *tool().m_rows[row];
        Ref<c_Vector2> at = r.p_GetDrawPos();
        MoveMouse(at->p_x() + r.m_size->p_x() / 2, at->p_y() + r.m_size->p_y() / 2);
        frame();
    }
    // A press and its release delivered before one update (a touchpad tap,
    // a slow frame), then a few quiet updates.
    void tap(int32_t button = 0) {
        // Both events arrive before an update runs, so the editor never sees the button held down
        // and has to act on the press as an event. The quiet frames afterwards show that the
        // result lasts, for instance that a menu just opened does not close again.
        Mouse(button, true);
        Mouse(button, false);
        for (int i = 0; i < 3; ++i) frame();
    }
};

// The whole path by hand: pressing slot 3 opens the menu without counting as an edit, pointing at
// row 0 borrows the view of g1_, and pressing it grows the piece on slot 3 of g0_, where the menu
// was opened. Closing resets m_selectedCorner to -1, which stands for no slot.
TEST_F(LooseEndsByHand, AClickOnAnEmptySlotOpensTheMenuWhichStaysAndARowPullsTheLooseEndIn) {
    constexpr int32_t kCorner = 3;
    pointAtSlot(kCorner);
    EXPECT_FALSE(click());
    ASSERT_TRUE(tool().m_menu->m_shown);
    EXPECT_EQ(tool().m_selectedCorner, kCorner);
    // The press that opened the menu was made on the slot, which is outside the menu. These frames
    // show that it is not taken afterwards for an outside press that closes it.
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_TRUE(tool().m_menu->m_shown) << "the menu stays open";
    ASSERT_EQ(tool().m_rowEnds.size(), 1u);
    ASSERT_EQ(tool().m_rowEnds.front().lock(), end_);
    pointAtRow(0);
    EXPECT_TRUE(click()) << "the pulled loose end is one undo step";
    EXPECT_FALSE(tool().m_menu->m_shown);
    EXPECT_EQ(tool().m_selectedCorner, -1);
    EXPECT_EQ(brain_->m_currentGanglion, g0_) << "the view comes back from the row's ganglion";
    const Ref<c_HexTile>& slot = g0_->m_cornerSlots[kCorner];
    ASSERT_EQ(slot->m_biobits.size(), 1u);
    EXPECT_EQ(slot->m_biobits.front()->p_GetParent(), end_.get());
}

// An undo rebuilds the creature with a new brain: the open menu, whose rows
// are the old brain's loose ends, closes and offers nothing of it.
// The pointer on a slot that holds a loose end shows what a click and a
// right-click do there, and the right-click clears it as the tooltip says.
TEST_F(LooseEndsByHand, AnOccupiedSlotsTooltipOffersTheJumpAndTheClearingARightClickDoes) {
    // end_ stands on the first corner slot of g1_, so that ganglion has to be the one shown for
    // slot 0 to be occupied.
    brain_->p_SetCurrentGanglion(g1_);
    frame();
    pointAtSlot(0);
    frame();
    const c_ZelGuiTooltip& tip = *tool().m_slotTooltips[0];
    ASSERT_TRUE(tip.m_shown);
    std::vector<std::string> lines;
    // An entry of m_info for which p_GetLabel gives no label is skipped, so just the text lines
    // are compared, in their order from top to bottom.
    for (size_t i = 0; i < tip.m_info.size(); ++i)
        if (Ref<c_ZelGuiLabel> label = tip.p_GetLabel(static_cast<int32_t>(i))) lines.push_back(label->m_text);
    const std::vector<std::string> expected = {c_BrainToolLooseEnds::p_SlotTitle(end_.get()), "Click: Jump to source",
                                               "Right-click: Clear"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(tip.m_size->p_x(), 240);
    // Button 1 is the right button. The fixture's own reference keeps end_ readable after the
    // clearing, which is why m_dead can still be asked for.
    click(1);
    EXPECT_TRUE(end_->m_dead) << "the right-click cleared the loose end";
}

// The brain is swapped directly, as an undo would do. The test still holds end_, so the row's weak
// reference would lock successfully: the menu has to close because the brain is a different one,
// not because its rows have expired.
TEST_F(LooseEndsByHand, AMenuWhoseBrainWasReplacedCloses) {
    pointAtSlot(2);
    click();
    ASSERT_TRUE(tool().m_menu->m_shown);
    editor_->m_ownBrain = c_Brain::m_new();
    frame();
    EXPECT_FALSE(tool().m_menu->m_shown);
    EXPECT_EQ(tool().m_selectedCorner, -1);
    EXPECT_TRUE(tool().m_rowEnds.empty());
}

// Taps act as slower clicks do: one on an empty slot opens the menu and it
// stays; one on a row pulls the loose end in; one outside closes the menu.
TEST_F(LooseEndsByHand, TapsOpenTheMenuPullARowInAndCloseIt) {
    constexpr int32_t kCorner = 3;
    pointAtSlot(kCorner);
    tap();
    ASSERT_TRUE(tool().m_menu->m_shown) << "a tap on the slot opens the menu and leaves it open";
    EXPECT_EQ(tool().m_selectedCorner, kCorner);
    // The row taken is the one for end_, the sole loose end here, so the piece that appears on
    // slot 3 must have end_ as its parent.
    pointAtRow(0);
    tap();
    EXPECT_FALSE(tool().m_menu->m_shown);
    const Ref<c_HexTile>& slot = g0_->m_cornerSlots[kCorner];
    ASSERT_EQ(slot->m_biobits.size(), 1u) << "a tap on the row pulls its loose end in";
    EXPECT_EQ(slot->m_biobits.front()->p_GetParent(), end_.get());

    pointAtSlot(1);
    tap();
    ASSERT_TRUE(tool().m_menu->m_shown);
    // A point near the lower left corner of the canvas, away from the menu. The tap there uses the
    // right button, and slot 1 must still be empty afterwards, so closing the menu pulls nothing
    // in.
    MoveMouse(40, canvas_->m_size->p_y() - 40);
    frame();
    tap(1);
    EXPECT_FALSE(tool().m_menu->m_shown) << "a tap outside closes it";
    EXPECT_TRUE(g0_->m_cornerSlots[1]->m_biobits.empty());
}

// A loose end that dies while the menu is open (live, its part decomposed)
// is freed once the brain lets it go: its row goes first, and nothing reads
// it again (the sanitizer build sees any read of it).
TEST_F(LooseEndsByHand, ALooseEndThatDiesWithTheMenuOpenLeavesNoRow) {
    pointAtSlot(2);
    click();
    ASSERT_TRUE(tool().m_menu->m_shown);
    // The reference that lock() returns ends with this statement, so the check does not keep the
    // loose end alive for the steps that follow.
    ASSERT_EQ(tool().m_rowEnds.front().lock(), end_);
    // Only its address is kept: a weak reference would keep its memory.
    const c_Biobit* gone = end_.get();
    // Killing marks the piece as dead, and dropping end_ gives up the test's own reference.
    // Without the second step the memory would stay valid and a stale read by the menu could not
    // show up.
    end_->p_Kill();
    end_.reset();
    // The brain's upkeep drops dead pieces a round after they die.
    brain_->p_Update7(false);
    brain_->p_Update7(false);
    for (int i = 0; i < 3; ++i) frame();
    // The address in gone is compared and never followed, since the piece it pointed to may
    // already be freed.
    EXPECT_TRUE(std::none_of(brain_->m_biobits.begin(), brain_->m_biobits.end(), [&](const Ref<c_Biobit>& b) {
        return b.get() == gone;
    })) << "the brain let the dead loose end go";
    ASSERT_TRUE(tool().m_menu->m_shown) << "the menu stays, listing what is left";
    // end_ was the one loose end on offer, so the rebuilt list falls back to the placeholder row.
    // Pressing that row must grow nothing on slot 2.
    ASSERT_EQ(tool().m_rows.size(), 1u);
    EXPECT_EQ(tool().m_rows.front()->m_label->m_text, c_BrainToolLooseEnds::m_NONE_ROW);
    pointAtRow(0);
    click();
    EXPECT_TRUE(g0_->m_cornerSlots[2]->m_biobits.empty());
}

// A second loose end of its own ganglion: soma D's axon on the third
// ganglion's first corner slot, laid out as C's is on the second.
class LooseEndsOfTwoGanglia : public LooseEndsByHand {
protected:
    // The axon is built outward from the soma, one piece at a time, because each piece needs its
    // parent: soma at (0, 5), piece at (0, 6), then corner slot 0. Making g0_ current again
    // ensures that both loose ends belong to other ganglia and that the menu opens from the first
    // one.
    void SetUp() override {
        LooseEndsByHand::SetUp();
        g2_ = brain_->p_AddNewGanglion();
        d_ = Soma(g2_, 0, 5);
        d1_ = Grow(vt_test::kAxonScript, d_, Tile(g2_, 0, 6));
        end2_ = Grow(vt_test::kAxonScript, d1_, g2_->m_cornerSlots[0]);
        brain_->p_SetCurrentGanglion(g0_);
        frame();
    }
    // The menu opened on an empty slot of the first ganglion, a row for
    // each loose end.
    void openMenu() {
        pointAtSlot(2);
        click();
        ASSERT_TRUE(tool().m_menu->m_shown);
        // The tests address rows by index, so the order matters: row 0 is the loose end of g1_ and
        // row 1 that of g2_.
        ASSERT_EQ(tool().m_rowEnds.size(), 2u);
        ASSERT_EQ(tool().m_rowEnds[0].lock(), end_);
        ASSERT_EQ(tool().m_rowEnds[1].lock(), end2_);
    }
    Ref<c_Ganglion> g2_;
    // These are owning references. A test that wants end2_ gone from memory has to reset it as
    // well as kill it.
    Ref<c_Biobit> d_, d1_, end2_;
};

// Hovering rows only borrows the view: after one row, then another of a
// third ganglion, leaving the menu shows the ganglion the player was on,
// not the first row's.
TEST_F(LooseEndsOfTwoGanglia, LeavingTheRowsGivesBackTheGanglionThePlayerWasOn) {
    // The view goes from g0_ to g1_, then to g2_, and back to g0_. The tool therefore has to
    // remember the ganglion shown before the first hover. Taking the current one again at the
    // second row would bring back g1_.
    openMenu();
    pointAtRow(0);
    ASSERT_TRUE(brain_->m_currentGanglion == g1_);
    pointAtRow(1);
    ASSERT_TRUE(brain_->m_currentGanglion == g2_);
    MoveMouse(40, canvas_->m_size->p_y() - 40);
    frame();
    EXPECT_TRUE(brain_->m_currentGanglion == g0_) << "the view stays on a ganglion the player never chose";
}

// A loose end that dies with the menu open loses its row, also when it is
// gone from memory before the menu looks again, and its row is never taken
// for the empty one: the other loose end's row stays, alone, and still
// pulls its loose end in.
TEST_F(LooseEndsOfTwoGanglia, ALooseEndThatDiesLeavesTheOtherRowAndNoEmptyOne) {
    openMenu();
    // A weak reference is enough here, because the test asks whether the object is gone, not
    // whether its memory has been returned.
    const WeakRef<c_Biobit> dead = end2_;
    end2_->p_Kill();
    // m_traces holds a reference to the piece as well, so its entry must go before the piece can
    // be freed. It is erased while end2_ is still set, since end2_ is the key to look it up by.
    editor_->m_traces.erase(end2_);
    end2_.reset();
    brain_->p_Update7(false);
    brain_->p_Update7(false);
    ASSERT_TRUE(dead.expired()) << "nothing but the menu's row names the dead loose end";
    // The first look the menu takes after the piece has vanished. Its weak reference now locks to
    // null, the same answer a placeholder row gives, so the tool cannot tell the two apart by that
    // alone.
    for (int i = 0; i < 3; ++i) frame();
    ASSERT_TRUE(tool().m_menu->m_shown);
    // The row of end_ is left alone at index 0, with its own label and an enabled button, so the
    // press further down still pulls from end_ into slot 2.
    ASSERT_EQ(tool().m_rows.size(), 1u);
    ASSERT_EQ(tool().m_rowEnds.front().lock(), end_);
    EXPECT_NE(tool().m_rows.front()->m_label->m_text, c_BrainToolLooseEnds::m_NONE_ROW);
    EXPECT_TRUE(tool().m_rows.front()->m_button->m_enabled);
    pointAtRow(0);
    click();
    ASSERT_EQ(g0_->m_cornerSlots[2]->m_biobits.size(), 1u);
    EXPECT_EQ(g0_->m_cornerSlots[2]->m_biobits.front()->p_GetParent(), end_.get());
}

// One press made while the menu is open on slot 1. staysOpen sets the expected visibility and also
// the expected m_selectedCorner: 1 while the menu stays, -1 once it has closed.
struct MenuPressCase {
    const char* name;
    int32_t button;
    bool onMenu;  // on the menu's title, not on a row
    bool staysOpen;
};
// GoogleTest finds this overload through the parameter's namespace and prints the case's name in
// its messages instead of the raw bytes of the struct.
void PrintTo(const MenuPressCase& c, std::ostream* os) { *os << c.name; }

class LooseEndsMenuPress : public LooseEndsByHand, public testing::WithParamInterface<MenuPressCase> {};

TEST_P(LooseEndsMenuPress, APressOutsideTheMenuClosesItAndNothingGrows) {
    const MenuPressCase& c = GetParam();
    pointAtSlot(1);
    click();
    ASSERT_TRUE(tool().m_menu->m_shown);
    c_ZelGuiMenubar& menu = *tool().m_menu;
    Ref<c_Vector2> at = menu.p_GetDrawPos();
    // Ten pixels below the menu's top edge and halfway across is the title, above the rows. The
    // press is thus inside the menu without choosing anything.
    if (c.onMenu) MoveMouse(at->p_x() + menu.m_size->p_x() / 2, at->p_y() + 10);
    else MoveMouse(40, canvas_->m_size->p_y() - 40);
    frame();
    EXPECT_FALSE(click(c.button));
    EXPECT_EQ(tool().m_menu->m_shown, c.staysOpen);
    EXPECT_EQ(tool().m_selectedCorner, c.staysOpen ? 1 : -1);
    EXPECT_TRUE(g0_->m_cornerSlots[1]->m_biobits.empty());
}

INSTANTIATE_TEST_SUITE_P(Presses, LooseEndsMenuPress,
                         testing::Values(MenuPressCase{"LeftOutside", 0, false, false},
                                         MenuPressCase{"RightOutside", 1, false, false},
                                         MenuPressCase{"LeftOnTheMenu", 0, true, true}),
                         [](const testing::TestParamInfo<MenuPressCase>& info) {
                             // The name becomes the last part of the test's full name, so it has
                             // to be unique within the suite and made of letters, digits or
                             // underscores.
                             return std::string(info.param.name);
                         });

using ToolTabs = BrainEditorTest;

// The same tab is updated twice, first disabled and then enabled and selected. The background
// image, the button and the icon's colour are worked out by the update, so changing the flags
// alone would show nothing.
TEST_F(ToolTabs, ATabShowsItsStateAndItsTooltipsExtraLineIsLightGrey) {
    c_BrainTab& tab = *editor_->m_stimulateTool->m_tab;
    tab.m_enabled = false;
    Update([&] { tab.p_Update2(canvas_, true); });
    EXPECT_EQ(tab.m_baseImage, c_BrainTab::m_DISABLED_IMAGE);
    EXPECT_FALSE(tab.m_base->m_button->m_enabled);
    EXPECT_FLOAT_EQ(tab.m_icon->m_color->p_r(), 0.5f);
    EXPECT_EQ(tab.m_base->m_position->p_x(), c_BrainTab::m_X);
    tab.m_enabled = true;
    tab.m_selected = true;
    Update([&] { tab.p_Update2(canvas_, true); });
    EXPECT_EQ(tab.m_baseImage, c_BrainTab::m_SELECTED_IMAGE);
    EXPECT_TRUE(tab.m_base->m_button->m_enabled);
    // The last label of the tooltip names the tool's shortcut, the Z key that the stimulate tests
    // press. Its colour is compared with the shared light grey, by the red component.
    Ref<c_ZelGuiLabel> extra = tab.m_tooltip->p_GetFinalLabel();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->m_text, "[ Z ]");
    EXPECT_FLOAT_EQ(extra->m_color->p_r(), bb_globals_GUI_GREY_LIGHT->m_v[0]);
}

using Palette = BrainEditorTest;

// The first update shows the palette. Selecting a piece opens its detail panel, and the very next
// update must hide the palette with m_fade already at 0, so it does not linger while fading out.
TEST_F(Palette, AnOpenDetailPanelHidesThePaletteAtOnce) {
    c_BrainToolPaint& paint = *editor_->m_paintTool;
    paint.m_paletteOpen = true;
    UpdateTool(paint, nullptr);
    EXPECT_TRUE(editor_->m_cellMenu->m_shown);
    editor_->p_SelectBit(a_.get());
    UpdateTool(paint, nullptr);
    EXPECT_FALSE(editor_->m_cellMenu->m_shown);
    EXPECT_EQ(editor_->m_cellMenu->m_fade, 0.0f);
}

// ---------------------------------------------------------------- ganglia

using GangliaMenu = BrainEditorTest;

// The positions are cube coordinates that add up to 0, on a ring 8 tiles from the centre. The
// icons go in steps of 2: (6, 2, -8), (4, 4, -8), (2, 6, -8). The next step would be the corner
// (0, 8, -8), which is left out, so the fourth icon stands at (-2, 8, -6).
TEST_F(GangliaMenu, IconsRingTheGanglionFromTheUpperRight) {
    const std::vector<Ref<c_Vector3>> ring = c_BrainGangliaMenu::m_RingPositions(4);
    const float expected[4][3] = {{6, 2, -8}, {4, 4, -8}, {2, 6, -8}, {-2, 8, -6}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(ring[i]->m_v[k], expected[i][k]) << i << "," << k;
}

TEST_F(GangliaMenu, FifteenGangliaOfferNoAddIconNorDoesALevelWithoutBrainEditing) {
    c_BrainGangliaMenu& menu = *editor_->m_gangliaMenu;
    // Builds the icons afresh and counts those without a ganglion, which is how an add icon is
    // told from the others. The comparison counts as 1 or 0.
    auto adds = [&] {
        menu.p_MakeIcons();
        int n = 0;
        for (const Ref<c_GanglionIcon>& icon : menu.m_icons) n += icon->m_ganglion == nullptr;
        return n;
    };
    while (brain_->m_ganglia.size() < 14) brain_->p_AddNewGanglion();
    EXPECT_EQ(adds(), 1);
    brain_->p_AddNewGanglion();
    EXPECT_EQ(adds(), 0);
    EXPECT_EQ(menu.m_icons.size(), 15u);
    // Going back to 14 ganglia makes room for an add icon again, so that the cleared m_EDIT_BRAIN
    // flag is the one reason left for its absence.
    brain_->p_DestroyGanglion(brain_->m_ganglia.back(), false);
    flags_->m_flags[c_LevelFlag::m_EDIT_BRAIN] = false;
    EXPECT_EQ(adds(), 0);
}

TEST_F(GangliaMenu, TheAddIconAddsAndShowsAGanglionAndTheLastOneIsRefused) {
    c_BrainGangliaMenu& menu = *editor_->m_gangliaMenu;
    menu.p_MakeIcons();
    // The add icon comes last, after the icons of the existing ganglia. The second argument is
    // false for a left click. The right click further down passes true and asks for the ganglion's
    // removal.
    menu.p_PressIcon(menu.m_icons.back(), false);
    ASSERT_EQ(brain_->m_ganglia.size(), 3u);
    EXPECT_EQ(brain_->m_currentGanglion, brain_->m_ganglia.back());
    EXPECT_TRUE(editor_->m_changed);
    // A brain with one ganglion must refuse to lose it. m_changed is cleared first because adding
    // a ganglion above has set it, and a refused removal may not mark an edit.
    Ref<c_Brain> single = c_Brain::m_new();
    editor_->m_ownBrain = single;
    editor_->m_changed = false;
    menu.p_MakeIcons();
    menu.p_PressIcon(menu.m_icons.front(), true);
    EXPECT_EQ(single->m_ganglia.size(), 1u);
    EXPECT_FALSE(editor_->m_changed);
}

// The icons follow the order of the brain's ganglia, so index 1 is g1_ and index 0 is g0_. The
// check on c_ covers the way back: leaving g1_ must not harm the soma that lives there.
TEST_F(GangliaMenu, ALeftClickOnAGanglionIconShowsThatGanglionAndChangesNothing) {
    c_BrainGangliaMenu& menu = *editor_->m_gangliaMenu;
    menu.p_MakeIcons();
    ASSERT_EQ(menu.m_icons[1]->m_ganglion, g1_);
    editor_->p_SelectBit(a_.get());
    menu.p_PressIcon(menu.m_icons[1], false);
    EXPECT_EQ(brain_->m_currentGanglion, g1_);
    EXPECT_EQ(brain_->m_ganglia.size(), 2u);
    EXPECT_FALSE(editor_->m_changed);
    menu.p_PressIcon(menu.m_icons[0], false);
    EXPECT_EQ(brain_->m_currentGanglion, g0_);
    EXPECT_FALSE(c_->m_dead) << "showing another ganglion destroys nothing";
}

TEST_F(GangliaMenu, TheIconsAndTabsStandInTheBrainView) {
    c_BrainGangliaMenu& menu = *editor_->m_gangliaMenu;
    menu.p_MakeIcons();
    Update([&] { c_ZelGui::m_UpdateGuiList(canvas_, menu.m_widgets); });
    Ref<c_DrawLayer> view = canvas_->p_GetLayer("brainhud"), hud = canvas_->p_GetLayer("hud");
    // Both layers are emptied first, so the vertex counts come from this one draw: something must
    // land in the brain view's layer and nothing in the other.
    view->p_Reset();
    hud->p_Reset();
    c_ZelGui::m_DrawGuiList(canvas_, menu.m_widgets, "brainhud");
    EXPECT_GT(view->p_VertexCount(), 0);
    EXPECT_EQ(hud->p_VertexCount(), 0);
    EXPECT_EQ(editor_->m_connectTool->m_tab->m_base->m_layerName, "brainhud");
}

// ---------------------------------------------------------------- stimulate

class Stimulate : public BrainEditorTest {
protected:
    void SetUp() override {
        BrainEditorTest::SetUp();
        // The tool acts while it is the active one, so the tests start with it already switched on
        // instead of pressing its key.
        editor_->m_activeTool = editor_->m_stimulateTool.get();
    }
    // One game update: the tool, then the brain's frame upkeep.
    void frame(const Ref<c_HexTile>& over) {
        // The order matters: the tool writes the stimulation, then the upkeep counts it down by
        // one.
        UpdateTool(*editor_->m_stimulateTool, over);
        brain_->p_Update7();
    }
};

// While the button is held, the tool writes 2 and the upkeep leaves 1, so the value does not touch
// 0 between two updates. After the release the tool writes nothing and the next upkeep takes the 1
// down to 0.
TEST_F(Stimulate, HoldingKeepsTwoForASecondAndTwoFramesAfterReleaseItIsZero) {
    Mouse(0, true);
    for (int i = 0; i < 60; ++i) {
        UpdateTool(*editor_->m_stimulateTool, a_->m_tile);
        ASSERT_EQ(a_->m_stimulation, 2) << i;
        brain_->p_Update7();
        ASSERT_GT(a_->m_stimulation, 0) << i;
    }
    // Written as 2 by the last held update, counted down once by its frame.
    EXPECT_EQ(a_->m_stimulation, 1);
    Mouse(0, false);
    frame(a_->m_tile);
    EXPECT_EQ(a_->m_stimulation, 0);
    EXPECT_FALSE(editor_->m_stimulateTool->m_emitting);
}

// Inhibiting uses the same strength with the sign reversed: -2 where a plain press gives 2.
TEST_F(Stimulate, ShiftInhibits) {
    Key(c_CircuitWindow::m_KEY_SHIFT, true);
    Mouse(0, true);
    UpdateTool(*editor_->m_stimulateTool, b_->m_tile);
    EXPECT_EQ(b_->m_stimulation, -2);
}

TEST_F(Stimulate, AnEmptyTileTakesItsFirstOccupiedNeighbourAndALumpedPieceItsRepresentative) {
    Mouse(0, true);
    // This tile is empty but next to a_, which therefore takes the stimulation. The tile at (5,
    // -5) has no occupied neighbour either, so the tool stops emitting although the button is
    // still held.
    UpdateTool(*editor_->m_stimulateTool, Tile(g0_, -3, 0));
    EXPECT_EQ(a_->m_stimulation, 2);
    UpdateTool(*editor_->m_stimulateTool, Tile(g0_, 5, -5));
    EXPECT_FALSE(editor_->m_stimulateTool->m_emitting);
    Ref<c_Biobit> a2 = Grow(vt_test::kAxonScript, a1_, Tile(g0_, 0, 0));
    // Makes a2 part of the compartment that a1_ stands for. Stimulating a2's tile must then write
    // to a1_ and leave a2 at 0.
    a2->m_sharesCompartment = true;
    a2->m_compartmentBit = a1_.get();
    UpdateTool(*editor_->m_stimulateTool, a2->m_tile);
    EXPECT_EQ(a1_->m_stimulation, 2);
    EXPECT_EQ(a2->m_stimulation, 0);
}

// The key works on the press, so it is released before each new one. The tool goes on, then off,
// and the third press leaves it off because a text box holds the focus.
TEST_F(Stimulate, ZTogglesTheToolButNotWhileATextBoxTypes) {
    c_BrainToolStimulate& tool = *editor_->m_stimulateTool;
    editor_->m_activeTool = nullptr;
    Key(c_BrainToolStimulate::m_KEY_Z, true);
    UpdateTool(tool, nullptr);
    EXPECT_EQ(editor_->m_activeTool, &tool);
    Key(c_BrainToolStimulate::m_KEY_Z, false);
    Key(c_BrainToolStimulate::m_KEY_Z, true);
    UpdateTool(tool, nullptr);
    EXPECT_EQ(editor_->m_activeTool, nullptr);
    Key(c_BrainToolStimulate::m_KEY_Z, false);
    c_Key::m_FocusOn("textbox");
    Key(c_BrainToolStimulate::m_KEY_Z, true);
    UpdateTool(tool, nullptr);
    EXPECT_EQ(editor_->m_activeTool, nullptr);
    // The keyboard focus is kept by c_Key itself and not by the fixture's editor, so it is given
    // back before the test ends.
    c_Key::m_ClearFocus();
}

// ---------------------------------------------------------------- move

class MoveTool : public BrainEditorTest {
protected:
    void SetUp() override {
        BrainEditorTest::SetUp();
        move_ = editor_->m_moveTool.get();
        editor_->m_activeTool = move_;
    }
    // A's axon running on to a synapse onto B: a1 (-1, 0), a2 (0, 0), a3 (1, 0).
    void wireAToB() {
        // An unbranched chain in which each piece is the parent of the next, with the synapse on
        // the last one. The tests depend on that shape to tell which pieces serve b_ alone.
        a2_ = Grow(vt_test::kAxonScript, a1_, Tile(g0_, 0, 0));
        a3_ = Grow(vt_test::kAxonScript, a2_, Tile(g0_, 1, 0));
        a3_->p_SynapseWith(b_, "excite.mc");
    }
    // Leaves the button down, so a drop has to follow before the next grab.
    void grab(const Ref<c_Biobit>& soma) {
        Mouse(0, true);
        UpdateTool(*move_, soma->m_tile);
    }
    // The first update carries the soma to the tile with the button still held, the second sees
    // the release there. A null tile stands for a pointer off the brain.
    void dropOn(const Ref<c_HexTile>& tile) {
        UpdateTool(*move_, tile);
        Mouse(0, false);
        UpdateTool(*move_, tile);
    }
    // Whether a chain of pieces from the soma ends in a synapse onto the target.
    static bool reaches(c_Biobit* from, const c_Biobit* target, int depth = 0) {
        // Bounds the search at 40 links from the starting piece. A target further away would count
        // as not reached.
        if (depth > 40) return false;
        for (const Ref<c_Synapse>& s : from->m_synapses)
            if (s->m_postBiobit == target) return true;
        // m_connections also leads back to the parent. Following just the pieces with a greater
        // m_somaDistance keeps the walk going outward, so it cannot run in a circle.
        for (c_Biobit* c : from->m_connections)
            if (c->m_somaDistance > from->m_somaDistance && reaches(c, target, depth + 1)) return true;
        return false;
    }
    c_BrainToolMove* move_ = nullptr;
    Ref<c_Biobit> a2_, a3_;
};

// With Ctrl held, a press and release on a movable soma without moving the
// mouse is no edit: no change mark in either update, its inputs are not cut
// back, and the click selects it.
TEST_F(BrainEditorByHand, AMoveToolPressAndReleaseInPlaceIsNoEdit) {
    // The chain gives b_ an input, the thing a real move would cut back. That makes an unwanted
    // move visible even if b_ ended up on its old tile.
    Ref<c_Biobit> a2 = Grow(vt_test::kAxonScript, a1_, Tile(g0_, 0, 0));
    Ref<c_Biobit> a3 = Grow(vt_test::kAxonScript, a2, Tile(g0_, 1, 0));
    a3->p_SynapseWith(b_, "excite.mc");
    ASSERT_TRUE(c_BrainToolMove::m_IsBitMovable(b_.get()));
    // A copy of the reference, not an alias of b_->m_tile, so it still names the old tile if the
    // soma moves.
    const Ref<c_HexTile> home = b_->m_tile;
    pointAtTile(home);
    Key(c_CircuitWindow::m_KEY_CTRL, true);
    frame();
    ASSERT_EQ(editor_->m_activeTool, editor_->m_moveTool.get());
    Mouse(0, true);
    frame();
    ASSERT_EQ(editor_->m_moveTool->m_draggedBit, b_) << "the press took the soma";
    // The mark is gathered after each of the four updates from the press onward, since one raised
    // in an earlier update need not still be set at the end.
    bool changed = editor_->m_changed;
    frame();
    changed |= editor_->m_changed;
    Mouse(0, false);
    frame();
    changed |= editor_->m_changed;
    frame();
    changed |= editor_->m_changed;
    Key(c_CircuitWindow::m_KEY_CTRL, false);
    EXPECT_FALSE(changed);
    EXPECT_EQ(b_->m_tile, home);
    EXPECT_FALSE(a3->m_dead) << "its input is not cut back";
    EXPECT_EQ(a3->m_synapses.size(), 1u);
    ASSERT_EQ(editor_->m_selectedBits.size(), 1u) << "the click selects the soma";
    EXPECT_EQ(editor_->m_selectedBits.front(), b_);
}

// a1_ to a3_ feed nothing but b_, so they are removed and a fresh axon grows from a_ to the new
// tile. Its pieces are new objects, and the test therefore searches for the connection instead of
// naming them.
TEST_F(MoveTool, AnUnbranchedInputIsCutBackAndRegrownToTheNewTile) {
    wireAToB();
    grab(b_);
    dropOn(Tile(g0_, 2, -3));
    EXPECT_EQ(b_->m_tile, Tile(g0_, 2, -3));
    EXPECT_TRUE(a1_->m_dead);
    EXPECT_TRUE(a3_->m_dead);
    EXPECT_TRUE(reaches(a_.get(), b_.get()));
    EXPECT_TRUE(editor_->m_changed);
}

// a3_ now also feeds the soma at (1, 2), so cutting the axon back would take that soma's input
// away. The old pieces stay alive and the new stretch to b_ starts from a3_.
TEST_F(MoveTool, ABranchingInputRegrowsFromWhereItIs) {
    wireAToB();
    Ref<c_Biobit> d = Soma(g0_, 1, 2);
    a3_->p_SynapseWith(d, "excite.mc");  // two synapses downstream: left as it is
    grab(b_);
    dropOn(Tile(g0_, 2, -3));
    EXPECT_FALSE(a1_->m_dead);
    EXPECT_FALSE(a3_->m_dead);
    EXPECT_TRUE(reaches(a3_.get(), b_.get()));
}

TEST_F(MoveTool, OffTheBrainADeletableSomaIsDeletedAndAnotherReturns) {
    grab(b_);
    dropOn(nullptr);
    EXPECT_TRUE(b_->m_dead);
    EXPECT_EQ(clicks_, 1);
    // The second soma may not be deleted. It is carried from (3, -3) to (3, -1) and then off the
    // brain, and it ends up on (3, -1), the last tile it stood on, not the one it was grabbed
    // from.
    Ref<c_Biobit> keep = Soma(g0_, 3, -3);
    keep->m_canDelete = false;
    grab(keep);
    UpdateTool(*move_, Tile(g0_, 3, -1));
    dropOn(nullptr);
    EXPECT_FALSE(keep->m_dead);
    EXPECT_EQ(keep->m_tile, Tile(g0_, 3, -1));
}

// Letting go of Ctrl leaves no tool active. The connect tool that was on before is not brought
// back.
TEST_F(MoveTool, CtrlActivatesTheToolAndItsReleaseGivesItBack) {
    editor_->m_activeTool = editor_->m_connectTool.get();
    Key(c_CircuitWindow::m_KEY_CTRL, true);
    UpdateTool(*move_, Tile(g0_, 3, 3));
    EXPECT_EQ(editor_->m_activeTool, move_);
    EXPECT_TRUE(move_->m_ctrlMode);
    Key(c_CircuitWindow::m_KEY_CTRL, false);
    UpdateTool(*move_, Tile(g0_, 3, 3));
    EXPECT_EQ(editor_->m_activeTool, nullptr);
}

TEST_F(MoveTool, APressOnASomaThatCannotConnectIsTakenOverFromTheConnectToolAndGivenBack) {
    wireAToB();
    // The connect tool has no use for such a soma, so the move tool, updated while the connect
    // tool is active, may claim the press. After the drop, one more update leaves no tool active.
    b_->m_canConnect = false;
    editor_->m_activeTool = editor_->m_connectTool.get();
    grab(b_);
    EXPECT_EQ(editor_->m_activeTool, move_);
    EXPECT_EQ(move_->m_draggedBit, b_);
    dropOn(Tile(g0_, 2, -3));
    EXPECT_EQ(b_->m_tile, Tile(g0_, 2, -3));
    EXPECT_TRUE(reaches(a_.get(), b_.get()));
    UpdateTool(*move_, Tile(g0_, 3, 3));
    EXPECT_EQ(editor_->m_activeTool, nullptr);
    // A soma that can connect stays with the connect tool.
    editor_->m_activeTool = editor_->m_connectTool.get();
    UpdateTool(*move_, a_->m_tile);
    EXPECT_EQ(editor_->m_activeTool, editor_->m_connectTool.get());
}

TEST_F(MoveTool, ASomaCarriedOntoAGanglionIconLandsOnTheSideFacingIt) {
    c_BrainGangliaMenu& menu = *editor_->m_gangliaMenu;
    menu.p_MakeIcons();
    const Ref<c_GanglionIcon>& icon = menu.m_icons[1];
    ASSERT_EQ(icon->m_ganglion, g1_);
    grab(b_);
    // The hover is set by hand because the pointer is not placed on the icon. The null tile in the
    // next update fits a pointer that has left the brain's tiles.
    icon->m_button->m_button->m_hover = true;
    UpdateTool(*move_, nullptr);
    EXPECT_EQ(brain_->m_currentGanglion, g1_);
    ASSERT_NE(b_->m_tile, nullptr);
    EXPECT_EQ(b_->m_tile->p_ganglion(), g1_);
    Ref<c_Vector2> at = c_Ganglion::m_TilePixelPosition(*b_->m_tile->m_position);
    // The icon stands up and to the right: the soma lands on that side.
    EXPECT_GT(at->p_x() * icon->m_position->p_x() + at->p_y() * icon->m_position->p_y(), 0.0f);
    EXPECT_GT(at->p_x(), 0.0f);
    EXPECT_LT(at->p_y(), 0.0f);
}

// Two things follow from the cleared flag: with no tool active, a press makes the select tool
// active and picks the soma, and Ctrl does not hand control to the move tool, so the select tool
// stays on.
TEST_F(MoveTool, WithoutBrainEditingTheSelectToolPicksAndCtrlMovesNothing) {
    flags_->m_flags[c_LevelFlag::m_EDIT_BRAIN] = false;
    editor_->m_activeTool = nullptr;
    c_BrainToolSelect& select = *editor_->m_selectTool;
    Mouse(0, true);
    UpdateTool(select, b_->m_tile);
    EXPECT_EQ(editor_->m_activeTool, &select);
    ASSERT_EQ(editor_->m_selectedBits.size(), 1u);
    EXPECT_EQ(editor_->m_selectedBits.front(), b_);
    Mouse(0, false);
    Key(c_CircuitWindow::m_KEY_CTRL, true);
    UpdateTool(*move_, b_->m_tile);
    EXPECT_EQ(editor_->m_activeTool, &select);
}

// ---------------------------------------------------------------- modify

class ModifyTool : public BrainEditorTest {
protected:
    // Ctrl goes down before Tab so that the update sees both. Releasing Tab at the end makes the
    // next call count as a new press, which lets a test step twice in a row.
    void tab(c_Biobit* over, bool reverseKey) {
        if (reverseKey) Key(c_CircuitWindow::m_KEY_CTRL, true);
        Key(c_BrainToolModify::m_KEY_TAB, true);
        UpdateTool(*editor_->m_modifyTool, over->m_tile);
        Key(c_BrainToolModify::m_KEY_TAB, false);
        if (reverseKey) Key(c_CircuitWindow::m_KEY_CTRL, false);
    }
    void wheel(c_Biobit* over, float steps) {
        Wheel(steps);
        UpdateTool(*editor_->m_modifyTool, over->m_tile);
    }
};

// With three types the index goes 0 to 1 on Tab, then 1 to 0 and 0 to 2 on the two Ctrl+Tab
// presses, so both the forward step and the wrap at the lower end are covered.
TEST_F(ModifyTool, TabStepsTheSynapseTypeForwardWrappingAndCtrlTabBack) {
    a1_->p_SynapseWith(b_, c_SynapseType::m_GetByIndex(0)->m_scriptName);
    const int32_t count = c_SynapseType::m_Count();
    ASSERT_EQ(count, 3);
    tab(a1_.get(), false);
    EXPECT_EQ(a1_->m_synapses.front()->m_name, c_SynapseType::m_GetName(1));
    EXPECT_TRUE(editor_->m_changed);
    tab(a1_.get(), true);
    tab(a1_.get(), true);
    EXPECT_EQ(a1_->m_synapses.front()->m_name, c_SynapseType::m_GetName(count - 1));
}

TEST_F(ModifyTool, TabStepsASomasFirstOptionBackAndCtrlTabForward) {
    // Tab acts on the first option, so the choice is put in front of any others. The last argument
    // selects index 1, which is "B". Tab then goes to "A", and two steps with Ctrl go through "B"
    // to "C", the reverse of the direction used for synapses.
    b_->m_options.insert(b_->m_options.begin(), c_ChoiceVariant::m_new("kind", "A", "B", "C", "", 1));
    auto selected = [&] {
        // If the first option is not a choice, the cast gives null and the text "none" makes the
        // comparison fail with a readable message instead of a crash.
        auto* kind = dynamic_cast<c_ChoiceVariant*>(b_->m_options.front().get());
        return kind ? kind->p_GetSelectedName() : std::string("none");
    };
    tab(b_.get(), false);
    EXPECT_EQ(selected(), "A");
    EXPECT_TRUE(editor_->m_changed);
    tab(b_.get(), true);
    tab(b_.get(), true);
    EXPECT_EQ(selected(), "C");
    // A neurite piece of a cell that does not simulate its axons stays as it is.
    editor_->m_changed = false;
    tab(a1_.get(), false);
    EXPECT_EQ(a1_->m_type, c_BiobitType::m_AXON);
}

// Plain Tab takes the choice from "B" to "A" and leaves the selection alone. Shift+Tab returns it
// to "B" and empties the selection.
TEST_F(ModifyTool, ShiftTabFlipsTheOnlySelectedSomaBackAndDropsItFromTheSelection) {
    b_->m_options.insert(b_->m_options.begin(), c_ChoiceVariant::m_new("kind", "A", "B", "C", "", 1));
    auto selected = [&] { return dynamic_cast<c_ChoiceVariant&>(*b_->m_options.front()).p_GetSelectedName(); };
    editor_->p_SelectBit(b_.get());
    tab(b_.get(), false);
    EXPECT_EQ(selected(), "A");
    ASSERT_EQ(editor_->m_selectedBits.size(), 1u) << "plain Tab keeps the piece selected";
    Key(c_CircuitWindow::m_KEY_SHIFT, true);
    Key(c_BrainToolModify::m_KEY_TAB, true);
    UpdateTool(*editor_->m_modifyTool, b_->m_tile);
    Key(c_BrainToolModify::m_KEY_TAB, false);
    Key(c_CircuitWindow::m_KEY_SHIFT, false);
    EXPECT_EQ(selected(), "B");
    EXPECT_TRUE(editor_->m_changed);
    EXPECT_TRUE(editor_->m_selectedBits.empty());
}

struct WheelCase {
    const char* name;
    float start;
    float steps;
    float strength;
    bool changed;
};

void PrintTo(const WheelCase& c, std::ostream* os) { *os << c.name; }

class ModifyWheel : public ModifyTool, public testing::WithParamInterface<WheelCase> {};

TEST_P(ModifyWheel, StepsTheSharedStrengthOneEntryPerStep) {
    const WheelCase& c = GetParam();
    a1_->p_SynapseWith(b_, "excite.mc");
    // A second synapse from the same piece shows that one wheel step changes the strength of both,
    // not just of the first.
    a1_->p_SynapseWith(Soma(g0_, -1, -2), "excite.mc");
    a1_->p_SetSynapseStrength(c.start);
    wheel(a1_.get(), c.steps);
    for (const Ref<c_Synapse>& s : a1_->m_synapses) EXPECT_FLOAT_EQ(s->m_strength, c.strength);
    EXPECT_EQ(editor_->m_changed, c.changed);
}

// The cases walk along neighbouring strengths 0.75, 1, 1.5, 2 and 2.5. A value between two entries
// counts as the later one: 1.25 is taken as 1.5, so one step up gives 2. At 2.5 a step up changes
// nothing and raises no change mark.
INSTANTIATE_TEST_SUITE_P(Cases, ModifyWheel,
                         testing::Values(WheelCase{"OneUpFromOne", 1.0f, 1, 1.5f, true},
                                         WheelCase{"OneDownFromOne", 1.0f, -1, 0.75f, true},
                                         WheelCase{"UpAtTheTop", 2.5f, 1, 2.5f, false},
                                         WheelCase{"BetweenCountsAsTheLater", 1.25f, 0.0f + 1, 2.0f, true}),
                         [](const testing::TestParamInfo<WheelCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- delete

enum class Target {
    Nothing,
    Soma,
    SomaByDeleteKey,
    FixedSoma,
    AxonWithSynapse,
    MiddleOfAxon,
    MiddleWithShift,
    Dendrite
};

// The values in the case table are positional: after the target and stimulatorActive come the
// expected deaths of the soma, a1, a2 and a3, then the change mark. In ShiftOnlyThePieceOn a1
// survives while a2 and a3 die.
struct DeleteCase {
    const char* name;
    Target target;
    bool stimulatorActive;
    bool somaDead, a1Dead, a2Dead, a3Dead;
    bool changed;
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class DeleteTool : public BrainEditorTest, public testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTool, ARightPress) {
    const DeleteCase& c = GetParam();
    Ref<c_Biobit> a2 = Grow(vt_test::kAxonScript, a1_, Tile(g0_, 0, 0));
    Ref<c_Biobit> a3 = Grow(vt_test::kAxonScript, a2, Tile(g0_, 1, 0));
    a3->p_SynapseWith(b_, "excite.mc");
    Ref<c_HexTile> over;
    Ref<c_Biobit> dendrite;
    switch (c.target) {
    case Target::Nothing: over = Tile(g0_, 3, 3); break;
    case Target::Soma:
    case Target::SomaByDeleteKey: over = a_->m_tile; break;
    case Target::FixedSoma:
        // The flag protects the soma alone: its axon is still removed, so the case expects an edit
        // although a_ lives.
        a_->m_canDelete = false;
        over = a_->m_tile;
        break;
    case Target::AxonWithSynapse: over = a3->m_tile; break;
    case Target::MiddleOfAxon: over = a2->m_tile; break;
    case Target::MiddleWithShift:
        Key(c_CircuitWindow::m_KEY_SHIFT, true);
        over = a2->m_tile;
        break;
    case Target::Dendrite:
        dendrite = Grow("neurite_dendrite.mc", a_, Tile(g0_, -2, 1));
        ASSERT_EQ(dendrite->m_type, c_BiobitType::m_DENDRITE);
        over = dendrite->m_tile;
        break;
    }
    // A selected piece and an active tool are set up for all cases, because a delete press clears
    // both whatever it hits, even an empty place.
    editor_->p_SelectBit(b_.get());
    // The two tools have different types, so one side is cast to the base class to give the
    // conditional a common type.
    editor_->m_activeTool =
        c.stimulatorActive ? static_cast<c_BrainTool*>(editor_->m_stimulateTool.get()) : editor_->m_connectTool.get();
    if (c.target == Target::SomaByDeleteKey) Key(c_BrainToolDelete::m_KEY_DELETE, true);
    else Mouse(1, true);
    UpdateTool(*editor_->m_deleteTool, over);
    EXPECT_EQ(a_->m_dead, c.somaDead);
    EXPECT_EQ(a1_->m_dead, c.a1Dead);
    EXPECT_EQ(a2->m_dead, c.a2Dead);
    EXPECT_EQ(a3->m_dead, c.a3Dead);
    EXPECT_EQ(editor_->m_changed, c.changed);
    // One click goes with one edit, however many pieces die. A press that deletes nothing stays
    // silent.
    EXPECT_EQ(clicks_, c.changed ? 1 : 0);
    EXPECT_TRUE(editor_->m_selectedBits.empty());
    EXPECT_EQ(editor_->m_activeTool, nullptr);
    // Deleting at a3 has to remove its synapse as well as the pieces, or b_ would keep an input
    // from a dead axon.
    if (c.target == Target::AxonWithSynapse) {
        EXPECT_TRUE(a3->m_synapses.empty());
    }
    if (dendrite) {
        EXPECT_TRUE(dendrite->m_dead);
    }
}

// Without Shift, a press on a2 or a3 takes the whole unbranched stretch from a1 to a3 and spares
// the soma. With Shift it starts at the piece under the pointer and takes what hangs beyond it.
// With the stimulator active nothing dies, yet the tool is put away.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteTool,
    testing::Values(DeleteCase{"EmptyPlace", Target::Nothing, false, false, false, false, false, false},
                    DeleteCase{"Soma", Target::Soma, false, true, true, true, true, true},
                    DeleteCase{"DeleteKeyOnASoma", Target::SomaByDeleteKey, false, true, true, true, true, true},
                    DeleteCase{"NonDeletableSomaKeepsItself", Target::FixedSoma, false, false, true, true, true, true},
                    DeleteCase{"SynapsesAndTheirStretch", Target::AxonWithSynapse, false, false, true, true, true,
                               true},
                    DeleteCase{"UnbranchedStretch", Target::MiddleOfAxon, false, false, true, true, true, true},
                    DeleteCase{"ShiftOnlyThePieceOn", Target::MiddleWithShift, false, false, false, true, true, true},
                    DeleteCase{"ADendriteOnlyItself", Target::Dendrite, false, false, false, false, false, true},
                    DeleteCase{"StimulatorDeletesNothing", Target::Soma, true, false, false, false, false, false}),
    [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- keys and a text box

// Each key once while a text box holds the keyboard focus (nothing acts),
// then once more with the focus free (it acts), so the case shows the key
// is really the one read.
struct FocusCase {
    const char* name;
    int32_t key;
};

void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }

class KeysWhileATextBoxTypes : public BrainEditorTest, public testing::WithParamInterface<FocusCase> {
protected:
    // Used both as the key into the loaded fonts and inside the expected log message, so the two
    // cannot drift apart.
    inline static const std::string kLabelFont = "devarorav_small";
    // Draws the ganglion straight into an emptied layer, without the editor, because the voltage
    // key is read by the renderer and not by a tool.
    void drawBrain() {
        Ref<c_DrawLayer> layer = canvas_->p_GetLayer("brainhud");
        layer->p_Reset();
        c_BrainRenderer::m_DrawBrain(layer, g0_, c_Vector2(0, 0), 1, 0, false);
    }
    // Presses the case's key for one update; whether it acted.
    bool press(int32_t key) {
        bool acted = false;
        Key(key, true);
        switch (key) {
        case c_BrainToolModify::m_KEY_TAB: {
            // The type name is compared before and after, so a1_ must already have a synapse when
            // this key is pressed.
            const std::string before = a1_->m_synapses.front()->m_name;
            UpdateTool(*editor_->m_modifyTool, a1_->m_tile);
            acted = a1_->m_synapses.front()->m_name != before;
            break;
        }
        case c_BrainToolDelete::m_KEY_DELETE:
            UpdateTool(*editor_->m_deleteTool, b_->m_tile);
            acted = b_->m_dead;
            break;
        case c_CircuitWindow::m_KEY_CTRL:
            // Set again for both presses, so that the switch to the move tool is measured from the
            // same starting point.
            editor_->m_activeTool = editor_->m_connectTool.get();
            UpdateTool(*editor_->m_moveTool, Tile(g0_, 3, 3));
            acted = editor_->m_activeTool == editor_->m_moveTool.get();
            break;
        case c_BrainRenderer::m_KEY_VOLTAGES: {
            // The voltages are written in the small font, which a test
            // canvas lacks: asking for it is the sign that they were. The
            // font folder is one without fonts for the draw, whatever an
            // earlier test in this process left loaded or pointed it at, so
            // no text reaches the missing GL context.
            const std::string fontPath = c_ZelCanvas::m_fontPath;
            c_ZelCanvas::m_fontPath = "";
            // A font already in the cache would be used without a request, and then no message
            // would be logged. The second erase below removes whatever the failed request may have
            // left there.
            c_ZelCanvas::m_loadedFonts.erase(kLabelFont);
            LogCapture log;
            drawBrain();
            acted = log.Count("Font '" + kLabelFont + "' not loaded") > 0;
            c_ZelCanvas::m_loadedFonts.erase(kLabelFont);
            c_ZelCanvas::m_fontPath = fontPath;
            break;
        }
        // Reports a failure but does not stop, so a key added to the table without a check here
        // shows up by its number.
        default: ADD_FAILURE() << "no check for key " << key;
        }
        Key(key, false);
        // An empty update with the key up, so that a second press of the same key is seen as a new
        // one.
        Update([] {});
        return acted;
    }
};

// The press with the focus held comes first because the free one has lasting effects: Delete, for
// one, kills b_.
TEST_P(KeysWhileATextBoxTypes, DoNothing) {
    a1_->p_SynapseWith(b_, c_SynapseType::m_GetByIndex(0)->m_scriptName);
    c_Key::m_FocusOn("textbox");
    EXPECT_FALSE(press(GetParam().key));
    EXPECT_FALSE(editor_->m_changed);
    c_Key::m_ClearFocus();
    EXPECT_TRUE(press(GetParam().key));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeysWhileATextBoxTypes,
                         testing::Values(FocusCase{"Tab", c_BrainToolModify::m_KEY_TAB},
                                         FocusCase{"Delete", c_BrainToolDelete::m_KEY_DELETE},
                                         FocusCase{"Ctrl", c_CircuitWindow::m_KEY_CTRL},
                                         FocusCase{"V", c_BrainRenderer::m_KEY_VOLTAGES}),
                         [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- a piece killed this update

// The hover found B, then something killed it in the same update: no tool
// acts on it, raises `changed` or clicks.
struct KilledCase {
    const char* name;
    c_BrainTool* (*tool)(c_CircuitWindow&);
    int32_t key;    // pressed for the update, or 0
    int32_t mouse;  // button held for the update, or -1
};

void PrintTo(const KilledCase& c, std::ostream* os) { *os << c.name; }

class AHoveredPieceKilledThisUpdate : public BrainEditorTest, public testing::WithParamInterface<KilledCase> {};

TEST_P(AHoveredPieceKilledThisUpdate, IsLeftAlone) {
    const KilledCase& c = GetParam();
    b_->m_options.insert(b_->m_options.begin(), c_ChoiceVariant::m_new("kind", "A", "B", "C", "", 1));
    c_BrainTool* tool = c.tool(*editor_);
    editor_->m_activeTool = tool;
    // Taken before the kill, so that the test does not depend on whether a dead piece still knows
    // its tile.
    Ref<c_HexTile> tile = b_->m_tile;
    b_->p_Kill();
    if (c.key) Key(c.key, true);
    // The key uses 0 for none, but 0 is the left mouse button, so the absent button is -1 and the
    // test is for values from 0 up.
    if (c.mouse >= 0) Mouse(c.mouse, true);
    // The hover is written by hand inside the update, so that it still names the dead piece when
    // the tool runs. The choice must stay at "B", the index 1 it was created with.
    Update([&] {
        editor_->m_hoverTile = tile.get();
        editor_->m_hoverBit = b_.get();
        tool->p_Update2(canvas_);
    });
    EXPECT_FALSE(editor_->m_changed);
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(b_->m_stimulation, 0);
    EXPECT_EQ(editor_->m_moveTool->m_draggedBit, nullptr);
    EXPECT_EQ(dynamic_cast<c_ChoiceVariant&>(*b_->m_options.front()).p_GetSelectedName(), "B");
}

INSTANTIATE_TEST_SUITE_P(
    Tools, AHoveredPieceKilledThisUpdate,
    testing::Values(
        KilledCase{"Stimulate", [](c_CircuitWindow& e) -> c_BrainTool* { return e.m_stimulateTool.get(); }, 0, 0},
        KilledCase{"Move", [](c_CircuitWindow& e) -> c_BrainTool* { return e.m_moveTool.get(); }, 0, 0},
        KilledCase{"ModifyTab", [](c_CircuitWindow& e) -> c_BrainTool* { return e.m_modifyTool.get(); },
                   c_BrainToolModify::m_KEY_TAB, -1},
        KilledCase{"Delete", [](c_CircuitWindow& e) -> c_BrainTool* { return e.m_deleteTool.get(); }, 0, 1},
        KilledCase{"Connect", [](c_CircuitWindow& e) -> c_BrainTool* { return e.m_connectTool.get(); }, 0, 0}),
    [](const testing::TestParamInfo<KilledCase>& info) { return std::string(info.param.name); });

}  // namespace
