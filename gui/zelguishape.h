// An element drawn as a filled body in its colour, with an optional label
// centred on it. The least form draws the rectangle (kind 0) and the
// ellipse (kind 1); the other bodies come with the full toolkit.
#pragma once

#include "gui/zelguielement.h"

class c_ZelGuiLabel;

class c_ZelGuiShape : public c_ZelGuiElement {
public:
    int32_t m_kind = 0;
    Ref<c_ZelGuiLabel> m_label;

    static Ref<c_ZelGuiShape> m_new(float x, float y, float width, float height, int32_t kind, t_GuiList* list);
    static Ref<c_ZelGuiShape> m_new2();
    // The label is centred on the shape and updated and drawn by it.
    void p_AddTextLabel(const Ref<c_ZelGuiLabel>& label);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_DrawElement(const Ref<c_DrawLayer>& layer) override;
};
