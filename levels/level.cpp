/*
 * Carries one scripted level through its life: loading in numbered steps, one per call, then
 * updates and draws, and the unlocks when the player goes. The dish, canvas and room are looked up
 * anew through the game screen when needed, so p_screen(), p_dish(), p_canvas() and p_room() can
 * each give null. The script's entry points run with the delegate's current host set to this
 * level's. Completion lives in two fields: m_completed can be switched on and off, while m_won
 * stays set and decides whether p_EndLevel unlocks anything.
 */
#include "levels/level.h"

#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "engine/input.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "gui/zelguilabel.h"
#include "levels/leveldot.h"
#include "levels/levelhooks.h"
#include "levels/levelscript.h"
#include "levels/liveroom.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "levels/roomgenerator.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/polygon.h"
#include "scene2d/sprite.h"
#include "scene2d/spritekinds.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "shell/options.h"

namespace {

const std::string kFrameLayer = "static_forefront";
const std::string kHudFont = "devarorav_bold";

bool developerKeys() { return c_Options::m_Check(c_Options::m_DEVELOPER_KEYS); }

// A HUD label on the list at (10, 0), at the ratio of the screen's height,
// white and hidden.
Ref<c_ZelGuiLabel> hudLabel(const std::string& text, float heightRatio, t_GuiList* list) {
    Ref<c_ZelGuiLabel> label = c_ZelGuiLabel::m_new(text, kHudFont, 10, 0, list);
    label->m_snap->p_y2(static_cast<float>(bb_zelgui::SNAP_SCREEN));
    label->m_snapRatio->p_y2(heightRatio);
    label->m_color->p_Set15(1, 1, 1, 1);
    // Hidden until asked for: p_Update shows the frame rate while its key is held, p_ShowDebugText
    // shows the message line.
    label->p_Hide();
    return label;
}

}  // namespace

// ---------------------------------------------------------------- level

Ref<c_Level> c_Level::m_new2() { return bb_New<c_Level>(); }

Ref<c_Level> c_Level::m_new(const std::string& path) {
    Ref<c_Level> level = bb_New<c_Level>();
    // The host has to be in place before setinfo is asked for, because p_ExecuteScript returns at
    // once without one. m_screen is not set here.
    level->m_host = c_LevelScriptInterface::m_new(level, path);
    level->p_ExecuteScript(c_LevelScriptInterface::m_SETINFO, "");
    return level;
}

c_Level::~c_Level() {
    // A suspended entry keeps its names for its next run; they may hold the
    // host, which holds the entry.
    if (m_host) m_host->p_ClearScopes();
}

// The lock lasts only for this expression, so the raw pointer does not keep the screen alive. Use
// it at once and do not store it.
c_LevelScreen* c_Level::p_screen() const { return m_screen.lock().get(); }

Ref<c_DishEngine> c_Level::p_dish() const {
    c_LevelScreen* screen = p_screen();
    return screen ? screen->p_LevelDish() : nullptr;
}

Ref<c_ZelCanvas> c_Level::p_canvas() const {
    c_LevelScreen* screen = p_screen();
    return screen ? screen->p_LevelCanvas() : nullptr;
}

// The dish reference taken here ends with the call, so the returned pointer does not keep the room
// alive either.
c_Room* c_Level::p_room() const {
    Ref<c_DishEngine> dish = p_dish();
    return c_Room::m_Of(dish.get());
}

c_Vector2 c_Level::p_MarkerPosition(const std::string& name) const {
    const c_Room* room = p_room();
    if (!room) {
        bb_printlog_PrintLog("ERROR: no room to find marker '" + name + "' in; (0, 0) is used");
        return c_Vector2(0.0f, 0.0f);
    }
    c_Vector2 found;
    if (p_FindMarker(name, &found)) return found;
    // The room's own line for a marker it does not hold, and (0, 0).
    const Ref<c_Vector2> at = room->p_GetMarker(name);
    return c_Vector2(at->p_x(), at->p_y());
}

