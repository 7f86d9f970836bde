// The cell and its solver: reversal potentials, compartments, the exact
// integration step, and the guards that keep voltages finite.
#include <cmath>

#include "neuro_helpers.h"

using namespace neuro_test;

// Checks the voltage solver at two levels. Some tests build a neuron, call p_SetupSolver and step
// it with p_UpdateInTime3; others drive a c_MathSolver directly, with p_SetUpRaw for capacitances,
// resistances and links, p_SetCompartmentIons for potentials and conductances, and p_TimeStep3 for
// each step. Set-up comes before stepping, and again after a change to what it reads. Ion arrays
// hold sodium at 0 and potassium at 1, and voltages start at -70. The traces to compare with are
// worked out beside the solver, by the current equation or a linear system.
TEST(Solver, NernstPotentialsFromTheDefaultConcentrations) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Cell> cell = brain->p_GetCellByID(1);
    EXPECT_NEAR(cell->m_ionVoltages[c_Ion::m_NA], 59.52332f, 1e-4f);
    EXPECT_NEAR(cell->m_ionVoltages[c_Ion::m_K], -93.69157f, 1e-4f);
}

TEST(Solver, AConcentrationOfZeroKeepsTheOldPotentialWithOneLine) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Cell> cell = brain->p_GetCellByID(1);
    // The Nernst potential takes the logarithm of the outside over the inside concentration, so 0
    // inside would make it infinite. The recalculation must leave the value from the default
    // concentrations in place.
    cell->m_insideIons->p_Set38(c_Ion::m_NA, 0.0f);
    LogCapture log;
    cell->p_CalculateIonVoltages();
    EXPECT_EQ(log.Count("no reversal potential for Na"), 1);
    EXPECT_TRUE(std::isfinite(cell->m_ionVoltages[c_Ion::m_NA]));
    EXPECT_NEAR(cell->m_ionVoltages[c_Ion::m_NA], 59.52332f, 1e-4f);
}

TEST(Solver, ALoneSomaDriftsByTheFloorConductancesEachTick) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, 10001, 0, 0);
    n.cell->p_SetupSolver();
    const float mean = (n.cell->m_ionVoltages[0] + n.cell->m_ionVoltages[1]) * 0.5f;
    EXPECT_NEAR(mean, -17.08413f, 1e-4f);
    float v = -70.0f;
    for (int tick = 0; tick < 5; ++tick) {
        n.cell->p_UpdateInTime3(1.0f);
        // The first tick still sees the conductances of the set-up.
        const float e0 = n.cell->m_ionVoltages[0], e1 = n.cell->m_ionVoltages[1];
        // Both ions have only the floor conductance of 0.000001, and the capacitance is 0.5. The
        // first tick gives 0.000001 * (-129.523 + 23.692) = -0.000106, so v rises by about 0.00021
        // towards the mean of the two potentials.
        const float current = 0.000001f * (v - e0) + 0.000001f * (v - e1);
        v = v - current / 0.5f * 1.0f;
        EXPECT_FLOAT_EQ(n.soma->m_voltage, v) << tick;
    }
    EXPECT_GT(n.soma->m_voltage, -70.0f);
}

struct CompartmentCase {
    const char* name;
    bool simulate;
    // Compartments in all: the soma plus either one for the whole axon or one for each of its ten
    // bits.
    int expected;
};

class SolverCompartments : public testing::TestWithParam<CompartmentCase> {};

