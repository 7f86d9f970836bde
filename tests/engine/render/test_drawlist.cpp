// Draw list recording without a GL context: lists made by the constructor
// (no renderer set-up), materials that are identities only.
#include "engine/drawlist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/canvas.h"
#include "engine/gridfont.h"
#include "render_fakes.h"

namespace {

// The expected form of one op: order is the number of vertices per primitive and count the number
// of vertices in the whole op, so two rectangles in one op are order 4, count 8.
struct OpShape {
    Ref<c_Material> material;
    int32_t blend, order, count;
};

// A failed ASSERT leaves only this helper, not the calling test. It stands before the loop because
// unequal sizes would let the index run past the shorter vector.
void expectOps(const c_DrawList& list, const std::vector<OpShape>& want, const std::string& what) {
    ASSERT_EQ(list.m__ops.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(list.m__ops[i]->m_material, want[i].material) << what << ", op " << i;
        EXPECT_EQ(list.m__ops[i]->m_blend, want[i].blend) << what << ", op " << i;
        EXPECT_EQ(list.m__ops[i]->m_order, want[i].order) << what << ", op " << i;
        EXPECT_EQ(list.m__ops[i]->m_count, want[i].count) << what << ", op " << i;
    }
}

}  // namespace

TEST(RenderDrawList, OpsSplitOnlyOnMaterialBlendAndOrder) {
    auto a = fakeMaterial(), b = fakeMaterial();
    struct Case {
        const char* what;
        std::function<void(c_DrawList&)> draw;
        std::vector<OpShape> ops;
    } cases[] = {
        {"two rects, colours differ",
         [&](c_DrawList& l) {
             // Colour, transform and texture coordinates are stored in the vertices, so changing
             // them between two rectangles leaves one op with 4 + 4 = 8 vertices.
             l.p_SetColor(1, 0, 0);
             l.p_DrawRect(0, 0, 1, 1, a);
             l.p_SetColor(0, 1, 0);
             l.p_Translate(5, 5);
             l.p_DrawRect(0, 0, 1, 1, a, 0.5f, 0.5f, 1, 1);
         },
         {{a, 1, 4, 8}}},
        {"blend changes between rects",
         [&](c_DrawList& l) {
             // A new list starts with blend mode 1, which the expected ops of the other cases rely
             // on as well.
             l.p_DrawRect(0, 0, 1, 1, a);
             l.p_SetBlendMode(2);
             l.p_DrawRect(0, 0, 1, 1, a);
         },
         {{a, 1, 4, 4}, {a, 2, 4, 4}}},
        {"material changes",
         [&](c_DrawList& l) {
             // A primitive can only join the op before it. The third rectangle opens a third op
             // although the first op has the same material, which keeps the drawing order.
             l.p_DrawRect(0, 0, 1, 1, a);
             l.p_DrawRect(0, 0, 1, 1, b);
             l.p_DrawRect(0, 0, 1, 1, a);
         },
         {{a, 1, 4, 4}, {b, 1, 4, 4}, {a, 1, 4, 4}}},
        {"triangle then rect",
         [&](c_DrawList& l) {
             // The order is part of the match: 3 vertices per triangle and 4 per rectangle cannot
             // share an op even with equal material and blend.
             l.p_DrawTriangle(0, 0, 1, 0, 0, 1, a);
             l.p_DrawRect(0, 0, 1, 1, a);
         },
         {{a, 1, 3, 3}, {a, 1, 4, 4}}},
        {"polygons of equal and unequal size",
         [&](c_DrawList& l) {
             // Ten floats are 5 points, so the first two polygons merge into order 5, count 10.
             // Twelve floats are 6 points and need an op of their own.
             l.p_DrawPoly({0, 0, 1, 0, 1, 1, 0, 1, 0, 2}, a);
             l.p_DrawPoly({0, 0, 1, 0, 1, 1, 0, 1, 0, 2}, a);
             l.p_DrawPoly({0, 0, 1, 0, 1, 1, 0, 1, 0, 2, 3, 3}, a);
         },
         {{a, 1, 5, 10}, {a, 1, 6, 6}}},
        {"no material means the default material",
         [&](c_DrawList& l) {
             // The missing material is replaced by the default before the ops are compared, so a
             // line without one and a line that names b merge into 2 + 2 vertices.
             l.p_SetDefaultMaterial(b);
             l.p_DrawLine(0, 0, 1, 1);
             l.p_DrawLine(0, 0, 1, 1, b);
         },
         {{b, 1, 2, 4}}},
        {"indexed points",
         [&](c_DrawList& l) {
             // Three primitives of one vertex each: the repeated index 1 yields a second copy of
             // that point, hence count 3 from only two points.
             l.p_DrawIndexedPrimitives(1, 3, {0, 0, 1, 1}, {0, 1, 1}, a);
         },
         {{a, 1, 1, 3}}},
    };
    for (const auto& c : cases) {
        c_DrawList list;
        c.draw(list);
        expectOps(list, c.ops, c.what);
        int32_t total = 0;
        for (const auto& op : list.m__ops) total += op->m_count;
        // A vertex takes 28 bytes, six floats and a four-byte colour. The op counts must add up to
        // exactly what was written: two rectangles are 8 vertices, or 224 bytes.
        EXPECT_EQ(list.m__writeOffset, total * 28) << c.what;
        list.p_Reset();
    }
}

