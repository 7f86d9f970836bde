// The jet: a motor organ that squeezes and relaxes with the voltage of its
// relay neuron and pushes its parts backwards (toward their angle + 180
// degrees) in proportion to how fast it squeezes, blowing a stream of
// bubbles while it does. A steady voltage gives no push; relaxing pushes the
// other way at 30 % strength.
#pragma once

#include <string>

#include "creature/organ.h"
#include "geom/vector.h"

class c_EmitterBubbleStream;

class c_OrganJet : public c_Organ {
public:
    static inline const std::string m_KIND = "jet";
    static inline const std::string m_SCRIPT = "soma_motor_jet.mc";
    static inline const std::string m_BUBBLE_DRAWING = "gfx/effects/bubble.svg";
    // A change of the contraction at or below this per update pushes nothing.
    static constexpr float m_MIN_CHANGE = 0.003f;

    Ref<c_EmitterBubbleStream> m_bubbles;
    Ref<c_Vector2> m_activationRange = c_Vector2::m_new2(-50.0f, 10.0f);  // mV of activation 0 and 1
    float m_contraction = 0.0f;
    float m_force = 5.0f;
    // The thrust of the last update (for the dish's debug lines and tests).
    float m_lastThrust = 0.0f;

    c_OrganJet() {
        m_hasNeuron = true;
        m_organName = m_KIND;
        m_neuronScript = m_SCRIPT;
    }
    ~c_OrganJet() override;
    static Ref<c_OrganJet> m_new() { return bb_New<c_OrganJet>(); }

    // 0 at or below the low end, 1 at or above the high end, linear between,
    // to 4 decimals; 0 without a neuron or with a voltage that is no number.
    float p_JetActivation() const;
    void p_InitializeSelf() override;
    void p_DestroySelf() override;
    void p_UpdateSelf() override;
};
