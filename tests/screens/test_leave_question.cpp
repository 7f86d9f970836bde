// The leave question says when leaving loses the player's creature: the
// level's end empties the workshop's autosave, or autosaving is off, and
// the creature on screen is in no file the player has (neither one the
// level gave nor one saved or loaded through the file dialog in this
// session and still in its file). A creature the autosave brought back is
// the player's own. Where the creature is kept, or the leave keeps the
// autosave while autosaving (a level that starts without the player's
// creature, quitting where no map is left), the question is the plain one.
// Every road that asks, asks the same: Escape, the File menu's "Exit to
// Map", the level leaving, the end screen's "< back", a forced load's Escape
// and the race set-up dialog's, its creature buttons' file dialog too. A
// load through the file dialog over a creature in no file asks first, and
// a file replaced outside the game loads as it is now.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "creature/branch.h"
#include "creature/creature.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "gui/zelguitextbox.h"
#include "levels/level.h"
#include "levels/raceend.h"
#include "pool/contestantmodal.h"
#include "pool/creatureselectbutton.h"
#include "pool/creatureserver.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "screens/workshopbars.h"
#include "tests/screens/workshop_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::ReadFile;
using vt_test::WriteFile;

// The level's update does what the test sets in its variable "do": goes
// live and keeps the game live ("live"), leaves ("leave"), completes
// ("complete"), opens the race set-up dialog ("race"), or makes the jetter
// the player's creature ("give") or lays it as the player's egg ("egg").
const char* const kLevelUpdate =
    "var update = func() { var level = registerlevel(); "
    "if (level.do == \"live\") { level.live = 1; level.disable(\"can_toggle_live\"); } "
    "if (level.do == \"give\") { level.add_creature(\"jetter\", \"player\"); } "
    "if (level.do == \"egg\") { level.add_creature(\"jetter\", \"egg\", \"player\"); } "
    "if (level.do == \"leave\") { level.leave_level(); } "
    "if (level.do == \"complete\") { level.complete(); } "
    "if (level.do == \"race\") { level.open_contestant_modal(); } "
    "level.do = \"\"; };";
// The end screen shows 2.7 seconds after the level is completed: 90
// updates at 30 a second, and its fade.
constexpr int kEndScreenUpdates = 120;
// Updates a widget shown now needs to fade in far enough to be clicked.
constexpr int kFadeIn = 15;
// The core's colour the player paints.
constexpr float kPainted = 0.25f;
constexpr float kPaintedAgain = 0.75f;
// The creature the shipped data folder holds.
const std::string kShipped = "jetter";

class LeaveAsked : public vt_test::WorkshopTest {
public:
    using WorkshopTest::click;
    using WorkshopTest::down;
    using WorkshopTest::nav;
    using WorkshopTest::step;
    using WorkshopTest::steps;
    using WorkshopTest::up;

    c_GameWindow& screen() { return *game; }

