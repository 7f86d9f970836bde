// The water world: drag and lift on leading edges, buoyancy, queued forces,
// joints and their springs, collision categories and groups, contacts, and
// that nothing non-finite ever reaches the physics library.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "creature/physicsengine.h"
#include "creature_helpers.h"

using creature_test::LogCapture;
using creature_test::SquarePart;

namespace {

// Sum of the force lines the drag recorded (each is 0.05 × the force).
b2Vec2 RecordedForce(const c_PhysicsEngine& e) {
    b2Vec2 sum(0.0f, 0.0f);
    for (const Ref<c_DebugForce>& f : e.m_debugForces)
        if (f->m_flag) sum += 20.0f * (f->m_end - f->m_start);
    return sum;
}

// Counts flagged lines even when their length is zero. That separates an edge that was handled and
// felt nothing from an edge that was passed over.
int32_t RecordedForceCount(const c_PhysicsEngine& e) {
    int32_t n = 0;
    for (const Ref<c_DebugForce>& f : e.m_debugForces) n += f->m_flag ? 1 : 0;
    return n;
}

// One motion of a square with side 10. `k` is the drag coefficient, and `forces` is the number of
// lines recorded, zero ones included, not the number of edges that push.
struct DragCase {
    const char* name;
    float vx, vy;
    float k;
    float fx, fy;  // expected total force
    int32_t forces;
};

class DragOnSquare : public testing::TestWithParam<DragCase> {};

// The force on a leading edge is k·L·0.3·v² against the motion: 0.015 · 10 · 0.3 · 100 = 4.5. The
// drag function is called directly with no world step, so the speed is still the one set here when
// the force is worked out.
TEST_P(DragOnSquare, LeadingEdgesOnlyFeelPressureDrag) {
    const DragCase& c = GetParam();
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    e->m_recordDebugForces = true;
    auto part = SquarePart(e->m_world.get(), 0.0f, 0.0f, 10.0f);
    part->m_body->SetLinearVelocity(b2Vec2(c.vx, c.vy));
    b2PolygonShape* shape = static_cast<b2PolygonShape*>(part->m_body->GetFixtureList()->GetShape());
    // The last argument is a mask of edges to skip; 0 lets all four be considered.
    e->p_ApplyDragForcePoly(c.k, b2Vec2(0.0f, 0.0f), part->m_body, shape, 0);
    const b2Vec2 f = RecordedForce(*e);
    EXPECT_NEAR(f.x, c.fx, 1e-3f);
    EXPECT_NEAR(f.y, c.fy, 1e-3f);
    EXPECT_EQ(RecordedForceCount(*e), c.forces);
}

// Moving squares record three lines: the leading edge and two sides that give zero, while the
// trailing edge is passed over. In still water no edge trails, so all four are recorded. The
// threshold on k is inclusive: 0.001 still acts and gives 0.3, while 0.0009 records nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DragOnSquare,
                         testing::Values(DragCase{"AlongX", 10.0f, 0.0f, 0.015f, -4.5f, 0.0f,
                                                  3},  // side edges give zero
                                         DragCase{"AlongMinusY", 0.0f, -10.0f, 0.015f, 0.0f, 4.5f, 3},
                                         DragCase{"StillWater", 0.0f, 0.0f, 0.015f, 0.0f, 0.0f, 4},
                                         DragCase{"BelowThreshold", 10.0f, 0.0f, 0.0009f, 0.0f, 0.0f, 0},
                                         DragCase{"AtThreshold", 10.0f, 0.0f, 0.001f, -0.3f, 0.0f, 3}),
                         [](const testing::TestParamInfo<DragCase>& i) { return std::string(i.param.name); });

