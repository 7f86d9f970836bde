// The map-editor mode. In this least form it is an empty mode; the editor's
// tools come with the editor itself.
#pragma once

#include "gui/gamemode.h"

class c_MapEditWindow : public c_GameMode {
public:
    static Ref<c_MapEditWindow> m_new();

    void p_Init() override;
    void p_Update() override;
    void p_Cleanup() override;
    void p_Draw3() override;
};

// The latest map editor.
extern Ref<c_MapEditWindow> bb_mapeditwindows_mapedit;
