// The room editor's mode: its loading stages, bars and icons, keys, the
// order of its per-update work, undo and redo, and its drawing. The
// rebuilds and picking are in maproombuild.cpp, the files and test play in
// maproomfiles.cpp, the tools in the maptool*.cpp files.
#include "editors/mapeditwindow.h"

#include <algorithm>

#include "core/json.h"
#include "core/printlog.h"
#include "creature/camera.h"
#include "creature/dishengine.h"
#include "editors/mapeditutil.h"
#include "editors/maptool.h"
#include "engine/input.h"
#include "geom/timer.h"
#include "geom/zelcolor.h"
#include "gui/modal.h"
#include "gui/zelguibutton.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "gui/zelguimenubar.h"
#include "gui/zelguislider.h"
#include "gui/zelguitextbox.h"
#include "gui/zelguitooltip.h"
#include "levels/liveroom.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"
#include "pool/filemodal.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/particle.h"
#include "scene2d/zelcanvas.h"
#include "screens/modeshadermanager.h"
#include "screens/undostack.h"
#include "shell/globals.h"

Ref<c_MapEditWindow> bb_mapeditwindows_mapedit;

using bb_mapedit::HideAtOnce;
using bb_mapedit::KeyDown;
using bb_mapedit::KeyHit;

namespace {

// The palette's vectors may hold channels above 1.
void setRGB(c_ZelColor& colour, const c_Vector3& rgb, float alpha) {
    // Channels are clamped one by one, so (1.3, 0.5, 0.2) is set as (1, 0.5, 0.2) rather than
    // being scaled down as a whole.
    colour.p_Set15(std::clamp(rgb.p_x(), 0.0f, 1.0f), std::clamp(rgb.p_y(), 0.0f, 1.0f),
                   std::clamp(rgb.p_z(), 0.0f, 1.0f), alpha);
}

// The fill is made opaque, while the selection colour takes only new channels and keeps the alpha
// the bar was created with.
Ref<c_ZelGuiMenubar> makeBar(float x, float y, float w, float h, const c_Vector3& fill, const c_Vector3& selection,
                             t_GuiList* list) {
    Ref<c_ZelGuiMenubar> bar = c_ZelGuiMenubar::m_new(x, y, w, h, list);
    bar->m_iconSize = c_Vector2::m_new2(c_MapEditWindow::m_ICON, c_MapEditWindow::m_ICON);
    setRGB(*bar->m_color, fill, 1.0f);
    setRGB(*bar->m_selectionColor, selection, bar->m_selectionColor->m_alpha);
    return bar;
}

c_Vector3 smoke() {
    return c_Vector3(bb_globals_GUI_SMOKE->p_r(), bb_globals_GUI_SMOKE->p_g(), bb_globals_GUI_SMOKE->p_b());
}

// True over the bar's own area or over one of its icons; a missing or disabled bar is never
// hovered. p_UpdateFileBar uses it to tell clicks outside the bars from clicks on them.
bool barHovered(const Ref<c_ZelGuiMenubar>& bar) {
    return bar && bar->p_IsEnabled() && ((bar->m_button && bar->m_button->m_hover) || bar->m_hoveredIcon);
}

}  // namespace

// The kept room is told only that something changed and fetches the text through the lambda. The
// lambda holds this, which is sound because m_keptRoom is a member and goes away with the window.
c_MapEditWindow::c_MapEditWindow()
    : m_undo(c_UndoStack::m_new()),
      m_backdropColor(c_ZelColor::m_new(28.0f / 255, 50.0f / 255, 58.0f / 255, 1)),
      m_keptRoom(m_KEPT_ROOM_WHAT, &c_RoomGeneratorJson::m_PrepareCheck, &c_RoomGeneratorJson::m_JudgeCheck,
                 [this] { return p_UnsavedRoomText(); }) {
    m_keptRoom.m_path = m_KeptRoomPath();
    // The player may clear the logs folder while the editor runs.
    m_keptRoom.m_makeFolder = true;
}

Ref<c_MapEditWindow> c_MapEditWindow::m_new() { return bb_New<c_MapEditWindow>(); }

void c_MapEditWindow::p_Init() {}

// ---------------------------------------------------------------- loading

void c_MapEditWindow::p_UpdateLoading() {
    // The counter moves on before the stage runs, so each call does one stage. Numbers without a
    // case, such as 2 or 12 to 23, fall to the default and simply use up a call.
    const int32_t stage = m_loadingStage++;
    p_LoadStage(stage);
}

