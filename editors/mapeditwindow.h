// The room editor: a game mode of its own that shows one room live in a dish
// of its own and edits its room model (levels/roomgenerator.h) with seven
// tools (editors/maptool.h): terrain, tiles and points, markers, water
// currents, creatures, objects of the tilesets, and stamp scripts.
//
// Every change of the model becomes a snapshot of the undo stack: tools and
// rebuilds mark the update as changed (p_MarkChanged), and the end of the
// update pushes the room JSON once. Undo and redo hand a snapshot back and
// the room is built again from it; the rebuild's own report is skipped by
// the stack. The room is saved into a level folder of the save folder
// ("levels/<name>/map.json", and "level.mc" from the data file
// "levels/template_level.mc" when the folder has none), loaded from one, and
// test-played as that level while the editor waits on the application's
// mode stack.
//
// A room that differs from its last save (or from the editor's first room)
// is unsaved, and kept in the save folder's "logs/unsaved_room.json": in
// the background a short pause after the last edit, as the workshop keeps
// its creature (screens/backgroundkeep.h), so a crash, a kill or a lost
// display loses at most the last seconds; and at once when a yes to the
// leave question (which says the room is unsaved) or a way out of the game
// (Ctrl+Q, the window's close) ends the editor. A quit that cannot keep it
// says so and asks first. A load over an unsaved room asks first
// in the same way; a no keeps the room as it was. The next editor offers
// the kept room once loaded; one that the room reader refuses is set aside
// with a message. A room taken back keeps its file until it is saved or the
// player answers a question that says it will be lost: a room loaded over
// it, or an undo back to the first room, does not let it go, and the leave
// question then says that leaving loses it. Every file the editor
// writes is read back before it replaces the old one (the room by the room
// reader, a new level script by the level script host's compile), and the
// level script goes first, so a failed or refused save leaves the folder as
// it was and the message is true of the disc.
//
// The rebuild operations keep the live room in step with the model at the
// cost each change needs: a flag of one cell remakes the wall sprites, a
// change of the sites or of the open or closed walls remakes the cells, and
// only a new, loaded, undone or redone room rebuilds the whole live room
// (editors/maproombuild.cpp). Cell, point and marker picking are linear
// scans with the octagonal distance.
//
// Folder names from the save dialog are checked before anything is written:
// 1 to 32 characters of a-z, 0-9, ".", "_" and "-", not starting with ".",
// holding no "..". Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/wholefile.h"
#include "geom/vector.h"
#include "gui/gamemode.h"
#include "gui/zelguielement.h"
#include "screens/backgroundkeep.h"

class c_DishEngine;
class c_FileModal;
class c_JsonArray;
class c_MapTool;
class c_MapToolCreatures;
class c_MapToolCurrents;
class c_MapToolMarkers;
class c_MapToolObjects;
class c_MapToolStamps;
class c_MapToolTerrain;
class c_MapToolTile;
class c_ModeShaderManager;
class c_Room;
class c_RoomGenerator;
class c_RoomMarker;
class c_DelaunayPoint;
class c_VoronoiPolygon;
class c_UndoStack;
class c_Timer;
class c_ZelColor;
class c_ZelGuiLabel;
class c_ZelGuiMenubar;
class c_ZelGuiShape;
class c_ZelGuiSlider;
class c_ZelParticleManager;

