// The brain view's painter on the fixture brain: neuron colours by voltage,
// line alphas by stack index, synapse symbol sizes by strength, the growth
// of a new piece, a frozen brain, cell graphics that cannot be made, and
// synapses whose target stands in another ganglion or on no tile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "editors/brainrenderer.h"
#include "geom/timer.h"
#include "neuro/synapse.h"
#include "scene2d/drawlayer.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "tests/editors/brain_editor_fixture.h"
#include "tests/support/vertices.h"

namespace {

using vt_test::BrainEditorTest;
using vt_test::LogCapture;

// Checks the renderer in two ways: its formulas are called directly, and whole views are drawn
// into the brain layer, whose recorded vertices are then counted or measured. The layer keeps what
// was drawn before, so a measured draw starts with a reset. Several tests compare a count before
// and after a change, where an equal count means that the change drew nothing. The sprite and
// picture maps are static, so tests that add entries use names of their own.
class BrainRenderer : public BrainEditorTest {
protected:
    Ref<c_DrawLayer> layer() { return canvas_->p_GetLayer("brainhud"); }
    // The vertices of exactly one draw of the ganglion, thanks to the reset.
    int32_t drawnVertices(const Ref<c_Ganglion>& g, bool simplified = false) {
        layer()->p_Reset();
        c_BrainRenderer::m_DrawBrain(layer(), g, c_Vector2(0, 0), 1, 0, simplified);
        return layer()->p_VertexCount();
    }
};

TEST_F(BrainRenderer, ANeuronIsBlackAtMinus80HalfLitAtMinus35AndFullAtPlus10) {
    c_BrainRenderer::m_InitRenderer();
    // Linear over the 90 mV from -80 to 10: at -35 that is 45 / 90 = 0.5. The outer two values
    // show that it is held at 0 and 1 beyond the ends.
    const struct { float mv, a; } cases[] = {{-95, 0}, {-80, 0}, {-35, 0.5f}, {10, 1}, {40, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mv);
        a_->m_smoothedVoltage = c.mv;
        const float a = c_BrainRenderer::m_Activation(*a_);
        EXPECT_NEAR(a, c.a, 1e-5f);
        // The full colour is 1.0, 0.9, 0.3 and the activation scales it, so at -35 mV it comes to
        // 0.5, 0.45, 0.15.
        EXPECT_NEAR(c_BrainRenderer::m_COLOR_ACTIVATION->m_v[0] * a, 1.0f * c.a, 1e-5f);
        EXPECT_NEAR(c_BrainRenderer::m_COLOR_ACTIVATION->m_v[1] * a, 0.9f * c.a, 1e-5f);
        EXPECT_NEAR(c_BrainRenderer::m_COLOR_ACTIVATION->m_v[2] * a, 0.3f * c.a, 1e-5f);
    }
    // The voltage is still 40 from the last case, which would give 1, so ablation has to override
    // it.
    a_->m_cell->m_ablated = true;
    EXPECT_EQ(c_BrainRenderer::m_Activation(*a_), 0.0f);
}

TEST_F(BrainRenderer, LinesFadeByStackIndexAndSymbolsScaleByStrength) {
    // The alpha halves with each place in the stack but stops at 0.25: index 3 would otherwise get
    // 0.125.
    const float alphas[] = {1, 0.5f, 0.25f, 0.25f, 0.25f};
    for (int32_t d = 0; d < 5; ++d) EXPECT_FLOAT_EQ(c_BrainRenderer::m_LineAlpha(d), alphas[d]) << d;
    const struct {
        // The scale rises by a third per unit of strength, from 0.75 at 0.25 through 1 at 1 to 1.5
        // at 2.5, and stays put outside that range.
        float strength, scale;
    } symbols[] = {{0.1f, 0.75f}, {0.25f, 0.75f}, {1, 1}, {2.5f, 1.5f}, {5, 1.5f}};
    for (const auto& s : symbols)
        EXPECT_NEAR(c_BrainRenderer::m_SymbolScale(s.strength, 1), s.scale, 1e-4f) << s.strength;
}

TEST_F(BrainRenderer, AFreshPieceIsInvisibleAtThreeTimesItsSizeAndWholeWhenGrown) {
    auto sprite = c_PolySprite::m_new();
    sprite->p_Init7({-5, -5, 5, -5, 0, 5});
    // Placed in the cache under an invented name, so the draw uses this very sprite and the test
    // can read the scale and alpha it was given.
    c_BrainRenderer::m_cellSpriteMap["grown.svg"] = sprite;
    b_->m_graphic = "grown.svg";
    auto timer = c_Timer::m_Create2(200, false);
    EXPECT_EQ(c_BrainRenderer::m_Growth(timer.get()), 0.0f);
    c_BrainRenderer::m_DrawBiobit(layer(), b_.get(), c_Vector2(0, 0), 0, 0, 0, false, 0.0f);
    // A grown piece is drawn at 0.93, so one at growth 0 starts at three times that, 2.79.
    EXPECT_FLOAT_EQ(sprite->p_scale(), 3 * 0.93f);
    EXPECT_EQ(sprite->m_color->m_alpha, 0.0f);
    // With 50 of 200 left, three quarters have passed, and growth is the square root of that,
    // about 0.87.
    timer->m_remaining = 50;
    EXPECT_NEAR(c_BrainRenderer::m_Growth(timer.get()), std::sqrt(0.75f), 1e-5f);
    // The remaining time still says 50, so it is the fired flag that makes growth exactly 1.
    timer->m_fired = true;
    const float g = c_BrainRenderer::m_Growth(timer.get());
    EXPECT_EQ(g, 1.0f);
    c_BrainRenderer::m_DrawBiobit(layer(), b_.get(), c_Vector2(0, 0), 0, 0, 0, false, g);
    EXPECT_FLOAT_EQ(sprite->p_scale(), 0.93f);
    EXPECT_EQ(sprite->m_color->m_alpha, 1.0f);
}

TEST_F(BrainRenderer, AFrozenBrainDrawsNothingInEitherView) {
    // Shows that this ganglion does draw something, so the zeros below come from freezing.
    EXPECT_GT(drawnVertices(g0_), 0);
    brain_->m_frozen = true;
    EXPECT_EQ(drawnVertices(g0_), 0);
    EXPECT_EQ(drawnVertices(g0_, true), 0);
}

TEST_F(BrainRenderer, ACellPictureWithoutBaseLayerLogsBothLinesOnceAndIsCachedAsNull) {
    auto svg = c_SVG::m_new();
    svg->p_LoadSVG(
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape"
        width="10" height="10"><g inkscape:label="design"><circle cx="5" cy="5" r="4"/></g></svg>)",
        0.5f, 0.5f);
    // Stored under the path the loader looks up, so no file is needed. The picture has a design
    // layer but no base.
    c_Asset::m_svgMap["gfx/cells/nobase.svg"] = svg;
    LogCapture log;
    EXPECT_EQ(c_BrainRenderer::m_LoadCellGraphic("somewhere/nobase.svg"), nullptr);
    // The folder is cut off, so both calls mean the same entry. The second finds the stored null
    // and does not try again, which keeps each log line at one.
    EXPECT_EQ(c_BrainRenderer::m_LoadCellGraphic("nobase.svg"), nullptr);
    EXPECT_EQ(log.Count("Cell graphic: missing base layer for nobase.svg"), 1);
    EXPECT_EQ(log.Count("Cell graphic: could not create svg object for nobase.svg"), 1);
    // Asked with count first, because operator[] would insert a null itself and make the next
    // check pass without any caching.
    ASSERT_TRUE(c_BrainRenderer::m_cellSpriteMap.count("nobase.svg"));
    EXPECT_EQ(c_BrainRenderer::m_cellSpriteMap["nobase.svg"], nullptr);
    // The picture map outlives the test, so the invented entry is taken out again.
    c_Asset::m_svgMap.erase("gfx/cells/nobase.svg");
}

