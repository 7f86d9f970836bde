#include "screens/gamewindow.h"

#include <algorithm>
#include <vector>

#include "core/json.h"
#include "core/playernotice.h"
#include "core/printlog.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "creature/branch.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/limbscripts.h"
#include "engine/savefolder.h"
#include "geom/maths.h"
#include "geom/timer.h"
#include "gui/modal.h"
#include "gui/zelguigraphic.h"
#include "gui/zelguislider.h"
#include "levels/level.h"
#include "levels/levelhud.h"
#include "levels/liveplay.h"
#include "levels/roomrules.h"
#include "neuro/brain.h"
#include "pool/contestantmodal.h"
#include "scene2d/asset.h"
#include "scene2d/cursor.h"
#include "scene2d/drawlayer.h"
#include "scene2d/key.h"
#include "scene2d/particle.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "screens/gamestatus.h"
#include "screens/instructionmanual.h"
#include "screens/modeshadermanager.h"
#include "screens/navimenu.h"
#include "screens/teskwindow.h"
#include "screens/undostack.h"
#include "screens/workshopeditors.h"
#include "shell/globals.h"
#include "shell/options.h"
#include "shell/soundgroup.h"

Ref<c_GameWindow> bb_gamewindows_game;

namespace {

const std::string kLevelsCache = "levels/";
const std::string kHudPlace = "hud";
// The icons that sit in the File menu's drop-down: while it is closed the
// pointer aims at the menu itself.
const std::vector<std::string> kDropDownIcons = {"save", "burn", "home", "patterns"};
const std::string kSoundGroup = "gui";

void measure() {
    if (c_TimeKeeper::m_main) c_TimeKeeper::m_Measure(true);
}

// A file and the same file once read (the reader marks the joints of motor
// units) are one creature.
bool sameCreatureFile(const c_JsonArray& a, const c_JsonArray& b) {
    return a.p_ToJsonText() == b.p_ToJsonText() ||
           c_CreatureFile::m_UnmarkedText(a) == c_CreatureFile::m_UnmarkedText(b);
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
        return key || (c_Cursor::m_main && c_Cursor::m_left().p_WentDown());
    };
    c_EggHooks::m_makePlayer = [self](c_Creature* hatched) {
        if (Ref<c_GameWindow> screen = self.lock()) screen->p_SetPlayerCreature(hatched);
    };
    c_LimbScriptInterface::m_playerBrain = [self]() -> Ref<c_Brain> {
        Ref<c_GameWindow> screen = self.lock();
        return screen ? screen->p_PlayerBrain() : nullptr;
    };
    c_LevelHooks::m_clearAutosave = [self] {
        Ref<c_GameWindow> screen = self.lock();
        // A level that never offered the autosave nor wrote into it (one
        // that starts without the player's creature) leaves it to the next.
        if (screen && screen->m_workshop && screen->m_workshop->m_undoStack)
            screen->m_workshop->m_undoStack->p_ClearAutosaveIfUsed();
    };
    if (m_status && m_status->m_dragTool) m_status->m_dragTool->m_screen = this;
}

void c_GameWindow::p_RemoveLevelHooks() {
    c_LevelFlags::m_SetCurrent(nullptr);
    c_RoomRule::m_levelIsRunning = nullptr;
    c_EggHooks::m_hatchInput = nullptr;
    c_EggHooks::m_makePlayer = nullptr;
    c_LimbScriptInterface::m_playerBrain = nullptr;
    c_LevelHooks::m_clearAutosave = nullptr;
    if (m_status && m_status->m_dragTool) {
        m_status->m_dragTool->p_Release();
        m_status->m_dragTool->m_screen = nullptr;
    }
}

void c_GameWindow::p_Init() {
    m_status = c_GameStatus::m_new();
    m_saveLoadHelper = c_PlayerSaveLoadHelper::m_new(this);
    m_particles = c_ZelParticleManager::m_new();
    m_modeShaders = c_ModeShaderManager::m_new(m_canvas);
}

