// The brain editor's window without a window: its loading stages, the
// selection of up to six pieces and the panels it opens, the voltage
// traces, a click on a tile that opens the cell palette, and the view that
// grows out of the creature and shrinks back into it.
#include <gtest/gtest.h>

#include "engine/app.h"
#include "gui/graphdata.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguimenubar.h"
#include "scene2d/drawlayer.h"
#include "tests/editors/brain_editor_fixture.h"

namespace {

using vt_test::BrainEditorTest;

// Drives a circuit window from the shared fixture through its update and draw calls and reads its
// fields instead of its pixels. Tests that use the mouse draw the view first, because a tile's
// screen position comes from the layer's current transform, then set the mouse and run one update.
// Trace tests write voltage samples straight into the pieces and call the trace update themselves.
// The device size is a global, held at 1000 by 800 during each test so that view positions can be
// compared with fixed numbers.
class BrainEditorWindow : public BrainEditorTest {
protected:
    // The size is saved after the base set-up and put back before the base tear-down, so the
    // change nests inside the base fixture's life.
    void SetUp() override {
        BrainEditorTest::SetUp();
        savedW_ = bb_app__devWidth;
        savedH_ = bb_app__devHeight;
        bb_app__devWidth = 1000;
        bb_app__devHeight = 800;
    }
    void TearDown() override {
        bb_app__devWidth = savedW_;
        bb_app__devHeight = savedH_;
        BrainEditorTest::TearDown();
    }
    // Throws when the piece has no trace yet, so p_UpdateMVRecords has to run first. The cast is
    // unchecked and relies on the stored trace being a sweep.
    c_GraphDataSweep& record(const Ref<c_Biobit>& b) {
        return static_cast<c_GraphDataSweep&>(*editor_->m_traces.at(b));
    }
    // Moves the mouse over a tile of the current ganglion where the view was last drawn.
    void pointAt(const Ref<c_HexTile>& tile) {
        Ref<c_DrawLayer> layer = canvas_->p_GetLayer("brainhud");
        Ref<c_Vector2> at = canvas_->p_LayerToScreen(*c_Ganglion::m_TilePixelPosition(*tile->m_position), layer);
        MoveMouse(at->p_x(), at->p_y());
    }
    int32_t savedW_ = 0, savedH_ = 0;
};

// Each update finishes one stage: an empty list of names takes 23 updates, three names take 26.
// The cap of 100 ends the loop if loading never completes.
TEST_F(BrainEditorWindow, LoadingTakes23StagesPlusOnePerCellType) {
    // A copy, because the manager is shared and the loop overwrites its list. A failed EXPECT does
    // not leave the test, so the restore at the end still runs.
    const std::vector<std::string> saved = c_BiobitGenerator::m_manager->m_builtNames;
    for (const std::vector<std::string>& names :
         {std::vector<std::string>{},
          std::vector<std::string>{"soma_default.mc", "soma_motor.mc", "soma_sensory.mc"}}) {
        SCOPED_TRACE(names.size());
        c_BiobitGenerator::m_manager->m_builtNames = names;
        Ref<c_CircuitWindow> editor = c_CircuitWindow::m_new(nullptr);
        int32_t updates = 0;
        while (!editor->p_Loaded() && updates < 100) {
            editor->p_UpdateLoading();
            ++updates;
        }
        EXPECT_EQ(updates, 23 + static_cast<int32_t>(names.size()));
        EXPECT_EQ(editor->m_tools.size(), 11u);
        EXPECT_EQ(editor->m_cellIcons.size(), names.size());
        for (const std::string& name : names) EXPECT_EQ(editor->m_cellIcons.at(name)->m_tag, name);
        // Out of sight until the palette opens.
        EXPECT_EQ(editor->m_cellMenu->m_position->p_x(), 2 * editor->m_cellMenu->m_size->p_x());
    }
    c_BiobitGenerator::m_manager->m_builtNames = saved;
}

TEST_F(BrainEditorWindow, TheToolsStandInListOrderWithTheirNames) {
    // Compared by position, since "select" stands at both index 0 and index 8 and index 2 has an
    // empty name.
    const char* names[] = {"select",  "cellpaint", "",       "modify", "stimulate", "delete",
                           "connect", "move",      "select", "ablate", "label"};
    // Stops here on a wrong count, so the loop cannot index past the end.
    ASSERT_EQ(editor_->m_tools.size(), 11u);
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(editor_->m_tools[i]->m_toolName, names[i]) << i;
}

TEST_F(BrainEditorWindow, ShiftSelectsUpToSixAndRemovesAPlainClickReplaces) {
    // The six fixture pieces in the list below fill the selection exactly, so one more soma is
    // needed to overflow it.
    Ref<c_Biobit> seventh = Soma(g0_, 0, -3);
    const std::vector<Ref<c_Biobit>> bits = {a_, a1_, b_, c_, c1_, end_, seventh};
    editor_->p_SelectBit(a_.get());
    EXPECT_TRUE(editor_->p_IsDetailPanelOpen());
    EXPECT_TRUE(editor_->p_DetailPanelShown());
    Key(c_CircuitWindow::m_KEY_SHIFT, true);
    // With shift held, the second to sixth pieces join the first and the seventh is refused
    // without pushing out an older one. More than one piece swaps the detail panel for the trace
    // panel.
    for (size_t i = 1; i < bits.size(); ++i) editor_->p_SelectBit(bits[i].get());
    EXPECT_EQ(editor_->m_selectedBits.size(), 6u);
    EXPECT_FALSE(editor_->p_IsSelected(seventh.get()));
    EXPECT_TRUE(editor_->p_TracePanelShown());
    EXPECT_FALSE(editor_->p_DetailPanelShown());
    // Shift on a piece that is already selected takes it out, which brings six down to five.
    editor_->p_SelectBit(b_.get());
    EXPECT_EQ(editor_->m_selectedBits.size(), 5u);
    EXPECT_FALSE(editor_->p_IsSelected(b_.get()));
    Key(c_CircuitWindow::m_KEY_SHIFT, false);
    editor_->p_SelectBit(seventh.get());
    ASSERT_EQ(editor_->m_selectedBits.size(), 1u);
    EXPECT_EQ(editor_->m_selectedBits.front(), seventh);
    // One piece is still selected, so it is the lost focus alone that closes the panel.
    editor_->m_focused = false;
    EXPECT_FALSE(editor_->p_IsDetailPanelOpen());
}

TEST_F(BrainEditorWindow, DeadAndAblatedPiecesLeaveTheSelectionAtTheNextFocusedUpdate) {
    Key(c_CircuitWindow::m_KEY_SHIFT, true);
    for (const Ref<c_Biobit>& b : {a_, b_, c_}) editor_->p_SelectBit(b.get());
    Key(c_CircuitWindow::m_KEY_SHIFT, false);
    // One piece dies and another only has its cell ablated. Both must go when p_Update2 next runs,
    // which leaves the first of the three.
    b_->p_Kill();
    c_->m_cell->m_ablated = true;
    Update([&] { editor_->p_Update2(canvas_); });
    ASSERT_EQ(editor_->m_selectedBits.size(), 1u);
    EXPECT_EQ(editor_->m_selectedBits.front(), a_);
}

TEST_F(BrainEditorWindow, LiveTracesSweepInStepAnAblatedOneKeepsItsOwnLumpedPiecesShareOne) {
    Ref<c_Biobit> a2 = Grow(vt_test::kAxonScript, a1_, Tile(g0_, 0, 0));
    // Lumped by hand: the new piece points at A1 as its compartment, so both must map to the same
    // trace object.
    a2->m_sharesCompartment = true;
    a2->m_compartmentBit = a1_.get();
    // Two samples each, written once and read by both trace updates below, so a head moves on by
    // two per update.
    for (const Ref<c_Biobit>& b : brain_->m_biobits) b->m_voltageHistory = {-70, -69};
    editor_->p_UpdateMVRecords();
    EXPECT_EQ(editor_->m_traces.at(a2), editor_->m_traces.at(a1_));
    EXPECT_EQ(record(a_).m_head, 2);
    // Knocks a live trace out of step. The next update must pull it back to the common head, 2 + 2
    // = 4, and not carry on from 300.
    record(b_).p_SetCurrentSweepIndex(300);
    // An ablated cell's trace is left out of that alignment and goes on from its own index, 500 +
    // 2 = 502.
    c_->m_cell->m_ablated = true;
    record(c_).p_SetCurrentSweepIndex(500);
    editor_->p_UpdateMVRecords();
    EXPECT_EQ(record(a_).m_head, 4);
    EXPECT_EQ(record(b_).m_head, 4);
    EXPECT_EQ(record(c_).m_head, 502);
    // In ascending id order whatever the order they were made in.
    int32_t last = 0;
    for (const auto& [bit, rec] : editor_->m_traces) {
        // Starting from 0 and comparing strictly also demands positive ids and no id twice.
        EXPECT_GT(bit->m_id, last);
        last = bit->m_id;
    }
}

TEST_F(BrainEditorWindow, ASomaTraceTakesItsNeighboursPeakOnlyWhereTheyHaveASample) {
    // Emptied everywhere, so that only the two histories set next can add to the soma's trace.
    for (const Ref<c_Biobit>& b : brain_->m_biobits) b->m_voltageHistory.clear();
    a_->m_voltageHistory = {-70, -65, -60};
    a1_->m_voltageHistory = {-20};
    editor_->p_UpdateMVRecords();
    c_GraphDataSweep& r = record(a_);
    // At index 0 the neighbour's -20 beats the soma's own -70. A1 has no samples at indexes 1 and
    // 2, so the soma's own -65 and -60 stand.
    EXPECT_FLOAT_EQ(r.m_points[0]->m_v[1], -20);
    EXPECT_FLOAT_EQ(r.m_points[1]->m_v[1], -65);
    EXPECT_FLOAT_EQ(r.m_points[2]->m_v[1], -60);
    b_->p_Kill();
    // The brain's own update runs between the kill and the trace update, after which the dead
    // piece must have no trace.
    brain_->p_Update7();
    editor_->p_UpdateMVRecords();
    EXPECT_EQ(editor_->m_traces.count(b_), 0u);
}

TEST_F(BrainEditorWindow, AReplacedBrainLeavesNoTracesOrSelectionBehind) {
    editor_->p_UpdateMVRecords();
    editor_->p_SelectBit(a_.get());
    // Without traces here, the check for an empty map further down would prove nothing.
    ASSERT_FALSE(editor_->m_traces.empty());
    Ref<c_Brain> other = c_Brain::m_new();
    editor_->m_ownBrain = other;
    // The two leftovers go in different calls: the trace update drops the old brain's traces, and
    // p_Update2 drops the old selection.
    editor_->p_UpdateMVRecords();
    EXPECT_TRUE(editor_->m_traces.empty());
    Update([&] { editor_->p_Update2(canvas_); });
    EXPECT_TRUE(editor_->m_selectedBits.empty());
}

TEST_F(BrainEditorWindow, AClickOnATileOpensThePaletteUnlessAnotherToolsTabIsSelected) {
    editor_->p_Draw5(canvas_);
    pointAt(Tile(g0_, 1, 1));
    Mouse(0, true);
    Update([&] { editor_->p_Update2(canvas_); });
    EXPECT_EQ(editor_->m_hoverTile, Tile(g0_, 1, 1).get());
    EXPECT_TRUE(editor_->m_paintTool->m_paletteOpen);
    // With no cell type chosen yet the press goes on to the connect tool.
    EXPECT_EQ(editor_->m_activeTool, editor_->m_connectTool.get());
    Mouse(0, false);
    // An update with nothing in it lets the release pass, so the second half starts with the
    // button up.
    Update([] {});

    editor_->p_LoseFocus();
    editor_->m_focused = true;
    editor_->m_activeTool = editor_->m_stimulateTool.get();
    // This update makes the tab of the stimulate tool the selected one. That has to be so before
    // the press, because a selected tab is what keeps the palette shut.
    Update([&] { editor_->p_Update2(canvas_); });
    EXPECT_TRUE(editor_->m_stimulateTool->m_tab->m_selected);
    // Drawn again before pointing, since the update may have moved the view.
    editor_->p_Draw5(canvas_);
    pointAt(Tile(g0_, 1, 1));
    Mouse(0, true);
    Update([&] { editor_->p_Update2(canvas_); });
    EXPECT_FALSE(editor_->m_paintTool->m_paletteOpen);
}

// A piece of a damaged file (no cell) lies first on B's tile: the hover
// passes over it to B; alone on a tile it leaves the tile without a piece.
TEST_F(BrainEditorWindow, TheHoverSkipsAPieceWithoutACell) {
    auto broken = c_Biobit::m_new();
    broken->m_graphic = "cell_basic.svg";
    broken->m_tile = b_->m_tile;
    // Put in front by hand because the position in the list matters: the hover has to meet the
    // broken piece before B.
    b_->m_tile->m_biobits.insert(b_->m_tile->m_biobits.begin(), broken.get());
    editor_->p_Draw5(canvas_);
    pointAt(b_->m_tile);
    Update([&] { editor_->p_UpdateMouseover(canvas_); });
    EXPECT_EQ(editor_->m_hoverTile, b_->m_tile.get());
    EXPECT_EQ(editor_->m_hoverBit, b_.get());
    std::erase(b_->m_tile->m_biobits, broken.get());
    Ref<c_HexTile> empty = Tile(g0_, 1, 2);
    broken->m_tile = empty;
    empty->m_biobits.push_back(broken.get());
    pointAt(empty);
    Update([&] { editor_->p_UpdateMouseover(canvas_); });
    EXPECT_EQ(editor_->m_hoverTile, empty.get());
    EXPECT_EQ(editor_->m_hoverBit, nullptr);
    // The tile lists hold plain pointers and this test owns the broken piece, so it must be off
    // the tiles before it is destroyed.
    empty->m_biobits.clear();
    broken->m_tile = nullptr;
}

TEST_F(BrainEditorWindow, ThePaletteSlidesInByEasingAndOutAtOnce) {
    editor_->p_OpenPaintTool();
    const float start = editor_->m_cellMenu->m_position->p_x();
    ASSERT_GT(start, 0);
    Update([&] { editor_->p_Update2(canvas_); });
    // One update keeps 55 percent of the distance, so an offset of 100 would become 55.
    EXPECT_NEAR(editor_->m_cellMenu->m_position->p_x(), start * 0.55f, 1e-3f);
    // Easing alone would shrink the offset to about 1e-16 of its start but not to zero, so the
    // exact comparison below also demands a final snap.
    for (int i = 0; i < 60; ++i) Update([&] { editor_->p_Update2(canvas_); });
    EXPECT_EQ(editor_->m_cellMenu->m_position->p_x(), 0.0f);
    editor_->p_LoseFocus();
    Update([&] { editor_->p_Update2(canvas_); });
    // A single update puts it back at twice its width, the same place where loading leaves it.
    EXPECT_EQ(editor_->m_cellMenu->m_position->p_x(), 2 * editor_->m_cellMenu->m_size->p_x());
}

TEST_F(BrainEditorWindow, TheViewGrowsWhenFocusedAndSnapsIntoTheCreatureBelowATenth) {
    editor_->m_viewScale = 0.03f;
    for (int i = 0; i < 80; ++i) editor_->p_UpdateBrainPosition(canvas_);
    EXPECT_EQ(editor_->m_viewScale, 1.0f);
    EXPECT_NEAR(editor_->m_viewPosition->p_x(), 750, 0.01f);
    EXPECT_NEAR(editor_->m_viewPosition->p_y(), 332, 0.01f);
    // Expanded traces together with a selected piece make the view settle at 0.58 instead of 1.
    editor_->m_tracesExpanded = true;
    editor_->p_SelectBit(a_.get());
    for (int i = 0; i < 80; ++i) editor_->p_UpdateBrainPosition(canvas_);
    EXPECT_EQ(editor_->m_viewScale, 0.58f);
    editor_->m_focused = false;
    int updates = 0;
    // Runs until the scale has just fallen below the snap limit. The update that crosses the limit
    // does not snap yet; the next one does, which is why the scale is still above the creature's
    // afterwards.
    while (editor_->m_viewScale >= c_CircuitWindow::m_SNAP_SCALE && updates < 20) {
        editor_->p_UpdateBrainPosition(canvas_);
        ++updates;
    }
    EXPECT_GT(editor_->m_viewScale, c_CircuitWindow::m_CREATURE_SCALE);
    editor_->p_UpdateBrainPosition(canvas_);
    EXPECT_EQ(editor_->m_viewScale, c_CircuitWindow::m_CREATURE_SCALE);
    // Emptied first, so the count covers this one draw: at the creature's scale the view adds no
    // vertices.
    canvas_->p_GetLayer("brainhud")->p_Reset();
    editor_->p_Draw5(canvas_);
    EXPECT_EQ(canvas_->p_GetLayer("brainhud")->p_VertexCount(), 0);
}

TEST_F(BrainEditorWindow, TheDataGraphsZoomTogether) {
    EXPECT_EQ(editor_->p_GetCurrentDataGraphZoom(), c_CircuitWindow::m_TRACE_POINTS);
    // Makes the traces, so that the resize has something to act on and the loop below is not
    // empty.
    editor_->p_UpdateMVRecords();
    editor_->p_ResizeDataGraphs(200);
    EXPECT_EQ(editor_->p_GetCurrentDataGraphZoom(), 200);
    for (const auto& [bit, rec] : editor_->m_traces) EXPECT_EQ(rec->p_GetHistoryLength(), 200);
}

}  // namespace