TEST_F(BrainRenderer, TheShippedCellPicturesHaveABaseWithTheirDesignAsChildren) {
    Ref<c_PolySprite> sprite = c_BrainRenderer::m_LoadCellGraphic("cell_motor.svg");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->m_children.size(), 2u);
    EXPECT_NE(c_BrainRenderer::m_LoadCellGraphic(c_BrainRenderer::m_DEAD_GRAPHIC), nullptr);
}

TEST_F(BrainRenderer, AnInvalidGraphicNameIsLoggedOncePerName) {
    b_->m_graphic = "nosuch.svg";
    LogCapture log;
    // Each draw meets the bad name again, but only the first may log it.
    for (int i = 0; i < 3; ++i) drawnVertices(g0_);
    EXPECT_EQ(log.Count("invalid bit graphic name!: 'nosuch.svg'"), 1);
}

TEST_F(BrainRenderer, ASynapseOntoAnotherGanglionDrawsNoLineOrSymbolHere) {
    const int32_t before = drawnVertices(g0_);
    a1_->p_SynapseWith(c_, "excite.mc");
    ASSERT_EQ(a1_->m_synapses.size(), 1u);
    // The synapse exists, yet the count stays the same because its target C belongs to another
    // ganglion.
    EXPECT_EQ(drawnVertices(g0_), before);
    // The counterpart: the same kind of synapse onto B, in this ganglion, does add vertices.
    a1_->p_SynapseWith(b_, "excite.mc");
    EXPECT_GT(drawnVertices(g0_), before);
}

