/*
 * Gives each kind of sprite its setup, size and drawing, and builds polygon sprites from SVG
 * drawings and polygon lists. Setup stores the shape and brings m_size into line with it; code
 * that changes a shape later must do the same. Polygon setup funnels from p_Init8 through p_Init7
 * into p_Init6, where triangle indices are checked before drawing can use them. Each draw method
 * issues its calls to the given layer and then clears m_highlighted, so a highlight lasts for one
 * draw and must be set again for the next.
 */
#include "scene2d/spritekinds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "core/fatal.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/graphics.h"
#include "engine/image2.h"
#include "geom/maths.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "scene2d/functions.h"
#include "scene2d/glyphfont.h"
#include "scene2d/noodleshape.h"
#include "scene2d/polygon.h"
#include "scene2d/svg.h"
#include "scene2d/tesselator.h"
#include "scene2d/vectordrawing.h"
#include "scene2d/zelcanvas.h"

// ---------------------------------------------------------------- polygon

void c_PolySprite::p_Init6(const std::vector<float>& points, const std::vector<int32_t>& indices) {
    m_type = m_POLY;
    // The node's scale is taken once, at this call. The drawing copy starts out equal to m_points.
    m_points = bb_maths_CopyArray(points, p_scale());
    m_drawPoints = m_points;
    const int32_t vertices = p_VertexCount();
    // Needs m_points to be set already, as the vertex count comes from it. With 3 vertices the
    // indices 0 to 2 pass; a single 3 drops all triangles, not just its own. An empty list passes.
    const bool sound = std::all_of(indices.begin(), indices.end(), [&](int32_t i) { return i >= 0 && i < vertices; });
    if (sound) {
        m_indices = bb_maths_CopyArray2(indices);
    } else {
        // An index past the vertices would read outside the point list when
        // drawn; such a shape (from a damaged or hostile file) keeps its
        // outline but no triangles.
        bb_printlog_PrintError(true, "polygon sprite refused: a triangle index names no vertex (" +
                                         bb_text_FromInt(vertices) + " vertices)");
        m_indices.clear();
    }
    // Leftover indices that do not fill a triangle are not counted: 7 indices give 2 triangles.
    m_triangleCount = static_cast<int32_t>(m_indices.size() / 3);
    p_UpdateSize();
}

// Takes a flat x, y outline and has the tesselator cut it into triangles. An odd number at the end
// is ignored, so 7 numbers give 3 points.
void c_PolySprite::p_Init7(const std::vector<float>& outline) {
    std::vector<t_FloatList> contours;
    for (size_t i = 0; i + 1 < outline.size(); i += 2) bb_svgFunctions_AddToPoly(contours, outline[i], outline[i + 1]);
    // An empty outline still hands the tesselator one contour, an empty one.
    if (contours.empty()) contours.emplace_back();
    Ref<c_IndexedTriangles> triangles = bb_tesselator_MakeIndexedTriangles(contours, false);
    // Without triangles the sprite is still set up, as a polygon with no points and zero size.
    if (!triangles) {
        p_Init6({}, {});
        return;
    }
    triangles->p_MakeIndexes();
    p_Init6(triangles->m_points, triangles->m_indexes);
}

void c_PolySprite::p_Init8(const std::vector<Ref<c_Vector2>>& vectors) { p_Init7(m_BreakUpVector2s(vectors)); }

std::vector<float> c_PolySprite::m_BreakUpVector2s(const std::vector<Ref<c_Vector2>>& vectors) {
    std::vector<float> out;
    out.reserve(vectors.size() * 2);
    for (const Ref<c_Vector2>& v : vectors) {
        // A null vector becomes the point (0, 0), so vertex i stays at positions 2i and 2i + 1.
        out.push_back(v ? v->p_x() : 0.0f);
        out.push_back(v ? v->p_y() : 0.0f);
    }
    return out;
}

