/*
 * Builds and updates the menubars of the creature workshop: play and pause, simulation speed,
 * undo, redo and symmetry, the File menu with its drop-down, and a bar that answers the options
 * gear. The m_Create functions put their icons on a bar and register them by name in the shared
 * icon map. The update methods then turn button presses and keys into calls on the workshop, the
 * game screen or the dish. Two bars meet in the dish's speed: the play bar sets it to zero and
 * back where the level has no live toggle, and the speed slider sets it on a changed selection.
 */
#include "screens/workshopbars.h"

#include "core/printlog.h"
#include "core/text.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/levelflags.h"
#include "engine/input.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguislider.h"
#include "gui/zelguitooltip.h"
#include "levels/level.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/functions.h"
#include "scene2d/key.h"
#include "screens/gamewindow.h"
#include "screens/navimenu.h"
#include "screens/teskwindow.h"
#include "screens/undostack.h"
#include "screens/workshopeditors.h"
#include "shell/globals.h"
#include "shell/soundgroup.h"

namespace {

const std::string kBarSoundGroup = "gui";
const std::string kOpenSound = "sfx/ui/category_open.ogg";
constexpr float kTooltipWidth = 210;
constexpr float kIconSize = 60;

// Before c_Key::m_main exists no key counts as hit or down, so the bars can be updated without a
// keyboard object.
bool keyHit(int32_t key) { return c_Key::m_main && c_Key::m_Hit(key, "") > 0; }
bool keyDown(int32_t key) { return c_Key::m_main && c_Key::m_Down(key, "") > 0; }
bool iconPressed(const Ref<c_ZelGuiGraphic>& icon) { return icon && icon->m_button && icon->m_button->m_pressed; }

// A level flag of the workshop's level; off without a level.
bool levelEnables(const c_TeskWindow& workshop, const std::string& flag) {
    return workshop.m_game && workshop.m_game->m_level && workshop.m_game->m_level->p_IsEnabled2(flag);
}

bool gameLive(const c_TeskWindow& workshop) { return workshop.m_game && workshop.m_game->m_live; }

Ref<c_ZelGuiGraphic> barIcon(const std::string& image) { return c_ZelGuiGraphic::m_new(image, 0, 0, 1, nullptr); }

void salmonSelection(c_ZelGuiMenubar& bar) { bar.m_selectionColor->p_Set19(*bb_globals_GUI_HIGHLIGHT_SALMON); }

// The icon's button usable at full colour, or not at the faded one.
void setAvailable(const Ref<c_ZelGuiGraphic>& icon, bool available, float fadedAlpha) {
    // An icon without a button still gets its colour, so it can look faded although there is
    // nothing to disable.
    if (icon->m_button) icon->m_button->m_enabled = available;
    icon->m_color->m_alpha = available ? 1.0f : fadedAlpha;
}

}  // namespace

// The space bar pause and the speed slider both come through here; without a dish the request is
// dropped.
void bb_workshopbars_SetDishSpeed(c_DishEngine* dish, float speed) {
    // The clock clamps (NaN too) and truncates the loops through
    // bb_maths_Trunc, so every value has a defined result.
    if (dish) dish->p_SetTimeMod(speed);
}

// ---------------------------------------------------------------- play and pause

Ref<c_PlayPauseMenu> c_PlayPauseMenu::m_Create(t_IconMap& icons, t_GuiList* guiList) {
    auto bar = bb_New<c_PlayPauseMenu>();
    bar->p_InitBar(0, 0, 140, kIconSize, guiList);
    bar->m_inheritParent = false;
    bar->m_color->p_Set17(*bb_globals_GUI_SMOKE);
    bar->m_spacing = 0;
    bar->m_tooltipWidth = static_cast<int32_t>(kTooltipWidth);
    bar->m_iconSize = c_Vector2::m_new2(140, kIconSize);
    bar->m_playIcon = barIcon(m_PLAY_IMAGE);
    bar->p_AddIcon(bar->m_playIcon, m_ALIGN_LEFT, "Play!", "( Spacebar )");
    icons["play"] = bar->m_playIcon;
    bar->p_FitSizeToIcons(m_ALIGN_LEFT);
    return bar;
}

