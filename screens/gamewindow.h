// The game-screen mode: runs one level with the player creature in its
// dish, switches between editing the creature in the workshop and playing
// (live), and asks before it leaves. It owns the level, the dish, the
// workshop (c_TeskWindow, with the undo history and the autosave), the
// status with the calorie bar and the drag tool (c_GameStatus), the player
// creature's save and load service (c_PlayerSaveLoadHelper), the particles
// and the blur post-process (c_ModeShaderManager).
//
// Loading runs one stage per update: the workshop (stages 2 and 3), the
// dish (4), the level's own loading (5, repeated until it is loaded), the
// starting creature (6), a time reset (8), and the mouse flushed and the
// fade from black started (10). The starting creature, in a level with
// "creature_at_start": the workshop's autosave, else the creature named by
// the setting "creature" (from the save folder, the data folder or the
// pool; the setting is cleared without saving the settings file), else a
// blank creature. Both come from outside and are checked: the autosave is
// read by the reader its writes are checked with (c_UndoStack::
// m_ReadAutosave); a refused one is logged, kept aside as
// "logs/autosaved_creature.refused.<n>.json" (a number of its own,
// c_UndoStack) and emptied, and the player is told on screen where it was
// kept, or that autosaving is off for the level when no copy could be kept;
// one that cannot be read at all is told and left as it is. A refused name
// is logged; then the next choice is taken. A named creature arrives after
// loading, once the save and load service has it; when its file is refused
// or the pool has none, a blank one is made.
//
// Per update: the blur (the world blurred while editing, only the
// backgrounds while live), the level, the workshop, the dish, the status,
// the particles, the save and load service, then the answer to the leave
// question. While a dialog pauses the screen, only the autosave's waiting
// write goes on; before the game quits, the workshop ends what the player
// holds as going live does (an open muscle, a stroke, a carried limb), lets
// go of the brain's tools as going back to editing does (a soma dragged to
// a new tile stays there) and steps in every edit not yet in the history,
// and the autosave is written at once. Per frame: the dish, the edited creature once more sharp above
// the blur, the particles, the workshop, the status, the level.
//
// The level asks the screen through c_LevelScreen: its dish, canvas, player
// creature, live flag and return prompt, and through the workshop the
// focus, the editors' paint type, category and symmetry, the undo limit,
// the file and race set-up dialogs, the objective display of the
// navigation, the GIF popout, the pattern book and where the tutorial
// pointer aims; a part the workshop lacks answers "nothing there".
//
// From the level on, the screen installs what the layers below ask while a
// level runs: the level's feature flags (c_LevelFlags::m_SetCurrent), the
// running-level question of room rules (c_RoomRule::m_levelIsRunning), the
// egg hooks (c_EggHooks), the brain that organs of new limbs join
// (c_LimbScriptInterface::m_playerBrain), the drag tool's screen and the
// emptying of the autosave at the level's end (c_LevelHooks; only an
// autosave this screen offered or wrote). Its clean-up ends the level and
// takes them away; a load cancelled before the screen finished loading
// takes them away without ending the level, so the autosave stays. Each
// hook holds the screen weakly.
#pragma once

#include <string>

#include "creature/dragtool.h"
#include "gui/gamemode.h"
#include "gui/zelguielement.h"
#include "levels/levelhooks.h"
#include "pool/playersaveload.h"

class c_Brain;
class c_Creature;
class c_DishEngine;
class c_GameStatus;
class c_JsonArray;
class c_Level;
class c_LevelObjective;
class c_ModeShaderManager;
class c_NaviMenu;
class c_TeskWindow;
class c_ZelParticleManager;

