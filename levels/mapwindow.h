// The world map: a stack of map layers, the world layer at the bottom and
// the submaps the player zoomed into above it; the top open layer is the
// active one. It belongs to the main menu, which makes, loads, updates and
// draws it and sends Escape to it.
//
// Which levels were unlocked by winning others is kept for the player in
// the save folder's "unlocked_levels.txt" (lower-cased level names, one a
// line) and applied to the dots when the map loads. A won level writes its
// unlocks there at the win; the dots change when the level ends. A win
// whose write fails waits, and the next write that works (the next win's,
// or the quit's) keeps every win of the run together with what the file
// holds; each win not kept is told and logged. The file is untrusted:
// lines longer than m_MAX_UNLOCK_NAME or past the first m_MAX_UNLOCK_LINES
// are ignored with one line in the log. A file that is there but cannot be
// read holds the player's earlier progress: it is never written over, and
// the player is told.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.h"
#include "gui/zelguielement.h"

class c_MapLayer;
class c_LevelDot;
class c_ZelGuiLabel;
class c_ZelGuiShape;
class c_ZelCanvas;

// What the map asks of the layers above it (the main menu and the
// application install it): starting a level or the map editor, and the set
// of level paths started in this run.
class c_MapHost {
public:
    virtual ~c_MapHost() = default;
    virtual void p_NewGame(const std::string& levelPath) = 0;
    virtual void p_PlayEditor() = 0;
    virtual bool p_WasStarted(const std::string& levelPath) = 0;
    virtual void p_ForgetStarted() = 0;
};

class c_MapWindow : public c_Object {
public:
    static inline const std::string m_CAPTION = "Select a site to visit:";
    static inline const std::string m_WORLD_PICTURE = "map_world.png";
    static inline const std::string m_UNLOCK_FILE = "unlocked_levels.txt";
    static constexpr size_t m_MAX_UNLOCK_NAME = 200;
    static constexpr size_t m_MAX_UNLOCK_LINES = 1000;
    // The map's easing: the share of the distance covered per update at
    // tween factor 1, and the distance below which scale and alpha snap.
    static constexpr float m_EASE = 0.3f;
    static constexpr float m_SNAP = 0.0001f;
    // A closing submap zooms toward this scale and is dropped at or below
    // m_CLOSED_SCALE.
    static constexpr float m_CLOSING_SCALE = 0.01f;
    static constexpr float m_CLOSED_SCALE = 0.05f;

    int32_t m_loadingStep = 0;
    std::vector<Ref<c_MapLayer>> m_layers;
    t_GuiList m_guiList;
    Ref<c_ZelGuiLabel> m_caption;
    // The dark plate under the caption, reaching this far past its text.
    Ref<c_ZelGuiShape> m_captionPlate;
    static constexpr float m_PLATE_MARGIN_X = 12, m_PLATE_MARGIN_Y = 6, m_PLATE_ALPHA = 0.75f;
    int32_t m_activeLayer = 0;
    Ref<c_ZelGuiShape> m_editorButton;
    bool m_loaded = false;

    // The map of the main menu, while there is one (held weakly).
    static WeakRef<c_MapWindow> m_current;
    // Installed by the layers above; null in tools and tests that do not
    // set one (then a click on a dot only logs).
    static c_MapHost* m_host;

    static Ref<c_MapWindow> m_new();

    void p_UpdateLoading();
    void p_Update2(const Ref<c_ZelCanvas>& canvas);
    void p_Draw5(const Ref<c_ZelCanvas>& canvas);
    void p_StartOpenAnim();
    void p_ActivateSubmap(c_LevelDot& dot);
    void p_DeactivateSubMap();

    // The cursor's place on the active layer's picture in the units of the
    // level properties "coord_x" and "coord_y", rounded to two decimals.
    c_Vector2 p_CursorMapCoords(const Ref<c_ZelCanvas>& canvas);

    // What the unlock file holds now: its names (none when there is no
    // file yet, or no save folder), or why a file that is there could not
    // be read.
    struct c_SavedUnlocks {
        std::vector<std::string> m_names;
        bool m_readable = true;
        std::string m_why;
    };

    // Unlocks every dot of every layer whose level name equals levelName
    // (compared lower-cased), logging "UNLOCKED LEVEL : " + the dot's level
    // name for each, and keeps the name in the save folder's unlock file so
    // it stays unlocked after a restart.
    static void m_UnlockLevel(const std::string& levelName);
    // Keeps the level names (as a won level's unlock list gives them) in the
    // unlock file, without touching the dots: a win keeps its unlocks at
    // once, whatever way the game is left afterwards. The file is written
    // with every name it holds and every unlock of this run no write has
    // kept yet, so a win lost to a folder that could not be written for a
    // while is kept by the next write that works. A file that is there but
    // cannot be read is never written over, and a win that cannot be kept
    // (that file, a full file, a failed write) is told to the player and
    // logged, each win alike.
    static void m_KeepUnlocks(const std::vector<std::string>& levelNames);
    // At the quit: writes the unlocks of this run that no write has kept
    // yet, as a win writes them.
    static void m_KeepWaitingUnlocks();
    // The unlock file's reader: the names a text of the unlock file holds,
    // lower-cased, each once, in the file's order. A text longer than the
    // limits allow is read as cut there; the lines ignored (too long, past
    // the first m_MAX_UNLOCK_LINES, the piece a cut leaves) are counted in
    // *ignored.
    static std::vector<std::string> m_ReadUnlockText(std::string_view text, int32_t* ignored);
    // Reads the unlock file through m_ReadUnlockText; logs the lines it
    // ignored, and an error when the file is there but cannot be read.
    static c_SavedUnlocks m_ReadUnlockFile();
    // The names of m_ReadUnlockFile (none when it could not be read).
    static std::vector<std::string> m_SavedUnlocks();
    // Empties the unlock file and forgets the unlocks waiting for a write.
    static void m_ForgetUnlocks();
    // Opens the unlock file for reading as open(2) does, without waiting: a
    // descriptor, or -1 with errno set (bb_guardedread_Open). Tests put a
    // stand-in here to fail the read as a refused permission or a failing
    // disc would.
    static int (*m_openForRead)(const char* path);

    // One step of the map's easing at the tween factor; with snap, a value
    // closer than m_SNAP to the target becomes the target instead.
    static float m_Ease(float value, float target, float tween, bool snap);

private:
    // An unlock of this run no write has kept yet: the lower-cased name and
    // the name the player knows it by.
    struct c_WaitingUnlock {
        std::string m_name;
        std::string m_shown;
    };
    static inline std::vector<c_WaitingUnlock> m_waitingUnlocks;
    // The save folder they were won in.
    static inline std::string m_waitingFolder;
    // Writes the file with what it holds and every waiting unlock; shown
    // names the unlocks the player is told about when they are not kept.
    static void m_WriteWaitingUnlocks(const std::vector<std::string>& shown);

    // Unlocks the dots of every layer whose name is in names.
    void p_ApplyUnlocks(const std::vector<std::string>& names, bool log);
};
