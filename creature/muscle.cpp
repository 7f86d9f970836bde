#include "creature/muscle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/printlog.h"
#include "neuro/biobit.h"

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

Ref<c_MotorUnit> c_MotorUnit::m_new(b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB,
                                    c_PhysicsEngine* engine) {
    if (!engine || !a || !b) return nullptr;
    const Ref<c_Vector2> la = c_Vector2::m_new2(anchorA.x, anchorA.y);
    const Ref<c_Vector2> lb = c_Vector2::m_new2(anchorB.x, anchorB.y);
    b2Joint* j = engine->p_SpringBodies(a, b, la.get(), lb.get(), 0.0f, 0.0f, 0.0f);
    if (!j) return nullptr;
    auto u = bb_New<c_MotorUnit>();
    u->m_joint = j;
    auto* dj = static_cast<b2DistanceJoint*>(j);
    const float L = (dj->GetAnchorB() - dj->GetAnchorA()).Length();
    u->m_restLength = L;
    u->m_length[0] = u->m_length[1] = L / 20.0f;
    // A spring, not a rod: open the limits and pull toward L / 20.
    dj->SetMinLength(0.0f);
    dj->SetMaxLength(FLT_MAX);
    dj->SetLength(L / 20.0f);
    u->p_Update6(0.0f);
    return u;
}

void c_MotorUnit::p_Update6(float activation) {
    if (!m_joint || m_joint->GetType() != e_distanceJoint) return;
    if (!std::isfinite(activation)) activation = 0.0f;
    auto* dj = static_cast<b2DistanceJoint*>(m_joint);
    const float hz = (1.0f - activation) * m_frequency[0] + activation * m_frequency[1];
    float stiffness = 0.0f, damping = 0.0f;
    if (hz > 0.0f) b2LinearStiffness(stiffness, damping, hz, m_dampingRatio[1], dj->GetBodyA(), dj->GetBodyB());
    if (!std::isfinite(stiffness) || !std::isfinite(damping)) return;
    dj->SetStiffness(stiffness);
    dj->SetDamping(damping);
    if (activation > 0.0f) {
        dj->GetBodyA()->SetAwake(true);
        dj->GetBodyB()->SetAwake(true);
    }
}

b2Vec2 c_MotorUnit::p_GetCenter() const {
    if (!m_joint) return b2Vec2(0.0f, 0.0f);
    return 0.5f * (m_joint->GetAnchorA() + m_joint->GetAnchorB());
}

bool c_Muscle::p_AddMotorUnit(b2Body* a, b2Body* b, const b2Vec2& anchorA, const b2Vec2& anchorB) {
    Ref<c_MotorUnit> u = c_MotorUnit::m_new(a, b, anchorA, anchorB, m_engine);
    if (!u) return false;
    m_units.push_back(u);
    return true;
}

float c_Muscle::p_ReadActivation() {
    m_activation = 0.0f;
    if (!m_neuron) return 0.0f;
    const float v = m_neuron->m_voltage;
    if (!std::isfinite(v)) {
        bb_printlog_PrintLog("ERROR: muscle read a non-finite motor voltage; it rests");
        return 0.0f;
    }
    const float x = v / m_referenceVoltage;
    m_activation = x < 0.0f ? 1.0f : 1.0f - std::min(1.0f, x);
    return m_activation;
}

void c_Muscle::p_Update() {
    const float a = p_ReadActivation();
    for (const Ref<c_MotorUnit>& u : m_units) u->p_Update6(a);
}

void c_Muscle::p_JointGone(b2Joint* joint) {
    for (const Ref<c_MotorUnit>& u : m_units)
        if (u->m_joint == joint) u->m_joint = nullptr;
}
