// The workshop's menubars with stand-in editors, headless: play and pause
// (Space, the icon, a creature too small to play, a level that keeps the
// game live), the speed slider with its label, keys, wheel and single steps,
// undo, redo and symmetry with their keys, and the File menu: which icons it
// shows, how it opens and closes, its tooltip, Ctrl+S, clearing the
// creature, options, and nothing while live.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "core/json.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "pool/filemodal.h"
#include "scene2d/timekeeper.h"
#include "screens/instructionmanual.h"
#include "screens/optionsmodal.h"
#include "tests/screens/workshop_fixture.h"

namespace {

using vt_test::ShippedCreature;
using vt_test::WorkshopTest;

// Shortcuts shared by every suite below. The accessors go through nav() at each call and hold
// nothing themselves, so a test has to open the workshop before it uses them.
class Bars : public WorkshopTest {
protected:
    // The workshop with a creature of three parts, which can go live.
    void openWithJetter(const std::string& setinfo = "") {
        open(setinfo);
        std::string reason;
        // The creature is built from a JSON array, and the builder explains a refusal through
        // `reason`, which the assertion prints. ASSERT returns from this helper only, so the
        // calling test's body still runs after a failure here.
        ASSERT_NE(game->p_CreateNewPlayerCreatureFromJsonArray(bb_json_ParseArray(ShippedCreature("jetter")), &reason),
                  nullptr)
            << reason;
        // One update with the jetter in place, so the bars have seen the larger creature before a
        // test sends its first key.
        step();
    }
    c_ZelGuiSlider& slider() { return *nav().m_timeMenu->m_speedSlider; }
    std::string label() { return nav().m_timeMenu->m_speedLabel->m_text; }
    c_HamburgerMenu& file() { return *nav().m_hamburgerMenu; }
    // The File menu opened by its icon and slid in.
    void openFile() {
        click(file().m_hamburgerIcon);
        // The menu slides in over several updates. Its icons are clicked by position afterwards,
        // so the slide has to be over first.
        steps(6);
    }
};

// ---------------------------------------------------------------- play and pause

TEST_F(Bars, SpaceGoesLiveWithTheStopIconAndBackWithThePlayIcon) {
    openWithJetter();
    // The first list passed to step holds the keys hit in that update. Keys that are held down,
    // such as Control, go in a second list.
    step({kKeySpace});
    EXPECT_TRUE(game->m_live);
    EXPECT_NE(takeLog().find("[ going live ]"), std::string::npos);
    const c_PlayPauseMenu& play = *nav().m_playPauseMenu;
    EXPECT_EQ(play.m_playIcon->m_imagePath, "gfx/menus/icon_stop.png");
    // The tooltip is fetched anew after each switch, so the check covers whichever tooltip the
    // icon has in that state.
    EXPECT_EQ(play.p_GetToolTipForIcon(play.m_playIcon)->p_GetTitleString(), "Edit");
    EXPECT_FLOAT_EQ(play.m_playIcon->m_size->p_x(), 140) << "the icon keeps its size";
    step({kKeySpace});
    EXPECT_FALSE(game->m_live);
    EXPECT_EQ(play.m_playIcon->m_imagePath, "gfx/menus/icon_play.png");
    EXPECT_EQ(play.p_GetToolTipForIcon(play.m_playIcon)->p_GetTitleString(), "Play");
    // The icon's press does the same.
    step();
    // The press is followed by one update before the release, so the bar sees the button down on
    // the icon.
    moveTo(play.m_playIcon);
    down();
    step();
    up();
    EXPECT_TRUE(game->m_live);
}

TEST_F(Bars, ACreatureOfOnePartStaysInTheWorkshop) {
    open();
    // This is the precondition of the test: the creature the workshop opens with has a single
    // branch, which is too small to play.
    ASSERT_EQ(game->m_playerCreature->m_branches.size(), 1u);
    step();
    const c_PlayPauseMenu& play = *nav().m_playPauseMenu;
    EXPECT_FLOAT_EQ(play.m_playIcon->m_color->m_alpha, c_PlayPauseMenu::m_DISABLED_ALPHA);
    // Both ways of going live are tried in turn, the key and then the icon, and the dimmed icon
    // has to refuse each of them.
    step({kKeySpace});
    moveTo(play.m_playIcon);
    down();
    step();
    up();
    step();
    EXPECT_FALSE(game->m_live);
}

// Where the level keeps the game live the bar hides and Space pauses and
// resumes the dish; a first Space on a paused dish has nothing to resume.
TEST_F(Bars, WithoutLiveTogglingSpacePausesAndResumesTheDish) {
    // The argument is level script that switches off one permission. The creature could otherwise
    // go live, so the flag alone is what keeps Space from doing that.
    openWithJetter("level.disable(\"can_toggle_live\");");
    EXPECT_FALSE(nav().m_playPauseMenu->m_shown);
    EXPECT_TRUE(nav().m_timeMenu->p_IsEnabled()) << "the clock stays";
    c_DishEngine& dish = *game->m_dish;
    // The speed is set to 0 directly on the dish, not by Space, so no earlier speed has been
    // remembered and the first Space has to leave it at 0.
    dish.p_SetTimeMod(0);
    step({kKeySpace});
    EXPECT_FLOAT_EQ(dish.p_TimeModifier(), 0);
    // A speed of 2 instead of 1 shows that resuming restores the speed from before the pause: 2,
    // then 0, then 2 again, and not simply normal speed.
    dish.p_SetTimeMod(2);
    step({kKeySpace});
    EXPECT_FLOAT_EQ(dish.p_TimeModifier(), 0);
    step({kKeySpace});
    EXPECT_FLOAT_EQ(dish.p_TimeModifier(), 2);
    EXPECT_FALSE(game->m_live);
}

// ---------------------------------------------------------------- speed

struct SpeedCase {
    // One slider value with what it should produce. Loops are the value times 60, so 0.75 gives 45
    // loops a second and the label 75%.
    const char* name;
    float value;
    const char* label;
    int32_t loops;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the bytes of the struct.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

const SpeedCase kSpeedCases[] = {
    {"paused", 0, "0%", 0},    {"half", 0.5f, "50%", 30},  {"three_quarters", 0.75f, "75%", 45},
    {"normal", 1, "100%", 60}, {"triple", 3, "300%", 180}, {"fourfold", 4, "400%", 240},
};

class Speed : public Bars, public testing::WithParamInterface<SpeedCase> {};

TEST_P(Speed, TheSlidersValueSetsTheDishAndTheLabel) {
    const SpeedCase& c = GetParam();
    open();
    EXPECT_EQ(label(), "100%");
    EXPECT_FLOAT_EQ(slider().p_GetValue(), 1) << "the slider starts where the dish does";
    // The slider is set in code and the menu's own update is then called directly, so the value
    // travels from slider to dish and label without a full workshop update.
    slider().p_SetSelectionByValue(c.value);
    nav().m_timeMenu->p_UpdateMenu3(shop());
    EXPECT_FLOAT_EQ(game->m_dish->p_TimeModifier(), c.value);
    EXPECT_EQ(game->m_dish->p_LoopsPerSecond(), c.loops);
    EXPECT_EQ(label(), c.label);
    // The clock's highlight is checked only for speeds other than normal; at a value of 1 the test
    // makes no claim about it.
    if (c.value != 1) {
        EXPECT_FLOAT_EQ(nav().m_timeMenu->m_clockIcon->m_button->m_highlightColor->m_alpha, 0.35f);
    }
}

// The last argument turns each case's name into the test's suffix. GoogleTest requires such names
// to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Speed, testing::ValuesIn(kSpeedCases),
                         [](const testing::TestParamInfo<SpeedCase>& i) { return std::string(i.param.name); });

// A requested speed, the modifier the dish should end up with and the resulting loops a second.
struct ClampCase {
    const char* name;
    float speed;
    float modifier;
    int32_t loops;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

// Values outside 0 to 4 go to the nearer end and NaN goes to 0. Converting a NaN or an oversized
// float to an integer is undefined in C++, so the loops are well defined only if the speed is
// limited first. The last case is in range and is kept: 0.01 times 60 is 0.6, which truncates to 0
// loops.
const ClampCase kClampCases[] = {
    {"negative", -1, 0, 0},
    {"not_a_number", std::numeric_limits<float>::quiet_NaN(), 0, 0},
    {"above_the_limit", 5, 4, 240},
    {"huge", 1e30f, 4, 240},
    {"infinite", std::numeric_limits<float>::infinity(), 4, 240},
    {"below_one_loop", 0.01f, 0.01f, 0},
};

class DishSpeed : public Bars, public testing::WithParamInterface<ClampCase> {};

TEST_P(DishSpeed, IsKeptWithinZeroToFourWithDefinedLoops) {
    const ClampCase& c = GetParam();
    open();
    // Starting from 2, which no case expects, means a call that changed nothing would fail in
    // every case.
    game->m_dish->p_SetTimeMod(2);
    bb_workshopbars_SetDishSpeed(game->m_dish.get(), c.speed);
    EXPECT_FLOAT_EQ(game->m_dish->p_TimeModifier(), c.modifier);
    EXPECT_EQ(game->m_dish->p_LoopsPerSecond(), c.loops);
}

INSTANTIATE_TEST_SUITE_P(Cases, DishSpeed, testing::ValuesIn(kClampCases),
                         [](const testing::TestParamInfo<ClampCase>& i) { return std::string(i.param.name); });

TEST_F(Bars, TheBracketsStepTheSpeedAndStopAtTheEnds) {
    open();
    // Each press gets an update of its own. From 100% the two presses go to 200% and then 300%,
    // and both have to appear in the log.
    step({c_TimeMenu::m_KEY_FASTER});
    step({c_TimeMenu::m_KEY_FASTER});
    EXPECT_EQ(label(), "300%");
    EXPECT_EQ(game->m_dish->p_LoopsPerSecond(), 180);
    const std::string log = takeLog();
    EXPECT_NE(log.find("- simulation speed 200%, 120 loops a second\n"), std::string::npos) << log;
    EXPECT_NE(log.find("- simulation speed 300%, 180 loops a second\n"), std::string::npos) << log;
    // The first of these presses reaches 400%, the second finds no higher value and stays there.
    // One press down then gives 300%, so the extra press was not stored up.
    step({c_TimeMenu::m_KEY_FASTER});
    step({c_TimeMenu::m_KEY_FASTER});
    EXPECT_EQ(label(), "400%");
    step({c_TimeMenu::m_KEY_SLOWER});
    EXPECT_EQ(label(), "300%");
    EXPECT_FLOAT_EQ(game->m_dish->p_TimeModifier(), 3);
    // Five presses lead from 300% to 0%, by way of 200%, 100%, 75% and 50%. The remaining three
    // check that the speed stays at the lower end.
    for (int i = 0; i < 8; ++i) step({c_TimeMenu::m_KEY_SLOWER});
    EXPECT_EQ(label(), "0%");
    EXPECT_FLOAT_EQ(game->m_dish->p_TimeModifier(), 0);
}

TEST_F(Bars, TheWheelStepsTheSpeedOnlyOverTheClockOneValuePerUpdate) {
    open();
    // The pointer is placed away from the clock, and an update follows so that the hover state is
    // settled before the wheel turns.
    moveTo(500, 400);
    step();
    wheel(3);
    step();
    EXPECT_EQ(label(), "100%");
    moveTo(nav().m_timeMenu->m_clockIcon);
    step();
    // Three notches in one update raise the speed by one value, from 100% to 200%. The five
    // notches back below likewise lower it by one value only.
    wheel(3);
    step();
    EXPECT_EQ(label(), "200%");
    wheel(-5);
    step();
    EXPECT_EQ(label(), "100%");
}

TEST_F(Bars, TheClockOpensTheSliderAndARightClickAnywhereClosesIt) {
    open();
    click(nav().m_timeMenu->m_clockIcon);
    EXPECT_TRUE(slider().m_shown);
    step();
    const auto& lit = nav().m_timeMenu->m_highlighted;
    // Counting for exactly one entry also catches the clock being added to the highlighted list
    // again on the second update.
    EXPECT_EQ(std::count(lit.begin(), lit.end(), nav().m_timeMenu->m_clockIcon), 1);
    moveTo(700, 500);
    // Button 2 is the right button. The pointer is far from both clock and slider, so the click
    // needs no target.
    down(2);
    step();
    up(2);
    EXPECT_FALSE(slider().m_shown);
    EXPECT_TRUE(nav().m_timeMenu->m_highlighted.empty());
}

// The slider hangs under the clock, where the clock's tooltip would flip
// to from the top edge: while the dots show, the clock's tooltip does not
// cover them; closed, the tooltip comes back.
TEST_F(Bars, WhileTheSliderIsOpenTheClocksTooltipLeavesTheDotsFree) {
    open();
    click(nav().m_timeMenu->m_clockIcon);
    ASSERT_TRUE(slider().m_shown);
    moveTo(nav().m_timeMenu->m_clockIcon);
    // Enough updates over the clock for its tooltip to fade in if nothing holds it back.
    steps(20);
    Ref<c_ZelGuiTooltip> tip = nav().m_timeMenu->p_GetToolTipForIcon(nav().m_timeMenu->m_clockIcon);
    ASSERT_TRUE(tip);
    const Ref<c_Vector2> t = tip->p_GetDrawPos();
    for (const Ref<c_ZelGuiElement>& dot : slider().m_dotIcons) {
        const Ref<c_Vector2> d = dot->p_GetDrawPos();
        // Two rectangles are apart when one ends before the other begins on either axis, so one
        // true comparison of the four is enough. Touching edges count as apart.
        const bool apart = t->p_x() + tip->m_size->p_x() <= d->p_x() || d->p_x() + dot->m_size->p_x() <= t->p_x() ||
                           t->p_y() + tip->m_size->p_y() <= d->p_y() || d->p_y() + dot->m_size->p_y() <= t->p_y();
        // Either outcome is accepted: the tooltip lies clear of the dot, or it overlaps but is
        // fully faded out.
        EXPECT_TRUE(apart || tip->p_GetFade() <= 0) << "the clock's tooltip over a dot";
    }
    moveTo(700, 500);
    down(2);
    step();
    up(2);
    ASSERT_FALSE(slider().m_shown);
    moveTo(nav().m_timeMenu->m_clockIcon);
    steps(20);
    // Without this check a tooltip that never appears at all would pass the loop above.
    EXPECT_GT(tip->p_GetFade(), 0) << "the tooltip again with the slider closed";
}

// The dish steps as the frame clock goes on: each update here is one step
// long (16 ms at 60 loops a second), so a single step shows as one.
TEST_F(Bars, EnterTakesOneStepOnlyWhilePaused) {
    open();
    c_DishEngine& dish = *game->m_dish;
    c_TimeKeeper::m_main->m_time = 1000;
    // Runs one update with the clock moved on by 16 ms and returns how many steps the dish took in
    // it, as the difference of its running counter.
    auto stepsIn = [&](std::initializer_list<int32_t> hits) {
        const int64_t before = dish.m_stepsRun;
        c_TimeKeeper::m_main->m_time += 16;
        step(hits);
        return dish.m_stepsRun - before;
    };
    // Two presses lower the speed from 100% through 75% to 50%, so the dish is slowed but still
    // running when Enter comes.
    step({c_TimeMenu::m_KEY_SLOWER});
    step({c_TimeMenu::m_KEY_SLOWER});
    stepsIn({kKeyEnter});
    EXPECT_FLOAT_EQ(dish.p_TimeModifier(), 0.5f) << "running: Enter changes nothing";
    step({c_TimeMenu::m_KEY_SLOWER});
    ASSERT_FLOAT_EQ(dish.p_TimeModifier(), 0);
    // The baseline: time passes while paused and no step is taken, so the single step in the next
    // line can only come from Enter.
    EXPECT_EQ(stepsIn({}), 0);
    EXPECT_EQ(stepsIn({kKeyEnter}), 1);
    EXPECT_FLOAT_EQ(dish.p_TimeModifier(), 0) << "paused again after the step";
    // Enter counts for one update only; the next one without the key takes no further step.
    EXPECT_EQ(stepsIn({}), 0);
    EXPECT_EQ(label(), "0%");
}

// Back from live the slider and the dish are at 100 % again.
TEST_F(Bars, GoingBackToEditingSetsTheSliderToNormalSpeed) {
    openWithJetter();
    step({kKeySpace});
    // The speed is raised while live, so the return to 100% below is a real change and not the
    // starting value.
    step({c_TimeMenu::m_KEY_FASTER});
    EXPECT_EQ(label(), "200%");
    step({kKeyEscape});
    EXPECT_FALSE(game->m_live);
    step();
    // The slider and the dish each hold their own value, so both are checked along with the label.
    EXPECT_FLOAT_EQ(slider().p_GetValue(), 1);
    EXPECT_EQ(label(), "100%");
    EXPECT_FLOAT_EQ(game->m_dish->p_TimeModifier(), 1);
}

// ---------------------------------------------------------------- undo, redo, symmetry

struct HistoryCase {
    // The snapshots include the present state, so three of them allow two undos. After one undo
    // both directions are open, and after two only redo is left.
    const char* name;
    int32_t snapshots;
    int32_t undos;
    bool undo;
    bool redo;
};

void PrintTo(const HistoryCase& c, std::ostream* os) { *os << c.name; }

const HistoryCase kHistoryCases[] = {
    {"one_snapshot", 1, 0, false, false},
    {"three_snapshots", 3, 0, true, false},
    {"three_after_one_undo", 3, 1, true, true},
    {"three_after_two_undos", 3, 2, false, true},
};

class History : public Bars, public testing::WithParamInterface<HistoryCase> {};

TEST_P(History, UndoAndRedoAreOfferedByTheStacksPlace) {
    const HistoryCase& c = GetParam();
    open();
    while (stack().p_Count() < c.snapshots) {
        body().edits = 1;
        steps(2);
    }
    ASSERT_EQ(stack().p_Count(), c.snapshots);
    for (int i = 0; i < c.undos; ++i) step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl});
    // The cursor counts back from the newest snapshot: 0 is the newest, and each undo adds one.
    ASSERT_EQ(stack().m_cursor, c.undos);
    // Another update without keys, so the icons are read after they have had a chance to follow
    // the cursor.
    step();
    const c_EditorControlsMenu& bar = *nav().m_editorControls;
    EXPECT_EQ(bar.m_undoIcon->m_button->m_enabled, c.undo);
    EXPECT_FLOAT_EQ(bar.m_undoIcon->m_color->m_alpha, c.undo ? 1.0f : 0.3f);
    EXPECT_EQ(bar.m_redoIcon->m_button->m_enabled, c.redo);
    EXPECT_FLOAT_EQ(bar.m_redoIcon->m_color->m_alpha, c.redo ? 1.0f : 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Cases, History, testing::ValuesIn(kHistoryCases),
                         [](const testing::TestParamInfo<HistoryCase>& i) { return std::string(i.param.name); });

TEST_F(Bars, CtrlZUndoesCtrlShiftZRedoesAndNeverTheOther) {
    open();
    // With three snapshots, one undo puts the cursor in the middle, where undo and redo are both
    // possible and a key that did the wrong one would show.
    while (stack().p_Count() < 3) {
        body().edits = 1;
        steps(2);
    }
    step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl});
    ASSERT_EQ(stack().m_cursor, 1);
    // Ctrl+Shift+Z with undo available: a redo, no undo.
    step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl, kKeyShift});
    EXPECT_EQ(stack().m_cursor, 0);
    // Ctrl+Z with redo available: an undo, no redo.
    step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl});
    EXPECT_EQ(stack().m_cursor, 1);
    step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl});
    EXPECT_EQ(stack().m_cursor, 2);
    // Z alone does neither.
    step({c_EditorControlsMenu::m_KEY_UNDO});
    EXPECT_EQ(stack().m_cursor, 2);
    // The undone snapshot was handed over and rebuilt as the player's.
    EXPECT_EQ(bb_json_Print(game->m_playerCreature->m_savedJson), stack().m_snapshots[2]);
}