void c_GameWindow::p_UpdateLoading() {
    const int32_t stage = m_loadingStage++;
    switch (stage) {
    case 0: measure(); break;
    case 2: m_workshop = c_TeskWindow::m_new(this); break;
    case 3:
        m_workshop->p_UpdateLoading();
        if (m_workshop->m_loaded) measure();
        else --m_loadingStage;
        break;
    case 4:
        m_dish = c_DishEngine::m_new(m_canvas, m_particles);
        if (m_dish->m_camera) m_dish->m_camera->m_zoom = m_CAMERA_DISTANCE;
        break;
    case 5:
        if (!m_level) break;
        m_level->p_UpdateLoading();
        if (m_level->m_loaded) measure();
        else --m_loadingStage;
        break;
    case 6:
        // A creature the autosave brought back is the player's own work, in
        // no file of theirs until they save it; one the level starts with is
        // the level's.
        if (!p_StartingCreature()) p_NoteLevelGave();
        break;
    case 8: m_dish->p_SetTimeMod(1.0f); break;
    case 10:
        if (c_Cursor::m_main) c_Cursor::m_Flush();
        m_fadeFromBlack->m_remaining = m_fadeFromBlack->m_duration;
        m_fadeFromBlack->m_fired = false;
        if (c_GameModeHost* host = m_Host()) host->p_HostFadeOutLine();
        m_loaded = true;
        break;
    default: break;
    }
}

// ---------------------------------------------------------------- the starting creature

bool c_GameWindow::p_StartingCreature() {
    if (!m_level) return false;
    if (!m_level->p_IsEnabled2(c_LevelFlag::m_CREATURE_AT_START)) {
        // The autosave holds the creature the player built elsewhere: a
        // creature of this level that becomes the one followed (a hatched
        // racer, one grabbed with the drag tool) must not be written over it.
        if (m_workshop && m_workshop->m_undoStack) m_workshop->m_undoStack->m_autosave = false;
        if (m_dish && m_dish->m_camera)
            m_dish->m_camera->m_anchor->p_Set11(m_level->m_startPosition.p_x(), m_level->m_startPosition.p_y());
        return false;
    }
    if (p_StartFromAutosave()) return true;
    const std::string name = bb_text_ToLower(c_Options::m_CheckString(m_CREATURE_SETTING));
    if (!name.empty()) {
        // A start request, used once: the settings file keeps it.
        c_Options::m_Set2(m_CREATURE_SETTING, "", false);
        if (p_StartFromSetting(name)) return false;
    }
    p_CreateNewBlankPlayerCreature();
    return false;
}

bool c_GameWindow::p_StartFromAutosave() {
    c_UndoStack* stack = m_workshop ? m_workshop->m_undoStack.get() : nullptr;
    if (!stack) return false;
    // Read as the autosave's check reads it before each write.
    const std::string bytes = stack->p_GetAutosavedFile();
    std::string reason;
    Ref<c_JsonArray> array = c_UndoStack::m_ReadAutosave(bytes, &reason);
    if (!array && reason.empty()) return false;
    if (array && p_CreateNewPlayerCreatureFromJsonArray(array, &reason)) {
        if (m_level) m_level->p_ShowDebugText("Loaded autosave.");
        return true;
    }
    // Kept for the player under a name of its own, and out of the way of
    // the next start; without a copy it is left where it is.
    const std::string aside = stack->p_PutRefusedAutosaveAside(bytes);
    bb_printlog_PrintError(true, "the autosaved creature is refused (" + reason + ")" +
                                     (aside.empty() ? "; no copy of it could be kept, so the autosave stays as it "
                                                      "was and this level does not autosave"
                                                    : "; kept as '" + aside + "'"));
    // Each start that refuses an autosave says so: the subject is told
    // afresh.
    const std::string subject = stack->m_autosavePath + " (start)";
    std::string told = "Your autosaved creature could not be built (the log says why)";
    if (aside.empty())
        told += ", and '" + stack->m_autosavePath +
                "' could not be set aside: the file stays as it is, and autosaving is off for this level.";
    else told += ": it was kept as '" + aside + "', and this level starts with another creature.";
    bb_playernotice_Kept(subject);
    bb_playernotice_Tell(subject, told);
    return false;
}

