// Shape recording: which primitives each routine records and where their
// corners lie, in the two angle conventions (pie: 0 degrees up, clockwise;
// arc: 0 degrees down, counter-clockwise).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "canvas_util.h"
#include "core/angles.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/texture.h"
#include "scene2d/noodleshape.h"

using namespace vt_test;

namespace {

// Plain lines are recorded half a pixel down and right.
constexpr float kLine = 0.5f;

// Puts the class-wide rounding flag back when a test leaves its scope, even through a failed fatal
// check. It sets true rather than the value found on entry, so it relies on true being the state
// other tests expect.
struct Restore {
    ~Restore() { c_NoodleShape::m_DefaultRounded = true; }
};

}  // namespace

TEST(NoodleShape, AngleConventions) {
    // Both conventions take x + r * sin(angle); the pie subtracts r * cos(angle) from y and the
    // arc adds it. They therefore agree at 90 and 270 degrees and are opposite at 0 and 180, so
    // only rows like those two tell them apart.
    struct Case {
        float deg;
        Point pie, arc;
    } cases[] = {
        {0, {0, -10}, {0, 10}},    {90, {10, 0}, {10, 0}},    {180, {0, 10}, {0, -10}},
        {270, {-10, 0}, {-10, 0}}, {-90, {-10, 0}, {-10, 0}},
    };
    for (const auto& c : cases) {
        Point pie, arc;
        c_NoodleShape::m_PiePoint(0, 0, 10, 10, c.deg, pie.x, pie.y);
        c_NoodleShape::m_ArcPoint(0, 0, 10, 10, c.deg, arc.x, arc.y);
        EXPECT_TRUE(Near({pie}, {c.pie})) << c.deg << " pie: " << Show({pie});
        EXPECT_TRUE(Near({arc}, {c.arc})) << c.deg << " arc: " << Show({arc});
    }
    Point p;
    // Different radii show which one goes with which axis: at 0 degrees only the vertical radius
    // counts, so y is 7 - 3 = 4 and x stays 5.
    c_NoodleShape::m_PiePoint(5, 7, 2, 3, 0, p.x, p.y);
    EXPECT_TRUE(Near({p}, {{5, 4}})) << "radii per axis: " << Show({p});
}

