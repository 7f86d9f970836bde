// A tap works in the body editor wherever a slower click does. Each place
// that reads the mouse gets taps (press and release before one update),
// slow clicks or held presses at the points it needs, and ends the same,
// once: picking a limb from the palette and placing it, picking a limb of
// the creature (a tap cuts nothing out), also with a palette limb held over
// it (nothing is attached), painting, placing and selecting
// lights, clearing the light selection, deleting, and a muscle made by
// clicks.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "creature/muscle.h"
#include "creature/photophore.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "gui/zelguimenubar.h"
#include "scene2d/zellight.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/gestures.h"

namespace {

using vt_test::Gesture;

class BodyTaps;

struct BodyTapCase {
    const char* name;
    std::function<void(BodyTaps&)> prepare;
    // Where the gestures land, one after the other.
    std::vector<std::function<void(BodyTaps&)>> aims;
    int32_t button;  // 0 left, 1 right
    std::function<std::string(BodyTaps&)> outcome;
    const char* expected;
};
void PrintTo(const BodyTapCase& c, std::ostream* os) { *os << c.name; }

class BodyTaps : public vt_test::EditorTest, public testing::WithParamInterface<std::tuple<BodyTapCase, Gesture>> {
public:
    static constexpr float kCoreEdge = 22;

    using EditorTest::body;
    using EditorTest::creature;
    using EditorTest::latch;
    using EditorTest::move;
    using EditorTest::moveToWorld;
    using EditorTest::press;
    using EditorTest::release;
    using EditorTest::step;
    using EditorTest::steps;

    // One update, counting those in which the body editor raised its mark.
    void tick() {
        step();
        if (body().m_changed) ++edits_;
    }
    // A point at (dx, dy) from the creature's position.
    void atCreature(float dx, float dy) {
        const Ref<c_Vector2> c = creature().p_GetPosition();
        moveToWorld(c->p_x() + dx, c->p_y() + dy);
        step();
    }
    void atPart(const c_Branch& b) {
        const Ref<c_Vector2> p = b.p_GetPosition();
        moveToWorld(p->p_x(), p->p_y());
        step();
    }
    void atWidget(const Ref<c_ZelGuiElement>& e) {
        const Ref<c_Vector2> at = e->p_GetDrawPos();
        move(at->p_x() + e->m_size->p_x() / 2, at->p_y() + e->m_size->p_y() / 2);
        step();
    }
    Ref<c_ZelGuiElement> paletteIcon(const std::string& tag) {
        for (const Ref<c_ZelGuiElement>& icon : body().m_subMenus[0]->m_icons)
            if (icon->m_tag == tag) return icon;
        return nullptr;
    }
    void decorate(int32_t mode) {
        body().p_ChangeToLimbCategory(3);
        body().m_colorTool->p_ChooseMode(mode);
        steps(2);
    }
    // A light placed on the core by a click, its photophore selected.
    void lightOnTheCore() {
        decorate(c_BodyToolColor::m_MODE_LIGHTS);
        atCreature(10, -12);
        press();
        step();
        release();
        step();
    }
    // A fin on the core's right edge; a press on its outer part takes it.
    void finOnTheRight() {
        fin_ = latch("fin", kCoreEdge, 0, 0);
        blade_ = creature().m_branches.back().get();
        steps(2);
    }
    bool holds(const c_Branch* b) {
        for (const Ref<c_Branch>& r : creature().m_branches)
            if (r.get() == b) return true;
        return false;
    }
    std::string edits() const { return std::to_string(edits_) + " edit"; }
    // Parts gained or lost since the gestures began.
    std::string parts() const {
        const long d = static_cast<long>(game->m_playerCreature->m_branches.size()) - partsBefore_;
        return (d >= 0 ? "+" : "") + std::to_string(d) + " parts";
    }

