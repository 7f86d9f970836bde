#include "editors/bodytooldelete.h"

#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "editors/bodytoollimb.h"
#include "editors/bodytoolmuscle.h"
#include "editors/bodywindow.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/zellight.h"

Ref<c_BodyToolDelete> c_BodyToolDelete::m_new(c_BodyWindow* editor) {
    auto tool = bb_New<c_BodyToolDelete>();
    tool->m_editor = editor;
    return tool;
}

c_Branch* c_BodyToolDelete::m_RemovedFor(c_Branch* part) {
    if (!part || !part->m_parent) return nullptr;
    for (c_Branch* b = part; b && b->m_parent; b = b->m_parent)
        if (b->m_isLimbBase) return b;
    // No limb root short of the core (only a damaged file makes such a
    // part): the part goes alone, with what hangs from it.
    return part;
}

void c_BodyToolDelete::p_Update2(const Ref<c_ZelCanvas>&) {
    c_BodyWindow* editor = m_editor;
    c_Creature* creature = p_creature();
    if (!editor || !creature || !editor->p_CanEditBody() || !c_Cursor::m_main || c_Cursor::m_IsBusy()) return;
    const bool keyHit = c_Key::m_main && c_Key::m_Hit(m_KEY_DELETE, "") > 0;
    if (!c_Cursor::m_right().p_WentDown() && !keyHit) return;
    // A carried limb keeps the creature as it was before the pick-up for a
    // save and for the creature it gives back: nothing is removed meanwhile.
    if (editor->m_limbTool && editor->m_limbTool->p_Carrying()) return;
    const c_WorkshopHover hover = editor->m_hovered;
    if (!hover.m_lights.empty()) {
        for (const Ref<c_ZelLight>& light : hover.m_lights) light->p_Die();
        p_MadeChange();
    } else if (!hover.m_muscles.empty()) {
        creature->p_DestroyMuscle(hover.m_muscles.front());
        editor->m_limbTool->p_Clear();
        editor->m_muscleTool->p_Clear();
        p_MadeChange();
        editor->p_PlaySound(editor->m_removeSound, false);
    } else if (!hover.m_branches.empty()) {
        // The sound is for what this click removed: a mark another tool
        // raised in this update (a muscle stroke the click ended) is no
        // removal.
        bool removed = false;
        for (const Ref<c_Branch>& part : hover.m_branches) {
            if (!part->m_parent) {
                // A click on the core only brings the view back to it.
                if (c_DishEngine* dish = p_dish(); dish && dish->m_camera) dish->m_camera->m_pan->p_Set11(0, 0);
                continue;
            }
            if (part->m_destroyed) continue;
            if (c_Branch* limb = m_RemovedFor(part.get())) {
                creature->p_DestroyBranch(limb, true, true);
                p_MadeChange();
                removed = true;
            }
        }
        if (removed) editor->p_PlaySound(editor->m_removeSound, false);
    }
    const bool overNothing = hover.m_lights.empty() && hover.m_muscles.empty() && hover.m_branches.empty();
    if (editor->m_changed) editor->p_BrainLosesTool();
    else if (overNothing && editor->m_activeTool && !editor->m_muscleTool->m_droppedAnchor)
        editor->p_ActivateLimbTool();
}
