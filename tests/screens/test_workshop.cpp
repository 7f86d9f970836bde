// The creature workshop with stand-in editors, headless: its loading stages
// with editors that load over several updates, what Escape closes or does
// in each situation, the undo snapshots that follow the editors' marks one
// update late, the focus and its fallback, End and F2, the file dialog's
// load mode, the web around the creature, and keys that nobody hears while
// a text box holds the keyboard.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/json.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "engine/input.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "levels/levelscript.h"
#include "pool/contestantmodal.h"
#include "pool/creatureselectbutton.h"
#include "pool/filemodal.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "screens/instructionmanual.h"
#include "screens/optionsmodal.h"
#include "script/value.h"
#include "tests/screens/workshop_fixture.h"
#include "tests/support/no_pictures.h"

namespace {

using vt_test::WorkshopTest;

// ---------------------------------------------------------------- loading

TEST_F(WorkshopTest, LoadingWaitsForEditorsThatTakeSeveralUpdates) {
    parts->bodyLoadSteps = 4;
    parts->brainLoadSteps = 3;
    writeLevel("slow", "");
    game = c_GameWindow::m_new();
    bb_gamewindows_game = game;
    game->p_InitMain2(headlessCanvas());
    game->p_SetLevel("slow/level.mc");
    int calls = 0;
    while (!game->m_workshop || !game->m_workshop->m_loaded) {
        game->p_UpdateLoading();
        if (game->m_workshop) ++calls;
        ASSERT_LT(calls, 100);
    }
    // After the update that made it: twelve stages, the body editor's
    // repeated three times, the brain editor's twice.
    EXPECT_EQ(calls - 1, 12 + 3 + 2);
    EXPECT_EQ(body().loadCalls, 4);
    EXPECT_EQ(brain().loadCalls, 3);
    // The body editor has the focus, and no tool of either is held.
    EXPECT_EQ(shop().m_focus, c_TeskWindow::m_FOCUS_BODY);
    EXPECT_TRUE(body().focused);
    EXPECT_FALSE(brain().focused);
    EXPECT_EQ(core().focus, "body");
    EXPECT_EQ(body().clears, 1);
    EXPECT_EQ(brain().clears, 1);
    // The bars draw their pictures late and leave their tooltips to the workshop.
    for (const Ref<c_ZelGuiElement>& e : shop().m_guiList) {
        if (auto bar = std::dynamic_pointer_cast<c_ZelGuiMenubar>(e)) {
            EXPECT_TRUE(bar->m_delayDraw);
            EXPECT_FALSE(bar->m_drawTooltips);
        }
    }
}

// ---------------------------------------------------------------- Escape

enum class Before { OptionsNow, Manual, Book, Brain, LiveToggle, LiveKept, Editing };

struct EscapeCase {
    const char* name;
    Before setup;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

const EscapeCase kEscapeCases[] = {
    {"options_opened_in_the_same_update_close", Before::OptionsNow},
    {"an_open_manual_is_dropped", Before::Manual},
    {"the_pattern_book_hides", Before::Book},
    {"the_brain_gives_the_focus_back", Before::Brain},
    {"live_goes_back_to_editing", Before::LiveToggle},
    {"live_where_the_level_keeps_it_asks_to_leave", Before::LiveKept},
    {"editing_asks_to_leave", Before::Editing},
};

class EscapeCascade : public WorkshopTest, public testing::WithParamInterface<EscapeCase> {};

// Each situation comes with those below it that can be there at the same
// time (the gear cannot be pressed while live): Escape closes or does only
// the first thing that applies.
TEST_P(EscapeCascade, EscapeDoesTheFirstThingThatApplies) {
    const Before setup = GetParam().setup;
    vt_test::NoPictures pages({"manuals/demo_1.png"});
    open();
    const bool live = setup >= Before::Manual && setup <= Before::LiveKept;
    if (live) game->p_SetLive(true);
    if (setup == Before::LiveKept) disable(c_LevelFlag::m_CAN_TOGGLE_LIVE);
    if (setup <= Before::Brain) shop().p_SetFocus(c_TeskWindow::m_FOCUS_BRAIN, false);
    if (setup <= Before::Book) nav().m_patternBook->p_Show();
    if (setup <= Before::Manual) nav().m_openManual = c_InstructionManual::m_CreateManual("demo_1.gif", nullptr);
    ASSERT_TRUE(setup > Before::Manual || nav().m_openManual);
    step();
    if (setup == Before::OptionsNow) {
        // The File menu open and slid in; then the gear's press and Escape
        // in one update.
        nav().m_hamburgerMenu->p_SelectIcon(nav().m_hamburgerMenu->m_hamburgerIcon);
        steps(6);
        moveTo(nav().m_hamburgerMenu->m_optionsIcon);
        down();
        takeLog();
        step({kKeyEscape});
        up();
        EXPECT_NE(takeLog().find("~ activating modal ~"), std::string::npos);
    } else {
        step({kKeyEscape});
    }

    EXPECT_FALSE(nav().m_optionsDialog->m_active);
    EXPECT_EQ(nav().m_openManual != nullptr, setup == Before::OptionsNow);
    EXPECT_EQ(nav().m_patternBook->m_shown, setup < Before::Book);
    EXPECT_EQ(shop().m_focus, setup < Before::Brain ? c_TeskWindow::m_FOCUS_BRAIN : c_TeskWindow::m_FOCUS_BODY);
    EXPECT_EQ(game->m_live, live && setup != Before::LiveToggle);
    const bool asks = setup == Before::LiveKept || setup == Before::Editing;
    EXPECT_EQ(game->m_currentModal == game->m_confirmModal && game->m_confirmModal->m_active, asks);
}

INSTANTIATE_TEST_SUITE_P(Cases, EscapeCascade, testing::ValuesIn(kEscapeCases),
                         [](const testing::TestParamInfo<EscapeCase>& i) { return std::string(i.param.name); });

// While the options dialog stays open the screen does not update, so a
// later Escape leaves it open.
TEST_F(WorkshopTest, EscapeLeavesTheOptionsDialogOpenedInAnEarlierUpdate) {
    open();
    shop().p_OpenOptionsModal();
    step();
    step({kKeyEscape});
    EXPECT_TRUE(nav().m_optionsDialog->m_active);
    EXPECT_EQ(game->m_currentModal, nav().m_optionsDialog);
}

// ---------------------------------------------------------------- undo snapshots

TEST_F(WorkshopTest, AnEditGivesOneSnapshotAtTheStartOfTheNextUpdate) {
    open();
    step();
    const int32_t before = stack().p_Count();
    body().edits = 3;
    step();
    EXPECT_EQ(stack().p_Count(), before) << "the mark is read before the editors update";
    step();
    ASSERT_EQ(stack().p_Count(), before + 1) << "several edits, one snapshot";
    EXPECT_EQ(stack().m_snapshots.front(), bb_json_Print(game->m_playerCreature->m_savedJson));
    step();
    EXPECT_EQ(stack().p_Count(), before + 1);

    brain().edits = 1;
    body().edits = 1;
    steps(2);
    EXPECT_EQ(stack().p_Count(), before + 2) << "both marks, one snapshot";
}

TEST_F(WorkshopTest, NoSnapshotIsTakenWithoutACreatureOrOfOneWithoutParts) {
    open();
    step();
    const int32_t before = stack().p_Count();
    // A creature whose parts are all gone.
    Ref<c_Creature> player = game->m_playerCreature;
    const Ref<c_JsonArray> saved = player->m_savedJson;
    std::vector<Ref<c_Branch>> parts;
    parts.swap(player->m_branches);
    body().edits = 1;
    steps(2);
    EXPECT_EQ(stack().p_Count(), before);
    EXPECT_EQ(player->m_savedJson, saved) << "nothing was saved over it";
    parts.swap(player->m_branches);

    game->p_ClearPlayerCreature();
    body().edits = 1;
    steps(2);
    EXPECT_EQ(stack().p_Count(), before);
}

TEST_F(WorkshopTest, WhileLiveABrainChangePushesTheSavedArrayWithOnlyItsBrainRewritten) {
    open();
    game->p_SetLive(true);
    step();
    Ref<c_Creature> player = game->m_playerCreature;
    ASSERT_NE(player, nullptr);
    // A body element of the saved array that no save would write: it stays.
    Ref<c_JsonArray> saved = bb_json_ParseArray(bb_json_Print(player->m_savedJson));
    const int32_t bodyElement = 0;
    auto marker = c_JsonArray::m_new();
    marker->p_Push(c_JsonString::m_new("kept"));
    saved->p_Set(bodyElement, marker);
    player->m_savedJson = saved;
    const int32_t before = stack().p_Count();

    body().edits = 1;
    steps(2);
    EXPECT_EQ(stack().p_Count(), before) << "a body change while live is not kept";

    brain().edits = 1;
    steps(2);
    ASSERT_EQ(stack().p_Count(), before + 1);
    Ref<c_JsonArray> pushed = bb_json_ParseArray(stack().m_snapshots.front());
    ASSERT_NE(pushed, nullptr);
    EXPECT_EQ(bb_json_Print(pushed->p_Get(bodyElement)), "[\"kept\"]");
    Ref<c_JsonArray> whole = c_CreatureFile::m_SaveToJsonObject(*player);
    for (int32_t i = 0; i < whole->p_Length(); ++i) {
        if (i == bodyElement) continue;
        EXPECT_EQ(bb_json_Print(pushed->p_Get(i)), bb_json_Print(whole->p_Get(i))) << i;
    }
}

// ---------------------------------------------------------------- focus

TEST_F(WorkshopTest, WithoutACreatureTheFocusFallsBackToTheBodyWithTheClosingSound) {
    open();
    shop().p_SetFocus(c_TeskWindow::m_FOCUS_BRAIN, false);
    EXPECT_TRUE(brain().focused);
    EXPECT_EQ(core().focus, "brain");
    step();
    EXPECT_TRUE(line().brainFocused);
    c_Asset::m_sfxMap.erase(c_TeskWindow::m_FOCUS_SOUND_BODY);
    game->p_ClearPlayerCreature();
    step();
    EXPECT_EQ(shop().m_focus, c_TeskWindow::m_FOCUS_BODY);
    EXPECT_TRUE(body().focused);
    EXPECT_FALSE(brain().focused);
    EXPECT_EQ(core().focus, "body");
    EXPECT_FALSE(line().brainFocused);
    EXPECT_EQ(c_Asset::m_sfxMap.count(c_TeskWindow::m_FOCUS_SOUND_BODY), 1u) << "the closing sound was asked for";
}

// The level's "window_set_focus" with 2: kept, but neither editor takes it,
// the line stays off and Escape goes straight on to the leave question.
TEST_F(WorkshopTest, ALevelsFocusTwoIsKeptAndChangesNoEditor) {
    open();
    game->m_level->m_host->p_VMCall(nullptr, "window_set_focus", {c_VMValue::m_CreateFloat(2)});
    EXPECT_EQ(shop().m_focus, 2);
    EXPECT_EQ(game->p_LevelFocus(), 2);
    EXPECT_TRUE(body().focused);
    EXPECT_FALSE(brain().focused);
    step();
    EXPECT_FALSE(line().brainFocused);
    step({kKeyEscape});
    EXPECT_EQ(shop().m_focus, 2);
    EXPECT_EQ(game->m_currentModal, game->m_confirmModal);
}

// A focus value no integer holds is truncated through the checked
// conversion: a huge one is kept as a focus of no editor.
TEST_F(WorkshopTest, AFocusBeyondEveryIntegerChangesNoEditor) {
    open();
    game->m_level->m_host->p_VMCall(nullptr, "window_set_focus", {c_VMValue::m_CreateFloat(1e30f)});
    EXPECT_NE(shop().m_focus, c_TeskWindow::m_FOCUS_BRAIN);
    EXPECT_NE(shop().m_focus, c_TeskWindow::m_FOCUS_BODY);
    EXPECT_TRUE(body().focused);
}

TEST_F(WorkshopTest, TheCoreButtonAndTheBrainButtonHandTheFocusOver) {
    open();
    shop().p_ToggleFocus();
    EXPECT_TRUE(brain().focused);
    EXPECT_EQ(body().focusLosses, 1);
    EXPECT_TRUE(brain().paintTool);
    shop().p_ToggleFocus();
    EXPECT_TRUE(body().focused);
    EXPECT_EQ(brain().focusLosses, 1);
    const int32_t limbTools = body().limbTools;
    EXPECT_EQ(limbTools, 1);

    // The "Brain" button: to the brain with the paint tool; there, with the
    // paint tool closed, it opens it and keeps the focus; with it open, back.
    brain().paintTool = false;
    shop().p_HandleNeuronButtonPress();
    EXPECT_TRUE(brain().focused);
    EXPECT_TRUE(brain().paintTool);
    brain().paintTool = false;
    const int32_t clears = body().clears;
    shop().p_HandleNeuronButtonPress();
    EXPECT_TRUE(brain().focused);
    EXPECT_TRUE(brain().paintTool);
    EXPECT_EQ(body().clears, clears + 1);
    shop().p_HandleNeuronButtonPress();
    EXPECT_TRUE(body().focused);
    EXPECT_EQ(body().limbTools, limbTools + 1);
}

// ---------------------------------------------------------------- End and F2

TEST_F(WorkshopTest, EndTogglesFollowingTheCreatureAndF2LogsItsFile) {
    open();
    c_Camera& camera = *game->m_dish->m_camera;
    ASSERT_EQ(camera.m_follow.size(), 1u);
    camera.m_pan->p_Set11(40, 50);
    step({kKeyEnd});
    EXPECT_TRUE(camera.m_follow.empty());
    EXPECT_FLOAT_EQ(camera.m_pan->p_x(), 0);
    step({kKeyEnd});
    ASSERT_EQ(camera.m_follow.size(), 1u);
    EXPECT_EQ(camera.m_follow[0], game->m_playerCreature->p_GetBody());

    takeLog();
    step({c_TeskWindow::m_KEY_LOG_CREATURE});
    EXPECT_NE(takeLog().find("| " + bb_json_Print(game->m_playerCreature->m_savedJson) + "\n"), std::string::npos);
}

// F2 would read a missing creature's file and End has nothing to follow:
// without a creature both do nothing.
TEST_F(WorkshopTest, EndAndF2DoNothingWithoutACreature) {
    open();
    c_Camera& camera = *game->m_dish->m_camera;
    game->p_ClearPlayerCreature();
    camera.m_pan->p_Set11(40, 50);
    takeLog();
    step({kKeyEnd, c_TeskWindow::m_KEY_LOG_CREATURE});
    EXPECT_EQ(camera.m_follow.size(), 1u);
    EXPECT_FLOAT_EQ(camera.m_pan->p_x(), 40);
    EXPECT_EQ(takeLog().find("[["), std::string::npos);
}

// ---------------------------------------------------------------- the file dialog

struct FileCase {
    const char* name;
    bool fileSave;
    bool live;
    bool forced;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

const FileCase kFileCases[] = {
    {"editing_with_saving_allowed", true, false, false},
    {"without_file_save", false, false, true},
    {"while_live", true, true, true},
};

class FileDialog : public WorkshopTest, public testing::WithParamInterface<FileCase> {};

TEST_P(FileDialog, OpensInLoadModeWhereTheLevelForbidsSavingOrWhileLive) {
    const FileCase& c = GetParam();
    open();
    if (!c.fileSave) disable(c_LevelFlag::m_FILE_SAVE);
    if (c.live) game->p_SetLive(true);
    game->m_level->m_host->p_VMCall(nullptr, "open_creature_file_modal", {});
    ASSERT_EQ(game->m_currentModal, nav().m_fileDialog);
    EXPECT_TRUE(nav().m_fileDialog->m_active);
    EXPECT_EQ(nav().m_fileDialog->m_forcedLoad, c.forced);
    EXPECT_EQ(nav().m_fileDialog->m_folder, "creatures/");
    EXPECT_EQ(nav().m_fileDialog->m_extension, ".json");
}

INSTANTIATE_TEST_SUITE_P(Cases, FileDialog, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

// The race set-up dialog the level opens takes Escape itself (its leave
// question; the workshop's Escape does not run); "Go!" with two ready slots
// closes it, raises the level event and leaves the map for the level; a yes
// to the leave question leaves the game screen without the event.
TEST_F(WorkshopTest, TheLevelsRaceDialogRaisesTheEventOnGoAndLeavesOnYes) {
    open();
    game->m_level->m_host->p_VMCall(nullptr, "open_contestant_modal", {});
    c_ContestantModal& dialog = *nav().m_contestantDialog;
    ASSERT_EQ(game->m_currentModal, nav().m_contestantDialog);
    EXPECT_TRUE(dialog.m_active);
    step({kKeyEscape});
    EXPECT_TRUE(dialog.m_active);
    ASSERT_TRUE(dialog.m_confirm->m_active);
    EXPECT_EQ(dialog.m_confirm->m_questionLabel->m_text, "Return to the main menu?");
    EXPECT_NE(game->m_currentModal, game->m_confirmModal) << "the workshop's Escape did not run";
    step({kKeyEscape});
    EXPECT_FALSE(dialog.m_confirm->m_active);
    EXPECT_TRUE(dialog.m_active);

    // Two slots hold accepted creatures (their texts stand in here).
    for (size_t slot : {0u, 3u}) {
        dialog.m_buttons[slot]->m_creatureName = "racer" + std::to_string(slot);
        dialog.m_buttons[slot]->m_json = "[\"racer\"]";
    }
    step();
    takeLog();
    step({kKeyEnter});
    EXPECT_FALSE(dialog.m_active);
    EXPECT_EQ(game->m_currentModal, nullptr);
    const std::string log = takeLog();
    EXPECT_NE(log.find("Level script event: 'contestants_chosen'"), std::string::npos) << log;
    const c_LevelScreen::t_Results results = game->p_LevelContestantResults();
    EXPECT_EQ(results.at("contestant0"), "racer0");
    EXPECT_EQ(results.at("contestant1"), "");
    EXPECT_EQ(results.at("contestantjson3"), "[\"racer\"]");
    EXPECT_FALSE(game->m_endRequested);

    // Again, and leaving.
    game->m_level->m_host->p_VMCall(nullptr, "open_contestant_modal", {});
    step({kKeyEscape});
    ASSERT_TRUE(dialog.m_confirm->m_active);
    dialog.m_confirm->p_Answer(true);
    step();
    EXPECT_FALSE(dialog.m_active);
    EXPECT_EQ(takeLog().find("contestants_chosen"), std::string::npos);
    EXPECT_TRUE(game->m_endRequested);
}

// ---------------------------------------------------------------- the web

TEST_F(WorkshopTest, TheWebIsDrawnAroundTheCreatureOnlyWhileEditing) {
    open("level.enable(\"creature_is_hatched\");");
    Ref<c_DrawLayer> web = game->m_canvas->p_GetLayer("edit_spiderweb");
    ASSERT_NE(web, nullptr);
    auto drawn = [&] {
        const int32_t before = web->p_VertexCount();
        shop().p_DrawSpiderweb(game->m_canvas);
        return web->p_VertexCount() - before;
    };
    EXPECT_GT(drawn(), 0);
    game->p_SetLive(true);
    ASSERT_NE(game->m_playerCreature, nullptr);
    EXPECT_EQ(drawn(), 0);
    game->p_SetLive(false);
    EXPECT_GT(drawn(), 0);
    game->p_ClearPlayerCreature();
    EXPECT_EQ(drawn(), 0);
}

// ---------------------------------------------------------------- a text box types

TEST_F(WorkshopTest, NothingHearsTheKeysWhileATextBoxHoldsTheKeyboard) {
    open();
    nav().m_patternBook->p_Show();
    stack().p_AddStep(game->m_playerCreature->m_savedJson, true);
    c_Key::m_FocusOn("a text box");
    const int32_t cursor = stack().m_cursor;
    step({kKeyEscape, kKeySpace, 'H', 'X'});
    step({'Z', 'S'}, {kKeyControl});
    step({c_TimeMenu::m_KEY_FASTER});
    EXPECT_TRUE(nav().m_patternBook->m_shown);
    EXPECT_FALSE(game->m_live);
    EXPECT_FALSE(body().symmetry);
    EXPECT_EQ(stack().m_cursor, cursor);
    EXPECT_EQ(game->m_currentModal, nullptr);
    EXPECT_FLOAT_EQ(game->m_dish->p_TimeModifier(), 1.0f);
    c_Key::m_ClearFocus();
    step({kKeyEscape});
    EXPECT_FALSE(nav().m_patternBook->m_shown);
}

}  // namespace