TEST(RenderDrawList, PolygonSizeLimits) {
    auto a = fakeMaterial();
    struct Case {
        size_t floats;
        int32_t order;  // 0: nothing drawn
    } cases[] = {{4, 0}, {5, 0}, {6, 3}, {7, 3}, {8, 4}, {4680, 2340}, {4681, 2340}, {4682, 0}};
    for (const auto& c : cases) {
        c_DrawList list;
        std::vector<float> xy(c.floats, 1.0f);
        list.p_DrawPoly(xy, a);
        if (c.order == 0) {
            EXPECT_TRUE(list.p_IsEmpty()) << c.floats;
            EXPECT_TRUE(list.m__ops.empty()) << c.floats;
        } else {
            ASSERT_EQ(list.m__ops.size(), 1u) << c.floats;
            EXPECT_EQ(list.m__ops[0]->m_order, c.order) << c.floats;
            EXPECT_EQ(vertexCount(list), c.order) << c.floats;
        }
        list.p_Reset();
    }
}

TEST(RenderDrawList, OvalVertexCountFollowsTransformedSize) {
    struct Case {
        float radius, scale;
        int32_t vertices;
    } cases[] = {{10, 1, 20}, {2, 1, 12}, {5000, 1, 2340}, {6.5f, 1, 12}, {7, 1, 12}, {10, 2, 40}, {0, 1, 12}};
    for (const auto& c : cases) {
        c_DrawList list;
        list.p_Scale(c.scale, c.scale);
        list.p_DrawCircle(0, 0, c.radius);
        ASSERT_EQ(list.m__ops.size(), 1u);
        EXPECT_EQ(list.m__ops[0]->m_order, c.vertices) << "radius " << c.radius << " scale " << c.scale;
        list.p_Reset();
    }
    // The vertices lie on the ellipse inside the box, starting at angle 0.
    c_DrawList list;
    // The box has its centre at (30, 30) and half-axes 20 and 10. Their sum of 30 rounds down to
    // 28 vertices, and angle 0 falls on (50, 30).
    list.p_DrawOval(10, 20, 40, 20);
    ASSERT_EQ(vertexCount(list), 28);
    for (int32_t i = 0; i < vertexCount(list); ++i) {
        auto v = vertexAt(list, i);
        const float dx = (v.x - 30) / 20, dy = (v.y - 30) / 10;
        EXPECT_NEAR(dx * dx + dy * dy, 1.0f, 1e-4) << i;
    }
    EXPECT_NEAR(vertexAt(list, 0).x, 50, 1e-4);
    EXPECT_NEAR(vertexAt(list, 0).y, 30, 1e-4);
}

