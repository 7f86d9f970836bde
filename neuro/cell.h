// Cells and the voltage solver. A cell is one neuron: a soma biobit and the
// neurite biobits grown from it. It owns the inside ion concentrations, the
// two reversal potentials and a compartment solver that integrates the
// membrane voltage pass by pass (explicit Euler on flat arrays).
//
// Compartments: the soma is always compartment 0. When axons are simulated
// every neurite bit is a compartment of its own; otherwise a whole axon is
// one compartment, its root bit standing for all its bits.
//
// The solver never holds a voltage that is not finite: a capacitance of 0 or
// below (or not finite) is refused when the solver is built (that compartment
// takes the default capacitance, with one logged line), and a compartment
// whose voltage stops being finite is put back to rest with one logged line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "neuro/ion.h"

class c_Biobit;
class c_Brain;

class c_MathSolver : public c_Object {
public:
    static constexpr int32_t m_MAX_NEIGHBOURS = 6;
    static constexpr float m_REST = -70.0f;
    // What a compartment with an unusable capacitance gets instead.
    static constexpr float m_DEFAULT_CAPACITANCE = 0.5f;
    // What a pair of compartments with an unusable axial resistance gets.
    static constexpr float m_DEFAULT_RESISTANCE = 5.0f;

    int32_t m_count = 0;
    std::vector<float> m_voltage;
    std::vector<float> m_current;
    std::vector<float> m_capacitance;
    std::vector<float> m_compIonVoltages;   // [n][2], row-major
    std::vector<float> m_compConductances;  // [n][2]
    std::vector<int32_t> m_neighbours;      // [n][6], -1 padded
    std::vector<float> m_axialResistances;  // [n][6], -1.0 padded
    // Id of the cell's soma, for the one log line of a reset compartment.
    int32_t m_cellId = 0;
    // A compartment was put back to rest since the last set-up (logged once).
    bool m_reportedNonFinite = false;

    static Ref<c_MathSolver> m_new();
    // Sizes and fills the solver for the compartment biobits.
    void p_SetUp(const std::vector<c_Biobit*>& bits);
    // The same from plain data: capacitances and resistances per compartment
    // and, per compartment, the compartments connected to it (any order; the
    // neighbours are listed in compartment order). Returns the number of
    // compartments that had more than six neighbours.
    int32_t p_SetUpRaw(const std::vector<float>& capacitances, const std::vector<float>& resistances,
                       const std::vector<std::vector<int32_t>>& connected);
    void p_TimeStep3(float dt);
    void p_UpdateIonChannelProperties(c_Biobit* bit);
    // Sets the reversal potentials and total conductances of one compartment.
    void p_SetCompartmentIons(int32_t c, const float* ionVoltages, const float* conductances);
    float p_Voltage(int32_t c) const { return c >= 0 && c < m_count ? m_voltage[c] : m_REST; }
};

class c_Cell : public c_Object {
public:
    static constexpr float m_INSIDE_NA = 15.0f;
    static constexpr float m_INSIDE_K = 150.0f;

    // The cell's biobits in order of addition. The brain owns them; a biobit
    // leaves this list when it is killed, before the brain lets it go.
    std::vector<c_Biobit*> m_biobits;
    int32_t m_id = 0;
    // The owning brain (it owns this cell).
    c_Brain* m_brain = nullptr;
    Ref<c_IonConcentration> m_insideIons;
    float m_ionVoltages[c_Ion::m_COUNT] = {0.0f, 0.0f};
    Ref<c_MathSolver> m_solver;
    bool m_needsSolverSetup = true;
    bool m_simulateAxons = false;
    bool m_ablated = false;

    static Ref<c_Cell> m_new(int32_t id, c_Brain* brain);
    void p_CalculateIonVoltages();
    void p_ResetInternalIons();
    c_Biobit* p_GetSoma() const;
    void p_SetupSolver();
    void p_UpdateInTime3(float dt);
    void p_UpdateTransmittersInTime();
    std::string p_GetThreeLetterName(bool quoted) const;
    // Removes every occurrence of the biobit from m_biobits.
    void p_RemoveBiobit(c_Biobit* bit);
    void p_AddBiobit(c_Biobit* bit);
};
