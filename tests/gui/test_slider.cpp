// Sliders without a window: the values of the three-point curve, where a
// new slider starts, which dots are filled, the wheel, drags, selection by
// value and by percent, percentage tooltips, and a slider with no values.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "gui/zelguilabel.h"
#include "gui/zelguislider.h"
#include "gui/zelguitooltip.h"
#include "gui_util.h"

namespace {

// Checks the slider from its value curve up to its mouse handling. The curve cases call a static
// function and need no slider object. The other tests build a slider at (100, 100), 300 by 30,
// fill it through one of its two init calls, then send mouse events and read the state after
// update(list_). The cursor has to be over the slider before a wheel turn counts, so the mouse
// tests point, update, act and update again.
struct CurveCase {
    const char* name;
    int32_t count;
    float start, mid, end;
    bool includeStart;
    std::vector<float> values;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CurveCase; without it a failing case would be printed as raw bytes.
void PrintTo(const CurveCase& c, std::ostream* os) { *os << c.name; }

class SliderCurve : public testing::TestWithParam<CurveCase> {};

class Slider : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The path is static and outlives the test, so it is saved here for TearDown to put back;
        // otherwise later tests in the same program would see it changed.
        savedFontPath_ = c_ZelCanvas::m_fontPath;
        c_ZelCanvas::m_fontPath = "gfx/fonts/";
        slider_ = c_ZelGuiSlider::m_new(100, 100, 300, 30, &list_);
    }
    void TearDown() override {
        c_ZelCanvas::m_fontPath = savedFontPath_;
        GuiTest::TearDown();
    }
    // Gives dots 0 to 6 the values 0, 0.1667, 0.3333, 0.5, 0.6667, 0.8333 and 1, with dot 3
    // selected.
    void seven(const std::string& title = "Speed") { slider_->p_InitSlider2(7, 0, 0.5f, 1, title, true, true); }
    // The centre of dot i's hit area.
    void pointAtDot(size_t i) {
        // The draw position is the top left corner, so half the size is added: with the title
        // "Speed" dot 1 starts at x 212 and its centre is at 227.
        Ref<c_Vector2> at = slider_->m_dotIcons[i]->p_GetDrawPos();
        move(at->p_x() + slider_->m_dotIcons[i]->m_size->p_x() / 2,
             at->p_y() + slider_->m_dotIcons[i]->m_size->p_y() / 2);
    }
    void wheel(float steps) { bb_input_device->p_MouseEvent(kHostEventMouseMove, 0, mx_, my_, steps); }
    // Copies the marks as they stand at the call, so the tests run update(list_) first.
    std::vector<bool> marks() const {
        std::vector<bool> m;
        for (const auto& icon : slider_->m_dotIcons) m.push_back(icon->m_marked);
        return m;
    }

    t_GuiList list_;
    Ref<c_ZelGuiSlider> slider_;
    std::string savedFontPath_;
};

}  // namespace

TEST_P(SliderCurve, GivesTheValuesOfTheThreePointCurve) {
    const CurveCase& c = GetParam();
    const std::vector<float> v = c_ZelGuiSlider::m_CurveValues(c.count, c.start, c.mid, c.end, c.includeStart);
    ASSERT_EQ(v.size(), c.values.size());
    // EXPECT_FLOAT_EQ allows 4 units in the last place, far less than the gap between 1/6 and
    // 0.1667, so the cases also require values rounded to four decimals.
    for (size_t i = 0; i < v.size(); ++i) EXPECT_FLOAT_EQ(v[i], c.values[i]) << "value " << i;
}