bool c_GameWindow::p_StartFromSetting(const std::string& name) {
    if (!c_PlayerSaveLoadHelper::m_CheckName(name, true)) {
        bb_printlog_PrintLog("the setting \"" + m_CREATURE_SETTING + "\" names no creature; a blank one is made");
        return false;
    }
    const std::string local = c_PlayerSaveLoadHelper::m_LoadLocalCreatureJson(name);
    const bool fromPool = local.empty();
    // A pool object's name never names a folder.
    if (fromPool && !c_PlayerSaveLoadHelper::m_CheckName(name, false)) return false;
    m_saveLoadHelper->p_RequestLoad(name, fromPool);
    if (m_level) m_level->p_ShowDebugText("Auto-loading '" + name + "'.");
    m_awaitedCreature = name;
    return true;
}

void c_GameWindow::p_CheckAwaitedCreature() {
    if (m_awaitedCreature.empty()) return;
    if (!m_playerCreature && (m_saveLoadHelper->m_queuedCreature || !m_saveLoadHelper->m_pendingLoads.empty())) return;
    if (!m_playerCreature) {
        bb_printlog_PrintLog("the creature '" + m_awaitedCreature + "' did not load; a blank one is made");
        p_CreateNewBlankPlayerCreature();
    }
    // The awaited creature, built in this update, or the blank one made in
    // its place.
    p_NoteLevelGave();
    m_awaitedCreature.clear();
}

// ---------------------------------------------------------------- the player creature

void c_GameWindow::p_SetPlayerCreature(const Ref<c_Creature>& creature) {
    if (!creature || creature == m_playerCreature) return;
    const Ref<c_Vector2> at = creature->p_GetPosition();
    bb_printlog_PrintLog("setting player creature as " + creature->m_name + " at " +
                         bb_text_FromInt(bb_maths_Trunc(at->p_x())) + ", " +
                         bb_text_FromInt(bb_maths_Trunc(at->p_y())));
    m_playerCreature = nullptr;
    if (m_dish && m_dish->m_camera) m_dish->m_camera->p_SetCameraFollow(creature->p_GetBody());
    if (m_status) m_status->m_calorieBar->p_Reset4(creature.get());
    if (m_workshop && m_workshop->m_undoStack && creature->m_savedJson) {
        // A creature built from the history's current step (going back to
        // editing, an undo) or hatched from an egg of it is no new step: the
        // history keeps its steps, its cursor and its redo steps, and an
        // undo's skip mark, kept for this very creature, is spent.
        c_UndoStack& stack = *m_workshop->m_undoStack;
        Ref<c_JsonArray> current = stack.p_Current();
        if (current && sameCreatureFile(*current, *creature->m_savedJson)) stack.m_skipNextStep = false;
        else stack.p_AddStep(creature->m_savedJson, false);
    }
    m_playerCreature = creature;
    if (m_level) m_level->p_ExecuteScript(3, "new_player_creature");
}

void c_GameWindow::p_SetPlayerCreature(c_Creature* creature) {
    if (!creature || !m_dish) return;
    // Only a creature of this dish can become the player's.
    for (const Ref<c_Creature>& c : m_dish->m_creatures) {
        if (c.get() != creature) continue;
        const Ref<c_Creature> held = c;
        if (held == m_playerCreature) return;
        // One hatched from the player's own egg is the history's current
        // step; any other (from an egg the level laid, taken with the drag
        // tool) the level gave.
        Ref<c_JsonArray> current =
            m_workshop && m_workshop->m_undoStack ? m_workshop->m_undoStack->p_Current() : nullptr;
        const bool own = current && held->m_savedJson && sameCreatureFile(*current, *held->m_savedJson);
        p_SetPlayerCreature(held);
        if (!own && m_playerCreature == held) p_NoteLevelGave();
        return;
    }
}

