// The mouse service. Game code reads the mouse through c_Cursor, never the
// input device directly: the left and right button states of this update,
// the position, the position where the left button last went down, the
// scroll steps of this update (wheel plus Page Up / Page Down), and a busy
// counter by which one widget claims this update's click so that widgets
// updated after it ignore the click.
//
// c_Cursor::m_Update runs once per update, right after frame timing.
#pragma once

#include <cstdint>

#include "core/object.h"
#include "geom/vector.h"

// The state of one mouse button for the current update.
class c_InputButton : public c_Object {
public:
    bool m_down = false;      // held now
    bool m_hit = false;       // went down since the previous update
    bool m_clicked = false;   // at least one press counted since the previous update
    bool m_released = false;  // went up since the previous update

    static Ref<c_InputButton> m_new() { return bb_New<c_InputButton>(); }
    // On a slow frame or a touchpad tap a press and its release fall between
    // the same two updates: m_hit and m_released never show it, m_clicked
    // does. These count such a press like any other.
    // A press began since the previous update.
    bool p_WentDown() const { return m_hit || m_clicked; }
    // A press ended since the previous update (released, or pressed and
    // released again, or both within this one update).
    bool p_WentUp() const { return m_released || (m_clicked && !m_hit); }
    // A press both began and ended since the previous update (a tap): its
    // release comes after its own press, where any other release ends a
    // press of an earlier update.
    bool p_Tapped() const { return m_clicked && !m_down; }
    // Held now, or tapped since the previous update: what acts while the
    // button is held takes one step of it for a tap.
    bool p_HeldOrTapped() const { return m_down || m_clicked; }
    // down: the device's down flag; hits: its press count of this update.
    void p_Update3(int32_t down, int32_t hits);
    void p_Flush();
};

class c_Cursor : public c_Object {
public:
    // The buttons of the one cursor are reached through c_Cursor::m_left()
    // and c_Cursor::m_right().
    Ref<c_InputButton> m_leftButton = c_InputButton::m_new();   // key code 1
    Ref<c_InputButton> m_rightButton = c_InputButton::m_new();  // key code 2
    int32_t m_busy = 0;
    Ref<c_Vector2> m_position = c_Vector2::m_new();
    Ref<c_Vector2> m_pressPosition = c_Vector2::m_new();
    int32_t m_scroll = 0;

    static inline Ref<c_Cursor> m_main;

    // Makes m_main when absent and builds the key-name table.
    static void m_Make();
    static void m_Update();
    // Forgets every key and button state and typed character, then updates
    // twice, so a press that ended one screen does not act on the next.
    static void m_Flush();
    static c_InputButton& m_left();
    static c_InputButton& m_right();
    static bool m_IsBusy();
    static void m_SetBusy();
    static int32_t m_GetScroll();
    // The cursor's position and press position.
    static c_Vector2& m_Position();
    static c_Vector2& m_PressPosition();

private:
    static c_Cursor& main();
};
