// The colour and light tool: the palette and brush sizes, a paint stroke
// that is one edit (and none when the colour is the part's own), lights
// placed on the part under the mouse and its mirror image in one
// photophore, and the photophore selection cleared by a click off the body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/photophore.h"
#include "editors/bodytoolcolor.h"
#include "gui/zelguimenubar.h"
#include "scene2d/zellight.h"
#include "tests/editors/editor_fixture.h"

namespace {

using vt_test::EditorTest;

class ColorToolTest : public EditorTest {
protected:
    c_BodyToolColor& tool() { return *body().m_colorTool; }
    void tick() {
        step();
        if (body().m_changed) ++marks_;
    }
    // The core at (dx, dy) from the creature's position, outside the core
    // button's square.
    void atCore(float dx, float dy) {
        const Ref<c_Vector2> c = creature().p_GetPosition();
        moveToWorld(c->p_x() + dx, c->p_y() + dy);
    }
    void clickHere(int32_t button = kLeft) {
        press(button);
        tick();
        release(button);
        tick();
    }
    int marks_ = 0;
};

TEST(ColorPaletteTest, ElevenColoursEndingInTheRainbowWhiteAndThreeBrushSizes) {
    auto tool = c_BodyToolColor::m_new(nullptr);
    tool->p_MakeColors();
    EXPECT_FLOAT_EQ(tool->m_colors[0]->p_r(), 0.8f);
    EXPECT_FLOAT_EQ(tool->m_colors[0]->p_g(), 194 / 255.0f);
    EXPECT_FLOAT_EQ(tool->m_colors[8]->p_b(), 188 / 255.0f);
    const c_ZelColor& white = *tool->m_colors[c_BodyToolColor::m_RAINBOW];
    EXPECT_EQ(c_BodyToolColor::m_RAINBOW, c_BodyToolColor::m_COLORS - 1);
    EXPECT_FLOAT_EQ(white.p_r() + white.p_g() + white.p_b(), 3);
    EXPECT_FLOAT_EQ(c_BodyToolColor::m_BrushSize(0), 10.0f / 9);
    EXPECT_FLOAT_EQ(c_BodyToolColor::m_BrushSize(1), 40.0f / 9);
    EXPECT_FLOAT_EQ(c_BodyToolColor::m_BrushSize(2), 10.0f);
}

// What the palette shows: eleven round swatches in the paint colours, in
// order, the last (white) under the rainbow picture; a click on a swatch
// paints in its colour.
TEST_F(ColorToolTest, TheSwatchesShowThePaintColoursAndAClickedOnePaintsInIt) {
    const int rgb[c_BodyToolColor::m_COLORS][3] = {{204, 194, 168}, {77, 77, 77},    {173, 44, 23},  {255, 88, 88},
                                                   {251, 123, 13},  {237, 214, 117}, {91, 162, 37},  {44, 177, 143},
                                                   {34, 91, 188},   {135, 44, 147},  {255, 255, 255}};
    body().p_ChangeToLimbCategory(3);
    tool().p_ChooseMode(c_BodyToolColor::m_MODE_PAINT);
    steps(30);
    const std::vector<Ref<c_ZelGuiElement>> swatches(tool().m_colorMenu->m_icons.begin(),
                                                     tool().m_colorMenu->m_icons.end());
    ASSERT_EQ(swatches.size(), static_cast<size_t>(c_BodyToolColor::m_COLORS));
    for (size_t i = 0; i < swatches.size(); ++i) {
        SCOPED_TRACE(i);
        const c_ZelColor& shown = *swatches[i]->m_color;
        EXPECT_NEAR(shown.p_r() * 255, rgb[i][0], 0.6f);
        EXPECT_NEAR(shown.p_g() * 255, rgb[i][1], 0.6f);
        EXPECT_NEAR(shown.p_b() * 255, rgb[i][2], 0.6f);
    }
    constexpr size_t kGreen = 6;
    const Ref<c_Vector2> at = swatches[kGreen]->p_GetDrawPos();
    move(at->p_x() + swatches[kGreen]->m_size->p_x() / 2, at->p_y() + swatches[kGreen]->m_size->p_y() / 2);
    tick();
    clickHere();
    EXPECT_EQ(tool().m_colorIndex, static_cast<int32_t>(kGreen));
    atCore(10, -12);
    tick();
    clickHere();
    c_Branch& core = *creature().m_core;
    EXPECT_NEAR(core.m_colorR * 255, rgb[kGreen][0], 0.6f);
    EXPECT_NEAR(core.m_colorG * 255, rgb[kGreen][1], 0.6f);
    EXPECT_NEAR(core.m_colorB * 255, rgb[kGreen][2], 0.6f);
}

TEST_F(ColorToolTest, TheBarsShowOnlyInDecoration) {
    steps(2);
    EXPECT_FALSE(tool().m_toolMenu->m_shown);
    body().p_ChangeToLimbCategory(3);
    steps(2);
    EXPECT_TRUE(tool().m_toolMenu->m_shown);
    tool().p_ChooseMode(c_BodyToolColor::m_MODE_PAINT);
    steps(2);
    EXPECT_TRUE(tool().m_colorMenu->m_shown);
    EXPECT_TRUE(tool().m_brushMenu->m_shown);
    body().p_ChangeToLimbCategory(1);
    steps(2);
    EXPECT_FALSE(tool().m_toolMenu->m_shown);
    EXPECT_FALSE(tool().m_colorMenu->m_shown);
}

TEST_F(ColorToolTest, AStrokeIsOneEditAndTheSameColourIsSilent) {
    body().p_ChangeToLimbCategory(3);
    tool().p_ChooseMode(c_BodyToolColor::m_MODE_PAINT);
    tool().m_colorIndex = 2;
    steps(2);
    c_Branch& core = *creature().m_core;

    // A stroke of several updates across the core: one mark, at the release.
    atCore(10, -12);
    tick();
    press();
    for (int i = 0; i < 4; ++i) {
        atCore(10, -12 + static_cast<float>(i));
        tick();
    }
    EXPECT_EQ(marks_, 0) << "nothing until the button comes up";
    EXPECT_FLOAT_EQ(core.m_colorR, tool().m_colors[2]->p_r());
    release();
    tick();
    tick();
    EXPECT_EQ(marks_, 1);

    // The same colour again changes nothing and raises nothing.
    marks_ = 0;
    clickHere();
    tick();
    EXPECT_EQ(marks_, 0);
}

TEST_F(ColorToolTest, ASymmetricLightsClickMakesTwoLightsInOnePhotophore) {
    body().p_ToggleSymmetry();
    body().p_ChangeToLimbCategory(3);
    tool().p_ChooseMode(c_BodyToolColor::m_MODE_LIGHTS);
    steps(2);
    atCore(10, -12);
    tick();
    clickHere();
    ASSERT_EQ(creature().m_photophores.size(), 1u);
    EXPECT_EQ(creature().m_photophores.front()->m_lights.size(), 2u);
    EXPECT_EQ(creature().m_core->m_lights.size(), 2u);
    EXPECT_EQ(marks_, 1);
    EXPECT_EQ(tool().m_selectedPhotophore, creature().m_photophores.front());
}

TEST_F(ColorToolTest, AMirrorPointOutsideEveryPartGetsNoLight) {
    latch("fin", 22, -10, -30);
    steps(2);
    c_Branch* blade = creature().m_branches.back().get();
    body().p_ToggleSymmetry();
    body().p_ChangeToLimbCategory(3);
    tool().p_ChooseMode(c_BodyToolColor::m_MODE_LIGHTS);
    steps(2);
    moveToWorld(blade->p_GetPosition()->p_x(), blade->p_GetPosition()->p_y());
    tick();
    clickHere();
    ASSERT_EQ(creature().m_photophores.size(), 1u);
    EXPECT_EQ(creature().m_photophores.front()->m_lights.size(), 1u);
    EXPECT_EQ(blade->m_lights.size(), 1u);
}

TEST_F(ColorToolTest, AClickOffTheBodyClearsThePhotophoreSelection) {
    body().p_ChangeToLimbCategory(3);
    tool().p_ChooseMode(c_BodyToolColor::m_MODE_LIGHTS);
    steps(2);
    atCore(10, -12);
    tick();
    clickHere();
    ASSERT_NE(tool().m_selectedPhotophore, nullptr);
    atCore(0, 80);
    tick();
    clickHere(kRight);
    EXPECT_EQ(tool().m_selectedPhotophore, nullptr);
}

}  // namespace