void c_GameWindow::p_NoteLevelGave() {
    if (m_playerCreature && m_saveLoadHelper) m_saveLoadHelper->p_NoteGiven(*m_playerCreature);
}

c_Creature* c_GameWindow::p_CreateNewPlayerCreatureFromJsonArray(const Ref<c_JsonArray>& array, std::string* reason) {
    if (!m_dish || !array) {
        if (reason) *reason = m_dish ? "no creature file" : "the dish is not made yet";
        return nullptr;
    }
    Ref<c_Creature> creature = c_CreatureFile::m_LoadFromJsonArray(array, m_dish.get(), reason);
    if (!creature) return nullptr;
    if (m_playerCreature) m_playerCreature->p_Die();
    m_playerCreature = nullptr;
    creature->p_SetPositionAndAngle2(m_level ? m_level->m_startPosition : c_Vector2(0.0f, 0.0f), 0.0f);
    m_dish->p_AddCreature(creature);
    p_SetPlayerCreature(creature);
    p_ClearEditorTools();
    return creature.get();
}

void c_GameWindow::p_CreateNewBlankPlayerCreature() {
    if (!m_dish) return;
    Ref<c_Creature> creature = c_Creature::m_new(m_dish.get());
    creature->p_AddCore();
    if (creature->m_branches.empty()) {
        bb_printlog_PrintLog("ERROR: the blank creature has no core; no player creature");
        return;
    }
    c_CreatureFile::m_RecordSaved(*creature);
    if (m_playerCreature) m_playerCreature->p_Die();
    m_playerCreature = nullptr;
    creature->p_SetPositionAndAngle2(m_level ? m_level->m_startPosition : c_Vector2(0.0f, 0.0f), 0.0f);
    m_dish->p_AddCreature(creature);
    p_SetPlayerCreature(creature);
    // A core alone holds nothing of the player's: leaving it or loading
    // over it loses nothing, however it came (the level's start, Clear).
    if (m_playerCreature == creature) p_NoteLevelGave();
    p_ClearEditorTools();
}

void c_GameWindow::p_ClearEditorTools() {
    if (!m_workshop) return;
    if (m_workshop->m_bodyEditor) m_workshop->m_bodyEditor->p_ClearTools();
    if (m_workshop->m_brainEditor) m_workshop->m_brainEditor->p_ClearTools();
}

void c_GameWindow::p_KillPlayerCreature() {
    if (m_playerCreature) m_playerCreature->p_Die();
    m_playerCreature = nullptr;
}

void c_GameWindow::p_KillPlayerCreatureWithGibs() {
    Ref<c_Creature> creature = m_playerCreature;
    m_playerCreature = nullptr;
    if (!creature) return;
    if (m_dish) {
        for (const Ref<c_Branch>& part : creature->m_branches)
            if (part && part->m_body) m_dish->p_EmitParticles("gib", *part->p_GetPosition(), 1.0f, part->m_body);
        if (!creature->m_branches.empty())
            m_dish->p_EmitParticles("dust", *creature->p_GetPosition(), m_DUST_AMOUNT, nullptr);
    }
    c_SoundGroup::m_Play2(m_GIB_SOUND, kSoundGroup, 1.0f, false, false);
    creature->p_Die();
}

Ref<c_Brain> c_GameWindow::p_PlayerBrain() const {
    const Ref<c_Creature>& creature = m_playerCreature;
    if (!creature || creature->m_dead || !creature->m_brain || creature->m_brain->m_dead) return nullptr;
    return creature->m_brain;
}

// ---------------------------------------------------------------- live and edit

