// Two neurons joined by a synapse: action potentials and transmitter release.
#include <algorithm>

#include "neuro/transmitter.h"
#include "neuro_helpers.h"

using namespace neuro_test;

namespace {

constexpr float kSpike = -10.0f;  // an axon above this flashes a spike

// Pre channel: opens and releases the transmitter while the bit is above
// the spike threshold, closes below it.
Ref<c_IonChannel> MakeReleasing(c_Biobit* bit, int32_t transmitter) {
    Ref<c_IonChannel> ch = c_IonChannel::m_new(bit);
    auto up = c_TriggerVoltage::m_Create(ch.get(), kSpike, true);
    ch->p_AddTrigger(up);
    up->p_AddEffect(c_IonTrigger::m_OPEN, 0);
    up->p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, transmitter);
    auto down = c_TriggerVoltage::m_Create(ch.get(), kSpike, false);
    ch->p_AddTrigger(down);
    down->p_AddEffect(c_IonTrigger::m_CLOSE, 0);
    return ch;
}

// Post channel: opens when the transmitter arrives. (A synapse from a bit
// that shares its axon's compartment has its post channel updated twice per
// pass, the first update using up the transmitters, so no closing rule on
// absence here.)
Ref<c_IonChannel> MakeReceiving(c_Biobit* bit, int32_t transmitter, float na, float k) {
    Ref<c_IonChannel> ch = c_IonChannel::m_new(bit);
    ch->p_SetConductance2(c_Ion::m_NA, na);
    ch->p_SetConductance2(c_Ion::m_K, k);
    ch->m_targetOpen = false;
    auto on = c_TriggerTransmitter::m_Create(ch.get(), transmitter);
    ch->p_AddTrigger(on);
    on->p_AddEffect(c_IonTrigger::m_OPEN, 0);
    return ch;
}

Ref<c_Synapse> Join(const Ref<c_Biobit>& pre, const Ref<c_Biobit>& post, int32_t transmitter, float na, float k) {
    Ref<c_Synapse> s = c_Synapse::m_new2(pre, post);
    s->m_preChannel = MakeReleasing(pre.get(), transmitter);
    s->m_postChannel = MakeReceiving(post.get(), transmitter, na, k);
    s->p_VerifyChannels();
    pre->m_synapses.push_back(s);
    return s;
}

struct Pair {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron a = MakeNeuron(brain, 10001, -3, 4);
    Neuron b = MakeNeuron(brain, 20001, 3, 0);
    Pair() {
        AddLeak(a.soma, 0.0f, 2.0f);
        AddLeak(b.soma, 0.0f, 2.0f);
    }
    // Steps until the soma crosses the threshold; the step, or -1.
    void Run(int steps, std::vector<float>* traceA, std::vector<float>* traceB) {
        brain->p_Update7();
        for (int i = 0; i < steps; ++i) {
            brain->p_UpdateInTime3(1.0f / 60.0f);
            traceA->push_back(a.axon.back()->m_voltage);
            traceB->push_back(b.soma->m_voltage);
        }
    }
};

