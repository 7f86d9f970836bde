/*
 * Steps a Box2D world once per p_Update6 and keeps the program's records of bodies, fixtures and
 * joints in line with what the library destroys. Buoyancy, queued forces and water flow of the
 * creatures' parts become forces on their bodies, hinge springs become joint motors, then the
 * world steps and the inputs are cleared. Creatures with a non-finite body are killed on both
 * sides of the step. Joints made here carry a c_JointData; p_DestroyJoint, a dying body and the
 * destructor all pass through p_ForgetJoint, which tells the registered owners while the joint
 * still exists. The last part hands out collision bits and negative group numbers.
 */
#include "creature/physicsengine.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/organ.h"
#include "scene2d/fixturesprite.h"

namespace {

constexpr float k_DEG_TO_RAD = 0.017453292f;
constexpr float k_TINY = 1e-15f;

template <class T>
void addUnique(std::vector<T>& list, T item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

bool bb_physics_IsFinite(const b2Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Infinity fails as well as NaN. The velocities count too, because a body still in a finite place
// with a spoiled speed would lose that place in the next step.
bool bb_physics_IsBodyFinite(const b2Body& body) {
    return bb_physics_IsFinite(body.GetPosition()) && std::isfinite(body.GetAngle()) &&
           bb_physics_IsFinite(body.GetLinearVelocity()) && std::isfinite(body.GetAngularVelocity());
}

Ref<c_Vector2> bb_physicsutilities_GetWorldPosition2(const b2Body* body, const b2Vec2& local) {
    const b2Vec2 p = body->GetWorldPoint(local);
    return c_Vector2::m_new2(p.x, p.y);
}

// The drag code passes flag false for a polygon edge and true for the force drawn from that edge's
// midpoint.
Ref<c_DebugForce> c_DebugForce::m_new(const b2Vec2& start, const b2Vec2& end, bool flag) {
    auto f = bb_New<c_DebugForce>();
    f->m_start = start;
    f->m_end = end;
    f->m_flag = flag;
    return f;
}

// ---------------------------------------------------------------- engine

Ref<c_PhysicsEngine> c_PhysicsEngine::m_new(float gravityY) {
    auto e = bb_New<c_PhysicsEngine>();
    e->m_gravityY = gravityY;
    e->m_world = std::make_unique<b2World>(b2Vec2(0.0f, e->m_gravityY));
    e->m_world->SetAllowSleeping(true);
    e->m_world->SetWarmStarting(true);
    // Without continuous collision a fast body can pass through a thin one within a step.
    e->m_world->SetContinuousPhysics(false);
    e->m_contactManager = std::make_unique<c_ContactManager>();
    // The world keeps plain pointers to both listeners and does not own them, so they must stay
    // alive until the world is gone or they are unset.
    e->m_world->SetContactListener(e->m_contactManager.get());
    e->m_world->SetDestructionListener(e.get());
    bb_printlog_PrintLog("made physics engine");
    return e;
}

c_PhysicsEngine::~c_PhysicsEngine() {
    if (m_world) {
        // Listeners still registered must not call back into a dead manager
        // nor keep fixtures of the dead world.
        if (m_contactManager) m_contactManager->p_WorldGone();
        bb_box2dsprites_ForgetWorld(m_world.get());
        m_world->SetDestructionListener(nullptr);
        m_world->SetContactListener(nullptr);
        // With the destruction listener unset the world reports no joint, so the owners are told
        // here by hand, while the joints can still be read. p_ForgetJoint leaves the joint in the
        // world's list, so the walk can go on to GetNext.
        for (b2Joint* j = m_world->GetJointList(); j; j = j->GetNext()) p_ForgetJoint(j);
        m_world.reset();
    }
}

// The point is in world coordinates; without one the force acts at the centre of mass and gives no
// turn. A non-finite force or point is dropped, since the solver would spread it, and false is
// returned. An applied force also wakes the body.
bool c_PhysicsEngine::p_ApplyForce(b2Body* body, const b2Vec2& force, const b2Vec2* point) {
    if (!body) return false;
    if (!bb_physics_IsFinite(force) || (point && !bb_physics_IsFinite(*point))) {
        if (!m_loggedNonFinite) bb_printlog_PrintLog("ERROR: dropped a non-finite force on a body");
        m_loggedNonFinite = true;
        return false;
    }
    if (point) body->ApplyForce(force, *point, true);
    else body->ApplyForceToCenter(force, true);
    return true;
}

void c_PhysicsEngine::p_Update6(float dt) {
    // This flag is shared by dropped forces and dropped water flows, so between two resets at most
    // one such line is logged, however many parts are affected.
    m_loggedNonFinite = false;
    // Before the step too: a body spoiled between steps (by an organ or a
    // tool) must not reach the solver, where its contacts would carry the
    // NaN into the bodies it touches within the same step.
    p_KillNonFiniteCreatures();
    // Forces and motor values must be set before Step, which uses them up. The contact manager
    // runs after it, when the world is unlocked again and bodies may be changed.
    p_UpdateCreaturePhysics();
    p_UpdateSprings();
    m_world->Step(dt, m_velocityIterations, m_positionIterations);
    p_KillNonFiniteCreatures();
    m_contactManager->p_Update();
    p_DropForces();
}

// Water flow and pending forces last for one step: what is added after this call counts in the
// next p_UpdateCreaturePhysics, and what comes too late for that is cleared here unused.
void c_PhysicsEngine::p_DropForces() {
    m_world->ClearForces();
    if (m_creatures)
        for (const Ref<c_Creature>& c : *m_creatures)
            for (const Ref<c_Branch>& b : c->m_branches) {
                b->m_waterFlow.SetZero();
                b->m_pendingForces.clear();
            }
}

void c_PhysicsEngine::p_KillNonFiniteCreatures() {
    if (!m_creatures) return;
    // p_Die may change the creature list, so a copy is walked; its references also keep each
    // creature alive until the loop ends.
    const std::vector<Ref<c_Creature>> creatures = *m_creatures;
    for (const Ref<c_Creature>& c : creatures) {
        if (c->m_dead) continue;
        const auto& parts = c->m_branches;
        auto bad = std::find_if(parts.begin(), parts.end(), [](const Ref<c_Branch>& b) {
            return b->m_body && !b->m_destroyed && !bb_physics_IsBodyFinite(*b->m_body);
        });
        if (bad == parts.end()) continue;
        bb_printlog_PrintLog("ERROR: creature '" + c->m_name + "' left the physics (body part " +
                             bb_text_FromInt(static_cast<int32_t>(bad - parts.begin())) +
                             " no longer has a finite place or speed); it dies");
        // Dying takes its bodies out of the world, so nothing touches them
        // in the next step.
        c->p_Die();
    }
}

void c_PhysicsEngine::p_UpdateCreaturePhysics() {
    if (!m_creatures) return;
    // An organ's update may change the creature; hold the lists while walking.
    const std::vector<Ref<c_Creature>> creatures = *m_creatures;
    for (const Ref<c_Creature>& c : creatures) {
        const std::vector<Ref<c_Branch>> branches = c->m_branches;
        for (const Ref<c_Branch>& b : branches) {
            if (b->m_organ) b->m_organ->p_Update();
            // The body is read only after the organ's update, because that update may have
            // destroyed it.
            b2Body* body = b->m_body;
            if (!body || b->m_destroyed) continue;
            // Buoyancy acts along y in proportion to area: a buoyancy of -0.5 on an area of 2
            // gives a force of -0.5 * 2 * 3 = -3.
            if (b->m_buoyancy != 0.0f) p_ApplyForce(body, b2Vec2(0.0f, b->m_buoyancy * b->m_area * 3.0f), nullptr);
            for (const b2Vec2& f : b->m_pendingForces) p_ApplyForce(body, f, nullptr);
            // Only parts with health of at least 1 and a fixture feel drag. A non-finite flow is
            // replaced by zero, so the part is still braked by its own motion.
            if (b->m_health >= 1 && body->GetFixtureList()) {
                b2Vec2 water = b->m_waterFlow;
                if (!bb_physics_IsFinite(water)) {
                    if (!m_loggedNonFinite) bb_printlog_PrintLog("ERROR: dropped a non-finite water flow");
                    m_loggedNonFinite = true;
                    water.SetZero();
                }
                // A part with a hull gets drag once, on the hull's edges; otherwise each polygon
                // or circle fixture is dragged by itself. Using both would count the same outline
                // twice.
                if (!b->m_hullShape) p_ApplyDragForce(body, b->m_drag, b->m_dragEdgeSkipMask, water, nullptr);
                else if (b->m_drag > 0.0f)
                    p_ApplyDragForcePoly(b->m_drag * m_dragScale, water, body, b->m_hullShape.get(),
                                         b->m_dragEdgeSkipMask);
            }
        }
    }
}

// With a shape given, only that shape is dragged. Without one all fixtures are walked, and the
// same skip mask is applied to the edges of each polygon. The negated test also turns away a drag
// that is NaN.
void c_PhysicsEngine::p_ApplyDragForce(b2Body* body, float drag, uint32_t skipMask, const b2Vec2& water,
                                       const b2PolygonShape* shape) {
    if (!body || !(drag > 0.0f)) return;
    const float k = drag * m_dragScale;
    if (shape) {
        p_ApplyDragForcePoly(k, water, body, shape, skipMask);
        return;
    }
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        switch (f->GetType()) {
        case b2Shape::e_polygon:
            p_ApplyDragForcePoly(k, water, body, static_cast<const b2PolygonShape*>(f->GetShape()), skipMask);
            break;
        case b2Shape::e_circle:
            p_ApplyDragForceCircle(k, water, body, static_cast<const b2CircleShape*>(f->GetShape()));
            break;
        default: break;
        }
    }
}

// Each edge facing the motion gets its own force at its midpoint, so uneven drag also turns the
// body and spin is braked. Box2D orders vertices counterclockwise, which makes (eh.y, -eh.x) the
// outward normal.
void c_PhysicsEngine::p_ApplyDragForcePoly(float k, const b2Vec2& water, b2Body* body, const b2PolygonShape* shape,
                                           uint32_t skipMask) {
    if (!(k >= 0.001f) || !body || !shape) return;
    const int32_t n = shape->m_count;
    if (n <= 0) return;
    const b2Rot rot(body->GetAngle());
    b2Vec2 v[b2_maxPolygonVertices];
    for (int32_t i = 0; i < n; ++i) v[i] = b2Mul(rot, shape->m_vertices[i]);
    const b2Vec2 origin = body->GetPosition();
    const b2Vec2 com = body->GetWorldCenter();
    const b2Vec2 vel = body->GetLinearVelocity();
    const float w = body->GetAngularVelocity();
    for (int32_t i = 0; i < n; ++i) {
        // Bit i skips the edge from vertex i to vertex i + 1. The bound on i keeps the shift
        // within the 32 bits of the mask.
        if (i <= 31 && (skipMask & (1u << i))) continue;
        const b2Vec2 p = v[i];
        const b2Vec2 q = v[(i + 1) % n];
        const b2Vec2 m = 0.5f * (p + q);
        const b2Vec2 M = m + origin;
        // The lever arm runs from the centre of mass, not from the body's origin, because
        // GetLinearVelocity is the velocity of the centre of mass. The added term is the speed the
        // spin gives to the midpoint.
        const b2Vec2 r = M - com;
        b2Vec2 u = vel + b2Vec2(-w * r.y, w * r.x) + water;
        float s = u.Length();
        b2Vec2 d = u;
        // Dividing by a length near zero would give infinity or NaN. With s or L set to 0 the
        // factor A is 0, and so is the force.
        if (s < k_TINY) s = 0.0f;
        else d = (1.0f / s) * u;
        b2Vec2 e = q - p;
        float L = e.Length();
        b2Vec2 eh = e;
        if (L < k_TINY) L = 0.0f;
        else eh = (1.0f / L) * e;
        const b2Vec2 nrm(eh.y, -eh.x);
        const float c = b2Dot(nrm, d);
        // A negative value means the edge faces away from the motion and lies in the lee, so it
        // gets no force.
        if (c < 0.0f) continue;
        // Strength grows with the square of the speed: s = 2, k = 0.5 and L = 3 give A = 4 * 0.5 *
        // 3 = 6.
        const float A = s * s * k * L;
        const b2Vec2 Fd = -(A * c * m_FAKE_DRAGMULT) * d;
        // Lift acts across the motion and vanishes when the edge is met head on. For a right-hand
        // edge with eh = (0, 1), moving along (1, 0) gives no lift; moving diagonally gives c and
        // the dot product 0.707 each, so the lift is 0.5 * A toward the upper left.
        const b2Vec2 Fl = (A * c * b2Dot(eh, d)) * b2Vec2(-d.y, d.x);
        const b2Vec2 F = Fd + Fl;
        p_ApplyForce(body, F, &M);
        if (m_recordDebugForces) {
            m_debugForces.push_back(c_DebugForce::m_new(p + origin, q + origin, false));
            m_debugForces.push_back(c_DebugForce::m_new(M, M + 0.05f * F, true));
        }
    }
}

// A circle has no edges, so it gets plain drag at its centre, without lift or turning, and its
// spin is ignored. The diameter stands for the edge length: radius 2, speed 3 and k = 1 give 2 * 2
// * 9 * 0.01 = 0.36.
void c_PhysicsEngine::p_ApplyDragForceCircle(float k, const b2Vec2& water, b2Body* body, const b2CircleShape* circle) {
    if (!body || !circle) return;
    b2Vec2 u = body->GetLinearVelocity() + water;
    float s = u.Length();
    b2Vec2 d = u;
    if (s < k_TINY) s = 0.0f;
    else d = (1.0f / s) * u;
    p_ApplyForce(body, -(2.0f * circle->m_radius * s * s * k * 0.01f) * d, nullptr);
}

// Hinge springs are driven through the joint's motor, set anew before each step. Joints without
// data are collected first and erased afterwards, because erasing from m_springs inside the loop
// would break the walk.
void c_PhysicsEngine::p_UpdateSprings() {
    m_deadSprings.clear();
    for (b2Joint* j : m_springs) {
        c_JointData* data = m_JointData(j);
        if (!data) {
            m_deadSprings.push_back(j);
            continue;
        }
        if (!data->m_active || !(data->m_stiffness > 0.0f) || data->m_springType != k_SPRING_REVOLUTE) continue;
        if (j->GetType() != e_revoluteJoint) continue;
        auto* rj = static_cast<b2RevoluteJoint*>(j);
        // This is the turn away from the pose the bodies had when the hinge was made.
        const float D = j->GetBodyB()->GetAngle() - j->GetBodyA()->GetAngle() - rj->GetReferenceAngle();
        const float upper = rj->GetUpperLimit();
        // Torque and speed both grow with the share of the limit used. With a limit of 30 degrees
        // and a turn of +15, ratio is 0.5: half of stiffness times scale as torque, and a motor
        // speed of -50, back toward rest. A limit of 0 gives ratio 0 and so no torque.
        const float ratio = upper != 0.0f ? std::fabs(D / upper) : 0.0f;
        const float torque = data->m_stiffness * data->m_strengthScale * ratio;
        const float sign = D > 0.0f ? 1.0f : (D < 0.0f ? -1.0f : 0.0f);
        const float speed = -100.0f * sign * ratio;
        if (!std::isfinite(torque) || !std::isfinite(speed)) continue;
        rj->SetMaxMotorTorque(torque);
        rj->SetMotorSpeed(speed);
        // A sleeping body is not solved, so both are woken to let the new motor values act.
        j->GetBodyA()->SetAwake(true);
        j->GetBodyB()->SetAwake(true);
    }
    for (b2Joint* j : m_deadSprings) {
        auto it = std::find(m_springs.begin(), m_springs.end(), j);
        if (it != m_springs.end()) m_springs.erase(it);
    }
}

// ---------------------------------------------------------------- joints

c_JointData* c_PhysicsEngine::m_JointData(const b2Joint* joint) {
    if (!joint) return nullptr;
    return reinterpret_cast<c_JointData*>(const_cast<b2Joint*>(joint)->GetUserData().pointer);
}

// The map's reference keeps the data alive while the joint holds only a plain pointer to it. The
// two must be set and cleared together.
b2Joint* c_PhysicsEngine::p_AttachData(b2Joint* joint, const Ref<c_JointData>& data) {
    m_jointData[joint] = data;
    joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(data.get());
    return joint;
}

b2Joint* c_PhysicsEngine::p_SpringBodies(b2Body* a, b2Body* b, const c_Vector2* localA, const c_Vector2* localB,
                                         float frequencyHz, float length, float dampingRatio) {
    if (!a || !b || a == b) return nullptr;
    const b2Vec2 la = localA ? b2Vec2(localA->p_x(), localA->p_y()) : b2Vec2(0.0f, 0.0f);
    const b2Vec2 lb = localB ? b2Vec2(localB->p_x(), localB->p_y()) : b2Vec2(0.0f, 0.0f);
    if (!bb_physics_IsFinite(la) || !bb_physics_IsFinite(lb) || !std::isfinite(length) || !std::isfinite(frequencyHz) ||
        !std::isfinite(dampingRatio)) {
        bb_printlog_PrintLog("ERROR: spring with a non-finite value refused");
        return nullptr;
    }
    auto data = c_JointData::m_new();
    data->m_anchorA = la;
    data->m_anchorB = lb;
    data->m_springType = k_SPRING_DISTANCE;
    const b2Vec2 wa = a->GetWorldPoint(la);
    const b2Vec2 wb = b->GetWorldPoint(lb);
    b2DistanceJointDef def;
    def.Initialize(a, b, wa, wb);
    // A length of 0 means the present distance between the anchors: anchors 3 apart get a rest
    // length of 3.
    if (length != 0.0f) def.length = length;
    def.collideConnected = false;
    // b2LinearStiffness derives stiffness and damping from the two masses as they are now; a later
    // change of mass does not alter the joint.
    if (frequencyHz > 0.0f) {
        // A spring about its rest length: the library only springs between
        // unequal limits, so the limits are opened wide.
        b2LinearStiffness(def.stiffness, def.damping, frequencyHz, dampingRatio, a, b);
        def.minLength = 0.0f;
        def.maxLength = FLT_MAX;
    } else {
        // Without a frequency the joint is a rod of fixed length (the library
        // constrains nothing between unequal limits without stiffness).
        def.minLength = def.length;
        def.maxLength = def.length;
    }
    return p_AttachData(m_world->CreateJoint(&def), data);
}

b2Joint* c_PhysicsEngine::p_RevolveSpringBodies(b2Body* a, b2Body* b, const b2Vec2* localAnchor, float k,
                                                float limitDegrees, float damping) {
    if (!a || !b || a == b) return nullptr;
    const b2Vec2 local = localAnchor ? *localAnchor : b2Vec2(0.0f, 0.0f);
    if (!bb_physics_IsFinite(local) || !std::isfinite(k) || !std::isfinite(limitDegrees) || !std::isfinite(damping)) {
        bb_printlog_PrintLog("ERROR: hinge with a non-finite value refused");
        return nullptr;
    }
    b2RevoluteJointDef def;
    def.Initialize(a, b, a->GetWorldPoint(local));
    def.lowerAngle = -limitDegrees * k_DEG_TO_RAD;
    def.upperAngle = limitDegrees * k_DEG_TO_RAD;
    def.enableLimit = true;
    def.enableMotor = true;
    // The motor starts without torque, so the hinge swings freely within its limits until
    // p_UpdateSprings first sets it.
    def.maxMotorTorque = 0.0f;
    def.motorSpeed = 0.0f;
    auto data = c_JointData::m_new();
    data->m_springType = k_SPRING_REVOLUTE;
    data->m_stiffness = k;
    data->m_damping = damping == 0.0f ? 1.0f : damping;
    data->m_anchorA = local;
    b2Joint* j = p_AttachData(m_world->CreateJoint(&def), data);
    m_springs.push_back(j);
    return j;
}

// The bodies are fixed in their present relative pose. The joint gets plain default data because
// p_DestroyJoint ignores joints that have none.
b2Joint* c_PhysicsEngine::p_WeldBodies(b2Body* a, b2Body* b) {
    if (!a || !b || a == b) return nullptr;
    b2WeldJointDef def;
    def.Initialize(a, b, 0.5f * (a->GetPosition() + b->GetPosition()));
    return p_AttachData(m_world->CreateJoint(&def), c_JointData::m_new());
}

void c_PhysicsEngine::p_ForgetJoint(b2Joint* joint) {
    // Clearing the pointer first means an owner that calls p_DestroyJoint on this joint while
    // being told does nothing, instead of destroying it a second time.
    joint->GetUserData().pointer = 0;
    m_jointData.erase(joint);
    auto it = std::find(m_springs.begin(), m_springs.end(), joint);
    if (it != m_springs.end()) m_springs.erase(it);
    bb_box2dsprites_ForgetJoint(joint);
    // Owners may unregister themselves while told; walk a copy.
    const std::set<c_JointOwner*> owners = m_jointOwners;
    // The count test skips owners that were unregistered by an earlier owner's p_JointGone and may
    // no longer exist.
    for (c_JointOwner* o : owners)
        if (m_jointOwners.count(o)) o->p_JointGone(joint);
}

// Box2D reports only joints that die with a body, not those destroyed directly, so the records are
// cleared by hand before the joint goes.
void c_PhysicsEngine::p_DestroyJoint(b2Joint* joint) {
    if (!joint || !m_JointData(joint)) return;
    p_ForgetJoint(joint);
    m_world->DestroyJoint(joint);
}

void c_PhysicsEngine::p_DestroyBody(b2Body* body) {
    if (!body || !body->GetFixtureList()) return;
    // Joints of the body die with it; the listener clears their owners.
    bb_box2dsprites_ForgetBody(body);
    m_world->DestroyBody(body);
}

void c_PhysicsEngine::p_DestroyFixture(b2Fixture* fixture) {
    if (!fixture) return;
    bb_box2dsprites_ForgetFixture(fixture);
    // The library reports the end of the fixture's touching contacts while
    // destroying it, so its records are purged afterwards (by address only).
    fixture->GetBody()->DestroyFixture(fixture);
    if (m_contactManager) m_contactManager->p_FixtureGone(fixture);
}

void c_PhysicsEngine::SayGoodbye(b2Joint* joint) { p_ForgetJoint(joint); }

// Called for each fixture of a body being destroyed, after Box2D has ended the body's contacts, so
// the contact records can be purged here.
void c_PhysicsEngine::SayGoodbye(b2Fixture* fixture) {
    if (m_contactManager) m_contactManager->p_FixtureGone(fixture);
    bb_box2dsprites_ForgetFixture(fixture);
}

// ---------------------------------------------------------------- filters

namespace {
bool categoryBit(const std::string& name, uint16_t& bit) {
    // The name is lowercased before the lookup, so keys of the table must be lowercase to be
    // found. An unknown name is logged and leaves the caller's filter unchanged.
    const std::string key = bb_text_ToLower(name);
    auto it = c_PhysicsEngine::m_CollisionCategory.find(key);
    if (it == c_PhysicsEngine::m_CollisionCategory.end()) {
        bb_printlog_PrintLog("ERROR : collision category unrecognized : '" + name + "'");
        return false;
    }
    bit = it->second;
    return true;
}
}  // namespace

void c_PhysicsEngine::p_CollisionCategoryAdd(b2Filter& filter, const std::string& name) {
    uint16_t bit = 0;
    if (categoryBit(name, bit)) filter.categoryBits = static_cast<uint16_t>(filter.categoryBits | bit);
}

void c_PhysicsEngine::p_CollisionMaskAdd(b2Filter& filter, const std::string& name) {
    uint16_t bit = 0;
    if (categoryBit(name, bit)) filter.maskBits = static_cast<uint16_t>(filter.maskBits | bit);
}

void c_PhysicsEngine::p_CollisionMaskRemove(b2Filter& filter, const std::string& name) {
    uint16_t bit = 0;
    if (categoryBit(name, bit)) filter.maskBits = static_cast<uint16_t>(filter.maskBits ^ bit);
}

// Fixtures sharing a negative group never collide with each other in Box2D. Released numbers are
// used before new ones: of -5, -2 and -9 the largest, -2, goes out first. When none is left the
// result is 0, which means no group, so the category and mask bits decide.
int16_t c_PhysicsEngine::p_AllocateGroup() {
    if (!m_freeGroups.empty()) {
        // Hand out the group nearest to zero first, so numbers stay small.
        auto it = std::max_element(m_freeGroups.begin(), m_freeGroups.end());
        const int16_t g = *it;
        m_freeGroups.erase(it);
        return g;
    }
    // The counter must be wider than 16 bits, as it stands at -32769 once -32768 has been handed
    // out.
    if (m_nextGroup < -32768) {
        bb_printlog_PrintLog("ERROR: no collision group left for a creature");
        return 0;
    }
    return static_cast<int16_t>(m_nextGroup--);
}

void c_PhysicsEngine::p_ReleaseGroup(int16_t group) {
    // Only numbers already handed out are taken back: with m_nextGroup at -4, -3 is accepted while
    // -4 and 0 are ignored. A number already in the free list is not added again, or two creatures
    // could get the same group.
    if (group >= 0 || group < m_nextGroup + 1) return;
    if (std::find(m_freeGroups.begin(), m_freeGroups.end(), group) == m_freeGroups.end()) m_freeGroups.push_back(group);
}