TEST_F(BrainRenderer, ASynapseOntoAPieceOnNoTileDrawsNoLineOrSymbol) {
    const int32_t before = drawnVertices(g0_);
    Ref<c_Biobit> d = Soma(g0_, 1, 2);
    a1_->p_SynapseWith(d, "excite.mc");
    ASSERT_EQ(a1_->m_synapses.size(), 1u);
    EXPECT_GT(drawnVertices(g0_), before);
    // Takes away the soma's own picture as well as the synapse's line and symbol, so the count
    // must return to the one taken before the soma existed.
    d->p_RemoveFromTile();
    EXPECT_EQ(drawnVertices(g0_), before);
}

TEST_F(BrainRenderer, PiecesWithoutATileOrCellAreSkipped) {
    const int32_t before = drawnVertices(g0_);
    Ref<c_HexTile> tile = Tile(g0_, 3, 0);
    auto orphan = c_Biobit::m_new();
    // A usable graphic name, so that the missing cell is the only reason for not drawing it.
    orphan->m_graphic = "cell_basic.svg";
    tile->p_AddBiobit(orphan.get());
    EXPECT_EQ(drawnVertices(g0_), before);
    // The tile was given a plain pointer, and the piece is destroyed when the test ends.
    tile->p_RemoveBiobit(orphan.get());
}

// In what the view draws: the half-lines of the pieces stacked second and
// third on a tile fade to alpha 0.5 and 0.25; the pieces are grown.
TEST_F(BrainRenderer, DrawnLinesFadeWithTheirPiecesPlaceInTheTilesStack) {
    const Ref<c_HexTile> shared = a1_->m_tile;
    // Both come from B and land on A1's tile, where they take stack indexes 1 and 2 behind A1.
    Ref<c_Biobit> second = Grow(vt_test::kAxonScript, b_, shared);
    Ref<c_Biobit> third = Grow(vt_test::kAxonScript, b_, shared);
    ASSERT_EQ(shared->m_biobits.size(), 3u);
    // Without timers all pieces count as grown; a growing piece would bring its own fading into
    // the alphas.
    for (const Ref<c_Biobit>& b : brain_->m_biobits) b->m_growTimer = nullptr;
    layer()->p_Reset();
    c_BrainRenderer::m_DrawBrain(layer(), g0_, c_Vector2(0, 0), 1, 0, false);
    const Ref<c_Vector2> own = c_Ganglion::m_TilePixelPosition(*shared->m_position);
    const Ref<c_Vector2> to = c_Ganglion::m_TilePixelPosition(*b_->m_tile->m_position);
    // The half-line from the shared tile toward B's: its centre a quarter of the way.
    const c_Vector2 centre(own->p_x() + (to->p_x() - own->p_x()) / 4, own->p_y() + (to->p_y() - own->p_y()) / 4);
    // Alpha bytes as recorded: 0.5 and 0.25 of 255, cut down.
    for (const int alpha : {127, 63}) {
        SCOPED_TRACE(alpha);
        std::vector<c_DrawList::Vertex> line;
        for (const auto& v : vt_test::RecordedVertices(*layer()))
            if (static_cast<int>(v.color >> 24) == alpha) line.push_back(v);
        // Six vertices are the two triangles of one line, so no other drawn part may share this
        // alpha.
        ASSERT_EQ(line.size(), 6u) << "one thick line";
        float x = 0, y = 0;
        for (const auto& v : line) {
            // The corners on the shared diagonal count twice, but they lie opposite each other, so
            // the mean is still the line's centre.
            x += v.x / 6;
            y += v.y / 6;
        }
        EXPECT_NEAR(x, centre.p_x(), 0.5f);
        EXPECT_NEAR(y, centre.p_y(), 0.5f);
    }
}

