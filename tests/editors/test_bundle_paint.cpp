// Painting a cell type that grows a bundle (the palette's Orientation cell:
// a base with five direction cells on the tiles around it) on the fixture
// brain. Where every member has a free tile of the ganglion the release
// builds the whole bundle; where a member would land on a taken tile or off
// the ganglion the tile cannot be painted: no ghost, no click, nothing
// built, and no error line at the next upkeep.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/editors/brain_editor_fixture.h"

namespace {

using vt_test::BrainEditorTest;
using vt_test::LogCapture;

const std::string kBundleScript = "soma_orientation_base.mc";
// The base and its five direction cells.
constexpr size_t kBundleSize = 6;

struct BundlePaintCase {
    const char* name;
    int32_t x, y;  // the base's tile in ganglion 0
    bool fits;
};

void PrintTo(const BundlePaintCase& c, std::ostream* os) { *os << c.name; }

class BundlePaint : public BrainEditorTest, public testing::WithParamInterface<BundlePaintCase> {};

TEST_P(BundlePaint, AReleaseBuildsTheWholeBundleOrNothing) {
    const BundlePaintCase& c = GetParam();
    Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(kBundleScript);
    ASSERT_TRUE(type && type->m_host);
    c_BrainToolPaint& paint = *editor_->m_paintTool;
    paint.m_paletteOpen = true;
    paint.p_SetCellPaint(type->m_typeName);
    const Ref<c_HexTile> tile = Tile(g0_, c.x, c.y);
    ASSERT_TRUE(tile && tile->m_biobits.empty());
    const size_t before = brain_->m_biobits.size();
    const std::vector<Ref<c_Biobit>> others{a_, a1_, b_};

    Ref<c_DrawLayer> view = canvas_->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER);
    view->p_Reset();
    Hover(tile);
    paint.p_Draw5(canvas_);
    EXPECT_EQ(view->p_VertexCount() > 0, c.fits) << "the ghost shows where the bundle fits";

    LogCapture log;
    Mouse(0, true);
    UpdateTool(paint, tile);
    Mouse(0, false);
    UpdateTool(paint, tile);
    brain_->p_Update7();
    brain_->p_Update7();
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();

    EXPECT_EQ(brain_->m_biobits.size(), before + (c.fits ? kBundleSize : 0));
    EXPECT_EQ(clicks_, c.fits ? 1 : 0);
    EXPECT_EQ(editor_->m_changed, c.fits);
    for (const Ref<c_Biobit>& b : others) {
        EXPECT_FALSE(b->m_dead);
        ASSERT_NE(b->m_tile, nullptr);
        EXPECT_EQ(b->m_tile->m_biobits.size(), 1u) << "a member moved in beside " << b->m_name;
    }
    if (!c.fits) {
        EXPECT_TRUE(tile->m_biobits.empty());
        return;
    }
    ASSERT_EQ(tile->m_biobits.size(), 1u);
    const c_Biobit* base = tile->m_biobits.front();
    ASSERT_TRUE(base->p_IsBundleBase());
    ASSERT_EQ(base->m_bundle->m_members.size(), kBundleSize);
    for (size_t i = 1; i < kBundleSize; ++i) {
        const c_Biobit* m = base->m_bundle->m_members[i];
        ASSERT_NE(m->m_tile, nullptr) << i;
        EXPECT_TRUE(
            c_Vector3::m_Add(*tile->m_position, *base->m_bundle->m_offsets[i])->p_Equals10(*m->m_tile->m_position))
            << i;
    }
}

// The fixture: soma A at (-2, 0, 2), its axon piece at (-1, 0, 1), soma B at
// (2, 0, -2); the ganglion's tiles reach 6 from the middle. The direction
// cells stand north-east, south-east, south, south-west and north-west of
// the base; each refused place has exactly one of them misplaced.
INSTANTIATE_TEST_SUITE_P(Places, BundlePaint,
                         testing::Values(BundlePaintCase{"EveryMemberOnAFreeTile", 0, 3, true},
                                         BundlePaintCase{"AMemberOnASoma", 3, 0, false},
                                         BundlePaintCase{"AMemberOnAnAxonPiece", 0, 0, false},
                                         BundlePaintCase{"AMemberOffTheGanglion", 3, 3, false}),
                         [](const testing::TestParamInfo<BundlePaintCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