TEST_F(Bars, XTogglesSymmetryAndItsIconLightsInTheSameUpdate) {
    open();
    step({c_EditorControlsMenu::m_KEY_SYMMETRY});
    EXPECT_TRUE(body().symmetry);
    // The list is read right after the update that took the key, with no further step, so a light
    // that came one update late would fail.
    const auto& lit = nav().m_editorControls->m_highlighted;
    EXPECT_EQ(std::count(lit.begin(), lit.end(), nav().m_editorControls->m_symmetryIcon), 1);
    EXPECT_TRUE(game->p_LevelEditorSymmetry());
    step({c_EditorControlsMenu::m_KEY_SYMMETRY});
    EXPECT_FALSE(body().symmetry);
    EXPECT_TRUE(nav().m_editorControls->m_highlighted.empty());
}

TEST_F(Bars, WithoutBodyEditingTheEditorKeysDoNothing) {
    open("level.disable(\"edit_limbs\");");
    while (stack().p_Count() < 3) stack().p_AddStep(game->m_playerCreature->m_savedJson, true);
    // The stack was filled directly to three snapshots, so there is something to undo and a cursor
    // still at 0 means more than an empty history.
    step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl});
    step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl, kKeyShift});
    step({c_EditorControlsMenu::m_KEY_SYMMETRY});
    EXPECT_EQ(stack().m_cursor, 0);
    EXPECT_FALSE(body().symmetry);
}