// The key is how p_Pressed, p_SetIconAvailable and the tool table find the icon later. Adding a
// second icon under the same key would leave the first on its bar but out of reach of those
// lookups.
Ref<c_ZelGuiElement> c_MapEditWindow::p_AddBarIcon(const Ref<c_ZelGuiMenubar>& bar, const std::string& key,
                                                   const std::string& image, int32_t align, const std::string& title,
                                                   const std::string& description) {
    Ref<c_ZelGuiGraphic> icon = c_ZelGuiGraphic::m_new(image, 0, 0, 1, nullptr);
    bar->p_AddIcon(icon, align, title, description);
    m_iconsByKey[key] = icon;
    return icon;
}

// Later stages use what earlier ones made: the strip and the cap hang on m_toolBar, the file
// column measures m_hamburgerBar, and the edit bar reads the column's icon size. Moving a stage
// ahead of the one it relies on would make it use a null reference.
void c_MapEditWindow::p_LoadStage(int32_t stage) {
    using B = c_ZelGuiMenubar;
    auto addTool = [&](const Ref<c_MapTool>& tool) {
        // The order in which tools join m_tools is the order in which they are updated and drawn,
        // so it follows the stage numbers.
        tool->p_Init22(this);
        m_tools.push_back(tool);
    };
    switch (stage) {
    case 0:
        m_fileDialog = c_FileModal::m_new();
        if (m_fileDialog->m_textBox) {
            m_fileDialog->m_textBox->p_SetMaxChars(m_FOLDER_CHARS);
            m_fileDialog->m_textBox->m_allowSymbols = true;
        }
        break;
    case 1: {
        m_modeShaders = c_ModeShaderManager::m_new(m_canvas);
        m_particles = c_ZelParticleManager::m_new();
        m_dish = c_DishEngine::m_new(m_canvas, m_particles);
        // These camera settings are made once. p_Update switches mouse dragging off again in every
        // update, and the wheel too while the cursor is busy.
        if (Ref<c_Camera> camera = m_dish->m_camera) {
            camera->m_maxZoom = m_MAX_ZOOM;
            camera->m_panSpeed = m_PAN_SPEED;
            camera->m_zoomSpeed = m_ZOOM_SPEED;
            camera->m_mouseLean = false;
            camera->m_zoom = m_START_ZOOM;
        }
        break;
    }
    case 3: {
        m_toolBar = makeBar(0, 0, m_TOOLBAR_WIDTH, m_ICON, *bb_globals_GUI_GREY_MID, *bb_globals_GUI_HIGHLIGHT_SALMON,
                            &m_guiList);
        m_toolBar->m_selectOnPress = true;
        m_optionsStrip = c_ZelGuiShape::m_new(0, 0, m_STRIP_WIDTH, m_ICON, c_ZelGuiShape::m_RECT, &m_guiList);
        m_optionsStrip->p_SetParent(m_toolBar, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
        m_optionsStrip->m_color->p_Set15(0, 0, 0, 0.7f);
        // The strip gets a button only for its hover, which p_UpdateMenu reads to mark the cursor
        // busy so that clicks on the strip do not reach the room.
        m_optionsStrip->p_AddButton(false, true);
        m_optionsStrip->m_button->m_sounds = false;
        break;
    }
    case 4:
        p_AddBarIcon(m_toolBar, m_ICON_TERRAIN, "gfx/menus/icon_walls", B::m_ALIGN_LEFT, "Terrain",
                     "Paint/clear chunks of terrain. ( Q )");
        m_terrainTool = c_MapToolTerrain::m_new();
        addTool(m_terrainTool);
        break;
    case 5:
        p_AddBarIcon(m_toolBar, m_ICON_TILES, "gfx/menus/icon_points", B::m_ALIGN_LEFT, "Tiles",
                     "Fill/clear tiles and points. ( E )");
        m_tileTool = c_MapToolTile::m_new();
        addTool(m_tileTool);
        // Selecting the icon is enough to start with the tile tool: p_UpdateTools derives the
        // current tool from the toolbar's selection.
        m_toolBar->p_SelectIcon(m_iconsByKey[m_ICON_TILES]);
        break;
    case 6:
        p_AddBarIcon(m_toolBar, m_ICON_MARKERS, "gfx/menus/icon_markers", B::m_ALIGN_LEFT, "Markers",
                     "Place/remove markers for scripts. ( R )");
        m_markersTool = c_MapToolMarkers::m_new();
        addTool(m_markersTool);
        break;
    case 7:
        p_AddBarIcon(m_toolBar, m_ICON_CURRENTS, "gfx/menus/icon_currents", B::m_ALIGN_LEFT, "Currents",
                     "Create flowing streams of water. ( F )");
        m_currentsTool = c_MapToolCurrents::m_new();
        addTool(m_currentsTool);
        break;
    case 8:
        p_AddBarIcon(m_toolBar, m_ICON_CREATURES, "gfx/menus/icon_creatures", B::m_ALIGN_LEFT, "Creatures",
                     "Place/remove creatures. ( C )");
        m_creaturesTool = c_MapToolCreatures::m_new();
        addTool(m_creaturesTool);
        break;
    case 9:
        p_AddBarIcon(m_toolBar, m_ICON_OBJECTS, "gfx/menus/icon_objects", B::m_ALIGN_LEFT, "Objects",
                     "Place/remove objects from a tileset. ( V )");
        m_objectsTool = c_MapToolObjects::m_new();
        addTool(m_objectsTool);
        // The size is fitted once the sixth and last icon of this bar is on it; the strip and the
        // cap are both parented to the bar's end.
        m_toolBar->p_FitSizeToIcons(B::m_ALIGN_LEFT);
        break;
    case 10:
        m_stampsTool = c_MapToolStamps::m_new();
        addTool(m_stampsTool);
        break;
    case 11: {
        Ref<c_ZelGuiShape> cap =
            c_ZelGuiShape::m_new(0, 0, m_CAP_WIDTH, m_ICON, c_ZelGuiShape::m_TRIANGLE_RIGHT, &m_guiList);
        cap->p_SetParent(m_toolBar, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
        setRGB(*cap->m_color, *bb_globals_GUI_GREY_MID, 1.0f);
        break;
    }
    case 24:
        m_hamburgerBar =
            makeBar(0, -m_ICON, m_ICON, m_ICON, *bb_globals_GUI_GREY_MID, *bb_globals_GUI_HIGHLIGHT_SALMON, &m_guiList);
        m_hamburgerBar->m_snap->p_Set11(bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_SCREEN);
        m_hamburgerBar->m_snapRatio->p_Set11(0, 1);
        p_AddBarIcon(m_hamburgerBar, m_ICON_HAMBURGER, "gfx/menus/icon_hamburger", B::m_ALIGN_LEFT, "File",
                     "Menu & Options");
        m_hamburgerBar->p_FitSizeToIcons(B::m_ALIGN_LEFT);
        break;
    case 25:
        m_fileBar = makeBar(0, 0, m_hamburgerBar->m_size->p_x(), m_ICON, *bb_globals_GUI_GREY_MID,
                            *bb_globals_GUI_HIGHLIGHT_SALMON, &m_guiList);
        // The column starts closed. Setting the fade to 0 as well keeps it from being seen fading
        // out when the editor opens.
        HideAtOnce(*m_fileBar);
        m_fileBar->m_fade = 0;
        break;
    case 26:
        p_AddBarIcon(m_fileBar, m_ICON_BURN, "gfx/menus/icon_trash", B::m_ALIGN_DOWN, "Re-generate",
                     "Clears current map");
        break;
    case 27:
        p_AddBarIcon(m_fileBar, m_ICON_SAVE, "gfx/menus/icon_save", B::m_ALIGN_DOWN, "Save/Load", "( Ctrl + S )");
        break;
    case 28:
        p_AddBarIcon(m_fileBar, m_ICON_TEST, "gfx/menus/icon_play", B::m_ALIGN_DOWN, "Test map",
                     "Requires a 'start' marker.");
        break;
    case 29: {
        p_AddBarIcon(m_fileBar, m_ICON_HOME, "gfx/menus/icon_home", B::m_ALIGN_DOWN, "Main Menu", "( Escape )");
        m_fileBar->p_FitSizeToIcons(B::m_ALIGN_DOWN);
        // The column stands on the hamburger icon.
        m_fileBar->m_snap->p_Set11(bb_zelgui::SNAP_NONE, bb_zelgui::SNAP_SCREEN);
        m_fileBar->m_snapRatio->p_Set11(0, 1);
        // Both heights count from the bottom of the screen, so the column's size must be fitted
        // first. With a hamburger bar 40 high and a column 160 high, y is -200, and the column's
        // lower edge lies at -40, on top of the bar.
        m_fileBar->m_position->p_y2(-m_hamburgerBar->m_size->p_y() - m_fileBar->m_size->p_y());
        break;
    }
    case 32:
        m_editBar = makeBar(0, 0, m_EDITBAR_WIDTH, m_ICON, smoke(), *bb_globals_GUI_HIGHLIGHT_SALMON, &m_guiList);
        m_editBar->p_SetParent(m_hamburgerBar, bb_zelgui::SNAP_AFTER, bb_zelgui::SNAP_NONE, 0);
        if (m_fileBar->m_iconSize) m_editBar->m_iconSize = m_fileBar->m_iconSize->p_Copy2();
        break;
    case 33:
        p_AddBarIcon(m_editBar, m_ICON_ENCLOSED, m_WALLS_CLOSED_IMAGE, B::m_ALIGN_LEFT, m_WALLS_CLOSED_TITLE, "( X )");
        break;
    case 34:
        p_AddBarIcon(m_editBar, m_ICON_UNDO, "gfx/menus/icon_undo", B::m_ALIGN_LEFT, "Undo", "( Ctrl + Z )");
        break;
    case 35:
        p_AddBarIcon(m_editBar, m_ICON_REDO, "gfx/menus/icon_redo", B::m_ALIGN_LEFT, "Redo", "( Ctrl + Shift + Z )");
        m_editBar->p_FitSizeToIcons(B::m_ALIGN_LEFT);
        break;
    case 36: p_MakeSizeSliders(); break;
    // The first room is made here without a requested size. It has to exist before the last stage,
    // which stores it as the oldest undo step and as the clean state.
    case 37: p_NewRoomGenerator(nullptr); break;
    case m_LAST_STAGE:
        m_messageLabel = c_ZelGuiLabel::m_new("", "devarorav_bold", 0, -2 * m_ICON, &m_guiList);
        m_messageLabel->m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN);
        m_messageLabel->m_snapRatio->p_Set11(0.5f, 1);
        m_messageLabel->m_centered = true;
        m_messageLabel->m_color->p_Set15(1, 0.85f, 0.6f);
        m_messageTimer = c_Timer::m_Create2(m_MESSAGE_MS, false);
        // The timer starts as already run out, so p_UpdateMessage has nothing to do until
        // p_ShowMessage winds it up again.
        m_messageTimer->m_remaining = 0;
        m_messageTimer->m_fired = true;
        // The first room is the oldest step of the history, so the first
        // edit can be undone.
        if (m_roomModel) {
            m_undo->p_AddStep(c_RoomGeneratorJson::m_ToArray(*m_roomModel), true);
            // A random room nobody changed is no loss.
            m_cleanRoom = c_RoomGeneratorJson::m_ToString(*m_roomModel);
        }
        m_loaded = true;
        bb_printlog_PrintLog("map editor finished loading");
        // Offered only after the first undo step and the clean text are stored, so a kept room the
        // player accepts comes on top of that history instead of being its beginning.
        p_OfferKeptRoom();
        break;
    default: break;
    }
}

// The width slider is pushed first and the height slider second, and p_UpdateSizeSliders relies on
// those indices. The icons are added the other way round, but they are found by key, so their
// order does not matter to it.
void c_MapEditWindow::p_MakeSizeSliders() {
    using B = c_ZelGuiMenubar;
    m_sizeBar = makeBar(0, 0, 2 * m_ICON, m_ICON, smoke(), *bb_globals_GUI_HIGHLIGHT_DARKSALMON, &m_guiList);
    p_AddBarIcon(m_sizeBar, m_ICON_HEIGHT, "gfx/menus/icon_resize_het", B::m_ALIGN_LEFT, "", "");
    p_AddBarIcon(m_sizeBar, m_ICON_WIDTH, "gfx/menus/icon_resize_wid", B::m_ALIGN_LEFT, "", "");
    m_sizeBar->p_FitSizeToIcons(B::m_ALIGN_LEFT);
    m_sizeBar->m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN);
    m_sizeBar->m_snapRatio->p_Set11(1, 1);
    m_sizeBar->m_position->p_Set11(-m_sizeBar->m_size->p_x(), -m_sizeBar->m_size->p_y());
    for (const char* title : {"Width", "Height"}) {
        Ref<c_ZelGuiSlider> slider = c_ZelGuiSlider::m_new(0, 0, m_ICON, m_ICON, &m_guiList);
        slider->m_iconSize = c_Vector2::m_new2(m_SIZE_DOT, m_SIZE_DOT);
        slider->p_InitSlider2(m_SIZE_STEPS, m_SIZE_LOW, m_SIZE_MID, m_SIZE_HIGH, title, true, true);
        // A slider starts on its first value.
        slider->p_SelectByIndex(0);
        slider->m_snap->p_Set11(bb_zelgui::SNAP_SCREEN, bb_zelgui::SNAP_SCREEN);
        slider->m_snapRatio->p_Set11(1, 1);
        // Both sliders get the same spot above the size bar, at the right edge. That works because
        // each is shown only while its own icon or the slider itself is hovered.
        slider->m_position->p_Set11(-slider->m_size->p_x(), -m_sizeBar->m_size->p_y() - slider->m_size->p_y());
        slider->p_Hide();
        m_sizeSliders.push_back(slider);
    }
}

