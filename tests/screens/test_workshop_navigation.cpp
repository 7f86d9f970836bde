// The workshop's navigation with stand-in editors, headless: the file
// dialog's answers turned into save and load requests, the level events of
// clicked icons in name order, undo on the press and its event on the
// release, the pattern book kept closed unless the level lets the player
// edit body and brain, a picked pattern opened where the book stood, the
// objective display beside the bars, and GIF popout paths that are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "core/json.h"
#include "gui/modal.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitextcolumn.h"
#include "levels/levelhud.h"
#include "levels/levelscript.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "screens/instructionmanual.h"
#include "screens/workshopbars.h"
#include "script/value.h"
#include "tests/screens/workshop_fixture.h"
#include "tests/support/no_pictures.h"

namespace {

using vt_test::ShippedCreature;
using vt_test::WorkshopTest;

// ---------------------------------------------------------------- the file dialog's answer

struct AnswerCase {
    const char* name;
    std::map<std::string, std::string> results;
    const char* saved;  // the file written to the save folder, or ""
    const char* disc;   // the creature loaded from the disc, or ""
    const char* pool;   // the pool object asked for, or ""
    bool leaves = false;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

const AnswerCase kAnswerCases[] = {
    {"save", {{"save", "mine"}}, "mine", "", ""},
    {"load", {{"load", "jetter"}}, "", "jetter", ""},
    {"load_from_the_pool", {{"load", "nobody"}, {"remote", ""}}, "", "", "nobody.json"},
    {"save_then_load", {{"save", "mine"}, {"load", "drifter"}}, "mine", "drifter", ""},
    {"remote_alone_asks_for_nothing", {{"remote", ""}}, "", "", ""},
    {"the_leave_question_answered_yes", {{"exit", "yes"}}, "", "", "", true},
};

class FileAnswer : public WorkshopTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(FileAnswer, BecomesSaveAndLoadRequests) {
    const AnswerCase& c = GetParam();
    open();
    Ref<c_Creature> before = game->m_playerCreature;
    nav().m_fileDialog->m_results = bb_New<t_ResultMap>(c.results);
    step();
    EXPECT_EQ(nav().m_fileDialog->m_results, nullptr) << "the answer is taken";
    const std::filesystem::path file = *folder / "creatures" / (std::string(c.saved) + ".json");
    EXPECT_EQ(std::filesystem::exists(file), *c.saved != 0);
    if (*c.saved) {
        EXPECT_EQ(vt_test::ReadFile(file).substr(0, 1), "[");
    }
    if (*c.disc) {
        ASSERT_NE(game->m_playerCreature, before);
        EXPECT_EQ(game->m_playerCreature->m_name, c.disc);
    } else {
        EXPECT_EQ(game->m_playerCreature, before);
    }
    if (*c.pool) {
        ASSERT_EQ(server->sent.size(), 1u);
        EXPECT_EQ(server->sent[0].kind, "load");
        EXPECT_EQ(server->sent[0].name, c.pool);
    } else {
        EXPECT_TRUE(server->sent.empty());
    }
    EXPECT_EQ(game->m_endRequested, c.leaves);
}

INSTANTIATE_TEST_SUITE_P(Cases, FileAnswer, testing::ValuesIn(kAnswerCases),
                         [](const testing::TestParamInfo<AnswerCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- saving over a creature file

// The player saves the creature under the name of a creature file of the
// save folder: Ctrl+S, the start of the name typed (the name box takes 19
// characters, and long names are listed by their ends), the row the list
// narrows to clicked, Enter. The dialog asks once, nothing is written
// before the answer, a yes writes the creature and a no keeps the file.
constexpr size_t kTypedStart = 3;
constexpr const char* kEarlierCreature = "[\"the creature saved before\"]";

struct SaveOverCase {
    const char* name;
    std::string creature;
    bool yes;
};

void PrintTo(const SaveOverCase& c, std::ostream* os) { *os << c.name; }

class CreatureSaveOver : public WorkshopTest, public testing::WithParamInterface<SaveOverCase> {};

TEST_P(CreatureSaveOver, AsksOnceAndWritesOnlyOnYes) {
    const SaveOverCase& c = GetParam();
    const std::filesystem::path file = *folder / "creatures" / (c.creature + ".json");
    vt_test::WriteFile(file, kEarlierCreature);
    open();
    step({c_HamburgerMenu::m_KEY_SAVE}, {kKeyControl});
    ASSERT_EQ(game->m_currentModal, nav().m_fileDialog);
    c_FileModal& dialog = *nav().m_fileDialog;
    ASSERT_EQ(dialog.m_state, c_FileModal::m_STATE_SAVE);
    const Ref<c_ConfirmModal> question = dialog.m_confirm;
    int asked = 0;
    bool shown = false;
    const auto look = [&] {
        if (question->m_active && !shown) ++asked;
        shown = question->m_active;
    };
    for (char ch : c.creature.substr(0, kTypedStart)) {
        bb_input_device->p_KeyEvent(kHostEventKeyChar, ch);
        step();
        look();
    }
    step();
    const Ref<c_ZelGuiLabel> row = dialog.m_selector->p_ShownRow(c.creature);
    ASSERT_TRUE(row && row->m_shown) << "the list shows the row of the name typed";
    moveTo(row->m_position->p_x() + 8, row->m_position->p_y() + row->m_size->p_y() / 2);
    step();
    down();
    step();
    up();
    step();
    look();
    ASSERT_EQ(dialog.m_textBox->m_text, c.creature);
    step({kKeyEnter});
    look();
    step();
    look();
    ASSERT_EQ(asked, 1) << "the overwrite question";
    EXPECT_EQ(question->m_questionLabel->m_text, "Overwrite '" + c.creature + "' on disc?");
    EXPECT_EQ(vt_test::ReadFile(file), kEarlierCreature) << "nothing is written before the answer";
    click(c.yes ? question->m_yesButton : question->m_noButton);
    look();
    steps(2);
    look();
    if (!c.yes) {
        // The dialog stays for another name; Escape leaves it.
        EXPECT_TRUE(dialog.m_active);
        step({kKeyEscape});
        look();
        steps(2);
        look();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(dialog.m_active);
    const std::string now = vt_test::ReadFile(file);
    if (c.yes) {
        EXPECT_NE(now, kEarlierCreature);
        EXPECT_EQ(now.substr(0, 1), "[");
    } else {
        EXPECT_EQ(now, kEarlierCreature);
    }
}

INSTANTIATE_TEST_SUITE_P(
    LongNames, CreatureSaveOver,
    testing::Values(SaveOverCase{"TwentyCharactersYes", "tidepool-wanderer-20", true},
                    SaveOverCase{"TwentyCharactersNo", "tidepool-wanderer-20", false},
                    SaveOverCase{"ThirtyTwoCharactersYes", "longfin-glider-of-the-deep-reef1", true},
                    SaveOverCase{"ThirtyTwoCharactersNo", "longfin-glider-of-the-deep-reef1", false}),
    [](const testing::TestParamInfo<SaveOverCase>& i) { return std::string(i.param.name); });

// The same steps with a name listed whole.
INSTANTIATE_TEST_SUITE_P(ShortName, CreatureSaveOver,
                         testing::Values(SaveOverCase{"Yes", "reef", true}, SaveOverCase{"No", "reef", false}),
                         [](const testing::TestParamInfo<SaveOverCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- icon events

TEST_F(WorkshopTest, IconsClickedInOneUpdateRaiseTheirEventsInNameOrder) {
    open();
    game->m_level->m_variables["events"] = "";
    // Clicks without the press that would make the bars act.
    for (const char* name : {"time", "undo", "play", "home", "burn"})
        nav().m_iconsByName[name]->m_button->m_clicked = true;
    nav().p_Update5(shop(), game->m_canvas);
    EXPECT_EQ(events(), "menu_burn;menu_home;menu_play;menu_time;menu_undo;");
    EXPECT_EQ(nav().m_iconsByName.size(), 12u);
}

TEST_F(WorkshopTest, UndoActsOnThePressAndItsEventComesWithTheRelease) {
    open();
    for (int i = 0; i < 2; ++i) {
        body().edits = 1;
        steps(2);
    }
    ASSERT_EQ(stack().p_Count(), 3);
    step();
    game->m_level->m_variables["events"] = "";
    moveTo(nav().m_editorControls->m_undoIcon);
    down();
    step();
    EXPECT_EQ(stack().m_cursor, 1) << "undone on the press";
    EXPECT_EQ(events().find("menu_undo"), std::string::npos);
    up();
    step();
    EXPECT_NE(events().find("menu_undo;"), std::string::npos);
    EXPECT_EQ(stack().m_cursor, 1) << "the release undoes nothing more";
}

// ---------------------------------------------------------------- the pattern book

enum class Opened { OnStart, ByH };

struct BookCase {
    const char* name;
    bool limbs;
    bool brain;
    Opened by;
    // The level starts with a player creature (a race does not).
    bool creature = true;
};

void PrintTo(const BookCase& c, std::ostream* os) { *os << c.name; }

const BookCase kBookCases[] = {
    {"both_on_start", true, true, Opened::OnStart},
    {"both_by_h", true, true, Opened::ByH},
    {"no_brain_on_start", true, false, Opened::OnStart},
    {"no_brain_by_h", true, false, Opened::ByH},
    {"no_limbs_on_start", false, true, Opened::OnStart},
    {"no_limbs_by_h", false, true, Opened::ByH},
    {"no_creature_on_start", true, true, Opened::OnStart, false},
    {"no_creature_by_h", true, true, Opened::ByH, false},
};

class PatternBook : public WorkshopTest, public testing::WithParamInterface<BookCase> {};

// Without both edit flags the book that opens (with the workshop or by H)
// is closed again in the same update, before anything is drawn. A level
// without a creature at its start (a race) does not open it by itself.
TEST_P(PatternBook, ShowsOnlyWhereTheLevelLetsThePlayerEditBodyAndBrain) {
    const BookCase& c = GetParam();
    c_Options::m_Set(c_OpenOnStartBox::m_KEY, c.by == Opened::OnStart, false);
    std::string flags;
    if (!c.limbs) flags += "level.disable(\"edit_limbs\"); ";
    if (!c.brain) flags += "level.disable(\"edit_brain\"); ";
    if (!c.creature) flags += "level.disable(\"creature_at_start\"); ";
    writeLevel("book", flags);
    start("book");
    ASSERT_TRUE(game->m_loaded);
    if (c.by == Opened::OnStart) {
        step();
    } else {
        EXPECT_FALSE(nav().m_patternBook->m_shown);
        step({c_HamburgerMenu::m_KEY_PATTERNS});
    }
    const bool shown = c.limbs && c.brain && (c.creature || c.by == Opened::ByH);
    EXPECT_EQ(nav().m_patternBook->m_shown, shown);
    EXPECT_EQ(nav().m_patternBook->m_fade, shown ? 1.0f : 0.0f);
}

// The race's countdown closes the book and an open manual, and they stay
// closed over the countdown.
TEST_F(WorkshopTest, TheCountdownClosesTheBookAndAnOpenManual) {
    vt_test::NoPictures pages({"manuals/demo_1.png"});
    c_Options::m_Set(c_OpenOnStartBox::m_KEY, true, false);
    writeLevel("countdown", "");
    start("countdown");
    ASSERT_TRUE(game->m_loaded);
    step();
    ASSERT_TRUE(nav().m_patternBook->m_shown);
    nav().m_openManual = c_InstructionManual::m_CreateManual("demo_1.gif", nullptr);
    ASSERT_NE(nav().m_openManual, nullptr);
    game->m_level->m_host->p_VMCall(nullptr, "run_countdown", {c_VMValue::m_CreateFloat(3)});
    for (int i = 0; i < 30; ++i) {
        step({c_HamburgerMenu::m_KEY_PATTERNS});
        EXPECT_FALSE(nav().m_patternBook->m_shown) << "update " << i;
        EXPECT_TRUE(!nav().m_openManual || nav().m_openManual->m_fade == 0) << "update " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternBook, testing::ValuesIn(kBookCases),
                         [](const testing::TestParamInfo<BookCase>& i) { return std::string(i.param.name); });

TEST_F(WorkshopTest, APickedPatternOpensWhereTheBookStood) {
    vt_test::NoPictures pages({"manuals/demo_1.png", "manuals/demo_2.png"});
    open();
    c_InstructionManual& book = *nav().m_patternBook;
    book.p_Show();
    book.p_SetPosition2(320, 140);
    book.m_selected = "demo_2.gif";
    nav().p_Update5(shop(), game->m_canvas);
    EXPECT_NE(takeLog().find("---- opening pattern demo_2.gif"), std::string::npos);
    EXPECT_FALSE(book.m_shown);
    EXPECT_EQ(book.m_fade, 0.0f) << "gone at once";
    EXPECT_EQ(book.m_selected, "");
    ASSERT_NE(nav().m_openManual, nullptr);
    EXPECT_FLOAT_EQ(nav().m_openManual->m_position->p_x(), 320);
    EXPECT_FLOAT_EQ(nav().m_openManual->m_position->p_y(), 140);
    EXPECT_EQ(nav().m_openManual->m_pages.size(), 3u) << "a title page and two pictures";

    // Closed, it fades out and is dropped once gone.
    nav().m_openManual->m_shown = false;
    steps(30);
    EXPECT_EQ(nav().m_openManual, nullptr);
}

TEST_F(WorkshopTest, TheBookTheSheetAndAManualNeverShowTogether) {
    vt_test::NoPictures pages({"manuals/demo_1.png"});
    open();
    nav().m_openManual = c_InstructionManual::m_CreateManual("demo_1.gif", nullptr);
    nav().p_ToggleCheatsheet();
    EXPECT_TRUE(nav().m_cheatsheet->m_shown);
    EXPECT_EQ(nav().m_openManual, nullptr);
    nav().p_TogglePatterns();
    EXPECT_TRUE(nav().m_patternBook->m_shown);
    EXPECT_FALSE(nav().m_cheatsheet->m_shown);
    nav().p_TogglePatterns();
    EXPECT_FALSE(nav().m_patternBook->m_shown);
    const std::string log = takeLog();
    EXPECT_NE(log.find("- toggling controls cheatsheet"), std::string::npos);
    EXPECT_NE(log.find("- toggling pattern book"), std::string::npos);
}

// The level's "hide_pattern_window" takes the book away at once.
TEST_F(WorkshopTest, TheLevelHidesThePatternBook) {
    open();
    nav().p_TogglePatterns();
    step();
    ASSERT_TRUE(nav().m_patternBook->m_shown);
    game->m_level->m_host->p_VMCall(nullptr, "hide_pattern_window", {});
    EXPECT_FALSE(nav().m_patternBook->m_shown);
    EXPECT_EQ(nav().m_patternBook->m_fade, 0.0f);
}

// ---------------------------------------------------------------- the objective display

TEST_F(WorkshopTest, TheObjectiveStandsRightOfTheEditorControlsAndOfTheClockWhileLive) {
    open();
    step();
    EXPECT_EQ(nav().m_objectiveDisplay->m_parent.lock(), nav().m_editorControls);
    EXPECT_EQ(game->p_LevelObjective(), nav().m_objectiveDisplay);
    game->p_SetLive(true);
    step();
    EXPECT_FALSE(nav().m_editorControls->m_shown);
    EXPECT_FALSE(nav().m_hamburgerMenu->m_shown);
    EXPECT_EQ(nav().m_objectiveDisplay->m_parent.lock(), nav().m_timeMenu);
    game->p_SetLive(false);
    step();
    EXPECT_EQ(nav().m_objectiveDisplay->m_parent.lock(), nav().m_editorControls);
}

// ---------------------------------------------------------------- GIF popout paths

struct PathCase {
    const char* name;
    std::string path;
    const char* why;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase kPathCases[] = {
    {"leaves_its_folder", "../levels/x.gif", "leaves its folder"},
    {"absolute", "/tmp/x.gif", "absolute name"},
    {"backslash", "popouts\\pulse.gif", "\\"},
    {"scheme", "mardovan://data/gfx/popouts/pulse.gif", "scheme"},
    {"scheme_without_slashes", "http:pulse.gif", "scheme"},
    {"nul_byte", std::string("popouts/pulse.gif\0.gif", 22), "NUL"},
    {"not_a_gif", "popouts/pulse.png", ".gif"},
    {"only_the_ending", ".gif", ".gif"},
};

class GifPath : public WorkshopTest, public testing::WithParamInterface<PathCase> {};

// A level script (perhaps one of the save folder) names the picture: a
// path that is not a ".gif" of the data folder's "gfx/" is refused with a
// logged line, and no popout opens.
TEST_P(GifPath, IsRefusedWithALoggedLineAndNoPopout) {
    const PathCase& c = GetParam();
    open();
    game->m_level->m_host->p_VMCall(nullptr, "set_gif_popout", {c_VMValue::m_CreateString(c.path)});
    EXPECT_EQ(nav().m_gifPopout, nullptr);
    const std::string log = takeLog();
    EXPECT_NE(log.find("ERROR: "), std::string::npos) << log;
    EXPECT_NE(log.find(c.why), std::string::npos) << log;
    EXPECT_EQ(c_NaviMenu::m_CheckGifPath(c.path), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, GifPath, testing::ValuesIn(kPathCases),
                         [](const testing::TestParamInfo<PathCase>& i) { return std::string(i.param.name); });

TEST(GifPathAccepted, ADataGifIsJoinedToTheGfxFolder) {
    EXPECT_EQ(c_NaviMenu::m_CheckGifPath("popouts/pulse.gif"), "gfx/popouts/pulse.gif");
    EXPECT_EQ(c_NaviMenu::m_CheckGifPath("PULSE.GIF"), "gfx/PULSE.GIF");
}

}  // namespace
