// The label tool of the brain editor (see editors/braintool.h): it does
// nothing.
#pragma once

#include "editors/braintool.h"

class c_BrainToolLabel : public c_BrainTool {
public:
    void p_Init() override;
    void p_Clear() override {}
    void p_Update2(const Ref<c_ZelCanvas>&) override {}
    void p_Draw5(const Ref<c_ZelCanvas>&) override {}
};
