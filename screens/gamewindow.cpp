#include "screens/gamewindow.h"

#include "levels/level.h"

Ref<c_GameWindow> bb_gamewindows_game;

Ref<c_GameWindow> c_GameWindow::m_new() { return bb_New<c_GameWindow>(); }

void c_GameWindow::p_SetLevel(const std::string& path) { m_levelPath = path; }

void c_GameWindow::p_Init() {}

void c_GameWindow::p_Update() {}

void c_GameWindow::p_Cleanup() {}

void c_GameWindow::p_Draw3() {}
