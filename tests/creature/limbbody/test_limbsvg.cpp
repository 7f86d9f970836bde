// Limbs built from drawings: layer names become parts, joints, organs,
// muscle marks and pre-built muscles; malformed names are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "limbbody_util.h"

using vt_test::Dot;
using vt_test::FixtureDrawing;
using vt_test::LimbBench;
using vt_test::LogCapture;
using vt_test::t_Layer;

namespace {

// Pi / 180, turning degrees into radians. Box2D reports revolute joint limits in radians, so 115
// degrees is compared as about 2.0071.
constexpr float k_D2R = 0.017453292f;

TEST(LimbDrawing, TheArmBecomesTwoPartsOnAWeakHingeWithItsOrganAndMuscle) {
    LimbBench bench;
    LogCapture log;
    ASSERT_EQ(bench.Build(FixtureDrawing("arm.svg")), 0);
    // The size is asserted rather than expected because the next two lines index the vector; with
    // fewer parts the test has to stop here.
    ASSERT_EQ(bench.limb->m_parts.size(), 2u);
    c_Branch* body = bench.limb->m_parts[0];
    c_Branch* arm = bench.limb->m_parts[1];
    // Each part sits at the centre of its outline; the root comes first.
    EXPECT_NEAR(body->m_body->GetPosition().x, 20.0f, 1e-4f);
    EXPECT_NEAR(body->m_body->GetPosition().y, 20.0f, 1e-4f);
    EXPECT_NEAR(arm->m_body->GetPosition().x, 60.0f, 1e-4f);
    EXPECT_EQ(body->m_parent, nullptr);
    EXPECT_EQ(arm->m_parent, body);
    EXPECT_EQ(body->m_limb, bench.limb);
    // Every part knows where the limb's root is.
    EXPECT_NEAR(arm->m_limbOffset->p_x(), 20.0f, 1e-4f);
    // (20, 20) is the root's own position. The arm's distance from the root would be 40 in x, so a
    // stored difference would fail here.
    EXPECT_NEAR(arm->m_limbOffset->p_y(), 20.0f, 1e-4f);

    ASSERT_EQ(bench.limb->m_joints.size(), 1u);
    b2Joint* j = bench.limb->m_joints[0];
    // The static_cast below does no checking of its own, so the joint type has to be settled
    // first; with another joint type the hinge calls would be undefined behaviour.
    ASSERT_EQ(j->GetType(), e_revoluteJoint);
    auto* hinge = static_cast<b2RevoluteJoint*>(j);
    // Body A is the parent and body B the child. The sign of a Box2D joint angle depends on this
    // order, since the angle is that of B relative to A.
    EXPECT_EQ(j->GetBodyA(), body->m_body);
    EXPECT_EQ(j->GetBodyB(), arm->m_body);
    EXPECT_TRUE(hinge->IsLimitEnabled());
    EXPECT_TRUE(hinge->IsMotorEnabled());
    EXPECT_NEAR(hinge->GetUpperLimit(), 115.0f * k_D2R, 1e-5f);
    EXPECT_NEAR(hinge->GetLowerLimit(), -115.0f * k_D2R, 1e-5f);
    // Anchored at the joint layer's centre.
    EXPECT_NEAR(hinge->GetAnchorA().x, 40.0f, 1e-4f);
    // GetAnchorA answers in world coordinates, so (40, 20) can be compared directly with the part
    // positions above.
    EXPECT_NEAR(hinge->GetAnchorA().y, 20.0f, 1e-4f);
    c_JointData* data = c_PhysicsEngine::m_JointData(j);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->m_springType, k_SPRING_REVOLUTE);
    // The same stiffness and damping as the "rweak" row in the connection table further down; a
    // change to that kind has to be made in both places.
    EXPECT_EQ(data->m_stiffness, 80000.0f);
    EXPECT_EQ(data->m_damping, 144.0f);

    ASSERT_TRUE(arm->m_organ);
    EXPECT_EQ(arm->m_organ->m_organName, "sight");
    EXPECT_FALSE(body->m_organ);

