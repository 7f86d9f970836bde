// The tutorial pointer of a level on the real game screen with the body and
// brain editors installed: "set_tutorialpointer" is called as a level
// script calls it, the editors are put into each state through the mouse,
// and the ring lands on the centre of the widget the player must reach,
// is hidden, or stays where it was.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "content/generatormanager.h"
#include "editors/bodytoolcolor.h"
#include "editors/circuitwindow.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguimenubar.h"
#include "levels/levelcommands.h"
#include "levels/levelhud.h"
#include "neuro/brain.h"
#include "script/value.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

class PointerTest;

// What the ring should do: go to the centre of a widget, be hidden, or stay.
struct PointerCase {
    std::string name;
    std::function<void(PointerTest&)> before;
    const char* place;
    const char* target;
    std::function<Ref<c_ZelGuiElement>(PointerTest&)> expected;  // null: hidden or unchanged
    bool hidden = false;
};
void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.name; }

class PointerTest : public EditorTest, public testing::WithParamInterface<PointerCase> {
public:
    using EditorTest::body;
    using EditorTest::coreButton;
    using EditorTest::creature;
    using EditorTest::latch;
    using EditorTest::step;

    // Where the ring stood before each call, so a call that names nothing
    // shows it kept its place.
    static constexpr float kBeforeX = 3, kBeforeY = 4;

    void beforeStart() override {
        // The cell palette holds the shipped cell types.
        savedCells_ = c_BiobitGenerator::m_manager;
        c_BiobitGenerator::m_manager = c_GeneratorManager2::m_new();
        for (int i = 0; i < 500 && !c_BiobitGenerator::m_manager->m_loaded; ++i)
            c_BiobitGenerator::m_manager->p_UpdateLoading2("cells");
    }
    void TearDown() override {
        EditorTest::TearDown();
        c_BiobitGenerator::m_manager = savedCells_;
    }

    c_CircuitWindow& brain() { return static_cast<c_CircuitWindow&>(*workshop->m_brainEditor); }
    c_TutorialPointer& pointer() { return *game->m_level->m_tutorialPointer; }

    // A press and a release in the middle of a widget.
    void clickOn(const Ref<c_ZelGuiElement>& element) {
        steps(2);
        const Ref<c_Vector2> at = element->p_GetDrawPos();
        move(at->p_x() + element->m_size->p_x() / 2, at->p_y() + element->m_size->p_y() / 2);
        step();
        click();
        steps(kSettleUpdates);
    }
    void pointAt(const std::string& place, const std::string& target) {
        Ref<c_VMValue> result;
        c_LevelScriptOperation::m_VMCall(
            game->m_level->m_host.get(), nullptr, "set_tutorialpointer",
            c_VMArgs({c_VMValue::m_CreateString(place), c_VMValue::m_CreateString(target)}), result);
    }

private:
    Ref<c_GeneratorManager2> savedCells_;
};

TEST_P(PointerTest, TheRingFindsTheWidgetTheStepNeeds) {
    const PointerCase& c = GetParam();
    if (c.before) c.before(*this);
    const c_Vector2 before(kBeforeX, kBeforeY);
    pointer().p_SetTarget(&before);
    ASSERT_TRUE(pointer().m_active);
    pointAt(c.place, c.target);
    if (c.hidden) {
        EXPECT_FALSE(pointer().m_active);
        return;
    }
    EXPECT_TRUE(pointer().m_active);
    Ref<c_ZelGuiElement> element = c.expected ? c.expected(*this) : nullptr;
    if (!element) {
        EXPECT_FLOAT_EQ(pointer().m_target.p_x(), kBeforeX) << "the ring stays where it was";
        EXPECT_FLOAT_EQ(pointer().m_target.p_y(), kBeforeY);
        return;
    }
    const Ref<c_Vector2> at = element->p_GetDrawPos();
    EXPECT_FLOAT_EQ(pointer().m_target.p_x(), at->p_x() + element->m_size->p_x() * 0.5f);
    EXPECT_FLOAT_EQ(pointer().m_target.p_y(), at->p_y() + element->m_size->p_y() * 0.5f);
}