// Writes *at only when it returns true; on false the caller's value is left as it was.
bool c_Level::p_FindMarker(const std::string& name, c_Vector2* at) const {
    const c_Room* room = p_room();
    if (!room) return false;
    // The exact spelling is tried first, so it wins over another marker that differs only in case.
    if (room->p_HasMarker(name)) {
        const Ref<c_Vector2> exact = room->p_GetMarker(name);
        *at = c_Vector2(exact->p_x(), exact->p_y());
        return true;
    }
    // Room files keep marker names lower-cased, so a script's "Start" finds
    // "start".
    const std::string wanted = bb_text_ToLower(name);
    for (const auto& [key, position] : room->m_markers)
        if (bb_text_ToLower(key) == wanted) {
            *at = c_Vector2(position.p_x(), position.p_y());
            return true;
        }
    return false;
}

c_Vector2 c_Level::p_RoomCentre() const {
    const c_Room* room = p_room();
    if (!room) {
        bb_printlog_PrintLog("ERROR: the level has no room; its centre is taken as (0, 0)");
        return c_Vector2(0.0f, 0.0f);
    }
    // The room's size is in tiles and the result in pixels: a room of 10 by 6 tiles has its centre
    // at (5 * m_TILE, 3 * m_TILE).
    return c_Vector2(room->m_size.p_x() * 0.5f * c_DishEngine::m_TILE,
                     room->m_size.p_y() * 0.5f * c_DishEngine::m_TILE);
}

void c_Level::p_ExecuteScript(int32_t kind, const std::string& eventName) {
    if (!m_host) return;
    // Set before the switch so that the entry runs with this level's host as the current one. It
    // is not put back afterwards, so every run has to set it again.
    c_LevelDelegate::m_Instance()->m_current = m_host;
    switch (kind) {
    case c_LevelScriptInterface::m_SETINFO:
        // The dot is made before the entry runs, so it can be reached through m_mapDot while
        // setinfo is at work; p_Init follows once the entry has returned.
        m_mapDot = c_LevelDot::m_new(bb_Self(this));
        m_host->p_RunEntry(kind);
        m_mapDot->p_Init();
        break;
    case c_LevelScriptInterface::m_INITIALIZE:
        bb_printlog_PrintLog("ERROR: only updateloading() should call the initialize script!");
        break;
    case c_LevelScriptInterface::m_UPDATE: m_host->p_RunEntry(kind); break;
    case c_LevelScriptInterface::m_EVENT:
        bb_printlog_PrintLog("Level script event: '" + eventName + "'");
        // The name is stored on the host first because p_RunEntry takes only the kind. It stays
        // there after the run, until the next event replaces it.
        m_host->m_eventName = eventName;
        m_host->p_RunEntry(kind);
        break;
    default: break;
    }
}

void c_Level::p_UpdateLoading() {
    const int32_t step = m_loadingStep;
    if (step >= m_LOADING_STEPS) return;
    // The counter moves on before the step does its work, so a step is never run twice. Numbers
    // without a case (3, 4, 5, 7 and 8) just use up one call.
    ++m_loadingStep;
    switch (step) {
    case 0:
        bb_printlog_PrintLog("");
        bb_printlog_PrintLog(m_BANNER);
        if (Ref<c_LevelLines> lines = c_LevelHooks::m_lines.lock()) lines->p_LinesForget();
        break;
    // The HUD parts are made before the initialize script runs in step 2, so text shown by that
    // script already has its message line.
    case 1:
        m_endScreen = c_RaceEnd::m_new(&m_hudList);
        m_fpsLabel = hudLabel("0", 0.8f, &m_hudList);
        m_messageLabel = hudLabel(" ", 0.65f, &m_hudList);
        m_messageTimer = c_Timer::m_Create("levelmessage", m_MESSAGE_MS, nullptr);
        // A script that did not compile loads without a room; the player
        // learns why on the message line.
        if (m_host && !m_host->m_compileError.empty())
            p_ShowDebugText("The level's script could not be loaded: " + m_host->m_compileError);
        break;
    case 2:
        bb_printlog_PrintLog("    ---- running level init script i.e. room creation ----");
        if (m_host) {
            // p_ExecuteScript refuses this kind, so the step runs the entry directly and has to
            // set the current host itself.
            c_LevelDelegate::m_Instance()->m_current = m_host;
            m_host->p_RunEntry(c_LevelScriptInterface::m_INITIALIZE);
        }
        bb_printlog_PrintLog("    ---- finished level init script -----");
        break;
    // Has to come after step 2, where the script creates the room and with it m_enclosed and the
    // size that p_Enclose reads.
    case 6:
        if (const c_Room* room = p_room()) {
            if (room->m_enclosed) p_Enclose();
        } else {
            bb_printlog_PrintLog("ERROR: the level has no room to enclose");
        }
        break;
    case 9: {
        if (!p_room()) bb_printlog_PrintLog("ERROR: the level has no room; the start is (0, 0)");
        // A start marker wins when one is named, otherwise the room's centre is used. The position
        // is kept even if there is no player creature to move.
        m_startPosition = !m_startMarker.empty() ? p_MarkerPosition(m_startMarker) : p_RoomCentre();
        c_LevelScreen* screen = p_screen();
        if (Ref<c_Creature> player = screen ? screen->p_LevelPlayerCreature() : nullptr)
            player->p_SetPositionAndAngle2(m_startPosition, 0.0f);
        break;
    }
    case 10: m_loaded = true; break;
    default: break;
    }
}

