// Limbs latched onto creatures and cut out again, in a real physics world;
// the limb record's own small operations; the limb categories.
#include <gtest/gtest.h>

#include <cmath>

#include "creature/limbscripts.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "geom/zelcolor.h"
#include "limbbody_util.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "scene2d/drawlayer.h"
#include "scene2d/sprite.h"
#include "scene2d/spritebehavior.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"
#include "script/scope.h"
#include "script/value.h"
#include "script/vm.h"

using vt_test::FixtureDrawing;
using vt_test::LimbBench;
using vt_test::LogCapture;

namespace {

// Builds an arm limb from a drawing in a real physics world, latches it to a creature's core and
// cuts it off again, checking after each step who holds the parts, joints, organs and muscles.
// Latched is the common start: it places the limb beside the core but leaves the call to
// p_LatchToCreature to the test. Cutting hands parts back to a limb, which can be placed and
// latched again. Further tests cover the limb's collision bits and position, the category names
// seen by scripts, the lights drawn by parts, and a muscle driven through its neuron.
constexpr float k_D2R = 0.017453292f;

// Steps the dish's world alone (no brains), as the live dish does.
void StepWorld(c_DishEngine* dish, int32_t steps) {
    for (int32_t i = 0; i < steps; ++i) dish->m_physics->p_Update6(c_DishEngine::m_STEP);
}

// Compares addresses, because the creature holds counted references while the tests keep plain
// pointers to the parts.
bool Holds(const c_Creature& c, const c_Branch* b) {
    for (const Ref<c_Branch>& x : c.m_branches)
        if (x.get() == b) return true;
    return false;
}

// The arm limb at a scale, placed with its root right of the core.
struct Latched {
    // Declared first and therefore destroyed last, so the creature reference below is released
    // while the bench and its dish still exist.
    LimbBench bench;
    Ref<c_Creature> creature;
    c_Branch* body = nullptr;
    c_Branch* arm = nullptr;
    // A plain pointer to a joint of the physics world. It stays good through latching and through
    // a cut at the root, but not through a cut at the arm, which destroys the hinge.
    b2Joint* hinge = nullptr;

