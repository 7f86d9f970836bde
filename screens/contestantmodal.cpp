/*
 * Polls Escape and the left button after the base modal's own update and turns either into a
 * deactivation with an empty result map.
 */
#include "screens/contestantmodal.h"

#include "core/printlog.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"

Ref<c_ContestantModal> c_ContestantModal::m_new() {
    auto modal = bb_New<c_ContestantModal>();
    modal->p_AddDarkenedScreen();
    return modal;
}

void c_ContestantModal::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active) return;
    c_EggModal::p_Update2(canvas);
    // Either input device may be missing, hence the null test before each.
    const bool escape = c_Key::m_main && c_Key::m_Hit(m_KEY_ESCAPE, "") > 0;
    const bool click = c_Cursor::m_main && c_Cursor::m_left().m_hit;
    if (!escape && !click) return;
    bb_printlog_PrintLog("the race set-up dialog closes with no contestants");
    p_Deactivate(bb_New<t_ResultMap>());
}
