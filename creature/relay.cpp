/*
 * Gives a body part its neuron, either newly made in the brain's current ganglion or looked up by
 * id, and renames a whole creature's neurons by role. p_Init15 must run first: the brain it stores
 * is what p_CreateNeuron and p_FindNeuron lock, and without it both leave m_neuron as it was. The
 * renaming works on the creature instead, visiting organs, then muscles, then the remaining somas
 * of the brain.
 */
#include "creature/relay.h"

#include <unordered_set>

#include "content/biobitgenerator.h"
#include "core/printlog.h"
#include "core/text.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/cellnames.h"

Ref<c_Relay> c_Relay::m_new() { return bb_New<c_Relay>(); }

void c_Relay::p_Init15(const Ref<c_Brain>& brain) { m_brain = brain; }

void c_Relay::p_CreateNeuron(float angleDegrees) {
    Ref<c_Brain> brain = p_brain();
    // A relay that already has a neuron keeps it, so a second call cannot put a duplicate in the
    // brain.
    if (m_neuron || !brain) return;
    Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(m_neuronScript);
    Ref<c_Biobit> neuron = type ? type->p_MakeBiobit(brain, nullptr, nullptr, nullptr) : nullptr;
    if (!neuron) return;
    m_neuron = neuron;
    // Without a current ganglion the neuron is still bound to the relay, but gets no tile.
    if (brain->m_currentGanglion)
        neuron->p_PlaceAtTile(brain->m_currentGanglion->p_FindOpenTile(angleDegrees, neuron.get()), false);
    if (!m_customGraphic.empty()) {
        neuron->m_graphic = m_customGraphic;
        neuron->m_hasCustomGraphic = true;
    }
    neuron->m_canDelete = false;
}

bool c_Relay::p_FindNeuron(int32_t id) {
    Ref<c_Brain> brain = p_brain();
    // An id of 0 or less fails without a search. On failure m_neuron keeps its earlier value.
    if (id > 0 && brain) {
        if (Ref<c_Biobit> b = brain->p_GetBiobitByID(id)) {
            m_neuron = b;
            return true;
        }
    }
    bb_printlog_PrintLog("FAILED to find neuron with id " + bb_text_FromInt(id));
    return false;
}

std::string c_Relay::m_PastBrainRoom(const c_Brain* brain, const std::vector<std::string>& types) {
    if (!brain || types.empty()) return "";
    if (brain->m_currentGanglion && c_BiobitGenerator::m_RoomFor(*brain->m_currentGanglion, types)) return "";
    return "The brain's current ganglion has no room for the new neurons.";
}

namespace {

// The name of the neuron's cell: the name of its cell's soma, or of the
// neuron itself when the cell has none (a neuron is its cell's soma).
std::string threeLetterName(const c_Biobit& neuron) {
    const c_Biobit* soma = neuron.m_cell ? neuron.m_cell->p_GetSoma() : nullptr;
    return c_CellNameData::m_Get(soma ? soma->m_id : neuron.m_id);
}

void rename(c_Biobit& neuron, const c_RelayRole& role) {
    // The old name is replaced, not extended, so running the renaming again does not pile up
    // prefixes.
    neuron.m_name = role.m_prefix + threeLetterName(neuron);
    neuron.m_graphic = role.m_graphic;
    neuron.m_hasCustomGraphic = true;
}

}  // namespace

void bb_obfusticatecreature_ObfusticateCreature(const Ref<c_Creature>& creature) {
    if (!creature) return;
    // Neurons already named by a body part; the last loop skips them, or it would turn them all
    // into interneurons.
    std::unordered_set<const c_Biobit*> handled;
    for (const Ref<c_Branch>& branch : creature->m_branches) {
        if (!branch || !branch->m_organ) continue;
        const c_Organ& organ = *branch->m_organ;
        if (!organ.m_hasNeuron || !organ.m_neuron) continue;
        rename(*organ.m_neuron, organ.p_RelayRole());
        handled.insert(organ.m_neuron.get());
    }
    for (const Ref<c_Muscle>& muscle : creature->m_muscles) {
        if (!muscle || !muscle->m_neuron) continue;
        // Muscles come after organs, so a neuron held by both ends up as motor.
        rename(*muscle->m_neuron, k_RELAY_MOTOR);
        handled.insert(muscle->m_neuron.get());
    }
    if (!creature->m_brain) return;
    for (const Ref<c_Biobit>& b : creature->m_brain->m_biobits)
        if (b->p_soma() && !handled.count(b.get())) rename(*b, k_RELAY_INTERNEURON);
}