// Each case: one drawing call on a bare layer, the primitive orders it
// records and, where they pin the shape, the vertices from the first.
TEST(NoodleShape, RecordedPrimitives) {
    // An order is the number of vertices in one primitive: 2 for a line, 3 for a triangle, 4 for a
    // quad and 12 for a round cap. A pie of n segments is one primitive of n + 2 vertices, the
    // centre and then n + 1 rim points, so a filled 4-gon has order 6 and repeats its first corner
    // to close the rim.
    struct Case {
        const char* what;
        // Some cases take the layer as a plain draw list, because the c_NoodleShape routines work
        // on any list, while others call the layer's own methods. The two can differ for the same
        // shape: the layer's thick line is two triangles, the other one a single quad.
        std::function<void(c_DrawLayer&)> draw;
        std::vector<int32_t> orders;
        // Where an outline routine moves its centre half a pixel up and left, the half pixel added
        // to plain lines cancels it. Both terms are written out in the expected values so that
        // each shift can be seen.
        std::vector<Point> vertices;
    } cases[] = {
        {"filled 4-gon is a diamond from the top",
         [](c_DrawLayer& l) { l.p_DrawPolygon(0, 0, 10, 4, 0); },
         {6},
         {{0, 0}, {0, -10}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}}},
        {"pie of one segment: centre, top, right",
         [](c_DrawList& l) { c_NoodleShape::m_DrawPie(l, 0, 0, 10, 10, 0, 90, 1); },
         {3},
         {{0, 0}, {0, -10}, {10, 0}}},
        {"layer pie with one radius",
         [](c_DrawLayer& l) { l.p_DrawPie(1, 2, 4, 90, 180, 2); },
         {4},
         {{1, 2}, {5, 2}, {1 + 4 * std::sqrt(0.5f), 2 + 4 * std::sqrt(0.5f)}, {1, 6}}},
        {"outline triangle starts at the bottom, shifted half a pixel",
         [](c_DrawLayer& l) { l.p_DrawPolygonOutline(0, 0, 10, 3, 0, 1); },
         {2, 2, 2},
         {{-0.5f + kLine, 9.5f + kLine},
          {-0.5f + 10 * std::sin(2.0943951f) + kLine, -0.5f - 5 + kLine},
          {-0.5f + 10 * std::sin(2.0943951f) + kLine, -0.5f - 5 + kLine},
          {-0.5f - 10 * std::sin(2.0943951f) + kLine, -0.5f - 5 + kLine}}},
        {"arc outline of thickness 1 is plain lines",
         [](c_DrawList& l) { c_NoodleShape::m_DrawArcOutline(l, 0, 0, 10, 10, 0, 90, 2, 1); },
         {2, 2},
         {{kLine, 10 + kLine}, {10 * std::sqrt(0.5f) + kLine, 10 * std::sqrt(0.5f) + kLine}}},
        {"thick arc outline gets capped segments",
         [](c_DrawList& l) { c_NoodleShape::m_DrawArcOutline(l, 0, 0, 10, 10, 0, 90, 2, 1.5f); },
         {4, 12, 12, 4, 12, 12},
         {}},
        {"no segments draw nothing",
         [](c_DrawList& l) { c_NoodleShape::m_DrawArcOutline(l, 0, 0, 10, 10, 0, 90, 0, 2); },
         {},
         {}},
        {"thick line with its normal and caps",
         [](c_DrawList& l) { c_NoodleShape::m_DrawThickLine(l, 0, 0, 10, 0, 4, true); },
         {4, 12, 12},
         {{0, -2}, {0, 2}, {10, 2}, {10, -2}}},
        {"thick line without caps",
         [](c_DrawList& l) { c_NoodleShape::m_DrawThickLine(l, 0, 0, 0, 10, 2, false); },
         {4},
         {{1, 0}, {-1, 0}, {-1, 10}, {1, 10}}},
        {"coinciding ends: only the caps",
         [](c_DrawList& l) { c_NoodleShape::m_DrawThickLine(l, 3, 3, 3, 3, 4, true); },
         {12, 12},
         {}},
        {"coinciding ends without caps: nothing",
         [](c_DrawList& l) { c_NoodleShape::m_DrawThickLine(l, 3, 3, 3, 3, 4, false); },
         {},
         {}},
        {"rectangle outline: top, left, right, bottom",
         [](c_DrawList& l) { c_NoodleShape::m_DrawRectOutline(l, 1, 2, 10, 20, 1, true); },
         {2, 2, 2, 2},
         {{1 + kLine, 2 + kLine},
          {11 + kLine, 2 + kLine},
          {1 + kLine, 2 + kLine},
          {1 + kLine, 22 + kLine},
          {11 + kLine, 2 + kLine},
          {11 + kLine, 22 + kLine},
          {1 + kLine, 22 + kLine},
          {11 + kLine, 22 + kLine}}},
        {"thick rectangle outline",
         [](c_DrawList& l) { c_NoodleShape::m_DrawRectOutline(l, 0, 0, 10, 10, 3, false); },
         {4, 4, 4, 4},
         {}},
        {"donut: quad then radial line per step",
         [](c_DrawList& l) { c_NoodleShape::m_DrawDonut(l, 0, 0, 5, 10, 0, 360, 8); },
         {4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2, 4, 2},
         {{0, 5},
          {0, 10},
          {10 * std::sqrt(0.5f), 10 * std::sqrt(0.5f)},
          {5 * std::sqrt(0.5f), 5 * std::sqrt(0.5f)},
          {10 * std::sqrt(0.5f) + kLine, 10 * std::sqrt(0.5f) + kLine},
          {5 * std::sqrt(0.5f) + kLine, 5 * std::sqrt(0.5f) + kLine}}},
        {"donut without steps", [](c_DrawList& l) { c_NoodleShape::m_DrawDonut(l, 0, 0, 5, 10, 0, 360, 0); }, {}, {}},
        {"layer thick line: two triangles, no caps",
         [](c_DrawLayer& l) { l.p_DrawThickLine(0, 0, 10, 0, 4); },
         {3, 3},
         {{0, -2}, {0, 2}, {10, 2}, {0, -2}, {10, -2}, {10, 2}}},
        {"tapered line: a lens pointed at both ends",
         [](c_DrawLayer& l) { l.p_DrawTaperedLine(0, 0, 10, 0, 4); },
         {3, 3},
         {{0, 0}, {5, -2}, {10, 0}, {0, 0}, {5, 2}, {10, 0}}},
        {"line shifted up-left by half a pixel",
         [](c_DrawLayer& l) { l.p_DrawLine2(1, 2, 3, 4); },
         {2},
         {{1, 2}, {3, 4}}},
    };
    for (const auto& c : cases) {
        // Each case gets an empty layer, so its first primitive and first vertex are at index 0.
        auto layer = BareLayer();
        c.draw(*layer);
        // Compares the whole list, so an extra or missing primitive fails even where no vertices
        // are given.
        EXPECT_EQ(PrimitiveOrders(*layer), c.orders) << c.what;
        // An empty vertex list means the case checks only the orders, not that no vertices were
        // recorded.
        if (c.vertices.empty()) continue;
        // Reads only as many vertices as the case lists; for the donut that is the first quad and
        // its radial line out of eight such pairs.
        auto got = Vertices(*layer, 0, static_cast<int32_t>(c.vertices.size()));
        EXPECT_TRUE(Near(got, c.vertices)) << c.what << ": " << Show(got);
    }
}

