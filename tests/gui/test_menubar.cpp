// Menubars and tooltips without a window: where icons of each align type
// sit, how the bar fits itself to them, an icon listed once however it is
// added, tooltip timing under the mouse and the wheel, the stacked entries
// of a tooltip and its flip to stay on screen.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "geom/timer.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguitooltip.h"
#include "gui_util.h"

namespace {

using guitest::BoxElement;

class Menubar : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        savedFontPath_ = c_ZelCanvas::m_fontPath;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        // A bar 400 wide and 40 high at (100, 100).
        bar_ = c_ZelGuiMenubar::m_new(100, 100, 400, 40, &list_);
    }
    void TearDown() override {
        c_ZelCanvas::m_fontPath = savedFontPath_;
        GuiTest::TearDown();
    }
    Ref<c_ZelGuiElement> icon(int32_t type, const std::string& title = "", const std::string& desc = "") {
        Ref<c_ZelGuiElement> e = BoxElement::m_new(0, 0, 20, 20);
        return bar_->p_AddIcon(e, type, title, desc);
    }
    // Frames of 100 ms each.
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            c_TimeKeeper::m_main->m_delta = 100;
            update(list_);
        }
    }
    t_GuiList list_;
    Ref<c_ZelGuiMenubar> bar_;
    std::string savedFontPath_;
};

struct AlignCase {
    const char* name;
    int32_t type;
    // Draw positions of the three icons relative to the bar's top-left.
    float x[3], y[3];
    // The bar's size after p_FitSizeToIcons(type).
    float fitW, fitH;
};

class MenubarAlign : public Menubar, public testing::WithParamInterface<AlignCase> {};

TEST_P(MenubarAlign, PlacesThreeIconsAndFitsTheBar) {
    const AlignCase& c = GetParam();
    std::vector<Ref<c_ZelGuiElement>> icons;
    for (int i = 0; i < 3; ++i) icons.push_back(icon(c.type));
    for (int i = 0; i < 3; ++i) {
        Ref<c_Vector2> at = icons[size_t(i)]->p_GetDrawPos();
        EXPECT_FLOAT_EQ(at->p_x() - 100, c.x[i]) << "icon " << i;
        EXPECT_FLOAT_EQ(at->p_y() - 100, c.y[i]) << "icon " << i;
    }
    EXPECT_EQ(bar_->m_icons.size(), 3u);
    bar_->p_FitSizeToIcons(c.type);
    EXPECT_FLOAT_EQ(bar_->m_size->p_x(), c.fitW);
    EXPECT_FLOAT_EQ(bar_->m_size->p_y(), c.fitH);
}

INSTANTIATE_TEST_SUITE_P(Types, MenubarAlign,
                         testing::Values(
                             // A row from the left: 4, 28, 52; the bar fits to 76 wide.
                             AlignCase{"RowFromTheLeft", 0, {4, 28, 52}, {10, 10, 10}, 76, 40},
                             // A row from the right end of the 400-wide bar: right edges 4, 28, 52 from it.
                             AlignCase{"RowFromTheRight", 3, {376, 352, 328}, {10, 10, 10}, 76, 40},
                             // A column downward, centred: the first icon's bottom one spacing
                             // below the bar's height, the next 24 lower each; fitting takes the
                             // last icon's position plus the spacing.
                             AlignCase{"ColumnDown", 2, {190, 190, 190}, {24, 48, 72}, 400, 96},
                             AlignCase{"ColumnDownToo", 4, {190, 190, 190}, {24, 48, 72}, 400, 96},
                             // A column upward: each new icon 24 above the last.
                             AlignCase{"ColumnUp", 1, {190, 190, 190}, {24, 0, -24}, 400, 8}),
                         [](const testing::TestParamInfo<AlignCase>& info) { return std::string(info.param.name); });