    explicit Latched(float scale) {
        creature = vt_test::CoreCreature(bench.dish.get());
        EXPECT_EQ(bench.Build(FixtureDrawing("arm.svg"), scale), 0);
        // The at calls throw if the drawing gave fewer parts or joints than expected, so the test
        // fails here instead of reading past the end.
        body = bench.limb->m_parts.at(0);
        arm = bench.limb->m_parts.at(1);
        hinge = bench.limb->m_joints.at(0);
        // The root's left end a little inside the core's right edge.
        const c_Vector2 at(20.0f + 20.0f * scale, 0.0f);
        // The root reaches 20 * scale to either side of its centre, so its left end is at x = 20
        // whatever the scale: at scale 2 the centre is at 60 and 60 - 40 = 20. The core's right
        // edge is near 22, which leaves a small overlap.
        bench.limb->p_SetPositionAndAngle2(&at, 0.0f);
    }
};

TEST(LimbLatch, ALimbLatchesAtAScaleWithItsJointLimitsMotorOrganAndMuscle) {
    // Three scales show that lengths follow the scale while the joint's angle limit does not.
    for (const float scale : {0.5f, 1.0f, 2.0f}) {
        Latched t(scale);
        c_Creature& c = *t.creature;
        c_Branch* core = c.m_core;
        LogCapture log;
        // The last argument asks for growing parts; false attaches them at full size.
        t.bench.limb->p_LatchToCreature(&c, core, false);
        EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();

        // The core plus the two parts of the arm limb.
        ASSERT_EQ(c.m_branches.size(), 3u);
        EXPECT_EQ(c.m_branches[0].get(), core);
        EXPECT_TRUE(Holds(c, t.body));
        EXPECT_TRUE(Holds(c, t.arm));
        EXPECT_EQ(t.body->m_parent, core);
        EXPECT_EQ(t.body->m_creature, &c);
        EXPECT_TRUE(t.body->m_isLimbBase);
        EXPECT_FALSE(t.arm->m_isLimbBase);
        // The creature holds the parts now, the limb no longer.
        EXPECT_TRUE(t.bench.limb->m_heldParts.empty());
        EXPECT_TRUE(t.bench.limb->m_joints.empty());
        // m_parts still lists the parts after latching, but without holding them; m_heldParts is
        // the list that tells whether the limb owns them.
        EXPECT_EQ(t.bench.limb->m_parts.size(), 2u);

        // A weld to the core, and the hinge with its limits and motor.
        b2Joint* weld = vt_test::JointBetween(c.m_joints, core->m_body, t.body->m_body);
        ASSERT_TRUE(weld);
        EXPECT_EQ(weld->GetType(), e_weldJoint);
        ASSERT_TRUE(vt_test::JointBetween(c.m_joints, t.body->m_body, t.arm->m_body));
        auto* hinge = static_cast<b2RevoluteJoint*>(t.hinge);
        // Joint limits are in radians in Box2D, so the 115 degrees are converted, and they are the
        // same at each scale.
        EXPECT_NEAR(hinge->GetUpperLimit(), 115.0f * k_D2R, 1e-5f);
        EXPECT_TRUE(hinge->IsMotorEnabled());
        // Anchored at the scaled joint centre.
        EXPECT_NEAR((hinge->GetAnchorA() - t.body->m_body->GetPosition()).x, 20.0f * scale, 1e-3f * scale * 20.0f);

        // Every fixture carries the creature's group.
        ASSERT_LT(c.m_group, 0);
        // Box2D lets no two fixtures with the same negative group index collide. Without the
        // shared group the root, which overlaps the core, would be pushed away from it.
        for (c_Branch* b : {t.body, t.arm})
            for (b2Fixture* f = b->m_body->GetFixtureList(); f; f = f->GetNext())
                EXPECT_EQ(f->GetFilterData().groupIndex, c.m_group);

        // The eye got its cell in the creature's brain.
        ASSERT_TRUE(t.arm->m_organ);
        // Latching is what gives the organ its neuron when it joins the creature's brain.
        ASSERT_TRUE(t.arm->m_organ->m_neuron);
        EXPECT_EQ(t.arm->m_organ->p_brain(), c.m_brain);
        // The arm lies right of the creature's middle: so does its cell.
        ASSERT_TRUE(t.arm->m_organ->m_neuron->m_tile);
        EXPECT_GT(t.arm->m_organ->m_neuron->m_tile->m_position->p_x(), 0.0f);
        // The drawing's muscle: one muscle with one unit from arm to body.
        ASSERT_EQ(c.m_muscles.size(), 1u);
        ASSERT_EQ(c.m_muscles[0]->m_units.size(), 1u);
        EXPECT_TRUE(c.m_muscles[0]->m_neuron);
    }
}

TEST(LimbLatch, TheLatchedLimbStaysTogetherAndItsHingeSpringsBack) {
    Latched t(1.0f);
    c_Creature& c = *t.creature;
    t.bench.limb->p_LatchToCreature(&c, c.m_core, false);
    // Taken in the core's own frame, so the creature may drift or turn as a whole without
    // upsetting the comparison at the end.
    const b2Vec2 coreToBody = c.m_core->m_body->GetLocalPoint(t.body->m_body->GetPosition());
    // Bend the arm by 60 degrees about the hinge and let the spring work.
    auto* hinge = static_cast<b2RevoluteJoint*>(t.hinge);
    const b2Vec2 pivot = hinge->GetAnchorA();
    const float a = 60.0f * k_D2R;
    // SetTransform turns a body about its own origin, so the position has to be turned about the
    // pivot as well, or the hinge's two anchors would come apart. An offset of (20, 0) turned by
    // 60 degrees becomes about (10, 17.3).
    const b2Vec2 d = t.arm->m_body->GetPosition() - pivot;
    t.arm->m_body->SetTransform(
        pivot + b2Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a)), a);
    // One step is enough for the spring to set the motor. The arm was bent to a positive angle, so
    // a negative speed drives it back.
    StepWorld(t.bench.dish.get(), 1);
    EXPECT_GT(hinge->GetMaxMotorTorque(), 0.0f);
    EXPECT_LT(hinge->GetMotorSpeed(), 0.0f);
    // With the step above this makes 120, after which the arm must have come back at least
    // halfway, to under 30 degrees.
    StepWorld(t.bench.dish.get(), 119);
    EXPECT_LT(std::fabs(hinge->GetJointAngle()), 60.0f * k_D2R * 0.5f);
    // The weld keeps the root where it was latched.
    const b2Vec2 now = c.m_core->m_body->GetLocalPoint(t.body->m_body->GetPosition());
    // Box2D solves a weld by iteration, so a small drift is allowed.
    EXPECT_NEAR(now.x, coreToBody.x, 1.0f);
    EXPECT_NEAR(now.y, coreToBody.y, 1.0f);
}

