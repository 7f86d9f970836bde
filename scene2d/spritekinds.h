// The five drawable kinds of the sprite tree: triangulated polygons, circles
// and rings, lines, images and text. Each stores its geometry, reports its
// size for culling, draws itself at the local origin and writes its own JSON
// keys. Two builders turn an SVG drawing or a list of polygons into stacks of
// polygon sprites (body parts, tiles, icons, walls).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene2d/sprite.h"

class b2Fixture;
class c_GlyphFont;
class c_Image2;
class c_Polygon;
class c_Shader;
class c_SVG;

class c_PolySprite : public c_ZelSprite {
public:
    // Triangle vertices as x, y pairs: the rest shape, and the copy that is
    // drawn (behaviours move it).
    std::vector<float> m_points;
    std::vector<float> m_drawPoints;
    // Three vertex numbers per triangle (vertex k is m_drawPoints 2k, 2k+1).
    std::vector<int32_t> m_indices;
    int32_t m_triangleCount = 0;
    float m_minX = 0.0f, m_maxX = 0.0f, m_minY = 0.0f, m_maxY = 0.0f;
    float m_centerX = 0.0f, m_centerY = 0.0f;

    c_PolySprite() { m_type = m_POLY; }
    static Ref<c_PolySprite> m_new() { return bb_New<c_PolySprite>(); }

    // Points are scaled by the node's current scale. Indices that name no
    // vertex are refused: the polygon then keeps no triangles (logged).
    void p_Init6(const std::vector<float>& points, const std::vector<int32_t>& indices);
    // Triangulates one outline of x, y pairs.
    void p_Init7(const std::vector<float>& outline);
    void p_Init8(const std::vector<Ref<c_Vector2>>& vectors);
    static std::vector<float> m_BreakUpVector2s(const std::vector<Ref<c_Vector2>>& vectors);
    // Bounding box of the points and of polygon children (in their own
    // coordinates); a node without points of its own has the empty box at
    // its origin and ignores its children.
    void p_UpdateSize();
    int32_t p_VertexCount() const { return static_cast<int32_t>(m_points.size() / 2); }

    void p_DrawSprite(const Ref<c_DrawLayer>& layer) override;
    void p_AddPropertiesToJson(c_JsonObject& json) override;
    static Ref<c_ZelSprite> m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture);
};

class c_CircleSprite : public c_ZelSprite {
public:
    float m_radius = 1.0f;
    // 0 or less: a filled disc; otherwise a ring of this line thickness.
    float m_ringThickness = 0.0f;
    int32_t m_segments = 20;
    float m_ringStart = 0.0f;

    c_CircleSprite() { m_type = m_CIRCLE; }
    static Ref<c_CircleSprite> m_new() { return bb_New<c_CircleSprite>(); }

    void p_Init11(const c_Vector2& centre, float radius);
    void p_SetRing(float thickness, int32_t segments, float start);

    void p_DrawSprite(const Ref<c_DrawLayer>& layer) override;
    void p_AddPropertiesToJson(c_JsonObject& json) override;
    static Ref<c_ZelSprite> m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture);
};

class c_LineSprite : public c_ZelSprite {
public:
    // Width before the node's scale (the node's scale is applied to the
    // thickness only, never to the end points).
    float m_thickness = 0.0f;
    Ref<c_Vector2> m_pointA = bb_New<c_Vector2>();
    Ref<c_Vector2> m_pointB = bb_New<c_Vector2>();
    // 0 straight band, 1 tapered lens.
    int32_t m_lineType = 0;
    Ref<c_Vector2> m_midpoint;

    c_LineSprite() { m_type = m_LINE; }
    static Ref<c_LineSprite> m_new() { return bb_New<c_LineSprite>(); }

    void p_Init10(const Ref<c_Vector2>& a, const Ref<c_Vector2>& b, float thickness);
    // A null end point keeps its current value.
    void p_SetPoints(const Ref<c_Vector2>& a, const Ref<c_Vector2>& b);
    void p_UpdateSize();
    // The same vector object on every call, recomputed.
    Ref<c_Vector2> p_GetMidpoint();

    bool p_IsOnscreen4(const Ref<c_DrawLayer>& layer, bool local) override;
    void p_DrawSprite(const Ref<c_DrawLayer>& layer) override;
    void p_AddPropertiesToJson(c_JsonObject& json) override;
    static Ref<c_ZelSprite> m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture);
};

class c_GraphicSprite : public c_ZelSprite {
public:
    // Always ends in ".png" once loaded.
    std::string m_graphicName;
    Ref<c_Image2> m_image;

    c_GraphicSprite() { m_type = m_GRAPHIC; }
    static Ref<c_GraphicSprite> m_new(const std::string& name, const Ref<c_Shader>& shader);
    void p_Init5(const std::string& name, const Ref<c_Shader>& shader);
    void p_LoadGraphic(const std::string& name, const Ref<c_Shader>& shader);

    void p_DrawSprite(const Ref<c_DrawLayer>& layer) override;
    void p_AddPropertiesToJson(c_JsonObject& json) override;
    static Ref<c_ZelSprite> m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture);
};

class c_TextSprite : public c_ZelSprite {
public:
    std::string m_fontName;
    Ref<c_GlyphFont> m_font;
    std::string m_text;
    bool m_centered = true;

    c_TextSprite() { m_type = m_TEXT; }
    static Ref<c_TextSprite> m_new() { return bb_New<c_TextSprite>(); }

    void p_Init12(const std::string& text, const std::string& fontName);
    void p_SetText(const std::string& text);
    void p_UpdateSize();

    void p_DrawSprite(const Ref<c_DrawLayer>& layer) override;
    void p_AddPropertiesToJson(c_JsonObject& json) override;
    static Ref<c_ZelSprite> m_CreateClassFromJson(const Ref<c_JsonObject>& json, b2Fixture* fixture);
};

// One polygon sprite per triangle batch of the SVG's layers (all layers in
// ascending name order, or only the one named), points times scale.
std::vector<Ref<c_PolySprite>> bb_sprites_MakeSpriteStackFromSVG(const Ref<c_SVG>& svg, const std::string& layerName,
                                                                 float scale);
std::vector<Ref<c_PolySprite>> bb_sprites_MakeSpriteStackFromPolygonStack(const std::vector<Ref<c_Polygon>>& polygons);
