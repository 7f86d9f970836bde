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
// an undo) keeps the muscle without raising it, whichever way it comes; the
// next edit's undo step holds the muscle.
#pragma once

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

    static Ref<c_BodyToolMuscle> m_new(c_BodyWindow* editor);

    void p_Init() override { m_name = "muscle"; }
    void p_Clear() override;
    // The stroke, its marks and click mode go; a muscle it made stays with
    // the old creature.
    void p_CreatureReplaced() override;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawMuscleMarks(const Ref<c_ZelCanvas>& canvas);
    void p_DrawCursor(const Ref<c_ZelCanvas>& canvas, int32_t x, int32_t y, bool mirrored) override;

private:
    void p_EndStroke();
    c_Branch* p_BranchOf(const c_MuscleMark* mark) const;
};
