// The manual panels and the controls sheet, headless: which names of the
// index file make manuals, the page count a name carries, five manuals on
// two index pages, the page steps of keys and wheel, rolling a panel up and
// down with Return, the "open on start:" box that saves at once, an index
// without manuals, and pages and previews whose files are missing.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "screens/instructionmanual.h"
#include "tests/screens/screens_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"

namespace {

using Manual = c_InstructionManual;

// The asset key whose text lists the manuals, one file name to a line.
const std::string kIndex = "manuals/scripts.txt";

// The picture pages of the manuals below, missing here.
std::vector<std::string> PagePictures() {
    // Covers each page number up to the maximum, so even the fifty-page case finds its pictures
    // missing. The paths look like manuals/demo_1.png.
    std::vector<std::string> paths;
    for (const char* name : {"demo", "edge"})
        for (int i = 1; i <= Manual::m_MAX_PAGES; ++i)
            paths.push_back("manuals/" + std::string(name) + "_" + std::to_string(i) + ".png");
    return paths;
}

class Manuals : public vt_test::ScreenStage {
protected:
    void SetUp() override {
        ScreenStage::SetUp();
        // The parsed list is kept in a static member. Unless it is dropped, a test would see the
        // manuals of the one before it and not its own index text.
        Manual::m_ForgetManualList();
        // Puts a settings file on disk from the start, so a test that reads it later finds one.
        ASSERT_TRUE(c_Options::m_SaveToFile());
    }
    void TearDown() override {
        // The text goes first and the parsed list after it, so neither is left for the next test.
        c_Asset::m_txtMap.erase(kIndex);
        Manual::m_ForgetManualList();
        ScreenStage::TearDown();
    }
    // The index of the given ".gif" lines, shown.
    Ref<Manual> Index(const std::string& lines) {
        // The text must be planted before the menu is created, because the list of manuals is read
        // from it.
        c_Asset::m_txtMap[kIndex] = lines;
        Ref<Manual> index = Manual::m_CreateSelectionMenu(nullptr);
        index->p_Show();
        return index;
    }
    // Runs whole frames for a panel the test built itself. The cursor comes before the panel, and
    // the input frame closes last so that a queued key is still seen.
    void Update(const Ref<Manual>& panel, int times = 1) {
        for (int i = 0; i < times; ++i) {
            c_Cursor::m_Update();
            panel->p_Update2(canvas_);
            bb_input_device->p_EndUpdate();
        }
    }

    vt_test::NoPictures pages_{PagePictures()};
};

// One manual more than the four that fit on an index page, which forces a second page.
const char* const kFive = "alpha_1.gif\nbravo_2.gif\ncharlie_3.gif\ndelta_1.gif\necho_2.gif\n";

// ---------------------------------------------------------------- names

struct NameCase {
    const char* file;
    // Zero is the mark for a refused name: m_CreateManual must then return null and log the
    // reason.
    int32_t pages;     // picture pages; 0: no panel
    // Looked up as a part of the log, so a row may give a whole line or just the piece that
    // matters.
    const char* line;  // what the log says instead ("" for a panel)
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.file; }

class ManualNames : public Manuals, public testing::WithParamInterface<NameCase> {};

TEST_P(ManualNames, OnlyAWholePageCountFromOneToFiftyMakesAPanel) {
    const NameCase& c = GetParam();
    vt_test::LogCapture log;
    Ref<Manual> manual = Manual::m_CreateManual(c.file, nullptr);
    // Taken once, after the creation, so each check below looks at the same text.
    const std::string text = log.Text();
    if (c.pages == 0) {
        EXPECT_EQ(manual, nullptr);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        return;
    }
    ASSERT_NE(manual, nullptr) << text;
    // A name that is accepted must not be complained about either.
    EXPECT_EQ(text.find("manual '"), std::string::npos) << text;
    // For demo_3.gif this means four pages, and the label reads "Demo (1/4)": the name gets a
    // capital and the count includes the title page.
    ASSERT_EQ(manual->m_pages.size(), static_cast<size_t>(c.pages) + 1) << "a title page, then the pictures";
    EXPECT_EQ(manual->m_label->m_text, "Demo (1/" + std::to_string(c.pages + 1) + ")");
    EXPECT_EQ(manual->m_currentPage, 0);
}

// The number is read up to the first character that is not a digit, so 3b counts as 3 while abc
// gives no count. A count of 0 or below is treated like a missing one. 99999999999 does not fit
// and is cut to 2147483647, which the limit of 50 then refuses. The names hold dots and dashes
// that GoogleTest does not allow in a test name, hence the helper that builds one from the file
// and the index.
INSTANTIATE_TEST_SUITE_P(
    Files, ManualNames,
    testing::Values(NameCase{"demo_3.gif", 3, ""},
                    NameCase{"demo.gif", 0, "| ERROR: manual 'demo.gif' has no max page count in it\n"},
                    NameCase{"demo_0.gif", 0, "| ERROR: manual 'demo_0.gif' has no max page count in it\n"},
                    NameCase{"demo_-2.gif", 0, "| ERROR: manual 'demo_-2.gif' has no max page count in it\n"},
                    NameCase{"demo_abc.gif", 0, "| ERROR: manual 'demo_abc.gif' has no max page count in it\n"},
                    NameCase{"demo_3b.gif", 3, ""}, NameCase{"demo_50.gif", 50, ""},
                    NameCase{"demo_51.gif", 0,
                             "| ERROR: manual 'demo_51.gif' counts 51 pages; a manual has at most 50\n"},
                    NameCase{"demo_999.gif", 0, "ERROR: manual 'demo_999.gif' counts 999 pages"},
                    NameCase{"demo_99999999999.gif", 0, "counts 2147483647 pages"},
                    NameCase{"Demo_3.gif", 0, "ERROR: manual name 'Demo_3.gif' refused"},
                    NameCase{"demo_3.gif/..", 0, "ERROR: manual name 'demo_3.gif/..' refused"}),
    [](const testing::TestParamInfo<NameCase>& info) { return vt_test::IndexedCaseName(info.param.file, info.index); });

TEST_F(Manuals, TheIndexTakesOnlyNamesOfLowerCaseLettersDigitsDotsAndDashes) {
    vt_test::LogCapture log;
    // Three lines break the naming rule: a capital, a slash and a space. notes.txt fits the rule
    // but is no .gif, so it is left out without a message, and the log counts three refusals and
    // not four.
    Ref<Manual> index = Index("alpha_1.gif\nBad_2.gif\n../up_1.gif\nwith space_1.gif\nbravo-2_1.gif\nnotes.txt\n");
    EXPECT_EQ(Manual::m_ManualList, (std::vector<std::string>{"alpha_1.gif", "bravo-2_1.gif"}));
    EXPECT_EQ(log.Count("' refused: only a-z, 0-9"), 3) << log.Text();
}

// A missing picture page keeps a page's size and shows empty; a missing
// preview is tried once and logged once.
TEST_F(Manuals, MissingPagesAndPreviewsShowEmpty) {
    vt_test::LogCapture log;
    Ref<Manual> manual = Manual::m_CreateManual("demo_2.gif", nullptr);
    ASSERT_NE(manual, nullptr);
    // Starts at 1 because page 0 is the title page, which has entries and no picture of its own.
    for (size_t i = 1; i < manual->m_pages.size(); ++i) {
        EXPECT_FLOAT_EQ(manual->m_pages[i]->m_size->p_x(), Manual::m_PAGE_W);
        EXPECT_FLOAT_EQ(manual->m_pages[i]->m_size->p_y(), Manual::m_TITLE_PAGE_H);
    }
    auto title = std::dynamic_pointer_cast<c_PageWithEntries>(manual->m_pages[0]);
    ASSERT_NE(title, nullptr);
    ASSERT_EQ(title->m_entries.size(), 2u);
    // The preview is the last of the title page's two entries.
    auto preview = std::dynamic_pointer_cast<c_ZelGuiGif>(title->m_entries.back());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->m_tag, "demo_2.gif");
    // An emptied path is how the preview remembers that loading failed.
    EXPECT_TRUE(preview->m_gifPath.empty()) << "not tried again";
    manual->p_Show();
    // Three frames give a retry the chance to show itself; a panel that tried again on each update
    // would log the failure more than once.
    Update(manual, 3);
    EXPECT_EQ(log.Count("could not load gif 'manuals/demo_2.gif'"), 1) << log.Text();
}

// ---------------------------------------------------------------- the index

TEST_F(Manuals, FiveManualsMakeTwoIndexPagesOfFourAndOne) {
    Ref<Manual> index = Index(kFive);
    ASSERT_EQ(index->m_pages.size(), 2u);
    EXPECT_EQ(index->m_label->m_text, "Patterns (1/2)");
    // These come to right = 280 and bottom = 220, so the four manuals stand at (20, 20), (280,
    // 20), (20, 220) and (280, 220) within the page. The fifth starts again at (20, 20) on the
    // second page.
    const float right = 500 - 20 - 200, bottom = 510 - 20 - 20 - 20 - 200 - 30;
    const std::vector<std::vector<std::pair<float, float>>> where = {
        {{20, 20}, {right, 20}, {20, bottom}, {right, bottom}}, {{20, 20}}};
    const std::vector<std::string> names = {"alpha_1.gif", "bravo_2.gif", "charlie_3.gif", "delta_1.gif", "echo_2.gif"};
    // Runs on across both pages, while k starts afresh on each.
    size_t n = 0;
    for (size_t p = 0; p < 2; ++p) {
        auto page = std::dynamic_pointer_cast<c_PageWithEntries>(index->m_pages[p]);
        ASSERT_NE(page, nullptr);
        EXPECT_FLOAT_EQ(page->m_size->p_y(), 510);
        // Copied into a vector so that the entries can be reached by number.
        std::vector<Ref<c_ZelGuiElement>> entries(page->m_entries.begin(), page->m_entries.end());
        // Each manual: its name button, then its preview.
        ASSERT_EQ(entries.size(), 2 * where[p].size());
        // Entry 2k is a name and 2k + 1 its preview: for k = 1 these are entries 2 and 3, both
        // tagged bravo_2.gif.
        for (size_t k = 0; k < where[p].size(); ++k, ++n) {
            const Ref<c_ZelGuiElement>& entry = entries[2 * k];
            EXPECT_EQ(entry->m_tag, names[n]);
            EXPECT_FLOAT_EQ(entry->m_position->p_x(), where[p][k].first) << names[n];
            EXPECT_FLOAT_EQ(entry->m_position->p_y(), where[p][k].second) << names[n];
            EXPECT_EQ(entries[2 * k + 1]->m_tag, names[n]) << "the preview carries the same file name";
        }
    }
    // The box sits 65 right of the middle, 480 under the title bar.
    Ref<c_OpenOnStartBox> box;
    for (const auto& e : index->m_guiList)
        if (auto b = std::dynamic_pointer_cast<c_OpenOnStartBox>(e)) box = b;
    ASSERT_NE(box, nullptr);
    const c_Vector2 at = Middle(box);
    // The panel is 580 wide and starts at 280, so its middle is 570 and the box's middle 635.
    // Downwards it is 110 + 24 + 480 = 614.
    EXPECT_FLOAT_EQ(at.p_x(), 280 + 580 / 2 + 65);
    EXPECT_FLOAT_EQ(at.p_y(), 110 + 24 + 480);
}

TEST_F(Manuals, WithoutManualsTheIndexIsOneEmptyPage) {
    Ref<Manual> index = Index("");
    // An empty list still makes a page, so the current page stays a valid index and the label
    // counts 1/1 and not 1/0.
    ASSERT_EQ(index->m_pages.size(), 1u);
    EXPECT_EQ(index->m_currentPage, 0);
    EXPECT_EQ(index->m_label->m_text, "Patterns (1/1)");
    // With a single page both keys have nowhere to go; neither may push the page number out of
    // range.
    Key(kKeyRight);
    Update(index);
    Key(kKeyLeft);
    Update(index);
    EXPECT_EQ(index->m_currentPage, 0);
}

TEST_F(Manuals, ClickingANameOrItsPreviewSelectsTheManual) {
    Ref<Manual> index = Index(kFive);
    Update(index, 3);
    auto page = std::dynamic_pointer_cast<c_PageWithEntries>(index->m_pages[0]);
    // Two entries belong to each manual, so the third entry is the name of the second manual.
    const Ref<c_ZelGuiElement> bravo = *std::next(page->m_entries.begin(), 2);
    const c_Vector2 at = Middle(bravo);
    Move(at.p_x(), at.p_y());
    Update(index);
    Down(at.p_x(), at.p_y());
    Update(index);
    Up(at.p_x(), at.p_y());
    Update(index);
    EXPECT_EQ(index->m_selected, "bravo_2.gif");
    // The selection lasts for one update and is then cleared, so whoever waits for it has to look
    // after each update.
    Update(index);
    EXPECT_EQ(index->m_selected, "");
}