    // A level of the flags given whose update follows "do", loaded.
    void openLevel(const std::string& setinfo = "", const std::string& name = "leave") {
        writeLevel(name, setinfo, "level.do = \"\";");
        const auto path = *folder / ("levels/" + name + "/level.mc");
        std::string text = ReadFile(path);
        const std::string plain = "var update = func() { };";
        ASSERT_NE(text.find(plain), std::string::npos);
        text.replace(text.find(plain), plain.size(), kLevelUpdate);
        WriteFile(path, text);
        start(name);
        ASSERT_TRUE(game->m_loaded);
        step();
        levelLog = takeLog();
    }
    // The game quits as Ctrl+Q quits it: the autosave is written, the level
    // does not end.
    void quitTheGame() {
        game->p_BeforeQuit();
        game->p_CancelLoading();
        game.reset();
        bb_gamewindows_game.reset();
    }
    void levelDoes(const std::string& what) {
        game->m_level->m_variables["do"] = what;
        step();
    }
    // The player paints the core: the body editor marks the edit and the
    // workshop takes it into the history.
    void paint(float red) {
        ASSERT_NE(game->m_playerCreature, nullptr);
        game->m_playerCreature->m_core->m_colorR = red;
        body().edits = 1;
        steps(2);
    }
    void type(const std::string& text) {
        for (char ch : text) {
            bb_input_device->p_KeyEvent(kHostEventKeyChar, ch);
            step();
        }
    }
    c_FileModal& dialog() { return *nav().m_fileDialog; }
    // Ctrl+S and the side of the dialog's toggle.
    void openDialog(int32_t side) {
        step({c_HamburgerMenu::m_KEY_SAVE}, {kKeyControl});
        ASSERT_TRUE(dialog().m_active) << "Ctrl+S opened no file dialog";
        if (dialog().m_selector->m_modeToggle->m_state != side) step({kKeyTab});
    }
    // The name and Enter; a question it brings stays open.
    void enterName(const std::string& name) {
        type(name);
        step({kKeyEnter});
        steps(2);
    }
    // The dialog's question, once asked; "" when none is open.
    std::string dialogAsks() {
        const c_ConfirmModal& confirm = *dialog().m_confirm;
        return confirm.m_active ? confirm.m_questionLabel->m_text : "";
    }
    // YES of the dialog's question, once it has faded in.
    void yes() {
        steps(kFadeIn);
        click(dialog().m_confirm->m_yesButton);
        steps(2);
    }
    // The dialog on the side given, the name and Enter, and YES of a
    // question that brings; the dialog is closed then.
    void fileDialog(int32_t side, const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(openDialog(side));
        enterName(name);
        if (!dialogAsks().empty()) yes();
        ASSERT_FALSE(dialog().m_active);
    }
    void save(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(fileDialog(c_FileModal::m_STATE_SAVE, name));
        ASSERT_TRUE(std::filesystem::exists(*folder / ("creatures/" + name + ".json"))) << takeLog();
    }
    void load(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(fileDialog(c_FileModal::m_STATE_LOAD, name));
        ASSERT_NE(game->m_playerCreature, nullptr);
        ASSERT_EQ(game->m_playerCreature->m_name, name);
    }
    // The name typed, its delete button and YES.
    void deleteThroughTheDialog(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(openDialog(c_FileModal::m_STATE_LOAD));
        type(name);
        steps(kFadeIn);
        click(dialog().m_selector->m_deleteButton);
        ASSERT_EQ(dialogAsks(), "Delete creature " + name + " from the disc?");
        yes();
        ASSERT_FALSE(std::filesystem::exists(*folder / ("creatures/" + name + ".json"))) << takeLog();
        step({kKeyEscape});
        ASSERT_FALSE(dialog().m_active);
    }
    // Ctrl+Z.
    void undo() {
        step({c_EditorControlsMenu::m_KEY_UNDO}, {kKeyControl});
        steps(2);
    }
    // The game screen's question, once asked; "" when none is open.
    std::string gameQuestion() const {
        return game->m_currentModal == game->m_confirmModal && game->m_confirmModal->m_active
                   ? game->m_confirmModal->m_questionLabel->m_text
                   : "";
    }
    // A tap, read in the next update.
    void tap() {
        down();
        up();
        step();
    }
    std::string escapeAsks() {
        step({kKeyEscape});
        return gameQuestion();
    }

    // The log of the level's start.
    std::string levelLog;
};

// ---------------------------------------------------------------- where the creature would be lost

struct LostCase {
    const char* name;
    const char* setinfo;
    bool fromTestPlay;  // started from the room editor's test play
    std::function<void(LeaveAsked&)> before;
    const std::string* question;
};
void PrintTo(const LostCase& c, std::ostream* os) { *os << c.name; }