TEST(Drag, ASkippedEdgeGivesNoForceWhateverTheMotion) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    e->m_recordDebugForces = true;
    auto part = SquarePart(e->m_world.get(), 0.0f, 0.0f, 10.0f);
    b2PolygonShape* shape = static_cast<b2PolygonShape*>(part->m_body->GetFixtureList()->GetShape());
    // Find the edge facing +x in the library's vertex order.
    int32_t facing = -1;
    for (int32_t i = 0; i < shape->m_count; ++i)
        if (shape->m_normals[i].x > 0.99f) facing = i;
    // Stops the test before the shift below, which would be undefined for an edge number of -1.
    ASSERT_GE(facing, 0);
    part->m_body->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    // Bit i of the mask skips edge i. With the leading edge skipped, only zero forces from the
    // sides remain.
    e->p_ApplyDragForcePoly(0.015f, b2Vec2(0.0f, 0.0f), part->m_body, shape, 1u << facing);
    EXPECT_NEAR(RecordedForce(*e).x, 0.0f, 1e-6f);
    // Water flowing against a still body acts like the body moving.
    e->m_debugForces.clear();
    part->m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // The flow is added to the body's motion, not subtracted: +10 of flow on a still body gives
    // the same -4.5 as the body moving at +10.
    e->p_ApplyDragForcePoly(0.015f, b2Vec2(10.0f, 0.0f), part->m_body, shape, 0);
    EXPECT_NEAR(RecordedForce(*e).x, -4.5f, 1e-3f);
}

TEST(Drag, ZeroDragOrNoFixturesGiveNothingAndCirclesFollowTheirRule) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    e->m_recordDebugForces = true;
    auto part = SquarePart(e->m_world.get(), 0.0f, 0.0f, 10.0f);
    part->m_body->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    // A drag of 0 has to end the call before any line is recorded, which is why the list is empty
    // and not filled with zeros.
    e->p_ApplyDragForce(part->m_body, 0.0f, 0, b2Vec2(0.0f, 0.0f), nullptr);
    EXPECT_TRUE(e->m_debugForces.empty());

    // A circle of radius 5 moving at 2 with k = 0.015: 0.006 against the motion.
    b2BodyDef bd;
    // Box2D bodies are static by default, and a static one would not answer to the force.
    bd.type = b2_dynamicBody;
    bd.position.Set(100.0f, 0.0f);  // clear of the square
    b2Body* body = e->m_world->CreateBody(&bd);
    b2CircleShape circle;
    circle.m_radius = 5.0f;
    body->CreateFixture(&circle, 1.0f);
    body->SetLinearVelocity(b2Vec2(2.0f, 0.0f));
    part->m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    // With density 1 and radius 5 the mass is about 78.5.
    const float mass = body->GetMass();
    e->p_ApplyDragForceCircle(0.015f, b2Vec2(0.0f, 0.0f), body, &circle);
    e->m_world->Step(0.5f, 1, 1);
    // The circle's force is read from the change in speed, 0.5 · 0.006 / 78.5, or about 0.00004.
    // The long half-second step makes that large enough to measure, and the tolerance is about a
    // twentieth of it.
    EXPECT_NEAR(body->GetLinearVelocity().x, 2.0f - 0.5f * 0.006f / mass, 2e-6f);
}

// A part launched at 100 px/s through still water loses speed as
// dv = -k·L·0.3·v²/m per step (its leading edge alone pushes back).
TEST(Drag, APartLaunchedAt100SlowsAsTheDragRuleSays) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> c = c_Creature::m_new(dish.get());
    dish->p_AddCreature(c);
    auto part = SquarePart(dish->m_physics->m_world.get(), 0.0f, 0.0f, 10.0f);
    c->p_AddBranch(part);
    part->m_body->SetLinearVelocity(b2Vec2(100.0f, 0.0f));
    const float mass = part->m_body->GetMass();
    // The expected mass fixes the part's density at 0.05 over an area of 100. The coefficient
    // below depends on it, so a changed density stops the test here and not with a puzzling speed.
    ASSERT_NEAR(mass, 0.05f * 100.0f, 1e-4f);
    // The value is 0.015 · 10 · 0.3 / 5 = 0.009, so the first step takes 0.009 · 10000 / 60 = 1.5
    // off the speed.
    const float coeff = 0.015f * 10.0f * 0.3f / mass;
    float v = 100.0f;
    for (int i = 0; i < 60; ++i) {
        dish->p_Step();
        // The loss is computed from the speed before the step, once per step, as the engine does.
        // After 60 steps this gives about 52.
        v -= coeff * v * v / 60.0f;
    }
    const b2Vec2 got = part->m_body->GetLinearVelocity();
    EXPECT_NEAR(got.x, v, 0.01f * v);
    EXPECT_LT(got.x, 60.0f);  // without drag it would still be 100
    EXPECT_NEAR(got.y, 0.0f, 1e-3f);
    // The push on a square moving face first is symmetrical, so it must not start a turn.
    EXPECT_NEAR(part->m_body->GetAngularVelocity(), 0.0f, 1e-4f);
}

