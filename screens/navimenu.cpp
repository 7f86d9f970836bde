/*
 * Builds the workshop's bars, book, sheet and dialogs once in p_Init13 and then polls them in
 * p_Update5. The parts leave a result behind, such as a picked pattern, a file answer or a clicked
 * icon, and p_Update5 passes it on to the game, the save helper or the level script. The bars fill
 * the shared icon map, from which clicks become script events. The open manual and the GIF popout
 * are outside the workshop's widget list, so p_Update5 and p_Draw5 update and draw them directly.
 */
#include "screens/navimenu.h"

#include "core/printlog.h"
#include "core/text.h"
#include "creature/levelflags.h"
#include "engine/data.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "levels/level.h"
#include "levels/levelhud.h"
#include "pool/contestantmodal.h"
#include "pool/filemodal.h"
#include "pool/playersaveload.h"
#include "scene2d/cursor.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamewindow.h"
#include "screens/instructionmanual.h"
#include "screens/optionsmodal.h"
#include "screens/teskwindow.h"
#include "shell/globals.h"
#include "shell/options.h"

namespace {

const std::string kPanelLayer = "hud";

// Placed right after the parent, at its top.
void placeBesides(const Ref<c_ZelGuiElement>& element, const Ref<c_ZelGuiElement>& parent) {
    // Sets the parent only when it really changes, which lets p_Update5 call this on every update.
    // A null element or parent is skipped.
    if (element && parent && element->m_parent.lock() != parent)
        element->p_SetParent(parent, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
}

// Both tests are needed: a panel just hidden still has some fade left, and one just shown may
// still be at fade 0.
bool fadedOut(const Ref<c_ZelGuiElement>& panel) { return !panel->m_shown && panel->p_GetFade() <= 0; }

}  // namespace

// ---------------------------------------------------------------- the GIF popout

Ref<c_GifPopout> c_GifPopout::m_Create(const std::string& path, const std::string& title) {
    auto panel = bb_New<c_GifPopout>();
    panel->p_SetPosition2(m_X, m_Y);
    panel->m_size->p_Set11(m_WIDTH, m_BAR_HEIGHT);
    panel->m_kind = m_RECT;
    panel->p_Init18(title, "icon_book", m_ICON_SCALE);
    panel->m_gif = c_ZelGuiGif::m_new(c_NaviMenu::m_GIF_FOLDER + "/" + path, 0, 0, true, &panel->m_guiList);
    // The inner m_gif is null when the file did not load; returning here drops the half-built
    // panel.
    if (!panel->m_gif->m_gif) return nullptr;
    // Holds the path without the "gfx" folder, the form in which p_SetGifPopout compares it.
    panel->m_tag = path;
    panel->m_gif->p_SetParent(panel, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
    panel->m_gif->p_AddButton(false, true);
    panel->m_strip->p_SetParent(panel->m_gif, bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_AFTER2, 0);
    // The picture's width is known only after loading, so it replaces m_WIDTH here: a GIF 400 wide
    // gives a title bar and a strip of 400.
    const float width = panel->m_gif->m_size->p_x();
    panel->m_size->p_x2(width);
    panel->m_strip->m_size->p_x2(width);
    return panel;
}

void c_GifPopout::p_Update2(const Ref<c_ZelCanvas>& canvas) {
    c_DraggablePanel::p_Update2(canvas);
    // A click on the picture belongs to the popout, not to the world.
    if (m_gif && m_gif->m_button && m_gif->m_button->m_hover && c_Cursor::m_main) c_Cursor::m_SetBusy();
}

// ---------------------------------------------------------------- making

Ref<c_NaviMenu> c_NaviMenu::m_Create(t_GuiList* guiList) {
    auto navigation = bb_New<c_NaviMenu>();
    navigation->p_Init13(guiList);
    return navigation;
}

// The order matters, as placeBesides skips a parent that is not made yet. The row runs from
// play/pause over the time bar and the editor controls to the objective display.
void c_NaviMenu::p_Init13(t_GuiList* guiList) {
    m_playPauseMenu = c_PlayPauseMenu::m_Create(m_iconsByName, guiList);
    m_timeMenu = c_TimeMenu::m_Create(m_iconsByName, guiList);
    placeBesides(m_timeMenu, m_playPauseMenu);
    m_editorControls = c_EditorControlsMenu::m_Create(m_iconsByName, guiList);
    placeBesides(m_editorControls, m_timeMenu);
    m_objectiveDisplay = c_LevelObjective::m_Create(guiList);
    placeBesides(m_objectiveDisplay, m_editorControls);
    m_experimentMenu = c_ExperimentMenu::m_Create(m_iconsByName, guiList);
    // Takes the same place as the editor controls, directly after the time bar.
    placeBesides(m_experimentMenu, m_timeMenu);
    m_hamburgerMenu = c_HamburgerMenu::m_Create(m_iconsByName, guiList);
    m_patternBook = c_InstructionManual::m_CreateSelectionMenu(guiList);
    // The book is for building: a level that starts without a player
    // creature (a race) does not open it.
    if (c_Options::m_Check(c_OpenOnStartBox::m_KEY) && bb_levelflags_IsEnabled(c_LevelFlag::m_CREATURE_AT_START))
        m_patternBook->p_Show();
    else m_patternBook->p_Hide();
    m_optionsDialog = c_OptionsModal::m_new();
    m_fileDialog = c_FileModal::m_new();
    m_contestantDialog = c_ContestantModal::m_new();
    m_cheatsheet = c_ControlCheatsheet::m_Create(guiList);
    m_cheatsheet->p_Hide();
    m_experimentMenu->p_Hide();
}

// ---------------------------------------------------------------- per update

void c_NaviMenu::p_Update5(c_TeskWindow& workshop, const Ref<c_ZelCanvas>& canvas) {
    c_GameWindow* game = workshop.m_game;
    m_playPauseMenu->p_UpdateMenu3(workshop);
    m_timeMenu->p_UpdateMenu3(workshop);
    m_editorControls->p_UpdateMenu3(workshop);
    m_experimentMenu->p_UpdateMenu3(workshop);
    m_hamburgerMenu->p_UpdateMenu2(*this, workshop);

    if (m_editorControls->m_shown) placeBesides(m_objectiveDisplay, m_editorControls);
    else placeBesides(m_objectiveDisplay, m_timeMenu);

    // Holding a reference of its own keeps the level usable to the end of this update, even if
    // p_LeaveGame below makes the game drop it.
    const Ref<c_Level> level = game ? game->m_level : nullptr;
    const bool editsBoth =
        level && level->p_IsEnabled2(c_LevelFlag::m_EDIT_LIMBS) && level->p_IsEnabled2(c_LevelFlag::m_EDIT_BRAIN);
    // Checked on every update, so a book opened by p_TogglePatterns in such a level, or with no
    // level at all, is closed again at the next one.
    if (!editsBoth) m_patternBook->p_Hide();
    // A race's countdown is never covered by the book or a manual.
    if (level && level->m_countdown && level->m_countdown->p_Running()) {
        m_patternBook->p_Hide();
        // Only hidden here; the fade check further down drops the manual once it is no longer
        // visible.
        if (m_openManual) m_openManual->p_Hide();
    }

    if (m_patternBook->m_shown && !m_patternBook->m_selected.empty()) {
        const std::string name = m_patternBook->m_selected;
        bb_printlog_PrintLog("---- opening pattern " + name);
        m_patternBook->p_Hide();
        m_openManual = c_InstructionManual::m_CreateManual(name, nullptr);
        if (m_openManual) m_openManual->m_position->p_Copy(*m_patternBook->m_position);
        // Cleared even when no manual could be made, otherwise the same pattern would be opened
        // again as soon as the book is next shown.
        m_patternBook->m_selected = "";
    }
    if (m_openManual) {
        m_openManual->p_Update2(canvas);
        if (fadedOut(m_openManual)) m_openManual = nullptr;
    }
    if (m_gifPopout) {
        m_gifPopout->p_Update2(canvas);
        if (fadedOut(m_gifPopout)) m_gifPopout = nullptr;
    }

    if (m_fileDialog->m_results && game) {
        const Ref<t_ResultMap> results = m_fileDialog->m_results;
        // Taken out before it is acted on, so one answer is handled once. Without a game the
        // answer stays in the dialog for a later update.
        m_fileDialog->m_results = nullptr;
        if (game->m_saveLoadHelper) {
            // The map may hold several keys at once. For "remote" only its presence counts, not
            // its value.
            if (results->count("save")) game->m_saveLoadHelper->p_RequestSave(results->at("save"), false);
            if (results->count("load"))
                game->m_saveLoadHelper->p_RequestLoad(results->at("load"), results->count("remote") > 0);
        }
        // A forced load left through its leave question leaves the game.
        if (results->count(c_GameWindow::m_EXIT_KEY) && results->at(c_GameWindow::m_EXIT_KEY) == "yes")
            game->p_LeaveGame();
    }

    // The race set-up dialog closed with "Go!": the level reads its map in
    // the event. A yes to its leave question leaves the game screen.
    if (m_contestantDialog->p_TakeChosen() && level) level->p_ExecuteScript(3, m_CONTESTANTS_EVENT);
    // As in the line above, the p_Take call stands left of the &&, so it runs on every update even
    // when there is no level or game to act on it.
    if (m_contestantDialog->p_TakeLeave() && game) game->p_LeaveGame();

    if (level) {
        // The name is lower-cased for the event, so an icon named "Save" would raise "menu_save".
        for (const auto& [name, icon] : m_iconsByName) {
            if (icon && icon->m_button && icon->m_button->m_clicked)
                level->p_ExecuteScript(3, m_EVENT_PREFIX + bb_text_ToLower(name));
        }
    }
}

void c_NaviMenu::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    Ref<c_DrawLayer> hud = canvas ? canvas->p_GetLayer(kPanelLayer) : nullptr;
    if (!hud) return;
    if (m_openManual) m_openManual->p_Draw4(hud);
    if (m_gifPopout) m_gifPopout->p_Draw4(hud);
}

// ---------------------------------------------------------------- what others ask

bool c_NaviMenu::p_UseEscapeHit() {
    // Closes one thing per call, so with a manual open over the shown book the first Escape takes
    // the manual and a second one the book.
    if (m_optionsDialog && m_optionsDialog->m_active) {
        m_optionsDialog->m_active = false;
        return true;
    }
    if (m_openManual) {
        // Dropped at once, without the fade that p_Hide would give it.
        m_openManual = nullptr;
        return true;
    }
    if (m_patternBook && m_patternBook->m_shown) {
        m_patternBook->m_shown = false;
        return true;
    }
    return false;
}

void c_NaviMenu::p_ToggleLiveMenus(bool live) {
    m_hamburgerMenu->m_shown = !live;
    m_editorControls->m_shown = !live;
    m_playPauseMenu->p_ToggleIcon(live);
}

void c_NaviMenu::p_TogglePatterns() {
    bb_printlog_PrintLog("- toggling pattern book");
    // Closes an open manual whichever way the book is toggled, since the manual stands where the
    // book does.
    m_openManual = nullptr;
    if (m_patternBook->m_shown) {
        m_patternBook->p_Hide();
        return;
    }
    m_patternBook->p_Show();
    // The sheet and the book exclude each other; p_ToggleCheatsheet does the same from its side.
    m_cheatsheet->p_Hide();
}

void c_NaviMenu::p_ToggleCheatsheet() {
    bb_printlog_PrintLog("- toggling controls cheatsheet");
    if (m_cheatsheet->m_shown) {
        m_cheatsheet->p_Hide();
        return;
    }
    m_cheatsheet->p_Show();
    m_patternBook->p_Hide();
    m_openManual = nullptr;
}

// The length is tested first, because on a path shorter than the extension the subtraction in
// substr would wrap around. At least one character has to precede ".gif": ".gif" alone has 4
// characters, fewer than the 5 needed, while "a.gif" and "A.GIF" pass.
std::string c_NaviMenu::m_CheckGifPath(const std::string& path) {
    const char* why = nullptr;
    if (path.size() < m_GIF_EXTENSION.size() + 1 ||
        bb_text_ToLower(path.substr(path.size() - m_GIF_EXTENSION.size())) != m_GIF_EXTENSION) {
        why = "it does not name a \".gif\" file";
    } else if (path.find('\\') != std::string::npos) {
        why = "it holds a \"\\\"";
    } else if (path.find(':') != std::string::npos) {
        // The colon test also stops drive letters, as in "c:x.gif".
        why = "it holds a scheme";
    }
    if (why) {
        bb_printlog_PrintError(true, "the GIF popout '" + path + "' is refused (" + why + ")");
        return "";
    }
    // "..", absolute names and NUL bytes are the checked join's to refuse.
    const std::string joined = bb_data_JoinChecked(m_GIF_FOLDER, path);
    if (joined.empty()) bb_printlog_PrintError(true, "the GIF popout '" + path + "' is refused");
    return joined;
}

void c_NaviMenu::p_SetGifPopout(const std::string& path, const std::string& title) {
    if (path.empty()) {
        // Only hidden here; p_Update5 keeps updating the popout and drops it when its fade has run
        // out.
        if (m_gifPopout) m_gifPopout->m_shown = false;
        return;
    }
    // A script can ask for the same path again and again without the GIF being loaded anew.
    if (m_gifPopout && m_gifPopout->p_Path() == path) return;
    // Only the verdict is used, as m_Create puts the folder in front of the path itself.
    if (m_CheckGifPath(path).empty()) return;
    Ref<c_GifPopout> popout = c_GifPopout::m_Create(path, title);
    // The member is still untouched at this point, so a GIF that fails to load leaves the previous
    // popout in place.
    if (!popout) {
        bb_printlog_PrintError(true, "the GIF popout '" + path + "' did not load");
        return;
    }
    m_gifPopout = popout;
}
