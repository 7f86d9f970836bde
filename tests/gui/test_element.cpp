// Layout against parents and the screen, parent chains that cannot loop,
// the fade, borders, dragging and the delayed media pass.
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>
#include <vector>

#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui_util.h"
#include "scene2d/spritekinds.h"

using guitest::BoxElement;

namespace {

class GuiElement : public guitest::GuiTest {};

// One layout code, used across and down alike, with the place it should give the child.
struct SnapCase {
    const char* name;
    int32_t code;
    float wantX, wantY;  // without the child's own position (3, 4)
};

// Parameter values print as their case name.
void PrintTo(const SnapCase& c, std::ostream* os) { *os << c.name; }

// Parent at (100, 50), 200 by 80; child 20 by 10 at (3, 4), margin 5, ratio
// (1, 1); the device is 1000 by 800.
class GuiSnapCodes : public GuiElement, public testing::WithParamInterface<SnapCase> {};

}  // namespace

TEST_P(GuiSnapCodes, PlaceTheChildAgainstItsParent) {
    const SnapCase& c = GetParam();
    auto parent = BoxElement::m_new(100, 50, 200, 80);
    auto child = BoxElement::m_new(3, 4, 20, 10);
    ASSERT_TRUE(child->p_SetParent(parent, c.code, c.code, 5));
    Ref<c_Vector2> at = child->p_pos();
    EXPECT_FLOAT_EQ(at->p_x(), c.wantX + 3);
    EXPECT_FLOAT_EQ(at->p_y(), c.wantY + 4);
}

