// What a level asks of the layers above it. levels/ includes nothing above
// itself: the game screen that plays a level implements c_LevelScreen and
// hands itself to its level; the application installs its voice-line
// controller as c_LevelLines, and the workshop its autosave hook in
// c_LevelHooks. A level without a screen (the world map makes one per listed
// level, only to run its setinfo entry) logs and skips every command that
// needs one.
//
// A screen that lacks a part (the least game screen has no workshop, no
// dialogs and no HUD navigation) answers "nothing there": focus 1 (the body
// editor), category "n/a", paint type "", symmetry off, no objective panel,
// no pointer place, no results; the commands that change such a part do
// nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/object.h"

class c_Creature;
class c_DishEngine;
class c_LevelObjective;
class c_ZelCanvas;

// Where the tutorial pointer should point for a place and a target: at the
// centre of a screen rectangle, nowhere (the pointer is hidden), or nothing
// (the pointer keeps its state).
class c_LevelPointerPlace {
public:
    static constexpr int32_t m_NONE = 0;
    static constexpr int32_t m_HIDE = 1;
    static constexpr int32_t m_RECT = 2;

    int32_t m_kind = m_NONE;
    float m_x = 0.0f, m_y = 0.0f, m_width = 0.0f, m_height = 0.0f;

    static c_LevelPointerPlace m_None() { return {}; }
    static c_LevelPointerPlace m_Hide() {
        c_LevelPointerPlace p;
        p.m_kind = m_HIDE;
        return p;
    }
    // The element whose drawn box starts at (x, y) with that size.
    static c_LevelPointerPlace m_Rect(float x, float y, float width, float height) {
        c_LevelPointerPlace p;
        p.m_kind = m_RECT;
        p.m_x = x;
        p.m_y = y;
        p.m_width = width;
        p.m_height = height;
        return p;
    }
};

class c_LevelScreen {
public:
    using t_Results = std::map<std::string, std::string>;

    // Workshop focus values.
    static constexpr int32_t m_FOCUS_BRAIN = 0;
    static constexpr int32_t m_FOCUS_BODY = 1;

    virtual ~c_LevelScreen() = default;
    // The dish of the game screen; null until the screen has made it.
    virtual Ref<c_DishEngine> p_LevelDish() = 0;
    virtual Ref<c_ZelCanvas> p_LevelCanvas() = 0;
    // Playing (true) or editing in the workshop (false).
    virtual bool p_LevelLive() = 0;
    virtual void p_LevelSetLive(bool live) = 0;
    // The player creature, or null.
    virtual Ref<c_Creature> p_LevelPlayerCreature() = 0;
    virtual void p_LevelSetPlayerCreature(const Ref<c_Creature>& creature) = 0;
    // Hides the workshop's pattern window at once (shown off, fade 0, its
    // button state cleared).
    virtual void p_LevelHidePatternWindow() = 0;

    // The workshop's focus: m_FOCUS_BODY (the body editor) or m_FOCUS_BRAIN.
    virtual int32_t p_LevelFocus() = 0;
    // Moves the focus without force: the current focus again does nothing.
    virtual void p_LevelSetFocus(int32_t focus) = 0;
    // The lower-cased cell type the brain editor paints; "" when none.
    virtual std::string p_LevelPaintType() = 0;
    // The lower-cased title of the body editor's selected category; "n/a".
    virtual std::string p_LevelEditorCategory() = 0;
    virtual bool p_LevelEditorSymmetry() = 0;
    // The workshop undo stack keeps at most that many steps.
    virtual void p_LevelSetUndoLimit(int32_t limit) = 0;
    // Opens the creature file dialog / the race set-up dialog.
    virtual void p_LevelOpenFileDialog() = 0;
    virtual void p_LevelOpenContestantDialog() = 0;
    // The race set-up dialog's results ("contestant" + i and
    // "contestantjson" + i); empty while there are none.
    virtual t_Results p_LevelContestantResults() = 0;
    // The HUD's objective panel, or null.
    virtual Ref<c_LevelObjective> p_LevelObjective() = 0;
    // "" hides the GIF popout; another path opens it with the title.
    virtual void p_LevelSetGifPopout(const std::string& path, const std::string& title) = 0;
    // Where the tutorial pointer should point for a lower-cased place and
    // target of the workshop and HUD ("body", "cells", "creature", "hud").
    virtual c_LevelPointerPlace p_LevelPointerPlace(const std::string& place, const std::string& target) = 0;
    // Asks the player whether to return to the main menu.
    virtual void p_LevelOpenReturnHomePrompt() = 0;

    // What the level tells p_LevelDid.
    static inline const std::string m_DID_TEXT = "text";
    static inline const std::string m_DID_ROOM = "room";
    static inline const std::string m_DID_OBJECTIVE = "objective";
    static inline const std::string m_DID_POINTER = "pointer";
    // The level has just shown a message (m_DID_TEXT, the message), turned
    // down a room (m_DID_ROOM, its name and why), set its objective
    // (m_DID_OBJECTIVE, the text shown) or pointed or hidden its tutorial
    // pointer (m_DID_POINTER). One update may do each several times, which
    // a look after the update would not see; a screen that keeps a record
    // of what the level does (the level runner) notes each here. The game
    // screen shows the HUD as it is and needs nothing.
    virtual void p_LevelDid(const std::string& /*what*/, const std::string& /*detail*/) {}
};

// The voice-line controller as a level sees it. Lines are named by id in a
// set ("" names the default set); each id plays at most once until the
// controller forgets them.
class c_LevelLines {
public:
    virtual ~c_LevelLines() = default;
    // Queues the line (a missing line or recording is ignored); with
    // interrupt the waiting lines are dropped and the playing one fades out.
    virtual void p_LinesQueue(const std::string& id, const std::string& set, bool interrupt) = 0;
    // Drops the waiting lines; the playing one plays on.
    virtual void p_LinesEmpty() = 0;
    // The next line starts no sooner than ms from now.
    virtual void p_LinesDelay(int32_t ms) = 0;
    // The playing line fades out and stops.
    virtual void p_LinesInterrupt() = 0;
    // A line plays now.
    virtual bool p_LinesPlaying() = 0;
    // Lines wait in the queue (also while the start delay runs).
    virtual bool p_LinesWaiting() = 0;
    virtual void p_LinesSetDefaultSet(const std::string& set) = 0;
    // Every line may play once more.
    virtual void p_LinesForget() = 0;
    // The level's lines end: the waiting ones are dropped, the playing one
    // stops with its subtitle at once, and the subtitles stand where they
    // always do again.
    virtual void p_LinesEnd() = 0;
    // Subtitles stand wholly above screen row y (the top of the level's end
    // screen) while y is 0 or more; a negative y lets them stand where they
    // always do.
    virtual void p_LinesKeepAbove(float y) = 0;
};

class c_LevelHooks {
public:
    // Empties the workshop's autosaved creature, so the next level does not
    // start from this level's creature. Installed by the workshop; without
    // it a level's end empties nothing.
    static inline std::function<void()> m_clearAutosave;
    // The voice lines (installed by the application over its controller,
    // held weakly); the line commands log and do nothing without them.
    static inline std::weak_ptr<c_LevelLines> m_lines;
};