void c_Level::p_Update() {
    p_ExecuteScript(c_LevelScriptInterface::m_UPDATE, "");
    Ref<c_ZelCanvas> canvas = p_canvas();
    c_ZelGui::m_UpdateGuiList(canvas, m_hudList);
    // The loop walks a copy of the list, so a beacon added or removed during an update does not
    // upset the iteration.
    for (const Ref<c_LevelBeacon>& beacon : std::vector<Ref<c_LevelBeacon>>(m_beacons)) beacon->p_Update();
    if (m_completed && m_endScreen) p_UpdateEndScreen();
    p_KeepSubtitlesClear();
    Ref<c_DishEngine> dish = p_dish();
    // The countdown follows the dish's time, slowing or speeding up with its modifier; without a
    // dish it runs at the normal rate of 1.
    if (m_countdown) m_countdown->p_Update14(canvas, dish ? dish->p_TimeModifier() : 1.0f);
    const bool keys = c_Key::m_main != nullptr;
    if (keys && developerKeys() && c_Key::m_Down(kKeyShift, "") && c_Key::m_Hit(kKeyPageDown, "") > 0)
        p_CompleteLevel("");
    // Two updates in the same millisecond have no rate of their own
    // (1000 / 0); the readout keeps the last figure it had.
    if (c_TimeKeeper::m_main && c_TimeKeeper::m_main->m_delta > 0.0f)
        m_framesPerSecond = bb_maths_Trunc(c_TimeKeeper::m_FPS());
    if (m_fpsLabel) {
        if (keys && (c_Key::m_Down(kKeyComma, "") || c_Key::m_Down(kKeyPeriod, ""))) {
            m_fpsLabel->p_Show();
            m_fpsLabel->p_SetText2(bb_text_FromInt(m_framesPerSecond), -1);
        } else {
            m_fpsLabel->p_Hide();
        }
    }
    // The tick of -1 makes the timer count the frame's own time rather than a given number of
    // milliseconds.
    if (m_messageTimer && m_messageLabel && m_messageTimer->p_Tick(-1)) m_messageLabel->p_Hide();
    // Applied again on each update while the flag is off. Nothing here sets m_noKeyPan back to
    // false.
    if (dish && dish->m_camera && !p_IsEnabled2(c_LevelFlag::m_FREE_CAMERA)) dish->m_camera->m_noKeyPan = true;
    if (keys && developerKeys() && c_Key::m_Hit(kKeyHome, "") > 0) m_flags->p_Enable(c_LevelFlag::m_CAN_DRAG);
}

void c_Level::p_UpdateEndScreen() {
    const int32_t clicked = m_endScreen->p_Update();
    if (clicked == c_RaceEnd::m_CLICKED_BACK) {
        // Cleared before the event so that only a request made by this very entry counts, not one
        // left from earlier play.
        m_leaveRequested = false;
        p_ExecuteScript(c_LevelScriptInterface::m_EVENT, m_BACK_EVENT);
        // A script that neither leaves nor plays on would leave the player
        // on a button that does nothing.
        if (m_completed && !m_leaveRequested) p_Leave();
        // p_Leave raises the flag too, so it is cleared again whichever way the request came.
        m_leaveRequested = false;
    } else if (clicked == c_RaceEnd::m_CLICKED_REPLAY) {
        p_ExecuteScript(c_LevelScriptInterface::m_EVENT, m_NEXT_EVENT);
        // A script that has already uncompleted the level is left alone; otherwise the button does
        // it.
        if (m_completed) p_UncompleteLevel();
    }
}