const LostCase kLostCases[] = {
    {"Edited", "", false, [](LeaveAsked& t) { t.paint(kPainted); }, &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"SavedThenEdited", "", false,
     [](LeaveAsked& t) {
         t.save("mine");
         t.paint(kPainted);
     },
     &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"LoadedThenEdited", "", false,
     [](LeaveAsked& t) {
         t.load(kShipped);
         t.paint(kPainted);
     },
     &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"SavedThenLoadedAnotherThenEdited", "", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.save("mine");
         t.load(kShipped);
         t.paint(kPaintedAgain);
     },
     &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    // A creature that plays counts by its file: the history's current step.
    {"EditedThenLive", "", false,
     [](LeaveAsked& t) {
         t.load(kShipped);
         t.paint(kPainted);
         t.levelDoes("live");
         ASSERT_TRUE(t.screen().m_live);
     },
     &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"EditedThenHatchedFromItsEgg", "level.disable(\"creature_is_hatched\");", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.levelDoes("live");
         t.tap();
         ASSERT_NE(t.screen().m_playerCreature, nullptr) << "the egg did not hatch";
     },
     &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"EditedInTestPlay", "", true, [](LeaveAsked& t) { t.paint(kPainted); },
     &c_GameWindow::m_UNSAVED_PREVIOUS_QUESTION},
};

// A creature deleted through the dialog is in that file no more.
const LostCase kDeletedCases[] = {
    {"SavedThenDeleted", "", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.save("mine");
         t.deleteThroughTheDialog("mine");
     },
     &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"LoadedThenDeleted", "", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.save("mine");
         t.paint(kPaintedAgain);
         t.save("other");
         t.load("mine");
         t.deleteThroughTheDialog("mine");
     },
     &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
};

class CreatureLost : public LeaveAsked, public testing::WithParamInterface<LostCase> {};

TEST_P(CreatureLost, TheQuestionSaysSo) {
    host->modeToReturnTo = GetParam().fromTestPlay;
    ASSERT_NO_FATAL_FAILURE(openLevel(GetParam().setinfo));
    ASSERT_NO_FATAL_FAILURE(GetParam().before(*this));
    EXPECT_EQ(escapeAsks(), *GetParam().question);
    EXPECT_NE(takeLog().find("asking to leave: " + *GetParam().question), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreatureLost, testing::ValuesIn(kLostCases),
                         [](const testing::TestParamInfo<LostCase>& i) { return vt_test::CaseName(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Deleted, CreatureLost, testing::ValuesIn(kDeletedCases),
                         [](const testing::TestParamInfo<LostCase>& i) { return vt_test::CaseName(i.param.name); });

// ---------------------------------------------------------------- where it is kept

const LostCase kKeptCases[] = {
    {"TheLevelsCreatureUntouched", "", false, [](LeaveAsked&) {}, &c_GameWindow::m_RETURN_QUESTION},
    {"EditedBackToTheLevelsCreature", "", false,
     [](LeaveAsked& t) {
         const float red = t.screen().m_playerCreature->m_core->m_colorR;
         t.paint(kPainted);
         t.paint(red);
     },
     &c_GameWindow::m_RETURN_QUESTION},
    {"SavedThenUnchanged", "", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.save("mine");
     },
     &c_GameWindow::m_RETURN_QUESTION},
    {"Loaded", "", false, [](LeaveAsked& t) { t.load(kShipped); }, &c_GameWindow::m_RETURN_QUESTION},
    {"EditedThenLoadedWhatWasSaved", "", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.save("mine");
         t.paint(kPaintedAgain);
         t.load("mine");
     },
     &c_GameWindow::m_RETURN_QUESTION},
    {"SavedThenLive", "", false,
     [](LeaveAsked& t) {
         t.load(kShipped);
         t.paint(kPainted);
         t.save("mine");
         t.levelDoes("live");
         ASSERT_TRUE(t.screen().m_live);
     },
     &c_GameWindow::m_RETURN_QUESTION},
    {"ACreatureTheLevelMadeThePlayers", "", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.levelDoes("give");
         ASSERT_EQ(t.screen().m_playerCreature->m_name, kShipped);
     },
     &c_GameWindow::m_RETURN_QUESTION},
    // Live, the player's own egg hatched; then the level lays the jetter as
    // the player's egg, and a tap hatches it.
    {"ACreatureHatchedFromAnEggTheLevelLaid", "level.disable(\"creature_is_hatched\");", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.levelDoes("live");
         t.tap();
         ASSERT_NE(t.screen().m_playerCreature, nullptr);
         t.levelDoes("egg");
         t.step();
         t.tap();
         ASSERT_NE(t.screen().m_playerCreature, nullptr);
         ASSERT_EQ(t.screen().m_playerCreature->m_name, kShipped);
     },
     &c_GameWindow::m_RETURN_QUESTION},
    {"SavedInTestPlay", "", true,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.save("mine");
     },
     &c_GameWindow::m_PREVIOUS_QUESTION},
};