// Finds the box around the points and around the boxes of polygon children, which are refreshed
// first by recursion; children of other kinds are passed over. Points (1, 2), (4, 6) and (1, 6)
// alone give a size of 3 by 4 and the centre (2.5, 4). With no complete point the box is zero and
// the children are not visited.
void c_PolySprite::p_UpdateSize() {
    if (m_points.size() < 2) {
        m_minX = m_maxX = m_minY = m_maxY = 0.0f;
    } else {
        // Starting from the first point and not from 0 keeps the origin out of the box when the
        // shape lies away from it.
        m_minX = m_maxX = m_points[0];
        m_minY = m_maxY = m_points[1];
        for (size_t i = 0; i + 1 < m_points.size(); i += 2) {
            m_minX = std::min(m_minX, m_points[i]);
            m_maxX = std::max(m_maxX, m_points[i]);
            m_minY = std::min(m_minY, m_points[i + 1]);
            m_maxY = std::max(m_maxY, m_points[i + 1]);
        }
        for (const Ref<c_ZelSprite>& child : m_children) {
            auto* poly = dynamic_cast<c_PolySprite*>(child.get());
            if (!poly) continue;
            poly->p_UpdateSize();
            m_minX = std::min(m_minX, poly->m_minX);
            m_maxX = std::max(m_maxX, poly->m_maxX);
            m_minY = std::min(m_minY, poly->m_minY);
            m_maxY = std::max(m_maxY, poly->m_maxY);
        }
    }
    m_centerX = (m_minX + m_maxX) * 0.5f;
    m_centerY = (m_minY + m_maxY) * 0.5f;
    m_size->p_Set11(m_maxX - m_minX, m_maxY - m_minY);
}

void c_PolySprite::p_DrawSprite(const Ref<c_DrawLayer>& layer) {
    p_ApplyColorToLayer(*layer);
    // Draws m_drawPoints, while size and saving use m_points, so a change to the drawing copy
    // shows on screen without altering the saved shape. The triangle count and m_indices must be
    // changed together.
    layer->p_DrawIndexedPrimitives(3, m_triangleCount, m_drawPoints, m_indices, nullptr);
    m_highlighted = false;
}

// ---------------------------------------------------------------- circle

void c_CircleSprite::p_Init11(const c_Vector2& centre, float radius) {
    m_type = m_CIRCLE;
    p_SetTranslate2(centre);
    m_radius = radius;
    m_size->p_Set11(2.0f * radius, 2.0f * radius);
}

// A thickness of 0 or less turns the ring back into a filled disc at the next draw.
void c_CircleSprite::p_SetRing(float thickness, int32_t segments, float start) {
    m_ringThickness = thickness;
    m_segments = segments;
    m_ringStart = start;
}

void c_CircleSprite::p_DrawSprite(const Ref<c_DrawLayer>& layer) {
    if (m_radius > 0.0f) {
        const float r = m_radius;
        p_ApplyColorToLayer(*layer);
        if (m_ringThickness <= 0.0f) {
            // The oval is given by corner and size: a radius of 5 spans -5 to 5 around the node's
            // origin.
            layer->p_DrawOval(-r, -r, 2.0f * r, 2.0f * r, nullptr);
        } else {
            // Always a full turn from the start angle: a start of 90 runs from 90 to 450.
            c_NoodleShape::m_DrawArcOutline(*layer, -0.5f, -0.5f, r, r, m_ringStart, 360.0f + m_ringStart, m_segments,
                                            m_ringThickness);
        }
    }
    m_highlighted = false;
}

// ---------------------------------------------------------------- line

void c_LineSprite::p_Init10(const Ref<c_Vector2>& a, const Ref<c_Vector2>& b, float thickness) {
    m_type = m_LINE;
    m_thickness = thickness;
    p_SetPoints(a, b);
}

// The ends are copied, so the caller may go on changing its own vectors. A null argument leaves
// that end where it was, which allows moving one end alone.
void c_LineSprite::p_SetPoints(const Ref<c_Vector2>& a, const Ref<c_Vector2>& b) {
    if (a) m_pointA = a->p_Copy2();
    if (b) m_pointB = b->p_Copy2();
    p_UpdateSize();
}

void c_LineSprite::p_UpdateSize() {
    // The extent between the ends, without the thickness: (10, 2) and (4, 5) give 6 by 3.
    m_size->p_Set11(std::fabs(m_pointA->p_x() - m_pointB->p_x()), std::fabs(m_pointA->p_y() - m_pointB->p_y()));
}

// Returns the same object each time, overwritten by the next call; p_IsOnscreen4 also calls this.
// Copy the values if they must last.
Ref<c_Vector2> c_LineSprite::p_GetMidpoint() {
    if (!m_midpoint) m_midpoint = bb_New<c_Vector2>();
    m_midpoint->p_Set11((m_pointA->p_x() + m_pointB->p_x()) * 0.5f, (m_pointA->p_y() + m_pointB->p_y()) * 0.5f);
    return m_midpoint;
}

