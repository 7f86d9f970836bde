// Path data of "path" elements against the outline points they give.
#include "scene2d/svgpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "tests/support/param_names.h"

namespace {

// One row of the table: path data and the full outline expected from it. Curves appear as their
// sampled points, so a change to the sampling changes these numbers.
struct PathCase {
    const char* name;
    std::string data;
    std::vector<float> points;  // x0, y0, x1, y1, ...
};

// Printed in failure messages and test listings.
inline void PrintTo(const PathCase& c, std::ostream* os) {
    *os << ::testing::PrintToString(c.name) << ", " << ::testing::PrintToString(c.data);
}

// Each call uses a new path, so no control point is carried over from an earlier row. Even data
// with several subpaths has to give exactly one outline.
std::vector<float> outlineOf(const std::string& data) {
    c_SVGPath path;
    path.p_ParsePath(data);
    EXPECT_EQ(path.m_outlines.size(), 1u);
    return path.m_outlines.back();
}

void expectPoints(const std::vector<float>& got, const std::vector<float>& want, const std::string& what) {
    // The loop relies on equal sizes, so a mismatch ends the comparison here; the text names the
    // row at fault.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4) << what << " at " << i;
}

// Curves are sampled at t = 0, 0.2, 0.4, 0.6 and 0.8, and the command decides whether the end is
// added. Absolute C drops its first kept sample, normally the repeated start. From (0,0) that
// start is already left out, so t = 0.2 with (1.04,4.8) is lost instead. T mirrors the last
// control point: 2 * (20,0) - (10,10) = (30,-10), which gives (24,-3.2) at t = 0.2. Repeated
// relative numbers add up, so v 1 2 3 ends at 1 + 2 + 3 = 6.
const PathCase kCases[] = {
    {"absolute lines, Z adds nothing", "M 0,0 L 10,0 L 10,10 Z", {0, 0, 10, 0, 10, 10}},
    {"relative subpaths share one outline", "m 5,5 l 10,0 z m 0,10 l 5,0", {5, 5, 15, 5, 5, 15, 10, 15}},
    {"H V h v", "M 1,2 H 10 V 20 h 5 v -3", {1, 2, 10, 2, 10, 20, 15, 20, 15, 17}},
    {"repeated H numbers each move", "M 0,0 H 10 20", {0, 0, 10, 0, 20, 0}},
    {"repeated v numbers each move", "M 0,0 v 1 2 3", {0, 0, 0, 1, 0, 3, 0, 6}},
    {"repeated L pairs", "M0,0 L 1,1 2,2 3,3", {0, 0, 1, 1, 2, 2, 3, 3}},
    {"cubic from the origin drops its first kept sample",
     "M0,0 C 0,10 10,10 10,0",
     {0, 0, 3.52f, 7.2f, 6.48f, 7.2f, 8.96f, 4.8f, 10, 0}},
    {"cubic from (1,0) keeps t = 0.2 .. 0.8 and the end",
     "M1,0 C 0,10 10,10 10,0",
     {1, 0, 1.552f, 4.8f, 3.736f, 7.2f, 6.544f, 7.2f, 8.968f, 4.8f, 10, 0}},
    {"repeated C groups", "M0,0 C 0,10 10,10 10,0 10,-10 0,-10 0,0", {0,     0,     3.52f, 7.2f,  6.48f, 7.2f,  8.96f,
                                                                      4.8f,  10,    0,     8.96f, -4.8f, 6.48f, -7.2f,
                                                                      3.52f, -7.2f, 1.04f, -4.8f, 0,     0}},
    {"relative cubic keeps every sample and its end",
     "M10,10 c 0,10 10,10 10,0",
     {10, 10, 10, 10, 11.04f, 14.8f, 13.52f, 17.2f, 16.48f, 17.2f, 18.96f, 14.8f, 20, 10}},
    {"S first in a path uses (0,0) as control and leaves out its end",
     "M0,0 S 10,10 20,0",
     {0, 0, 1.12f, 0.96f, 4.16f, 2.88f, 8.64f, 4.32f, 14.08f, 3.84f}},
    {"s reflects the stored control point, not the previous segment",
     "M0,0 L 10,0 s 10,10 20,0",
     {0, 0, 10, 0, 10, 0, 7.28f, 0.96f, 9.84f, 2.88f, 15.76f, 4.32f, 23.12f, 3.84f, 30, 0}},
    {"Q leaves out its end", "M0,0 Q 10,10 20,0", {0, 0, 4, 3.2f, 8, 4.8f, 12, 4.8f, 16, 3.2f}},
    {"T continues from the reflected control of Q",
     "M0,0 Q 10,10 20,0 T 40,0",
     {0, 0, 4, 3.2f, 8, 4.8f, 12, 4.8f, 16, 3.2f, 20, 0, 24, -3.2f, 28, -4.8f, 32, -4.8f, 36, -3.2f}},
    {"t relative works like T", "M0,0 Q 10,10 20,0 t 20,0", {0,  0, 4,  3.2f,  8,  4.8f,  12, 4.8f,  16, 3.2f,
                                                             20, 0, 24, -3.2f, 28, -4.8f, 32, -4.8f, 36, -3.2f}},
    {"repeated q groups", "M0,0 q 10,10 20,0 10,10 20,0", {0,  0, 4,  3.2f, 8,  4.8f, 12, 4.8f, 16, 3.2f,
                                                           20, 0, 24, 3.2f, 28, 4.8f, 32, 4.8f, 36, 3.2f}},
    {"numbers with exponents", "M 1e1,2E1 L 3.5e-1,-4 l 1e+1,0", {10, 20, 0.35f, -4, 10.35f, -4}},
    {"minus signs separate numbers", "M10-20L-5-5", {10, -20, -5, -5}},
    {"arcs are ignored with their numbers", "M0,0 A 5 5 0 0 1 10 0 L 10,10", {0, 0, 10, 10}},
    {"tabs and line ends separate numbers", "M 0\t0\nL 5\r\n5", {0, 0, 5, 5}},
    {"incomplete curve groups are ignored", "M0,0 C 1,1 2,2 L 3,3", {0, 0, 3, 3}},
    {"text before the first command does nothing", "12 34 M 1,1", {1, 1}},
};

class SvgPathTable : public ::testing::TestWithParam<PathCase> {};

TEST_P(SvgPathTable, GivesItsPoints) {
    const PathCase& c = GetParam();
    // The row's name goes along as the message, since the helper itself cannot tell which row it
    // compares.
    expectPoints(outlineOf(c.data), c.points, c.name);
}

INSTANTIATE_TEST_SUITE_P(Commands, SvgPathTable, ::testing::ValuesIn(kCases), vt_test::NameOf(&PathCase::name));

TEST(SvgPath, ClosingReturnsToTheSubpathStart) {
    c_SVGPath path;
    // The pen is not kept by the caller's path alone: each command takes the current one and
    // returns the next, so every result has to be passed on.
    t_SVGPen pen = path.p_PathCommand('M', {}, "3,4");
    pen = path.p_PathCommand('L', pen, "10,10");
    // Z takes the pen from (10,10) back to (3,4), where the last M began. A relative command after
    // it counts from there.
    pen = path.p_PathCommand('Z', pen, "");
    EXPECT_FLOAT_EQ(pen.x, 3.0f);
    EXPECT_FLOAT_EQ(pen.y, 4.0f);
}

TEST(SvgPath, LoneNumberAfterRelativeMoveIsReportedAndIgnored) {
    c_SVGPath path;
    testing::internal::CaptureStdout();
    // The pair 1,2 is the move itself; the 3 has no partner and must not become a point.
    path.p_ParsePath("m 1,2,3");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("svg point is out of bounds!"), std::string::npos);
    expectPoints(path.m_outlines.back(), {1, 2}, "m 1,2,3");
}