void c_GameWindow::p_SetLive(bool live) {
    if (!m_level || !m_level->p_IsEnabled2(c_LevelFlag::m_CAN_TOGGLE_LIVE) || live == m_live || !m_dish) return;
    // An edit of the last update, or one a tool still holds, is recorded as
    // the side it was made on records it, before the creature goes into its
    // egg or back to the workshop.
    if (m_workshop) m_workshop->p_RecordPendingEdits(false);
    m_live = live;
    bb_printlog_PrintLog(live ? "[ going live ]" : "[ you are loved ]");
    m_dish->m_live = live;
    // The end screen goes with the completion: its buttons answer only
    // while the level is completed.
    m_level->p_UncompleteLevel();
    if (m_workshop) m_workshop->p_UpdateLive();
    if (live) {
        m_level->p_ExecuteScript(3, "live");
        // After the level's event, which may have changed the player creature.
        bb_liveplay_GoLive(*m_level, *m_dish, m_playerCreature);
    } else {
        m_level->p_ExecuteScript(3, "edit");
        Ref<c_JsonArray> takenBack = bb_liveplay_TakeBackPlayer(*m_dish, m_playerCreature);
        if (m_level->p_IsEnabled2(c_LevelFlag::m_CREATURE_ON_PAUSE)) p_RestoreAfterLive(takenBack);
        if (m_canvas) m_canvas->m_cameraDist = m_CAMERA_DISTANCE;
        if (m_workshop && m_workshop->m_navigation)
            m_workshop->m_navigation->m_timeMenu->m_speedSlider->p_SetSelectionByValue(1.0f);
        m_dish->p_SetTimeMod(1.0f);
    }
    if (m_dish->m_camera && !m_dish->m_camera->m_follow.empty()) m_dish->m_camera->m_pan->p_Set11(0.0f, 0.0f);
}

void c_GameWindow::p_RestoreAfterLive(const Ref<c_JsonArray>& takenBack) {
    c_UndoStack* stack = m_workshop ? m_workshop->m_undoStack.get() : nullptr;
    // The next edit is the player's own and belongs in the history.
    if (stack) stack->m_skipNextStep = false;
    // The creature taken back carries every edit made while live (the
    // history's current step, or a player egg the level laid later).
    if (takenBack && p_CreateNewPlayerCreatureFromJsonArray(takenBack)) return;
    // A beacon, a death or a level took it out of the dish: the history's
    // current step is the player's creature as they last made it, and built
    // from it the creature adds no step.
    Ref<c_JsonArray> current = stack ? stack->p_Current() : nullptr;
    if (current && p_CreateNewPlayerCreatureFromJsonArray(current)) return;
    // Without either, the level has no creature of the player's and gets
    // none.
    if (takenBack || current) p_CreateNewBlankPlayerCreature();
}

// ---------------------------------------------------------------- leaving

void c_GameWindow::p_OpenReturnToHomePrompt() {
    const std::string question = p_LeaveQuestion();
    bb_printlog_PrintLog("asking to leave: " + question);
    p_ActivateModal(m_confirmModal->p_Ask(question, m_EXIT_KEY, false));
}

std::string c_GameWindow::p_LeaveQuestion() {
    // Quitting keeps the autosave for the next start.
    if (!bb_globals_CAN_EXIT_MAP) return m_QUIT_QUESTION;
    c_GameModeHost* host = m_Host();
    const bool back = host && host->p_HostHasModeToReturnTo();
    if (p_LeavingLosesTheCreature()) return back ? m_UNSAVED_PREVIOUS_QUESTION : m_UNSAVED_RETURN_QUESTION;
    return back ? m_PREVIOUS_QUESTION : m_RETURN_QUESTION;
}

bool c_GameWindow::p_LeavingLosesTheCreature() {
    c_UndoStack* stack = m_workshop ? m_workshop->m_undoStack.get() : nullptr;
    if (!stack) return false;
    // While autosaving, a level that leaves the autosave as it found it
    // (one that starts without the player's creature) keeps the player's
    // creature there and loses nothing of its own. The leave of any other
    // empties the autosave, or nothing of the level reaches it (autosaving
    // off, or an autosave left alone because it could not be read or kept).
    const bool autosaving = c_Options::m_Check(c_TeskWindow::m_AUTOSAVE_SETTING) && !stack->m_leaveAutosave;
    if (autosaving && !stack->m_autosaveUsed) return false;
    return p_CreatureIsUnsaved();
}