// Codes 0 and 1 put the child before the parent, 100 - 20 - 5 = 75, and 3 and 4 after it, 100 +
// 200 + 5 = 305. Code 2 starts from the parent's middle, 100 + 200 / 2 = 200. Codes 5 and 6 add
// the whole or half the device size to the parent's place, 100 + 1000 and 100 + 500. Codes -1 and
// 7 leave just the parent's place. The margin counts only for 0, 1, 3 and 4.
INSTANTIATE_TEST_SUITE_P(AllCodes, GuiSnapCodes,
                         testing::Values(SnapCase{"Before0", 0, 100 - 25, 50 - 15}, SnapCase{"Before1", 1, 75, 35},
                                         SnapCase{"Centre2", 2, 200, 90}, SnapCase{"After3", 3, 305, 135},
                                         SnapCase{"After4", 4, 305, 135}, SnapCase{"Screen5", 5, 1100, 850},
                                         SnapCase{"ScreenCentre6", 6, 600, 450}, SnapCase{"MinusOne", -1, 100, 50},
                                         SnapCase{"Seven", 7, 100, 50}),
                         [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

TEST_F(GuiElement, WithoutAParentOnlyTheScreenCodeActs) {
    auto e = BoxElement::m_new(3, 4, 20, 10);
    // Position and offset add up, 3 + 1 = 4 across and 4 + 2 = 6 down. These codes must leave that
    // sum alone, and the margin of 7 with it.
    e->m_offset->p_Set11(1, 2);
    for (int32_t code : {0, 1, 2, 3, 4, -1}) {
        e->p_SetSnap(code, code, 7);
        EXPECT_FLOAT_EQ(e->p_pos()->p_x(), 4) << code;
        EXPECT_FLOAT_EQ(e->p_pos()->p_y(), 6) << code;
    }
    e->p_SetSnap(6, 5, 0);  // the screen centre across, the bottom edge down
    EXPECT_FLOAT_EQ(e->p_pos()->p_x(), 500 + 4);
    EXPECT_FLOAT_EQ(e->p_pos()->p_y(), 800 + 6);
}

TEST_F(GuiElement, TheLayoutCasesThatScreensRelyOn) {
    auto parent = BoxElement::m_new(100, 0, 200, 80);
    parent->p_SetSnap(6, 3, 0);  // its own snap does not matter to a centred child
    auto centred = BoxElement::m_new(0, 0, 40, 20);
    centred->p_SetParent(parent, 2, 2, 0);
    // A centred element is drawn half its own size before its place. Its place is the parent's
    // middle, so the two middles meet.
    centred->m_centered = true;
    Ref<c_Vector2> p = parent->p_GetDrawPos();
    Ref<c_Vector2> c = centred->p_GetDrawPos();
    EXPECT_FLOAT_EQ(c->p_x() + 20, p->p_x() + 100);
    EXPECT_FLOAT_EQ(c->p_y() + 10, p->p_y() + 40);

    auto before = BoxElement::m_new(0, 0, 40, 20);
    auto plain = BoxElement::m_new(100, 0, 200, 80);
    before->p_SetParent(plain, 0, 1, 10);
    // The ratio scales the child's own size in this code. At 0 only the margin counts, 100 - 10 =
    // 90, where a ratio of 1 would give 100 - 40 - 10 = 50.
    before->m_snapRatio->p_Set11(0, 0);
    EXPECT_FLOAT_EQ(before->p_pos()->p_x(), 90) << "ten pixels before the parent's start";

    auto screen = BoxElement::m_new(7, 0, 10, 10);
    screen->p_SetParent(plain, 5, 1, 0);
    // For the screen code the ratio scales the device size, 1000 * 0.5 = 500, to which the
    // parent's place, the offset and the position are added.
    screen->m_snapRatio->p_x2(0.5f);
    screen->m_offset->p_Set11(2, 0);
    EXPECT_FLOAT_EQ(screen->p_pos()->p_x(), 100 + 500 + 2 + 7);

    auto e = BoxElement::m_new(0, 0, 1, 1);
    // Code 6 is not stored as such: it becomes code 5 with a ratio of a half. The ratio then
    // outlives the code, so whoever changes the code later still has that half.
    e->p_SetHorizSnap(6);
    EXPECT_EQ(e->m_snap->p_x(), 5);
    EXPECT_FLOAT_EQ(e->m_snapRatio->p_x(), 0.5f);
    e->p_SetHorizSnap(3);
    EXPECT_EQ(e->m_snap->p_x(), 3);
    EXPECT_FLOAT_EQ(e->m_snapRatio->p_x(), 0.5f) << "a later code keeps the ratio";
}

TEST_F(GuiElement, NestedParentsAddUpTheirPlacesAndMargins) {
    // A panel at the screen centre, a title bar below it with a gap of 4,
    // a close box right of the title bar with a gap of 2.
    auto panel = BoxElement::m_new(-100, -50, 200, 100);
    // Half the device less half the panel, 500 - 100 and 400 - 50, puts the panel's corner at
    // (400, 350).
    panel->p_SetSnap(6, 6, 0);
    auto bar = BoxElement::m_new(0, 0, 200, 20);
    // Code -1 keeps an axis level with the parent, so the bar moves only down, to 350 + 100 + 4 =
    // 454, and the close box only across.
    bar->p_SetParent(panel, -1, 3, 4);
    auto close = BoxElement::m_new(0, 0, 20, 20);
    close->p_SetParent(bar, 3, -1, 2);
    Ref<c_Vector2> at = close->p_GetDrawPos();
    EXPECT_FLOAT_EQ(at->p_x(), 400 + 200 + 2);
    EXPECT_FLOAT_EQ(at->p_y(), 350 + 100 + 4);
    EXPECT_EQ(close->p_Depth(), 2);
}

TEST_F(GuiElement, AnAncestorCannotBecomeAChild) {
    auto a = BoxElement::m_new(0, 0, 10, 10);
    auto b = BoxElement::m_new(0, 0, 10, 10);
    auto c = BoxElement::m_new(0, 0, 10, 10);
    ASSERT_TRUE(b->p_SetParent(a, 3, 3, 0));
    ASSERT_TRUE(c->p_SetParent(b, 3, 3, 0));
    // Known values are set first, so a refused call that still wrote its codes or margin would
    // show.
    a->p_SetSnap(-1, -1, 0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(a->p_SetParent(c, 2, 2, 9));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("ERROR: ZELGUI: refused parent: the element is one of its ancestors"), std::string::npos) << log;
    // m_parent is a weak reference and has to be read through lock. A child does not keep its
    // parent alive, so someone else must hold it.
    EXPECT_EQ(a->m_parent.lock(), nullptr);
    EXPECT_EQ(a->m_snap->p_x(), -1) << "a refused parent changes nothing";
    EXPECT_EQ(a->m_margin, 0);
    EXPECT_FLOAT_EQ(c->p_pos()->p_x(), 20);
}

TEST_F(GuiElement, ParentChainsStopAtTheirLimit) {
    // The vector holds every element of the chain, because the links to the parents are weak.
    std::vector<Ref<BoxElement>> chain{BoxElement::m_new(0, 0, 1, 1)};
    for (int32_t i = 0; i < c_ZelGuiElement::m_MAX_DEPTH; ++i) {
        auto next = BoxElement::m_new(1, 0, 1, 1);
        ASSERT_TRUE(next->p_SetParent(chain.back(), -1, -1, 0)) << i;
        chain.push_back(next);
    }
    EXPECT_EQ(chain.back()->p_Depth(), c_ZelGuiElement::m_MAX_DEPTH);
    // Each link adds 1 to x and the first element sits at 0, so the place counts the links walked.
    EXPECT_FLOAT_EQ(chain.back()->p_pos()->p_x(), static_cast<float>(c_ZelGuiElement::m_MAX_DEPTH));
    auto tooDeep = BoxElement::m_new(0, 0, 1, 1);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(tooDeep->p_SetParent(chain.back(), -1, -1, 0));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("deeper than 32"), std::string::npos);

    // A loop made by assigning the field directly is cut, not followed
    // forever, and reported once.
    auto x = BoxElement::m_new(1, 0, 1, 1);
    auto y = BoxElement::m_new(1, 0, 1, 1);
    // Writing the fields directly goes round the checks in p_SetParent, which is the only way here
    // to get a loop.
    x->m_parent = y;
    y->m_parent = x;
    x->p_SetSnap(-1, -1, 0);
    y->p_SetSnap(-1, -1, 0);
    testing::internal::CaptureStdout();
    const float px = x->p_pos()->p_x();
    x->p_GetFade();
    x->p_IsEnabled();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::isfinite(px));
    // Each element visited adds 1, so the bound shows that the walk was cut near the depth limit.
    EXPECT_LE(px, static_cast<float>(c_ZelGuiElement::m_MAX_DEPTH + 2));
    x->m_parent.reset();
    y->m_parent.reset();
}