// In what the view draws: the synapse symbol at the middle of A's axon to B
// is drawn at 0.75 of its size up to strength 0.25, 1.5 from 2.5 on, and in
// between along the two slopes.
TEST_F(BrainRenderer, TheDrawnSynapseSymbolScalesWithItsStrength) {
    a1_->p_SynapseWith(b_, "excite.mc");
    ASSERT_EQ(a1_->m_synapses.size(), 1u);
    Ref<c_Synapse> synapse = a1_->m_synapses.front();
    for (const Ref<c_Biobit>& b : brain_->m_biobits) b->m_growTimer = nullptr;
    const Ref<c_Vector2> own = c_Ganglion::m_TilePixelPosition(*a1_->m_tile->m_position);
    const Ref<c_Vector2> to = c_Ganglion::m_TilePixelPosition(*b_->m_tile->m_position);
    const c_Vector2 middle((own->p_x() + to->p_x()) / 2, (own->p_y() + to->p_y()) / 2);
    auto drawAt = [&](float strength) {
        synapse->m_strength = strength;
        layer()->p_Reset();
        c_BrainRenderer::m_DrawBrain(layer(), g0_, c_Vector2(0, 0), 1, 0, false);
        return vt_test::RecordedVertices(*layer());
    };
    // At strength 1 the scale is 1, which makes this draw the yardstick for the others.
    const std::vector<c_DrawList::Vertex> unit = drawAt(1);
    const struct {
        // Strength 0.5 gives 0.75 + 0.25 / 3, about 0.83, and 1.75 gives 1 + 0.75 / 3 = 1.25. No
        // case has scale 1, so the symbol differs from the yardstick each time.
        float strength, scale;
    } cases[] = {{0.1f, 0.75f}, {0.25f, 0.75f}, {0.5f, 0.75f + 0.25f / 3}, {1.75f, 1.25f}, {2.5f, 1.5f}, {5, 1.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strength);
        const std::vector<c_DrawList::Vertex> drawn = drawAt(c.strength);
        // Vertices are compared by index below, which needs both draws to have the same number.
        ASSERT_EQ(drawn.size(), unit.size());
        // The symbol's corners are what the strength moved.
        float reach = 0, unitReach = 0;
        int moved = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            if (drawn[i].x == unit[i].x && drawn[i].y == unit[i].y) continue;
            ++moved;
            // The symbol grows about the middle of the line, so the ratio of the farthest corners'
            // distances from it is the scale.
            reach = std::max(reach, std::hypot(drawn[i].x - middle.p_x(), drawn[i].y - middle.p_y()));
            unitReach = std::max(unitReach, std::hypot(unit[i].x - middle.p_x(), unit[i].y - middle.p_y()));
        }
        // With nothing moved, the division below would be zero by zero.
        ASSERT_GT(moved, 0);
        EXPECT_NEAR(reach / unitReach, c.scale, 1e-3f);
    }
}

}  // namespace