class CreatureKept : public LeaveAsked, public testing::WithParamInterface<LostCase> {};

TEST_P(CreatureKept, TheQuestionIsPlain) {
    host->modeToReturnTo = GetParam().fromTestPlay;
    ASSERT_NO_FATAL_FAILURE(openLevel(GetParam().setinfo));
    ASSERT_NO_FATAL_FAILURE(GetParam().before(*this));
    EXPECT_EQ(escapeAsks(), *GetParam().question);
}

INSTANTIATE_TEST_SUITE_P(Cases, CreatureKept, testing::ValuesIn(kKeptCases),
                         [](const testing::TestParamInfo<LostCase>& i) { return vt_test::CaseName(i.param.name); });

// Every creature saved or loaded in this session is in its file, not only
// the newest.
const LostCase kSessionCases[] = {
    {"SavedThenLoadedAnotherThenUndoneBack", "", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.save("mine");
         t.load(kShipped);
         t.undo();
         ASSERT_EQ(t.screen().m_playerCreature->m_core->m_colorR, kPainted);
     },
     &c_GameWindow::m_RETURN_QUESTION},
    {"SavedThenSavedAnotherThenUndoneBack", "", false,
     [](LeaveAsked& t) {
         t.paint(kPainted);
         t.save("mine");
         t.paint(kPaintedAgain);
         t.save("other");
         t.undo();
         ASSERT_EQ(t.screen().m_playerCreature->m_core->m_colorR, kPainted);
     },
     &c_GameWindow::m_RETURN_QUESTION},
};

INSTANTIATE_TEST_SUITE_P(Session, CreatureKept, testing::ValuesIn(kSessionCases),
                         [](const testing::TestParamInfo<LostCase>& i) { return vt_test::CaseName(i.param.name); });

// ---------------------------------------------------------------- the creature the autosave brought back

// The creature built in a first level is kept by the quit's autosave; the
// next start of a level brings it back, and it is the player's own, in no
// file: leaving at once warns, whichever level it is.
struct AutosaveRoad {
    const char* name;
    const char* firstLevel;
    bool fromTestPlay;  // the level is the room editor's test play
    const std::string* question;
};
void PrintTo(const AutosaveRoad& c, std::ostream* os) { *os << c.name; }

const AutosaveRoad kAutosaveRoads[] = {
    {"TheSameLevelAgain", "leave", false, &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"AnotherLevel", "other", false, &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"TheRoomEditorsTestPlay", "other", true, &c_GameWindow::m_UNSAVED_PREVIOUS_QUESTION},
};

class AutosavedCreature : public LeaveAsked, public testing::WithParamInterface<AutosaveRoad> {};

TEST_P(AutosavedCreature, IsThePlayersOwnAndLeavingAtOnceWarns) {
    const AutosaveRoad& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openLevel("", c.firstLevel));
    paint(kPainted);
    quitTheGame();
    ASSERT_FALSE(ReadFile(autosavePath()).empty()) << "the quit kept the creature";

    host->modeToReturnTo = c.fromTestPlay;
    ASSERT_NO_FATAL_FAILURE(openLevel());
    ASSERT_NE(levelLog.find("Show: Loaded autosave."), std::string::npos) << levelLog;
    ASSERT_EQ(game->m_playerCreature->m_core->m_colorR, kPainted);
    EXPECT_EQ(escapeAsks(), *c.question);
}

INSTANTIATE_TEST_SUITE_P(Roads, AutosavedCreature, testing::ValuesIn(kAutosaveRoads),
                         [](const testing::TestParamInfo<AutosaveRoad>& i) { return vt_test::CaseName(i.param.name); });

