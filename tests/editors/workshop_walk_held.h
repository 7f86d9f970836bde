// The workshop walk's roads of edits still held when something ends them
// (the walk is workshop_walk.h): a limb carried off the creature, muscles
// and all, whose carry ends without the limb put down, by Space (going
// live), symmetry, another tool, an undo, a redo or a quit, each followed
// by a carry put down (after Space, mostly back in the workshop), and a
// carry let go where nothing takes it; and
// quits with each kind of edit open: a muscle in click mode, a colour
// stroke with the button down, a carried limb, a neuron dragged or a
// neurite grown in the brain view. Right after each end the walk looks
// where a lost give-back shows: the creature in the workshop (live, its
// parts and muscles) is the one the player had before the pick-up.
#pragma once

#include <string>
#include <vector>

#include "tests/editors/workshop_walk.h"
#include "tests/editors/workshop_walk_actions.h"

namespace vt_test::walk {

// In a hundred carries ended by Space, those that go back to editing and
// carry a limb again; the others play on.
inline constexpr int32_t kBackAfterSpace = 70;

// ---------------------------------------------------------------- carries ended

// Space with the limb still carried: going live ends the carry as before
// the pick-up, and the creature that plays has its parts and muscles.
inline bool carryEndedBySpace(WorkshopWalk& w) {
    const std::string had = w.carryOff();
    if (had.empty()) return false;
    w.key(kKeySpace, "Space with the button still held");
    const bool wentLive = w.live();
    w.expectKeptGoingLive(had);
    w.expectPlaysAsHad(had);
    w.letGo();
    if (!wentLive) return false;
    if (w.dice.Chance(kBackAfterSpace)) {
        stopPlay(w);
        if (editingBody(w)) w.carryAndPutDown();
    }
    return true;
}

inline bool carryEndedBySymmetry(WorkshopWalk& w) {
    const std::string had = w.carryOff();
    if (had.empty()) return false;
    w.key(c_EditorControlsMenu::m_KEY_SYMMETRY, "X with the button still held");
    const bool ended = w.expectGivenBack(had, "symmetry");
    w.letGo();
    w.carryAndPutDown();
    return ended;
}

// Ctrl+Z or Ctrl+Shift+Z with the limb still carried (a redo after an undo
// made for it): the step the history moves to replaces the creature.
inline bool carryEndedByHistory(WorkshopWalk& w, bool redo) {
    if (redo && !w.history().p_RedoAvailable() && w.history().p_UndoAvailable())
        w.chord({kKeyControl, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Z");
    const std::string had = w.carryOff();
    if (had.empty()) return false;
    const bool moves = redo ? w.history().p_RedoAvailable() : w.history().p_UndoAvailable();
    if (redo) w.chord({kKeyControl, kKeyShift, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Shift+Z");
    else w.chord({kKeyControl, c_EditorControlsMenu::m_KEY_UNDO}, "Ctrl+Z");
    w.note("the button still held");
    const bool ended = moves && !w.body().m_limbTool->m_heldIsCut;
    if (!moves) w.note("no step to go to");
    else if (!ended) w.note("the limb is still carried");
    w.letGo();
    w.ticks(2);
    w.carryAndPutDown();
    return ended;
}
inline bool carryEndedByUndo(WorkshopWalk& w) { return carryEndedByHistory(w, false); }
inline bool carryEndedByRedo(WorkshopWalk& w) { return carryEndedByHistory(w, true); }

// A carried limb let go over a part that takes no limbs (a stub put on
// where the creature has none): nothing takes it and it stays carried; the
// creature the player had before the pick-up, "" when the limb was not
// carried there.
inline std::string letGoWhereNothingTakesIt(WorkshopWalk& w) {
    w.needRefusingPart();
    const std::string had = w.carryOff();
    if (had.empty()) return "";
    const std::vector<c_Branch*> refusing = w.refusingParts();
    if (refusing.empty() || !w.aimAt(w.dice.Pick(refusing))) {
        w.letGo();
        return "";
    }
    w.letGo();
    if (!w.body().m_limbTool->m_heldIsCut) return "";
    w.note("the limb is still carried");
    return had;
}

// The release where nothing takes the limb; the carry stays open for
// whatever the walk does next.
inline bool carryLetGoWhereNothingTakesIt(WorkshopWalk& w) { return !letGoWhereNothingTakesIt(w).empty(); }

// Another tool taken while the limb is carried: with no body tool in hand
// (as at a level's start), a right press on a part with the limb still
// held; otherwise, once a release where nothing takes it has left the limb
// carried, a body category's icon or the Brain button.
inline bool carryEndedByAnotherTool(WorkshopWalk& w) {
    std::string had;
    if (!w.body().m_activeTool && !w.limbsWithMuscles().empty()) {
        had = w.carryOff(true);
        if (had.empty()) return false;
        // A limb's part: the core takes no such press.
        const std::vector<c_Branch*> limbs = w.limbRoots();
        if (limbs.empty()) {
            w.letGo();
            return false;
        }
        const WorkshopWalk::Place on = w.onPart(w.dice.Pick(limbs));
        w.glideTo(on);
        w.press(WorkshopWalk::kRight);
        w.tick();
        w.note("right press on " + on.what + " with the limb still held");
        const bool ended = w.expectGivenBack(had, "a right press with no tool in hand");
        w.release(WorkshopWalk::kRight);
        w.letGo();
        w.carryAndPutDown();
        return ended;
    }
    had = letGoWhereNothingTakesIt(w);
    if (had.empty()) return false;
    if (w.dice.Chance(30)) {
        w.clickOn(w.widgetPlace(w.brain().m_brainIcon, "the Brain button"));
    } else {
        const int32_t index = w.dice.Below(c_BodyWindow::m_CATEGORIES + 1);
        const Ref<c_ZelGuiElement> icon =
            index < c_BodyWindow::m_CATEGORIES ? w.body().m_categoryIcons[index] : w.body().m_categoryBar->p_LastIcon();
        w.clickOn(w.widgetPlace(icon, "the body category '" + icon->m_tag + "'"));
    }
    const bool ended = w.expectGivenBack(had, "another tool");
    w.ticks(10);
    w.leaveBrain();
    if (editingBody(w)) w.carryAndPutDown();
    return ended;
}

// ---------------------------------------------------------------- quits with an edit open

inline bool quitCarrying(WorkshopWalk& w) {
    if (w.carryOff().empty()) return false;
    w.quitAndStartAgain();
    // The new game starts with no body tool in hand, where the limb tool
    // still picks limbs up.
    if (editingBody(w)) w.carryAndPutDown();
    return true;
}

// A muscle begun by clicks on marks of two parts and left open.
inline bool quitWithAnOpenMuscle(WorkshopWalk& w) {
    auto twoParts = [&] {
        std::vector<WorkshopWalk::Mark> all = w.marks();
        for (const WorkshopWalk::Mark& a : all)
            for (const WorkshopWalk::Mark& b : all)
                if (a.part != b.part) return true;
        return false;
    };
    if (!twoParts()) w.putOn(WorkshopWalk::kBasic, w.dice.Chance(50) ? "fin" : "arm");
    if (!twoParts()) return false;
    if (w.body().m_activeTool != w.body().m_muscleTool.get()) w.chooseCategory(c_BodyWindow::m_CATEGORIES);
    const std::vector<WorkshopWalk::Mark> all = w.marks();
    const WorkshopWalk::Mark from = w.dice.Pick(all);
    std::vector<WorkshopWalk::Mark> others;
    for (const WorkshopWalk::Mark& m : all)
        if (m.part != from.part) others.push_back(m);
    w.clickOn(w.onMark(from));
    w.clickOn(w.onMark(w.dice.Pick(others)));
    if (!w.body().m_muscleTool->m_muscle) return false;
    w.quitAndStartAgain();
    return true;
}

// A stroke of paint across parts, the button still down.
inline bool quitWithAHeldStroke(WorkshopWalk& w) {
    w.takeColourTool(c_BodyToolColor::m_MODE_PAINT);
    c_BodyToolColor& colour = *w.body().m_colorTool;
    if (!colour.m_colorMenu->m_icons.empty()) {
        w.waitShown(colour.m_colorMenu);
        w.clickOn(w.widgetPlace(w.dice.Pick(colour.m_colorMenu->m_icons), "a colour swatch"));
    }
    const std::vector<c_Branch*> all = w.parts();
    if (all.empty()) return false;
    const WorkshopWalk::Place from = w.onPart(w.dice.Pick(all));
    w.pointAt(from);
    w.press(WorkshopWalk::kLeft);
    w.tick();
    std::string path = "press on " + from.what;
    const int32_t n = 1 + w.dice.Below(3);
    for (int32_t i = 0; i < n; ++i) {
        const WorkshopWalk::Place p = w.onPart(w.dice.Pick(all));
        w.glideTo(p);
        path += ", stroke to " + p.what;
    }
    w.note(path + ", the button still held");
    if (!w.body().m_colorTool->m_strokeChanged) {
        w.letGo();
        return false;
    }
    w.quitAndStartAgain();
    return true;
}

// A neuron dragged with Ctrl held, or a neurite being grown, in the brain
// view, the button still down.
inline bool quitWithABrainDrag(WorkshopWalk& w) {
    w.openBrain();
    if (w.somaTiles().empty()) paintCell(w);
    const std::vector<Ref<c_HexTile>> somata = w.somaTiles(), empty = w.tiles(false);
    if (!brainShown(w) || somata.empty() || empty.empty()) return false;
    const bool move = w.dice.Chance(50);
    if (move) {
        w.holdKey(kKeyControl, true);
        w.tick();
        w.note("Ctrl held");
    }
    const WorkshopWalk::Place from = w.onTile(w.dice.Pick(somata)), to = w.onTile(w.dice.Pick(empty));
    w.pointAt(from);
    w.press(WorkshopWalk::kLeft);
    w.tick();
    w.glideTo(to);
    w.note("press on " + from.what + ", " + (move ? "dragged" : "grown") + " to " + to.what +
           ", the button still held");
    const bool open =
        move ? w.brain().m_moveTool->m_draggedBit != nullptr : w.brain().m_connectTool->m_startBit != nullptr;
    if (!open) {
        w.letGo();
        if (move) w.holdKey(kKeyControl, false);
        return false;
    }
    w.quitAndStartAgain();
    return true;
}

}  // namespace vt_test::walk
