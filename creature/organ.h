// Organs: relay neurons of the brain tied to one or more body parts. Sensory
// kinds open channels of their neuron; motor kinds act on their parts. The
// factory makes an organ of the right kind from its name (limb scripts, the
// limb drawings and the creature file all name organs).
#pragma once

#include <string>
#include <vector>

#include "neuro/relay.h"

class c_Branch;
class c_Brain;
class c_DishEngine;

class c_Organ : public c_Relay {
public:
    bool m_hasNeuron = false;  // the organ gets a relay neuron in the brain
    bool m_listensToContacts = false;
    bool m_isJet = false;  // set by the jet kind only
    c_DishEngine* m_dish = nullptr;
    std::vector<c_Branch*> m_organBranches;  // the creature owns the branches
    std::string m_organName;                 // lower-case kind name
    bool m_destroyed = false;

    static Ref<c_Organ> m_new() { return bb_New<c_Organ>(); }
    // A new organ of the named kind (any letter case), or null with a logged
    // line for a name that matches no kind. cellId > 0 binds the neuron of
    // that id, 0 makes a new one, < 0 attaches none.
    static Ref<c_Organ> m_Create(c_DishEngine* dish, c_Branch* branch, const std::string& name,
                                 const Ref<c_Brain>& brain, int32_t cellId);

    // The neuron's activation in 0..1 from its voltage (0 without a neuron
    // or with a non-finite voltage).
    float p_Activation(float restMv = -65.0f, float fullMv = -20.0f) const;

    void p_AddBranch(c_Branch* branch);
    void p_Reset() { p_ResetSelf(); }
    void p_Destroy();

    virtual void p_DestroySelf() {}
    virtual void p_OnAddBranch(c_Branch*) {}
    virtual void p_InitializeSelf() {}
    virtual void p_ResetSelf() {}
    virtual void p_UpdateSelf() {}
    // Once per physics step.
    virtual void p_Update() { p_UpdateSelf(); }
};

// The kinds are declared with the organ so that holders of an organ can name them.
#include "creature/organkinds.h"
