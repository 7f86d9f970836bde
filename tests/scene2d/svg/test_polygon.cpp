// Polygons: validation, convex pieces with their shared centre and hull, the
// fan of regular polygons, scaling, and pieces that fit a physics polygon.
#include "scene2d/polygon.h"
#include "scene2d/svg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

using Pts = std::vector<std::pair<float, float>>;

// Every pair becomes its own c_Vector2 object, so a test can tell by identity whether a result
// reuses an input vertex or holds a new one.
t_Vector2List vectors(const Pts& pts) {
    t_Vector2List out;
    for (auto [x, y] : pts) out.push_back(c_Vector2::m_new2(x, y));
    return out;
}

// Turns the objects back into plain numbers. Comparing two t_Vector2List values compares the
// objects, so lists with equal coordinates still differ; expected shapes have to go through here.
// The list must not hold null entries.
Pts coords(const t_Vector2List& l) {
    Pts out;
    for (const auto& v : l) out.emplace_back(v->p_x(), v->p_y());
    return out;
}

// Shoelace sum over the closed ring: the modulo joins the last vertex to the first. The sign tells
// the winding and the size is twice the area; kSquare gives 0 + 100 + 100 + 0 = 200, and the same
// corners in reverse give -200.
float twiceArea(const t_Vector2List& l) {
    float s = 0;
    for (size_t i = 0; i < l.size(); ++i) {
        const auto& a = *l[i];
        const auto& b = *l[(i + 1) % l.size()];
        s += a.p_x() * b.p_y() - a.p_y() * b.p_x();
    }
    return s;
}