TEST_F(Menubar, AnIconAddedTwiceOrByItsOwnSnapCodeIsListedOnce) {
    Ref<c_ZelGuiElement> e = BoxElement::m_new(0, 0, 20, 20);
    bar_->p_AddIcon(e, c_ZelGuiMenubar::m_ALIGN_SCREEN, "", "");
    EXPECT_EQ(bar_->m_icons.size(), 1u) << "align type 5 keeps its icons in the list of all icons";
    bar_->p_AddIcon(e, c_ZelGuiMenubar::m_ALIGN_LEFT, "", "");
    bar_->p_AddIcon(e, c_ZelGuiMenubar::m_ALIGN_LEFT, "", "");
    EXPECT_EQ(bar_->m_icons.size(), 1u);
    EXPECT_EQ(bar_->m_leftIcons.size(), 1u);
    EXPECT_EQ(bar_->p_GetIconByIndex(1), nullptr);
}

TEST_F(Menubar, NoTooltipWithoutTextsButTheIconStillHighlights) {
    Ref<c_ZelGuiElement> e = icon(0);
    EXPECT_TRUE(bar_->m_tooltips.empty());
    ASSERT_TRUE(e->m_button);
    EXPECT_TRUE(e->m_button->m_highlight);
    EXPECT_EQ(bar_->p_AddTooltipForIcon(e, 0, "", ""), nullptr);
    Ref<c_ZelGuiTooltip> tip = bar_->p_AddTooltipForIcon(e, 0, "Eggs", "");
    ASSERT_TRUE(tip);
    EXPECT_EQ(bar_->p_AddTooltipForIcon(e, 0, "Eggs again", ""), tip) << "an icon's tooltip is reused";
    EXPECT_EQ(tip->p_GetTitleString(), "Eggs again");
    EXPECT_EQ(tip->m_info.size(), 1u);
}

TEST_F(Menubar, SelectionByIndexReportsOnlyChanges) {
    icon(0);
    icon(0);
    EXPECT_EQ(bar_->p_selectedIndex(), -1);
    EXPECT_TRUE(bar_->p_SelectByIndex(1));
    EXPECT_EQ(bar_->p_selectedIndex(), 1);
    bar_->m_selectionChanged = false;
    EXPECT_FALSE(bar_->p_SelectByIndex(1));
    EXPECT_FALSE(bar_->m_selectionChanged);
    EXPECT_FALSE(bar_->p_SelectByIndex(2));
    EXPECT_FALSE(bar_->p_SelectByIndex(-1));
    bar_->p_ClearIcons();
    EXPECT_TRUE(bar_->m_selectionChanged);
    EXPECT_EQ(bar_->p_selectedIndex(), -1);
}

// The hover state of one update shows in the next; the tooltip fades in at
// 0.5 of the rest per update and out the same way.
TEST_F(Menubar, TooltipFollowsTheHoverOfThePreviousUpdate) {
    Ref<c_ZelGuiElement> e = icon(0, "Feed", "Drops food into the dish.");
    Ref<c_ZelGuiTooltip> tip = bar_->p_GetToolTipForIcon(e);
    ASSERT_TRUE(tip);
    move(20, 20);
    tick(2);  // the first update's expired timer shows nothing without a selection
    EXPECT_FALSE(tip->m_shown);
    move(114, 120);  // over the first icon (104..124, 110..130)
    struct Row {
        bool shown;
        float fade;
    };
    const Row rows[] = {{false, 0}, {true, 0}, {true, 0.5f}, {true, 0.75f}, {true, 0.875f}};
    for (const Row& r : rows) {
        tick();
        EXPECT_EQ(tip->m_shown, r.shown);
        EXPECT_FLOAT_EQ(tip->m_fade, r.fade);
    }
    move(20, 20);
    tick();  // still shown: this update saw the hover of the last
    EXPECT_TRUE(tip->m_shown);
    tick();
    EXPECT_FALSE(tip->m_shown);
    EXPECT_LT(tip->m_fade, 1.0f);
}

