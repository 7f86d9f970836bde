#include "editors/mapeditwindow.h"

Ref<c_MapEditWindow> bb_mapeditwindows_mapedit;

Ref<c_MapEditWindow> c_MapEditWindow::m_new() { return bb_New<c_MapEditWindow>(); }

void c_MapEditWindow::p_Init() {}

void c_MapEditWindow::p_Update() {}

void c_MapEditWindow::p_Cleanup() {}

void c_MapEditWindow::p_Draw3() {}
