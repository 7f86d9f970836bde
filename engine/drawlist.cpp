/*
 * Turns drawing calls into transformed, coloured vertices and a list of ops that says how to draw
 * them. A shape method first calls p_BeginPrim or p_BeginPrims, which reserves room and picks the
 * op, and then p_PrimVert once for each vertex it announced; the two must agree, because the op is
 * counted in advance while the write offset moves with each vertex. Matrix, colour and blend mode
 * are read while recording, so later changes leave recorded vertices alone. p_Reset empties the
 * list and hands its ops to a pool shared by all lists.
 */
#include "engine/drawlist.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/gridfont.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/renderinit.h"
#include "engine/shader.h"
#include "engine/texture.h"

std::vector<Ref<c_DrawOp>> bb_graphics2_freeOps;
Ref<c_DrawOp> bb_graphics2_nullOp = bb_New<c_DrawOp>();

Ref<c_DrawList> c_DrawList::m_new() {
    auto list = bb_New<c_DrawList>();
    list->p_InitDrawList();
    return list;
}

// Without the fast shader a new list's default material stays null, and a primitive drawn without
// a material then records an op whose material is null.
void c_DrawList::p_InitDrawList() {
    bb_graphics2_InitNacre2();
    m__font = bb_graphics2_defaultFont;
    if (bb_graphics2_fastShader) m__defaultMaterial = bb_graphics2_fastShader->p_DefaultMaterial();
}

// ---------------------------------------------------------------- transform

void c_DrawList::p_Transform(float a, float b, float c, float d, float e, float f) {
    // The old axes are copied first because each new axis mixes both of them. The offset also goes
    // through the old axes: after a scale by 2, a translation by (10, 0) adds 20 to m__tx.
    const float ix = m__ix, iy = m__iy, jx = m__jx, jy = m__jy;
    m__ix = a * ix + b * jx;
    m__iy = a * iy + b * jy;
    m__jx = c * ix + d * jx;
    m__jy = c * iy + d * jy;
    m__tx = e * ix + f * jx + m__tx;
    m__ty = e * iy + f * jy + m__ty;
}

void c_DrawList::p_Translate(float x, float y) { p_Transform(1, 0, 0, 1, x, y); }

// From the identity, 90 degrees sends the point (1, 0) to (0, -1), which is counter-clockwise when
// y grows downwards.
void c_DrawList::p_Rotate(float deg) {
    const float r = deg * bb_graphics2_D2R;
    const float c = std::cos(r), s = std::sin(r);
    p_Transform(c, -s, s, c, 0, 0);
}

void c_DrawList::p_Scale(float sx, float sy) { p_Transform(sx, 0, 0, sy, 0, 0); }

void c_DrawList::p_TranslateRotate(float x, float y, float deg) {
    p_Translate(x, y);
    p_Rotate(deg);
}

// A point is scaled first, then rotated, then moved, the reverse of the call order. With x = 10,
// no rotation and a scale of 2, the local point (1, 0) lands at (12, 0).
void c_DrawList::p_TranslateRotateScale(float x, float y, float deg, float sx, float sy) {
    p_Translate(x, y);
    p_Rotate(deg);
    p_Scale(sx, sy);
}

void c_DrawList::p_SetMatrix(float ix, float iy, float jx, float jy, float tx, float ty) {
    m__ix = ix;
    m__iy = iy;
    m__jx = jx;
    m__jy = jy;
    m__tx = tx;
    m__ty = ty;
}

// A short vector grows to six elements; a longer one keeps its size and whatever follows the
// sixth.
void c_DrawList::p_GetMatrix(std::vector<float>& out) const {
    if (out.size() < 6) out.resize(6);
    out[0] = m__ix;
    out[1] = m__iy;
    out[2] = m__jx;
    out[3] = m__jy;
    out[4] = m__tx;
    out[5] = m__ty;
}

void c_DrawList::p_ResetMatrix() { p_SetMatrix(1, 0, 0, 1, 0, 0); }

void c_DrawList::p_PushMatrix() {
    float* m = &m__matrixStack[static_cast<size_t>(m__matrixSp)];
    m[0] = m__ix;
    m[1] = m__iy;
    m[2] = m__jx;
    m[3] = m__jy;
    m[4] = m__tx;
    m[5] = m__ty;
    // m__matrixSp counts floats, six to a matrix, and stays between 0 and 378. The 64th push from
    // 0 reaches 384 and wraps to 0.
    m__matrixSp += 6;
    if (m__matrixSp >= 384) m__matrixSp = 0;
}

