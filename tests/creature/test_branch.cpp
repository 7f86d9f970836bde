// Body parts: their tree (re-parenting, descendants, limbs), sorting parents
// first, placing a whole tree from its baked offsets, size, hit test,
// liveliness and destruction; and the creature around them.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature_helpers.h"
#include "neuro/brain.h"
#include "tests/support/param_names.h"

using creature_test::LogCapture;
using creature_test::SquarePart;

namespace {

// Builds small body-part trees in a fresh dish and checks the links, numbers and log lines that
// the part and creature calls leave behind. World supplies the physics world, SquarePart puts
// bodies in it, p_SetParent2 links them, and a creature takes them in through p_AddBranch, which
// needs the parent added before the child. Sorting, placing, limb lookup and destruction then work
// over those links. Children lists hold plain pointers, so the Ref variables of a test keep the
// parts alive meanwhile.
struct World {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    b2World* w() { return dish->m_physics->m_world.get(); }
};

TEST(Branch, ReparentingLeavesEveryOldParentAndBakesTheOffset) {
    World world;
    Ref<c_Creature> c = c_Creature::m_new(world.dish.get());
    auto root = SquarePart(world.w(), 0.0f, 0.0f);
    auto a = SquarePart(world.w(), 10.0f, 0.0f);
    auto b = SquarePart(world.w(), 20.0f, 5.0f, 10.0f, 90.0f);
    c->p_AddBranch(root);
    a->p_SetParent2(root.get(), false);
    c->p_AddBranch(a);
    b->p_SetParent2(root.get(), false);
    c->p_AddBranch(b);
    // A stale link in another part's children list goes too.
    a->m_children.push_back(b.get());
    // b is still in root's list and already in a's. The move has to clear both before adding it,
    // or a would list b twice.
    b->p_SetParent2(a.get(), false);
    EXPECT_EQ(root->m_children, std::vector<c_Branch*>{a.get()});
    EXPECT_EQ(a->m_children, std::vector<c_Branch*>{b.get()});
    EXPECT_EQ(b->m_parent, a.get());
    ASSERT_TRUE(b->m_offsetToParent);
    // The offset is taken at the moment of linking: b at (20, 5) less a at (10, 0) gives (10, 5).
    EXPECT_NEAR(b->m_offsetToParent->p_x(), 10.0f, 1e-4f);
    EXPECT_NEAR(b->m_offsetToParent->p_y(), 5.0f, 1e-4f);
    EXPECT_NEAR(b->m_bakedAngle, 90.0f, 1e-3f);
    // Without a parent the offset is gone and the baked angle is 0.
    b->p_SetParent2(nullptr, false);
    EXPECT_TRUE(a->m_children.empty());
    EXPECT_FALSE(b->m_offsetToParent);
    EXPECT_EQ(b->m_bakedAngle, 0.0f);
    // A part cannot be its own parent.
    LogCapture log;
    a->p_SetParent2(a.get(), false);
    // The call is refused as a whole, so a keeps root. A part that was its own parent would make a
    // walk up the chain endless.
    EXPECT_EQ(a->m_parent, root.get());
}

// root: children A then B; A has C. A limb starts at D below B.
struct Tree {
    // Declared first, so it is built before the parts and destroyed after them.
    World world;
    Ref<c_BranchPoly> root, a, b, c, d, e;
    Tree() {
        root = SquarePart(world.w(), 0, 0);
        a = SquarePart(world.w(), 10, 0);
        b = SquarePart(world.w(), -10, 0);
        c = SquarePart(world.w(), 20, 0);
        d = SquarePart(world.w(), -20, 0);
        e = SquarePart(world.w(), -30, 0);
        // The parts stand 10 apart at angle 0 when linked, so the baked offsets are (10, 0) or
        // (-10, 0). The numbers in the placement tests rest on this.
        a->p_SetParent2(root.get(), false);
        b->p_SetParent2(root.get(), false);
        c->p_SetParent2(a.get(), false);
        d->p_SetParent2(b.get(), false);
        e->p_SetParent2(d.get(), false);
        d->m_isLimbBase = true;
    }
};

TEST(Branch, SortingPutsParentsFirstGenerationByGeneration) {
    Tree t;
    using V = std::vector<c_Branch*>;
    EXPECT_EQ(c_Branch::m_SortBranchList(V{t.a.get(), t.root.get()}), (V{t.root.get(), t.a.get()}));
    // Within a generation the given list sets the order, not the children lists: b precedes a here
    // although root adopted a first.
    EXPECT_EQ(c_Branch::m_SortBranchList(V{t.c.get(), t.b.get(), t.a.get(), t.root.get()}),
              (V{t.root.get(), t.b.get(), t.a.get(), t.c.get()}));
    EXPECT_EQ(c_Branch::m_SortBranchList(V{t.root.get(), t.a.get(), t.b.get(), t.c.get()}),
              (V{t.root.get(), t.a.get(), t.b.get(), t.c.get()}));
    // A part whose parent chain leaves the list is not below the root.
    EXPECT_EQ(c_Branch::m_SortBranchList(V{t.root.get(), t.e.get(), t.a.get()}), (V{t.root.get(), t.a.get()}));
}

TEST(BranchDeathTest, SortingAListWithoutARootEndsTheProgram) {
    // gtest runs the block in a child process, so the fatal exit does not end the test run. It
    // matches the child's standard error, which is why descriptor 1 is pointed there first.
    EXPECT_EXIT(
        {
            // The fatal message goes to standard output; the debugger stop reads nothing.
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            const int fd = ::open("/dev/null", O_RDONLY);
            ::dup2(fd, STDIN_FILENO);
            c_Branch::m_SortBranchList({});
        },
        testing::ExitedWithCode(255), "Mardovan Runtime Error : Could not find origin treepart!");
}

TEST(Branch, DescendantsStopAtLimbBasesWhenAsked) {
    Tree t;
    const std::vector<c_Branch*> all{t.root.get(), t.a.get(), t.b.get(), t.c.get(), t.d.get(), t.e.get()};
    using V = std::vector<c_Branch*>;
    // The first flag puts the part itself in the result, the second stops the walk at a limb base.
    // d is then left out, and e with it, being reached only through d.
    EXPECT_EQ(t.root->p_GetAllChildren(all, true, true), (V{t.root.get(), t.a.get(), t.b.get(), t.c.get()}));
    EXPECT_EQ(t.root->p_GetAllChildren(all, true, false).size(), 6u);
    EXPECT_EQ(t.root->p_GetAllChildren(all, false, true), (V{t.a.get(), t.b.get(), t.c.get()}));
    // Only candidates are found.
    EXPECT_EQ(t.root->p_GetAllChildren(V{t.c.get(), t.a.get()}, true, false), (V{t.root.get(), t.a.get(), t.c.get()}));
    // The walk up from e stops at d, the nearest limb base. c has none above it, so the top of the
    // tree answers instead.
    EXPECT_EQ(t.e->p_GetLimbBaseBranch(), t.d.get());
    EXPECT_EQ(t.c->p_GetLimbBaseBranch(), t.root.get());
    EXPECT_EQ(t.e->p_GetLimbBranchList(all), (V{t.d.get(), t.e.get()}));
}

TEST(Branch, PlacingATreeTurnsItRigidlyAboutTheRoot) {
    Tree t;
    const std::vector<c_Branch*> list{t.root.get(), t.a.get(), t.c.get()};
    const Ref<c_Vector2> at = c_Vector2::m_new2(100.0f, 50.0f);
    bb_branches_SetPostionAndAngleOfBranchList(list, at.get(), 90.0f);
    EXPECT_NEAR(t.root->m_body->GetPosition().x, 100.0f, 1e-3f);
    EXPECT_NEAR(t.root->p_GetAngle(), 90.0f, 1e-3f);
    // Offsets baked at angle 0 turn by 90 degrees: +x becomes +y.
    EXPECT_NEAR(t.a->m_body->GetPosition().x, 100.0f, 1e-3f);
    // a's offset (10, 0) turns to (0, 10) and lands at (100, 60). c's offset is relative to a, so
    // it turns the same way and adds to a's new place, giving y 70.
    EXPECT_NEAR(t.a->m_body->GetPosition().y, 60.0f, 1e-3f);
    EXPECT_NEAR(t.c->m_body->GetPosition().y, 70.0f, 1e-3f);
    EXPECT_NEAR(t.c->p_GetAngle(), 90.0f, 1e-3f);
    // Back at the baked angle the baked layout returns.
    bb_branches_SetPostionAndAngleOfBranchList(list, at.get(), 0.0f);
    EXPECT_NEAR(t.c->m_body->GetPosition().x, 120.0f, 1e-3f);
    EXPECT_NEAR(t.c->m_body->GetPosition().y, 50.0f, 1e-3f);
    LogCapture log;
    // An empty list, a null target and a NaN coordinate each leave the tree where it was. A NaN
    // let through would end up in the bodies' transforms.
    bb_branches_SetPostionAndAngleOfBranchList({}, at.get(), 0.0f);
    bb_branches_SetPostionAndAngleOfBranchList(list, nullptr, 0.0f);
    const Ref<c_Vector2> bad = c_Vector2::m_new2(NAN, 0.0f);
    bb_branches_SetPostionAndAngleOfBranchList(list, bad.get(), 0.0f);
    EXPECT_EQ(log.Count("ERROR: tried to set pos of empty branchlist!"), 1);
    EXPECT_EQ(log.Count("ERROR: tried to set branchlist to null position!"), 1);
    EXPECT_NEAR(t.root->m_body->GetPosition().x, 100.0f, 1e-3f);
}

TEST(Branch, SizeHitTestSkipMaskAndDestruction) {
    World world;
    t_Vector2List tri{c_Vector2::m_new2(0, 0), c_Vector2::m_new2(3, 0), c_Vector2::m_new2(0, 1)};
    auto part =
        c_BranchPoly::m_Create(world.w(), b2Vec2(5, 5), 0.0f,
                               {creature_test::Square(1.0f), c_Polygon::m_new(tri, {1, 1, 1}, 1)}, nullptr, nullptr);
    // The square spans -0.5 to 0.5 and the triangle 0 to 3 by 0 to 1, so the box round both is 3.5
    // by 1.5.
    EXPECT_NEAR(part->p_GetSize()->p_x(), 3.5f, 1e-5f);
    EXPECT_NEAR(part->p_GetSize()->p_y(), 1.5f, 1e-5f);
    // Areas are summed piece by piece, the triangle giving 3 * 1 / 2 = 1.5. Where the two pieces
    // overlap, the area counts twice.
    EXPECT_NEAR(part->m_area, 1.0f + 1.5f, 1e-5f);
    EXPECT_EQ(part->m_health, 5);
    // The point is taken relative to the body at (5, 5): (6.5, 5.2) becomes (1.5, 0.2), inside the
    // triangle since 1.5 / 3 + 0.2 = 0.7 is below 1. (9, 5) becomes (4, 0), past its tip at 3.
    EXPECT_TRUE(part->p_PositionIsWithin(b2Vec2(6.5f, 5.2f), false));
    EXPECT_FALSE(part->p_PositionIsWithin(b2Vec2(9.0f, 5.0f), false));
    // The mask has one bit per hull edge, so 31 is the last index that fits. 32 and -1 must be
    // turned away before the shift, which would be undefined in C++.
    part->p_SkipDragEdge(31);
    EXPECT_EQ(part->m_dragEdgeSkipMask, 0x80000000u);
    part->p_SkipDragEdge(32);
    part->p_SkipDragEdge(-1);
    EXPECT_EQ(part->m_dragEdgeSkipMask, 0x80000000u);
    EXPECT_TRUE(part->p_IsAlive());
    part->p_Destroy();
    part->p_Destroy();
    EXPECT_FALSE(part->p_IsAlive());
    EXPECT_TRUE(part->m_killed && part->m_decomposing);
    EXPECT_EQ(world.w()->GetBodyCount(), 0);
    // This is the part's own centre, but with the body gone there is nothing left to hit.
    EXPECT_FALSE(part->p_PositionIsWithin(b2Vec2(5, 5), false));
}

TEST(Branch, DegenerateAndOversizedPiecesAreSkippedWithALine) {
    World world;
    t_Vector2List line{c_Vector2::m_new2(0, 0), c_Vector2::m_new2(1, 0), c_Vector2::m_new2(2, 0)};
    t_Vector2List nine;
    // Steps of 0.698 radians are about 40 degrees, so nine corners go once round. Box2D's polygon
    // shape takes at most 8 by default.
    for (int i = 0; i < 9; ++i)
        nine.push_back(c_Vector2::m_new2(10.0f * std::cos(i * 0.698f), 10.0f * std::sin(i * 0.698f)));
    LogCapture log;
    auto part = c_BranchPoly::m_Create(
        world.w(), b2Vec2(0, 0), 0.0f,
        {c_Polygon::m_new(line, {1, 1, 1}, 1), c_Polygon::m_new(nine, {1, 1, 1}, 1), creature_test::Square(2.0f)},
        nullptr, nullptr);
    int fixtures = 0;
    for (b2Fixture* f = part->m_body->GetFixtureList(); f; f = f->GetNext()) ++fixtures;
    EXPECT_EQ(fixtures, 1);
    EXPECT_EQ(log.Count("ERROR: degenerate body part piece skipped"), 1);
    EXPECT_EQ(log.Count("ERROR: body part piece with 9 corners skipped"), 1);
}

TEST(Creature, DestroyingAPartTakesItsJointsMusclesAndChildren) {
    Tree t;
    Ref<c_Creature> cr = c_Creature::m_new(t.world.dish.get());
    t.world.dish->p_AddCreature(cr);
    for (auto& b : {t.root, t.c, t.b, t.a}) cr->p_AddBranch(b);
    // Kept parents first: C came before its parent A, so it waited outside.
    EXPECT_EQ(cr->m_branches.size(), 3u);
    cr->p_AddBranch(t.c);
    EXPECT_EQ(cr->m_branches.size(), 4u);
    EXPECT_EQ(cr->m_branches.front(), t.root);
    EXPECT_EQ(cr->m_branches.back(), t.c);
    cr->m_core = t.root.get();
    c_PhysicsEngine& e = *t.world.dish->m_physics;
    // Welds are kept in the creature's joint list, while the spring below belongs to a motor unit
    // inside a muscle. Destroying a has to look in both places.
    cr->p_AddJoint(e.p_WeldBodies(t.root->m_body, t.a->m_body));
    cr->p_AddJoint(e.p_WeldBodies(t.root->m_body, t.b->m_body));
    Ref<c_Muscle> m = c_Muscle::m_new();
    auto u = c_MotorUnit::m_new();
    u->m_joint = e.p_SpringBodies(t.a->m_body, t.c->m_body, nullptr, nullptr, 1.0f, 0.0f, 0.5f);
    m->m_units.push_back(u);
    cr->p_AddMuscle(m);
    const float massBefore = cr->m_mass;
    EXPECT_NEAR(massBefore, 4 * 5.0f, 1e-3f);
    // Takes a and, through the links, its child c, which leaves root, b and the weld between them.
    // Box2D destroys a body's joints along with it, so a joint pointer kept past this point would
    // dangle.
    cr->p_DestroyBranch(t.a.get(), true, false);
    EXPECT_EQ(cr->m_branches.size(), 2u);
    EXPECT_TRUE(t.c->m_destroyed);
    EXPECT_EQ(cr->m_joints.size(), 1u);
    EXPECT_TRUE(cr->m_muscles.empty());  // its last unit went
    EXPECT_NEAR(cr->m_mass, 2 * 5.0f, 1e-3f);
    EXPECT_EQ(t.root->m_children, std::vector<c_Branch*>{t.b.get()});
    LogCapture log;
    cr->p_Die();
    cr->p_Die();
    EXPECT_TRUE(cr->m_branches.empty());
    EXPECT_EQ(log.Count("removing creature ''"), 1);
    EXPECT_EQ(cr->p_GetBody(), nullptr);
}

TEST(Creature, TeleportAndPlacementMoveEveryPartAndSetHome) {
    Tree t;
    Ref<c_Creature> cr = c_Creature::m_new(t.world.dish.get());
    for (auto& b : {t.root, t.a, t.c}) cr->p_AddBranch(b);
    cr->m_core = t.root.get();
    cr->p_Teleport(*c_Vector2::m_new2(50, 50));
    EXPECT_NEAR(t.c->m_body->GetPosition().x, 70.0f, 1e-3f);
    EXPECT_NEAR(t.c->m_body->GetPosition().y, 50.0f, 1e-3f);
    t.a->m_body->SetLinearVelocity(b2Vec2(5, 5));
    // At 180 degrees c's 20 to the right of root becomes 20 to the left. Placement also clears the
    // velocity just given to a, which would otherwise carry it off from its new place.
    cr->p_SetPositionAndAngle2(*c_Vector2::m_new2(0, 0), 180.0f);
    EXPECT_NEAR(t.c->m_body->GetPosition().x, -20.0f, 1e-3f);
    EXPECT_EQ(t.a->m_body->GetLinearVelocity().x, 0.0f);
    ASSERT_TRUE(cr->m_homePosition);
    // A home at (0, 0) counts as not chosen yet, so this placement still replaces it and the next
    // one does not.
    cr->p_SetPositionAndAngle2(*c_Vector2::m_new2(7, 8), 0.0f);
    EXPECT_EQ(cr->m_homePosition->p_x(), 7.0f);
    cr->p_SetPositionAndAngle2(*c_Vector2::m_new2(9, 9), 0.0f);
    EXPECT_EQ(cr->m_homePosition->p_x(), 7.0f);  // kept once set away from zero
}

TEST(Creature, NullJointsArePrunedFromTheListing) {
    World world;
    Ref<c_Creature> cr = c_Creature::m_new(world.dish.get());
    cr->m_joints.push_back(nullptr);
    Ref<c_Muscle> m = c_Muscle::m_new();
    m->m_units.push_back(c_MotorUnit::m_new());
    cr->m_muscles.push_back(m);
    LogCapture log;
    // The listing also repairs: it takes the dead unit out of the muscle itself, so merely asking
    // for the list can change the creature.
    EXPECT_TRUE(cr->p_GetJointsAndMuscles().empty());
    EXPECT_EQ(log.Count("ERROR: PRUNED null joint."), 1);
    EXPECT_EQ(log.Count("ERROR: PRUNED muscle unit with null joint."), 1);
    EXPECT_TRUE(m->m_units.empty());
}

}  // namespace

