// Ctrl+Z while a body tool holds an unfinished edit (a click-mode muscle, a
// carried limb, a paint stroke): the undo adds no step and keeps the redo
// history, so Ctrl+Shift+Z brings every step back.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <ostream>
#include <string>

#include "creature/muscle.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "screens/undostack.h"
#include "screens/workshopbars.h"
#include "tests/editors/editor_fixture.h"
#include "tests/support/param_names.h"

namespace {

using vt_test::EditorTest;

constexpr int32_t kKeyShift = 16;
constexpr int32_t kKeyControl = 17;
constexpr float kCoreEdge = 22;

class WorkshopUndo : public EditorTest {
protected:
    const c_UndoStack& history() { return *workshop->m_undoStack; }
    // A limb latched and the edit taken into the history, as an attach would.
    void latchAsAnEdit(const std::string& type, float x, float y, float angle) {
        ASSERT_NE(latch(type, x, y, angle), nullptr);
        body().m_changed = true;
        steps(2);
    }
    // Ctrl+Z (with Shift: Ctrl+Shift+Z) as the keyboard delivers it, then the
    // updates that rebuild the creature from the snapshot.
    void undoKey(bool redo) {
        holdKey(kKeyControl, true);
        if (redo) holdKey(kKeyShift, true);
        hitKey(c_EditorControlsMenu::m_KEY_UNDO);
        step();
        if (redo) holdKey(kKeyShift, false);
        holdKey(kKeyControl, false);
        steps(5);
    }
    c_Vector2 coreAt() { return *creature().p_GetPosition(); }
    c_Branch* rightFin() {
        // The fin's outer part, where a press takes the limb.
        c_Branch* found = nullptr;
        for (const Ref<c_Branch>& b : creature().m_branches)
            if (b->m_parent && b->p_GetPosition()->p_x() > coreAt().p_x() + kCoreEdge) found = b.get();
        return found;
    }
    void clickAtWorld(const c_Vector2& at) {
        moveToWorld(at.p_x(), at.p_y());
        step();
        click();
    }

public:
    // A muscle begun with two clicks and left in click mode.
    void holdClickModeMuscle() {
        c_Branch* fin = rightFin();
        ASSERT_NE(fin, nullptr);
        creature().m_core->p_AddMuscleMark(c_Vector2(0, -16));
        fin->p_AddMuscleMark(c_Vector2(0, 0));
        body().p_ChangeToMuscles();
        steps(2);
        clickAtWorld(*creature().m_core->m_muscleMarks.back()->m_worldPosition);
        clickAtWorld(*fin->m_muscleMarks.back()->m_worldPosition);
        ASSERT_NE(body().m_muscleTool->m_muscle, nullptr);
        ASSERT_TRUE(body().m_muscleTool->m_clickMode);
    }
    // The right fin cut out and carried with the button held.
    void holdCarriedLimb() {
        body().p_ActivateLimbTool();
        steps(2);
        c_Branch* fin = rightFin();
        ASSERT_NE(fin, nullptr);
        moveToWorld(fin->p_GetPosition()->p_x(), fin->p_GetPosition()->p_y());
        step();
        press();
        step();
        moveToWorld(coreAt().p_x() - 30, coreAt().p_y() + 30);
        steps(2);
        ASSERT_TRUE(body().m_limbTool->m_heldIsCut);
    }
    // A stroke of another colour across the core, the button held.
    void holdPaintStroke() {
        body().p_ChangeToLimbCategory(3);
        body().m_colorTool->p_ChooseMode(c_BodyToolColor::m_MODE_PAINT);
        body().m_colorTool->m_colorIndex = 2;
        steps(2);
        const c_Vector2 core = coreAt();
        moveToWorld(core.p_x() + 10, core.p_y() - 12);
        step();
        press();
        for (int i = 0; i < 3; ++i) {
            moveToWorld(core.p_x() + 10, core.p_y() - 12 + static_cast<float>(i));
            step();
        }
        ASSERT_TRUE(body().m_colorTool->m_strokeChanged);
    }
};

struct HeldEditCase {
    std::string name;
    void (WorkshopUndo::*hold)();
};
void PrintTo(const HeldEditCase& c, std::ostream* os) { *os << c.name; }

class WorkshopUndoWithAHeldEdit : public WorkshopUndo, public testing::WithParamInterface<HeldEditCase> {};

TEST_P(WorkshopUndoWithAHeldEdit, AddsNoStepAndRedoBringsEveryStepBack) {
    latchAsAnEdit("fin", kCoreEdge, 0, 0);
    latchAsAnEdit("fin", -kCoreEdge, 0, 180);
    latchAsAnEdit("stub", 0, 6, 90);
    const int32_t steps0 = history().p_Count();
    ASSERT_GE(steps0, 4);
    const size_t newestParts = creature().m_branches.size();
    // One undo first, so there is a step to redo.
    undoKey(false);
    ASSERT_EQ(history().m_cursor, 1);
    const std::deque<std::string> snapshots = history().m_snapshots;

    (this->*GetParam().hold)();
    if (HasFatalFailure()) return;
    undoKey(false);
    release();
    steps(3);
    EXPECT_EQ(history().p_Count(), steps0);
    EXPECT_EQ(history().m_cursor, 2);
    EXPECT_TRUE(history().m_snapshots == snapshots) << "the history is as it was";

    undoKey(true);
    undoKey(true);
    EXPECT_EQ(history().m_cursor, 0);
    EXPECT_TRUE(history().m_snapshots == snapshots);
    EXPECT_EQ(creature().m_branches.size(), newestParts) << "the newest step is back";
}

INSTANTIATE_TEST_SUITE_P(Tools, WorkshopUndoWithAHeldEdit,
                         testing::Values(HeldEditCase{"ClickModeMuscle", &WorkshopUndo::holdClickModeMuscle},
                                         HeldEditCase{"CarriedLimb", &WorkshopUndo::holdCarriedLimb},
                                         HeldEditCase{"PaintStroke", &WorkshopUndo::holdPaintStroke}),
                         vt_test::NameOf(&HeldEditCase::name));

// The stroke's release raises the mark in one update and the history takes
// it at the start of the next, after the keys: Ctrl+Z in that very update
// steps the stroke in first and then takes it back, and redo returns it.
TEST_F(WorkshopUndo, AStrokeEndedTheUpdateBeforeTheUndoIsAStepTheRedoBringsBack) {
    latchAsAnEdit("fin", kCoreEdge, 0, 0);
    const int32_t steps0 = history().p_Count();
    holdPaintStroke();
    if (HasFatalFailure()) return;
    const float painted = creature().m_core->m_colorR;
    release();
    step();
    ASSERT_TRUE(body().m_changed);
    undoKey(false);
    EXPECT_EQ(history().p_Count(), steps0 + 1);
    EXPECT_EQ(history().m_cursor, 1);
    EXPECT_GT(std::fabs(creature().m_core->m_colorR - painted), 0.01f);
    undoKey(true);
    EXPECT_EQ(history().m_cursor, 0);
    EXPECT_EQ(history().p_Count(), steps0 + 1);
    EXPECT_NEAR(creature().m_core->m_colorR, painted, 0.005f) << "the file keeps colours to three places";
}

}  // namespace
