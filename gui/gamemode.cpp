/*
 * Takes a mode from set-up through its updates and frames to its end. p_InitMain2 prepares canvas,
 * layers, fades and the confirm dialog before the derived p_Init runs. p_UpdateMain passes each
 * update to the current dialog, the mode or both, then ticks the fades. The end is a small state
 * machine over m_endRequested and m_fadeToBlack: the request starts the fade, and the fade's
 * firing leads to p_EndGameMode, which clears m_active.
 */
#include "gui/gamemode.h"

#include "core/printlog.h"
#include "engine/app.h"
#include "geom/timer.h"
#include "gui/modal.h"
#include "gui/zelguishape.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/zelcanvas.h"

namespace {

// Idle: no fade runs until something restarts the timer.
void stopFade(c_Timer& t) {
    t.m_loop = false;
    t.m_remaining = 0;
    // A fired timer counts as idle: p_DrawScreenFades skips it, and p_UpdateMain may restart it.
    t.m_fired = true;
}

void restartFade(c_Timer& t) {
    t.m_remaining = t.m_duration;
    t.m_fired = false;
}

}  // namespace

c_GameMode::c_GameMode()
    : m_fadeToBlack(c_Timer::m_Create("fadetoblack", m_FADE_MS, nullptr)),
      m_fadeFromBlack(c_Timer::m_Create("fadefromblack", m_FADE_MS, nullptr)) {}

void c_GameMode::p_ResizeCanvas(const c_Vector2& size) {
    // Before p_InitMain2 there is no canvas and the size is dropped; p_InitMain2 reads the device
    // size itself.
    if (m_canvas) m_canvas->p_SetSize(static_cast<int32_t>(size.p_x()), static_cast<int32_t>(size.p_y()));
}

void c_GameMode::p_UpdateLoading() { m_loaded = true; }

// Without a maker, or when it returns null, p_InitMain2 makes the canvas.
void c_GameMode::p_InitMain() { p_InitMain2(m_canvasMaker ? m_canvasMaker() : nullptr); }

void c_GameMode::p_InitMain2(const Ref<c_ZelCanvas>& canvas) {
    if (c_Cursor::m_main) c_Cursor::m_Flush();
    m_canvas = canvas ? canvas : c_ZelCanvas::m_new();
    m_canvas->p_ResetCanvas();
    m_canvas->p_SetSize(bb_app_DeviceWidth(), bb_app_DeviceHeight());
    p_InitializeLayers();
    stopFade(*m_fadeToBlack);
    stopFade(*m_fadeFromBlack);
    m_confirmModal = c_ConfirmModal::m_new();
    // Last, so the derived mode finds the canvas, its layers, the stopped fades and the confirm
    // dialog ready.
    p_Init();
}

void c_GameMode::p_InitializeLayers() {
    struct Layer {
        const char* name;
        int32_t priority;
        bool isStatic;
        float zoom;
        bool screenFixed;
    };
    // The names are lookup keys: c_Modal draws only if it finds "hudmodal". The "main" and "hud"
    // layers are not in the table; they are looked up on the canvas instead.
    static const Layer layers[] = {
        {"bgcolor", -100, true, 1, true},         {"static_back", -3, true, 20, false},
        {"main_back", -2, false, 20, false},      {"static", 1, true, 20, false},
        {"static_front", 2, true, 20, false},     {"main_front", 3, false, 20, false},
        {"static_forefront", 4, true, 20, false}, {"main_forefront", 5, false, 20, false},
        {"debug", 10, false, 20, false},          {"edit_spiderweb", 41, false, 1, false},
        {"edit_main", 42, false, 1, false},       {"brainhud", 45, false, 1, true},
        {"brainfx", 46, false, 1, true},          {"draggable_panel", 53, false, 1, true},
        {"tooltips", 55, false, 1, true},         {"hudmodal", 60, false, 1, true},
    };
    for (const Layer& l : layers) {
        Ref<c_DrawLayer> layer = m_canvas->p_AddDrawLayer(l.name, l.priority, l.isStatic, l.zoom);
        if (layer) layer->m_screenFixed = l.screenFixed;
    }
    if (Ref<c_DrawLayer> main = m_canvas->p_GetLayer("main")) main->p_SetZoom(20);
}