    // The marks sit on their parts, relative to the part's body.
    ASSERT_EQ(body->m_muscleMarks.size(), 1u);
    // With the body at (20, 20) and not turned, the local point (-10, -7) is the world point (10,
    // 13).
    EXPECT_NEAR(body->m_muscleMarks[0]->m_localPoint->p_x(), -10.0f, 1e-4f);
    EXPECT_NEAR(body->m_muscleMarks[0]->m_localPoint->p_y(), -7.0f, 1e-4f);
    ASSERT_EQ(arm->m_muscleMarks.size(), 1u);
    EXPECT_NEAR(arm->m_muscleMarks[0]->m_localPoint->p_x(), 10.0f, 1e-4f);
    ASSERT_EQ(bench.limb->m_prebuiltMuscles.size(), 1u);
    const c_MotorUnitDummy& link = *bench.limb->m_prebuiltMuscles[0];
    // Layers come in name order: mark_arm_1 before mark_body_1.
    EXPECT_EQ(link.m_partA, arm);
    EXPECT_EQ(link.m_partB, body);
    EXPECT_EQ(link.m_order, 1);
    // The link holds its ends in part coordinates too: these are the same 10 and -7 that the marks
    // on the arm and the body gave above.
    EXPECT_NEAR(link.m_positionA->p_x(), 10.0f, 1e-4f);
    EXPECT_NEAR(link.m_positionB->p_y(), -7.0f, 1e-4f);
    // The captured log is streamed into the assertion, so a failure shows which error line turned
    // up.
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST(LimbDrawing, PartsAreBuiltAtTheirFinalScaleInPiecesThatFitThePhysics) {
    // A fresh bench per scale keeps the parts of one round out of the next. The scales cover
    // shrinking, the drawing's own size and enlarging.
    for (const float scale : {0.25f, 1.0f, 3.0f}) {
        LimbBench bench;
        ASSERT_EQ(bench.Build(FixtureDrawing("concave.svg"), scale), 0);
        ASSERT_EQ(bench.limb->m_parts.size(), 1u);
        c_Branch* comb = bench.limb->m_parts[0];
        // The limits start far outside any expected coordinate, so the first vertex replaces both.
        // The area is summed over the fixtures because the outline is split into several.
        float x0 = 1e9f, x1 = -1e9f, area = 0.0f;
        int32_t fixtures = 0;
        for (b2Fixture* f = comb->m_body->GetFixtureList(); f; f = f->GetNext()) {
            ASSERT_EQ(f->GetType(), b2Shape::e_polygon);
            const auto* poly = static_cast<const b2PolygonShape*>(f->GetShape());
            // Box2D polygon shapes hold at most 8 vertices by default, so a larger piece has to be
            // divided before it can become a fixture.
            EXPECT_LE(poly->m_count, 8);
            for (int32_t i = 0; i < poly->m_count; ++i) {
                x0 = std::min(x0, poly->m_vertices[i].x);
                x1 = std::max(x1, poly->m_vertices[i].x);
            }
            b2MassData md;
            // With density 1 the mass of a polygon equals its area, which saves computing the area
            // by hand.
            poly->ComputeMass(&md, 1.0f);
            area += md.mass;
            ++fixtures;
        }
        // A Box2D polygon is convex, so a concave outline held by a single fixture would have its
        // notches filled in.
        EXPECT_GT(fixtures, 1);
        // 110 px wide in the drawing; the comb's area is 4505 px².
        EXPECT_NEAR(x1 - x0, 110.0f * scale, 1e-3f * scale * 110.0f);
        // Area grows with the square of the scale: about 281.6 at 0.25 and 40545 at 3, within one
        // percent. Overlapping pieces would push the sum above this and gaps would pull it below.
        EXPECT_NEAR(area, 4505.0f * scale * scale, 0.01f * 4505.0f * scale * scale);
        // The hull sits around the body origin as well.
        ASSERT_TRUE(comb->m_hull);
        float hx0 = 1e9f, hx1 = -1e9f;
        for (const Ref<c_Vector2>& v : comb->m_hull->m_vertices) {
            hx0 = std::min(hx0, v->p_x());
            hx1 = std::max(hx1, v->p_x());
        }
        // Hull and fixture vertices are both relative to the body, so their extents can be
        // compared without any transform. A hull left at another scale or around another origin
        // would differ here.
        EXPECT_NEAR(hx0, x0, 1e-3f);
        EXPECT_NEAR(hx1, x1, 1e-3f);
    }
}

// ---------------------------------------------------------------- connection kinds

struct ConnCase {
    // Becomes the last part of the test's name. The kind itself can't serve, since one row has an
    // empty kind and googletest needs a non-empty, unique name.
    std::string name;
    std::string conn;
    // Compared with the joint's GetType(); -1 lies outside the Box2D joint types and selects the
    // branch that expects an empty world.
    int32_t jointType;  // -1: no joint
    float stiffness;
    float damping;
    // True where the kind isn't recognised: the builder then logs one line and falls back to a
    // weld.
    bool logsInvalid;
};

// googletest finds this overload by argument-dependent lookup and prints the case name in
// failures; without it the struct would be shown as raw bytes.
void PrintTo(const ConnCase& c, std::ostream* os) { *os << c.name; }

class LimbDrawingConnections : public testing::TestWithParam<ConnCase> {};

TEST_P(LimbDrawingConnections, MakeTheirJoint) {
    const ConnCase& c = GetParam();
    LimbBench bench;
    LogCapture log;
    // The two outlines touch at x = 40 and the joint dot lies on that edge. The kind is pasted
    // into the layer name, so "rweak" gives joint_rweak_body_arm and the empty kind gives
    // joint__body_arm, where the empty field still has to count as a field.
    ASSERT_EQ(
        bench.Build(vt_test::Drawing(
            {{"body", {0, 0, 40, 20}}, {"arm", {40, 5, 80, 15}}, {"joint_" + c.conn + "_body_arm", Dot(40, 10)}})),
        0);
    ASSERT_EQ(bench.limb->m_parts.size(), 2u);
    // "arm" sorts before "body", yet it is at index 1: the root is moved to the front whatever the
    // name order.
    c_Branch* arm = bench.limb->m_parts[1];
    // Checked ahead of the joint branch because it holds for "none" as well: that kind creates no
    // joint but still makes the arm a child of the body.
    EXPECT_EQ(arm->m_parent, bench.limb->m_parts[0]);
    if (c.jointType < 0) {
        EXPECT_TRUE(bench.limb->m_joints.empty());
        // The limb's list could be empty while a joint still existed in the world, so the world is
        // counted as well.
        EXPECT_EQ(vt_test::JointCount(bench.World()), 0);
    } else {
        ASSERT_EQ(bench.limb->m_joints.size(), 1u);
        b2Joint* j = bench.limb->m_joints[0];
        EXPECT_EQ(j->GetType(), c.jointType);
        c_JointData* data = c_PhysicsEngine::m_JointData(j);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->m_stiffness, c.stiffness);
        EXPECT_EQ(data->m_damping, c.damping);
    }
    // The expected count is zero for the known kinds, so a fallback message logged by mistake for
    // a valid kind fails too.
    EXPECT_EQ(log.Count("'" + c.conn + "' is not a valid svg connection, default to weld"), c.logsInvalid ? 1 : 0);
}

