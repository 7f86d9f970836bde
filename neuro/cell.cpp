/*
 * Turns the biobits of a cell into numbered compartments and fills the flat arrays the solver
 * integrates over. c_Cell::p_SetupSolver picks the bits and numbers them, c_MathSolver::p_SetUp
 * reads their electrical values and links into plain vectors, and p_SetUpRaw checks these and lays
 * them out. A bit's place in the list handed over is its compartment index everywhere, so
 * numbering and list must agree. Reversal potentials follow a separate path, from the inside and
 * outside concentrations into m_ionVoltages.
 */
#include "neuro/cell.h"

#include <algorithm>
#include <cmath>

#include "core/printlog.h"
#include "core/text.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cellnames.h"

// ---- solver set-up ----

Ref<c_MathSolver> c_MathSolver::m_new() { return bb_New<c_MathSolver>(); }

// The compartment count comes from capacitances alone, so the other two vectors must have an entry
// for each of its compartments.
int32_t c_MathSolver::p_SetUpRaw(const std::vector<float>& capacitances, const std::vector<float>& resistances,
                                 const std::vector<std::vector<int32_t>>& connected) {
    const int32_t n = static_cast<int32_t>(capacitances.size());
    m_count = n;
    m_reportedNonFinite = false;
    // Using assign instead of resize overwrites old contents, so each set-up starts the whole cell
    // at -70 again, also when the size is unchanged.
    m_voltage.assign(static_cast<size_t>(n), m_REST);
    m_current.assign(static_cast<size_t>(n), 0.0f);
    m_capacitance.assign(static_cast<size_t>(n), 0.0f);
    m_compIonVoltages.assign(static_cast<size_t>(n) * c_Ion::m_COUNT, 0.0f);
    m_compConductances.assign(static_cast<size_t>(n) * c_Ion::m_COUNT, 0.0f);
    m_neighbours.assign(static_cast<size_t>(n) * m_MAX_NEIGHBOURS, -1);
    m_axialResistances.assign(static_cast<size_t>(n) * m_MAX_NEIGHBOURS, -1.0f);
    int32_t overfull = 0;
    for (int32_t i = 0; i < n; ++i) {
        float c = capacitances[static_cast<size_t>(i)];
        // The negated comparison also catches NaN, for which c > 0 is false; isfinite then catches
        // positive infinity.
        if (!(c > 0.0f) || !std::isfinite(c)) {
            // A capacitance of 0 or below would divide by zero or run the
            // voltage away at once.
            bb_printlog_PrintLog("ERROR: compartment " + bb_text_FromInt(i) + " of cell " + bb_text_FromInt(m_cellId) +
                                 " has capacitance " + bb_text_FromFloat(c) + "; using " +
                                 bb_text_FromFloat(m_DEFAULT_CAPACITANCE));
            c = m_DEFAULT_CAPACITANCE;
        }
        m_capacitance[static_cast<size_t>(i)] = c;
        const std::vector<int32_t>& links = connected[static_cast<size_t>(i)];
        int32_t j = 0;
        // Walking all k upwards instead of walking links sorts the neighbours and drops
        // duplicates: links {3, 1, 3} give neighbours 1 and 3.
        for (int32_t k = 0; k < n; ++k) {
            if (std::find(links.begin(), links.end(), k) == links.end()) continue;
            // Tested only once another match is found, so exactly six links pass without a
            // message. The break keeps the six lowest-numbered ones and counts the compartment
            // once, however many more it has.
            if (j == m_MAX_NEIGHBOURS) {
                bb_printlog_PrintLog("ERROR: biobit exceeds the maximum number of connections (6)");
                ++overfull;
                break;
            }
            // The mean is the same seen from either end: bits of 4 and 6 give 5 in both rows.
            float r = (resistances[static_cast<size_t>(i)] + resistances[static_cast<size_t>(k)]) * 0.5f;
            if (!(r > 0.0f) || !std::isfinite(r)) {
                bb_printlog_PrintLog("ERROR: compartments " + bb_text_FromInt(i) + " and " + bb_text_FromInt(k) +
                                     " of cell " + bb_text_FromInt(m_cellId) + " have axial resistance " +
                                     bb_text_FromFloat(r) + "; using " + bb_text_FromFloat(m_DEFAULT_RESISTANCE));
                r = m_DEFAULT_RESISTANCE;
            }
            // Each compartment has a row of six slots, so slot 1 of compartment 2 is element 13.
            // Unused slots keep the -1 padding.
            m_neighbours[static_cast<size_t>(i * m_MAX_NEIGHBOURS + j)] = k;
            m_axialResistances[static_cast<size_t>(i * m_MAX_NEIGHBOURS + j)] = r;
            ++j;
        }
    }
    return overfull;
}