// A negative buoyancy rises and a positive one sinks, because y grows downward. A sign of 0 means
// the part must stay where it is.
struct BuoyancyCase {
    const char* name;
    float buoyancy;
    int sign;  // of the vertical speed; y grows downward
};

class Buoyancy : public testing::TestWithParam<BuoyancyCase> {};

TEST_P(Buoyancy, LightPartsRiseDensePartsSink) {
    const BuoyancyCase& c = GetParam();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    auto part = SquarePart(dish->m_physics->m_world.get(), 0.0f, 0.0f, 10.0f);
    part->m_buoyancy = c.buoyancy;
    cr->p_AddBranch(part);
    // The lift is proportional to the area, so the speed expected below holds only if the part
    // knows its area of 100.
    ASSERT_NEAR(part->m_area, 100.0f, 1e-3f);
    dish->p_Step();
    // First step: no speed yet, so no drag: dv = b·area·3 / m / 60.
    EXPECT_NEAR(part->m_body->GetLinearVelocity().y, c.buoyancy * 300.0f / 5.0f / 60.0f, 1e-4f);
    for (int i = 0; i < 120; ++i) dish->p_Step();
    const float y = part->m_body->GetPosition().y;
    // Multiplying by the sign lets one check serve both directions: a light part at y = -6 gives
    // 6, which passes the bound of 5. The neutral part has no sign to multiply by and is held near
    // zero instead.
    if (c.sign == 0) EXPECT_NEAR(y, 0.0f, 1e-6f);
    else EXPECT_GT(y * static_cast<float>(c.sign), 5.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, Buoyancy,
                         testing::Values(BuoyancyCase{"Light", -1.0f, -1}, BuoyancyCase{"Dense", 1.0f, 1},
                                         BuoyancyCase{"Neutral", 0.0f, 0}),
                         [](const testing::TestParamInfo<BuoyancyCase>& i) { return std::string(i.param.name); });

TEST(Forces, QueuedForcesActOnceAndAreEmptiedAfterTheStep) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    auto part = SquarePart(dish->m_physics->m_world.get(), 0.0f, 0.0f, 10.0f);
    // Drag is switched off so that the speed comes from the queued force alone, and the water flow
    // set below cannot push the part.
    part->m_drag = 0.0f;
    cr->p_AddBranch(part);
    part->m_pendingForces.push_back(b2Vec2(0.0f, 60.0f));
    part->m_waterFlow = b2Vec2(3.0f, 0.0f);
    dish->p_Step();
    EXPECT_TRUE(part->m_pendingForces.empty());
    EXPECT_EQ(part->m_waterFlow.x, 0.0f);
    // A force of 60 on a mass of 5 for a sixtieth of a second gives a speed of 0.2.
    EXPECT_NEAR(part->m_body->GetLinearVelocity().y, 60.0f / 5.0f / 60.0f, 1e-5f);
    dish->p_Step();
    // The speed is still 0.2 after a second step. A force left in the queue would have raised it
    // to 0.4.
    EXPECT_NEAR(part->m_body->GetLinearVelocity().y, 60.0f / 5.0f / 60.0f, 1e-5f);
}

