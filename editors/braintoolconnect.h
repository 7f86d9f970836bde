// The connect tool of the brain editor (see editors/braintool.h), the
// default tool while editing: it grows neurites along a greedy path and
// ends them in a synapse on another cell.
#pragma once

#include "editors/braintool.h"
#include "neuro/brain.h"

class c_Image2;

class c_BrainToolConnect : public c_BrainTool {
public:
    Ref<c_Image2> m_cursorImage;
    Ref<c_Biobit> m_startBit;
    t_HexTileList m_path;
    bool m_hasPath = false;

    void p_Init() override;
    void p_Clear() override;
    void p_UpdatePathList();
    // Grows along the path (goal first) from start; the last piece grown,
    // start when nothing grew, null for an empty path.
    Ref<c_Biobit> p_GrowAlongPath(const t_HexTileList& path, const Ref<c_Biobit>& start);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};