// A weld and the free hinge "r" share stiffness 0 and damping 1; the named strengths raise both
// values together. Kinds are matched with their exact case, so "RWEAK" becomes a weld and not a
// weak hinge.
INSTANTIATE_TEST_SUITE_P(Kinds, LimbDrawingConnections,
                         testing::Values(ConnCase{"w", "w", e_weldJoint, 0.0f, 1.0f, false},
                                         ConnCase{"weld", "weld", e_weldJoint, 0.0f, 1.0f, false},
                                         ConnCase{"freeHinge", "r", e_revoluteJoint, 0.0f, 1.0f, false},
                                         ConnCase{"veryWeak", "rveryweak", e_revoluteJoint, 5000.0f, 112.0f, false},
                                         ConnCase{"weak", "rweak", e_revoluteJoint, 80000.0f, 144.0f, false},
                                         ConnCase{"medium", "rmed", e_revoluteJoint, 250000.0f, 256.0f, false},
                                         ConnCase{"strong", "rstrong", e_revoluteJoint, 350000.0f, 288.0f, false},
                                         ConnCase{"veryStrong", "rverystrong", e_revoluteJoint, 450000.0f, 480.0f,
                                                  false},
                                         ConnCase{"none", "none", -1, 0.0f, 0.0f, false},
                                         ConnCase{"unknownHinge", "hinge", e_weldJoint, 0.0f, 1.0f, true},
                                         ConnCase{"upperCaseIsUnknown", "RWEAK", e_weldJoint, 0.0f, 1.0f, true},
                                         ConnCase{"emptyKind", "", e_weldJoint, 0.0f, 1.0f, true}),
                         [](const testing::TestParamInfo<ConnCase>& info) { return info.param.name; });

// ---------------------------------------------------------------- refused layers