class c_GameWindow : public c_GameMode, public c_LevelScreen, public c_SaveLoadScreen, public c_DragToolScreen {
public:
    static inline const std::string m_EXIT_KEY = "exit";
    static inline const std::string m_RETURN_QUESTION = "Return to the main menu?";
    static inline const std::string m_PREVIOUS_QUESTION = "Return to previous screen?";
    static inline const std::string m_QUIT_QUESTION = "Exit and close game?";
    // Where leaving empties the autosave and the player's creature is in no
    // file they have: the creature on screen is neither the one the level
    // gave nor the one last saved or loaded.
    static inline const std::string m_UNSAVED_RETURN_QUESTION =
        "Your creature is not saved and will be lost. Return to the main menu?";
    static inline const std::string m_UNSAVED_PREVIOUS_QUESTION =
        "Your creature is not saved and will be lost. Return to previous screen?";
    // Asked before a load through the file dialog replaces a creature that
    // is in no file the player has.
    static std::string m_UnsavedLoadQuestion(const std::string& name) {
        return "Your creature is not saved. Load '" + name + "' in its place?";
    }
    static inline const std::string m_CREATURE_SETTING = "creature";
    static inline const std::string m_GIB_SOUND = "sfx/ui/limb_remove.ogg";
    // The dish camera's target distance, and the canvas's camera distance
    // when the game returns to editing.
    static constexpr float m_CAMERA_DISTANCE = 5.0f;
    static constexpr float m_DUST_AMOUNT = 8.0f;

    Ref<c_Level> m_level;
    std::string m_levelPath;
    bool m_live = false;
    Ref<c_DishEngine> m_dish;
    Ref<c_TeskWindow> m_workshop;
    Ref<c_Creature> m_playerCreature;
    Ref<c_GameStatus> m_status;
    Ref<c_PlayerSaveLoadHelper> m_saveLoadHelper;
    Ref<c_ZelParticleManager> m_particles;
    Ref<c_ModeShaderManager> m_modeShaders;
    // The creature the level started with is on its way (from the disc or
    // the pool); should it never come, a blank one is made.
    std::string m_awaitedCreature;

    static Ref<c_GameWindow> m_new();
    ~c_GameWindow() override;
    // Makes the level of the script path (its setinfo runs) and installs
    // the level's hooks.
    void p_SetLevel(const std::string& path);
    // Changes between editing and playing (nothing while the level's flag
    // "can_toggle_live" is off, or when nothing changes). The workshop first
    // records the edits still pending; then either way the level is
    // uncompleted and its end screen goes. Back in the workshop the player
    // gets their creature as they last made it, edits made while live
    // included, whether it was caught, died or another took its place.
    void p_SetLive(bool live);
    void p_ToggleLive() { p_SetLive(!m_live); }
    // Makes the creature the player's: the camera follows it, the calorie
    // bar starts over, its creature file joins the undo history (as no new
    // step when it is the history's current one, the reader's motor-unit
    // marks aside) and the level hears "new_player_creature". Nothing when
    // it is the player's.
    void p_SetPlayerCreature(const Ref<c_Creature>& creature);
    // A creature built through the checked creature reader, at the level's
    // start, made the player's; the player creature it replaces dies. A
    // refused file changes nothing and gives null, with the reason in
    // *reason when given.
    c_Creature* p_CreateNewPlayerCreatureFromJsonArray(const Ref<c_JsonArray>& array, std::string* reason) override;
    c_Creature* p_CreateNewPlayerCreatureFromJsonArray(const Ref<c_JsonArray>& array) {
        return p_CreateNewPlayerCreatureFromJsonArray(array, nullptr);
    }
    // A creature of the core alone, at the level's start, made the player's
    // and noted as one the level gave. Both clear the editors' tools.
    void p_CreateNewBlankPlayerCreature();
    void p_ClearPlayerCreature() { m_playerCreature = nullptr; }
    void p_KillPlayerCreature();
    // Gibs from every part, dust and a sound, then the creature dies.
    void p_KillPlayerCreatureWithGibs();
    // Asks whether to leave (p_LeaveQuestion), and logs the question.
    void p_OpenReturnToHomePrompt();
    // The leave question: to the main menu, to the screen this game was
    // started from, or, where leaving the game's map is not possible, out
    // of the game; the first two say so when leaving loses the player's
    // creature (p_LeavingLosesTheCreature). The file dialog's and the race
    // set-up dialog's leave questions are this one.
    std::string p_LeaveQuestion();
    // Whether leaving the level now loses a creature of the player's making
    // that is in no file (p_CreatureIsUnsaved): the leave empties the
    // autosave (the screen offered it to the level or wrote into it), or
    // nothing of this level reaches the autosave (the setting
    // "autosave_creatures" off, an autosave the screen leaves alone). Where
    // the autosave is kept for the next visit while autosaving (a level
    // that starts without the player's creature), nothing is lost.
    bool p_LeavingLosesTheCreature();
    // The creature on screen as a save would write it; while live, or
    // without a creature, the history's current step (edits made live
    // included). Null when there is neither.
    Ref<c_JsonArray> p_CreatureOnScreenFile();
    // Whether the creature on screen is in no file the player has: neither
    // one the level gave nor one saved or loaded in this session and still
    // in its file (c_PlayerSaveLoadHelper::p_IsKept).
    bool p_CreatureIsUnsaved();
    // The question a load of the name through the file dialog asks first:
    // "" while the creature on screen is in a file, else
    // m_UnsavedLoadQuestion.
    std::string p_LoadQuestion(const std::string& name);
    // A yes to leaving: the end of the mode, or, where leaving the game's
    // map is not possible, the end of the game.
    void p_LeaveGame();
    // While editing with the blur on, the player creature drawn again above
    // it; the workshop's web follows the world camera.
    void p_DrawEditorEdgecases();
    // The player creature's brain while it lives, else null.
    Ref<c_Brain> p_PlayerBrain() const;

