/*
 * Hands out the installed script answers, or stops fatally when there are none.
 */
#include "neuro/neurotypes.h"

#include "core/fatal.h"

c_NeuroTypes& c_NeuroTypes::m_Get() {
    if (!m_installed)
        hostError("no cell, channel or synapse scripts installed for the neuron model (bb_neurohosts_Install)");
    return *m_installed;
}