void c_MapEditWindow::p_CancelLoading() {
    p_ReleaseKeyboard();
    // Loading can be cancelled before stage 1 has made the dish, hence the check.
    if (m_dish) m_dish->p_EndDish();
}

// ---------------------------------------------------------------- update

void c_MapEditWindow::p_MarkChanged() {
    // Dropping m_changeKeepsSaved matters when an edit follows a load in the same update: the edit
    // must end the saved state even though the load alone would not have.
    m_changed = true;
    m_changeKeepsSaved = false;
}

bool c_MapEditWindow::p_TypingMarkerName() const { return m_markersTool && m_markersTool->p_Typing(); }

c_Room* c_MapEditWindow::p_room() const { return c_Room::m_Of(m_dish.get()); }

// The text reaches the log even before the last loading stage has made the label. Label and timer
// are made together, so the one check covers both. A message that arrives while another is showing
// replaces it and gets the full time again.
void c_MapEditWindow::p_ShowMessage(const std::string& text) {
    bb_printlog_PrintLog("ROOM EDITOR: " + text);
    if (!m_messageLabel) return;
    m_messageLabel->p_SetText2(text, -1);
    m_messageLabel->p_Show();
    m_messageTimer->m_remaining = m_messageTimer->m_duration;
    m_messageTimer->m_fired = false;
}

