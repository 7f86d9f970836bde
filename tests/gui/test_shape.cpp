// The bodies of every shape kind as recorded on a layer, what a shape draws
// at fade 0 and at colour alpha 0, sizes that follow the device, and the
// attached label and icon.
#include <gtest/gtest.h>

#include <cmath>

#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "gui_util.h"
#include "scene2d/spritekinds.h"

namespace {

class GuiShape : public guitest::GuiTest {
protected:
    Ref<c_DrawLayer> drawn(const Ref<c_ZelGuiShape>& shape) {
        Ref<c_DrawLayer> hud = canvas_->p_GetLayer("hud");
        hud->p_Reset();
        shape->p_Draw4(hud);
        return hud;
    }
};

struct Pt {
    float x, y;
};

void expectVertices(const c_DrawLayer& layer, int32_t first, std::initializer_list<Pt> want, const char* what) {
    int32_t i = first;
    for (const Pt& p : want) {
        auto v = layer.p_VertexAt(i++);
        EXPECT_NEAR(v.x, p.x, 1e-3f) << what << " vertex " << i - 1;
        EXPECT_NEAR(v.y, p.y, 1e-3f) << what << " vertex " << i - 1;
    }
}

}  // namespace

TEST_F(GuiShape, TrianglesFillTheBoxWithTheApexOnTheNamedSide) {
    struct Case {
        int32_t kind;
        Pt a, b, c;
    } cases[] = {
        {3, {30, 20}, {50, 60}, {10, 60}},
        {4, {10, 20}, {50, 40}, {10, 60}},
        {5, {10, 20}, {50, 20}, {30, 60}},
        {6, {10, 40}, {50, 20}, {50, 60}},
    };
    for (const Case& c : cases) {
        auto shape = c_ZelGuiShape::m_new(10, 20, 40, 40, c.kind, nullptr);
        Ref<c_DrawLayer> layer = drawn(shape);
        ASSERT_EQ(layer->p_VertexCount(), 3) << c.kind;
        expectVertices(*layer, 0, {c.a, c.b, c.c}, "triangle");
    }
}

TEST_F(GuiShape, RectangleOvalDiamondPieArcAndPolygonBodies) {
    // Box (100, 100) 40 by 40; centre (120, 120).
    auto rect = c_ZelGuiShape::m_new(100, 100, 40, 40, c_ZelGuiShape::m_RECT, nullptr);
    Ref<c_DrawLayer> layer = drawn(rect);
    ASSERT_EQ(layer->p_VertexCount(), 4);
    expectVertices(*layer, 0, {{100, 100}, {140, 100}, {140, 140}, {100, 140}}, "rectangle");

    auto oval = c_ZelGuiShape::m_new(100, 100, 40, 20, c_ZelGuiShape::m_OVAL, nullptr);
    layer = drawn(oval);
    ASSERT_GT(layer->p_VertexCount(), 8);
    for (int32_t i = 0; i < layer->p_VertexCount(); ++i) {
        auto v = layer->p_VertexAt(i);
        const float dx = (v.x - 120) / 20, dy = (v.y - 110) / 10;
        EXPECT_LE(dx * dx + dy * dy, 1.001f) << "inside the inscribed ellipse";
    }

    // The diamond: a fan from the centre through up, right, down, left at
    // the full width.
    auto diamond = c_ZelGuiShape::m_new(100, 100, 40, 40, c_ZelGuiShape::m_DIAMOND, nullptr);
    layer = drawn(diamond);
    ASSERT_EQ(layer->p_VertexCount(), 6);
    expectVertices(*layer, 0, {{120, 120}, {120, 80}, {160, 120}, {120, 160}, {80, 120}, {120, 80}}, "diamond");

    // A pie from 0 to 90 covers the quarter between up and right.
    auto pie = c_ZelGuiShape::m_new(100, 100, 40, 40, c_ZelGuiShape::m_PIE, nullptr);
    pie->m_startAngle = 0;
    pie->m_endAngle = 90;
    layer = drawn(pie);
    ASSERT_EQ(layer->p_VertexCount(), 2 + c_ZelGuiShape::m_PIE_SEGMENTS);
    expectVertices(*layer, 0, {{120, 120}, {120, 80}}, "pie start");
    expectVertices(*layer, 1 + c_ZelGuiShape::m_PIE_SEGMENTS, {{160, 120}}, "pie end");

    // An arc with the same angles covers the quarter between down and right.
    auto arc = c_ZelGuiShape::m_new(100, 100, 40, 40, c_ZelGuiShape::m_ARC, nullptr);
    arc->m_startAngle = 0;
    arc->m_endAngle = 90;
    arc->m_sides = 8;
    arc->m_lineWidth = 1;
    layer = drawn(arc);
    // Plain lines are recorded through pixel centres, which takes back the
    // arc's half-pixel shift.
    ASSERT_EQ(layer->p_VertexCount(), 16) << "eight plain line segments";
    expectVertices(*layer, 0, {{120, 160}}, "arc start");
    expectVertices(*layer, 15, {{160, 120}}, "arc end");

    // The polygon is built once, of radius w / 2 about the centre.
    auto hexagon = c_ZelGuiShape::m_new(100, 100, 40, 40, c_ZelGuiShape::m_POLYGON, nullptr);
    layer = drawn(hexagon);
    ASSERT_TRUE(hexagon->m_polygonSprite);
    ASSERT_GT(layer->p_VertexCount(), 0);
    for (int32_t i = 0; i < layer->p_VertexCount(); ++i) {
        auto v = layer->p_VertexAt(i);
        EXPECT_LE((v.x - 120) * (v.x - 120) + (v.y - 120) * (v.y - 120), 20.01f * 20.01f);
    }
    Ref<c_PolySprite> built = hexagon->m_polygonSprite;
    hexagon->m_sides = 3;
    drawn(hexagon);
    EXPECT_EQ(hexagon->m_polygonSprite, built) << "later changes do not rebuild it";

    auto none = c_ZelGuiShape::m_new(100, 100, 40, 40, 10, nullptr);
    EXPECT_EQ(drawn(none)->p_VertexCount(), 0);
}