TEST(SvgPath, ControlPointSurvivesStraightCommands) {
    c_SVGPath path;
    // The curve stores its control point already mirrored at its end. L moves the pen to (50,50)
    // but leaves that value alone, so a later smooth curve would still start from it.
    path.p_ParsePath("M0,0 C 0,10 10,10 10,0 L 50,50");
    // 2 * (10,0) - (10,10)
    EXPECT_FLOAT_EQ(path.m_ctrlX, 10.0f);
    EXPECT_FLOAT_EQ(path.m_ctrlY, -10.0f);
}

TEST(SvgBezier, SamplesNearTheLastKeptPointAreLeftOut) {
    // A curve that stays at (0,0) gives nothing; the end is never sampled.
    auto p = c_P2::m_Create(0, 0);
    // Each sample is compared with the last one kept, and the comparison starts from (0,0). All
    // samples here are equal to that, so even the first is dropped.
    EXPECT_TRUE(bb_svgFunctions_BezierArrayCubic(*p, *p, *p, *p, 5).empty());
    auto q = c_P2::m_Create(1, 1);
    // With both first points at (1,1), x is 1 + t * t: 1, 1.04, 1.16, 1.36 and 1.64. The first
    // stays because it is far from (0,0), and a step of 0.04 is enough to keep the second. The end
    // (2,1) is missing, so callers that need it have to add it.
    auto s = bb_svgFunctions_BezierArrayQuadratic(*q, *q, *c_P2::m_Create(2, 1), 5);
    ASSERT_EQ(s.size(), 5u);
    EXPECT_FLOAT_EQ(s.front()->m_x, 1.0f);
    EXPECT_NEAR(s.back()->m_x, 1.64f, 1e-5);
}

}  // namespace