TEST(RenderDrawList, VertexRecordsCarryTransformTangentAndColour) {
    c_DrawList list;
    // Lines are shifted by half a unit on both axes, so the end points (0, 0) and (10, 0) are
    // recorded as (0.5, 0.5) and (10.5, 0.5).
    list.p_DrawLine(0, 0, 10, 0);
    ASSERT_EQ(vertexCount(list), 2);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).x, 0.5f);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).y, 0.5f);
    EXPECT_FLOAT_EQ(vertexAt(list, 1).x, 10.5f);
    EXPECT_FLOAT_EQ(vertexAt(list, 1).y, 0.5f);
    list.p_Reset();

    // The colour is multiplied by alpha and then truncated: red 1 * 0.5 * 255 = 127.5 becomes 127,
    // and green 0.5 * 0.5 * 255 = 63.75 becomes 63.
    list.p_SetColor2(1, 0.5f, 0, 0.5f);
    list.p_TranslateRotate(100, 50, 90);
    list.p_DrawRect(0, 0, 10, 20, nullptr, 0.25f, 0.5f, 0.75f, 1.0f);
    // Bytes red, green, blue, alpha, premultiplied.
    const uint32_t color = vertexAt(list, 0).color;
    EXPECT_EQ(color & 0xff, 127u);
    EXPECT_EQ((color >> 8) & 0xff, 63u);
    EXPECT_EQ((color >> 16) & 0xff, 0u);
    EXPECT_EQ(color >> 24, 127u);
    // Rotating by +90 turns the x axis toward negative y.
    struct Want {
        float x, y, s, t;
    } want[] = {{100, 50, 0.25f, 0.5f}, {100, 40, 0.75f, 0.5f}, {120, 40, 0.75f, 1}, {120, 50, 0.25f, 1}};
    // The local corner (10, 20) lands at (100 + 20, 50 - 10) = (120, 40). The tangent is the
    // direction of the turned x axis, (0, -1), and is the same at all four corners.
    for (int i = 0; i < 4; ++i) {
        auto v = vertexAt(list, i);
        EXPECT_NEAR(v.x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(v.y, want[i].y, 1e-4) << i;
        EXPECT_FLOAT_EQ(v.s, want[i].s) << i;
        EXPECT_FLOAT_EQ(v.t, want[i].t) << i;
        EXPECT_NEAR(v.tx, 0, 1e-6) << i;
        EXPECT_NEAR(v.ty, -1, 1e-6) << i;
        EXPECT_EQ(v.color, color) << i;
    }
}