TEST_F(GuiShape, DegenerateSizesAndCountsDrawSomethingDefinedOrNothing) {
    // Zero sides, zero size, a full turn of zero segments: no division by
    // zero reaches the drawing, and nothing is not-a-number.
    auto polygon = c_ZelGuiShape::m_new(0, 0, 0, 0, c_ZelGuiShape::m_POLYGON, nullptr);
    polygon->m_sides = 0;
    auto arc = c_ZelGuiShape::m_new(0, 0, 10, 10, c_ZelGuiShape::m_ARC, nullptr);
    arc->m_sides = 0;
    auto pie = c_ZelGuiShape::m_new(0, 0, 0, 0, c_ZelGuiShape::m_PIE, nullptr);
    for (const auto& shape : {polygon, arc, pie}) {
        Ref<c_DrawLayer> layer = drawn(shape);
        for (int32_t i = 0; i < layer->p_VertexCount(); ++i) {
            EXPECT_TRUE(std::isfinite(layer->p_VertexAt(i).x));
            EXPECT_TRUE(std::isfinite(layer->p_VertexAt(i).y));
        }
    }
    EXPECT_EQ(drawn(arc)->p_VertexCount(), 0);

    // A child centred on a parent of no width sits on the parent's position.
    auto parent = c_ZelGuiShape::m_new(50, 60, 0, 0, 0, nullptr);
    auto label = c_ZelGuiLabel::m_new("", "", 0, 0, nullptr);
    parent->p_AddTextLabel(label);
    EXPECT_FLOAT_EQ(label->p_GetDrawPos()->p_x(), 50);
    EXPECT_FLOAT_EQ(label->p_GetDrawPos()->p_y(), 60);
}

TEST_F(GuiShape, FadeZeroDrawsNothingAndAlphaZeroOnlyTheBody) {
    auto shape = c_ZelGuiShape::m_new(0, 0, 40, 40, 0, nullptr);
    auto icon = c_ZelGuiGraphic::m_new2();
    auto sprite = bb_New<c_GraphicSprite>();
    sprite->m_size->p_Set11(8, 8);
    icon->p_SetImage(sprite);
    shape->p_AddGraphicIcon(icon);
    shape->p_AddTextLabel(c_ZelGuiLabel::m_new("", "", 0, 0, nullptr));
    EXPECT_EQ(icon->m_parent.lock(), shape);
    EXPECT_TRUE(icon->m_centered);
    EXPECT_FLOAT_EQ(icon->p_GetDrawPos()->p_x(), 16);

    shape->m_fade = 0;
    EXPECT_EQ(drawn(shape)->p_VertexCount(), 0);
    shape->m_fade = 1;
    shape->m_color->m_alpha = 0;
    shape->p_AddButton(true, false);
    shape->m_button->m_highlightColor->m_alpha = 0.5f;
    EXPECT_EQ(drawn(shape)->p_VertexCount(), 4) << "no body, but the highlight";
}

TEST_F(GuiShape, SizesFollowTheDeviceAndTheShapeDrawsItsOwnHighlight) {
    auto bar = c_ZelGuiShape::m_new(0, 0, 10, 10, 0, nullptr);
    bar->m_widthFromScreen = true;
    bar->m_screenRatio->p_Set11(0.5f, 1);
    bar->m_sizeOffset->p_Set11(-20, 0);
    bar->p_AddButton(true, false);
    t_GuiList list{bar};
    update(list);
    EXPECT_FLOAT_EQ(bar->m_size->p_x(), 480);
    EXPECT_FLOAT_EQ(bar->m_size->p_y(), 10);
    EXPECT_TRUE(bar->m_button->m_drawnByShape);
    bb_app__devWidth = 400;
    update(list);
    EXPECT_FLOAT_EQ(bar->m_size->p_x(), 180);

    // The highlight draws over the body: body first, overlay second.
    bar->m_button->m_highlightColor->m_alpha = 1;
    bar->m_color->p_Set15(0, 0, 1);
    bar->m_tint->m_alpha = 0;
    Ref<c_DrawLayer> layer = drawn(bar);
    ASSERT_EQ(layer->p_VertexCount(), 8);
    EXPECT_EQ(layer->p_VertexAt(0).color & 0xffffffu, 0xff0000u) << "blue body (packed as ABGR)";
    EXPECT_EQ(layer->p_VertexAt(4).color & 0xffffffu, 0xffffffu) << "white overlay";
}
