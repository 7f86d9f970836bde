/*
 * Turns the cursor's place and mouse buttons into state flags for one element, and eases a
 * highlight strength from them. p_UpdateButton starts from what the last update left (hover, held,
 * armed) before overwriting it, so transitions such as entry and release come out right when it
 * runs once per update. Its result leaves by two ways: p_Draw4 lays a shape over the owner's box,
 * and the owner's tint receives the same colour and alpha. The owner is held weakly and looked up
 * on each call; without one the button is inactive and draws nothing.
 */
#include "gui/zelguibutton.h"

#include <cmath>

#include "geom/maths.h"
#include "gui/zelguielement.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/soundgroup.h"

Ref<c_ZelGuiButton> c_ZelGuiButton::m_new() {
    auto button = bb_New<c_ZelGuiButton>();
    button->p_Init();
    return button;
}

void c_ZelGuiButton::p_Init() {
    // The defaults are copied at this moment, so a later change of the global sounds does not
    // reach a button that already has its own.
    if (!m_sfxHover) m_sfxHover = m_sfx_mouseover_global;
    if (!m_sfxPress) m_sfxPress = m_sfx_pressed_global;
}

void c_ZelGuiButton::p_Clear() { m_hover = m_held = m_pressed = m_released = m_clicked = m_armed = false; }

void c_ZelGuiButton::p_Flash() { m_highlightColor->m_alpha = m_highlightAlphas[1]; }

void c_ZelGuiButton::p_PlaySound(const Ref<c_Sound>& sound) const {
    // Before the game has named the button group there is nowhere to play:
    // such buttons stay silent rather than log on every hover.
    if (!m_sounds || !sound || m_SFXGROUP.empty()) return;
    c_SoundGroup::m_Play(sound, m_SFXGROUP, 1, false, false);
}

void c_ZelGuiButton::p_UpdateButton(const Ref<c_ZelCanvas>& canvas, const std::string& layerName) {
    const std::string name = layerName.empty() ? "main" : layerName;
    Ref<c_ZelGuiElement> owner = m_owner.lock();
    // The fade must be strictly above 1 - m_fadeMargin: with a margin of 0.1 the button wakes
    // above 0.9, and with 0 it would stay inactive even at a full fade.
    const bool active = owner && owner->p_IsEnabled() && owner->p_GetFade() > 1 - owner->m_fadeMargin && m_enabled &&
                        !(m_respectBusy && c_Cursor::m_main && c_Cursor::m_IsBusy());
    if (!active) {
        p_Clear();
    } else {
        // The hit box.
        Ref<c_Vector2> at = owner->p_GetDrawPos();
        c_Vector2 size(owner->m_size->p_x(), owner->m_size->p_y());
        if (m_hitScale != 1) {
            const float w = size.p_x() * m_hitScale, h = size.p_y() * m_hitScale;
            // Half the growth goes to each side: a width of 100 with scale 1.2 becomes 120 and the
            // left edge moves 10 to the left. p_GetDrawPos returns a fresh vector, so the element
            // itself does not move.
            at->p_Subtract((w - size.p_x()) / 2, (h - size.p_y()) / 2);
            size.p_Set11(w, h);
        }
        if (m_hitGrow > 0) {
            size.p_Add12(2 * m_hitGrow, 2 * m_hitGrow);
            at->p_Subtract(m_hitGrow, m_hitGrow);
        }

        const bool hoverBefore = m_hover, heldBefore = m_held;
        // m_armed is left out here because it has to survive from the press to the release.
        m_clicked = m_hover = m_held = m_pressed = m_released = false;
        c_Vector2 cursor;
        Ref<c_DrawLayer> layer = canvas ? canvas->p_GetLayer(name) : nullptr;
        if (layer) {
            cursor.p_Copy(*canvas->p_CursorPos(layer));
        } else if (c_Cursor::m_main) {
            cursor.p_Copy(c_Cursor::m_Position());
        }
        if (c_Cursor::m_main && bb_maths_IsWithinBox2(cursor, *at, size, 0)) {
            m_hover = true;
            bool ended = false;
            if (!hoverBefore) p_PlaySound(m_sfxHover);
            if (!m_passive) {
                const c_InputButton& left = c_Cursor::m_left();
                const c_InputButton& right = c_Cursor::m_right();
                if ((m_leftButton && left.p_WentDown()) || (m_rightButton && right.p_WentDown())) {
                    m_pressed = true;
                    m_armed = true;
                    p_PlaySound(m_sfxPress);
                }
                // The right button counts as held only in the update it went
                // down, so a right click reports its release in the next one.
                m_held = (m_leftButton && left.m_down) || (m_rightButton && right.m_hit);
                // A press that began and ended within this update (a tap, a
                // slow frame) ends its click here, as a slower one would
                // in the update of its release.
                if ((m_leftButton && left.m_clicked && !left.m_hit) ||
                    (m_rightButton && right.m_clicked && !right.m_hit))
                    ended = true;
            }
            if ((heldBefore && !m_held) || ended) {
                m_released = true;
                m_clicked = m_armed;
            }
        } else {
            // Leaving the box disarms it. Coming back with the button still down sets m_held
            // again, so that release reports m_released but not m_clicked.
            m_armed = false;
        }
    }

    // The highlight eases every update, active or not.
    float& a = m_highlightColor->m_alpha;
    // A highlight switched off with strength left over keeps easing, and its tint reaches 0 along
    // with it before this return takes effect.
    if (!m_highlight && a <= 0) return;
    if (m_pressed) a = m_highlightAlphas[1];
    const float target = m_hover ? m_highlightAlphas[0] : 0.0f;
    if (std::fabs(a - target) < 0.0001f) {
        a = target;
    } else {
        // The easing also runs in the update of the press: with the default alphas and a factor of
        // 1, the flash of 1.0 is already 1 + (0.25 - 1) * 0.4 = 0.7 when drawn.
        a += (target - a) * 0.4f * (c_TimeKeeper::m_main ? c_TimeKeeper::m_Tween() : 1.0f);
    }
    if (owner) {
        owner->m_tint->p_Set15(m_highlightColor->p_r(), m_highlightColor->p_g(), m_highlightColor->p_b());
        owner->m_tint->m_alpha = a;
    }
}

void c_ZelGuiButton::p_Draw4(const Ref<c_DrawLayer>& layer) {
    Ref<c_ZelGuiElement> owner = m_owner.lock();
    if (!owner || !layer) return;
    const float f = owner->p_GetFade();
    const float a = m_highlightColor->m_alpha;
    if (!m_highlight || f <= 0 || a <= 0) return;
    if (m_highlightShape != m_HIGHLIGHT_RECT && m_highlightShape != m_HIGHLIGHT_OVAL) return;
    Ref<c_Vector2> at = owner->p_GetDrawPos();
    layer->p_SetColor2(m_highlightColor->p_r(), m_highlightColor->p_g(), m_highlightColor->p_b(), f * a);
    if (m_highlightShape == m_HIGHLIGHT_RECT) {
        layer->p_DrawRect(at->p_x(), at->p_y(), owner->m_size->p_x(), owner->m_size->p_y());
    } else {
        layer->p_DrawOval(at->p_x(), at->p_y(), owner->m_size->p_x(), owner->m_size->p_y());
    }
}
