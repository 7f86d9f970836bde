/*
 * Turns the file dialog's answer into an accepted creature text. p_OpenFileModal opens the dialog,
 * p_Update2 polls it and hands the answer to p_Choose, which either reads a disc file at once or
 * stores a pool request that later updates poll. Both ways end in p_TakeText, which keeps the text
 * only after a trial build, or in p_Fail. There is no state variable: empty, loading, failed and
 * ready follow from the name, request, text and failed flag, so these must change together.
 */
#include "pool/creatureselectbutton.h"

#include "core/printlog.h"
#include "core/text.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "engine/data.h"
#include "geom/timer.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "pool/creatureserver.h"
#include "pool/filemodal.h"
#include "pool/filemodalpanels.h"
#include "pool/httpclient.h"
#include "pool/playersaveload.h"
#include "scene2d/asset.h"
#include "scene2d/drawlayer.h"
#include "shell/options.h"

namespace {

const std::string kLoad = "load";
// The dialog's sources: the data and save folders, or the data folder alone.
constexpr int32_t kAnySource = 0;
constexpr int32_t kDataFolderSource = 1;
// Means the pool only when its value is exactly "yes"; a missing key or another value means the
// disc.
const std::string kRemote = "remote";

}  // namespace

Ref<c_CreatureSelectButton> c_CreatureSelectButton::m_new(float x, float y, float width, float height, int32_t kind,
                                                          t_GuiList* list) {
    auto b = bb_New<c_CreatureSelectButton>();
    b->p_SetPosition2(x, y);
    b->m_size->p_Set11(width, height);
    b->m_kind = kind;
    b->p_AddButton(true, false);
    b->m_color->p_Set18(b->m_idleColour);
    b->m_borderWidth = m_BORDER;
    b->m_borderColor->p_Set18(b->m_borderColour);

    b->m_clearButton = c_ZelGuiShape::m_new(0, 0, m_CLEAR_SIZE, m_CLEAR_SIZE, m_RECT, nullptr);
    b->m_clearButton->p_SetParent(b, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_CENTER, 0);
    b->m_clearButton->m_centered = true;
    // (-30, 0) from the right edge: snap 3 puts it past the edge.
    b->m_clearButton->p_SetPosition2(-m_CLEAR_INSET, 0);
    b->m_clearButton->m_color->p_Set18(b->m_idleColour);
    b->m_clearButton->m_borderWidth = m_BORDER;
    b->m_clearButton->m_borderColor->p_Set18(b->m_borderColour);
    b->m_clearButton->p_AddTextLabel(c_ZelGuiLabel::m_new("X", "devarorav_bold", 0, 0, nullptr));
    b->m_clearButton->p_AddButton(true, false);
    // A new button holds no creature, so there is nothing to empty; p_Update2 shows the "X" once a
    // name is set.
    b->m_clearButton->p_Hide();

    b->m_caption = c_ZelGuiLabel::m_new(b->m_emptyCaption, "devarorav", 0, 0, nullptr);
    b->m_caption->m_color->p_Set15(0, 0, 0);
    b->p_AddTextLabel(b->m_caption);
    if (list) list->push_back(b);
    return b;
}

void c_CreatureSelectButton::p_InitializeModal(const Ref<c_FileModal>& dialog) { m_fileDialog = dialog; }

Ref<c_FileModal> c_CreatureSelectButton::p_OpenFileModal() {
    if (!m_fileDialog) return nullptr;
    // Several buttons can share one dialog; this flag marks its next answer as meant for this
    // button.
    m_waitingForDialog = true;
    Ref<c_FileModal> dialog =
        m_fileDialog->p_Open2(m_FOLDER, "", true, m_EXTENSION, m_dataFolderOnly ? kDataFolderSource : kAnySource);
    if (m_dataFolderOnly && dialog && dialog->m_selector) dialog->m_selector->p_SetOnlineEnabled(false);
    return dialog;
}

bool c_CreatureSelectButton::m_IsCreatureText(const std::string& text, std::string* reason) {
    if (text.empty()) {
        *reason = "no creature text";
        return false;
    }
    // Counted in bytes, and tested before the costly trial build; a text of exactly the limit
    // still passes.
    if (text.size() > c_PlayerSaveLoadHelper::m_MAX_TEXT_BYTES) {
        *reason = "the text is too large";
        return false;
    }
    Ref<c_DishEngine> scratch = c_DishEngine::m_new();
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, scratch.get(), reason);
    if (!creature) return false;
    // The creature was built only to prove that the text loads, so it ends here while the scratch
    // dish still exists.
    creature->p_Die();
    return true;
}

