// A level: the scripted task that runs inside the game screen. It owns its
// script host (levels/levelscript.h), its thirteen feature flags, its own
// HUD (a message line, a frame-rate readout, the end screen, the countdown,
// the tutorial pointer), its capture beacons, its named timers, the start
// position of the player creature, the completed state and the level
// variables scripts keep between entry points.
//
// A level is made in two situations: by the game screen for the level being
// played, which goes through the whole life below; and by the world map for
// every level it lists, only to run the setinfo entry that makes its map
// dot (a level whose setinfo leaves the name empty gets no dot on the map).
//
// Life: m_new compiles the script and runs setinfo; the game screen calls
// p_UpdateLoading once per update until m_loaded (eleven calls; initialize()
// runs at the third, the player is placed at the tenth), then p_Update per
// update and p_Draw3 per frame, and p_EndLevel when the player leaves.
//
// Completed, the level shows its end screen after 2.7 s. Its "< back"
// raises "level_complete_back": when that entry neither leaves the level
// ("leave_level") nor uncompletes it, the level asks the player whether to
// return to the main menu itself. Its "replay?" raises "level_complete_next":
// when that entry leaves the level completed, the level is uncompleted and
// play goes on. The game screen uncompletes it too, end screen and all,
// whenever the player goes live or back to editing. A win keeps the levels
// it unlocks in the save folder at once (so no way out of the game loses
// them), and a level won once unlocks their dots on the map when the
// player leaves it, completed or not.
//
// The level reaches the game screen only through the c_LevelScreen it was
// handed (levels/levelhooks.h); without one, loading steps that need the
// dish or its room log and go on with (0, 0) or nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"
#include "creature/levelflags.h"
#include "geom/timer.h"
#include "geom/vector.h"
#include "gui/zelguielement.h"
#include "levels/levelbeacon.h"
#include "levels/levelhud.h"
#include "levels/raceend.h"

class c_Creature;
class c_DishEngine;
class c_LevelDot;
class c_LevelScreen;
class c_LevelScriptInterface;
class c_Room;
class c_ZelCanvas;
class c_ZelGuiLabel;

class c_Level : public c_Object {
public:
    // Step 1 of loading makes the message line's timer with this length.
    static constexpr int32_t m_MESSAGE_MS = 5000;
    // The four frames of an enclosed room reach this far out.
    static constexpr float m_FRAME_WIDTH = 1000.0f;
    static constexpr int32_t m_LOADING_STEPS = 11;
    // A level keeps at most this many named timers (a player's level could
    // otherwise grow them without end).
    static constexpr size_t m_MAX_TIMERS = 10000;
    static inline const std::string m_BANNER = "                            &&&&&&&&&& level load &&&&&&&&&&";
    // The events of the end screen's buttons.
    static inline const std::string m_BACK_EVENT = "level_complete_back";
    static inline const std::string m_NEXT_EVENT = "level_complete_next";

    // Every flag on from the start, so the setinfo entry already sees them;
    // the game screen installs them as the current set
    // (c_LevelFlags::m_SetCurrent) while the level runs.
    Ref<c_LevelFlags> m_flags = c_LevelFlags::m_new();
    Ref<c_LevelScriptInterface> m_host;
    Ref<c_LevelDot> m_mapDot;
    std::string m_name;
    Ref<c_ZelGuiLabel> m_messageLabel;
    Ref<c_Timer> m_messageTimer;
    bool m_completed = false;
    // Completed at least once: a level won once unlocks what it unlocks
    // when the player leaves it, whatever they did after the win (the
    // unlocks were kept in the save folder at the win).
    bool m_won = false;
    c_Vector2 m_startPosition;
    std::map<std::string, std::string> m_variables;
    Ref<c_RaceEnd> m_endScreen;
    std::string m_startMarker;
    std::vector<Ref<c_LevelBeacon>> m_beacons;
    t_TimerList m_timers;
    Ref<c_TutorialPointer> m_tutorialPointer = c_TutorialPointer::m_new();
    Ref<c_Countdown> m_countdown;
    // Set by "leave_level" while an entry runs.
    bool m_leaveRequested = false;
    int32_t m_loadingStep = 0;
    t_GuiList m_hudList;
    Ref<c_ZelGuiLabel> m_fpsLabel;
    // The frame rate the readout shows: the last one an update measured.
    int32_t m_framesPerSecond = 0;
    bool m_loaded = false;

    // The game screen that plays this level (held weakly: the screen holds
    // the level); empty for the world map's levels.
    std::weak_ptr<c_LevelScreen> m_screen;

    // The level of the script path (relative to "levels/"): flags on, the
    // host compiles the script, setinfo runs and makes the map dot.
    static Ref<c_Level> m_new(const std::string& path);
    // Constructor defaults only: no host, no dot.
    static Ref<c_Level> m_new2();
    // Lets go of what a yielded entry kept, which may hold the host.
    ~c_Level() override;
    // Points the world map's layers at m_new, so every listed level makes
    // its dot through its own setinfo (the game's start-up and the level
    // runner call it; map tests install a stand-in instead).
    static void m_InstallMapMaker();

    // Runs one entry point: 0 setinfo, 1 initialize (refused: loading runs
    // it), 2 update, 3 event (with its name).
    void p_ExecuteScript(int32_t kind, const std::string& eventName);
    void p_UpdateLoading();
    void p_Update();
    void p_Draw3();
    // Enters the completed state and shows the end screen; the win keeps
    // the unlock list's levels in the save folder at once.
    void p_CompleteLevel(const std::string& message);
    void p_UncompleteLevel();
    // Unlocks the dots named in the unlock list when the level was won
    // (completed at least once), then empties the workshop's autosave; the
    // level's voice lines end with it.
    void p_EndLevel();
    // Four frames of the terrain colour around the room.
    void p_Enclose();
    // Shows the text on the message line for 5 seconds; nothing before
    // loading step 1 has made the line.
    void p_ShowDebugText(const std::string& text);
    // The flag's value; false for a name never set (case matters).
    bool p_IsEnabled2(const std::string& name) const { return m_flags->p_IsEnabled2(name); }
    void p_AddBeacon(const std::string& name, const c_Vector2& position);
    // Makes the countdown on first use and starts it over ms.
    void p_RunCountdown(int32_t ms);
    // Asks the player whether to return to the main menu.
    void p_Leave();
    // The end screen's update and what its buttons ask for.
    void p_UpdateEndScreen();
    // Tells the voice lines where the end screen begins while it shows, so
    // no subtitle covers its message or its buttons.
    void p_KeepSubtitlesClear();

    // The game screen and what it holds; null without a screen.
    c_LevelScreen* p_screen() const;
    Ref<c_DishEngine> p_dish() const;
    Ref<c_ZelCanvas> p_canvas() const;
    // The dish's room, or null.
    c_Room* p_room() const;
    // The room marker of that name, found ignoring case as the room model
    // finds them; a name the room does not hold logs the room's line and
    // gives (0, 0), and so does a level without a room (with its own line).
    c_Vector2 p_MarkerPosition(const std::string& name) const;
    // The room marker of that name, found ignoring case, without a line;
    // false when there is no room or it holds no such marker.
    bool p_FindMarker(const std::string& name, c_Vector2* at) const;
    // The room's centre in pixels ((0, 0), logged, without a room).
    c_Vector2 p_RoomCentre() const;
};