void c_MathSolver::p_SetUp(const std::vector<c_Biobit*>& bits) {
    const size_t n = bits.size();
    std::vector<float> caps(n), res(n);
    std::vector<std::vector<int32_t>> connected(n);
    for (size_t i = 0; i < n; ++i) {
        caps[i] = bits[i]->m_capacitance;
        res[i] = bits[i]->m_resistance;
        for (size_t k = 0; k < n; ++k) {
            const auto& cx = bits[i]->m_connections;
            // Connections to bits outside the list are dropped here, since they have no
            // compartment index to refer to.
            if (std::find(cx.begin(), cx.end(), bits[k]) != cx.end()) connected[i].push_back(static_cast<int32_t>(k));
        }
    }
    p_SetUpRaw(caps, res, connected);
    // Must follow p_SetUpRaw, which sizes and zeroes the ion tables; values written to them
    // earlier would be lost.
    for (size_t i = 0; i < n; ++i) p_UpdateIonChannelProperties(bits[i]);
}

// An index out of range is ignored, which covers the -1 of a bit without a compartment. Both
// pointers must reach m_COUNT values; compartment 3 fills elements 6 and 7.
void c_MathSolver::p_SetCompartmentIons(int32_t c, const float* ionVoltages, const float* conductances) {
    if (c < 0 || c >= m_count) return;
    for (int32_t i = 0; i < c_Ion::m_COUNT; ++i) {
        m_compIonVoltages[static_cast<size_t>(c * c_Ion::m_COUNT + i)] = ionVoltages[i];
        m_compConductances[static_cast<size_t>(c * c_Ion::m_COUNT + i)] = conductances[i];
    }
}

// ---- cell ----

Ref<c_Cell> c_Cell::m_new(int32_t id, c_Brain* brain) {
    auto c = bb_New<c_Cell>();
    c->m_id = id;
    c->m_brain = brain;
    c->m_insideIons = c_IonConcentration::m_new2(m_INSIDE_NA, m_INSIDE_K);
    c->m_solver = c_MathSolver::m_new();
    c->m_solver->m_cellId = id;
    // Needs m_brain and m_insideIons, so it runs after both are set.
    c->p_CalculateIonVoltages();
    return c;
}

// With the fallback outside values of 150 and 4 and the starting inside values of 15 and 150,
// sodium comes to about 59.5 mV and potassium to about -93.7 mV.
void c_Cell::p_CalculateIonVoltages() {
    const float outNa = m_brain && m_brain->m_outsideIons ? m_brain->m_outsideIons->p_Get2(c_Ion::m_NA) : 150.0f;
    const float outK = m_brain && m_brain->m_outsideIons ? m_brain->m_outsideIons->p_Get2(c_Ion::m_K) : 4.0f;
    const float outside[c_Ion::m_COUNT] = {outNa, outK};
    for (int32_t i = 0; i < c_Ion::m_COUNT; ++i) {
        const float e = c_Ion::m_NernstPotential(i, outside[i], m_insideIons->p_Get2(i));
        if (!std::isfinite(e)) {
            // A concentration of 0 or below has no potential; the cell keeps
            // the one it had rather than carry infinity into the solver.
            bb_printlog_PrintLog("ERROR: no reversal potential for " + c_Ion::m_GetName(i) + " in cell " +
                                 bb_text_FromInt(m_id) + " (outside " + bb_text_FromFloat(outside[i]) + " mM, inside " +
                                 bb_text_FromFloat(m_insideIons->p_Get2(i)) + " mM)");
            // Skips this ion only; the other one still gets its new potential.
            continue;
        }
        m_ionVoltages[i] = e;
    }
}