TEST_F(GuiElement, FadesTakeElevenUpdatesInAndOut) {
    auto e = BoxElement::m_new(0, 0, 10, 10);
    t_GuiList list{e};
    e->m_fade = 0;
    // Each update covers 0.4 of the distance left: 0.4, then 0.4 + 0.6 * 0.4 = 0.64. After ten
    // updates 0.6^10, about 0.006, is left, and the next step ends the fade.
    const float in[] = {0.4f, 0.64f, 0.784f, 0.8704f, 0.92224f, 0.953344f, 0.9720064f, 0.98320384f, 0.98992f, 0.99395f};
    for (float want : in) {
        update(list);
        EXPECT_NEAR(e->m_fade, want, 1e-4f);
        EXPECT_LT(e->m_fade, 1);
    }
    // Another 0.4 of the way would leave about 0.0036. The fade jumps to the end instead, so code
    // may compare it with exactly 1 or 0.
    update(list);
    EXPECT_EQ(e->m_fade, 1) << "exactly 1 at the eleventh update";

    e->m_shown = false;
    const float out[] = {0.6f,      0.36f,      0.216f,      0.1296f,      0.07776f,
                         0.046656f, 0.0279936f, 0.01679616f, 0.010077696f, 0.00605f};
    for (float want : out) {
        update(list);
        EXPECT_NEAR(e->m_fade, want, 1e-4f);
        EXPECT_GT(e->m_fade, 0);
    }
    update(list);
    EXPECT_EQ(e->m_fade, 0) << "exactly 0 at the eleventh update";

    e->m_fadeSpeed = 1;
    e->m_shown = true;
    update(list);
    EXPECT_EQ(e->m_fade, 1) << "speed 1 jumps";
}

