// The creature workshop: the part of the game screen in which the player
// edits the player creature. It owns the body and brain editors (through
// screens/workshopeditors.h, which editors/ implements), the navigation with
// its menubars, dialogs and manuals (screens/navimenu.h), the undo history
// with the autosave ("logs/autosaved_creature.json" in the save folder,
// while the setting "autosave_creatures" is on when the workshop is made),
// the core button over the creature, the innervation line and the band
// behind the editors' bars along the bottom.
//
// The game screen makes one at its loading stage 2 and runs p_UpdateLoading
// once per update until m_loaded (twelve stages; the editors' own loading
// repeats its stage). Then once per update p_Update2: the bars and widgets,
// F2 (the creature file in the log) and End (following the creature or
// not), the undo snapshot of the editors' marks of the previous update, the
// focus back to the body editor when the creature is gone, the editors, the
// core button, the line, the camera's hints and Escape. Once per frame
// p_Draw5: the web around the creature while editing, the band, the
// editors, the widgets, the navigation's panels, the bars' pictures above
// them, the line, and all tooltips last.
//
// Escape closes the first of: the options dialog opened in this update,
// the open manual, the pattern book; else it returns the focus from the
// brain to the body, else stops the simulation (where the level lets the
// player toggle), else asks whether to leave.
//
// Without a player creature F2, End, the snapshot and the web do nothing,
// and no snapshot is taken of a creature without body parts. Keys are read
// with the empty focus owner, so nothing reacts while a text box types.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/object.h"
#include "gui/zelguielement.h"

class c_Creature;
class c_GameWindow;
class c_JsonArray;
class c_NaviMenu;
class c_UndoStack;
class c_WorkshopBodyEditor;
class c_WorkshopBrainEditor;
class c_WorkshopCoreButton;
class c_WorkshopLine;
class c_ZelCanvas;
class c_ZelGuiShape;

class c_TeskWindow : public c_Object {
public:
    static inline const char* const m_AUTOSAVE_SETTING = "autosave_creatures";
    static constexpr int32_t m_FOCUS_BRAIN = 0;
    static constexpr int32_t m_FOCUS_BODY = 1;
    static constexpr int32_t m_KEY_LOG_CREATURE = 113;  // F2
    static constexpr int32_t m_LAST_STAGE = 11;
    static constexpr float m_BAND_HEIGHT = 60;
    static inline const std::string m_FOCUS_SOUND_BRAIN = "sfx/ui/brain_open.ogg";
    static inline const std::string m_FOCUS_SOUND_BODY = "sfx/ui/brain_close.ogg";
    static constexpr float m_FOCUS_VOLUME = 0.7f;
    // The creature file folder and ending of the file dialog.
    static inline const std::string m_CREATURE_FOLDER = "creatures/";
    static inline const std::string m_CREATURE_EXTENSION = ".json";

    // The game screen that owns the workshop (and so outlives it).
    c_GameWindow* m_game = nullptr;
    Ref<c_NaviMenu> m_navigation;
    Ref<c_WorkshopBodyEditor> m_bodyEditor;
    Ref<c_UndoStack> m_undoStack;
    Ref<c_WorkshopBrainEditor> m_brainEditor;
    int32_t m_focus = m_FOCUS_BODY;
    Ref<c_WorkshopCoreButton> m_coreButton;
    int32_t m_loadStage = 0;
    Ref<c_ZelGuiShape> m_toolbarBand;
    t_GuiList m_guiList;
    Ref<c_WorkshopLine> m_innervationLine;
    bool m_loaded = false;
    // An undo or redo came after the marks were read into the history: the
    // snapshot of this update skips the marks still standing.
    bool m_marksTaken = false;

    static Ref<c_TeskWindow> m_new(c_GameWindow* game);

    // One loading stage per call.
    void p_UpdateLoading();
    void p_Update2(const Ref<c_ZelCanvas>& canvas);
    void p_Draw5(const Ref<c_ZelCanvas>& canvas);

    // The game's live flag and player creature (null when none).
    bool p_live() const;
    c_Creature* p_creature() const;

    // 1 the body editor, 0 the brain editor; another value is only kept.
    // The same focus again does nothing unless forced, nor anything before
    // both editors exist.
    void p_SetFocus(int32_t focus, bool force);
    void p_ToggleFocus();
    // The brain editor's "Brain" button was pressed.
    void p_HandleNeuronButtonPress();
    // The game went live or back to editing.
    void p_UpdateLive();
    void p_UpdateMenus(const Ref<c_ZelCanvas>& canvas);
    void p_UpdateControls();
    void p_UpdateCreatureSaving();
    // The creature file dialog, in load mode where the level forbids saving
    // or while live. It and the race set-up dialog ask the game screen's
    // leave question.
    void p_OpenFileModal();
    void p_OpenContestantModal();
    void p_OpenOptionsModal();
    // The older / newer snapshot rebuilt as the player creature. Edits the
    // editors marked in their last update get their step first, and so does
    // a muscle still open (begun in click mode), which stays on the creature
    // like a finished one: the undo then takes back exactly that muscle. An
    // edit a body or brain tool still holds (a carried limb, a paint stroke,
    // a dragged soma, a connect drag) is dropped, since the snapshot
    // replaces the creature: the undo itself adds no step and the redo
    // history stays.
    void p_Undo();
    void p_Redo();
    // Before the game changes between editing and playing, and before it
    // quits (quitting): the body tools cleared, and the brain tools too when
    // going back to editing or quitting (a tool holding an edit, a stroke, a
    // soma dragged to a new tile, an open muscle, finishes it and raises its
    // mark; a connect drag ends without growing; a carried limb gives the
    // creature back as before the pick-up), then every mark standing
    // recorded at once as this side records it (the whole creature while
    // editing, its brain while live), so nothing made just before the switch
    // or the quit is lost. The next update's snapshot passes over those
    // marks.
    void p_RecordPendingEdits(bool quitting);
    // A limb carried off the creature whose carry ended without the limb put
    // down: the creature is rebuilt from its file of before the pick-up,
    // the muscles the cut took included, and adds no step. Run after each
    // part of the update that can end a carry and before the creature goes
    // live, an undo replaces it or a quit writes it.
    void p_GiveBackCarried();
    void p_DrawSpiderweb(const Ref<c_ZelCanvas>& canvas);

private:
    // The snapshot of the marks already raised, then the body and brain
    // tools cleared without a step of their own.
    void p_SettleEditsForHistory();
    // The snapshot of an undo or redo queued as the creature to build; a
    // carried limb the settling let go of goes with the creature it
    // replaces, or, with no snapshot, is given back.
    void p_LoadStep(const Ref<c_JsonArray>& snapshot);
    // The game screen's leave question, for the dialogs that ask to leave.
    std::function<std::string()> p_LeaveQuestion() const;
};
