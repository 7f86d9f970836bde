/*
 * Drives springs between two body parts from the voltage of a motor cell. m_Create registers the
 * muscle with the engine as a joint owner, then makes the first unit, which needs that engine for
 * its joint. From then on p_Update turns the cell's voltage into an activation from 0 to 1 and
 * passes it to the units, which write it into their joints as stiffness and damping. The physics
 * engine owns the joints: p_JointGone clears a unit's pointer, so unit methods test m_joint before
 * using it.
 */
#include "creature/muscle.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/printlog.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/drawlayer.h"
#include "scene2d/fixturesprite.h"

namespace {
constexpr float k_RAD_TO_DEG = 57.29577951308232f;
}  // namespace

Ref<c_MuscleMark> c_MuscleMark::m_new(const c_Vector2& local, b2Body* body) {
    auto m = bb_New<c_MuscleMark>();
    m->m_localPoint = c_Vector2::m_new2(local.p_x(), local.p_y());
    m->m_body = body;
    m->p_UpdateWorldPosition();
    return m;
}

// The world position is a snapshot and has to be refreshed after the body moves. Without a body
// the last position stays.
void c_MuscleMark::p_UpdateWorldPosition() {
    if (!m_body || !m_localPoint) return;
    const b2Vec2 p = m_body->GetWorldPoint(b2Vec2(m_localPoint->p_x(), m_localPoint->p_y()));
    m_worldPosition = c_Vector2::m_new2(p.x, p.y);
}

// Unregisters the muscle so the engine keeps no pointer to a destroyed owner; an engine still set
// here must be alive.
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
    // World distance between the anchors at creation: 2 apart gives m_restLength 2 and a target
    // length of 0.1.
    const float L = (dj->GetAnchorB() - dj->GetAnchorA()).Length();
    u->m_restLength = L;
    u->m_length[0] = u->m_length[1] = L / 20.0f;
    // A spring, not a rod: open the limits and pull toward L / 20.
    dj->SetMinLength(0.0f);
    // Box2D holds a distance joint rigid while its minimum and maximum lengths are equal;
    // stiffness acts only with the limits apart.
    dj->SetMaxLength(FLT_MAX);
    dj->SetLength(L / 20.0f);
    // The joint was made with zero stiffness, so the relaxed 0.05 Hz is written at once; the lines
    // must exist first to get their relaxed look.
    u->p_MakeSprite();
    u->p_Update6(0.0f);
    return u;
}

void c_MotorUnit::p_MakeSprite() {
    m_sprite = c_JointSprite::m_new();
    m_sprite->p_InitJoint(m_joint);
    m_sprite->m_thickness = m_OUTER_THICKNESS;
    m_sprite->m_color->p_Set15(m_RED[0] * m_OUTER_SHADE, m_RED[1] * m_OUTER_SHADE, m_RED[2] * m_OUTER_SHADE, 1.0f);
    Ref<c_JointSprite> inner = c_JointSprite::m_new();
    inner->p_InitJoint(m_joint);
    inner->m_thickness = m_INNER_THICKNESS;
    inner->m_color->p_Set15(m_RED[0], m_RED[1], m_RED[2], 1.0f);
    // p_Update6 colours the first child as the inner line, so this one has to stay in front.
    m_sprite->p_AddChild4(inner);
}

void c_MotorUnit::p_Draw(const Ref<c_DrawLayer>& layer) {
    // The lines were given the joint pointer too, so they must not be updated once m_joint is
    // cleared.
    if (!m_sprite || !m_joint || !layer) return;
    m_sprite->p_Update();
    for (const Ref<c_ZelSprite>& child : m_sprite->m_children)
        if (child) child->p_Update();
    m_sprite->p_Draw6(layer, true);
}

