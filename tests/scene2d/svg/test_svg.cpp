// SVG documents: layers, anchor, attributes, colours and malformed input.
#include "scene2d/svg.h"
#include "scene2d/xml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include "tests/support/param_names.h"

namespace {

// Reads the bytes unchanged, line ends included. A file that cannot be opened yields an empty text
// and no error of its own.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(VT_SOURCE_DIR) + "/tests/scene2d/svg/fixtures/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// fx and fy give the anchor as fractions of the document size: 0.5, 0.5 is the middle and the
// default 0, 0 the top left corner. The object is returned for malformed text too, so callers can
// check what was kept.
Ref<c_SVG> load(const std::string& text, float fx = 0, float fy = 0) {
    auto svg = c_SVG::m_new();
    svg->p_LoadSVG(text, fx, fy);
    return svg;
}

// The first object of the only layer of a small document.
Ref<c_SVGObject> single(const std::string& body, const std::string& root = R"x(width="100" height="100")x") {
    // The default root has neither id nor viewBox, so the object lands in "main" and its
    // coordinates are not scaled.
    auto svg = load("<svg " + root + ">" + body + "</svg>");
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(svg->m_layers.size(), 1u);
    // After a failed check there may be no layer or no object; a fresh one is returned because
    // begin() of an empty map and front() of an empty list must not be read.
    if (svg->m_layers.empty() || svg->m_layers.begin()->second.empty()) return bb_New<c_SVGObject>();
    return svg->m_layers.begin()->second.front();
}

void expectPoints(const std::vector<float>& got, const std::vector<float>& want) {
    // The sizes have to agree before the loop, which indexes both lists by the length of the
    // wanted one. ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << "at " << i;
}

// A std::map iterates in key order, so expected names are listed alphabetically, not in the order
// of the document.
std::vector<std::string> layerNames(const std::map<std::string, t_SVGLayer>& m) {
    std::vector<std::string> out;
    for (const auto& [k, v] : m) out.push_back(k);
    return out;
}

TEST(SvgDocument, LayersAreNamedByTheNearestLabelElseIdElseMain) {
    auto svg = load(fixture("layers.svg"), 0.5f, 0.5f);
    EXPECT_EQ(layerNames(svg->m_layers), (std::vector<std::string>{"body", "doc", "inner"}));
    EXPECT_EQ(svg->m_layers["doc"].size(), 1u);    // unlabelled content under the root's id
    EXPECT_EQ(svg->m_layers["body"].size(), 2u);   // the unlabelled inner group stays in "body"
    EXPECT_EQ(svg->m_layers["inner"].size(), 1u);  // not in "outer", which disappears
    EXPECT_EQ(svg->m_drawings.size(), 3u);
    // Drawings mirror the layers: the same keys, and one batch for each object of a layer.
    EXPECT_EQ(svg->m_drawings["body"].size(), 2u);

    auto noLabel = load(fixture("main.svg"));
    EXPECT_EQ(layerNames(noLabel->m_layers), (std::vector<std::string>{"main"}));
}

TEST(SvgDocument, PointsAreRelativeToTheAnchorInDocumentUnits) {
    auto svg = load(fixture("layers.svg"), 0.5f, 0.5f);
    EXPECT_FLOAT_EQ(svg->m_width, 100.0f);
    // The document is 100 wide but its viewBox 200, and points are in viewBox units. The viewBox
    // size is a static member shared by all documents, so it is checked before the next load.
    EXPECT_FLOAT_EQ(c_SVG::m_viewboxWidth, 200.0f);
    EXPECT_FLOAT_EQ(c_SVG::m_viewboxHeight, 100.0f);
    // The file's (100,50) is the middle of the document.
    expectPoints(svg->m_layers["body"][0]->m_outlines.back(), {0, 0, 10, 0, 10, 20});
    // The root's width and height must not add corners to every object.
    expectPoints(svg->m_layers["doc"][0]->m_outlines.back(), {-50, -50, -40, -50, -40, -40, -50, -40});

    // Anchor (0, 0.5) as limbs use it; no viewBox means no scaling.
    auto limb = load(fixture("main.svg"), 0.0f, 0.5f);
    // The horizontal fraction 0 leaves x running from 0 to 40, while the vertical 0.5 makes y run
    // from -10 to 10 around the anchor.
    EXPECT_FLOAT_EQ(limb->m_width, 40.0f);  // "40mm" reads as 40
    expectPoints(limb->m_layers["main"][0]->m_outlines.back(), {0, -10, 40, -10, 40, 10, 0, 10});
}

TEST(SvgDocument, DrawingBatchesCarryColourAlphaAndTriangles) {
    auto svg = load(fixture("layers.svg"), 0.5f, 0.5f);
    const auto& path = svg->m_drawings["body"][0];
    EXPECT_FLOAT_EQ(path->m_r, 1.0f);
    EXPECT_FLOAT_EQ(path->m_g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(path->m_b, 0.0f);
    EXPECT_FLOAT_EQ(path->m_alpha, 0.5f);
    // Three corners stored as x, y pairs, so six numbers; the indexes below count corners and not
    // numbers.
    EXPECT_EQ(path->m_points.size(), 6u);
    EXPECT_EQ(path->m_indexes, (std::vector<int32_t>{1, 2, 0}));
    // Without a matrix in the file the batch carries the identity in the order a, b, c, d, e, f.
    EXPECT_EQ(path->m_matrix, (std::vector<float>{1, 0, 0, 1, 0, 0}));

    auto text = load(fixture("main.svg"));
    const auto& objects = text->m_layers["main"];
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->m_text, "Hello fish");
    const auto& batch = text->m_drawings["main"][1];
    // Text has no geometry but still gets a batch, which keeps batch 1 in step with object 1 of
    // the layer.
    EXPECT_TRUE(batch->m_points.empty());
    EXPECT_TRUE(batch->m_indexes.empty());
    // Red is read from "la", where only a counts as a digit and gives 10; green is read from "ck",
    // where c gives 12.
    EXPECT_FLOAT_EQ(batch->m_r, 10.0f / 255.0f);  // "black" read at the "#rrggbb" positions
    EXPECT_FLOAT_EQ(batch->m_g, 12.0f / 255.0f);
}

TEST(SvgDocument, SquarePathGivesOneBatchOfTwoTriangles) {
    auto svg = load(R"x(<svg width="10" height="10"><path d="M0,0 L10,0 L10,10 L0,10 Z" fill="#000000"/></svg>)x");
    const auto& d = svg->m_drawings["main"];
    ASSERT_EQ(d.size(), 1u);
    // Z adds no corner: four points make 8 numbers, and 4 - 2 = 2 triangles make 6 indexes.
    EXPECT_EQ(d[0]->m_points.size(), 8u);
    EXPECT_EQ(d[0]->m_indexes.size(), 6u);
    // No channel is negative, so a sum of 0 means that all three are 0.
    EXPECT_FLOAT_EQ(d[0]->m_r + d[0]->m_g + d[0]->m_b, 0.0f);
    EXPECT_FLOAT_EQ(d[0]->m_alpha, 1.0f);
}

TEST(SvgDocument, LShapePathTriangulatesEarByEarFromTheEnd) {
    auto svg = load(fixture("lshape.svg"));
    const auto& d = svg->m_drawings["base"];
    ASSERT_EQ(d.size(), 2u);
    expectPoints(d[0]->m_points, {0, 0, 20, 0, 20, 10, 10, 10, 10, 20, 0, 20});
    // Each triple is one ear taken off the end of the remaining ring: corner 5 between 4 and 0,
    // then 4, 3 and 2. The inner corner 3 can go only after 4 and 5 are gone. Twice the areas are
    // 200, 100, 100 and 200, which is 600 and so the whole L of 300. Another cutting order would
    // cover the same shape but fail here.
    EXPECT_EQ(d[0]->m_indexes, (std::vector<int32_t>{4, 5, 0, 3, 4, 0, 2, 3, 0, 1, 2, 0}));
    EXPECT_FLOAT_EQ(d[0]->m_g, 1.0f);
    EXPECT_FLOAT_EQ(d[0]->m_alpha, 0.75f);
}

TEST(SvgDocument, MatrixTravelsWithTheBatchUnapplied) {
    auto svg = load(R"x(<svg width="10" height="10" viewBox="0 0 10 10">)x"
                    R"x(<path transform="matrix(2,0,0,2,5,5)" d="M1,1 L2,1 L2,2"/></svg>)x");
    const auto& b = svg->m_drawings["main"][0];
    // The points keep their file coordinates, so whoever draws the batch has to apply the matrix.
    // Here it would take (1,1) to (2 * 1 + 5, 2 * 1 + 5) = (7,7); applying it at load time as well
    // would move the shape twice.
    EXPECT_EQ(b->m_matrix, (std::vector<float>{2, 0, 0, 2, 5, 5}));
    expectPoints(b->m_points, {1, 1, 2, 1, 2, 2});
}

TEST(SvgShapes, RectWithPercentWidth) {
    // 50% is taken of the width 200 and gives 100. The expected left edge is 0 although x is 5,
    // while y keeps its 5.
    auto o = single(R"x(<rect x="5" y="5" width="50%" height="10"/>)x",
                    R"x(width="200" height="100" viewBox="0 0 200 100")x");
    expectPoints(o->m_outlines.back(), {0, 5, 100, 5, 100, 15, 0, 15});
}

TEST(SvgShapes, CircleIs360PointsAtOneDegreeSteps) {
    auto o = single(R"x(<circle cx="10" cy="0" r="2"/>)x");
    const auto& p = o->m_outlines.back();
    // 360 points of two numbers each. The first is at 0 degrees, (10 + 2, 0), and the last at 359,
    // so the start is not repeated.
    ASSERT_EQ(p.size(), 720u);
    EXPECT_NEAR(p[0], 12.0f, 1e-5);
    EXPECT_NEAR(p[1], 0.0f, 1e-5);
    EXPECT_NEAR(p[2], 10.0f + 2.0f * std::cos(M_PI / 180), 1e-5);
    EXPECT_NEAR(p[3], 2.0f * std::sin(M_PI / 180), 1e-5);
}

TEST(SvgShapes, RoundedRectGetsAnEllipseRingAroundTheOrigin) {
    auto o = single(R"x(<rect x="10" y="10" width="5" height="5" rx="2" ry="1"/>)x");
    const auto& p = o->m_outlines.back();
    // The four corners of the rectangle fill the first 8 numbers and the ring is appended to the
    // same outline, so it starts at index 8 with (rx, 0) = (2,0).
    ASSERT_EQ(p.size(), 8u + 720u);
    EXPECT_NEAR(p[8], 2.0f, 1e-5);
    EXPECT_NEAR(p[9], 0.0f, 1e-5);
}

TEST(SvgShapes, EllipseWithCentreAlsoGetsTheCircleRing) {
    auto o = single(R"x(<ellipse cx="3" cy="4" rx="2" ry="1"/>)x");
    const auto& p = o->m_outlines.back();
    // Two rings of 720 numbers in one outline: the ellipse, starting at 3 + 2 = 5, and from index
    // 720 the circle.
    ASSERT_EQ(p.size(), 1440u);
    EXPECT_NEAR(p[0], 5.0f, 1e-5);
    EXPECT_FLOAT_EQ(p[720], 3.0f);  // r = 0: the centre 360 times
    EXPECT_FLOAT_EQ(p[1439], 4.0f);
}

TEST(SvgShapes, LineAndPointsAndUnpairedNumber) {
    expectPoints(single(R"x(<line x1="1" y1="2" x2="3" y2="4"/>)x")->m_outlines.back(), {1, 2, 3, 4});
    // Points need two numbers each, so the single 50 at the end is left out.
    expectPoints(single(R"x(<polyline points="10,20 30,40 50"/>)x")->m_outlines.back(), {10, 20, 30, 40});
}

TEST(SvgShapes, TranslationsAddScalesMultiplyAndTranslateComesFirst) {
    // The point is moved first and scaled afterwards: (1 + 10) * 2 = 22 and (1 + 20) * 2 = 42.
    // Scaling first would give 12 and 22.
    expectPoints(single(R"x(<path transform="translate(10,20) scale(2)" d="M1,1"/>)x")->m_outlines.back(), {22, 42});
    // Group and path add up to a translation of (10,20) and a scale of 3, so (1,1) becomes (11 *
    // 3, 21 * 3) = (33,63). The rotation is kept as a number in m_rotation and does not touch the
    // points.
    auto o = single(R"x(<g transform="translate(4 0) scale(3)"><path transform="translate(6,20) rotate(30 1 1)" )x"
                    R"x(d="M1,1"/></g>)x");
    EXPECT_TRUE(o->m_transformed);
    EXPECT_FLOAT_EQ(o->m_rotation, 30.0f);
    expectPoints(o->m_outlines.back(), {33, 63});
    // One number moves along x only; a short matrix is the identity.
    auto t = single(R"x(<path transform="translate(5) matrix(1,2,3)" d="M1,1"/>)x");
    expectPoints(t->m_outlines.back(), {6, 1});
    // matrix(1,2,3) has three numbers instead of six, and none of them may end up in the result.
    EXPECT_EQ(t->m_matrix, (std::vector<float>{1, 0, 0, 1, 0, 0}));
}

// One element with the fill text and opacity expected on the loaded object. The fill is compared
// as text, before it is turned into a colour.
struct StyleCase {
    const char* element;
    const char* fill;
    float opacity;
};

TEST(SvgShapes, StyleAndAttributesDecideFillAndOpacity) {
    // The order inside a style matters: opacity sets the value and fill-opacity multiplies it. So
    // opacity 0.5 followed by fill-opacity 0.5 gives 0.25, while the reverse order ends at 0.5.
    // Attributes come after the style, which is how opacity="0.8" replaces the 0.25 and
    // fill="#00ff00" the red. A fill on the element wins over one from its group. A fill of "none"
    // turns black inside a group unless a stroke is set.
    const StyleCase cases[] = {
        {R"x(<rect style="opacity:0.5;fill:#ff0000;fill-opacity:0.5"/>)x", "#ff0000", 0.25f},
        {R"x(<rect style="opacity:0.5;fill:#ff0000;fill-opacity:0.5" opacity="0.8"/>)x", "#ff0000", 0.8f},
        {R"x(<rect style="fill:#ff0000;fill-opacity:0.5;opacity:0.5"/>)x", "#ff0000", 0.5f},
        {R"x(<rect style="fill:#ff0000" fill="#00ff00" fill-opacity="0.3"/>)x", "#00ff00", 0.3f},
        {R"x(<g style="fill:#123456"><rect/></g>)x", "#123456", 1.0f},
        {R"x(<g style="fill:#123456"><rect fill="#654321"/></g>)x", "#654321", 1.0f},
        {R"x(<rect/>)x", "black", 1.0f},
        {R"x(<rect fill="none" stroke="#000000"/>)x", "none", 1.0f},
        {R"x(<g><rect fill="none"/></g>)x", "black", 1.0f},
        {R"x(<g stroke="#ff0000"><rect/></g>)x", "black", 1.0f},             // black already after the root
        {R"x(<g stroke="#ff0000"><rect fill="none"/></g>)x", "none", 1.0f},  // a stroke up the chain keeps "none"
    };
    for (const auto& c : cases) {
        auto o = single(c.element);
        EXPECT_EQ(o->m_fill, c.fill) << c.element;
        EXPECT_FLOAT_EQ(o->m_opacity, c.opacity) << c.element;
    }
}

TEST(SvgShapes, ColourIsReadAtFixedPositions) {
    // Red is read from characters 1 and 2, green from 3 and 4, blue from 5 and 6, whatever the
    // text is. "#fff" therefore gives ff = 255 for red, a single f = 15 for green and nothing for
    // blue; the short form is not expanded. "none" has its only hex digit, e = 14, in the green
    // place.
    struct Case {
        const char* fill;
        float r, g, b;
    } cases[] = {
        {"#ff8000", 1, 128 / 255.0f, 0},
        {"black", 10 / 255.0f, 12 / 255.0f, 0},
        {"none", 0, 14 / 255.0f, 0},
        {"#fff", 1, 15 / 255.0f, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A bare object is enough, since the colour depends on m_fill alone.
        c_SVGObject o;
        o.m_fill = c.fill;
        auto rgb = o.p_GetRGB();
        EXPECT_FLOAT_EQ(rgb[0], c.r) << c.fill;
        EXPECT_FLOAT_EQ(rgb[1], c.g) << c.fill;
        EXPECT_FLOAT_EQ(rgb[2], c.b) << c.fill;
    }
}

TEST(SvgShapes, TextAnchor) {
    EXPECT_FLOAT_EQ(single(R"x(<text text-anchor="middle">a</text>)x")->m_textAnchor, 0.5f);
    EXPECT_FLOAT_EQ(single(R"x(<text text-anchor="end">a</text>)x")->m_textAnchor, 1.0f);
    // The anchor is a fraction of the text width: middle is 0.5 and end is 1. "left" is not an SVG
    // keyword for it and gives 0, like the start.
    EXPECT_FLOAT_EQ(single(R"x(<text text-anchor="left">a</text>)x")->m_textAnchor, 0.0f);
}

TEST(SvgNumbers, NumberListTable) {
    // A minus sign starts a new number, except after an exponent: "10-20" is two numbers and
    // "1.5e-3" is one. Runs of spaces count as one separator and outer spaces are dropped, but a
    // space after a comma leaves an empty place that reads as 0, so "1, 2" gives three numbers.
    // Code that pairs up the result depends on these counts.
    struct Case {
        const char* text;
        std::vector<float> numbers;
    } cases[] = {
        {"10,20 30,40", {10, 20, 30, 40}},
        {"10-20", {10, -20}},
        {"", {0}},
        {"1  2", {1, 2}},
        {"1, 2", {1, 0, 2}},
        {" 7 ", {7}},
        {"1.5e-3,2", {0.0015f, 2}},
        {"-1-2", {-1, -2}},
        {"3E2 4", {300, 4}},
    };
    for (const auto& c : cases) {
        auto got = bb_svgFunctions_GetPoints(c.text);
        // The loop indexes the expected list by the length of the result, so the sizes have to
        // match first.
        ASSERT_EQ(got.size(), c.numbers.size()) << c.text;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_FLOAT_EQ(got[i], c.numbers[i]) << c.text;
    }
}

TEST(SvgNumbers, HexToDecSkipsOtherCharacters) {
    // Digits are taken in either case and shift the value by 16 each: "1A" is 1 * 16 + 10 = 26.
    // Characters that are no hex digits neither count nor shift, so "zz9" is 9. Colour names rely
    // on this.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {{"ff", 255}, {"1A", 26}, {"zz9", 9}, {"", 0}, {"#10", 16}};
    for (const auto& c : cases) EXPECT_EQ(bb_svgColor_HexToDec(c.text), c.value) << c.text;
}

TEST(SvgNumbers, PolygonShiftAndResize) {
    std::vector<float> p{1, 2, 3, 4};
    // Both functions change the list in place. Shifting first takes (1,2) to (2,1), and resizing
    // then gives (4,3). In the other order the first point would be (3,5).
    bb_svgFunctions_ShiftPolygon(p, 1, -1);
    bb_svgFunctions_ResizePolygon(p, 2, 3);
    EXPECT_EQ(p, (std::vector<float>{4, 3, 8, 9}));
}

TEST(SvgXml, AttributeLookupIgnoresCaseAndMissingReadsEmpty) {
    auto root = c_XMLDocument::m_Parse(R"x(<svg viewBox="0 0 1 1" Width="3"><g/>text<rect/></svg>)x");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->p_GetAttribute("viewbox"), "0 0 1 1");
    EXPECT_EQ(root->p_GetAttribute("width"), "3");
    EXPECT_EQ(root->p_GetAttribute("height"), "");
    // Removal ignores case too: the attribute is written "Width" in the text and has to be gone
    // under either spelling.
    root->p_RemoveAttribute("width");
    EXPECT_EQ(root->p_GetAttribute("Width"), "");
    auto children = root->p_Children();
    // Only elements count as children; the text between them is skipped and the document order is
    // kept.
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->p_Name(), "g");
    EXPECT_EQ(children[1]->p_Name(), "rect");
    // Tags that do not match give a null reference and no partial tree, so the result has to be
    // checked before use.
    EXPECT_EQ(c_XMLDocument::m_Parse("<a><b></a>"), nullptr);
}

struct MalformedCase {
    const char* name;
    std::string text;
    // Number of layers left after the load; 0 means that nothing of the document was kept.
    size_t layers;
    const char* logged;          // a piece of the logged message
    std::vector<float> outline;  // first outline of the first layer, if any
};

// Printed in failure messages and test listings.
inline void PrintTo(const MalformedCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.name); }

// Has no state of its own; TEST_P needs a named class that carries the parameter.
class SvgMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(SvgMalformed, LogsAndKeepsWhatItCanWithoutNaN) {
    const auto& c = GetParam();
    // Capturing starts just before the load and ends right after it, so the log holds the messages
    // of this document only.
    testing::internal::CaptureStdout();
    auto svg = load(c.text);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.name << "\n" << log;
    EXPECT_EQ(svg->m_layers.size(), c.layers) << c.name;
    // Overflow may arise while a number is read, as 1e39 exceeds the float range, or later, when
    // 1e30 is scaled by 1e30. Outlines and drawing batches are therefore both searched for values
    // that are not finite.
    for (const auto& [name, objects] : svg->m_layers)
        for (const auto& o : objects)
            for (const auto& outline : o->m_outlines)
                for (float v : outline) EXPECT_TRUE(std::isfinite(v)) << c.name;
    for (const auto& [name, drawing] : svg->m_drawings)
        for (const auto& b : drawing)
            for (float v : b->m_points) EXPECT_TRUE(std::isfinite(v)) << c.name;
    // Rows without a layer have no expected outline; the condition keeps begin() of an empty map
    // from being read.
    if (!c.outline.empty()) expectPoints(svg->m_layers.begin()->second.front()->m_outlines.back(), c.outline);
}

// Its corners are 0,0 5,0 5,4 0,4, the outline that the rows expect whenever the rectangle
// survives unscaled.
const std::string kRect = R"x(<rect x="0" y="0" width="5" height="4"/>)x";

// The rectangle inside `depth` nested groups.
std::string nested(int depth, const std::string& open, const std::string& close, const std::string& inner) {
    // The depth counts only the repeated tag, not the svg element around it. The inner text may
    // itself come from this function, which is how the last row puts a whole second document
    // inside a text element.
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return R"x(<svg width="10" height="10">)x" + text + "</svg>";
}

// An unreadable document gives no layers, even if a complete rectangle precedes the break. A bad
// viewBox or a missing size is only logged, and the rectangle keeps its own units. Skipped
// elements are reported in alphabetical order, so image precedes use. Sixty-four nested groups are
// accepted and a 65th drops its content with a message. The rows of 200000 levels show that depth
// must not be handled by unbounded recursion. Tests are named by index because the case names
// contain spaces, which GoogleTest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(
    Documents, SvgMalformed,
    ::testing::Values(
        MalformedCase{"truncated", R"x(<svg width="10" height="10">)x" + kRect, 0, "could not be read", {}},
        MalformedCase{"not xml", "fish", 0, "could not be read", {}},
        MalformedCase{"viewBox with commas",
                      R"x(<svg width="10" height="10" viewBox="0,0,20,20">)x" + kRect + "</svg>",
                      1,
                      "viewBox",
                      {0, 0, 5, 0, 5, 4, 0, 4}},
        MalformedCase{"viewBox of three numbers",
                      R"x(<svg width="10" height="10" viewBox="0 0 20">)x" + kRect + "</svg>",
                      1,
                      "viewBox",
                      {0, 0, 5, 0, 5, 4, 0, 4}},
        MalformedCase{"viewBox of zero size",
                      R"x(<svg width="10" height="10" viewBox="0 0 0 0">)x" + kRect + "</svg>",
                      1,
                      "viewBox",
                      {0, 0, 5, 0, 5, 4, 0, 4}},
        MalformedCase{"no width or height",
                      R"x(<svg viewBox="0 0 20 10">)x" + kRect + "</svg>",
                      1,
                      "no width",
                      {0, 0, 5, 0, 5, 4, 0, 4}},
        MalformedCase{"no size at all", "<svg>" + kRect + "</svg>", 1, "no height", {0, 0, 5, 0, 5, 4, 0, 4}},
        MalformedCase{"unknown elements",
                      R"x(<svg width="10" height="10"><use href="#a"/><image/>)x" + kRect + "</svg>",
                      1,
                      "image, use",
                      {0, 0, 5, 0, 5, 4, 0, 4}},
        MalformedCase{"number too large for a float",
                      R"x(<svg width="10" height="10"><path d="M 1e39,0 L 1,1 L 0,1"/></svg>)x",
                      1,
                      "out of range",
                      {}},
        MalformedCase{"scale overflowing",
                      R"x(<svg width="10" height="10"><path transform="scale(1e30)" d="M 1e30,0 L 1,1 L 0,1"/></svg>)x",
                      1,
                      "out of range",
                      {}},
        MalformedCase{"groups nested to the limit", nested(64, "<g>", "</g>", kRect), 1, "", {0, 0, 5, 0, 5, 4, 0, 4}},
        MalformedCase{"groups nested one beyond the limit",
                      nested(65, "<g>", "</g>", kRect),
                      0,
                      "g (nested deeper than 64 groups)",
                      {}},
        MalformedCase{"groups nested far beyond the stack",
                      nested(200000, "<g>", "</g>", kRect),
                      0,
                      "g (nested deeper than 64 groups)",
                      {}},
        MalformedCase{"text nested far beyond the stack",
                      nested(1, "<text x=\"1\" y=\"1\">", "</text>", nested(200000, "<a>", "</a>", "deep")),
                      1,
                      "",
                      {}}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return "case" + std::to_string(info.index); });

}  // namespace