// ---------------------------------------------------------------- the File menu

struct MenuCase {
    // The level flags with the icons they should leave. The save icon goes only when saving and
    // loading are both disabled, or when body editing is; the clear icon depends on body editing
    // alone.
    const char* name;
    const char* flags;
    bool save;
    bool burn;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

const MenuCase kMenuCases[] = {
    {"everything", "", true, true},
    {"loading_only", "level.disable(\"file_save\");", true, true},
    {"saving_only", "level.disable(\"file_load\");", true, true},
    {"no_files", "level.disable(\"file_save\"); level.disable(\"file_load\");", false, true},
    {"no_body_editing", "level.disable(\"edit_limbs\");", false, false},
};

class FileMenu : public Bars, public testing::WithParamInterface<MenuCase> {};

TEST_P(FileMenu, ShowsSaveAndClearByTheLevelsFlags) {
    const MenuCase& c = GetParam();
    open(c.flags);
    openFile();
    c_HamburgerMenu& menu = file();
    ASSERT_TRUE(menu.p_IsOpen());
    EXPECT_EQ(menu.m_saveIcon->p_IsEnabled(), c.save);
    EXPECT_EQ(menu.m_burnIcon->p_IsEnabled(), c.burn);
    // These four icons have to be enabled in every case, whatever the level disables.
    for (const auto& icon : {menu.m_patternsIcon, menu.m_controlsIcon, menu.m_optionsIcon, menu.m_homeIcon})
        EXPECT_TRUE(icon->p_IsEnabled());
    // Ctrl+S, with the menu closed, opens the file dialog only with the
    // save icon there.
    click(menu.m_hamburgerIcon);
    ASSERT_FALSE(menu.p_IsOpen());
    step({c_HamburgerMenu::m_KEY_SAVE}, {kKeyControl});
    // Comparing the modal with the file dialog gives a bool to match against the flag, so one line
    // covers both the cases that open it and those that must not.
    EXPECT_EQ(game->m_currentModal == nav().m_fileDialog, c.save);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileMenu, testing::ValuesIn(kMenuCases),
                         [](const testing::TestParamInfo<MenuCase>& i) { return std::string(i.param.name); });

TEST_F(Bars, AClickOutsideClosesTheMenuAClickOnItsIconsDoesNot) {
    open();
    openFile();
    click(file().m_controlsIcon);
    EXPECT_TRUE(file().p_IsOpen());
    EXPECT_TRUE(nav().m_cheatsheet->m_shown);
    // A point outside the menu; the update between press and release lets the menu see the click.
    moveTo(300, 700);
    down();
    step();
    up();
    EXPECT_FALSE(file().p_IsOpen());
    // The menu counts as closed at once, but its drop-down fades out over the following updates
    // and is hidden only at the end.
    steps(8);
    EXPECT_FALSE(file().m_dropDown->m_shown);
    EXPECT_EQ(file().m_dropDown->m_fade, 0.0f);
}

// A press and its release delivered before one update (a touchpad tap, a
// slow frame) open the menu on its icon and close it outside, of either
// button, as slower clicks do.
TEST_F(Bars, TapsOpenTheMenuAndATapOutsideClosesIt) {
    open();
    // The menu is opened with the left button in both rounds; only the button of the closing tap
    // changes.
    for (const int32_t button : {1, 2}) {
        SCOPED_TRACE(button == 1 ? "left" : "right");
        moveTo(file().m_hamburgerIcon);
        step();
        down();
        up();
        step();
        steps(6);
        ASSERT_TRUE(file().p_IsOpen());
        moveTo(300, 700);
        step();
        down(button);
        up(button);
        step();
        EXPECT_FALSE(file().p_IsOpen());
        // The drop-down finishes closing before the next round opens the menu again.
        steps(8);
    }
}

// A right click closes the menu but leaves the "File" tooltip off; only
// the "File" icon closing the menu brings it back.
TEST_F(Bars, AfterARightClickTheFileTooltipStaysOffUntilFileClosesTheMenu) {
    open();
    Ref<c_ZelGuiTooltip> tip = file().p_GetToolTipForIcon(file().m_hamburgerIcon);
    ASSERT_NE(tip, nullptr);
    openFile();
    // Opening the menu switches the tooltip off, which is the state the right click below has to
    // leave untouched.
    EXPECT_TRUE(tip->m_suppressed);
    moveTo(500, 500);
    down(2);
    step();
    up(2);
    EXPECT_FALSE(file().p_IsOpen());
    moveTo(file().m_hamburgerIcon);
    // Ten updates of hovering over the icon would give the tooltip time to return if the right
    // click had released it.
    steps(10);
    EXPECT_FALSE(tip->p_IsEnabled()) << "no tooltip over File";
    // The menu is closed at this point, so the first click opens it and only the second closes it
    // through the icon.
    click(file().m_hamburgerIcon);
    EXPECT_TRUE(file().p_IsOpen());
    click(file().m_hamburgerIcon);
    EXPECT_FALSE(file().p_IsOpen());
    EXPECT_FALSE(tip->m_suppressed);
}

TEST_F(Bars, ClearBurnsTheCreatureAndMakesABlankOne) {
    openWithJetter();
    // This reference keeps the old creature alive after the game has replaced it, so its dead flag
    // can still be read and the pointers compared.
    Ref<c_Creature> jetter = game->m_playerCreature;
    openFile();
    click(file().m_burnIcon);
    EXPECT_TRUE(jetter->m_dead);
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_NE(game->m_playerCreature, jetter);
    EXPECT_EQ(game->m_playerCreature->m_branches.size(), 1u);
    EXPECT_GE(body().clears, 1) << "the new creature leaves no tool held";
}

// The gear opens the options dialog through both the File menu and the
// hidden experiment bar: two activations in one update.
TEST_F(Bars, TheGearOpensTheOptionsDialog) {
    open();
    openFile();
    // The text returned is dropped, so the search below deals with messages from the gear's press
    // alone.
    takeLog();
    moveTo(file().m_optionsIcon);
    down();
    step();
    up();
    EXPECT_EQ(game->m_currentModal, nav().m_optionsDialog);
    EXPECT_TRUE(nav().m_optionsDialog->m_active);
    const std::string log = takeLog();
    const size_t first = log.find("~ activating modal ~");
    ASSERT_NE(first, std::string::npos);
    // Searching from one character past the first match finds a second, separate message, which
    // shows that both activations took place.
    EXPECT_NE(log.find("~ activating modal ~", first + 1), std::string::npos);
}

TEST_F(Bars, WhileLiveTheFileMenuAndHDoNothing) {
    openWithJetter();
    step({kKeySpace});
    ASSERT_TRUE(game->m_live);
    // Gives the File menu time to leave the screen after going live, before its state is checked.
    steps(10);
    EXPECT_FALSE(file().p_IsEnabled());
    step({c_HamburgerMenu::m_KEY_PATTERNS});
    step({c_HamburgerMenu::m_KEY_SAVE}, {kKeyControl});
    // The press is set by hand and the menu's update is called directly, so the menu itself has to
    // refuse while live, even if its icon can't be reached with the pointer.
    file().m_hamburgerIcon->m_button->m_pressed = true;
    file().p_UpdateMenu2(nav(), shop());
    EXPECT_FALSE(file().p_IsOpen());
    EXPECT_FALSE(nav().m_patternBook->m_shown);
    EXPECT_EQ(game->m_currentModal, nullptr);
}

}  // namespace
