// The element most widgets and game panels are made of: a filled body of one
// of ten kinds in the element's colour, an optional label and an optional
// image centred on it, an optional button whose highlight the shape draws
// over the body, and an optional size that follows the device size.
//
// Kinds 2 (diamond), 7 (pie) and 9 (arc) use the full width as radius, so
// their bodies reach beyond the element's box; size such shapes for that.
#pragma once

#include "gui/zelguielement.h"

class c_ZelGuiLabel;
class c_ZelGuiGraphic;
class c_PolySprite;

class c_ZelGuiShape : public c_ZelGuiElement {
public:
    // Body kinds of m_kind. (x, y) is the draw position, (w, h) the size,
    // (cx, cy) the box centre.
    static constexpr int32_t m_RECT = 0;            // filled rectangle
    static constexpr int32_t m_OVAL = 1;            // ellipse inscribed in the box
    static constexpr int32_t m_DIAMOND = 2;         // 4-segment fan of radius w about the centre
    static constexpr int32_t m_TRIANGLE_UP = 3;     // apex at the top edge's middle
    static constexpr int32_t m_TRIANGLE_RIGHT = 4;  // apex at the right edge's middle
    static constexpr int32_t m_TRIANGLE_DOWN = 5;   // apex at the bottom edge's middle
    static constexpr int32_t m_TRIANGLE_LEFT = 6;   // apex at the left edge's middle
    static constexpr int32_t m_PIE = 7;             // sector of radius w, 0 degrees up, clockwise
    static constexpr int32_t m_POLYGON = 8;         // regular polygon of radius w / 2
    static constexpr int32_t m_ARC = 9;             // arc outline of radius w, 0 degrees down
    // Segments of a pie.
    static constexpr int32_t m_PIE_SEGMENTS = 16;

    int32_t m_kind = m_RECT;
    Ref<c_ZelGuiLabel> m_label;
    Ref<c_ZelGuiGraphic> m_icon;
    bool m_widthFromScreen = false;
    Ref<c_Vector2> m_screenRatio = c_Vector2::m_new2(1, 1);
    Ref<c_Vector2> m_sizeOffset = c_Vector2::m_new2(0, 0);
    bool m_heightFromScreen = false;
    // Degrees, pie and arc.
    float m_startAngle = 0;
    float m_endAngle = 0;
    // Sides of the polygon, segments of the arc.
    int32_t m_sides = 6;
    // Line thickness of the arc.
    float m_lineWidth = 0;
    // Built on the first draw of a polygon and kept: later changes of size,
    // sides or angle do not rebuild it.
    Ref<c_PolySprite> m_polygonSprite;
    // Degrees of the polygon's first vertex (0 points straight down).
    int32_t m_polygonAngle = 0;

    // A shape at (x, y) of the given size and kind, appended to list when
    // one is given.
    static Ref<c_ZelGuiShape> m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list);
    // Only the defaults.
    static Ref<c_ZelGuiShape> m_new2();
    // The label / image is centred on the shape (snap codes 2, 2 and
    // centred) and updated and drawn by it; it belongs to no list.
    void p_AddTextLabel(const Ref<c_ZelGuiLabel>& label);
    void p_AddGraphicIcon(const Ref<c_ZelGuiGraphic>& image);
    // The icon, then the label, on the layer.
    void p_DrawLabelAndIcon(const Ref<c_DrawLayer>& layer);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
    // Marks the button as drawn by the shape before the element draw, so a
    // shape drawn before its first update shows one highlight, not two.
    void p_Draw4(const Ref<c_DrawLayer>& layer) override;

private:
    void p_DrawBody(const Ref<c_DrawLayer>& layer);
};