// Shows what the next press would do: the stop picture with "Edit" while live, the play picture
// with "Play" while editing.
void c_PlayPauseMenu::p_ToggleIcon(bool live) {
    if (!m_playIcon) return;
    // The size is copied by value before the picture changes and written back after it, so the new
    // picture keeps the place the bar was fitted to, whatever size it brings along.
    const c_Vector2 size(m_playIcon->m_size->p_x(), m_playIcon->m_size->p_y());
    m_playIcon->p_SetImage2(live ? m_STOP_IMAGE : m_PLAY_IMAGE);
    m_playIcon->m_size->p_Copy(size);
    p_AddTooltipForIcon(m_playIcon, m_ALIGN_LEFT, live ? "Edit" : "Play", "( Spacebar )");
}

// Works in one of two ways. Where the level lets the player toggle, the bar shows, and space or
// the icon switches between editing and live. Elsewhere the bar is hidden and space pauses the
// dish by its speed, leaving the live flag alone.
void c_PlayPauseMenu::p_UpdateMenu3(c_TeskWindow& workshop) {
    c_GameWindow* game = workshop.m_game;
    if (!game) return;
    m_shown = levelEnables(workshop, c_LevelFlag::m_CAN_TOGGLE_LIVE);
    const Ref<c_Creature>& creature = game->m_playerCreature;
    // A player without a creature may still toggle; a creature needs at least m_MIN_PARTS
    // branches.
    const bool usable = !creature || creature->m_branches.size() >= m_MIN_PARTS;
    setAvailable(m_playIcon, usable, m_DISABLED_ALPHA);
    if (!m_shown) {
        if (!keyHit(kKeySpace) || !game->m_dish) return;
        // The dish's own speed decides the direction. A dish running at 1.0 has 1.0 kept in
        // m_resumeSpeed and is set to 0; the next press finds 0 and gives 1.0 back. If the slider
        // started the dish again in between, the next press is a new pause and keeps the new
        // speed.
        const float now = game->m_dish->p_TimeModifier();
        if (now > 0) {
            m_resumeSpeed = now;
            bb_workshopbars_SetDishSpeed(game->m_dish.get(), 0);
        } else {
            bb_workshopbars_SetDishSpeed(game->m_dish.get(), m_resumeSpeed);
        }
        return;
    }
    // Stops the space bar as well: the faded icon alone would block just the mouse.
    if (!usable) return;
    if (keyHit(kKeySpace) || iconPressed(m_playIcon)) {
        game->p_SetLive(!game->m_live);
        // The live flag is read again after the switch, so the splash sounds on going live and
        // stays silent on the way back to editing.
        if (game->m_live) c_SoundGroup::m_Play2(m_SPLASH_SOUND, kBarSoundGroup, 1.0f, false, false);
    }
}

// ---------------------------------------------------------------- speed

Ref<c_TimeMenu> c_TimeMenu::m_Create(t_IconMap& icons, t_GuiList* guiList) {
    auto bar = bb_New<c_TimeMenu>();
    bar->p_InitBar(0, 0, kIconSize, kIconSize, guiList);
    // Placed right of the play bar, but usable while that one is hidden.
    bar->m_inheritParent = false;
    bar->m_color->p_Set17(*bb_globals_GUI_SMOKE);
    bar->m_iconSize = c_Vector2::m_new2(kIconSize, kIconSize);
    bar->m_clockIcon = barIcon(m_CLOCK_IMAGE);
    bar->p_AddIcon(bar->m_clockIcon, m_ALIGN_LEFT, "Simulation Speed", "( Mouse wheel )");
    bar->m_clockIcon->m_button->m_sfxPress = c_Asset::m_sfx(kOpenSound);
    icons["time"] = bar->m_clockIcon;
    bar->p_FitSizeToIcons(m_ALIGN_LEFT);

    // The text matches the slider's starting value; p_UpdateMenu3 replaces it as soon as the two
    // differ.
    bar->m_speedLabel = c_ZelGuiLabel::m_new("100%", "devarorav_small", 3, 18, guiList);
    bar->m_speedLabel->p_SetParent(bar->m_clockIcon, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_CENTER, 0);
    bar->m_speedLabel->m_centered = true;

    auto slider = c_ZelGuiSlider::m_new(0, -18, 200, 36, guiList);
    slider->m_percentages = true;
    // The toolkit starts a slider on its middle value: 100 %, the speed the
    // dish starts at.
    slider->p_InitSlider(m_SPEEDS, "", true);
    slider->p_SetParent(bar, bb_zelgui::SNAP_CENTER, bb_zelgui::SNAP_AFTER2, 0);
    slider->m_centered = true;
    // Moves the slider down by half its height; at the 36 it is made with, that is 18.
    slider->p_SetPosition2(6, slider->m_size->p_y() / 2);
    slider->p_Hide();
    // The hint goes to the first dot, if the slider made any. The step it describes is taken at
    // the end of p_UpdateMenu3.
    if (!slider->m_dotIcons.empty()) {
        if (Ref<c_ZelGuiTooltip> tip = slider->p_GetToolTipForIcon(slider->m_dotIcons.front())) {
            tip->m_size->p_x2(200);
            tip->p_AddDesc("Press [ ENTER ] to while paused to take single time-steps.", nullptr);
        }
    }
    bar->m_speedSlider = slider;
    return bar;
}

