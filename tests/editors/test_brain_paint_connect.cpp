// The paint and connect tools on the fixture brain: what a release with a
// cell type chosen does to each kind of tile, and what a drag grows.
#include <gtest/gtest.h>

#include <ostream>

#include "core/text.h"
#include "tests/editors/brain_editor_fixture.h"

namespace {

using vt_test::BrainEditorTest;
using vt_test::LogCapture;

// Paint cases press and release over one tile with a cell type chosen, then check whether a soma
// was built, repainted or left alone. Connect tests press on a piece, release over a goal and
// follow the grown chain back through its parents. Both hand the tile straight to the tool's
// update, so no view has to be drawn, and give press and release an update each. Type names are
// compared in lower case, the form in which the paint tool is given them.
std::string TypeName(const std::string& script) {
    return bb_text_ToLower(c_BiobitGenerator::m_Get(script)->m_typeName);
}

// Where the paint tool's press and release land.
enum class Place { EmptyTile, CornerSlot, OtherTypeSoma, SameTypeSoma, AxonPiece };

// One row of the table: where the gesture lands and what must follow. At most one of the last
// three flags is set in a row; a corner slot and a brain closed to editing have none.
struct PaintCase {
    const char* name;
    Place place;
    bool editBrain;
    bool built;        // a new soma stands on the tile
    bool reimprinted;  // the soma there turned into the painted type
    bool handedOn;     // the press went on to the connect tool
};

// Lets GoogleTest print a failing case by its name instead of dumping its bytes.
void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class PaintTool : public BrainEditorTest, public testing::WithParamInterface<PaintCase> {};

TEST_P(PaintTool, AReleaseWithATypeChosen) {
    const PaintCase& c = GetParam();
    flags_->m_flags[c_LevelFlag::m_EDIT_BRAIN] = c.editBrain;
    const std::string motor = TypeName("soma_motor.mc");
    c_BrainToolPaint& paint = *editor_->m_paintTool;
    paint.m_paletteOpen = true;
    {
        // The capture ends with this block, so only the log of choosing the type is counted.
        LogCapture log;
        // For the same-type case the chosen type is the one made by the fixture's soma script; the
        // other cases choose the motor type, which differs from it.
        paint.p_SetCellPaint(c.place == Place::SameTypeSoma ? TypeName(vt_test::kSomaScript) : motor);
        EXPECT_EQ(log.Count("setting cell paint : '" + paint.m_cellPaint + "'     from cellname '"), 1);
    }
    Ref<c_HexTile> tile;
    switch (c.place) {
    case Place::EmptyTile: tile = Tile(g0_, 1, 1); break;
    case Place::CornerSlot: tile = g0_->m_cornerSlots[2]; break;
    case Place::OtherTypeSoma:
    case Place::SameTypeSoma: tile = b_->m_tile; break;
    case Place::AxonPiece: tile = a1_->m_tile; break;
    }
    // Something has to be selected beforehand, or the check that building empties the selection
    // would pass by itself.
    editor_->p_SelectBit(a_.get());
    const size_t before = brain_->m_biobits.size();
    const std::string oldName = b_->m_name;
    Mouse(0, true);
    UpdateTool(paint, tile);
    // After the press, an empty active tool is the sign that the paint tool let go of it for the
    // connect tool.
    EXPECT_EQ(editor_->m_activeTool == nullptr, c.handedOn);
    Mouse(0, false);
    // Makes the paint tool active again even where the press gave it up, so the release is tried
    // on it in every case and must still build nothing there.
    paint.p_SetActiveTool2(&paint);
    UpdateTool(paint, tile);
    EXPECT_EQ(brain_->m_biobits.size(), before + (c.built ? 1 : 0));
    if (c.built) {
        ASSERT_EQ(tile->m_biobits.size(), 1u);
        EXPECT_EQ(bb_text_ToLower(tile->m_biobits.front()->m_name), motor);
        EXPECT_TRUE(editor_->m_selectedBits.empty());
    }
    // Holds in both directions: B takes the motor name in the repaint case and must not in the
    // others.
    EXPECT_EQ(bb_text_ToLower(b_->m_name) == motor, c.reimprinted);
    if (c.reimprinted) {
        EXPECT_EQ(editor_->m_selectedBits.front(), b_);
    }
    // The changed flag and the click go together: one click for a build or a repaint, none when
    // nothing happened.
    EXPECT_EQ(editor_->m_changed, c.built || c.reimprinted);
    EXPECT_EQ(clicks_, c.built || c.reimprinted ? 1 : 0);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, PaintTool,
                         testing::Values(PaintCase{"EmptyTile", Place::EmptyTile, true, true, false, false},
                                         PaintCase{"CornerSlot", Place::CornerSlot, true, false, false, false},
                                         PaintCase{"ReplaceableSoma", Place::OtherTypeSoma, true, false, true, false},
                                         PaintCase{"SameTypeSoma", Place::SameTypeSoma, true, false, false, true},
                                         PaintCase{"AxonPieceHandedOn", Place::AxonPiece, true, false, false, true},
                                         PaintCase{"NoBrainEditing", Place::EmptyTile, false, false, false, false}),
                         [](const testing::TestParamInfo<PaintCase>& info) { return std::string(info.param.name); });

class ConnectTool : public BrainEditorTest {
protected:
    // A press on the start piece's tile, a release over the goal.
    void drag(const Ref<c_HexTile>& from, const Ref<c_HexTile>& to) {
        c_BrainToolConnect& connect = *editor_->m_connectTool;
        // Set directly, so the press reaches the connect tool without a choice in the toolbar.
        editor_->m_activeTool = &connect;
        Mouse(0, true);
        UpdateTool(connect, from);
        Mouse(0, false);
        changed_ = false;
        UpdateTool(connect, to);
        // Copied right after the release, so that the tests judge this update and not a later one.
        changed_ = editor_->m_changed;
    }
    bool changed_ = false;
};

TEST_F(ConnectTool, ThreeEmptyTilesGrowThreePiecesEachOnThePreviousWithThreeClicks) {
    const size_t before = brain_->m_biobits.size();
    // B stands on (2, 0), so the path to (2, 3) needs new pieces on (2, 1), (2, 2) and (2, 3).
    drag(b_->m_tile, Tile(g0_, 2, 3));
    ASSERT_EQ(brain_->m_biobits.size(), before + 3);
    c_Biobit* piece = Tile(g0_, 2, 3)->m_biobits.front();
    // Walks from the goal back towards the start. After three parents it must arrive at B, which
    // proves a single chain with no gap.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(piece->m_type, c_BiobitType::m_AXON);
        EXPECT_EQ(piece->m_name, b_->m_name);
        piece = piece->p_GetParent();
    }
    EXPECT_EQ(piece, b_.get());
    EXPECT_EQ(clicks_, 3);
    EXPECT_TRUE(changed_);
    // A start piece left behind would let a later release grow from it again.
    EXPECT_EQ(editor_->m_connectTool->m_startBit, nullptr);
}