TEST(LimbLatch, GrowingMakesThePartsGrowFromTheLatchPoint) {
    Latched t(1.0f);
    // True asks for the growing effect.
    t.bench.limb->p_LatchToCreature(t.creature.get(), t.creature->m_core, true);
    ASSERT_FALSE(t.arm->m_bodySprites.empty());
    for (const Ref<c_ZelSprite>& s : t.arm->m_bodySprites) {
        int32_t grows = 0;
        for (const Ref<c_SpriteBehavior>& b : s->m_behaviors)
            if (b->m_name == "growfrom") {
                ++grows;
                // The arm's sprites take the root's position as their origin, not the arm's own,
                // so the limb unfolds from one point. The count below makes sure the behaviour was
                // added once per sprite.
                EXPECT_EQ(b->p_Param("fromx"), t.body->m_body->GetPosition().x);
            }
        EXPECT_EQ(grows, 1);
    }
}

TEST(LimbLatch, AnUnembodiedLimbIsRefusedAndNothingChanges) {
    LimbBench bench;
    Ref<c_Creature> c = vt_test::CoreCreature(bench.dish.get());
    bench.Build(FixtureDrawing("arm.svg"));
    // Without a dish the limb counts as not embodied, even though its parts already have bodies.
    bench.limb->m_dish = nullptr;
    LogCapture log;
    bench.limb->p_LatchToCreature(c.get(), c->m_core, false);
    EXPECT_EQ(log.Count("ERROR: Must embody a limb before it can be attached!"), 1);
    EXPECT_EQ(c->m_branches.size(), 1u);
    // After the refusal both parts still belong to the limb, and the creature has nothing but its
    // core.
    EXPECT_EQ(bench.limb->m_heldParts.size(), 2u);
    // Gives the dish back before the bench's destructor calls p_Destroy on the limb.
    bench.limb->m_dish = bench.dish.get();
}

TEST(LimbLatch, ALimbOfAnotherDishIsRefused) {
    LimbBench bench;
    // A second dish means a second physics world. Box2D joints can only connect bodies of one
    // world, so the limb has to be refused before a joint is made.
    Ref<c_DishEngine> other = c_DishEngine::m_new();
    Ref<c_Creature> c = vt_test::CoreCreature(other.get());
    bench.Build(FixtureDrawing("arm.svg"));
    LogCapture log;
    bench.limb->p_LatchToCreature(c.get(), c->m_core, false);
    EXPECT_EQ(log.Count("ERROR: a limb can only latch onto a part of a creature of its own dish"), 1);
    EXPECT_EQ(c->m_branches.size(), 1u);
    EXPECT_EQ(vt_test::JointCount(other->m_physics->m_world.get()), 0);
}

TEST(LimbLatch, TheCoreComesFromTheCoreDrawing) {
    LimbBench bench;
    LogCapture log;
    Ref<c_Creature> c = vt_test::CoreCreature(bench.dish.get());
    ASSERT_TRUE(c->m_core);
    ASSERT_EQ(c->m_branches.size(), 1u);
    EXPECT_EQ(c->m_branches[0].get(), c->m_core);
    EXPECT_EQ(c->m_core->m_drag, 0.0f);
    for (b2Fixture* f = c->m_core->m_body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetDensity(), 0.1f);
        // Eight corners are Box2D's default limit for a polygon, so a more detailed outline has to
        // be split or simplified.
        EXPECT_LE(static_cast<const b2PolygonShape*>(f->GetShape())->m_count, 8);
    }
    EXPECT_GT(c->m_mass, 0.0f);
    // Its hull is cut down to a shape the physics library takes.
    ASSERT_TRUE(c->m_core->m_hullShape);
    EXPECT_EQ(c->m_core->m_hullShape->m_count, 8);
    // A second core is not made.
    c->p_AddCore();
    EXPECT_EQ(c->m_branches.size(), 1u);
    // A creature without a dish has no world to put a body in: p_AddCore then does nothing, and
    // the error count below shows that it stays silent.
    Ref<c_Creature> loose = c_Creature::m_new(nullptr);
    loose->p_AddCore();
    EXPECT_TRUE(loose->m_branches.empty());
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

