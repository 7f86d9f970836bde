// The button component on a fake cursor: the five states per update, the
// armed rule that makes a click, the hit box, the busy counter, the owner's
// fade, sounds asked for once per hover and press, and the highlight.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "gui_util.h"

using guitest::BoxElement;

namespace {

// The states of one update as a word: hover, held, pressed, released,
// clicked, armed (upper case when set).
std::string states(const c_ZelGuiButton& b) {
    std::string s;
    s += b.m_hover ? 'H' : 'h';
    s += b.m_held ? 'D' : 'd';
    s += b.m_pressed ? 'P' : 'p';
    s += b.m_released ? 'R' : 'r';
    s += b.m_clicked ? 'C' : 'c';
    s += b.m_armed ? 'A' : 'a';
    return s;
}

class GuiButton : public guitest::GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        owner_ = BoxElement::m_new(100, 100, 100, 50);
        owner_->p_AddButton(true, false);
        list_ = {owner_};
    }
    std::string step() {
        update(list_);
        return states(*owner_->m_button);
    }
    c_ZelGuiButton& button() { return *owner_->m_button; }

    Ref<BoxElement> owner_;
    t_GuiList list_;
};

}  // namespace

TEST_F(GuiButton, AClickInsideReportsEachStateInItsUpdate) {
    move(150, 120);
    EXPECT_EQ(step(), "Hdprca");
    EXPECT_EQ(hoverSounds_, 1);
    press();
    EXPECT_EQ(step(), "HDPrcA");
    EXPECT_EQ(pressSounds_, 1);
    EXPECT_EQ(step(), "HDprcA");
    EXPECT_EQ(step(), "HDprcA");
    release();
    EXPECT_EQ(step(), "HdpRCA");
    EXPECT_EQ(step(), "HdprcA");
    EXPECT_EQ(hoverSounds_, 1) << "the hover sound plays on entry only";
    EXPECT_EQ(pressSounds_, 1) << "one click, one press sound";

    // A second click: one more press sound, one more click.
    int clicks = 0;
    press();
    clicks += step()[4] == 'C';
    release();
    clicks += step()[4] == 'C';
    clicks += step()[4] == 'C';
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(pressSounds_, 2);
}

TEST_F(GuiButton, LeavingTheBoxWhileHeldDisarms) {
    move(150, 120);
    step();
    press();
    EXPECT_EQ(step(), "HDPrcA");
    move(500, 500);
    EXPECT_EQ(step(), "hdprca");
    move(150, 120);
    EXPECT_EQ(step(), "HDprca") << "held again, but no longer armed";
    release();
    EXPECT_EQ(step(), "HdpRca") << "released without a click";

    // Out, release outside: nothing.
    press();
    step();
    move(500, 500);
    step();
    release();
    EXPECT_EQ(step(), "hdprca");
}

TEST_F(GuiButton, APressThatBeganOutsideNeverClicks) {
    move(10, 10);
    step();
    press();
    EXPECT_EQ(step(), "hdprca");
    move(150, 120);
    EXPECT_EQ(step(), "HDprca");
    release();
    EXPECT_EQ(step(), "HdpRca");
    EXPECT_EQ(pressSounds_, 0);
}

TEST_F(GuiButton, APassiveButtonOnlyHovers) {
    button().m_passive = true;
    move(150, 120);
    EXPECT_EQ(step(), "Hdprca");
    press();
    EXPECT_EQ(step(), "Hdprca");
    release();
    EXPECT_EQ(step(), "Hdprca");
    EXPECT_EQ(hoverSounds_, 1);
    EXPECT_EQ(pressSounds_, 0);
}

