// Text columns without a window: page arithmetic and the page label, where
// entries land on a page, the prefix filter and the page it gives back, the
// paging keys and the wheel, entries added late, a click on an entry, and a
// column with no entries.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "geom/vector.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextcolumn.h"
#include "gui_util.h"

namespace {

// Fixture for columns measured in rows: SetUp finds the height of one row, make() sizes a box from
// it, and update(list_) then lets the column work out its pages, shown entries and label.
class TextColumn : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The font path is shared by all canvases, so it is kept here and put back in TearDown;
        // without that the next test would inherit it.
        savedFontPath_ = c_ZelCanvas::m_fontPath;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        // A throwaway column, in no list, that only tells the row height. The font path has to be
        // set before it is made.
        lineHeight_ = c_ZelGuiTextColumn::m_new(0, 0, 100, 100, 1, nullptr)->m_lineHeight;
    }
    void TearDown() override {
        c_ZelCanvas::m_fontPath = savedFontPath_;
        GuiTest::TearDown();
    }
    // A column of exactly `rows` rows per text column.
    Ref<c_ZelGuiTextColumn> make(int32_t rows, int32_t columns, int32_t entries) {
        // Drops the column of an earlier call, so that update(list_) works on one column only.
        list_.clear();
        // The 32 pixels on top of the rows are room for the insets; the upper one is 16, as the
        // position test shows. With rows 20 pixels high, ten of them give a box of 232.
        auto c = c_ZelGuiTextColumn::m_new(100, 50, 400, float(rows * lineHeight_ + 32), columns, &list_);
        for (int32_t i = 0; i < entries; ++i) c->p_AddEntry("Entry " + std::to_string(i), "key" + std::to_string(i));
        // Makes the pages known before the first update. A test that adds more entries afterwards
        // calls it again before it changes the page.
        c->p_RecalculatePagePosition();
        return c;
    }
    void key(int32_t code) {
        // The update sits between key down and key up, so it sees the key pressed, and the next
        // call starts with the key up again.
        bb_input_device->p_KeyEvent(kHostEventKeyDown, code);
        update(list_);
        bb_input_device->p_KeyEvent(kHostEventKeyUp, code);
    }

    t_GuiList list_;
    int32_t lineHeight_ = 0;
    std::string savedFontPath_;
};

struct PageCase {
    const char* name;
    int32_t rows, columns, entries;
    // Entries divided by rows times columns, rounded up: 25 entries at ten a page make 3, and no
    // entries make 0.
    int32_t pages;
    // With one page or none the label is empty, so such a case holds a single "".
    std::vector<std::string> labels;  // one per page, or the one label
};

// GoogleTest finds this by the namespace of PageCase, so it has to stay beside the type. A failure
// then prints the case's name instead of its bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class TextColumnPages : public TextColumn, public testing::WithParamInterface<PageCase> {};

}  // namespace

TEST_P(TextColumnPages, CountsPagesAndLabelsThem) {
    const PageCase& c = GetParam();
    // With a row height of 0 each box would be 32 pixels high whatever the rows asked for, so the
    // checks below would mean nothing.
    ASSERT_GT(lineHeight_, 0) << "the small font loads";
    auto column = make(c.rows, c.columns, c.entries);
    EXPECT_EQ(column->m_rows, c.rows);
    EXPECT_EQ(column->m_entriesPerPage, c.rows * c.columns);
    update(list_);
    EXPECT_EQ(column->m_pageCount, c.pages);
    // With no pages the loop still runs once, for page 0 and its empty label.
    for (size_t p = 0; p < c.labels.size(); ++p) {
        column->p_ChangePageTo(int32_t(p));
        update(list_);
        EXPECT_EQ(column->m_page, int32_t(p));
        EXPECT_EQ(column->m_pageLabel->m_text, c.labels[p]) << "page " << p;
    }
}