TEST(Forces, NonFiniteForcesAndFlowsAreDroppedWithOneLine) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    auto part = SquarePart(dish->m_physics->m_world.get(), 0.0f, 0.0f, 10.0f);
    cr->p_AddBranch(part);
    part->m_body->SetLinearVelocity(b2Vec2(10.0f, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Four bad values follow: two forces, the flow and the buoyancy. They must share a single log
    // line, or a broken part would fill the log at each step.
    LogCapture log;
    part->m_pendingForces.push_back(b2Vec2(nan, 0.0f));
    part->m_pendingForces.push_back(b2Vec2(0.0f, inf));
    part->m_waterFlow = b2Vec2(inf, 0.0f);
    part->m_buoyancy = nan;
    dish->p_Step();
    const b2Vec2 p = part->m_body->GetPosition();
    const b2Vec2 v = part->m_body->GetLinearVelocity();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y));
    // Dropping the bad flow must not drop the drag with it: the part is still slowed by its own
    // motion.
    EXPECT_LT(v.x, 10.0f);  // the drag still acted
    EXPECT_EQ(log.Count("non-finite"), 1);
}

TEST(Joints, ATwoPartBranchWithAHingeKeepsItsPartsTogether) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    c_PhysicsEngine& e = *dish->m_physics;
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    auto root = SquarePart(e.m_world.get(), 0.0f, 0.0f);
    auto child = SquarePart(e.m_world.get(), 10.0f, 0.0f);
    cr->p_AddBranch(root);
    child->p_SetParent2(root.get(), false);
    cr->p_AddBranch(child);
    // The anchor is in the root's own coordinates. The same point is (-5, 0) in the child's, as
    // used for the comparison after the run.
    const b2Vec2 anchor(5.0f, 0.0f);
    b2Joint* hinge = e.p_RevolveSpringBodies(root->m_body, child->m_body, &anchor, 500.0f, 30.0f, 0.0f);
    ASSERT_TRUE(hinge);
    cr->p_AddJoint(hinge);
    EXPECT_EQ(c_PhysicsEngine::m_JointData(hinge)->m_springType, k_SPRING_REVOLUTE);
    EXPECT_EQ(c_PhysicsEngine::m_JointData(hinge)->m_damping, 1.0f);  // 0 becomes 1
    // The two parts are kicked in different directions, so the hinge has to hold against a real
    // pull for two seconds.
    child->m_body->SetLinearVelocity(b2Vec2(0.0f, 60.0f));
    root->m_body->SetLinearVelocity(b2Vec2(-40.0f, 0.0f));
    for (int i = 0; i < 120; ++i) dish->p_Step();
    const b2Vec2 a = root->m_body->GetWorldPoint(anchor);
    const b2Vec2 b = child->m_body->GetWorldPoint(b2Vec2(-5.0f, 0.0f));
    EXPECT_LT((a - b).Length(), 0.5f);
    // The limit of 30 degrees holds and the return spring pulls it back.
    const float bend = child->m_body->GetAngle() - root->m_body->GetAngle();
    // The bound is 0.525 plus 0.02 radians, the slack allowing for a small overshoot by the
    // solver.
    EXPECT_LE(std::fabs(bend), 30.0f * 0.0175f + 0.02f);
    // In Box2D, fixtures sharing a negative group do not collide, and this is what lets the hinged
    // parts overlap while they bend.
    EXPECT_TRUE(root->m_body->GetFixtureList()->GetFilterData().groupIndex < 0);
}