void c_MapEditWindow::p_UpdateMessage() {
    if (!m_messageTimer || !m_messageLabel) return;
    if (m_messageTimer->p_Tick(-1)) m_messageLabel->m_shown = false;
}

// m_changed is reset near the top and read in step 8, so everything that raises it in between
// shares one undo step. It then stays up until the next update, which is when the saved state
// ends.
void c_MapEditWindow::p_Update() {
    // 1. The change of the previous update ends the saved state (unless it
    // was the load of the folder's own file).
    if (m_changed && !m_changeKeepsSaved) m_saved = false;
    m_changed = false;
    m_changeKeepsSaved = false;
    // The answer to the offer of the room kept from last time; taken, it is
    // this update's change.
    if (m_offeredRoom && m_confirmModal->p_HasResult(m_KEPT_KEY)) p_AnswerKeptRoom();
    // The answer to the question before a load over an unsaved room.
    if (m_roomToLoad && m_confirmModal->p_HasResult(m_LOAD_KEY)) p_AnswerLoad();
    // 2. The save/load dialog's answer.
    if (m_fileDialogPending && m_fileDialog && m_fileDialog->p_HasResults()) {
        Ref<t_ResultMap> results = m_fileDialog->p_GetResults();
        // Lowered before the results are handled, so they are taken once, and a handler that
        // opened the dialog again could raise the flag without losing it here.
        m_fileDialogPending = false;
        if (results) p_HandleFileResults(*results);
    }
    // 3. Widgets.
    c_ZelGui::m_UpdateGuiList(m_canvas, m_guiList);
    // 4. Bars and editor keys.
    p_UpdateMenu();
    // The bars may just have requested the exit or made the window inactive. The dish, the tools
    // and the undo step are then left out for this update.
    if (!m_active || m_endRequested) return;
    // 5. The camera: no wheel over a busy widget, never dragged by the mouse.
    if (m_dish && m_dish->m_camera) {
        if (c_Cursor::m_IsBusy()) m_dish->m_camera->m_wheelZoom = false;
        m_dish->m_camera->m_mouseDrag = false;
    }
    // 6. The dish.
    if (m_dish) m_dish->p_Update();
    if (m_particles) m_particles->p_Update();
    // 7. Tools.
    p_UpdateTools();
    // 8. One undo step per changed update; the kept room follows once the
    // edits pause.
    if (m_changed && m_roomModel) {
        // The step holds the whole room as it is after the tools have run; the state before the
        // edit is the step already on the stack.
        m_undo->p_AddStep(c_RoomGeneratorJson::m_ToArray(*m_roomModel), false);
        if (m_dish) m_dish->p_RedrawEnvironment();
        m_keptRoom.p_Changed();
    }
    // 9. F2 logs the room.
    if (KeyHit(m_KEY_F2) && m_roomModel) bb_printlog_PrintLog(c_RoomGeneratorJson::m_ToString(*m_roomModel));
    p_UpdateMessage();
    m_keptRoom.p_Update();
}