void c_DrawList::p_PopMatrix() {
    m__matrixSp -= 6;
    if (m__matrixSp < 0) m__matrixSp = 378;
    const float* m = &m__matrixStack[static_cast<size_t>(m__matrixSp)];
    p_SetMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
}

// ---------------------------------------------------------------- state

namespace {

// Truncation toward zero into one colour byte; out-of-range values wrap as
// the packing has always done, without undefined conversions.
uint32_t truncByte(float v) {
    // NaN compares unequal to itself and becomes 0, since converting it to an integer is
    // undefined.
    if (!(v == v)) return 0;
    double d = std::trunc(static_cast<double>(v));
    // The limits keep the cast to int32_t defined; the mask then keeps the low byte, so 300 gives
    // 44 and -1 gives 255.
    if (d > 2147483647.0) d = 2147483647.0;
    if (d < -2147483648.0) d = -2147483648.0;
    return static_cast<uint32_t>(static_cast<int32_t>(d)) & 0xffu;
}

}  // namespace

// Must run after each change to m__color, since p_PrimVert reads only the packed value. Red goes
// into the low byte and alpha into the high one. Colour (1, 0.5, 0, 0.5) has an alpha of 127.5,
// which gives red 127, green 63, blue 0 and alpha 127, packed as 0x7f003f7f.
void c_DrawList::p_UpdatePackedColor() {
    m__alpha255 = m__color[3] * 255.0f;
    const float a = m__alpha255;
    m__pmcolor = truncByte(m__color[0] * a) | (truncByte(m__color[1] * a) << 8) | (truncByte(m__color[2] * a) << 16) |
                 (truncByte(a) << 24);
}

void c_DrawList::p_SetColor(float r, float g, float b) {
    m__color[0] = r;
    m__color[1] = g;
    m__color[2] = b;
    p_UpdatePackedColor();
}

void c_DrawList::p_SetColor2(float r, float g, float b, float a) {
    m__color = {r, g, b, a};
    p_UpdatePackedColor();
}

void c_DrawList::p_SetAlpha(float a) {
    m__color[3] = a;
    p_UpdatePackedColor();
}

// Takes 0xRRGGBB. The top byte is ignored and the current alpha stays.
void c_DrawList::p_SetColor3(int32_t rgb) {
    const uint32_t v = static_cast<uint32_t>(rgb);
    p_SetColor(static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
               static_cast<float>(v & 0xff) / 255.0f);
}

// Fills only the elements the vector already has and never resizes it; alpha needs a fourth one.
void c_DrawList::p_GetColor(std::vector<float>& out) const {
    for (size_t i = 0; i < 3 && i < out.size(); ++i) out[i] = m__color[i];
    if (out.size() >= 4) out[3] = m__color[3];
}

void c_DrawList::p_SetFont(const Ref<c_Font2>& font) { m__font = font ? font : bb_graphics2_defaultFont; }

// ---------------------------------------------------------------- recording

void c_DrawList::p_BeginPrim(const Ref<c_Material>& material, int32_t order) { p_BeginPrims(material, order, 1); }

void c_DrawList::p_BeginPrims(const Ref<c_Material>& material, int32_t order, int32_t count) {
    const Ref<c_Material>& mat = material ? material : m__defaultMaterial;
    // Worked out in 64 bits so that a large order times count cannot overflow here. The initial
    // 4096 bytes hold 36 quads of 112 bytes; the 37th needs 4144, and the buffer grows by half to
    // 6144. Growing replaces the storage, so pointers into m__data do not survive this call.
    const int64_t needed = int64_t(m__writeOffset) + int64_t(bb_graphics2_VertexBytes) * order * count;
    const int64_t length = static_cast<int64_t>(m__data.size());
    if (length < needed) {
        std::vector<uint8_t> grown(static_cast<size_t>(std::max(needed, length + length / 2)));
        std::memcpy(grown.data(), m__data.data(), static_cast<size_t>(m__writeOffset));
        m__data.swap(grown);
    }
    // Only the latest op can be extended, which preserves the painting order: materials A, B, A
    // make three ops, while two quads in a row with equal state make one op with a count of 8. The
    // null op is shared between lists and must not collect vertices.
    if (m__currentOp != bb_graphics2_nullOp && mat == m__currentOp->m_material && m__blend == m__currentOp->m_blend &&
        order == m__currentOp->m_order) {
        m__currentOp->m_count += order * count;
        return;
    }
    Ref<c_DrawOp> op;
    if (!bb_graphics2_freeOps.empty()) {
        op = bb_graphics2_freeOps.back();
        bb_graphics2_freeOps.pop_back();
    } else {
        op = bb_New<c_DrawOp>();
    }
    // A pooled op still holds the blend mode, order and count of its last use, so all four fields
    // are set.
    op->m_material = mat;
    op->m_blend = m__blend;
    op->m_order = order;
    op->m_count = order * count;
    m__currentOp = op;
    m__ops.push_back(op);
}