// A filled shape and its outline with the same rotation mirror each other
// about the horizontal axis: the filled triangle points up, the outline down.
TEST(NoodleShape, FilledAndOutlinedTrianglesAreMirrorImages) {
    auto filled = BareLayer(), outline = BareLayer();
    filled->p_DrawPolygon(0, 0, 10, 3, 0);
    // Drawing around (0.5, 0.5) cancels the outline's own half-pixel move up and left, so what
    // remains is the shift of plain lines, which the checks below take off.
    outline->p_DrawPolygonOutline(0.5f, 0.5f, 10, 3, 0, 1);
    // Vertex 0 of a filled polygon is its centre, so the first corner is vertex 1. The outline has
    // no centre vertex and starts with a corner.
    auto tip = filled->p_VertexAt(1);
    auto corner = outline->p_VertexAt(0);
    EXPECT_NEAR(tip.x, 0, 1e-4f);
    EXPECT_NEAR(tip.y, -10, 1e-4f);
    EXPECT_NEAR(corner.x - kLine, 0, 1e-4f);
    EXPECT_NEAR(corner.y - kLine, 10, 1e-4f);
}

TEST(NoodleShape, ArcOutlineRoundingFollowsTheClassWideFlag) {
    Restore restore;
    // Caps need both the flag and a thickness above 1. With them each segment is a quad followed
    // by two 12-sided caps; without the flag only the quads remain, and at thickness 1 plain lines
    // are drawn whatever the flag says.
    struct Case {
        bool rounded;
        float thickness;
        int32_t n;
        std::vector<int32_t> orders;
    } cases[] = {
        {true, 2, 2, {4, 12, 12, 4, 12, 12}},
        {false, 2, 2, {4, 4}},
        {true, 1, 2, {2, 2}},
    };
    for (const auto& c : cases) {
        c_NoodleShape::m_DefaultRounded = c.rounded;
        auto layer = BareLayer();
        c_NoodleShape::m_DrawArcOutline(*layer, 0, 0, 10, 10, 0, 180, c.n, c.thickness);
        EXPECT_EQ(PrimitiveOrders(*layer), c.orders) << "rounded " << c.rounded << ", thickness " << c.thickness;
    }
}

// The layer's arc outline goes over the arc a second time, with three more
// segments, when round caps are off.
TEST(NoodleShape, LayerArcOutlineWithoutCapsDrawsASecondFinerPass) {
    Restore restore;
    // Three segments are asked for. Without caps the second pass uses 3 + 3 = 6, so 9 primitives
    // are recorded, either quads or lines depending on the thickness. With caps on there is one
    // pass of 3.
    struct Case {
        bool rounded;
        float thickness;
        std::vector<int32_t> orders;
    } cases[] = {
        {false, 2, std::vector<int32_t>(9, 4)},
        {false, 1, std::vector<int32_t>(9, 2)},
        {true, 1, std::vector<int32_t>(3, 2)},
    };
    for (const auto& c : cases) {
        c_NoodleShape::m_DefaultRounded = c.rounded;
        auto layer = BareLayer();
        layer->p_DrawArcOutline(10, 10, 5, 3, 65, 295, c.thickness);
        EXPECT_EQ(PrimitiveOrders(*layer), c.orders) << "rounded " << c.rounded << ", thickness " << c.thickness;
    }
    // The centre moves half a pixel up and left: the first point at 65
    // degrees is (9.5 + 5 sin 65, 9.5 + 5 cos 65), plus the line's own half.
    c_NoodleShape::m_DefaultRounded = true;
    auto layer = BareLayer();
    layer->p_DrawArcOutline(10, 10, 5, 3, 65, 295, 1);
    // This is the start of the first segment, roughly (14.53, 12.11). It uses the arc convention,
    // where the cosine is added to y.
    auto v = layer->p_VertexAt(0);
    EXPECT_NEAR(v.x, 9.5f + 5 * std::sin(65 * bb_angles_D2R) + kLine, 1e-4f);
    EXPECT_NEAR(v.y, 9.5f + 5 * std::cos(65 * bb_angles_D2R) + kLine, 1e-4f);
}

