// Muscles: a muscle is a relay whose neuron is its motor cell, with motor
// units (distance joints between two parts) and optionally a hinge it bends.
// Each step the muscle reads its motor cell: activation 0 at the reference
// voltage or below, 1 at the full voltage; a missing neuron or a non-finite
// voltage reads 0, so nothing non-finite ever reaches the physics.
#pragma once

#include <box2d/box2d.h>

#include <vector>

#include "creature/physicsengine.h"
#include "neuro/relay.h"
#include "geom/vector.h"

class c_Branch;

// A spring between two parts; state 0 is relaxed, state 1 fully contracted.
class c_MotorUnit : public c_Object {
public:
    b2Joint* m_joint = nullptr;
    float m_restLength = 0.0f;          // "dist"
    float m_frequency[2] = {0.0f, 0.0f};   // "hz0", "hz1"
    float m_length[2] = {0.0f, 0.0f};      // "len0", "len1"
    float m_dampingRatio[2] = {0.0f, 0.0f};  // "damp0", "damp1"

    static Ref<c_MotorUnit> m_new() { return bb_New<c_MotorUnit>(); }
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
    float m_fullVoltage = -20.0f;
    // The hinge the muscle bends (a revolute spring), or none; its motor is
    // driven toward m_bendSpeed × activation while the muscle is active.
    b2Joint* m_hinge = nullptr;
    float m_bendSpeed = 3.0f;
    float m_bendTorque = 2000.0f;
    float m_activation = 0.0f;
    c_PhysicsEngine* m_engine = nullptr;

    static Ref<c_Muscle> m_new() { return bb_New<c_Muscle>(); }
    ~c_Muscle() override;

    void p_SetEngine(c_PhysicsEngine* engine);
    // Reads the motor cell into m_activation.
    float p_ReadActivation();
    // Reads the motor cell and drives units and hinge.
    void p_Update();
    void p_JointGone(b2Joint* joint) override;
};
