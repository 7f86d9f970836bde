// The balloon: a motor organ that sets the buoyancy of its parts from the
// voltage of its relay neuron (empty at −80 mV, normal at −68 mV, full at
// −10 mV) and swells visibly as it follows. The player scales its lift with
// the neuron's "bouyancy" slider.
#pragma once

#include <string>

#include "creature/organ.h"

class c_OrganBalloon : public c_Organ {
public:
    static inline const std::string m_SCRIPT = "soma_motor.mc";

    float m_emptyVoltage = -80.0f;   // target 0 at or below
    float m_normalVoltage = -68.0f;  // target 1
    float m_fullVoltage = -10.0f;    // target 2 at or above
    float m_inflation = 1.0f;        // eases toward the target (the drawing)
    float m_buoyancyFactor = -2.0f;
    float m_target = 1.0f;

    c_OrganBalloon() {
        m_hasNeuron = true;
        m_neuronScript = m_SCRIPT;
    }

    // The target for the neuron's voltage (0, empty, without a neuron or
    // for a voltage that is no number).
    float p_Target() const;
    void p_UpdateSelf() override;
};
