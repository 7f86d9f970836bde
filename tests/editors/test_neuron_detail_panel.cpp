// The neuron detail panel of the brain editor without a window, on the brain
// editor's small brain of shipped cell scripts: its rebuilds, its height,
// the voltage trace (capacitance text, reversal lines, zoom, readout), the
// channel rows and their dots, and a click on a dot that switches channels
// without an undo step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "editors/biobitmvgraph.h"
#include "editors/channeldot.h"
#include "editors/channelrows.h"
#include "editors/neurondetailpanel.h"
#include "editors/neuronpanelparts.h"
#include "engine/app.h"
#include "geom/timer.h"
#include "gui/graphdata.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraph.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "shell/globals.h"
#include "tests/editors/brain_editor_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using vt_test::BrainEditorTest;

// Checks what the brain editor's panel shows for one selected piece and what clicks, keys and the
// wheel change through it. The fixture fixes the device size at 1000 by 800, so positions can be
// compared with plain numbers, and restores the old size afterwards. Tests select a piece through
// the editor and an update, or directly on the panel, then read rows, dots and labels. A rebuild
// makes new channel dots, so a changed dot reference is the sign that one ran. Later tests replace
// the panel with one built on stub parts, whose fields stand in for the options, property panels
// and stimulation bands.
class NeuronPanel : public BrainEditorTest {
protected:
    void SetUp() override {
        BrainEditorTest::SetUp();
        // The device size is global, so it is kept here for TearDown to restore; otherwise tests
        // that run later would see 1000 by 800.
        savedW_ = bb_app__devWidth;
        savedH_ = bb_app__devHeight;
        bb_app__devWidth = 1000;
        bb_app__devHeight = 800;
        panel_ = editor_->m_detailPanel;
        ASSERT_NE(panel_, nullptr);
    }
    void TearDown() override {
        // Lets go of the panel before the base fixture takes down the editor it belongs to.
        panel_.reset();
        bb_app__devWidth = savedW_;
        bb_app__devHeight = savedH_;
        BrainEditorTest::TearDown();
    }
    // The ion constants double as row indices; at() throws for an ion that has no row.
    c_ChannelRow& row(int32_t ion) { return *panel_->m_channelRows->m_rows.at(static_cast<size_t>(ion)); }
    // The row's dot of the channel script (none when the row has none).
    Ref<c_ChannelDot> dot(int32_t ion, const std::string& script) {
        // A throwaway channel, made without a piece, supplies the kind key of the script. Dots
        // carry that key as their tag, so the lookup needs no knowledge of how a key is built.
        Ref<c_IonChannel> probe = c_IonChannel::m_Create(nullptr, script, "");
        if (!probe) return nullptr;
        for (const Ref<c_ChannelDot>& d : row(ion).p_ChannelDots())
            if (d->m_tag == c_ChannelDot::m_KindKey(*probe)) return d;
        return nullptr;
    }
    // Appends straight to the piece's list, so tests call this before they select the piece: the
    // panel reads the channels when it builds its rows.
    Ref<c_IonChannel> addChannel(const Ref<c_Biobit>& bit, const std::string& script) {
        Ref<c_IonChannel> ch = c_IonChannel::m_Create(bit.get(), script, "");
        bit->m_channels.push_back(ch);
        return ch;
    }
    void updateEditor() {
        Update([&] { editor_->p_Update2(canvas_); });
    }
    // Selects the piece in the editor and lets one update show it.
    void show(const Ref<c_Biobit>& bit) {
        editor_->p_SelectBit(bit.get());
        updateEditor();
    }
    // Places the mouse only; a test runs an update afterwards so that the element can notice the
    // hover.
    void pointAtCentreOf(c_ZelGuiElement& e) {
        Ref<c_Vector2> at = e.p_GetDrawPos();
        MoveMouse(at->p_x() + e.m_size->p_x() / 2, at->p_y() + e.m_size->p_y() / 2);
    }
    static std::string tooltipLine(c_ZelGuiMenubar& bar, const Ref<c_ZelGuiElement>& icon, int32_t index) {
        Ref<c_ZelGuiTooltip> tip = bar.p_GetToolTipForIcon(icon);
        Ref<c_ZelGuiLabel> label = tip ? tip->p_GetLabel(index) : nullptr;
        return label ? label->m_text : "<none>";
    }
    Ref<c_NeuronDetailPanel> panel_;
    int32_t savedW_ = 0, savedH_ = 0;
};

// ---------------------------------------------------------------- panel

TEST_F(NeuronPanel, TheSamePieceIsNotRebuiltANewOrForcedOneIs) {
    show(a_);
    EXPECT_TRUE(panel_->p_IsEnabled());
    EXPECT_EQ(panel_->m_selectedBiobit, a_);
    EXPECT_EQ(panel_->m_nameLabel->m_text, "Neuron Soma");
    // This very dot is the witness: as long as the row still returns it, no rebuild has taken
    // place.
    const Ref<c_ChannelDot> before = row(c_Ion::m_NA).p_ChannelDots().at(0);
    for (int i = 0; i < 3; ++i) updateEditor();
    EXPECT_EQ(row(c_Ion::m_NA).p_ChannelDots().at(0), before) << "kept while the same piece stays selected";
    // The second argument forces the rebuild although a_ is already the selected piece.
    panel_->p_SelectBiobit(a_.get(), true);
    EXPECT_NE(row(c_Ion::m_NA).p_ChannelDots().at(0), before) << "forced";
    show(a1_);
    EXPECT_EQ(panel_->m_nameLabel->m_text, "Axon Axon");
    show(b_);
    editor_->p_ClearSelectedBits();
    updateEditor();
    EXPECT_FALSE(panel_->p_IsEnabled()) << "hidden without exactly one piece";
}

TEST_F(NeuronPanel, APieceKilledWhileShownClearsTheNameAtTheNextUpdate) {
    // Enabled by hand, since this test never runs the editor's update that would do it.
    panel_->p_SetEnabled(true);
    panel_->p_SelectBiobit(b_.get(), false);
    ASSERT_EQ(panel_->m_nameLabel->m_text, "Neuron Soma");
    b_->p_Kill();
    // Calling the panel's update directly shows that the panel itself notices the dead piece,
    // without the editor clearing the selection first.
    panel_->p_Update2(canvas_);
    EXPECT_EQ(panel_->m_selectedBiobit, nullptr);
    EXPECT_EQ(panel_->m_nameLabel->m_text, c_NeuronDetailPanel::m_NO_NEURON);
    EXPECT_EQ(panel_->m_voltageGraph->m_capacitanceLabel->m_text, "Capacitance: -");
    EXPECT_TRUE(row(c_Ion::m_NA).m_leftIcons.empty());
}