    void p_ResizeCanvas(const c_Vector2& size) override;
    void p_Init() override;
    void p_UpdateLoading() override;
    void p_Update() override;
    void p_UpdatePaused() override;
    std::string p_BeforeQuit() override;
    void p_Cleanup() override;
    void p_Draw3() override;
    void p_CancelLoading() override;

    // What the level asks of its screen.
    Ref<c_DishEngine> p_LevelDish() override;
    Ref<c_ZelCanvas> p_LevelCanvas() override;
    bool p_LevelLive() override;
    void p_LevelSetLive(bool live) override;
    Ref<c_Creature> p_LevelPlayerCreature() override;
    void p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) override;
    // Through the workshop.
    void p_LevelHidePatternWindow() override;
    int32_t p_LevelFocus() override;
    void p_LevelSetFocus(int32_t focus) override;
    std::string p_LevelPaintType() override;
    std::string p_LevelEditorCategory() override;
    bool p_LevelEditorSymmetry() override;
    void p_LevelSetUndoLimit(int32_t limit) override;
    void p_LevelOpenFileDialog() override;
    void p_LevelOpenContestantDialog() override;
    t_Results p_LevelContestantResults() override;
    Ref<c_LevelObjective> p_LevelObjective() override;
    void p_LevelSetGifPopout(const std::string& path, const std::string& title) override;
    c_LevelPointerPlace p_LevelPointerPlace(const std::string& place, const std::string& target) override;
    void p_LevelOpenReturnHomePrompt() override { p_OpenReturnToHomePrompt(); }

    // What the save and load service asks of its screen.
    bool p_IsDishReady() override;
    c_Creature* p_GetPlayerCreature() override;
    Ref<c_JsonArray> p_PlayerCreatureFile(c_Creature& creature) override;
    void p_ShowLevelText(const std::string& text) override;

    // What the drag tool asks of its screen.
    c_Creature* p_PlayerCreature() override;
    void p_SetPlayerCreature(c_Creature* creature) override;

private:
    void p_InstallLevelHooks();
    void p_RemoveLevelHooks();
    // Stage 6: in a level that starts with the player's creature, the
    // autosave, else the setting's creature, else a blank one; in another,
    // the history leaves the autosave alone. Whether the creature came from
    // the autosave.
    bool p_StartingCreature();
    // The autosave as the player creature; false when there is none, it
    // cannot be read, or it was refused (then it is kept aside and emptied,
    // and the player is told).
    bool p_StartFromAutosave();
    // The creature of the setting's name requested; false for a refused name.
    bool p_StartFromSetting(const std::string& name);
    // A blank creature when the awaited one was refused or never found.
    void p_CheckAwaitedCreature();
    // The player creature, if any, is one the level gave.
    void p_NoteLevelGave();
    // Back to editing: at the start, the creature of the file taken back
    // from the dish, else (a catch, a death) of the history's current step,
    // else a blank creature; nothing when there was neither (a level without
    // a creature of the player's).
    void p_RestoreAfterLive(const Ref<c_JsonArray>& takenBack);
    // What both clean-up and a cancelled load release.
    void p_Release();
    // A new player creature leaves no editor tool held.
    void p_ClearEditorTools();
    // The workshop's navigation, or null.
    c_NaviMenu* p_Navigation() const;
};

// The latest game screen.
extern Ref<c_GameWindow> bb_gamewindows_game;
