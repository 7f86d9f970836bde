/*
 * Shows queued player notices one at a time in a tinted box near the top of the screen. Each
 * update drains the shared notice list into a local queue, and the label's text doubles as the
 * state: empty means the next notice may start. Drawing only reads what the last update left.
 */
#include "app/noticeline.h"

#include "core/playernotice.h"
#include "engine/app.h"
#include "geom/timer.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"

Ref<c_NoticeLine> c_NoticeLine::m_new() {
    auto n = bb_New<c_NoticeLine>();
    n->m_label = c_ZelGuiLabel::m_new("", "devarorav_bold", 0, 0, nullptr);
    n->m_label->m_snap->p_Set11(5, 5);
    n->m_label->m_snapRatio->p_Set11(0.5f, m_Y);
    n->m_label->m_centered = true;
    n->m_box = c_ZelGuiShape::m_new(0, 0, 100, 100, 0, nullptr);
    n->m_box->m_color->p_Set15(0.45f, 0.05f, 0.05f, 0.85f);
    n->m_box->m_fadeSpeed = 1;
    n->m_box->m_centered = true;
    n->m_box->p_SetParent(n->m_label, 2, 2, 0);
    n->m_timer = c_Timer::m_Create2(m_SHOW_MS, false);
    n->m_timer->m_remaining = 0;
    n->m_timer->m_fired = true;
    return n;
}

void c_NoticeLine::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    for (std::string& line : bb_playernotice_Take()) m_waiting.push_back(std::move(line));
    // Expiry comes before the refill below, so a waiting line replaces the old one within the same
    // update.
    if (!m_label->m_text.empty() && m_timer->p_Tick(-1)) m_label->p_SetText2("", -1);
    if (m_label->m_text.empty() && !m_waiting.empty()) {
        // A long line wraps within most of the screen's width.
        m_label->p_SetText2(m_waiting.front(),
                            static_cast<int32_t>(static_cast<float>(bb_app_DeviceWidth()) * m_WRAP_SHARE));
        m_waiting.pop_front();
        m_timer->p_SetMaxTime(m_SHOW_MS, true);
        m_timer->m_fired = false;
        m_timer->m_paused = false;
    }
    m_box->m_shown = !m_label->m_text.empty();
    if (m_box->m_shown) m_box->m_size->p_Set11(m_label->m_size->p_x() + 20, m_label->m_size->p_y() + 14);
    // Without a canvas the queue and timer have still advanced; only the widgets' own update is
    // skipped.
    if (!canvas) return;
    m_box->p_Update2(canvas);
    m_label->p_Update2(canvas);
}

void c_NoticeLine::p_Draw(const Ref<c_DrawLayer>& layer) {
    if (!layer || m_label->m_text.empty()) return;
    m_box->p_Draw4(layer);
    m_label->p_Draw4(layer);
}

// This refers to the label's own string, so a later update can change it under the caller.
const std::string& c_NoticeLine::p_Shown() const { return m_label->m_text; }