// An edit marks the piece 2 and every frame upkeep lowers the mark by one;
// the panel reads the piece anew once the mark came down, however many
// upkeeps ran between two of its updates.
TEST_F(NeuronPanel, ThePanelRebuildsOnceTheChangeMarkComesDown) {
    // With 0 upkeeps the mark is still 2 and nothing may be rebuilt. After 1 it is 1, after 2 it
    // is 0, and a third finds it already down; each of these must rebuild.
    for (int upkeeps : {0, 1, 2, 3}) {
        SCOPED_TRACE(upkeeps);
        panel_->p_SetEnabled(true);
        // Forced, so each round starts from a fresh build whatever the round before left.
        panel_->p_SelectBiobit(a_.get(), true);
        panel_->p_Update2(canvas_);
        a_->p_MadeChange();
        // Lets the panel see the raised mark before any upkeep lowers it; the dot taken next is
        // thus the one shown while the change is pending.
        panel_->p_Update2(canvas_);
        const Ref<c_ChannelDot> before = row(c_Ion::m_K).p_ChannelDots().at(0);
        for (int i = 0; i < upkeeps; ++i) a_->p_Update();
        panel_->p_Update2(canvas_);
        EXPECT_EQ(row(c_Ion::m_K).p_ChannelDots().at(0) != before, upkeeps > 0);
        // Three upkeeps are enough to bring a mark of 2 down to 0, so no round inherits a pending
        // change.
        for (int i = 0; i < 3; ++i) a_->p_Update();
    }
}

// Tells the two starting states apart: a panel with a selected piece, which must be rebuilt, and
// one without, which must stay empty.
struct ExpandCase {
    const char* name;
    bool withPiece;
};
void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }

class NeuronPanelExpand : public NeuronPanel, public testing::WithParamInterface<ExpandCase> {};