bool c_LineSprite::p_IsOnscreen4(const Ref<c_DrawLayer>& layer, bool local) {
    c_Vector2& p = *m_testPoint;
    if (local) {
        p.p_Set11(0.0f, 0.0f);
    } else {
        p.p_Set11(p_x() + m_offset->p_x(), p_y() + m_offset->p_y());
    }
    p.p_Add14(*p_GetMidpoint());
    // The test is made around the midpoint, so the margin must reach the ends or a long line would
    // vanish while one end is still in view. A 200 by 10 line gets 200, a 5 by 5 line gets the
    // minimum of 50.
    const float margin = std::max({m_size->p_x(), m_size->p_y(), 50.0f});
    return bb_sprite_IsOnscreen(layer, p, margin);
}

void c_LineSprite::p_DrawSprite(const Ref<c_DrawLayer>& layer) {
    c_DrawLayer& list = *layer;
    float w = m_thickness * p_scale();
    p_ApplyColorToLayer(list);
    // The highlight is passed on to the children and the line grows by 2, from 3 to 5 for
    // instance. A line with children becomes a white backing for them; one without keeps its own
    // colour.
    if (m_highlighted) {
        for (const Ref<c_ZelSprite>& child : m_children) {
            if (child) child->m_highlighted = true;
        }
        w += 2.0f;
        if (!m_children.empty()) {
            // White at the current alpha, under the children.
            std::vector<float> rgba;
            // Read after the node's colour was applied, so the white takes over the alpha now in
            // force.
            list.p_GetColor(rgba);
            list.p_SetColor2(1.0f, 1.0f, 1.0f, rgba.size() >= 4 ? rgba[3] : 1.0f);
        }
    }
    const float ax = m_pointA->p_x(), ay = m_pointA->p_y(), bx = m_pointB->p_x(), by = m_pointB->p_y();
    // The highlight has already been added, so a line of zero thickness is drawn as a thick line
    // of width 2 while highlighted and as a plain thin line otherwise.
    if (w > 0.0f) {
        // With a positive width, a line type other than 0 or 1 draws nothing; the thin line below
        // ignores the type.
        if (m_lineType == 1) {
            list.p_DrawTaperedLine(ax, ay, bx, by, w);
        } else if (m_lineType == 0) {
            list.p_DrawThickLine(ax, ay, bx, by, w);
        }
    } else {
        list.p_DrawLine(ax - 0.5f, ay - 0.5f, bx - 0.5f, by - 0.5f, nullptr);
    }
    m_highlighted = false;
}

// ---------------------------------------------------------------- image

Ref<c_GraphicSprite> c_GraphicSprite::m_new(const std::string& name, const Ref<c_Shader>& shader) {
    auto sprite = bb_New<c_GraphicSprite>();
    sprite->p_Init5(name, shader);
    return sprite;
}

void c_GraphicSprite::p_Init5(const std::string& name, const Ref<c_Shader>& shader) {
    m_type = m_GRAPHIC;
    p_LoadGraphic(name, shader);
}

void c_GraphicSprite::p_LoadGraphic(const std::string& name, const Ref<c_Shader>& shader) {
    // The stored name always ends in ".png", whether or not the caller gave an extension.
    m_graphicName = bb_functions_StripExt(name) + ".png";
    if (shader) {
        m_image = c_Image2::m_Load(m_graphicName, 0.5f, 0.5f, 3, shader);
    } else if (!name.empty()) {
        m_image = c_Asset::m_gfx(m_graphicName);
    }
    if (m_image) {
        // Set only when there is an image; after a failed load the earlier size stays.
        m_size->p_Set11(static_cast<float>(m_image->p_Width()), static_cast<float>(m_image->p_Height()));
    } else if (!name.empty()) {
        hostPrint("FAILED to LOAD SPRITE GRAPHIC '" + m_graphicName + "'");
    }
}

void c_GraphicSprite::p_DrawSprite(const Ref<c_DrawLayer>& layer) {
    if (m_image) {
        p_ApplyColorToLayer(*layer);
        layer->p_DrawImage(m_image);
    }
    m_highlighted = false;
}

// ---------------------------------------------------------------- text

void c_TextSprite::p_Init12(const std::string& text, const std::string& fontName) {
    m_type = m_TEXT;
    m_fontName = fontName;
    // Every font is asked of the canvas's cache; an empty name is no font.
    m_font = fontName.empty() ? nullptr : c_ZelCanvas::m_LoadGlyphFont(fontName);
    m_text = text;
    // Measures with m_font and m_text, so both must be set before this call.
    p_UpdateSize();
}

