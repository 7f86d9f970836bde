// The move tool of the brain editor (see editors/braintool.h): it drags a
// soma to another tile or ganglion and regrows its inputs.
#pragma once

#include <vector>

#include "editors/braintool.h"
#include "neuro/brain.h"

class c_Image2;

class c_BrainToolMove : public c_BrainTool {
public:
    Ref<c_Image2> m_cursorImage;
    bool m_hasMoved = false;
    Ref<c_Biobit> m_draggedBit;
    std::vector<Ref<c_Biobit>> m_regrowBits;
    bool m_ctrlMode = false;
    bool m_connectMode = false;

    static bool m_IsBitMovable(const c_Biobit* bit);
    void p_Init() override;
    void p_Clear() override { p_DropMovedCell(); }
    // The dragged soma and the inputs to regrow were the old brain's: they
    // go without the mark a drop raises.
    void p_CreatureReplaced() override;
    void p_DropMovedCell();
    // Places the dragged soma on a tile it fits and cuts back its inputs.
    bool p_PlaceDragged(const Ref<c_HexTile>& tile);
    // The drop: regrow the inputs, or delete a deletable soma dropped off the brain.
    void p_Drop(bool onBrain);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};
