// What the creature workshop (screens/teskwindow.h) asks of the parts that
// live with the editors above it: the body editor, the brain editor, the
// core button over the creature and the innervation line between a body
// part and its neuron. editors/ uses screens/, so the workshop reaches them
// only through these interfaces; editors/ implements them and installs a
// maker (c_WorkshopParts::m_installed) at start-up. Without a maker the
// workshop has no editors: it loads, updates and draws without them, and
// every question it would ask them has the answer "nothing there".
//
// The workshop reads the editors' marks once per update, before they update
// (so a mark raised during update n is seen at the start of update n + 1);
// each editor clears its own mark at the start of its update. The body
// editor's mark stands until the workshop has read it: an edit a tool keeps
// when the brain editor's update clears the body tools (the Brain button, a
// click in the brain) is read at the next update's start.
#pragma once

#include <string>
#include <vector>

#include "core/object.h"
#include "gui/zelguielement.h"
#include "levels/levelhooks.h"

class c_Branch;
class c_Creature;
class c_JsonArray;
class c_DrawLayer;
class c_Muscle;
class c_TeskWindow;
class c_ZelCanvas;
class c_ZelLight;

// The body parts, muscles and lights the body editor's cursor is over.
class c_WorkshopHover {
public:
    std::vector<Ref<c_Branch>> m_branches;
    std::vector<Ref<c_Muscle>> m_muscles;
    std::vector<Ref<c_ZelLight>> m_lights;
};

// The tutorial pointer's place for a widget: the box it is drawn in.
inline c_LevelPointerPlace bb_workshopeditors_PlaceOf(c_ZelGuiElement& element) {
    const Ref<c_Vector2> at = element.p_GetDrawPos();
    return c_LevelPointerPlace::m_Rect(at->p_x(), at->p_y(), element.m_size->p_x(), element.m_size->p_y());
}

// What the workshop asks of either editor.
class c_WorkshopEditor {
public:
    virtual ~c_WorkshopEditor() = default;
    // The editor has the workshop's focus (the workshop sets it).
    virtual bool p_Focused() = 0;
    virtual void p_SetFocused(bool focused) = 0;
    // The editor changed the creature in its last update.
    virtual bool p_Changed() = 0;
    // Loading runs one step per call until p_Loaded.
    virtual bool p_Loaded() = 0;
    virtual void p_UpdateLoading() = 0;
    virtual void p_Update2(const Ref<c_ZelCanvas>& canvas) = 0;
    virtual void p_Draw5(const Ref<c_ZelCanvas>& canvas) = 0;
    // No tool is held or active.
    virtual void p_ClearTools() = 0;
    // The tools cleared as the other editor takes the focus.
    virtual void p_LoseFocus() = 0;
    // Where the tutorial pointer aims for a lower-cased target of this
    // editor ("body" and "cells" places).
    virtual c_LevelPointerPlace p_PointerPlace(const std::string& target) = 0;
};

class c_WorkshopBodyEditor : public c_WorkshopEditor {
public:
    // An edit a tool holds open that stays on the creature when the tools
    // are cleared (a muscle begun by clicks and not yet ended) ends now,
    // without the change mark: true when there was one. Before an undo or
    // redo the workshop records it as a step of its own.
    virtual bool p_EndOpenEdit() = 0;
    // While the limb tool carries a limb it cut off the creature: the
    // creature's file from just before the cut, with that limb and every
    // muscle that reached it; null otherwise.
    virtual Ref<c_JsonArray> p_FileWhileCarrying() = 0;
    // A carry that ended without the limb put down (going live, symmetry,
    // another tool, a quit) leaves the creature to be given back as it was
    // before the pick-up: its file then, taken once, for the workshop to
    // rebuild the creature from; null when no carry ended so.
    virtual Ref<c_JsonArray> p_TakeCarriedBack() = 0;
    // The level lets the player edit the body ("edit_limbs").
    virtual bool p_CanEditBody() = 0;
    // The limb tool becomes the active tool (the others cleared).
    virtual void p_ActivateLimbTool() = 0;
    virtual bool p_Symmetry() = 0;
    virtual void p_ToggleSymmetry() = 0;
    // The width of the category bar along the bottom left.
    virtual float p_CategoryBarWidth() = 0;
    // The lower-cased title of the selected category; "n/a" when none.
    virtual std::string p_CategoryName() = 0;
    virtual const c_WorkshopHover& p_Hovered() = 0;
};

class c_WorkshopBrainEditor : public c_WorkshopEditor {
public:
    // The level lets the player edit the brain ("edit_brain").
    virtual bool p_CanEditBrain() = 0;
    virtual void p_OpenPaintTool() = 0;
    // The cell palette is open (the paint tool's palette), whichever tool
    // is active.
    virtual bool p_PaletteOpen() = 0;
    // Focused, with its neuron detail panel or trace panel open.
    virtual bool p_IsDetailPanelOpen() = 0;
    // The cell palette along the bottom: how many icons it holds at its
    // right end, where it is drawn and how wide it is.
    virtual int32_t p_PaletteRightIcons() = 0;
    virtual float p_PaletteDrawX() = 0;
    virtual float p_PaletteWidth() = 0;
    // The width of the bar of the "Brain" button at the bottom right.
    virtual float p_BrainButtonBarWidth() = 0;
    // The lower-cased cell type the paint tool paints; "" when none.
    virtual std::string p_PaintType() = 0;
    // Where the "Brain" button is (the "hud" place's "brain").
    virtual c_LevelPointerPlace p_BrainButtonPlace() = 0;
};

// The invisible button over the creature's core that hands the focus over.
class c_WorkshopCoreButton {
public:
    virtual ~c_WorkshopCoreButton() = default;
    // Once per update, after the brain editor's update.
    virtual void p_UpdateControls2(c_TeskWindow& workshop, const Ref<c_ZelCanvas>& canvas) = 0;
    virtual void p_FocusOnBody() = 0;
    virtual void p_FocusOnBrain() = 0;
    virtual c_LevelPointerPlace p_PointerPlace() = 0;
};

// The line from a hovered body part to its neuron in the brain view.
class c_WorkshopLine {
public:
    virtual ~c_WorkshopLine() = default;
    virtual void p_UpdateLine(c_Creature* creature, const c_WorkshopHover& hovered, bool brainFocused,
                              const Ref<c_ZelCanvas>& canvas) = 0;
    virtual void p_DrawLine3(const Ref<c_DrawLayer>& layer) = 0;
};

// Makes the workshop's parts; editors/ installs one at start-up.
class c_WorkshopParts {
public:
    static inline std::shared_ptr<c_WorkshopParts> m_installed;

    virtual ~c_WorkshopParts() = default;
    // The core button, appending whatever it draws to the workshop's list.
    virtual Ref<c_WorkshopCoreButton> p_MakeCoreButton(t_GuiList* guiList) = 0;
    virtual Ref<c_WorkshopLine> p_MakeInnervationLine() = 0;
    // The editors, which keep the workshop (their owner) as a plain pointer.
    virtual Ref<c_WorkshopBodyEditor> p_MakeBodyEditor(c_TeskWindow* workshop) = 0;
    virtual Ref<c_WorkshopBrainEditor> p_MakeBrainEditor(c_TeskWindow* workshop) = 0;
};
