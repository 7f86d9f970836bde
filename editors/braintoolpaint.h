// The paint tool of the brain editor (see editors/braintool.h): it places
// neurons of the palette's type on empty tiles (never on a corner slot, and
// only where the level allows brain editing) and turns a replaceable soma
// into that type; a press on a piece it cannot replace is handed to the
// connect tool.
#pragma once

#include <string>

#include "editors/braintool.h"

class c_BrainToolPaint : public c_BrainTool {
public:
    std::string m_cellPaint;
    bool m_paletteOpen = false;

    void p_Init() override { m_toolName = "cellpaint"; }
    void p_Clear() override;
    // It holds nothing of a creature: the chosen cell type stays.
    void p_CreatureReplaced() override {}
    void p_SetCellPaint(const std::string& name);
    void p_UpdateMenu4(const Ref<c_ZelCanvas>& canvas);
    void p_UpdatePainter();
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};
