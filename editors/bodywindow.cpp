#include "editors/bodywindow.h"

#include "creature/levelflags.h"

Ref<c_BodyWindow> c_BodyWindow::m_new(c_TeskWindow* workshop) {
    auto editor = bb_New<c_BodyWindow>();
    editor->m_workshop = workshop;
    return editor;
}

bool c_BodyWindow::p_CanEditBody() { return bb_levelflags_IsEnabled(c_LevelFlag::m_EDIT_LIMBS); }