// Does no bounds check: the room must have been reserved by p_BeginPrims. The matrix's x axis is
// stored as the tangent without being normalised, so it carries the scale too. Colour is taken per
// vertex.
void c_DrawList::p_PrimVert(float x, float y, float s, float t) {
    const float px = m__ix * x + m__jx * y + m__tx;
    const float py = m__iy * x + m__jy * y + m__ty;
    uint8_t* p = m__data.data() + m__writeOffset;
    const float f[6] = {px, py, s, t, m__ix, m__iy};
    std::memcpy(p, f, sizeof(f));
    std::memcpy(p + 24, &m__pmcolor, 4);
    m__writeOffset += bb_graphics2_VertexBytes;
}

// The offsets mirror the layout written by p_PrimVert, so the two must change together.
c_DrawList::Vertex c_DrawList::p_VertexAt(int32_t index) const {
    Vertex v{};
    if (index < 0 || index >= p_VertexCount()) return v;
    const uint8_t* p = m__data.data() + int64_t(index) * bb_graphics2_VertexBytes;
    std::memcpy(&v.x, p, 4);
    std::memcpy(&v.y, p + 4, 4);
    std::memcpy(&v.s, p + 8, 4);
    std::memcpy(&v.t, p + 12, 4);
    std::memcpy(&v.tx, p + 16, 4);
    std::memcpy(&v.ty, p + 20, 4);
    std::memcpy(&v.color, p + 24, 4);
    return v;
}

void c_DrawList::p_DrawLine(float x0, float y0, float x1, float y1, const Ref<c_Material>& material, float s0, float t0,
                            float s1, float t1) {
    p_BeginPrim(material, 2);
    // The half unit moves whole coordinates to pixel centres when one unit is one pixel. It is
    // added before the transform, so a scale of 2 doubles it.
    p_PrimVert(x0 + 0.5f, y0 + 0.5f, s0, t0);
    p_PrimVert(x1 + 0.5f, y1 + 0.5f, s1, t1);
}

void c_DrawList::p_DrawRect(float x, float y, float w, float h, const Ref<c_Material>& material, float s0, float t0,
                            float s1, float t1) {
    const float x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    p_BeginPrim(material, 4);
    p_PrimVert(x0, y0, s0, t0);
    p_PrimVert(x1, y0, s1, t0);
    p_PrimVert(x1, y1, s1, t1);
    p_PrimVert(x0, y1, s0, t1);
}

// The source rectangle is in texels relative to the image's own corner in its texture, and is
// stretched to w by h. With m__x = 64, sx = 16, sw = 32 and a texture 256 wide, s runs from 80/256
// to 112/256.
void c_DrawList::p_DrawRect2(float x, float y, float w, float h, const Ref<c_Image2>& image, int32_t sx, int32_t sy,
                             int32_t sw, int32_t sh) {
    if (!image) return;
    float tw = 0, th = 0;
    const auto& texture = image->m__material ? image->m__material->p_ColorTexture() : nullptr;
    if (texture) {
        tw = static_cast<float>(texture->m_width);
        th = static_cast<float>(texture->m_height);
    }
    const float s0 = static_cast<float>(sx + image->m__x) / tw;
    const float t0 = static_cast<float>(sy + image->m__y) / th;
    const float s1 = static_cast<float>(sx + image->m__x + sw) / tw;
    const float t1 = static_cast<float>(sy + image->m__y + sh) / th;
    p_DrawRect(x, y, w, h, image->m__material, s0, t0, s1, t1);
}

void c_DrawList::p_DrawRect3(float x, float y, const Ref<c_Image2>& image, int32_t sx, int32_t sy, int32_t sw,
                             int32_t sh) {
    p_DrawRect2(x, y, static_cast<float>(sw), static_cast<float>(sh), image, sx, sy, sw, sh);
}

