// What a level asks of the layers above it. levels/ includes nothing above
// itself: the game screen that plays a level implements c_LevelScreen and
// hands itself to its level; the workshop, the voice-line controller and the
// race set-up dialog install the hooks of c_LevelHooks. A level without a
// screen (the world map makes one per listed level, only to run its
// setinfo entry) logs and skips every command that needs one.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/object.h"

class c_Creature;
class c_DishEngine;
class c_ZelCanvas;

class c_LevelScreen {
public:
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
};

class c_LevelHooks {
public:
    using t_Results = std::map<std::string, std::string>;

    // Empties the workshop's autosaved creature, so the next level does not
    // start from this level's creature. Installed by the workshop; without
    // it a level's end empties nothing.
    static inline std::function<void()> m_clearAutosave;
    // Forgets which voice lines were played, so each may play once more in
    // the level that starts loading.
    static inline std::function<void()> m_forgetPlayedLines;
    // Sets the voice-line controller's default line set.
    static inline std::function<void(const std::string&)> m_setLineFolder;
    // The results of the race set-up dialog ("contestant" + i and
    // "contestantjson" + i); empty while there is no dialog.
    static inline std::function<t_Results()> m_contestantResults;
};