TEST_F(Menubar, WheelMovesTheSelectionAndShowsItsTooltipForHalfASecond) {
    std::vector<Ref<c_ZelGuiElement>> icons;
    for (int i = 0; i < 3; ++i) icons.push_back(icon(0, "Tool " + std::to_string(i), ""));
    bar_->m_wheelScroll = true;
    bar_->p_SelectByIndex(1);
    move(20, 20);
    tick(2);
    Ref<c_ZelGuiTooltip> tip2 = bar_->p_GetToolTipForIcon(icons[2]);
    EXPECT_FALSE(tip2->m_shown);

    bb_input_device->p_MouseEvent(kHostEventMouseMove, -1, 20, 20, 1);  // one step
    tick();
    EXPECT_TRUE(bar_->m_scrolled);
    EXPECT_TRUE(bar_->m_selectionChanged);
    EXPECT_EQ(bar_->p_selectedIndex(), 2);
    // Shown while the 500 ms run: from the next update on, for five updates.
    std::vector<bool> shown;
    for (int i = 0; i < 7; ++i) {
        tick();
        shown.push_back(tip2->m_shown);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, true, true, true, true, false, false}));

    bb_input_device->p_MouseEvent(kHostEventMouseMove, -1, 20, 20, 1);  // at the last icon
    tick();
    EXPECT_FALSE(bar_->m_scrolled);
    EXPECT_EQ(bar_->p_selectedIndex(), 2);
    bb_input_device->p_MouseEvent(kHostEventMouseMove, -1, 20, 20, -1);
    tick();
    EXPECT_EQ(bar_->p_selectedIndex(), 1);
    EXPECT_FALSE(bar_->p_ScrollSelection(0));
}

TEST_F(Menubar, OverTheBarTheCursorIsBusyForLaterButtons) {
    move(300, 120);  // on the bar, away from icons
    update(list_);
    EXPECT_TRUE(c_Cursor::m_IsBusy());
    bar_->m_busyOnHover = false;
    update(list_);
    update(list_);
    EXPECT_FALSE(c_Cursor::m_IsBusy());
}

// Entries: 8 pixels from the top, 4 apart, 12 below the last; a first
// description gets 6 more above it and 10 more in the box.
TEST_F(Menubar, TooltipStacksItsEntries) {
    auto tip = c_ZelGuiTooltip::m_new(nullptr, 200, nullptr);
    tip->p_SetPosition2(300, 300);
    tip->m_snap->p_Set11(-1, -1);
    auto a = BoxElement::m_new(0, 0, 50, 10);
    auto b = BoxElement::m_new(0, 0, 50, 20);
    tip->p_AddInfo(a, true);
    tip->p_AddInfo(b, false);
    EXPECT_FLOAT_EQ(tip->m_size->p_y(), 8 + 10 + 4 + 20 + 12);
    const float top = tip->p_GetDrawPos()->p_y();
    EXPECT_FLOAT_EQ(a->p_GetDrawPos()->p_y() - top, 8);
    EXPECT_FLOAT_EQ(b->p_GetDrawPos()->p_y() - top, 22);
    EXPECT_EQ(tip->p_GetLabel(0), nullptr) << "a box is no label";
    EXPECT_EQ(tip->p_GetLabel(5), nullptr);

    auto withDesc = c_ZelGuiTooltip::m_new(nullptr, 200, nullptr);
    Ref<c_ZelGuiLabel> desc = withDesc->p_AddDesc("Only a description", nullptr);
    auto plain = c_ZelGuiTooltip::m_new(nullptr, 200, nullptr);
    plain->p_AddInfo(c_ZelGuiLabel::m_new("Only a description", c_ZelGui::m_DEFAULT_SUB_FONT, 0, 0, nullptr), false);
    EXPECT_FLOAT_EQ(withDesc->m_size->p_y(), plain->m_size->p_y() + 10);
    EXPECT_EQ(withDesc->p_GetFinalLabel(), desc);

    auto titled = c_ZelGuiTooltip::m_new(nullptr, 200, nullptr);
    titled->p_AddTitle("Title");
    const float before = titled->m_size->p_y();
    Ref<c_ZelGuiLabel> d2 = titled->p_AddDesc("after a title", nullptr);
    EXPECT_FLOAT_EQ(titled->m_size->p_y(), before + d2->m_size->p_y() + 4) << "no extra after a title";
}

TEST_F(Menubar, SuppressedTooltipStaysInvisibleUnderTheMouse) {
    Ref<c_ZelGuiElement> e = icon(0, "Hidden", "");
    Ref<c_ZelGuiTooltip> tip = bar_->p_GetToolTipForIcon(e);
    tip->m_suppressed = true;
    move(114, 120);
    tick(4);
    EXPECT_TRUE(tip->m_shown);
    EXPECT_EQ(tip->p_GetFade(), 0);
    EXPECT_FALSE(tip->p_IsEnabled());
}