class c_MapEditWindow : public c_GameMode {
public:
    // Room tiles are this many pixels wide.
    static constexpr float m_TILE = 50.0f;
    // Characters of a level folder name.
    static constexpr int32_t m_FOLDER_CHARS = 32;
    // The last loading stage.
    static constexpr int32_t m_LAST_STAGE = 39;
    // Camera: farthest zoom, zoom when a new room is made, zoom at start,
    // keyboard pan speed and zoom speed.
    static constexpr float m_MAX_ZOOM = 80.0f;
    static constexpr float m_ROOM_ZOOM = 30.0f;
    static constexpr float m_START_ZOOM = 15.0f;
    static constexpr float m_PAN_SPEED = 750.0f;
    static constexpr float m_ZOOM_SPEED = 3.0f;
    // Bars: icon size, the tool bar's width before it is fitted, the options
    // strip's width, the edit bar's width and the end cap's width.
    static constexpr float m_ICON = 60.0f;
    static constexpr float m_TOOLBAR_WIDTH = 100.0f;
    static constexpr float m_STRIP_WIDTH = 2000.0f;
    static constexpr float m_EDITBAR_WIDTH = 80.0f;
    static constexpr float m_CAP_WIDTH = 12.0f;
    // Size sliders: seven values from 8 through 32 to 56 tiles, dots 40 by 40.
    static constexpr int32_t m_SIZE_STEPS = 7;
    static constexpr float m_SIZE_LOW = 8.0f;
    static constexpr float m_SIZE_MID = 32.0f;
    static constexpr float m_SIZE_HIGH = 56.0f;
    static constexpr float m_SIZE_DOT = 40.0f;
    // Icon alphas: available, unavailable test icon, unavailable undo/redo.
    static constexpr float m_ALPHA_ON = 1.0f;
    static constexpr float m_ALPHA_TEST_OFF = 0.5f;
    static constexpr float m_ALPHA_UNDO_OFF = 0.3f;
    // How long a message stays on screen.
    static constexpr int32_t m_MESSAGE_MS = 5000;
    // Key codes the editor reads beyond the engine's named ones.
    static constexpr int32_t m_KEY_F2 = 113;
    static constexpr int32_t m_KEY_S = 'S';
    static constexpr int32_t m_KEY_X = 'X';
    static constexpr int32_t m_KEY_Z = 'Z';
    // A marker belongs to a cell closer than this to its site.
    static constexpr float m_MARKER_REACH = 5.0f;

    static inline const std::string m_LEVELS = "levels/";
    static inline const std::string m_MAP_FILE = "map.json";
    static inline const std::string m_LEVEL_FILE = "level.mc";
    static inline const std::string m_TEMPLATE = "levels/template_level.mc";
    static inline const std::string m_TEMPLATE_NAME = "%TEMPLATE_NAME%";
    // The marker test play starts the creature at.
    static inline const std::string m_START_MARKER = "start";
    static inline const std::string m_EXIT_KEY = "exit";
    static inline const std::string m_EXIT_QUESTION = "Return to the main menu?";
    // The leave question when the room differs from its last save.
    static inline const std::string m_UNSAVED_EXIT_QUESTION = "The room is not saved. Return to the main menu?";
    // The leave question when the room taken back from last time is in no
    // file but the kept one (an undo went back before it, a room was loaded
    // over it): a yes lets that file go.
    static inline const std::string m_TAKEN_BACK_EXIT_QUESTION =
        "The room you took back is not saved and will be lost. Return to the main menu?";
    // A room left unsaved (a yes to the leave question, a quit) is kept in
    // the save folder's "logs/" and offered when the editor opens next; one
    // the room reader refuses there is set aside as every refused text is,
    // under the next "unsaved_room.refused.<n>.json" (the newest ten stay).
    static inline const std::string m_KEPT_ROOM_NAME = "unsaved_room.json";
    // The kept room as the player is told it was not kept.
    static inline const std::string m_KEPT_ROOM_WHAT = "the unsaved room";
    static inline const std::string m_KEPT_ROOM_ASIDE_STEM = "unsaved_room.refused.";
    static inline const std::string m_KEPT_KEY = "kept_room";
    static inline const std::string m_KEPT_QUESTION = "Take back the room you left unsaved?";
    // The question before a folder's room is loaded over an unsaved one.
    static inline const std::string m_LOAD_KEY = "load_over";
    static std::string m_UnsavedLoadQuestion(const std::string& folder) {
        return "The room is not saved. Load '" + folder + "' in its place?";
    }
    static inline const std::string m_MENU_FOLDER = "gfx/menus/";
    // Keys of m_iconsByKey.
    static inline const std::string m_ICON_TERRAIN = "terrain";
    static inline const std::string m_ICON_TILES = "tiles";
    static inline const std::string m_ICON_MARKERS = "markers";
    static inline const std::string m_ICON_CURRENTS = "currents";
    static inline const std::string m_ICON_CREATURES = "creatures";
    static inline const std::string m_ICON_OBJECTS = "objects";
    static inline const std::string m_ICON_STAMPS = "stamps";
    static inline const std::string m_ICON_HAMBURGER = "hamburger";
    static inline const std::string m_ICON_BURN = "burn";
    static inline const std::string m_ICON_SAVE = "save";
    static inline const std::string m_ICON_TEST = "test";
    static inline const std::string m_ICON_HOME = "home";
    static inline const std::string m_ICON_ENCLOSED = "enclosed";
    static inline const std::string m_ICON_UNDO = "undo";
    static inline const std::string m_ICON_REDO = "redo";
    static inline const std::string m_ICON_HEIGHT = "height";
    static inline const std::string m_ICON_WIDTH = "width";
    // The walls icon's pictures and titles for closed and open walls.
    static inline const std::string m_WALLS_CLOSED_IMAGE = "gfx/menus/icon_walls_closed";
    static inline const std::string m_WALLS_OPEN_IMAGE = "gfx/menus/icon_walls_open";
    static inline const std::string m_WALLS_CLOSED_TITLE = "Walls CLOSED";
    static inline const std::string m_WALLS_OPEN_TITLE = "Walls OPEN";

