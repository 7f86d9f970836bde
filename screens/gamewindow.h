// The game-screen mode. In this least form it is an empty mode that records
// the level script it was started with; the level, the dish and the
// workshop come with the screens that own them.
#pragma once

#include <string>

#include "gui/gamemode.h"

class c_Level;

class c_GameWindow : public c_GameMode {
public:
    Ref<c_Level> m_level;
    std::string m_levelPath;

    static Ref<c_GameWindow> m_new();
    void p_SetLevel(const std::string& path);

    void p_Init() override;
    void p_Update() override;
    void p_Cleanup() override;
    void p_Draw3() override;
};

// The latest game screen.
extern Ref<c_GameWindow> bb_gamewindows_game;
