/*
 * Builds the settings dialog and the credits column. In the dialog, c_Options holds the truth:
 * p_Reset copies the stored flags into the boxes, and p_Update2 writes back whatever the base
 * update reports as changed. The volume sliders are read from the store in each active update, so
 * p_Reset does not set their values. Changes stay in memory until p_Deactivate saves them. The
 * credits column turns its text into entries once, when it is made, and afterwards only shifts the
 * headings after each layout.
 */
#include "screens/optionsmodal.h"

#include "core/printlog.h"
#include "engine/app.h"
#include "engine/displaymode.h"
#include "geom/zelcolor.h"
#include "gui/zelguibutton.h"
#include "gui/zelguicheckbox.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguislider.h"
#include "scene2d/asset.h"
#include "shell/options.h"

namespace {

constexpr float kSliderW = 300, kSliderH = 28;
// The sliders stand this far left of the panel's right edge, above and
// below its centre line.
constexpr float kSliderX = -428, kSliderY = 36;
// The boxes stand this far right of the panel's left edge, so that the
// longest caption ends well before the sliders' titles.
constexpr float kBoxX = 100;
constexpr float kCaptionGrey = 0.9f;

// The box joins the given list, while its caption is made without one and hangs on the box as
// m_graphic. The caption's parent is the box as well, so its offsets count from the box and not
// from the panel.
Ref<c_ZelGuiCheckbox> makeBox(float y, const std::string& caption, const Ref<c_ZelGuiElement>& panel, t_GuiList& list) {
    auto box = c_ZelGuiCheckbox::m_new(kBoxX, y, &list);
    box->p_SetParent(panel, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_CENTER, 0);
    // The caption's top-left corner: 12 right of the box, 10 above its
    // centre line.
    auto label = c_ZelGuiLabel::m_new(caption, "devarorav_small", 12, -10, nullptr);
    label->m_color->p_Set15(kCaptionGrey, kCaptionGrey, kCaptionGrey);
    label->p_SetParent(box, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_CENTER, 0);
    label->m_centered = false;
    box->m_graphic = label;
    return box;
}

Ref<c_ZelGuiSlider> makeSlider(float y, const std::string& caption, const Ref<c_ZelGuiElement>& panel,
                               t_GuiList& list) {
    auto slider = c_ZelGuiSlider::m_new(kSliderX, y, kSliderW, kSliderH, &list);
    slider->p_SetParent(panel, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_CENTER, 0);
    // The middle value 0.5 falls on the fourth of the seven dots (3/6). It does not last:
    // p_SyncSlider selects the stored volume in the first active update.
    slider->p_InitSlider2(c_OptionsModal::m_VOLUME_STEPS, 0, 0.5f, 1, caption, true, true);
    return slider;
}

}  // namespace

Ref<c_OptionsModal> c_OptionsModal::m_new() {
    auto modal = bb_New<c_OptionsModal>();
    modal->p_AddDarkenedScreen();
    modal->p_CreateEggPanelGraphic();
    // Read once, when the dialog is built. With no desktop mode both sizes are 0.
    Ref<c_DisplayMode> desktop = bb_app_DesktopMode();
    modal->m_desktopSize = c_Vector2::m_new2(desktop ? static_cast<float>(desktop->p_Width()) : 0,
                                             desktop ? static_cast<float>(desktop->p_Height()) : 0);
    const Ref<c_ZelGuiElement> panel = modal->m_panelGraphic;
    modal->m_musicSlider = makeSlider(-kSliderY, "Music", panel, modal->m_guiList);
    // m_sliders holds the same two sliders again so that p_ResetSliderStyles can treat them alike.
    modal->m_sliders.push_back(modal->m_musicSlider);
    modal->m_soundSlider = makeSlider(kSliderY, "Sound", panel, modal->m_guiList);
    modal->m_sliders.push_back(modal->m_soundSlider);
    // The boxes stand 36 apart. With the first two hidden, the visible ones sit at 0 and 36 from
    // the panel's centre line.
    modal->m_fullscreenBox = makeBox(-72, "Fullscreen", panel, modal->m_guiList);
    modal->m_halfResBox = makeBox(-36, "Half-reso (2X zoom)", panel, modal->m_guiList);
    modal->m_shadersBox = makeBox(0, "Enable shaders (UNSTABLE)", panel, modal->m_guiList);
    modal->m_recorderBox = makeBox(36, "Enable cell recorder", panel, modal->m_guiList);
    modal->p_CreateCloseButton("Close");
    return modal;
}

