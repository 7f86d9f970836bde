// The physics world of one dish, made to feel like water: buoyancy, the
// forces organs and currents queue on each part, and a drag model that pushes
// on every leading edge of every polygon against the motion through the
// water. The engine also makes the creatures' joints (distance springs,
// revolute springs with a motor that pulls them back, welds), keeps the
// revolute springs working, names the collision categories, hands out the
// creatures' collision groups and collects contacts for the listeners.
//
// A creature one of whose bodies has left the float range (a place, angle
// or speed that is no longer a finite number) dies before the next step
// can use it, with one logged line: the physics would otherwise carry the
// NaN through its joints and contacts into everything it touches. Bodies
// are checked after each step and before the next.
//
// The world works in screen pixels and radians. One engine belongs to one
// dish and only ever touches the creatures of that dish, so two dishes (the
// editor's and the game's) never reach each other's bodies.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/object.h"
#include "creature/contacts.h"
#include "geom/vector.h"

class c_Branch;
class c_Creature;
class c_PhysicsEngine;

// Joint kinds kept in c_JointData::m_springType.
constexpr int32_t k_SPRING_DISTANCE = 0;
constexpr int32_t k_SPRING_REVOLUTE = 2;

// The user data of every joint a creature makes. A joint whose user data is
// cleared counts as gone.
class c_JointData : public c_Object {
public:
    b2Vec2 m_anchorA{0.0f, 0.0f};
    b2Vec2 m_anchorB{0.0f, 0.0f};
    int32_t m_springType = k_SPRING_DISTANCE;
    float m_stiffness = 0.0f;
    float m_damping = 1.0f;
    float m_strengthScale = 1.0f;
    bool m_active = true;

    static Ref<c_JointData> m_new() { return bb_New<c_JointData>(); }
    // Copies of the anchors given (either may be null).
    static Ref<c_JointData> m_new(const b2Vec2* anchorA, const b2Vec2* anchorB) {
        auto d = bb_New<c_JointData>();
        if (anchorA) d->m_anchorA = *anchorA;
        if (anchorB) d->m_anchorB = *anchorB;
        return d;
    }
    // A damping of 0 becomes 1.
    static Ref<c_JointData> m_new2(int32_t type, float stiffness, float damping, const b2Vec2* anchorA,
                                   const b2Vec2* anchorB) {
        auto d = m_new(anchorA, anchorB);
        d->m_springType = type;
        d->m_stiffness = stiffness;
        d->m_damping = damping == 0.0f ? 1.0f : damping;
        return d;
    }
};

// A line drawn while the debug key is held: an edge (blue) or a force (red).
class c_DebugForce : public c_Object {
public:
    b2Vec2 m_start{0.0f, 0.0f};
    b2Vec2 m_end{0.0f, 0.0f};
    bool m_flag = false;
    static Ref<c_DebugForce> m_new(const b2Vec2& start, const b2Vec2& end, bool flag);
};

// Something that holds a joint of the world and must forget it when the joint
// dies (with its body, or destroyed by the engine).
class c_JointOwner {
public:
    virtual ~c_JointOwner() = default;
    virtual void p_JointGone(b2Joint* joint) = 0;
};

class c_PhysicsEngine : public c_Object, public b2DestructionListener {
public:
    std::unique_ptr<b2World> m_world;
    std::unique_ptr<c_ContactManager> m_contactManager;
    std::vector<b2Joint*> m_springs;
    float m_gravityY = 0.0f;
    float m_dragScale = 0.015f;
    std::vector<Ref<c_DebugForce>> m_debugForces;
    std::vector<b2Joint*> m_deadSprings;
    int32_t m_velocityIterations = 12;
    int32_t m_positionIterations = 3;
    // Whether the debug force lines are recorded (the dish sets it while the
    // debug key is held).
    bool m_recordDebugForces = false;

    // The creatures of the dish this engine belongs to (owned by the dish).
    const std::vector<Ref<c_Creature>>* m_creatures = nullptr;

