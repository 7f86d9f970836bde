/*
 * Lets the player fill creature slots and hands the choice to the owner. Input goes to one layer
 * at a time: an open confirm question first, then the file dialog, then the panel itself. The
 * slots share a single file dialog, and m_waitingForDialog marks the slot that may read its
 * answer. Both ways out call p_Close to write the results and then raise a flag, which the owner
 * collects with p_TakeChosen or p_TakeLeave.
 */
#include "pool/contestantmodal.h"

#include "core/printlog.h"
#include "core/text.h"
#include "engine/input.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "pool/creatureselectbutton.h"
#include "pool/filemodal.h"
#include "scene2d/key.h"

namespace {

// Anchors the element to the middle of the screen, so x and y are offsets from there.
void placeOnPanel(c_ZelGuiElement& e, float x, float y) {
    e.p_SetPosition2(x, y);
    e.m_centered = true;
    e.m_margin = 0;
    e.m_snapRatio->p_Set11(0.5f, 0.5f);
    e.m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN);
}

bool goClicked(const Ref<c_ZelGuiShape>& shape) {
    return shape && shape->m_shown && shape->m_button && shape->m_button->m_clicked;
}

}  // namespace

Ref<c_ContestantModal> c_ContestantModal::m_new() {
    auto modal = bb_New<c_ContestantModal>();
    modal->p_AddDarkenedScreen();
    modal->p_CreateEggPanelGraphic();
    modal->m_title = c_ZelGuiLabel::m_new(m_TITLE, "devaroravPcs", 0, 0, &modal->m_guiList);
    placeOnPanel(*modal->m_title, 0, m_TITLE_Y);
    modal->m_title->m_color->p_Set15(1, 1, 1);
    modal->p_CreateEnterCancelButtons("Go!", "Cancel");
    // Made before the loop because every slot button is given this same dialog.
    modal->m_fileDialog = c_FileModal::m_new();
    for (int32_t i = 0; i < m_SLOTS; ++i) {
        // Even slots go to -m_SLOT_X and odd ones to m_SLOT_X, the first two in the top row: slot
        // 1 lands at m_SLOT_X, m_TOP_Y and slot 2 at -m_SLOT_X, m_BOTTOM_Y.
        const float x = i % 2 == 0 ? -m_SLOT_X : m_SLOT_X;
        const float y = i < 2 ? m_TOP_Y : m_BOTTOM_Y;
        auto button =
            c_CreatureSelectButton::m_new(0, 0, m_BUTTON_W, m_BUTTON_H, c_ZelGuiShape::m_RECT, &modal->m_guiList);
        placeOnPanel(*button, x, y);
        button->p_InitializeModal(modal->m_fileDialog);
        modal->m_buttons[static_cast<size_t>(i)] = button;
    }
    modal->m_confirm = c_ConfirmModal::m_new();
    modal->p_InactivateEnterButton();
    return modal;
}

std::string c_ContestantModal::m_LeaveQuestion() {
    // Where no map may be returned to, leaving ends the game.
    return c_FileModal::m_LeaveQuestion();
}

// The file dialog can ask about leaving too, so both get the same question and word it alike.
void c_ContestantModal::p_SetLeaveQuestion(const std::function<std::string()>& question) {
    m_leaveQuestion = question;
    m_fileDialog->m_leaveQuestion = question;
}

// Empty slots are skipped, but one slot with a name that is not ready makes the whole count 0. Two
// ready slots beside a third still unready give 0, not 2, which keeps Go switched off.
int32_t c_ContestantModal::p_ContestantCount() const {
    int32_t count = 0;
    for (const auto& button : m_buttons) {
        if (button->m_creatureName.empty()) continue;
        if (!button->p_IsReady()) return 0;
        ++count;
    }
    return count;
}

