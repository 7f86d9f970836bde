// Two panels of the main menu. c_OptionsModal is the settings dialog: two
// seven-step sliders for the music and sound volumes and check boxes for
// the shaders and the cell recorder, each change in force at once and
// written to settings.csv only when the dialog closes through "Close".
// c_CreditsPanel is the paged credits text read from credits.txt.
#pragma once

#include <string>
#include <vector>

#include "gui/eggmodal.h"
#include "gui/zelguitextcolumn.h"

class c_ZelGuiSlider;
class c_ZelGuiCheckbox;
class c_ZelColor;

class c_OptionsModal : public c_EggModal {
public:
    static inline const std::string m_KEY_MUSIC = "volume_music";
    static inline const std::string m_KEY_SOUND = "volume_sound";
    static inline const std::string m_KEY_FULLSCREEN = "fullscreen";
    static inline const std::string m_KEY_HALF_RESOLUTION = "half_resolution";
    static inline const std::string m_KEY_SHADERS = "enable_shaders";
    static inline const std::string m_KEY_RECORDER = "enable_recorder";
    // Dots of each volume slider: 0, 1/6, ... 1.
    static constexpr int32_t m_VOLUME_STEPS = 7;

    Ref<c_Vector2> m_desktopSize;
    Ref<c_ZelGuiSlider> m_musicSlider;
    std::vector<Ref<c_ZelGuiSlider>> m_sliders;
    Ref<c_ZelGuiSlider> m_soundSlider;
    // The window-size boxes are built but hidden in every update: the
    // dialog offers only the sliders and the two lower boxes.
    Ref<c_ZelGuiCheckbox> m_fullscreenBox;
    Ref<c_ZelGuiCheckbox> m_halfResBox;
    Ref<c_ZelGuiCheckbox> m_shadersBox;
    Ref<c_ZelGuiCheckbox> m_recorderBox;
    Ref<c_ZelColor> m_sliderFill;
    Ref<c_ZelColor> m_sliderBorder;

    static Ref<c_OptionsModal> m_new();

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    // The boxes take the current settings; the sliders their clear look.
    void p_Reset() override;
    // Saves the settings file, then closes.
    void p_Deactivate(const Ref<t_ResultMap>& results) override;
    void p_ResetSliderStyles(int32_t width);

private:
    // A user's pick of the slider becomes the setting (unsaved); then the
    // slider shows the setting, whoever changed it.
    void p_SyncSlider(const Ref<c_ZelGuiSlider>& slider, const std::string& key);
};

// The credits: one entry per line of credits.txt. "<Heading>" shows as
// "== Heading ==" in black, a little higher than its row; "link:x" shows x
// in the link colour and keeps "http://x" as its key (nothing opens it);
// every other line is plain grey text.
class c_CreditsPanel : public c_ZelGuiTextColumn {
public:
    static inline const std::string m_FILE = "credits.txt";
    static inline const std::string m_LINK_PREFIX = "link:";
    // How far a heading stands above its row.
    static constexpr float m_HEADING_RAISE = 6;

    static Ref<c_CreditsPanel> m_new(float x, float y, float width, float height, int32_t columns, t_GuiList* list);
    // Adds the entries of one credits text (carriage returns dropped).
    void p_AddCreditsText(const std::string& text);

    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};
