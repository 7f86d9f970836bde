/*
 * Runs dialogs laid over the screen and hands their answers back. Elements are updated and drawn
 * only while m_active is set. For a question, p_Ask stores the text and key, activation clears old
 * results, and p_Update2 turns a button or Escape into p_Answer, which stores the result and
 * closes the dialog. The asker then collects it once through p_GetAnswer.
 */
#include "gui/modal.h"

#include "engine/app.h"
#include "engine/input.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "scene2d/cursor.h"
#include "scene2d/functions.h"
#include "scene2d/key.h"
#include "scene2d/zelcanvas.h"

Ref<c_Modal> c_Modal::m_new() { return bb_New<c_Modal>(); }

// Call it before adding other elements: the list is drawn in order, and the dark shape belongs
// beneath them. The 3000 by 3000 size is replaced at once by the device size.
void c_Modal::p_AddDarkenedScreen() {
    auto shape = c_ZelGuiShape::m_new(0, 0, 3000, 3000, 0, &m_guiList);
    shape->m_color->p_Set15(0, 0, 0, 0.85f);
    shape->m_centered = true;
    shape->m_margin = 0;
    shape->m_snapRatio->p_Set11(0.5f, 0.5f);
    shape->m_snap->p_Set11(5, 5);
    shape->m_size->p_Set11(static_cast<float>(bb_app_DeviceWidth()), static_cast<float>(bb_app_DeviceHeight()));
    m_darkenedScreen = shape;
}

void c_Modal::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active) return;
    if (m_darkenedScreen) {
        // Set again on each update, so the shape follows a change of the device size.
        m_darkenedScreen->m_size->p_Set11(static_cast<float>(bb_app_DeviceWidth()),
                                          static_cast<float>(bb_app_DeviceHeight()));
    }
    c_ZelGui::m_UpdateGuiList(canvas, m_guiList);
}

void c_Modal::p_Reset() {}

void c_Modal::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    if (!m_active || !canvas) return;
    Ref<c_DrawLayer> layer = canvas->p_GetLayer("hudmodal");
    if (!layer) return;
    for (const auto& element : m_guiList) element->p_Draw4(layer);
}

// Null results close the dialog without an answer.
void c_Modal::p_Deactivate(const Ref<t_ResultMap>& results) {
    m_active = false;
    m_results = results;
    if (m_darkenedScreen) m_darkenedScreen->m_shown = false;
    // The mode may update right after the dialog closes, so without the flush it could react to
    // the same key press.
    bb_functions_FlushKeys();
    if (c_Cursor::m_main) c_Cursor::m_Flush();
}

void c_Modal::p_Activate() {
    m_active = true;
    m_results = nullptr;
    if (m_darkenedScreen) m_darkenedScreen->m_shown = true;
    p_Reset();
}

bool c_Modal::p_HasResults() const { return m_results != nullptr; }

Ref<t_ResultMap> c_Modal::p_GetResults() {
    // Hands the results over once; a second call returns null.
    Ref<t_ResultMap> out = m_results;
    m_results = nullptr;
    return out;
}

bool c_Modal::p_HasResult(const std::string& key) const { return m_results && m_results->count(key) > 0; }

Ref<c_ConfirmModal> c_ConfirmModal::m_new() {
    auto modal = bb_New<c_ConfirmModal>();
    modal->p_AddDarkenedScreen();
    modal->m_darkenedScreen->m_color->m_alpha = 0.95f;
    auto atCentre = [](c_ZelGuiElement& e) {
        e.m_margin = 0;
        e.m_snapRatio->p_Set11(0.5f, 0.5f);
        e.m_snap->p_Set11(5, 5);
    };
    modal->m_questionLabel = c_ZelGuiLabel::m_new("Are you sure?", "devarorav_bold", 0, -100, &modal->m_guiList);
    atCentre(*modal->m_questionLabel);
    modal->m_questionLabel->m_centered = true;
    auto button = [&](float x, const std::string& caption) {
        // Here x is the left edge: the buttons span -270 to -20 and 20 to 270, even about the
        // centre.
        auto shape = c_ZelGuiShape::m_new(x, -50, 250, 100, 0, &modal->m_guiList);
        atCentre(*shape);
        shape->m_color->p_Set15(0.25f, 0.25f, 0.25f);
        shape->p_AddButton(true, false);
        shape->p_AddTextLabel(c_ZelGuiLabel::m_new(caption, "devarorav_bold", 0, 0, nullptr));
        return shape;
    };
    modal->m_yesButton = button(-270, "YES");
    modal->m_noButton = button(20, "NO");
    return modal;
}

// Only prepares the question and does not show it. It returns the dialog itself, so the call can
// be passed straight to p_ActivateModal.
Ref<c_ConfirmModal> c_ConfirmModal::p_Ask(const std::string& question, const std::string& key, bool escapeAnswer) {
    m_resultKey = key;
    m_escapeAnswer = escapeAnswer;
    m_questionLabel->p_SetText2(question, -1);
    return bb_Self(this);
}

void c_ConfirmModal::p_Answer(bool yes) {
    auto results = bb_New<t_ResultMap>();
    (*results)[m_resultKey] = yes ? "yes" : "no";
    p_Deactivate(results);
}

// False means "no" as well as no answer yet, so check p_HasResult first where that matters. An
// answer under another key is left in place; a matching one is used up.
bool c_ConfirmModal::p_GetAnswer(const std::string& key) {
    if (!p_HasResult(key)) return false;
    Ref<t_ResultMap> results = p_GetResults();
    return (*results)[key] == "yes";
}

void c_ConfirmModal::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_Modal::p_Update2(canvas);
    // The base skips the elements of a closed dialog, so their button states may be old and must
    // not produce an answer.
    if (!m_active) return;
    // No stop after an answer: the key flush of the first answer keeps the
    // later steps from firing in the same update.
    if (m_yesButton->m_button->m_released) p_Answer(true);
    if (m_noButton->m_button->m_released) p_Answer(false);
    if (c_Key::m_Hit(m_KEY_ESCAPE, "") > 0) p_Answer(m_escapeAnswer);
}
