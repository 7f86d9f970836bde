// The small application object the executable runs until the game's own
// application exists: it clears the window, logs the input it receives and
// ends the program when the window is closed.
#pragma once

#include "engine/app.h"

class HostMinimalApp : public c_App {
public:
    void p_OnCreate() override;
    void p_OnUpdate() override;
    void p_OnRender() override;

private:
    float m_lastX = -1, m_lastY = -1;
};
