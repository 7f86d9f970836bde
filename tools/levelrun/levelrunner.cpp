/*
 * Plays one level without a window, at a fixed 60 updates a second, and reports what happens to a
 * sink as rows of step, kind and detail. c_LevelRun loads the level and moves a fake clock. After
 * each update it compares the level with m_seen, and it writes the differences. c_LevelRunScreen
 * takes the game screen's place: the level calls it, and it answers through p_Now, which writes
 * pending changes before its own row. The clock and several hooks are global, so runs must follow
 * one another and not overlap. bb_levelrun_MapRows uses the same setup to list the dots of the
 * map.
 */
#include "tools/levelrun/levelrunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "content/lightscripts.h"
#include "content/neurohosts.h"
#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/limbscripts.h"
#include "engine/data.h"
#include "engine/image2.h"
#include "engine/savefolder.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguilabel.h"
#include "levels/level.h"
#include "levels/levelbeacon.h"
#include "levels/levelcommands.h"
#include "levels/leveldot.h"
#include "levels/levelhud.h"
#include "levels/levelscript.h"
#include "levels/liveplay.h"
#include "levels/liveroom.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "levels/raceend.h"
#include "levels/roomrules.h"
#include "levels/tileset.h"
#include "neuro/brain.h"
#include "scene2d/asset.h"
#include "scene2d/particle.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/lineset.h"