struct RefusedCase {
    // Forms the test's name, so it must be unique and made of letters and digits; the layer names
    // repeat characters such as underscores and can't be used directly.
    std::string name;
    std::string layer;
    std::string line;  // "" : the invalid-layer line naming the layer
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class LimbDrawingRefused : public testing::TestWithParam<RefusedCase> {};

// A malformed marker or part layer is refused with its line; the rest of the
// drawing is built, and the arm stays without a parent.
TEST_P(LimbDrawingRefused, WithALoggedLine) {
    const RefusedCase& c = GetParam();
    LimbBench bench;
    LogCapture log;
    // The second part is called zarm so that it sorts after body. Without a valid joint both are
    // parentless, and the first in name order becomes the root, so body stays at index 0 and zarm
    // is the one reported.
    bench.Build(vt_test::Drawing({{"body", {0, 0, 40, 20}}, {"zarm", {40, 5, 80, 15}}, {c.layer, Dot(40, 10)}}));
    // An empty line stands for the common message built from the layer name: "mark_" gives "ERROR:
    // 'mark_' is an invalid layer!". The two joint rows with an empty part name carry their own
    // message instead.
    const std::string line = c.line.empty() ? "ERROR: '" + c.layer + "' is an invalid layer!" : c.line;
    EXPECT_EQ(log.Count(line), 1) << log.Text();
    EXPECT_TRUE(bench.limb->m_joints.empty());
    EXPECT_TRUE(bench.limb->m_prebuiltMuscles.empty());
    // Guards the index on the next line. The exact number of parts isn't fixed here.
    ASSERT_GE(bench.limb->m_parts.size(), 1u);
    EXPECT_EQ(bench.limb->m_parts[0]->m_muscleMarks.size(), 0u);
    // Matters for "body_" and "_sight", where half of a part-and-organ name is missing: neither
    // may leave an organ behind.
    for (c_Branch* b : bench.limb->m_parts) EXPECT_FALSE(b->m_organ);
    // zarm never hangs from body: it is a second parentless part.
    EXPECT_EQ(log.Count("ERROR: limb has multiple parentless branches : zarm"), 1);
}

// A joint name needs four fields: joint, kind, parent, child. joint_r_zarm has three and
// joint_r_body_zarm_x five, so both are invalid layers, while joint_r__zarm has four with an empty
// parent and gets the branch/parent message. Marks take a part and an optional whole-number order,
// so "1x" is refused rather than read as 1. Lights take a script and an optional part.
INSTANTIATE_TEST_SUITE_P(
    Names, LimbDrawingRefused,
    testing::Values(
        RefusedCase{"jointTooFewParts", "joint_r_zarm", ""}, RefusedCase{"jointOnlyKind", "joint", ""},
        RefusedCase{"jointTooManyParts", "joint_r_body_zarm_x", ""},
        RefusedCase{"jointEmptyParent", "joint_r__zarm", "ERROR: layer joint_r__zarm has invalid branch/parent!"},
        RefusedCase{"jointEmptyChild", "joint_r_body_", "ERROR: layer joint_r_body_ has invalid branch/parent!"},
        RefusedCase{"markAlone", "mark", ""}, RefusedCase{"markEmptyPart", "mark_", ""},
        RefusedCase{"markOrderNotANumber", "mark_body_x", ""}, RefusedCase{"markOrderHalfNumber", "mark_body_1x", ""},
        RefusedCase{"markTooManyParts", "mark_body_1_2", ""}, RefusedCase{"lightAlone", "light", ""},
        RefusedCase{"lightEmptyName", "light_", ""}, RefusedCase{"lightEmptyPart", "light_glow_", ""},
        RefusedCase{"lightTooManyParts", "light_glow_body_x", ""}, RefusedCase{"partWithEmptyOrgan", "body_", ""},
        RefusedCase{"partWithoutName", "_sight", ""}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST(LimbDrawing, ALayerWithoutAnOutlineIsInvalid) {
    LimbBench bench;
    LogCapture log;
    Ref<c_SVG> svg = c_SVG::m_new();
    svg->p_LoadSVG(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\">"
        "<g inkscape:label=\"body\"><path d=\"M 0,0 L 10,0 L 10,10 Z\"/></g>"
        "<g inkscape:label=\"ghost\"><path d=\"\"/></g></svg>",
        0.0f, 0.0f);
    // The loader keeps the layer although its path is empty. This makes sure the error below comes
    // from building the limb and not from a layer that was never loaded.
    ASSERT_TRUE(svg->m_layers.count("ghost"));
    // A bad layer doesn't fail the build: the result is still 0 as long as a root can be found.
    EXPECT_EQ(bench.Build(svg), 0);
    EXPECT_EQ(log.Count("ERROR: 'ghost' is an invalid layer!"), 1);
    EXPECT_EQ(bench.limb->m_parts.size(), 1u);
}

TEST(LimbDrawing, TheFirstParentlessPartIsTheRootAndTheOthersAreDropped) {
    LimbBench bench;
    LogCapture log;
    // b is listed first but a becomes the root, because layers are taken in name order and not in
    // the order they were drawn.
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"b", {40, 0, 60, 20}}, {"a", {0, 0, 20, 20}}})), 0);
    EXPECT_EQ(log.Count("ERROR: limb has multiple parentless branches : b"), 1);
    EXPECT_EQ(log.Count("parentless branches : a"), 0);
    ASSERT_EQ(bench.limb->m_parts.size(), 1u);
    // 10 is the centre of a's outline, 0 to 20; b's would be 50. This tells which of the two parts
    // was kept.
    EXPECT_NEAR(bench.limb->m_parts[0]->m_body->GetPosition().x, 10.0f, 1e-4f);
    // b's body does not linger in the world.
    EXPECT_EQ(vt_test::BodyCount(bench.World()), 1);
}