    Ref<c_FileModal> m_fileDialog;
    Ref<c_ModeShaderManager> m_modeShaders;
    Ref<c_ZelParticleManager> m_particles;
    Ref<c_DishEngine> m_dish;
    t_GuiList m_guiList;
    Ref<c_ZelGuiMenubar> m_toolBar;
    Ref<c_ZelGuiShape> m_optionsStrip;
    std::map<std::string, Ref<c_ZelGuiElement>> m_iconsByKey;
    Ref<c_MapToolTerrain> m_terrainTool;
    // Every tool in update and draw order: terrain, tiles, markers,
    // currents, creatures, objects, stamps.
    std::vector<Ref<c_MapTool>> m_tools;
    Ref<c_MapToolTile> m_tileTool;
    Ref<c_MapToolMarkers> m_markersTool;
    Ref<c_MapToolCurrents> m_currentsTool;
    Ref<c_MapToolCreatures> m_creaturesTool;
    Ref<c_MapToolObjects> m_objectsTool;
    Ref<c_MapToolStamps> m_stampsTool;
    Ref<c_ZelGuiMenubar> m_hamburgerBar;
    Ref<c_ZelGuiMenubar> m_fileBar;
    Ref<c_ZelGuiMenubar> m_editBar;
    Ref<c_ZelGuiMenubar> m_sizeBar;
    // The "Width" slider, then the "Height" slider.
    std::vector<Ref<c_ZelGuiSlider>> m_sizeSliders;
    c_Vector2 m_defaultRoomSize{24.0f, 24.0f};
    Ref<c_RoomGenerator> m_roomModel;
    // The model changed in this update (read and cleared by the next one).
    bool m_changed = false;
    // The room equals the level folder's "map.json".
    bool m_saved = false;
    bool m_fileDialogPending = false;
    std::string m_levelFolder;
    Ref<c_UndoStack> m_undo;
    // The model's cell under the mouse; kept alive, so a cell the model has
    // just dropped is harmless until the next pick.
    Ref<c_VoronoiPolygon> m_mouseoverCell;
    Ref<c_MapTool> m_currentTool;
    Ref<c_ZelColor> m_backdropColor;
    // The change of this update is a load of the folder's own file: it
    // keeps the saved mark.
    bool m_changeKeepsSaved = false;
    // The room text of the last save or load (the first room before any):
    // the room is unsaved while its text differs.
    std::string m_cleanRoom;
    // The room kept from last time, offered and not yet answered: while it
    // waits, the kept file is left as it is.
    Ref<c_RoomGenerator> m_offeredRoom;
    // The room kept from last time was taken back and has been neither
    // saved nor left by a yes to the leave question: its file stays, also
    // when the room in the editor is clean (another room loaded over it).
    bool m_keptRoomTaken = false;
    // The kept file's background keep: the unsaved room, written a pause
    // after its last edit (p_UnsavedRoomText).
    c_BackgroundKeep m_keptRoom;
    // A folder's room read for a load over an unsaved room, waiting for the
    // answer to the question.
    Ref<c_RoomGenerator> m_roomToLoad;
    std::string m_folderToLoad;
    // A short message at the bottom of the screen (refused names, failed
    // files).
    Ref<c_ZelGuiLabel> m_messageLabel;
    Ref<c_Timer> m_messageTimer;