TEST(Joints, ARevoluteSpringBentHalfwayPullsBackAtHalfStrength) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    auto a = SquarePart(e->m_world.get(), 0.0f, 0.0f);
    auto b = SquarePart(e->m_world.get(), 10.0f, 0.0f);
    b2Joint* j = e->p_RevolveSpringBodies(a->m_body, b->m_body, nullptr, 8.0f, 30.0f, 1.0f);
    ASSERT_TRUE(j);
    // The scale multiplies the joint's own stiffness and can be changed after the joint is made;
    // p_UpdateSprings picks it up.
    c_PhysicsEngine::m_JointData(j)->m_strengthScale = 2.0f;
    // The angle is set directly and the world is not stepped, so the spring sees exactly 15 of its
    // 30 degrees.
    b->m_body->SetTransform(b->m_body->GetPosition(), 15.0f * 3.14159265f / 180.0f);
    e->p_UpdateSprings();
    auto* rj = static_cast<b2RevoluteJoint*>(j);
    // Half the limit times stiffness 8 times scale 2 gives a torque of 8.
    EXPECT_NEAR(rj->GetMaxMotorTorque(), 0.5f * 8.0f * 2.0f, 1e-3f);
    // The bend is positive, so the motor has to run at a negative speed to undo it.
    EXPECT_NEAR(rj->GetMotorSpeed(), -50.0f, 1e-2f);
    // Same body at both ends is refused.
    EXPECT_EQ(e->p_RevolveSpringBodies(a->m_body, a->m_body, nullptr, 1.0f, 30.0f, 1.0f), nullptr);
    EXPECT_EQ(e->p_WeldBodies(a->m_body, a->m_body), nullptr);
    EXPECT_EQ(e->p_SpringBodies(a->m_body, a->m_body, nullptr, nullptr, 1.0f, 0.0f, 1.0f), nullptr);
}

TEST(Joints, ARodKeepsItsLengthAndASpringOfLengthZeroTakesTheDistance) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    auto a = SquarePart(e->m_world.get(), 0.0f, 0.0f);
    auto b = SquarePart(e->m_world.get(), 30.0f, 0.0f);
    // Zero stiffness gives a rigid rod, and zero length means the present distance, here 30.
    b2Joint* rod = e->p_SpringBodies(a->m_body, b->m_body, nullptr, nullptr, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(rod);
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(rod)->GetLength(), 30.0f, 1e-4f);
    // The kick would carry a free body 50 further off within the second, so staying near 30 is the
    // rod's work.
    b->m_body->SetLinearVelocity(b2Vec2(50.0f, 0.0f));
    for (int i = 0; i < 60; ++i) e->p_Update6(1.0f / 60.0f);
    EXPECT_NEAR((b->m_body->GetPosition() - a->m_body->GetPosition()).Length(), 30.0f, 0.5f);

    auto c = SquarePart(e->m_world.get(), 0.0f, 100.0f);
    auto d = SquarePart(e->m_world.get(), 40.0f, 100.0f);
    // With a stiffness and a length of its own, the joint starts at 40 and has to draw in to 20.
    b2Joint* spring = e->p_SpringBodies(c->m_body, d->m_body, nullptr, nullptr, 2.0f, 20.0f, 0.7f);
    ASSERT_TRUE(spring);
    // Ten seconds, long enough for the swing of the spring to die down before the distance is
    // measured.
    for (int i = 0; i < 600; ++i) e->p_Update6(1.0f / 60.0f);
    EXPECT_NEAR((d->m_body->GetPosition() - c->m_body->GetPosition()).Length(), 20.0f, 1.0f);
}

