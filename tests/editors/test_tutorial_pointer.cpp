// The tutorial pointer of a level on the real game screen with the body and
// brain editors installed: "set_tutorialpointer" is called as a level
// script calls it, the editors are put into each state through the mouse,
// and the ring lands on the centre of the widget the player must reach,
// is hidden, or stays where it was. Every step of the shipped tutorials,
// editing and live, rings a widget that is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/generatormanager.h"
#include "creature/organ.h"
#include "editors/bodytoolcolor.h"
#include "editors/circuitwindow.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "levels/levelcommands.h"
#include "levels/levelhud.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/synapse.h"
#include "screens/navimenu.h"
#include "script/value.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

class PointerTest;
class RingTest;
class StepRingTest;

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

// The game screen with the shipped cell types in the brain editor's palette.
class RingTest : public EditorTest {
public:
    using EditorTest::body;
    using EditorTest::coreButton;
    using EditorTest::creature;
    using EditorTest::game;
    using EditorTest::latch;
    using EditorTest::step;
    using EditorTest::steps;

    // Where the ring stood before each call, so a call that names nothing
    // shows it kept its place.
    static constexpr float kBeforeX = 3, kBeforeY = 4;

    void beforeStart() override { loadShippedCells(); }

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
};

class PointerTest : public RingTest, public testing::WithParamInterface<PointerCase> {};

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

Ref<c_ZelGuiElement> LimbIcon(RingTest& t, int32_t category, const std::string& name) {
    for (const Ref<c_ZelGuiElement>& icon : t.body().m_subMenus[category]->m_icons)
        if (icon->m_tag == name) return icon;
    ADD_FAILURE() << name << " is not in sub-menu " << category;
    return nullptr;
}
Ref<c_ZelGuiElement> Tab(RingTest& t, int32_t category) { return t.body().m_categoryIcons.at(category); }
Ref<c_ZelGuiElement> CoreButton(RingTest& t) { return bb_Self<c_ZelGuiElement>(&t.coreButton()); }
void OpenTheBrain(RingTest& t) { t.clickOn(t.brain().m_brainIcon); }
void ChooseSenses(RingTest& t) { t.clickOn(Tab(t, 2)); }
void OpenANeuronsPanel(RingTest& t) {
    ASSERT_NE(t.latch("eye", 6, 0, 0), nullptr);
    OpenTheBrain(t);
    t.brain().p_SelectBit(t.creature().m_brain->m_biobits.front().get());
    t.step();
    ASSERT_TRUE(t.brain().p_IsDetailPanelOpen());
}
void GoLive(RingTest& t) {
    t.game->p_SetLive(true);
    t.steps(2);
    ASSERT_TRUE(t.game->m_live);
}
void KillTheCore(RingTest& t) {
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
        PointerCase{"ALimbWhileLiveHidesTheRing", GoLive, "body", "fin", nullptr, true},
        PointerCase{"AnIconOfABarHiddenWhileLiveHidesTheRing", GoLive, "hud", "undo", nullptr, true},
        PointerCase{"TheCreatureIsTheCoreButton", nullptr, "creature", "x", CoreButton},
        PointerCase{"TheCreatureIsTheCoreButtonAlsoWhileItIsHidden", KillTheCore, "creature", "x", CoreButton}),
    vt_test::NameOf(&PointerCase::name));

// ---------------------------------------------------------------- the tutorials' steps

// Every step of both tutorials, editing and live: the level's own script
// runs on the game screen with a creature built to that step, and its ring
// circles a widget that is drawn there (the body editor draws nothing while
// live, a HUD bar hides its icons with it), stands on a neuron of the
// brain view on show, or is hidden. A step that needs the body editor while
// live sends the player back to editing by the stop button.
struct Build {
    // Limbs fixed on the core, each at an angle (degrees, 0 to the right,
    // 90 down).
    std::vector<std::pair<std::string, float>> limbs;
    bool pacemaker = false;  // painted beside the jet's motor neuron
    std::string wire;        // "pacemaker" or "eye", connected onto it
};