// The kept room goes on being updated while the rest of the editor stands still, so a change made
// just before the pause is still followed up.
void c_MapEditWindow::p_UpdatePaused() { m_keptRoom.p_Update(); }

// Looks the key up with find, so asking for an icon that was never added answers false and leaves
// no empty entry in the map.
bool c_MapEditWindow::p_Pressed(const std::string& key) const {
    auto it = m_iconsByKey.find(key);
    return it != m_iconsByKey.end() && it->second && it->second->m_button && it->second->m_button->m_pressed;
}

// Turning an icon off also clears its button, which drops a press made in this same update.
// Callers therefore set the availability first and ask p_Pressed afterwards.
void c_MapEditWindow::p_SetIconAvailable(const std::string& key, bool available, float offAlpha) {
    auto it = m_iconsByKey.find(key);
    if (it == m_iconsByKey.end() || !it->second) return;
    if (it->second->m_button) {
        it->second->m_button->m_enabled = available;
        if (!available) it->second->m_button->p_Clear();
    }
    it->second->m_color->m_alpha = available ? m_ALPHA_ON : offAlpha;
}

void c_MapEditWindow::p_UpdateMenu() {
    p_UpdateWalls();
    p_UpdateFileBar();
    if (!m_active || m_endRequested) return;
    p_UpdateUndoRedo();
    p_UpdateSizeSliders();
    // Clicks on the options strip stay off the room.
    if (m_optionsStrip && m_optionsStrip->m_button && m_optionsStrip->m_button->m_hover) c_Cursor::m_SetBusy();
}

