// The larynx: a motor cell with a call sound of its own ("larynx", one
// separator character, then the call name; the sound is
// "sfx/creatures/call_<name>.wav"). It changes nothing in the dish; the
// brain wires to its relay neuron like any motor cell.
#pragma once

#include <string>

#include "creature/organ.h"

class c_OrganLarynx : public c_Organ {
public:
    static inline const std::string m_SCRIPT = "soma_motor.mc";
    static inline const std::string m_CALL_FOLDER = "sfx/creatures/call_";
    static inline const std::string m_CALL_EXTENSION = ".wav";

    std::string m_call;

    c_OrganLarynx() {
        m_hasNeuron = true;
        m_neuronScript = m_SCRIPT;
    }

    // The call name of a larynx kind name: what follows "larynx" and one
    // separator ("" for "larynx" alone or with only the separator).
    static std::string m_CallName(const std::string& name);
    // Whether a call name may become part of a sound file name: only
    // [a-z0-9_] (names come from creature files and limb scripts).
    static bool m_PlainCallName(const std::string& call);
    // The sound file of a call name.
    static std::string m_CallSoundPath(const std::string& call);
    // A larynx kind: longer than five characters, begins with "larynx", and
    // the call's sound file is plain and loads.
    static bool m_ValidLarynx(const std::string& name);
};