// ---------------------------------------------------------------- cutting

TEST(LimbCut, CuttingTheLimbLeavesTheCreatureWholeAndTheLimbLatchesAgain) {
    Latched t(1.0f);
    c_Creature& c = *t.creature;
    // A second arm on the other side keeps its joints through the cut.
    LimbBench second;
    second.dish = t.bench.dish;  // share the world
    // The bench's constructor pointed the limb at the dish that was just replaced, so it must be
    // pointed at the shared one before the limb is built.
    second.limb->m_dish = t.bench.dish.get();
    ASSERT_EQ(second.Build(FixtureDrawing("arm.svg")), 0);
    const c_Vector2 left(-40.0f, 0.0f);
    // Turned by 180 degrees the arm points away from the core, and the root's end near the core
    // lies at -40 + 20 = -20, just inside the left edge.
    second.limb->p_SetPositionAndAngle2(&left, 180.0f);
    t.bench.limb->p_LatchToCreature(&c, c.m_core, false);
    second.limb->p_LatchToCreature(&c, c.m_core, false);
    // The core and two limbs of two parts give 5 branches; a weld and a hinge per limb give 4
    // joints. Muscles are counted apart from m_joints.
    ASSERT_EQ(c.m_branches.size(), 5u);
    ASSERT_EQ(c.m_joints.size(), 4u);
    ASSERT_EQ(c.m_muscles.size(), 2u);
    b2World* world = t.bench.World();
    // Cutting moves parts from one owner to another, so the number of bodies in the world must be
    // the same before and after.
    const int32_t bodies = vt_test::BodyCount(world);

    LogCapture log;
    Ref<c_Limb> cut = c_LimbEmbodyment::m_MakeLimbFromCreatureBranch(&c, t.body);
    ASSERT_TRUE(cut);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    // The creature keeps its core and the other arm with their joints.
    ASSERT_EQ(c.m_branches.size(), 3u);
    EXPECT_FALSE(Holds(c, t.body));
    EXPECT_FALSE(Holds(c, t.arm));
    EXPECT_EQ(c.m_joints.size(), 2u);
    EXPECT_FALSE(vt_test::JointBetween(c.m_joints, c.m_core->m_body, t.body->m_body));
    EXPECT_EQ(c.m_muscles.size(), 1u);
    for (const Ref<c_Branch>& b : c.m_branches) EXPECT_TRUE(b->p_IsAlive());
    // The core's child list is separate from m_branches, so the cut has to take the part out of
    // both.
    for (c_Branch* child : c.m_core->m_children) EXPECT_NE(child, t.body);
    // The limb holds the cut parts and the inner hinge; the weld is gone.
    ASSERT_EQ(cut->m_parts.size(), 2u);
    // The cut part comes first, which makes it the root that gives the limb its position and
    // angle.
    EXPECT_EQ(cut->m_parts[0], t.body);
    EXPECT_EQ(cut->m_parts[1], t.arm);
    EXPECT_EQ(cut->m_heldParts.size(), 2u);
    EXPECT_EQ(t.body->m_parent, nullptr);
    EXPECT_EQ(t.arm->m_parent, t.body);
    ASSERT_EQ(cut->m_joints.size(), 1u);
    // The very same joint as before the cut, not a rebuilt one.
    EXPECT_EQ(cut->m_joints[0], t.hinge);
    EXPECT_EQ(cut->m_dish, t.bench.dish.get());
    EXPECT_TRUE(t.body->m_isLimbBase);
    EXPECT_EQ(vt_test::BodyCount(world), bodies);
    // The remaining muscle has a joint in the world too, which is why this count is higher than
    // the creature's joints and the cut hinge together.
    EXPECT_EQ(vt_test::JointCount(world), 2 + 1 + 1);  // the second arm's weld and hinge, the cut hinge, a muscle
    // Stepping here lets the world run with the cut limb loose beside the creature, so a leftover
    // link to a removed joint would have a chance to show.
    StepWorld(t.bench.dish.get(), 30);

    // Latched again at another place.
    const c_Vector2 below(0.0f, 40.0f);
    cut->p_SetPositionAndAngle2(&below, 90.0f);
    // The limb made by the cut latches like one built from a drawing: its parts pass to the
    // creature and a new weld brings the joints back to 4.
    cut->p_LatchToCreature(&c, c.m_core, false);
    EXPECT_EQ(c.m_branches.size(), 5u);
    EXPECT_EQ(c.m_joints.size(), 4u);
    EXPECT_TRUE(cut->m_heldParts.empty());
    EXPECT_EQ(t.body->m_parent, c.m_core);
    StepWorld(t.bench.dish.get(), 30);
}