TEST_F(Menubar, TooltipAtTheTopFlipsBelowAndStaysInsideOnTheLeft) {
    auto owner = BoxElement::m_new(0, 10, 20, 20);
    t_GuiList ownerList{owner};
    auto tip = c_ZelGuiTooltip::m_new(owner, 200, nullptr);
    tip->p_AddInfo(BoxElement::m_new(0, 0, 100, 30), true);
    tip->p_Show();
    t_GuiList tips{tip};
    update(ownerList);
    update(tips);  // above the owner it would start above the canvas
    EXPECT_EQ(int(tip->m_snap->p_y()), 4) << "flipped below";
    update(tips);
    EXPECT_GT(tip->p_GetDrawPos()->p_y(), 30);
    // Centred on an owner at x 0..20, the 200-wide box would stick out left:
    // its left edge, less the 2-pixel border, lands on the canvas edge.
    EXPECT_FLOAT_EQ(tip->p_GetDrawPos()->p_x(), 2);
}

// A tooltip stays whole on the 1000 by 800 canvas wherever its owner stands
// and whichever side it starts on: it goes to the other side where that
// side holds it, and is shifted in where neither does.
struct EdgeCase {
    const char* name;
    float ownerX, ownerY;
    int32_t side;  // 0 left, 1 right, 2 above, 3 below
    float width;
    int32_t flippedSnapX, flippedSnapY;
};
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class TooltipEdge : public Menubar, public testing::WithParamInterface<EdgeCase> {};

TEST_P(TooltipEdge, TheBoxStaysWholeOnTheCanvas) {
    const EdgeCase& c = GetParam();
    auto owner = BoxElement::m_new(c.ownerX, c.ownerY, 20, 20);
    t_GuiList ownerList{owner};
    auto tip = c_ZelGuiTooltip::m_new(owner, static_cast<int32_t>(c.width), nullptr);
    tip->p_AddInfo(BoxElement::m_new(0, 0, 100, 60), true);
    if (c.side == 0) tip->p_SnapToLeft();
    if (c.side == 1) tip->p_SnapToRight();
    if (c.side == 3) tip->p_SnapToBottom();
    tip->p_Show();
    t_GuiList tips{tip};
    update(ownerList);
    for (int i = 0; i < 3; ++i) update(tips);
    const Ref<c_Vector2> d = tip->p_GetDrawPos();
    const float b = static_cast<float>(tip->m_borderWidth);
    EXPECT_GE(d->p_x() - b, 0);
    EXPECT_LE(d->p_x() + tip->m_size->p_x() + b, 1000);
    EXPECT_GE(d->p_y() - b, 0);
    EXPECT_LE(d->p_y() + tip->m_size->p_y() + b, 800);
    EXPECT_EQ(int(tip->m_snap->p_x()), c.flippedSnapX);
    EXPECT_EQ(int(tip->m_snap->p_y()), c.flippedSnapY);
}

INSTANTIATE_TEST_SUITE_P(Edges, TooltipEdge,
                         testing::Values(EdgeCase{"RightOfAnOwnerAtTheRightEdgeGoesLeft", 960, 400, 1, 260, 0, 2},
                                         EdgeCase{"LeftOfAnOwnerAtTheLeftEdgeGoesRight", 10, 400, 0, 260, 3, 2},
                                         EdgeCase{"BelowAnOwnerAtTheBottomGoesAbove", 500, 770, 3, 260, 2, 1},
                                         EdgeCase{"AboveAnOwnerAtTheTopGoesBelow", 500, 5, 2, 260, 2, 4},
                                         EdgeCase{"RightOfAnOwnerAtTheBottomRightCornerIsLiftedIn", 960, 785, 1, 260, 0,
                                                  2},
                                         EdgeCase{"AboveAnOwnerAtTheRightEdgeIsShiftedLeft", 990, 400, 2, 260, 2, 1},
                                         EdgeCase{"TooWideForEitherSideIsShiftedIn", 500, 400, 1, 700, 3, 2}),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

}  // namespace
