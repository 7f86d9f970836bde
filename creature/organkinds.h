// The organ kinds. The sensing kinds, the jet, the harpoon, the balloon, the
// larynx and the aesthetic organ live in their own files; the feeding kinds
// below are in least form: they set the flags the factory and the brain rely
// on and save their own members, and take every touch quietly until their
// behaviours come.
#pragma once

#include "core/json.h"
#include "creature/organ.h"
#include "creature/organaesthetic.h"
#include "creature/organballoon.h"
#include "creature/organharpoon.h"
#include "creature/organjet.h"
#include "creature/organlarynx.h"
#include "creature/organsense.h"

// A listening kind whose touch behaviour is not there yet.
#define VT_ORGAN_TOUCHES_NOTHING                                             \
    void p_OnTouch(b2Fixture*, c_Branch*, b2Fixture*, c_Branch*) override {} \
    void p_OnTouch2(b2Fixture*, c_Branch*, b2Fixture*, c_Item*) override {}  \
    void p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture*) override {}

class c_OrganSucker : public c_Organ {
public:
    c_OrganSucker() {
        m_hasNeuron = true;
        m_listensToContacts = true;
    }
    VT_ORGAN_TOUCHES_NOTHING
};

class c_OrganTooth : public c_Organ {
public:
    float m_damage = 2.5f;
    c_OrganTooth() { m_listensToContacts = true; }
    VT_ORGAN_TOUCHES_NOTHING
    void p_SetFromJson(const c_JsonObject& json) override { m_damage = json.p_GetFloat("damage", m_damage); }
    void p_AddToJson(c_JsonObject& json) const override { json.p_SetFloat("damage", m_damage); }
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
