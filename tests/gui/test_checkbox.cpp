// Checkboxes, switches, fields and tables without a window: what a press
// flips, the colours a disabled box shows, the halves of a switch, the
// committed value of a field with a range and a unit, typing into a field
// under its own keyboard focus, and the cells of a table.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "gui_util.h"
#include "scene2d/key.h"

namespace {

// Fixture whose widgets are handed list_ when they are made, so every helper that updates list_
// drives all the widgets of a test at once. The tests run an update between moving the mouse and
// pressing, so a widget has already seen the mouse over it when the press comes.
class Widgets : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The font path is static and outlives the test, so the old value is kept here for
        // TearDown to put back.
        savedFontPath_ = c_ZelCanvas::m_fontPath;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
    }
    void TearDown() override {
        // The keyboard focus is static too: a test that ends with a field still editing could
        // otherwise leave the key tests of the next one unanswered.
        c_Key::m_ClearFocus();
        c_ZelCanvas::m_fontPath = savedFontPath_;
        GuiTest::TearDown();
    }
    // fx and fy are fractions of the element's size measured from its drawn corner. On a switch
    // 161 wide at x 100, an fx of 0.75 puts the mouse at 100 + 120.75 = 220.75.
    void pointAt(const Ref<c_ZelGuiElement>& e, float fx = 0.5f, float fy = 0.5f) {
        Ref<c_Vector2> at = e->p_GetDrawPos();
        move(at->p_x() + e->m_size->p_x() * fx, at->p_y() + e->m_size->p_y() * fy);
    }
    // The press and the release each get an update of their own, so on return the widgets have
    // also seen the button go up, and whatever lasted only for the update of the press is over.
    void click() {
        press();
        update(list_);
        release();
        update(list_);
    }
    // A press and its release delivered before one update (a touchpad tap,
    // a slow frame).
    void tap() {
        press();
        release();
        // Both events are already in when this single update runs, so a widget that asked only
        // whether the button is down now would miss the tap.
        update(list_);
    }
    void type(const std::string& text) {
        // All the characters arrive before the one update, so a text box has to take several in a
        // single update.
        for (char c : text) bb_input_device->p_KeyEvent(kHostEventKeyChar, c);
        update(list_);
    }
    void hitKey(int32_t code) {
        bb_input_device->p_KeyEvent(kHostEventKeyDown, code);
        // The update falls between key down and key up, so the widgets see the key while it is
        // held. The key up gets no update here and is met by the next one.
        update(list_);
        bb_input_device->p_KeyEvent(kHostEventKeyUp, code);
    }
    t_GuiList list_;
    std::string savedFontPath_;
};

// One commit into a field. previous is set without committing and committed is then set with it;
// value is what the field should store and shown what its box should display. min and max are read
// only when ranged is true.
struct FieldCase {
    const char* name;
    bool ranged;
    float min, max;
    std::string units;
    std::string previous, committed;
    std::string value, shown;
    bool changed;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of FieldCase.
// Without it a failing case would print as raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class FieldValues : public Widgets, public testing::WithParamInterface<FieldCase> {};

}  // namespace

TEST_F(Widgets, ACheckboxFlipsOnThePressAndNotAgainWhileHeld) {
    auto box = c_ZelGuiCheckbox::m_new(100, 100, &list_);
    EXPECT_FLOAT_EQ(box->m_size->p_x(), 20);
    EXPECT_FLOAT_EQ(box->m_mark->m_size->p_x(), 16);
    pointAt(box);
    update(list_);
    press();
    update(list_);
    EXPECT_TRUE(box->m_ticked) << "in the update of the press";
    EXPECT_TRUE(box->m_changed);
    // The button stays down through two more updates. m_changed must fall back to false while
    // m_ticked holds, which shows that m_changed marks the one update of the flip.
    update(list_);
    update(list_);
    EXPECT_TRUE(box->m_ticked);
    EXPECT_FALSE(box->m_changed);
    release();
    update(list_);
    EXPECT_TRUE(box->m_ticked) << "the release flips nothing";
    EXPECT_FLOAT_EQ(box->m_color->p_g(), 197.0f / 255);
    EXPECT_FLOAT_EQ(box->m_borderColor->p_r(), 0.95f);
    // A second click has to untick the box, so a press toggles the tick and does not merely set
    // it.
    click();
    EXPECT_FALSE(box->m_ticked);
}