TEST_F(GuiButton, TheBusyCounterBlocksButtonsThatRespectIt) {
    // A widget earlier in the list claims every click of its updates.
    struct Claim : public BoxElement {
        void p_Update2(const Ref<c_ZelCanvas>& canvas) override {
            BoxElement::p_Update2(canvas);
            c_Cursor::m_SetBusy();
        }
    };
    auto claim = bb_New<Claim>();
    move(150, 120);
    step();
    press();
    step();
    ASSERT_TRUE(button().m_armed);
    list_.push_front(claim);
    release();
    EXPECT_EQ(step(), "hdprca") << "every state false and armed cleared";
    press();
    EXPECT_EQ(step(), "hdprca");
    EXPECT_EQ(pressSounds_, 1) << "no sound while blocked";
    list_.pop_front();
    release();
    step();
    press();
    EXPECT_EQ(step(), "HDPrcA") << "the counter runs down at the start of the next update";

    list_.push_front(claim);
    button().m_respectBusy = false;
    release();
    EXPECT_EQ(step(), "HdpRCA") << "a button that ignores the counter works as usual";
}

TEST_F(GuiButton, AFadingOwnerStaysInactiveUntilItsFadeExceedsTheMargin) {
    owner_->m_fade = 0;
    move(150, 120);
    int updates = 0;
    // The button runs before the fade in each update, so it sees the fade
    // the previous update left.
    while (!button().m_hover && updates < 20) {
        const float seen = owner_->m_fade;
        step();
        ++updates;
        EXPECT_EQ(button().m_hover, seen > 0.99f) << updates << " " << seen;
    }
    EXPECT_TRUE(button().m_hover);
    EXPECT_EQ(updates, 11);
    owner_->p_Hide();
    EXPECT_EQ(states(button()), "hdprca");
}

struct HitCase {
    const char* name;
    float scale, grow, x, y;
    bool inside;
};

// Parameter values print as their case name.
void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }

class GuiButtonHitBox : public GuiButton, public testing::WithParamInterface<HitCase> {};

TEST_P(GuiButtonHitBox, TheCursorMustLieStrictlyInside) {
    const HitCase& c = GetParam();
    owner_->p_SetPosition2(0, 0);
    button().m_hitScale = c.scale;
    button().m_hitGrow = c.grow;
    move(c.x, c.y);
    step();
    EXPECT_EQ(button().m_hover, c.inside);
}