// ---------------------------------------------------------------- paging

struct StepCase {
    const char* name;
    int32_t from;
    bool left, right;
    // Positive turns the wheel up, towards earlier pages, and negative turns it down.
    int32_t wheel;
    // The wheel counts only while the pointer is over the page; the keys work anywhere.
    bool overPage;
    int32_t to;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ManualSteps : public Manuals, public testing::WithParamInterface<StepCase> {};

TEST_P(ManualSteps, RightBeatsLeftAndTheWheelDownBeatsAll) {
    const StepCase& c = GetParam();
    Ref<Manual> index = Index(kFive);
    index->p_SetCurrentPage(c.from);
    const c_Vector2 page = Middle(index->m_pages[static_cast<size_t>(c.from)]);
    // The point (5, 5) lies outside the panel.
    Move(c.overPage ? page.p_x() : 5, c.overPage ? page.p_y() : 5);
    // Lets the panel notice where the pointer is before any input arrives, since the wheel depends
    // on it.
    Update(index, 2);
    if (c.left) Key(kKeyLeft);
    if (c.right) Key(kKeyRight);
    // Set directly and right before the update, so the turn belongs to the same frame as the keys.
    bb_input_device->m_mouseZ = static_cast<float>(c.wheel);
    Update(index);
    EXPECT_EQ(index->m_currentPage, c.to);
    EXPECT_EQ(index->m_label->m_text, "Patterns (" + std::to_string(c.to + 1) + "/2)");
    // With two pages the last index is 1, so at each end exactly one arrow is enabled.
    EXPECT_EQ(index->m_prevArrow->m_button->m_enabled, c.to > 0);
    EXPECT_EQ(index->m_nextArrow->m_button->m_enabled, c.to < 1);
}

// The telling rows are those where two inputs disagree. Left and right from page 0 end on 1, where
// left would have stayed on 0. On the last page they stay on 1: right wins even when it has no
// page to go to, and left does not get its turn. The wheel down holds page 1 against left in the
// same way.
INSTANTIATE_TEST_SUITE_P(Inputs, ManualSteps,
                         testing::Values(StepCase{"Right", 0, false, true, 0, false, 1},
                                         StepCase{"LeftAndRight", 0, true, true, 0, false, 1},
                                         StepCase{"LeftAndRightOnTheLastPage", 1, true, true, 0, false, 1},
                                         StepCase{"LeftOnTheFirstPage", 0, true, false, 0, false, 0},
                                         StepCase{"LeftOnTheLastPage", 1, true, false, 0, false, 0},
                                         StepCase{"WheelUpOverThePage", 1, false, false, 1, true, 0},
                                         StepCase{"WheelDownOverThePageBeatsLeft", 1, true, false, -1, true, 1},
                                         StepCase{"WheelDownAwayFromThePage", 0, false, false, -1, false, 0}),
                         [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// Return rolls every shown panel up to its small bar and opens it again,
// wherever the pointer is, the index too (whose toggle is hidden).
TEST_F(Manuals, ReturnRollsThePanelUpAndOpensItAgain) {
    Ref<Manual> index = Index(kFive);
    EXPECT_FALSE(index->m_sizeToggle->m_shown);
    Update(index);
    Key(kKeyEnter, 13);
    Update(index);
    EXPECT_TRUE(index->m_minimised);
    // The width shrinks from 580 to 220, and half of the lost 360 goes to the left edge. The
    // middle stays put: 280 + 290 and 460 + 110 are both 570.
    EXPECT_FLOAT_EQ(index->m_size->p_x(), 220);
    EXPECT_FLOAT_EQ(index->m_position->p_x(), 280 + 180);
    EXPECT_FALSE(index->m_pages[0]->m_shown);
    EXPECT_FALSE(index->m_prevArrow->m_shown);
    EXPECT_TRUE(index->m_minimisedBar->m_shown);
    EXPECT_FLOAT_EQ(index->m_strip->m_position->p_y(), 0) << "the bottom bar comes up under the title";
    // The pages are hidden now, so a page step here would go unseen until the panel opened again.
    Key(kKeyRight);
    Update(index);
    EXPECT_EQ(index->m_currentPage, 0) << "a rolled-up panel turns no pages";
    EXPECT_FALSE(index->m_pages[1]->m_shown);

    Key(kKeyEnter, 13);
    Update(index);
    EXPECT_FALSE(index->m_minimised);
    EXPECT_FLOAT_EQ(index->m_size->p_x(), 580);
    EXPECT_FLOAT_EQ(index->m_position->p_x(), 280);
    EXPECT_TRUE(index->m_pages[0]->m_shown);
    EXPECT_FALSE(index->m_minimisedBar->m_shown);
    // Back under the page, whose height is 510.
    EXPECT_FLOAT_EQ(index->m_strip->m_position->p_y(), 510);
}

TEST_F(Manuals, OpenOnStartIsSavedAtOnce) {
    Ref<Manual> index = Index(kFive);
    Update(index, 3);
    // The click below flips the setting, so the test needs it to be on at first.
    ASSERT_TRUE(c_Options::m_Check(c_OpenOnStartBox::m_KEY));
    Ref<c_OpenOnStartBox> box;
    for (const auto& e : index->m_guiList)
        if (auto b = std::dynamic_pointer_cast<c_OpenOnStartBox>(e)) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->m_ticked);
    const c_Vector2 at = Middle(box);
    Move(at.p_x(), at.p_y());
    Update(index);
    Down(at.p_x(), at.p_y());
    Update(index);
    // The button is still down at this point: the press alone changes the setting and writes the
    // file.
    EXPECT_FALSE(c_Options::m_Check(c_OpenOnStartBox::m_KEY));
    EXPECT_NE(vt_test::ReadFile(*save_ / "settings.csv").find("open_patterns_on_start\tfalse\n"), std::string::npos);
    // The box follows the setting, whoever changes it.
    c_Options::m_Set(c_OpenOnStartBox::m_KEY, true, false);
    Up(at.p_x(), at.p_y());
    Update(index);
    EXPECT_TRUE(box->m_ticked);
}

// A window shorter than the index lifts the panel: its "open on start" box
// shows whole above the bottom edge.
TEST_F(Manuals, OnAShortWindowTheOpenOnStartBoxShowsWhole) {
    // Set before the index is built. In the usual position the middle of the box is at 614,
    // already below a bottom edge of 600.
    bb_app__devHeight = 600;
    Ref<Manual> index = Index(kFive);
    Update(index, 3);
    Ref<c_OpenOnStartBox> box;
    for (const auto& e : index->m_guiList)
        if (auto b = std::dynamic_pointer_cast<c_OpenOnStartBox>(e)) box = b;
    ASSERT_NE(box, nullptr);
    const Ref<c_Vector2> at = box->p_GetDrawPos();
    // The border is drawn outside the box's size, so it is added to the lower edge.
    EXPECT_LE(at->p_y() + box->m_size->p_y() + box->m_borderWidth, 600);
    EXPECT_GE(index->p_GetDrawPos()->p_y(), 0) << "the title bar stays on the screen";
}

// ---------------------------------------------------------------- cheatsheet

TEST_F(Manuals, TheControlsSheetHangsItsPictureUnderItsTitle) {
    // The picture's height decides where the bottom bar goes, which is why 488 comes back in the
    // checks below.
    vt_test::SizedPictures sheet{{{c_ControlCheatsheet::m_PICTURE + ".png", {580, 488}}}};
    Ref<c_ControlCheatsheet> panel = c_ControlCheatsheet::m_Create(nullptr);
    EXPECT_EQ(panel->m_label->m_text, "Controls");
    EXPECT_FLOAT_EQ(panel->m_size->p_x(), 580);
    EXPECT_FLOAT_EQ(panel->m_picture->m_size->p_y(), 488);
    EXPECT_FLOAT_EQ(panel->m_strip->m_position->p_y(), 488) << "the bottom bar closes the sheet";
    Move(500, 300);
    // The cursor is updated before the panel, so the busy mark checked at the end is one the panel
    // made in this frame.
    c_Cursor::m_Update();
    panel->p_Update2(canvas_);
    EXPECT_TRUE(panel->m_picture->m_button->m_hover);
    EXPECT_TRUE(c_Cursor::m_IsBusy()) << "the world under the sheet ignores the click";
}

}  // namespace
