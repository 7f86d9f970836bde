#include "pool/filemodal.h"

#include <filesystem>
#include <system_error>

#include "core/printlog.h"
#include "engine/data.h"
#include "engine/input.h"
#include "engine/savefolder.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"
#include "shell/globals.h"

namespace {

const std::string kOverwriteKey = "overwrite";
const std::string kExitKey = "exit";
// The title's place above the name box, below the screen centre.
constexpr float kTitleY = -102;

bool released(const Ref<c_ZelGuiShape>& shape) {
    return shape && shape->m_shown && shape->m_button && shape->m_button->m_released;
}

}  // namespace

Ref<c_FileModal> c_FileModal::m_new() {
    auto modal = bb_New<c_FileModal>();
    modal->p_AddDarkenedScreen();
    modal->p_CreateEggPanelGraphic();
    modal->p_CreateTextbox(m_NAME_CHARS);
    modal->p_CreateEnterCancelButtons("Enter", "Cancel");
    modal->m_titleLabel = c_ZelGuiLabel::m_new("", "devarorav_bold", 0, kTitleY, &modal->m_guiList);
    modal->m_titleLabel->m_centered = true;
    modal->m_titleLabel->m_margin = 0;
    modal->m_titleLabel->m_snapRatio->p_Set11(0.5f, 0.5f);
    modal->m_titleLabel->m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN);
    modal->m_confirm = c_ConfirmModal::m_new();
    return modal;
}

Ref<c_FileModal> c_FileModal::p_Open2(const std::string& folder, const std::string& defaultName, bool forcedLoad,
                                      const std::string& extension, int32_t source) {
    bb_printlog_PrintLog("opening file window for folder '" + folder + "' and extension '" + extension + "'");
    p_Activate();
    m_saveName.clear();
    m_loadName.clear();
    m_folder = folder;
    m_extension = extension;
    if (m_textBox) m_textBox->p_SetText3(defaultName, true);
    m_forcedLoad = forcedLoad;
    m_lockMode = forcedLoad ? m_STATE_LOAD : -1;
    m_modeLocked = false;
    // Without a cancel button a forced load can only be left through Escape.
    if (m_enterButton) m_enterButton->p_SetPosition2(forcedLoad ? 0 : -m_PAIR_X, m_BUTTON_Y);
    if (m_closeButton) {
        m_closeButton->m_shown = !forcedLoad;
        if (m_closeButton->m_button) m_closeButton->m_button->m_released = false;
    }
    m_source = source;
    return bb_Self(this);
}

void c_FileModal::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active) return;
    if (m_confirm->m_active) {
        m_confirm->p_Update2(canvas);
        if (m_confirm->m_active) return;
    }
    if (m_lockMode == m_STATE_SAVE || m_lockMode == m_STATE_LOAD) {
        m_modeSide = m_lockMode;
        m_modeLocked = true;
    }
    if (m_state == m_STATE_SAVE || m_state == m_STATE_LOAD) p_UpdateSelectorGui(canvas);
    if (!m_active) return;
    p_UpdateExit(canvas);
    if (!m_active) return;
    c_Modal::p_Update2(canvas);
}

void c_FileModal::p_UpdateSelectorGui(const Ref<c_ZelCanvas>&) {
    const std::string name = m_textBox ? m_textBox->m_text : "";
    if (c_Key::m_Hit(kKeyTab, "") > 0 && !m_modeLocked) m_modeSide = 1 - m_modeSide;
    m_state = m_modeSide;

    const bool enterEnabled = m_enterButton && m_enterButton->m_button && m_enterButton->m_button->m_enabled;
    const bool enterHit = c_Key::m_Hit(kKeyEnter, "") > 0 || (enterEnabled && m_enterButton->m_button->m_clicked);
    if (enterEnabled && enterHit && !name.empty()) {
        p_Accept(name);
        if (!m_active || m_confirm->m_active) return;
    }
    if (m_confirm->p_GetAnswer(kOverwriteKey)) {
        p_ConfirmedSave(name);
        return;
    }

    const std::string title = m_state == m_STATE_SAVE ? "SAVE to DISC" : "LOAD from DISC";
    if (m_titleLabel && m_titleLabel->m_text != title) m_titleLabel->p_SetText2(title, -1);
    if (m_enterButton && m_enterButton->m_label && m_enterButton->m_label->m_text != title)
        m_enterButton->m_label->p_SetText2(title, -1);
    if (name.empty()) p_InactivateEnterButton();
    else p_ActivateEnterButton();
}

void c_FileModal::p_UpdateExit(const Ref<c_ZelCanvas>&) {
    if (m_forcedLoad) {
        if (m_confirm->p_GetAnswer(kExitKey)) {
            auto results = bb_New<t_ResultMap>();
            (*results)[kExitKey] = "yes";
            m_state = m_STATE_SAVE;
            if (m_textBox) m_textBox->p_SetText3("", true);
            p_Deactivate(results);
            return;
        }
        if (c_Key::m_Hit(m_KEY_ESCAPE, "") > 0) {
            const std::string question = bb_globals_CAN_EXIT_MAP ? "Return to the main menu?" : "Exit and close game?";
            p_ActivateModal(m_confirm->p_Ask(question, kExitKey, false));
        }
        return;
    }
    if (c_Key::m_Hit(m_KEY_ESCAPE, "") > 0 || released(m_closeButton)) p_Close();
}

void c_FileModal::p_Accept(const std::string& name) {
    if (name.empty()) {
        p_Close();
        return;
    }
    if (m_state == m_STATE_LOAD) {
        m_loadName = name;
        p_Close();
        return;
    }
    if (m_state != m_STATE_SAVE) return;
    if (p_SavedEntryExists(name)) {
        p_ActivateModal(m_confirm->p_Ask(p_GetOverwriteConfirmationText(name), kOverwriteKey, false));
        return;
    }
    p_ConfirmedSave(name);
}

void c_FileModal::p_ConfirmedSave(const std::string& name) {
    m_saveName = name;
    p_Close();
}

std::string c_FileModal::p_GetOverwriteConfirmationText(const std::string& name) const {
    return "Overwrite '" + name + "' on disc?";
}

bool c_FileModal::p_SavedEntryExists(const std::string& name) const {
    const std::string entry = m_extension == "/" ? name : name + m_extension;
    const std::string path = bb_data_JoinChecked(bb_globals_PATH_SAVE + m_folder, entry);
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

void c_FileModal::p_Close() {
    m_state = m_STATE_SAVE;
    if (m_textBox) m_textBox->p_SetText3("", true);
    auto results = bb_New<t_ResultMap>();
    if (!m_saveName.empty()) (*results)["save"] = m_saveName;
    if (!m_loadName.empty()) (*results)["load"] = m_loadName;
    p_Deactivate(results);
}

void c_FileModal::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active) return;
    c_Modal::p_Draw5(canvas);
    if (m_confirm->m_active) m_confirm->p_Draw5(canvas);
}

void c_FileModal::p_ActivateModal(const Ref<c_Modal>& modal) {
    if (modal) modal->p_Activate();
}
