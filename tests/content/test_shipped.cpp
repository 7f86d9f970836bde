// The shipped cell, channel and synapse scripts of data/, run on the real
// solver: they load without an error line, the default soma rests and
// spikes, synapses carry spikes in order, and no cell diverges.
#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "content_helpers.h"

using namespace content_test;

namespace {

constexpr float kRestLow = -73.0f;
constexpr float kRestHigh = -67.0f;

// The watched biobit's voltage after each step. A held channel is opened
// before every step, as a sensing body part does while it senses.
std::vector<float> Trace(const Ref<c_Brain>& brain, const Ref<c_Biobit>& watched, int steps,
                         c_IonChannel* held = nullptr) {
    std::vector<float> trace;
    for (int i = 0; i < steps; ++i) {
        if (held) held->p_HoldOpen();
        Step(brain);
        trace.push_back(watched->m_voltage);
    }
    return trace;
}

}  // namespace

TEST(ShippedContent, EveryIndexedScriptLoadsWithoutAnErrorLine) {
    ResetCaches();
    const auto cells = bb_scripthandler_GetScriptFileList("cells", ".mc");
    const auto channels = bb_scripthandler_GetScriptFileList("channels", ".mc");
    const auto synapses = bb_scripthandler_GetScriptFileList("synapses", ".mc");
    ASSERT_GE(cells.size(), 11u);
    ASSERT_GE(channels.size(), 4u);
    ASSERT_GE(synapses.size(), 2u);
    LogCapture log;
    Ref<c_Brain> brain = c_Brain::m_new();
    int x = -5;
    for (const std::string& name : cells) {
        Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(name);
        ASSERT_TRUE(type->m_host) << name;
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->p_InitProperties2(type->m_host.get(), nullptr);
        EXPECT_FALSE(b->m_name.empty()) << name;
        EXPECT_FALSE(b->m_graphic.empty()) << name;
        EXPECT_GT(b->m_capacitance, 0.0f) << name;
        b->p_Unlink();
        ++x;
    }
    for (const std::string& name : channels) {
        Ref<c_IonChannel> ch = c_IonChannel::m_Create(nullptr, name, "");
        EXPECT_TRUE(ch) << name;
    }
    c_SynapseType::m_Initialize(true);
    ASSERT_TRUE(c_SynapseType::m_GetDummy("Excite"));
    ASSERT_TRUE(c_SynapseType::m_GetDummy("Inhibit"));
    EXPECT_EQ(c_SynapseType::m_GetScript("glutamate"), "excite.mc");
    EXPECT_EQ(c_SynapseType::m_GetScript("gaba"), "inhibit.mc");
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    EXPECT_EQ(log.Count("No context"), 0) << log.Text();
}

TEST(ShippedContent, TheDrawingsTheScriptsNameAreShipped) {
    ResetCaches();
    for (const std::string& name : bb_scripthandler_GetScriptFileList("cells", ".mc")) {
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->p_InitProperties2(c_BiobitGenerator::m_Get(name)->m_host.get(), nullptr);
        EXPECT_FALSE(c_Asset::m_txt("gfx/cells/" + b->m_graphic).empty()) << name << ": " << b->m_graphic;
        b->p_Unlink();
    }
    for (const char* icon : {"icon_excite", "icon_inhibit"})
        EXPECT_FALSE(c_Asset::m_txt(std::string("gfx/brain/") + icon + ".svg").empty()) << icon;
}

TEST(ShippedContent, TheDefaultSomaRestsNearMinus70AndSpikesWhenStimulated) {
    ResetCaches();
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Biobit> soma = Soma(brain, "soma_default.mc", 0, 0);
    ASSERT_TRUE(soma);
    std::vector<float> rest = Trace(brain, soma, 240);
    EXPECT_GT(rest.back(), kRestLow);
    EXPECT_LT(rest.back(), kRestHigh);
    EXPECT_EQ(FirstAbove(rest, -50.0f), -1) << "a resting cell fired";
    soma->m_stimulation = 1000;
    std::vector<float> driven = Trace(brain, soma, 120);
    EXPECT_GE(FirstAbove(driven, 0.0f), 0);
    // It falls back and fires again: a train, not a stuck plateau.
    int crossings = 0;
    for (size_t i = 1; i < driven.size(); ++i)
        if (driven[i - 1] <= 0.0f && driven[i] > 0.0f) ++crossings;
    EXPECT_GE(crossings, 2);
    soma->m_stimulation = 0;
    std::vector<float> after = Trace(brain, soma, 240);
    EXPECT_GT(after.back(), kRestLow);
    EXPECT_LT(after.back(), kRestHigh);
}