// Binary mode keeps the line ends as they are in the file. A name that cannot be opened gives an
// empty string here, so the failure shows up only in the checks on the loaded content.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/tests/scene2d/svg/fixtures/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// This order has a positive shoelace sum, which is the winding that validation leaves unchanged.
const Pts kSquare{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The corner (10,10) points inwards, so the shape needs a cut. Both coordinates add up to 60 over
// the six corners, which puts their mean at (10,10).
const Pts kL{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};

TEST(Polygon, FanVertices) {
    auto four = c_Polygon::m_CreateVertices(10, 4, 0);
    // Centre first, then x = r sin, y = r cos at 0, 90, 180, 270 and 360 degrees. The repeated
    // first corner closes the fan, so n corners give n + 2 points, here 12 numbers.
    const std::vector<float> want{0, 0, 0, 10, 10, 0, 0, -10, -10, 0, 0, 10};
    ASSERT_EQ(four.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(four[i], want[i], 1e-4) << i;

    // 360 / 7 is cut to a whole 51, so the last point lies at 7 * 51 = 357 degrees and the fan
    // does not quite close.
    auto seven = c_Polygon::m_CreateVertices(2, 7, 0);  // steps of 51 degrees
    ASSERT_EQ(seven.size(), 18u);
    EXPECT_NEAR(seven[16], 2 * std::sin(357 * M_PI / 180), 1e-5);
    EXPECT_NEAR(seven[17], 2 * std::cos(357 * M_PI / 180), 1e-5);

    // With no corners the centre and the one point at the start angle remain: 3 sin 90 = 3 and 3
    // cos 90 = 0.
    auto none = c_Polygon::m_CreateVertices(3, 0, 90);
    ASSERT_EQ(none.size(), 4u);
    EXPECT_NEAR(none[2], 3, 1e-5);
    EXPECT_NEAR(none[3], 0, 1e-5);
}

TEST(Polygon, ValidationPutsTheListIntoOneWinding) {
    auto ccw = vectors(kSquare);
    auto same = c_Polygon::m_ValidateVertices(ccw);
    EXPECT_EQ(same, ccw);

    // The square in the opposite winding. Validation reverses the order but keeps the objects, so
    // the checks compare references and not coordinates.
    auto cw = vectors({{0, 10}, {10, 10}, {10, 0}, {0, 0}});
    auto reversed = c_Polygon::m_ValidateVertices(cw);
    ASSERT_EQ(reversed.size(), 4u);
    EXPECT_EQ(reversed[0], cw[3]);
    EXPECT_EQ(reversed[3], cw[0]);
}

TEST(Polygon, ValidationRejectsNullAndTooFewVertices) {
    testing::internal::CaptureStdout();
    auto withNull = vectors(kSquare);
    withNull[2] = nullptr;
    EXPECT_TRUE(c_Polygon::m_ValidateVertices(withNull).empty());
    EXPECT_TRUE(c_Polygon::m_CreateFromVertices(withNull, {1, 1, 1}, 1).empty());
    // Too few vertices are reported but handed back unchanged, unlike a null entry, which empties
    // the result. In both cases creation gives no pieces.
    auto two = vectors({{0, 0}, {1, 1}});
    EXPECT_EQ(c_Polygon::m_ValidateVertices(two), two);
    EXPECT_TRUE(c_Polygon::m_CreateFromVertices(two, {1, 1, 1}, 1).empty());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ERROR: tried to validate a null vertex"), std::string::npos);
    EXPECT_NE(out.find("ERROR: not enough verts to validate"), std::string::npos);
}

TEST(Polygon, ConvexSquareIsOnePieceWithASeparateHull) {
    auto input = vectors(kSquare);
    // Blue is deliberately above 1 to show the clamping; red and alpha are in range and have to
    // arrive unchanged.
    auto pieces = c_Polygon::m_CreateFromVertices(input, {0.2f, 0.4f, 2.0f}, 0.5f);
    ASSERT_EQ(pieces.size(), 1u);
    const auto& p = pieces[0];
    EXPECT_EQ(coords(p->m_vertices), kSquare);
    for (size_t i = 0; i < 4; ++i) EXPECT_NE(p->m_vertices[i], input[i]);  // new vector objects
    EXPECT_FLOAT_EQ(p->m_color->p_r(), 0.2f);
    EXPECT_FLOAT_EQ(p->m_color->p_b(), 1.0f);  // clamped
    EXPECT_FLOAT_EQ(p->m_color->m_alpha, 0.5f);
    ASSERT_TRUE(p->m_hull);
    // A convex piece has the same corners as its hull, yet the two must stay separate objects:
    // they carry different colours, and sharing one would tint the hull.
    EXPECT_NE(p->m_hull, p);
    EXPECT_EQ(p->m_hull->m_vertices.size(), 4u);
    EXPECT_FLOAT_EQ(p->m_hull->m_color->p_g(), 1.0f);  // the hull stays white
    ASSERT_TRUE(p->m_center);
    EXPECT_FLOAT_EQ(p->m_center->p_x(), 5.0f);
    EXPECT_EQ(p->m_hull->m_center, p->m_center);
}

// Fixture indices saved in files count the pieces: a shape the physics
// library takes whole is one piece, however small, with all its corners.
TEST(Polygon, RegularOctagonAndASmallTriangleAreOnePieceEach) {
    // Eight corners at 45 degree steps still fit into one physics polygon, so nothing may be cut
    // or left out.
    Pts octagon;
    for (int i = 0; i < 8; ++i)
        octagon.emplace_back(std::cos(i * 3.14159265f / 4) * 30, std::sin(i * 3.14159265f / 4) * 30);
    // Legs of 0.01 give an area of only 0.00005; the shape must not be taken for one without area,
    // nor its corners merged.
    const Pts tiny{{0, 0}, {0.01f, 0}, {0, 0.01f}};
    for (const Pts& shape : {octagon, tiny}) {
        testing::internal::CaptureStdout();
        auto pieces = c_Polygon::m_CreateFromVertices(vectors(shape), {1, 1, 1}, 1);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(pieces.size(), 1u) << shape.size() << " corners\n" << out;
        EXPECT_EQ(pieces[0]->m_vertices.size(), shape.size());
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    }
}

TEST(Polygon, LShapeFromItsSvgLayerIsTwoPiecesSharingHullAndCentre) {
    auto svg = c_SVG::m_new();
    svg->p_LoadSVG(fixture("lshape.svg"), 0, 0);
    auto pieces = c_Polygon::m_CreateFromSVGLayer(*svg, "base", 1.0f, true);
    ASSERT_EQ(pieces.size(), 2u);
    // The cut runs from the inner corner (10,10) straight to (0,10), a point the outline does not
    // have. The areas 200 and 100 add up to the 300 of the L.
    EXPECT_EQ(coords(pieces[0]->m_vertices), (Pts{{0, 0}, {20, 0}, {20, 10}, {0, 10}}));
    EXPECT_EQ(coords(pieces[1]->m_vertices), (Pts{{0, 10}, {10, 10}, {10, 20}, {0, 20}}));
    EXPECT_EQ(pieces[0]->m_hull, pieces[1]->m_hull);
    // The hull skips only (10,10), so its edge from (20,10) to (10,20) spans the notch.
    EXPECT_EQ(coords(pieces[0]->m_hull->m_vertices), (Pts{{20, 0}, {20, 10}, {10, 20}, {0, 20}, {0, 0}}));
    EXPECT_EQ(pieces[0]->m_center, pieces[1]->m_center);
    EXPECT_EQ(pieces[0]->m_hull->m_center, pieces[0]->m_center);
    // The centre is the mean of the six outline corners, 60 / 6 = 10. A centre weighted by area
    // would have x at about 8.33.
    EXPECT_NEAR(pieces[0]->m_center->p_x(), 60.0f / 6, 1e-5);
    for (const auto& p : pieces) {
        EXPECT_FLOAT_EQ(p->m_color->p_r(), 0.0f);
        EXPECT_FLOAT_EQ(p->m_color->p_g(), 1.0f);
        EXPECT_FLOAT_EQ(p->m_color->m_alpha, 0.75f);
    }

    auto doubled = c_Polygon::m_CreateFromSVGLayer(*svg, "base", 2.0f, false);
    ASSERT_EQ(doubled.size(), 2u);  // the rect is not a path
    EXPECT_FLOAT_EQ(doubled[0]->m_vertices[1]->p_x(), 40.0f);
}

TEST(Polygon, SvgLayerWithoutPathOrMissingLayerGivesNothing) {
    auto svg = c_SVG::m_new();
    svg->p_LoadSVG(R"(<svg width="10" height="10"><rect width="5" height="5"/><path d="M0,0 L5,0 L5,5"/></svg>)", 0, 0);
    // The rect stands in front of the path. With true that leaves the result empty; with false the
    // path behind it still gives its triangle.
    EXPECT_TRUE(c_Polygon::m_CreateFromSVGLayer(*svg, "main", 1, true).empty());
    EXPECT_EQ(c_Polygon::m_CreateFromSVGLayer(*svg, "main", 1, false).size(), 1u);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(c_Polygon::m_CreateFromSVGLayer(*svg, "base", 1, true).empty());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("base"), std::string::npos);
}

TEST(Polygon, FailedCutFallsBackToTheColouredHull) {
    testing::internal::CaptureStdout();
    auto pieces = c_Polygon::m_CreateFromVertices(
        vectors({{0, 0}, {4020, 0}, {4020, 10}, {4010, 10}, {4010, 20}, {0, 20}}), {1, 0, 0}, 0.3f);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(pieces.size(), 1u);
    // The five corners are those of the hull, without (4010,10). The piece has to carry the
    // requested colour, not the white that hulls have otherwise.
    EXPECT_EQ(pieces[0]->m_vertices.size(), 5u);
    EXPECT_FLOAT_EQ(pieces[0]->m_color->p_r(), 1.0f);
    EXPECT_FLOAT_EQ(pieces[0]->m_color->p_g(), 0.0f);
    EXPECT_FLOAT_EQ(pieces[0]->m_color->m_alpha, 0.3f);
    EXPECT_TRUE(pieces[0]->m_center);
}

TEST(Polygon, EveryPieceFitsAPhysicsPolygon) {
    // A 20-corner disc is convex but too large for one physics polygon; the
    // long L with a round end cannot be cut and its hull is too large too.
    Pts disc;
    for (int i = 0; i < 20; ++i) disc.emplace_back(10 * std::cos(i * M_PI / 10), 10 * std::sin(i * M_PI / 10));
    Pts roundL{{0, 0}, {4020, 0}, {4020, 10}, {4010, 10}, {4010, 20}, {0, 20}};
    // Nine points from 100 to 260 degrees on a circle around (0,10) join (0,20) to (0,0) with a
    // round end. That makes 15 corners, and 14 on the hull.
    for (int a = 100; a <= 260; a += 20)
        roundL.emplace_back(10 * std::cos(a * M_PI / 180), 10 + 10 * std::sin(a * M_PI / 180));

    for (const Pts& shape : {disc, roundL}) {
        testing::internal::CaptureStdout();
        auto pieces = c_Polygon::m_CreateFromVertices(vectors(shape), {0, 0, 1}, 1);
        testing::internal::GetCapturedStdout();
        ASSERT_GE(pieces.size(), 2u) << shape.size();
        float area = 0;
        for (const auto& p : pieces) {
            EXPECT_LE(p->m_vertices.size(), static_cast<size_t>(b2_maxPolygonVertices));
            EXPECT_GE(p->m_vertices.size(), 3u);
            EXPECT_EQ(p->m_hull, pieces[0]->m_hull);
            EXPECT_EQ(p->m_center, pieces[0]->m_center);
            EXPECT_FLOAT_EQ(p->m_color->p_b(), 1.0f);
            // The absolute value is taken for each piece, so that pieces of opposite winding could
            // not cancel each other in the sum.
            area += std::fabs(twiceArea(p->m_vertices));
        }
        // Equal sums show that the pieces cover the hull without gaps or overlaps. For the long L
        // this includes the triangle in the notch. Twice its area is about 161,000, hence the
        // tolerance of a whole unit for float sums.
        EXPECT_NEAR(area, std::fabs(twiceArea(pieces[0]->m_hull->m_vertices)), 1.0f) << shape.size();
    }
}

TEST(Polygon, ShapeWithoutAreaGivesNoPieces) {
    testing::internal::CaptureStdout();
    // Three vertices pass the count check, but they lie on one line and their shoelace sum is 0.
    auto pieces = c_Polygon::m_CreateFromVertices(vectors({{0, 0}, {5, 0}, {10, 0}}), {1, 1, 1}, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(pieces.empty());
    EXPECT_NE(out.find("without area"), std::string::npos);
}

TEST(Polygon, ScaleAboutTheCentreAndMoveTheOrigin) {
    auto p = c_Polygon::m_new(vectors(kSquare), {1, 1, 1}, 1);
    // Every corner moves to centre + factor * (corner - centre): 5 + 0.5 * (0 - 5) = 2.5.
    p->p_ScalePercent(0.5f);
    EXPECT_EQ(coords(p->m_vertices), (Pts{{2.5f, 2.5f}, {7.5f, 2.5f}, {7.5f, 7.5f}, {2.5f, 7.5f}}));
    // The new origin is subtracted from every vertex, which takes (2.5,2.5) to (0,0) and (7.5,7.5)
    // to (5,5).
    p->p_SetOrigin(*c_Vector2::m_new2(2.5f, 2.5f));
    EXPECT_EQ(p->p_GenerateFloatArray(), (std::vector<float>{0, 0, 5, 0, 5, 5, 0, 5}));
    EXPECT_FLOAT_EQ(p->m_center->p_x(), 5.0f);  // the centre stays

    // Pieces of one shape scale about the shape's centre, not their own.
    auto pieces = c_Polygon::m_CreateFromVertices(vectors(kL), {1, 1, 1}, 1);
    ASSERT_EQ(pieces.size(), 2u);
    pieces[1]->p_ScalePercent(2.0f);
    const float c = 60.0f / 6;
    // The vertex (0,10) goes to (-10,10) about the shared centre (10,10). About the piece's own
    // middle (5,15) it would land on (-5,5), and scaled pieces would no longer fit together.
    EXPECT_NEAR(pieces[1]->m_vertices[0]->p_x(), c + 2 * (0 - c), 1e-4);
    EXPECT_NEAR(pieces[1]->m_vertices[0]->p_y(), c + 2 * (10 - c), 1e-4);
}

}  // namespace