void c_MapEditWindow::p_UpdateWalls() {
    if (!m_roomModel) return;
    if (p_Pressed(m_ICON_ENCLOSED) || KeyHit(m_KEY_X)) {
        m_roomModel->m_enclosed = !m_roomModel->m_enclosed;
        p_RemakeVoronoi(true);
    }
    // Icon and title are brought in line in every update, not only after the toggle, so they also
    // follow a room that came from a load, an undo or a redo.
    auto it = m_iconsByKey.find(m_ICON_ENCLOSED);
    if (it == m_iconsByKey.end()) return;
    const bool closed = m_roomModel->m_enclosed;
    if (auto icon = std::dynamic_pointer_cast<c_ZelGuiGraphic>(it->second))
        icon->p_SetImage2(closed ? m_WALLS_CLOSED_IMAGE : m_WALLS_OPEN_IMAGE);
    if (Ref<c_ZelGuiTooltip> tip = m_editBar->p_GetToolTipForIcon(it->second)) {
        const std::string& title = closed ? m_WALLS_CLOSED_TITLE : m_WALLS_OPEN_TITLE;
        if (Ref<c_ZelGuiLabel> label = tip->p_GetTitleLabel(); label && label->m_text != title)
            label->p_SetText2(title, -1);
    }
}

void c_MapEditWindow::p_UpdateFileBar() {
    // The hamburger icon opens and closes the file column.
    Ref<c_ZelGuiElement> hamburger = m_iconsByKey[m_ICON_HAMBURGER];
    if (hamburger && m_hamburgerBar) {
        // A press on the icon toggles the column. Otherwise a left click closes it only when it
        // lands outside both bars, so choosing an entry in the column does not close it first. A
        // right click closes it wherever it lands.
        if (p_Pressed(m_ICON_HAMBURGER))
            m_hamburgerBar->p_SelectIcon(m_hamburgerBar->m_selected == hamburger ? nullptr : hamburger);
        else if (m_hamburgerBar->m_selected && c_Cursor::m_left().p_WentDown() && !barHovered(m_hamburgerBar) &&
                 !barHovered(m_fileBar))
            m_hamburgerBar->p_SelectIcon(nullptr);
        if (c_Cursor::m_right().p_WentDown()) m_hamburgerBar->p_SelectIcon(nullptr);
    }
    const bool open = m_hamburgerBar && m_hamburgerBar->m_selected != nullptr;
    if (m_fileBar) {
        if (open) {
            m_fileBar->m_shown = true;
        } else {
            HideAtOnce(*m_fileBar);
            // HideAtOnce clears only the bar's own button. The icons have buttons of their own,
            // and a press left on one would still be seen by the p_Pressed checks below.
            for (const auto& icon : m_fileBar->m_icons)
                if (icon->m_button) icon->m_button->p_Clear();
        }
    }
    if (p_Pressed(m_ICON_BURN) && p_room()) {
        // The size is copied out first, because the call replaces the room it is read from.
        const c_Vector2 size = p_room()->m_size;
        p_NewRoomGenerator(&size);
    }
    // Ctrl + S opens the same dialog as the icon and does not save by itself. The pending flag
    // lets p_Update collect the answer in a later update.
    if (p_Pressed(m_ICON_SAVE) || (KeyDown(kKeyControl) && KeyHit(m_KEY_S))) {
        if (m_fileDialog) {
            p_ActivateModal(m_fileDialog->p_Open2(m_LEVELS, m_levelFolder, false, "/", 2));
            m_fileDialogPending = true;
        }
    }
    p_SetIconAvailable(m_ICON_TEST, p_CanTestPlay(), m_ALPHA_TEST_OFF);
    if (p_Pressed(m_ICON_TEST) && p_CanTestPlay()) {
        p_StartTestPlay();
        // Leaves before the exit keys are read, so starting a test cannot also bring up the
        // question about leaving.
        return;
    }
    if (KeyHit(kKeyEscape) || p_Pressed(m_ICON_HOME))
        p_ActivateModal(m_confirmModal->p_Ask(p_LeaveQuestion(), m_EXIT_KEY, false));
    // The question asked above is answered in some later update, so the answer is looked for each
    // time. Only a yes leaves: the unsaved room is kept and the keyboard released before the end
    // is requested.
    if (m_confirmModal->p_HasResult(m_EXIT_KEY) && m_confirmModal->p_GetAnswer(m_EXIT_KEY)) {
        p_KeepUnsavedRoom(true);
        p_ReleaseKeyboard();
        m_endRequested = true;
    }
}

