// The modify tool of the brain editor (see editors/braintool.h): it cycles
// synapse types, a soma's first option or a neurite's type with Tab and
// steps synapse strength with the wheel, one entry per step however many
// synapses the piece has.
#pragma once

#include <cstdint>
#include <vector>

#include "editors/braintool.h"

class c_Synapse;

class c_BrainToolModify : public c_BrainTool {
public:
    static constexpr int32_t m_KEY_TAB = 9;
    std::vector<float> m_strengthSteps;

    void p_Init() override;
    void p_Clear() override {}
    void p_FlipSynapse(const Ref<c_Synapse>& synapse, bool reverse);
    void p_FlipCellOption(c_Biobit* piece, bool reverse);
    void p_FlipNeuriteType(c_Biobit* piece, int32_t type);
    // The strength steps from the synapse's strength; true when it changed.
    bool p_ChangeSynapseStrength(const Ref<c_Synapse>& synapse, int32_t steps);
    // Tab over the hovered piece.
    void p_Tab(bool reverse);
    // The wheel over the hovered piece: the shared strength moves by steps.
    void p_Wheel(int32_t steps);
    void p_Update2(const Ref<c_ZelCanvas>& canvas) override;
};
