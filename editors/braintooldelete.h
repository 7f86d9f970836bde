// The delete tool of the brain editor (see editors/braintool.h): it removes
// the hovered piece with the right button or Delete; either also empties the
// selection. A right press that a widget took (the cursor busy) is left to
// that widget.
#pragma once

#include <cstdint>

#include "editors/braintool.h"

class c_BrainToolDelete : public c_BrainTool {
public:
    static constexpr int32_t m_KEY_DELETE = 46;

    void p_Init() override { m_toolName = "delete"; }
    void p_Clear() override {}
    // Deletes the hovered piece as the rules say; shift: only the piece.
    void p_DeleteHovered(bool shift);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};