TEST(LimbDrawing, AJointToAPartNeverDrawnLeavesThePartParentless) {
    LimbBench bench;
    LogCapture log;
    // The joint names ghost as the parent and no layer draws it. The arm therefore keeps no parent
    // and becomes the root, and the build still succeeds.
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"arm", {0, 0, 20, 20}}, {"joint_r_ghost_arm", Dot(0, 10)}})), 0);
    ASSERT_EQ(bench.limb->m_parts.size(), 1u);
    EXPECT_EQ(bench.limb->m_parts[0]->m_parent, nullptr);
    EXPECT_TRUE(bench.limb->m_joints.empty());
}

TEST(LimbDrawing, ALoopOfJointsIsBrokenSoTheLimbHasARoot) {
    LimbBench bench;
    LogCapture log;
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"a", {0, 0, 20, 20}},
                                            {"b", {20, 0, 40, 20}},
                                            {"joint_w_a_b", Dot(20, 10)},
                                            {"joint_w_b_a", Dot(20, 12)}})),
              0);
    // joint_w_a_b comes first in name order and hangs b from a. joint_w_b_a would then hang a from
    // b and leave no part without a parent, so it is the one dropped.
    EXPECT_EQ(log.Count("ERROR: joint layer joint_w_b_a closes a loop of parts; the joint is dropped"), 1)
        << log.Text();
    ASSERT_EQ(bench.limb->m_parts.size(), 2u);
    EXPECT_EQ(bench.limb->m_parts[0]->m_parent, nullptr);
    EXPECT_EQ(bench.limb->m_parts[1]->m_parent, bench.limb->m_parts[0]);
    EXPECT_EQ(bench.limb->m_joints.size(), 1u);
}

TEST(LimbDrawing, ADrawingWhosePartsAllHangFromEachOtherStillFindsARoot) {
    LimbBench bench;
    LogCapture log;
    // A single part that hangs from itself.
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"a", {0, 0, 20, 20}}, {"joint_w_a_a", Dot(10, 10)}})), 0);
    // A part named as its own parent counts as a loop of length one. If the joint were kept, the
    // limb's sole part would have a parent and there would be no root.
    EXPECT_EQ(log.Count("closes a loop of parts"), 1);
    ASSERT_EQ(bench.limb->m_parts.size(), 1u);
    EXPECT_EQ(bench.limb->m_parts[0]->m_parent, nullptr);
    EXPECT_TRUE(bench.limb->m_joints.empty());
}

TEST(LimbDrawing, TheFirstPartOfANameKeepsItAndTheFirstOrganCounts) {
    LimbBench bench;
    LogCapture log;
    // "body" and "body_sight" both draw a part named body; "body" comes first
    // and takes the organ the second layer names.
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"body_sight", {40, 0, 60, 20}},
                                            {"body", {0, 0, 20, 20}},
                                            {"arm_touch", {20, 0, 40, 20}},
                                            {"arm_jet", {20, 20, 40, 40}},
                                            {"joint_w_body_arm", Dot(20, 10)}})),
              0);
    EXPECT_EQ(log.Count("ERROR: limb layer 'body_sight' names a part 'body' that another layer already drew"), 1);
    ASSERT_EQ(bench.limb->m_parts.size(), 2u) << log.Text();
    c_Branch* body = bench.limb->m_parts[0];
    // The centre of the "body" layer's outline; the outline of body_sight would have put it at 50.
    // That layer loses its shape but still passes on its organ.
    EXPECT_NEAR(body->m_body->GetPosition().x, 10.0f, 1e-4f);
    ASSERT_TRUE(body->m_organ);
    EXPECT_EQ(body->m_organ->m_organName, "sight");
    c_Branch* arm = bench.limb->m_parts[1];
    // arm_jet comes before arm_touch in name order and keeps the name.
    EXPECT_NEAR(arm->m_body->GetPosition().y, 30.0f, 1e-4f);
    ASSERT_TRUE(arm->m_organ);
    // The touch organ of the later layer doesn't replace one that is already there.
    EXPECT_EQ(arm->m_organ->m_organName, "jet");
    // The outlines of the two repeated names must not leave bodies in the world, so four part
    // layers end as two bodies.
    EXPECT_EQ(vt_test::BodyCount(bench.World()), 2);
}