Ref<c_ZelGuiElement> LimbIcon(PointerTest& t, int32_t category, const std::string& name) {
    for (const Ref<c_ZelGuiElement>& icon : t.body().m_subMenus[category]->m_icons)
        if (icon->m_tag == name) return icon;
    ADD_FAILURE() << name << " is not in sub-menu " << category;
    return nullptr;
}
Ref<c_ZelGuiElement> Tab(PointerTest& t, int32_t category) { return t.body().m_categoryIcons.at(category); }
Ref<c_ZelGuiElement> CoreButton(PointerTest& t) { return bb_Self<c_ZelGuiElement>(&t.coreButton()); }
void OpenTheBrain(PointerTest& t) { t.clickOn(t.brain().m_brainIcon); }
void ChooseSenses(PointerTest& t) { t.clickOn(Tab(t, 2)); }
void OpenANeuronsPanel(PointerTest& t) {
    ASSERT_NE(t.latch("eye", 6, 0, 0), nullptr);
    OpenTheBrain(t);
    t.brain().p_SelectBit(t.creature().m_brain->m_biobits.front().get());
    t.step();
    ASSERT_TRUE(t.brain().p_IsDetailPanelOpen());
}
void KillTheCore(PointerTest& t) {
    t.creature().m_core->m_health = 0;
    t.step();
    ASSERT_FALSE(t.coreButton().m_shown);
}

INSTANTIATE_TEST_SUITE_P(
    Places, PointerTest,
    testing::Values(
        PointerCase{"ALimbOnShowIsItsIcon", nullptr, "body", "fin",
                    [](PointerTest& t) { return LimbIcon(t, 0, "fin"); }},
        PointerCase{"ALimbOfAnotherCategoryIsItsTab", nullptr, "body", "eye", [](PointerTest& t) { return Tab(t, 2); }},
        PointerCase{"ALimbAfterAnotherCategoryWasChosenIsItsTab", ChooseSenses, "body", "fin",
                    [](PointerTest& t) { return Tab(t, 0); }},
        PointerCase{"ALimbWhileTheBrainHasTheFocusIsItsTab", OpenTheBrain, "body", "fin",
                    [](PointerTest& t) { return Tab(t, 0); }},
        PointerCase{"MuscleIsTheLastTab", nullptr, "body", "muscle",
                    [](PointerTest& t) { return t.body().m_categoryBar->p_LastIcon(); }},
        PointerCase{"PaintIsTheColourToolsFirstIcon", nullptr, "body", "paint",
                    [](PointerTest& t) { return t.body().m_colorTool->m_toolMenu->m_icons.front(); }},
        PointerCase{"ANameOfNoLimbLeavesTheRing", nullptr, "body", "wing", nullptr},
        PointerCase{"ACellWhileThePaletteIsClosedIsTheBrainButton", nullptr, "cells", "neuron",
                    [](PointerTest& t) { return Ref<c_ZelGuiElement>(t.brain().m_brainMenu); }},
        PointerCase{"ACellInTheOpenPaletteIsItsIcon", OpenTheBrain, "cells", "neuron",
                    [](PointerTest& t) { return Ref<c_ZelGuiElement>(t.brain().m_cellIcons.at("Neuron")); }},
        PointerCase{"ACellTheOpenPaletteLacksLeavesTheRing", OpenTheBrain, "cells", "kelp", nullptr},
        PointerCase{"CellsWhileANeuronsPanelIsOpenHideTheRing", OpenANeuronsPanel, "cells", "neuron", nullptr, true},
        PointerCase{"TheCreatureIsTheCoreButton", nullptr, "creature", "x", CoreButton},
        PointerCase{"TheCreatureIsTheCoreButtonAlsoWhileItIsHidden", KillTheCore, "creature", "x", CoreButton}),
    vt_test::NameOf(&PointerCase::name));

}  // namespace
