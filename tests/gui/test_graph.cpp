// Graphs and sweep buffers without a window: where a value lies in the
// rectangle, how the head wraps and leaves a gap, the window a resize gives,
// marking points, how many lines a flat trace is drawn with, and graphs with
// no points, one point or an empty range.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "gui/graphdata.h"
#include "gui/zelguigraph.h"
#include "gui_util.h"

namespace {

// A table of ranges and values goes through one fixture, where each row builds a graph without
// data and asks for a y position. The sweep checks work on the buffer alone and read its points
// directly. The drawing checks hand such a buffer to a graph, record one draw into a freshly reset
// layer, and judge it by the vertices it adds to those of a graph without data.
struct ScaleCase {
    const char* name;
    float min, max, height, value, y;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class GraphScale : public testing::TestWithParam<ScaleCase> {};

class Graph : public guitest::GuiTest {
protected:
    // The vertices one draw of the graph records.
    int32_t drawn(const Ref<c_ZelGuiGraph>& graph) {
        Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
        // The reset drops what earlier draws left in the layer, so the count covers this graph
        // alone. A NaN or infinite coordinate would not change the count, so each vertex is also
        // checked for being finite.
        hud->p_Reset();
        graph->p_Draw4(hud);
        for (int32_t i = 0; i < hud->p_VertexCount(); ++i) {
            EXPECT_TRUE(std::isfinite(hud->p_VertexAt(i).x) && std::isfinite(hud->p_VertexAt(i).y)) << "vertex " << i;
        }
        return hud->p_VertexCount();
    }
    // A graph without data gives the baseline. It is subtracted from graphs of other sizes too, so
    // the tests rely on the background's vertex count not depending on the size.
    int32_t background() { return drawn(c_ZelGuiGraph::m_new(0, 0, 100, 50, 0, 1, nullptr, nullptr)); }
};

}  // namespace

TEST_P(GraphScale, PutsAValueAtItsDistanceBelowTheTop) {
    const ScaleCase& c = GetParam();
    // The box stands at y 20, yet the maximum is expected at 0: the answer is relative to the
    // box's top edge.
    auto graph = c_ZelGuiGraph::m_new(10, 20, 300, c.height, c.min, c.max, nullptr, nullptr);
    EXPECT_FLOAT_EQ(graph->p_GetPointDrawPosY(c.value), c.y);
}

// Rows with a real range follow (max - value) / (max - min) * height. MembraneVoltage gives (40 +
// 65) / 120 * 120 = 105, and UpsideDownRange gives (0 - 25) / (0 - 100) * 200 = 50. The empty
// range has no such quotient, so 12345 lands at half the height, 40.
INSTANTIATE_TEST_SUITE_P(Values, GraphScale,
                         testing::Values(ScaleCase{"MaxOnTheTopEdge", 0, 100, 200, 100, 0},
                                         ScaleCase{"MinOnTheBottomEdge", 0, 100, 200, 0, 200},
                                         ScaleCase{"MiddleOfASymmetricRange", -50, 50, 100, 0, 50},
                                         ScaleCase{"MembraneVoltage", -80, 40, 120, -65, 105},
                                         ScaleCase{"AboveTheRangeIsAboveTheBox", 0, 100, 200, 150, -100},
                                         ScaleCase{"BelowTheRangeIsBelowTheBox", 0, 100, 200, -50, 300},
                                         ScaleCase{"EmptyRangeOnTheMiddleLine", 5, 5, 80, 12345, 40},
                                         ScaleCase{"UpsideDownRange", 100, 0, 200, 25, 50}),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(GraphSweep, WrapsItsHeadInsideTheWindowAndLeavesAGapAfterTheNewest) {
    auto sweep = c_GraphDataSweep::m_new(300);
    EXPECT_EQ(sweep->p_GetHistoryLength(), 300);
    for (const auto& p : sweep->m_points) EXPECT_EQ(p->p_z(), -1);
    sweep->p_Clear6(-65);
    // The window is the tail of the buffer: 50 is raised to 100, so it starts at 300 - 100 = 200.
    sweep->p_ResizeTo(50);
    EXPECT_EQ(sweep->p_GetHistoryLength(), 100) << "never shorter than 100";
    EXPECT_EQ(sweep->p_GetHistoryStart(), 200);
    EXPECT_EQ(sweep->p_GetCurrentHead(), 200) << "a head below the window moves into it";
    sweep->p_SetCurrentSweepIndex(298);
    sweep->p_AddPoint2(1, 2, 0);
    EXPECT_EQ(sweep->m_points[298]->p_y(), 1);
    EXPECT_EQ(sweep->m_points[298]->p_x(), 2);
    EXPECT_EQ(sweep->p_GetCurrentHead(), 299);
    EXPECT_EQ(sweep->m_points[299]->p_z(), -1);
    // Slot 200 is made an ordinary point first, so the -1 found there later can only come from the
    // write that wraps past 299.
    sweep->m_points[200]->p_z2(0);
    sweep->p_AddPoint2(2, 1, 0);
    EXPECT_EQ(sweep->p_GetCurrentHead(), 200) << "past the last index: the window's first";
    EXPECT_EQ(sweep->m_points[200]->p_z(), -1) << "the slot after the newest is a gap";
    sweep->p_ResizeTo(1000);
    EXPECT_EQ(sweep->p_GetHistoryLength(), 300);
    sweep->p_SetCurrentSweepIndex(-4);
    EXPECT_EQ(sweep->p_GetCurrentHead(), 0);
    sweep->p_SetCurrentSweepIndex(1000);
    EXPECT_EQ(sweep->p_GetCurrentHead(), 299);
}

TEST(GraphSweep, MarksOnePointAndAnswersThePointBeforeIt) {
    auto sweep = c_GraphDataSweep::m_new(200);
    sweep->p_Clear6(0);
    sweep->m_points[3]->p_z2(1);
    sweep->m_points[4]->p_z2(2);
    sweep->m_points[9]->p_y2(42);
    // Marking turns the earlier 1 and 2 back to 0 but leaves -1 alone. Index 0 is still marked
    // although it has no point before it to return.
    EXPECT_EQ(sweep->p_MarkPoint(10, true), sweep->m_points[9]);
    int dots = 0;
    for (const auto& p : sweep->m_points) dots += p->p_z() == 1;
    EXPECT_EQ(dots, 1);
    EXPECT_EQ(sweep->m_points[10]->p_z(), 1);
    EXPECT_EQ(sweep->m_points[4]->p_z(), 0);
    EXPECT_EQ(sweep->m_points[5]->p_z(), -1) << "gaps stay";
    EXPECT_EQ(sweep->p_MarkPoint(0, true), nullptr);
    EXPECT_EQ(sweep->m_points[0]->p_z(), 1);
    EXPECT_EQ(sweep->p_MarkPoint(500, false), nullptr);
}

TEST(GraphSweep, WithNoPointsTakesWritesWithoutStoringThem) {
    auto sweep = c_GraphDataSweep::m_new(0);
    sweep->p_AddPoint2(5, 1, 0);
    sweep->p_SetCurrentSweepIndex(3);
    sweep->p_ResizeTo(10);
    EXPECT_EQ(sweep->p_GetCurrentHead(), 0);
    EXPECT_EQ(sweep->p_MarkPoint(1, true), nullptr);
    sweep->p_ResetDrawEnumerator();
    // With nothing stored, the enumerator answers a gap point rather than null, so a drawing loop
    // can read it directly.
    EXPECT_EQ(sweep->p_GetNextDrawPoint()->p_z(), -1);
    EXPECT_EQ(c_GraphDataSweep::m_new(-5)->p_GetHistoryMax(), 0);
}

TEST_F(Graph, ANewSweepBufferDrawsOnlyTheBackground) {
    const int32_t bg = background();
    ASSERT_GT(bg, 0);
    EXPECT_EQ(drawn(c_ZelGuiGraph::m_new(0, 0, 100, 50, 0, 1, c_GraphDataSweep::m_new(300), nullptr)), bg);
    EXPECT_EQ(drawn(c_ZelGuiGraph::m_new(0, 0, 100, 50, 0, 1, c_GraphDataSweep::m_new(0), nullptr)), bg) << "no points";
    auto one = c_GraphDataSweep::m_new(1);
    one->m_points[0]->p_Set20(3, 0.5f, 1);
    EXPECT_EQ(drawn(c_ZelGuiGraph::m_new(0, 0, 100, 50, 0, 1, one, nullptr)), bg) << "one point starts a line only";
}

TEST_F(Graph, AFlatTraceIsMergedIntoALinePer120Points) {
    const int32_t bg = background();
    auto sweep = c_GraphDataSweep::m_new(1000);
    for (const auto& p : sweep->m_points) p->p_Set20(1, 0.5f, 0);
    auto graph = c_ZelGuiGraph::m_new(0, 0, 1000, 100, 0, 1, sweep, nullptr);
    // Two vertices a thin line. The first point counts as thickness 0, so
    // the stretch ends at point 2 already; then one line up to every
    // multiple of 120 (8 of them) and one at the last point.
    EXPECT_EQ(drawn(graph) - bg, 2 * 10);
    // A rising trace ends a stretch whenever it leaves its start by 1.5 px.
    for (size_t i = 0; i < sweep->m_points.size(); ++i)
        sweep->m_points[i]->p_y2(float(i) / 100.0f);  // 1 pixel per point
    // The 1.5 pixels are passed at every second point, which gives about 500 lines of two
    // vertices; 400 leaves room for where exactly the stretches end.
    EXPECT_GT(drawn(graph) - bg, 2 * 400);
    // An empty range puts the trace on the middle line, a flat one again.
    graph->m_min = graph->m_max = 3;
    // The points still hold the rising values; only the range changed. A division by max - min = 0
    // would show up in the helper's finite check.
    EXPECT_EQ(drawn(graph) - bg, 2 * 10);
}

TEST_F(Graph, DotsGapsAndThickStretches) {
    const int32_t bg = background();
    auto sweep = c_GraphDataSweep::m_new(10);
    for (const auto& p : sweep->m_points) p->p_Set20(1, 0.5f, 0);
    auto graph = c_ZelGuiGraph::m_new(0, 0, 100, 100, 0, 1, sweep, nullptr);
    const int32_t plain = drawn(graph) - bg;
    sweep->m_points[5]->p_z2(1);
    EXPECT_GT(drawn(graph) - bg, plain) << "a dot adds two discs";
    sweep->m_points[5]->p_z2(0);
    graph->m_markHead = true;
    sweep->p_SetCurrentSweepIndex(6);
    EXPECT_GT(drawn(graph) - bg, plain) << "the newest point gets a dot";
    graph->m_markHead = false;
    for (const auto& p : sweep->m_points) p->p_x2(6);
    const int32_t thick = drawn(graph) - bg;
    EXPECT_GT(thick, plain) << "thick lines are triangle pairs";
    graph->m_glow = true;
    EXPECT_EQ(drawn(graph) - bg, thick);
    // The expected red is 0.3 moved 3 percent of the way to white, 0.3 + 0.7 * 0.03 = 0.321, with
    // the share taken from thickness 6.
    EXPECT_NEAR(graph->m_glowColor->p_r(), 0.97f * 0.3f + 0.03f, 1e-5f) << "lightened by 6 / 200";
}