TEST(LimbDrawing, LightLayersPutLightsOnTheirPartOrOnTheRoot) {
    LimbBench bench;
    LogCapture log;
    // Seven layers at scale 2: two parts, a joint, a light for the arm, a light with no part, and
    // two lights that can't be placed, one for its part and one for its script.
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"body", {0, 0, 40, 20}},
                                            {"arm", {40, 5, 80, 15}},
                                            {"joint_r_body_arm", Dot(40, 10)},
                                            {"light_glow_arm", Dot(75, 12)},
                                            {"light_dim", Dot(5, 5)},
                                            {"light_glow_ghost", Dot(5, 5)},
                                            {"light_nosuch_arm", Dot(50, 10)}}),
                          2.0f),
              0);
    // at() throws when the index is out of range, so a missing part fails the test here instead of
    // reading past the vector.
    c_Branch* body = bench.limb->m_parts.at(0);
    c_Branch* arm = bench.limb->m_parts.at(1);
    ASSERT_EQ(arm->m_lights.size(), 1u);
    const c_ZelLight& onArm = *arm->m_lights[0];
    // The alpha tells which script made the light: 1.0 for glow here, 0.3 for dim on the root
    // below.
    EXPECT_EQ(onArm.p_Get("alpha"), 1.0f);
    EXPECT_TRUE(onArm.m_bulb);
    // Relative to the arm's body, at the drawing's scale.
    EXPECT_NEAR(onArm.m_offset->p_x(), 30.0f, 1e-3f);
    // At scale 2 the arm's centre (60, 10) becomes (120, 20) and the dot (75, 12) becomes (150,
    // 24), which leaves (30, 4).
    EXPECT_NEAR(onArm.m_offset->p_y(), 4.0f, 1e-3f);
    // A light that names no part goes on the root.
    ASSERT_EQ(body->m_lights.size(), 1u);
    EXPECT_EQ(body->m_lights[0]->p_Get("alpha"), 0.3f);
    // The same sum for the root: centre 20 and dot 5 become 40 and 10, which gives -30.
    EXPECT_NEAR(body->m_lights[0]->m_offset->p_x(), -30.0f, 1e-3f);
    // The light for the missing part isn't moved to the root instead: the root holds just the dim
    // light, as its size check above shows.
    EXPECT_EQ(log.Count("ERROR: light layer names a missing part 'ghost'"), 1);
    EXPECT_EQ(log.Count("ERROR: light script 'nosuch' not found"), 1);
}

TEST(LimbDrawing, LightLayersFindTheShippedLightScripts) {
    LimbBench bench;
    // This is static state that outlasts a single bench, so it is cleared after the bench is set
    // up and before the build, which then has to bring the scripts in by itself.
    c_ZelLight::m_scripts = nullptr;  // as before anything installed the host
    LogCapture log;
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"body", {0, 0, 40, 20}}, {"light_smallblue", Dot(5, 5)}})), 0);
    ASSERT_EQ(bench.limb->m_parts.size(), 1u);
    ASSERT_EQ(bench.limb->m_parts[0]->m_lights.size(), 1u);
    EXPECT_TRUE(c_ZelLight::m_scripts);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST(LimbDrawing, AnUnknownOrganLeavesThePartWithoutOne) {
    LimbBench bench;
    LogCapture log;
    // The text after the underscore is taken as the organ name. An unknown one costs the part its
    // organ but not its body, and the build still returns 0.
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"body_eye", {0, 0, 20, 20}}})), 0);
    EXPECT_EQ(log.Count("ERROR : on organ creation, UNRECOGNIZED organ name 'eye'"), 1);
    ASSERT_EQ(bench.limb->m_parts.size(), 1u);
    EXPECT_FALSE(bench.limb->m_parts[0]->m_organ);
}

