// The muscle tool (see editors/bodytool.h): the player swipes from a muscle
// mark (a red diamond) across marks of other body parts; the first two marks
// reached make a muscle between their parts and every further mark adds one
// motor unit to it. Marks of the part the stroke stands on are never
// reachable, and a mark joins a muscle once. A release on the anchor turns
// click mode on: each click on a reachable mark then extends the muscle and
// a click on empty space ends it. A right click or Delete drops the anchor
// and keeps the muscle open for the next mark.
//
// The anchor's part is held weakly: an anchor whose part is gone, or whose
// creature was replaced, is dropped before anything joins it.
//
// A stroke that made a muscle raises the change mark once when it ends.
// Clearing the tool in the middle of one (another tool, the other editor,
// going live) keeps the muscle on the creature and ends the stroke as a
// finished one ends, mark and all: the muscle is the player's edit and
// becomes one step of the history, whichever way the clear comes. Before an
// undo the workshop ends an open muscle itself (p_EndOpenMuscle) and records
// it, so the undo takes back exactly that muscle.
//
// A connection that would take the creature past what its file may hold
// (muscles, joints with the motor units, a muscle's length) is refused with
// a message on the level's display, and the stroke stays where it was.
#pragma once

#include <string>
#include <vector>

#include "editors/bodytool.h"

class c_Muscle;
class c_MuscleMark;

class c_BodyToolMuscle : public c_BodyTool {
public:
    // A mark within this many units of the mouse can be reached.
    static constexpr float m_REACH = 7;
    static constexpr int32_t m_KEY_DELETE = 46;

    Ref<c_MuscleMark> m_anchorMark;
    Ref<c_MuscleMark> m_hoverMark;
    Ref<c_Muscle> m_muscle;
    WeakRef<c_Branch> m_anchorBranch;
    std::vector<Ref<c_MuscleMark>> m_usedMarks;
    bool m_clickMode = false;
    std::vector<Ref<c_MuscleMark>> m_reachableMarks;
    // A right click or Delete dropped the anchor in this update (the delete
    // tool then leaves the muscle tool active).
    bool m_droppedAnchor = false;
    // The mark whose connection was refused last (a limit of the creature
    // file): its message shows once while the mouse stays on it.
    Ref<c_MuscleMark> m_refusedMark;

    static Ref<c_BodyToolMuscle> m_new(c_BodyWindow* editor);

    void p_Init() override { m_name = "muscle"; }
    void p_Clear() override;
    // Ends a stroke that made a muscle on the player creature without the
    // change mark: true when there was one, for the caller to record.
    bool p_EndOpenMuscle();
    // The stroke, its marks and click mode go; a muscle it made stays with
    // the old creature.
    void p_CreatureReplaced() override;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawMuscleMarks(const Ref<c_ZelCanvas>& canvas);
    void p_DrawCursor(const Ref<c_ZelCanvas>& canvas, int32_t x, int32_t y, bool mirrored) override;

private:
    void p_EndStroke();
    // The muscle of the stroke is on the player creature (not one of a
    // creature that was replaced, nor one taken off by the delete tool).
    bool p_MuscleKept() const;
    void p_Forget();
    c_Branch* p_BranchOf(const c_MuscleMark* mark) const;
    // "" when joining the hover mark to the anchor keeps the creature
    // within what its file may hold and, for a new muscle, its motor neuron
    // finds room in the brain; else the message.
    std::string p_PastLimits(c_Creature& creature) const;
};