TEST(Joints, JointsDyingWithTheirBodyAreClearedFromEveryOwner) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    c_PhysicsEngine& e = *dish->m_physics;
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    auto root = SquarePart(e.m_world.get(), 0.0f, 0.0f);
    auto child = SquarePart(e.m_world.get(), 10.0f, 0.0f);
    cr->p_AddBranch(root);
    child->p_SetParent2(root.get(), false);
    cr->p_AddBranch(child);
    b2Joint* hinge = e.p_RevolveSpringBodies(root->m_body, child->m_body, nullptr, 5.0f, 30.0f, 1.0f);
    b2Joint* weld = e.p_WeldBodies(root->m_body, child->m_body);
    cr->p_AddJoint(hinge);
    cr->p_AddJoint(weld);
    Ref<c_Muscle> m = c_Muscle::m_new();
    auto unit = c_MotorUnit::m_new();
    // The joint is put on the unit by hand, so the test covers a muscle joint made outside
    // p_AddMotorUnit. The muscle must still learn of its end.
    unit->m_joint = e.p_SpringBodies(root->m_body, child->m_body, nullptr, nullptr, 1.0f, 0.0f, 0.5f);
    m->m_units.push_back(unit);
    cr->p_AddMuscle(m);
    // Of the three joints made above, only one is on the engine's spring list.
    ASSERT_EQ(e.m_springs.size(), 1u);
    // The body goes straight through the world, not through the creature.
    e.p_DestroyBody(child->m_body);
    e.p_DestroyBody(child->m_body);  // twice is harmless
    EXPECT_TRUE(cr->m_joints.empty());
    EXPECT_EQ(unit->m_joint, nullptr);
    EXPECT_TRUE(e.m_springs.empty());
    for (int i = 0; i < 3; ++i) dish->p_Step();  // the muscle reads no freed joint
    // Destroying a joint twice is harmless too.
    auto other = SquarePart(e.m_world.get(), 50.0f, 0.0f);
    b2Joint* w = e.p_WeldBodies(root->m_body, other->m_body);
    e.p_DestroyJoint(w);
    // The count covers the whole world: the three joints died with the child, and the later weld
    // was destroyed by hand.
    EXPECT_EQ(e.m_world->GetJointCount(), 0);
}

TEST(Filters, CategoryNamesMapToBitsAndRemoveToggles) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    EXPECT_EQ(c_PhysicsEngine::m_CollisionCategory.at("main"), 1);
    EXPECT_EQ(c_PhysicsEngine::m_CollisionCategory.at("terrain"), 2);
    EXPECT_EQ(c_PhysicsEngine::m_CollisionCategory.at("currents"), 4);
    b2Filter f;
    // A new b2Filter already carries category bit 1, so it is cleared first. Otherwise adding
    // "main" would show nothing.
    f.categoryBits = 0;
    // The capital letter checks that names are matched without regard to case.
    c_PhysicsEngine::p_CollisionCategoryAdd(f, "Main");
    EXPECT_EQ(f.categoryBits, 1);
    f.maskBits = 0xFFFF;
    // Removing flips the bit: 0xFFFF becomes 0xFFFD, and the same call again restores 0xFFFF. A
    // caller must therefore know that the bit is set before removing it.
    c_PhysicsEngine::p_CollisionMaskRemove(f, "terrain");
    EXPECT_EQ(f.maskBits, 0xFFFD);
    c_PhysicsEngine::p_CollisionMaskRemove(f, "terrain");
    EXPECT_EQ(f.maskBits, 0xFFFF);
    LogCapture log;
    // An unknown name leaves the mask as it was and logs one line.
    c_PhysicsEngine::p_CollisionMaskAdd(f, "lava");
    EXPECT_EQ(f.maskBits, 0xFFFF);
    EXPECT_EQ(log.Count("ERROR : collision category unrecognized : 'lava'"), 1);
}