TEST_F(GuiElement, ChildrenFollowTheirParentsFadeEnabledStateAndOffset) {
    auto parent = BoxElement::m_new(0, 0, 10, 10);
    auto child = BoxElement::m_new(0, 0, 5, 5);
    parent->m_fadeMode = 1;
    parent->m_fadeMargin = 0.05f;
    // The child takes over the parent's fade mode and margin in this call, so they have to be set
    // on the parent beforehand.
    child->p_SetParent(parent, 2, 2, 0);
    EXPECT_EQ(child->m_fadeMode, 1);
    EXPECT_FLOAT_EQ(child->m_fadeMargin, 0.05f);
    parent->m_fade = 0.5f;
    EXPECT_FLOAT_EQ(child->p_GetFade(), 0.5f);
    child->m_inheritParent = false;
    EXPECT_FLOAT_EQ(child->p_GetFade(), 1);
    child->m_inheritParent = true;
    parent->m_shown = false;
    EXPECT_FALSE(child->p_IsEnabled());

    child->m_inheritOffset = true;
    child->m_offset->p_Set11(4, 4);
    t_GuiList list{child};
    update(list);
    EXPECT_FLOAT_EQ(child->m_offset->p_x(), 4) << "a parent at (0, 0) keeps the child's own offset";
    // One axis that is not zero is enough for the parent's offset to replace the child's on both,
    // so the child's x drops from 4 to 0.
    parent->m_offset->p_Set11(0, 0.5f);
    update(list);
    EXPECT_FLOAT_EQ(child->m_offset->p_x(), 0);
    EXPECT_FLOAT_EQ(child->m_offset->p_y(), 0.5f);
}

TEST_F(GuiElement, SlidingFadeMovesInsteadOfFading) {
    auto e = BoxElement::m_new(10, 0, 10, 10);
    e->m_fadeMode = 1;
    e->m_slide = c_Vector2::m_new2(-100, 0);
    e->m_fade = 0.25f;
    // The slide is scaled by the part of the fade still missing: -100 * (1 - 0.25) = -75. At a
    // full fade it is gone.
    EXPECT_FLOAT_EQ(e->p_pos()->p_x(), 10 - 75);
    e->m_fade = 1;
    EXPECT_FLOAT_EQ(e->p_pos()->p_x(), 10);
}

TEST_F(GuiElement, FilledAndOutlinedBordersFrameTheBox) {
    Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
    auto e = BoxElement::m_new(10, 20, 30, 40);
    e->m_borderWidth = 3;
    hud->p_Reset();
    e->p_Draw4(hud);
    ASSERT_GE(hud->p_VertexCount(), 8);
    // The border is drawn first, so the content lies on top. Its rectangle reaches 3 beyond the
    // box on each side: from (7, 17) to (10 + 30 + 3, 20 + 40 + 3) = (43, 63).
    auto v = hud->p_VertexAt(0);
    EXPECT_FLOAT_EQ(v.x, 7);
    EXPECT_FLOAT_EQ(v.y, 17);
    v = hud->p_VertexAt(2);
    EXPECT_FLOAT_EQ(v.x, 43);
    EXPECT_FLOAT_EQ(v.y, 63);
    e->m_borderFilled = false;
    hud->p_Reset();
    e->p_Draw4(hud);
    EXPECT_EQ(hud->p_VertexCount(), 4 * 4 + 4) << "four edges, then the content";
    // Drawing straight to a layer also records that layer's name in the element.
    EXPECT_EQ(e->m_layerName, "hud");
}

TEST_F(GuiElement, TheOffsetLastsOneFrame) {
    auto e = BoxElement::m_new(0, 0, 10, 10);
    e->m_offset->p_Set11(5, 5);
    // Drawing clears the offset, so code that wants to keep an element shifted has to set it again
    // for each frame.
    e->p_Draw4(canvas_->p_GetLayer("hud"));
    EXPECT_TRUE(e->m_offset->p_IsZero());
}

