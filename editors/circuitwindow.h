// The brain editor, in its least form: loaded at once, never changing the
// brain, no paint tool, no palette and no "Brain" button (widths 0),
// nothing drawn. The editor with its view and tools comes with the brain
// editor itself.
#pragma once

#include <string>

#include "screens/workshopeditors.h"

class c_CircuitWindow : public c_Object, public c_WorkshopBrainEditor {
public:
    // The workshop that owns the editor (and so outlives it).
    c_TeskWindow* m_workshop = nullptr;
    bool m_focused = false;

    static Ref<c_CircuitWindow> m_new(c_TeskWindow* workshop);

    bool p_Focused() override { return m_focused; }
    void p_SetFocused(bool focused) override { m_focused = focused; }
    bool p_Changed() override { return false; }
    bool p_Loaded() override { return true; }
    void p_UpdateLoading() override {}
    void p_Update2(const Ref<c_ZelCanvas>&) override {}
    void p_Draw5(const Ref<c_ZelCanvas>&) override {}
    void p_ClearTools() override {}
    void p_LoseFocus() override {}
    c_LevelPointerPlace p_PointerPlace(const std::string&) override { return c_LevelPointerPlace::m_None(); }

    bool p_CanEditBrain() override;
    void p_OpenPaintTool() override {}
    bool p_PaintToolActive() override { return false; }
    bool p_IsDetailPanelOpen() override { return false; }
    int32_t p_PaletteRightIcons() override { return 0; }
    float p_PaletteDrawX() override { return 0; }
    float p_PaletteWidth() override { return 0; }
    float p_BrainButtonBarWidth() override { return 0; }
    std::string p_PaintType() override { return ""; }
    c_LevelPointerPlace p_BrainButtonPlace() override { return c_LevelPointerPlace::m_None(); }
};
