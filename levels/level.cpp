#include "levels/level.h"

#include "core/printlog.h"
#include "geom/timer.h"
#include "gui/zelguilabel.h"

Ref<c_Level> c_Level::m_new() { return bb_New<c_Level>(); }

void c_Level::p_ShowDebugText(const std::string& text) {
    if (!m_debugLabel) return;
    bb_printlog_PrintLog("Show: " + text);
    m_debugLabel->p_SetText2(text, -1);
    m_debugLabel->p_Show();
    if (m_debugTimer) {
        m_debugTimer->m_remaining = m_debugTimer->m_duration;
        m_debugTimer->m_fired = false;
    }
}