TEST_P(NeuronPanelExpand, ExpandingSetsBothHeightsAndRebuildsOnlyAShownPiece) {
    if (GetParam().withPiece) panel_->p_SelectBiobit(a_.get(), false);
    // Without a piece the row has no dots and at(0) would throw, so an empty reference is used.
    const Ref<c_ChannelDot> before =
        GetParam().withPiece ? row(c_Ion::m_NA).p_ChannelDots().at(0) : Ref<c_ChannelDot>();
    // Expanding comes first and shrinking second, so both directions are checked from a panel that
    // starts collapsed.
    for (bool expanded : {true, false}) {
        panel_->p_ToggleExpanded(expanded);
        const float height = expanded ? 400.0f : 190.0f;
        EXPECT_EQ(panel_->p_Height(), height);
        // The top edge is at 800 - 400 = 400 when expanded and at 800 - 190 = 610 when collapsed.
        EXPECT_EQ(panel_->m_panelShape->p_GetDrawPos()->p_y(), 800.0f - height) << "bottom on the screen's edge";
        // The graph gets the panel's height less 50: 350 expanded, 140 collapsed.
        EXPECT_EQ(panel_->m_voltageGraph->m_mainGraph->m_size->p_y(), height - 50);
        // The reversal lines must keep the trace's height, or the same voltage would be drawn at
        // different heights in the two.
        for (const Ref<c_ZelGuiGraph>& line : panel_->m_voltageGraph->m_reversalGraphs)
            EXPECT_EQ(line->m_size->p_y(), height - 50);
        EXPECT_EQ(panel_->m_expandButton->m_expanded, expanded);
        // Title and icon name what the next click does, not the present state: an expanded panel
        // offers to shrink.
        EXPECT_EQ(panel_->m_expandButton->p_GetToolTipForIcon(panel_->m_expandButton->m_icon)->p_GetTitleString(),
                  expanded ? "Shrink trace" : "Expand trace");
        EXPECT_EQ(panel_->m_expandButton->m_icon->m_icon->m_imagePath,
                  expanded ? "gfx/brain/graph_contract.png" : "gfx/brain/graph_expand.png");
    }
    if (GetParam().withPiece) {
        EXPECT_NE(row(c_Ion::m_NA).p_ChannelDots().at(0), before);
    } else {
        // Toggling an empty panel must not fill it: the placeholder name and the empty row have to
        // survive both toggles.
        EXPECT_EQ(panel_->m_nameLabel->m_text, c_NeuronDetailPanel::m_NO_NEURON);
        EXPECT_TRUE(row(c_Ion::m_NA).m_leftIcons.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, NeuronPanelExpand,
                         testing::Values(ExpandCase{"NoPiece", false}, ExpandCase{"APiece", true}),
                         [](const testing::TestParamInfo<ExpandCase>& info) { return std::string(info.param.name); });

TEST_F(NeuronPanel, BacktickExpandsTheTracesUnlessATextFieldTypes) {
    show(a_);
    // Typing goes first: the key is ignored and the panel stays at 190, so the second round also
    // starts collapsed and its press expands to 400.
    for (bool typing : {true, false}) {
        SCOPED_TRACE(typing);
        if (typing) c_Key::m_FocusOn("name_box");
        Update([&] {
            Key(c_ExpandButton::m_KEY_BACKTICK, true);
            editor_->p_Update2(canvas_);
        });
        // The release gets its own frame, so the next round's key down is a new press and not a
        // held key.
        Update([&] {
            Key(c_ExpandButton::m_KEY_BACKTICK, false);
            editor_->p_Update2(canvas_);
        });
        // The focus is static and would otherwise carry over into the next round and into other
        // tests.
        c_Key::m_ClearFocus();
        EXPECT_EQ(editor_->m_tracesExpanded, !typing);
        EXPECT_EQ(panel_->p_Height(), typing ? 190.0f : 400.0f);
    }
    // The button in the panel's corner does the same.
    for (int i = 0; i < 15; ++i) updateEditor();
    pointAtCentreOf(*panel_->m_expandButton->m_icon);
    updateEditor();
    // Press and release are each followed by an update, and together they may toggle once. A
    // second toggle on the release would leave the traces expanded.
    Mouse(0, true);
    updateEditor();
    Mouse(0, false);
    updateEditor();
    EXPECT_FALSE(editor_->m_tracesExpanded);
    EXPECT_EQ(panel_->p_Height(), 190.0f);
}

// ---------------------------------------------------------------- voltage graph

struct CapacitanceCase {
    const char* name;
    float capacitance;
    const char* text;
};
void PrintTo(const CapacitanceCase& c, std::ostream* os) { *os << c.name; }

// The text comes from a static function, so these cases need neither the brain nor the panel.
class CapacitanceText : public testing::TestWithParam<CapacitanceCase> {};

// Below ten the value is rounded to one decimal, halves away from zero: 4.25 gives 4.3. From ten
// up it is rounded to a whole number: 12.4 gives 12, 10.5 gives 11, and 1234 keeps its four
// digits.
TEST_P(CapacitanceText, WritesOneDecimalBelowTenAndEveryDigitAbove) {
    EXPECT_EQ(c_BiobitMvGraph::m_CapacitanceText(GetParam().capacitance), GetParam().text);
}

// The edge is 9.96: it is below ten and so gets a decimal, but rounds up to 10.0, of which the
// label keeps three characters, "10.".
INSTANTIATE_TEST_SUITE_P(
    Cases, CapacitanceText,
    testing::Values(CapacitanceCase{"Half", 0.5f, "0.5"}, CapacitanceCase{"HalfUpAwayFromZero", 4.25f, "4.3"},
                    CapacitanceCase{"Twelve", 12.4f, "12"}, CapacitanceCase{"Zero", 0, "0.0"},
                    CapacitanceCase{"FourDigits", 1234, "1234"}, CapacitanceCase{"RoundsToTen", 9.96f, "10."},
                    CapacitanceCase{"TenAndAHalf", 10.5f, "11"}),
    [](const testing::TestParamInfo<CapacitanceCase>& info) { return std::string(info.param.name); });

// Shares are fractions of the total conductance, from 0 to 1; widths are what the newest point of
// each line must carry.
struct LineCase {
    const char* name;
    float naShare, kShare;
    float naWidth, kWidth;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ReversalLines : public NeuronPanel, public testing::WithParamInterface<LineCase> {};

// One point per simulation step, its width the ion's share of conductance.
TEST_P(ReversalLines, AdvanceOnePointPerSampleWithTheShareAsWidth) {
    panel_->p_SelectBiobit(a_.get(), false);
    c_BiobitMvGraph& graph = *panel_->m_voltageGraph;
    // Written after the selection and directly into the graph, so the widths depend on the case's
    // numbers and not on the channels of the piece.
    graph.m_conductanceShares[0] = GetParam().naShare;
    graph.m_conductanceShares[1] = GetParam().kShare;
    // Each reversal graph has its own sweep behind a base-class reference. The cast is unchecked
    // and relies on the graph having been built with a c_GraphDataSweep.
    auto sweep = [&](int ion) -> c_GraphDataSweep& {
        return static_cast<c_GraphDataSweep&>(*graph.m_reversalGraphs.at(static_cast<size_t>(ion))->m_data);
    };
    const int32_t head = sweep(0).m_head;
    a_->m_voltageHistory.clear();
    graph.p_UpdateMvGraph(a_.get());
    EXPECT_EQ(sweep(0).m_head, head) << "a paused dish adds no points";
    a_->m_voltageHistory = {-70, -69, -68};
    graph.p_UpdateMvGraph(a_.get());
    EXPECT_EQ(sweep(0).m_head, head + 3);
    // Both lines must advance together, or they would slide apart along the time axis.
    EXPECT_EQ(sweep(1).m_head, sweep(0).m_head);
    const float widths[2] = {GetParam().naWidth, GetParam().kWidth};
    for (int ion = 0; ion < 2; ++ion) {
        // The head is where the next point goes, so the newest point is one before it. Three
        // samples have just been added, which puts the head above 0.
        const c_Vector3& newest = *sweep(ion).m_points.at(static_cast<size_t>(sweep(ion).m_head - 1));
        // The width is ten times the share, but at least 1: 0.5 gives 5, 0.98 gives 9.8, and 0.02
        // would give 0.2 and is raised to 1, which keeps a line visible for a closed ion.
        EXPECT_FLOAT_EQ(newest.p_x(), widths[ion]) << ion;
        // The height of the line is the ion's own voltage, independent of its share.
        EXPECT_FLOAT_EQ(newest.p_y(), a_->m_cell->m_ionVoltages[ion]) << ion;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReversalLines,
                         testing::Values(LineCase{"EqualShares", 0.5f, 0.5f, 5, 5},
                                         LineCase{"NothingOpenForNa", 0, 1, 1, 10},
                                         LineCase{"TinyShare", 0.02f, 0.98f, 1, 9.8f}),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(NeuronPanel, TheWheelOverTheTraceZoomsEveryTraceWithin100And800) {
    show(a_);
    // The wheel resizes the recorded traces, so the checks below need one for this piece.
    ASSERT_TRUE(editor_->m_traces.count(a_));
    pointAtCentreOf(*panel_->m_voltageGraph->m_mainGraph);
    updateEditor();
    ASSERT_TRUE(panel_->m_voltageGraph->m_mainGraph->m_button->m_hover);
    // The cursor is asked inside the same frame, right after the editor's update has had the
    // chance to claim it.
    Update([&] {
        editor_->p_Update2(canvas_);
        EXPECT_TRUE(c_Cursor::m_IsBusy()) << "a click on the panel does not reach the brain";
    });
    // One wheel step is worth 50 points, and a positive turn shortens the history. From 800, 2
    // steps give 700; 20 more would give -300 and stop at 100; -1 gives 150; -30 would give 1650
    // and stops at 800.
    const std::pair<float, int32_t> steps[] = {{2, 700}, {20, 100}, {-1, 150}, {-30, 800}};
    for (const auto& [wheel, length] : steps) {
        Wheel(wheel);
        updateEditor();
        EXPECT_EQ(editor_->p_GetCurrentDataGraphZoom(), length) << wheel;
        EXPECT_EQ(editor_->m_traces.at(a_)->p_GetHistoryLength(), length);
        // The reversal lines have to span as many points as the trace, or they would no longer
        // share its time axis.
        for (const Ref<c_ZelGuiGraph>& line : panel_->m_voltageGraph->m_reversalGraphs)
            EXPECT_EQ(line->m_data->p_GetHistoryLength(), length);
    }
    // A point near the screen's corner, away from the trace, where the wheel must have no effect.
    MoveMouse(5, 5);
    updateEditor();
    Wheel(5);
    updateEditor();
    EXPECT_EQ(editor_->p_GetCurrentDataGraphZoom(), 800) << "nothing while the trace is not hovered";
}

TEST_F(NeuronPanel, TheReadoutFollowsTheMouseToTheOldestShownPoint) {
    show(a_);
    c_GraphDataSweep& trace = static_cast<c_GraphDataSweep&>(*editor_->m_traces.at(a_));
    // Plants a known voltage in the oldest shown point, with mark 0, so both the readout and the
    // dot set on it can be recognised.
    trace.m_points.at(static_cast<size_t>(trace.p_GetHistoryStart()))->p_Set20(1.5f, -42.7f, 0);
    a_->m_smoothedVoltage = -70.4f;
    c_ZelGuiGraph& graph = *panel_->m_voltageGraph->m_mainGraph;
    // Half a pixel inside the left edge falls on the oldest shown point, because the newest is at
    // the right.
    MoveMouse(graph.p_GetDrawPos()->p_x() + 0.5f, graph.p_GetDrawPos()->p_y() + 10);
    updateEditor();
    updateEditor();
    // The voltage is cut towards zero, not rounded: -42.7 reads -42, where rounding would give
    // -43.
    EXPECT_EQ(panel_->m_voltageGraph->m_voltageLabel->m_text, "-42");
    EXPECT_EQ(trace.m_points.at(static_cast<size_t>(trace.p_GetHistoryStart()))->p_z(), c_GraphData::m_MARK_DOT);
    // While the mouse picks a point, the dot sits there and the head goes unmarked; both are set
    // back once the mouse leaves.
    EXPECT_FALSE(graph.m_markHead);
    // A trace squeezed to nothing reads the piece itself.
    graph.m_size->p_x2(0);
    // The label step is called alone, so it meets the width of 0 set just above. With no points to
    // pick from, it falls back on the smoothed voltage of the piece, and -70.4 reads -70.
    panel_->m_voltageGraph->p_UpdateLabels(a_.get());
    EXPECT_EQ(panel_->m_voltageGraph->m_voltageLabel->m_text, "-70");
    MoveMouse(5, 5);
    updateEditor();
    updateEditor();
    EXPECT_TRUE(graph.m_markHead);
    // The conversion to int cuts towards zero just as the label does, so the two agree for any
    // smoothed voltage.
    EXPECT_EQ(panel_->m_voltageGraph->m_voltageLabel->m_text, std::to_string(int(a_->m_smoothedVoltage)));
}

TEST_F(NeuronPanel, APieceNotYetRecordedShowsAnEmptyTraceNotThePreviousOne) {
    show(a_);
    updateEditor();
    const Ref<c_GraphData> recorded = editor_->m_traces.at(a_);
    EXPECT_EQ(panel_->m_voltageGraph->m_mainGraph->m_data, recorded);
    // Created after the last editor update and selected straight on the panel, so no update comes
    // between that could record a trace for it.
    Ref<c_Biobit> fresh = Soma(g0_, 0, -3);
    panel_->p_SelectBiobit(fresh.get(), false);
    const Ref<c_GraphData>& shown = panel_->m_voltageGraph->m_mainGraph->m_data;
    EXPECT_NE(shown, recorded);
    // The draw enumerator hands out points in sequence, so it must be rewound before the loop asks
    // for each shown point once.
    shown->p_ResetDrawEnumerator();
    for (int i = 0; i < shown->p_GetHistoryLength(); ++i)
        ASSERT_EQ(shown->p_GetNextDrawPoint()->p_z(), c_GraphData::m_MARK_GAP) << i;
}

// ---------------------------------------------------------------- rows and dots

TEST_F(NeuronPanel, ChannelsOfOneScriptShareADotAndATwoIonChannelShowsInBothRows) {
    // The piece already has a leak channel, so this one makes two of a kind, which must share one
    // dot.
    Ref<c_IonChannel> second = addChannel(a_, "leak.mc");
    panel_->p_SelectBiobit(a_.get(), false);
    const Ref<c_ChannelDot> naLeak = dot(c_Ion::m_NA, "leak.mc"), kLeak = dot(c_Ion::m_K, "leak.mc");
    ASSERT_NE(naLeak, nullptr);
    ASSERT_NE(kLeak, nullptr);
    EXPECT_EQ(naLeak->m_channels.size(), 2u);
    // Converts the conductance to the units the dot counts in. Both leaks come from the same
    // script, so the dot's total is twice this value.
    const float units = second->m_maxConductances[c_Ion::m_NA] / c_ChannelDot::m_UNIT;
    EXPECT_NEAR(naLeak->m_total, 2 * units, 1e-3f);
    EXPECT_EQ(tooltipLine(row(c_Ion::m_NA), naLeak, 2),
              "Conductance Units: " + std::to_string(int(std::floor(2 * units + 0.5f))));
    EXPECT_EQ(tooltipLine(row(c_Ion::m_NA), naLeak, 0), "Leak channel");
    // Sodium only: no dot in the potassium row.
    EXPECT_NE(dot(c_Ion::m_NA, "na_spike.mc"), nullptr);
    EXPECT_EQ(dot(c_Ion::m_K, "na_spike.mc"), nullptr);
    // Summary dot, leak, Na+, sensory, label; summary, leak, K+, label.
    EXPECT_EQ(row(c_Ion::m_NA).m_leftIcons.size(), 5u);
    EXPECT_EQ(row(c_Ion::m_K).m_leftIcons.size(), 4u);
    // The row is 4 wide plus 54 for each of its five icons, 274 in all.
    EXPECT_EQ(row(c_Ion::m_NA).m_size->p_x(), 4 + 5 * 54);
}

struct TooltipCase {
    const char* name;
    const char* script;
    float addedNaUnits;  // given to a channel the script leaves without sodium conductance
    std::vector<std::string> lines;
};
void PrintTo(const TooltipCase& c, std::ostream* os) { *os << c.name; }

class DotTooltip : public NeuronPanel, public testing::WithParamInterface<TooltipCase> {};

// Title, description, units, the speeds below 1, the transmitters, the hints.
TEST_P(DotTooltip, ListsUnitsSlowSpeedsTransmittersAndTheClickHints) {
    // A new soma with its channels removed, so the dot found below can come from nothing but the
    // script of the case.
    Ref<c_Biobit> bit = Soma(g0_, 0, -3);
    bit->m_channels.clear();
    Ref<c_IonChannel> ch = addChannel(bit, GetParam().script);
    ASSERT_NE(ch, nullptr);
    // Without any sodium conductance the channel would have no dot in the sodium row to read. With
    // 4.6 units it gets one, and the tooltip rounds the figure to 5.
    if (GetParam().addedNaUnits > 0)
        ch->m_maxConductances[c_Ion::m_NA] = GetParam().addedNaUnits * c_ChannelDot::m_UNIT;
    panel_->p_SelectBiobit(bit.get(), false);
    const Ref<c_ChannelDot> d = dot(c_Ion::m_NA, GetParam().script);
    ASSERT_NE(d, nullptr);
    std::vector<std::string> lines;
    Ref<c_ZelGuiTooltip> tip = row(c_Ion::m_NA).p_GetToolTipForIcon(d);
    ASSERT_NE(tip, nullptr);
    // The tooltip has no count to ask here; the loop ends at the first index for which p_GetLabel
    // returns null.
    for (int32_t i = 0; tip->p_GetLabel(i); ++i) lines.push_back(tip->p_GetLabel(i)->m_text);
    // Title and description are taken from the channel itself and the two hints are the same in
    // every case, so a case lists just the lines between them.
    std::vector<std::string> expected = {ch->p_GetLongName(), ch->m_description};
    expected.insert(expected.end(), GetParam().lines.begin(), GetParam().lines.end());
    expected.push_back("( click : toggle on/off )");
    expected.push_back("( shift + click : edit )");
    EXPECT_EQ(lines, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DotTooltip,
    testing::Values(TooltipCase{"SodiumSpike", "na_spike.mc", 0, {"Conductance Units: 120", "Open Speed: 0.800"}},
                    TooltipCase{"GlutamateReceptor",
                                "syn_glutamate.mc",
                                0,
                                {"Conductance Units: 80", "Close Speed: 0.300", "Accepts:", "Glutamate"}},
                    TooltipCase{"GlutamateRelease",
                                "syn_release_glutamate.mc",
                                4.6f,
                                {"Conductance Units: 5", "Releases:", "Glutamate"}}),
    [](const testing::TestParamInfo<TooltipCase>& info) { return std::string(info.param.name); });

TEST_F(NeuronPanel, WithoutBrainEditingARowShowsOnlyTheSummaryAndTheIon) {
    // Turned off before the selection, because the rows are filled when the panel builds them. Of
    // the five sodium icons, the summary dot and the ion label remain.
    flags_->m_flags[c_LevelFlag::m_EDIT_BRAIN] = false;
    panel_->p_SelectBiobit(a_.get(), false);
    c_ChannelRow& na = row(c_Ion::m_NA);
    ASSERT_EQ(na.m_leftIcons.size(), 2u);
    EXPECT_EQ(tooltipLine(na, na.m_leftIcons.back(), 0), "Sodium Ion Channels");
    // Adding one half and taking the floor rounds to the nearest whole number. The plus sign in
    // the expected text is fixed, which suits sodium as long as its voltage is above 0.
    const std::string towards = std::to_string(int(std::floor(a_->m_cell->m_ionVoltages[c_Ion::m_NA] + 0.5f)));
    EXPECT_EQ(tooltipLine(na, na.m_leftIcons.back(), 1),
              "These channels let Na+ into the cell, pushing mV up towards +" + towards + " mV");
}

// With nothing open both totals are the same tiny floor: 50 % each.
TEST_F(NeuronPanel, TheSummaryDotShowsTheIonsShareOfTheOpenConductance) {
    for (const Ref<c_IonChannel>& ch : a_->m_channels) ch->m_openness = 0;
    panel_->p_SelectBiobit(a_.get(), false);
    // The square approaches its size gradually; 40 updates bring it within the tolerance.
    for (int i = 0; i < 40; ++i) row(c_Ion::m_NA).p_Update2(canvas_);
    c_ChannelRow& na = row(c_Ion::m_NA);
    EXPECT_FLOAT_EQ(na.m_share, 0.5f);
    EXPECT_EQ(tooltipLine(na, na.m_leftIcons.back(), 2), "Current conductance: 50%");
    // The share of 0.5 scales the summary dot's square: 0.5 * 0.45 * 23 = 5.175.
    EXPECT_NEAR(na.m_summaryDot->m_currentSquare->m_size->p_x(), 0.5f * 0.45f * 23, 1e-3f);
}

// Value is the conductance to show, maximum the most the dot can reach, both in units; side is the
// expected edge of the square.
struct SizeCase {
    const char* name;
    float value, maximum;
    float side;
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class DotSize : public testing::TestWithParam<SizeCase> {};

TEST_P(DotSize, OneHundredTwentyUnitsFillTheSquare) {
    // Starts with no size at all, so any edge found afterwards was set by the call under test.
    Ref<c_ZelGuiShape> square = c_ZelGuiShape::m_new(0, 0, 0, 0, c_ZelGuiShape::m_RECT, nullptr);
    c_ChannelDot::m_SetDotSizeByConductance(*square, GetParam().value, GetParam().maximum, 1);
    EXPECT_NEAR(square->m_size->p_x(), GetParam().side, 1e-4f);
    EXPECT_EQ(square->m_size->p_y(), square->m_size->p_x());
}

// The full side of 23 stands for 120 units, or for the maximum if that is larger: 60 gives 11.5,
// and 120 out of 240 gives 11.5 too. Values above 0.01 get at least 2, so 0.02 is drawn at 2 while
// 0.01 stays tiny. A value over the maximum, 300 of 240, stops at 23.
INSTANTIATE_TEST_SUITE_P(Cases, DotSize,
                         testing::Values(SizeCase{"Sixty", 60, 60, 11.5f}, SizeCase{"TwoForty", 240, 240, 23},
                                         SizeCase{"HalfOfTwoForty", 120, 240, 11.5f},
                                         SizeCase{"AHundredthHasNoMinimum", 0.01f, 0.01f, 0.01f / 120 * 23},
                                         SizeCase{"JustAboveAHundredth", 0.02f, 0.02f, 2},
                                         SizeCase{"Nothing", 0, 60, 0}, SizeCase{"Capped", 300, 240, 23}),
                         [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Units and openness describe one channel. The sides are where the white square must settle and
// how large the outer one is from the start.
struct DotCase {
    const char* name;
    float units;
    float openness;
    float currentSide, maximumSide;
};
void PrintTo(const DotCase& c, std::ostream* os) { *os << c.name; }

class DotSquares : public NeuronPanel, public testing::WithParamInterface<DotCase> {};

// The white square eases by half the distance each update.
TEST_P(DotSquares, TheOpenSquareEasesToTheOpenConductance) {
    // The channel is built from no script and is not added to the piece, so the conductance and
    // openness set here are all the dot has to show.
    Ref<c_IonChannel> ch = c_IonChannel::m_new(a_.get());
    ch->m_maxConductances[c_Ion::m_NA] = GetParam().units * c_ChannelDot::m_UNIT;
    ch->m_openness = GetParam().openness;
    Ref<c_ChannelDot> d = c_ChannelDot::m_new(0, 0, nullptr);
    // Tells the dot which ion it stands for before the channel is added, since a channel can
    // conduct more than one.
    d->p_Init21(c_Ion::m_NA);
    d->p_AddChannel(ch);
    // The outer square has its size as soon as the channel is added, before any update; it does
    // not ease.
    EXPECT_NEAR(d->m_maximumSquare->m_size->p_x(), GetParam().maximumSide, 1e-4f);
    d->p_Update2(canvas_);
    // The white square starts at 0, so one update covers half the way: 5.75 for a target of 11.5.
    EXPECT_NEAR(d->m_currentSquare->m_size->p_x(), GetParam().currentSide / 2, 1e-4f) << "half way";
    for (int i = 0; i < 40; ++i) d->p_Update2(canvas_);
    EXPECT_NEAR(d->m_currentSquare->m_size->p_x(), GetParam().currentSide, 1e-4f);
    // The open and closed pictures are blended: their alphas add up to 1, with the openness as the
    // open one's part.
    EXPECT_NEAR(d->m_openImage->m_color->m_alpha, GetParam().openness, 1e-5f);
    EXPECT_NEAR(d->m_closedImage->m_color->m_alpha, 1 - GetParam().openness, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Cases, DotSquares,
                         testing::Values(DotCase{"SixtyOpen", 60, 1, 11.5f, 11.5f},
                                         DotCase{"TwoFortyHalfOpen", 240, 0.5f, 11.5f, 23},
                                         DotCase{"Closed", 60, 0, 0, 11.5f}),
                         [](const testing::TestParamInfo<DotCase>& info) { return std::string(info.param.name); });

TEST_F(NeuronPanel, ASwitchedOffDotIsGreyAndItsAlphasStayWithinOne) {
    Ref<c_IonChannel> ch = c_IonChannel::m_new(a_.get());
    // The dot takes its maximum from this value when the channel is added. It is raised tenfold
    // afterwards, so a plain ratio could leave the range from 0 to 1 that an alpha allows.
    ch->m_maxConductances[c_Ion::m_NA] = 0.06f;
    Ref<c_ChannelDot> d = c_ChannelDot::m_new(0, 0, nullptr);
    d->p_Init21(c_Ion::m_NA);
    d->p_AddChannel(ch);
    // Stronger than when the dot was built: still at most fully open.
    ch->m_maxConductances[c_Ion::m_NA] = 0.6f;
    d->p_Update2(canvas_);
    EXPECT_EQ(d->m_openImage->m_color->m_alpha, 1.0f);
    EXPECT_EQ(d->m_closedImage->m_color->m_alpha, 0.0f);
    EXPECT_FALSE(d->m_disabledImage->m_shown);
    ch->m_active = false;
    // A channel that is on but closed would show the closed picture at full strength; switched
    // off, that picture is dimmed to 0.3 and the label turns grey.
    ch->m_openness = 0;
    d->p_Update2(canvas_);
    EXPECT_TRUE(d->m_disabledImage->m_shown);
    EXPECT_FLOAT_EQ(d->m_closedImage->m_color->m_alpha, 0.3f);
    EXPECT_EQ(d->m_openImage->m_color->m_alpha, 0.0f);
    EXPECT_FLOAT_EQ(d->m_label->m_color->p_r(), bb_globals_GUI_GREY_MID->p_x());
    // The lock picture is checked on a channel that is also switched off, so the two states must
    // be able to show together.
    ch->m_locked = true;
    d->p_Update2(canvas_);
    EXPECT_TRUE(d->m_lockedImage->m_shown);
}

// Duration and remaining are the timer's total and what is left of it; endAngle is in degrees and
// is compared just for cases where the pie is shown.
struct PieCase {
    const char* name;
    std::string timer;
    int32_t duration, remaining;
    bool shown;
    float endAngle;
};
void PrintTo(const PieCase& c, std::ostream* os) { *os << c.name; }

class TimerPie : public NeuronPanel, public testing::WithParamInterface<PieCase> {};

TEST_P(TimerPie, ShowsTheLastTimersProgressAboveEightPercent) {
    Ref<c_IonChannel> ch = c_IonChannel::m_new(a_.get());
    ch->m_maxConductances[c_Ion::m_NA] = 0.06f;
    Ref<c_Timer> timer = c_Timer::m_Create(GetParam().timer, GetParam().duration);
    // Set by hand to place the timer partway through without running the simulation.
    timer->m_remaining = GetParam().remaining;
    ch->m_timers.push_back(timer);
    Ref<c_ChannelDot> d = c_ChannelDot::m_new(0, 0, nullptr);
    d->p_Init21(c_Ion::m_NA);
    d->p_AddChannel(ch);
    d->p_Update2(canvas_);
    EXPECT_EQ(d->m_timerPie->m_shown, GetParam().shown);
    if (GetParam().shown) {
        EXPECT_NEAR(d->m_timerPie->m_endAngle, GetParam().endAngle, 1e-3f);
    }
}

// The angle shows what is left: 500 of 1000 gives 180 degrees, 100 of 1000 gives 36. With 950
// left, 5 percent has passed, too little to show. A name starting with an underscore hides the
// pie, and so does a duration of 19, while 20 is just long enough.
INSTANTIATE_TEST_SUITE_P(Cases, TimerPie,
                         testing::Values(PieCase{"FivePercent", "refractory", 1000, 950, false, 0},
                                         PieCase{"Half", "refractory", 1000, 500, true, 180},
                                         PieCase{"NineTenths", "refractory", 1000, 100, true, 36},
                                         PieCase{"Underscore", "_hidden", 1000, 500, false, 0},
                                         PieCase{"ShorterThan20ms", "quick", 19, 5, false, 0},
                                         PieCase{"Exactly20ms", "quick", 20, 10, true, 180}),
                         [](const testing::TestParamInfo<PieCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- clicks

TEST_F(NeuronPanel, AClickOnADotSwitchesItsChannelsWithoutAnUndoStep) {
    Ref<c_IonChannel> second = addChannel(a_, "leak.mc");
    // The dot now holds one channel that is on and one that is off, which tells flipping each
    // channel apart from setting both to one state.
    second->m_active = false;
    show(a_);
    Ref<c_ChannelDot> leak = dot(c_Ion::m_K, "leak.mc");
    ASSERT_NE(leak, nullptr);
    ASSERT_EQ(leak->m_channels.size(), 2u);
    pointAtCentreOf(*leak);
    updateEditor();
    // Zeroed so that a change mark raised by the click would show up below.
    a_->m_changeCountdown = 0;
    Mouse(0, true);
    updateEditor();
    // On a soma each channel of the dot flips.
    EXPECT_FALSE(leak->m_channels[0]->m_active);
    EXPECT_TRUE(leak->m_channels[1]->m_active);
    // The creature file does not hold which channels are on: no step.
    EXPECT_FALSE(editor_->m_changed);
    EXPECT_EQ(a_->m_changeCountdown, 0);
    // The release must not count as a second switch, which would undo the first.
    Mouse(0, false);
    updateEditor();
    EXPECT_FALSE(editor_->m_changed);
    EXPECT_FALSE(leak->m_channels[0]->m_active) << "not switched back by the same click";
}

// The first axon piece of a cell whose axons are not simulated has its own
// compartment; the pieces after it share that one.
TEST_F(NeuronPanel, AClickOnANeuritePieceSetsTheKindOnTheWholeNeurite) {
    Ref<c_Biobit> a2 = Grow(vt_test::kAxonScript, a1_, Tile(g0_, 0, 0));
    // The solver decides which pieces share a compartment, so it is set up again after the new
    // piece has grown; the two asserts below depend on it.
    a_->m_cell->p_SetupSolver();
    ASSERT_FALSE(a1_->m_sharesCompartment);
    ASSERT_TRUE(a2->m_sharesCompartment);
    panel_->p_SelectBiobit(a1_.get(), false);
    Ref<c_ChannelDot> leak = dot(c_Ion::m_K, "leak.mc");
    ASSERT_NE(leak, nullptr);
    const std::string key = leak->m_tag;
    // The soma's channels are switched off beforehand. If the toggle flipped them along with the
    // neurite's, they would come on and fail the check below.
    for (const Ref<c_IonChannel>& ch : a_->m_channels) ch->m_active = false;
    a1_->m_changeCountdown = 0;
    // Called directly, so the result does not depend on mouse position or on frames.
    c_ChannelRowSection::m_ToggleDot(*a1_, *leak);
    for (const Ref<c_Biobit>& piece : {a_, a1_, a2})
        for (const Ref<c_IonChannel>& ch : piece->m_channels)
            if (c_ChannelDot::m_KindKey(*ch) == key) {
                EXPECT_FALSE(ch->m_active) << piece->m_name << " " << piece->m_type;
            }
    EXPECT_EQ(a1_->m_changeCountdown, 0);
    // A piece of the shared compartment reads and flips its representative's channels.
    panel_->p_SelectBiobit(a2.get(), false);
    Ref<c_ChannelDot> shared = dot(c_Ion::m_K, "leak.mc");
    ASSERT_NE(shared, nullptr);
    // The selected piece is a2, yet the dot holds the channels of a1_, the piece whose compartment
    // it shares.
    EXPECT_EQ(shared->m_channels.front()->m_biobit, a1_.get());
    c_ChannelRowSection::m_ToggleDot(*a2, *shared);
    // The first toggle switched this channel off, so the second brings it back on, although it was
    // made through the other piece.
    EXPECT_TRUE(shared->m_channels.front()->m_active);
    EXPECT_FALSE(a_->m_channels.front()->m_active) << "the soma untouched";
}

// ---------------------------------------------------------------- the parts beside the panel

// Stand-ins of the options section and the two property panels.
class StubParts : public c_NeuronPanelParts {
public:
    // Plain rectangles are enough here, as the tests look at whether these panels are shown and
    // not at what they contain.
    Ref<c_ZelGuiShape> cell = c_ZelGuiShape::m_new(0, 0, 10, 10, c_ZelGuiShape::m_RECT, nullptr);
    Ref<c_ZelGuiShape> channel = c_ZelGuiShape::m_new(0, 0, 10, 10, c_ZelGuiShape::m_RECT, nullptr);
    c_IonChannel* selected = nullptr;
    bool changeNext = false;
    int32_t width = 0;
    Ref<c_ZelGuiElement> p_CellPanel() override { return cell; }
    Ref<c_ZelGuiElement> p_ChannelPanel() override { return channel; }
    void p_SelectChannel(c_IonChannel* ch) override { selected = ch; }
    c_IonChannel* p_SelectedChannel() override { return selected; }
    int32_t p_OptionsWidth() override { return width; }
    std::vector<std::string> keys;
    std::vector<std::string> p_OptionKeys() override { return keys; }
    // The exchange returns the flag and clears it at once, so one setting of changeNext reports a
    // change to exactly one update.
    bool p_UpdateOptions(c_Biobit*, c_Synapse*) override { return std::exchange(changeNext, false); }
    // The stimulation bands: what the trace handed them last.
    class Bands : public c_StimulationOverlay {
    public:
        Ref<c_GraphData> synced;
        int32_t samples = 0, width = 0, length = 0;
        bool positive = false, negative = false;
        float height = 0;
        void p_SyncToData(const Ref<c_GraphData>& recorded) override { synced = recorded; }
        // Counts the calls, one for each band sample, and keeps the arguments of the last call
        // alone.
        void p_UpdateData(int32_t w, bool pos, bool neg) override {
            ++samples;
            width = w;
            positive = pos;
            negative = neg;
        }
        void p_ResizeTo(int32_t l) override { length = l; }
        void p_SetHeight(float h) override { height = h; }
    };
    // Made once and handed out on each request, so the test reads the same object that the trace
    // writes to.
    Ref<Bands> bands = bb_New<Bands>();
    Ref<c_StimulationOverlay> p_MakeStimulationOverlay(const Ref<c_ZelGuiGraph>&, t_GuiList&) override { return bands; }
};

class NeuronPanelParts : public NeuronPanel {
protected:
    void SetUp() override {
        NeuronPanel::SetUp();
        parts_ = bb_New<StubParts>();
        // Replaces the panel in the editor and in the fixture together. Were they to differ, the
        // editor would update one panel while row() and dot() read the other.
        editor_->m_detailPanel = panel_ = c_NeuronDetailPanel::m_Create(editor_.get(), parts_);
    }
    // A slow click: an update sees the button down and another sees it up. Taps that fit between
    // two updates are spelled out in their own test.
    void click() {
        Mouse(0, true);
        updateEditor();
        Mouse(0, false);
        updateEditor();
    }
    Ref<StubParts> parts_;
};

TEST_F(NeuronPanelParts, TheEditButtonShowsAndHidesTheCellPanelWithItsHighlight) {
    EXPECT_FALSE(parts_->cell->m_shown) << "hidden from the start";
    show(a_);
    pointAtCentreOf(*panel_->m_editButton);
    for (bool shown : {true, false}) {
        // A new capture for each round, so the count of 1 belongs to this click and not to the one
        // before.
        vt_test::LogCapture log;
        click();
        EXPECT_EQ(parts_->cell->m_shown, shown);
        // The highlight is the button's own alpha: 1 while the cell panel is open, 0 otherwise.
        EXPECT_EQ(panel_->m_editButton->m_color->m_alpha, shown ? 1.0f : 0.0f);
        EXPECT_EQ(log.Count(c_NeuronDetailPanel::m_CELL_PANEL_LOG + (shown ? " shown" : " hidden")), 1);
    }
    // The loop ended with the cell panel closed, so it is opened again to see it go when the
    // selection is cleared.
    click();
    ASSERT_TRUE(parts_->cell->m_shown);
    editor_->p_ClearSelectedBits();
    updateEditor();
    EXPECT_FALSE(parts_->cell->m_shown) << "hidden with the panel";
}

TEST_F(NeuronPanelParts, ShiftClickOpensTheChannelPanelOnTheDotsFirstChannelAndMarksTheDot) {
    show(a_);
    const Ref<c_ChannelDot> spike = dot(c_Ion::m_NA, "na_spike.mc");
    ASSERT_NE(spike, nullptr);
    pointAtCentreOf(*spike);
    // Held down through both updates of the click, because Shift is what turns the click from
    // switching into editing.
    Key(c_CircuitWindow::m_KEY_SHIFT, true);
    click();
    Key(c_CircuitWindow::m_KEY_SHIFT, false);
    updateEditor();
    EXPECT_EQ(parts_->selected, spike->m_channels.front().get());
    EXPECT_TRUE(parts_->channel->m_shown);
    EXPECT_TRUE(spike->m_channels.front()->m_active) << "not switched";
    // The dot of the selected channel is highlighted by its alpha; the leak dot shows that the
    // others stay unmarked.
    EXPECT_EQ(spike->m_color->m_alpha, 1.0f);
    EXPECT_EQ(dot(c_Ion::m_NA, "leak.mc")->m_color->m_alpha, 0.0f);
}

// A press and its release delivered before one update (a touchpad tap, a
// slow frame) switch a dot's channels as a slower click does, and a tap
// with Shift opens the channel panel on it.
TEST_F(NeuronPanelParts, ATapOnADotSwitchesItAndAShiftTapOpensItsPanel) {
    show(a_);
    const Ref<c_ChannelDot> spike = dot(c_Ion::m_NA, "na_spike.mc");
    ASSERT_NE(spike, nullptr);
    ASSERT_TRUE(spike->m_channels.front()->m_active);
    pointAtCentreOf(*spike);
    {
        vt_test::LogCapture quiet;
        Mouse(0, true);
        Mouse(0, false);
        updateEditor();
    }
    EXPECT_FALSE(spike->m_channels.front()->m_active) << "switched off";
    updateEditor();
    // Looked up afresh instead of reusing the earlier dot, as the updates since then may have
    // rebuilt the row.
    const Ref<c_ChannelDot> again = dot(c_Ion::m_NA, "na_spike.mc");
    ASSERT_NE(again, nullptr);
    pointAtCentreOf(*again);
    Key(c_CircuitWindow::m_KEY_SHIFT, true);
    Mouse(0, true);
    Mouse(0, false);
    updateEditor();
    Key(c_CircuitWindow::m_KEY_SHIFT, false);
    EXPECT_EQ(parts_->selected, again->m_channels.front().get());
    EXPECT_TRUE(parts_->channel->m_shown);
}

// The line naming a newly shown piece ends with its menus' keys, if any.
TEST_F(NeuronPanelParts, TheShownPiecesLineNamesItsOptionMenus) {
    // Keys are what the stub reports as its option menus; tail is how the logged line must end,
    // empty when there are no menus.
    struct Case {
        std::vector<std::string> keys;
        std::string tail;
    };
    for (const Case& c :
         {Case{{}, ""}, Case{{"synapse_type", "synapse_strength"}, "; options 'synapse_type' 'synapse_strength'"}}) {
        parts_->keys = c.keys;
        // Another piece each time: the line is for a newly shown one.
        const Ref<c_Biobit>& piece = c.keys.empty() ? a_ : b_;
        vt_test::LogCapture log;
        show(piece);
        const std::string text = log.Text();
        const size_t at = text.find("neuron panel : ");
        ASSERT_NE(at, std::string::npos) << text;
        // Cuts the one line out of the log. If no newline follows, the length becomes larger than
        // what is left, and substr stops at the end of the text.
        const std::string line = text.substr(at, text.find('\n', at) - at);
        // With menus, the options part must begin exactly as many characters before the end as the
        // tail is long, so it occurs first there and nothing follows it. Without menus it must not
        // occur at all.
        EXPECT_EQ(line.find("; options"), c.tail.empty() ? std::string::npos : line.size() - c.tail.size()) << line;
        EXPECT_EQ(line.substr(line.size() - c.tail.size()), c.tail) << line;
    }
}

TEST_F(NeuronPanelParts, AChangedOptionRebuildsAtOnceAndIsOneUndoStep) {
    show(a_);
    const Ref<c_ChannelDot> before = row(c_Ion::m_NA).p_ChannelDots().at(0);
    // Makes the stub report a change to the next update alone, as if the player had picked an
    // option.
    parts_->changeNext = true;
    updateEditor();
    EXPECT_TRUE(editor_->m_changed);
    EXPECT_NE(row(c_Ion::m_NA).p_ChannelDots().at(0), before);
    // The edit must mark one update and no more; a mark that stayed up would add further undo
    // steps.
    updateEditor();
    EXPECT_FALSE(editor_->m_changed);
}

// The trace takes what the rows and the options leave; each row is centred
// on its ion's reversal line.
TEST_F(NeuronPanelParts, TheTraceSharesTheWidthAndTheRowsRideOnTheReversalLines) {
    parts_->width = 100;
    show(a_);
    updateEditor();
    c_ZelGuiGraph& graph = *panel_->m_voltageGraph->m_mainGraph;
    // From the device width of 1000 come off a margin of 8, the channel rows, a gap of 8 and the
    // 100 the stub claims for its options, which leaves 884 less the width of the rows.
    EXPECT_EQ(graph.m_size->p_x(), 1000 - 8 - panel_->m_channelRows->p_GetWidth() - 8 - 100);
    for (int32_t ion : {c_Ion::m_NA, c_Ion::m_K}) {
        // Maps a voltage to a height on the screen: 75 mV is the graph's top, and 190 mV fill its
        // height. In a graph 140 high, 0 mV lies 75 * 140 / 190, about 55.3, below the top.
        const float line =
            graph.p_GetDrawPos()->p_y() + (75 - a_->m_cell->m_ionVoltages[ion]) * graph.m_size->p_y() / 190;
        // Adding 12.5 to the row's top gives its middle, which has to sit on the line.
        EXPECT_NEAR(row(ion).p_GetDrawPos()->p_y() + 12.5f, line, 1e-3f) << ion;
        EXPECT_NEAR(row(ion).p_GetDrawPos()->p_x() + 4 + 25, graph.p_GetDrawPos()->p_x() + graph.m_size->p_x(), 1e-3f)
            << "the summary dot's centre on the line's end";
    }
    // Emptied first, so the vertices counted afterwards were put there by this draw.
    canvas_->p_GetLayer("hud")->p_Reset();
    editor_->p_Draw5(canvas_);
    EXPECT_GT(canvas_->p_GetLayer("hud")->p_VertexCount(), 0);
}

// One band sample per simulation step: blue while stimulated or lit blue,
// yellow while inhibited or lit yellow.
TEST_F(NeuronPanelParts, TheBandsFollowTheTraceAndTheStimulation) {
    show(a_);
    updateEditor();
    StubParts::Bands& bands = *parts_->bands;
    EXPECT_EQ(bands.synced, editor_->m_traces.at(a_));
    // What is set on the piece and the brain, followed by the two flags the bands must receive for
    // it.
    struct Step {
        int32_t stimulation;
        int32_t light;
        bool positive, negative;
    };
    for (const Step& step : {Step{0, c_Brain::m_LIGHT_NONE, false, false}, Step{5, c_Brain::m_LIGHT_NONE, true, false},
                             Step{-5, c_Brain::m_LIGHT_NONE, false, true}, Step{0, c_Brain::m_LIGHT_BLUE, true, false},
                             Step{0, c_Brain::m_LIGHT_YELLOW, false, true}}) {
        a_->m_stimulation = step.stimulation;
        brain_->m_optogeneticLight = step.light;
        // Two samples must bring two band samples; otherwise the bands would drift against the
        // trace they lie behind.
        a_->m_voltageHistory = {-70, -70};
        const int32_t before = bands.samples;
        // The graph is updated on its own, without an editor frame, so the sample count grows by
        // this call alone.
        panel_->m_voltageGraph->p_UpdateMvGraph(a_.get());
        EXPECT_EQ(bands.samples, before + 2);
        EXPECT_EQ(bands.positive, step.positive) << step.stimulation << " " << step.light;
        EXPECT_EQ(bands.negative, step.negative) << step.stimulation << " " << step.light;
    }
    EXPECT_EQ(bands.width, int32_t(panel_->m_voltageGraph->m_mainGraph->m_size->p_x()));
    panel_->p_ToggleExpanded(true);
    // The bands follow the graph when the panel expands: 400 - 50 = 350.
    EXPECT_EQ(bands.height, 350);
}

}  // namespace