TEST(RenderDrawList, PackedColourTable) {
    struct Case {
        float r, g, b, a;
        uint32_t packed;
    } cases[] = {
        {1, 1, 1, 1, 0xffffffffu},
        {1, 0.5f, 0, 0.5f, 0x7f003f7fu},
        {0, 0, 0, 0, 0u},
        {0.2f, 0.4f, 0.6f, 1, 0xff996633u},
    };
    // Red sits in the lowest byte and alpha in the highest, so 0.2, 0.4, 0.6 (0x33, 0x66, 0x99) at
    // full alpha read backwards as 0xff996633. The separate alpha value is kept as a float and not
    // truncated.
    for (const auto& c : cases) {
        c_DrawList list;
        list.p_SetColor2(c.r, c.g, c.b, c.a);
        EXPECT_EQ(list.m__pmcolor, c.packed) << c.r << "," << c.g << "," << c.b << "," << c.a;
        EXPECT_FLOAT_EQ(list.m__alpha255, c.a * 255);
    }
    c_DrawList list;
    // The integer form is 0xRRGGBB. Setting alpha afterwards must leave the colour read back
    // unchanged, since premultiplying affects the packed value only.
    list.p_SetColor3(0x336699);
    std::vector<float> rgb(3, -1);
    list.p_SetAlpha(0.25f);
    list.p_GetColor(rgb);
    EXPECT_FLOAT_EQ(rgb[0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[1], 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0x99 / 255.0f);
    // The length of the vector decides what is returned: three entries receive the colour alone,
    // and a fourth receives alpha too.
    std::vector<float> rgba(4, -1);
    list.p_GetColor(rgba);
    EXPECT_FLOAT_EQ(rgba[3], 0.25f);
}

TEST(RenderDrawList, TransformsActInLocalSpace) {
    struct Case {
        const char* what;
        std::function<void(c_DrawList&)> apply;
        std::array<float, 6> matrix;
    } cases[] = {
        {"translate then scale",
         [](c_DrawList& l) {
             l.p_Translate(10, 20);
             l.p_Scale(2, 3);
         },
         {2, 0, 0, 3, 10, 20}},
        {"scale then translate",
         [](c_DrawList& l) {
             l.p_Scale(2, 3);
             l.p_Translate(10, 20);
         },
         {2, 0, 0, 3, 20, 60}},
        {"rotate 90", [](c_DrawList& l) { l.p_Rotate(90); }, {0, -1, 1, 0, 0, 0}},
        {"translate rotate scale",
         [](c_DrawList& l) { l.p_TranslateRotateScale(5, 6, 90, 2, 2); },
         {0, -2, 2, 0, 5, 6}},
        {"set then transform",
         [](c_DrawList& l) {
             l.p_SetMatrix(1, 0, 0, 1, 3, 4);
             l.p_Transform(1, 0, 0, 1, 1, 1);
         },
         {1, 0, 0, 1, 4, 5}},
        {"reset",
         [](c_DrawList& l) {
             l.p_Scale(7, 7);
             l.p_ResetMatrix();
         },
         {1, 0, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        c_DrawList list;
        c.apply(list);
        // The vector starts empty, so the loop below relies on p_GetMatrix giving it six elements.
        std::vector<float> m;
        list.p_GetMatrix(m);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(m[i], c.matrix[i], 1e-5) << c.what << ", element " << i;
    }
}

TEST(RenderDrawList, MatrixStackIsARingOf64) {
    c_DrawList list;
    // Push 65 distinct transforms: translation k before push k.
    for (int k = 0; k < 65; ++k) {
        list.p_SetMatrix(1, 0, 0, 1, static_cast<float>(k), 0);
        list.p_PushMatrix();
    }
    std::vector<float> m;
    for (int k = 64; k >= 0; --k) {
        list.p_PopMatrix();
        list.p_GetMatrix(m);
        // The 65th push overwrote the first entry of the ring, so the last
        // pop finds the 65th push's transform again.
        const float expected = k == 0 ? 64.0f : static_cast<float>(k);
        EXPECT_EQ(m[4], expected) << "pop for push " << k;
    }

    c_DrawList fresh;
    fresh.p_Translate(9, 9);
    // The stack pointer counts floats, six to a matrix: going back from 0 wraps to 64 * 6 - 6 =
    // 378.
    fresh.p_PopMatrix();  // unmatched: the ring's last entry, zeros
    fresh.p_GetMatrix(m);
    EXPECT_EQ(m, std::vector<float>({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fresh.m__matrixSp, 378);
}

TEST(RenderDrawList, ResetKeepsStateAndRecyclesOps) {
    auto a = fakeMaterial();
    c_DrawList list;
    list.p_SetColor2(0.5f, 0.5f, 0.5f, 1);
    list.p_Translate(3, 4);
    list.p_SetBlendMode(2);
    list.p_DrawRect(0, 0, 1, 1, a);
    auto op = list.m__ops[0];
    // The idle ops are shared by all lists in the process, so only the change in their number can
    // be tested, not the number itself.
    const size_t freeBefore = bb_graphics2_freeOps.size();
    list.p_Reset();
    EXPECT_TRUE(list.p_IsEmpty());
    EXPECT_TRUE(list.m__ops.empty());
    // The current op goes back to the shared null op. If it still pointed at the recycled op, the
    // next rectangle could extend an op that is no longer in the list.
    EXPECT_EQ(list.m__currentOp, bb_graphics2_nullOp);
    // An idle op drops its material, so the pool does not keep materials alive.
    EXPECT_EQ(op->m_material, nullptr);
    EXPECT_EQ(bb_graphics2_freeOps.size(), freeBefore + 1);
    // Reset empties the recorded drawing only; transform, colour and blend mode carry over to the
    // next one.
    EXPECT_EQ(list.m__tx, 3);
    EXPECT_EQ(list.m__color[0], 0.5f);
    EXPECT_EQ(list.p_BlendMode(), 2);

    // The next primitive opens a new op even with the same material; it
    // reuses the idle one.
    list.p_DrawRect(0, 0, 1, 1, a);
    ASSERT_EQ(list.m__ops.size(), 1u);
    EXPECT_EQ(list.m__ops[0], op);
    EXPECT_EQ(bb_graphics2_freeOps.size(), freeBefore);
    EXPECT_EQ(vertexAt(list, 0).x, 3);
    list.p_Reset();
}

TEST(RenderDrawList, BufferGrowsByHalfAndKeepsVertices) {
    c_DrawList list;
    ASSERT_EQ(list.m__data.size(), 4096u);
    // A rectangle takes 4 * 28 = 112 bytes, so 36 of them fit in 4096 and the 37th makes the
    // buffer grow to 4096 * 1.5 = 6144.
    for (int i = 0; i < 40; ++i) list.p_DrawRect(static_cast<float>(i), 0, 1, 1);
    // 40 quads = 4480 bytes: the buffer grew to 6144.
    EXPECT_EQ(list.m__data.size(), 6144u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(vertexAt(list, i * 4).x, static_cast<float>(i));
    // Growing by half would give 9216 bytes, too few for this polygon, so the buffer takes the
    // exact size needed: 4480 + 65520 = 70000. Reset keeps that size.
    list.p_DrawPoly(std::vector<float>(4680, 0.0f));
    EXPECT_EQ(list.m__data.size(), 4480u + 2340u * 28u);
    list.p_Reset();
    EXPECT_EQ(list.m__data.size(), 4480u + 2340u * 28u);
}

TEST(RenderDrawList, IndexedPrimitivesRefuseIndexesOutsideThePoints) {
    c_DrawList list;
    const std::vector<float> xy = {0, 0, 10, 0, 10, 10, 0, 10};
    // Indexes are resolved while recording: two triangles over four points store 6 full vertices,
    // and the last one is point 3, (0, 10).
    list.p_DrawIndexedPrimitives(3, 2, xy, {0, 1, 2, 0, 2, 3});
    ASSERT_EQ(vertexCount(list), 6);
    EXPECT_EQ(vertexAt(list, 5).y, 10);
    EXPECT_EQ(vertexAt(list, 5).x, 0);
    list.p_Reset();
    struct Case {
        const char* what;
        std::vector<int32_t> indices;
    } cases[] = {{"index past the points", {0, 1, 4}}, {"negative index", {0, -1, 2}}, {"too few indexes", {0, 1}}};
    // A bad index refuses the whole call, even when earlier indexes were good. The list is not
    // reset between cases, so vertices left by one case would fail the later ones too.
    for (const auto& c : cases) {
        list.p_DrawIndexedPrimitives(3, 1, xy, c.indices);
        EXPECT_TRUE(list.p_IsEmpty()) << c.what;
    }
    // One primitive must fit playback's vertex buffer of 2340 vertices.
    list.p_DrawIndexedPrimitives(2341, 1, xy, std::vector<int32_t>(2341, 1));
    EXPECT_TRUE(list.p_IsEmpty());
    list.p_DrawIndexedPrimitives(2340, 1, xy, std::vector<int32_t>(2340, 1));
    EXPECT_EQ(vertexCount(list), 2340);
}

TEST(RenderDrawList, ImagesUseHandleRectangleAndRecordCasters) {
    c_DrawList list;
    // The image covers texels 50..150 by 20..70 of a 200 x 100 texture. With its handle in the
    // middle and drawn at (10, 10), it spans x from 10 - 50 = -40 to 60 and y from 10 - 25 = -15
    // to 35.
    auto image = fakeImage(200, 100, 50, 20, 100, 50, 0.5f, 0.5f);
    auto caster = c_ShadowCaster::m_new();
    caster->m__verts = {1, 2, 3, 4, 5};  // the odd trailing value is ignored
    image->m__caster = caster;
    list.p_DrawImage4(image, 10, 10);
    ASSERT_EQ(vertexCount(list), 4);
    EXPECT_EQ(list.m__ops[0]->m_material, image->m__material);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).x, -40);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).y, -15);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).s, 0.25f);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).t, 0.2f);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).x, 60);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).s, 0.75f);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).t, 0.7f);
    ASSERT_EQ(list.m__casters.size(), 1u);
    // Caster points are stored already transformed, each moved by the image position (10, 10).
    EXPECT_EQ(list.m__casterVerts, std::vector<float>({11, 12, 13, 14}));
    // The matrix is restored after the image.
    EXPECT_EQ(list.m__tx, 0);
    list.p_Reset();
    EXPECT_TRUE(list.m__casters.empty());
    EXPECT_TRUE(list.m__casterVerts.empty());

    // A sub-rectangle of the image's texture, in integer texels.
    list.p_DrawRect3(0, 0, image, 10, 5, 20, 10);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).s, 60.0f / 200);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).t, 25.0f / 100);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).s, 80.0f / 200);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).x, 20);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).y, 10);
    list.p_Reset();
}