void c_TextSprite::p_SetText(const std::string& text) {
    m_text = text;
    p_UpdateSize();
}

void c_TextSprite::p_UpdateSize() {
    if (m_font) {
        int32_t height = 0;
        // The height comes from fixed sample letters, some tall and some reaching below the line,
        // and not from the text, so it stays the same when the text changes. A glyph 12 high with
        // an offset of 5 counts as 17; missing glyphs are skipped.
        for (char c : std::string("Xjyg!")) {
            if (const c_GlyphChar* g = m_font->p_GetGlyph(static_cast<unsigned char>(c))) {
                height = std::max(height, g->m_height + g->m_yoffset);
            }
        }
        m_size->p_Set11(static_cast<float>(m_font->p_TextWidth(m_text)), static_cast<float>(height));
    } else {
        m_size->p_Set11(bb_graphics_TextWidth(m_text), bb_graphics_TextHeight());
    }
}

void c_TextSprite::p_DrawSprite(const Ref<c_DrawLayer>& layer) {
    c_DrawLayer& list = *layer;
    list.p_PushMatrix();
    list.p_ApplyColor(*m_color);
    float ox = 0.0f, oy = 0.0f;
    if (m_centered) {
        ox = -0.5f * m_size->p_x();
        oy = -0.5f * m_size->p_y();
    }
    const float total = bb_sprite_LayerTotalScale(layer);
    // Cancels the layer's total scale so that text keeps its size on screen: a total of 2 gives
    // 0.5. A total of 0 uses 1 to avoid dividing by zero.
    const float k = total != 0.0f ? 1.0f / total : 1.0f;
    list.p_Transform(k, 0, 0, k, 0, 0);
    if (m_font) {
        // The layer is given the font by name, so m_fontName and m_font must stay in step. Offsets
        // are cut to whole numbers: -12.5 becomes -12.
        list.p_DrawFont(m_text, bb_maths_Trunc(ox), bb_maths_Trunc(oy), m_fontName, 0);
    } else {
        list.p_DrawText(m_text, ox, oy, 0, 0);
    }
    // Without this the cancelled scale would carry over to whatever is drawn next.
    list.p_PopMatrix();
    m_highlighted = false;
}

// ---------------------------------------------------------------- builders

std::vector<Ref<c_PolySprite>> bb_sprites_MakeSpriteStackFromSVG(const Ref<c_SVG>& svg, const std::string& layerName,
                                                                 float scale) {
    std::vector<Ref<c_PolySprite>> out;
    if (!svg) return out;
    for (const auto& [name, drawing] : svg->m_drawings) {
        // An empty layerName takes all drawings; otherwise only the exact name matches.
        if (!layerName.empty() && name != layerName) continue;
        auto objects = svg->m_layers.find(name);
        if (objects != svg->m_layers.end()) {
            for (const Ref<c_SVGObject>& o : objects->second) {
                // Only logs. The layer's triangle batches are still turned into sprites below.
                if (o && o->m_name == "circle") {
                    bb_printlog_PrintLog(
                        "ERROR: Support for circle SVGs has been discontinued. Drelm: change the loader to turn it "
                        "into a path!");
                }
            }
        }
        for (const Ref<c_TriPrims>& batch : drawing) {
            if (!batch) continue;
            auto sprite = c_PolySprite::m_new();
            // Each batch becomes its own sprite because colour and alpha are kept per sprite. The
            // wanted scale goes into the points before p_Init6 copies them.
            sprite->p_Init6(bb_maths_CopyArray(batch->m_points, scale), bb_maths_CopyArray2(batch->m_indexes));
            sprite->m_layerName = name;
            sprite->m_color->p_Set15(batch->m_r, batch->m_g, batch->m_b);
            sprite->m_color->m_alpha = batch->m_alpha;
            out.push_back(sprite);
        }
    }
    return out;
}

std::vector<Ref<c_PolySprite>> bb_sprites_MakeSpriteStackFromPolygonStack(const std::vector<Ref<c_Polygon>>& polygons) {
    std::vector<Ref<c_PolySprite>> out;
    out.reserve(polygons.size());
    for (const Ref<c_Polygon>& polygon : polygons) {
        auto sprite = c_PolySprite::m_new();
        // A null polygon still adds a blank sprite, so entry i of the result belongs to entry i of
        // the input.
        if (polygon) {
            sprite->p_Init8(polygon->m_vertices);
            if (polygon->m_color) sprite->m_color->p_Set17(*polygon->m_color);
        }
        out.push_back(sprite);
    }
    return out;
}