// The icon, the keys and the wheel first change the slider; the dish and the label are then
// brought up to date from it. The slider, label and clock are used without a null test, so the bar
// has to come from m_Create.
void c_TimeMenu::p_UpdateMenu3(c_TeskWindow& workshop) {
    c_ZelGuiSlider& slider = *m_speedSlider;
    if (iconPressed(m_clockIcon)) slider.m_shown = !slider.m_shown;
    // Tested after the icon's press, so a right-click in the same update wins and leaves the
    // slider closed.
    if (c_Cursor::m_main && c_Cursor::m_right().p_WentDown()) {
        slider.m_shown = false;
        p_UnhighlightIcon(m_clockIcon);
    } else if (slider.m_shown) {
        p_HighlightIcon(m_clockIcon);
    } else {
        p_UnhighlightIcon(m_clockIcon);
    }
    // The open slider hangs under the clock where its tooltip would stand:
    // the tooltip stays away while the dots show.
    if (Ref<c_ZelGuiTooltip> tip = p_GetToolTipForIcon(m_clockIcon)) tip->m_suppressed = slider.m_shown;
    // The keys move the selection even while the slider is hidden.
    if (keyHit(m_KEY_SLOWER)) slider.p_ScrollSelection(-1);
    if (keyHit(m_KEY_FASTER)) slider.p_ScrollSelection(1);
    // The wheel counts only with the pointer over the clock, so scrolling elsewhere leaves the
    // speed alone.
    if (c_Cursor::m_main && m_clockIcon->m_button && m_clockIcon->m_button->m_hover) {
        const int32_t wheel = c_Cursor::m_GetScroll();
        if (wheel < 0) slider.p_ScrollSelection(-1);
        if (wheel > 0) slider.p_ScrollSelection(1);
    }
    c_DishEngine* dish = workshop.m_game ? workshop.m_game->m_dish.get() : nullptr;
    // The dish is written on a changed selection, not in every update. Otherwise the slider would
    // undo a space bar pause at once, since that pause sets the dish to 0 without moving the
    // slider.
    if (slider.m_selectionChanged) {
        bb_workshopbars_SetDishSpeed(dish, slider.p_GetValue());
        if (dish)
            bb_printlog_PrintLog("- simulation speed " + bb_strings_ToPercent(dish->p_TimeModifier()) + ", " +
                                 bb_text_FromInt(dish->p_LoopsPerSecond()) + " loops a second");
    }
    // Taken from the slider rather than the dish, so the label keeps the chosen speed during a
    // space bar pause. Comparing the text first limits the new text and the flash to real changes.
    const std::string text = bb_strings_ToPercent(slider.p_GetValue());
    if (text != m_speedLabel->m_text) {
        m_speedLabel->p_SetText2(text, -1);
        if (m_clockIcon->m_button) m_clockIcon->m_button->m_highlightColor->m_alpha = m_FLASH_ALPHA;
    }
    // Asks the dish's own speed, so single steps work in a pause made by the slider as well as in
    // one made by the space bar.
    if (dish && dish->p_TimeModifier() <= 0 && keyHit(kKeyEnter)) dish->p_StepTimeForward();
}

// ---------------------------------------------------------------- undo, redo and symmetry

