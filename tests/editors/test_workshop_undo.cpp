// Ctrl+Z while a body tool holds an unfinished edit (a carried limb, a paint
// stroke) or a brain tool does (a soma dragged with Ctrl held, a connect
// drag, a press of the cell paint): the undo or redo adds no step and keeps
// the redo history, so Ctrl+Shift+Z brings every step back. A muscle left
// open is the player's edit: whatever clears the muscle tool records it as
// one step, and Ctrl+Z takes back exactly that muscle.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>

#include "content/biobitgenerator.h"
#include "content/generatormanager.h"
#include "core/json.h"
#include "creature/creaturefile.h"
#include "creature/muscle.h"
#include "editors/bodytoolcolor.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "editors/braintoolconnect.h"
#include "editors/braintoolmove.h"
#include "editors/braintoolpaint.h"
#include "editors/circuitwindow.h"
#include "gui/zelguigraphic.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/timekeeper.h"
#include "screens/undostack.h"
#include "screens/workshopbars.h"
#include "tests/editors/editor_fixture.h"
#include "tests/editors/workshop_brain_view.h"
#include "tests/support/chords.h"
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
    // Ctrl+Z (with Shift: Ctrl+Shift+Z) as the keyboard delivers it, with the
    // mouse button let go in the same update when asked, then the updates
    // that rebuild the creature from the snapshot.
    void undoKey(bool redo, bool releasing = false) {
        holdKey(kKeyControl, true);
        if (redo) holdKey(kKeyShift, true);
        hitKey(c_EditorControlsMenu::m_KEY_UNDO);
        if (releasing) release();
        step();
        if (redo) holdKey(kKeyShift, false);
        holdKey(kKeyControl, false);
        steps(5);
    }
    c_Branch* rightFin() {
        // The fin's outer part, where a press takes the limb.
        c_Branch* found = nullptr;
        for (const Ref<c_Branch>& b : creature().m_branches)
            if (b->m_parent && b->p_GetPosition()->p_x() > coreAt().p_x() + kCoreEdge) found = b.get();
        return found;
    }