enum class Editor { Body, Brain, Painting };

struct StepCase {
    std::string name;
    const char* level;
    Build build;
    Editor editor;
    bool live;
    const char* objective;
    // The widget the ring circles; null: a neuron of the brain view, or
    // hidden when `hidden`.
    std::function<Ref<c_ZelGuiElement>(StepRingTest&)> widget;
    bool hidden = false;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kFirstSwim = "tutorials/full";
constexpr const char* kSecondSight = "tutorials/senses";
constexpr float kRight = 0, kLeft = 180, kDown = 90;
constexpr const char* kPacemaker = "Pacemaker";
// Updates for the level to take its step and the widgets to settle.
constexpr int kStepUpdates = 30;

class StepRingTest : public RingTest, public testing::WithParamInterface<StepCase> {
public:
    std::string shippedLevel() override { return GetParam().level; }

    c_NaviMenu& navigation() { return *workshop->m_navigation; }
    Ref<c_ZelGuiElement> hud(const std::string& name) { return navigation().m_iconsByName.at(name); }
    // The icon of a limb while its sub-menu is on show, else its tab.
    Ref<c_ZelGuiElement> limb(const std::string& name) {
        for (int32_t i = 0; i < c_BodyWindow::m_CATEGORIES; ++i)
            for (const Ref<c_ZelGuiElement>& icon : body().m_subMenus[i]->m_icons)
                if (icon->m_tag == name) return body().m_focused && body().m_category == i ? icon : Tab(*this, i);
        ADD_FAILURE() << name << " is in no sub-menu";
        return nullptr;
    }
    bool bodyWidget(const Ref<c_ZelGuiElement>& e) {
        for (const auto& [i, tab] : body().m_categoryIcons)
            if (tab == e) return true;
        for (const Ref<c_ZelGuiMenubar>& menu : body().m_subMenus)
            for (const Ref<c_ZelGuiElement>& icon : menu->m_icons)
                if (icon == e) return true;
        return false;
    }
    // Drawn: shown with its bars, and not of the body editor while live.
    bool drawn(const Ref<c_ZelGuiElement>& e) { return e->p_IsEnabled() && !(game->m_live && bodyWidget(e)); }