TEST(LimbCut, TheCoreAndStrangePartsCannotBeCut) {
    LimbBench bench;
    Ref<c_Creature> c = vt_test::CoreCreature(bench.dish.get());
    // The second creature lives in the same dish, so the refusal below is about who holds the part
    // and not about the world.
    Ref<c_Creature> other = vt_test::CoreCreature(bench.dish.get());
    LogCapture log;
    EXPECT_FALSE(c_LimbEmbodyment::m_MakeLimbFromCreatureBranch(c.get(), c->m_core));
    EXPECT_FALSE(c_LimbEmbodyment::m_MakeLimbFromCreatureBranch(c.get(), other->m_core));
    // A null creature gives null without adding to either message, so both counts below stay at 1.
    EXPECT_FALSE(c_LimbEmbodyment::m_MakeLimbFromCreatureBranch(nullptr, c->m_core));
    EXPECT_EQ(log.Count("ERROR: the core of a creature cannot be cut off"), 1);
    EXPECT_EQ(log.Count("ERROR: tried to cut a part its creature does not hold"), 1);
    EXPECT_EQ(c->m_branches.size(), 1u);
}

TEST(LimbCut, CuttingAPartInTheMiddleTakesEverythingBelowIt) {
    Latched t(1.0f);
    c_Creature& c = *t.creature;
    t.bench.limb->p_LatchToCreature(&c, c.m_core, false);
    // The cut is made at the arm, not at the root, so the body stays on the creature. The hinge is
    // destroyed with this call, and t.hinge must not be used afterwards.
    Ref<c_Limb> cut = c_LimbEmbodyment::m_MakeLimbFromCreatureBranch(&c, t.arm);
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->m_parts.size(), 1u);
    EXPECT_EQ(cut->m_parts[0], t.arm);
    // The hinge joined the cut part to the rest: it is destroyed.
    EXPECT_TRUE(cut->m_joints.empty());
    EXPECT_EQ(c.m_branches.size(), 2u);
    // The weld between core and body is the joint that is left.
    EXPECT_EQ(c.m_joints.size(), 1u);
    // The muscle from body to arm would pull on the cut part: it is gone.
    EXPECT_TRUE(c.m_muscles.empty());
    EXPECT_TRUE(t.body->m_children.empty());
    cut->p_Destroy();
    // Destroying the cut limb removes the arm's body alone; the core and the limb's root remain.
    EXPECT_EQ(vt_test::BodyCount(t.bench.World()), 2);
}

TEST(LimbCut, DestroyingAnUnlatchedLimbRemovesItsBodiesAndJoints) {
    LimbBench bench;
    ASSERT_EQ(bench.Build(FixtureDrawing("arm.svg")), 0);
    EXPECT_EQ(vt_test::BodyCount(bench.World()), 2);
    EXPECT_EQ(vt_test::JointCount(bench.World()), 1);
    bench.limb->p_Destroy();
    EXPECT_EQ(vt_test::BodyCount(bench.World()), 0);
    EXPECT_EQ(vt_test::JointCount(bench.World()), 0);
    // Both lists are emptied, so a repeated call finds nothing to destroy. The bench's destructor
    // relies on this as well, as it calls p_Destroy once more.
    EXPECT_TRUE(bench.limb->m_parts.empty());
    EXPECT_TRUE(bench.limb->m_joints.empty());
    bench.limb->p_Destroy();  // twice is harmless
}

// ---------------------------------------------------------------- the limb record

TEST(LimbRecord, AddingAPartTwiceKeepsOneEntry) {
    LimbBench bench;
    Ref<c_BranchPoly> p = c_BranchPoly::m_Create(bench.World(), b2Vec2(0, 0), 0.0f, {}, nullptr, nullptr);
    bench.limb->p_AddBranch(p);
    bench.limb->p_AddBranch(p);
    // Both lists must skip the duplicate, the one that names the parts and the one that holds
    // them.
    EXPECT_EQ(bench.limb->m_parts.size(), 1u);
    EXPECT_EQ(bench.limb->m_heldParts.size(), 1u);
    EXPECT_EQ(p->m_limb, bench.limb);
}

