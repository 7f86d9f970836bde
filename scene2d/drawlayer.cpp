/*
 * Sets up a canvas layer and turns its shape, image and text calls into draws on the underlying
 * c_DrawList. The settings methods just store values, which no drawing method here reads. Images
 * and the plain line go on to the base list, pies, polygons and arcs go to c_NoodleShape, and
 * thick or tapered lines are cut into triangles here. Text looks its font up in the static cache
 * of c_ZelCanvas, and the first call for an unknown name spends itself on asking for the load.
 */
#include "scene2d/drawlayer.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "engine/graphics2.h"
#include "engine/gridfont.h"
#include "engine/image2.h"
#include "geom/zelcolor.h"
#include "scene2d/glyphfont.h"
#include "scene2d/noodleshape.h"
#include "scene2d/zelcanvas.h"

Ref<c_DrawLayer> c_DrawLayer::m_new(const std::string& name, bool isStatic, const Ref<c_ZelCanvas>& canvas,
                                    int32_t priority, float zoom) {
    auto layer = bb_New<c_DrawLayer>();
    // Without a canvas the layer keeps the font and material that c_DrawList starts with.
    if (canvas) {
        layer->p_SetFont(canvas->p_Font());
        layer->p_SetDefaultMaterial(canvas->p_DefaultMaterial());
    }
    layer->m_name = name;
    layer->m_static = isStatic;
    layer->m_canvas = canvas;
    layer->m_priority = priority;
    layer->m_zoom = zoom;
    return layer;
}

void c_DrawLayer::p_SetDist(float d, bool scaleZoom) {
    m_dist = std::max(d, 0.1f);
    // Repeated calls multiply up. From zoom 2, d = 0.05 stores a distance of 0.1 and a zoom of
    // 0.1; a second such call leaves the distance alone but takes the zoom to 0.005.
    if (scaleZoom) m_zoom *= d;
}

void c_DrawLayer::p_SetParallax(float x, float y) { m_parallax->p_Set11(x, y); }

void c_DrawLayer::p_CopyLayer(const c_DrawLayer& other, bool withMatrix) {
    m_static = other.m_static;
    m_screenFixed = other.m_screenFixed;
    // The values go into this layer's own vectors. Assigning the Refs instead would tie both
    // layers to one object, so that moving one moved the other.
    m_position->p_Copy(*other.m_position);
    m_parallax->p_Copy(*other.m_parallax);
    m_scaleDivisor = other.m_scaleDivisor;
    m_zoom = other.m_zoom;
    // m_dist is a public field, so the other layer may hold a value that did not pass through
    // p_SetDist; the minimum is applied again.
    m_dist = std::max(other.m_dist, 0.1f);
    m_rotation = other.m_rotation;
    if (withMatrix) p_CopyLayerMatrix(other);
}

void c_DrawLayer::p_CopyLayerMatrix(const c_DrawLayer& other) {
    p_SetMatrix(other.m__ix, other.m__iy, other.m__jx, other.m__jy, other.m__tx, other.m__ty);
}

void c_DrawLayer::p_SetColorVector(const c_Vector3& v) { p_SetColor(v.p_x(), v.p_y(), v.p_z()); }

void c_DrawLayer::p_ApplyColor(const c_ZelColor& colour) {
    p_SetColor2(colour.m_rgb->p_x(), colour.m_rgb->p_y(), colour.m_rgb->p_z(), colour.m_alpha);
}

void c_DrawLayer::p_DrawImage(const Ref<c_Image2>& image) {
    // The cast gives null for a plain image and for a null Ref alike, and both go on to the base
    // list.
    if (auto sheeted = std::dynamic_pointer_cast<c_ImageSheeted>(image)) {
        const auto cx = static_cast<int32_t>(sheeted->m_cellX), cy = static_cast<int32_t>(sheeted->m_cellY);
        const auto cw = static_cast<int32_t>(sheeted->m_cellW), ch = static_cast<int32_t>(sheeted->m_cellH);
        // Source and target share one whole-number size, so the cell is not stretched; fractions
        // in the cell fields are cut off.
        p_DrawRect2(0, 0, static_cast<float>(cw), static_cast<float>(ch), image, cx, cy, cw, ch);
        return;
    }
    c_DrawList::p_DrawImage(image);
}

// The draw list's versions call the virtual p_DrawImage, so these reach the
// layer's own and sheet frames are drawn as cells.
void c_DrawLayer::p_DrawImage2(const Ref<c_Image2>& image, float x, float y, float deg, float sx, float sy) {
    c_DrawList::p_DrawImage2(image, x, y, deg, sx, sy);
}

void c_DrawLayer::p_DrawImage4(const Ref<c_Image2>& image, float x, float y) { c_DrawList::p_DrawImage4(image, x, y); }

