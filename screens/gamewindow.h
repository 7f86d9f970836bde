// The game-screen mode: runs one level. In this form it owns the level and
// the dish (the workshop, the status bar and the player's save and load
// service come with the screens that own them).
//
// Loading runs one stage per update: the dish on the game canvas (stage 4),
// the level's own loading until it is loaded (stage 5, repeated), then the
// starting creature (stage 6): with the level's flag "creature_at_start" a
// blank creature (its core alone) becomes the player at the level's start,
// otherwise the camera looks at the start. Per update the level runs before
// the dish; per frame the dish draws before the level. Escape asks "Return
// to the main menu?"; a yes ends the mode, whose clean-up ends the level.
//
// The level asks the screen through c_LevelScreen. This screen has no
// workshop, dialogs or HUD navigation yet: it answers with its dish, canvas,
// player creature, live flag and return prompt, keeps the objective panel on
// its own HUD list, and gives "nothing there" for the rest.
//
// From the level on, the screen installs what the layers below ask while a
// level runs: the level's feature flags (c_LevelFlags::m_SetCurrent), the
// running-level question of room rules (c_RoomRule::m_levelIsRunning) and
// the egg hooks (c_EggHooks); its clean-up takes them away again. Each
// holds the screen weakly, so a screen dropped while loading leaves hooks
// that answer "no level".
#pragma once

#include <string>

#include "gui/gamemode.h"
#include "gui/zelguielement.h"
#include "levels/levelhooks.h"

class c_Creature;
class c_DishEngine;
class c_Level;
class c_LevelObjective;
class c_ZelParticleManager;

class c_GameWindow : public c_GameMode, public c_LevelScreen {
public:
    static inline const std::string m_EXIT_KEY = "exit";
    static inline const std::string m_RETURN_QUESTION = "Return to the main menu?";
    // The camera's distance in a new dish.
    static constexpr float m_CAMERA_DISTANCE = 5.0f;

    Ref<c_Level> m_level;
    std::string m_levelPath;
    bool m_live = false;
    Ref<c_DishEngine> m_dish;
    Ref<c_Creature> m_playerCreature;
    Ref<c_ZelParticleManager> m_particles;
    // The screen's own HUD: the level's objective panel.
    t_GuiList m_hudList;
    Ref<c_LevelObjective> m_objective;

    static Ref<c_GameWindow> m_new();
    ~c_GameWindow() override;
    // Makes the level of the script path (its setinfo runs) and installs
    // the level's hooks.
    void p_SetLevel(const std::string& path);
    // Changes between editing and playing (nothing while the level's flag
    // "can_toggle_live" is off, or when nothing changes).
    void p_SetLive(bool live);
    // Makes the creature the player's: the camera follows it, and the
    // level hears "new_player_creature". Nothing when it is the player's.
    void p_SetPlayerCreature(const Ref<c_Creature>& creature);
    // A creature of the core alone, at the level's start, made the player's.
    void p_CreateNewBlankPlayerCreature();
    void p_OpenReturnToHomePrompt();

    void p_Init() override;
    void p_UpdateLoading() override;
    void p_Update() override;
    void p_Cleanup() override;
    void p_Draw3() override;

    // What the level asks of its screen.
    Ref<c_DishEngine> p_LevelDish() override;
    Ref<c_ZelCanvas> p_LevelCanvas() override;
    bool p_LevelLive() override;
    void p_LevelSetLive(bool live) override;
    Ref<c_Creature> p_LevelPlayerCreature() override;
    void p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) override;
    // The workshop, its dialogs and the HUD navigation come with the screens
    // that own them; until then they answer "nothing there".
    void p_LevelHidePatternWindow() override {}
    int32_t p_LevelFocus() override { return m_FOCUS_BODY; }
    void p_LevelSetFocus(int32_t) override {}
    std::string p_LevelPaintType() override { return ""; }
    std::string p_LevelEditorCategory() override { return "n/a"; }
    bool p_LevelEditorSymmetry() override { return false; }
    void p_LevelSetUndoLimit(int32_t) override {}
    void p_LevelOpenFileDialog() override {}
    void p_LevelOpenContestantDialog() override {}
    t_Results p_LevelContestantResults() override { return {}; }
    Ref<c_LevelObjective> p_LevelObjective() override;
    void p_LevelSetGifPopout(const std::string&, const std::string&) override {}
    c_LevelPointerPlace p_LevelPointerPlace(const std::string&, const std::string&) override {
        return c_LevelPointerPlace::m_None();
    }
    void p_LevelOpenReturnHomePrompt() override { p_OpenReturnToHomePrompt(); }

private:
    void p_InstallLevelHooks();
    void p_RemoveLevelHooks();
};

// The latest game screen.
extern Ref<c_GameWindow> bb_gamewindows_game;
