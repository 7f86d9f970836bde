// The trace panel for two to six selected pieces: slots that keep their
// colour, traces stacked in the graph box, the stimulation bands behind
// them, tile highlights, the wheel zoom, and the editor's expand toggle.
#include <array>
#include <string>
#include <vector>

#include "editors/multitrace.h"
#include "editors/neurondetailpanel.h"
#include "gui/graphdata.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitooltip.h"
#include "tests/editors/brain_editor_fixture.h"

namespace {

using vt_test::BrainEditorTest;

// Checks the multi-trace panel by handing it selections and reading back its slots, graphs, labels
// and bands. Sync sets the editor's selection and assigns the slots from the editor's traces
// without running a frame; UpdatePanel then runs one update of the panel, after which sizes and
// positions can be read. Tests that need the whole path, from a selection or a key press to the
// panel, go through the editor's own update instead. The panel is the editor's own, so both routes
// work on the same object.
class MultiTrace : public BrainEditorTest {
protected:
    void SetUp() override {
        BrainEditorTest::SetUp();
        // Made before p_UpdateMVRecords so that the editor has a trace for this piece too; a piece
        // without one gets no slot.
        d_ = Soma(g0_, 0, 3);
        editor_->p_UpdateMVRecords();
        panel_ = editor_->m_multiTracePanel;
        // Set by hand because Sync and UpdatePanel bypass the editor's update, which is what sets
        // m_shown from the selection.
        panel_->m_shown = true;
    }
    void Sync(const std::vector<Ref<c_Biobit>>& selection) {
        editor_->m_selectedBits = selection;
        panel_->p_SyncToSelectedList(selection, editor_->m_traces);
    }
    void UpdatePanel() {
        Update([&] { panel_->p_Update2(canvas_); });
    }
    // Leaves out alpha, so two colours compare equal when these three components match exactly,
    // whatever their opacity.
    static std::array<float, 3> Rgb(const c_ZelColor& c) { return {c.p_r(), c.p_g(), c.p_b()}; }

    Ref<c_Biobit> d_;
    Ref<c_NeuronMultiTracePanel> panel_;
};

TEST_F(MultiTrace, AFreedSlotIsTakenByTheNextPieceWithItsColourWhileTheOthersKeepTheirs) {
    const std::vector<Ref<c_Biobit>> six = {a_, b_, c_, a1_, c1_, end_};
    Sync(six);
    for (int32_t i = 0; i < c_NeuronMultiTracePanel::m_SLOTS; ++i) {
        ASSERT_EQ(panel_->m_slotBits[i], six[i]) << i;
        EXPECT_EQ(Rgb(*panel_->m_slotGraphs[i]->m_lineColor), Rgb(*panel_->m_slotColors[i])) << i;
        // Labels stand 150 apart from a margin of 42: slot 0 at 42, slot 1 at 192, slot 5 at 792.
        EXPECT_EQ(panel_->m_slotLabels[i]->m_position->p_x(), 150.0f * static_cast<float>(i) + 42) << i;
        EXPECT_EQ(panel_->m_slotLabels[i]->m_text, six[i]->p_GetNiceName(false)) << i;
    }
    const std::array<float, 3> pink = {209 / 255.0f, 106 / 255.0f, 191 / 255.0f};
    EXPECT_EQ(Rgb(*panel_->m_slotColors[1]), pink);

    // A seventh piece finds no slot until one frees.
    Sync({a_, b_, c_, a1_, c1_, end_, d_});
    EXPECT_EQ(panel_->p_SlotOf(d_.get()), -1);
    // One sync both drops b_ and brings d_, so slots must be freed before new pieces look for one.
    // d_ then takes index 1, although it comes last in the selection.
    Sync({a_, c_, a1_, c1_, end_, d_});
    EXPECT_EQ(panel_->p_SlotOf(b_.get()), -1);
    EXPECT_EQ(panel_->p_SlotOf(d_.get()), 1);
    EXPECT_EQ(Rgb(*panel_->m_slotGraphs[1]->m_lineColor), pink);
    // c_ is now second in the selection but stays in slot 2: slots do not follow the selection's
    // order, or the colours would jump.
    EXPECT_EQ(panel_->p_SlotOf(c_.get()), 2);
    EXPECT_EQ(panel_->p_SlotOf(end_.get()), 5);
}

TEST_F(MultiTrace, APieceWithoutHistoryIsLoggedAndNotTraced) {
    vt_test::LogCapture log;
    // Null stands for a missing history: the panel logs an error and leaves the slots alone.
    panel_->p_TrackBiobit(d_, nullptr);
    EXPECT_EQ(panel_->p_SlotOf(d_.get()), -1);
    EXPECT_NE(log.Text().find("ERROR: " + c_NeuronMultiTracePanel::m_NO_HISTORY), std::string::npos) << log.Text();
}

TEST_F(MultiTrace, TracesStackInTheGraphBoxAndGrowWithTheExpandedPanel) {
    Sync({a_, b_, c_});
    UpdatePanel();
    EXPECT_EQ(panel_->m_size->p_x(), canvas_->m_size->p_x());
    // The collapsed panel is 190 high and 28 of that is not graph box, which leaves 162, or 54 for
    // each of three traces. Their tops are then at 24, 78 and 132.
    ASSERT_EQ(panel_->p_GetGraphSize()[3], 162);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(panel_->m_slotGraphs[i]->m_position->p_y(), 24.0f + 54.0f * static_cast<float>(i)) << i;
        EXPECT_EQ(panel_->m_slotGraphs[i]->m_size->p_y(), 54) << i;
        EXPECT_EQ(panel_->m_slotGraphs[i]->m_size->p_x(), canvas_->m_size->p_x() - 8) << i;
    }