void c_MotorUnit::p_Update6(float activation) {
    if (!m_joint || m_joint->GetType() != e_distanceJoint) return;
    if (!std::isfinite(activation)) activation = 0.0f;
    if (m_sprite && !m_sprite->m_children.empty()) {
        // The inner line brightens toward white, both lines thicken.
        if (const Ref<c_ZelSprite>& first = m_sprite->m_children.front()) {
            // The factor 0.85 stops short of white: at activation 1 the red channel is 0.6 + 0.4 *
            // 0.85 = 0.94.
            const float k = 0.85f * activation;
            first->m_color->p_Set15(m_RED[0] + (1.0f - m_RED[0]) * k, m_RED[1] + (1.0f - m_RED[1]) * k,
                                    m_RED[2] + (1.0f - m_RED[2]) * k);
        }
        m_sprite->m_thickness = 1.5f * activation + m_OUTER_THICKNESS;
        for (const Ref<c_ZelSprite>& child : m_sprite->m_children) {
            if (!child) continue;
            if (auto* line = dynamic_cast<c_JointSprite*>(child.get()))
                line->m_thickness = 1.25f * activation + m_INNER_THICKNESS;
            child->m_transform[3] = m_sprite->m_transform[3];
        }
    }
    auto* dj = static_cast<b2DistanceJoint*>(m_joint);
    // Linear blend of the two frequencies: activation 0.5 gives 0.5 * 0.05 + 0.5 * 6 = 3.025 Hz.
    const float hz = (1.0f - activation) * m_frequency[0] + activation * m_frequency[1];
    float stiffness = 0.0f, damping = 0.0f;
    // Stiffness is scaled by the masses of both bodies, so a given frequency behaves alike on
    // light and heavy parts. At 0 Hz or less both values stay 0 and the spring goes slack.
    if (hz > 0.0f) b2LinearStiffness(stiffness, damping, hz, m_dampingRatio[1], dj->GetBodyA(), dj->GetBodyB());
    if (!std::isfinite(stiffness) || !std::isfinite(damping)) return;
    dj->SetStiffness(stiffness);
    dj->SetDamping(damping);
    // Changing a joint's stiffness does not wake its bodies in Box2D, and sleeping bodies would
    // ignore the pull. A fully relaxed unit lets them sleep.
    if (activation > 0.0f) {
        dj->GetBodyA()->SetAwake(true);
        dj->GetBodyB()->SetAwake(true);
    }
}

b2Vec2 c_MotorUnit::p_GetCenter() const {
    if (!m_joint) return b2Vec2(0.0f, 0.0f);
    return 0.5f * (m_joint->GetAnchorA() + m_joint->GetAnchorB());
}

Ref<c_Muscle> c_Muscle::m_Create(c_PhysicsEngine* engine, b2Body* a, b2Body* b, const b2Vec2& anchorA,
                                 const b2Vec2& anchorB, const Ref<c_Brain>& brain, bool placeNeuron,
                                 const c_Vector2& creaturePosition) {
    if (!engine || !a || !b) return nullptr;
    Ref<c_Muscle> m = m_new();
    m->p_Init15(brain);
    m->p_SetEngine(engine);
    if (!m->p_AddMotorUnit(a, b, anchorA, anchorB)) {
        m->p_SetEngine(nullptr);
        return nullptr;
    }
    if (placeNeuron && brain) {
        // Toward the middle of the two bodies (not the anchors), seen from
        // the creature: atan2 of the x difference, then the y difference.
        const b2Vec2 mid = 0.5f * (a->GetPosition() + b->GetPosition());
        const float dx = mid.x - creaturePosition.p_x(), dy = mid.y - creaturePosition.p_y();
        m->m_neuronScript = m_NEURON_SCRIPT;
        // Degrees from the +y axis toward +x: a midpoint straight along +x gives 90, one along +y
        // gives 0.
        m->p_CreateNeuron(std::atan2(dx, dy) * k_RAD_TO_DEG);
    }
    return m;
}

void c_Muscle::p_AddMotorUnit2(const Ref<c_MotorUnit>& unit) {
    // Null units are kept out here and in p_AddMotorUnit, because the loops over m_units
    // dereference without a check.
    if (unit && std::find(m_units.begin(), m_units.end(), unit) == m_units.end()) m_units.push_back(unit);
}

void c_Muscle::p_Draw(const Ref<c_DrawLayer>& layer) {
    for (const Ref<c_MotorUnit>& u : m_units) u->p_Draw(layer);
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
    // With the -65 reference, -32.5 mV gives x = 0.5 and activation 0.5; -80 mV gives x above 1,
    // capped to activation 0. A positive voltage makes x negative, which would push the result
    // past 1 without the first case.
    m_activation = x < 0.0f ? 1.0f : 1.0f - std::min(1.0f, x);
    return m_activation;
}

void c_Muscle::p_Update() {
    const float a = p_ReadActivation();
    // Zero is passed on as well: a spring keeps its last stiffness until a new one is written, so
    // this is how it relaxes.
    for (const Ref<c_MotorUnit>& u : m_units) u->p_Update6(a);
}

void c_Muscle::p_JointGone(b2Joint* joint) {
    for (const Ref<c_MotorUnit>& u : m_units)
        if (u->m_joint == joint) u->m_joint = nullptr;
}