Ref<c_JsonArray> c_GameWindow::p_CreatureOnScreenFile() {
    if (!m_live && m_playerCreature && !m_playerCreature->m_dead && !m_playerCreature->m_branches.empty())
        return p_PlayerCreatureFile(*m_playerCreature);
    c_UndoStack* stack = m_workshop ? m_workshop->m_undoStack.get() : nullptr;
    return stack ? stack->p_Current() : nullptr;
}

bool c_GameWindow::p_CreatureIsUnsaved() {
    if (!m_saveLoadHelper) return false;
    const Ref<c_JsonArray> file = p_CreatureOnScreenFile();
    return file && !m_saveLoadHelper->p_IsKept(*file);
}

std::string c_GameWindow::p_LoadQuestion(const std::string& name) {
    return p_CreatureIsUnsaved() ? m_UnsavedLoadQuestion(name) : "";
}

void c_GameWindow::p_LeaveGame() {
    if (bb_globals_CAN_EXIT_MAP) {
        m_endRequested = true;
    } else if (c_GameModeHost* host = m_Host()) {
        host->p_HostQuit();
    }
}

// ---------------------------------------------------------------- update and draw

void c_GameWindow::p_Update() {
    if (m_modeShaders) {
        m_modeShaders->p_Update();
        m_modeShaders->p_SetThreshold(m_live ? c_ModeShaderManager::m_LIVE_THRESHOLD
                                             : c_ModeShaderManager::m_EDIT_THRESHOLD);
    }
    if (m_level) m_level->p_Update();
    if (m_workshop) m_workshop->p_Update2(m_canvas);
    if (m_dish) m_dish->p_Update();
    if (m_status) m_status->p_Update11(*this);
    if (m_particles) m_particles->p_Update();
    if (m_saveLoadHelper) {
        m_saveLoadHelper->p_CheckSaveLoad();
        p_CheckAwaitedCreature();
    }
    if (m_playerCreature &&
        (m_playerCreature->m_dead || (m_playerCreature->m_brain && m_playerCreature->m_brain->m_dead)))
        m_playerCreature = nullptr;
    if (m_confirmModal->p_HasResult(m_EXIT_KEY) && m_confirmModal->p_GetAnswer(m_EXIT_KEY)) p_LeaveGame();
}

void c_GameWindow::p_UpdatePaused() {
    // A dialog may stay open for long: what the player did before it opened
    // still reaches the autosave.
    if (m_workshop && m_workshop->m_undoStack) m_workshop->m_undoStack->p_Update();
}

std::string c_GameWindow::p_BeforeQuit() {
    // A screen that has ended left the autosave as its level's end wants it.
    if (!m_workshop || !m_active) return "";
    // Every way out ends what the player has open as going live does (an
    // open muscle, a stroke with the button down, a carried limb) and lets
    // go of the brain's tools as going back to editing does (a soma dragged
    // to a new tile stays there), and the edits of the last update become
    // their steps; the step the player sees is written now rather than
    // after the autosave's interval.
    m_workshop->p_RecordPendingEdits(true);
    if (m_workshop->m_undoStack && !m_workshop->m_undoStack->p_FlushAutosave()) return c_UndoStack::m_AUTOSAVE_WHAT;
    return "";
}

void c_GameWindow::p_Draw3() {
    if (m_dish) m_dish->p_Draw3();
    p_DrawEditorEdgecases();
    if (m_particles) m_particles->p_Render2();
    if (m_workshop) m_workshop->p_Draw5(m_canvas);
    if (m_status) m_status->p_Draw7(*this);
    if (m_level) m_level->p_Draw3();
}

