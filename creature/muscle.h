// Muscles, in the least form the brain needs of them so far: a muscle is a
// relay whose neuron is its motor cell. Motor units and joints come with the
// creature's body.
#pragma once

#include "neuro/relay.h"

class c_Muscle : public c_Relay {
public:
    static Ref<c_Muscle> m_new() { return bb_New<c_Muscle>(); }
};
