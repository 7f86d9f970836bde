// Water currents in a real physics world: the hexagon of a section, the push
// that falls off from the centre line, parts inside drifting along the path
// while parts outside stay, degenerate paths skipped with a logged line, and
// a killed current taking its bodies and sounds out of the dish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "creature/ambientsound.h"
#include "creature/contacts.h"
#include "currents_util.h"
#include "scene2d/polygon.h"
#include "tests/support/log_capture.h"
#include "tests/support/seed_guard.h"

using vt_test::PathPoint;

namespace {

// NaN compares false with every number, so a plain "shorter than the minimum" check would let it
// through; the degenerate cases below need it caught.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// An infinite width is greater than zero, so it gets past a check for positive widths alone.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each end adds three corners at its width from the point: one to either side and one straight
// beyond. With width 24 the ends at x = 0 and x = 200 give tips at -24 and 224, and sides at y =
// -24 and 24.
TEST(WaterCurrentShape, ATwoPointPathMakesOneHexagonPointedBeyondEachEnd) {
    Ref<c_WaterCurrent> c = c_WaterCurrent::m_Create(vt_test::Points({{0, 0, 24}, {200, 0, 24}}));
    EXPECT_GE(c->m_id, 10000);
    EXPECT_LE(c->m_id, 99999);
    ASSERT_EQ(c->m_sections.size(), 1u);
    const c_WaterCurrentSection& s = *c->m_sections[0];
    EXPECT_NEAR(s.m_force.x, 400.0f, 1e-3f);
    EXPECT_NEAR(s.m_force.y, 0.0f, 1e-3f);
    ASSERT_TRUE(s.m_polygon);
    std::vector<std::pair<int, int>> corners;
    // Rounded to whole units to drop the small errors of float arithmetic, then sorted, so the
    // test does not depend on which corner comes first or which way round they run.
    for (const auto& v : s.m_polygon->m_vertices) corners.emplace_back(std::lround(v->p_x()), std::lround(v->p_y()));
    std::sort(corners.begin(), corners.end());
    const std::vector<std::pair<int, int>> want = {{-24, 0}, {0, -24}, {0, 24}, {200, -24}, {200, 24}, {224, 0}};
    EXPECT_EQ(corners, want);
    // Twelve entries for the six corners.
    EXPECT_EQ(s.m_outline.size(), 12u);
}

// The path turns from +x to +y to -x, and each section's force turns with it. Its size stays 400
// although the second and third sections have ends of unequal width and all are half as long as
// the one above.
TEST(WaterCurrentShape, NPointsMakeNMinusOneSectionsAlongTheirOwnDirections) {
    Ref<c_WaterCurrent> c =
        c_WaterCurrent::m_Create(vt_test::Points({{0, 0, 24}, {100, 0, 24}, {100, 100, 30}, {0, 100, 24}}));
    ASSERT_EQ(c->m_sections.size(), 3u);
    EXPECT_EQ(c->m_points.size(), 4u);
    EXPECT_NEAR(c->m_sections[1]->m_force.x, 0.0f, 1e-3f);
    EXPECT_NEAR(c->m_sections[1]->m_force.y, 400.0f, 1e-3f);
    EXPECT_NEAR(c->m_sections[2]->m_force.x, -400.0f, 1e-3f);
}

// A section whose one end is wider than the section is long: its hexagon
// then bends in at the narrow end, and the section keeps one convex shape
// over all of it, the shape its sensor takes, with no line logged as an
// error. A point's rim dragged far out in the room editor makes these.
struct WideEndCase {
    std::string name;
    PathPoint a, b;
};
void PrintTo(const WideEndCase& c, std::ostream* os) { *os << c.name; }

class WaterCurrentWideEnd : public testing::TestWithParam<WideEndCase> {};

// Works out the six corners on its own, then checks that the section's shape is strictly convex
// and covers them all. The hexagon bends in when one width exceeds the other by more than the
// length. With widths 300 and 1 over a length of 100, the edge from (0, 300) to the tip (101, 0)
// passes x = 100 at y = 2.97, above the side corner (100, 1), so that corner falls inside the
// shape.
TEST_P(WaterCurrentWideEnd, KeepsOneConvexShapeOverTheWholeHexagon) {
    const WideEndCase& c = GetParam();
    // Must exist before the current is made, since the shape is built, and an error would be
    // logged, during m_Create.
    vt_test::LogCapture log;
    Ref<c_WaterCurrent> current = c_WaterCurrent::m_Create(vt_test::Points({c.a, c.b}));
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    ASSERT_EQ(current->m_sections.size(), 1u);
    const c_WaterCurrentSection& s = *current->m_sections[0];
    ASSERT_TRUE(s.m_polygon);
    const auto& v = s.m_polygon->m_vertices;
    // Corners that fall inside the shape may be dropped, so fewer than six are fine; the upper
    // bound is what one Box2D polygon can hold.
    ASSERT_GE(v.size(), 3u);
    ASSERT_LE(v.size(), static_cast<size_t>(b2_maxPolygonVertices));
    // The corners of the hexagon: each end's sides and its point beyond.
    const double along = std::atan2(c.b.y - c.a.y, c.b.x - c.a.x);
    std::vector<std::pair<double, double>> corners;
    for (const auto& [end, turns] :
         {std::pair{c.a, std::vector<double>{-0.5, 1.0, 0.5}}, std::pair{c.b, std::vector<double>{0.5, 0.0, -0.5}}})
        for (const double turn : turns) {
            // Turns are in units of pi, measured from the direction of the path: 1.0 points back
            // beyond the first end, 0.0 on beyond the last, and 0.5 and -0.5 to the sides.
            const double r = along + turn * 3.14159265358979323846;
            corners.emplace_back(end.x + end.width * std::cos(r), end.y + end.width * std::sin(r));
        }
    // Every turn of the shape is to the same side, and every corner lies on
    // that side of every edge (within a thousandth of the widest end).
    const double slack = 1e-3 * std::max(c.a.width, c.b.width);
    // Holds 1 or -1 once the first turn is known, so the shape may run either way round.
    double side = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const c_Vector2 &p = *v[i], &q = *v[(i + 1) % v.size()], &r = *v[(i + 2) % v.size()];
        // Cross product of two edges that follow each other, in double so that large float
        // coordinates lose little. Its sign tells which way the outline turns at q.
        const double turn = (double(q.p_x()) - p.p_x()) * (double(r.p_y()) - q.p_y()) -
                            (double(q.p_y()) - p.p_y()) * (double(r.p_x()) - q.p_x());
        if (side == 0) side = turn > 0 ? 1 : -1;
        // Strict, so three corners in a straight line fail too; a first turn of zero sets the side
        // to -1 and still fails here.
        EXPECT_GT(turn * side, 0.0) << "the shape bends in at corner " << (i + 1) % v.size();
    }
    for (const auto& [x, y] : corners)
        for (size_t i = 0; i < v.size(); ++i) {
            const c_Vector2 &p = *v[i], &q = *v[(i + 1) % v.size()];
            const double length = std::hypot(double(q.p_x()) - p.p_x(), double(q.p_y()) - p.p_y());
            const double cross =
                (double(q.p_x()) - p.p_x()) * (y - p.p_y()) - (double(q.p_y()) - p.p_y()) * (x - p.p_x());
            // Dividing by the edge's length turns the cross product into a distance from the edge,
            // which can be compared with the slack: 0.3 units for a width of 300.
            EXPECT_GE(cross * side / length, -slack) << "the corner (" << x << ", " << y << ") is outside the shape";
        }
}

