// The brain solver at game load: 50 brains of 100 biobits each (ten neurons
// of a soma and a nine-bit axon, each with leak, sodium and potassium
// channels, joined in a ring by excitatory synapses, the first one kept
// stimulated) stepped for one simulated second at time modifier 4, that is
// 60 steps of three passes that the game must run in a quarter of a real
// second. The counter core_share_pct is the share of one core this takes
// (thread CPU time over the quarter second); wall_share_pct the same by the
// clock, which a busy machine inflates.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <vector>

#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"
#include "neuro/trigger.h"

namespace {

constexpr int kBrains = 50;
constexpr int kNeurons = 10;
constexpr int kAxonBits = 9;
constexpr int kStepsPerSimSecond = 60;
constexpr float kTimeModifier = 4.0f;

Ref<c_Biobit> Bit(const Ref<c_Brain>& brain, const Ref<c_Cell>& cell, int type, int id, int x, int y) {
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->m_id = id;
    b->p_SetType(type);
    b->m_capacitance = 0.5f;
    b->m_resistance = 5.0f;
    b->m_cell = cell;
    cell->p_AddBiobit(b.get());
    if (Ref<c_HexTile> t = brain->m_ganglia.front()->p_TileAtCoord2(x, y, -x - y)) b->p_PlaceAtTile(t, true);
    brain->p_AddBiobit(b);
    return b;
}

void Rule(const Ref<c_IonChannel>& ch, float threshold, bool above, std::initializer_list<int> effects, int arg = 0) {
    auto t = c_TriggerVoltage::m_Create(ch.get(), threshold, above);
    ch->p_AddTrigger(t);
    for (int e : effects) t->p_AddEffect(e, e == c_IonTrigger::m_RELEASE_TRANSMITTER ? arg : 0);
}

void SpikingChannels(const Ref<c_Biobit>& soma) {
    auto leak = c_IonChannel::m_new(soma.get());
    leak->p_SetConductance2(c_Ion::m_K, 2.0f);
    auto na = c_IonChannel::m_new(soma.get());
    na->p_SetConductance2(c_Ion::m_NA, 60.0f);
    na->m_targetOpen = false;
    na->p_SetOpenSpeed2(0.8f, true);
    Rule(na, -55.0f, true, {c_IonTrigger::m_OPEN});
    Rule(na, 20.0f, true, {c_IonTrigger::m_CLOSE, c_IonTrigger::m_LOCK});
    Rule(na, -75.0f, false, {c_IonTrigger::m_UNLOCK});
    auto k = c_IonChannel::m_new(soma.get());
    k->p_SetConductance2(c_Ion::m_K, 80.0f);
    k->m_targetOpen = false;
    k->p_SetOpenSpeed2(0.3f, true);
    Rule(k, 10.0f, true, {c_IonTrigger::m_OPEN});
    Rule(k, -72.0f, false, {c_IonTrigger::m_CLOSE});
    soma->m_channels = {leak, na, k};
}

Ref<c_Brain> MakeBrain(int seed) {
    Ref<c_Brain> brain = c_Brain::m_new();
    std::vector<Ref<c_Biobit>> somas, ends;
    for (int n = 0; n < kNeurons; ++n) {
        Ref<c_Cell> cell = brain->p_GetCellByID(n + 1);
        const int x = -5 + n;
        Ref<c_Biobit> soma = Bit(brain, cell, c_BiobitType::m_SOMA, 10000 + seed * 100 + n * 10, x, 0);
        SpikingChannels(soma);
        c_Biobit* prev = soma.get();
        Ref<c_Biobit> last;
        for (int i = 0; i < kAxonBits; ++i) {
            last = Bit(brain, cell, c_BiobitType::m_AXON, 10000 + seed * 100 + n * 10 + 1 + i, x,
                       ((i % 5) + 1) * (x < 0 ? 1 : -1));
            c_Biobit::m_Connect(prev, last.get());
            prev = last.get();
        }
        soma->p_CalculateSomaDistances(0, nullptr);
        somas.push_back(soma);
        ends.push_back(last);
    }
    for (int n = 0; n < kNeurons; ++n) {
        Ref<c_Biobit> pre = ends[static_cast<size_t>(n)], post = somas[static_cast<size_t>((n + 1) % kNeurons)];
        Ref<c_Synapse> s = c_Synapse::m_new2(pre, post);
        s->m_preChannel = c_IonChannel::m_new(pre.get());
        Rule(s->m_preChannel, -10.0f, true, {c_IonTrigger::m_OPEN, c_IonTrigger::m_RELEASE_TRANSMITTER}, 0);
        Rule(s->m_preChannel, -10.0f, false, {c_IonTrigger::m_CLOSE});
        s->m_postChannel = c_IonChannel::m_new(post.get());
        s->m_postChannel->p_SetConductance2(c_Ion::m_NA, 40.0f);
        auto on = c_TriggerTransmitter::m_Create(s->m_postChannel.get(), 0);
        s->m_postChannel->p_AddTrigger(on);
        on->p_AddEffect(c_IonTrigger::m_OPEN, 0);
        auto off = c_TriggerTransmitter::m_Create(s->m_postChannel.get(), 0);
        off->m_expected = false;
        s->m_postChannel->p_AddTrigger(off);
        off->p_AddEffect(c_IonTrigger::m_CLOSE, 0);
        s->p_VerifyChannels();
        pre->m_synapses.push_back(s);
    }
    somas.front()->m_stimulation = 1 << 30;
    brain->p_Update7();
    return brain;
}

void BM_BrainsOneSimulatedSecondAtModifier4(benchmark::State& state) {
    std::vector<Ref<c_Brain>> brains;
    for (int i = 0; i < kBrains; ++i) brains.push_back(MakeBrain(i));
    size_t bits = 0;
    for (const auto& b : brains) bits += b->m_biobits.size();
    const int stepsPerFrame = static_cast<int>(kTimeModifier);
    double spent = 0.0, cpu = 0.0;
    auto threadCpu = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = threadCpu();
        for (int step = 0; step < kStepsPerSimSecond; ++step) {
            for (const auto& b : brains) b->p_UpdateInTime3(1.0f / 60.0f);
            // The per-frame upkeep runs once for every stepsPerFrame steps.
            if (step % stepsPerFrame == stepsPerFrame - 1)
                for (const auto& b : brains) b->p_Update7();
        }
        spent += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += threadCpu() - cpuStart;
    }
    // One simulated second at modifier 4 must fit into 1 / 4 s of real time.
    const double secondsPerIteration = 0.25;
    state.counters["biobits"] = static_cast<double>(bits);
    const double perIteration = spent / static_cast<double>(state.iterations());
    // Wall time counts waits for a busy machine's other programs; the CPU
    // time of this thread is the share of one core the brains take.
    state.counters["wall_share_pct"] = 100.0 * perIteration / secondsPerIteration;
    state.counters["core_share_pct"] = 100.0 * cpu / static_cast<double>(state.iterations()) / secondsPerIteration;
    size_t spiking = 0;
    for (const auto& b : brains)
        for (const auto& bit : b->m_biobits)
            if (bit->m_spikeFlash != 0) ++spiking;
    state.counters["bits_flashing"] = static_cast<double>(spiking);
}
BENCHMARK(BM_BrainsOneSimulatedSecondAtModifier4)->Unit(benchmark::kMillisecond);

}  // namespace
