// Photophores: lights on a creature's body that glow with the voltage of one
// neuron. A photophore is a relay (its neuron lives in the creature's brain)
// driving lights that belong to the creature's body parts; each frame it
// sets every light's "alpha" from the neuron's membrane voltage: dark at
// -70 mV and below, full from -20 mV, in a straight line between.
//
// The creature keeps its photophores, calls p_Update once per frame and
// drops those that are dead. A photophore dies when p_Die is called or when
// its last light has died with its body part; its neuron is killed then.
#pragma once

#include <cstdint>
#include <vector>

#include "creature/relay.h"
#include "geom/vector.h"
#include "scene2d/zellight.h"

class c_Brain;
class c_JsonArray;

class c_Photophore : public c_Relay {
public:
    static inline const std::string m_NEURON_SCRIPT = "soma_photophore.mc";
    // The voltage range over which the light goes from dark to full.
    static constexpr float m_DARK_VOLTAGE = -70.0f;
    static constexpr float m_FULL_VOLTAGE = -20.0f;

    // The lights it drives, shared with the parts that carry them.
    t_LightList m_lights;
    bool m_dead = false;
    // 0 to 1 in steps of 0.0001.
    float m_brightness = 0.0f;

    static Ref<c_Photophore> m_new() { return bb_New<c_Photophore>(); }
    // A photophore of the lights in the brain. With placeNeuron its neuron
    // is made in the direction of the lights' mean position seen from the
    // creature's position.
    static Ref<c_Photophore> m_Create(const t_LightList& lights, const Ref<c_Brain>& brain, bool placeNeuron,
                                      const c_Vector2& creaturePosition);

    // The brightness of a membrane voltage: 0 at -70 mV and below, 1 from
    // -20 mV, rounded to 4 decimals; a voltage that is not a number is dark.
    static float m_Brightness(float voltage);

    // Once per frame: every light's "alpha" follows the neuron; dead lights
    // leave the list, and with the last one gone the photophore dies.
    void p_Update();
    // Kills and forgets the neuron; the photophore is dead.
    void p_Die();

    // Element [9] of the creature file: per photophore "cell" (its neuron's
    // id, only with a neuron) and "lids" (its lights' ids, in order).
    static Ref<c_JsonArray> m_StackToJsonArray(const std::vector<Ref<c_Photophore>>& photophores);
    // Reads element [9] back: per object a photophore in the brain bound to
    // the neuron "cell" (when given) that takes, in the order of
    // creatureLights (the creature's lights part by part), every light whose
    // id is above 0 and listed in "lids", once per time it is listed.
    // Entries that are not objects or have no "lids" array are skipped with
    // a logged line.
    static std::vector<Ref<c_Photophore>> m_JsonArrayToStack(const Ref<c_JsonArray>& array, const Ref<c_Brain>& brain,
                                                             const t_LightList& creatureLights);
};
