// The tools of the body editor (editors/bodywindow.h): the base every tool
// derives from and the limb tool, which holds a new limb of the palette at
// the mouse, snaps it onto the nearest outline of the creature, aims it by
// dragging and attaches it (with a mirrored twin in symmetry mode), and lets
// the player press on an existing limb and carry it elsewhere.
//
// Every tool updates every update whether it is active or not and checks
// for itself whether it is; each edit of the body sets the editor's change
// mark once, which the workshop turns into one undo step.
#pragma once

#include <cstdint>
#include <string>

#include "core/object.h"

class c_Branch;
class c_BodyWindow;
class c_Creature;
class c_DishEngine;
class c_Limb;
class c_Vector2;
class c_ZelCanvas;

class c_BodyTool : public c_Object {
public:
    std::string m_name;
    // The body editor that owns the tool (and so outlives it).
    c_BodyWindow* m_editor = nullptr;

    virtual void p_Clear() = 0;
    // The player's creature was replaced: the tool lets go of everything it
    // holds of the old one and raises no change mark for it.
    virtual void p_CreatureReplaced() { p_Clear(); }
    virtual void p_Init() = 0;
    virtual void p_Update2(const Ref<c_ZelCanvas>& canvas) = 0;
    virtual void p_Draw5(const Ref<c_ZelCanvas>& canvas) = 0;
    // x and y are screen coordinates of the layer "hud"; mirrored is true at
    // the mirror image of the mouse.
    virtual void p_DrawCursor(const Ref<c_ZelCanvas>& canvas, int32_t x, int32_t y, bool mirrored) = 0;

    c_Creature* p_creature() const;
    c_BodyWindow* p_editor() const { return m_editor; }
    c_DishEngine* p_dish() const;
    // Sets the body editor's change mark.
    void p_MadeChange();
    bool p_IsActiveTool() const;
    // Every tool cleared, then this one active.
    void p_SetActiveTool(c_BodyTool* tool);
    // The dish camera does not pan with the mouse in this update.
    void p_HoldCamera();
    // The part while it is one of the player's creature's and not
    // destroyed, else null: tools keep parts weakly, since the creature may
    // be replaced or lose the part at any time.
    c_Branch* p_PlayerPart(const WeakRef<c_Branch>& part) const;
};

// The limb root above a branch (itself included), else the creature's root.
c_Branch* bb_bodytool_LimbRootOf(c_Branch* branch);
