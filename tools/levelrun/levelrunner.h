// The level runner's engine, shared by the levelrun program and the
// "levelscript" fuzz target: the game's own level code on a headless stand-in
// of the game screen, and a record of what the level did as rows of
// (step, what, detail).
//
// A run: the level is made (its setinfo runs), a dish is made as the game
// screen makes it on a canvas that records without drawing, the level loads
// until it is loaded, the starting creature comes (with "creature_at_start"
// the --player file or a blank creature), the dish gets its time modifier,
// and with --live the screen goes live. Then every update moves a fake frame
// clock on by 1/60 s and runs, as the game screen orders them, the events
// raised for it, the level, the screen's HUD, the dish with its steps, the
// particles and the voice lines. At the end the level is ended as the game
// screen's clean-up ends it and the hooks it installed are taken away.
//
// Loading is step 0; the updates are steps 1 to N. After each step the
// record compares what the level holds with what it held before and writes a
// row for each difference: flags, room, markers, start, creatures and eggs,
// beacons and their captures, deaths and hatchings, timers, the objective,
// the countdown, the tutorial pointer, completion, the end screen and its
// places. What the level asks the screen (events, voice lines, focus,
// dialogs, live) and what it tells the screen it did (each message, each
// room it turned down, each change of the objective and the pointer, also
// several in one update) is written when it happens.
//
// Nothing here needs a GL context: pictures are stand-ins of their file's
// size (c_Asset::m_imageLoader), sounds are not loaded without an audio
// device, and nothing is drawn.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "gui/gamemode.h"
#include "gui/zelguielement.h"
#include "levels/levelhooks.h"

class c_Creature;
class c_DishEngine;
class c_JsonArray;
class c_Level;
class c_LevelBeacon;
class c_BeaconBeam;
class c_Line;
class c_Timer;
class c_ZelParticleManager;

// What one run is asked to do.
struct c_LevelRunOptions {
    // The level script path relative to "levels/".
    std::string m_level;
    int32_t m_steps = 600;
    float m_speed = 1.0f;
    bool m_live = false;
    // The player's creature file text ("" makes a blank creature) and the
    // name it plays under.
    std::string m_player;
    std::string m_playerName;
    struct Contestant {
        std::string m_name;
        std::string m_text;
    };
    // By slot (0 to 3).
    std::map<int32_t, Contestant> m_contestants;
    // Events raised before the update of their step, in order.
    std::vector<std::pair<int32_t, std::string>> m_events;
    // The update after which the level is completed as the developer key
    // does; 0 for none.
    int32_t m_complete = 0;
};

// One row: the step, what happened and its detail.
using t_LevelRowSink = std::function<void(int32_t step, const std::string& what, const std::string& detail)>;

class c_LevelRun;

// The voice lines as the stand-in plays them: a line of a registered set is
// queued once per id until forgotten, and plays for its row's seconds of
// frame time, without sound.
class c_LevelRunLines : public c_LevelLines {
public:
    c_LevelRun* m_run = nullptr;
    std::string m_defaultSet;
    std::deque<Ref<c_Line>> m_queue;
    std::set<std::string> m_played;
    Ref<c_Line> m_playing;
    // Milliseconds the playing line has left, and the start delay.
    int32_t m_playLeft = 0;
    int32_t m_delayLeft = 0;
    bool m_interrupt = false;

    // One update of ms.
    void p_Update(int32_t ms);

    void p_LinesQueue(const std::string& id, const std::string& set, bool interrupt) override;
    void p_LinesEmpty() override { m_queue.clear(); }
    void p_LinesDelay(int32_t ms) override { m_delayLeft = ms; }
    void p_LinesInterrupt() override { m_interrupt = true; }
    bool p_LinesPlaying() override { return m_playing != nullptr; }
    bool p_LinesWaiting() override { return !m_queue.empty(); }
    void p_LinesSetDefaultSet(const std::string& set) override { m_defaultSet = set; }
    void p_LinesForget() override { m_played.clear(); }
    void p_LinesEnd() override;
    // No subtitle is drawn here.
    void p_LinesKeepAbove(float) override {}
};

// The game screen as the level sees it, headless: a dish made as the game
// makes it on the mode's canvas (which records without drawing), the player
// creature, the live flag, the objective panel on its own HUD list, the
// workshop's focus, and the contestant results of the run. Dialogs only
// leave a row; the rest of the workshop answers "nothing there".
class c_LevelRunScreen : public c_GameMode, public c_LevelScreen {
public:
    static constexpr float m_CAMERA_DISTANCE = 5.0f;
    static constexpr int32_t m_WIDTH = 1024;
    static constexpr int32_t m_HEIGHT = 768;

    c_LevelRun* m_run = nullptr;
    Ref<c_Level> m_level;
    Ref<c_DishEngine> m_dish;
    Ref<c_ZelParticleManager> m_particles;
    Ref<c_Creature> m_player;
    // The file of the creature last made the player's: going back to
    // editing rebuilds it, as the game rebuilds its history's current step.
    Ref<c_JsonArray> m_playerFile;
    bool m_live = false;
    int32_t m_focus = m_FOCUS_BODY;
    t_GuiList m_hudList;
    Ref<c_LevelObjective> m_objective;
    t_Results m_results;
    // The last place and target the level asked the pointer to point at.
    std::string m_pointerAsk;

    static Ref<c_LevelRunScreen> m_new(c_LevelRun* run);