TEST_F(Widgets, ADisabledCheckboxShowsUntickedColoursAndIgnoresClicks) {
    auto box = c_ZelGuiCheckbox::m_new(100, 100, &list_);
    box->m_ticked = true;
    // The box is ticked and disabled together, so the colours checked below show which of the two
    // states wins.
    box->m_disabled = true;
    pointAt(box);
    update(list_);
    click();
    EXPECT_TRUE(box->m_ticked);
    EXPECT_FALSE(box->m_changed);
    EXPECT_FLOAT_EQ(box->m_color->p_r(), 0.4f);
    EXPECT_FLOAT_EQ(box->m_mark->m_color->p_r(), 0.05f);
    // The border is the fill darkened by a factor of 0.8, here 0.4 * 0.8 = 0.32.
    EXPECT_FLOAT_EQ(box->m_borderColor->p_r(), 0.4f * 0.8f);
    box->m_disabled = false;
    // m_clickable is separate from m_disabled: the box is enabled again here, and the click must
    // still be ignored.
    box->m_clickable = false;
    click();
    EXPECT_TRUE(box->m_ticked) << "not clickable";
}

// A press on a half chooses that half: on the half that is on it changes
// nothing, so a click on "LOAD" never turns a switch on LOAD to SAVE.
TEST_F(Widgets, AClickOnAHalfChoosesThatHalfUnlessLocked) {
    auto sw = c_ZelGuiSwitch::m_new(100, 100, 161, 30, "OFF", "ON", "devarorav_small", &list_);
    update(list_);
    // An odd width is split without rounding: 161 / 2 = 80.5, so the second half starts at 180.5.
    EXPECT_FLOAT_EQ(sw->m_halves[1]->p_GetDrawPos()->p_x(), 100 + 80.5f);
    EXPECT_EQ(sw->m_halves[0]->m_color, sw->m_fillColors[1]) << "the half that is on holds the on colour itself";
    const struct {
        float at;
        // The rows run in order on one switch, so each starts from the state the row before left.
        // The repeated 0.75 checks that a half already on stays on, and 0.49 and 0.51 fall at
        // 78.89 and 82.11, either side of the middle at 80.5. The last row leaves state 0, which
        // the locked part below relies on.
        int32_t state;
    } clicks[] = {{0.25f, 0}, {0.75f, 1}, {0.75f, 1}, {0.49f, 0}, {0.51f, 1}, {0.02f, 0}};
    for (const auto& c : clicks) {
        pointAt(sw, c.at);
        update(list_);
        click();
        EXPECT_EQ(sw->m_state, c.state) << "a click at " << c.at << " of the width";
    }
    // The half shares the colour object with m_fillColors, so changing it in place recolours the
    // half without an update.
    sw->m_fillColors[1]->p_Set15(0, 1, 0);
    EXPECT_FLOAT_EQ(sw->m_halves[0]->m_color->p_g(), 1);

    sw->m_locked = true;
    // Had the toggle worked, the state would be 1 and the click on the right half would keep it
    // there. The 0 expected below therefore shows that the lock stops both ways of switching.
    sw->p_Toggle();
    pointAt(sw, 0.75f);
    update(list_);
    click();
    EXPECT_EQ(sw->m_state, 0);
    EXPECT_TRUE(sw->m_captions[0]->m_shown);
    EXPECT_FALSE(sw->m_captions[1]->m_shown) << "only the on caption shows";
    EXPECT_FALSE(sw->m_button->m_highlight);
}

