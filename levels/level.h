// A level, in the least form the shell needs: its debug text display.
#pragma once

#include <string>

#include "core/object.h"

class c_ZelGuiLabel;
class c_Timer;

class c_Level : public c_Object {
public:
    Ref<c_ZelGuiLabel> m_debugLabel;
    Ref<c_Timer> m_debugTimer;

    static Ref<c_Level> m_new();
    // Shows text in the debug label and restarts its display timer; nothing
    // happens without a debug label.
    void p_ShowDebugText(const std::string& text);
};
