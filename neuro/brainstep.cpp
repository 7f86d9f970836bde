// The simulation step: the brain's passes, the cell tick, the biobit pass
// step, the integration step of the solver and the transmitter exchange.
// This is the innermost loop of the game: it walks flat arrays and the
// biobits' own lists, never allocates (the voltage history keeps its
// capacity from frame to frame), looks nothing up by name and logs only
// when a compartment has to be put back to rest, once per set-up.
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"

void c_MathSolver::p_TimeStep3(float dt) {
    const int32_t n = m_count;
    float* v = m_voltage.data();
    float* cur = m_current.data();
    const int32_t* nb = m_neighbours.data();
    const float* ax = m_axialResistances.data();
    const float* e = m_compIonVoltages.data();
    const float* g = m_compConductances.data();
    for (int32_t i = 0; i < n; ++i) {
        const float vi = v[i];
        float current = 0.0f;
        const int32_t* row = nb + i * m_MAX_NEIGHBOURS;
        const float* res = ax + i * m_MAX_NEIGHBOURS;
        for (int32_t j = 0; j < m_MAX_NEIGHBOURS && row[j] >= 0; ++j) current += (vi - v[row[j]]) / res[j];
        // Each ion with a positive conductance takes part on its own; a
        // sodium conductance pushed to 0 or below by negative channels does
        // not silence the potassium current.
        for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
            const float gi = g[i * c_Ion::m_COUNT + ion];
            if (gi > 0.0f) current += gi * (vi - e[i * c_Ion::m_COUNT + ion]);
        }
        cur[i] = current;
    }
    const float* cap = m_capacitance.data();
    bool reset = false;
    for (int32_t i = 0; i < n; ++i) {
        const float next = v[i] - cur[i] / cap[i] * dt;
        if (std::isfinite(next)) {
            v[i] = next;
        } else {
            v[i] = m_REST;
            reset = true;
        }
    }
    if (reset && !m_reportedNonFinite) {
        m_reportedNonFinite = true;
        bb_printlog_PrintLog("ERROR: voltage of cell " + bb_text_FromInt(m_cellId) +
                             " is no longer a number; its compartments go back to rest");
    }
}

void c_MathSolver::p_UpdateIonChannelProperties(c_Biobit* bit) {
    const int32_t c = bit->m_compartment;
    if (c < 0 || c >= m_count) return;
    const c_Cell* cell = bit->m_cell.get();
    float* e = m_compIonVoltages.data() + c * c_Ion::m_COUNT;
    float* g = m_compConductances.data() + c * c_Ion::m_COUNT;
    for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
        if (cell) e[ion] = cell->m_ionVoltages[ion];
        const float total = bit->p_GetTotalConductance(ion);
        // A channel conductance that is not finite would poison the voltage
        // of the whole cell; it counts as no conductance.
        g[ion] = std::isfinite(total) ? total : 0.0f;
    }
}

