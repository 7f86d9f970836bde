/*
 * Builds the pool dialog and runs it as a small state machine. p_Update2 reads the keys and
 * buttons, and p_SubmitBucketRequest stores the request that later updates poll until
 * p_HandleBucketResponse or the timeout settles it. Status changes while the dialog runs go
 * through p_SetStatus, which keeps prompt, Enter button and typing focus in step. Closing goes
 * through p_Close2, which gives back the keyboard and hands over the results. Since a status
 * change can close the dialog, code that runs after one has to test m_active again.
 */
#include "pool/bucketmodal.h"

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/input.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguitextbox.h"
#include "pool/creatureserver.h"
#include "pool/playersaveload.h"
#include "scene2d/key.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace {

// Anchors the element to the middle of the screen, so x and y act as offsets from there rather
// than as corner positions.
void placeInDialog(c_ZelGuiElement& e, float x, float y) {
    e.p_SetPosition2(x, y);
    e.m_centered = true;
    e.m_margin = 0;
    e.m_snapRatio->p_Set11(0.5f, 0.5f);
    e.m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN);
}

// Copies the components instead of sharing the colour object, so a later change to the dialog's
// colour leaves the shared palette entry alone.
void copyColor(c_ZelColor& to, const c_ZelColor& from) { to.p_Set15(from.p_r(), from.p_g(), from.p_b(), from.m_alpha); }

// A hidden button does not count even if its clicked flag is set, and a null shape or one without
// a button gives false.
bool dialogButtonClicked(const Ref<c_ZelGuiShape>& shape) {
    return shape && shape->m_shown && shape->m_button && shape->m_button->m_clicked;
}

}  // namespace

