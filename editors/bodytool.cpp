/*
 * Lets a tool reach its editor, creature and camera through guarded steps: where a link on the way
 * is null, the answer is null or false, or the call does nothing.
 */
#include "editors/bodytool.h"

#include <algorithm>

#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "editors/bodywindow.h"
#include "screens/gamewindow.h"
#include "screens/teskwindow.h"

c_Branch* bb_bodytool_LimbRootOf(c_Branch* branch) { return branch ? branch->p_GetLimbBaseBranch() : nullptr; }

c_Creature* c_BodyTool::p_creature() const { return m_editor ? m_editor->p_creature() : nullptr; }

c_DishEngine* c_BodyTool::p_dish() const {
    if (!m_editor || !m_editor->m_workshop || !m_editor->m_workshop->m_game) return nullptr;
    return m_editor->m_workshop->m_game->m_dish.get();
}

void c_BodyTool::p_MadeChange() {
    if (m_editor) m_editor->p_MadeChange();
}

bool c_BodyTool::p_IsActiveTool() const { return m_editor && m_editor->m_activeTool == this; }

void c_BodyTool::p_SetActiveTool(c_BodyTool* tool) {
    if (m_editor) m_editor->p_SetActiveTool(tool);
}

void c_BodyTool::p_HoldCamera() {
    c_DishEngine* dish = p_dish();
    if (dish && dish->m_camera) dish->m_camera->m_mouseDrag = false;
}

c_Branch* c_BodyTool::p_PlayerPart(const WeakRef<c_Branch>& part) const {
    const Ref<c_Branch> b = part.lock();
    c_Creature* creature = p_creature();
    if (!b || b->m_destroyed || !creature) return nullptr;
    // A live reference is not enough, since another holder may keep a part alive after it left the
    // body. The part must still be in the creature's list, which then also keeps the returned raw
    // pointer valid.
    const bool held = std::any_of(creature->m_branches.begin(), creature->m_branches.end(),
                                  [&b](const Ref<c_Branch>& c) { return c == b; });
    return held ? b.get() : nullptr;
}
