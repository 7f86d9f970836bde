// One creature: a tree of body parts (branches) rooted in one core part, a
// brain, muscles made of motor units, plain joints (welds and revolute
// springs), and the bookkeeping of food, growth and age. The dish owns its
// creatures, steps them and draws them.
//
// Parts of one creature never collide with each other: every fixture of the
// creature carries the creature's own negative collision group, handed out by
// the dish's physics engine (the library keeps 16-bit groups, so the id,
// which reaches 99998, cannot serve as the group).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "creature/physicsengine.h"
#include "geom/vector.h"

class c_Brain;
class c_JsonArray;
class c_Branch;
class c_DishEngine;
class c_DrawLayer;
class c_Muscle;
class c_MotorUnit;
class c_Photophore;

class c_Creature : public c_Object, public c_JointOwner {
public:
    std::vector<Ref<c_Branch>> m_branches;  // parents before children
    c_Branch* m_core = nullptr;
    Ref<c_Vector2> m_homePosition;
    c_DishEngine* m_dish = nullptr;
    bool m_dead = false;
    Ref<c_Brain> m_brain;
    std::vector<Ref<c_Muscle>> m_muscles;
    std::vector<b2Joint*> m_joints;
    float m_mass = 0.0f;
    std::string m_name;
    float m_calories = 70.0f;
    int32_t m_id = 0;
    int16_t m_group = 0;  // negative collision group of every fixture
    float m_size = 1.0f;
    float m_growthRate = 1.0f;
    float m_targetSize = 1.0f;
    float m_age = 0.0f;
    // The creature file array last made for the creature or loaded into it.
    Ref<c_JsonArray> m_savedJson;
    // Lights of the body that glow with a neuron; finished ones leave each frame.
    std::vector<Ref<c_Photophore>> m_photophores;

    // A creature of the dish (which may be null for a creature kept apart).
    static Ref<c_Creature> m_new(c_DishEngine* dish);
    static Ref<c_Creature> m_new() { return m_new(nullptr); }
    ~c_Creature() override;

    c_PhysicsEngine* p_engine() const;
    b2World* p_world() const;

    void p_AddBranch(const Ref<c_Branch>& branch);
    // Makes the core part from the core drawing (no drag, density 0.1) at
    // (0, 0) and adds it; nothing without a physics world or a drawing, or
    // when the creature has its core.
    void p_AddCore();
    void p_GiveBranchScent(c_Branch* branch);
    void p_UpdateMass();
    void p_DestroyBranch(c_Branch* branch, bool cascade, bool gibs);
    void p_DestroyJoint(b2Joint* joint);
    void p_DestroyMuscle(const Ref<c_Muscle>& muscle);
    void p_DestroyMotorUnit(const Ref<c_Muscle>& muscle, const Ref<c_MotorUnit>& unit);
    void p_Die();
    // Once per frame: the brain's upkeep, the parts' depth in the tree, the mass.
    void p_Update();
    void p_UpdateInTime(float dt, bool live);
    // Draws the parts from last to first, so the core lies on top.
    void p_DrawBody(const Ref<c_DrawLayer>& layer);
    // Draws the lights of every part.
    void p_DrawLights(const Ref<c_DrawLayer>& layer);
    void p_Teleport(const c_Vector2& target);
    void p_SetPositionAndAngle2(const c_Vector2& position, float angleDegrees);
    // Organs of other creatures that hold this one (by a joint) let go.
    void p_SeverExternalJoints();
    Ref<c_Vector2> p_GetPosition() const;
    b2Body* p_GetBody() const;
    std::vector<b2Body*> p_GetBodies() const;
    std::vector<b2Joint*> p_GetJointsAndMuscles();
    // Adds a muscle: binds it to the dish's engine so it forgets dying joints.
    void p_AddMuscle(const Ref<c_Muscle>& muscle);
    // Adds a plain joint (weld or revolute spring) between two of its parts.
    void p_AddJoint(b2Joint* joint);
    std::vector<c_Branch*> p_BranchPointers() const;

    void p_JointGone(b2Joint* joint) override;
    // Lets go of the dish's engine (the dish is going away).
    void p_Detach();

private:
    c_PhysicsEngine* m_registeredEngine = nullptr;
};
