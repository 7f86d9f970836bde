#include "screens/teskwindow.h"

#include "creature/levelflags.h"
#include "engine/input.h"
#include "levels/level.h"
#include "scene2d/key.h"
#include "screens/gamewindow.h"
#include "screens/undostack.h"
#include "shell/options.h"

Ref<c_TeskWindow> c_TeskWindow::m_new(c_GameWindow* game) {
    auto workshop = bb_New<c_TeskWindow>();
    workshop->m_game = game;
    return workshop;
}

void c_TeskWindow::p_UpdateLoading() {
    const int32_t stage = m_loadStage++;
    if (stage == 0) m_undoStack = c_UndoStack::m_new2(c_Options::m_Check(m_AUTOSAVE_SETTING));
    m_loaded = true;
}

void c_TeskWindow::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    (void)canvas;
    if (m_undoStack) m_undoStack->p_Update();
    if (!m_game || m_game->m_endRequested || !c_Key::m_main || c_Key::m_Hit(kKeyEscape, "") == 0) return;
    const bool canToggle = m_game->m_level && m_game->m_level->p_IsEnabled2(c_LevelFlag::m_CAN_TOGGLE_LIVE);
    if (m_game->m_live && canToggle) m_game->p_SetLive(false);
    else m_game->p_OpenReturnToHomePrompt();
}