// Two overlapping parts of one creature never touch; parts of two creatures
// do. The creature's id is far beyond what a 16-bit group could hold.
TEST(Groups, ACreatureDoesNotCollideWithItselfButTwoCreaturesCollide) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    c_PhysicsEngine& e = *dish->m_physics;
    Ref<c_Creature> one = c_Creature::m_new(dish.get());
    Ref<c_Creature> two = c_Creature::m_new(dish.get());
    // A signed 16-bit group ends at 32767, so these ids cannot serve as groups. The dish has to
    // hand out separate numbers, which are read from m_group below.
    one->m_id = 40000;
    two->m_id = 99998;
    dish->p_AddCreature(one);
    dish->p_AddCreature(two);
    auto a1 = SquarePart(e.m_world.get(), 0.0f, 0.0f);
    auto a2 = SquarePart(e.m_world.get(), 4.0f, 0.0f);
    a2->p_SetParent2(a1.get(), false);
    one->p_AddBranch(a1);
    one->p_AddBranch(a2);
    auto b1 = SquarePart(e.m_world.get(), 100.0f, 0.0f);
    two->p_AddBranch(b1);
    ASSERT_LT(one->m_group, 0);
    ASSERT_LT(two->m_group, 0);
    EXPECT_NE(one->m_group, two->m_group);

    int ownContacts = 0, crossContacts = 0;
    // Takes a body's user data for its part. This holds here because the test puts nothing but
    // parts into the world.
    auto owner = [](b2Fixture* f) {
        return reinterpret_cast<c_Branch*>(f->GetBody()->GetUserData().pointer)->m_creature;
    };
    for (int i = 0; i < 30; ++i) {
        dish->p_Step();
        for (b2Contact* c = e.m_world->GetContactList(); c; c = c->GetNext()) {
            // Box2D lists a contact as soon as the bounding boxes of two fixtures overlap, so the
            // shapes themselves may still be apart.
            if (!c->IsTouching()) continue;
            if (owner(c->GetFixtureA()) == owner(c->GetFixtureB())) ++ownContacts;
            else ++crossContacts;
        }
    }
    EXPECT_EQ(ownContacts, 0);
    EXPECT_EQ(crossContacts, 0);
    // Now push the second creature into the first.
    b1->m_body->SetTransform(b2Vec2(8.0f, 0.0f), 0.0f);
    bool begun = false;
    for (int i = 0; i < 5; ++i) {
        // The step is taken apart by hand because the begun contacts must be read between the
        // world step and the manager's p_Update, which empties the list.
        e.p_UpdateCreaturePhysics();
        e.m_world->Step(1.0f / 60.0f, 12, 3);
        for (b2Contact* c : e.m_contactManager->m_begunContacts)
            if (owner(c->GetFixtureA()) != owner(c->GetFixtureB())) begun = true;
        for (b2Contact* c = e.m_world->GetContactList(); c; c = c->GetNext())
            if (c->IsTouching() && owner(c->GetFixtureA()) == owner(c->GetFixtureB())) ++ownContacts;
        e.m_contactManager->p_Update();
    }
    EXPECT_TRUE(begun);
    EXPECT_EQ(ownContacts, 0);
}

TEST(Groups, GroupsAreHandedOutPerDishAndReused) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    Ref<c_PhysicsEngine> other = c_PhysicsEngine::m_new();
    // Groups count down from -1, because Box2D reads a negative group as "do not collide with each
    // other".
    const int16_t g1 = e->p_AllocateGroup();
    const int16_t g2 = e->p_AllocateGroup();
    EXPECT_EQ(g1, -1);
    EXPECT_EQ(g2, -2);
    EXPECT_EQ(other->p_AllocateGroup(), -1);  // another dish counts on its own
    e->p_ReleaseGroup(g1);
    e->p_ReleaseGroup(g1);  // twice gives it back once
    // The released -1 is handed out again before a new number. Had the second release counted, the
    // next call would return -1 too, and two creatures would pass through each other.
    EXPECT_EQ(e->p_AllocateGroup(), -1);
    EXPECT_EQ(e->p_AllocateGroup(), -3);
    e->p_ReleaseGroup(5);  // not a group of this dish: ignored
    // The number -200 has the right sign but was not handed out, so giving it back must not put it
    // up for use.
    e->p_ReleaseGroup(-200);
    EXPECT_EQ(e->p_AllocateGroup(), -4);
    // Every group taken: the 32768th and the next.
    Ref<c_PhysicsEngine> full = c_PhysicsEngine::m_new();
    int16_t last = 0;
    // There are 32768 negative values in 16 bits, and the last one is -32768. One step further
    // would wrap round to a positive group.
    for (int i = 0; i < 32768; ++i) last = full->p_AllocateGroup();
    EXPECT_EQ(last, -32768);
    LogCapture log;
    // When nothing is left the answer is 0, which Box2D treats as no group, so the category and
    // mask bits decide.
    EXPECT_EQ(full->p_AllocateGroup(), 0);
    EXPECT_EQ(log.Count("no collision group left"), 1);
}