// The creature the setting names, with which the level started, stays the
// level's after the player saved and loaded others.
TEST_F(LeaveAsked, TheNamedCreatureTheLevelStartedWithStaysTheLevels) {
    c_Options::m_Set2(c_GameWindow::m_CREATURE_SETTING, kShipped, false);
    ASSERT_NO_FATAL_FAILURE(openLevel());
    ASSERT_NE(game->m_playerCreature, nullptr);
    ASSERT_EQ(game->m_playerCreature->m_name, kShipped);
    const float red = game->m_playerCreature->m_core->m_colorR;
    paint(kPainted);
    save("mine");
    paint(red);
    EXPECT_EQ(escapeAsks(), c_GameWindow::m_RETURN_QUESTION);
}

// ---------------------------------------------------------------- leaves that keep the autosave

struct KeepingCase {
    const char* name;
    const char* setinfo;
    bool autosave;    // the setting "autosave_creatures"
    bool canExitMap;  // a map to leave to
    const std::string* question;
};
void PrintTo(const KeepingCase& c, std::ostream* os) { *os << c.name; }

const KeepingCase kKeepingCases[] = {
    {"ALevelWithoutThePlayersCreature", "level.disable(\"creature_at_start\");", true, true,
     &c_GameWindow::m_RETURN_QUESTION},
    {"QuittingWhereNoMapIsLeft", "", true, false, &c_GameWindow::m_QUIT_QUESTION},
};