    // Makes the creature the player's, as the game screen does: the camera
    // follows it and the level hears "new_player_creature".
    void p_SetPlayerCreature(const Ref<c_Creature>& creature);
    // A creature of the file's text at the level's start, named, made the
    // player's; null (with the reason) when the loader refuses it.
    Ref<c_Creature> p_CreatePlayer(const std::string& text, const std::string& name, std::string* reason);
    Ref<c_Creature> p_CreateBlankPlayer();

    void p_Init() override {}
    void p_Update() override {}
    void p_Cleanup() override {}
    void p_Draw3() override {}

    Ref<c_DishEngine> p_LevelDish() override { return m_dish; }
    Ref<c_ZelCanvas> p_LevelCanvas() override { return m_canvas; }
    bool p_LevelLive() override { return m_live; }
    void p_LevelSetLive(bool live) override;
    Ref<c_Creature> p_LevelPlayerCreature() override { return m_player; }
    void p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) override { p_SetPlayerCreature(creature); }
    void p_LevelHidePatternWindow() override {}
    int32_t p_LevelFocus() override { return m_focus; }
    void p_LevelSetFocus(int32_t focus) override;
    std::string p_LevelPaintType() override { return ""; }
    std::string p_LevelEditorCategory() override { return "n/a"; }
    bool p_LevelEditorSymmetry() override { return false; }
    void p_LevelSetUndoLimit(int32_t) override {}
    void p_LevelOpenFileDialog() override;
    void p_LevelOpenContestantDialog() override;
    t_Results p_LevelContestantResults() override { return m_results; }
    Ref<c_LevelObjective> p_LevelObjective() override { return m_objective; }
    void p_LevelSetGifPopout(const std::string&, const std::string&) override {}
    c_LevelPointerPlace p_LevelPointerPlace(const std::string& place, const std::string& target) override;
    void p_LevelOpenReturnHomePrompt() override;
    // A row for each message and turned-down room, and the objective's and
    // pointer's rows as they change, however often in one update.
    void p_LevelDid(const std::string& what, const std::string& detail) override;

private:
    // Back to editing: at the start, the creature taken back, else the one
    // last made the player's, else a blank one; none when there was
    // neither.
    void p_RestoreAfterLive(const Ref<c_JsonArray>& takenBack);
};

// What the record last saw of the level, to write only what changed.
struct c_LevelSeen {
    std::map<std::string, bool> m_flags;
    const void* m_room = nullptr;
    std::string m_roomPath;
    std::map<std::string, c_Vector2> m_markers;
    bool m_started = false;
    c_Vector2 m_start;
    // Living creatures and eggs by id: their name and whether an egg.
    std::map<int32_t, std::pair<std::string, bool>> m_living;
    std::set<const c_LevelBeacon*> m_beacons;
    std::set<const c_BeaconBeam*> m_beams;
    std::map<const c_Timer*, bool> m_timers;
    std::string m_objective;
    // The countdown's shown number (-1: not running).
    int32_t m_countdown = -1;
    bool m_pointerActive = false;
    std::string m_pointerAsk;
    bool m_completed = false;
    bool m_endShown = false;
    std::vector<bool> m_places;
};

class c_LevelRun {
public:
    // Exit statuses of a run.
    static constexpr int m_RAN = 0;
    static constexpr int m_REFUSED = 1;

    c_LevelRunOptions m_options;
    t_LevelRowSink m_sink;
    int32_t m_step = 0;
    Ref<c_LevelRunScreen> m_screen;
    std::shared_ptr<c_LevelRunLines> m_lines;
    Ref<c_Level> m_level;
    c_LevelSeen m_seen;
    // Why the level was refused ("" while it was not).
    std::string m_refusal;
    bool m_recording = false;

    // Installs what every program that runs levels installs: the neuron,
    // light, egg and tile hooks, the game's fonts and the stand-in pictures.
    // Once per process.
    static void m_InstallOnce();

    explicit c_LevelRun(c_LevelRunOptions options, t_LevelRowSink sink);
    ~c_LevelRun();

    // The whole run; m_REFUSED (with m_refusal) when the level's script is
    // refused or missing.
    int p_Run();
    void p_Row(const std::string& what, const std::string& detail);
    // A row of what the level asked just now, after the rows of what
    // changed before it.
    void p_Now(const std::string& what, const std::string& detail);
    // Raises a level event (with its row).
    void p_RaiseEvent(const std::string& name);
    // The rows of what changed until now, unless they are being written.
    void p_RecordNow();
    // A path as rows show it: "save:" for the save folder.
    static std::string m_Shown(const std::string& path);

private:
    bool p_Load();
    void p_StartingCreature();
    void p_UpdateOnce();
    void p_End();
    void p_RemoveHooks();
    void p_InfoRows();
    // The rows of everything that changed since the last call.
    void p_Record();
    std::string p_Role(const c_Creature* creature, const std::string& name, bool egg, bool playerEgg) const;
};

// The world map, loaded headless as the main menu loads it: one row per dot
// of the world layer and of every submap, in the map's order.
struct c_MapRow {
    std::string m_layer, m_dot, m_path;
    float m_x = 0, m_y = 0;
    bool m_locked = false, m_highlighted = false, m_scenic = false, m_zoomsOut = false;
    std::string m_submap;
    std::vector<std::string> m_unlocks;
};
std::vector<c_MapRow> bb_levelrun_MapRows();

// A CSV field: quoted (quotes doubled) when it holds a comma, a quote or a
// line break.
std::string bb_levelrun_CsvField(const std::string& text);
// The shortest text that reads back as the same float.
std::string bb_levelrun_Number(float x);
