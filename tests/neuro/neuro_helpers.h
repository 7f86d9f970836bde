// Small brains built directly in C++ for the solver, channel and synapse tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "core/printlog.h"
#include "core/random.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/ion.h"
#include "neuro/synapse.h"
#include "neuro/trigger.h"
#include "tests/support/log_capture.h"

namespace neuro_test {

using vt_test::LogCapture;

// A biobit of the given type in the cell, on the tile (x, y, z) of the
// brain's first ganglion, with the defaults a cell script usually gives.
inline Ref<c_Biobit> MakeBit(const Ref<c_Brain>& brain, const Ref<c_Cell>& cell, int32_t type, int32_t id, int32_t x,
                             int32_t y, int32_t z, float capacitance = 0.5f, float resistance = 5.0f) {
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->m_id = id;
    b->p_SetType(type);
    b->m_capacitance = capacitance;
    b->m_resistance = resistance;
    b->m_voltage = -70.0f;
    b->m_cell = cell;
    cell->p_AddBiobit(b.get());
    Ref<c_HexTile> t = brain->m_ganglia.front()->p_TileAtCoord2(x, y, z);
    if (t) b->p_PlaceAtTile(t, true);
    brain->p_AddBiobit(b);
    return b;
}

// A soma with an axon of n bits running north from it.
struct Neuron {
    Ref<c_Cell> cell;
    Ref<c_Biobit> soma;
    std::vector<Ref<c_Biobit>> axon;
};

inline Neuron MakeNeuron(const Ref<c_Brain>& brain, int32_t idBase, int32_t x, int32_t axonBits,
                         bool simulate = false) {
    Neuron n;
    n.cell = brain->p_GetCellByID(brain->p_GetNewCellID());
    n.cell->m_simulateAxons = simulate;
    n.soma = MakeBit(brain, n.cell, c_BiobitType::m_SOMA, idBase, x, -x, 0);
    c_Biobit* prev = n.soma.get();
    for (int32_t i = 0; i < axonBits; ++i) {
        const int32_t y = -x + 1 + (i % 3);
        Ref<c_Biobit> a = MakeBit(brain, n.cell, c_BiobitType::m_AXON, idBase + 1 + i, x, y, -x - y);
        c_Biobit::m_Connect(prev, a.get());
        prev = a.get();
        n.axon.push_back(a);
    }
    n.soma->p_CalculateSomaDistances(0, nullptr);
    return n;
}

// A channel with fixed conductances (script units) and no rules.
inline Ref<c_IonChannel> AddLeak(const Ref<c_Biobit>& b, float na, float k) {
    Ref<c_IonChannel> ch = c_IonChannel::m_new(b.get());
    ch->p_SetConductance2(c_Ion::m_NA, na);
    ch->p_SetConductance2(c_Ion::m_K, k);
    b->m_channels.push_back(ch);
    return ch;
}

}  // namespace neuro_test