// With widths 124 and 24 over a length of 100, the side corner (100, 24) lies right on the edge
// from (0, 124) to (124, 0), the border between a hexagon that bends in and one that does not.
INSTANTIATE_TEST_SUITE_P(Table, WaterCurrentWideEnd,
                         testing::Values(WideEndCase{"firstEndWiderThanTheLength", {0, 0, 300}, {100, 0, 1}},
                                         WideEndCase{"lastEndWiderThanTheLength", {0, 0, 1}, {100, 0, 300}},
                                         WideEndCase{"widthsApartByExactlyTheLength", {0, 0, 124}, {100, 0, 24}},
                                         // Cut by the old shape into a piece without area.
                                         WideEndCase{
                                             "aRimDraggedPastTheNextPoint", {1122, 751, 388.327667f}, {796, 720, 1}}),
                         [](const testing::TestParamInfo<WideEndCase>& i) { return i.param.name; });

struct ShareCase {
    std::string name;
    float distance;
    float share;
};
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.name; }

class WaterCurrentShare : public testing::TestWithParam<ShareCase> {};

TEST_P(WaterCurrentShare, FullOnTheCentreLineFallingToFifteenPercentAtTheEdge) {
    Ref<c_WaterCurrent> c = c_WaterCurrent::m_Create(vt_test::Points({{0, 0, 24}, {200, 0, 24}}));
    ASSERT_EQ(c->m_sections.size(), 1u);
    EXPECT_FLOAT_EQ(c->m_sections[0]->p_ShareAt(GetParam().distance), GetParam().share);
}

