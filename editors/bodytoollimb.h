// The limb tool (see editors/bodytool.h).
//
// A new part follows the mouse along the nearest outline of the creature
// (on a 3-unit grid unless Ctrl is held), freezes when the left button goes
// down, turns toward the mouse in 15 degree steps once a drag passes 15
// units, and is attached on release where its target takes it: a target
// with 8 children or without the "attach" flag turns it red and blinking.
// In symmetry mode a twin follows the mouse's mirror image and is attached
// with it unless the mouse is within 4 units of the mirror line. A part
// (twin included) that would take the creature past what its file may hold
// is red too, and a release says why and attaches nothing.
//
// A press on an existing limb selects it; dragging it past 15 units cuts
// it out of the creature and carries it like a new part. A new part is
// hidden while the mouse is over a limb of the creature, where a press
// picks that limb instead; a tap there (press and release in one update)
// does the same, its press first: the release attaches nothing.
//
// While a limb is carried the tool keeps the creature's file from just
// before the cut: a save in the middle of the carry writes that, the limb
// and every muscle that reached it where they were (the cut takes the
// muscles off for good, so putting the limb back alone would lose them). A
// carry that ends without the limb put down somewhere (symmetry toggled,
// going live, another tool, a quit, a release where it has no target) gives
// the creature back as it was before the pick-up: the limb goes back where
// it was cut from at once, and the workshop rebuilds the creature from that
// file (p_TakeCarriedBack), muscles included, which adds no history step.
// Until then nothing else edits the creature: the delete tool waits. A
// new part released where it has no target at all is destroyed, never left
// in the dish.
//
// The selection, the place a carried limb was cut from and the latch
// targets are parts of the player's creature, which can be replaced at any
// time (back to editing, undo, redo, a load, Clear, a new player creature):
// the tool holds them weakly and takes each only while it is still a live
// part of the player's creature. When the creature is replaced, the tool
// lets go of all of it (p_CreatureReplaced).
#pragma once

#include <string>

#include "editors/bodytool.h"
#include "geom/vector.h"

class c_JsonArray;

class c_BodyToolLimb : public c_BodyTool {
public:
    // A branch takes at most this many children.
    static constexpr int32_t m_MAX_CHILDREN = 8;
    // The mouse moves this far (Manhattan) with the button down to start a
    // drag.
    static constexpr float m_DRAG_START = 15;
    static constexpr float m_GRID = 3;
    static constexpr float m_MIN_RADIUS = 10;
    static constexpr float m_RADIUS_MARGIN = 3;
    static constexpr float m_ANGLE_STEP = 15;
    // The twin needs the mouse this far from its mirror image (twice the
    // distance to the mirror line).
    static constexpr float m_TWIN_MIN_GAP = 8;
    static constexpr int32_t m_KEY_CONTROL = 17;

    WeakRef<c_Branch> m_selectedBranch;
    Ref<c_Limb> m_heldPart;
    bool m_heldIsCut = false;
    Ref<c_Limb> m_twin;
    std::string m_limbName;
    bool m_dragStarted = false;
    bool m_twinValid = false;
    // Where a carried limb was cut from, to put it back.
    WeakRef<c_Branch> m_cutFrom;
    Ref<c_Vector2> m_cutPosition = c_Vector2::m_new();
    float m_cutAngle = 0;
    Ref<c_JsonArray> m_fileBeforeCut;
    // A carry ended without the limb put down: the creature's file from
    // before the pick-up, until the workshop gives the creature back.
    Ref<c_JsonArray> m_carriedBack;
    // The latch targets of the held part and the twin.
    WeakRef<c_Branch> m_heldTarget;
    WeakRef<c_Branch> m_twinTarget;

    static Ref<c_BodyToolLimb> m_new(c_BodyWindow* editor);
    // A part still held when the editor goes lets go of its limb (the parts
    // and their limb hold each other); its bodies go with the dish's world.
    ~c_BodyToolLimb() override;

    void p_Init() override;
    void p_Clear() override;
    // What it held was fitted to the old creature: the held parts go
    // without a change mark, the selection is dropped; the palette's limb
    // stays chosen, and a fresh part of it follows for the new creature.
    void p_CreatureReplaced() override;
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawCursor(const Ref<c_ZelCanvas>&, int32_t, int32_t, bool) override {}

    void p_SwitchToLimb(const std::string& name);
    // The creature's file from just before the carried limb was cut off,
    // also once the carry ended until the creature is given back; null
    // otherwise.
    Ref<c_JsonArray> p_FileWhileCarrying() const;
    // That file once the carry ended without the limb put down, taken once
    // (null otherwise): the creature to give back.
    Ref<c_JsonArray> p_TakeCarriedBack();
    // A cut limb is carried, or its creature waits to be given back.
    bool p_Carrying() const;
    void p_RemakePart();
    void p_MakeNewPart(const std::string& name);
    void p_SetNewPart(const Ref<c_Limb>& limb);
    void p_DestroyNewPart();
    // The selected limb's root while it is a live part of the player's
    // creature, else null.
    c_Branch* p_SelectedBranch() const;
    // The branch the limb would latch onto (null for none).
    c_Branch* p_Latched(const c_Limb* limb) const;
    void p_LatchTo(const c_Limb* limb, c_Branch* branch);
    // Snaps the limb onto the outline of the creature's branch nearest to
    // target (a point of the layer "main"); ctrl turns the grid off.
    void p_PositionPart(c_Limb* limb, const c_Vector2& target, bool ctrl);
    bool p_AttachPart(const Ref<c_Limb>& limb);
    // "" when the held part, with its twin when that would go too, fits
    // what the creature's file may hold and the relay neurons its latch
    // makes find room in the brain; else the message.
    std::string p_PastLimits() const;
    void p_UpdateHighlighting();
    void p_UpdateToolLimbs(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateToolSelect();

    // The aiming angle from the part's position toward the mouse, in 15
    // degree steps unless ctrl.
    static float m_AimAngle(const c_Vector2& part, const c_Vector2& mouse, bool ctrl);
    // The snapping probe's direction offset for a target seen from a branch
    // centre at radius r: on the 3-unit grid unless ctrl.
    static c_Vector2 m_SnapOffset(const c_Vector2& fromCentre, float radius, bool ctrl);
    // The probe's distance from a branch of that size.
    static float m_SnapRadius(float width, float height);
    // The target takes one more child and lets limbs latch on.
    static bool m_TakesLimb(const c_Branch* target);

private:
    bool p_PutBackCut();
    // The limb of the creature a press of the left button picks now (the
    // limb root of the first part under the mouse, never the core); null
    // when a press would pick none.
    c_Branch* p_LimbUnderMouse() const;
};
