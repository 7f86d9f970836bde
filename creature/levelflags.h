// Level feature flags: which player-facing features the running level
// allows (changing between editing and playing, dragging, editing body or
// brain, saving and loading, dying, laying eggs, ...). Each is a named on/off
// flag; a level starts with all thirteen on and its script turns them off
// and on with "disable" and "enable". Names compare exactly (case matters);
// a name never set counts as off.
//
// Every part of the game asks through bb_levelflags_IsEnabled, creature code
// included, which is why the flags live here below the level folder: the
// level installs its own flag set as the current one, and without a current
// level every flag answers its default.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/object.h"

using t_LevelFlagMap = std::map<std::string, bool>;

class c_LevelFlag {
public:
    static inline const std::string m_CAN_TOGGLE_LIVE = "can_toggle_live";
    static inline const std::string m_CAN_DRAG = "can_drag";
    static inline const std::string m_CREATURE_AT_START = "creature_at_start";
    static inline const std::string m_CREATURE_ON_PAUSE = "creature_on_pause";
    static inline const std::string m_CREATURE_IS_HATCHED = "creature_is_hatched";
    static inline const std::string m_CREATURE_DEATH = "creature_death";
    static inline const std::string m_FREE_CAMERA = "free_camera";
    static inline const std::string m_EGG_LAYING = "egg_laying";
    static inline const std::string m_EGG_BABIES = "egg_babies";
    static inline const std::string m_EDIT_BRAIN = "edit_brain";
    static inline const std::string m_EDIT_LIMBS = "edit_limbs";
    static inline const std::string m_FILE_SAVE = "file_save";
    static inline const std::string m_FILE_LOAD = "file_load";

    // The thirteen known flags in their order.
    static const std::vector<std::string>& m_Names();
    // Writes the thirteen names into the map, all on.
    static void m_Initialize(t_LevelFlagMap& map);
};

// One level's flags.
class c_LevelFlags : public c_Object {
public:
    t_LevelFlagMap m_flags;

    // All thirteen on.
    static Ref<c_LevelFlags> m_new();
    // The flag's value; false for a name never set.
    bool p_IsEnabled2(const std::string& name) const;
    // Any name is stored (only the thirteen are ever read).
    void p_Enable(const std::string& name) { m_flags[name] = true; }
    void p_Disable(const std::string& name) { m_flags[name] = false; }

    // The flags every part of the game asks: those installed by the running
    // level (held weakly, so a level that is gone leaves the defaults), else
    // a set with every flag at its default. Null clears.
    static void m_SetCurrent(const Ref<c_LevelFlags>& flags);
    static Ref<c_LevelFlags> m_Current();

    static inline WeakRef<c_LevelFlags> m_current;
};

// The current level's flag (its default when no level runs).
bool bb_levelflags_IsEnabled(const std::string& name);
