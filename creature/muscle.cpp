#include "creature/muscle.h"

#include <algorithm>
#include <cmath>

#include "neuro/biobit.h"
#include "core/printlog.h"

Ref<c_MuscleMark> c_MuscleMark::m_new(const c_Vector2& local, b2Body* body) {
    auto m = bb_New<c_MuscleMark>();
    m->m_localPoint = c_Vector2::m_new2(local.p_x(), local.p_y());
    m->m_body = body;
    m->p_UpdateWorldPosition();
    return m;
}

void c_MuscleMark::p_UpdateWorldPosition() {
    if (!m_body || !m_localPoint) return;
    const b2Vec2 p = m_body->GetWorldPoint(b2Vec2(m_localPoint->p_x(), m_localPoint->p_y()));
    m_worldPosition = c_Vector2::m_new2(p.x, p.y);
}

c_Muscle::~c_Muscle() { p_SetEngine(nullptr); }

void c_Muscle::p_SetEngine(c_PhysicsEngine* engine) {
    if (m_engine == engine) return;
    if (m_engine) m_engine->p_RemoveJointOwner(this);
    m_engine = engine;
    if (m_engine) m_engine->p_AddJointOwner(this);
}

float c_Muscle::p_ReadActivation() {
    m_activation = 0.0f;
    if (!m_neuron) return 0.0f;
    const float v = m_neuron->m_voltage;
    if (!std::isfinite(v)) {
        bb_printlog_PrintLog("ERROR: muscle read a non-finite motor voltage; it rests");
        return 0.0f;
    }
    if (m_fullVoltage != m_referenceVoltage)
        m_activation = std::clamp((v - m_referenceVoltage) / (m_fullVoltage - m_referenceVoltage), 0.0f, 1.0f);
    return m_activation;
}

void c_Muscle::p_Update() {
    const float a = p_ReadActivation();
    for (const Ref<c_MotorUnit>& u : m_units) {
        if (!u->m_joint || u->m_joint->GetType() != e_distanceJoint) continue;
        auto* dj = static_cast<b2DistanceJoint*>(u->m_joint);
        const float hz = u->m_frequency[0] + (u->m_frequency[1] - u->m_frequency[0]) * a;
        float stiffness = 0.0f, damping = 0.0f;
        if (hz > 0.0f)
            b2LinearStiffness(stiffness, damping, hz, u->m_dampingRatio[1], dj->GetBodyA(), dj->GetBodyB());
        if (!std::isfinite(stiffness) || !std::isfinite(damping)) continue;
        dj->SetStiffness(stiffness);
        dj->SetDamping(damping);
        dj->GetBodyA()->SetAwake(true);
        dj->GetBodyB()->SetAwake(true);
    }
    if (m_hinge && m_hinge->GetType() == e_revoluteJoint) {
        c_JointData* data = c_PhysicsEngine::m_JointData(m_hinge);
        auto* rj = static_cast<b2RevoluteJoint*>(m_hinge);
        // While the muscle pulls, the hinge's return spring rests.
        if (data) data->m_active = a <= 0.0f;
        if (a > 0.0f) {
            rj->SetMaxMotorTorque(m_bendTorque * a);
            rj->SetMotorSpeed(m_bendSpeed * a);
            rj->GetBodyA()->SetAwake(true);
            rj->GetBodyB()->SetAwake(true);
        }
    }
}

void c_Muscle::p_JointGone(b2Joint* joint) {
    if (m_hinge == joint) m_hinge = nullptr;
    for (const Ref<c_MotorUnit>& u : m_units)
        if (u->m_joint == joint) u->m_joint = nullptr;
}