int FirstAbove(const std::vector<float>& trace, float v) {
    for (size_t i = 0; i < trace.size(); ++i)
        if (trace[i] > v) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(Synapse, AnExcitatorySynapseMakesTheSecondCellSpikeAfterTheFirst) {
    Pair p;
    Join(p.a.axon.back(), p.b.soma, 0, 100.0f, 0.0f);
    p.a.soma->m_stimulation = 1000;
    std::vector<float> ta, tb;
    p.Run(20, &ta, &tb);
    const int spikeA = FirstAbove(ta, kSpike), spikeB = FirstAbove(tb, kSpike);
    ASSERT_GE(spikeA, 0);
    ASSERT_GE(spikeB, 0);
    EXPECT_GT(spikeB, spikeA);
    EXPECT_EQ(p.a.axon.front()->m_spikeFlash, c_Biobit::m_SPIKE_FLASH);
}

TEST(Synapse, AnInhibitorySynapseHoldsTheSecondCellDown) {
    auto maxOfB = [](bool joined) {
        Pair p;
        // The second cell is driven by a small sodium leak that makes it
        // fire on its own after a while.
        AddLeak(p.b.soma, 10.0f, 0.0f);
        if (joined) Join(p.a.axon.back(), p.b.soma, 1, 0.0f, 100.0f);
        p.a.soma->m_stimulation = 1000;
        std::vector<float> ta, tb;
        p.Run(40, &ta, &tb);
        return *std::max_element(tb.begin(), tb.end());
    };
    EXPECT_GT(maxOfB(false), kSpike);
    EXPECT_LT(maxOfB(true), -60.0f);
}

TEST(Synapse, ExchangeScalesByOpennessStrengthAndModulation) {
    Pair p;
    Ref<c_Synapse> s1 = Join(p.a.axon.back(), p.b.soma, 0, 10.0f, 0.0f);
    Ref<c_Synapse> s2 = Join(p.a.soma, p.b.soma, 0, 10.0f, 0.0f);
    s2->m_postChannel->m_modulation = 0.5f;
    s2->m_strength = 2.0f;
    s1->m_preChannel->m_openness = 1.0f;
    s2->m_preChannel->m_openness = 1.0f;
    s2->m_postChannel->m_openness = 1.0f;
    p.b.soma->m_modulation = 1.0f;
    p.b.soma->m_modulationNext = 1.0f;
    s1->p_ReleaseTransmitters();
    s2->p_ReleaseTransmitters();
    EXPECT_FLOAT_EQ(p.b.soma->m_modulationNext, 2.0f);
    p.b.soma->m_modulation = p.b.soma->m_modulationNext;
    s1->p_ReleaseTransmitters();
    EXPECT_FLOAT_EQ(s1->m_postChannel->m_synapticScale, 2.0f);
    s1->m_preChannel->m_openness = 0.0f;
    s1->m_strength = 5.0f;
    s1->p_ReleaseTransmitters();
    EXPECT_EQ(s1->m_postChannel->m_synapticScale, 0.0f);
    EXPECT_EQ(s1->m_preChannel->m_synapticScale, 5.0f);
}

TEST(Synapse, StrengthIsSavedToFourDecimals) {
    Pair p;
    Ref<c_Synapse> s = Join(p.a.axon.back(), p.b.soma, 0, 10.0f, 0.0f);
    s->m_strength = 0.123456f;
    EXPECT_EQ(s->p_ToJson()->p_GetFloat("str"), 0.1235f);
    s->m_strength = -0.123456f;
    EXPECT_EQ(s->p_ToJson()->p_GetFloat("str"), -0.1235f);
}

TEST(Synapse, APostChannelBehindASharingAxonBitIsUpdatedTwicePerPass) {
    // Kept as the brain has always stepped it: the sharing pre bit updates
    // both channels of its synapses, and the post biobit its own channels.
    Pair p;
    Ref<c_Synapse> s = Join(p.a.axon.back(), p.b.soma, 0, 10.0f, 0.0f);
    p.brain->p_Update7();
    ASSERT_TRUE(p.a.axon.back()->m_sharesCompartment);
    Ref<c_IonChannel> post = s->m_postChannel;
    post->m_openness = 0.0f;
    post->m_targetOpen = true;
    post->p_SetOpenSpeed2(0.5f, true);
    post->m_receivedTransmitters = 1;
    p.a.cell->p_UpdateInTime3(1.0f);
    EXPECT_FLOAT_EQ(post->m_openness, 0.5f);
    EXPECT_EQ(post->m_receivedTransmitters, 0);  // used up by the first update
    p.b.cell->p_UpdateInTime3(1.0f);
    EXPECT_FLOAT_EQ(post->m_openness, 0.75f);
}

namespace {

// Three neurons in a ring of synapses (the first from a bit that shares its
// axon's compartment), the first kept stimulated.
struct Ring {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron a = MakeNeuron(brain, 10001, -3, 3);
    Neuron b = MakeNeuron(brain, 20001, 0, 2);
    Neuron c = MakeNeuron(brain, 30001, 3, 0);
    Ring() {
        for (Neuron* n : {&a, &b, &c}) AddLeak(n->soma, 0.0f, 2.0f);
        Join(a.axon.back(), b.soma, 0, 100.0f, 0.0f);
        Join(b.soma, c.soma, 0, 100.0f, 0.0f);
        Join(c.soma, a.soma, 1, 0.0f, 30.0f);
        a.soma->m_stimulation = 1000;
        brain->p_Update7();
    }
    // Synapses made, dropped and a cell ablated and restored between steps.
    void Edit(int step) {
        if (step == 12) Join(c.soma, b.soma, 0, 60.0f, 0.0f);
        if (step == 24) a.axon.back()->p_KillSynapse(a.axon.back()->m_synapses.front());
        if (step == 30) Join(b.axon.back(), a.soma, 0, 100.0f, 0.0f);
        if (step == 36) b.cell->m_ablated = true;
        if (step == 48) b.cell->m_ablated = false;
    }
    std::vector<float> State() const {
        std::vector<float> out;
        for (const Ref<c_Biobit>& bit : brain->m_biobits) {
            out.insert(out.end(), {bit->m_voltage, bit->m_modulation, bit->m_modulationNext,
                                   static_cast<float>(bit->m_spikeFlash)});
            out.insert(out.end(), bit->m_voltageHistory.begin(), bit->m_voltageHistory.end());
            for (const Ref<c_IonChannel>& ch : bit->m_channels)
                out.insert(out.end(), {ch->m_openness, ch->m_synapticScale, static_cast<float>(ch->m_targetOpen),
                                       static_cast<float>(ch->m_releasedTransmitters),
                                       static_cast<float>(ch->m_receivedTransmitters)});
        }
        return out;
    }
};

}  // namespace

TEST(Synapse, TheBrainsStepIsItsCellsPassesAndExchangesWithTheEditsBetweenSteps) {
    // The brain's step runs three passes over its cells, each followed by the
    // transmitter exchange of the cells that are not ablated; it must see
    // every synapse made or dropped and every cell ablated or restored since
    // the step before, as the cells' own calls do.
    Ring stepped, byCells;
    const float dt = 1.0f / 60.0f;
    float topB = -100.0f, topC = -100.0f;
    for (int step = 0; step < 60; ++step) {
        stepped.Edit(step);
        byCells.Edit(step);
        if (step % 4 == 0) {
            stepped.brain->p_Update7();
            byCells.brain->p_Update7();
        }
        stepped.brain->p_UpdateInTime3(dt);
        for (int pass = 0; pass < 3; ++pass) {
            for (const Ref<c_Cell>& cell : byCells.brain->m_cells) cell->p_UpdateInTime3(dt * 60.0f);
            for (const Ref<c_Cell>& cell : byCells.brain->m_cells) cell->p_UpdateTransmittersInTime();
        }
        ASSERT_EQ(stepped.State(), byCells.State()) << "step " << step;
        topB = std::max(topB, stepped.b.soma->m_voltage);
        topC = std::max(topC, stepped.c.soma->m_voltage);
    }
    // The synapses carried spikes along the ring.
    EXPECT_GT(topB, kSpike);
    EXPECT_GT(topC, kSpike);
}

TEST(Synapse, TheUpkeepDropsTheSynapsesOntoAKilledOrGoneBiobitOnly) {
    Ring ring;
    // A synapse onto a biobit that no brain holds, which is then let go.
    Ref<c_Biobit> loose = c_Biobit::m_new();
    Join(ring.a.soma, loose, 0, 10.0f, 0.0f);
    loose.reset();
    ring.c.soma->p_Kill();
    ring.brain->p_Update7();
    // b's synapse onto the killed c and a's onto the gone bit are dropped;
    // a's axon keeps its synapse onto b.
    EXPECT_TRUE(ring.b.soma->m_synapses.empty());
    EXPECT_TRUE(ring.a.soma->m_synapses.empty());
    ASSERT_EQ(ring.a.axon.back()->m_synapses.size(), 1u);
    EXPECT_EQ(ring.a.axon.back()->m_synapses.front()->m_postBiobit, ring.b.soma.get());
    // The killed bits are let go, and a still makes b spike.
    ring.brain->p_Update7();
    float topB = -100.0f;
    for (int step = 0; step < 60; ++step) {
        ring.brain->p_UpdateInTime3(1.0f / 60.0f);
        topB = std::max(topB, ring.b.soma->m_voltage);
    }
    EXPECT_GT(topB, kSpike);
}