TEST_P(FieldValues, CommitsWithinTheRangeAndShowsTheUnit) {
    const FieldCase& c = GetParam();
    auto field = c_ZelGuiField::m_new(100, 100, 120, 30, "devarorav_small", 8, true, &list_);
    // Without this the field keeps the range it was made with, which is what the unranged cases
    // need.
    if (c.ranged) field->m_range = c_Vector2::m_new2(c.min, c.max);
    field->m_units = c.units;
    // Range and units are set before the first value, so both calls go through the same rules.
    // This call does not commit; it only provides the value that the commit is measured against.
    field->p_SetValue3(c.previous, false);
    field->p_SetValue3(c.committed, true);
    EXPECT_EQ(field->m_value, c.value);
    EXPECT_EQ(field->m_textBox->m_text, c.shown);
    EXPECT_EQ(field->m_changed, c.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Commits, FieldValues,
    testing::Values(FieldCase{"AboveTheRange", true, 0, 100, "", "10", "250", "100", "100", true},
                    FieldCase{"BelowTheRange", true, 0, 100, "", "10", "-5", "0", "0", true},
                    FieldCase{"NotANumber", true, 0, 100, "", "10", "abc", "0", "0", true},
                    FieldCase{"TrailingCharactersDropped", true, 0, 100, "", "10", "42.9x", "42", "42", true},
                    FieldCase{"EmptyKeepsThePrevious", true, 0, 100, "", "10", "", "10", "10", false},
                    FieldCase{"TheSameValue", true, 0, 100, "", "10", "10", "10", "10", false},
                    FieldCase{"ZeroWidthRange", true, 7, 7, "", "10", "250", "7", "7", false},
                    FieldCase{"NoRangeKeepsText", false, 0, 0, "", "1", "250x", "250x", "250x", true},
                    FieldCase{"PercentJoinsTheValue", true, 0, 100, "%", "10", "50", "50", "50%", true},
                    FieldCase{"OtherUnitAfterASpace", false, 0, 0, "mV", "10", "50", "50", "50 mV", true}),
    [](const testing::TestParamInfo<FieldCase>& info) { return std::string(info.param.name); });

TEST_F(Widgets, AFieldTakesTypingUnderItsOwnFocusAndCommitsOnLeaving) {
    auto field = c_ZelGuiField::m_new(100, 100, 120, 30, "devarorav_small", 8, true, &list_);
    field->m_range = c_Vector2::m_new2(0, 100);
    field->p_SetValue3("30", false);
    pointAt(field);
    update(list_);
    click();
    EXPECT_TRUE(field->m_textBox->m_focused);
    EXPECT_EQ(field->m_textBox->m_text, "") << "the box empties for typing";
    // Starting to edit also makes the box the owner of the program's keyboard focus, which is what
    // silences the other key tests below.
    EXPECT_EQ(c_Key::m_main->m_focus, field->m_textBox->m_focusOwner);
    type("2a5");
    EXPECT_EQ(field->m_textBox->m_text, "25") << "letters are refused";
    bb_input_device->p_KeyEvent(kHostEventKeyDown, 'A');
    EXPECT_EQ(c_Key::m_Hit('A', ""), 0) << "other key tests answer nothing while it edits";
    bb_input_device->p_KeyEvent(kHostEventKeyUp, 'A');
    // The text is now 250, above the range of 0 to 100, so the Enter that follows has to commit
    // 100. Typing itself is not clamped.
    type("0");
    hitKey(13);
    EXPECT_FALSE(field->m_textBox->m_focused);
    EXPECT_EQ(field->m_value, "100");
    EXPECT_EQ(field->m_textBox->m_text, "100");
    EXPECT_EQ(c_Key::m_main->m_focus, "");

    // A click elsewhere commits too; an empty typing keeps the value.
    click();  // still over the field: editing again
    EXPECT_TRUE(field->m_textBox->m_focused);
    move(10, 10);
    // The mouse leaves the field in an update of its own, so the press that follows lands outside
    // and ends the editing.
    update(list_);
    press();
    update(list_);
    EXPECT_FALSE(field->m_textBox->m_focused);
    EXPECT_EQ(field->m_value, "100");
    EXPECT_FALSE(field->m_changed);
    // The button must be up again before the next click, or that click would bring no new press.
    release();
    update(list_);

    // Escape commits like Enter.
    pointAt(field);
    update(list_);
    click();
    // The click emptied the box, so the 7 is the whole text and is not added to the 100 shown
    // before.
    type("7");
    hitKey(27);
    EXPECT_EQ(field->m_value, "7");
}

// Taps work the widgets as slower clicks do: the checkbox flips once, the
// switch turns to the half tapped, the field takes the focus and a tap
// elsewhere commits its typing.
TEST_F(Widgets, TapsActAsClicks) {
    auto box = c_ZelGuiCheckbox::m_new(100, 100, &list_);
    auto sw = c_ZelGuiSwitch::m_new(100, 200, 161, 30, "OFF", "ON", "devarorav_small", &list_);
    auto field = c_ZelGuiField::m_new(100, 300, 120, 30, "devarorav_small", 8, true, &list_);
    // This field gets no range, so the 45 typed later is stored as it is.
    field->p_SetValue3("30", false);
    pointAt(box);
    update(list_);
    tap();
    EXPECT_TRUE(box->m_ticked);
    // One more update with no new input would expose a release that was handled late as a second
    // flip.
    update(list_);
    EXPECT_TRUE(box->m_ticked) << "one tap, one flip";
    pointAt(sw, 0.75f);
    update(list_);
    tap();
    EXPECT_EQ(sw->m_state, 1);
    pointAt(field);
    update(list_);
    tap();
    // The typing below means nothing if the box did not take the focus, so the test stops here in
    // that case.
    ASSERT_TRUE(field->m_textBox->m_focused);
    type("45");
    move(10, 10);
    update(list_);
    tap();
    EXPECT_FALSE(field->m_textBox->m_focused);
    EXPECT_EQ(field->m_value, "45");
}

TEST_F(Widgets, SettingUnitsRedrawsAndLeavesNobodyHoldingTheFocus) {
    auto field = c_ZelGuiField::m_new(100, 100, 120, 30, "devarorav_small", 8, true, &list_);
    auto other = c_ZelGuiField::m_new(100, 200, 120, 30, "devarorav_small", 8, true, &list_);
    field->p_SetValue3("50", false);
    // The focus goes to the second field, so the effects of p_SetUnits on a field that is not
    // being edited can be told from those on one that is.
    other->p_GainFocus();
    // The call rebuilds the shown text from the stored value, 50 becoming 50%, without waiting for
    // an update. It is no commit, so m_changed stays false.
    field->p_SetUnits("%");
    EXPECT_EQ(field->m_textBox->m_text, "50%");
    EXPECT_FALSE(field->m_changed);
    EXPECT_TRUE(other->m_textBox->m_focused) << "the other box still takes typing";
    EXPECT_EQ(c_Key::m_main->m_focus, "") << "but the program's keyboard focus is cleared";
}

TEST_F(Widgets, ATableLaysOutItsCells) {
    auto table = c_ZelGuiTable::m_new(40, 60, 300, 100, 3, 2, &list_);
    EXPECT_FLOAT_EQ(table->m_cellSize->p_x(), 100);
    EXPECT_FLOAT_EQ(table->m_cellSize->p_y(), 50);
    // Cells are addressed by column and then row, both from 0, so (2, 1) is the last cell of this
    // 3 by 2 table.
    Ref<c_ZelGuiShape> cell = table->p_GetCell(2, 1);
    ASSERT_TRUE(cell);
    EXPECT_FLOAT_EQ(cell->p_GetDrawPos()->p_x(), 40 + 200);
    EXPECT_FLOAT_EQ(cell->p_GetDrawPos()->p_y(), 60 + 50);
    // This shape is given no list. The click it reports below can only reach it through the
    // table's own update.
    auto mine = c_ZelGuiShape::m_new2();
    mine->p_AddButton(true, false);
    // Placing a shape gives it the size of the cell as well as its place: 100 wide, and at y 60 +
    // 50 = 110.
    table->p_SetCell(0, 1, mine);
    EXPECT_FLOAT_EQ(mine->m_size->p_x(), 100);
    EXPECT_FLOAT_EQ(mine->p_GetDrawPos()->p_y(), 110);
    // Column 3 is one past the last. An index outside the table gives null, so callers have to
    // test the result.
    EXPECT_EQ(table->p_GetCell(3, 0), nullptr);
    EXPECT_EQ(table->p_GetCell(0, -1), nullptr);
    table->p_SetCell(5, 5, mine);  // outside: nothing changes
    pointAt(mine);
    update(list_);
    click();
    EXPECT_TRUE(mine->m_button->m_clicked);
    EXPECT_TRUE(table->m_button->m_hover) << "the table's own button only hovers";

    // With no columns there is no cell width to divide out, yet making, updating and drawing the
    // table must all work.
    auto empty = c_ZelGuiTable::m_new(0, 0, 100, 100, 0, 4, &list_);
    EXPECT_EQ(empty->m_cells.size(), 0u);
    EXPECT_EQ(empty->p_GetCell(0, 0), nullptr);
    update(list_);
    Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
    // Emptying the layer first makes the count below the vertices of this one draw.
    hud->p_Reset();
    empty->p_Draw4(hud);
    EXPECT_GT(hud->p_VertexCount(), 0) << "its background";
}