Ref<c_EditorControlsMenu> c_EditorControlsMenu::m_Create(t_IconMap& icons, t_GuiList* guiList) {
    auto bar = bb_New<c_EditorControlsMenu>();
    bar->p_InitBar(0, 0, 80, kIconSize, guiList);
    bar->m_iconSize = c_Vector2::m_new2(kIconSize, kIconSize);
    bar->m_iconShape = 1;
    bar->m_color->p_Set17(*bb_globals_GUI_SMOKE);
    bar->m_spacing = 4;
    salmonSelection(*bar);
    bar->m_tooltipWidth = static_cast<int32_t>(kTooltipWidth);
    bar->m_undoIcon = barIcon("gfx/menus/icon_undo");
    bar->p_AddIcon(bar->m_undoIcon, m_ALIGN_LEFT, "Undo", "( Ctrl + Z )");
    if (Ref<c_ZelGuiTooltip> tip = bar->p_GetToolTipForIcon(bar->m_undoIcon))
        tip->p_AddDesc("Right-click body parts and neurons to delete.", nullptr);
    icons["undo"] = bar->m_undoIcon;
    bar->m_redoIcon = barIcon("gfx/menus/icon_redo");
    bar->p_AddIcon(bar->m_redoIcon, m_ALIGN_LEFT, "Redo", "( Ctrl + Shift + Z )");
    icons["redo"] = bar->m_redoIcon;
    bar->m_symmetryIcon = barIcon("gfx/menus/icon_symmetry");
    bar->p_AddIcon(bar->m_symmetryIcon, m_ALIGN_LEFT, "Symmetry Mode", "( X )");
    icons["symmetry"] = bar->m_symmetryIcon;
    bar->p_FitSizeToIcons(m_ALIGN_LEFT);
    return bar;
}

// While the level forbids limb editing or the game is live, nothing here reacts, the shortcuts
// included, and the icons keep their last look.
void c_EditorControlsMenu::p_UpdateMenu3(c_TeskWindow& workshop) {
    if (!levelEnables(workshop, c_LevelFlag::m_EDIT_LIMBS) || gameLive(workshop)) return;
    m_symmetryIcon->p_Show();
    c_WorkshopBodyEditor* body = workshop.m_bodyEditor.get();
    if (body && (keyHit(m_KEY_SYMMETRY) || iconPressed(m_symmetryIcon))) body->p_ToggleSymmetry();
    // The highlight follows the body editor's state, not the press, so a symmetry change made
    // elsewhere shows here too.
    if (body && body->p_Symmetry()) p_HighlightIcon(m_symmetryIcon);
    else p_UnhighlightIcon(m_symmetryIcon);

    const c_UndoStack* stack = workshop.m_undoStack.get();
    if (!stack) return;
    // One test serves both shortcuts; Shift then decides between redo and undo, so a single key
    // press cannot do both.
    const bool ctrlZ = keyDown(kKeyControl) && keyHit(m_KEY_UNDO);
    int32_t n = stack->p_Count(), c = stack->m_cursor;
    // Cursor 0 is the newest snapshot and n - 1 the oldest. With three snapshots, undo is possible
    // at cursor 0 and 1 but not at 2.
    const bool canUndo = n > 0 && c < n - 1;
    setAvailable(m_undoIcon, canUndo, m_UNAVAILABLE_ALPHA);
    // Goes to the workshop, not straight to the stack: the stack only hands out a snapshot, and
    // the workshop has to rebuild the creature from it.
    if (canUndo && (iconPressed(m_undoIcon) || (!keyDown(kKeyShift) && ctrlZ))) workshop.p_Undo();
    // Judged after the undo.
    n = stack->p_Count();
    c = stack->m_cursor;
    // Anything newer than the cursor can be redone. An undo that moved the cursor from 0 to 1
    // lights the redo icon in this same update.
    const bool canRedo = n > 0 && c > 0;
    setAvailable(m_redoIcon, canRedo, m_UNAVAILABLE_ALPHA);
    if (canRedo && (iconPressed(m_redoIcon) || (keyDown(kKeyShift) && ctrlZ))) workshop.p_Redo();
}

// ---------------------------------------------------------------- the hidden experiment bar

Ref<c_ExperimentMenu> c_ExperimentMenu::m_Create(t_IconMap& icons, t_GuiList* guiList) {
    auto bar = bb_New<c_ExperimentMenu>();
    bar->p_InitBar(0, 0, kIconSize, kIconSize, guiList);
    bar->p_Init20(icons, guiList);
    return bar;
}

