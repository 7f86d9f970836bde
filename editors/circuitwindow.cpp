#include "editors/circuitwindow.h"

#include "creature/levelflags.h"

Ref<c_CircuitWindow> c_CircuitWindow::m_new(c_TeskWindow* workshop) {
    auto editor = bb_New<c_CircuitWindow>();
    editor->m_workshop = workshop;
    return editor;
}

bool c_CircuitWindow::p_CanEditBrain() { return bb_levelflags_IsEnabled(c_LevelFlag::m_EDIT_BRAIN); }