Ref<c_BucketModal> c_BucketModal::m_new() {
    auto modal = bb_New<c_BucketModal>();
    modal->p_AddDarkenedScreen();
    modal->p_CreateEggPanelGraphic();

    modal->m_promptBox = c_ZelGuiShape::m_new(0, 0, m_BOX_W, m_BOX_H, c_ZelGuiShape::m_RECT, &modal->m_guiList);
    placeInDialog(*modal->m_promptBox, 0, m_BOX_Y);
    copyColor(*modal->m_promptBox->m_color, *bb_globals_GUI_GREEN_GREY);
    copyColor(*modal->m_promptBox->m_borderColor, *bb_globals_GUI_GREEN_MOSS);
    modal->m_promptBox->m_borderWidth = m_BOX_BORDER;

    modal->m_prompt = c_ZelGuiLabel::m_new(m_READY_PROMPT, "devarorav", 0, m_PROMPT_Y, &modal->m_guiList);
    modal->m_prompt->p_SetParent(modal->m_promptBox, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    modal->m_prompt->m_centered = true;
    modal->m_prompt->m_centerLines = true;
    modal->m_prompt->m_color->p_Set15(0, 0, 0);
    // The text is set a second time to give it the wrap width, which the creating call does not
    // take. A width of 544 inside the 616 wide box leaves 72 over, 36 on each side of the centred
    // text.
    modal->m_prompt->p_SetText2(m_READY_PROMPT, m_WRAP);

    // Has to come before the settings below, which dereference m_textBox without a null test.
    modal->p_CreateTextbox(m_NAME_CHARS);
    c_ZelGuiTextBox& box = *modal->m_textBox;
    // Letters show in capitals as they are typed; the name is lower-cased
    // wherever it is used.
    box.m_allowUpper = true;
    box.m_allowLower = false;
    box.m_allowDigits = true;
    box.m_allowMinusPeriod = true;
    box.m_allowSymbols = true;
    box.m_placeholder = m_HINT;
    box.m_align = 2;

    modal->p_CreateEnterCancelButtons("Enter", "Cancel");
    modal->m_timeout = c_Timer::m_Create2(m_TIMEOUT_MS, false);
    // Made closed and ready: the text box takes the keyboard only when the
    // dialog opens, or the owner's keys would go to a hidden box.
    modal->m_status = m_STATUS_READY;
    modal->m_prompt->p_SetText2(m_READY_PROMPT, m_WRAP);
    modal->p_ActivateEnterButton();
    return modal;
}

// The contact is looked up at each call, so a changed setting shows at the next failure. It is
// appended directly, which is why the constant ends in a space.
std::string c_BucketModal::m_FailedPrompt() {
    return m_FAILED_PROMPT + c_Options::m_CheckStringOr(c_Options::m_POOL_CONTACT, c_Options::m_DEFAULT_POOL_CONTACT);
}

Ref<c_BucketModal> c_BucketModal::p_Open3(const std::string& poolName) {
    bb_printlog_PrintLog("opening the pool dialog");
    m_existsRequest = nullptr;
    if (m_textBox) m_textBox->p_SetText3(bb_text_ToUpper(poolName), true);
    p_SetStatus(m_STATUS_READY);
    return bb_Self(this);
}

// The found status closes the dialog before this returns, so a caller must not go on as if it were
// still open.
void c_BucketModal::p_SetStatus(int32_t status) {
    m_status = status;
    switch (status) {
    case m_STATUS_READY:
        m_prompt->p_SetText2(m_READY_PROMPT, m_WRAP);
        p_ActivateEnterButton();
        p_FocusOnPoolName();
        break;
    case m_STATUS_CHECKING:
        m_prompt->p_SetText2(m_CHECKING_ON, m_WRAP);
        // p_Update2 takes the Enter key only while this button is enabled, so switching it off
        // also stops a second request during a check.
        p_InactivateEnterButton();
        // Typing stops, but the keyboard focus stays with the dialog, so Escape is still read
        // under its name.
        if (m_textBox) m_textBox->m_focused = false;
        // Restarted for each check, so time spent on an earlier one does not count against this
        // one.
        m_timeout->p_Reset2(1, true);
        break;
    case m_STATUS_FAILED:
        // After a timeout the request may still be unanswered; letting go of it here means its
        // late answer is not read.
        m_existsRequest = nullptr;
        m_prompt->p_SetText2(m_FailedPrompt(), m_WRAP);
        p_ActivateEnterButton();
        p_FocusOnPoolName();
        break;
    case m_STATUS_FOUND: p_Close2(m_textBox ? m_textBox->m_text : ""); break;
    default: break;
    }
}

void c_BucketModal::p_SubmitBucketRequest(const std::string& name) {
    if (!c_PlayerSaveLoadHelper::m_CheckName(name, false)) {
        bb_printlog_PrintLog("the pool name is refused; nothing is sent");
        p_SetStatus(m_STATUS_FAILED);
        return;
    }
    bb_printlog_PrintLog("checking whether the pool '" + name + "' exists");
    m_existsRequest = c_CreatureServer::m_SendBucketExistsRequest(name);
    // The checking status is set even when no request came back; the test below then turns it into
    // a failure within the same call.
    p_SetStatus(m_STATUS_CHECKING);
    // Without a pool client nothing will ever answer.
    if (!m_existsRequest) p_SetStatus(m_STATUS_FAILED);
}

void c_BucketModal::p_HandleBucketResponse() {
    // The local reference keeps the request alive while the member is cleared, so the status
    // change below starts with no check pending.
    const Ref<c_HttpRequest> request = m_existsRequest;
    m_existsRequest = nullptr;
    bool exists = false;
    if (request && request->p_Status() == 200) {
        const Ref<c_JsonObject> answer = bb_json_ParseObject(request->p_ResponseText());
        // An answer that yields no object counts as no pool, the same as a wrong kind.
        exists = answer && answer->p_GetString("kind") == m_BUCKET_KIND;
    }
    const int32_t status = request ? request->p_Status() : 0;
    bb_printlog_PrintLog(exists ? "the pool exists" : "no such pool (status " + bb_text_FromInt(status) + ")");
    p_SetStatus(exists ? m_STATUS_FOUND : m_STATUS_FAILED);
}

void c_BucketModal::p_Close2(const std::string& name) {
    m_existsRequest = nullptr;
    // The focus is cleared only if the dialog still holds it, so focus taken by another owner in
    // the meantime survives.
    if (c_Key::m_main && c_Key::m_main->m_focus == p_KeyOwner()) c_Key::m_ClearFocus();
    auto results = bb_New<t_ResultMap>();
    if (!name.empty()) (*results)[m_RESULT_KEY] = bb_text_ToLower(name);
    p_Deactivate(results);
}

std::string c_BucketModal::p_GetPoolName() const { return m_textBox ? bb_text_ToLower(m_textBox->m_text) : ""; }

void c_BucketModal::p_FocusOnPoolName() {
    if (!m_textBox) return;
    m_textBox->m_focused = true;
    // The dialog takes the keyboard: typed letters are no hotkeys meanwhile.
    c_Key::m_FocusOn(m_textBox->m_focusOwner);
}

// p_FocusOnPoolName sets the focus to this same name; if the two differed, the dialog would miss
// its own keys.
std::string c_BucketModal::p_KeyOwner() const { return m_textBox ? m_textBox->m_focusOwner : ""; }

void c_BucketModal::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_Modal::p_Update2(canvas);
    if (!m_active) return;

    if (m_status == m_STATUS_CHECKING) {
        m_prompt->p_SetText2(c_Rotator::m_flash ? m_CHECKING_ON : m_CHECKING_OFF, m_WRAP);
        // Completion is tested before the timer, so an answer that arrives on the update where
        // time runs out still counts.
        if (c_CreatureServer::m_IsRequestComplete(m_existsRequest)) {
            p_HandleBucketResponse();
        } else if (m_timeout->p_Tick(-1)) {
            bb_printlog_PrintLog("the pool check timed out");
            p_SetStatus(m_STATUS_FAILED);
        }
        // A found pool has closed the dialog by now, and the input code below could close it a
        // second time with other results.
        if (!m_active) return;
    }

    if (m_textBox && m_textBox->m_button && m_textBox->m_button->m_pressed) p_FocusOnPoolName();

    const bool enterEnabled = m_enterButton && m_enterButton->m_button && m_enterButton->m_button->m_enabled;
    if (enterEnabled && (c_Key::m_Hit(kKeyEnter, p_KeyOwner()) > 0 || dialogButtonClicked(m_enterButton))) {
        if (!m_textBox || m_textBox->m_text.empty()) {
            p_Close2(c_Options::m_DEFAULT_POOL);
            return;
        }
        p_SubmitBucketRequest(p_GetPoolName());
        if (!m_active) return;
    }

    // Not tied to the Enter button's enabled state, which is what lets the player cancel during a
    // check.
    if (c_Key::m_Hit(m_KEY_ESCAPE, p_KeyOwner()) > 0 || dialogButtonClicked(m_closeButton)) p_Close2("");
}
