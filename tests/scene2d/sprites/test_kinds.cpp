// The drawable kinds: polygon points, indices and bounds, circle and ring,
// line widths and highlight, image names, text size, and the two builders.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/image2.h"
#include "scene2d/asset.h"
#include "scene2d/glyphfont.h"
#include "scene2d/polygon.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "sprite_util.h"

using namespace vt_test;

namespace {

// Builds each kind of drawable sprite, draws it into a layer of its own and inspects the vertices
// that were recorded, besides the sizes and points the sprite keeps. Most tests follow the same
// path: make the node, initialise it, set scale or type, call p_Draw6, then read the layer back.
// The order matters, since some values are fixed at initialisation and others are applied only
// when drawing. The image and text tests also use global state, the image cache and the font path,
// and put it back afterwards.
class SpriteKinds : public ::testing::Test {
protected:
    void SetUp() override { SetClock(1000); }
};

// Used on the first two vertices of a band, which lie on opposite sides of the line at its first
// end, so that their distance is the drawn width.
float Dist(const Vtx& a, const Vtx& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

// The scale is used twice. With a scale of 2 the corner at x = 1 is stored as 2 by p_Init6 and
// lands at 4 when drawn, so calling p_SetScale before or after p_Init6 gives different results.
TEST_F(SpriteKinds, PolygonPointsTakeTheScaleTheNodeHasWhenMade) {
    auto s = c_PolySprite::m_new();
    s->p_SetScale(2);
    s->p_Init6({0, 0, 1, 0, 0, 1}, {0, 1, 2});
    EXPECT_EQ(s->m_points, (std::vector<float>{0, 0, 2, 0, 0, 2}));
    EXPECT_EQ(s->m_drawPoints, s->m_points);
    auto layer = LoneLayer();
    s->p_Draw6(layer, true);
    auto v = Recorded(*layer);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(Near(v[1].x, 4) && Near(v[1].y, 0)) << "and the scale applies again when drawn";
}

// Indices are taken in threes and a remainder is dropped, so seven make two triangles. One index
// out of range refuses the whole list: in the second case the first triangle is good, yet none is
// kept.
TEST_F(SpriteKinds, PolygonTrianglesAndRefusedIndices) {
    struct Case {
        std::vector<int32_t> indices;
        int32_t triangles;
    } cases[] = {
        {{0, 1, 2, 0, 2, 3, 1}, 2},  // a seventh index is ignored
        {{0, 1, 2, 0, 2, 4}, 0},     // names a fifth vertex of four
        {{0, 1, -1}, 0},
        {{}, 0},
    };
    for (const Case& c : cases) {
        auto s = c_PolySprite::m_new();
        s->p_Init6({0, 0, 4, 0, 4, 4, 0, 4}, c.indices);
        EXPECT_EQ(s->m_triangleCount, c.triangles) << ::testing::PrintToString(c.indices);
        auto layer = LoneLayer();
        s->p_Draw6(layer, true);
        EXPECT_EQ(layer->p_VertexCount(), 3 * c.triangles);
        // The bounds come from the points and not from the triangles, so a refused index list
        // still leaves the width of 4.
        EXPECT_EQ(s->m_size->p_x(), 4.0f) << "the outline is kept";
    }
}

// The parent spans -1 to 1 in x and the child 10 to 12, which joins to -1 to 12, a width of 13. In
// y, -1 to 14 has its centre at 6.5. The circle child adds nothing, because only polygon children
// count.
TEST_F(SpriteKinds, PolygonBoundsTakeInPolygonChildrenUnmoved) {
    auto parent = c_PolySprite::m_new();
    parent->p_Init6({-1, -1, 1, -1, 0, 1}, {0, 1, 2});
    auto child = c_PolySprite::m_new();
    child->p_Init6({10, 10, 12, 10, 12, 14}, {0, 1, 2});
    child->p_SetTranslate(500, 500);  // not applied to the box
    parent->p_AddChild4(child);
    parent->p_AddChild4(c_CircleSprite::m_new());
    // The box is worked out again here, after the children were added and before the values are
    // read.
    parent->p_UpdateSize();
    EXPECT_EQ(parent->m_minX, -1.0f);
    EXPECT_EQ(parent->m_maxX, 12.0f);
    EXPECT_EQ(parent->m_maxY, 14.0f);
    EXPECT_EQ(parent->m_size->p_x(), 13.0f);
    EXPECT_EQ(parent->m_centerY, 6.5f);

    // Without points of its own a node has the empty box at its origin.
    auto empty = c_PolySprite::m_new();
    empty->p_AddChild4(child);
    empty->p_UpdateSize();
    EXPECT_TRUE(empty->m_size->p_IsZero());
}

// A simple outline of n corners gives n - 2 triangles, so the square gives two. No indices are
// passed in; p_Init8 finds them.
TEST_F(SpriteKinds, PolygonFromAnOutlineIsTriangulated) {
    auto s = c_PolySprite::m_new();
    s->p_Init8(
        {c_Vector2::m_new2(0, 0), c_Vector2::m_new2(10, 0), c_Vector2::m_new2(10, 10), c_Vector2::m_new2(0, 10)});
    EXPECT_EQ(s->m_triangleCount, 2);
    EXPECT_EQ(s->m_size->p_x(), 10.0f);
    // The points are flattened to x, y, x, y, the same layout that p_Init6 takes.
    EXPECT_EQ(c_PolySprite::m_BreakUpVector2s({c_Vector2::m_new2(1, 2), c_Vector2::m_new2(3, 4)}),
              (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(SpriteKinds, CircleDrawsADiscARingOrNothing) {
    auto disc = c_CircleSprite::m_new();
    // The centre becomes the node's translation, and the size is the diameter, 2 * 5 = 10.
    disc->p_Init11(c_Vector2(3, 4), 5);
    EXPECT_EQ(disc->p_x(), 3.0f);
    EXPECT_EQ(disc->m_size->p_x(), 10.0f);
    auto layer = LoneLayer();
    disc->p_Draw6(layer, true);
    EXPECT_GT(layer->p_VertexCount(), 0);

    auto ring = c_CircleSprite::m_new();
    ring->p_Init11(c_Vector2(0, 0), 5);
    ring->p_SetRing(1, 8, 0);  // thickness 1: eight plain segments
    auto ringLayer = LoneLayer();
    ring->p_Draw6(ringLayer, true);
    ASSERT_EQ(ringLayer->m__ops.size(), 1u);
    // The order of an op is its number of vertices per primitive, so 2 means plain lines. Eight
    // segments with two ends each give the 16 vertices expected next.
    EXPECT_EQ(ringLayer->m__ops[0]->m_order, 2);
    EXPECT_EQ(ringLayer->p_VertexCount(), 16);
    // Arc convention: the first point is straight down; the ring's centre
    // shift of half a pixel and the plain line's own half pixel cancel.
    auto v = Recorded(*ringLayer);
    EXPECT_TRUE(Near(v[0].x, 0) && Near(v[0].y, 5)) << v[0].x << ", " << v[0].y;

    auto none = c_CircleSprite::m_new();
    none->m_radius = 0;
    auto noneLayer = LoneLayer();
    none->p_Draw6(noneLayer, true);
    EXPECT_EQ(noneLayer->p_VertexCount(), 0);
}

// A null end means "leave this one as it is", which lets a caller move one end alone.
TEST_F(SpriteKinds, LineSetPointsKeepsANullEnd) {
    auto line = c_LineSprite::m_new();
    auto a = c_Vector2::m_new2(1, 2);
    line->p_Init10(a, c_Vector2::m_new2(4, 6), 1);
    // Changes the caller's vector after it was handed over. The line must not move with it.
    a->p_x2(100);
    EXPECT_EQ(line->m_pointA->p_x(), 1.0f) << "end points are copies";
    line->p_SetPoints(nullptr, c_Vector2::m_new2(-3, 2));
    EXPECT_EQ(line->m_pointA->p_y(), 2.0f);
    EXPECT_EQ(line->m_pointB->p_x(), -3.0f);
    // The size is the distance between the ends on each axis: from (1, 2) to (-3, 2) gives 4 and
    // 0. The midpoint's x is (1 - 3) / 2 = -1.
    EXPECT_EQ(line->m_size->p_x(), 4.0f);
    EXPECT_EQ(line->m_size->p_y(), 0.0f);
    auto mid = line->p_GetMidpoint();
    EXPECT_EQ(mid, line->p_GetMidpoint()) << "the same object";
    EXPECT_EQ(mid->p_x(), -1.0f);
}

// At a scale of 3 a thickness of 1 is drawn 3 wide, while the end at x = 10 stays at 10. Thickness
// 0 gives a plain line of two vertices, and the band and the lens each take two triangles, that is
// 6 vertices.
TEST_F(SpriteKinds, LineWidthTakesTheScaleButItsPointsDoNot) {
    struct Case {
        float thickness;
        int32_t lineType;
        int32_t order;  // of the recorded primitives, 0 for none
        int32_t vertices;
        float width;  // across the band at the first end
    } cases[] = {
        {0, 0, 2, 2, 0},  // one-pixel line
        {1, 0, 3, 6, 3},  // band of 1 x 3
        {1, 1, 3, 6, 0},  // lens: pointed at the ends
        {1, 7, 0, 0, 0},  // unknown kind of line: nothing
    };
    for (const Case& c : cases) {
        auto line = c_LineSprite::m_new();
        line->p_Init10(c_Vector2::m_new2(0, 0), c_Vector2::m_new2(10, 0), c.thickness);
        line->m_lineType = c.lineType;
        line->p_SetScale(3);
        auto layer = LoneLayer();
        line->p_Draw6(layer, true);
        ASSERT_EQ(layer->p_VertexCount(), c.vertices) << c.thickness << "/" << c.lineType;
        // Nothing was recorded for the unknown line type, so there is no first op to look at
        // below.
        if (c.vertices == 0) continue;
        EXPECT_EQ(layer->m__ops[0]->m_order, c.order);
        auto v = Recorded(*layer);
        // Starts far below any drawn x, so the first vertex always replaces it.
        float maxX = -1e9f;
        for (const Vtx& p : v) maxX = std::max(maxX, p.x);
        // The one-pixel line is shifted back by half a pixel, which the draw
        // list's plain line adds again.
        EXPECT_NEAR(maxX, 10.0f, 1e-3f) << "points unscaled";
        // Only the flat band has a width to measure at its end; the lens runs to a point there.
        if (c.order == 3 && c.lineType == 0) {
            EXPECT_NEAR(Dist(v[0], v[1]), c.width, 1e-3f);
        }
    }
}

// The line is red, so a green value of 255 can only come from the highlight, which also widens it
// from 2 to 4. The flag lasts for one draw and has to be set again for the next.
TEST_F(SpriteKinds, HighlightedLineWidensTurnsWhiteUnderChildrenAndClears) {
    auto line = c_LineSprite::m_new();
    line->p_Init10(c_Vector2::m_new2(0, 0), c_Vector2::m_new2(10, 0), 2);
    line->m_color->p_Set15(1, 0, 0);
    auto child = c_LineSprite::m_new();
    child->p_Init10(c_Vector2::m_new2(0, 0), c_Vector2::m_new2(10, 0), 1);
    line->p_AddChild4(child);
    line->m_highlighted = true;
    auto layer = LoneLayer();
    line->p_Draw6(layer, true);
    auto v = Recorded(*layer);
    // Six vertices for the parent's band come first, then six for the child's, so index 6 is where
    // the child starts and the child is drawn on top.
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(Dist(v[0], v[1]), 4.0f, 1e-3f);
    EXPECT_EQ(v[0].g, 255) << "white";
    EXPECT_NEAR(Dist(v[6], v[7]), 1.0f, 1e-3f) << "the child got the cleared flag";
    EXPECT_FALSE(line->m_highlighted);
    EXPECT_FALSE(child->m_highlighted);
}

TEST_F(SpriteKinds, LineCullsAroundItsMidpointWithAtLeast50Units) {
    auto canvas = StartedCanvas(320, 240);
    auto main = canvas->p_GetLayer("main");
    // Layer x lands at 160 + x / 2; the test passes while 160 + x / 2 < 320 + 25.
    for (auto [mid, drawn] : {std::pair{360.0f, true}, {375.0f, false}}) {
        // Each round needs a new frame: the layer would otherwise still hold the first line's
        // vertices, and the second line would count as drawn.
        canvas->p_StartDraw();
        auto line = c_LineSprite::m_new();
        line->p_Init10(c_Vector2::m_new2(mid - 1, 0), c_Vector2::m_new2(mid + 1, 0), 1);
        line->p_Draw6(main, true);
        EXPECT_EQ(main->p_VertexCount() > 0, drawn) << mid;
    }
}

// The ending is added only when it is not there yet, so both spellings lead to the same cache
// entry. The null entry stands for a file that could not be loaded, and finding it must not start
// another load.
TEST_F(SpriteKinds, ImageNamesEndInPngAndLoadFromTheCache) {
    auto image = bb_New<c_Image2>();
    image->m__width = 12;
    image->m__height = 7;
    c_Asset::m_gfxMap["gfx/sprtest_shell.png"] = image;
    c_Asset::m_gfxMap["gfx/sprtest_missing.png"] = nullptr;  // a failed load, cached

    for (const char* name : {"gfx/sprtest_shell", "gfx/sprtest_shell.png"}) {
        auto s = c_GraphicSprite::m_new(name, nullptr);
        EXPECT_EQ(s->m_graphicName, "gfx/sprtest_shell.png");
        EXPECT_EQ(s->m_image, image) << name;
        EXPECT_EQ(s->m_size->p_x(), 12.0f);
        EXPECT_EQ(s->m_type, 3);
    }

    // An empty name becomes ".png" but gives no message, so the output holds one line, the one for
    // the missing picture.
    testing::internal::CaptureStdout();
    auto empty = c_GraphicSprite::m_new("", nullptr);
    auto missing = c_GraphicSprite::m_new("gfx/sprtest_missing", nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(empty->m_graphicName, ".png");
    EXPECT_FALSE(empty->m_image);
    EXPECT_EQ(out, "FAILED to LOAD SPRITE GRAPHIC 'gfx/sprtest_missing.png'\n");
    auto layer = LoneLayer();
    // A sprite without an image can still be drawn; it just adds no vertices.
    missing->p_Draw6(layer, true);
    EXPECT_EQ(layer->p_VertexCount(), 0);

    c_Asset::m_gfxMap.erase("gfx/sprtest_shell.png");
    c_Asset::m_gfxMap.erase("gfx/sprtest_missing.png");
}

TEST_F(SpriteKinds, TextIsMeasuredWithItsFontOrTheDefault) {
    // The font path is shared by all canvases, so it is kept here and put back once the font has
    // been loaded and measured.
    const std::string savedPath = c_ZelCanvas::m_fontPath;
    c_ZelCanvas::m_fontPath = "gfx/fonts/";
    auto text = c_TextSprite::m_new();
    text->p_Init12("Hello", "devarorav");
    ASSERT_TRUE(text->m_font);
    EXPECT_EQ(text->m_size->p_x(), static_cast<float>(text->m_font->p_TextWidth("Hello")));
    // The height does not depend on the text: it is the largest height plus y offset among five
    // fixed characters. Texts in one font therefore share one height, whichever letters they use.
    int32_t tallest = 0;
    for (char c : std::string("Xjyg!")) {
        const c_GlyphChar* g = text->m_font->p_GetGlyph(c);
        ASSERT_TRUE(g);
        tallest = std::max(tallest, g->m_height + g->m_yoffset);
    }
    EXPECT_EQ(text->m_size->p_y(), static_cast<float>(tallest));
    const float shortWidth = text->m_size->p_x();
    // Setting new text measures it again, so the size never needs a separate update.
    text->p_SetText("Hello there");
    EXPECT_GT(text->m_size->p_x(), shortWidth);
    EXPECT_TRUE(text->m_centered);
    c_ZelCanvas::m_fontPath = savedPath;

    auto plain = c_TextSprite::m_new();
    plain->p_Init12("abc", "");
    EXPECT_FALSE(plain->m_font);
}

// The drawing has "skin" before "bone", so getting "bone" first shows that layers are sorted by
// name and not kept in file order. An empty layer name selects every layer.
TEST_F(SpriteKinds, SvgBuilderMakesOneSpritePerBatchOfTheChosenLayers) {
    const char* text =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape" width="100" height="100">
  <g inkscape:label="skin"><path d="M 0,0 L 10,0 L 10,10 Z" fill="#ff0000" opacity="0.5"/></g>
  <g inkscape:label="bone"><path d="M 0,0 L 20,0 L 0,20 Z" fill="#00ff00"/><circle cx="1" cy="1" r="1" fill="#000000"/></g>
</svg>)";
    auto svg = c_SVG::m_new();
    svg->p_LoadSVG(text, 0, 0);
    ASSERT_EQ(svg->m_drawings.count("skin"), 1u);

    auto all = bb_sprites_MakeSpriteStackFromSVG(svg, "", 2);
    // At least two, because the number of batches made from the two "bone" shapes is left open.
    // The checks use only the first and last sprite for this reason.
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0]->m_layerName, "bone") << "layers in ascending name order";
    EXPECT_EQ(all.back()->m_layerName, "skin");
    EXPECT_EQ(all.back()->m_color->p_r(), 1.0f);
    EXPECT_FLOAT_EQ(all.back()->m_color->m_alpha, 0.5f);
    EXPECT_EQ(all.back()->m_size->p_x(), 20.0f) << "points times the scale";

    // Naming a layer limits the result to that one, here a single triangle. An unknown layer or a
    // null drawing gives an empty list and not an error.
    auto skin = bb_sprites_MakeSpriteStackFromSVG(svg, "skin", 1);
    ASSERT_EQ(skin.size(), 1u);
    EXPECT_EQ(skin[0]->m_triangleCount, 1);
    EXPECT_TRUE(bb_sprites_MakeSpriteStackFromSVG(svg, "fins", 1).empty());
    EXPECT_TRUE(bb_sprites_MakeSpriteStackFromSVG(nullptr, "", 1).empty());
}

// The same polygon is passed twice to show that each entry gets a sprite of its own, so
// recolouring or moving one does not replace the other.
TEST_F(SpriteKinds, PolygonBuilderCopiesOutlinesAndColours) {
    auto p = c_Polygon::m_new({c_Vector2::m_new2(0, 0), c_Vector2::m_new2(5, 0), c_Vector2::m_new2(5, 5)},
                              {0.2f, 0.4f, 0.6f}, 0.8f);
    auto stack = bb_sprites_MakeSpriteStackFromPolygonStack({p, p});
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0]->m_triangleCount, 1);
    EXPECT_FLOAT_EQ(stack[0]->m_color->p_b(), 0.6f);
    EXPECT_FLOAT_EQ(stack[0]->m_color->m_alpha, 0.8f);
    EXPECT_NE(stack[0], stack[1]);
}
