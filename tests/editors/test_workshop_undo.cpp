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
    // Three edits in the history: a fin on each side of the core and a stub.
    void latchThreeEdits() {
        latchAsAnEdit("fin", kCoreEdge, 0, 0);
        latchAsAnEdit("fin", -kCoreEdge, 0, 180);
        latchAsAnEdit("stub", 0, 6, 90);
    }
    // Space takes the creature live and Space brings it back to the
    // workshop; a mouse button still held is let go while it is live when
    // asked.
    void spaceThereAndBack(bool releaseWhileLive) {
        hitKey(kKeySpace);
        step();
        ASSERT_TRUE(game->m_live);
        if (releaseWhileLive) release();
        steps(2);
        hitKey(kKeySpace);
        step();
        ASSERT_FALSE(game->m_live);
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
    latchThreeEdits();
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
    spaceThereAndBack(true);
    if (HasFatalFailure()) return;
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
    latchThreeEdits();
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
    void holdCtrlDrag() { WorkshopBrainView::holdCtrlDrag(kPainted[0], kMovedTo); }
    // A connect drag from the first soma toward an empty tile, its path
    // planned, the button still down.
    void holdConnectDrag() { WorkshopBrainView::holdConnectDrag(kPainted[0], kGrownTo); }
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
    // Updates the autosave may take to write the newest step (then a few
    // for its write on the worker): it writes at most every 250 ms of the frame clock, which moves a thirtieth of a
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
            // The write runs beside the updates: its worker is waited for
            // by its progress, and the update goes on from there.
            workshop->m_undoStack->p_WaitForAutosaveWorker();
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
        spaceThereAndBack(false);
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

// Fins on both sides and a muscle from the core to the right fin; the right
// fin dragged off the creature with the button held, which takes that
// muscle off with it, then the carry ended by each way the player has other
// than putting the fin down. The creature comes back as it was before the
// pick-up, muscle included (going live, the creature that plays): no step
// is added, and the history's current step, which the autosave holds, is
// that creature.
class CarryEnded : public WorkshopUndo {
protected:
    // Updates the autosave may take to write: at most every 250 ms of the
    // frame clock, which moves a thirtieth of a second an update here.
    static constexpr int kAutosaveUpdates = 60;
    static constexpr int32_t kUpdateMs = 33;
    static constexpr int32_t kOrgans = 1;

    static int32_t lengthOf(const Ref<c_JsonArray>& file, int32_t element) {
        Ref<c_JsonArray> list = file ? file->p_GetArray(element) : nullptr;
        return list ? list->p_Length() : -1;
    }
    std::string autosaveText() {
        std::ifstream in(history().m_autosavePath, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    c_Branch* leftFin() {
        c_Branch* found = nullptr;
        for (const Ref<c_Branch>& b : creature().m_branches)
            if (b->m_parent && b->p_GetPosition()->p_x() < coreAt().p_x() - kCoreEdge) found = b.get();
        return found;
    }

public:
    // The right fin taken at its outer part and dragged over the left fin.
    void carryTheRightFin() {
        c_Branch* fin = rightFin();
        c_Branch* other = leftFin();
        ASSERT_NE(fin, nullptr);
        ASSERT_NE(other, nullptr);
        const c_Vector2 over = *other->p_GetPosition();
        moveToWorld(fin->p_GetPosition()->p_x(), fin->p_GetPosition()->p_y());
        step();
        press();
        step();
        moveToWorld(over.p_x(), over.p_y());
        steps(2);
        ASSERT_TRUE(body().m_limbTool->m_heldIsCut);
        ASSERT_LT(creature().m_muscles.size(), musclesBefore) << "the cut took the muscle off";
    }
    // Space takes the creature live with the fin still carried: the
    // creature that plays is the one before the pick-up, the fin and its
    // muscle on it. The button let go there, Space again brings it back to
    // the workshop (which builds it anew from the history's step).
    void bySpaceThereAndBack() {
        hitKey(kKeySpace);
        step();
        ASSERT_TRUE(game->m_live);
        EXPECT_EQ(creature().m_muscles.size(), musclesBefore) << "the creature plays with the muscle to the fin";
        EXPECT_EQ(creature().m_branches.size(), partsBefore) << "and with the fin";
        release();
        steps(2);
        hitKey(kKeySpace);
        step();
        ASSERT_FALSE(game->m_live);
    }
    void bySymmetry() {
        hitKey(c_EditorControlsMenu::m_KEY_SYMMETRY);
        step();
        ASSERT_TRUE(body().m_symmetry);
        release();
    }
    // With no tool active (a level's start), a right click on a part of the
    // creature lets go of what the limb tool holds.
    void byARightClick() {
        press(kRight);
        step();
        release(kRight);
        step();
        release();
    }
    // No part takes a limb: the release leaves the fin carried, and the
    // next click, on a category of the palette, takes another tool.
    void byACategoryAfterARefusedRelease() {
        release();
        step();
        ASSERT_TRUE(body().m_limbTool->m_heldIsCut) << "nothing takes the fin";
        const Ref<c_ZelGuiElement> icon = body().m_categoryIcons.at(kOrgans);
        const Ref<c_Vector2> at = icon->p_GetDrawPos();
        move(at->p_x() + icon->m_size->p_x() / 2, at->p_y() + icon->m_size->p_y() / 2);
        step();
        click();
        ASSERT_EQ(body().m_category, kOrgans);
    }

    size_t musclesBefore = 0;
    size_t partsBefore = 0;
};

struct CarryEndCase {
    std::string name;
    void (CarryEnded::*end)();
    // The carry starts with no body tool active.
    bool noTool;
    // No part of the creature takes limbs (its "attach" flag is off).
    bool noPartTakesLimbs;
};
void PrintTo(const CarryEndCase& c, std::ostream* os) { *os << c.name; }

class CarryEndedBy : public CarryEnded, public testing::WithParamInterface<CarryEndCase> {};

TEST_P(CarryEndedBy, GivesTheCreatureBackAsBeforeThePickUp) {
    latchAsAnEdit("fin", kCoreEdge, 0, 0);
    latchAsAnEdit("fin", -kCoreEdge, 0, 180);
    c_Branch* fin = rightFin();
    ASSERT_NE(fin, nullptr);
    ASSERT_NE(creature().p_AddMuscle(creature().m_core->m_body, fin->m_body, b2Vec2(0, -16), b2Vec2(0, 0)), nullptr);
    if (GetParam().noPartTakesLimbs)
        for (const Ref<c_Branch>& b : creature().m_branches) b->m_attachable = false;
    body().m_changed = true;
    steps(2);
    musclesBefore = creature().m_muscles.size();
    partsBefore = creature().m_branches.size();
    const int32_t steps0 = history().p_Count();
    const Ref<c_JsonArray> before = history().p_Current();
    ASSERT_EQ(lengthOf(before, c_CreatureFile::m_MUSCLES), static_cast<int32_t>(musclesBefore));
    if (GetParam().noTool) body().p_ClearTools();
    else body().p_ActivateLimbTool();
    steps(2);

    carryTheRightFin();
    if (HasFatalFailure()) return;
    (this->*GetParam().end)();
    if (HasFatalFailure()) return;
    steps(3);
    EXPECT_EQ(body().m_limbTool->m_heldPart, nullptr) << "the carry ended";
    EXPECT_EQ(creature().m_muscles.size(), musclesBefore) << "the muscle to the fin is back";
    EXPECT_EQ(creature().m_branches.size(), partsBefore);
    EXPECT_EQ(history().p_Count(), steps0) << "no step";
    EXPECT_EQ(history().m_cursor, 0);
    const Ref<c_JsonArray> current = history().p_Current();
    EXPECT_EQ(lengthOf(current, c_CreatureFile::m_MUSCLES), static_cast<int32_t>(musclesBefore));
    EXPECT_EQ(lengthOf(current, c_CreatureFile::m_PARTS), static_cast<int32_t>(partsBefore));
    for (int i = 0; i < kAutosaveUpdates && autosaveText() != history().m_snapshots.front(); ++i) {
        workshop->m_undoStack->p_WaitForAutosaveWorker();
        c_TimeKeeper::m_main->m_time += kUpdateMs;
        step();
    }
    EXPECT_EQ(autosaveText(), history().m_snapshots.front()) << "the autosave holds the current step";
}

INSTANTIATE_TEST_SUITE_P(Ways, CarryEndedBy,
                         testing::Values(CarryEndCase{"SpaceThereAndBack", &CarryEnded::bySpaceThereAndBack, false,
                                                      false},
                                         CarryEndCase{"Symmetry", &CarryEnded::bySymmetry, false, false},
                                         CarryEndCase{"ARightClick", &CarryEnded::byARightClick, true, false},
                                         CarryEndCase{"ACategoryAfterARefusedRelease",
                                                      &CarryEnded::byACategoryAfterARefusedRelease, false, true}),
                         vt_test::NameOf(&CarryEndCase::name));

}  // namespace
