// The dish, in least form: the physics world of one scene and the creatures
// living in it, stepped at a fixed 1/60 s. The clock, camera, items, currents
// and drawing come with the dish itself.
#pragma once

#include <vector>

#include "core/object.h"
#include "creature/creature.h"
#include "creature/physicsengine.h"

class c_DishEngine : public c_Object {
public:
    static constexpr float m_STEP = 1.0f / 60.0f;

    Ref<c_PhysicsEngine> m_physics;
    std::vector<Ref<c_Creature>> m_creatures;
    bool m_live = true;

    static Ref<c_DishEngine> m_new(float gravityY = 0.0f);
    ~c_DishEngine() override;
    void p_AddCreature(const Ref<c_Creature>& creature);
    void p_RemoveCreature(const Ref<c_Creature>& creature);
    // Once per frame: every living creature's upkeep.
    void p_Update();
    // One fixed step: brains and muscles, then (when live) the physics.
    void p_Step();
};