TEST_F(ConnectTool, OntoAnotherCellsSomaTheLastPieceSynapsesWithTheFirstType) {
    drag(a1_->m_tile, b_->m_tile);
    // The tile next to B's, where growth has to stop: B's own tile receives a synapse instead of a
    // third piece.
    c_Biobit* last = Tile(g0_, 1, 0)->m_biobits.front();
    ASSERT_EQ(last->m_synapses.size(), 1u);
    EXPECT_EQ(last->m_synapses.front()->m_postBiobit, b_.get());
    EXPECT_EQ(last->m_synapses.front()->m_name, c_SynapseType::m_GetName(0));
    // Two pieces and the synapse: a click for every tile of the path.
    EXPECT_EQ(clicks_, 3);
}

TEST_F(ConnectTool, OntoItsOwnCellNothingIsPlannedOrGrown) {
    Ref<c_Biobit> a2 = Grow(vt_test::kAxonScript, a1_, Tile(g0_, 0, 0));
    const size_t before = brain_->m_biobits.size();
    // From the soma to the tip of its own axon, so start and goal belong to one cell.
    drag(a_->m_tile, a2->m_tile);
    EXPECT_EQ(brain_->m_biobits.size(), before);
    EXPECT_FALSE(changed_);
    // The release over the neuron selected it instead.
    ASSERT_EQ(editor_->m_selectedBits.size(), 1u);
    EXPECT_EQ(editor_->m_selectedBits.front(), a2);
}

TEST_F(ConnectTool, ADendriteGrowsDendrite) {
    Ref<c_Biobit> d = Grow("neurite_dendrite.mc", b_, Tile(g0_, 2, -1));
    // If the script made something else, the check at the end would say nothing about dendrites.
    ASSERT_EQ(d->m_type, c_BiobitType::m_DENDRITE);
    drag(d->m_tile, Tile(g0_, 2, -3));
    // Checked before front() is called, which is undefined on an empty list.
    ASSERT_FALSE(Tile(g0_, 2, -3)->m_biobits.empty());
    EXPECT_EQ(Tile(g0_, 2, -3)->m_biobits.front()->m_type, c_BiobitType::m_DENDRITE);
}

TEST_F(ConnectTool, WithoutSynapseTypesThePiecesGrowButNoSynapse) {
    // An empty list, not a null one. Growth does not depend on it; only the synapse at the end is
    // left out.
    c_SynapseType::m_dummyList = std::make_shared<std::vector<Ref<c_Synapse>>>();
    drag(a1_->m_tile, b_->m_tile);
    c_Biobit* last = Tile(g0_, 1, 0)->m_biobits.front();
    EXPECT_TRUE(last->m_synapses.empty());
    EXPECT_TRUE(changed_);
}

TEST_F(ConnectTool, AReleaseOnAnEmptyTileEmptiesTheSelectionUnlessShiftIsHeld) {
    c_BrainToolConnect& connect = *editor_->m_connectTool;
    editor_->p_SelectBit(a_.get());
    // The same press and release on the same empty tile is made twice, so only the shift key can
    // account for the different result.
    Key(c_CircuitWindow::m_KEY_SHIFT, true);
    Mouse(0, true);
    UpdateTool(connect, Tile(g0_, 3, 3));
    Mouse(0, false);
    UpdateTool(connect, Tile(g0_, 3, 3));
    EXPECT_EQ(editor_->m_selectedBits.size(), 1u);
    Key(c_CircuitWindow::m_KEY_SHIFT, false);
    Mouse(0, true);
    UpdateTool(connect, Tile(g0_, 3, 3));
    Mouse(0, false);
    UpdateTool(connect, Tile(g0_, 3, 3));
    EXPECT_TRUE(editor_->m_selectedBits.empty());
}

}  // namespace