// The share is 1 - distance / 24 with a floor of 0.15, which it meets at 24 * 0.85 = 20.4. At 30
// the bare formula would give -0.25, a push against the stream; the floor holds there as well.
INSTANTIATE_TEST_SUITE_P(Table, WaterCurrentShare,
                         testing::Values(ShareCase{"centreLine", 0, 1}, ShareCase{"quarter", 6, 0.75f},
                                         ShareCase{"half", 12, 0.5f},
                                         ShareCase{"justAboveTheFloor", 20, 1 - 20.0f / 24},
                                         ShareCase{"atTheFloor", 20.4f, 0.15f}, ShareCase{"edge", 24, 0.15f},
                                         ShareCase{"outside", 30, 0.15f}),
                         [](const testing::TestParamInfo<ShareCase>& i) { return i.param.name; });

// A headless dish holding a live room.
struct CurrentDish : testing::Test {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Room> room = vt_test::LiveRoom(*dish);
    // Must be in place before a test adds currents, as their sections register the sound while
    // they are built.
    vt_test::FakeWaterSound water;

    void Step(int n) {
        for (int i = 0; i < n; ++i) dish->p_Step();
    }
};

TEST_F(CurrentDish, APartInsideTheSectionDriftsAlongThePathAndOneOutsideStays) {
    auto record = vt_test::Record({{0, 0, 40}, {1200, 0, 40}});
    room->p_AddWaterCurrents(dish.get(), {record}, true);
    ASSERT_EQ(room->m_currents.size(), 1u);
    // The record takes over the id of the current built from it, which links the two afterwards.
    EXPECT_EQ(record->m_id, room->m_currents[0]->m_id);
    Ref<c_Creature> inside = vt_test::OnePartCreature(*dish, 100, 0);
    // At 200 from the centre line with a width of 40, it is well clear of the section.
    Ref<c_Creature> outside = vt_test::OnePartCreature(*dish, 100, 200);
    // A body that is not a part is pushed by a force at its centre.
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(800, 0);
    b2Body* loose = dish->m_physics->m_world->CreateBody(&def);
    b2CircleShape circle;
    circle.m_radius = 5;
    // Density 1 and radius 5 give the mass of 25π, about 78.5, so a force of 400 speeds it up by
    // about 5.09 per second squared.
    loose->CreateFixture(&circle, 1.0f);

    Step(120);
    const b2Vec2 in = vt_test::CorePosition(*inside), out = vt_test::CorePosition(*outside);
    EXPECT_GT(in.x, 130.0f) << "drifts downstream";
    // The upper bound also shows that the part has not reached the loose body, which starts at 800
    // and would be knocked off its expected place.
    EXPECT_LT(in.x, 700.0f);
    EXPECT_NEAR(in.y, 0.0f, 5.0f) << "along the path";
    EXPECT_NEAR(out.x, 100.0f, 0.5f);
    EXPECT_NEAR(out.y, 200.0f, 0.5f);
    // 400 on a mass of 25π, on the centre line, from the second step on:
    // about 10.1 pixels in two seconds.
    EXPECT_NEAR(loose->GetPosition().x, 810.1f, 0.5f);
    EXPECT_NEAR(loose->GetPosition().y, 0.0f, 0.1f);
}

TEST_F(CurrentDish, APartTouchedByTwoSectionsTakesTheMeanOfTheirPushes) {
    // Two overlapping sections at a right angle, the part on both centre lines.
    auto record = vt_test::Record({{-200, 0, 40}, {0, 0, 40}, {0, 200, 40}});
    room->p_AddWaterCurrents(dish.get(), {record}, true);
    Ref<c_Creature> c = vt_test::OnePartCreature(*dish, 0, 0, 10);
    Step(1);  // the sensors see the part after one world step
    // Wipes what the world step left in the field, so that the values below come from the single
    // p_StepCurrents call alone.
    c->m_core->m_waterFlow.SetZero();
    room->p_StepCurrents();
    // The pushes are (400, 0) and (0, 400), with the mean (200, 200). The field holds it with the
    // sign reversed, against the direction of the path; a sum instead of a mean would give -400 on
    // each axis.
    EXPECT_NEAR(c->m_core->m_waterFlow.x, -200.0f, 1.0f);
    EXPECT_NEAR(c->m_core->m_waterFlow.y, -200.0f, 1.0f);
}

