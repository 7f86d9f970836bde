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
class c_Ganglion;
class c_Muscle;
class c_MotorUnit;
class c_Photophore;
class c_ZelLight;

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
    // Milliseconds of simulated time not yet handed to the decompose timers.
    float m_lifeClockCarry = 0.0f;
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
    // Draws the current ganglion small and simplified inside the body, at
    // the creature's position, scale m_BRAIN_SCALE x size and the body's
    // angle negated, while the core lives and the brain is not hidden,
    // through the painter the brain editor installs (none installed:
    // nothing).
    void p_DrawBrain(const Ref<c_DrawLayer>& layer);
    // The brain is no longer drawn over the body (a beacon catching the
    // creature swells and shrinks the body, which the brain would not follow).
    bool m_hideBrain = false;
    static constexpr float m_BRAIN_SCALE = 0.03f;
    // The brain view's painter (editors/ installs it): ganglion, position,
    // scale and angle in degrees, simplified.
    static inline void (*m_brainPainter)(const Ref<c_DrawLayer>& layer, const Ref<c_Ganglion>& ganglion,
                                         const c_Vector2& position, float scale, float angle) = nullptr;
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

    // ---- what the creature does with its life (creature/creatureops.cpp)
    // A creature of the dish from creature-file text (checked as any file),
    // or null; the text must begin with "[".
    static Ref<c_Creature> m_LoadFromJson(const std::string& text, c_DishEngine* dish);
    // The creature file as compact JSON text.
    std::string p_SaveToJson();
    // Scales the living parts' shapes, the joints' anchors and the sprites
    // by the factor; size follows. Masses are not recomputed.
    void p_Scale2(float factor);
    // Once per frame while the core lives: an egg when the level allows it
    // and calories reach m_EGG_CALORIES (creature/creatureops.h).
    void p_LayEgg();
    // Calories in; the creature sets out to grow.
    void p_EatCalories(float amount, const std::string& food);
    // A dying part with no calories takes its share of the creature's, by mass.
    void p_TransferCaloriesToBranch(c_Branch* part);
    // Cuts the part's joints and muscles, turns it grey, and makes it and
    // everything below it dead (decomposing) with their calorie shares.
    void p_KillBranch(c_Branch* part);
    // Destroys the limb the part belongs to, subtree and all.
    void p_DestroyLimb(c_Branch* part, bool gibs);
    // The part followed by its descendants (without limbs below it when asked).
    std::vector<c_Branch*> p_GetDownstreamBranches(c_Branch* part, bool stopAtLimbBases) const;
    // Plain average of the living, not dead parts' positions; (0, 0) without any.
    Ref<c_Vector2> p_GetCenterOfMass() const;
    // The first part's angle in degrees in [0, 360); 0 without parts.
    float p_GetAngle() const;
    bool p_IsCoreAlive() const;
    // A new muscle between two bodies at local anchors, with a new motor
    // neuron; null when the core is not alive or no unit could be made.
    Ref<c_Muscle> p_AddMuscle(b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB);
    // A new photophore of the lights with a new neuron; null for no lights
    // or a core that is not alive.
    Ref<c_Photophore> p_AddPhotophore(const std::vector<Ref<c_ZelLight>>& lights);
    // Once per live simulation step: growth, death, decomposition.
    void p_UpdateLife(float dt);

private:
    c_PhysicsEngine* m_registeredEngine = nullptr;
};