struct BitCase {
    std::string name;
    // Chooses the method under test: true calls p_AddCollisionMask, false p_AddCollisionCategory,
    // once for each index in calls.
    bool mask;
    std::vector<int32_t> calls;
    uint16_t expected;
};

void PrintTo(const BitCase& c, std::ostream* os) { *os << c.name; }

class LimbCollisionBits : public testing::TestWithParam<BitCase> {};

TEST_P(LimbCollisionBits, FollowTheIndex) {
    // A new limb starts with mask 0xFFFF and category 0x0001, as the cases with ignored indexes
    // show.
    Ref<c_Limb> limb = c_Limb::m_new();
    for (int32_t i : GetParam().calls) {
        if (GetParam().mask) limb->p_AddCollisionMask(i);
        else limb->p_AddCollisionCategory(i);
    }
    EXPECT_EQ(GetParam().mask ? limb->m_filter.maskBits : limb->m_filter.categoryBits, GetParam().expected);
}

// A mask call flips its bit: index 1 turns 0xFFFF into 0xFFFD, and a second call restores it. A
// category call sets its bit and keeps the others: index 2 gives 0x0001 | 0x0004 = 0x0005, and
// index 0 changes nothing. Indexes outside 0 to 15 do not fit the 16 bits and are ignored.
INSTANTIATE_TEST_SUITE_P(
    Calls, LimbCollisionBits,
    testing::Values(BitCase{"maskOnceClears", true, {1}, 0xFFFD}, BitCase{"maskTwiceRestores", true, {1, 1}, 0xFFFF},
                    BitCase{"maskTopBit", true, {15}, 0x7FFF}, BitCase{"maskSixteenIgnored", true, {16}, 0xFFFF},
                    BitCase{"maskNegativeIgnored", true, {-1}, 0xFFFF}, BitCase{"categoryTwo", false, {2}, 0x0005},
                    BitCase{"categoryZeroKeeps", false, {0}, 0x0001}, BitCase{"categoryTopBit", false, {15}, 0x8001},
                    BitCase{"categorySixteenIgnored", false, {16}, 0x0001},
                    BitCase{"categoryNegativeIgnored", false, {-1}, 0x0001}),
    [](const testing::TestParamInfo<BitCase>& info) { return info.param.name; });

TEST(LimbRecord, PositionAndAngleComeFromTheFirstPart) {
    LimbBench bench;
    ASSERT_EQ(bench.Build(FixtureDrawing("arm.svg")), 0);
    // Built where drawn: the root sits on its own limb offset.
    Ref<c_Vector2> at = bench.limb->p_GetPosition();
    EXPECT_NEAR(at->p_x(), 0.0f, 1e-4f);
    EXPECT_NEAR(at->p_y(), 0.0f, 1e-4f);
    EXPECT_NEAR(bench.limb->p_GetAngle(), 0.0f, 1e-6f);
    c_Branch* root = bench.limb->m_parts[0];
    root->m_body->SetTransform(root->m_body->GetPosition(), -90.0f * k_D2R);
    // The angle is reported as a positive turn: -90 degrees comes back as 270, which is 4.712389
    // radians.
    EXPECT_NEAR(bench.limb->p_GetAngle(), 4.712389f, 1e-5f);
    // Placing moves the whole tree: the arm follows its root.
    const c_Vector2 target(100.0f, 50.0f);
    bench.limb->p_SetPositionAndAngle2(&target, 0.0f);
    // The arm was left behind when the root alone was turned above. Placing works the arm's
    // position out from its root again, so the gap is (40, 0) as drawn; merely turning both back
    // by 90 degrees would have swung the arm out of line.
    const b2Vec2 gap = bench.limb->m_parts[1]->m_body->GetPosition() - root->m_body->GetPosition();
    EXPECT_NEAR(gap.x, 40.0f, 1e-3f);
    EXPECT_NEAR(gap.y, 0.0f, 1e-3f);
    EXPECT_NEAR(bench.limb->p_GetPosition()->p_x(), 100.0f, 1e-3f);
    bench.limb->p_SetPositionAndAngle2(nullptr, 0.0f);  // nothing
    EXPECT_NEAR(bench.limb->p_GetPosition()->p_x(), 100.0f, 1e-3f);
    // A limb without parts has no first part to ask and reports 0.
    EXPECT_EQ(c_Limb::m_new()->p_GetAngle(), 0.0f);
}