TEST(Groups, TheCreatureGivesItsGroupBackWhenItLeavesTheDish) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> one = c_Creature::m_new(dish.get());
    dish->p_AddCreature(one);
    one->p_AddBranch(SquarePart(dish->m_physics->m_world.get(), 0.0f, 0.0f));
    const int16_t g = one->m_group;
    LogCapture log;
    dish->p_RemoveCreature(one);
    // Getting the same number back shows that it was released on leaving, while `one` still keeps
    // the creature itself alive.
    EXPECT_EQ(dish->m_physics->p_AllocateGroup(), g);
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), 0);
}

TEST(Contacts, ListenersTrackPositionsOfTheirFixtureAndLeaveWhenGone) {
    Ref<c_PhysicsEngine> e = c_PhysicsEngine::m_new();
    auto a = SquarePart(e->m_world.get(), 0.0f, 0.0f);
    // Squares of side 10 at 0 and 9 overlap between x = 4 and x = 5, so the contact point should
    // lie near 4.5.
    auto b = SquarePart(e->m_world.get(), 9.0f, 0.0f);
    Ref<c_ContactListener> l = c_ContactListener::m_new(e.get(), a->m_body->GetFixtureList());
    Ref<c_ContactListener> blind = c_ContactListener::m_new(e.get(), nullptr);
    // Set before the world step, since the position is recorded when the contact arises.
    l->m_trackPositions = true;
    EXPECT_EQ(e->m_contactManager->m_listeners.size(), 2u);
    // The world is stepped directly, so the begun contacts remain until p_Update is called further
    // down.
    e->m_world->Step(1.0f / 60.0f, 12, 3);
    // The test must stop here when the list is empty, since front() on an empty list is undefined.
    ASSERT_FALSE(e->m_contactManager->m_begunContacts.empty());
    b2Contact* c = e->m_contactManager->m_begunContacts.front();
    const b2Vec2* p = l->p_GetPosition2(c);
    ASSERT_TRUE(p);
    EXPECT_NEAR(p->x, 4.5f, 1.0f);
    LogCapture log;
    EXPECT_EQ(blind->p_GetPosition2(c), nullptr);
    EXPECT_EQ(log.Count("ERROR : tried to find position of contact without tracking it."), 1);
    e->m_contactManager->p_Update();
    EXPECT_TRUE(e->m_contactManager->m_begunContacts.empty());
    // Releasing the last reference takes the listener off the manager's list. The list must
    // therefore not own its listeners, or this one would stay alive.
    blind.reset();
    EXPECT_EQ(e->m_contactManager->m_listeners.size(), 1u);
}

}  // namespace

namespace {

TEST(Joints, JointDataCopiesItsAnchorsAndMendsZeroDamping) {
    b2Vec2 a(3.0f, 4.0f);
    // The second anchor is null and has to come out as (0, 0), not be read through.
    Ref<c_JointData> d = c_JointData::m_new2(k_SPRING_REVOLUTE, 5.0f, 0.0f, &a, nullptr);
    a.Set(9.0f, 9.0f);  // later changes of the caller's vector move nothing
    EXPECT_EQ(d->m_anchorA.x, 3.0f);
    EXPECT_EQ(d->m_anchorB.x, 0.0f);
    EXPECT_EQ(d->m_anchorB.y, 0.0f);
    EXPECT_EQ(d->m_damping, 1.0f);
    EXPECT_EQ(d->m_stiffness, 5.0f);
    // The plain number pins the value behind k_SPRING_REVOLUTE, so renumbering the constants fails
    // here.
    EXPECT_EQ(d->m_springType, 2);
    EXPECT_EQ(d->m_strengthScale, 1.0f);
    EXPECT_TRUE(d->m_active);
}

}  // namespace