    int edits_ = 0;
    long partsBefore_ = 0;
    c_Branch* fin_ = nullptr;
    c_Branch* blade_ = nullptr;
    std::vector<Ref<c_MuscleMark>> marks_;
};

const BodyTapCase kBodyTapCases[] = {
    {"LimbFromThePalette",
     nullptr,
     {[](BodyTaps& t) { t.atWidget(t.paletteIcon("fin")); },
      [](BodyTaps& t) { t.atCreature(BodyTaps::kCoreEdge - 10, 0); }},
     0,
     [](BodyTaps& t) { return t.parts() + ", " + t.edits(); },
     "+2 parts, 1 edit"},
    {"LimbOfTheCreaturePicked",
     [](BodyTaps& t) { t.finOnTheRight(); },
     {[](BodyTaps& t) { t.atPart(*t.blade_); }},
     0,
     [](BodyTaps& t) {
         const c_BodyToolLimb& tool = *t.body().m_limbTool;
         return std::string(tool.p_SelectedBranch() == t.fin_ ? "picked" : "not picked") +
                (tool.m_heldPart ? ", cut out" : ", in place");
     },
     "picked, in place"},
    // A fin taken from the palette, then the pointer on the fin of the
    // creature, where the fin held hides: the press picks that fin and lets
    // the held one go before any release could attach it.
    {"PaletteLimbOverALimbOfTheCreature",
     [](BodyTaps& t) { t.finOnTheRight(); },
     {[](BodyTaps& t) { t.atWidget(t.paletteIcon("fin")); }, [](BodyTaps& t) { t.atPart(*t.blade_); }},
     0,
     [](BodyTaps& t) {
         const c_BodyToolLimb& tool = *t.body().m_limbTool;
         return t.parts() + ", " + t.edits() + (tool.p_SelectedBranch() == t.fin_ ? ", picked" : ", not picked") +
                (tool.m_heldPart ? ", holding" : ", empty-handed");
     },
     "+0 parts, 0 edit, picked, empty-handed"},
    {"Paint",
     [](BodyTaps& t) {
         t.decorate(c_BodyToolColor::m_MODE_PAINT);
         t.body().m_colorTool->m_colorIndex = 2;
     },
     {[](BodyTaps& t) { t.atCreature(10, -12); }},
     0,
     [](BodyTaps& t) {
         const bool painted = t.creature().m_core->m_colorR == t.body().m_colorTool->m_colors[2]->p_r();
         return std::string(painted ? "painted, " : "unpainted, ") + t.edits();
     },
     "painted, 1 edit"},
    {"Light",
     [](BodyTaps& t) { t.decorate(c_BodyToolColor::m_MODE_LIGHTS); },
     {[](BodyTaps& t) { t.atCreature(10, -12); }},
     0,
     [](BodyTaps& t) { return std::to_string(t.creature().m_core->m_lights.size()) + " light, " + t.edits(); },
     "1 light, 1 edit"},
    {"LightSelected",
     [](BodyTaps& t) {
         t.lightOnTheCore();
         t.body().m_colorTool->m_selectedPhotophore = nullptr;
     },
     {[](BodyTaps& t) { t.atCreature(10, -12); }},
     0,
     [](BodyTaps& t) {
         return std::string(t.body().m_colorTool->m_selectedPhotophore ? "selected, " : "none, ") +
                std::to_string(t.creature().m_core->m_lights.size()) + " light";
     },
     "selected, 1 light"},
    {"LightSelectionClearedOffTheBody",
     [](BodyTaps& t) { t.lightOnTheCore(); },
     {[](BodyTaps& t) { t.atCreature(0, 80); }},
     1,
     [](BodyTaps& t) { return std::string(t.body().m_colorTool->m_selectedPhotophore ? "selected" : "cleared"); },
     "cleared"},
    {"DeleteTool",
     [](BodyTaps& t) { t.finOnTheRight(); },
     {[](BodyTaps& t) { t.atPart(*t.blade_); }},
     1,
     [](BodyTaps& t) { return std::string(t.holds(t.fin_) ? "kept, " : "deleted, ") + t.edits(); },
     "deleted, 1 edit"},
    // Clicks on the marks of three parts, then off the body: one muscle.
    {"MuscleByClicks",
     [](BodyTaps& t) {
         c_Branch* right = t.latch("stub", BodyTaps::kCoreEdge, 0, 0);
         c_Branch* left = t.latch("stub", -BodyTaps::kCoreEdge, 0, 180);
         for (const Ref<c_Branch>& b : t.creature().m_branches) b->m_muscleMarks.clear();
         t.creature().m_core->p_AddMuscleMark(c_Vector2(0, -16));
         right->p_AddMuscleMark(c_Vector2(0, 0));
         left->p_AddMuscleMark(c_Vector2(0, 0));
         t.marks_ = {t.creature().m_core->m_muscleMarks[0], right->m_muscleMarks[0], left->m_muscleMarks[0]};
         t.creature().m_muscles.clear();
         t.body().p_ChangeToMuscles();
         t.steps(2);
     },
     {[](BodyTaps& t) {
          t.moveToWorld(t.marks_[0]->m_worldPosition->p_x(), t.marks_[0]->m_worldPosition->p_y());
          t.step();
      },
      [](BodyTaps& t) {
          t.moveToWorld(t.marks_[1]->m_worldPosition->p_x(), t.marks_[1]->m_worldPosition->p_y());
          t.step();
      },
      [](BodyTaps& t) {
          t.moveToWorld(t.marks_[2]->m_worldPosition->p_x(), t.marks_[2]->m_worldPosition->p_y());
          t.step();
      },
      [](BodyTaps& t) { t.atCreature(0, 60); }},
     0,
     [](BodyTaps& t) {
         const auto& muscles = t.creature().m_muscles;
         const size_t units = muscles.empty() ? 0 : muscles.front()->m_units.size();
         return std::to_string(muscles.size()) + " muscle of " + std::to_string(units) + " units, " + t.edits();
     },
     "1 muscle of 2 units, 1 edit"},
};

TEST_P(BodyTaps, ActAsSlowerClicksDo) {
    const BodyTapCase& c = std::get<0>(GetParam());
    const Gesture gesture = std::get<1>(GetParam());
    if (c.prepare) c.prepare(*this);
    edits_ = 0;
    partsBefore_ = static_cast<long>(creature().m_branches.size());
    for (const auto& aim : c.aims) {
        aim(*this);
        vt_test::Perform(
            gesture, [&] { press(c.button); }, [&] { release(c.button); }, [&] { tick(); });
        tick();
    }
    tick();
    EXPECT_EQ(c.outcome(*this), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Places, BodyTaps,
                         testing::Combine(testing::ValuesIn(kBodyTapCases), testing::ValuesIn(vt_test::kGestures)),
                         vt_test::PlaceAndGestureName<BodyTapCase>);

}  // namespace
