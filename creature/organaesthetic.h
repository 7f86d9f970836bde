// The aesthetic organ marks decoration parts: light (density 0.025, little
// drag), touching nothing but water currents while alive, and colliding with
// everything again as debris once dead. Limbs can no longer be attached to
// its parts.
#pragma once

#include "creature/organ.h"

class c_OrganAesthetic : public c_Organ {
public:
    static constexpr float m_DENSITY = 0.025f;
    static constexpr float m_DRAG = 0.25f;

    void p_OnAddBranch(c_Branch* part) override;
    // In place of the base update (no contacts, no sprites): parts that died
    // or are no longer alive collide with everything.
    void p_Update() override;
};