namespace {

// What p_UpdateIonChannelProperties stores, with both ions' totals taken in
// one walk over the channels; each total adds the same terms in the same
// order as c_Biobit::p_GetTotalConductance. A bit under an optogenetic light
// asks its brain, and goes the long way.
inline void storeIonChannelProperties(c_Biobit* bit, c_MathSolver* solver) {
    if (bit->m_optogeneticKind != c_Brain::m_LIGHT_NONE) {
        solver->p_UpdateIonChannelProperties(bit);
        return;
    }
    const int32_t c = bit->m_compartment;
    if (c < 0 || c >= solver->m_count) return;
    float na = 0.0f, k = 0.0f;
    for (const Ref<c_IonChannel>& ch : bit->m_channels) {
        if (!ch) continue;
        na += ch->p_GetCurrentIonConductance(c_Ion::m_NA);
        k += ch->p_GetCurrentIonConductance(c_Ion::m_K);
    }
    if (bit->m_stimulation > 0) na += c_Biobit::m_STIMULUS_CONDUCTANCE;
    if (bit->m_stimulation < 0) k += c_Biobit::m_STIMULUS_CONDUCTANCE;
    na += c_Biobit::m_FLOOR_CONDUCTANCE;
    k += c_Biobit::m_FLOOR_CONDUCTANCE;
    float* e = solver->m_compIonVoltages.data() + c * c_Ion::m_COUNT;
    float* g = solver->m_compConductances.data() + c * c_Ion::m_COUNT;
    if (const c_Cell* cell = bit->m_cell.get()) {
        e[c_Ion::m_NA] = cell->m_ionVoltages[c_Ion::m_NA];
        e[c_Ion::m_K] = cell->m_ionVoltages[c_Ion::m_K];
    }
    // A channel conductance that is not finite would poison the voltage of
    // the whole cell; it counts as no conductance.
    g[c_Ion::m_NA] = std::isfinite(na) ? na : 0.0f;
    g[c_Ion::m_K] = std::isfinite(k) ? k : 0.0f;
}

// The biobit pass step, shared by the cell tick and c_Biobit::p_UpdateInTime3.
inline void passStep(c_Biobit* b, c_MathSolver* solver, int32_t ticks) {
    if (b->m_sharesCompartment) {
        for (const Ref<c_Synapse>& s : b->m_synapses) {
            if (s->m_preChannel) s->m_preChannel->p_Update8(ticks);
            if (s->m_postChannel) s->m_postChannel->p_Update8(ticks);
        }
    } else {
        for (const Ref<c_IonChannel>& ch : b->m_channels) ch->p_Update8(ticks);
        if (solver) storeIonChannelProperties(b, solver);
        if (b->m_type == c_BiobitType::m_AXON && b->m_voltage > -10.0f) b->m_spikeFlash = c_Biobit::m_SPIKE_FLASH;
    }
    b->m_voltage = solver ? solver->p_Voltage(b->m_compartment) : c_MathSolver::m_REST;
    b->m_voltageHistory.push_back(b->m_voltage);
    b->m_modulation = b->m_modulationNext;
    b->m_modulationNext = 1.0f;
}

}  // namespace

void c_Biobit::p_UpdateInTime3(float dt) {
    passStep(this, m_cell ? m_cell->m_solver.get() : nullptr, bb_maths_Trunc(dt));
}

void c_Cell::p_UpdateInTime3(float dt) {
    if (m_ablated) {
        for (c_Biobit* b : m_biobits) b->m_voltage = c_MathSolver::m_REST;
        return;
    }
    c_MathSolver* solver = m_solver.get();
    solver->p_TimeStep3(dt);
    const int32_t ticks = bb_maths_Trunc(dt);
    // The biobits lie apart in memory; fetching the next one's fields while
    // this one is worked on hides most of the wait for them.
    const size_t n = m_biobits.size();
    c_Biobit* const* bits = m_biobits.data();
    for (size_t i = 0; i < n; ++i) {
        if (i + 2 < n) {
            const c_Biobit* next = bits[i + 2];
            __builtin_prefetch(&next->m_voltage);
            __builtin_prefetch(&next->m_voltageHistory);
        }
        passStep(bits[i], solver, ticks);
    }
}

void c_Cell::p_UpdateTransmittersInTime() {
    if (m_ablated) return;
    for (c_Biobit* b : m_biobits)
        for (const Ref<c_Synapse>& s : b->m_synapses) s->p_ReleaseTransmitters();
}

void c_Synapse::p_ReleaseTransmitters() {
    c_IonChannel* pre = m_preChannel.get();
    c_IonChannel* post = m_postChannel.get();
    // A synapse without its channels or without its post biobit (a damaged
    // file, or a biobit gone since) has nothing to carry.
    if (!pre || !post || !m_postBiobit || m_postRef.expired()) return;
    post->m_receivedTransmitters = pre->m_releasedTransmitters;
    pre->m_synapticScale = m_strength;
    post->m_synapticScale = pre->m_openness * m_strength * m_postBiobit->m_modulation;
    if (post->m_modulation != 0.0f)
        m_postBiobit->m_modulationNext += post->m_modulation * post->m_openness * m_strength;
}

void c_Brain::p_UpdateInTime3(float dt) {
    if (m_frozen) return;
    const float tick = dt * 60.0f;
    for (int32_t pass = 0; pass < 3; ++pass) {
        for (const Ref<c_Cell>& c : m_cells) c->p_UpdateInTime3(tick);
        for (const Ref<c_Cell>& c : m_cells) c->p_UpdateTransmittersInTime();
    }
}