    struct Case {
        bool expanded;
        float panel, trace, second;
    };
    Sync({a_, b_});
    // Expanded, the box is 400 - 28 = 372, so two traces get 186 each and the second starts at
    // 210. Collapsed, 162 gives 81 each and the second starts at 105.
    for (const Case c : {Case{true, 400, 186, 24 + 186}, Case{false, 190, 81, 24 + 81}}) {
        panel_->p_ToggleExpanded(c.expanded);
        EXPECT_EQ(panel_->m_size->p_y(), c.panel);
        // The top moves up by the full height, so the bottom edge stays put in both states.
        EXPECT_EQ(panel_->m_position->p_y(), -c.panel);
        EXPECT_EQ(panel_->m_expandButton->m_expanded, c.expanded);
        UpdatePanel();
        EXPECT_EQ(panel_->m_slotGraphs[0]->m_size->p_y(), c.trace) << c.expanded;
        EXPECT_EQ(panel_->m_slotGraphs[1]->m_position->p_y(), c.second) << c.expanded;
    }
}

// Stimulation and light are what the test sets; mark is what the band points must carry, with
// m_MARK_GAP for no band at all.
struct BandCase {
    const char* name;
    int32_t stimulation;
    int32_t light;
    int32_t mark;
};

void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class StimulationBands : public MultiTrace, public testing::WithParamInterface<BandCase> {};

TEST_P(StimulationBands, EverySampleOfTheUpdatePaintsOneBandPointOfItsColour) {
    const BandCase& c = GetParam();
    Sync({a_, b_});
    c_StimulationGraph& stim = *panel_->m_stimGraph;
    // Read before the updates, since each sample moves the head on. The 16 new points are later
    // found from here by plain addition, without wrapping round.
    const int32_t head = stim.p_sweep().m_head;
    // Excited or not for three updates of four samples, then quiet for one.
    for (int32_t update = 0; update < 4; ++update) {
        b_->m_stimulation = update < 3 ? c.stimulation : 0;
        brain_->m_optogeneticLight = update < 3 ? c.light : c_Brain::m_LIGHT_NONE;
        // The number of voltage samples decides how many band points an update adds: four updates
        // of four make 16 points, the first 12 stimulated.
        b_->m_voltageHistory.assign(4, -70.0f);
        UpdatePanel();
    }
    const float height = stim.m_size->p_y();
    for (int32_t i = 0; i < 16; ++i) {
        const c_Vector3& p = *stim.p_sweep().m_points[static_cast<size_t>(head + i)];
        const bool band = i < 12 && c.mark != c_GraphData::m_MARK_GAP;
        EXPECT_EQ(p.p_z(), band ? c.mark : c_GraphData::m_MARK_GAP) << i;
        // In a band point x holds the height of the graph; a gap point keeps 1.
        EXPECT_EQ(p.p_x(), band ? height : 1.0f) << i;
        EXPECT_EQ(p.p_y(), c_StimulationGraph::m_BAND_MV) << i;
    }
}