    c_MapEditWindow();
    static Ref<c_MapEditWindow> m_new();

    void p_Init() override;
    void p_Update() override;
    void p_Cleanup() override;
    void p_UpdateLoading() override;
    void p_Draw3() override;
    void p_CancelLoading() override;
    // The kept room's write goes on while a dialog is open.
    void p_UpdatePaused() override;
    // The game ends: a room left unsaved is kept for the next editor; what
    // could not be kept is named.
    std::string p_BeforeQuit() override;

    void p_UpdateMenu();
    void p_UpdateTools();
    // The dish's live room, or null.
    c_Room* p_room() const;
    // Marks this update's change of the model.
    void p_MarkChanged();
    // Logs the text and shows it for a few seconds.
    void p_ShowMessage(const std::string& text);
    // Whether the marker tool's name box takes typed text.
    bool p_TypingMarkerName() const;

    // Rebuild and picking (editors/maproombuild.cpp).
    void p_SetupNewRoom(const Ref<c_RoomGenerator>& model);
    // A new random room of the size (the default size for null).
    void p_NewRoomGenerator(const c_Vector2* size);
    void p_RemakeVoronoi(bool keepFlags);
    void p_RemakeWalls();
    void p_RemakeWallSprites();
    void p_RegenerateStamps();
    void p_ClearTerrainSprites();
    void p_ClearItems();
    void p_ShiftWallColors();
    void p_UpdateMouseoverTile();
    bool p_PointIsWithinRoom(const c_Vector2& point, float margin) const;
    Ref<c_DelaunayPoint> p_GetPointAt(const c_Vector2& position, float radius) const;
    Ref<c_VoronoiPolygon> p_GetTileAt(const c_Vector2& position, float radius) const;
    Ref<c_RoomMarker> p_GetMarkerForTile(const c_VoronoiPolygon* cell) const;
    // The cell whose 1-based index the group id is, or null.
    Ref<c_VoronoiPolygon> p_GetPolygonForGroup(int32_t groupId) const;
    // The cursor on a layer of the canvas.
    c_Vector2 p_CursorOn(const std::string& layerName) const;
    void p_DrawTileHighlight();
    void p_DrawDelaunayPoints();
    void p_DrawPlacedHighlight(const std::string& layerName, const c_Vector2& position, float size);

