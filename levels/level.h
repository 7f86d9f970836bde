// A level, in the least form the shell needs: its debug text display and
// its feature flags.
#pragma once

#include <string>

#include "core/object.h"
#include "creature/levelflags.h"

class c_ZelGuiLabel;
class c_Timer;

class c_Level : public c_Object {
public:
    Ref<c_ZelGuiLabel> m_debugLabel;
    Ref<c_Timer> m_debugTimer;
    // Every flag on from the start, so the level script's first lines
    // already see them; the game screen installs them as the current set
    // (c_LevelFlags::m_SetCurrent) while the level runs.
    Ref<c_LevelFlags> m_flags = c_LevelFlags::m_new();

    static Ref<c_Level> m_new();
    // Shows text in the debug label and restarts its display timer; nothing
    // happens without a debug label.
    void p_ShowDebugText(const std::string& text);
    // The flag's value; false for a name never set (case matters).
    bool p_IsEnabled2(const std::string& name) const { return m_flags->p_IsEnabled2(name); }
};