void c_DrawLayer::p_DrawFont(const std::string& text, int32_t x, int32_t y, const std::string& fontName,
                             int32_t align) {
    if (fontName.empty()) return;
    auto it = c_ZelCanvas::m_loadedFonts.find(fontName);
    // A name absent from the map has not been tried yet, while a name present with a null font has
    // failed to load and falls through to the grid font below.
    if (it == c_ZelCanvas::m_loadedFonts.end()) {
        bb_printlog_PrintError(true, "Font '" + fontName + "' not loaded, attempting to load...");
        c_ZelCanvas::m_LoadGlyphFont(fontName);
        return;
    }
    const Ref<c_GlyphFont>& font = it->second;
    // A font that could not be loaded was reported when it was tried; its
    // text still shows, in the grid font.
    int32_t width = 0;
    if (font) {
        width = font->p_TextWidth(text);
    } else if (p_Font()) {
        width = static_cast<int32_t>(p_Font()->p_TextWidth(text));
    } else {
        return;
    }
    int32_t left;
    // For x = 200 and width 101, align 1 gives 200 - 50 = 150 and align 2 gives 99.
    switch (align) {
    case 0: left = x; break;
    case 1: left = x - width / 2; break;
    case 2: left = x - width; break;
    default: return;
    }
    if (font) {
        font->p_DrawText(*this, text, static_cast<float>(left), static_cast<float>(y));
    } else {
        p_DrawText(text, static_cast<float>(left), static_cast<float>(y));
    }
}

// A polygon is a pie over a full turn, with its corner count passed as the pie's n and its
// rotation as the start angle.
void c_DrawLayer::p_DrawPolygon(float cx, float cy, float r, int32_t n, float rotation) {
    c_NoodleShape::m_DrawPie(*this, cx, cy, r, r, rotation, rotation + 360, n);
}

void c_DrawLayer::p_DrawPie(float cx, float cy, float r, float start, float end, int32_t n) {
    c_NoodleShape::m_DrawPie(*this, cx, cy, r, r, start, end, n);
}

void c_DrawLayer::p_DrawArcOutline(float cx, float cy, float r, int32_t n, float start, float end, float thickness) {
    // The same half-pixel shift as in p_DrawPolygonOutline and p_DrawLine2; the filled shapes
    // above are passed on unshifted.
    cx -= 0.5f;
    cy -= 0.5f;
    c_NoodleShape::m_DrawArcOutline(*this, cx, cy, r, r, start, end, n, thickness);
    // Without round caps the joints of thick segments show gaps; a second,
    // finer pass over the same arc closes them.
    if (!c_NoodleShape::m_DefaultRounded)
        c_NoodleShape::m_DrawArcOutline(*this, cx, cy, r, r, start, end, n + 3, thickness);
}

void c_DrawLayer::p_DrawPolygonOutline(float cx, float cy, float r, int32_t n, float rotation, float thickness) {
    c_NoodleShape::m_DrawArcOutline(*this, cx - 0.5f, cy - 0.5f, r, r, rotation, rotation + 360, n, thickness);
}

void c_DrawLayer::p_DrawLine2(float x1, float y1, float x2, float y2) {
    p_DrawLine(x1 - 0.5f, y1 - 0.5f, x2 - 0.5f, y2 - 0.5f);
}

// For (0, 0) to (10, 0) and width 4 the angle is 180 + 90 = 270 degrees, so c is about 0 and s is
// -2. A segment of no length is harmless here: atan2(0, 0) is 0, with no division by the length.
void c_DrawLayer::m_SideOffset(float x1, float y1, float x2, float y2, float width, float& c, float& s) {
    const float a = std::atan2(y1 - y2, x1 - x2) / bb_graphics2_D2R + 90.0f;
    c = std::cos(a * bb_graphics2_D2R) * width / 2;
    s = std::sin(a * bb_graphics2_D2R) * width / 2;
}

void c_DrawLayer::p_DrawThickLine(float x1, float y1, float x2, float y2, float width) {
    float c, s;
    m_SideOffset(x1, y1, x2, y2, width, c, s);
    const float p0x = x1 + c, p0y = y1 + s, p1x = x1 - c, p1y = y1 - s;
    const float p2x = x2 + c, p2y = y2 + s, p3x = x2 - c, p3y = y2 - s;
    // The corners p0, p1, p3, p2 run round the rectangle, and the two triangles share its diagonal
    // p0-p3.
    p_DrawTriangle(p0x, p0y, p1x, p1y, p3x, p3y);
    p_DrawTriangle(p0x, p0y, p2x, p2y, p3x, p3y);
}

void c_DrawLayer::p_DrawTaperedLine(float x1, float y1, float x2, float y2, float width) {
    float c, s;
    m_SideOffset(x1, y1, x2, y2, width, c, s);
    const float mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    // Both triangles have the segment itself as one side. For (0, 0) to (10, 0) and width 4 their
    // third corners are about (5, -2) and (5, 2).
    p_DrawTriangle(x1, y1, mx + c, my + s, x2, y2);
    p_DrawTriangle(x1, y1, mx - c, my - s, x2, y2);
}