// Ten and eleven entries sit on either side of a full page, and 21 do the same for two columns of
// ten. The names become part of the test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Counts, TextColumnPages,
                         testing::Values(PageCase{"TwentyFiveInTenRows", 10, 1, 25, 3, {"1/3", "2/3", "3/3"}},
                                         PageCase{"TenFillOnePage", 10, 1, 10, 1, {""}},
                                         PageCase{"ElevenSpillOver", 10, 1, 11, 2, {"1/2", "2/2"}},
                                         PageCase{"TwoColumnsHoldTwenty", 10, 2, 21, 2, {"1/2", "2/2"}},
                                         PageCase{"NoEntriesNoPages", 10, 1, 0, 0, {""}}),
                         [](const testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

TEST_F(TextColumn, FillsAPageTopToBottomThenTheNextTextColumn) {
    auto column = make(10, 2, 25);
    update(list_);
    update(list_);
    const float left = 100 + 16, top = 50 + 16;
    EXPECT_FLOAT_EQ(column->m_entries[0]->p_GetDrawPos()->p_x(), left);
    EXPECT_FLOAT_EQ(column->m_entries[0]->p_GetDrawPos()->p_y(), top);
    // Entry 9 is the tenth and last row, nine row heights below the first.
    EXPECT_FLOAT_EQ(column->m_entries[9]->p_GetDrawPos()->p_y(), top + 9.0f * float(lineHeight_));
    // Two text columns share the 400 pixels, so the second starts 200 further right.
    EXPECT_FLOAT_EQ(column->m_entries[10]->p_GetDrawPos()->p_x(), left + 200);
    EXPECT_FLOAT_EQ(column->m_entries[10]->p_GetDrawPos()->p_y(), top);
    EXPECT_TRUE(column->m_entries[19]->m_shown);
    EXPECT_FALSE(column->m_entries[20]->m_shown) << "on the second page";
    column->p_ChangePage(1);
    update(list_);
    EXPECT_TRUE(column->m_entries[20]->m_shown);
    EXPECT_FALSE(column->m_entries[0]->m_shown);
    // Page two starts at entry 20, so entry 24 is its fifth row.
    EXPECT_FLOAT_EQ(column->m_entries[24]->p_GetDrawPos()->p_y(), top + 4.0f * float(lineHeight_));
}

TEST_F(TextColumn, FiltersByCaptionPrefixInAnyCaseAndGivesThePageBack) {
    auto column = make(10, 1, 0);
    // All six have the key "al", so a filter that also looked at keys would let "Beta" and "Gamma"
    // through.
    for (const char* caption : {"Alpha", "alpine", "Beta", "The Alps", "ALPACA", "Gamma"})
        column->p_AddEntry(caption, "al");
    // With the six above that makes 46 entries, five pages of ten, and page index 3 reads "4/5".
    for (int i = 0; i < 40; ++i) column->p_AddEntry("Zed " + std::to_string(i), "z");
    column->p_RecalculatePagePosition();
    column->p_ChangePageTo(3);
    update(list_);
    EXPECT_EQ(column->m_page, 3);

    column->p_SetFilter("ALP");
    std::vector<std::string> shown;
    for (const auto& e : column->m_shownEntries) shown.push_back(e->m_text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha", "alpine", "ALPACA"})) << "not 'The Alps', never the key";
    update(list_);
    EXPECT_EQ(column->m_page, 0);
    EXPECT_EQ(column->m_pageLabel->m_text, "");
    // Taken as a new filter, this would remember the current page 0 and lose the 3.
    column->p_SetFilter("alp");
    EXPECT_EQ(column->m_pageBeforeFilter, 3) << "the same filter in another case changes nothing";
    column->p_SetFilter("");
    EXPECT_EQ(column->m_page, 3) << "the page open before filtering";
    update(list_);
    EXPECT_EQ(column->m_pageLabel->m_text, "4/5");

    column->p_SetFilter("zed 3");  // Zed 3 and Zed 30..39: one page
    column->p_SetFilter("");
    EXPECT_EQ(column->m_page, 3);
    // Page 4 is open when the filter is set, but only one entry is left when it is lifted, so the
    // page must fall back to 0.
    column->p_ChangePageTo(4);
    column->p_SetFilter("g");
    column->p_ClearEntries();
    column->p_AddEntry("One", "1");
    column->p_SetFilter("");
    EXPECT_EQ(column->m_page, 0) << "the last page there is now";
}

TEST_F(TextColumn, PagingKeysAndTheWheelTurnPagesWithinBounds) {
    auto column = make(2, 1, 24);  // 12 pages
    update(list_);
    key(c_ZelGuiTextColumn::m_KEY_PAGE_UP);
    EXPECT_EQ(column->m_page, 5) << "the scroll step turns one page back (clamped at 0), the key five forward";
    key(c_ZelGuiTextColumn::m_KEY_PAGE_UP);
    EXPECT_EQ(column->m_page, 9) << "four pages forward in all";
    // 9 - 1 + 5 is 13, past the end, so it stops at 11.
    key(c_ZelGuiTextColumn::m_KEY_PAGE_UP);
    EXPECT_EQ(column->m_page, 11);
    key(c_ZelGuiTextColumn::m_KEY_PAGE_DOWN);
    EXPECT_EQ(column->m_page, 6);
    key(c_ZelGuiTextColumn::m_KEY_HOME);
    EXPECT_EQ(column->m_page, 0);
    key(c_ZelGuiTextColumn::m_KEY_END);
    EXPECT_EQ(column->m_page, 11);
    bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, 0, 0, 1);
    update(list_);
    EXPECT_EQ(column->m_page, 10) << "the wheel turned up goes one page back";
    bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, 0, 0, -2);
    update(list_);
    EXPECT_EQ(column->m_page, 11);
}