void c_GameWindow::p_DrawEditorEdgecases() {
    if (!m_canvas) return;
    Ref<c_DrawLayer> main = m_canvas->p_GetLayer("main");
    if (m_canvas->m_effect && !m_live && m_playerCreature && !m_playerCreature->m_dead) {
        if (Ref<c_DrawLayer> editMain = m_canvas->p_GetLayer("edit_main")) {
            // The whole creature above the blur: body, lights and the brain
            // inside it, which the brain editor's own view shows only while
            // it is enlarged.
            m_playerCreature->p_DrawBody(editMain);
            m_playerCreature->p_DrawLights(editMain);
            m_playerCreature->p_DrawBrain(editMain);
        }
    }
    Ref<c_DrawLayer> web = m_canvas->p_GetLayer("edit_spiderweb");
    if (main && web) web->p_CopyLayer(*main, true);
}

void c_GameWindow::p_ResizeCanvas(const c_Vector2& size) {
    c_GameMode::p_ResizeCanvas(size);
    if (m_dish) m_dish->p_RedrawEnvironment();
    bb_printlog_PrintLog("GAME resized canvas");
}

// ---------------------------------------------------------------- the end

void c_GameWindow::p_Release() {
    if (m_dish && m_dish->m_sounds) m_dish->m_sounds->p_ClearAll();
    p_RemoveLevelHooks();
    if (bb_gamewindows_game.get() == this) bb_gamewindows_game = nullptr;
    // The next level reads its scripts and rooms again, the save folder's
    // copies too.
    c_Asset::m_ClearTXT(kLevelsCache);
    if (!bb_globals_PATH_SAVE.empty()) c_Asset::m_ClearTXT(bb_globals_PATH_SAVE + kLevelsCache);
}

void c_GameWindow::p_Cleanup() {
    if (m_dish && m_dish->m_sounds) m_dish->m_sounds->p_ClearAll();
    // The level's end empties the autosave through the hook, so the hooks
    // go after it.
    if (m_level) m_level->p_EndLevel();
    p_Release();
}

void c_GameWindow::p_CancelLoading() {
    bb_printlog_PrintLog("the level '" + m_levelPath + "' stopped loading");
    // What waits for the autosave is written: the level did not end.
    if (m_workshop && m_workshop->m_undoStack) m_workshop->m_undoStack->p_FlushAutosave();
    p_Release();
}

// ---------------------------------------------------------------- what the layers below ask

Ref<c_DishEngine> c_GameWindow::p_LevelDish() { return m_dish; }
Ref<c_ZelCanvas> c_GameWindow::p_LevelCanvas() { return m_canvas; }
bool c_GameWindow::p_LevelLive() { return m_live; }
void c_GameWindow::p_LevelSetLive(bool live) { p_SetLive(live); }
Ref<c_Creature> c_GameWindow::p_LevelPlayerCreature() { return m_playerCreature; }
void c_GameWindow::p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) {
    const bool already = creature == m_playerCreature;
    p_SetPlayerCreature(creature);
    if (creature && !already && m_playerCreature == creature) p_NoteLevelGave();
}
void c_GameWindow::p_LevelSetUndoLimit(int32_t limit) {
    if (m_workshop && m_workshop->m_undoStack) m_workshop->m_undoStack->p_SetLimit(limit);
}

c_NaviMenu* c_GameWindow::p_Navigation() const {
    return m_workshop && m_workshop->m_navigation ? m_workshop->m_navigation.get() : nullptr;
}

void c_GameWindow::p_LevelHidePatternWindow() {
    if (c_NaviMenu* navigation = p_Navigation()) navigation->m_patternBook->p_Hide();
}

int32_t c_GameWindow::p_LevelFocus() { return m_workshop ? m_workshop->m_focus : m_FOCUS_BODY; }

void c_GameWindow::p_LevelSetFocus(int32_t focus) {
    if (m_workshop) m_workshop->p_SetFocus(focus, false);
}

std::string c_GameWindow::p_LevelPaintType() {
    return m_workshop && m_workshop->m_brainEditor ? m_workshop->m_brainEditor->p_PaintType() : "";
}

std::string c_GameWindow::p_LevelEditorCategory() {
    return m_workshop && m_workshop->m_bodyEditor ? m_workshop->m_bodyEditor->p_CategoryName() : "n/a";
}