    // Room files and test play (editors/maproomfiles.cpp).
    // Why the folder name is refused, or "" when it may be used.
    static std::string m_FolderNameProblem(const std::string& name);
    // The data folder's "levels/" holds an entry of that name (a shipped
    // level, or a file the game reads there): a room saved under it would
    // hide it, since the save folder's copy is read first.
    static bool m_IsShippedLevelName(const std::string& name);
    // The text made safe inside a double-quoted script string.
    static std::string m_EscapeForScript(const std::string& text);
    // The template with every placeholder replaced by the folder name
    // capitalised word by word (escaped for the script string).
    static std::string m_LevelScriptFor(const std::string& templateText, const std::string& folder);
    // Writes the room text, read back by the room reader before it replaces
    // the old file; path is folder + "/" + file below the save folder's
    // "levels/". The folder and its "level.mc" are made when missing, the
    // level script first, read back by the level script host's compile;
    // "level.mc" is never rewritten. Either both files are in place or
    // nothing of this save is: a room that is not written takes the new
    // level script and a folder made for it away again. failedFile, when
    // given, names the file that was not written or was refused ("" when
    // none); refusedCopy, when given, gets the path its refused text is
    // kept in: beside the file, or, for a folder made by this save, in the
    // save folder's "logs/" as "<folder>.<file's stem>.refused.<n><ext>", so
    // the folder goes again and no folder holding only a refused copy
    // passes for a room.
    static c_WholeFileResult m_SaveRoomJson(const std::string& json, const std::string& path,
                                            std::string* failedFile = nullptr, std::string* refusedCopy = nullptr);
    // The file that keeps a room left unsaved; "" before the save folder is
    // chosen.
    static std::string m_KeptRoomPath();
    // The text of the file below the save folder's "levels/"; "" when it is
    // missing, empty or the path is refused.
    static std::string m_LoadRoomJson(const std::string& path);
    // The dialog's answer.
    void p_HandleFileResults(const std::map<std::string, std::string>& results);
    void p_SaveToFolder(const std::string& folder);
    // Reads the folder's room; over an unsaved room it asks before the room
    // is replaced.
    void p_LoadFromFolder(const std::string& folder);
    // The answer to the question before a load: the folder's room taken, or
    // the room kept as it is.
    void p_AnswerLoad();
    // The room differs from its last save (or, before any, the first room).
    bool p_HasUnsavedRoom() const;
    // The leave question: plain, or saying what leaving loses.
    std::string p_LeaveQuestion() const;
    // Keeps an unsaved room in the kept file now (a write on its way
    // waited for), or removes the file when the room is saved; nothing
    // while the editor loads or the kept room waits for its answer. left:
    // the player answered the leave question with yes (else the game
    // quits), which also lets a room taken back go. Whether the file holds
    // what the player would lose (true when nothing is unsaved).
    bool p_KeepUnsavedRoom(bool left);
    // The text the kept file is to hold now: the room, as the history's
    // current step holds it (every change is a step at the end of its
    // update), while it is unsaved; null while there is nothing to keep.
    const std::string* p_UnsavedRoomText() const;
    // Asks whether to take back the room kept from last time; one that
    // cannot be read is set aside with a message instead.
    void p_OfferKeptRoom();
    // The answer to the offer: the room taken as an edit, or the file
    // removed.
    void p_AnswerKeptRoom();
    // Test play is possible: the room is saved and has a "start" marker.
    bool p_CanTestPlay() const;
    void p_StartTestPlay();

private:
    void p_LoadStage(int32_t stage);
    Ref<c_ZelGuiElement> p_AddBarIcon(const Ref<c_ZelGuiMenubar>& bar, const std::string& key, const std::string& image,
                                      int32_t align, const std::string& title, const std::string& description);
    void p_MakeSizeSliders();
    void p_UpdateWalls();
    void p_UpdateFileBar();
    void p_UpdateUndoRedo();
    void p_UpdateSizeSliders();
    void p_UpdateMessage();
    // Builds the room of an undo or redo step; false (with a message) when
    // the step cannot be read.
    bool p_ApplySnapshot(const Ref<c_JsonArray>& snapshot);
    // Makes a folder's room the edited room, equal to its file.
    void p_TakeLoadedRoom(const std::string& folder, const Ref<c_RoomGenerator>& model);
    bool p_Pressed(const std::string& key) const;
    void p_SetIconAvailable(const std::string& key, bool available, float offAlpha);
    void p_ReleaseKeyboard();
};

// The room editor while one exists.
extern Ref<c_MapEditWindow> bb_mapeditwindows_mapedit;
