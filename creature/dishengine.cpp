#include "creature/dishengine.h"

#include <algorithm>

Ref<c_DishEngine> c_DishEngine::m_new(float gravityY) {
    auto d = bb_New<c_DishEngine>();
    d->m_physics = c_PhysicsEngine::m_new(gravityY);
    d->m_physics->m_creatures = &d->m_creatures;
    return d;
}

c_DishEngine::~c_DishEngine() {
    for (const Ref<c_Creature>& c : m_creatures) {
        c->p_Detach();
        c->m_dish = nullptr;
    }
    if (m_physics) m_physics->m_creatures = nullptr;
}

void c_DishEngine::p_AddCreature(const Ref<c_Creature>& creature) {
    if (!creature || std::find(m_creatures.begin(), m_creatures.end(), creature) != m_creatures.end()) return;
    creature->m_dish = this;
    m_creatures.push_back(creature);
}

void c_DishEngine::p_RemoveCreature(const Ref<c_Creature>& creature) {
    auto it = std::find(m_creatures.begin(), m_creatures.end(), creature);
    if (it == m_creatures.end()) return;
    (*it)->p_Die();
    (*it)->p_Detach();
    m_creatures.erase(it);
}

void c_DishEngine::p_Step() {
    const std::vector<Ref<c_Creature>> creatures = m_creatures;
    for (const Ref<c_Creature>& c : creatures) c->p_UpdateInTime(m_STEP, m_live);
    if (m_live && m_physics) {
        m_physics->m_debugForces.clear();
        m_physics->p_Update6(m_STEP);
    }
}

void c_DishEngine::p_Update() {
    const std::vector<Ref<c_Creature>> creatures = m_creatures;
    for (const Ref<c_Creature>& c : creatures)
        if (!c->m_dead) c->p_Update();
}