TEST_F(CurrentDish, KillingACurrentTakesItsBodiesListenersSoundsAndEmittersOut) {
    const int before = vt_test::BodyCount(*dish);
    auto record = vt_test::Record({{0, 0, 24}, {200, 0, 24}, {200, 200, 24}});
    room->p_AddWaterCurrents(dish.get(), {record}, true);
    // A Ref of its own keeps the current alive after the dish and the room drop it, so its emptied
    // state can still be read.
    Ref<c_WaterCurrent> current = room->m_currents.at(0);
    EXPECT_TRUE(current->m_bodiesMade);
    // Three points make two sections, each with one body and one sound; the first sound sits
    // halfway along its section, at (100, 0).
    EXPECT_EQ(vt_test::BodyCount(*dish), before + 2);
    ASSERT_EQ(dish->m_sounds->m_sounds.size(), 2u);
    EXPECT_NEAR(dish->m_sounds->m_sounds[0]->m_position->p_x(), 100.0f, 1e-3f);
    EXPECT_NEAR(dish->m_sounds->m_sounds[0]->m_position->p_y(), 0.0f, 1e-3f);
    std::vector<Ref<c_ContactListener>> listeners;
    // Collected now because killing the current empties m_sections, and the listeners could not be
    // reached through it afterwards.
    for (const auto& s : current->m_sections) listeners.push_back(s->m_listener);

    dish->p_Clear();
    EXPECT_TRUE(current->m_dead);
    EXPECT_TRUE(current->m_sections.empty());
    EXPECT_TRUE(current->m_points.empty());
    // The bodies are gone as soon as the dish is cleared, while the sounds and the room's entry
    // are checked only after the next update.
    EXPECT_EQ(vt_test::BodyCount(*dish), before);
    for (const auto& l : listeners) EXPECT_TRUE(l->m_dead);
    dish->p_Update();
    EXPECT_TRUE(dish->m_sounds->m_sounds.empty()) << "the sounds go with the current";
    EXPECT_TRUE(room->m_currents.empty()) << "the room drops the dead current";
    dish->p_Step();  // nothing steps what is gone
}

TEST_F(CurrentDish, BuildingARecordAgainReplacesItsLiveCurrent) {
    vt_test::SeedGuard seed;
    bb_random_Seed = 4242;  // two draws that differ, so the ids tell the currents apart
    auto record = vt_test::Record({{0, 0, 24}, {200, 0, 24}});
    room->p_AddWaterCurrents(dish.get(), {record}, true);
    const int32_t first = record->m_id;
    Ref<c_WaterCurrent> old = room->m_currents.at(0);
    ASSERT_EQ(old->m_id, first);
    // Counted with the first current's body in the world, so an equal count later means one body
    // went and one came.
    const int before = vt_test::BodyCount(*dish);
    room->p_AddWaterCurrents(dish.get(), {record}, true);
    EXPECT_TRUE(old->m_dead);
    EXPECT_NE(record->m_id, 0);
    EXPECT_NE(record->m_id, first) << "the record keeps the new current's id";
    EXPECT_EQ(vt_test::BodyCount(*dish), before) << "the old sensor body made way for the new one";
    // The list of currents and the sounds are checked only after this update, which clears out the
    // dead current.
    dish->p_Update();
    ASSERT_EQ(room->m_currents.size(), 1u);
    EXPECT_NE(room->m_currents[0], old);
    EXPECT_EQ(room->m_currents[0]->m_id, record->m_id);
    EXPECT_EQ(dish->m_sounds->m_sounds.size(), 1u);
}