TEST_P(SolverCompartments, ATenBitAxonCountsAsTheCellSimulatesIt) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, 10001, 0, 10, GetParam().simulate);
    n.cell->p_SetupSolver();
    EXPECT_EQ(n.cell->m_solver->m_count, GetParam().expected);
    if (!GetParam().simulate) {
        // Starts at 1 because axon[0] owns compartment 1; the other bits carry its index and name
        // it in m_compartmentBit.
        for (size_t i = 1; i < n.axon.size(); ++i) {
            EXPECT_TRUE(n.axon[i]->m_sharesCompartment);
            EXPECT_EQ(n.axon[i]->m_compartment, 1);
            EXPECT_EQ(n.axon[i]->m_compartmentBit, n.axon[0].get());
        }
    } else {
        // Each bit is a neighbour of the bits it connects to.
        const auto& nb = n.cell->m_solver->m_neighbours;
        // The table is flat, with six places per compartment, and -1 marks a free place.
        // Compartment 5 starts at 30 and holds 4, 6, -1.
        EXPECT_EQ(nb[5 * 6 + 0], 4);
        EXPECT_EQ(nb[5 * 6 + 1], 6);
        EXPECT_EQ(nb[5 * 6 + 2], -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SolverCompartments,
                         testing::Values(CompartmentCase{"SharedAxon", false, 2},
                                         CompartmentCase{"SimulatedAxon", true, 11}),
                         [](const testing::TestParamInfo<CompartmentCase>& i) { return std::string(i.param.name); });

// Compartment 0 is linked to seven others, one more than fits. Links are given from both sides, so
// compartments 1 to 7 have one each and only the hub is over the limit. The first six stay in the
// given order and 7 is dropped.
TEST(Solver, ASeventhNeighbourIsRefusedWithOneLine) {
    Ref<c_MathSolver> s = c_MathSolver::m_new();
    std::vector<std::vector<int32_t>> connected(8);
    for (int32_t k = 1; k < 8; ++k) {
        connected[0].push_back(k);
        connected[static_cast<size_t>(k)].push_back(0);
    }
    LogCapture log;
    const int32_t overfull = s->p_SetUpRaw(std::vector<float>(8, 0.5f), std::vector<float>(8, 5.0f), connected);
    EXPECT_EQ(overfull, 1);
    EXPECT_EQ(log.Count("ERROR: biobit exceeds the maximum number of connections (6)"), 1);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(s->m_neighbours[static_cast<size_t>(j)], j + 1);
}

TEST(Solver, AnAblatedCellReadsMinus70AndReleasesNothing) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, 10001, 0, 2);
    n.soma->m_stimulation = 50;
    n.cell->p_SetupSolver();
    for (int i = 0; i < 5; ++i) n.cell->p_UpdateInTime3(1.0f);
    // The cell must be far from rest before it is ablated, or the -70 below would prove nothing.
    EXPECT_GT(n.soma->m_voltage, -10.0f);
    n.cell->m_ablated = true;
    // The flag takes effect at the next update without a new set-up.
    n.cell->p_UpdateInTime3(1.0f);
    EXPECT_EQ(n.soma->m_voltage, -70.0f);
    for (const auto& a : n.axon) EXPECT_EQ(a->m_voltage, -70.0f);
}

TEST(Solver, MultiCompartmentTraceMatchesExplicitEulerByHand) {
    // Three compartments in a chain with fixed conductances.
    Ref<c_MathSolver> s = c_MathSolver::m_new();
    const std::vector<float> caps = {0.5f, 0.8f, 1.2f};
    const std::vector<float> res = {4.0f, 6.0f, 10.0f};
    s->p_SetUpRaw(caps, res, {{1}, {0, 2}, {1}});
    const float e[3][2] = {{55.0f, -90.0f}, {60.0f, -95.0f}, {50.0f, -85.0f}};
    const float g[3][2] = {{0.02f, 0.01f}, {0.001f, 0.03f}, {0.005f, 0.005f}};
    for (int c = 0; c < 3; ++c) s->p_SetCompartmentIons(c, e[c], g[c]);
    float v[3] = {-70.0f, -70.0f, -70.0f};
    // Two neighbours are coupled by the mean of their resistances: (4 + 6) / 2 = 5 and (6 + 10) /
    // 2 = 8.
    const float r01 = (4.0f + 6.0f) * 0.5f, r12 = (6.0f + 10.0f) * 0.5f;
    for (int step = 0; step < 40; ++step) {
        // All three currents are taken from the old voltages before any voltage changes; updating
        // v[0] first would feed its new value into i1. In step 0 the links carry nothing, so i0 =
        // 0.02 * -125 + 0.01 * 20 = -2.3 and v[0] = -70 + 2.3 / 0.5 = -65.4.
        float i0 = (v[0] - v[1]) / r01 + g[0][0] * (v[0] - e[0][0]) + g[0][1] * (v[0] - e[0][1]);
        float i1 = (v[1] - v[0]) / r01 + (v[1] - v[2]) / r12 + g[1][0] * (v[1] - e[1][0]) + g[1][1] * (v[1] - e[1][1]);
        float i2 = (v[2] - v[1]) / r12 + g[2][0] * (v[2] - e[2][0]) + g[2][1] * (v[2] - e[2][1]);
        v[0] -= i0 / caps[0];
        v[1] -= i1 / caps[1];
        v[2] -= i2 / caps[2];
        s->p_TimeStep3(1.0f);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(s->m_voltage[static_cast<size_t>(c)], v[c], 1e-4f) << step << " " << c;
    }
}