// Blue light must paint as excitation does and yellow light as inhibition does, so each pair
// shares its expected mark.
INSTANTIATE_TEST_SUITE_P(MultiTrace, StimulationBands,
                         testing::Values(BandCase{"Excited", 1, c_Brain::m_LIGHT_NONE, c_GraphData::m_MARK_PLAIN},
                                         BandCase{"Inhibited", -1, c_Brain::m_LIGHT_NONE, c_GraphData::m_MARK_ACCENT},
                                         BandCase{"BlueLight", 0, c_Brain::m_LIGHT_BLUE, c_GraphData::m_MARK_PLAIN},
                                         BandCase{"YellowLight", 0, c_Brain::m_LIGHT_YELLOW,
                                                  c_GraphData::m_MARK_ACCENT},
                                         BandCase{"Quiet", 0, c_Brain::m_LIGHT_NONE, c_GraphData::m_MARK_GAP}),
                         [](const testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST_F(MultiTrace, TheBandsLineUpWithTheNewestTrace) {
    auto history = c_GraphDataSweep::m_new(c_StimulationGraph::m_CAPACITY);
    history->p_ResizeTo(300);
    history->p_SetCurrentSweepIndex(650);
    // Paints a band sample first, so the check for gaps below shows that syncing wipes old bands
    // as well as taking over the length and head.
    panel_->m_stimGraph->p_UpdateData(100, true, false);
    panel_->m_stimGraph->p_SyncToData(history);
    const c_GraphDataSweep& sweep = panel_->m_stimGraph->p_sweep();
    EXPECT_EQ(sweep.m_historyLength, 300);
    EXPECT_EQ(sweep.m_head, 650);
    for (const Ref<c_Vector3>& p : sweep.m_points) ASSERT_EQ(p->p_z(), c_GraphData::m_MARK_GAP);
}

TEST_F(MultiTrace, EachTracedTileGlowsInItsSlotColour) {
    Sync({a_, b_});
    Update([&] {
        // Cleared first, so the highlights found below come from this panel's call.
        g0_->p_ClearTileHighlights();
        panel_->p_UpdateTileHighlights();
    });
    for (int32_t i = 0; i < 2; ++i) {
        const c_HexTile& tile = *panel_->m_slotBits[i]->m_tile;
        EXPECT_TRUE(tile.m_highlighted) << i;
        EXPECT_EQ(Rgb(*tile.m_highlightColor), Rgb(*panel_->m_slotColors[i])) << i;
    }
}

TEST_F(MultiTrace, TheWheelOverThePanelZoomsEveryTraceNeverBelowAHundred) {
    Sync({a_, b_});
    UpdatePanel();
    Ref<c_Vector2> at = panel_->p_GetDrawPos();
    MoveMouse(at->p_x() + 300, at->p_y() + 80);
    // Two wheel steps shorten the history by 100, from 800 to 700 and 600. The last two rounds
    // restart at 150, where 50 would be the result without the lower limit of 100.
    for (const int32_t expected : {700, 600, 100, 100}) {
        if (expected == 100) editor_->p_ResizeDataGraphs(150);
        Wheel(2);
        UpdatePanel();
        for (const auto& [bit, record] : editor_->m_traces) EXPECT_EQ(record->p_GetHistoryLength(), expected);
        EXPECT_EQ(panel_->m_stimGraph->p_sweep().m_historyLength, expected);
    }
    EXPECT_TRUE(panel_->m_cursorLine->m_shown);
    // Measured from the panel's left edge, hence the same 300 that was added to its draw position
    // above.
    EXPECT_EQ(panel_->m_cursorLine->m_position->p_x(), 300);
}

TEST_F(MultiTrace, TheEditorShowsThePanelForTwoToSixPiecesAndBacktickExpandsIt) {
    struct Case {
        std::vector<Ref<c_Biobit>> selection;
        bool shown;
    };
    for (const Case& c : {Case{{a_}, false}, Case{{a_, b_}, true}, Case{{}, false}}) {
        editor_->m_selectedBits = c.selection;
        Update([&] { editor_->p_Update2(canvas_); });
        EXPECT_EQ(panel_->m_shown, c.shown) << c.selection.size();
        // The detail panel counts as open for one piece and for several, so this differs from
        // m_shown in the single-piece case.
        EXPECT_EQ(editor_->p_IsDetailPanelOpen(), !c.selection.empty()) << c.selection.size();
    }
    editor_->m_selectedBits = {a_, b_};
    Update([&] {
        Key(c_TraceExpandButton::m_KEY_BACKTICK, true);
        // Keyboard focus is static state; clearing it here makes sure the key reaches the panel
        // and not a text box.
        c_Key::m_ClearFocus();
        editor_->p_Update2(canvas_);
    });
    EXPECT_TRUE(editor_->m_tracesExpanded);
    EXPECT_EQ(panel_->m_size->p_y(), c_NeuronMultiTracePanel::m_EXPANDED_HEIGHT);
    // While a text box has the keyboard the key types instead.
    Update([&] {
        // Released and pressed again to give a fresh press. Were it not held back by the focus, it
        // would toggle m_tracesExpanded back to false.
        Key(c_TraceExpandButton::m_KEY_BACKTICK, false);
        Key(c_TraceExpandButton::m_KEY_BACKTICK, true);
        c_Key::m_FocusOn("textbox");
        editor_->p_Update2(canvas_);
        c_Key::m_ClearFocus();
    });
    EXPECT_TRUE(editor_->m_tracesExpanded);
}

// Both expand buttons explain themselves alike: the title, the key, the zoom.
TEST_F(MultiTrace, TheExpandButtonsTooltipsNameTheBacktickKeyAndTheZoom) {
    const std::vector<std::string> lines = {"Expand trace", "( Backtick ` )", "Scroll on the graph to zoom."};
    // The multi-trace button holds its tooltip itself, while the detail panel's button is asked
    // for the tooltip of its icon.
    const Ref<c_ZelGuiTooltip> tips[] = {
        panel_->m_expandButton->m_tooltip,
        editor_->m_detailPanel->m_expandButton->p_GetToolTipForIcon(editor_->m_detailPanel->m_expandButton->m_icon)};
    for (const Ref<c_ZelGuiTooltip>& tip : tips) {
        ASSERT_NE(tip, nullptr);
        ASSERT_EQ(tip->m_info.size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(tip->p_GetLabel(static_cast<int32_t>(i))->m_text, lines[i]);
    }
}

}  // namespace