void c_GameMode::p_UpdateMain() {
    if (m_currentModal) {
        m_currentModal->p_Update2(m_canvas);
        if (!m_currentModal->m_active) {
            // Cleared before p_Update, so the mode can read the answer in the same update and may
            // put up another dialog without losing it.
            m_currentModal = nullptr;
            p_Update();
        } else if (!m_modalPausesMode) {
            p_Update();
        } else {
            p_UpdatePaused();
        }
    } else {
        p_Update();
    }
    m_fadeFromBlack->p_Tick(-1);
    // The tick's own result, not m_fired, tells that the fade has just ended, as m_fired is also
    // true while the timer is idle.
    const bool fired = m_fadeToBlack->p_Tick(-1);
    if (m_endRequested) {
        if (fired) {
            p_EndGameMode();
            return;
        }
        // Starts the fade on the first update after the request. While it runs m_fired is false,
        // so later updates do not start it over.
        if (m_fadeToBlack->m_fired) restartFade(*m_fadeToBlack);
    }
}

void c_GameMode::p_DrawMain() {
    Ref<c_DrawLayer> hud = m_canvas->p_GetLayer("hud");
    Ref<c_DrawLayer> main = m_canvas->p_GetLayer("main");
    Ref<c_DrawLayer> editMain = m_canvas->p_GetLayer("edit_main");
    // Copied before p_StartDraw and p_Draw3, so the mode draws this frame with the layers already
    // matched.
    if (main && editMain) editMain->p_CopyLayer(*main, true);
    Ref<c_DrawLayer> brainHud = m_canvas->p_GetLayer("brainhud");
    Ref<c_DrawLayer> brainFx = m_canvas->p_GetLayer("brainfx");
    if (brainHud && brainFx) brainFx->p_CopyLayer(*brainHud, true);
    m_canvas->p_StartDraw();
    p_Draw3();
    if (m_currentModal) m_currentModal->p_Draw5(m_canvas);
    p_DrawScreenFades(hud);
    // After the fades on the same layer, so the black rectangle does not cover the subtitles.
    if (c_GameModeHost* host = m_Host()) host->p_HostDrawSubtitles(hud);
    m_canvas->p_EndDraw();
}

void c_GameMode::p_DrawScreenFades(const Ref<c_DrawLayer>& layer) {
    if (!layer) return;
    const float w = static_cast<float>(bb_app_DeviceWidth()), h = static_cast<float>(bb_app_DeviceHeight());
    auto draw = [&](const c_Timer& t, bool toBlack) {
        if (t.m_fired) return;
        const float progress = t.p_tween();
        // At a progress of 0.25 the fade to black is drawn with alpha 0.25, the fade from black
        // with 0.75.
        layer->p_SetColor2(0, 0, 0, toBlack ? progress : 1 - progress);
        layer->p_DrawRect(0, 0, w, h, nullptr, 0, 0, 1, 1);
    };
    draw(*m_fadeFromBlack, false);
    draw(*m_fadeToBlack, true);
}

void c_GameMode::p_EndGameMode() {
    bb_printlog_PrintLog("~~~~~ ending game mode ~~~~~~");
    p_Cleanup();
    if (c_GameModeHost* host = m_Host()) host->p_HostResetLines();
    restartFade(*m_fadeFromBlack);
    m_active = false;
}

// Does the work of c_Modal::p_Activate and also makes the dialog current. Old results are dropped,
// so an earlier answer cannot be taken for the new one. Null just removes the current dialog.
void c_GameMode::p_ActivateModal(const Ref<c_Modal>& modal) {
    m_currentModal = modal;
    if (modal) {
        modal->m_active = true;
        modal->m_results = nullptr;
        if (modal->m_darkenedScreen) modal->m_darkenedScreen->m_shown = true;
        modal->p_Reset();
    }
    bb_printlog_PrintLog("~ activating modal ~ ");
}