TEST_F(GuiElement, AnElementOnAMissingLayerIsSkipped) {
    auto e = BoxElement::m_new(0, 0, 10, 10);
    e->m_layerName = "nowhere";
    t_GuiList list{e};
    testing::internal::CaptureStdout();
    // The layer named here serves elements that name none. An element with an unknown layer does
    // not fall back to it, so hud stays empty.
    c_ZelGui::m_DrawGuiList(canvas_, list, "hud");
    EXPECT_NE(testing::internal::GetCapturedStdout().find("trying to draw gui element at invalid layer 'nowhere'"),
              std::string::npos);
    EXPECT_EQ(canvas_->p_GetLayer("hud")->p_VertexCount(), 0);
}

TEST_F(GuiElement, DraggingKeepsTheGrabOffsetUntilRelease) {
    auto e = BoxElement::m_new(100, 100, 50, 50);
    e->p_AddButton(false, false);
    e->m_draggable = true;
    t_GuiList list{e};
    // The mouse takes hold 10 across and 20 down from the corner, and the element has to keep that
    // distance: the mouse at (200, 220) means a corner at (190, 200).
    move(110, 120);
    update(list);
    press();
    update(list);
    ASSERT_TRUE(e->m_dragAnchor);
    for (auto [x, y] : {std::pair{200.0f, 220.0f}, {300.0f, 150.0f}}) {
        move(x, y);
        update(list);
        Ref<c_Vector2> at = e->p_GetDrawPos();
        EXPECT_FLOAT_EQ(at->p_x(), x - 10);
        EXPECT_FLOAT_EQ(at->p_y(), y - 20);
        EXPECT_TRUE(e->m_button->m_hover);
    }
    release();
    update(list);
    // The anchor exists only while the drag lasts, so clearing it is what ends the drag. The
    // element stays at 300 - 10 = 290 when the mouse moves on.
    EXPECT_FALSE(e->m_dragAnchor);
    move(400, 400);
    update(list);
    EXPECT_FLOAT_EQ(e->p_GetDrawPos()->p_x(), 290) << "the drag ended";
}

TEST_F(GuiElement, DelayedLabelsDrawBeforeDelayedImagesWhateverTheOrder) {
    auto parent = BoxElement::m_new(0, 0, 10, 10);
    parent->m_delayDraw = true;
    auto image1 = c_ZelGuiGraphic::m_new2();
    auto label1 = c_ZelGuiLabel::m_new("one", "", 0, 0, nullptr);
    auto image2 = c_ZelGuiGraphic::m_new2();
    auto label2 = c_ZelGuiLabel::m_new("two", "", 0, 0, nullptr);
    t_GuiList list{image1, label1, image2, label2};
    for (auto& e : list) e->p_SetParent(parent, -1, -1, 0);
    update(list);  // the delay is taken over from the parent
    for (auto& e : list) EXPECT_TRUE(e->m_delayDraw);
    c_ZelGui::m_DrawGuiList(canvas_, list, "hud");
    const std::vector<Ref<c_ZelGuiElement>> queued(c_ZelGui::m_delayedMediaList.begin(),
                                                   c_ZelGui::m_delayedMediaList.end());
    // Labels go in at the front of the queue and images at the back. The labels therefore come out
    // in reverse order, label2 before label1, and the images in the order they were drawn.
    EXPECT_EQ(queued, (std::vector<Ref<c_ZelGuiElement>>{label2, label1, image1, image2}));
    for (auto& e : list) EXPECT_TRUE(e->m_deferred);
    // A screen that skips the delayed pass for a while does not grow it.
    c_ZelGui::m_DrawGuiList(canvas_, list, "hud");
    // An element with m_deferred set is already waiting and is not queued again, so repeated draws
    // leave the count at 4.
    c_ZelGui::m_DrawGuiList(canvas_, list, "hud");
    EXPECT_EQ(c_ZelGui::m_delayedMediaList.size(), 4u);
    // The pass empties the static queue and clears m_deferred, which lets the elements be queued
    // again in the next frame.
    c_ZelGui::m_DrawDelayedMediaList(canvas_, "hud");
    EXPECT_TRUE(c_ZelGui::m_delayedMediaList.empty());
    for (auto& e : list) EXPECT_FALSE(e->m_deferred);
}