TEST(NoodleShape, TaperedLineCoversBothSidesAtTheMiddle) {
    // The sides lie half the width from the midpoint, at right angles to the line. For (2, 2) to
    // (8, 8) the midpoint is (5, 5) and half the width is the square root of 2, so the sides are
    // (5 + 1, 5 - 1) and (5 - 1, 5 + 1).
    struct Case {
        float x1, y1, x2, y2, width;
        Point side1, side2;
    } cases[] = {
        {0, 0, 10, 0, 4, {5, 2}, {5, -2}},
        {0, 0, 0, 10, 4, {2, 5}, {-2, 5}},
        {2, 2, 8, 8, 2 * std::sqrt(2.0f), {6, 4}, {4, 6}},
    };
    for (const auto& c : cases) {
        auto layer = BareLayer();
        layer->p_DrawTaperedLine(c.x1, c.y1, c.x2, c.y2, c.width);
        auto v = Vertices(*layer, 0, 6);
        // The line is two triangles of start, side and end, so the side points are vertices 1 and
        // 4.
        const std::vector<Point> mids = {v[1], v[4]};
        // Either order is accepted here, because this test is about covering both sides and not
        // about which triangle comes first.
        const bool either = Near(mids, {c.side1, c.side2}) || Near(mids, {c.side2, c.side1});
        EXPECT_TRUE(either) << Show(mids);
        for (int i : {0, 3}) EXPECT_TRUE(Near({v[static_cast<size_t>(i)]}, {{c.x1, c.y1}})) << "pointed start";
        for (int i : {2, 5}) EXPECT_TRUE(Near({v[static_cast<size_t>(i)]}, {{c.x2, c.y2}})) << "pointed end";
    }
}

TEST(NoodleShape, ShapesAreRecordedThroughTheLayerMatrix) {
    auto canvas = HeadlessCanvas(800, 600);
    // Points are transformed as they are recorded, so the layer's matrix has to be in place before
    // anything is drawn.
    canvas->p_StartDraw();
    auto main = canvas->p_GetLayer("main");
    // The radius of 20 layer units becomes 10 pixels at scale 0.5, so from the centre (400, 300)
    // the top is at y = 290 and the right edge at x = 410.
    main->p_DrawPie(0, 0, 20, 0, 90, 1);
    // Scale 0.5 around the centre (400, 300).
    EXPECT_TRUE(Near(Vertices(*main, 0, 3), {{400, 300}, {400, 290}, {410, 300}})) << Show(Vertices(*main, 0, 3));
}

TEST(DrawLayerImages, SheetedImageSamplesExactlyItsCell) {
    // Only sizes and the ready flag are filled in, with no pixel data: the recorded texture
    // coordinates are cell positions divided by the 64 x 32 size.
    auto texture = bb_New<c_Texture>();
    texture->m_width = 64;
    texture->m_height = 32;
    auto material = bb_New<c_Material>();
    material->p_SetTexture("ColorTexture", texture);
    material->m__inited = true;
    auto sheet = bb_New<c_Image2>();
    sheet->m__material = material;
    sheet->m__width = 64;
    sheet->m__height = 32;
    // A handle at (0, 0) puts the image's origin at its top left corner, so the sheet adds no
    // offset to the positions checked below.
    sheet->p_SetHandle(0, 0);
    // The cell starts at (10, 6) in the sheet and is 8 wide and 4 high, so it ends at (18, 10).
    auto cell = c_ImageSheeted::m_new(sheet, 10, 6, 8, 4, 0, 0);

    auto layer = BareLayer();
    // Scale 2 doubles the drawn size to 16 x 8, so the opposite corner is at (116, 58). The
    // texture coordinates must not scale with it.
    layer->p_DrawImage2(cell, 100, 50, 0, 2, 2);
    ASSERT_EQ(layer->p_VertexCount(), 4);
    // Vertices 0 and 2 are opposite corners of the quad, so together they fix its position, its
    // size and the sampled area.
    auto first = layer->p_VertexAt(0), third = layer->p_VertexAt(2);
    EXPECT_FLOAT_EQ(first.x, 100);
    EXPECT_FLOAT_EQ(first.y, 50);
    EXPECT_FLOAT_EQ(third.x, 116);
    EXPECT_FLOAT_EQ(third.y, 58);
    EXPECT_FLOAT_EQ(first.s, 10.0f / 64);
    EXPECT_FLOAT_EQ(first.t, 6.0f / 32);
    EXPECT_FLOAT_EQ(third.s, 18.0f / 64);
    EXPECT_FLOAT_EQ(third.t, 10.0f / 32);
    std::vector<float> m;
    layer->p_GetMatrix(m);
    // Drawing with a position and scale changes the matrix for a while; if it were left changed,
    // the next image would be placed relative to this one.
    EXPECT_EQ(m, (std::vector<float>{1, 0, 0, 1, 0, 0})) << "the matrix is restored";

    layer->p_DrawImage4(cell, 3, 4);
    // Vertex 4 is the first corner of the second image, after the four of the first. Its x is
    // exactly 3, so nothing of the earlier offset or scale carried over.
    auto moved = layer->p_VertexAt(4);
    EXPECT_FLOAT_EQ(moved.x, 3);
    EXPECT_FLOAT_EQ(moved.s, 10.0f / 64);
}