TEST_F(TextColumn, ThePageButtonsTurnPagesAndDisableAtTheEnds) {
    auto column = make(10, 1, 25);
    update(list_);
    const Ref<c_ZelGuiShape> prev = column->m_pageButtons[0], next = column->m_pageButtons[1];
    EXPECT_FALSE(prev->m_button->m_enabled);
    EXPECT_TRUE(next->m_button->m_enabled);
    Ref<c_Vector2> at = next->p_GetDrawPos();
    EXPECT_FLOAT_EQ(at->p_x(), 100 + 200) << "the right half under the column";
    EXPECT_FLOAT_EQ(at->p_y(), 50 + column->m_size->p_y() - 19) << "centred on the bottom edge";
    // Hover, press and release each get their own update, so the button sees them one after the
    // other.
    move(at->p_x() + 50, at->p_y() + 10);
    update(list_);
    press();
    update(list_);
    release();
    update(list_);
    EXPECT_EQ(column->m_page, 1);
    EXPECT_TRUE(prev->m_button->m_enabled);
}

TEST_F(TextColumn, ReportsTheClickedEntryByItsButton) {
    auto column = make(10, 1, 25);
    update(list_);
    update(list_);
    const Ref<c_ZelGuiLabel> entry = column->m_shownEntries[4];
    Ref<c_Vector2> at = entry->p_GetDrawPos();
    move(at->p_x() + 5, at->p_y() + float(lineHeight_) / 2);
    update(list_);
    press();
    update(list_);
    release();
    update(list_);
    Ref<c_ZelGuiLabel> clicked;
    // The click is found by asking each shown entry's button after the update of the release; the
    // tag then tells which entry it was.
    for (const auto& e : column->m_shownEntries)
        if (e->m_button->m_clicked) clicked = e;
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->m_tag, "key4");
    EXPECT_EQ(clicked->m_text, "Entry 4");
}

TEST_F(TextColumn, EntriesAddedLateStayHiddenUntilTheListIsRebuilt) {
    auto column = make(10, 1, 3);
    update(list_);
    auto late = column->p_AddEntry("Late", "late");
    update(list_);
    EXPECT_EQ(column->m_shownEntries.size(), 3u);
    EXPECT_FALSE(late->m_shown);
    // Rebuilds the shown list at once; the entry's shown flag is checked after the next update.
    column->p_UpdateEntryList();
    update(list_);
    EXPECT_TRUE(late->m_shown);
    column->p_ClearEntries();
    auto fresh = column->p_AddEntry("Fresh", "f");
    update(list_);
    EXPECT_TRUE(fresh->m_shown) << "an empty shown list is rebuilt at the next update";
}

TEST_F(TextColumn, WithNoEntriesHasPageZeroAndDrawsItsBox) {
    auto column = make(10, 1, 0);
    // With no pages there is no last page to stop at, so a limit of count - 1 would give -1; all
    // three calls must leave page 0.
    column->p_ChangePage(-3);
    column->p_ChangePageTo(7);
    column->p_ChangePage(2);
    update(list_);
    EXPECT_EQ(column->m_pageCount, 0);
    EXPECT_EQ(column->m_page, 0);
    EXPECT_FALSE(column->m_pageButtons[0]->m_button->m_enabled);
    EXPECT_FALSE(column->m_pageButtons[1]->m_button->m_enabled);
    // (Drawn in the window test: its labels need a GL context.)
    // No text columns at all count as one.
    auto one = c_ZelGuiTextColumn::m_new(0, 0, 200, 100, 0, nullptr);
    EXPECT_EQ(one->m_columns, 1);
    EXPECT_EQ(one->m_columnWidth, 200);
    // 10 pixels less 32 of insets is negative, so the row count needs a lower bound of one.
    auto tiny = c_ZelGuiTextColumn::m_new(0, 0, 20, 10, 1, nullptr);
    EXPECT_EQ(tiny->m_rows, 1) << "a box smaller than its insets still has a row";
}