TEST(ShippedContent, TheDefaultSomaSpikesWhileItsSensoryChannelIsHeldOpenAndOnlyThen) {
    ResetCaches();
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Biobit> soma = Soma(brain, "soma_default.mc", 0, 0);
    Ref<c_IonChannel> sensory = SensoryChannel(*soma);
    ASSERT_TRUE(sensory);
    EXPECT_EQ(FirstAbove(Trace(brain, soma, 120), -50.0f), -1);
    std::vector<float> held = Trace(brain, soma, 240, sensory.get());
    EXPECT_GE(FirstAbove(held, 0.0f), 0);
    EXPECT_GE(FirstAbove(std::vector<float>(held.begin() + 180, held.end()), 0.0f), 0)
        << "a held channel stays open: the soma still spikes at the end";
    // Let go without closing it: the channel closes by itself, as it must
    // when a touch ends, and the soma falls silent.
    Trace(brain, soma, 60);
    EXPECT_FALSE(sensory->m_targetOpen);
    EXPECT_EQ(FirstAbove(Trace(brain, soma, 120), -50.0f), -1);
}

// A soma with an axon of three simulated pieces whose end synapses onto a
// second soma.
struct Pair {
    Ref<c_Brain> brain;
    Ref<c_Biobit> pre, post, axonEnd;
};

Pair MakePair(const std::string& synapse) {
    Pair p;
    p.brain = c_Brain::m_new();
    p.pre = Soma(p.brain, "soma_default.mc", -2, 0);
    Ref<c_Biobit> prev = p.pre;
    for (int i = 1; i <= 3; ++i) prev = Grow(p.brain, "neurite_axon_simulated.mc", prev, -2, i);
    p.pre->p_CalculateSomaDistances(0, nullptr);
    p.axonEnd = prev;
    p.post = Soma(p.brain, "soma_default.mc", 3, -1);
    p.axonEnd->p_SynapseWith(p.post, synapse);
    return p;
}

