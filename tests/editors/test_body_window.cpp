// The body editor's palette, hover lists and mirror: the category bar and
// its sub-menus as loading fills them, the category the level reads, the
// slide of a chosen sub-menu, the hover thresholds of lights and muscles,
// the mirror points on both layers, and a limb type outside the four
// categories left out of the palette.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "creature/levelflags.h"
#include "creature/muscle.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "editors/circuitwindow.h"
#include "gui/zelguibutton.h"
#include "gui/zelguimenubar.h"
#include "levels/level.h"
#include "neuro/brain.h"
#include "scene2d/zellight.h"
#include "screens/teskwindow.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

// The tests that need a running editor share this fixture. The easing arithmetic is tested apart
// from it, through a static function that needs no editor.
class BodyWindowTest : public EditorTest {
protected:
    // Keeps the order of m_icons and any repeats, so comparing the result with a list checks order
    // and duplicates as well as presence.
    std::vector<std::string> tags(const c_ZelGuiMenubar& bar) {
        std::vector<std::string> out;
        for (const Ref<c_ZelGuiElement>& icon : bar.m_icons) out.push_back(icon->m_tag);
        return out;
    }
    // Aims at the middle of the icon, taking the draw position as its top left corner. The
    // position is read after two updates, and one more update passes between moving the pointer
    // and clicking. Nothing here checks that the icon took the click, so tests also use it on a
    // palette that must ignore the press.
    void pressIcon(const Ref<c_ZelGuiElement>& icon) {
        steps(2);
        const Ref<c_Vector2> at = icon->p_GetDrawPos();
        move(at->p_x() + icon->m_size->p_x() / 2, at->p_y() + icon->m_size->p_y() / 2);
        step();
        click();
    }
};

TEST_F(BodyWindowTest, TheBarHoldsTheFourCategoriesAndMusclesAndEachSubMenuItsLimbsInDescendingOrder) {
    ASSERT_TRUE(body().m_loaded);
    EXPECT_EQ(tags(*body().m_categoryBar),
              (std::vector<std::string>{"basic", "organs", "senses", "decoration", "muscles"}));
    EXPECT_EQ(tags(*body().m_subMenus[0]), (std::vector<std::string>{"stub", "fin", "arm"}));
    EXPECT_EQ(tags(*body().m_subMenus[2]), (std::vector<std::string>{"whisker", "statocyst", "eye"}));
    // Every shipped limb has its icon once.
    size_t icons = 0;
    // A limb type left out of the palette makes this sum fall short of the loaded files, which is
    // what OddCategoryTest brings about on purpose with one type.
    for (const Ref<c_ZelGuiMenubar>& menu : body().m_subMenus) icons += menu->m_icons.size();
    EXPECT_EQ(icons, c_LimbGenerator::m_manager->p_GetLoadedFiles().size());
}

TEST_F(BodyWindowTest, TheCategoryIsBasicBeforeAnyClickMusclesAfterItsIconAndNoneWhileUnfocused) {
    EXPECT_EQ(body().m_category, 0);
    EXPECT_EQ(body().m_activeTool, nullptr);
    EXPECT_EQ(body().p_GetCurrentCategory(), "basic");

    // Muscles is the last tag on the category bar, so the last icon is the one to press.
    pressIcon(body().m_categoryBar->p_LastIcon());
    EXPECT_EQ(body().p_GetCurrentCategory(), "muscles");
    EXPECT_EQ(body().m_category, c_BodyWindow::m_CATEGORY_MUSCLES);
    EXPECT_EQ(body().m_activeTool, body().m_muscleTool.get());
    // Parked means at minus twice the menu's own width. With muscles chosen, that holds for each
    // limb sub-menu, including the basic one that belongs to category 0.
    for (const Ref<c_ZelGuiMenubar>& menu : body().m_subMenus)
        EXPECT_FLOAT_EQ(menu->m_position->p_x(), -2 * menu->m_size->p_x());

    body().p_LoseFocus();
    body().p_SetFocused(false);
    step();
    EXPECT_EQ(body().p_GetCurrentCategory(), "n/a");
}

// Index 2 is the senses menu, in the same order as the category bar. One update must leave it
// strictly between its parked place and 0, which shows that it eases in rather than jumps.
TEST_F(BodyWindowTest, AChosenSubMenuSlidesInFromTwiceItsWidthAndArrives) {
    c_ZelGuiMenubar& senses = *body().m_subMenus[2];
    const float width = senses.m_size->p_x();
    ASSERT_GT(width, 0);
    EXPECT_FLOAT_EQ(senses.m_position->p_x(), -2 * width);
    body().p_ChangeToLimbCategory(2);
    step();
    const float first = senses.m_position->p_x();
    EXPECT_LT(first, 0);
    EXPECT_GT(first, -2 * width) << "it moves toward 0, not away";
    // The comparison with 0 is exact. Easing by a fraction of the remaining distance only shrinks
    // it, so arriving depends on the snap to 0 that the Arrived case of SlideStepTest covers.
    steps(60);
    EXPECT_EQ(senses.m_position->p_x(), 0);
    // The other sub-menus wait off to the left.
    EXPECT_FLOAT_EQ(body().m_subMenus[0]->m_position->p_x(), -2 * body().m_subMenus[0]->m_size->p_x());
}

