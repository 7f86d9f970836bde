// The organ kinds, in least form: each kind sets the flags the factory and
// the brain rely on, and saves its own members. Their sensing and acting come
// with the organ behaviours; until then the kinds that listen to contacts
// take every touch quietly.
#pragma once

#include "core/json.h"
#include "creature/organ.h"

// A listening kind whose touch behaviour is not there yet.
#define VT_ORGAN_TOUCHES_NOTHING                                             \
    void p_OnTouch(b2Fixture*, c_Branch*, b2Fixture*, c_Branch*) override {} \
    void p_OnTouch2(b2Fixture*, c_Branch*, b2Fixture*, c_Item*) override {}  \
    void p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture*) override {}

class c_OrganAesthetic : public c_Organ {};

class c_OrganTouch : public c_Organ {
public:
    bool m_intangible = false;
    c_OrganTouch() {
        m_hasNeuron = true;
        m_listensToContacts = true;
    }
    VT_ORGAN_TOUCHES_NOTHING
    void p_SetFromJson(const c_JsonObject& json) override { m_intangible = json.p_GetBool("intangible", false); }
    void p_AddToJson(c_JsonObject& json) const override {
        if (m_intangible) json.p_SetBool("intangible", true);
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
    VT_ORGAN_TOUCHES_NOTHING
};

class c_OrganHarpoon : public c_Organ {
public:
    float m_ropeFrequency = 0.05f;
    c_OrganHarpoon() {
        m_hasNeuron = true;
        m_listensToContacts = true;
    }
    VT_ORGAN_TOUCHES_NOTHING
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
    VT_ORGAN_TOUCHES_NOTHING
    void p_SetFromJson(const c_JsonObject& json) override { m_damage = json.p_GetFloat("damage", m_damage); }
    void p_AddToJson(c_JsonObject& json) const override { json.p_SetFloat("damage", m_damage); }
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
    VT_ORGAN_TOUCHES_NOTHING
    void p_SetFromJson(const c_JsonObject& json) override {
        m_eatsBranches = json.p_GetBool("carni", true);
        m_eatsItems = json.p_GetBool("herbi", true);
    }
    void p_AddToJson(c_JsonObject& json) const override {
        json.p_SetBool("carni", m_eatsBranches);
        json.p_SetBool("herbi", m_eatsItems);
    }
};

#undef VT_ORGAN_TOUCHES_NOTHING
