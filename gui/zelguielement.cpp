#include "gui/zelguielement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/app.h"
#include "core/fatal.h"
#include "scene2d/drawlayer.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/timekeeper.h"

void c_ZelGuiElement::p_SetParent(const Ref<c_ZelGuiElement>& parent, int32_t snapX, int32_t snapY, int32_t margin) {
    if (parent.get() == this) hostError("ERROR: I'M MY OWN GRANDPA");
    m_parent = parent;
    p_SetSnap(snapX, snapY, margin);
    if (m_inheritParent && parent) {
        m_fadeMode = parent->m_fadeMode;
        m_fadeMargin = parent->m_fadeMargin;
    }
}

void c_ZelGuiElement::p_SetSnap(int32_t snapX, int32_t snapY, int32_t margin) {
    m_margin = margin;
    p_SetHorizSnap(snapX);
    p_SetVertSnap(snapY);
}

void c_ZelGuiElement::p_SetHorizSnap(int32_t code) {
    if (code == 6) {
        code = 5;
        m_snapRatio->p_x2(0.5f);
    }
    m_snap->p_x2(static_cast<float>(code));
}

void c_ZelGuiElement::p_SetVertSnap(int32_t code) {
    if (code == 6) {
        code = 5;
        m_snapRatio->p_y2(0.5f);
    }
    m_snap->p_y2(static_cast<float>(code));
}

void c_ZelGuiElement::p_SetPosition2(float x, float y) { m_position->p_Set11(x, y); }

void c_ZelGuiElement::p_Show() {
    m_shown = true;
    m_fade = 1;
}

void c_ZelGuiElement::p_Hide() {
    m_shown = false;
    m_fade = 0;
}

namespace {

// The offset one snap code adds on one axis.
float snapOffset(float code, float ratio, float own, float parentSize, float margin, bool hasParent) {
    if (!hasParent) return 0;
    if (code == 0 || code == 1) return -(own * ratio + margin);
    if (code == 2) return parentSize * 0.5f * ratio;
    if (code == 3 || code == 4) return parentSize * ratio + margin;
    return 0;
}

}  // namespace

Ref<c_Vector2> c_ZelGuiElement::p_pos() {
    float x = 0, y = 0;
    Ref<c_ZelGuiElement> parent = m_parent.lock();
    if (parent) {
        if (parent.get() == this) hostError("ERROR: ZELGUI: I'M MY OWN GRANDPA");
        Ref<c_Vector2> at = parent->p_GetDrawPos();
        x = at->p_x();
        y = at->p_y();
        const float margin = static_cast<float>(m_margin);
        x += snapOffset(m_snap->p_x(), m_snapRatio->p_x(), m_size->p_x(), parent->m_size->p_x(), margin, true);
        y += snapOffset(m_snap->p_y(), m_snapRatio->p_y(), m_size->p_y(), parent->m_size->p_y(), margin, true);
    }
    if (m_snap->p_x() == 5) x += static_cast<float>(bb_app_DeviceWidth()) * m_snapRatio->p_x();
    if (m_snap->p_y() == 5) y += static_cast<float>(bb_app_DeviceHeight()) * m_snapRatio->p_y();
    x += m_offset->p_x() + m_position->p_x();
    y += m_offset->p_y() + m_position->p_y();
    m_posScratch->p_Set11(x, y);
    return m_posScratch;
}

Ref<c_Vector2> c_ZelGuiElement::p_GetDrawPos() {
    Ref<c_Vector2> at = p_pos();
    auto out = c_Vector2::m_new2(at->p_x(), at->p_y());
    if (m_centered) out->p_Set11(out->p_x() - m_size->p_x() * 0.5f, out->p_y() - m_size->p_y() * 0.5f);
    return out;
}

bool c_ZelGuiElement::p_IsEnabled() {
    if (!m_shown) return false;
    Ref<c_ZelGuiElement> parent = m_parent.lock();
    return !parent || !m_inheritParent || parent->p_IsEnabled();
}

float c_ZelGuiElement::p_GetFade() {
    Ref<c_ZelGuiElement> parent = m_parent.lock();
    if (m_inheritParent && parent) return std::min(m_fade, parent->p_GetFade());
    return m_fade;
}

void c_ZelGuiElement::p_Update2(const Ref<c_ZelCanvas>&) {
    const float s = m_fadeSpeed, m = m_fadeMargin, t = c_TimeKeeper::m_main ? c_TimeKeeper::m_Tween() : 1.0f;
    if (m_shown) {
        if (m_fade >= 1 - m || s >= 1 || std::fabs(m_fade - 1) < 0.0001f) {
            m_fade = 1;
        } else {
            m_fade += (1 - m_fade) * s * t;
        }
    } else {
        if (m_fade <= m || s >= 1 || std::fabs(m_fade) < 0.0001f) {
            m_fade = 0;
        } else {
            m_fade -= m_fade * s * t;
        }
    }
}

void c_ZelGuiElement::p_Draw4(const Ref<c_DrawLayer>& layer) {
    if (!layer) return;
    m_layerName = layer->m_name;
    layer->p_PushMatrix();
    p_DrawElement(layer);
    layer->p_SetColor2(1, 1, 1, 1);
    layer->p_PopMatrix();
    m_offset->p_Set11(0, 0);
}

void c_ZelGuiElement::p_ApplyColor2(const Ref<c_DrawLayer>& layer) {
    layer->p_ApplyColor(*m_color);
    if (m_fadeMode == 0) layer->p_SetAlpha(m_color->m_alpha * p_GetFade());
}

void c_ZelGui::m_UpdateGuiList(const Ref<c_ZelCanvas>& canvas, const t_GuiList& list) {
    for (const auto& element : list) element->p_Update2(canvas);
}

void c_ZelGui::m_DrawGuiList(const Ref<c_ZelCanvas>& canvas, const t_GuiList& list, const std::string& layerName) {
    if (!canvas) return;
    Ref<c_DrawLayer> fallback = canvas->p_GetLayer(layerName);
    for (const auto& element : list) {
        const std::string& name = element->m_layerName.empty() ? layerName : element->m_layerName;
        Ref<c_DrawLayer> layer = element->m_layerName.empty() ? fallback : canvas->p_GetLayer(name);
        if (!layer) {
            std::printf("trying to draw gui element at invalid layer '%s'\n", name.c_str());
            std::fflush(stdout);
            continue;
        }
        element->p_Draw4(layer);
    }
}