// ---------------------------------------------------------------- categories

struct CategoryCase {
    std::string name;
    int32_t index;
    std::string expected;
};

void PrintTo(const CategoryCase& c, std::ostream* os) { *os << c.name; }

class LimbCategoryNames : public testing::TestWithParam<CategoryCase> {};

TEST_P(LimbCategoryNames, ByIndex) {
    EXPECT_EQ(c_LimbCategory::m_GetName(GetParam().index), GetParam().expected);
    // The text n/a stands for an index without a category, so the expected validity follows from
    // the expected name.
    EXPECT_EQ(c_LimbCategory::m_IsValid(GetParam().index), GetParam().expected != "n/a");
}

INSTANTIATE_TEST_SUITE_P(Indexes, LimbCategoryNames,
                         testing::Values(CategoryCase{"basic", 0, "Basic"}, CategoryCase{"organs", 1, "Organs"},
                                         CategoryCase{"senses", 2, "Senses"},
                                         CategoryCase{"decoration", 3, "Decoration"}, CategoryCase{"four", 4, "n/a"},
                                         CategoryCase{"minusOne", -1, "n/a"}, CategoryCase{"large", 1 << 30, "n/a"}),
                         [](const testing::TestParamInfo<CategoryCase>& info) { return info.param.name; });

TEST(LimbCategory, ScriptsSeeTheCategoriesAsNumbers) {
    c_ScriptVM::m_Init();
    // The script is loaded here but its assignments run at p_Exec, so the category names can still
    // be registered in between.
    Ref<c_VMScope> scope =
        c_ScriptVM::m_main->p_LoadScript("b = basic; o = organs; s = senses; d = decoration;", nullptr, "");
    ASSERT_TRUE(scope);
    // Puts a different value under one of the names first, to show that registering overwrites it:
    // 7 must become 2.
    scope->p_Register2("senses", c_VMValue::m_CreateFloat(7.0f));
    c_LimbCategory::m_Register(scope.get());
    // A null scope is accepted and does nothing.
    c_LimbCategory::m_Register(nullptr);
    // Registering replaces the earlier binding.
    EXPECT_EQ(scope->p_GetVariable("senses")->m_number, 2.0f);
    scope->p_Exec();
    EXPECT_EQ(scope->p_GetVariable("b")->m_number, 0.0f);
    EXPECT_EQ(scope->p_GetVariable("o")->m_number, 1.0f);
    EXPECT_EQ(scope->p_GetVariable("s")->m_number, 2.0f);
    EXPECT_EQ(scope->p_GetVariable("d")->m_number, 3.0f);
}

}  // namespace

// ---------------------------------------------------------------- lights of the parts

namespace {

// Adds up the counts stored in the layer's operations, so an operation that was opened but holds
// nothing does not pass for drawing.
int32_t RecordedOps(const c_DrawLayer& layer) {
    int32_t n = 0;
    for (const Ref<c_DrawOp>& op : layer.m__ops) n += op->m_count;
    return n;
}

}  // namespace

TEST(LimbLights, PartsDrawTheirLightsAndDropDeadOnes) {
    Latched t(1.0f);
    c_Creature& c = *t.creature;
    t.bench.limb->p_LatchToCreature(&c, c.m_core, false);
    ASSERT_EQ(t.arm->m_lights.size(), 1u);
    // Holds its own reference, so that the light can still be used after the part has dropped it.
    const Ref<c_ZelLight> light = t.arm->m_lights[0];
    auto canvas = bb_New<c_ZelCanvas>();
    {
        // The capture lives in this block alone and keeps the canvas's start-up messages out of
        // the test output.
        LogCapture quiet;
        canvas->p_InitZelCanvas();
    }
    canvas->p_SetSize(800, 600);
    Ref<c_DrawLayer> layer = canvas->p_AddDrawLayer("main", 10, false, 1);
    canvas->p_ResetCanvas();
    // A white light is drawn in a cycling hue and is white again afterwards.
    light->p_CheckInit();
    light->m_color->p_r2(1.0f);
    light->m_color->p_g2(1.0f);
    light->m_color->p_b2(1.0f);
    light->m_highlight = true;  // the mark under it shows that it was drawn
    // Drawing clears m_highlight, so the flag set above doubles as proof that the light was
    // reached.
    c.p_DrawLights(layer);
    EXPECT_GT(RecordedOps(*layer), 0);
    EXPECT_FALSE(light->m_highlight);
    EXPECT_EQ(light->m_color->p_g(), 1.0f);
    c.p_DrawLights(nullptr);  // nothing
    // An update with a living light comes first, so the removal after p_Die can be put down to its
    // death and not to updating as such.
    c.p_Update();
    EXPECT_EQ(t.arm->m_lights.size(), 1u);
    light->p_Die();
    c.p_Update();
    EXPECT_TRUE(t.arm->m_lights.empty());
}