namespace {

TEST(BodyPart, AnglesWrapByWholeTurns) {
    World world;
    auto part = SquarePart(world.w(), 0, 0);
    // Whole turns are added or taken off until the angle fits: -90 + 360 = 270 degrees, or 1.5 pi.
    // 720 below comes down to 360 and stays there, not at 0.
    part->p_SetAngle(-90.0f);
    EXPECT_NEAR(part->m_body->GetAngle(), 1.5f * 3.14159265f, 1e-4f);
    part->p_SetAngle(720.0f);
    EXPECT_NEAR(part->m_body->GetAngle(), 2.0f * 3.14159265f, 1e-3f);
    LogCapture log;
    part->p_SetAngle(NAN);
    EXPECT_TRUE(std::isfinite(part->m_body->GetAngle()));
}

TEST(BodyPart, OffsetsAtAngleAndTheLimbOffsetForm) {
    World world;
    auto part = SquarePart(world.w(), 0, 0);
    const b2Vec2 r = c_Branch::m_GetOffsetAtAngle(1.0f, 0.0f, 90.0f);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.y, 1.0f, 1e-6f);
    part->m_limbOffset = c_Vector2::m_new2(1.0f, 2.0f);
    // Both components are sums: not a rotation (stored limb layouts rely on it).
    const b2Vec2 l = part->p_GetLimbOffset(90.0f);
    // At 90 degrees cos is 0 and sin is 1, so (1, 2) gives x = 1 * 0 + 2 * 1 = 2 and y = 1 * 1 + 2
    // * 0 = 1. A true rotation would give (-2, 1).
    EXPECT_NEAR(l.x, 2.0f, 1e-5f);
    EXPECT_NEAR(l.y, 1.0f, 1e-5f);
}