// Two straight pieces meet at mid, halfway along. With the start included, point i stands at i /
// (count - 1): for 0, 10, 100 and five points, point 3 is at 0.75, halfway from 10 to 100, which
// is 55. Without it, point i stands at (i + 1) / count, so four points begin at 0.25. A single
// point, where count - 1 would be 0, takes the end value either way, and a count of zero or less
// gives an empty list.
INSTANTIATE_TEST_SUITE_P(
    Curves, SliderCurve,
    testing::Values(
        CurveCase{"SevenFromZeroToOne", 7, 0, 0.5f, 1, true, {0, 0.1667f, 0.3333f, 0.5f, 0.6667f, 0.8333f, 1}},
        CurveCase{"StartLeftOut", 4, 0, 0.5f, 1, false, {0.25f, 0.5f, 0.75f, 1}},
        CurveCase{"BentAtTheMiddle", 5, 0, 10, 100, true, {0, 5, 10, 55, 100}},
        CurveCase{"OnePointIsTheEndValue", 1, 3, 4, 5, true, {5}},
        CurveCase{"OnePointWithoutStart", 1, 3, 4, 5, false, {5}}, CurveCase{"NoPoints", 0, 0, 0.5f, 1, true, {}},
        CurveCase{"NegativeCount", -3, 0, 0.5f, 1, true, {}}),
    [](const testing::TestParamInfo<CurveCase>& info) { return std::string(info.param.name); });

TEST_F(Slider, StartsAtTheMiddleDotWithTheDotsUpToItFilled) {
    seven();
    ASSERT_EQ(slider_->m_dotIcons.size(), 7u);
    // A new slider selects dot floor(count / 2), here floor(7 / 2) = 3.
    EXPECT_EQ(slider_->p_SelectedDot(), 3);
    EXPECT_FLOAT_EQ(slider_->p_GetValue(), 0.5f);
    update(list_);
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, true, false, false, false}));
    EXPECT_EQ(slider_->m_dotIcons[2]->m_tag, "0.33");
    // Two dots per value; the filled dot shows for filled icons, the
    // selected one white.
    ASSERT_EQ(slider_->m_dotList.size(), 14u);
    // Adding the bools counts them. Of the 14 dots 7 show, one for each value: the filled dot for
    // icons 0 to 3 and the other one for icons 4 to 6.
    int shown = 0, white = 0;
    for (const auto& dot : slider_->m_dotList) {
        shown += dot->m_shown;
        white += dot->m_tint->m_alpha == 1;
    }
    EXPECT_EQ(shown, 7);
    EXPECT_EQ(white, 1);
    // The title takes the first 82 pixels; the icons (30 wide) touch.
    ASSERT_TRUE(slider_->m_label);
    EXPECT_EQ(slider_->m_label->m_text, "Speed");
    EXPECT_FLOAT_EQ(slider_->m_dotIcons[0]->p_GetDrawPos()->p_x(), 100 + 82);
    EXPECT_FLOAT_EQ(slider_->m_dotIcons[1]->p_GetDrawPos()->p_x(), 100 + 82 + 30);
    // The width is computed from the content, 82 + 210 + 4 + 8 = 304, and replaces the 300 given
    // at creation.
    EXPECT_FLOAT_EQ(slider_->m_size->p_x(), 82 + 7 * 30 + 4 + 8);
}

TEST_F(Slider, FillsEveryDotAtOrBelowTheValueWhereverItStands) {
    // The values are out of order on purpose: filling compares values, not positions. At value 3
    // the dots holding 1 and 3 fill, while 5 and 9 stay empty although they stand before the
    // selected dot.
    slider_->p_InitSlider({5, 1, 9, 3}, "", true);
    EXPECT_FLOAT_EQ(slider_->p_GetValue(), 9) << "floor(4 / 2) = dot 2";
    slider_->p_SetSelectionByValue(3);
    update(list_);
    EXPECT_EQ(marks(), (std::vector<bool>{false, true, false, true}));
    // No title: the first icon begins 2 pixels from the bar's start.
    EXPECT_FALSE(slider_->m_label);
    EXPECT_FLOAT_EQ(slider_->m_dotIcons[0]->p_GetDrawPos()->p_x(), 102);
}