TEST(ShippedContent, TwoCellsJoinedByTheExcitatorySynapseFireInOrder) {
    ResetCaches();
    LogCapture log;
    Pair p = MakePair("excite.mc");
    ASSERT_EQ(p.axonEnd->m_synapses.size(), 1u);
    std::vector<float> pre, end, post;
    for (int i = 0; i < 240; ++i) {
        p.pre->m_stimulation = i < 20 ? 10 : 0;
        Step(p.brain);
        pre.push_back(p.pre->m_voltage);
        end.push_back(p.axonEnd->m_voltage);
        post.push_back(p.post->m_voltage);
    }
    const int firstPre = FirstAbove(pre, 0.0f), firstEnd = FirstAbove(end, 0.0f), firstPost = FirstAbove(post, 0.0f);
    ASSERT_GE(firstPre, 0);
    ASSERT_GE(firstEnd, 0);
    ASSERT_GE(firstPost, 0) << "the post cell never fired";
    EXPECT_LE(firstPre, firstEnd);
    EXPECT_LT(firstPre, firstPost);
    EXPECT_LE(firstEnd, firstPost);
    // Once the pre cell is quiet, so is the post cell.
    EXPECT_LT(post.back(), -50.0f);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

TEST(ShippedContent, TheInhibitorySynapseHoldsADrivenCellBelowItsThreshold) {
    ResetCaches();
    Pair p = MakePair("inhibit.mc");
    p.pre->m_stimulation = 1000000;
    for (int i = 0; i < 60; ++i) Step(p.brain);
    // The post cell, driven by a weak sensory input, is held down while the
    // pre cell fires; without the synapse the same input makes it spike.
    Ref<c_IonChannel> sensory = SensoryChannel(*p.post);
    ASSERT_TRUE(sensory);
    sensory->p_SetOpen(true);
    sensory->m_maxConductances[c_Ion::m_NA] *= 0.15f;
    std::vector<float> held;
    for (int i = 0; i < 180; ++i) {
        Step(p.brain);
        held.push_back(p.post->m_voltage);
    }
    float lowest = 0.0f;
    for (float v : held) lowest = std::min(lowest, v);
    EXPECT_LT(lowest, -72.0f) << "no inhibition reached the post cell";
}

namespace {

// The steps at which the trace rises through 0 mV: its spikes.
std::vector<int> RisingThroughZero(const std::vector<float>& trace) {
    std::vector<int> at;
    for (size_t i = 1; i < trace.size(); ++i)
        if (trace[i - 1] <= 0.0f && trace[i] > 0.0f) at.push_back(static_cast<int>(i));
    return at;
}

}  // namespace

// The pacemaker, the one palette cell that drives itself: untouched, it
// fires at an even beat for ten seconds, and a jet's motor neuron it excites
// fires once for each beat, whether the synapse sits on the pacemaker itself
// (as the connect tool makes one onto a neighbour) or at the end of the
// axon the connect tool grows towards a motor neuron farther away; the same
// motor neuron without the synapse rests.
struct PacemakerCase {
    std::string caseName;
    // The tiles of the axon pieces grown from the pacemaker, in order; the
    // synapse leaves the last (or the pacemaker when there are none).
    std::vector<std::pair<int32_t, int32_t>> axon;
};
void PrintTo(const PacemakerCase& c, std::ostream* os) { *os << c.caseName; }

class PacemakerBeat : public testing::TestWithParam<PacemakerCase> {};

TEST_P(PacemakerBeat, ItBeatsByItselfAndEachBeatFiresTheMotorNeuronItExcites) {
    ResetCaches();
    LogCapture log;
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Biobit> pacemaker = Soma(brain, "soma_pacemaker.mc", -1, 0);
    Ref<c_Biobit> driven = Soma(brain, "soma_motor_jet.mc", 0, 0);
    Ref<c_Biobit> alone = Soma(brain, "soma_motor_jet.mc", 3, -1);
    ASSERT_TRUE(pacemaker && driven && alone);
    EXPECT_EQ(pacemaker->m_name, "Pacemaker");
    Ref<c_Biobit> from = pacemaker;
    for (const auto& [x, y] : GetParam().axon) from = Grow(brain, "neurite_axon.mc", from, x, y);
    ASSERT_TRUE(from);
    pacemaker->p_CalculateSomaDistances(0, nullptr);
    from->p_SynapseWith(driven, "excite.mc");
    ASSERT_EQ(from->m_synapses.size(), 1u);
    std::vector<float> beat, fired, rested;
    for (int i = 0; i < 600; ++i) {
        Step(brain);
        beat.push_back(pacemaker->m_voltage);
        fired.push_back(driven->m_voltage);
        rested.push_back(alone->m_voltage);
    }
    const std::vector<int> beats = RisingThroughZero(beat);
    // Between two and twenty beats a second, none skipped: the gaps after
    // the first differ by at most two steps.
    ASSERT_GE(beats.size(), 20u);
    EXPECT_LE(beats.size(), 200u);
    int shortest = 1 << 30, longest = 0;
    for (size_t i = 2; i < beats.size(); ++i) {
        shortest = std::min(shortest, beats[i] - beats[i - 1]);
        longest = std::max(longest, beats[i] - beats[i - 1]);
    }
    EXPECT_LE(longest - shortest, 2) << "an uneven beat";
    const std::vector<int> motor = RisingThroughZero(fired);
    EXPECT_NEAR(static_cast<double>(motor.size()), static_cast<double>(beats.size()), 1.0);
    ASSERT_FALSE(motor.empty());
    EXPECT_GT(motor.front(), beats.front()) << "the motor neuron follows the beat";
    EXPECT_TRUE(RisingThroughZero(rested).empty()) << "a motor neuron nothing excites rests";
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

INSTANTIATE_TEST_SUITE_P(Synapses, PacemakerBeat,
                         testing::Values(PacemakerCase{"StraightOntoTheMotorNeuron", {}},
                                         PacemakerCase{"FromAnAxonOfOnePiece", {{-1, -1}}},
                                         PacemakerCase{"FromAnAxonOfThreePieces", {{-1, -1}, {0, -2}, {1, -2}}}),
                         [](const testing::TestParamInfo<PacemakerCase>& info) { return info.param.caseName; });

// The explicit step of the solver is stable only while the conductances and
// axial terms of a compartment stay small against its capacitance. Every
// shipped cell type is put at the centre of six simulated neighbours (the
// most a biobit can have), stimulated with its sensory channel open, and run:
// no voltage may leave the span of the reversal potentials.
class ShippedCellStability : public testing::TestWithParam<std::string> {};

TEST_P(ShippedCellStability, WithSixNeighboursStimulatedAndSensedItStaysBetweenTheReversalPotentials) {
    ResetCaches();
    LogCapture log;
    const std::string name = GetParam();
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Biobit> centre;
    Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get(name);
    ASSERT_TRUE(type->m_host);
    {
        Ref<c_Biobit> probe = c_Biobit::m_new();
        probe->p_InitProperties2(type->m_host.get(), nullptr);
        const bool soma = probe->p_soma();
        probe->p_Unlink();
        if (soma) {
            centre = Soma(brain, name, 0, 0);
        } else {
            Ref<c_Biobit> root = Soma(brain, "soma_default.mc", 0, -1);
            centre = Grow(brain, name, root, 0, 0);
        }
    }
    ASSERT_TRUE(centre);
    centre->m_cell->m_simulateAxons = true;
    const int32_t around[6][2] = {{0, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, 0}, {-1, 1}};
    for (const auto& d : around) {
        Ref<c_HexTile> t = Tile(brain, d[0], d[1]);
        if (t && t->m_biobits.empty()) Grow(brain, "neurite_axon_simulated.mc", centre, d[0], d[1]);
    }
    centre->m_cell->m_needsSolverSetup = true;
    ASSERT_EQ(centre->m_connections.size(), 6u);
    const float eNa = centre->m_cell->m_ionVoltages[c_Ion::m_NA];
    const float eK = centre->m_cell->m_ionVoltages[c_Ion::m_K];
    float sum = 0.0f;
    for (int i = 0; i < 600; ++i) {
        for (c_Biobit* b : centre->m_cell->m_biobits) {
            b->m_stimulation = 10;
            if (Ref<c_IonChannel> s = SensoryChannel(*b)) s->p_SetOpen(true);
        }
        Step(brain);
        for (c_Biobit* b : centre->m_cell->m_biobits) {
            ASSERT_TRUE(std::isfinite(b->m_voltage)) << "step " << i;
            ASSERT_LE(b->m_voltage, eNa + 0.5f) << "step " << i;
            ASSERT_GE(b->m_voltage, eK - 0.5f) << "step " << i;
            sum += b->m_voltage;
        }
    }
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

std::vector<std::string> ShippedCells() {
    return {"soma_default.mc",    "soma_pacemaker.mc",         "soma_motor.mc",           "soma_motor_jet.mc",
            "soma_sensory.mc",    "soma_sensory_eye.mc",       "soma_orientation_dir.mc", "soma_harpoon_part.mc",
            "soma_photophore.mc", "neurite_axon_simulated.mc", "neurite_dendrite.mc",     "neurite_axon.mc"};
}

INSTANTIATE_TEST_SUITE_P(Cells, ShippedCellStability, testing::ValuesIn(ShippedCells()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param.substr(0, info.param.size() - 3);
                             return n;
                         });

TEST(ShippedContent, TheStabilityTableListsEveryShippedCellWithoutABundle) {
    // A cell added to the index must be added to the table above; bundle
    // bases are covered through their members.
    ResetCaches();
    const auto table = ShippedCells();
    for (const std::string& name : bb_scripthandler_GetScriptFileList("cells", ".mc")) {
        if (name.find("_base") != std::string::npos) continue;
        EXPECT_NE(std::find(table.begin(), table.end(), name), table.end()) << name;
    }
}