// Ctrl + Z undoes only without Shift and redoes only with it, so one key hit can never do both.
void c_MapEditWindow::p_UpdateUndoRedo() {
    const bool ctrl = KeyDown(kKeyControl), shift = KeyDown(kKeyShift);
    const bool undoAvailable = m_undo->p_UndoAvailable();
    p_SetIconAvailable(m_ICON_UNDO, undoAvailable, m_ALPHA_UNDO_OFF);
    const c_UndoStack::t_Apply apply = [this](const Ref<c_JsonArray>& snapshot) { return p_ApplySnapshot(snapshot); };
    if (undoAvailable && (p_Pressed(m_ICON_UNDO) || (ctrl && !shift && KeyHit(m_KEY_Z)))) {
        m_undo->p_UndoApplied(apply);
    }
    // Asked only after the undo has been applied, so a step just undone makes the redo icon
    // available in the same update.
    const bool redoAvailable = m_undo->p_RedoAvailable();
    p_SetIconAvailable(m_ICON_REDO, redoAvailable, m_ALPHA_UNDO_OFF);
    if (redoAvailable && (p_Pressed(m_ICON_REDO) || (ctrl && shift && KeyHit(m_KEY_Z)))) {
        m_undo->p_RedoApplied(apply);
    }
}

// The model is built completely before p_SetupNewRoom is called, so a missing or unreadable
// snapshot leaves the current room as it is. The returned false tells the undo stack that the step
// was not applied.
bool c_MapEditWindow::p_ApplySnapshot(const Ref<c_JsonArray>& snapshot) {
    Ref<c_RoomGenerator> model = snapshot ? c_RoomGeneratorJson::m_CreateFromArray(snapshot.get()) : nullptr;
    if (!model) {
        // The history stays where it was: the next edit is a step of its own.
        p_ShowMessage("This step of the history could not be read back.");
        return false;
    }
    p_SetupNewRoom(model);
    return true;
}

void c_MapEditWindow::p_UpdateSizeSliders() {
    if (m_sizeSliders.size() < 2) return;
    // A slider stays open while the pointer is on it, and its icon opens it again further down.
    // This lets the player move from the icon to the slider without it closing.
    for (const auto& slider : m_sizeSliders)
        if (!(slider->m_button && slider->m_button->m_hover)) HideAtOnce(*slider);
    auto hovered = [this](const std::string& key) {
        auto it = m_iconsByKey.find(key);
        return it != m_iconsByKey.end() && it->second->m_button && it->second->m_button->m_hover;
    };
    if (hovered(m_ICON_WIDTH)) m_sizeSliders[0]->p_Show();
    if (hovered(m_ICON_HEIGHT)) m_sizeSliders[1]->p_Show();
    c_Room* room = p_room();
    if (!room) return;
    for (const auto& slider : m_sizeSliders) {
        if (!slider->m_selectionChanged) continue;
        // A slider without a selection keeps that side of the room.
        float w = m_sizeSliders[0]->p_GetValue(), h = m_sizeSliders[1]->p_GetValue();
        // If only the width was chosen, h falls below the lowest value and is replaced by the
        // room's present height, so the new room changes in one direction only.
        if (w < m_SIZE_LOW) w = room->m_size.p_x();
        if (h < m_SIZE_LOW) h = room->m_size.p_y();
        const c_Vector2 size(w, h);
        p_NewRoomGenerator(&size);
        // The size already holds the values of both sliders, so one rebuild covers them even if
        // both changed.
        break;
    }
    // The room is fetched again because the rebuild may have replaced it. Setting the sliders from
    // it in every update also makes them show the size of a room that was loaded or restored.
    if ((room = p_room()) != nullptr) {
        m_sizeSliders[0]->p_SetSelectionByValue(room->m_size.p_x());
        m_sizeSliders[1]->p_SetSelectionByValue(room->m_size.p_y());
    }
}