TEST(RenderDrawList, TextDrawsOneCellPerKnownCharacterWithAlignment) {
    auto page = fakeImage(960, 18, 0, 0, 960, 18, 0.5f, 0.5f);
    // Each of the 96 cells is 960 / 96 = 10 texels wide, and the padding takes one texel off each
    // side, leaving glyphs of 8 x 16.
    auto font = c_Font2::m_new({page}, 1, c_Font2::m_GridGlyphs(960, 18, 32, 96, true), 32, 16);
    c_DrawList list;
    list.p_SetFont(font);
    // Tab and e-acute have no glyph: skipped, no advance.
    list.p_DrawText("A\tB\xc3\xa9", 100, 50, 0.5f, 1.0f);
    // Only A and B are drawn, 4 vertices each. The two glyphs are 8 wide, so the pen starts at 100
    // - 0.5 * 16 = 92 and the top lies at 50 - 1.0 * 16 = 34.
    ASSERT_EQ(vertexCount(list), 8);
    // Width 16, height 16: pen starts at 92, top at 34.
    EXPECT_FLOAT_EQ(vertexAt(list, 0).x, 92);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).y, 34);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).y, 50);
    // Vertex 4 is the first corner of B, one advance of 8 after A; the tab between them adds
    // nothing.
    EXPECT_FLOAT_EQ(vertexAt(list, 4).x, 100);
    // A is cell 33: texels 331..339, rows 1..17.
    EXPECT_FLOAT_EQ(vertexAt(list, 0).s, 331.0f / 960);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).s, 339.0f / 960);
    EXPECT_FLOAT_EQ(vertexAt(list, 0).t, 1.0f / 18);
    EXPECT_FLOAT_EQ(vertexAt(list, 2).t, 17.0f / 18);
    list.p_Reset();
}

