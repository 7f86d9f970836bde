// The body editor, in its least form: loaded at once, never changing the
// creature, no tools and no bars (widths 0), nothing drawn, nothing
// hovered. The editor with its tools comes with the body editor itself.
#pragma once

#include <string>

#include "screens/workshopeditors.h"

class c_BodyWindow : public c_Object, public c_WorkshopBodyEditor {
public:
    // The workshop that owns the editor (and so outlives it).
    c_TeskWindow* m_workshop = nullptr;
    bool m_focused = false;
    bool m_symmetry = false;
    c_WorkshopHover m_hovered;

    static Ref<c_BodyWindow> m_new(c_TeskWindow* workshop);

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

    bool p_CanEditBody() override;
    void p_ActivateLimbTool() override {}
    bool p_Symmetry() override { return m_symmetry; }
    void p_ToggleSymmetry() override { m_symmetry = !m_symmetry; }
    float p_CategoryBarWidth() override { return 0; }
    std::string p_CategoryName() override { return "n/a"; }
    const c_WorkshopHover& p_Hovered() override { return m_hovered; }
};
