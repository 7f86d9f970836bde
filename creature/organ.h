// Organs, in the least form the brain needs of them so far: an organ is a
// relay (it may own a neuron in the brain), has a lower-case kind name and
// knows whether it is the jet, the kind that drives the creature. The eleven
// kinds, their sensing and their updates come with the creature's organs.
#pragma once

#include <string>

#include "neuro/relay.h"

class c_Organ : public c_Relay {
public:
    bool m_hasNeuron = false;  // the organ gets a relay neuron in the brain
    bool m_listensToContacts = false;
    bool m_isJet = false;      // set by the jet kind only
    std::string m_organName;   // lower-case kind name

    static Ref<c_Organ> m_new() { return bb_New<c_Organ>(); }
};

class c_OrganJet : public c_Organ {
public:
    c_OrganJet() {
        m_hasNeuron = true;
        m_isJet = true;
        m_organName = "jet";
    }
    static Ref<c_OrganJet> m_new() { return bb_New<c_OrganJet>(); }
};