void c_ExperimentMenu::p_Init20(t_IconMap&, t_GuiList*) {
    m_color->p_Set17(*bb_globals_GUI_SMOKE);
    m_iconSize = c_Vector2::m_new2(kIconSize, kIconSize);
    salmonSelection(*this);
}

// This bar adds no icon of its own. It finds the File menu's gear by name in the navigation's map,
// and unlike that menu's update it has no test for live.
void c_ExperimentMenu::p_UpdateMenu3(c_TeskWindow& workshop) {
    if (!workshop.m_navigation || !workshop.m_game) return;
    const t_IconMap& icons = workshop.m_navigation->m_iconsByName;
    auto gear = icons.find("options");
    // A lookup by find copes with a map in which no gear was registered: nothing happens then.
    if (gear != icons.end() && iconPressed(gear->second)) workshop.p_OpenOptionsModal();
}

// ---------------------------------------------------------------- the File menu

Ref<c_HamburgerMenu> c_HamburgerMenu::m_Create(t_IconMap& icons, t_GuiList* guiList) {
    auto bar = bb_New<c_HamburgerMenu>();
    // No list is given here because the bar adds itself at the end of this function, behind its
    // drop-down.
    bar->p_InitBar(0, 0, kIconSize, kIconSize, nullptr);
    bar->m_margin = 0;
    // x from the screen's right edge, y from the top.
    bar->m_snap->p_Set11(static_cast<float>(bb_zelgui::SNAP_SCREEN), static_cast<float>(bb_zelgui::SNAP_NONE));
    bar->m_iconSize = c_Vector2::m_new2(kIconSize, kIconSize);
    bar->m_color->p_Set19(*bb_globals_GUI_GREY_MID);
    salmonSelection(*bar);
    bar->m_tooltipWidth = static_cast<int32_t>(kTooltipWidth);
    bar->m_hamburgerIcon = barIcon("gfx/menus/icon_hamburger");
    bar->p_AddIcon(bar->m_hamburgerIcon, m_ALIGN_LEFT, "File", "Menu & Options");
    icons["hamburger"] = bar->m_hamburgerIcon;
    bar->m_hamburgerIcon->m_button->m_sfxPress = c_Asset::m_sfx(kOpenSound);
    bar->p_FitSizeToIcons(m_ALIGN_LEFT);
    // The x counts from the right screen edge, so minus the bar's own width puts it flush there: a
    // width of 60 gives -60. It has to follow the fitting, which settles that width.
    bar->p_SetPosition2(-bar->m_size->p_x(), 0);

    auto drop = c_ZelGuiMenubar::m_new(0, 0, kIconSize, kIconSize, guiList);
    // Ends where the "File" bar begins, at its top.
    drop->p_SetParent(bar, bb_zelgui::SNAP_BEFORE, bb_zelgui::SNAP_NONE, 0);
    drop->m_color->p_Set17(*bb_globals_GUI_BLACK);
    drop->m_iconSize = c_Vector2::m_new2(52, 52);
    drop->m_iconShape = 1;
    salmonSelection(*drop);
    drop->m_fadeMode = bb_zelgui::FADE_SLIDE;
    drop->m_slide = c_Vector2::m_new2(m_SLIDE_X, 0);
    drop->m_fadeSpeed = m_DROP_FADE_SPEED;
    drop->p_Hide();
    bar->m_dropDown = drop;

    // The member pointer lets one table row make the icon, fill the bar's field and register the
    // name. A new entry needs a field in the class and a row here, and its press has to be handled
    // in p_UpdateMenu2.
    struct Entry {
        Ref<c_ZelGuiGraphic> c_HamburgerMenu::*field;
        const char* image;
        const char* name;
        const char* title;
        const char* description;
    };
    // Laid out from the right edge leftwards: save next to "File".
    const Entry entries[] = {
        {&c_HamburgerMenu::m_saveIcon, "gfx/menus/icon_save", "save", "Save/Load", "( Ctrl + S )"},
        {&c_HamburgerMenu::m_burnIcon, "gfx/menus/icon_trash", "burn", "Clear", "BURN IT WITH FIRE"},
        {&c_HamburgerMenu::m_patternsIcon, "gfx/menus/icon_book", "patterns", "Patterns", "Step-by-step guides."},
        {&c_HamburgerMenu::m_controlsIcon, "gfx/menus/icon_controls", "controls", "Controls",
         "Cheatsheet for keyboard controls."},
        {&c_HamburgerMenu::m_optionsIcon, "gfx/menus/icon_gear", "options", "Options", "Graphics and sound settings."},
        {&c_HamburgerMenu::m_homeIcon, "gfx/menus/icon_home", "home", "Exit to Map", "( Escape )"},
    };
    for (const Entry& e : entries) {
        Ref<c_ZelGuiGraphic> icon = barIcon(e.image);
        drop->p_AddIcon(icon, m_ALIGN_RIGHT, e.title, e.description);
        (*bar).*(e.field) = icon;
        icons[e.name] = icon;
    }
    if (Ref<c_ZelGuiTooltip> tip = drop->p_GetToolTipForIcon(bar->m_patternsIcon)) tip->p_AddDesc("( H )", nullptr);
    drop->p_FitSizeToIcons(m_ALIGN_RIGHT);
    // After the drop-down, so it updates and draws over it.
    if (guiList) guiList->push_back(bar);
    return bar;
}