TEST_F(Slider, SelectsByExactValueOrByPercent) {
    seven();
    // Cleared by hand so that the checks below see only what the two calls by value do to it.
    slider_->m_selectionChanged = false;
    slider_->p_SetSelectionByValue(0.333f);
    EXPECT_EQ(slider_->p_SelectedDot(), 3) << "no dot holds 0.333";
    EXPECT_FALSE(slider_->m_selectionChanged);
    // Passing the stored float back gives an exact match; the dot holds 0.3333, so 0.333 finds
    // nothing and leaves the selection alone.
    slider_->p_SetSelectionByValue(slider_->m_values[2]);
    EXPECT_EQ(slider_->p_SelectedDot(), 2);
    EXPECT_TRUE(slider_->m_selectionChanged);

    struct Pct {
        float p;
        int32_t dot;
    };
    // The dot is floor(percent * 7), held within 0 to 6: 0.14 gives 0.98 and dot 0, 0.15 gives
    // 1.05 and dot 1, while 1 gives 7 and is brought back to 6.
    for (const Pct& c : {Pct{0, 0}, Pct{0.14f, 0}, Pct{0.15f, 1}, Pct{0.99f, 6}, Pct{1, 6}, Pct{7, 6}, Pct{-2, 0}}) {
        slider_->p_SetSelectionByPercent(c.p);
        EXPECT_EQ(slider_->p_SelectedDot(), c.dot) << "percent " << c.p;
    }
}

TEST_F(Slider, TheWheelOverTheSliderMovesOneDotPerUpdate) {
    seven();
    update(list_);
    wheel(3);
    update(list_);
    EXPECT_EQ(slider_->p_SelectedDot(), 3) << "the cursor is not over the slider";
    pointAtDot(3);
    update(list_);  // the hover shows from this update on
    wheel(3);
    update(list_);
    EXPECT_EQ(slider_->p_SelectedDot(), 4) << "one dot however far the wheel turned";
    EXPECT_TRUE(slider_->m_selectionChanged);
    // From dot 4 the first two turns reach dot 6 and the last two find no further dot, so the flag
    // read afterwards belongs to an update without a change.
    for (int i = 0; i < 4; ++i) {
        wheel(1);
        update(list_);
    }
    EXPECT_EQ(slider_->p_SelectedDot(), 6);
    EXPECT_FALSE(slider_->m_selectionChanged) << "at the end nothing changes";
    wheel(-1);
    update(list_);
    EXPECT_EQ(slider_->p_SelectedDot(), 5);
}

TEST_F(Slider, DraggingAlongTheDotsSelectsTheDotUnderTheCursor) {
    seven();
    pointAtDot(1);
    update(list_);
    press();
    update(list_);
    EXPECT_EQ(slider_->p_SelectedDot(), 1);
    pointAtDot(5);
    // Two updates give the new position time to register as a hover and then as a selection; the
    // button is still down from the press above.
    update(list_);
    update(list_);
    EXPECT_EQ(slider_->p_SelectedDot(), 5);
    EXPECT_FLOAT_EQ(slider_->p_GetValue(), 0.8333f);
    release();
    update(list_);
    pointAtDot(0);
    update(list_);
    update(list_);
    EXPECT_EQ(slider_->p_SelectedDot(), 5) << "moving without the button changes nothing";
}

TEST_F(Slider, ATitleEndingInPercentShowsPercentages) {
    // The trailing percent sign switches the mode on and is cut from the label text.
    seven("Volume%");
    EXPECT_TRUE(slider_->m_percentages);
    ASSERT_TRUE(slider_->m_label);
    EXPECT_EQ(slider_->m_label->m_text, "Volume");
    const char* expected[] = {"0%", "17%", "33%", "50%", "67%", "83%", "100%"};
    for (size_t i = 0; i < 7; ++i) {
        Ref<c_ZelGuiTooltip> tip = slider_->p_GetToolTipForIcon(slider_->m_dotIcons[i]);
        ASSERT_TRUE(tip);
        EXPECT_EQ(tip->p_GetTitleString(), expected[i]);
    }
    slider_->m_percentages = true;
    EXPECT_EQ(slider_->p_ValueText(10), "100%") << "the first three characters of 1000";
    slider_->m_percentages = false;
    // Without percentages the text is four characters long: 0.3 is filled up to "0.30" and 100 is
    // cut right after its point.
    EXPECT_EQ(slider_->p_ValueText(0.3f), "0.30");
    EXPECT_EQ(slider_->p_ValueText(100), "100.");
}