TEST(Solver, ACableWithAHeldCurrentSettlesToItsLinearSteadyState) {
    const int n = 6;
    Ref<c_MathSolver> s = c_MathSolver::m_new();
    std::vector<std::vector<int32_t>> connected(n);
    for (int i = 0; i + 1 < n; ++i) {
        connected[static_cast<size_t>(i)].push_back(i + 1);
        connected[static_cast<size_t>(i + 1)].push_back(i);
    }
    s->p_SetUpRaw(std::vector<float>(n, 1.0f), std::vector<float>(n, 5.0f), connected);
    // Leak to -70 everywhere (potassium); compartment 0 also holds a
    // sodium conductance to +50, a held current into the cable.
    const double gl = 0.02, gh = 0.05, el = -70.0, eh = 50.0, ga = 1.0 / 5.0;
    for (int c = 0; c < n; ++c) {
        const float ev[2] = {static_cast<float>(eh), static_cast<float>(el)};
        const float gv[2] = {c == 0 ? static_cast<float>(gh) : 0.0f, static_cast<float>(gl)};
        s->p_SetCompartmentIons(c, ev, gv);
    }
    // The slowest part decays at least as fast as the leak, by a factor of 0.98 per step with
    // capacitance 1, so after 4000 steps nothing visible is left of the start at -70.
    for (int step = 0; step < 4000; ++step) s->p_TimeStep3(1.0f);
    // Steady state: A v = b, tridiagonal, solved in double.
    std::vector<double> diag(n), lower(n), upper(n), rhs(n);
    // Each row states that the currents of one compartment sum to zero. Row 0 has one link: diag =
    // 0.02 + 0.2 + 0.05 = 0.27 and rhs = 0.02 * -70 + 0.05 * 50 = 1.1.
    for (int i = 0; i < n; ++i) {
        const int links = (i > 0) + (i + 1 < n);
        diag[i] = gl + links * ga + (i == 0 ? gh : 0.0);
        lower[i] = i > 0 ? -ga : 0.0;
        upper[i] = i + 1 < n ? -ga : 0.0;
        rhs[i] = gl * el + (i == 0 ? gh * eh : 0.0);
    }
    // Elimination must run from the top down, as each row uses the diagonal already changed in the
    // row above. Afterwards a row depends only on its right-hand neighbour, so the solution is
    // filled in from the last compartment back.
    for (int i = 1; i < n; ++i) {
        const double m = lower[i] / diag[i - 1];
        diag[i] -= m * upper[i - 1];
        rhs[i] -= m * rhs[i - 1];
    }
    std::vector<double> expect(n);
    expect[n - 1] = rhs[n - 1] / diag[n - 1];
    for (int i = n - 2; i >= 0; --i) expect[i] = (rhs[i] - upper[i] * expect[i + 1]) / diag[i];
    for (int i = 0; i < n; ++i) EXPECT_NEAR(s->m_voltage[static_cast<size_t>(i)], expect[i], 1e-3) << i;
    EXPECT_GT(expect[0], expect[n - 1]);
}