// The change is flagged only if something was selected, so closing a closed menu has no effect.
// The drop-down itself is hidden later, in p_UpdateMenu2.
void c_HamburgerMenu::p_Close() {
    if (m_selected) m_selectionChanged = true;
    m_selected = nullptr;
}

// Runs while editing only. Presses and clicks first settle whether the menu is open, then the
// drop-down follows, and last the entries and their shortcuts are handled.
void c_HamburgerMenu::p_UpdateMenu2(c_NaviMenu& navigation, c_TeskWindow& workshop) {
    c_GameWindow* game = workshop.m_game;
    if (!game || game->m_live) return;
    Ref<c_ZelGuiTooltip> tip = p_GetToolTipForIcon(m_hamburgerIcon);
    if (iconPressed(m_hamburgerIcon)) {
        if (p_IsOpen()) {
            p_Close();
            if (tip) tip->m_suppressed = false;
        } else {
            p_SelectIcon(m_hamburgerIcon);
            // No tooltip over the open menu.
            if (tip) {
                tip->m_suppressed = true;
                tip->p_Hide();
            }
        }
    }
    // A click on the bar or the drop-down keeps the menu open. Without these hover tests, the
    // click that opens the menu or picks an entry could close it at once.
    if (c_Cursor::m_main && c_Cursor::m_left().p_WentDown() && p_IsOpen()) {
        const bool overBar = m_button && m_button->m_hover;
        const bool overDrop = m_dropDown->m_button && m_dropDown->m_button->m_hover;
        if (!overBar && !overDrop) p_Close();
    }
    if (c_Cursor::m_main && c_Cursor::m_right().p_WentDown()) p_Close();
    // Set after all the ways to open and close, so the drop-down shows the final state of this
    // update.
    m_dropDown->m_shown = p_IsOpen();

    const bool limbs = levelEnables(workshop, c_LevelFlag::m_EDIT_LIMBS);
    // Either file flag is enough: a level that allows loading but not saving still offers the
    // dialog, provided limbs may be edited.
    const bool files =
        levelEnables(workshop, c_LevelFlag::m_FILE_LOAD) || levelEnables(workshop, c_LevelFlag::m_FILE_SAVE);
    if (limbs && files) m_saveIcon->m_shown = true;
    else m_saveIcon->p_Hide();
    // The shortcut obeys the icon's own shown flag, so Ctrl+S does nothing where the level hides
    // the entry. It does not ask whether the menu is open, so it also works with the drop-down
    // closed.
    if (m_saveIcon->m_shown && (iconPressed(m_saveIcon) || (keyDown(kKeyControl) && keyHit(m_KEY_SAVE))))
        workshop.p_OpenFileModal();
    if (iconPressed(m_optionsIcon)) workshop.p_OpenOptionsModal();
    if (iconPressed(m_patternsIcon) || keyHit(m_KEY_PATTERNS)) navigation.p_TogglePatterns();
    if (iconPressed(m_controlsIcon)) navigation.p_ToggleCheatsheet();
    if (limbs) m_burnIcon->m_shown = true;
    else m_burnIcon->p_Hide();
    if (iconPressed(m_burnIcon)) {
        // The old creature goes first and the blank one takes its place; in the other order the
        // kill would meet the new creature.
        game->p_KillPlayerCreatureWithGibs();
        game->p_CreateNewBlankPlayerCreature();
    }
    if (iconPressed(m_homeIcon)) game->p_OpenReturnToHomePrompt();
}