// Dropping m_request is what abandons a download, as p_Update2 polls nothing else.
// m_waitingForDialog is left alone, so a dialog still open can answer afterwards.
void c_CreatureSelectButton::p_Clear() {
    m_creatureName.clear();
    m_request = nullptr;
    m_remote = false;
    m_json.clear();
    m_failed = false;
}

// Keeps m_creatureName, which the failed caption and the "X" both need, and drops the request so
// that it is not judged again.
void c_CreatureSelectButton::p_Fail(const std::string& why) {
    m_request = nullptr;
    m_json.clear();
    m_failed = true;
    bb_printlog_PrintLog("creature '" + m_creatureName + "' cannot be used: " + why);
}

void c_CreatureSelectButton::p_TakeText(const std::string& text) {
    std::string reason;
    if (!m_IsCreatureText(text, &reason)) {
        p_Fail(reason);
        return;
    }
    m_request = nullptr;
    m_json = text;
}

void c_CreatureSelectButton::p_Choose(const std::string& name, bool remote) {
    // Clearing first keeps the old text or failed flag from mixing with the new choice. The
    // argument must not refer to m_creatureName, which is emptied here.
    p_Clear();
    m_creatureName = name;
    m_remote = remote;
    // Pool objects have no folders; disc creatures may lie in sub-folders.
    if (!c_PlayerSaveLoadHelper::m_CheckName(name, !remote)) {
        p_Fail("the name is refused");
        return;
    }
    if (!remote) {
        const std::string text = m_dataFolderOnly ? c_Asset::m_txt(bb_data_JoinChecked(m_FOLDER, name + m_EXTENSION))
                                                  : c_PlayerSaveLoadHelper::m_LoadLocalCreatureJson(name);
        // An empty text stands for a missing file, so an empty file is reported the same way.
        if (text.empty()) {
            p_Fail("no such file");
            return;
        }
        p_TakeText(text);
        return;
    }
    // Without force the client may hand back a download it already holds; the next p_Update2 then
    // takes it like a fresh one.
    m_request = c_CreatureServer::m_SendLoadCreatureRequest(name, c_Options::m_CheckString(c_Options::m_POOL), false);
    if (!m_request) p_Fail("there is no pool client");
}

bool c_CreatureSelectButton::p_IsReady() const {
    return !m_creatureName.empty() && !m_failed && !m_request && !m_json.empty();
}

bool c_CreatureSelectButton::p_IsLoading() const { return !m_creatureName.empty() && m_request != nullptr; }

std::string c_CreatureSelectButton::p_GetCreatureJson() const { return p_IsReady() ? m_json : ""; }

void c_CreatureSelectButton::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    if (m_clearButton) {
        // Tied to the name, not to readiness, so a loading or failed creature can be emptied too.
        m_clearButton->m_shown = !m_creatureName.empty();
        if (!m_clearButton->m_shown) m_clearButton->p_Hide();
        m_clearButton->p_Update2(canvas);
        // Comes before the request is polled below, so a download abandoned in this update is no
        // longer judged.
        if (m_clearButton->m_button && m_clearButton->m_button->m_clicked) p_Clear();
    }

    if (m_waitingForDialog && m_fileDialog && m_fileDialog->p_HasResults()) {
        Ref<t_ResultMap> results = m_fileDialog->p_GetResults();
        // Reset even when the answer has no "load"; otherwise this button would also take an
        // answer meant for another.
        m_waitingForDialog = false;
        if (results && results->count(kLoad)) {
            const auto remote = results->find(kRemote);
            p_Choose((*results)[kLoad], remote != results->end() && remote->second == "yes");
        }
    }
    if (m_request && c_CreatureServer::m_IsRequestComplete(m_request)) {
        const int32_t status = m_request->p_Status();
        // Both branches leave m_request null, so an answer is judged once. A 404 logs "the pool
        // answered 404", and a request that never got out logs 0.
        if (status == 200) p_TakeText(m_request->p_ResponseText());
        else p_Fail("the pool answered " + bb_text_FromInt(status));
    }

    // The empty caption stands unless one of the states below applies; loading and failed buttons
    // keep the idle fill.
    std::string caption = m_emptyCaption;
    if (p_IsLoading()) caption = c_Rotator::m_flash ? m_LOADING_ON : m_LOADING_OFF;
    else if (m_failed) caption = m_FAILED_PREFIX + m_creatureName;
    else if (p_IsReady()) caption = m_creatureName;
    m_color->p_Set18(p_IsReady() ? m_readyColour : m_idleColour);
    if (m_caption && m_caption->m_text != caption) m_caption->p_SetText2(caption, -1);
    // A click on the "X" must not also open the dialog.
    if (m_button) m_button->m_enabled = !(m_clearButton && m_clearButton->m_button && m_clearButton->m_button->m_hover);
}

void c_CreatureSelectButton::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    if (m_clearButton) m_clearButton->p_Draw4(layer);
}
