/*
 * Keeps a transparent oval over the player creature's core and turns a click on it into a switch
 * of the workshop's focus. m_Create builds a bar with a single icon and leaves it hidden. Each
 * p_UpdateControls2 then either hides it again or converts the creature's place and size from the
 * world layer to the screen and moves bar and icon there together. The two focus methods change
 * nothing but the tooltip's title, which p_SetTitle reaches through the icon.
 */
#include "editors/corebutton.h"

#include "creature/creature.h"
#include "gui/zelguibutton.h"
#include "gui/zelguilabel.h"
#include "gui/zelguishape.h"
#include "gui/zelguitooltip.h"
#include "scene2d/cursor.h"
#include "scene2d/zelcanvas.h"
#include "screens/teskwindow.h"

namespace {
const std::string kCoreWorldLayer = "main";
}  // namespace

Ref<c_CoreButton> c_CoreButton::m_Create(t_GuiList* guiList) {
    auto button = bb_New<c_CoreButton>();
    button->p_InitBar(0, 0, m_START_SIZE, m_START_SIZE, guiList);
    button->m_iconShape = 1;
    button->m_color->m_alpha = 0;
    button->m_spacing = 0;
    // The icon's hover marks the cursor busy, not the bar's.
    button->m_busyOnHover = false;
    auto icon = c_ZelGuiShape::m_new(0, 0, m_START_SIZE, m_START_SIZE, c_ZelGuiShape::m_OVAL, nullptr);
    // The bar and the oval both have alpha 0, so the creature beneath stays visible while the
    // icon's button still reports hover and clicks.
    icon->m_color->m_alpha = 0;
    button->p_AddIcon(icon, m_ALIGN_LEFT, m_TITLE_BRAIN, m_DESCRIPTION);
    if (icon->m_button) {
        icon->m_button->m_sounds = false;
        icon->m_button->m_sfxHover = nullptr;
        icon->m_button->m_sfxPress = nullptr;
    }
    button->m_icon = icon;
    button->p_HideNow();
    return button;
}

void c_CoreButton::p_HideNow() {
    p_Hide();
    // The button is cleared as well, so no hover or click from before the hiding is still read
    // when the core is shown again.
    if (m_icon && m_icon->m_button) m_icon->m_button->p_Clear();
}

void c_CoreButton::p_UpdateControls2(c_TeskWindow& workshop, const Ref<c_ZelCanvas>& canvas) {
    c_Creature* creature = workshop.p_creature();
    Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer(kCoreWorldLayer) : nullptr;
    if (!creature || !creature->p_IsCoreAlive() || !main || !m_icon) {
        p_HideNow();
        return;
    }
    m_shown = true;
    m_fade = 1;
    const Ref<c_Vector2> at = canvas->p_LayerToScreen(*creature->p_GetPosition(), main);
    const Ref<c_Vector2> size = canvas->p_LayerSizeToScreen(c_Vector2(m_WORLD_SIZE, m_WORLD_SIZE), main);
    // The size of the previous update centres the bar; the new size follows.
    p_SetPosition2(at->p_x() - m_size->p_x() / 2, at->p_y() - m_size->p_y() / 2);
    m_size->p_Copy(*size);
    m_icon->m_size->p_Copy(*size);
    p_PlaceIcon(m_icon, m_ALIGN_LEFT);

    c_ZelGuiButton& button = *m_icon->m_button;
    // Enabled afresh in each update, because the next line turns it off while something else holds
    // the cursor. Without this reset, one busy moment would leave it off for good.
    button.m_enabled = true;
    if (c_Cursor::m_main && c_Cursor::m_IsBusy()) button.m_enabled = false;
    else if (button.m_hover && c_Cursor::m_main) c_Cursor::m_SetBusy();
    if (button.m_clicked) workshop.p_ToggleFocus();
}

std::string c_CoreButton::p_Title() const {
    Ref<c_ZelGuiTooltip> tip = m_icon ? p_GetToolTipForIcon(m_icon) : nullptr;
    return tip ? tip->p_GetTitleString() : "";
}

void c_CoreButton::p_SetTitle(const std::string& title) {
    Ref<c_ZelGuiTooltip> tip = m_icon ? p_GetToolTipForIcon(m_icon) : nullptr;
    Ref<c_ZelGuiLabel> label = tip ? tip->p_GetTitleLabel() : nullptr;
    if (label) label->p_SetText2(title, -1);
}

void c_CoreButton::p_FocusOnBody() { p_SetTitle(m_TITLE_BRAIN); }

void c_CoreButton::p_FocusOnBrain() { p_SetTitle(m_TITLE_BODY); }

// Hidden or not, the button stands where the creature's core was last seen:
// the level asks only while a player creature exists.
c_LevelPointerPlace c_CoreButton::p_PointerPlace() {
    const Ref<c_Vector2> at = p_pos();
    return c_LevelPointerPlace::m_Rect(at->p_x(), at->p_y(), m_size->p_x(), m_size->p_y());
}