bool c_GameWindow::p_LevelEditorSymmetry() {
    return m_workshop && m_workshop->m_bodyEditor && m_workshop->m_bodyEditor->p_Symmetry();
}

void c_GameWindow::p_LevelOpenFileDialog() {
    if (m_workshop) m_workshop->p_OpenFileModal();
}

void c_GameWindow::p_LevelOpenContestantDialog() {
    if (m_workshop) m_workshop->p_OpenContestantModal();
}

c_LevelScreen::t_Results c_GameWindow::p_LevelContestantResults() {
    c_NaviMenu* navigation = p_Navigation();
    if (!navigation || !navigation->m_contestantDialog->m_results) return {};
    return *navigation->m_contestantDialog->m_results;
}

Ref<c_LevelObjective> c_GameWindow::p_LevelObjective() {
    c_NaviMenu* navigation = p_Navigation();
    return navigation ? navigation->m_objectiveDisplay : nullptr;
}

void c_GameWindow::p_LevelSetGifPopout(const std::string& path, const std::string& title) {
    if (c_NaviMenu* navigation = p_Navigation()) navigation->p_SetGifPopout(path, title);
}

c_LevelPointerPlace c_GameWindow::p_LevelPointerPlace(const std::string& place, const std::string& target) {
    if (!m_workshop) return c_LevelPointerPlace::m_None();
    c_TeskWindow& workshop = *m_workshop;
    // A ring never circles a widget that is not drawn: the body editor
    // draws nothing while live, and a HUD bar hides its icons with it.
    if (place == "body") {
        if (m_live) return c_LevelPointerPlace::m_Hide();
        return workshop.m_bodyEditor ? workshop.m_bodyEditor->p_PointerPlace(target) : c_LevelPointerPlace::m_None();
    }
    if (place == "cells")
        return workshop.m_brainEditor ? workshop.m_brainEditor->p_PointerPlace(target) : c_LevelPointerPlace::m_None();
    if (place == "creature")
        return workshop.m_coreButton ? workshop.m_coreButton->p_PointerPlace() : c_LevelPointerPlace::m_None();
    c_NaviMenu* navigation = p_Navigation();
    if (place != kHudPlace || !navigation) return c_LevelPointerPlace::m_None();
    if (target == "brain")
        return workshop.m_brainEditor ? workshop.m_brainEditor->p_BrainButtonPlace() : c_LevelPointerPlace::m_None();
    Ref<c_ZelGuiElement> element;
    const bool inDropDown = std::find(kDropDownIcons.begin(), kDropDownIcons.end(), target) != kDropDownIcons.end();
    if (inDropDown && !navigation->m_hamburgerMenu->p_IsOpen()) {
        element = navigation->m_hamburgerMenu;
    } else if (auto it = navigation->m_iconsByName.find(target); it != navigation->m_iconsByName.end()) {
        element = it->second;
    }
    if (!element) return c_LevelPointerPlace::m_None();
    return element->p_IsEnabled() ? bb_workshopeditors_PlaceOf(*element) : c_LevelPointerPlace::m_Hide();
}

bool c_GameWindow::p_IsDishReady() { return m_dish != nullptr; }
c_Creature* c_GameWindow::p_GetPlayerCreature() { return m_playerCreature.get(); }
Ref<c_JsonArray> c_GameWindow::p_PlayerCreatureFile(c_Creature& creature) {
    // A limb carried to a new place is off the creature until it is put
    // down; the file is the creature from before it was picked up.
    c_WorkshopBodyEditor* body = m_workshop ? m_workshop->m_bodyEditor.get() : nullptr;
    if (body && &creature == m_playerCreature.get())
        if (Ref<c_JsonArray> carried = body->p_FileWhileCarrying()) return carried;
    return c_CreatureFile::m_SaveToJsonObject(creature);
}
void c_GameWindow::p_ShowLevelText(const std::string& text) {
    if (m_level) m_level->p_ShowDebugText(text);
}

c_Creature* c_GameWindow::p_PlayerCreature() { return m_playerCreature.get(); }
