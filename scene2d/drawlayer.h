// One named draw list of a layered canvas (c_ZelCanvas). Painters find a
// layer by name in the canvas's layer map, set its colour and draw; the
// drawing is recorded through the layer's matrix, which the canvas derives
// every frame from the camera and the layer's own settings below, and the
// canvas renders the layers in ascending priority.
#pragma once

#include <cstdint>
#include <string>

#include "engine/drawlist.h"
#include "geom/vector.h"

class c_ZelCanvas;
class c_ZelColor;

class c_DrawLayer : public c_DrawList {
public:
    std::string m_name;
    // The canvas that owns this layer (and so outlives it).
    WeakRef<c_ZelCanvas> m_canvas;
    int32_t m_priority = 0;
    // Keeps its recording across frames; rendered through its current matrix.
    bool m_static = false;
    // Ignores the canvas camera (HUD-like layers).
    bool m_screenFixed = false;
    bool m_hidden = false;
    // Depth of the layer; the setters keep it at 0.1 or more.
    float m_dist = 1;
    Ref<c_Vector2> m_position = bb_New<c_Vector2>(0.0f, 0.0f);
    Ref<c_Vector2> m_parallax = bb_New<c_Vector2>(1.0f, 1.0f);
    float m_zoom = 1;
    // Extra divisor of the layer scale (background layers of levels).
    float m_scaleDivisor = 1;
    // Degrees.
    float m_rotation = 0;

    // A layer of the canvas. It takes the canvas's font and default material,
    // so a canvas made without the renderer (tests) gives layers that only
    // record.
    static Ref<c_DrawLayer> m_new(const std::string& name, bool isStatic, const Ref<c_ZelCanvas>& canvas,
                                  int32_t priority, float zoom);

    // Settings.
    void p_SetZoom(float z) { m_zoom = z; }
    void p_Zoom(float f) { m_zoom *= f; }
    // Distance at least 0.1; with scaleZoom the zoom is multiplied by the
    // given d (before the minimum).
    void p_SetDist(float d, bool scaleZoom);
    void p_SetParallax(float x, float y);
    // Copies flags, position, parallax, divisor, zoom, distance and rotation;
    // name, priority, canvas and hidden flag stay.
    void p_CopyLayer(const c_DrawLayer& other, bool withMatrix);
    void p_CopyLayerMatrix(const c_DrawLayer& other);

    // Colour: r, g, b from the vector (alpha unchanged), or all four from a
    // colour object.
    void p_SetColorVector(const c_Vector3& v);
    void p_ApplyColor(const c_ZelColor& colour);

    // Images: a sheeted image is drawn as exactly its cell of the sheet.
    void p_DrawImage(const Ref<c_Image2>& image) override;
    void p_DrawImage2(const Ref<c_Image2>& image, float x, float y, float deg = 0, float sx = 1, float sy = 1) override;
    void p_DrawImage4(const Ref<c_Image2>& image, float x, float y) override;
    // Text in a bitmap font of the canvas's font cache, line top at y; align
    // 0 left edge at x, 1 centred on x, 2 right edge at x, others nothing. A
    // font not asked for before is reported, loaded and drawn from the next
    // call on; a font that failed to load draws with the grid font instead.
    void p_DrawFont(const std::string& text, int32_t x, int32_t y, const std::string& fontName, int32_t align);

    // Shapes (degrees; see c_NoodleShape for the two angle conventions).
    void p_DrawPolygon(float cx, float cy, float r, int32_t n, float rotation);
    void p_DrawPie(float cx, float cy, float r, float start, float end, int32_t n);
    void p_DrawArcOutline(float cx, float cy, float r, int32_t n, float start, float end, float thickness);
    void p_DrawPolygonOutline(float cx, float cy, float r, int32_t n, float rotation, float thickness);
    // The plain line, shifted by half a pixel up and left.
    void p_DrawLine2(float x1, float y1, float x2, float y2);
    // Two triangles of the given width along the segment, no caps.
    void p_DrawThickLine(float x1, float y1, float x2, float y2, float width);
    // A lens: full width at the midpoint, pointed at both ends.
    void p_DrawTaperedLine(float x1, float y1, float x2, float y2, float width);

private:
    // Corner offset (cos a, sin a) * width / 2 with a perpendicular to the
    // segment.
    static void m_SideOffset(float x1, float y1, float x2, float y2, float width, float& c, float& s);
};
