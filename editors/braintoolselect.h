// The select tool of the brain editor (see editors/braintool.h): without
// brain editing it picks pieces.
#pragma once

#include "editors/braintool.h"

class c_Image2;

class c_BrainToolSelect : public c_BrainTool {
public:
    Ref<c_Image2> m_cursorImage;

    void p_Init() override;
    void p_Clear() override {}
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
};