TEST_F(BodyWindowTest, WithoutEditLimbsThePaletteVanishesAtOnceAndTakesNoClick) {
    EXPECT_TRUE(body().m_categoryBar->m_shown);
    game->m_level->m_flags->p_Disable(c_LevelFlag::m_EDIT_LIMBS);
    step();
    EXPECT_FALSE(body().m_categoryBar->m_shown);
    // A single update has passed since the flag was turned off, so a fade of 0 here rules out a
    // gradual fade-out.
    EXPECT_EQ(body().m_categoryBar->m_fade, 0);
    for (const Ref<c_ZelGuiMenubar>& menu : body().m_subMenus) EXPECT_EQ(menu->m_fade, 0);
    // The same press selects the muscle tool when the palette is shown. No tool was taken earlier
    // in this test, so a null active tool proves that the click had no effect.
    pressIcon(body().m_categoryBar->p_LastIcon());
    EXPECT_EQ(body().m_activeTool, nullptr) << "Muscles was not pressed";
}

// A neuron panel of the brain editor lies over the bottom of the screen
// where the limb palette sits: while one is open the palette is hidden and
// takes no click, and it comes back when the panel closes.
TEST_F(BodyWindowTest, AnOpenNeuronPanelHidesThePaletteUntilItCloses) {
    // The eye gives the creature's brain a biobit, which the test needs because it selects the
    // front one to open the panel.
    ASSERT_NE(latch("eye", 6, 0, 0), nullptr);
    ASSERT_FALSE(creature().m_brain->m_biobits.empty());
    auto& brain = static_cast<c_CircuitWindow&>(*workshop->m_brainEditor);
    workshop->p_SetFocus(c_TeskWindow::m_FOCUS_BRAIN, true);
    brain.p_SelectBit(creature().m_brain->m_biobits.front().get());
    step();
    ASSERT_TRUE(brain.p_IsDetailPanelOpen());
    EXPECT_FALSE(body().m_categoryBar->m_shown);
    pressIcon(body().m_categoryBar->p_LastIcon());
    EXPECT_EQ(body().m_activeTool, nullptr) << "Muscles was not pressed";

    // Giving the focus back to the body editor is what closes the panel; the test makes no
    // separate call for it.
    workshop->p_SetFocus(c_TeskWindow::m_FOCUS_BODY, true);
    step();
    EXPECT_FALSE(brain.p_IsDetailPanelOpen());
    EXPECT_TRUE(body().m_categoryBar->m_shown);
}

// One step of the slide: x is the position before it, tween scales how far it goes, and next is
// the position expected after it.
struct SlideCase {
    std::string name;
    float x;
    float tween;
    float next;
};
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class SlideStepTest : public testing::TestWithParam<SlideCase> {};

TEST_P(SlideStepTest, TheSlideEasesTowardZero) {
    EXPECT_FLOAT_EQ(c_BodyWindow::m_SlideStep(GetParam().x, GetParam().tween), GetParam().next);
}

// A full tween takes away 45% of the distance: -200 becomes -110, and 100 becomes 55 from the
// other side. Half a tween takes 22.5%, so -200 becomes -155. The Arrived case would ease to
// -0.0000825 but must give exactly 0.
INSTANTIATE_TEST_SUITE_P(Steps, SlideStepTest,
                         testing::Values(SlideCase{"FromTheLeft", -200, 1, -110},
                                         SlideCase{"HalfTween", -200, 0.5f, -155},
                                         SlideCase{"FromTheRight", 100, 1, 55}, SlideCase{"Arrived", -0.00015f, 1, 0},
                                         SlideCase{"AtZero", 0, 1, 0}),
                         vt_test::NameOf(&SlideCase::name));

TEST_F(BodyWindowTest, ALimbIconNobodyHasIsReportedAndTheLimbToolKeepsItsLimb) {
    body().p_ChangeToLimb("fin");
    EXPECT_EQ(body().m_limbTool->m_limbName, "fin");
    // Drops what was logged up to here, so the search below sees just what asking for "wing"
    // wrote.
    takeLog();
    body().p_ChangeToLimb("wing");
    EXPECT_NE(takeLog().find("could not select limb icon 'wing'"), std::string::npos);
    EXPECT_EQ(body().m_activeTool, body().m_limbTool.get());
}