TEST(BodyPart, ColourChangesOnlyWithRedGreenOrBlue) {
    World world;
    auto part = SquarePart(world.w(), 0, 0);
    Ref<c_ZelColor> same = c_ZelColor::m_new(0.79f, 0.75f, 0.66f, 0.2f);
    // Only alpha differs from the part's colour, so the call reports no change and alpha stays 1.
    // With the red below, alpha is taken over too.
    EXPECT_FALSE(part->p_SetColor5(*same));
    EXPECT_EQ(part->m_colorA, 1.0f);
    Ref<c_ZelColor> red = c_ZelColor::m_new(1.0f, 0.0f, 0.0f, 0.5f);
    EXPECT_TRUE(part->p_SetColor5(*red));
    EXPECT_EQ(part->m_colorR, 1.0f);
    EXPECT_EQ(part->m_colorA, 0.5f);
}

TEST(BodyPart, ClosestEdgePointUsesTheBodyAngleForZero) {
    World world;
    auto part = SquarePart(world.w(), 0, 0, 10.0f, 45.0f);
    const Ref<c_Vector2> far = c_Vector2::m_new2(20.0f, 0.0f);
    // An angle of 0 stands for the body's own angle. A caller who wants the unturned shape passes
    // 360, as below, and gets the side at 5 instead of the corner at about 7.07.
    Ref<c_Vector2> q = part->p_GetClosestEdgePoint(*far, nullptr, 0.0f);
    ASSERT_TRUE(q);
    // Turned by 45 degrees the square's corner points along +x.
    EXPECT_NEAR(q->p_x(), 5.0f * std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(q->p_y(), 0.0f, 1e-3f);
    Ref<c_Vector2> flat = part->p_GetClosestEdgePoint(*far, nullptr, 360.0f);
    EXPECT_NEAR(flat->p_x(), 5.0f, 1e-3f);
    auto round = c_BranchRound::m_Create(world.w(), b2Vec2(0, 0), 3.0f);
    Ref<c_Vector2> r = round->p_GetClosestEdgePoint(*c_Vector2::m_new2(0.0f, 10.0f), nullptr, 0.0f);
    EXPECT_NEAR(r->p_y(), 3.0f, 1e-4f);
    // From the centre the whole rim is equally near and there is no direction to follow, so a
    // fixed point on the rim is returned.
    Ref<c_Vector2> centre = round->p_GetClosestEdgePoint(*c_Vector2::m_new2(0.0f, 0.0f), nullptr, 0.0f);
    EXPECT_NEAR(centre->p_x(), -3.0f, 1e-4f);
    EXPECT_NEAR(round->m_area, 3.14159265f * 9.0f, 1e-3f);
}

TEST(BodyPart, HullEdgesCoveredByNeighboursGetNoDrag) {
    World world;
    // A square whose hull is itself, with a child overlapping its +x side.
    Ref<c_Polygon> sq = creature_test::Square(10.0f);
    sq->m_hull = creature_test::Square(10.0f);  // a one-piece outline is its own hull
    auto root = c_BranchPoly::m_Create(world.w(), b2Vec2(0, 0), 0.0f, {sq}, nullptr, nullptr);
    ASSERT_TRUE(root->m_hullShape);
    auto child = SquarePart(world.w(), 8.0f, 0.0f);
    child->p_SetParent2(root.get(), true);
    // The edge is looked up by its outward normal, so the test does not depend on the order in
    // which the hull stores its edges.
    int32_t facing = -1;
    for (int32_t i = 0; i < root->m_hullShape->m_count; ++i)
        if (root->m_hullShape->m_normals[i].x > 0.99f) facing = i;
    EXPECT_EQ(root->m_dragEdgeSkipMask, 1u << facing);
    // Adding the same child again changes nothing.
    root->m_dragEdgeSkipMask = 0;
    // The mask was cleared by hand so that a repeated marking would show.
    root->p_AddChild5(child.get(), true);
    EXPECT_EQ(root->m_dragEdgeSkipMask, 0u);
    EXPECT_EQ(root->m_children.size(), 1u);
    LogCapture log;
    child->p_UpdateHullEdgesToSkip();
    EXPECT_EQ(log.Count("ERROR : tried to use convex hull for branch drag, but it was null!"), 1);
}

// A part without a drag hull (a creature file that keeps none) joined to
// one with a hull, either way round: the hull side's covered edge is marked,
// the part without a hull is not asked for hull edges, and no error is
// logged.
struct HullessCase {
    std::string name;
    // True makes the hulled part the parent at x 0 with the bare one at 8; false swaps both roles
    // and places.
    bool parentHasHull;
};
// gtest finds this by argument-dependent lookup, so it must stay in the namespace of HullessCase.
// Without it a failure would print the value as raw bytes.
void PrintTo(const HullessCase& c, std::ostream* os) { *os << c.name; }

class HullessNeighbour : public testing::TestWithParam<HullessCase> {};

TEST_P(HullessNeighbour, ReparentingMarksTheHullSideAndLogsNothing) {
    World world;
    Ref<c_Polygon> sq = creature_test::Square(10.0f);
    sq->m_hull = creature_test::Square(10.0f);
    const bool parentHasHull = GetParam().parentHasHull;
    auto hulled =
        c_BranchPoly::m_Create(world.w(), b2Vec2(parentHasHull ? 0.0f : 8.0f, 0), 0.0f, {sq}, nullptr, nullptr);
    auto bare = SquarePart(world.w(), parentHasHull ? 8.0f : 0.0f, 0.0f);
    ASSERT_TRUE(hulled->m_hullShape);
    ASSERT_FALSE(bare->m_hullShape);
    LogCapture log;
    if (parentHasHull) bare->p_SetParent2(hulled.get(), true);
    else hulled->p_SetParent2(bare.get(), true);
    EXPECT_EQ(log.Count("ERROR : tried to use convex hull for branch drag, but it was null!"), 0);
    EXPECT_NE(hulled->m_dragEdgeSkipMask, 0u) << "the edge the neighbour covers gets no drag";
    EXPECT_EQ(bare->m_dragEdgeSkipMask, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sides, HullessNeighbour,
                         testing::Values(HullessCase{"ParentWithoutHull", false},
                                         HullessCase{"ChildWithoutHull", true}),
                         vt_test::NameOf(&HullessCase::name));

TEST(BodyPart, DecomposingStartsOnceAndMarksFollowTheBody) {
    World world;
    auto part = SquarePart(world.w(), 0, 0);
    part->p_StartDecomposing();
    Ref<c_Timer> first = part->m_decomposeTimer;
    ASSERT_TRUE(first);
    EXPECT_GE(first->m_remaining, 17500);
    EXPECT_LT(first->m_remaining, 35000);
    part->p_StartDecomposing();
    // The same timer must survive the second call. A fresh one would put off the end each time the
    // call is repeated.
    EXPECT_EQ(part->m_decomposeTimer, first);
    // The mark is stored in the part's own coordinates and p_Update works out its world place: (5,
    // 0) turned by 90 degrees is (0, 5), plus the body at (10, 0) gives (10, 5).
    part->p_AddMuscleMark(*c_Vector2::m_new2(5.0f, 0.0f));
    part->m_body->SetTransform(b2Vec2(10.0f, 0.0f), 3.14159265f / 2.0f);
    part->p_Update();
    EXPECT_NEAR(part->m_muscleMarks[0]->m_worldPosition->p_x(), 10.0f, 1e-4f);
    EXPECT_NEAR(part->m_muscleMarks[0]->m_worldPosition->p_y(), 5.0f, 1e-4f);
}

}  // namespace