// Both keys are written for every slot, empty ones included, so the owner can read any slot index
// without testing for it. A slot that is not ready gets an empty name.
void c_ContestantModal::p_Close() {
    auto results = bb_New<t_ResultMap>();
    for (int32_t i = 0; i < m_SLOTS; ++i) {
        const c_CreatureSelectButton& button = *m_buttons[static_cast<size_t>(i)];
        const std::string slot = bb_text_FromInt(i);
        const std::string name = button.p_IsReady() ? button.m_creatureName : "";
        const std::string json = button.p_GetCreatureJson();
        (*results)[m_NAME_KEY + slot] = name;
        (*results)[m_JSON_KEY + slot] = json;
        bb_printlog_PrintLog(" set contestant " + name + " json of len " + bb_text_FromInt(bb_utf8::Length(json)));
    }
    p_Deactivate(results);
}

// Reading clears the flag, so one choice is reported once; it stays raised until the owner asks,
// even after the dialog has closed.
bool c_ContestantModal::p_TakeChosen() {
    const bool chosen = m_chosen;
    m_chosen = false;
    return chosen;
}

bool c_ContestantModal::p_TakeLeave() {
    const bool leave = m_leaveRequested;
    m_leaveRequested = false;
    return leave;
}

void c_ContestantModal::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active) return;
    if (m_confirm->m_active) m_confirm->p_Update2(canvas);
    if (m_confirm->p_HasResult(m_EXIT_KEY)) {
        if (m_confirm->p_GetAnswer(m_EXIT_KEY)) {
            p_Close();
            m_leaveRequested = true;
        }
        // Returns on a no as well, so the key or click that gave the answer does not also act on
        // the panel in this update.
        return;
    }
    if (m_confirm->m_active) return;
    if (m_fileDialog->m_active) {
        m_fileDialog->p_Update2(canvas);
        return;
    }
    // A yes to the file dialog's own leave question leaves from here too.
    if (m_fileDialog->p_HasResult(m_EXIT_KEY)) {
        const bool leave = m_fileDialog->p_GetResults()->at(m_EXIT_KEY) == "yes";
        // The answer was about leaving, not a creature, so no slot may go on waiting for it. After
        // a no the panel then updates as usual.
        for (const auto& button : m_buttons) button->m_waitingForDialog = false;
        if (leave) {
            p_Close();
            m_leaveRequested = true;
            return;
        }
    }

    c_Modal::p_Update2(canvas);

    for (const auto& button : m_buttons) {
        if (!button->m_button || !button->m_button->m_clicked) continue;
        // Only the button that opened the dialog reads its answer.
        for (const auto& other : m_buttons) other->m_waitingForDialog = false;
        // The slot may return no dialog, in which case nothing opens. The update ends either way,
        // so Go and Cancel are not read together with a slot click.
        if (Ref<c_FileModal> dialog = button->p_OpenFileModal()) dialog->p_Activate();
        return;
    }

    // Tested anew at every update, so Go follows the slots as they become ready or are emptied; a
    // contest needs at least two.
    if (p_ContestantCount() < 2) {
        p_InactivateEnterButton();
    } else {
        p_ActivateEnterButton();
        if (c_Key::m_Hit(kKeyEnter, "") > 0 || goClicked(m_enterButton)) {
            p_Close();
            m_chosen = true;
            return;
        }
    }

    if (c_Key::m_Hit(m_KEY_ESCAPE, "") > 0 || goClicked(m_closeButton)) {
        // Leaving only asks here; the answer is picked up at the top of a later update. Without a
        // question set by the owner, the default wording is used.
        m_confirm->p_Ask(m_leaveQuestion ? m_leaveQuestion() : m_LeaveQuestion(), m_EXIT_KEY, false)->p_Activate();
    }
}

// Drawn in the reverse of the input order, so the layer that takes the input ends up on top.
void c_ContestantModal::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active) return;
    c_Modal::p_Draw5(canvas);
    if (m_fileDialog->m_active) m_fileDialog->p_Draw5(canvas);
    if (m_confirm->m_active) m_confirm->p_Draw5(canvas);
}
