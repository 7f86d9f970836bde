// The creature workshop of the game screen, in its least form: it owns the
// workshop's undo history (with the autosave of the player creature,
// "logs/autosaved_creature.json" in the save folder, while the setting
// "autosave_creatures" is on when the workshop is made) and handles
// Escape. The editors, the navigation and its menubars come with the
// screens that own them.
//
// The game screen makes one at its loading stage 2 and loads it at stage 3
// (it is loaded at once), updates it once per update and draws it once per
// frame; it is told when the game goes live or back to editing.
#pragma once

#include <cstdint>

#include "core/object.h"

class c_GameWindow;
class c_UndoStack;
class c_ZelCanvas;

class c_TeskWindow : public c_Object {
public:
    static inline const char* const m_AUTOSAVE_SETTING = "autosave_creatures";

    // The game screen that owns the workshop (and so outlives it).
    c_GameWindow* m_game = nullptr;
    Ref<c_UndoStack> m_undoStack;
    bool m_loaded = false;
    int32_t m_loadStage = 0;

    static Ref<c_TeskWindow> m_new(c_GameWindow* game);

    // Stage 0 makes the undo history; then the workshop is loaded.
    void p_UpdateLoading();
    // Once per update: the undo history's waiting autosave, then Escape:
    // back to editing while live (when the level lets the player toggle),
    // otherwise the question whether to leave.
    void p_Update2(const Ref<c_ZelCanvas>& canvas);
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) { (void)canvas; }
    // The game went live or back to editing.
    void p_UpdateLive() {}
};