public:
    // A muscle begun with two clicks and left in click mode.
    void holdClickModeMuscle() {
        c_Branch* fin = takeMuscles();
        ASSERT_NE(fin, nullptr);
        clickAtWorld(*creature().m_core->m_muscleMarks.back()->m_worldPosition);
        clickAtWorld(*fin->m_muscleMarks.back()->m_worldPosition);
        ASSERT_NE(body().m_muscleTool->m_muscle, nullptr);
        ASSERT_TRUE(body().m_muscleTool->m_clickMode);
    }
    // A mark on the core and one on the right fin, and the muscle tool
    // taken; the fin.
    c_Branch* takeMuscles() {
        c_Branch* fin = rightFin();
        if (!fin) return nullptr;
        creature().m_core->p_AddMuscleMark(c_Vector2(0, -16));
        fin->p_AddMuscleMark(c_Vector2(0, 0));
        body().p_ChangeToMuscles();
        steps(2);
        return fin;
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
                         testing::Values(HeldEditCase{"CarriedLimb", &WorkshopUndo::holdCarriedLimb},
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

// A stroke still held when Space takes the creature live is the player's
// edit: the switch records it before the creature plays, and back in the
// workshop the creature wears it.
TEST_F(WorkshopUndo, AStrokeHeldWhenSpaceGoesLiveIsKept) {
    latchAsAnEdit("fin", kCoreEdge, 0, 0);
    holdPaintStroke();
    if (HasFatalFailure()) return;
    const float painted = creature().m_core->m_colorR;
    hitKey(kKeySpace);
    step();
    ASSERT_TRUE(game->m_live);
    release();
    steps(2);
    hitKey(kKeySpace);
    step();
    ASSERT_FALSE(game->m_live);
    steps(2);
    EXPECT_NEAR(creature().m_core->m_colorR, painted, 0.005f) << "the file keeps colours to three places";
    const Ref<c_JsonArray> current = history().p_Current();
    ASSERT_NE(current, nullptr);
    Ref<c_JsonObject> core = current->p_GetArray(c_CreatureFile::m_PARTS)->p_GetObject(0);
    ASSERT_NE(core, nullptr);
    Ref<c_JsonObject> colour = core->p_GetObject("col");
    ASSERT_NE(colour, nullptr) << "the history's current step is not painted";
    EXPECT_NEAR(colour->p_GetFloat("r"), painted, 0.005f);
}

// Ctrl+Z and Ctrl+Shift+Z typed however fast or slow: each takes one step
// back or forth, once, with the creature rebuilt from it.
class WorkshopUndoChord : public WorkshopUndo, public testing::WithParamInterface<vt_test::ChordTiming> {
protected:
    void chord(std::initializer_list<int32_t> keys) {
        vt_test::PerformChord(
            GetParam(), keys, [&](int32_t code, bool down) { holdKey(code, down); }, [&] { step(); });
        steps(5);
    }
};

TEST_P(WorkshopUndoChord, TakesOneStepBackAndOneForth) {
    latchAsAnEdit("fin", kCoreEdge, 0, 0);
    latchAsAnEdit("fin", -kCoreEdge, 0, 180);
    latchAsAnEdit("stub", 0, 6, 90);
    const int32_t count = history().p_Count();
    ASSERT_GE(count, 4);
    const size_t newestParts = creature().m_branches.size();

    chord({kKeyControl, c_EditorControlsMenu::m_KEY_UNDO});
    EXPECT_EQ(history().m_cursor, 1);
    EXPECT_LT(creature().m_branches.size(), newestParts) << "the stub is gone";
    chord({kKeyControl, c_EditorControlsMenu::m_KEY_UNDO});
    EXPECT_EQ(history().m_cursor, 2);
    chord({kKeyControl, kKeyShift, c_EditorControlsMenu::m_KEY_UNDO});
    EXPECT_EQ(history().m_cursor, 1);
    chord({kKeyControl, kKeyShift, c_EditorControlsMenu::m_KEY_UNDO});
    EXPECT_EQ(history().m_cursor, 0);
    EXPECT_EQ(history().p_Count(), count);
    EXPECT_EQ(creature().m_branches.size(), newestParts) << "the newest step is back";
}

INSTANTIATE_TEST_SUITE_P(Timings, WorkshopUndoChord, testing::ValuesIn(vt_test::kChordTimings),
                         vt_test::ChordTimingParamName);

// The brain view opened by its button over the workshop, with the shipped
// cell types in its palette; neurons painted by clicks on its tiles.
class WorkshopBrainUndo : public vt_test::WorkshopBrainView<WorkshopUndo> {
protected:
    static constexpr At kPainted[] = {{-2, 0}, {2, 0}, {0, 2}};
    static constexpr At kMovedTo = {-3, 2};
    static constexpr At kGrownTo = {-2, 3};
    static constexpr At kPaintedAtUndo = {2, -2};

    // The brain opened and a neuron painted on each tile of kPainted, each
    // its own step.
    void paintNeurons() {
        clickOn(brain().m_brainIcon);
        frames(kSettleUpdates);
        ASSERT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
        chooseCell();
        if (HasFatalFailure()) return;
        const int32_t before = history().p_Count();
        for (const At at : kPainted) {
            ASSERT_TRUE(tile(at)->m_biobits.empty());
            clickAt(at);
            ASSERT_FALSE(tile(at)->m_biobits.empty());
        }
        ASSERT_EQ(history().p_Count(), before + static_cast<int32_t>(std::size(kPainted)));
    }

public:
    // The first soma dragged onto another tile with Ctrl held, the button
    // still down.
    void holdCtrlDrag() {
        holdKey(kKeyControl, true);
        frame();
        pointAt(kPainted[0]);
        press();
        frame();
        pointAt(kMovedTo);
        frame();
        ASSERT_TRUE(brain().m_moveTool->m_hasMoved);
        ASSERT_NE(brain().m_moveTool->m_draggedBit, nullptr);
    }
    // A connect drag from the first soma toward an empty tile, its path
    // planned, the button still down.
    void holdConnectDrag() {
        pointAt(kPainted[0]);
        press();
        frame();
        pointAt(kGrownTo);
        frame();
        ASSERT_NE(brain().m_connectTool->m_startBit, nullptr);
        ASSERT_TRUE(brain().m_connectTool->m_hasPath);
    }
    // The cell paint pressed on an empty tile; its release would paint.
    void holdCellPaint() {
        chooseCell();
        if (HasFatalFailure()) return;
        pointAt(kPaintedAtUndo);
        press();
        frame();
        ASSERT_TRUE(brain().p_PaintToolActive());
    }
};

struct HeldBrainEditCase {
    std::string name;
    void (WorkshopBrainUndo::*hold)();
    // The button is let go in the update of the key (a slow frame), where
    // the tool would finish its edit, rather than after it.
    bool releasedWithTheKey;
};
void PrintTo(const HeldBrainEditCase& c, std::ostream* os) { *os << c.name; }

class WorkshopUndoWithAHeldBrainEdit : public WorkshopBrainUndo, public testing::WithParamInterface<HeldBrainEditCase> {
protected:
    // The edit held, Ctrl+Z (or Ctrl+Shift+Z) pressed, then the button let go.
    void undoHolding(bool redo) {
        (this->*GetParam().hold)();
        if (HasFatalFailure()) return;
        undoKey(redo, GetParam().releasedWithTheKey);
        release();
        frames(3);
    }
};

TEST_P(WorkshopUndoWithAHeldBrainEdit, AddsNoStepAndRedoBringsEveryStepBack) {
    paintNeurons();
    if (HasFatalFailure()) return;
    const int32_t steps0 = history().p_Count();
    const size_t newestBits = creature().m_brain->m_biobits.size();
    undoKey(false);
    ASSERT_EQ(history().m_cursor, 1);
    const std::deque<std::string> snapshots = history().m_snapshots;

    undoHolding(false);
    if (HasFatalFailure()) return;
    EXPECT_EQ(history().p_Count(), steps0);
    EXPECT_EQ(history().m_cursor, 2);
    EXPECT_TRUE(history().m_snapshots == snapshots) << "the history is as it was";

    undoHolding(true);
    if (HasFatalFailure()) return;
    EXPECT_EQ(history().m_cursor, 1);
    EXPECT_TRUE(history().m_snapshots == snapshots);

    undoKey(true);
    EXPECT_EQ(history().m_cursor, 0);
    EXPECT_TRUE(history().m_snapshots == snapshots);
    EXPECT_EQ(creature().m_brain->m_biobits.size(), newestBits) << "the newest step is back";
}

INSTANTIATE_TEST_SUITE_P(
    BrainTools, WorkshopUndoWithAHeldBrainEdit,
    testing::Values(HeldBrainEditCase{"CtrlDrag", &WorkshopBrainUndo::holdCtrlDrag, false},
                    HeldBrainEditCase{"CtrlDragLetGoWithTheKey", &WorkshopBrainUndo::holdCtrlDrag, true},
                    HeldBrainEditCase{"ConnectDrag", &WorkshopBrainUndo::holdConnectDrag, false},
                    HeldBrainEditCase{"ConnectDragLetGoWithTheKey", &WorkshopBrainUndo::holdConnectDrag, true},
                    HeldBrainEditCase{"CellPaint", &WorkshopBrainUndo::holdCellPaint, false},
                    HeldBrainEditCase{"CellPaintLetGoWithTheKey", &WorkshopBrainUndo::holdCellPaint, true}),
    vt_test::NameOf(&HeldBrainEditCase::name));

// A muscle left open (begun with two clicks, in click mode), then the
// muscle tool cleared by each way the player has to another tool, the other
// editor or an undo. The muscle is the player's edit: the clear
// records it as one step of its own, which the autosave holds; Ctrl+Z takes
// back exactly that muscle (the edit before it stays) and Ctrl+Shift+Z
// brings it back.
class MuscleToolCleared : public WorkshopBrainUndo {
protected:
    // Updates the autosave may take to write the newest step: it writes at
    // most every 250 ms of the frame clock, which moves a thirtieth of a
    // second an update here as in the game.
    static constexpr int kAutosaveFrames = 60;
    static constexpr int32_t kFrameMs = 33;
    static constexpr float kOffTheBody = 60;

    static int32_t musclesIn(const Ref<c_JsonArray>& file) {
        Ref<c_JsonArray> muscles = file ? file->p_GetArray(c_CreatureFile::m_MUSCLES) : nullptr;
        return muscles ? muscles->p_Length() : -1;
    }
    Ref<c_JsonArray> newestStep() { return bb_json_ParseArray(history().m_snapshots.front()); }
    Ref<c_JsonArray> autosaved() {
        std::ifstream in(history().m_autosavePath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str().empty() ? nullptr : bb_json_ParseArray(text.str());
    }
    // The autosave holds the newest step, or the test fails after a
    // generous number of updates.
    void expectAutosaveHolds(int32_t muscles) {
        for (int i = 0; i < kAutosaveFrames && musclesIn(autosaved()) != muscles; ++i) {
            c_TimeKeeper::m_main->m_time += kFrameMs;
            frame();
        }
        EXPECT_EQ(musclesIn(autosaved()), muscles) << "the autosave holds the muscle";
    }

    // A muscle swiped from the core's mark to the fin's, its anchor dropped
    // by a right click off the body and the button let go there: it stays
    // open (not in click mode), and a press on a widget does not end it.
    void holdOpenMuscle() {
        c_Branch* fin = takeMuscles();
        ASSERT_NE(fin, nullptr);
        const c_Vector2 from = *creature().m_core->m_muscleMarks.back()->m_worldPosition;
        const c_Vector2 to = *fin->m_muscleMarks.back()->m_worldPosition;
        moveToWorld(from.p_x(), from.p_y());
        frame();
        press();
        frame();
        moveToWorld(to.p_x(), to.p_y());
        frames(2);
        ASSERT_NE(body().m_muscleTool->m_muscle, nullptr);
        // Off the body, where the right click removes nothing.
        moveToWorld(coreAt().p_x(), coreAt().p_y() + kOffTheBody);
        frame();
        press(kRight);
        frame();
        release(kRight);
        frame();
        release();
        frame();
        ASSERT_EQ(body().m_activeTool, body().m_muscleTool.get());
        ASSERT_EQ(body().m_muscleTool->m_anchorMark, nullptr);
        ASSERT_NE(body().m_muscleTool->m_muscle, nullptr);
        ASSERT_FALSE(body().m_muscleTool->m_clickMode);
    }

public:
    void byACategoryIcon() {
        holdClickModeMuscle();
        if (HasFatalFailure()) return;
        clickOn(body().m_categoryIcons.at(0));
        ASSERT_EQ(body().m_activeTool, body().m_limbTool.get());
    }
    // In click mode the button's press would end the stroke itself; a
    // muscle whose anchor was dropped stays open through it.
    void byTheBrainButton() {
        holdOpenMuscle();
        if (HasFatalFailure()) return;
        clickOn(brain().m_brainIcon);
        ASSERT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
    }
    // The brain view has the focus with its palette closed (taking the
    // muscles closed it), so a click on a tile clears the body's tools.
    void byABrainClick() {
        clickAtWorld(coreAt());
        frames(kSettleUpdates);
        ASSERT_EQ(workshop->m_focus, c_TeskWindow::m_FOCUS_BRAIN);
        holdClickModeMuscle();
        if (HasFatalFailure()) return;
        ASSERT_FALSE(brain().p_PaletteOpen());
        pointAt(kPainted[0]);
        if (HasFatalFailure()) return;
        press();
        frame();
        release();
        frames(2);
        ASSERT_TRUE(brain().p_PaletteOpen()) << "the click reached the brain";
    }
    void byAnUndo() {
        holdClickModeMuscle();
        if (HasFatalFailure()) return;
        undoKey(false);
    }
    // Space takes the creature live with the muscle still open, and back:
    // the creature that comes back to the workshop is rebuilt from its file.
    void byPlay() {
        holdClickModeMuscle();
        if (HasFatalFailure()) return;
        hitKey(kKeySpace);
        step();
        ASSERT_TRUE(game->m_live);
        steps(2);
        hitKey(kKeySpace);
        step();
        ASSERT_FALSE(game->m_live);
    }
};

struct MuscleClearCase {
    std::string name;
    void (MuscleToolCleared::*clear)();
    // The clear was an undo, which takes the muscle back.
    bool undone;
};
void PrintTo(const MuscleClearCase& c, std::ostream* os) { *os << c.name; }

class MuscleToolClearedBy : public MuscleToolCleared, public testing::WithParamInterface<MuscleClearCase> {};

TEST_P(MuscleToolClearedBy, RecordsTheOpenMuscleAsOneStepOfItsOwn) {
    latchAsAnEdit("fin", kCoreEdge, 0, 0);
    const int32_t steps0 = history().p_Count();
    const size_t parts0 = creature().m_branches.size();
    const int32_t muscles0 = static_cast<int32_t>(creature().m_muscles.size());
    (this->*GetParam().clear)();
    if (HasFatalFailure()) return;
    frames(3);
    EXPECT_EQ(body().m_muscleTool->m_muscle, nullptr) << "the tool was cleared";
    EXPECT_EQ(history().p_Count(), steps0 + 1) << "one step of its own";
    EXPECT_EQ(musclesIn(newestStep()), muscles0 + 1) << "the newest step holds the muscle";
    EXPECT_EQ(creature().m_branches.size(), parts0) << "the edit before it stays";
    if (GetParam().undone) {
        EXPECT_EQ(history().m_cursor, 1);
        EXPECT_EQ(static_cast<int32_t>(creature().m_muscles.size()), muscles0) << "exactly the muscle is taken back";
        undoKey(true);
        EXPECT_EQ(history().m_cursor, 0);
        EXPECT_EQ(history().p_Count(), steps0 + 1);
    }
    EXPECT_EQ(static_cast<int32_t>(creature().m_muscles.size()), muscles0 + 1) << "the muscle is on the creature";
    EXPECT_EQ(creature().m_branches.size(), parts0);
    expectAutosaveHolds(muscles0 + 1);
}

INSTANTIATE_TEST_SUITE_P(Paths, MuscleToolClearedBy,
                         testing::Values(MuscleClearCase{"ACategoryIcon", &MuscleToolCleared::byACategoryIcon, false},
                                         MuscleClearCase{"TheBrainButton", &MuscleToolCleared::byTheBrainButton, false},
                                         MuscleClearCase{"ABrainClick", &MuscleToolCleared::byABrainClick, false},
                                         MuscleClearCase{"AnUndo", &MuscleToolCleared::byAnUndo, true},
                                         MuscleClearCase{"Play", &MuscleToolCleared::byPlay, false}),
                         vt_test::NameOf(&MuscleClearCase::name));

}  // namespace