    // A limb fixed as the limb tool fixes it for a click that way from the
    // core: on the core's edge, turned outward. Its organ's neuron.
    Ref<c_Biobit> fix(const std::string& type, float degrees) {
        c_Branch* core = creature().m_core;
        const Ref<c_Vector2> centre = core->p_GetPosition();
        const float a = degrees * 3.14159265f / 180.0f;
        const c_Vector2 probe(centre->p_x() + 100 * std::cos(a), centre->p_y() + 100 * std::sin(a));
        const Ref<c_Vector2> edge = core->p_GetClosestEdgePoint(probe, nullptr, 0);
        c_Branch* root = latch(type, edge->p_x() - centre->p_x(), edge->p_y() - centre->p_y(), degrees);
        if (!root || !root->m_limb) return nullptr;
        for (c_Branch* part : root->m_limb->m_parts)
            if (part && part->m_organ && part->m_organ->m_neuron) return part->m_organ->m_neuron;
        return nullptr;
    }
    void build(const Build& b) {
        std::map<std::string, Ref<c_Biobit>> neurons;
        for (const auto& [type, degrees] : b.limbs) neurons[type] = fix(type, degrees);
        const Ref<c_Biobit> motor = neurons["jet"];
        if (b.pacemaker) {
            ASSERT_TRUE(motor && motor->m_tile);
            Ref<c_Ganglion> g = motor->m_tile->p_ganglion();
            for (const Ref<c_HexTile>& tile : g->p_TileNeighbors(*motor->m_tile)) {
                const bool corner =
                    std::find(g->m_cornerSlots.begin(), g->m_cornerSlots.end(), tile) != g->m_cornerSlots.end();
                if (!tile || !tile->m_biobits.empty() || corner) continue;
                neurons["pacemaker"] = c_BiobitGenerator::m_Get("soma_pacemaker.mc")
                                           ->p_MakeBiobit(creature().m_brain, tile, nullptr, nullptr);
                break;
            }
            ASSERT_TRUE(neurons["pacemaker"]) << "no pacemaker painted";
        }
        if (!b.wire.empty()) {
            ASSERT_TRUE(neurons[b.wire] && motor) << "nothing to connect";
            neurons[b.wire]->p_SynapseWith(motor, c_SynapseType::m_GetByIndex(0)->m_scriptName);
        }
    }
};

TEST_P(StepRingTest, TheRingCirclesAWidgetThatIsDrawn) {
    const StepCase& c = GetParam();
    build(c.build);
    if (HasFatalFailure()) return;
    steps(2);
    if (c.editor != Editor::Body) OpenTheBrain(*this);
    if (c.editor == Editor::Painting) clickOn(brain().m_cellIcons.at(kPacemaker));
    if (c.live) game->p_SetLive(true);
    steps(kStepUpdates);
    Ref<c_LevelObjective> objective = navigation().m_objectiveDisplay;
    if (c.objective) {
        EXPECT_TRUE(objective->m_shown);
        EXPECT_EQ(objective->m_label->m_text, c.objective);
    }
    c_TutorialPointer& ring = pointer();
    if (c.hidden) {
        EXPECT_FALSE(ring.m_active);
        return;
    }
    EXPECT_TRUE(ring.m_active);
    if (!c.widget) {
        EXPECT_EQ(workshop->m_focus, c_LevelScreen::m_FOCUS_BRAIN) << "the ring stands on the brain view on show";
        return;
    }
    const Ref<c_ZelGuiElement> e = c.widget(*this);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(drawn(e)) << "the ring circles a widget that is not drawn";
    const Ref<c_Vector2> at = e->p_GetDrawPos();
    EXPECT_FLOAT_EQ(ring.m_target.p_x(), at->p_x() + e->m_size->p_x() * 0.5f);
    EXPECT_FLOAT_EQ(ring.m_target.p_y(), at->p_y() + e->m_size->p_y() * 0.5f);
}

Ref<c_ZelGuiElement> Play(StepRingTest& t) { return t.hud("play"); }
Ref<c_ZelGuiElement> Undo(StepRingTest& t) { return t.hud("undo"); }
Ref<c_ZelGuiElement> BrainButton(StepRingTest& t) { return t.brain().m_brainMenu; }
Ref<c_ZelGuiElement> PacemakerIcon(StepRingTest& t) { return t.brain().m_cellIcons.at(kPacemaker); }
Ref<c_ZelGuiElement> Jet(StepRingTest& t) { return t.limb("jet"); }
Ref<c_ZelGuiElement> Eye(StepRingTest& t) { return t.limb("eye"); }

const char* const kBack = "Go back to editing";
const char* const kBrain = "Open the brain editor";
const char* const kLive = "Go live";
const char* const kAddJet = "Add a jet to your creature's right side";
const char* const kFixJet = "Take the jet back, and fix it straight out on the right";
const Build kNone{};
const Build kJet{{{"jet", kRight}}, false, ""};
const Build kCrookedJet{{{"jet", kDown}}, false, ""};
const Build kPacemakerBuild{{{"jet", kRight}}, true, ""};
const Build kSwimmer{{{"jet", kRight}}, true, "pacemaker"};
const Build kEye{{{"eye", kLeft}}, false, ""};
const Build kCrookedEye{{{"eye", kRight}}, false, ""};
const Build kEyeAndJet{{{"eye", kLeft}, {"jet", kRight}}, false, ""};
const Build kEyeAndCrookedJet{{{"eye", kLeft}, {"jet", kDown}}, false, ""};
const Build kSeer{{{"eye", kLeft}, {"jet", kRight}}, false, "eye"};

INSTANTIATE_TEST_SUITE_P(
    BothStates, StepRingTest,
    testing::Values(
        StepCase{"FirstSwimJetEditing", kFirstSwim, kNone, Editor::Body, false, kAddJet, Jet},
        StepCase{"FirstSwimJetLive", kFirstSwim, kNone, Editor::Body, true, kBack, Play},
        StepCase{"FirstSwimJetFixEditing", kFirstSwim, kCrookedJet, Editor::Body, false, kFixJet, Undo},
        StepCase{"FirstSwimCrookedJetLive", kFirstSwim, kCrookedJet, Editor::Body, true, kBrain, BrainButton},
        StepCase{"FirstSwimBrainEditing", kFirstSwim, kJet, Editor::Body, false, kBrain, BrainButton},
        StepCase{"FirstSwimBrainLive", kFirstSwim, kJet, Editor::Body, true, kBrain, BrainButton},
        StepCase{"FirstSwimPacemakerEditing", kFirstSwim, kJet, Editor::Brain, false, "Pick the pacemaker",
                 PacemakerIcon},
        StepCase{"FirstSwimPacemakerLive", kFirstSwim, kJet, Editor::Brain, true, "Pick the pacemaker", PacemakerIcon},
        StepCase{"FirstSwimPaintEditing", kFirstSwim, kJet, Editor::Painting, false,
                 "Paint the pacemaker beside the jet's neuron", nullptr},
        StepCase{"FirstSwimPaintLive", kFirstSwim, kJet, Editor::Painting, true,
                 "Paint the pacemaker beside the jet's neuron", nullptr},
        StepCase{"FirstSwimConnectEditing", kFirstSwim, kPacemakerBuild, Editor::Brain, false,
                 "Drag from the pacemaker onto the jet's neuron", nullptr},
        StepCase{"FirstSwimConnectLive", kFirstSwim, kPacemakerBuild, Editor::Brain, true,
                 "Drag from the pacemaker onto the jet's neuron", nullptr},
        StepCase{"FirstSwimLiveEditing", kFirstSwim, kSwimmer, Editor::Brain, false, kLive, Play},
        StepCase{"FirstSwimSwimLive", kFirstSwim, kSwimmer, Editor::Brain, true, nullptr, nullptr, true},
        StepCase{"SecondSightEyeEditing", kSecondSight, kNone, Editor::Body, false,
                 "Add an eye to your creature's left side", Eye},
        StepCase{"SecondSightEyeLive", kSecondSight, kNone, Editor::Body, true, kBack, Play},
        StepCase{"SecondSightEyeFixEditing", kSecondSight, kCrookedEye, Editor::Body, false,
                 "Take the eye back, and fix it straight out on the left", Undo},
        StepCase{"SecondSightJetEditing", kSecondSight, kEye, Editor::Body, false, kAddJet, Jet},
        StepCase{"SecondSightJetLive", kSecondSight, kEye, Editor::Body, true, kBack, Play},
        StepCase{"SecondSightJetFixEditing", kSecondSight, kEyeAndCrookedJet, Editor::Body, false, kFixJet, Undo},
        StepCase{"SecondSightBrainEditing", kSecondSight, kEyeAndJet, Editor::Body, false, kBrain, BrainButton},
        StepCase{"SecondSightBrainLive", kSecondSight, kEyeAndJet, Editor::Body, true, kBrain, BrainButton},
        StepCase{"SecondSightWireEditing", kSecondSight, kEyeAndJet, Editor::Brain, false,
                 "Drag from the eye's neuron onto the jet's neuron", nullptr},
        StepCase{"SecondSightWireLive", kSecondSight, kEyeAndJet, Editor::Brain, true,
                 "Drag from the eye's neuron onto the jet's neuron", nullptr},
        StepCase{"SecondSightLiveEditing", kSecondSight, kSeer, Editor::Body, false, kLive, Play},
        StepCase{"SecondSightSwimLive", kSecondSight, kSeer, Editor::Body, true, nullptr, nullptr, true}),
    vt_test::NameOf(&StepCase::name));

}  // namespace
