#include "gui/zelguishape.h"

#include "gui/zelguilabel.h"
#include "scene2d/drawlayer.h"

Ref<c_ZelGuiShape> c_ZelGuiShape::m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list) {
    auto shape = m_new2();
    shape->p_SetPosition2(x, y);
    shape->m_size->p_Set11(width, height);
    shape->m_kind = kind;
    if (list) list->push_back(shape);
    return shape;
}

Ref<c_ZelGuiShape> c_ZelGuiShape::m_new2() { return bb_New<c_ZelGuiShape>(); }

void c_ZelGuiShape::p_AddTextLabel(const Ref<c_ZelGuiLabel>& label) {
    m_label = label;
    if (!label) return;
    label->p_SetParent(bb_Self<c_ZelGuiElement>(this), 2, 2, 0);
    label->m_centered = true;
}

void c_ZelGuiShape::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiElement::p_Update2(canvas);
    if (m_label) m_label->p_Update2(canvas);
}

void c_ZelGuiShape::p_DrawElement(const Ref<c_DrawLayer>& layer) {
    if (p_GetFade() <= 0) return;
    if (m_color->m_alpha > 0) {
        p_ApplyColor2(layer);
        Ref<c_Vector2> at = p_GetDrawPos();
        const float x = at->p_x(), y = at->p_y(), w = m_size->p_x(), h = m_size->p_y();
        if (m_kind == 0) {
            layer->p_DrawRect(x, y, w, h);
        } else if (m_kind == 1) {
            layer->p_DrawOval(x, y, w, h);
        }
    }
    if (m_label) m_label->p_Draw4(layer);
}