// How far the hinge of the arm turns in a simulated second, with or without
// its drawn muscle's motor soma firing.
static float HingeSwing(bool stimulate, float* activation) {
    Latched t(1.0f);
    c_Creature& c = *t.creature;
    t.bench.limb->p_LatchToCreature(&c, c.m_core, false);
    EXPECT_EQ(c.m_muscles.size(), 1u);
    // Returns -1 when there is no muscle or no neuron to drive. A real swing is never negative, so
    // the caller's lower bound fails on it.
    if (c.m_muscles.empty() || !c.m_muscles[0]->m_neuron) return -1.0f;
    const Ref<c_Biobit>& n = c.m_muscles[0]->m_neuron;
    auto* hinge = static_cast<b2RevoluteJoint*>(t.hinge);
    const float start = hinge->GetJointAngle();
    float most = 0.0f;
    for (int32_t step = 0; step < 60; ++step) {
        c.p_Update();
        if (stimulate) {
            // The voltage is stored twice, in the neuron and in its compartment of the cell's
            // solver. Both are set before each step, since the step works the voltage out again.
            // The compartment index is checked against the solver's count before it is used.
            n->m_voltage = 0.0f;
            if (n->m_cell && n->m_cell->m_solver && n->m_compartment >= 0 &&
                n->m_compartment < n->m_cell->m_solver->m_count)
                n->m_cell->m_solver->m_voltage[n->m_compartment] = 0.0f;
        }
        t.bench.dish->p_Step();
        // Keeps the largest swing and not the last one, because the hinge's spring may already be
        // pulling the arm back.
        most = std::max(most, std::fabs(hinge->GetJointAngle() - start));
    }
    *activation = c.m_muscles[0]->m_activation;
    return most;
}

TEST(LimbLatch, StimulatingTheDrawnMuscleBendsTheHinge) {
    // The swings are in radians: the stimulated hinge must turn by more than 0.5, about 29
    // degrees, and the resting one by less than 0.05, about 3 degrees.
    float active = 0.0f, resting = 0.0f;
    const float swing = HingeSwing(true, &active);
    const float still = HingeSwing(false, &resting);
    EXPECT_GT(active, 0.5f);
    EXPECT_EQ(resting, 0.0f);
    EXPECT_GT(swing, 0.5f);
    EXPECT_LT(still, 0.05f);
}

TEST(LimbLatch, OrgansBuiltForThePlayersBrainMoveToTheBrainOfTheCreatureTheyJoin) {
    Ref<c_Brain> player = c_Brain::m_new();
    // Must be set before Latched is constructed, because the organ is built in that constructor.
    // It is static, so it is cleared right afterwards to keep later limbs from getting this brain.
    c_LimbScriptInterface::m_playerBrain = [player]() { return player; };
    Latched t(1.0f);
    c_LimbScriptInterface::m_playerBrain = nullptr;
    ASSERT_TRUE(t.arm->m_organ);
    EXPECT_EQ(t.arm->m_organ->p_brain(), player);
    // Until it is latched the organ knows its brain but has no neuron; latching switches the brain
    // and makes the neuron there.
    EXPECT_FALSE(t.arm->m_organ->m_neuron);
    t.bench.limb->p_LatchToCreature(t.creature.get(), t.creature->m_core, false);
    EXPECT_EQ(t.arm->m_organ->p_brain(), t.creature->m_brain);
    ASSERT_TRUE(t.arm->m_organ->m_neuron);
}