// Stretches the whole image over the given rectangle. Unlike p_DrawImage it ignores the image's
// own corner positions and adds no shadow caster.
void c_DrawList::p_DrawRect4(float x, float y, float w, float h, const Ref<c_Image2>& image) {
    if (!image) return;
    p_DrawRect(x, y, w, h, image->m__material, image->m__s0, image->m__t0, image->m__s1, image->m__t1);
}

void c_DrawList::p_DrawTriangle(float x0, float y0, float x1, float y1, float x2, float y2,
                                const Ref<c_Material>& material, float s0, float t0, float s1, float t1, float s2,
                                float t2) {
    p_BeginPrim(material, 3);
    p_PrimVert(x0, y0, s0, t0);
    p_PrimVert(x1, y1, s1, t1);
    p_PrimVert(x2, y2, s2, t2);
}

void c_DrawList::p_DrawPoly(const std::vector<float>& xy, const Ref<c_Material>& material) {
    // Six floats are three points. An odd last value is dropped, so 4681 floats still make 2340
    // points, the most that fit the playback buffer.
    if (xy.size() < 6 || xy.size() > 4681) return;
    const int32_t n = static_cast<int32_t>(xy.size() / 2);
    p_BeginPrim(material, n);
    for (int32_t i = 0; i < n; ++i) p_PrimVert(xy[2 * i], xy[2 * i + 1], 0, 0);
}

void c_DrawList::p_DrawOval(float x, float y, float w, float h, const Ref<c_Material>& material) {
    const float rx = w * 0.5f, ry = h * 0.5f;
    // Estimates the size after the transform by scaling each radius with the length of its matrix
    // axis, so enlarged ovals get more points. A circle of radius 50 gives 100 points unscaled and
    // 200 at a scale of 2.
    const float span = std::fabs(rx) * std::sqrt(m__ix * m__ix + m__iy * m__iy) +
                       std::fabs(ry) * std::sqrt(m__jx * m__jx + m__jy * m__jy);
    int32_t n;
    // Written as a negation so that a NaN span also ends up with 12 points.
    if (!(span >= 12.0f)) {
        n = 12;
    } else if (span > 2340.0f) {
        n = 2340;
    } else {
        // Rounded down to a multiple of four, so 27 gives 24. Points then fall at 0, 90, 180 and
        // 270 degrees, and the outline reaches all four sides of its box.
        n = static_cast<int32_t>(span) & ~3;
    }
    p_BeginPrim(material, n);
    for (int32_t i = 0; i < n; ++i) {
        const float angle = static_cast<float>(i) * 360.0f / static_cast<float>(n) * bb_graphics2_D2R;
        p_PrimVert(x + rx + rx * std::cos(angle), y + ry + ry * std::sin(angle), 0, 0);
    }
}

void c_DrawList::p_DrawEllipse(float cx, float cy, float rx, float ry, const Ref<c_Material>& material) {
    p_DrawOval(cx - rx, cy - ry, 2 * rx, 2 * ry, material);
}

void c_DrawList::p_DrawCircle(float cx, float cy, float r, const Ref<c_Material>& material) {
    p_DrawOval(cx - r, cy - r, 2 * r, 2 * r, material);
}

void c_DrawList::p_DrawIndexedPrimitives(int32_t order, int32_t count, const std::vector<float>& xy,
                                         const std::vector<int32_t>& indices, const Ref<c_Material>& material) {
    if (order < 1 || count <= 0) return;
    // Playback uploads whole primitives into a buffer of 2340 vertices.
    if (bb_printlog_PrintError(order > bb_graphics2_VboVertices,
                               "DrawIndexedPrimitives: more than 2340 vertices per primitive"))
        return;
    const int64_t total = int64_t(order) * count;
    const int64_t points = static_cast<int64_t>(xy.size() / 2);
    // The list length is tested before any index is read, and the indices before anything is
    // recorded, so a refused call leaves the list unchanged. Order 3 with count 2 needs six
    // indices; extra ones are ignored.
    bool ok = total <= static_cast<int64_t>(indices.size());
    for (int64_t i = 0; ok && i < total; ++i)
        ok = indices[static_cast<size_t>(i)] >= 0 && indices[static_cast<size_t>(i)] < points;
    if (bb_printlog_PrintError(!ok, "DrawIndexedPrimitives: index outside the point list")) return;
    p_BeginPrims(material, order, count);
    for (int64_t i = 0; i < total; ++i) {
        const size_t k = static_cast<size_t>(indices[static_cast<size_t>(i)]);
        p_PrimVert(xy[2 * k], xy[2 * k + 1], 0, 0);
    }
}

