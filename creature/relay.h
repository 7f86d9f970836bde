// Relay neurons: the link between a body part that talks to the brain
// (organs, muscles, lights) and its neuron, a soma of the creature's brain.
// Sensory organs excite it by opening its channels; its voltage drives
// muscles, jets and lights. A body part made anew creates its neuron on the
// free tile nearest to its direction around the creature; one rebuilt from a
// creature file finds it again by id. Relay neurons may never be deleted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

class c_Biobit;
class c_Brain;
class c_Creature;

class c_Relay : public c_Object {
public:
    static inline const std::string m_DEFAULT_SCRIPT = "soma_default.mc";

    Ref<c_Biobit> m_neuron;
    std::string m_neuronScript = m_DEFAULT_SCRIPT;
    // The creature owns both the brain and the body part; the relay only
    // refers to the brain.
    WeakRef<c_Brain> m_brain;
    std::string m_customGraphic;

    static Ref<c_Relay> m_new();
    void p_Init15(const Ref<c_Brain>& brain);
    Ref<c_Brain> p_brain() const { return m_brain.lock(); }
    // Makes the neuron (once) in the brain's current ganglion, searching
    // outward from 171 px in the direction angleDegrees.
    virtual void p_CreateNeuron(float angleDegrees);
    // Binds the neuron to the first biobit of the brain with that id.
    bool p_FindNeuron(int32_t id);

    // "" while new relay neurons of these cell types, made one after
    // another, would each find room in the brain's current ganglion
    // (c_BiobitGenerator::m_RoomFor), or when there is no brain to make
    // them in; otherwise the message for the player. A neuron made where
    // there is none stands on no tile and is lost at the brain's next
    // upkeep, so the body editor asks this before an edit that makes them.
    static std::string m_PastBrainRoom(const c_Brain* brain, const std::vector<std::string>& types);
};

// The role a relay neuron plays in the brain, as the renaming shows it: the
// start of its name and its cell graphic.
struct c_RelayRole {
    const char* m_prefix;
    const char* m_graphic;
};
inline constexpr c_RelayRole k_RELAY_MOTOR{"Motor ", "cell_motor.svg"};
inline constexpr c_RelayRole k_RELAY_SENSORY{"Sensory ", "cell_sensory.svg"};
inline constexpr c_RelayRole k_RELAY_INTERNEURON{"Interneuron ", "cell_basic.svg"};

// Renames the creature's neurons by role: an innervated organ's neuron by
// the role its kind gives it (creature/organkinds.h), a muscle's as motor,
// every other soma as an interneuron.
void bb_obfusticatecreature_ObfusticateCreature(const Ref<c_Creature>& creature);
