// The menubars of the creature workshop, made and updated by its navigation
// (screens/navimenu.h) once the workshop's widget list has updated, so the
// presses and clicks they read are those of the current update:
//
// - c_PlayPauseMenu (top left): the play icon takes the game live and back
//   (Space too); in a level that keeps the game live it is hidden and Space
//   pauses and resumes the dish instead.
// - c_TimeMenu, right of it: the clock opens a slider of dish speeds (0 % to
//   400 %); "[" and "]" and the wheel over the clock step the speed, the
//   clock's label shows it, and Enter takes one step while paused.
// - c_EditorControlsMenu, right of that while editing: undo, redo and the
//   body editor's symmetry, with Ctrl+Z, Ctrl+Shift+Z and X.
// - c_ExperimentMenu: an empty bar kept hidden; it only opens the options
//   dialog when the gear of the File menu is pressed.
// - c_HamburgerMenu (top right): the "File" icon and its drop-down of save
//   and load, clear, patterns, controls, options and exit, with Ctrl+S and H.
//
// Every key is read with the empty focus owner, so nothing here reacts
// while a text box holds the keyboard.
#pragma once

#include <map>
#include <string>

#include "gui/zelguimenubar.h"

class c_DishEngine;
class c_NaviMenu;
class c_TeskWindow;
class c_ZelGuiGraphic;
class c_ZelGuiLabel;
class c_ZelGuiSlider;

// The workshop's icons by name, in ascending name order.
using t_IconMap = std::map<std::string, Ref<c_ZelGuiGraphic>>;

// Sets the dish's time modifier: kept within 0 to 4, the loops per second
// following (60 per unit), the particles' speed too.
void bb_workshopbars_SetDishSpeed(c_DishEngine* dish, float speed);

class c_PlayPauseMenu : public c_ZelGuiMenubar {
public:
    static inline const std::string m_PLAY_IMAGE = "gfx/menus/icon_play";
    static inline const std::string m_STOP_IMAGE = "gfx/menus/icon_stop";
    static inline const std::string m_SPLASH_SOUND = "sfx/ui/live_splash.ogg";
    // A creature of fewer parts cannot go live; its icon is faded so.
    static constexpr size_t m_MIN_PARTS = 2;
    static constexpr float m_DISABLED_ALPHA = 0.5f;

    Ref<c_ZelGuiGraphic> m_playIcon;
    // The speed Space paused the dish at, where the level keeps it live.
    float m_resumeSpeed = 0;

    static Ref<c_PlayPauseMenu> m_Create(t_IconMap& icons, t_GuiList* guiList);
    // The stop icon and "Edit" while live, the play icon and "Play" while editing.
    void p_ToggleIcon(bool live);
    void p_UpdateMenu3(c_TeskWindow& workshop);
};

class c_TimeMenu : public c_ZelGuiMenubar {
public:
    static inline const std::string m_CLOCK_IMAGE = "gfx/menus/icon_clock";
    static inline const std::vector<float> m_SPEEDS = {0, 0.5f, 0.75f, 1, 2, 3, 4};
    static constexpr int32_t m_KEY_SLOWER = 219;  // "["
    static constexpr int32_t m_KEY_FASTER = 221;  // "]"
    // The clock's flash when the label changes.
    static constexpr float m_FLASH_ALPHA = 0.35f;

    Ref<c_ZelGuiSlider> m_speedSlider;
    Ref<c_ZelGuiGraphic> m_clockIcon;
    Ref<c_ZelGuiLabel> m_speedLabel;

    static Ref<c_TimeMenu> m_Create(t_IconMap& icons, t_GuiList* guiList);
    void p_UpdateMenu3(c_TeskWindow& workshop);
};

class c_EditorControlsMenu : public c_ZelGuiMenubar {
public:
    static constexpr int32_t m_KEY_SYMMETRY = 'X';
    static constexpr int32_t m_KEY_UNDO = 'Z';
    static constexpr float m_UNAVAILABLE_ALPHA = 0.3f;

    Ref<c_ZelGuiGraphic> m_undoIcon;
    Ref<c_ZelGuiGraphic> m_redoIcon;
    Ref<c_ZelGuiGraphic> m_symmetryIcon;

    static Ref<c_EditorControlsMenu> m_Create(t_IconMap& icons, t_GuiList* guiList);
    // Nothing while the level forbids editing the body or while live.
    void p_UpdateMenu3(c_TeskWindow& workshop);
};

class c_ExperimentMenu : public c_ZelGuiMenubar {
public:
    static Ref<c_ExperimentMenu> m_Create(t_IconMap& icons, t_GuiList* guiList);
    void p_Init20(t_IconMap& icons, t_GuiList* guiList);
    // The gear of the File menu pressed: the options dialog opens.
    void p_UpdateMenu3(c_TeskWindow& workshop);
};

class c_HamburgerMenu : public c_ZelGuiMenubar {
public:
    static constexpr int32_t m_KEY_SAVE = 'S';
    static constexpr int32_t m_KEY_PATTERNS = 'H';
    // The drop-down slides in from this far right, quickly.
    static constexpr float m_SLIDE_X = 380;
    static constexpr float m_DROP_FADE_SPEED = 0.75f;

    Ref<c_ZelGuiGraphic> m_hamburgerIcon;
    Ref<c_ZelGuiMenubar> m_dropDown;
    Ref<c_ZelGuiGraphic> m_saveIcon;
    Ref<c_ZelGuiGraphic> m_burnIcon;
    Ref<c_ZelGuiGraphic> m_patternsIcon;
    Ref<c_ZelGuiGraphic> m_controlsIcon;
    Ref<c_ZelGuiGraphic> m_optionsIcon;
    Ref<c_ZelGuiGraphic> m_homeIcon;

    static Ref<c_HamburgerMenu> m_Create(t_IconMap& icons, t_GuiList* guiList);
    // The drop-down is open.
    bool p_IsOpen() const { return m_selected != nullptr; }
    // Nothing while live.
    void p_UpdateMenu2(c_NaviMenu& navigation, c_TeskWindow& workshop);

private:
    void p_Close();
};