TEST_F(CurrentDish, OutlinesFreezeOnceTheBodiesExist) {
    auto points = vt_test::Points({{0, 0, 24}, {200, 0, 24}});
    Ref<c_WaterCurrent> c = c_WaterCurrent::m_Create(points);
    c->p_MakeBodiesAndEmitters(dish.get());
    const Ref<c_WaterCurrentSection> section = c->m_sections.at(0);
    // A rebuild from the moved point would turn the force from (400, 0) to (0, 400), so the checks
    // below would notice one.
    points[1]->m_position->p_Set11(0, 300);  // the editor moves a point
    vt_test::LogCapture log;
    c->p_CalculatePolygons(points);
    EXPECT_EQ(log.Count("ERROR: Should not re-calculate polygons after creating b2bodies!"), 1);
    ASSERT_EQ(c->m_sections.size(), 1u);
    // Compares the objects themselves: a new section with equal values would fail.
    EXPECT_EQ(c->m_sections[0], section);
    EXPECT_NEAR(section->m_force.x, 400.0f, 1e-3f);
    EXPECT_NEAR(section->m_pointB->m_position->p_x(), 200.0f, 1e-3f) << "the section keeps its own points";
    // This current was made outside any room, so the test itself has to take its body out of the
    // dish.
    c->p_Die2();
}

// No bodies exist here, so it is the number of points and not the freeze above that leaves the
// section alone.
TEST(WaterCurrentShape, FewerThanTwoPointsLeaveTheCurrentAsItWas) {
    Ref<c_WaterCurrent> c = c_WaterCurrent::m_Create(vt_test::Points({{0, 0, 24}, {200, 0, 24}}));
    c->p_CalculatePolygons(vt_test::Points({{5, 5, 24}}));
    EXPECT_EQ(c->m_sections.size(), 1u);
    c->p_CalculatePolygons({});
    EXPECT_EQ(c->m_sections.size(), 1u);
}

struct DegenerateCase {
    std::string name;
    std::vector<PathPoint> path;
};
void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.name; }

// Builds on CurrentDish so that every bad path goes through the room, as a real record does, and
// the dish can be checked for leftovers.
class DegenerateCurrent : public CurrentDish, public testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateCurrent, IsSkippedWithOneLoggedLineAndLeavesNothingInTheDish) {
    const int bodies = vt_test::BodyCount(*dish);
    auto record = vt_test::Record(GetParam().path);
    vt_test::LogCapture log;
    room->p_AddWaterCurrents(dish.get(), {record}, true);
    // Exactly one line per current, however many of its points or sections are bad.
    EXPECT_EQ(log.Count("skipped"), 1) << log.Text();
    // An id of 0 marks a record without a live current; ids that are handed out start at 10000.
    EXPECT_EQ(record->m_id, 0);
    EXPECT_TRUE(room->m_currents.empty());
    EXPECT_EQ(vt_test::BodyCount(*dish), bodies);
    EXPECT_TRUE(dish->m_sounds->m_sounds.empty());
    dish->p_Step();
}

// One bad section drops the whole path: "lastOfThreeShort" begins with a good section of length
// 100 and still yields nothing. In "lengthUnderOne" both axes differ by 0.6, which makes a length
// of about 0.85, just under the minimum of 1.
INSTANTIATE_TEST_SUITE_P(Table, DegenerateCurrent,
                         testing::Values(DegenerateCase{"samePoint", {{10, 10, 24}, {10, 10, 24}}},
                                         DegenerateCase{"lengthUnderOne", {{10, 10, 24}, {10.6f, 10.6f, 24}}},
                                         DegenerateCase{"lastOfThreeShort",
                                                        {{0, 0, 24}, {100, 0, 24}, {100, 0.5f, 24}}},
                                         DegenerateCase{"widthZero", {{0, 0, 0}, {100, 0, 24}}},
                                         DegenerateCase{"widthNegative", {{0, 0, 24}, {100, 0, -3}}},
                                         DegenerateCase{"positionNotANumber", {{0, 0, 24}, {kNaN, 0, 24}}},
                                         DegenerateCase{"widthInfinite", {{0, 0, kInf}, {100, 0, 24}}}),
                         [](const testing::TestParamInfo<DegenerateCase>& i) { return i.param.name; });

// The minimum length is inclusive: 1 is accepted, where the 0.85 in the table above is refused.
TEST(DegenerateCurrentEdge, ALengthOfExactlyOneIsASection) {
    Ref<c_WaterCurrent> c = c_WaterCurrent::m_Create(vt_test::Points({{0, 0, 1}, {1, 0, 1}}));
    EXPECT_EQ(c->m_sections.size(), 1u);
}

}  // namespace