TEST_F(BodyWindowTest, ALightIsHoveredWithinTwoAndAHalfUnitsAndAMuscleWithinOneAndAHalf) {
    c_Branch* arm = latch("fin", 6, 0, 0);
    ASSERT_NE(arm, nullptr);
    Ref<c_ZelLight> light = c_ZelLight::m_Create("smallblue");
    light->p_SetPos(c_Vector2(0, 0), 0);
    creature().m_core->m_lights.push_back(light);
    Ref<c_Muscle> muscle = creature().p_AddMuscle(creature().m_core->m_body, arm->m_body, b2Vec2(0, 0), b2Vec2(0, 0));
    ASSERT_NE(muscle, nullptr);
    steps(2);

    const Ref<c_Vector2> core = creature().m_core->p_GetPosition();
    struct Probe {
        float dx, dy;
        bool light;
    };
    // The light sits at the core's position, so the offset is the distance to it. The two probes
    // lie 0.1 on either side of the 2.5 limit.
    for (const Probe& p : {Probe{0, 2.4f, true}, Probe{0, 2.6f, false}}) {
        moveToWorld(core->p_x() + p.dx, core->p_y() + p.dy);
        step();
        EXPECT_EQ(!body().m_hovered.m_lights.empty(), p.light) << p.dy;
    }
    // Across the muscle's line, from its middle.
    const b2Vec2 a = muscle->m_units.front()->m_joint->GetAnchorA();
    const b2Vec2 b = muscle->m_units.front()->m_joint->GetAnchorB();
    const float len = std::hypot(b.x - a.x, b.y - a.y);
    // The length divides the normal below, so the anchors must be clearly apart.
    ASSERT_GT(len, 1);
    // The unit normal of the line. For anchors (0, 0) and (4, 0) it is (0, 1), so moving by off
    // along it puts the pointer exactly off units from the line. Starting from the middle keeps
    // the nearest point on the segment and away from its ends.
    const float nx = -(b.y - a.y) / len, ny = (b.x - a.x) / len;
    for (const float off : {1.4f, 1.6f}) {
        moveToWorld((a.x + b.x) / 2 + nx * off, (a.y + b.y) / 2 + ny * off);
        step();
        EXPECT_EQ(!body().m_hovered.m_muscles.empty(), off < 1.5f) << off;
    }
}

// The mirror line runs horizontally through the creature's position: an offset of (3, -5) becomes
// (3, 5), with x unchanged. The image is the second point of the list, which holds a single point
// while symmetry is off.
TEST_F(BodyWindowTest, TheMirrorImageIsTakenAboutTheCreaturesLineOnBothLayers) {
    const Ref<c_Vector2> core = creature().p_GetPosition();
    moveToWorld(core->p_x() + 3, core->p_y() - 5);
    step();
    EXPECT_EQ(body().p_GetMouseSymmetryPoints(game->m_canvas, "main").size(), 1u) << "no mirror without symmetry";
    body().p_ToggleSymmetry();
    const std::vector<c_Vector2> world = body().p_GetMouseSymmetryPoints(game->m_canvas, "main");
    ASSERT_EQ(world.size(), 2u);
    EXPECT_NEAR(world[1].p_x(), core->p_x() + 3, 1e-3f);
    EXPECT_NEAR(world[1].p_y(), core->p_y() + 5, 1e-3f);

    const c_Vector2 centre = screenOf(*core);
    const std::vector<c_Vector2> hud = body().p_GetMouseSymmetryPoints(game->m_canvas, "hud");
    ASSERT_EQ(hud.size(), 2u);
    EXPECT_NEAR(hud[1].p_x(), mx_, 1e-2f);
    // Reflection in screen coordinates: with the centre at y 300 and the pointer at 250, the image
    // is at 350.
    EXPECT_NEAR(hud[1].p_y(), 2 * centre.p_y() - my_, 1e-2f);
}

class OddCategoryTest : public BodyWindowTest {
protected:
    // The category has to change before the palette is filled, or the fin would already have its
    // icon. The value 7 lies outside the limb categories 0 to 3.
    void beforeStart() override {
        Ref<c_LimbGenerator> odd = c_LimbGenerator::m_Get("fin");
        ASSERT_NE(odd, nullptr);
        odd->m_prototype->m_category = 7;
    }
};

TEST_F(OddCategoryTest, ALimbTypeOutsideTheFourCategoriesIsLeftOutWithOneLine) {
    // Kept in a variable because both searches must read the same text.
    const std::string log = takeLog();
    const size_t line = log.find("limb type 'fin' has no palette category");
    ASSERT_NE(line, std::string::npos);
    // The first and the last match are at the same place only if the message occurs once.
    EXPECT_EQ(log.rfind("limb type 'fin' has no palette category"), line) << "one line";
    EXPECT_EQ(tags(*body().m_subMenus[0]), (std::vector<std::string>{"stub", "arm"}));
    // Looks through the other sub-menus too, so a fin moved to a different category would also
    // fail.
    for (const Ref<c_ZelGuiMenubar>& menu : body().m_subMenus)
        for (const std::string& tag : tags(*menu)) EXPECT_NE(tag, "fin");
}

}  // namespace