// With autosaving off nothing of the level is kept for the next visit: an
// edited creature in no file is lost, whether or not the level started
// with the player's creature.
const KeepingCase kAutosaveOffCases[] = {
    {"AutosaveOff", "", false, true, &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
    {"AutosaveOffInALevelWithoutThePlayersCreature", "level.disable(\"creature_at_start\");", false, true,
     &c_GameWindow::m_UNSAVED_RETURN_QUESTION},
};

class AutosaveKept : public LeaveAsked, public testing::WithParamInterface<KeepingCase> {};

TEST_P(AutosaveKept, TheQuestionWarnsOnlyWhereNothingKeepsTheEditedCreature) {
    const KeepingCase& c = GetParam();
    c_Options::m_Set(c_TeskWindow::m_AUTOSAVE_SETTING, c.autosave, false);
    bb_globals_CAN_EXIT_MAP = c.canExitMap;
    ASSERT_NO_FATAL_FAILURE(openLevel(c.setinfo));
    // A level without the player's creature gets one only from the player.
    if (!game->m_playerCreature) {
        ASSERT_NO_FATAL_FAILURE(load(kShipped));
    }
    paint(kPainted);
    EXPECT_EQ(escapeAsks(), *c.question);
}

INSTANTIATE_TEST_SUITE_P(Cases, AutosaveKept, testing::ValuesIn(kKeepingCases),
                         [](const testing::TestParamInfo<KeepingCase>& i) { return vt_test::CaseName(i.param.name); });
INSTANTIATE_TEST_SUITE_P(Off, AutosaveKept, testing::ValuesIn(kAutosaveOffCases),
                         [](const testing::TestParamInfo<KeepingCase>& i) { return vt_test::CaseName(i.param.name); });

// ---------------------------------------------------------------- a load over the creature

// A load through the file dialog, from the disc or the pool, over a creature
// in no file asks first: yes loads, no keeps the creature on screen and the
// dialog open with nothing read.
struct LoadOverCase {
    const char* name;
    bool pool;
    bool yes;
};
void PrintTo(const LoadOverCase& c, std::ostream* os) { *os << c.name; }

const LoadOverCase kLoadsOver[] = {
    {"FromTheDiscYes", false, true},
    {"FromTheDiscNo", false, false},
    {"FromThePoolYes", true, true},
    {"FromThePoolNo", true, false},
};

class LoadOverAnUnsavedCreature : public LeaveAsked, public testing::WithParamInterface<LoadOverCase> {
protected:
    void SetUp() override {
        LeaveAsked::SetUp();
        savedFetcher_ = c_CreatureEntryHelper::m_main;
        c_CreatureEntryHelper::m_main = bb_New<c_CreatureEntryHelper>();
    }
    void TearDown() override {
        c_CreatureEntryHelper::m_main = savedFetcher_;
        LeaveAsked::TearDown();
    }
    // The pool lists the shipped creature; its ONLINE half clicked.
    void chooseThePool() {
        c_CreatureEntryHelper::m_main->m_names = {kShipped};
        c_CreatureEntryHelper::m_main->m_state = c_CreatureEntryHelper::m_STATE_SUCCEEDED;
        steps(kFadeIn);
        const Ref<c_ZelGuiSwitch>& toggle = dialog().m_selector->m_onlineToggle;
        const Ref<c_Vector2> at = toggle->p_GetDrawPos();
        moveTo(at->p_x() + toggle->m_size->p_x() * 3 / 4, at->p_y() + toggle->m_size->p_y() / 2);
        down();
        step();
        up();
        step();
        ASSERT_TRUE(dialog().m_selector->p_FileOnline());
    }

private:
    Ref<c_CreatureEntryHelper> savedFetcher_;
};

TEST_P(LoadOverAnUnsavedCreature, AsksFirst) {
    const LoadOverCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(openLevel());
    paint(kPainted);
    const Ref<c_Creature> built = game->m_playerCreature;
    ASSERT_NO_FATAL_FAILURE(openDialog(c_FileModal::m_STATE_LOAD));
    if (c.pool) {
        ASSERT_NO_FATAL_FAILURE(chooseThePool());
    }
    takeLog();
    enterName(kShipped);
    ASSERT_EQ(dialogAsks(), c_GameWindow::m_UnsavedLoadQuestion(kShipped));
    if (c.yes) {
        yes();
        EXPECT_FALSE(dialog().m_active);
        if (c.pool) {
            ASSERT_FALSE(server->sent.empty());
            ASSERT_EQ(server->sent.back().kind, "load");
            server->Finish(server->sent.back().request, c_CreatureServer::m_STATUS_OK,
                           vt_test::ShippedCreature(kShipped));
            steps(2);
        }
        ASSERT_NE(game->m_playerCreature, built);
        EXPECT_EQ(game->m_playerCreature->m_name, kShipped);
        return;
    }
    step({kKeyEscape});
    steps(2);
    EXPECT_TRUE(dialog().m_active) << "the dialog stays open";
    EXPECT_EQ(dialog().m_textBox->m_text, kShipped);
    EXPECT_EQ(game->m_playerCreature, built);
    EXPECT_EQ(game->m_playerCreature->m_core->m_colorR, kPainted);
    EXPECT_EQ(takeLog().find("requesting a load"), std::string::npos) << "nothing is read";
}

INSTANTIATE_TEST_SUITE_P(Roads, LoadOverAnUnsavedCreature, testing::ValuesIn(kLoadsOver),
                         [](const testing::TestParamInfo<LoadOverCase>& i) { return vt_test::CaseName(i.param.name); });

// A core alone, whoever made it (here the File menu's Clear in a level
// that started with the creature the setting names), holds nothing of the
// player's: a load over it asks nothing.
TEST_F(LeaveAsked, ALoadOverACoreAloneAsksNothing) {
    c_Options::m_Set2(c_GameWindow::m_CREATURE_SETTING, "drifter", false);
    ASSERT_NO_FATAL_FAILURE(openLevel());
    ASSERT_GT(game->m_playerCreature->m_branches.size(), 1u);
    c_HamburgerMenu& menu = *nav().m_hamburgerMenu;
    click(menu.m_hamburgerIcon);
    steps(kFadeIn);
    click(menu.m_burnIcon);
    ASSERT_EQ(game->m_playerCreature->m_branches.size(), 1u) << "cleared";
    ASSERT_NO_FATAL_FAILURE(openDialog(c_FileModal::m_STATE_LOAD));
    enterName(kShipped);
    EXPECT_EQ(dialogAsks(), "");
    EXPECT_EQ(game->m_playerCreature->m_name, kShipped);
}

// ---------------------------------------------------------------- a file changed outside the game

// "mine" replaced outside the game between two loads: the second load shows
// the file as it is now, and a save over "mine" after it asks and, on yes,
// writes the creature on screen.
TEST_F(LeaveAsked, AFileReplacedOutsideTheGameLoadsAsItIsAndASaveOverItAsks) {
    ASSERT_NO_FATAL_FAILURE(openLevel());
    paint(kPainted);
    save("mine");
    load("mine");
    const auto mine = *folder / "creatures/mine.json";
    WriteFile(mine, vt_test::ShippedCreature(kShipped));
    load("mine");
    EXPECT_GT(game->m_playerCreature->m_branches.size(), 1u) << "the jetter now in the file";
    paint(kPaintedAgain);

    ASSERT_NO_FATAL_FAILURE(openDialog(c_FileModal::m_STATE_SAVE));
    enterName("mine");
    ASSERT_EQ(dialogAsks(), "Overwrite 'mine' on disc?");
    yes();
    const Ref<c_JsonArray> written = bb_json_ParseArray(ReadFile(mine));
    ASSERT_NE(written, nullptr);
    EXPECT_TRUE(c_CreatureFile::m_SameCreature(
        c_CreatureFile::m_ComparableText(*written),
        c_CreatureFile::m_ComparableText(*game->p_PlayerCreatureFile(*game->m_playerCreature))))
        << "the file holds the creature on screen";
}

// ---------------------------------------------------------------- the roads that ask

struct RoadCase {
    const char* name;
    const char* setinfo;
    // Asks through the road and gives the question shown ("" for none).
    std::function<std::string(LeaveAsked&)> ask;
};
void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

std::string dialogQuestion(const c_ConfirmModal& confirm) {
    return confirm.m_active ? confirm.m_questionLabel->m_text : "";
}

const RoadCase kRoads[] = {
    {"Escape", "", [](LeaveAsked& t) { return t.escapeAsks(); }},
    {"ExitToMap", "",
     [](LeaveAsked& t) {
         c_HamburgerMenu& menu = *t.nav().m_hamburgerMenu;
         t.click(menu.m_hamburgerIcon);
         t.steps(kFadeIn);
         t.click(menu.m_homeIcon);
         return t.gameQuestion();
     }},
    {"TheLevelLeaves", "",
     [](LeaveAsked& t) {
         t.levelDoes("leave");
         return t.gameQuestion();
     }},
    {"TheEndScreensBack", "",
     [](LeaveAsked& t) {
         t.levelDoes("complete");
         t.steps(kEndScreenUpdates);
         t.click(t.screen().m_level->m_endScreen->m_backButton);
         return t.gameQuestion();
     }},
    {"AForcedLoadsEscape", "level.disable(\"file_save\");",
     [](LeaveAsked& t) {
         t.step({c_HamburgerMenu::m_KEY_SAVE}, {kKeyControl});
         c_FileModal& dialog = *t.nav().m_fileDialog;
         EXPECT_TRUE(dialog.m_forcedLoad);
         t.step({kKeyEscape});
         return dialogQuestion(*dialog.m_confirm);
     }},
    {"TheRaceSetUpsEscape", "",
     [](LeaveAsked& t) {
         t.levelDoes("race");
         c_ContestantModal& race = *t.nav().m_contestantDialog;
         EXPECT_TRUE(race.m_active);
         t.step({kKeyEscape});
         return dialogQuestion(*race.m_confirm);
     }},
    {"TheRaceSetUpsFileDialogsEscape", "",
     [](LeaveAsked& t) {
         t.levelDoes("race");
         c_ContestantModal& race = *t.nav().m_contestantDialog;
         t.steps(kFadeIn);
         t.click(race.m_buttons[0]);
         EXPECT_TRUE(race.m_fileDialog->m_active);
         t.step({kKeyEscape});
         return dialogQuestion(*race.m_fileDialog->m_confirm);
     }},
};

class LeaveRoads : public LeaveAsked, public testing::WithParamInterface<RoadCase> {};

TEST_P(LeaveRoads, AskTheGameScreensQuestion) {
    ASSERT_NO_FATAL_FAILURE(openLevel(GetParam().setinfo));
    paint(kPainted);
    EXPECT_EQ(GetParam().ask(*this), c_GameWindow::m_UNSAVED_RETURN_QUESTION);
}

INSTANTIATE_TEST_SUITE_P(Roads, LeaveRoads, testing::ValuesIn(kRoads),
                         [](const testing::TestParamInfo<RoadCase>& i) { return vt_test::CaseName(i.param.name); });

}  // namespace
