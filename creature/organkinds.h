// The organ kinds, in least form: each kind sets the flags the factory and
// the brain rely on. Their sensing and acting come with the organ behaviours.
#pragma once

#include "creature/organ.h"

class c_OrganAesthetic : public c_Organ {};

class c_OrganTouch : public c_Organ {
public:
    bool m_intangible = false;
    c_OrganTouch() {
        m_hasNeuron = true;
        m_listensToContacts = true;
    }
};

class c_OrganSight : public c_Organ {
public:
    int32_t m_rayCount = 5;
    float m_rayAngleFactor = 50.0f;
    float m_rayLength = 150.0f;
    c_OrganSight() { m_hasNeuron = true; }
};

class c_OrganOrientation : public c_Organ {
public:
    float m_referenceAngle = -1.0f;
    c_OrganOrientation() { m_hasNeuron = true; }
};

class c_OrganBalloon : public c_Organ {
public:
    float m_inflationPoints[3] = {-80.0f, -68.0f, -10.0f};
    float m_inflation = 1.0f;
    float m_buoyancyFactor = -2.0f;
    c_OrganBalloon() { m_hasNeuron = true; }
};

class c_OrganSucker : public c_Organ {
public:
    c_OrganSucker() {
        m_hasNeuron = true;
        m_listensToContacts = true;
    }
};

class c_OrganHarpoon : public c_Organ {
public:
    float m_ropeFrequency = 0.05f;
    c_OrganHarpoon() {
        m_hasNeuron = true;
        m_listensToContacts = true;
    }
};

// The jet pushes its part along the part's facing by its neuron's activation.
class c_OrganJet : public c_Organ {
public:
    float m_thrust = 40.0f;
    c_OrganJet() {
        m_hasNeuron = true;
        m_isJet = true;
        m_organName = "jet";
    }
    static Ref<c_OrganJet> m_new() { return bb_New<c_OrganJet>(); }
    void p_UpdateSelf() override;
};

class c_OrganTooth : public c_Organ {
public:
    float m_damage = 2.5f;
    c_OrganTooth() { m_listensToContacts = true; }
};

class c_OrganLarynx : public c_Organ {
public:
    float m_value = -50.0f;
    std::string m_call;
    c_OrganLarynx() { m_hasNeuron = true; }
    // "larynx", one separator, a call name whose sound file exists.
    static bool m_ValidLarynx(const std::string& name);
};

class c_OrganMouth : public c_Organ {
public:
    float m_biteDamage = 2.5f;
    bool m_eatsBranches = true;  // "carni"
    bool m_eatsItems = true;     // "herbi"
    c_OrganMouth() { m_listensToContacts = true; }
};
