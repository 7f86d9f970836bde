#include "scene2d/cursor.h"

#include "engine/input.h"
#include "geom/maths.h"
#include "scene2d/key.h"

void c_InputButton::p_Update3(int32_t down, int32_t hits) {
    const bool previous = m_down;
    m_down = down > 0;
    m_hit = m_down && !previous;
    m_released = previous && !m_down;
    m_clicked = hits > 0;
}

void c_InputButton::p_Flush() {
    m_down = false;
    m_hit = false;
    m_clicked = false;
    m_released = false;
}

c_Cursor& c_Cursor::main() {
    // Reading the cursor before start-up made it gives an idle cursor, not a crash.
    if (!m_main) m_main = bb_New<c_Cursor>();
    return *m_main;
}

void c_Cursor::m_Make() {
    main();
    c_StringKey::m_Init();
}

void c_Cursor::m_Update() {
    c_Cursor& c = main();
    if (c.m_busy > 0) --c.m_busy;
    c.m_position->p_Set11(bb_input_MouseX(), bb_input_MouseY());
    // While the left button is up the press position follows the mouse; it
    // stays where the button went down while it is held.
    if (!c.m_leftButton->m_down) c.m_pressPosition->p_Copy(*c.m_position);
    c.m_leftButton->p_Update3(bb_input_KeyDown(kHostKeyLmb) ? 1 : 0, bb_input_KeyHit(kHostKeyLmb));
    c.m_rightButton->p_Update3(bb_input_KeyDown(kHostKeyRmb) ? 1 : 0, bb_input_KeyHit(kHostKeyRmb));
    const float wheel = bb_input_MouseZ();  // reading it sets it back to 0
    c.m_scroll = (wheel > -2147483648.0f && wheel < 2147483648.0f) ? bb_maths_Trunc(wheel) : 0;
    if (bb_input_KeyHit(kKeyPageUp) != 0) ++c.m_scroll;
    if (bb_input_KeyHit(kKeyPageDown) != 0) --c.m_scroll;
}

void c_Cursor::m_Flush() {
    bb_input_ResetInput();
    c_Cursor& c = main();
    c.m_leftButton->p_Flush();
    c.m_rightButton->p_Flush();
    m_Update();
    m_Update();
}

c_InputButton& c_Cursor::m_left() { return *main().m_leftButton; }
c_InputButton& c_Cursor::m_right() { return *main().m_rightButton; }
bool c_Cursor::m_IsBusy() { return main().m_busy > 0; }
void c_Cursor::m_SetBusy() { main().m_busy = 1; }
int32_t c_Cursor::m_GetScroll() { return main().m_scroll; }
c_Vector2& c_Cursor::m_Position() { return *main().m_position; }
c_Vector2& c_Cursor::m_PressPosition() { return *main().m_pressPosition; }