TEST(Solver, ACapacitanceOfZeroOrBelowIsRefusedAtSetUp) {
    // NaN is in the list because it compares false with 0, so a test for <= 0 alone would let it
    // through. The default has to replace a bad value, as the step divides by the capacitance.
    for (float bad : {0.0f, -1.0f, NAN}) {
        Ref<c_MathSolver> s = c_MathSolver::m_new();
        LogCapture log;
        s->p_SetUpRaw({bad}, {5.0f}, {{}});
        EXPECT_EQ(log.Count("has capacitance"), 1);
        EXPECT_EQ(s->m_capacitance[0], c_MathSolver::m_DEFAULT_CAPACITANCE);
    }
}

TEST(Solver, ANonFiniteVoltageGoesBackToRestWithOneLine) {
    Ref<c_MathSolver> s = c_MathSolver::m_new();
    s->p_SetUpRaw({0.5f, 0.5f}, {5.0f, 5.0f}, {{1}, {0}});
    // The infinite sodium potential makes the current infinite at each step, so the voltage fails
    // again after each reset: ten failures but one log line, and the last step still ends at -70.
    // Compartment 1 is linked to it and must stay finite too.
    const float e[2] = {INFINITY, -90.0f};
    const float g[2] = {0.01f, 0.01f};
    s->p_SetCompartmentIons(0, e, g);
    LogCapture log;
    for (int i = 0; i < 10; ++i) {
        s->p_TimeStep3(1.0f);
        for (float v : s->m_voltage) EXPECT_TRUE(std::isfinite(v));
    }
    EXPECT_EQ(log.Count("is no longer a number"), 1);
    EXPECT_EQ(s->m_voltage[0], -70.0f);
}

TEST(Solver, ANonPositiveSodiumConductanceDoesNotSilencePotassium) {
    // Mended: each ion takes part on its own when its conductance is positive.
    Ref<c_MathSolver> s = c_MathSolver::m_new();
    s->p_SetUpRaw({1.0f}, {5.0f}, {{}});
    const float e[2] = {60.0f, -90.0f};
    const float g[2] = {-0.5f, 0.1f};
    s->p_SetCompartmentIons(0, e, g);
    s->p_TimeStep3(1.0f);
    // Only potassium counts: 0.1 * 20 = 2 with capacitance 1 gives -72. Including the -0.5 for
    // sodium would add a current of 65, and dropping both ions would leave -70.
    EXPECT_FLOAT_EQ(s->m_voltage[0], -70.0f - 0.1f * (-70.0f + 90.0f));
}

TEST(Solver, ADendriteOfAnUnsimulatedCellGetsNoCompartmentAndShowsRest) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, 10001, 0, 1, true);
    Ref<c_Biobit> d = MakeBit(brain, n.cell, c_BiobitType::m_DENDRITE, 10010, 1, 0, -1);
    c_Biobit::m_Connect(n.soma.get(), d.get());
    n.cell->p_SetupSolver();
    EXPECT_EQ(d->m_compartment, 2);
    // The first set-up numbered the dendrite 2, after soma and axon. Clearing the flag does not
    // renumber anything by itself; the second set-up takes the index away and logs the refusal.
    n.cell->m_simulateAxons = false;
    LogCapture log;
    n.cell->p_SetupSolver();
    EXPECT_EQ(log.Count("ERROR: only simulated cells can have dendrites!"), 1);
    // Its old index would name nothing now, but must not feed another compartment.
    EXPECT_EQ(d->m_compartment, -1);
    // Driving the soma makes the last check meaningful: a dendrite still tied to the cell would
    // move away from -70.
    n.soma->m_stimulation = 50;
    for (int i = 0; i < 4; ++i) n.cell->p_UpdateInTime3(1.0f);
    EXPECT_EQ(d->m_voltage, -70.0f);
}

TEST(Solver, BrainStepRunsThreePassesPerStep) {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, 10001, 0, 0);
    brain->p_Update7();
    // The history gets one entry per pass. Clearing it after p_Update7 leaves only the entries of
    // the one step below, so its size is the number of passes.
    n.soma->m_voltageHistory.clear();
    brain->p_UpdateInTime3(1.0f / 60.0f);
    EXPECT_EQ(n.soma->m_voltageHistory.size(), 3u);
}