TEST_F(Slider, WithoutTitleLabelTheTitleDescribesEveryDot) {
    // Has to be set before the init call, which is where the title label is made.
    slider_->m_showTitle = false;
    seven("Speed");
    EXPECT_FALSE(slider_->m_label);
    Ref<c_ZelGuiTooltip> tip = slider_->p_GetToolTipForIcon(slider_->m_dotIcons[0]);
    ASSERT_TRUE(tip);
    ASSERT_EQ(tip->m_info.size(), 2u);
    // The cast is unchecked, so entry 1 of the tooltip must stay a label; the size assertion above
    // guards the index.
    EXPECT_EQ(std::static_pointer_cast<c_ZelGuiLabel>(tip->m_info[1])->m_text, "Speed");
}

TEST_F(Slider, WithNoValuesStaysAnEmptyBar) {
    // Capturing starts before the init calls because the message is printed during them.
    testing::internal::CaptureStdout();
    slider_->p_InitSlider({}, "Nothing", true);
    slider_->p_InitSlider2(0, 0, 0.5f, 1, "Nothing", true, true);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERROR: slider 'Nothing' has no values"), std::string::npos) << log;
    EXPECT_TRUE(slider_->m_dotIcons.empty());
    EXPECT_EQ(slider_->p_SelectedDot(), -1);
    EXPECT_FLOAT_EQ(slider_->p_GetValue(), 0);
    slider_->p_SetSelectionByPercent(0.5f);
    slider_->p_SetSelectionByValue(1);
    EXPECT_FALSE(slider_->p_ScrollSelection(1));
    // A point inside the bar, which spans 100 to 400 across and 100 to 130 down, so the wheel turn
    // below does reach a slider without dots.
    move(150, 115);
    update(list_);
    wheel(1);
    update(list_);
    EXPECT_FALSE(slider_->m_selectionChanged);
    Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
    hud->p_Reset();
    slider_->p_Draw4(hud);
    EXPECT_GT(hud->p_VertexCount(), 0) << "the bar itself is drawn";
}

TEST_F(Slider, AVerticalSliderStacksItsDotsUpward) {
    // The size is set first because the init call lays out the icons and the label from it.
    slider_->m_size->p_Set11(30, 200);
    slider_->p_InitSlider({1, 2, 3}, "Up", false);
    ASSERT_EQ(slider_->m_dotIcons.size(), 3u);
    const float ih = slider_->m_dotIcons[0]->m_size->p_y();
    EXPECT_FLOAT_EQ(ih, 30);
    for (size_t i = 1; i < 3; ++i) {
        // Screen y grows downward, so each later dot has a y smaller by one icon height.
        EXPECT_FLOAT_EQ(slider_->m_dotIcons[i]->p_GetDrawPos()->p_y(),
                        slider_->m_dotIcons[i - 1]->p_GetDrawPos()->p_y() - ih)
            << "dot " << i << " sits on top of the one before";
    }
    ASSERT_TRUE(slider_->m_label);
    Ref<c_Vector2> label = slider_->m_label->p_GetDrawPos();
    EXPECT_FLOAT_EQ(label->p_y() + slider_->m_label->m_size->p_y() / 2, 100 + 20) << "its centre 20 below the top";
    EXPECT_EQ(slider_->p_SelectedDot(), 1);
}
