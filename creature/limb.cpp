#include "creature/limb.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/json.h"
#include "core/printlog.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/muscle.h"

Ref<c_MotorUnitDummy> c_MotorUnitDummy::m_new(c_Branch* a, c_Branch* b, const c_Vector2& posA, const c_Vector2& posB,
                                              int32_t order) {
    auto d = bb_New<c_MotorUnitDummy>();
    d->m_partA = a;
    d->m_partB = b;
    d->m_positionA = c_Vector2::m_new2(posA.p_x(), posA.p_y());
    d->m_positionB = c_Vector2::m_new2(posB.p_x(), posB.p_y());
    d->m_order = order;
    return d;
}

b2Vec2 c_MotorUnitDummy::p_b2pos1() const {
    return m_positionA ? b2Vec2(m_positionA->p_x(), m_positionA->p_y()) : b2Vec2(0.0f, 0.0f);
}

b2Vec2 c_MotorUnitDummy::p_b2pos2() const {
    return m_positionB ? b2Vec2(m_positionB->p_x(), m_positionB->p_y()) : b2Vec2(0.0f, 0.0f);
}

namespace {
std::string defaultIcon(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower + "_icon";
}
}  // namespace

Ref<c_Limb> c_Limb::m_CreateFromJson(const c_JsonObject* json) {
    auto limb = c_Limb::m_new();
    if (!json) return limb;
    limb->m_name = json->p_GetString("n", "");
    limb->m_category = json->p_GetInt("c", 0);
    limb->m_icon = json->p_GetString("i", defaultIcon(limb->m_name));
    if (!m_KnownIcons.count(limb->m_icon)) {
        bb_printlog_PrintLog("ERROR: did not recognize limb icon '" + limb->m_icon + "'; reverting to default");
        limb->m_icon = "ball_icon";
    }
    return limb;
}

Ref<c_JsonObject> c_Limb::p_ToJson() const {
    auto o = c_JsonObject::m_new();
    o->p_SetString("n", m_name);
    o->p_SetInt("c", m_category);
    if (m_icon != defaultIcon(m_name)) o->p_SetString("i", m_icon);
    return o;
}

Ref<c_Limb> c_Limb::m_CreateAdHoc(c_DishEngine* dish, const std::vector<c_Branch*>& parts,
                                  const std::vector<b2Joint*>& joints) {
    auto limb = c_Limb::m_new();
    limb->m_dish = dish;
    limb->m_parts = parts;
    limb->m_joints = joints;
    for (c_Branch* p : parts)
        if (p) p->m_limb = limb;
    if (!parts.empty() && parts.front()) parts.front()->m_isLimbBase = true;
    return limb;
}

int32_t c_Limb::p_MakePrebuiltMuscles(c_Creature& creature) {
    auto owned = [&](const c_Branch* b) {
        if (!b || !b->m_body) return false;
        for (const Ref<c_Branch>& x : creature.m_branches)
            if (x.get() == b) return true;
        return false;
    };
    std::map<int32_t, Ref<c_Muscle>> byOrder;
    int32_t made = 0;
    for (const Ref<c_MotorUnitDummy>& d : m_prebuiltMuscles) {
        if (!d || !owned(d->m_partA) || !owned(d->m_partB) || d->m_partA == d->m_partB) {
            bb_printlog_PrintLog("ERROR: limb muscle between parts the creature does not hold dropped");
            continue;
        }
        auto found = d->m_order > 0 ? byOrder.find(d->m_order) : byOrder.end();
        if (found != byOrder.end()) {
            found->second->p_AddMotorUnit(d->m_partA->m_body, d->m_partB->m_body, d->p_b2pos1(), d->p_b2pos2());
            continue;
        }
        Ref<c_Muscle> m = c_Muscle::m_new();
        creature.p_AddMuscle(m);
        if (!m->p_AddMotorUnit(d->m_partA->m_body, d->m_partB->m_body, d->p_b2pos1(), d->p_b2pos2())) {
            creature.p_DestroyMuscle(m);
            continue;
        }
        if (creature.m_brain) {
            m->p_Init15(creature.m_brain);
            m->m_neuronScript = "soma_motor.mc";
        }
        ++made;
        if (d->m_order > 0) byOrder[d->m_order] = m;
    }
    return made;
}
