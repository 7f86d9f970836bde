#include "pool/creatureselectbutton.h"

#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "pool/filemodal.h"
#include "pool/playersaveload.h"
#include "scene2d/drawlayer.h"

namespace {

const std::string kLoad = "load";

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
    m_waitingForDialog = true;
    return m_fileDialog->p_Open2(m_FOLDER, "", true, m_EXTENSION, 0);
}

bool c_CreatureSelectButton::p_IsReady() const { return !m_creatureName.empty(); }

std::string c_CreatureSelectButton::p_GetCreatureJson() const {
    if (!p_IsReady()) return "";
    return c_PlayerSaveLoadHelper::m_LoadLocalCreatureJson(m_creatureName);
}

void c_CreatureSelectButton::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiShape::p_Update2(canvas);
    if (m_clearButton) {
        m_clearButton->m_shown = !m_creatureName.empty();
        if (!m_clearButton->m_shown) m_clearButton->p_Hide();
        m_clearButton->p_Update2(canvas);
        if (m_clearButton->m_button && m_clearButton->m_button->m_clicked) m_creatureName.clear();
    }
    const bool ready = p_IsReady();
    m_color->p_Set18(ready ? m_readyColour : m_idleColour);
    const std::string caption = ready ? m_creatureName : m_emptyCaption;
    if (m_caption && m_caption->m_text != caption) m_caption->p_SetText2(caption, -1);
    // A click on the "X" must not also open the dialog.
    if (m_button) m_button->m_enabled = !(m_clearButton && m_clearButton->m_button && m_clearButton->m_button->m_hover);
    if (m_waitingForDialog && m_fileDialog && m_fileDialog->p_HasResults()) {
        Ref<t_ResultMap> results = m_fileDialog->p_GetResults();
        if (results && results->count(kLoad)) m_creatureName = (*results)[kLoad];
        m_waitingForDialog = false;
    }
}

void c_CreatureSelectButton::p_Draw4(const Ref<c_DrawLayer>& layer) {
    c_ZelGuiShape::p_Draw4(layer);
    if (m_clearButton) m_clearButton->p_Draw4(layer);
}