TEST(RenderDrawList, EmptyListsTouchNoGl) {
    // No GL context exists in this process: any GL call would end it.
    c_DrawList list;
    // There is little to compare here: the test passes if the process survives the calls.
    list.p_Render2();
    list.p_Flush();
    auto canvas = bb_New<c_Canvas>();
    canvas->p_FlushPrims();
    SUCCEED();
}

TEST(RenderDrawList, NullImagesDrawNothing) {
    // A failed image load reaches the drawing code as null.
    c_DrawList list;
    list.p_DrawImage(nullptr);
    list.p_DrawImage2(nullptr, 1, 2, 30, 2, 2);
    list.p_DrawImage4(nullptr, 1, 2);
    list.p_DrawRect3(0, 0, nullptr, 0, 0, 4, 4);
    list.p_DrawRect4(0, 0, 4, 4, nullptr);
    EXPECT_TRUE(list.p_IsEmpty());
    EXPECT_TRUE(list.m__ops.empty());
    // The stack pointer is back at 0, so no refused image left a pushed matrix behind.
    EXPECT_EQ(list.m__matrixSp, 0);
    // A sheet cell made from a null sheet is itself null, so a failed load passes on to its cells.
    EXPECT_FALSE(c_ImageSheeted::m_new(nullptr, 0, 0, 4, 4, 0, 0));
}
