/*
 * Draws a filled body with an optional button highlight, image and label stacked over it. The
 * image and label are made children of the shape, which passes its own update and draw on to them.
 * The update also recomputes a size tied to the device, and the draw uses whatever size was left
 * by then. The button is marked in both the update and the draw, so its highlight is painted once,
 * between body and image.
 */
#include "gui/zelguishape.h"

#include "engine/app.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "scene2d/drawlayer.h"
#include "scene2d/noodleshape.h"
#include "scene2d/polygon.h"
#include "scene2d/spritekinds.h"

Ref<c_ZelGuiShape> c_ZelGuiShape::m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list) {
    auto shape = m_new2();
    shape->p_SetPosition2(x, y);
    shape->m_size->p_Set11(width, height);
    shape->m_kind = kind;
    if (list) list->push_back(shape);
    return shape;
}

Ref<c_ZelGuiShape> c_ZelGuiShape::m_new2() { return bb_New<c_ZelGuiShape>(); }

// Null detaches the current label. The shape's own reference keeps the label alive, so it needs no
// list.
void c_ZelGuiShape::p_AddTextLabel(const Ref<c_ZelGuiLabel>& label) {
    m_label = label;
    if (!label) return;
    // Needs the shape to be owned by a Ref already, so this cannot be called from a constructor.
    label->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    label->m_centered = true;
}

void c_ZelGuiShape::p_AddGraphicIcon(const Ref<c_ZelGuiGraphic>& image) {
    m_icon = image;
    if (!image) return;
    image->p_SetParent(bb_Self<c_ZelGuiElement>(this), bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    image->m_centered = true;
}

void c_ZelGuiShape::p_DrawLabelAndIcon(const Ref<c_DrawLayer>& layer) {
    if (m_icon) m_icon->p_Draw4(layer);
    if (m_label) m_label->p_Draw4(layer);
}

void c_ZelGuiShape::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiElement::p_Update2(canvas);
    if (m_icon) m_icon->p_Update2(canvas);
    if (m_label) m_label->p_Update2(canvas);
    // Recomputed on every update, so it follows a device resize and overwrites a width set by
    // hand. A device width of 1920 with ratio 0.5 and offset -20 gives 940.
    if (m_widthFromScreen)
        m_size->p_x2(static_cast<float>(bb_app_DeviceWidth()) * m_screenRatio->p_x() + m_sizeOffset->p_x());
    if (m_heightFromScreen)
        m_size->p_y2(static_cast<float>(bb_app_DeviceHeight()) * m_screenRatio->p_y() + m_sizeOffset->p_y());
    // Repeated on every update because a button can be added at any time after the shape was made.
    if (m_button) m_button->m_drawnByShape = true;
}

void c_ZelGuiShape::p_DrawBody(const Ref<c_DrawLayer>& layer) {
    Ref<c_Vector2> at = p_GetDrawPos();
    const float x = at->p_x(), y = at->p_y(), w = m_size->p_x(), h = m_size->p_y();
    const float cx = x + w / 2, cy = y + h / 2;
    switch (m_kind) {
    case m_RECT: layer->p_DrawRect(x, y, w, h); break;
    case m_OVAL: layer->p_DrawOval(x, y, w, h); break;
    case m_DIAMOND: c_NoodleShape::m_DrawPie(*layer, cx, cy, w, w, 0, 360, 4); break;
    case m_TRIANGLE_UP: layer->p_DrawTriangle(x + w / 2, y, x + w, y + h, x, y + h); break;
    case m_TRIANGLE_RIGHT: layer->p_DrawTriangle(x, y, x + w, y + h / 2, x, y + h); break;
    case m_TRIANGLE_DOWN: layer->p_DrawTriangle(x, y, x + w, y, x + w / 2, y + h); break;
    case m_TRIANGLE_LEFT: layer->p_DrawTriangle(x, y + h / 2, x + w, y, x + w, y + h); break;
    case m_PIE: c_NoodleShape::m_DrawPie(*layer, cx, cy, w, w, m_startAngle, m_endAngle, m_PIE_SEGMENTS); break;
    case m_POLYGON: {
        if (!m_polygonSprite) {
            m_polygonSprite = c_PolySprite::m_new();
            m_polygonSprite->p_Init7(c_Polygon::m_CreateVertices(w / 2, m_sides, static_cast<float>(m_polygonAngle)));
        }
        // The sprite is kept between draws and has its own colour and position, so both are copied
        // in again here to follow changes of the element.
        m_polygonSprite->m_color->p_Set15(m_color->p_r(), m_color->p_g(), m_color->p_b(), m_color->m_alpha);
        m_polygonSprite->p_SetTranslate(cx, cy);
        m_polygonSprite->p_SetScale(1);
        m_polygonSprite->p_Draw6(layer, true);
        break;
    }
    case m_ARC: layer->p_DrawArcOutline(cx, cy, w, m_sides, m_startAngle, m_endAngle, m_lineWidth); break;
    default: break;
    }
}

void c_ZelGuiShape::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    if (p_GetFade() <= 0) return;
    // An alpha of 0 leaves out the body alone; highlight, image and label still draw, so a shape
    // can serve as an invisible holder for them.
    if (m_color->m_alpha > 0) {
        p_ApplyColor2(layer);
        p_DrawBody(layer);
    }
    if (m_button) m_button->p_Draw4(layer);
    p_DrawLabelAndIcon(layer);
}

void c_ZelGuiShape::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (m_button) m_button->m_drawnByShape = true;
    c_ZelGuiElement::p_Draw4(layer);
}