void c_DrawList::p_DrawImage(const Ref<c_Image2>& image) {
    // An image that failed to load arrives here as null: nothing to draw.
    if (!image) return;
    p_BeginPrim(image->m__material, 4);
    p_PrimVert(image->m__x0, image->m__y0, image->m__s0, image->m__t0);
    p_PrimVert(image->m__x1, image->m__y0, image->m__s1, image->m__t0);
    p_PrimVert(image->m__x1, image->m__y1, image->m__s1, image->m__t1);
    p_PrimVert(image->m__x0, image->m__y1, image->m__s0, image->m__t1);
    // The caster is transformed by the matrix still in force here, so its outline follows the
    // image; in p_DrawImage2 and p_DrawImage4 this happens before the pop.
    if (image->m__caster) p_AddShadowCaster(image->m__caster);
}

void c_DrawList::p_DrawImage2(const Ref<c_Image2>& image, float x, float y, float deg, float sx, float sy) {
    p_PushMatrix();
    p_TranslateRotateScale(x, y, deg, sx, sy);
    // A virtual call, so a derived list that overrides p_DrawImage also receives images placed
    // through this method.
    p_DrawImage(image);
    p_PopMatrix();
}

void c_DrawList::p_DrawImage4(const Ref<c_Image2>& image, float x, float y) {
    p_PushMatrix();
    p_Translate(x, y);
    p_DrawImage(image);
    p_PopMatrix();
}

void c_DrawList::p_DrawText(const std::string& text, float x, float y, float xalign, float yalign) {
    if (!m__font) return;
    const c_Font2& font = *m__font;
    const float width = font.p_TextWidth(text);
    const float height = font.p_TextHeight(text);
    // The alignments are fractions of the text's size: 0 starts at x, 0.5 centres and 1 ends at x.
    // Text 80 wide at x = 100 with xalign 0.5 starts at 60.
    float pen = x - width * xalign;
    const float top = y - height * yalign;
    for (uint32_t code : bb_text_Decode(text)) {
        // Larger codes would not fit the signed glyph index.
        if (code > 0x7fffffffu) continue;
        auto glyph = font.p_GetGlyph(static_cast<int32_t>(code));
        // A character without a glyph takes up no space, whereas a glyph without a usable page
        // draws nothing but still advances the pen.
        if (!glyph) continue;
        if (glyph->m_page >= 0 && glyph->m_page < static_cast<int32_t>(font.m__pages.size()) &&
            font.m__pages[static_cast<size_t>(glyph->m_page)]) {
            p_DrawRect2(pen + static_cast<float>(glyph->m_offsetX), top + static_cast<float>(glyph->m_offsetY),
                        static_cast<float>(glyph->m_width), static_cast<float>(glyph->m_height),
                        font.m__pages[static_cast<size_t>(glyph->m_page)], glyph->m_x, glyph->m_y, glyph->m_width,
                        glyph->m_height);
        }
        pen += static_cast<float>(glyph->m_advance);
    }
}

// The caster must not be null. Points of successive casters are stored end to end with no
// separator, in the same order as m__casters.
void c_DrawList::p_AddShadowCaster(const Ref<c_ShadowCaster>& caster) {
    m__casters.push_back(caster);
    const auto& v = caster->m__verts;
    for (size_t i = 0; 2 * i + 1 < v.size(); ++i) {
        const float x = v[2 * i], y = v[2 * i + 1];
        m__casterVerts.push_back(m__ix * x + m__jx * y + m__tx);
        m__casterVerts.push_back(m__iy * x + m__jy * y + m__ty);
    }
}

// Starts a new recording but keeps the buffer's size, matrix, colour, blend mode and font.
void c_DrawList::p_Reset() {
    m__writeOffset = 0;
    for (auto& op : m__ops) {
        // Dropping the material keeps idle ops in the pool from holding it alive.
        op->m_material = nullptr;
        bb_graphics2_freeOps.push_back(op);
    }
    m__ops.clear();
    // The old op now belongs to the pool. If it stayed current, the next matching primitive would
    // be counted on an op that is no longer in m__ops, and another list might already be using it.
    m__currentOp = bb_graphics2_nullOp;
    m__casters.clear();
    m__casterVerts.clear();
}
