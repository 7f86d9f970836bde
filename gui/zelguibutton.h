// The button component that makes an element clickable. It is not an
// element: an element holds at most one in m_button, runs p_UpdateButton at
// the start of its own update and draws its highlight. Screens never get
// events; after the list update they read the state flags of this update
// (hover, pressed, held, released, clicked).
//
// The hit box is the owner's box, scaled about its centre by m_hitScale and
// grown by m_hitGrow; the cursor must lie strictly inside it. A click is a
// release after a press that began inside and never left the box (armed);
// a press and its release between the same two updates (a tap, a slow
// frame) report pressed, released and clicked in that one update.
// The cursor's busy counter lets a widget updated earlier keep the click.
#pragma once

#include <array>
#include <string>

#include "core/object.h"
#include "geom/zelcolor.h"

class c_Sound;
class c_ZelCanvas;
class c_DrawLayer;
class c_ZelGuiElement;

class c_ZelGuiButton : public c_Object {
public:
    // Overlay shapes of m_highlightShape.
    static constexpr int32_t m_HIGHLIGHT_RECT = 0;
    static constexpr int32_t m_HIGHLIGHT_OVAL = 1;

    Ref<c_Sound> m_sfxHover;
    Ref<c_Sound> m_sfxPress;
    // The element whose box is the hit box (it owns this component).
    WeakRef<c_ZelGuiElement> m_owner;
    bool m_highlight = false;
    bool m_enabled = true;
    // Inactive while the cursor's busy counter is above 0.
    bool m_respectBusy = true;
    float m_hitScale = 1;
    float m_hitGrow = 0;
    // States of this update.
    bool m_hover = false;
    bool m_held = false;
    bool m_pressed = false;
    bool m_released = false;
    bool m_clicked = false;
    bool m_sounds = true;
    // Reports hover only, never a press.
    bool m_passive = false;
    bool m_leftButton = true;
    bool m_rightButton = false;
    // A press began inside and the cursor has not left the box since.
    bool m_armed = false;
    // Its alpha is the animated highlight strength.
    Ref<c_ZelColor> m_highlightColor = c_ZelColor::m_new(1, 1, 1, 0);
    // Hover target alpha, press flash alpha.
    std::array<float, 2> m_highlightAlphas = {0.25f, 1.0f};
    int32_t m_highlightShape = m_HIGHLIGHT_RECT;
    // The owner draws the highlight itself; the element draw skips it.
    bool m_drawnByShape = false;

    // The sound group of button sounds ("buttons" once the game has loaded)
    // and the default hover and press sounds.
    static inline std::string m_SFXGROUP;
    static inline Ref<c_Sound> m_sfx_mouseover_global;
    static inline Ref<c_Sound> m_sfx_pressed_global;

    // A button with the defaults and the current default sounds.
    static Ref<c_ZelGuiButton> m_new();
    // Fills a missing hover or press sound with the current default.
    void p_Init();
    // The state machine of one update; layerName names the layer whose
    // coordinates the cursor is read in ("" means "main").
    void p_UpdateButton(const Ref<c_ZelCanvas>& canvas, const std::string& layerName);
    // The highlight overlay over the owner's box.
    void p_Draw4(const Ref<c_DrawLayer>& layer);
    // Clears hover, held, pressed, released, clicked and armed.
    void p_Clear();
    // The highlight jumps to the press flash alpha.
    void p_Flash();

private:
    void p_PlaySound(const Ref<c_Sound>& sound) const;
};