void c_MapEditWindow::p_UpdateTools() {
    if (KeyHit(kKeySpace)) p_RemakeVoronoi(true);
    struct ToolKey {
        int32_t key;
        const std::string* icon;
        Ref<c_MapTool> tool;
    };
    // Each row ties a key to its toolbar icon and its tool. A key only selects the icon, and the
    // second loop turns the selected icon into the current tool, so keys and clicks take the same
    // path. A new toolbar tool needs a row here for either to work.
    const ToolKey keys[] = {
        {'Q', &m_ICON_TERRAIN, m_terrainTool},     {'E', &m_ICON_TILES, m_tileTool},
        {'R', &m_ICON_MARKERS, m_markersTool},     {'F', &m_ICON_CURRENTS, m_currentsTool},
        {'C', &m_ICON_CREATURES, m_creaturesTool}, {'V', &m_ICON_OBJECTS, m_objectsTool},
    };
    if (!p_TypingMarkerName() && m_toolBar) {
        for (const ToolKey& k : keys)
            if (KeyHit(k.key)) m_toolBar->p_SelectIcon(m_iconsByKey[*k.icon]);
    }
    if (m_toolBar && m_toolBar->m_selected) {
        p_UpdateMouseoverTile();
        for (const ToolKey& k : keys)
            if (m_iconsByKey[*k.icon] == m_toolBar->m_selected) m_currentTool = k.tool;
    }
    if (p_Pressed(m_ICON_STAMPS)) {
        // A second press puts the stamps tool away and leaves no tool current. The toolbar's
        // selection is dropped with it, because a selected icon would take m_currentTool back in
        // the next update.
        m_currentTool = m_currentTool == m_stampsTool ? nullptr : Ref<c_MapTool>(m_stampsTool);
        if (m_toolBar) m_toolBar->p_SelectIcon(nullptr);
    }
    // Every tool is updated, not just the current one, and is told whether it is the current one.
    // The loop runs over a copy of the list, so a tool that changed m_tools during its update
    // would not upset the iteration.
    for (const Ref<c_MapTool>& tool : std::vector<Ref<c_MapTool>>(m_tools)) tool->p_Update7(tool == m_currentTool);
}

// The keyboard focus is shared by the whole program, so it is given up only when the marker name
// box holds it; the focus of another text box is left alone. Without this, the focus could stay
// with a box whose editor has gone.
void c_MapEditWindow::p_ReleaseKeyboard() {
    if (m_markersTool && m_markersTool->m_nameBox && c_Key::m_main &&
        c_Key::m_main->m_focus == m_markersTool->m_nameBox->m_focusOwner)
        c_Key::m_ClearFocus();
}

// An empty string means the unsaved room was dealt with; otherwise the name of what could not be
// kept is returned.
std::string c_MapEditWindow::p_BeforeQuit() { return p_KeepUnsavedRoom(false) ? "" : m_KEPT_ROOM_WHAT; }

void c_MapEditWindow::p_Cleanup() {
    p_ReleaseKeyboard();
    if (m_dish) m_dish->p_EndDish();
    // Clears the global reference only if it still points to this window, so a newer editor is not
    // dropped. It comes last because it may release the final reference to this object.
    if (bb_mapeditwindows_mapedit.get() == this) bb_mapeditwindows_mapedit = nullptr;
}

// ---------------------------------------------------------------- drawing

void c_MapEditWindow::p_Draw3() {
    m_canvas->p_Clear2(m_backdropColor->p_r(), m_backdropColor->p_g(), m_backdropColor->p_b(), 1);
    if (m_dish) m_dish->p_Draw3();
    if (m_particles) m_particles->p_Render2();
    p_DrawTileHighlight();
    if (Ref<c_DrawLayer> fore = m_canvas->p_GetLayer("main_forefront")) {
        // The matrix is saved around the tools, so a transform one of them leaves behind does not
        // affect what is drawn on this layer afterwards. Tools that are not current are drawn too,
        // and without the layer none are.
        fore->p_PushMatrix();
        for (const Ref<c_MapTool>& tool : m_tools) tool->p_Draw10(tool == m_currentTool);
        fore->p_PopMatrix();
    }
    c_ZelGui::m_DrawGuiList(m_canvas, m_guiList, "hud");
}
