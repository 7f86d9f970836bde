// Biobits: types, properties, placement, the connection tree and its walks,
// killing and the per-frame upkeep, conductance sums and bundles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "geom/timer.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"
#include "scene2d/timekeeper.h"
#include "tests/neuro/neuro_helpers.h"

using neuro_test::LogCapture;

namespace {

// Gives a test a fresh brain and shorthand for putting biobits on the board of its current
// ganglion. The order of the members matters: g is read out of brain, and C++ initialises members
// in the order of declaration, so brain has to stay first.
struct Fixture {
    Ref<c_Brain> brain = c_Brain::m_new();
    Ref<c_Ganglion> g = brain->m_currentGanglion;

    // Coordinates are cube coordinates of a hex grid, so x + y + z is 0 for the tiles used here:
    // (0, -3, 3) or (1, 0, -1), for example.
    Ref<c_HexTile> T(int32_t x, int32_t y, int32_t z) const { return g->p_TileAtCoord2(x, y, z); }

    // Passing no parent makes a body that starts its own cell. The tile may be null as well, in
    // which case the biobit is made without a place.
    Ref<c_Biobit> Soma(const Ref<c_HexTile>& t) {
        return c_BiobitGenerator::m_Get("soma_default.mc")->p_MakeBiobit(brain, t, nullptr, nullptr);
    }
    // The new bit is joined to the given parent and shares its cell, which is what makes a row of
    // these calls a neurite.
    Ref<c_Biobit> Axon(const Ref<c_HexTile>& t, const Ref<c_Biobit>& parent) {
        return c_BiobitGenerator::m_Get("neurite_axon.mc")->p_MakeBiobit(brain, t, parent, nullptr);
    }
    // A soma with a chain of n axon bits running north from (0, -3, 3).
    std::vector<Ref<c_Biobit>> Chain(int32_t n) {
        // Index 0 is the soma and index i the axon bit i steps from it. Chain(3) puts its axon on
        // (0, -2, 2), (0, -1, 1) and (0, 0, 0), so an index doubles as the expected soma distance.
        std::vector<Ref<c_Biobit>> bits{Soma(T(0, -3, 3))};
        for (int32_t i = 1; i <= n; ++i) bits.push_back(Axon(T(0, -3 + i, 3 - i), bits.back()));
        return bits;
    }
};

TEST(Biobit, TypeNamesIconsScriptsAndTheNextNeuriteType) {
    EXPECT_EQ(c_BiobitType::m_GetName(0), "Soma");
    EXPECT_EQ(c_BiobitType::m_GetName(2), "Dendrite");
    EXPECT_EQ(c_BiobitType::m_GetName(3), "");
    EXPECT_EQ(c_BiobitType::m_GetName(-1), "");
    EXPECT_EQ(c_BiobitType::m_GetDesc(0), "The main body of a neuron.");
    EXPECT_EQ(c_BiobitType::m_GetDesc(7), "");
    EXPECT_EQ(c_BiobitType::m_GetNeuriteIconPath(0), c_BiobitType::m_GetNeuriteIconPath(1));
    EXPECT_EQ(c_BiobitType::m_GetNeuriteIconPath(1), "gfx/brain/icon_axon.png");
    EXPECT_EQ(c_BiobitType::m_GetNeuriteIconPath(2), "gfx/brain/icon_dendrite.png");
    EXPECT_EQ(c_BiobitType::m_GetNeuriteIconPath(3), "");
    EXPECT_EQ(c_BiobitType::m_GetNeuriteScriptFile(2, true), "neurite_dendrite.mc");
    EXPECT_EQ(c_BiobitType::m_GetNeuriteScriptFile(1, true), "neurite_axon_simulated.mc");
    EXPECT_EQ(c_BiobitType::m_GetNeuriteScriptFile(0, false), "neurite_axon.mc");
    EXPECT_EQ(c_BiobitType::m_GetNeuriteScriptFile(5, false), "");
    // Rows are type, step and expected type. With two neurite types the parity of the step
    // decides: 1000001 is odd and turns 2 into 1, while INT32_MIN is even and leaves 1 alone. The
    // extreme values also guard against arithmetic that would overflow, since INT32_MIN has no
    // positive counterpart in 32 bits.
    const int32_t next[][3] = {{2, 1, 1}, {1, 1, 2},       {1, -1, 2},       {2, -1, 1},
                               {1, 2, 1}, {2, 1000001, 1}, {1, INT32_MIN, 1}};
    for (const auto& c : next) EXPECT_EQ(c_BiobitType::m_GetNextNeuriteType(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

// Follows one biobit through construction, type changes and several property resets, so later
// expectations depend on the state left by earlier lines.
TEST(Biobit, DefaultsAndThePropertyReset) {
    Ref<c_Biobit> b = c_Biobit::m_new();
    EXPECT_FLOAT_EQ(b->m_voltage, -70.0f);
    EXPECT_EQ(b->m_growTimer->m_name, "grow");
    EXPECT_EQ(b->m_growTimer->m_duration, 200);
    EXPECT_FALSE(b->m_growTimer->m_loop);
    EXPECT_TRUE(b->m_canDelete && b->m_canMove && b->m_canConnect && b->m_acceptsConnections);
    b->p_SetType(1);
    EXPECT_EQ(b->m_growTimer->m_duration, 80);
    EXPECT_EQ(b->m_growTimer->m_remaining, 80);
    // An unknown type number is stored as it is, but the grow timer keeps the 80 it got from type
    // 1.
    b->p_SetType(9);
    EXPECT_EQ(b->m_type, 9);
    EXPECT_EQ(b->m_growTimer->m_duration, 80);
    b->m_options.push_back(c_ChoiceSlider::m_new("x", 0, 1, 2, 1));
    // Resetting with no list empties the options, puts the electrical values back to their
    // defaults and sets the change countdown to 2.
    b->p_InitProperties(nullptr);
    EXPECT_TRUE(b->m_options.empty());
    EXPECT_FLOAT_EQ(b->m_capacitance, 0.5f);
    EXPECT_FLOAT_EQ(b->m_resistance, 5.0f);
    EXPECT_EQ(b->m_changeCountdown, 2);
    t_ChoiceList given = {c_ChoiceVariant::m_new("Mode", "a", "b", "", "", 1)};
    b->p_InitProperties(&given);
    ASSERT_EQ(b->m_options.size(), 1u);
    // A reset with a list stores copies: the pointers differ while the text form is equal. Sharing
    // the objects would let one biobit's slider change another's.
    EXPECT_NE(b->m_options[0], given[0]);
    EXPECT_EQ(b->m_options[0]->p_ToString(), given[0]->p_ToString());
    // The reset draws the starting voltage at random, within 3 either side of -70 with the upper
    // end excluded. Seeds at 0, below 0 and at INT32_MAX check that the range holds for unusual
    // generator states too.
    for (int32_t seed : {0, 1, 1234, 77777, -5, INT32_MAX}) {
        bb_random_Seed = seed;
        b->p_InitProperties(nullptr);
        EXPECT_GE(b->m_voltage, -73.0f) << seed;
        EXPECT_LT(b->m_voltage, -67.0f) << seed;
    }
    Ref<c_Choice> option = c_ChoiceSlider::m_new("y", 0, 1, 2, 1);
    b->p_AddOption(option);
    // Adding the same option object again is ignored, so the list stays at one entry.
    b->p_AddOption(option);
    EXPECT_EQ(b->m_options.size(), 1u);
}

// A biobit can be replaced when it is a soma, may be deleted and has a different name from the one
// asked about. The name test ignores case, as "BIG CELL" against "big cell" shows.
TEST(Biobit, NiceNamesAndReplaceableSomas) {
    Fixture f;
    Ref<c_Biobit> soma = f.Soma(f.T(0, 0, 0));
    soma->m_name = "big cell";
    EXPECT_EQ(soma->p_GetNiceName(false), "Big Cell Soma");
    Ref<c_Biobit> axon = f.Axon(f.T(1, 0, -1), soma);
    axon->m_name = "big cell";
    EXPECT_EQ(axon->p_GetNiceName(true), "Big Cell Axon");
    axon->m_type = 2;
    EXPECT_EQ(axon->p_GetNiceName(true), "Big Cell Dend");
    EXPECT_TRUE(soma->p_IsReplaceable(""));
    EXPECT_TRUE(soma->p_IsReplaceable("other"));
    EXPECT_FALSE(soma->p_IsReplaceable("BIG CELL"));
    EXPECT_FALSE(axon->p_IsReplaceable(""));
    soma->m_canDelete = false;
    EXPECT_FALSE(soma->p_IsReplaceable(""));
}

// A connection is stored on both ends. Repeating it from the other side, connecting a biobit to
// itself or passing null must leave the lists as they were, because the tree walks count
// connections to recognise forks.
TEST(Biobit, ConnectingTwiceLeavesOneLinkOnEachSide) {
    Fixture f;
    Ref<c_Biobit> a = f.Soma(f.T(0, 0, 0));
    Ref<c_Biobit> b = f.Soma(f.T(2, 0, -2));
    c_Biobit::m_Connect(a.get(), b.get());
    c_Biobit::m_Connect(b.get(), a.get());
    c_Biobit::m_Connect(a.get(), a.get());
    c_Biobit::m_Connect(a.get(), nullptr);
    ASSERT_EQ(a->m_connections.size(), 1u);
    ASSERT_EQ(b->m_connections.size(), 1u);
    EXPECT_EQ(a->m_connections[0], b.get());
    EXPECT_EQ(b->m_connections[0], a.get());
    // A soma is the root of its tree and answers with itself, so code climbing by parent has to
    // stop there and not wait for null.
    EXPECT_EQ(a->p_GetParent(), a.get());
}

TEST(Biobit, AChainIsNumberedFromTheSomaAndCountsDownstreamSynapses) {
    Fixture f;
    std::vector<Ref<c_Biobit>> c = f.Chain(3);
    // A wrong value goes in first, so that the numbers checked below must come from the
    // recalculation and not from the building of the chain.
    for (auto& b : c) b->m_somaDistance = 99;
    c[0]->p_CalculateSomaDistances(0, nullptr);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(c[static_cast<size_t>(i)]->m_somaDistance, i);
    // From a neurite bit with d = 0 nothing happens.
    c[2]->p_CalculateSomaDistances(0, nullptr);
    EXPECT_EQ(c[2]->m_somaDistance, 2);
    EXPECT_EQ(c[3]->p_GetParent(), c[2].get());
    Ref<c_Biobit> target = f.Soma(f.T(3, 0, -3));
    c[1]->m_synapses.push_back(c_Synapse::m_new2(c[1], target));
    c[3]->m_synapses.push_back(c_Synapse::m_new2(c[3], target));
    // The count includes the bit's own synapses and those further from the soma: one on bit 1 and
    // one on bit 3 make 2. The argument is a starting sum, so 5 gives 7 below.
    EXPECT_EQ(c[1]->p_CountDownstreamSynapses(0), 2);
    EXPECT_EQ(c[3]->p_CountDownstreamSynapses(0), 1);
    EXPECT_EQ(c[1]->p_CountDownstreamSynapses(5), 7);
    // The whole neurite from the soma, and from a bit without the soma.
    t_BiobitPtrList all = c[0]->p_GetEntireNeurite(nullptr, true);
    ASSERT_EQ(all.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(all[i], c[i].get());
    // Starting from bit 2 the list covers bits 1 to 3, so the walk goes towards the soma as well
    // as away from it, but leaves the soma out. From the soma, passing false gives an empty list.
    EXPECT_EQ(c[2]->p_GetEntireNeurite(nullptr, true).size(), 3u);
    EXPECT_TRUE(c[0]->p_GetEntireNeurite(nullptr, false).empty());
}

TEST(Biobit, BranchTestsAndTheBranchingParent) {
    Fixture f;
    std::vector<Ref<c_Biobit>> c = f.Chain(3);
    EXPECT_FALSE(c[3]->p_DoesNeuriteBranch());
    EXPECT_FALSE(c[1]->p_DoesNeuriteBranch());
    // The topmost bit of the unbranched run that ends at A3 is A1.
    EXPECT_EQ(c[3]->p_GetBranchingParent(), c[1].get());
    // Bit 2 now has two deeper neighbours, bit 3 and the side bit, and is a fork. Bit 1 reports a
    // branch although the fork lies further out, and both arms become their own topmost unbranched
    // bit, since the climb stops below the fork.
    Ref<c_Biobit> side = f.Axon(f.T(1, -2, 1), c[2]);
    EXPECT_TRUE(c[1]->p_DoesNeuriteBranch());
    EXPECT_EQ(c[3]->p_GetBranchingParent(), c[3].get());
    EXPECT_EQ(side->p_GetBranchingParent(), side.get());
}

// Soma distances normally fall by one with each step towards the soma, and the walks steer by
// them. Here they are set by hand to values no healthy tree has, on a chain closed into a ring, to
// check that the walks still finish.
TEST(Biobit, WalksOnADamagedTreeEnd) {
    Fixture f;
    std::vector<Ref<c_Biobit>> c = f.Chain(4);
    // A loop of equal distances: no bit has a shallower connection.
    c_Biobit::m_Connect(c[4].get(), c[1].get());
    for (size_t i = 1; i < c.size(); ++i) c[i]->m_somaDistance = 1;
    EXPECT_EQ(c[3]->p_GetBranchingParent(), c[3].get());
    // Two connections and no deeper one: the walk ends with true.
    EXPECT_TRUE(c[2]->p_DoesNeuriteBranch());
    EXPECT_EQ(c[2]->p_CountDownstreamSynapses(0), 0);
    // Distances that climb round the loop.
    c[1]->m_somaDistance = 4;
    c[2]->m_somaDistance = 1;
    c[3]->m_somaDistance = 2;
    c[4]->m_somaDistance = 3;
    EXPECT_NE(c[3]->p_GetBranchingParent(), nullptr);
    EXPECT_TRUE(c[2]->p_DoesNeuriteBranch());
    EXPECT_EQ(c[2]->p_CountDownstreamSynapses(0), 0);
    // Renumbering from the soma must end in spite of the ring, and the whole-neurite walk must
    // list a bit once although it can be reached from two directions: the soma plus four bits make
    // 5.
    c[0]->p_CalculateSomaDistances(0, nullptr);
    EXPECT_EQ(c[0]->p_GetEntireNeurite(nullptr, true).size(), 5u);
}

// With 100000 bits in a row, a walk that called itself once per bit could exhaust the call stack.
// Any change to the numbering, listing, counting, climbing or killing code has to keep its depth
// independent of the neurite's length.
TEST(Biobit, AVeryLongNeuriteIsWalkedAndKilledWithoutDeepRecursion) {
    Ref<c_Biobit> soma = c_Biobit::m_new();
    // The vector holds references to the bits, so they can still be inspected after the kill has
    // cut them loose.
    std::vector<Ref<c_Biobit>> bits{soma};
    for (int i = 0; i < 100000; ++i) {
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->m_type = c_BiobitType::m_AXON;
        c_Biobit::m_Connect(bits.back().get(), b.get());
        bits.push_back(b);
    }
    soma->p_CalculateSomaDistances(0, nullptr);
    EXPECT_EQ(bits.back()->m_somaDistance, 100000);
    EXPECT_EQ(soma->p_GetEntireNeurite(nullptr, true).size(), bits.size());
    EXPECT_EQ(bits[1]->p_CountDownstreamSynapses(0), 0);
    EXPECT_EQ(bits.back()->p_GetBranchingParent(), bits[1].get());
    bits[1]->p_Kill();
    EXPECT_TRUE(bits.back()->m_dead);
    EXPECT_TRUE(soma->m_connections.empty());
}

TEST(Biobit, APathLaidAxonGrowsAlongTheGreedyPathAndDiesWithItsFirstBit) {
    Fixture f;
    Ref<c_HexTile> start = f.T(-4, 2, 2);
    Ref<c_HexTile> goal = f.T(4, -1, -3);
    Ref<c_Biobit> soma = f.Soma(start);
    // The path runs from the goal back to the tile next to the start, and leaves the start out.
    // The two tiles are 8 steps apart (x goes from -4 to 4), hence 8 entries.
    t_HexTileList path = f.g->p_Pathfind_Greedy(start, goal, soma->m_cell->m_id);
    ASSERT_EQ(path.size(), 8u);
    std::vector<Ref<c_Biobit>> axon;
    Ref<c_Biobit> parent = soma;
    // Walking the path backwards lays the axon from the soma outward, as a bit needs its parent to
    // exist. Bit 0 gets path[7] and bit 7 gets path[0], the goal.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        axon.push_back(f.Axon(*it, parent));
        parent = axon.back();
    }
    for (size_t i = 0; i < axon.size(); ++i) {
        EXPECT_EQ(axon[i]->m_tile, path[path.size() - 1 - i]) << i;
        EXPECT_EQ(axon[i]->m_somaDistance, static_cast<int32_t>(i) + 1);
        EXPECT_EQ(axon[i]->m_type, c_BiobitType::m_AXON);
        EXPECT_EQ(axon[i]->m_cell, soma->m_cell);
        EXPECT_FALSE(axon[i]->m_canMove);
        EXPECT_EQ(axon[i]->p_GetParent(), i == 0 ? soma.get() : axon[i - 1].get());
    }
    EXPECT_EQ(axon.back()->m_tile, goal);
    EXPECT_EQ(f.brain->m_biobits.size(), 9u);
    EXPECT_EQ(soma->m_cell->m_biobits.size(), 9u);

    // Killing the first bit takes everything downstream with it. Tiles, the soma's connection and
    // the cell's list are cleaned at once, but the brain's own list is not.
    axon[0]->p_Kill();
    for (const auto& b : axon) {
        EXPECT_TRUE(b->m_dead);
        EXPECT_EQ(b->m_tile, nullptr);
    }
    EXPECT_TRUE(soma->m_connections.empty());
    EXPECT_EQ(soma->m_cell->m_biobits.size(), 1u);
    // Still listed until the next upkeep, then gone.
    EXPECT_EQ(f.brain->m_biobits.size(), 9u);
    f.brain->p_Update7();
    ASSERT_EQ(f.brain->m_biobits.size(), 1u);
    EXPECT_EQ(f.brain->m_biobits[0], soma);
    for (const Ref<c_HexTile>& t : path) EXPECT_TRUE(t->m_biobits.empty());
    axon[0]->p_Kill();  // a second kill does nothing
}

// The first upkeep finds no tile, logs one line and kills the biobit. The list is checked after a
// second upkeep, so the test does not fix in which of the two passes the entry leaves it.
TEST(Biobit, ABiobitWithoutATileRemovesItselfAtTheUpkeep) {
    Fixture f;
    Ref<c_Biobit> b = f.Soma(nullptr);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->m_tile, nullptr);
    {
        LogCapture log;
        f.brain->p_Update7();
        EXPECT_EQ(log.Count("ERROR: biobit ended up without a tile somehow, removing itself"), 1);
    }
    EXPECT_TRUE(b->m_dead);
    f.brain->p_Update7();
    EXPECT_TRUE(f.brain->m_biobits.empty());
}

// A kill does not search other biobits for synapses that end on the victim. Until the next upkeep
// such a synapse is still in its owner's list, so code running in between can meet a dead target.
TEST(Biobit, SynapsesOntoAKilledBiobitGoAtTheNextFrame) {
    Fixture f;
    Ref<c_Biobit> a = f.Soma(f.T(0, 0, 0));
    Ref<c_Biobit> b = f.Soma(f.T(3, 0, -3));
    a->m_synapses.push_back(c_Synapse::m_new2(a, b));
    a->m_synapses.push_back(c_Synapse::m_new2(a, a));
    b->p_Kill();
    EXPECT_EQ(a->m_synapses.size(), 2u);
    f.brain->p_Update7();
    ASSERT_EQ(a->m_synapses.size(), 1u);
    EXPECT_EQ(a->m_synapses[0]->m_postBiobit, a.get());
    // Removing a synapse by its target works at once, without an upkeep, and also for a synapse of
    // a biobit onto itself.
    a->p_KillSynapseTo(a.get());
    EXPECT_TRUE(a->m_synapses.empty());
}

TEST(Biobit, PruningCutsEveryLinkOfASoma) {
    Fixture f;
    std::vector<Ref<c_Biobit>> c = f.Chain(2);
    Ref<c_Biobit> other = f.Soma(f.T(3, 0, -3));
    other->m_synapses.push_back(c_Synapse::m_new2(other, c[0]));
    c[0]->m_synapses.push_back(c_Synapse::m_new2(c[0], other));
    // Pruning removes incoming and outgoing synapses and kills the attached neurite, all before
    // any upkeep. The soma itself stays alive.
    c[0]->p_Prune();
    EXPECT_TRUE(other->m_synapses.empty());
    EXPECT_TRUE(c[0]->m_synapses.empty());
    EXPECT_TRUE(c[0]->m_connections.empty());
    EXPECT_TRUE(c[1]->m_dead && c[2]->m_dead);
    EXPECT_FALSE(c[0]->m_dead);
}

TEST(Biobit, GrowthSpreadsFromTheSomaOutward) {
    Fixture f;
    c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
    // At 100 per frame the soma's timer of 200 needs two frames. The axon bit's 80 would run out
    // in the first one if it did not wait for its parent.
    c_TimeKeeper::m_main->m_delta = 100.0f;
    std::vector<Ref<c_Biobit>> c = f.Chain(1);
    f.brain->p_Update7();
    EXPECT_EQ(c[0]->m_growTimer->m_remaining, 100);
    EXPECT_EQ(c[1]->m_growTimer->m_remaining, 80);  // waits for the soma
    // The soma comes first in the list: once it is grown, its axon bit
    // grows in the same frame.
    f.brain->p_Update7();
    EXPECT_TRUE(c[0]->m_growTimer->m_fired);
    EXPECT_TRUE(c[1]->m_growTimer->m_fired);
    // The time keeper is static and would otherwise make biobits grow in tests that run after this
    // one.
    c_TimeKeeper::m_main.reset();
}

// Stimulation moves one step towards 0 from either side, while the spike flash simply counts down
// and passes below 0. The smoothed voltage goes halfway to the real one: from -70 towards -50
// gives -60. The change countdown stood at 2 from the property reset.
TEST(Biobit, UpkeepStepsStimulationSpikeFlashAndCountdown) {
    Fixture f;
    std::vector<Ref<c_Biobit>> c = f.Chain(2);
    c[0]->m_stimulation = 2;
    c[1]->m_stimulation = -1;
    c[0]->m_spikeFlash = 3;
    c[1]->m_spikeFlash = 0;
    c[0]->m_voltage = -50.0f;
    c[0]->m_smoothedVoltage = -70.0f;
    c[0]->m_voltageHistory = {1.0f, 2.0f};
    f.brain->p_Update7();
    EXPECT_EQ(c[0]->m_stimulation, 1);
    EXPECT_EQ(c[1]->m_stimulation, 0);
    EXPECT_EQ(c[0]->m_spikeFlash, 2);
    EXPECT_EQ(c[1]->m_spikeFlash, -1);
    EXPECT_FLOAT_EQ(c[0]->m_smoothedVoltage, -60.0f);
    EXPECT_TRUE(c[0]->m_voltageHistory.empty());
    EXPECT_EQ(c[0]->m_changeCountdown, 1);
}

// One row of inputs and the resulting sum. Ion 0 is sodium and 1 potassium, as the case names
// show. Stimulation above 0 excites and below 0 inhibits; opto is the biobit's light-sensitive
// kind, and light is the one the brain shines.
struct ConductanceCase {
    const char* name;
    int32_t stimulation;
    int32_t opto;
    int32_t light;
    int32_t ion;
    float expected;
};

class BiobitConductance : public testing::TestWithParam<ConductanceCase> {};

// With the channels cleared, what remains is a floor of 0.000001 plus 0.25 when stimulation or
// light acts on the ion asked for. Light counts when its number equals the biobit's kind: 1 opens
// sodium, 2 potassium. An ion number out of range yields the floor. The tolerance of 1e-7 is
// smaller than the floor, so a missing floor would fail.
TEST_P(BiobitConductance, SumsChannelsStimulationLightAndTheFloor) {
    const ConductanceCase& c = GetParam();
    Fixture f;
    Ref<c_Biobit> b = f.Soma(f.T(0, 0, 0));
    b->m_channels.clear();
    b->m_stimulation = c.stimulation;
    b->m_optogeneticKind = c.opto;
    f.brain->m_optogeneticLight = c.light;
    EXPECT_NEAR(b->p_GetTotalConductance(c.ion), c.expected, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(Cases, BiobitConductance,
                         testing::Values(ConductanceCase{"Floor", 0, 0, 0, 0, 0.000001f},
                                         ConductanceCase{"ExcitedSodium", 2, 0, 0, 0, 0.250001f},
                                         ConductanceCase{"ExcitedPotassium", 2, 0, 0, 1, 0.000001f},
                                         ConductanceCase{"InhibitedPotassium", -1, 0, 0, 1, 0.250001f},
                                         ConductanceCase{"BlueLightSodium", 0, 1, 1, 0, 0.250001f},
                                         ConductanceCase{"BlueLightPotassium", 0, 1, 1, 1, 0.000001f},
                                         ConductanceCase{"YellowLightPotassium", 0, 2, 2, 1, 0.250001f},
                                         ConductanceCase{"WrongLight", 0, 1, 2, 0, 0.000001f},
                                         ConductanceCase{"NoLight", 0, 2, 0, 1, 0.000001f},
                                         ConductanceCase{"InvalidIon", 0, 0, 0, 5, 0.000001f}),
                         [](const testing::TestParamInfo<ConductanceCase>& info) {
                             // GoogleTest builds the test's name from this text, so case names
                             // have to be unique and made of letters and digits.
                             return std::string(info.param.name);
                         });

TEST(Biobit, ChannelsAddTheirCurrentConductance) {
    Fixture f;
    Ref<c_Biobit> b = f.Soma(f.T(0, 0, 0));
    b->m_channels.clear();
    Ref<c_IonChannel> open = neuro_test::AddLeak(b, 2.0f, 1.0f);
    Ref<c_IonChannel> off = neuro_test::AddLeak(b, 5.0f, 5.0f);
    off->m_active = false;
    // The inactive channel must add nothing, however large its values. The line below makes sure
    // that the active one is above 0, as otherwise the comparison would hold for a sum that
    // ignored channels.
    EXPECT_NEAR(b->p_GetTotalConductance(0), open->p_GetCurrentIonConductance(0) + 0.000001f, 1e-7);
    EXPECT_GT(open->p_GetCurrentIonConductance(0), 0.0f);
}

TEST(Biobit, PlacingAFittingAndANonFittingBiobit) {
    Fixture f;
    Ref<c_Biobit> a = f.Soma(f.T(0, 0, 0));
    Ref<c_Biobit> b = f.Soma(f.T(1, 0, -1));
    {
        LogCapture log;
        // With false as the second argument a misfit is logged, yet the biobit is still placed, so
        // two somas now share the tile. The argument silences the complaint; it does not decide
        // whether the move happens.
        b->p_PlaceAtTile(f.T(0, 0, 0), false);
        EXPECT_EQ(log.Count(" ERROR: tried to place biobit at 0.0, 0.0, 0.0 but it couldn't fit! xxxx"), 1);
        EXPECT_EQ(log.Count("   (we're placing it there anyway) "), 1);
        EXPECT_EQ(log.Count("        biobit : Soma name: '"), 1);
    }
    EXPECT_EQ(b->m_tile, f.T(0, 0, 0));
    EXPECT_TRUE(f.T(1, 0, -1)->m_biobits.empty());
    EXPECT_EQ(f.T(0, 0, 0)->m_biobits.size(), 2u);
    // A null tile is ignored even when forced, and the biobit stays where it is. Leaving a tile is
    // done with p_RemoveFromTile.
    b->p_PlaceAtTile(nullptr, true);
    EXPECT_EQ(b->m_tile, f.T(0, 0, 0));
    b->p_RemoveFromTile();
    EXPECT_EQ(f.T(0, 0, 0)->m_biobits.size(), 1u);
}

TEST(Biobit, BundlesKeepTheirMembersInOrderAndMoveTogether) {
    Fixture f;
    Ref<c_Biobit> base = f.Soma(f.T(0, 0, 0));
    Ref<c_Biobit> m1 = f.Soma(f.T(0, 1, -1));
    Ref<c_Biobit> m2 = f.Soma(f.T(1, -1, 0));
    Ref<c_Biobit> m3 = f.Soma(f.T(-1, 0, 1));
    base->m_canMove = false;
    Ref<c_Bundle> bundle = c_Bundle::m_Create(base.get());
    EXPECT_TRUE(base->m_canMove);
    // Without a given offset, the member's place is worked out from the two tiles: (0, 1, -1) less
    // the base's (0, 0, 0). A given offset is used as it is.
    EXPECT_TRUE(bundle->p_AddBiobit2(m1.get(), nullptr));
    const c_Vector3 southEast = c_HexTile::m_SOUTHEAST;
    EXPECT_TRUE(bundle->p_AddBiobit2(m2.get(), &southEast));
    // North is (0, 1, -1), the place m1 already holds, so m3 must be refused and keep no link to
    // the bundle.
    c_Vector3 taken = c_HexTile::m_NORTH;
    {
        LogCapture log;
        EXPECT_FALSE(bundle->p_AddBiobit2(m3.get(), &taken));
        EXPECT_FALSE(bundle->p_AddBiobit2(m1.get(), nullptr));
        Ref<c_Biobit> loose = c_Biobit::m_new();
        EXPECT_FALSE(bundle->p_AddBiobit2(loose.get(), nullptr));
        EXPECT_FALSE(bundle->p_AddBiobit2(nullptr, nullptr));
        EXPECT_EQ(log.Count("ERROR: tried to add a biobit to a bundle with an already-occupied offset! 0.0, 1.0, -1.0"),
                  1);
        EXPECT_EQ(log.Count("ERROR: tried to add a biobit to a bundle when it already belonged to one!"), 2);
        EXPECT_EQ(log.Count("ERROR: tried to add a biobit to a bundle without a tile or a given offset!"), 1);
    }
    ASSERT_EQ(bundle->m_members.size(), 3u);
    EXPECT_EQ(bundle->m_members[0], base.get());
    EXPECT_EQ(bundle->m_members[1], m1.get());
    EXPECT_EQ(bundle->m_members[2], m2.get());
    EXPECT_EQ(bundle->p_GetBaseBit(), base.get());
    EXPECT_TRUE(base->p_IsBundleBase());
    EXPECT_FALSE(m1->p_IsBundleBase());
    // Joining a bundle takes away a member's own right to move or be deleted, while creating the
    // bundle made its base movable again.
    EXPECT_FALSE(m1->m_canMove || m1->m_canDelete);
    EXPECT_EQ(m3->m_bundle, nullptr);
    // The base moves the members to its new position plus their offsets.
    base->p_PlaceAtTile(f.T(3, -3, 0), false);
    EXPECT_EQ(base->m_tile, f.T(3, -3, 0));
    EXPECT_EQ(m1->m_tile, f.T(3, -2, -1));
    EXPECT_EQ(m2->m_tile, f.T(4, -4, 0));
    // A member fits anywhere; the base needs room for all of them.
    EXPECT_TRUE(f.g->p_DoesBiobitFit(f.T(0, 0, 0).get(), m1.get()));
    EXPECT_FALSE(f.g->p_DoesBiobitFit(f.T(-1, -1, 2).get(), base.get()));  // m1 would land on m3, not of the bundle
    EXPECT_FALSE(f.g->p_DoesBiobitFit(f.T(6, -3, -3).get(), base.get()));  // south-east member off the board
    EXPECT_TRUE(f.g->p_DoesBiobitFit(f.T(3, -3, 0).get(), base.get()));    // its own tiles
}

TEST(Biobit, AForcedBaseStillMovesItsMembersAndKillingTheBaseKillsThem) {
    Fixture f;
    Ref<c_Biobit> base = f.Soma(f.T(0, 0, 0));
    Ref<c_Biobit> m1 = f.Soma(f.T(0, 1, -1));
    Ref<c_Bundle> bundle = c_Bundle::m_Create(base.get());
    ASSERT_TRUE(bundle->p_AddBiobit2(m1.get(), nullptr));
    Ref<c_Biobit> blocker = f.Soma(f.T(2, 0, -2));
    {
        LogCapture log;
        // Forcing skips the complaint about the occupied tile but not the moving of members. The
        // blocker stays on the tile and is no part of the bundle, so it survives the kill of the
        // base.
        base->p_PlaceAtTile(f.T(2, 0, -2), true);
        EXPECT_EQ(log.Count("couldn't fit"), 0);
    }
    EXPECT_EQ(base->m_tile, f.T(2, 0, -2));
    EXPECT_EQ(m1->m_tile, f.T(2, 1, -3));
    base->p_Kill();
    EXPECT_TRUE(m1->m_dead);
    EXPECT_FALSE(blocker->m_dead);
    f.brain->p_Update7();
    EXPECT_EQ(f.brain->m_biobits.size(), 1u);
}

// Neurite links, a synapse and a bundle tie the biobits together when the brain goes. One bit is
// held from outside to see what teardown leaves in it: no connections, a cell without a brain, and
// its tile still listing that one bit.
TEST(Biobit, ABrainDroppedWithLinksEverywhereFreesCleanly) {
    Ref<c_Biobit> kept;
    {
        // Locals are destroyed in reverse order, so the fixture goes last, after the chain, the
        // synapse's target and the bundle reference have been released.
        Fixture f;
        std::vector<Ref<c_Biobit>> c = f.Chain(3);
        Ref<c_Biobit> other = f.Soma(f.T(3, 0, -3));
        c[3]->m_synapses.push_back(c_Synapse::m_new2(c[3], other));
        Ref<c_Bundle> bundle = c_Bundle::m_Create(other.get());
        // The reference returned here ends with the statement. The member lives on because the
        // brain lists it.
        bundle->p_AddBiobit2(f.Soma(f.T(4, 0, -4)).get(), nullptr);
        kept = c[2];
    }
    // The kept bit outlives its brain with no pointer into freed biobits.
    EXPECT_TRUE(kept->m_connections.empty());
    ASSERT_TRUE(kept->m_tile);
    EXPECT_EQ(kept->m_tile->m_biobits.size(), 1u);
    EXPECT_EQ(kept->m_cell->m_brain, nullptr);
}

}  // namespace

namespace {

// A cell type from a script carried as text, registered under the name.
Ref<c_BiobitGenerator> ScriptedType(const std::string& name, const std::string& body) {
    const std::string source = "var initialize = func() { var cell = registercell(); " + body + " }; initialize();";
    auto type = bb_New<c_BiobitGenerator>();
    type->m_name = name;
    type->m_host = c_BiobitScriptInterface::m_AddScriptFromRaw(source, 0);
    c_BiobitGenerator::m_types[name] = type;
    return type;
}

TEST(Biobit, ACellTypeBuildsItsPendingBundleMembersAroundTheBase) {
    c_BiobitGenerator::m_Clear();
    ScriptedType("test_member.mc", "cell.type = soma; cell.name = 'member';");
    Ref<c_BiobitGenerator> base =
        ScriptedType("test_bundle.mc",
                     "cell.type = soma; cell.name = 'base'; cell.add_to_bundle(\"test_member.mc\", 1);"
                     " cell.add_to_bundle(\"test_member.mc\", 3);");
    Fixture f;
    std::vector<Ref<c_Biobit>> made;
    // The base is built first, then its pending members, each with a cell of its own: 3 biobits, 3
    // cells and 3 entries in made. Direction 1 gives the offset (1, 0, -1) and direction 3 gives
    // (0, -1, 1).
    Ref<c_Biobit> b = base->p_MakeBiobit(f.brain, f.T(0, 0, 0), nullptr, &made);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->m_bundle);
    ASSERT_EQ(b->m_bundle->m_members.size(), 3u);
    EXPECT_EQ(made.size(), 3u);
    EXPECT_TRUE(b->m_bundle->m_pendingTypes.empty());
    // The last pending member first: south, then north-east.
    EXPECT_EQ(b->m_bundle->m_members[1]->m_tile, f.T(0, -1, 1));
    EXPECT_EQ(b->m_bundle->m_members[2]->m_tile, f.T(1, 0, -1));
    EXPECT_EQ(b->m_bundle->m_members[1]->m_name, "member");
    EXPECT_TRUE(b->m_canMove);
    EXPECT_FALSE(b->m_bundle->m_members[1]->m_canMove);
    EXPECT_EQ(f.brain->m_biobits.size(), 3u);
    EXPECT_EQ(f.brain->m_cells.size(), 3u);
    c_BiobitGenerator::m_Clear();
}

// The type asks for a member of its own kind, so building it would go on without end. The limit
// counts nested levels below the first biobit, hence the + 1, and reaching it logs one line while
// the biobits already made are kept.
TEST(Biobit, ACellTypeThatBundlesItsOwnKindStopsAtTheDepthLimit) {
    c_BiobitGenerator::m_Clear();
    Ref<c_BiobitGenerator> loop =
        ScriptedType("test_loop.mc", "cell.type = soma; cell.add_to_bundle(\"test_loop.mc\", 0);");
    Fixture f;
    std::vector<Ref<c_Biobit>> made;
    LogCapture log;
    Ref<c_Biobit> b = loop->p_MakeBiobit(f.brain, f.T(0, -5, 5), nullptr, &made);
    ASSERT_TRUE(b);
    EXPECT_EQ(made.size(), static_cast<size_t>(c_BiobitGenerator::m_MAX_BUNDLE_DEPTH + 1));
    EXPECT_EQ(log.Count("nests too deep"), 1);
    c_BiobitGenerator::m_Clear();
}

TEST(Biobit, BasesThatNameEachOtherKeepOneBundleEach) {
    Ref<c_Biobit> a;
    {
        Fixture f;
        a = f.Soma(f.T(0, 0, 0));
        Ref<c_Biobit> b = f.Soma(f.T(2, 0, -2));
        Ref<c_Bundle> first = c_Bundle::m_Create(a.get());
        ASSERT_TRUE(first->p_AddBiobit2(b.get(), nullptr));
        LogCapture log;
        // b is already a member of the first bundle, so it cannot become the base of a second:
        // creating it logs one error and leaves it empty. Adding a, which has a bundle too, logs
        // the other.
        Ref<c_Bundle> second = c_Bundle::m_Create(b.get());
        EXPECT_FALSE(second->p_AddBiobit2(a.get(), nullptr));
        EXPECT_EQ(log.Count("ERROR: tried to add a biobit to a bundle when it already belonged to one!"), 2);
        EXPECT_EQ(b->m_bundle, first);
        EXPECT_TRUE(second->m_members.empty());
    }
    // The member went with its brain; the base's bundle no longer lists it.
    ASSERT_TRUE(a->m_bundle);
    EXPECT_EQ(a->m_bundle->m_members.size(), 1u);
}

}  // namespace

namespace {

// The countdown is set to 0 by hand, so that a change mark shows up as 2. Writing a strength equal
// to the present one must not set it.
TEST(Biobit, SynapseStrengthMarksAChangeOnlyWhenOneDiffers) {
    Fixture f;
    Ref<c_Biobit> a = f.Soma(f.T(0, 0, 0));
    Ref<c_Biobit> b = f.Soma(f.T(3, 0, -3));
    a->m_changeCountdown = 0;
    a->p_SetSynapseStrength(2.0f);  // no synapses: nothing
    EXPECT_EQ(a->m_changeCountdown, 0);
    a->m_synapses.push_back(c_Synapse::m_new2(a, b));
    a->p_SetSynapseStrength(1.0f);  // the default already
    EXPECT_EQ(a->m_changeCountdown, 0);
    a->p_SetSynapseStrength(0.5f);
    EXPECT_EQ(a->m_changeCountdown, 2);
    EXPECT_FLOAT_EQ(a->m_synapses[0]->m_strength, 0.5f);
}

TEST(Biobit, ANeuriteTypeFromAFileReinitialisesTheWholeNeuriteKeepingOptions) {
    c_BiobitGenerator::m_Clear();
    Fixture f;
    std::vector<Ref<c_Biobit>> c = f.Chain(2);
    // The 9.0 values stand out from anything a reset would give, so they show which biobits were
    // reinitialised and which were left alone.
    c[1]->m_options = {c_ChoiceSlider::m_new("Speed", 0, 1, 2, 2)};
    c[1]->m_capacitance = 9.0f;
    c[0]->m_capacitance = 9.0f;
    c[1]->p_SetNeuriteTypeFromFile(0);  // type 0: nothing
    EXPECT_FLOAT_EQ(c[1]->m_capacitance, 9.0f);
    c[0]->p_SetNeuriteTypeFromFile(2);  // on a soma: nothing
    EXPECT_FLOAT_EQ(c[0]->m_capacitance, 9.0f);
    c[1]->p_SetNeuriteTypeFromFile(2);
    // The bits take what the neurite script of that type gives (the shipped
    // one, or the property defaults where there is none).
    Ref<c_Biobit> fresh = c_Biobit::m_new();
    // The expected value comes from a new biobit set up with the same script, not from a fixed
    // number, so the test holds when the script's values are edited.
    fresh->p_InitProperties4(c_BiobitType::m_GetNeuriteScriptFile(2, c[1]->m_cell && c[1]->m_cell->m_simulateAxons),
                             nullptr);
    EXPECT_FLOAT_EQ(c[1]->m_capacitance, fresh->m_capacitance);
    EXPECT_NE(c[1]->m_capacitance, 9.0f);
    fresh->p_Unlink();
    EXPECT_FLOAT_EQ(c[0]->m_capacitance, 9.0f);
    ASSERT_EQ(c[1]->m_options.size(), 1u);
    EXPECT_EQ(c[1]->m_options[0]->p_ToString(), c_ChoiceSlider::m_new("Speed", 0, 1, 2, 2)->p_ToString());
}

TEST(Biobit, APropertyResetFromAnUnknownHashKeepsTheDefaults) {
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->m_capacitance = 3.0f;
    LogCapture log;
    // The reset to defaults takes place even though no script is found: 3.0 goes back to 0.5, and
    // the failed lookup leaves one error line.
    b->p_InitProperties3(424242, nullptr);
    EXPECT_FLOAT_EQ(b->m_capacitance, 0.5f);
    EXPECT_EQ(log.Count("ERROR: no cell script cached under hash 424242"), 1);
}

}  // namespace