void c_Level::p_KeepSubtitlesClear() {
    Ref<c_LevelLines> lines = c_LevelHooks::m_lines.lock();
    if (!lines) return;
    c_ZelGuiShape* panel = m_endScreen ? m_endScreen->m_panel.get() : nullptr;
    // A panel that is fading out still counts as showing. One at y 420 that is no longer shown but
    // has a fade of 0.3 still sends 420; once the fade reaches 0, the -1 for "no limit" goes out.
    const bool shows = panel && (panel->m_shown || panel->m_fade > 0.0f);
    lines->p_LinesKeepAbove(shows ? panel->p_GetDrawPos()->p_y() : -1.0f);
}

void c_Level::p_Draw3() {
    Ref<c_ZelCanvas> canvas = p_canvas();
    if (!canvas) return;
    for (const Ref<c_LevelBeacon>& beacon : m_beacons) {
        beacon->p_Draw3();
        // The beacon's own p_Draw3 draws only its beams and its light, so its circles are drawn
        // from here.
        for (const Ref<c_ZelSprite>& sprite : beacon->m_sprites) sprite->p_Draw6(nullptr, true);
    }
    c_ZelGui::m_DrawGuiList(canvas, m_hudList, "hud");
    if (m_countdown) m_countdown->p_Draw4(canvas->p_GetLayer("hud"));
    m_tutorialPointer->p_Draw4(canvas->p_GetLayer("tooltips"));
}

void c_Level::p_CompleteLevel(const std::string& message) {
    // A second call while the level is completed does nothing, and its message is dropped. After
    // p_UncompleteLevel the level can be completed afresh.
    if (m_completed) return;
    m_completed = true;
    m_won = true;
    if (c_LevelScreen* screen = p_screen()) {
        if (Ref<c_LevelObjective> objective = screen->p_LevelObjective()) objective->p_SetObjective("");
        screen->p_LevelSetFocus(c_LevelScreen::m_FOCUS_BODY);
    }
    if (m_endScreen) m_endScreen->p_Activate2(message);
    if (m_mapDot) m_mapDot->m_highlighted = false;
    // The win is kept at once, not when the level ends: the player may quit
    // over the end screen or close the window, and the game may crash; a
    // won level keeps its unlocks whichever comes. The dots on the map
    // change when the level ends.
    if (m_mapDot && !m_mapDot->m_unlockList.empty()) c_MapWindow::m_KeepUnlocks(m_mapDot->m_unlockList);
}

void c_Level::p_UncompleteLevel() {
    // m_won is left as it is on purpose of the rule in p_EndLevel: playing on does not take a win
    // back.
    m_completed = false;
    if (m_endScreen) m_endScreen->p_Deactivate2();
}

void c_Level::p_EndLevel() {
    if (m_won && m_mapDot && !m_mapDot->m_unlockList.empty()) {
        // The names are copied so that the loop does not depend on the dot's own list while levels
        // are being unlocked. The list is emptied afterwards, so a second call unlocks nothing
        // more.
        const std::vector<std::string> names = m_mapDot->m_unlockList;
        for (const std::string& name : names) c_MapWindow::m_UnlockLevel(name);
        m_mapDot->m_unlockList.clear();
    }
    if (c_LevelHooks::m_clearAutosave) c_LevelHooks::m_clearAutosave();
    // Back on the map no line of the level goes on.
    if (Ref<c_LevelLines> lines = c_LevelHooks::m_lines.lock()) lines->p_LinesEnd();
}

void c_Level::p_Enclose() {
    c_Room* room = p_room();
    if (!room) return;
    // Only whole tiles count: a width of 10.7 is framed as 10.
    const int32_t w = bb_maths_Trunc(room->m_size.p_x());
    const int32_t h = bb_maths_Trunc(room->m_size.p_y());
    bb_printlog_PrintLog("ENCLOSING LEVEL " + bb_text_FromInt(w) + " , " + bb_text_FromInt(h));
    const float tile = c_DishEngine::m_TILE, band = m_FRAME_WIDTH;
    const float rw = static_cast<float>(w) * tile, rh = static_cast<float>(h) * tile;
    struct Box {
        float x, y, width, height;
    };
    // The first two boxes span the full width including the corners, the other two fill only the
    // room's height, so none overlap. With rw 2000, rh 1000 and a band of 1000, the first is 4000
    // by 1000 at (-1000, -1000) and the third 1000 by 1000 at (-1000, 0).
    const Box boxes[] = {
        {-band, -band, rw + 2 * band, band}, {-band, rh, rw + 2 * band, band}, {-band, 0, band, rh}, {rw, 0, band, rh}};
    Ref<c_DishEngine> dish = p_dish();
    Ref<c_DrawLayer> layer = dish && dish->m_canvas ? dish->m_canvas->p_GetLayer(kFrameLayer) : nullptr;
    const float* rgb = c_RoomGenerator::m_terraincolor;
    for (const Box& b : boxes) {
        // The corners go round the box in order; swapping two of them would make the outline cross
        // itself.
        const t_Vector2List corners = {c_Vector2::m_new2(b.x, b.y), c_Vector2::m_new2(b.x + b.width, b.y),
                                       c_Vector2::m_new2(b.x + b.width, b.y + b.height),
                                       c_Vector2::m_new2(b.x, b.y + b.height)};
        auto sprite = c_PolySprite::m_new();
        sprite->p_Init8(corners);
        sprite->m_color->p_Set15(rgb[0], rgb[1], rgb[2], 1.0f);
        sprite->m_layerName = kFrameLayer;
        sprite->m_layer = layer;
        // A room refuses (and logs) a sprite without a layer: a dish
        // without a canvas gets no frames.
        if (layer) room->p_AddSprite(sprite, false);
    }
}

void c_Level::p_ShowDebugText(const std::string& text) {
    if (!m_messageLabel) return;
    bb_printlog_PrintLog("Show: " + text);
    m_messageLabel->p_SetText2(text, -1);
    m_messageLabel->p_Show();
    if (m_messageTimer) {
        // Rewound by hand so that a new text gets its full time: with 1200 ms left from the
        // previous one, the timer goes back to 5000. m_fired is cleared with it because the timer
        // may already have run out.
        m_messageTimer->m_remaining = m_messageTimer->m_duration;
        m_messageTimer->m_fired = false;
    }
    if (c_LevelScreen* screen = p_screen()) screen->p_LevelDid(c_LevelScreen::m_DID_TEXT, text);
}

void c_Level::p_AddBeacon(const std::string& name, const c_Vector2& position) {
    bb_printlog_PrintLog("Making beacon at " + bb_text_FromInt(bb_maths_Trunc(position.p_x())) + ", " +
                         bb_text_FromInt(bb_maths_Trunc(position.p_y())));
    Ref<c_DishEngine> dish = p_dish();
    Ref<c_LevelBeacon> beacon = c_LevelBeacon::m_new(name, position, dish);
    Ref<c_ZelCanvas> canvas = dish ? dish->m_canvas : nullptr;
    // A beacon's sprites know their layer only by name, so the layer itself is looked up here.
    // Without a canvas it stays null.
    for (const Ref<c_ZelSprite>& sprite : beacon->m_sprites)
        sprite->m_layer = canvas ? canvas->p_GetLayer(sprite->m_layerName) : nullptr;
    m_beacons.push_back(beacon);
}

void c_Level::p_RunCountdown(int32_t ms) {
    if (!m_countdown) m_countdown = c_Countdown::m_new();
    m_countdown->p_ResetAndRun(ms, p_canvas());
}

void c_Level::p_Leave() {
    // Raised even without a screen, so p_UpdateEndScreen can tell that the script has already
    // asked and does not ask a second time.
    m_leaveRequested = true;
    if (c_LevelScreen* screen = p_screen()) screen->p_LevelOpenReturnHomePrompt();
}

void c_Level::m_InstallMapMaker() {
    // The map receives the level together with its dot, which m_new has already made by running
    // setinfo.
    c_MapLayer::m_levelMaker = [](const std::string& path) {
        Ref<c_Level> level = m_new(path);
        return c_MadeLevel{level, level ? level->m_mapDot : nullptr};
    };
}