TEST(LimbDrawing, MarkChainsMakeLinksBetweenConsecutiveMarks) {
    LimbBench bench;
    LogCapture log;
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"arm", {0, 0, 20, 20}},
                                            {"body", {20, 0, 40, 20}},
                                            {"leg", {40, 0, 60, 20}},
                                            {"joint_w_body_arm", Dot(20, 10)},
                                            {"joint_w_body_leg", Dot(40, 10)},
                                            {"mark_arm_1", Dot(5, 5)},
                                            {"mark_body_1", Dot(25, 5)},
                                            {"mark_body_2", Dot(35, 5)},
                                            {"mark_leg", Dot(55, 5)}})),
              0);
    // The order 1 marks on arm and body form the one link. Order 2 has a single mark and mark_leg
    // has no order, so neither has a partner to link to.
    ASSERT_EQ(bench.limb->m_prebuiltMuscles.size(), 1u);
    const c_MotorUnitDummy& d = *bench.limb->m_prebuiltMuscles[0];
    EXPECT_EQ(d.m_order, 1);
    // The parts are looked up by a point inside their outline, so the test doesn't depend on the
    // order in which the two children are stored.
    c_Branch* arm = bench.PartAt(10, 10);
    c_Branch* body = bench.PartAt(30, 10);
    c_Branch* leg = bench.PartAt(50, 10);
    EXPECT_EQ(d.m_partA, arm);
    EXPECT_EQ(d.m_partB, body);
    // The mark at 5 less the arm's centre at 10 gives -5; on the next line, 25 less the body's
    // centre at 30 gives the same.
    EXPECT_NEAR(d.m_positionA->p_x(), -5.0f, 1e-4f);
    EXPECT_NEAR(d.m_positionB->p_x(), -5.0f, 1e-4f);
    EXPECT_EQ(arm->m_muscleMarks.size(), 1u);
    EXPECT_EQ(body->m_muscleMarks.size(), 2u);
    // A mark without an order is still kept on its part, although it takes part in no link.
    EXPECT_EQ(leg->m_muscleMarks.size(), 1u);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST(LimbDrawing, AMarkOnAMissingPartIsDroppedWithItsLink) {
    LimbBench bench;
    LogCapture log;
    EXPECT_EQ(bench.Build(
                  vt_test::Drawing({{"arm", {0, 0, 20, 20}}, {"mark_arm_1", Dot(5, 5)}, {"mark_ghost_1", Dot(25, 5)}})),
              0);
    EXPECT_TRUE(bench.limb->m_prebuiltMuscles.empty());
    // Two separate lines are expected: this one for the link that lost an end, and the next for
    // the mark that had no part to sit on.
    EXPECT_EQ(log.Count("ERROR: limb muscle 1 has a mark on a missing part; that link is dropped"), 1);
    EXPECT_EQ(log.Count("ERROR: muscle mark on a missing part 'ghost' dropped"), 1);
}

TEST(LimbDrawing, HigherChainsComeFirstAndShareOneMuscleAtLatching) {
    LimbBench bench;
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"a", {0, 0, 20, 20}},
                                            {"b", {20, 0, 40, 20}},
                                            {"joint_w_a_b", Dot(20, 10)},
                                            {"mark_a_1", Dot(2, 2)},
                                            {"mark_a_2", Dot(5, 5)},
                                            {"mark_b_1", Dot(22, 2)},
                                            {"mark_b_2", Dot(25, 5)},
                                            {"mark_b_2x", Dot(35, 5)}})),
              0);
    // mark_b_2x is refused (its order is not a number); chains 2 then 1.
    ASSERT_EQ(bench.limb->m_prebuiltMuscles.size(), 2u);
    // Name order alone would give mark_a_1 and chain 1 first, so the chains must be sorted by
    // falling order number.
    EXPECT_EQ(bench.limb->m_prebuiltMuscles[0]->m_order, 2);
    EXPECT_EQ(bench.limb->m_prebuiltMuscles[1]->m_order, 1);
}

TEST(LimbDrawing, BuildingNeedsAnEmbodiedLimbAndAUsableScale) {
    LogCapture log;
    // This limb is created on its own and never given to a bench, so the builder has to turn it
    // down before it creates any part.
    Ref<c_Limb> loose = c_Limb::m_new();
    EXPECT_EQ(c_LimbEmbodyment::m_AddBranchesFromSVG(loose.get(), FixtureDrawing("arm.svg").get(), 1.0f), -1);
    EXPECT_TRUE(loose->m_parts.empty());
    LimbBench bench;
    // NaN compares false with everything, so a plain "scale <= 0" test would let it through, and
    // infinity passes such a test as well. Both need a check of their own.
    for (const float bad : {0.0f, -1.0f, NAN, INFINITY}) EXPECT_EQ(bench.Build(FixtureDrawing("arm.svg"), bad), -1);
    EXPECT_TRUE(bench.limb->m_parts.empty());
    // The four refused builds share one bench, so a body left over from any of them would show up
    // here.
    EXPECT_EQ(vt_test::BodyCount(bench.World()), 0);
}

TEST(LimbDrawing, ADrawingWithoutPartsHasNoRoot) {
    LimbBench bench;
    LogCapture log;
    // -1 means that no root was found. Builds that merely skip bad layers return 0, so callers can
    // tell the two apart.
    EXPECT_EQ(bench.Build(vt_test::Drawing({{"mark_arm", Dot(5, 5)}})), -1);
    EXPECT_TRUE(bench.limb->m_parts.empty());
}

