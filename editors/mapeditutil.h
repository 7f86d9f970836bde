// Small helpers the room editor and its tools share: key and button reads,
// hiding a widget at once, and comparing cell sites.
#pragma once

#include <cmath>
#include <cstdint>

#include "geom/vector.h"
#include "gui/zelguibutton.h"
#include "gui/zelguielement.h"
#include "scene2d/key.h"

namespace bb_mapedit {

// Cell sites that agree within this are one site.
constexpr float kSiteEpsilon = 1e-6f;

// Keys as everyone reads them: nothing while a text box holds the keyboard.
inline bool KeyHit(int32_t key) { return c_Key::m_main && c_Key::m_Hit(key, "") > 0; }
inline bool KeyDown(int32_t key) { return c_Key::m_main && c_Key::m_Down(key, "") != 0; }

// The element's button went down on it in this update.
inline bool Pressed(const Ref<c_ZelGuiElement>& element) {
    return element && element->m_button && element->m_button->m_pressed;
}

// Hidden now (fading out) with its button states cleared.
inline void HideAtOnce(c_ZelGuiElement& element) {
    element.m_shown = false;
    if (element.m_button) element.m_button->p_Clear();
}

inline bool SameSite(const c_Vector2& a, float x, float y) {
    return std::fabs(a.p_x() - x) <= kSiteEpsilon && std::fabs(a.p_y() - y) <= kSiteEpsilon;
}
inline bool SameSite(const c_Vector2& a, const c_Vector2& b) { return SameSite(a, b.p_x(), b.p_y()); }

}  // namespace bb_mapedit