void c_OptionsModal::p_Reset() {
    // Hidden already here, so not even the frame drawn before the first
    // update shows them.
    m_fullscreenBox->p_Hide();
    m_halfResBox->p_Hide();
    m_fullscreenBox->m_ticked = c_Options::m_Check(m_KEY_FULLSCREEN);
    m_halfResBox->m_ticked = c_Options::m_Check(m_KEY_HALF_RESOLUTION);
    m_shadersBox->m_ticked = c_Options::m_Check(m_KEY_SHADERS);
    m_recorderBox->m_ticked = c_Options::m_Check(m_KEY_RECORDER);
    // Both colours must exist before the call below, which does nothing while either is null.
    m_sliderFill = c_ZelColor::m_new(0, 0, 0, 0);
    m_sliderBorder = c_ZelColor::m_new(0, 0, 0, 0);
    p_ResetSliderStyles(0);
}

void c_OptionsModal::p_ResetSliderStyles(int32_t width) {
    if (!m_sliderFill || !m_sliderBorder) return;
    for (const auto& slider : m_sliders) {
        slider->m_color->p_Set17(*m_sliderFill);
        slider->m_borderWidth = width;
        slider->m_borderColor->p_Set17(*m_sliderBorder);
        if (slider->m_label) slider->m_label->m_color->p_Set15(1, 1, 1);
    }
}

// The write must come before the read. If the user moves the bar to the fifth dot, 4/6 is stored
// and then read back, so the dot stays; in the other order the old setting would undo the move
// before it was stored.
void c_OptionsModal::p_SyncSlider(const Ref<c_ZelGuiSlider>& slider, const std::string& key) {
    // The bar clears the flag at the start of its update, so here it tells
    // that the user moved it in this update.
    if (slider->m_selectionChanged) c_Options::m_Set3(key, slider->p_GetValue(), false);
    slider->p_SetSelectionByValue(c_Options::m_CheckFloat(key));
}

void c_OptionsModal::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    // Runs first, since the flags read below describe what happened in this update.
    c_EggModal::p_Update2(canvas);
    // Tested after the base update, so a dialog no longer active by then changes no setting.
    if (!m_active) return;
    m_fullscreenBox->p_Hide();
    m_halfResBox->p_Hide();
    p_SyncSlider(m_musicSlider, m_KEY_MUSIC);
    p_SyncSlider(m_soundSlider, m_KEY_SOUND);
    if (m_fullscreenBox->m_changed) {
        // Size and flag are all stored before the "resolution" update is asked for, so that it
        // finds the new values. The size is written on unticking too.
        c_Options::m_Set4("resolution_x", static_cast<int32_t>(m_desktopSize->p_x()), false);
        c_Options::m_Set4("resolution_y", static_cast<int32_t>(m_desktopSize->p_y()), false);
        c_Options::m_Set(m_KEY_FULLSCREEN, m_fullscreenBox->m_ticked, false);
        c_Options::m_UpdateGameVMValue("resolution");
    }
    if (m_halfResBox->m_changed) {
        c_Options::m_Set(m_KEY_HALF_RESOLUTION, m_halfResBox->m_ticked, false);
        c_Options::m_UpdateGameVMValue("resolution");
    }
    // These two only change the stored value; unlike the boxes above they call no
    // m_UpdateGameVMValue.
    if (m_shadersBox->m_changed) c_Options::m_Set(m_KEY_SHADERS, m_shadersBox->m_ticked, false);
    if (m_recorderBox->m_changed) c_Options::m_Set(m_KEY_RECORDER, m_recorderBox->m_ticked, false);
    if (m_closeButton && m_closeButton->m_button && m_closeButton->m_button->m_pressed) {
        // Goes through the override below, so the settings are saved on the way out. The result
        // map is empty.
        p_Deactivate(bb_New<t_ResultMap>());
    }
}