INSTANTIATE_TEST_SUITE_P(Edges, GuiButtonHitBox,
                         testing::Values(HitCase{"PlainInside", 1, 0, 0.5f, 0.5f, true},
                                         HitCase{"PlainOnLeftEdge", 1, 0, 0, 25, false},
                                         HitCase{"PlainOnRightEdge", 1, 0, 100, 25, false},
                                         HitCase{"PlainOnBottomEdge", 1, 0, 50, 50, false},
                                         HitCase{"ScaledJustInside", 0.8f, 0, 10.5f, 5.5f, true},
                                         HitCase{"ScaledOnCorner", 0.8f, 0, 10, 5, false},
                                         HitCase{"ScaledFarCornerInside", 0.8f, 0, 89.5f, 44.5f, true},
                                         HitCase{"ScaledOnFarEdge", 0.8f, 0, 90, 30, false},
                                         HitCase{"GrownOutsideTheOwner", 1, 4, -3.5f, -3.5f, true},
                                         HitCase{"GrownOnItsEdge", 1, 4, -4, 10, false},
                                         HitCase{"GrownFarEdgeInside", 1, 4, 103.5f, 53.5f, true},
                                         HitCase{"GrownOnFarEdge", 1, 4, 104, 20, false}),
                         [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

TEST_F(GuiButton, ARightClickReleasesInTheNextUpdate) {
    button().m_rightButton = true;
    move(150, 120);
    step();
    press(1);
    EXPECT_EQ(step(), "HDPrcA");
    EXPECT_EQ(step(), "HdpRCA") << "released and clicked although the right button is still down";
    release(1);
    EXPECT_EQ(step(), "HdprcA");

    button().m_rightButton = false;
    press(1);
    EXPECT_EQ(step(), "HdprcA") << "a button for the left button ignores the right one";
}

TEST_F(GuiButton, TheHighlightEasesTowardTheHoverValueAndFlashesOnPress) {
    move(150, 120);
    const float want[] = {0.1f, 0.16f, 0.196f, 0.2176f};
    for (float w : want) {
        step();
        EXPECT_NEAR(button().m_highlightColor->m_alpha, w, 1e-5f);
        EXPECT_NEAR(owner_->m_tint->m_alpha, w, 1e-5f);
    }
    press();
    step();
    EXPECT_NEAR(button().m_highlightColor->m_alpha, 1 + (0.25f - 1) * 0.4f, 1e-5f)
        << "a press flashes to 1, then decays";
    move(600, 600);
    for (int i = 0; i < 40; ++i) step();
    EXPECT_EQ(button().m_highlightColor->m_alpha, 0);

    // The overlay: a rectangle over the owner's box at fade × highlight.
    button().m_highlightColor->m_alpha = 0.5f;
    Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
    hud->p_Reset();
    owner_->p_Draw4(hud);
    ASSERT_EQ(hud->p_VertexCount(), 8) << "overlay and content";
    EXPECT_FLOAT_EQ(hud->p_VertexAt(0).x, 100);
    EXPECT_EQ(hud->p_VertexAt(0).color >> 24, 127u) << "alpha 0.5";
}

TEST_F(GuiButton, SoundsWaitForTheButtonGroup) {
    c_ZelGuiButton::m_SFXGROUP = "";
    move(150, 120);
    testing::internal::CaptureStdout();
    step();
    press();
    step();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "silent, and nothing logged";
    EXPECT_EQ(hoverSounds_ + pressSounds_, 0);
    // A button made before the default sounds exist stays silent.
    c_ZelGuiButton::m_sfx_pressed_global = nullptr;
    EXPECT_FALSE(c_ZelGuiButton::m_new()->m_sfxPress);
}

// A press and its release between the same two updates (a touchpad tap, a
// slow frame) click in that update as a slower click does on its release:
// once, with one press sound; a tap outside the box clicks nothing.
struct TapCase {
    const char* name;
    int32_t mouseButton;
    bool rightButton;  // the button answers the right mouse button
    bool heldBefore;   // the mouse button was down over the box before the update
    float x, y;
    const char* tapUpdate;
    const char* nextUpdate;
};
void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class GuiButtonTap : public GuiButton, public testing::WithParamInterface<TapCase> {};

TEST_P(GuiButtonTap, ClicksInTheUpdateItFellIn) {
    const TapCase& c = GetParam();
    button().m_rightButton = c.rightButton;
    move(c.x, c.y);
    step();
    if (c.heldBefore) {
        press(c.mouseButton);
        step();
    }
    const int32_t soundsBefore = pressSounds_;
    // A held button goes up and down again; a free one down and up.
    if (c.heldBefore) {
        release(c.mouseButton);
        press(c.mouseButton);
    } else {
        press(c.mouseButton);
        release(c.mouseButton);
    }
    EXPECT_EQ(step(), c.tapUpdate);
    EXPECT_EQ(step(), c.nextUpdate);
    EXPECT_EQ(pressSounds_ - soundsBefore, c.tapUpdate[2] == 'P' ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Taps, GuiButtonTap,
    testing::Values(TapCase{"LeftTapInside", 0, false, false, 150, 120, "HdPRCA", "HdprcA"},
                    TapCase{"RightTapInside", 1, true, false, 150, 120, "HdPRCA", "HdprcA"},
                    TapCase{"ReleasedAndPressedAgain", 0, false, true, 150, 120, "HDPRCA", "HDprcA"},
                    TapCase{"LeftTapOutside", 0, false, false, 500, 500, "hdprca", "hdprca"},
                    TapCase{"RightTapOnALeftButton", 1, false, false, 150, 120, "Hdprca", "Hdprca"}),
    [](const testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });
