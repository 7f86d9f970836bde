#include "screens/gamewindow.h"

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "engine/input.h"
#include "engine/savefolder.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "gui/modal.h"
#include "levels/level.h"
#include "levels/levelhud.h"
#include "levels/roomrules.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/particle.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"

Ref<c_GameWindow> bb_gamewindows_game;

namespace {

const std::string kLevelsCache = "levels/";
constexpr float kObjectiveTop = 80.0f;

void measure() {
    if (c_TimeKeeper::m_main) c_TimeKeeper::m_Measure(true);
}

}  // namespace

Ref<c_GameWindow> c_GameWindow::m_new() { return bb_New<c_GameWindow>(); }

c_GameWindow::~c_GameWindow() = default;

void c_GameWindow::p_SetLevel(const std::string& path) {
    m_levelPath = path;
    m_level = c_Level::m_new(path);
    m_level->m_screen = std::static_pointer_cast<c_GameWindow>(shared_from_this());
    p_InstallLevelHooks();
}

void c_GameWindow::p_InstallLevelHooks() {
    c_LevelFlags::m_SetCurrent(m_level ? m_level->m_flags : nullptr);
    const WeakRef<c_GameWindow> self = std::static_pointer_cast<c_GameWindow>(shared_from_this());
    c_RoomRule::m_levelIsRunning = [self] {
        Ref<c_GameWindow> screen = self.lock();
        return screen && screen->m_active;
    };
    c_EggHooks::m_hatchInput = [] {
        const bool key = c_Key::m_main && c_Key::m_Hit(c_EggHooks::m_HATCH_KEY, "") > 0;
        return key || (c_Cursor::m_main && c_Cursor::m_left().m_hit);
    };
    c_EggHooks::m_makePlayer = [self](c_Creature* hatched) {
        Ref<c_GameWindow> screen = self.lock();
        if (!screen || !screen->m_dish || !hatched) return;
        for (const Ref<c_Creature>& c : screen->m_dish->m_creatures)
            if (c.get() == hatched) screen->p_SetPlayerCreature(c);
    };
}

void c_GameWindow::p_RemoveLevelHooks() {
    c_LevelFlags::m_SetCurrent(nullptr);
    c_RoomRule::m_levelIsRunning = nullptr;
    c_EggHooks::m_hatchInput = nullptr;
    c_EggHooks::m_makePlayer = nullptr;
}

void c_GameWindow::p_Init() {
    m_particles = c_ZelParticleManager::m_new();
    // Below the top edge, where the workshop's bar will hold it.
    m_objective = c_LevelObjective::m_Create(&m_hudList);
    m_objective->p_SetPosition2(0, kObjectiveTop);
}

void c_GameWindow::p_UpdateLoading() {
    const int32_t stage = m_loadingStage++;
    switch (stage) {
    case 0: measure(); break;
    case 4:
        m_dish = c_DishEngine::m_new(m_canvas, m_particles);
        m_dish->m_camera->m_zoom = m_CAMERA_DISTANCE;
        break;
    case 5:
        if (!m_level) break;
        m_level->p_UpdateLoading();
        if (m_level->m_loaded) measure();
        else --m_loadingStage;
        break;
    case 6:
        if (m_level && m_level->p_IsEnabled2(c_LevelFlag::m_CREATURE_AT_START)) {
            p_CreateNewBlankPlayerCreature();
        } else if (m_level) {
            m_dish->m_camera->m_anchor->p_Set11(m_level->m_startPosition.p_x(), m_level->m_startPosition.p_y());
        }
        break;
    case 8: m_dish->p_SetTimeMod(1.0f); break;
    case 10:
        if (c_Cursor::m_main) c_Cursor::m_Flush();
        m_fadeFromBlack->m_remaining = m_fadeFromBlack->m_duration;
        m_fadeFromBlack->m_fired = false;
        m_loaded = true;
        break;
    default: break;
    }
}

void c_GameWindow::p_CreateNewBlankPlayerCreature() {
    if (!m_dish) return;
    Ref<c_Creature> creature = c_Creature::m_new(m_dish.get());
    creature->p_AddCore();
    if (creature->m_branches.empty()) {
        bb_printlog_PrintLog("ERROR: the blank creature has no core; no player creature");
        return;
    }
    creature->m_savedJson = c_CreatureFile::m_SaveToJsonObject(*creature);
    creature->p_SetPositionAndAngle2(m_level ? m_level->m_startPosition : c_Vector2(0.0f, 0.0f), 0.0f);
    m_dish->p_AddCreature(creature);
    p_SetPlayerCreature(creature);
}

void c_GameWindow::p_SetPlayerCreature(const Ref<c_Creature>& creature) {
    if (!creature || creature == m_playerCreature) return;
    const Ref<c_Vector2> at = creature->p_GetPosition();
    bb_printlog_PrintLog("setting player creature as " + creature->m_name + " at " +
                         bb_text_FromInt(bb_maths_Trunc(at->p_x())) + ", " +
                         bb_text_FromInt(bb_maths_Trunc(at->p_y())));
    m_playerCreature = nullptr;
    if (m_dish && m_dish->m_camera) m_dish->m_camera->p_SetCameraFollow(creature->p_GetBody());
    m_playerCreature = creature;
    if (m_level) m_level->p_ExecuteScript(3, "new_player_creature");
}

void c_GameWindow::p_SetLive(bool live) {
    if (!m_level || !m_level->p_IsEnabled2(c_LevelFlag::m_CAN_TOGGLE_LIVE) || live == m_live || !m_dish) return;
    m_live = live;
    bb_printlog_PrintLog(live ? "[ going live ]" : "[ you are loved ]");
    m_dish->m_live = live;
    m_level->m_completed = false;
    if (live) {
        m_level->p_ExecuteScript(3, "live");
        if (m_dish->m_physics && m_dish->m_physics->m_world)
            for (b2Body* b = m_dish->m_physics->m_world->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
        if (m_playerCreature && !m_level->p_IsEnabled2(c_LevelFlag::m_CREATURE_IS_HATCHED)) {
            // The player's creature waits as the player's egg until it hatches.
            Ref<c_Creature> creature = m_playerCreature;
            Ref<c_ItemEgg> egg =
                c_ItemEgg::m_Genesis(*creature->p_GetPosition(), creature->m_savedJson, m_dish.get(), true);
            creature->p_Die();
            m_playerCreature = nullptr;
            if (egg && m_dish->m_camera) m_dish->m_camera->p_SetCameraFollow(egg->m_body);
        }
    } else {
        m_level->p_ExecuteScript(3, "edit");
        Ref<c_JsonArray> saved;
        if (m_playerCreature) {
            saved = m_playerCreature->m_savedJson;
            m_playerCreature->p_Die();
            m_playerCreature = nullptr;
        } else {
            for (const Ref<c_Item>& item : m_dish->m_items) {
                auto* egg = dynamic_cast<c_ItemEgg*>(item.get());
                if (!egg || !egg->m_playerEgg) continue;
                saved = egg->m_creatureFile;
                egg->p_Die();
            }
        }
        if (m_level->p_IsEnabled2(c_LevelFlag::m_CREATURE_ON_PAUSE)) {
            Ref<c_Creature> rebuilt = saved ? c_CreatureFile::m_LoadFromJsonArray(saved, m_dish.get()) : nullptr;
            if (rebuilt) {
                rebuilt->p_SetPositionAndAngle2(m_level->m_startPosition, 0.0f);
                m_dish->p_AddCreature(rebuilt);
                p_SetPlayerCreature(rebuilt);
            } else {
                p_CreateNewBlankPlayerCreature();
            }
        }
        m_dish->p_SetTimeMod(1.0f);
    }
    if (m_dish->m_camera && !m_dish->m_camera->m_follow.empty()) m_dish->m_camera->m_pan->p_Set11(0.0f, 0.0f);
}

void c_GameWindow::p_OpenReturnToHomePrompt() {
    p_ActivateModal(m_confirmModal->p_Ask(m_RETURN_QUESTION, m_EXIT_KEY, false));
}

void c_GameWindow::p_Update() {
    if (m_level) m_level->p_Update();
    c_ZelGui::m_UpdateGuiList(m_canvas, m_hudList);
    if (m_dish) m_dish->p_Update();
    if (m_playerCreature && m_playerCreature->m_dead) m_playerCreature = nullptr;
    if (m_confirmModal->p_HasResult(m_EXIT_KEY)) {
        if (m_confirmModal->p_GetAnswer(m_EXIT_KEY)) m_endRequested = true;
    } else if (!m_endRequested && c_Key::m_main && c_Key::m_Hit(kKeyEscape, "") > 0) {
        p_OpenReturnToHomePrompt();
    }
}

void c_GameWindow::p_Draw3() {
    if (m_dish) m_dish->p_Draw3();
    if (m_canvas) c_ZelGui::m_DrawGuiList(m_canvas, m_hudList, "hud");
    if (m_level) m_level->p_Draw3();
}

void c_GameWindow::p_Cleanup() {
    if (m_dish && m_dish->m_sounds) m_dish->m_sounds->p_ClearAll();
    if (m_level) m_level->p_EndLevel();
    p_RemoveLevelHooks();
    if (bb_gamewindows_game.get() == this) bb_gamewindows_game = nullptr;
    // The next level reads its scripts and rooms again, the save folder's
    // copies too.
    c_Asset::m_ClearTXT(kLevelsCache);
    if (!bb_globals_PATH_SAVE.empty()) c_Asset::m_ClearTXT(bb_globals_PATH_SAVE + kLevelsCache);
}

Ref<c_DishEngine> c_GameWindow::p_LevelDish() { return m_dish; }
Ref<c_ZelCanvas> c_GameWindow::p_LevelCanvas() { return m_canvas; }
bool c_GameWindow::p_LevelLive() { return m_live; }
void c_GameWindow::p_LevelSetLive(bool live) { p_SetLive(live); }
Ref<c_Creature> c_GameWindow::p_LevelPlayerCreature() { return m_playerCreature; }
void c_GameWindow::p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) { p_SetPlayerCreature(creature); }
Ref<c_LevelObjective> c_GameWindow::p_LevelObjective() { return m_objective; }