    static inline const std::vector<std::string> m_CollisionCategories = {"main", "terrain", "currents"};
    // Each category's bit: the n-th category is bit n.
    static inline const std::map<std::string, uint16_t> m_CollisionCategory = [] {
        std::map<std::string, uint16_t> bits;
        for (size_t i = 0; i < m_CollisionCategories.size(); ++i)
            bits[m_CollisionCategories[i]] = static_cast<uint16_t>(1u << i);
        return bits;
    }();
    static constexpr float m_FAKE_DRAGMULT = 0.3f;

    static Ref<c_PhysicsEngine> m_new(float gravityY = 0.0f);
    ~c_PhysicsEngine() override;

    void p_Update6(float dt);
    // Drops the forces given for the next step (bodies' forces, parts'
    // water flow and pending pushes): each step takes those given since the
    // one before, and an update that runs no step (the water stopped) must
    // not store them up for the step that resumes it.
    void p_DropForces();
    void p_UpdateCreaturePhysics();
    void p_UpdateSprings();

    void p_ApplyDragForce(b2Body* body, float drag, uint32_t skipMask, const b2Vec2& water,
                          const b2PolygonShape* shape);
    void p_ApplyDragForcePoly(float k, const b2Vec2& water, b2Body* body, const b2PolygonShape* shape,
                              uint32_t skipMask);
    void p_ApplyDragForceCircle(float k, const b2Vec2& water, b2Body* body, const b2CircleShape* circle);

    // Applies a force at a world point, or at the centre of mass when point is
    // null; a non-finite force or point is dropped with a logged line.
    bool p_ApplyForce(b2Body* body, const b2Vec2& force, const b2Vec2* point);

    b2Joint* p_SpringBodies(b2Body* a, b2Body* b, const c_Vector2* localA, const c_Vector2* localB, float frequencyHz,
                            float length, float dampingRatio);
    b2Joint* p_RevolveSpringBodies(b2Body* a, b2Body* b, const b2Vec2* localAnchor, float k, float limitDegrees,
                                   float damping);
    b2Joint* p_WeldBodies(b2Body* a, b2Body* b);
    void p_DestroyJoint(b2Joint* joint);
    void p_DestroyBody(b2Body* body);
    // Destroys one fixture of a body; the library tells no listener of that,
    // so contact records and sprites of it are dropped here first.
    void p_DestroyFixture(b2Fixture* fixture);

    // The joint data of a living joint, or null.
    static c_JointData* m_JointData(const b2Joint* joint);

    static void p_CollisionCategoryAdd(b2Filter& filter, const std::string& name);
    static void p_CollisionMaskAdd(b2Filter& filter, const std::string& name);
    static void p_CollisionMaskRemove(b2Filter& filter, const std::string& name);

    // Collision groups: each creature of the dish gets its own negative group
    // (the library keeps 16 bits, so creature ids cannot serve); groups given
    // back are handed out again. Zero when every group is taken.
    int16_t p_AllocateGroup();
    void p_ReleaseGroup(int16_t group);

    void p_AddJointOwner(c_JointOwner* owner) { m_jointOwners.insert(owner); }
    void p_RemoveJointOwner(c_JointOwner* owner) { m_jointOwners.erase(owner); }

    // Destruction listener: joints and fixtures that die with their bodies
    // (fixtures also leave every contact record).
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;

private:
    void p_KillNonFiniteCreatures();
    void p_ForgetJoint(b2Joint* joint);
    b2Joint* p_AttachData(b2Joint* joint, const Ref<c_JointData>& data);
    std::unordered_map<const b2Joint*, Ref<c_JointData>> m_jointData;
    std::set<c_JointOwner*> m_jointOwners;
    std::vector<int16_t> m_freeGroups;
    int32_t m_nextGroup = -1;
    bool m_loggedNonFinite = false;
};

// The local point on the body as a world point.
Ref<c_Vector2> bb_physicsutilities_GetWorldPosition2(const b2Body* body, const b2Vec2& local);

bool bb_physics_IsFinite(const b2Vec2& v);
// The body's place, angle and speeds are all finite numbers.
bool bb_physics_IsBodyFinite(const b2Body& body);