namespace {

// The fake frame clock: it starts here and moves on by 1/60 s per update,
// in whole milliseconds as a real clock does (16, 17, 17, ...).
constexpr int32_t kClockStart = 100000;
constexpr int32_t kUpdatesPerSecond = 60;
// Global because the timekeeper takes a plain function as its clock. p_Run and bb_levelrun_MapRows
// both set it back to the start, so an earlier run leaves no trace in the times.
int32_t g_now = kClockStart;
int32_t fakeClock() { return g_now; }

// The countdown's numbers by their pictures ("countdown_go.svg" shows "go").
std::string countdownLabel(size_t index) {
    // An index past the last picture has no name to cut, so it is reported as "end" and the array
    // is not read out of range.
    if (index >= c_Countdown::m_PICTURES.size()) return "end";
    std::string name = c_Countdown::m_PICTURES[index];
    // "countdown_go.svg" is cut to "go.svg" at the last underscore, then to "go" at the last dot.
    // A name with neither mark comes back whole.
    const size_t under = name.rfind('_');
    if (under != std::string::npos) name = name.substr(under + 1);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string whole(float x) { return bb_text_FromInt(bb_maths_Trunc(x)); }

std::string place(const c_Vector2& at) { return whole(at.p_x()) + " " + whole(at.p_y()); }

std::string flagText(bool on) { return on ? "1" : "0"; }

// A missing label reads as empty text, so the callers in p_Record need no null checks of their
// own.
std::string textOf(const Ref<c_ZelGuiLabel>& label) { return label ? label->m_text : ""; }

}  // namespace

// ---------------------------------------------------------------- text

std::string bb_levelrun_CsvField(const std::string& text) {
    // Plain text passes unchanged. A comma, quote or line break would split the field, so such
    // text is put in quotes and each inner quote is doubled: a"b,c becomes "a""b,c".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

std::string bb_levelrun_Number(float x) {
    if (!std::isfinite(x)) return x != x ? "nan" : (x > 0 ? "inf" : "-inf");
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

// ---------------------------------------------------------------- voice lines

void c_LevelRunLines::p_LinesQueue(const std::string& id, const std::string& set, bool interrupt) {
    // As the game's controller: a line of a set that was loaded, each id at
    // most once until the lines are forgotten.
    Ref<c_Line> line = c_LineSet::m_GetLine(id, set.empty() ? m_defaultSet : set);
    if (!line) return;
    // Lower case makes ids that differ just in case count as one line for the played check.
    const std::string key = bb_text_ToLower(line->m_id);
    if (m_played.count(key)) return;
    // Waiting lines are dropped here, but the line being played stops in the next p_Update, which
    // reads m_interrupt. The dropped ids stay in m_played, so they cannot be queued a second time.
    if (interrupt) {
        m_queue.clear();
        m_interrupt = true;
    }
    bb_printlog_PrintLog("QUEUEING line " + line->m_id);
    m_queue.push_back(line);
    m_played.insert(key);
    if (m_run) m_run->p_Now("line", line->m_id);
}

// Empties the queue and stops the current line. m_played and m_delayLeft keep their values, so an
// id queued before still counts as played.
void c_LevelRunLines::p_LinesEnd() {
    m_queue.clear();
    m_playing = nullptr;
    m_interrupt = false;
}

void c_LevelRunLines::p_Update(int32_t ms) {
    // With an interrupt pending, the || skips the countdown and ends the line at once. Otherwise
    // the frame's time is taken off: a line of 2 seconds starts at 2000 and lasts 125 updates of
    // 16 ms.
    if (m_playing && (m_interrupt || (m_playLeft -= ms) <= 0)) m_playing = nullptr;
    m_interrupt = false;
    if (m_delayLeft > 0) m_delayLeft -= ms;
    // Since the finished line was cleared above, the next one can start in this same update,
    // unless the delay still has time left.
    if (m_playing || m_queue.empty() || m_delayLeft > 0) return;
    m_playing = m_queue.front();
    m_queue.pop_front();
    // The row's seconds, held at a day for a line file that claims more.
    m_playLeft = std::clamp(m_playing->m_seconds, 0, 86400) * 1000;
}

// ---------------------------------------------------------------- the screen

Ref<c_LevelRunScreen> c_LevelRunScreen::m_new(c_LevelRun* run) {
    auto screen = bb_New<c_LevelRunScreen>();
    screen->m_run = run;
    // The game's canvas with the game's layers, which records without
    // drawing: it never gets a GL target.
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    screen->p_InitMain2(canvas);
    screen->p_ResizeCanvas(c_Vector2(static_cast<float>(m_WIDTH), static_cast<float>(m_HEIGHT)));
    screen->m_particles = c_ZelParticleManager::m_new();
    screen->m_objective = c_LevelObjective::m_Create(&screen->m_hudList);
    return screen;
}

// Makes a creature the player's: the camera follows its body, its saved file is kept for
// p_RestoreAfterLive, and the level hears an event. Null or the present player does nothing, so
// the event is not raised twice for one creature.
void c_LevelRunScreen::p_SetPlayerCreature(const Ref<c_Creature>& creature) {
    if (!creature || creature == m_player) return;
    const Ref<c_Vector2> at = creature->p_GetPosition();
    bb_printlog_PrintLog("setting player creature as " + creature->m_name + " at " + whole(at->p_x()) + ", " +
                         whole(at->p_y()));
    if (m_dish && m_dish->m_camera) m_dish->m_camera->p_SetCameraFollow(creature->p_GetBody());
    // A creature without a saved file leaves the earlier m_playerFile in place, so there is still
    // something to restore from.
    if (creature->m_savedJson) m_playerFile = creature->m_savedJson;
    m_player = creature;
    // Raised last, so a script that answers the event already finds the new creature in m_player.
    if (m_run) m_run->p_RaiseEvent("new_player_creature");
}

Ref<c_Creature> c_LevelRunScreen::p_CreatePlayer(const std::string& text, const std::string& name,
                                                 std::string* reason) {
    if (!m_dish) return nullptr;
    // Loading comes before the old player is touched: a refused text returns null, with the
    // loader's reason, and leaves the present creature alive and in place.
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJson(text, m_dish.get(), reason);
    if (!creature) return nullptr;
    creature->m_name = name;
    if (m_player) m_player->p_Die();
    m_player = nullptr;
    creature->p_SetPositionAndAngle2(m_level ? m_level->m_startPosition : c_Vector2(0.0f, 0.0f), 0.0f);
    m_dish->p_AddCreature(creature);
    p_SetPlayerCreature(creature);
    return creature;
}

Ref<c_Creature> c_LevelRunScreen::p_CreateBlankPlayer() {
    if (!m_dish) return nullptr;
    Ref<c_Creature> creature = c_Creature::m_new(m_dish.get());
    creature->p_AddCore();
    // A creature without branches would count as not living in p_Record, so it is given up here,
    // before the old player dies.
    if (creature->m_branches.empty()) {
        bb_printlog_PrintLog("ERROR: the blank creature has no core; no player creature");
        return nullptr;
    }
    // Comes before p_SetPlayerCreature, which looks at m_savedJson to decide what
    // p_RestoreAfterLive can use later.
    c_CreatureFile::m_RecordSaved(*creature);
    if (m_player) m_player->p_Die();
    m_player = nullptr;
    creature->p_SetPositionAndAngle2(m_level ? m_level->m_startPosition : c_Vector2(0.0f, 0.0f), 0.0f);
    m_dish->p_AddCreature(creature);
    p_SetPlayerCreature(creature);
    return creature;
}

void c_LevelRunScreen::p_LevelSetLive(bool live) {
    // As the game screen changes between editing and playing, without the
    // workshop.
    if (!m_level || !m_level->p_IsEnabled2(c_LevelFlag::m_CAN_TOGGLE_LIVE) || live == m_live || !m_dish) return;
    // Set before any row or event goes out. A script that asks for the same state again from
    // inside the event then meets live == m_live above and returns, instead of starting the change
    // over.
    m_live = live;
    bb_printlog_PrintLog(live ? "[ going live ]" : "[ you are loved ]");
    if (m_run) m_run->p_Now("live", flagText(live));
    m_dish->m_live = live;
    // Both directions take back a completion, so a level has to be completed anew after each
    // switch.
    m_level->p_UncompleteLevel();
    if (live) {
        // The script hears "live" before bb_liveplay_GoLive acts, so what it changes in the event
        // is in place by then.
        if (m_run) m_run->p_RaiseEvent("live");
        bb_liveplay_GoLive(*m_level, *m_dish, m_player);
    } else {
        if (m_run) m_run->p_RaiseEvent("edit");
        // The player is taken back from the dish first, and the result is the first choice for the
        // restore. Levels without the m_CREATURE_ON_PAUSE flag still have the player taken back
        // but get no new creature here.
        Ref<c_JsonArray> takenBack = bb_liveplay_TakeBackPlayer(*m_dish, m_player);
        if (m_level->p_IsEnabled2(c_LevelFlag::m_CREATURE_ON_PAUSE)) p_RestoreAfterLive(takenBack);
        // Editing runs at normal speed, so the speed that p_Load took from the options ends here.
        m_dish->p_SetTimeMod(1.0f);
    }
    // The pan is cleared just when the camera has something to follow; a camera without a target
    // keeps its pan.
    if (m_dish->m_camera && !m_dish->m_camera->m_follow.empty()) m_dish->m_camera->m_pan->p_Set11(0.0f, 0.0f);
}

void c_LevelRunScreen::p_RestoreAfterLive(const Ref<c_JsonArray>& takenBack) {
    // The file last made the player's stands for the game's current history
    // step when a catch or a death left nothing to take back; a level that
    // never had a creature of the player's gets none.
    for (const Ref<c_JsonArray>& file : {takenBack, m_playerFile}) {
        // Files are tried in order: what was just taken back, then the last one kept. A missing or
        // refused file passes to the next, and the first that loads ends the method.
        if (!file) continue;
        Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJsonArray(file, m_dish.get(), nullptr);
        if (!creature) continue;
        creature->p_SetPositionAndAngle2(m_level ? m_level->m_startPosition : c_Vector2(0.0f, 0.0f), 0.0f);
        m_dish->p_AddCreature(creature);
        p_SetPlayerCreature(creature);
        return;
    }
    // Getting here with a file in hand means that none of them loaded, so the player gets a blank
    // creature rather than none.
    if (m_playerFile || takenBack) p_CreateBlankPlayer();
}

void c_LevelRunScreen::p_LevelSetFocus(int32_t focus) {
    // Only the two editors exist; the current focus again does nothing.
    if ((focus != m_FOCUS_BRAIN && focus != m_FOCUS_BODY) || focus == m_focus) return;
    m_focus = focus;
    if (m_run) m_run->p_Now("focus", focus == m_FOCUS_BRAIN ? "brain" : "body");
}

// No dialog opens in a run. This and the next two requests leave a "modal" row and return at once,
// so a level that asks for one goes on without an answer.
void c_LevelRunScreen::p_LevelOpenFileDialog() {
    if (m_run) m_run->p_Now("modal", "creature file");
}

void c_LevelRunScreen::p_LevelOpenContestantDialog() {
    if (m_run) m_run->p_Now("modal", "contestants");
}

void c_LevelRunScreen::p_LevelOpenReturnHomePrompt() {
    if (m_run) m_run->p_Now("modal", "return home");
}

// Text and room changes carry their own detail and get their own row. Anything else starts a
// compare pass, which finds what changed by itself.
void c_LevelRunScreen::p_LevelDid(const std::string& what, const std::string& detail) {
    if (!m_run) return;
    if (what == m_DID_TEXT) m_run->p_Now("text", detail);
    else if (what == m_DID_ROOM) m_run->p_Now("room", c_LevelRun::m_Shown(detail));
    else m_run->p_RecordNow();
}

c_LevelPointerPlace c_LevelRunScreen::p_LevelPointerPlace(const std::string& place, const std::string& target) {
    // The workshop's buttons are not here: the request is kept for the
    // record and the pointer keeps its state.
    m_pointerAsk = place + " " + target;
    return c_LevelPointerPlace::m_None();
}

// ---------------------------------------------------------------- the run

void c_LevelRun::m_InstallOnce() {
    // The flag is static, so this setup is done once per process, however many runs or map
    // listings follow. Unlike the hooks set in p_Load, these stay in place when a run ends.
    static bool installed = false;
    if (installed) return;
    installed = true;
    bb_neurohosts_Install();
    c_LightScriptInterface::m_InitGlobals();
    c_EggHooks::m_InstallEggMaker();
    c_Tileset::m_InstallPlacer();
    c_ZelCanvas::m_fontPath = "gfx/fonts/";
    c_Asset::m_imageLoader = c_Image2::m_StandIn;
    c_Level::m_InstallMapMaker();
}

c_LevelRun::c_LevelRun(c_LevelRunOptions options, t_LevelRowSink sink)
    : m_options(std::move(options)), m_sink(std::move(sink)) {}

// Covers a run that p_Load refused, which does not get to p_End. After a normal run the removal
// happens a second time. As the hooks are global, destroy a finished run before starting the next,
// or this would take the new run's hooks away.
c_LevelRun::~c_LevelRun() { p_RemoveHooks(); }

void c_LevelRun::p_Row(const std::string& what, const std::string& detail) {
    if (m_sink) m_sink(m_step, what, detail);
}

void c_LevelRun::p_Now(const std::string& what, const std::string& detail) {
    // What changed before comes first, so the rows keep the order of events.
    if (!m_recording) p_Record();
    p_Row(what, detail);
}

void c_LevelRun::p_RecordNow() {
    if (!m_recording) p_Record();
}

// Swaps the save folder's path for "save:", so rows do not depend on where that folder lies. With
// the folder "s/", the path "s/levels/a" is shown as "save:levels/a"; other paths stay as they
// are.
std::string c_LevelRun::m_Shown(const std::string& path) {
    if (!bb_globals_PATH_SAVE.empty() && path.rfind(bb_globals_PATH_SAVE, 0) == 0)
        return "save:" + path.substr(bb_globals_PATH_SAVE.size());
    return path;
}

// The event's row is written before the script runs, so the rows for its effects come after it.
void c_LevelRun::p_RaiseEvent(const std::string& name) {
    if (!m_level) return;
    p_Now("event", name);
    m_level->p_ExecuteScript(c_LevelScriptInterface::m_EVENT, name);
}

int c_LevelRun::p_Run() {
    m_InstallOnce();
    // The clock is wound back and put in place before the timekeeper is started, so each run
    // begins at the same time and gives the same times.
    g_now = kClockStart;
    c_TimeKeeper::m_clock = fakeClock;
    c_TimeKeeper::m_Init(kUpdatesPerSecond);
    c_Rotator::m_InitRotators();
    c_LevelScriptGeneration::m_ForgetChains();
    m_step = 0;
    // m_step is 0 during loading, so rows with step 0 tell of the load. A refusal returns here
    // without p_End, with the cause in m_refusal.
    if (!p_Load()) return m_REFUSED;
    for (m_step = 1; m_step <= m_options.m_steps; ++m_step) p_UpdateOnce();
    // The loop leaves m_step one too high: with 3 steps it ends at 4. It is set back so that the
    // rows of p_End carry the last step that was played.
    m_step = m_options.m_steps;
    p_End();
    return m_RAN;
}

bool c_LevelRun::p_Load() {
    m_screen = c_LevelRunScreen::m_new(this);
    m_lines = std::make_shared<c_LevelRunLines>();
    m_lines->m_run = this;
    // The hook holds the lines weakly; the run's own m_lines keeps them alive. It is set before
    // the level is made, so it is there for whatever the level does while being made.
    c_LevelHooks::m_lines = m_lines;
    m_level = c_Level::m_new(m_options.m_level);
    // A level without a host or with a compile error is refused before the screen, dish and
    // remaining hooks are tied to it.
    if (!m_level->m_host || !m_level->m_host->m_compileError.empty()) {
        m_refusal = m_level->m_host ? m_level->m_host->m_compileError : "the level could not be made";
        return false;
    }
    // Starting from a fresh set of flags means that the first record lists just the flags this
    // level has changed from their defaults.
    m_seen.m_flags = c_LevelFlags::m_new()->m_flags;
    p_InfoRows();
    p_Record();

    // As the game screen sets its level: the level's flags, the rules' and
    // eggs' questions, the player's brain for organs of new limbs.
    m_screen->m_level = m_level;
    m_level->m_screen = m_screen;
    c_LevelFlags::m_SetCurrent(m_level->m_flags);
    c_RoomRule::m_levelIsRunning = [] { return true; };
    // Nobody presses a key here: a player egg hatches only when a level
    // hatches it.
    c_EggHooks::m_hatchInput = [] { return false; };
    // The hooks below are global and can outlive the screen. A weak reference keeps them from
    // holding it in memory, and each call has to check that it is still there.
    const WeakRef<c_LevelRunScreen> screen = m_screen;
    // The hook is given a bare pointer, while p_SetPlayerCreature needs the shared one, so it is
    // looked up among the dish's creatures. A creature that is not in the dish changes nothing.
    c_EggHooks::m_makePlayer = [screen](c_Creature* hatched) {
        Ref<c_LevelRunScreen> s = screen.lock();
        if (!s || !s->m_dish || !hatched) return;
        for (const Ref<c_Creature>& c : s->m_dish->m_creatures)
            if (c.get() == hatched) s->p_SetPlayerCreature(c);
    };
    c_LimbScriptInterface::m_playerBrain = [screen]() -> Ref<c_Brain> {
        Ref<c_LevelRunScreen> s = screen.lock();
        const Ref<c_Creature> player = s ? s->m_player : nullptr;
        // A dead player or a dead brain counts as no brain, so new limbs are not joined to one
        // that has stopped.
        if (!player || player->m_dead || !player->m_brain || player->m_brain->m_dead) return nullptr;
        return player->m_brain;
    };
    // Slot 1 becomes the results "contestant1" for the name and "contestantjson1" for the file's
    // text. They are filled in before the loading steps, so the level can read them while it
    // loads.
    for (const auto& [slot, contestant] : m_options.m_contestants) {
        m_screen->m_results["contestant" + bb_text_FromInt(slot)] = contestant.m_name;
        m_screen->m_results["contestantjson" + bb_text_FromInt(slot)] = contestant.m_text;
    }

    m_screen->m_dish = c_DishEngine::m_new(m_screen->m_canvas, m_screen->m_particles);
    if (m_screen->m_dish->m_camera) m_screen->m_dish->m_camera->m_zoom = c_LevelRunScreen::m_CAMERA_DISTANCE;
    // Stops as soon as the level is loaded. The bound keeps a level that does not finish from
    // holding up the run; such a level goes on as it is.
    for (int32_t i = 0; i < c_Level::m_LOADING_STEPS && !m_level->m_loaded; ++i) m_level->p_UpdateLoading();
    // The creature must exist before the switch to live, since p_LevelSetLive hands m_player to
    // the dish. The time speed is also set before that switch.
    p_StartingCreature();
    m_screen->m_dish->p_SetTimeMod(m_options.m_speed);
    if (m_options.m_live) m_screen->p_LevelSetLive(true);
    p_Record();
    return true;
}

void c_LevelRun::p_StartingCreature() {
    // Without a starting creature the camera has nothing to follow, so it is anchored at the
    // level's start position instead.
    if (!m_level->p_IsEnabled2(c_LevelFlag::m_CREATURE_AT_START)) {
        if (m_screen->m_dish->m_camera)
            m_screen->m_dish->m_camera->m_anchor->p_Set11(m_level->m_startPosition.p_x(),
                                                          m_level->m_startPosition.p_y());
        return;
    }
    if (!m_options.m_player.empty()) {
        std::string reason;
        // The file was checked before the run; the loader checks it again.
        if (m_screen->p_CreatePlayer(m_options.m_player, m_options.m_playerName, &reason)) return;
        bb_printlog_PrintError(true, "the player's creature is refused (" + reason + "); a blank one is made");
    }
    m_screen->p_CreateBlankPlayer();
}

void c_LevelRun::p_UpdateOnce() {
    // Worked out from the step number, not added up, so rounding errors do not pile up: steps 1, 2
    // and 3 are 17, 33 and 50 ms after the start, and step 60 is exactly 1000.
    g_now = kClockStart + static_cast<int32_t>(std::lround(static_cast<double>(m_step) * 1000.0 / kUpdatesPerSecond));
    c_TimeKeeper::m_Update();
    c_Rotator::m_Update();
    // Events come before the level's own update of the same step, in the order of the list. Steps
    // count from 1, so an event at step 0 or past the last step is not raised.
    for (const auto& [step, name] : m_options.m_events)
        if (step == m_step) p_RaiseEvent(name);
    // In the game screen's order: the level, its HUD, the dish with its
    // steps, the particles; the voice lines play beside them.
    m_level->p_Update();
    // Forced completion comes after the level's update. A value of 0 matches no step and so leaves
    // the level alone.
    if (m_options.m_complete == m_step) m_level->p_CompleteLevel("");
    c_ZelGui::m_UpdateGuiList(m_screen->m_canvas, m_screen->m_hudList);
    m_screen->m_dish->p_Update();
    m_screen->m_particles->p_Update();
    m_lines->p_Update(static_cast<int32_t>(c_TimeKeeper::m_FrameMs()));
    // Checked after the dish has moved, so a player that died in this update is gone before the
    // next. m_playerFile is kept, which lets p_RestoreAfterLive bring the creature back.
    if (Ref<c_Creature> player = m_screen->m_player;
        player && (player->m_dead || (player->m_brain && player->m_brain->m_dead)))
        m_screen->m_player = nullptr;
    p_Record();
}

void c_LevelRun::p_End() {
    // As the game screen's clean-up: the level ends (a completed level
    // unlocks the levels of its list), then the hooks go.
    const bool completed = m_level->m_completed;
    // Both values are copied before p_EndLevel, so the unlock rows rest on the state the level had
    // when play stopped.
    const std::vector<std::string> unlocks =
        m_level->m_mapDot ? m_level->m_mapDot->m_unlockList : std::vector<std::string>{};
    if (m_screen->m_dish && m_screen->m_dish->m_sounds) m_screen->m_dish->m_sounds->p_ClearAll();
    m_level->p_EndLevel();
    if (completed)
        for (const std::string& name : unlocks) p_Row("unlock", name);
    p_RemoveHooks();
}

void c_LevelRun::p_RemoveHooks() {
    c_LevelFlags::m_SetCurrent(nullptr);
    c_RoomRule::m_levelIsRunning = nullptr;
    c_EggHooks::m_hatchInput = nullptr;
    c_EggHooks::m_makePlayer = nullptr;
    c_LimbScriptInterface::m_playerBrain = nullptr;
    // Taken away only while it is still this run's object, so lines put in by another run stay.
    if (c_LevelHooks::m_lines.lock() == m_lines) c_LevelHooks::m_lines.reset();
    // The next run reads its scripts and rooms again, the save folder's
    // copies too.
    c_Asset::m_ClearTXT("levels/");
    if (!bb_globals_PATH_SAVE.empty()) c_Asset::m_ClearTXT(bb_globals_PATH_SAVE + "levels/");
}

// ---------------------------------------------------------------- the record

void c_LevelRun::p_InfoRows() {
    const c_LevelDot* dot = m_level->m_mapDot.get();
    // A level without a map dot has nothing to describe, and the info rows are left out.
    if (!dot) return;
    p_Row("info", "name=" + dot->m_name);
    p_Row("info", "x=" + bb_levelrun_Number(dot->m_mapCoords.p_x()));
    p_Row("info", "y=" + bb_levelrun_Number(dot->m_mapCoords.p_y()));
    p_Row("info", "icon=" + dot->m_iconFile);
    p_Row("info", "locked=" + flagText(dot->m_lockedAtStart));
    p_Row("info", "highlighted=" + flagText(dot->m_highlightedAtStart));
    p_Row("info", "scenic=" + flagText(dot->m_scenic));
    p_Row("info", "zooms_out=" + flagText(dot->m_zoomsOut));
    if (dot->m_submap) {
        std::string picture = dot->m_submap->m_image ? dot->m_submap->m_image->m_imagePath : "";
        // The folder is cut from the front, so the row names just the picture, as in
        // bb_levelrun_MapRows.
        if (picture.rfind(c_MapLayer::m_PICTURE_FOLDER, 0) == 0) picture.erase(0, c_MapLayer::m_PICTURE_FOLDER.size());
        p_Row("info", "submap=" + picture);
        for (const std::string& path : dot->m_submap->m_levelList) p_Row("info", "submap_level=" + path);
    }
    for (const std::string& name : dot->m_unlockList) p_Row("info", "unlock=" + name);
}

// The player is known by identity or by the egg's own mark, and that goes before names: a player's
// creature that shares a contestant's name is still "player". Contestants are matched by name
// alone, so each creature or egg with that name gets the role.
std::string c_LevelRun::p_Role(const c_Creature* creature, const std::string& name, bool egg, bool playerEgg) const {
    if ((!egg && creature && creature == m_screen->m_player.get()) || playerEgg) return "player";
    for (const auto& [slot, contestant] : m_options.m_contestants)
        if (contestant.m_name == name) return "contestant";
    return "other";
}

void c_LevelRun::p_Record() {
    if (!m_level) return;
    // While this is set, p_Now and p_RecordNow start no second pass, which would work on a
    // half-updated m_seen. The destructor of Done clears it on each way out, an exception
    // included.
    m_recording = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_recording};
    c_LevelSeen& seen = m_seen;
    c_Level& level = *m_level;
    const bool loaded = level.m_loaded;

    // Flags.
    for (const auto& [name, on] : level.m_flags->m_flags) {
        // A flag that m_seen does not know yet is written even when it is off.
        auto it = seen.m_flags.find(name);
        if (it != seen.m_flags.end() && it->second == on) continue;
        seen.m_flags[name] = on;
        p_Row("flag", name + "=" + flagText(on));
    }

    // The room and its markers.
    Ref<c_DishEngine> dish = m_screen ? m_screen->m_dish : nullptr;
    const c_Room* room = dish ? c_Room::m_Of(dish.get()) : nullptr;
    const std::string roomPath = level.m_host ? level.m_host->m_roomPath : "";
    // A room counts as new when its object or its path changes. The markers are forgotten with it,
    // so the new room's markers are all written again, even those with the same name and place.
    if (room != seen.m_room || roomPath != seen.m_roomPath) {
        seen.m_room = room;
        seen.m_roomPath = roomPath;
        seen.m_markers.clear();
        if (room) p_Row("room", m_Shown(roomPath) + " " + whole(room->m_size.p_x()) + "x" + whole(room->m_size.p_y()));
    }
    // Must come before the start block below, which sets m_started; that makes "none" appear once,
    // in the first pass after loading.
    if (loaded && !room && !seen.m_started) p_Row("room", "none");
    if (room) {
        for (const auto& [name, at] : room->m_markers) {
            auto it = seen.m_markers.find(name);
            // Compares exact positions while the row shows whole numbers, so a marker that moves
            // by half a unit can give two rows that look alike.
            if (it != seen.m_markers.end() && it->second.p_x() == at.p_x() && it->second.p_y() == at.p_y()) continue;
            seen.m_markers[name] = at;
            p_Row("marker", name + " " + place(at));
        }
    }

    // The start, once the level is loaded.
    if (loaded && (!seen.m_started || seen.m_start.p_x() != level.m_startPosition.p_x() ||
                   seen.m_start.p_y() != level.m_startPosition.p_y())) {
        seen.m_started = true;
        seen.m_start = level.m_startPosition;
        p_Row("start", place(level.m_startPosition));
    }

    // Creatures and eggs: new ones, hatchings and deaths.
    std::map<int32_t, std::pair<std::string, bool>> living;
    // Builds the list of what lives now, id to name and whether it is an egg, and holds it against
    // the last pass. If egg 7 hatches into creature 7, the rows are "hatch" and then "creature",
    // with no "died".
    if (dish) {
        for (const Ref<c_Item>& item : dish->m_items) {
            auto* egg = dynamic_cast<c_ItemEgg*>(item.get());
            if (!egg || egg->m_dead) continue;
            living[egg->m_id] = {egg->m_eggName, true};
            auto it = seen.m_living.find(egg->m_id);
            if (it != seen.m_living.end() && it->second.second) continue;
            const Ref<c_Vector2> at = egg->p_GetPosition();
            p_Row("egg", bb_text_FromInt(egg->m_id) + " " + p_Role(nullptr, egg->m_eggName, true, egg->m_playerEgg) +
                             " " + whole(at->p_x()) + " " + whole(at->p_y()) + " " + egg->m_eggName);
        }
        for (const Ref<c_Creature>& c : dish->m_creatures) {
            // A creature that has lost all its branches counts as gone, even if it is not marked
            // dead.
            if (!c || c->m_dead || c->m_branches.empty()) continue;
            living[c->m_id] = {c->m_name, false};
            auto it = seen.m_living.find(c->m_id);
            if (it != seen.m_living.end() && !it->second.second) continue;
            if (it != seen.m_living.end()) p_Row("hatch", bb_text_FromInt(c->m_id) + " " + it->second.first);
            const Ref<c_Vector2> at = c->p_GetPosition();
            p_Row("creature", bb_text_FromInt(c->m_id) + " " + p_Role(c.get(), c->m_name, false, false) + " " +
                                  whole(at->p_x()) + " " + whole(at->p_y()) + " " + c->m_name);
        }
    }
    for (const auto& [id, was] : seen.m_living) {
        auto it = living.find(id);
        // An id still present is no death if it kept its kind or was an egg before, since that is
        // a hatching. A creature whose id now belongs to an egg is reported as died.
        if (it != living.end() && (it->second.second == was.second || was.second)) continue;
        p_Row("died", bb_text_FromInt(id) + (was.second ? " egg " : " creature ") + was.first);
    }
    seen.m_living = std::move(living);

    // Beacons and the captures of their beams.
    for (const Ref<c_LevelBeacon>& beacon : level.m_beacons) {
        // insert tells whether the address was new, so one step both checks and remembers the
        // beacon.
        if (seen.m_beacons.insert(beacon.get()).second)
            p_Row("beacon", beacon->m_name + " " + place(beacon->m_position));
        for (const Ref<c_BeaconBeam>& beam : beacon->m_beams) {
            if (!seen.m_beams.insert(beam.get()).second) continue;
            // The beam holds its creature weakly; if it is already gone, the capture is still
            // reported, with "?" in its place.
            const Ref<c_Creature> caught = beam->m_creature.lock();
            p_Row("capture",
                  beacon->m_name + " " + (caught ? bb_text_FromInt(caught->m_id) + " " + caught->m_name : "?"));
        }
    }
    // Finished beams leave; forgetting them keeps the set small.
    std::set<const c_BeaconBeam*> beams;
    for (const Ref<c_LevelBeacon>& beacon : level.m_beacons)
        for (const Ref<c_BeaconBeam>& beam : beacon->m_beams) beams.insert(beam.get());
    seen.m_beams = std::move(beams);

    // Timers.
    std::map<const c_Timer*, bool> timers;
    for (const Ref<c_Timer>& timer : level.m_timers) {
        // A timer first seen after it has fired gives both rows, "made" and then "fired".
        // Durations are divided by 1000, so 1500 is shown as 1.5. A timer that is set back and
        // fires again gives a new "fired" row.
        auto it = seen.m_timers.find(timer.get());
        if (it == seen.m_timers.end())
            p_Row("timer",
                  "made " + timer->m_name + " " + bb_levelrun_Number(static_cast<float>(timer->m_duration) / 1000));
        if (timer->m_fired && (it == seen.m_timers.end() || !it->second)) p_Row("timer", "fired " + timer->m_name);
        timers[timer.get()] = timer->m_fired;
    }
    seen.m_timers = std::move(timers);

    // The objective panel.
    if (const Ref<c_LevelObjective>& panel = m_screen->m_objective) {
        // A hidden panel counts as empty text, so hiding it writes an empty objective row and
        // showing the same text again writes it anew.
        const std::string shown = panel->m_shown ? textOf(panel->m_label) : "";
        if (shown != seen.m_objective) {
            seen.m_objective = shown;
            p_Row("objective", shown);
        }
    }

    // The countdown.
    int32_t number = -1;
    if (level.m_countdown && level.m_countdown->p_Running()) number = level.m_countdown->m_index;
    if (number != seen.m_countdown && number >= 0) p_Row("countdown", countdownLabel(static_cast<size_t>(number)));
    seen.m_countdown = number;

    // The tutorial pointer.
    const bool pointing = level.m_tutorialPointer && level.m_tutorialPointer->m_active;
    if (m_screen->m_pointerAsk != seen.m_pointerAsk) {
        seen.m_pointerAsk = m_screen->m_pointerAsk;
        p_Row("pointer", seen.m_pointerAsk);
    }
    // Only the change between shown and hidden is written; a target that moves while the pointer
    // is active adds no row.
    if (pointing != seen.m_pointerActive) {
        seen.m_pointerActive = pointing;
        p_Row("pointer", pointing ? "at " + place(level.m_tutorialPointer->m_target) : "hidden");
    }

    // The end screen's places, then completion and the panel.
    if (const Ref<c_RaceEnd>& end = level.m_endScreen) {
        if (end->m_timeTable) {
            const auto& rows = end->m_timeTable->m_rows;
            // Growing the list keeps the earlier marks and adds new rows as not placed, so each
            // place is written when it is first taken, and again only if it was cleared between.
            seen.m_places.resize(rows.size(), false);
            for (size_t i = 0; i < rows.size(); ++i) {
                const bool placed = rows[i]->m_placed;
                if (placed && !seen.m_places[i])
                    p_Row("place", textOf(rows[i]->m_placeLabel) + " " + textOf(rows[i]->m_timeLabel) + " " +
                                       textOf(rows[i]->m_nameLabel));
                seen.m_places[i] = placed;
            }
        }
    }
    if (level.m_completed != seen.m_completed) {
        seen.m_completed = level.m_completed;
        if (level.m_completed) p_Row("complete", level.m_endScreen ? textOf(level.m_endScreen->m_messageLabel) : "");
        else p_Row("uncomplete", "");
    }
    if (const Ref<c_RaceEnd>& end = level.m_endScreen) {
        // Hiding the panel writes nothing but is remembered, so showing it again gives another
        // row.
        const bool shown = end->m_panel && end->m_panel->m_shown;
        if (shown && !seen.m_endShown) p_Row("endscreen", "shown");
        seen.m_endShown = shown;
    }
}

// ---------------------------------------------------------------- the map

std::vector<c_MapRow> bb_levelrun_MapRows() {
    // Repeats the setup of p_Run, since the map can be listed without any run before it. It also
    // winds back the shared clock, so it must not be called in the middle of a run.
    c_LevelRun::m_InstallOnce();
    g_now = kClockStart;
    c_TimeKeeper::m_clock = fakeClock;
    c_TimeKeeper::m_Init(kUpdatesPerSecond);
    c_LevelScriptGeneration::m_ForgetChains();
    Ref<c_MapWindow> map = c_MapWindow::m_new();
    // Every layer finishes loading (chains and depth are bounded); the
    // bound here only keeps a fault from hanging the runner.
    for (int32_t i = 0; i < 1000000 && !map->m_loaded; ++i) map->p_UpdateLoading();
    std::vector<c_MapRow> rows;
    // A map without layers gives an empty list; front() below needs at least one.
    if (map->m_layers.empty()) return rows;
    for (const Ref<c_MapLayer>& layer : map->m_layers.front()->p_AllLayers()) {
        std::string picture = layer->m_image ? layer->m_image->m_imagePath : "";
        if (picture.rfind(c_MapLayer::m_PICTURE_FOLDER, 0) == 0) picture.erase(0, c_MapLayer::m_PICTURE_FOLDER.size());
        for (const Ref<c_LevelDot>& dot : layer->m_dots) {
            c_MapRow row;
            row.m_layer = picture;
            row.m_dot = dot->m_name;
            row.m_path = dot->m_levelPath;
            row.m_x = dot->m_mapCoords.p_x();
            row.m_y = dot->m_mapCoords.p_y();
            // Taken from the dot's present state, while p_InfoRows shows the state at the start of
            // the game from m_lockedAtStart.
            row.m_locked = !dot->m_unlocked;
            row.m_highlighted = dot->m_highlighted;
            row.m_scenic = dot->m_scenic;
            row.m_zoomsOut = dot->m_zoomsOut;
            // A submap without a picture leaves m_submap empty, the same as a dot with no submap.
            if (dot->m_submap && dot->m_submap->m_image) {
                row.m_submap = dot->m_submap->m_image->m_imagePath;
                if (row.m_submap.rfind(c_MapLayer::m_PICTURE_FOLDER, 0) == 0)
                    row.m_submap.erase(0, c_MapLayer::m_PICTURE_FOLDER.size());
            }
            row.m_unlocks = dot->m_unlockList;
            rows.push_back(row);
        }
    }
    // Drops the level texts read for the map, so a later run or listing reads them fresh.
    c_Asset::m_ClearTXT("levels/");
    if (!bb_globals_PATH_SAVE.empty()) c_Asset::m_ClearTXT(bb_globals_PATH_SAVE + "levels/");
    return rows;
}
