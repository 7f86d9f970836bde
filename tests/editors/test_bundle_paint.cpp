// Painting a cell type that grows a bundle (the palette's Orientation cell:
// a base with five direction cells on the tiles around it) on the fixture
// brain. Where every member has a free tile of the ganglion the release
// builds the whole bundle; where a member would land on a taken tile or off
// the ganglion the tile cannot be painted: no ghost, no click, nothing
// built, and no error line at the next upkeep. A soma painted over with that
// type is held to the same rule: it becomes the base of the whole bundle
// or stays as it was, and the brain file written afterwards reads back
// with the bundle whole.
#include <gtest/gtest.h>

#include <ostream>

#include "content/brainfile.h"
#include "core/json.h"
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

class BundlePaint : public BrainEditorTest, public testing::WithParamInterface<BundlePaintCase> {
protected:
    // Whether the paint tool draws its ghost over the tile.
    bool GhostShows(c_BrainToolPaint& paint, const Ref<c_HexTile>& tile) {
        Ref<c_DrawLayer> view = canvas_->p_GetLayer(c_CircuitWindow::m_BRAIN_LAYER);
        view->p_Reset();
        Hover(tile);
        paint.p_Draw5(canvas_);
        return view->p_VertexCount() > 0;
    }
    // A press and release of the left button over the tile, then two
    // upkeeps of the brain, where a misplaced member would be logged.
    void ClickAndUpkeep(c_BrainToolPaint& paint, const Ref<c_HexTile>& tile) {
        Mouse(0, true);
        UpdateTool(paint, tile);
        Mouse(0, false);
        UpdateTool(paint, tile);
        brain_->p_Update7();
        brain_->p_Update7();
    }
};

// The base's bundle holds the base and its five direction cells, each on
// the tile at its offset from the base's tile.
void ExpectWholeBundle(const c_Biobit& base) {
    ASSERT_TRUE(base.p_IsBundleBase());
    ASSERT_NE(base.m_tile, nullptr);
    ASSERT_EQ(base.m_bundle->m_members.size(), kBundleSize);
    EXPECT_TRUE(base.m_bundle->m_pendingTypes.empty());
    for (size_t i = 1; i < kBundleSize; ++i) {
        const c_Biobit* m = base.m_bundle->m_members[i];
        ASSERT_NE(m->m_tile, nullptr) << i;
        EXPECT_TRUE(c_Vector3::m_Add(*base.m_tile->m_position, *base.m_bundle->m_offsets[i])
                        ->p_Equals10(*m->m_tile->m_position))
            << i;
    }
}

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

    EXPECT_EQ(GhostShows(paint, tile), c.fits) << "the ghost shows where the bundle fits";

    LogCapture log;
    ClickAndUpkeep(paint, tile);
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

using BundleRepaint = BundlePaint;

// A plain soma on the base's tile, painted over with the bundle's type.
TEST_P(BundleRepaint, ARepaintedSomaBecomesTheWholeBundleOrStaysAsItWas) {
    const BundlePaintCase& c = GetParam();
    Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(kBundleScript);
    ASSERT_TRUE(type && type->m_host);
    const Ref<c_HexTile> tile = Tile(g0_, c.x, c.y);
    const Ref<c_Biobit> soma = Soma(g0_, c.x, c.y);
    ASSERT_TRUE(soma && soma->m_tile == tile);
    ASSERT_TRUE(soma->p_IsReplaceable(type->m_typeName));
    const std::string name = soma->m_name;
    c_BrainToolPaint& paint = *editor_->m_paintTool;
    paint.m_paletteOpen = true;
    paint.p_SetCellPaint(type->m_typeName);
    const size_t before = brain_->m_biobits.size();

    EXPECT_EQ(GhostShows(paint, tile), c.fits) << "the ghost shows where the bundle fits";

    // The repaint, the upkeeps after it and the brain file written then,
    // read back.
    LogCapture log;
    ClickAndUpkeep(paint, tile);
    Ref<c_JsonArray> e4 = c_BrainFile::m_StackToJsonArray(brain_->m_biobits);
    Ref<c_JsonArray> e5 = c_BrainFile::m_BioListToScriptArray(brain_->m_biobits);
    Ref<c_JsonArray> e6 = c_BrainFile::m_ChannelScriptArray(brain_->m_biobits);
    Ref<c_Brain> read = c_Brain::m_new();
    c_BrainFile::m_CacheScripts(bb_json_ParseArray(bb_json_Print(e5)), bb_json_ParseArray(bb_json_Print(e6)));
    c_BrainFile::m_JsonToBiobitList(bb_json_ParseArray(bb_json_Print(e4)), read);
    read->p_Update7();
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();

    EXPECT_EQ(brain_->m_biobits.size(), before + (c.fits ? kBundleSize - 1 : 0));
    EXPECT_EQ(clicks_, c.fits ? 1 : 0);
    EXPECT_EQ(editor_->m_changed, c.fits);
    for (const Ref<c_Biobit>& b : {a_, a1_, b_}) {
        ASSERT_NE(b->m_tile, nullptr);
        EXPECT_EQ(b->m_tile->m_biobits.size(), 1u) << "a member moved in beside " << b->m_name;
    }
    ASSERT_EQ(tile->m_biobits.size(), 1u);
    ASSERT_EQ(tile->m_biobits.front(), soma.get()) << "the soma is repainted in place";
    if (c.fits) {
        ExpectWholeBundle(*soma);
    } else {
        EXPECT_EQ(soma->m_name, name);
        EXPECT_FALSE(soma->m_bundle) << "no bundle";
    }
    EXPECT_EQ(read->m_biobits.size(), brain_->m_biobits.size());
    Ref<c_Biobit> base = read->p_GetBiobitByID(soma->m_id);
    ASSERT_NE(base, nullptr);
    if (c.fits) ExpectWholeBundle(*base);
    else EXPECT_FALSE(base->m_bundle) << "no bundle";
}

// The fixture: soma A at (-2, 0, 2), its axon piece at (-1, 0, 1), soma B at
// (2, 0, -2); the ganglion's tiles reach 6 from the middle. The direction
// cells stand north-east, south-east, south, south-west and north-west of
// the base; each refused place has exactly one of them misplaced.
const BundlePaintCase kPlaces[] = {{"EveryMemberOnAFreeTile", 0, 3, true},
                                   {"AMemberOnASoma", 3, 0, false},
                                   {"AMemberOnAnAxonPiece", 0, 0, false},
                                   {"AMemberOffTheGanglion", 3, 3, false}};
std::string PlaceName(const testing::TestParamInfo<BundlePaintCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Places, BundlePaint, testing::ValuesIn(kPlaces), PlaceName);
INSTANTIATE_TEST_SUITE_P(Places, BundleRepaint, testing::ValuesIn(kPlaces), PlaceName);

}  // namespace