void c_Cell::p_ResetInternalIons() {
    m_insideIons->p_Set38(c_Ion::m_NA, m_INSIDE_NA);
    m_insideIons->p_Set38(c_Ion::m_K, m_INSIDE_K);
    // p_Set38 only stores a concentration, so the potentials would stay at their old values
    // without this call.
    p_CalculateIonVoltages();
}

c_Biobit* c_Cell::p_GetSoma() const {
    for (c_Biobit* b : m_biobits)
        if (b && b->m_type == c_BiobitType::m_SOMA) return b;
    return nullptr;
}

void c_Cell::p_SetupSolver() {
    c_Biobit* soma = p_GetSoma();
    // Leaves before the flag is cleared, so a cell without a soma still counts as needing its
    // set-up.
    if (!soma) return;
    m_needsSolverSetup = false;
    // Every bit starts without a compartment, so a bit that gets none (a
    // dendrite of a cell whose axons are not simulated) neither shows nor
    // feeds another compartment through an index left from an older set-up.
    for (c_Biobit* b : m_biobits) {
        b->m_compartment = -1;
        b->m_sharesCompartment = false;
        b->m_compartmentBit = nullptr;
    }
    std::vector<c_Biobit*> list;
    soma->m_compartment = 0;
    list.push_back(soma);
    if (m_simulateAxons) {
        for (c_Biobit* b : m_biobits) {
            if (b == soma || (b->m_type != c_BiobitType::m_AXON && b->m_type != c_BiobitType::m_DENDRITE)) continue;
            // Read before the push, so the number equals the position the bit is about to take.
            b->m_compartment = static_cast<int32_t>(list.size());
            list.push_back(b);
        }
    } else {
        for (c_Biobit* b : soma->m_connections) {
            if (b->m_type == c_BiobitType::m_DENDRITE) {
                bb_printlog_PrintLog("ERROR: only simulated cells can have dendrites!");
            } else if (b->m_type == c_BiobitType::m_AXON) {
                const int32_t c = static_cast<int32_t>(list.size());
                b->m_compartment = c;
                list.push_back(b);
                // Only the root bit enters the list, so its capacitance and resistance alone
                // describe the axon. The other bits borrow its index and point back to it.
                for (c_Biobit* other : b->p_GetEntireNeurite(nullptr, true)) {
                    if (other == b) continue;
                    other->m_compartment = c;
                    other->m_sharesCompartment = true;
                    other->m_compartmentBit = b;
                }
            }
        }
    }
    // Set before p_SetUp because the error lines logged there name the cell by this id.
    m_solver->m_cellId = soma->m_id;
    m_solver->p_SetUp(list);
}

std::string c_Cell::p_GetThreeLetterName(bool quoted) const {
    c_Biobit* soma = p_GetSoma();
    // Without a soma the name is empty, and the quoted form is then just two quote marks.
    const std::string name = soma ? c_CellNameData::m_Get(soma->m_id) : "";
    return quoted ? "'" + name + "'" : name;
}

// Changes the list only; compartment numbers and solver arrays stay as the last set-up left them.
void c_Cell::p_RemoveBiobit(c_Biobit* bit) {
    m_biobits.erase(std::remove(m_biobits.begin(), m_biobits.end(), bit), m_biobits.end());
}

void c_Cell::p_AddBiobit(c_Biobit* bit) {
    if (bit) m_biobits.push_back(bit);
}