void c_OptionsModal::p_Deactivate(const Ref<t_ResultMap>& results) {
    c_Options::m_SaveToFile();
    c_EggModal::p_Deactivate(results);
}

// ---------------------------------------------------------------- credits

namespace {

constexpr float kLineGrey = 0.1f;
constexpr float kLinkR = 66.0f / 255, kLinkG = 78.0f / 255, kLinkB = 251.0f / 255;

}  // namespace

// p_InitTextColumn has to come first, as the button and page label used next belong to the column.
// The list may be null; the panel is then only returned.
Ref<c_CreditsPanel> c_CreditsPanel::m_new(float x, float y, float width, float height, int32_t columns,
                                          t_GuiList* list) {
    auto panel = bb_New<c_CreditsPanel>();
    panel->p_InitTextColumn(x, y, width, height, columns);
    if (panel->m_button) panel->m_button->m_sfxHover = nullptr;
    panel->m_pageLabel->m_color->p_Set15(1, 1, 1);
    panel->p_AddCreditsText(c_Asset::m_txt(m_FILE));
    if (list) list->push_back(panel);
    return panel;
}

// Splits at line feeds and keeps empty lines as entries, so blank lines in the text still take a
// row. "A\nB\n" gives three entries, "A", "B" and an empty one; an empty text gives one.
void c_CreditsPanel::p_AddCreditsText(const std::string& text) {
    std::string clean;
    clean.reserve(text.size());
    for (char c : text)
        if (c != '\r') clean += c;
    size_t start = 0;
    for (;;) {
        const size_t end = clean.find('\n', start);
        const std::string line = clean.substr(start, end == std::string::npos ? std::string::npos : end - start);
        m_fontName = "devarorav_small";
        m_entryColor->p_Set15(kLineGrey, kLineGrey, kLineGrey);
        // "<Art>" has five characters, so the three after the first are kept and shown as "== Art
        // ==".
        const bool heading = !line.empty() && line.front() == '<' && line.back() == '>' && line.size() >= 2;
        // Matches the prefix at the very start only; a line with a space before it is plain text.
        const bool link = !heading && line.rfind(m_LINK_PREFIX, 0) == 0;
        Ref<c_ZelGuiLabel> entry;
        if (heading) {
            entry = p_AddEntry("== " + line.substr(1, line.size() - 2) + " ==", "");
            entry->m_color->p_Set15(0, 0, 0);
            entry->m_marked = true;
        } else if (link) {
            const std::string rest = line.substr(m_LINK_PREFIX.size());
            entry = p_AddEntry(rest, "http://" + rest);
            entry->m_color->p_Set15(kLinkR, kLinkG, kLinkB);
        } else {
            entry = p_AddEntry(line, "");
        }
        if (link) {
            // A link shows that it is one; a click on it opens nothing.
            entry->m_button->m_sounds = true;
            entry->m_button->m_sfxPress = nullptr;
        } else {
            // Headings and plain lines have buttons too, so highlight and hover sound are switched
            // off to keep them from seeming clickable.
            entry->m_button->m_highlight = false;
            entry->m_button->m_sfxHover = nullptr;
        }
        // Leaves only after the entry is added, so a last line without a line feed is not lost.
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

void c_CreditsPanel::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_ZelGuiTextColumn::p_Update2(canvas);
    // The column places its shown rows anew in every update; headings then
    // stand a little above their rows.
    if (!p_IsEnabled()) return;
    for (const auto& entry : m_shownEntries) {
        // Works on the position the base update has just set, so the raise does not add up: a row
        // at 100 puts its heading at 94 every time, not at 94, then 88.
        if (entry->m_marked && entry->m_shown) entry->m_position->p_y2(entry->m_position->p_y() - m_HEADING_RAISE);
    }
}
