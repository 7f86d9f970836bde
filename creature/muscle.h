// Muscles: a muscle is a relay whose neuron is its motor cell, with motor
// units (springs between two parts). Each step the muscle reads its motor
// cell and stiffens its springs by the activation; a missing neuron or a
// non-finite voltage reads 0, so nothing non-finite ever reaches the physics.
#pragma once

#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "creature/physicsengine.h"
#include "creature/relay.h"
#include "geom/vector.h"

class c_Branch;
class c_Brain;
class c_DrawLayer;
class c_JointSprite;

// A spring between two parts pulling their anchors toward a twentieth of
// their first distance; only its stiffness follows the activation, from
// 0.05 Hz relaxed (state 0) to 6 Hz contracted (state 1).
class c_MotorUnit : public c_Object {
public:
    // The motor red of the unit's line; the outer line is 0.7 of it and
    // both brighten toward white as the unit contracts.
    static constexpr float m_RED[3] = {0.6f, 0.0f, 0.1f};
    static constexpr float m_OUTER_SHADE = 0.7f;
    static constexpr float m_OUTER_THICKNESS = 5.2f;
    static constexpr float m_INNER_THICKNESS = 3.12f;

    b2Joint* m_joint = nullptr;
    // A line following the joint (outer) with one inner line as its child.
    Ref<c_JointSprite> m_sprite;
    float m_restLength = 0.0f;               // "dist"
    float m_frequency[2] = {0.05f, 6.0f};    // "hz0", "hz1"
    float m_length[2] = {0.0f, 0.0f};        // "len0", "len1"
    float m_dampingRatio[2] = {0.5f, 0.5f};  // "damp0", "damp1"

    static Ref<c_MotorUnit> m_new() { return bb_New<c_MotorUnit>(); }
    // A unit with its joint between the bodies at the local anchors; null
    // when the engine refuses the joint (same body, non-finite anchors).
    static Ref<c_MotorUnit> m_new(b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB,
                                  c_PhysicsEngine* engine);
    // The joint's spring frequency (and the line) for an activation in 0..1.
    void p_Update6(float activation);
    b2Vec2 p_GetCenter() const;
    // Builds the two lines along the joint.
    void p_MakeSprite();
    // Draws the lines while the joint lives.
    void p_Draw(const Ref<c_DrawLayer>& layer);
};

// A point where a muscle may attach on a part.
class c_MuscleMark : public c_Object {
public:
    Ref<c_Vector2> m_localPoint = c_Vector2::m_new2(0.0f, 0.0f);
    b2Body* m_body = nullptr;
    Ref<c_Vector2> m_worldPosition = c_Vector2::m_new2(0.0f, 0.0f);

    static Ref<c_MuscleMark> m_new(const c_Vector2& local, b2Body* body);
    void p_UpdateWorldPosition();
};

class c_Muscle : public c_Relay, public c_JointOwner {
public:
    std::vector<Ref<c_MotorUnit>> m_units;
    float m_referenceVoltage = -65.0f;
    float m_activation = 0.0f;
    c_PhysicsEngine* m_engine = nullptr;

    static inline const std::string m_NEURON_SCRIPT = "soma_motor.mc";

    static Ref<c_Muscle> m_new() { return bb_New<c_Muscle>(); }
    // A muscle of the engine's world with one unit between the bodies at the
    // local anchors. With placeNeuron its motor neuron ("soma_motor.mc") is
    // made in the brain in the direction of the bodies' midpoint seen from
    // the creature's position. Null when no unit could be made.
    static Ref<c_Muscle> m_Create(c_PhysicsEngine* engine, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                                  const b2Vec2& anchorB, const Ref<c_Brain>& brain, bool placeNeuron,
                                  const c_Vector2& creaturePosition);
    ~c_Muscle() override;

    void p_SetEngine(c_PhysicsEngine* engine);
    // Appends a new unit between the bodies; false when none could be made.
    bool p_AddMotorUnit(b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB);
    // Appends an existing unit (once).
    void p_AddMotorUnit2(const Ref<c_MotorUnit>& unit);
    void p_Draw(const Ref<c_DrawLayer>& layer);
    // Reads the motor cell into m_activation: 0 at -65 mV and below, rising
    // to 1 at 0 mV and above.
    float p_ReadActivation();
    // Reads the motor cell and drives units and hinge.
    void p_Update();
    void p_JointGone(b2Joint* joint) override;
};