// ---------------------------------------------------------------- drawings named by content

struct PathCase {
    std::string name;
    // Selects the folder below limbs/: 0 is basic, 2 is senses and 3 is decoration. A number
    // without a folder gives "n/a".
    int32_t category;
    std::string file;
    std::string path;  // "" : refused
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class LimbDrawingPaths : public testing::TestWithParam<PathCase> {};

TEST_P(LimbDrawingPaths, GoThroughTheCheckedJoin) {
    const PathCase& c = GetParam();
    LogCapture log;
    EXPECT_EQ(c_LimbEmbodyment::m_DrawingPath(c.category, c.file), c.path);
    // An empty path is the sign of refusal, and it must come with at least one error line;
    // accepted paths aren't checked for log output.
    if (c.path.empty()) {
        EXPECT_GE(log.Count("ERROR"), 1);
    }
}

// Subfolders are accepted, while parent steps, a leading slash, a scheme and an empty name are
// refused. An unknown category isn't refused: it yields the path limbs/n/a/fin.svg.
INSTANTIATE_TEST_SUITE_P(Names, LimbDrawingPaths,
                         testing::Values(PathCase{"basic", 0, "fin.svg", "limbs/basic/fin.svg"},
                                         PathCase{"senses", 2, "eye.svg", "limbs/senses/eye.svg"},
                                         PathCase{"decoration", 3, "sub/frill.svg", "limbs/decoration/sub/frill.svg"},
                                         PathCase{"unknownCategory", 9, "fin.svg", "limbs/n/a/fin.svg"},
                                         PathCase{"parentFolder", 0, "../core.svg", ""},
                                         PathCase{"deepParent", 1, "a/../../../etc/passwd", ""},
                                         PathCase{"absolute", 0, "/etc/passwd", ""},
                                         PathCase{"scheme", 0, "mardovan://internal/x.svg", ""},
                                         PathCase{"empty", 0, "", ""}),
                         [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST(LimbDrawing, ARefusedOrMissingDrawingBuildsNothing) {
    LimbBench bench;
    LogCapture log;
    // Both a refused name and a missing file return 0 and leave the limb empty, unlike a drawing
    // without parts, which returns -1. A caller that needs to know has to look at the parts.
    EXPECT_EQ(c_LimbEmbodyment::m_AddBranchesFromSVGFile(bench.limb.get(), "../core.svg", 1.0f), 0);
    EXPECT_EQ(c_LimbEmbodyment::m_AddBranchesFromSVGFile(bench.limb.get(), "no_such_drawing.svg", 1.0f), 0);
    EXPECT_EQ(log.Count("ERROR: limb drawing 'limbs/basic/no_such_drawing.svg' not found or empty"), 1);
    EXPECT_TRUE(bench.limb->m_parts.empty());
    EXPECT_EQ(vt_test::BodyCount(bench.World()), 0);
}

TEST(LimbDrawing, TheCoreDrawingGivesConvexPiecesAroundItsCentre) {
    LogCapture log;
    const std::vector<Ref<c_Polygon>> pieces = c_LimbEmbodyment::m_CorePolygons(c_LimbEmbodyment::m_CORE_SCALE);
    // With no pieces the extents below would keep their starting values and the later failures
    // would say little, so the test stops here.
    ASSERT_FALSE(pieces.empty());
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const Ref<c_Polygon>& p : pieces) {
        EXPECT_LE(p->m_vertices.size(), 8u);
        // Three vertices are the least that enclose an area; together with the limit of 8 above,
        // this keeps each piece within what a Box2D polygon accepts.
        EXPECT_GE(p->m_vertices.size(), 3u);
        for (const Ref<c_Vector2>& v : p->m_vertices) {
            x0 = std::min(x0, v->p_x());
            x1 = std::max(x1, v->p_x());
            y0 = std::min(y0, v->p_y());
            y1 = std::max(y1, v->p_y());
        }
    }
    // About 84 by 96 drawing units at 0.52, around the origin.
    EXPECT_NEAR(x1 - x0, 83.6f * 0.52f, 1.0f);
    // 96 at 0.52 is 49.92, and the width works out to about 43.47; one unit of slack is allowed on
    // both.
    EXPECT_NEAR(y1 - y0, 96.0f * 0.52f, 1.0f);
    EXPECT_NEAR(x0 + x1, 0.0f, 1.0f);
    // The sum of the two limits is twice the middle, so a tolerance of 2 lets the centre lie 1
    // unit off in y, and the 1 above allows half a unit in x.
    EXPECT_NEAR(y0 + y1, 0.0f, 2.0f);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

}  // namespace
