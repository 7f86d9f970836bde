// The simulation step: the brain's passes, the cell tick, the biobit pass
// step with its channels' updates and their rules' effects, the integration
// step of the solver and the transmitter exchange. This is the innermost
// loop of the game: it walks flat arrays and the biobits' own lists, never
// allocates (the voltage history keeps its capacity from frame to frame),
// looks nothing up by name and logs only when a compartment has to be put
// back to rest, once per set-up. The channel's update and the effects are
// here, beside the pass step, so that the step's loops hold them inline.
#include <cmath>
#include <limits>

#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "geom/maths.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/channel.h"
#include "neuro/synapse.h"
#include "neuro/trigger.h"

namespace {

// The one line of a set-up whose voltage stopped being finite.
[[gnu::noinline, gnu::cold]] void reportNonFinite(c_MathSolver& solver) {
    solver.m_reportedNonFinite = true;
    bb_printlog_PrintLog("ERROR: voltage of cell " + bb_text_FromInt(solver.m_cellId) +
                         " is no longer a number; its compartments go back to rest");
}

// One explicit Euler step of the solver's compartments; inline in the cell's
// pass.
[[gnu::always_inline]] inline void timeStep(c_MathSolver& solver, float dt) {
    const int32_t n = solver.m_count;
    float* v = solver.m_voltage.data();
    float* cur = solver.m_current.data();
    const int32_t* nb = solver.m_neighbours.data();
    const float* ax = solver.m_axialResistances.data();
    const float* e = solver.m_compIonVoltages.data();
    const float* g = solver.m_compConductances.data();
    for (int32_t i = 0; i < n; ++i) {
        const float vi = v[i];
        float current = 0.0f;
        const int32_t* row = nb + i * c_MathSolver::m_MAX_NEIGHBOURS;
        const float* res = ax + i * c_MathSolver::m_MAX_NEIGHBOURS;
        for (int32_t j = 0; j < c_MathSolver::m_MAX_NEIGHBOURS && row[j] >= 0; ++j)
            current += (vi - v[row[j]]) / res[j];
        // Each ion with a positive conductance takes part on its own; a
        // sodium conductance pushed to 0 or below by negative channels does
        // not silence the potassium current.
        for (int32_t ion = 0; ion < c_Ion::m_COUNT; ++ion) {
            const float gi = g[i * c_Ion::m_COUNT + ion];
            if (gi > 0.0f) current += gi * (vi - e[i * c_Ion::m_COUNT + ion]);
        }
        cur[i] = current;
    }
    const float* cap = solver.m_capacitance.data();
    bool reset = false;
    for (int32_t i = 0; i < n; ++i) {
        const float next = v[i] - cur[i] / cap[i] * dt;
        if (std::isfinite(next)) {
            v[i] = next;
        } else {
            v[i] = c_MathSolver::m_REST;
            reset = true;
        }
    }
    if (reset && !solver.m_reportedNonFinite) reportNonFinite(solver);
}

}  // namespace

void c_MathSolver::p_TimeStep3(float dt) { timeStep(*this, dt); }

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

// The effects of the rule's chain, run on the rule's channel.
[[gnu::always_inline]] inline void doEffects(c_IonTrigger& rule) {
    c_IonTrigger* tail = rule.m_andTriggers.empty() ? &rule : rule.p_Tail();
    c_IonChannel* ch = rule.m_channel;
    if (!ch) return;
    const size_t count = tail->m_effects.size();
    const int32_t* codes = tail->m_effects.data();
    const int32_t* args = tail->m_effectArgs.data();
    for (size_t i = 0; i < count; ++i) {
        switch (codes[i]) {
        case c_IonTrigger::m_CLOSE:
            if (!ch->m_locked) ch->m_targetOpen = false;
            break;
        case c_IonTrigger::m_OPEN:
            if (!ch->m_locked) ch->m_targetOpen = true;
            break;
        case c_IonTrigger::m_RESET_TIMER: {
            const int32_t arg = args[i];
            if (arg >= 0 && arg < static_cast<int32_t>(ch->m_timers.size())) {
                const float f = bb_random_Rnd2(0.95f, 1.0f);
                ch->m_timers[static_cast<size_t>(arg)]->p_Reset2(f, true);
            }
            break;
        }
        case c_IonTrigger::m_RELEASE_TRANSMITTER: ch->m_releasedTransmitters |= 1 << args[i]; break;
        case c_IonTrigger::m_LOCK: ch->m_locked = true; break;
        case c_IonTrigger::m_UNLOCK: ch->m_locked = false; break;
        default: break;
        }
    }
}

// What the rule's condition gives in the pass of the running channel, whose
// biobit's voltage is v (NaN without a biobit: NaN is neither above nor below
// any threshold, as a rule without a biobit never holds). The voltage rule of
// the running channel itself, the one the pass meets most, is tested first.
[[gnu::always_inline]] inline bool ruleHolds(c_IonTrigger& rule, const c_IonChannel& running, float v) {
    if (rule.m_kind == c_IonTrigger::m_KIND_VOLTAGE && rule.m_channel == &running)
        return rule.m_above ? v > rule.m_threshold : v < rule.m_threshold;
    return rule.p_Holds(running, nullptr);
}

// The rule's condition, its chain and its effects, as c_IonTrigger::p_Update.
[[gnu::always_inline]] inline void rulePass(c_IonTrigger& r, const c_IonChannel& ch, float v) {
    if (ruleHolds(r, ch, v) != r.m_expected) return;
    for (const Ref<c_IonTrigger>& t : r.m_andTriggers)
        if (ruleHolds(*t, ch, v) != t->m_expected) return;
    doEffects(r);
}

using PlannedRule = c_IonChannel::c_PlannedRule;

// The lock and target after the open, close, lock and unlock effects among
// codes, in their order, from the state before (PlannedRule::lockAndTarget).
uint8_t effectTable(const std::vector<int32_t>& codes) {
    uint8_t table = 0;
    for (uint8_t before = 0; before < 4; ++before) {
        bool locked = (before & PlannedRule::m_LOCKED) != 0;
        bool target = (before & PlannedRule::m_TARGET_OPEN) != 0;
        for (int32_t code : codes) {
            if (code == c_IonTrigger::m_CLOSE && !locked) target = false;
            if (code == c_IonTrigger::m_OPEN && !locked) target = true;
            if (code == c_IonTrigger::m_LOCK) locked = true;
            if (code == c_IonTrigger::m_UNLOCK) locked = false;
        }
        const int after = (locked ? PlannedRule::m_LOCKED : 0) | (target ? PlannedRule::m_TARGET_OPEN : 0);
        table = static_cast<uint8_t>(table | after << (2 * before));
    }
    return table;
}

// The plan of the channel's rules (c_IonChannel::m_plannedRules). A rule
// the plan tests itself is one without a chain, on this channel, whose
// condition is a voltage or a transmitter and whose effects open, close,
// lock, unlock or release; every other rule is run from its object.
[[gnu::noinline]] void planRules(c_IonChannel& ch) {
    const size_t count = ch.m_triggers.size();
    ch.m_planGeneration = c_IonTrigger::m_generation;
    ch.m_plannedFrom = ch.m_triggers.data();
    ch.m_plannedCount = static_cast<int32_t>(count);
    ch.m_planTestsAll = true;
    if (count > c_IonChannel::m_MAX_PLANNED_RULES) return;
    for (size_t i = 0; i < count; ++i) {
        c_IonTrigger* r = ch.m_triggers[i].get();
        PlannedRule& p = ch.m_plannedRules[i];
        p = PlannedRule();
        // A rule missing from the list is left to the walk over the rules.
        if (!r) {
            ch.m_plannedCount = c_IonChannel::m_MAX_PLANNED_RULES + 1;
            return;
        }
        const bool tested =
            r->m_andTriggers.empty() && r->m_channel == &ch && r->m_effects.size() == r->m_effectArgs.size() &&
            (r->m_kind == c_IonTrigger::m_KIND_VOLTAGE || r->m_kind == c_IonTrigger::m_KIND_TRANSMITTER);
        int32_t released = 0;
        bool plain = tested;
        for (size_t e = 0; e < r->m_effects.size() && plain; ++e) {
            const int32_t code = r->m_effects[e];
            const int32_t arg = r->m_effectArgs[e];
            if (code == c_IonTrigger::m_RELEASE_TRANSMITTER) {
                if (arg >= 0 && arg < PlannedRule::m_RELEASE_BITS) released |= 1 << arg;
                else plain = false;
            } else if (code != c_IonTrigger::m_CLOSE && code != c_IonTrigger::m_OPEN && code != c_IonTrigger::m_LOCK &&
                       code != c_IonTrigger::m_UNLOCK) {
                plain = false;
            }
        }
        if (!plain) {
            ch.m_planTestsAll = false;
            continue;
        }
        p.expected = r->m_expected;
        p.released = static_cast<uint8_t>(released);
        p.lockAndTarget = effectTable(r->m_effects);
        if (r->m_kind == c_IonTrigger::m_KIND_VOLTAGE) {
            p.how = PlannedRule::m_VOLTAGE;
            p.side = r->m_above ? 1.0f : -1.0f;
            p.threshold = p.side * r->m_threshold;
        } else {
            p.how = PlannedRule::m_RECEIVED;
            p.side = 0.0f;
            p.bit = r->m_bit;
        }
    }
}

// Whether the planned rule's condition holds (how is m_VOLTAGE or
// m_RECEIVED): side × v > side × threshold is v > threshold or v <
// threshold, exactly, and false for a NaN v.
[[gnu::always_inline]] inline bool plannedHolds(const PlannedRule& p, float v, int32_t received) {
    return p.how == PlannedRule::m_VOLTAGE ? v * p.side > p.threshold : (received & p.bit) != 0;
}

// One channel update: timers, rules (each its condition, its chain, its
// effects, as c_IonTrigger::p_Update), then the opening or closing.
[[gnu::always_inline]] inline void channelPass(c_IonChannel& ch, int32_t ticks) {
    const Ref<c_IonTrigger>* rule = ch.m_triggers.data();
    const Ref<c_IonTrigger>* const rulesEnd = rule + ch.m_triggers.size();
    // A channel without rules is never updated: it keeps the state its
    // script started it in, a constant leak when open.
    if (rule == rulesEnd) return;
    ch.m_releasedTransmitters = 0;
    if (!ch.m_active) {
        ch.m_receivedTransmitters = 0;
        return;
    }
    const int32_t count = static_cast<int32_t>(rulesEnd - rule);
    if (ch.m_planGeneration != c_IonTrigger::m_generation || ch.m_plannedFrom != rule || ch.m_plannedCount != count)
        [[unlikely]]
        planRules(ch);
    for (const Ref<c_Timer>& t : ch.m_timers) t->p_Tick(ticks);
    // No rule's condition or effect changes the biobit's voltage or the
    // transmitters received.
    const float v = ch.m_biobit ? ch.m_biobit->m_voltage : std::numeric_limits<float>::quiet_NaN();
    const PlannedRule* const plan = ch.m_plannedRules;
    if (ch.m_plannedCount > c_IonChannel::m_MAX_PLANNED_RULES) [[unlikely]] {
        for (; rule != rulesEnd; ++rule) rulePass(**rule, ch, v);
    } else if (ch.m_planTestsAll) [[likely]] {
        const int32_t received = ch.m_receivedTransmitters;
        uint32_t state =
            (ch.m_locked ? PlannedRule::m_LOCKED : 0u) | (ch.m_targetOpen ? PlannedRule::m_TARGET_OPEN : 0u);
        int32_t released = 0;
        for (const PlannedRule* p = plan; p != plan + count; ++p) {
            if (plannedHolds(*p, v, received) != p->expected) continue;
            state = (p->lockAndTarget >> (2 * state)) & 3u;
            released |= p->released;
        }
        ch.m_locked = (state & PlannedRule::m_LOCKED) != 0;
        ch.m_targetOpen = (state & PlannedRule::m_TARGET_OPEN) != 0;
        ch.m_releasedTransmitters = released;
    } else {
        for (const PlannedRule* p = plan; p != plan + count; ++p) {
            if (p->how == PlannedRule::m_OBJECT) {
                rulePass(*rule[p - plan], ch, v);
                continue;
            }
            if (plannedHolds(*p, v, ch.m_receivedTransmitters) != p->expected) continue;
            const uint32_t state =
                (ch.m_locked ? PlannedRule::m_LOCKED : 0u) | (ch.m_targetOpen ? PlannedRule::m_TARGET_OPEN : 0u);
            const uint32_t after = (p->lockAndTarget >> (2 * state)) & 3u;
            ch.m_locked = (after & PlannedRule::m_LOCKED) != 0;
            ch.m_targetOpen = (after & PlannedRule::m_TARGET_OPEN) != 0;
            ch.m_releasedTransmitters |= p->released;
        }
    }
    float x = ch.m_openness;
    if (ch.m_targetOpen) {
        if (x < 1.0f) x = (ch.m_openingSpeed >= 1.0f || x >= 0.98f) ? 1.0f : x + (1.0f - x) * ch.m_openingSpeed;
    } else {
        if (x > 0.0f) x = (ch.m_closingSpeed >= 1.0f || x <= 0.02f) ? 0.0f : x - x * ch.m_closingSpeed;
    }
    ch.m_openness = x;
    ch.m_receivedTransmitters = 0;
}

// What p_UpdateIonChannelProperties stores, with both ions' totals taken in
// one walk over the channels; each total adds the same terms in the same
// order as c_Biobit::p_GetTotalConductance. A bit under an optogenetic light
// asks its brain, and goes the long way.
[[gnu::always_inline]] inline void storeIonChannelProperties(c_Biobit* bit, c_MathSolver* solver) {
    if (bit->m_optogeneticKind != c_Brain::m_LIGHT_NONE) {
        solver->p_UpdateIonChannelProperties(bit);
        return;
    }
    const int32_t c = bit->m_compartment;
    if (c < 0 || c >= solver->m_count) return;
    float na = 0.0f, k = 0.0f;
    for (const Ref<c_IonChannel>& ref : bit->m_channels) {
        const c_IonChannel* ch = ref.get();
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

// What the pass step reads of the solver, taken once for a cell's pass:
// nothing in the pass resizes the solver's arrays.
struct SolverView {
    c_MathSolver* solver = nullptr;
    const float* voltage = nullptr;
    uint32_t count = 0;
    explicit SolverView(c_MathSolver* s) : solver(s) {
        if (s && s->m_count > 0) {
            voltage = s->m_voltage.data();
            count = static_cast<uint32_t>(s->m_count);
        }
    }
    // As c_MathSolver::p_Voltage (a negative index, taken unsigned, lies
    // past the count); rest without a solver.
    float p_Voltage(int32_t c) const { return static_cast<uint32_t>(c) < count ? voltage[c] : c_MathSolver::m_REST; }
};

// The biobit pass step, shared by the cell tick and c_Biobit::p_UpdateInTime3.
// With a list, it also notes the biobit's synapses there, in order, for the
// brain's transmitter exchange after the pass.
[[gnu::always_inline]] inline void passStep(c_Biobit* b, const SolverView& solver, int32_t ticks,
                                            std::vector<c_Synapse*>* synapses) {
    if (b->m_sharesCompartment) {
        for (const Ref<c_Synapse>& ref : b->m_synapses) {
            c_Synapse* s = ref.get();
            if (synapses) synapses->push_back(s);
            if (c_IonChannel* pre = s->m_preChannel.get()) channelPass(*pre, ticks);
            if (c_IonChannel* post = s->m_postChannel.get()) channelPass(*post, ticks);
        }
    } else {
        if (synapses)
            for (const Ref<c_Synapse>& ref : b->m_synapses) synapses->push_back(ref.get());
        for (const Ref<c_IonChannel>& ch : b->m_channels) channelPass(*ch, ticks);
        if (solver.solver) storeIonChannelProperties(b, solver.solver);
        if (b->m_type == c_BiobitType::m_AXON && b->m_voltage > -10.0f) b->m_spikeFlash = c_Biobit::m_SPIKE_FLASH;
    }
    const float v = solver.p_Voltage(b->m_compartment);
    b->m_voltage = v;
    b->m_voltageHistory.push_back(v);
    b->m_modulation = b->m_modulationNext;
    b->m_modulationNext = 1.0f;
}

}  // namespace

void c_IonTrigger::p_DoEffects() { doEffects(*this); }

void c_IonChannel::p_Update8(int32_t ticks) { channelPass(*this, ticks); }

void c_Biobit::p_UpdateInTime3(float dt) {
    passStep(this, SolverView(m_cell ? m_cell->m_solver.get() : nullptr), bb_maths_Trunc(dt), nullptr);
}

namespace {

// The cell tick: the solver's step, then every biobit's pass step. The brain
// takes the whole ticks of dt once for all its cells, and has the synapses
// noted for its transmitter exchange.
[[gnu::always_inline]] inline void cellPass(c_Cell& cell, float dt, int32_t ticks, std::vector<c_Synapse*>* synapses) {
    if (cell.m_ablated) {
        for (c_Biobit* b : cell.m_biobits) b->m_voltage = c_MathSolver::m_REST;
        return;
    }
    c_MathSolver* solver = cell.m_solver.get();
    timeStep(*solver, dt);
    const SolverView view(solver);
    for (c_Biobit* b : cell.m_biobits) passStep(b, view, ticks, synapses);
}

}  // namespace

void c_Cell::p_UpdateInTime3(float dt) { cellPass(*this, dt, bb_maths_Trunc(dt), nullptr); }

void c_Cell::p_UpdateTransmittersInTime() {
    if (m_ablated) return;
    for (c_Biobit* b : m_biobits)
        for (const Ref<c_Synapse>& s : b->m_synapses) s->p_ReleaseTransmitters();
}

namespace {

// The synapse's transmitter exchange; inline in the brain's step.
[[gnu::always_inline]] inline void exchange(c_Synapse& s) {
    c_IonChannel* pre = s.m_preChannel.get();
    c_IonChannel* post = s.m_postChannel.get();
    // A synapse without its channels or without its post biobit (a damaged
    // file, or a biobit gone since) has nothing to carry.
    if (!pre || !post || !s.m_postBiobit || s.m_postRef.expired()) return;
    post->m_receivedTransmitters = pre->m_releasedTransmitters;
    pre->m_synapticScale = s.m_strength;
    post->m_synapticScale = pre->m_openness * s.m_strength * s.m_postBiobit->m_modulation;
    if (post->m_modulation != 0.0f)
        s.m_postBiobit->m_modulationNext += post->m_modulation * post->m_openness * s.m_strength;
}

}  // namespace

void c_Synapse::p_ReleaseTransmitters() { exchange(*this); }

namespace {

void prefetchLines(const void* p, size_t bytes) {
    const char* c = static_cast<const char*>(p);
    for (size_t off = 0; off < bytes; off += 64) __builtin_prefetch(c + off);
}

// The first pass of a step meets the brain's objects cold; it asks for the
// cells ahead of the one it steps (i), in stages, so that each arrives while
// it works: a cell's object five ahead, its biobit list and solver four
// ahead, its biobits and the solver's arrays three ahead, what the biobits
// point to two ahead and their channels and synapses one ahead. Asking
// changes nothing but the cache.
constexpr ptrdiff_t kPrefetchStages = 5;

[[gnu::always_inline]] inline void prefetchAhead(const std::vector<Ref<c_Cell>>& cells, ptrdiff_t i) {
    const ptrdiff_t n = static_cast<ptrdiff_t>(cells.size());
    auto cell = [&](ptrdiff_t k) -> const c_Cell* {
        return k >= 0 && k < n ? cells[static_cast<size_t>(k)].get() : nullptr;
    };
    if (i + 5 < n) prefetchLines(cells[static_cast<size_t>(i + 5)].get(), 128);
    if (const c_Cell* c = cell(i + 4)) {
        __builtin_prefetch(c->m_biobits.data());
        prefetchLines(c->m_solver.get(), 192);
    }
    if (const c_Cell* c = cell(i + 3)) {
        for (const c_Biobit* b : c->m_biobits) prefetchLines(b, 192);
        if (const c_MathSolver* solver = c->m_solver.get()) {
            __builtin_prefetch(solver->m_voltage.data());
            __builtin_prefetch(solver->m_current.data());
            __builtin_prefetch(solver->m_capacitance.data());
            __builtin_prefetch(solver->m_compIonVoltages.data());
            __builtin_prefetch(solver->m_compConductances.data());
            __builtin_prefetch(solver->m_neighbours.data());
            __builtin_prefetch(solver->m_axialResistances.data());
        }
    }
    if (const c_Cell* c = cell(i + 2)) {
        for (const c_Biobit* b : c->m_biobits) {
            __builtin_prefetch(b->m_voltageHistory.data() + b->m_voltageHistory.size());
            __builtin_prefetch(b->m_synapses.data());
            __builtin_prefetch(b->m_channels.data());
        }
    }
    if (const c_Cell* c = cell(i + 1)) {
        for (const c_Biobit* b : c->m_biobits) {
            for (const Ref<c_IonChannel>& ch : b->m_channels) prefetchLines(ch.get(), 256);
            for (const Ref<c_Synapse>& syn : b->m_synapses) prefetchLines(syn.get(), 128);
        }
    }
}

}  // namespace

void c_Brain::p_UpdateInTime3(float dt) {
    if (m_frozen) return;
    const float tick = dt * 60.0f;
    const int32_t ticks = bb_maths_Trunc(tick);
    std::vector<c_Synapse*>& synapses = m_passSynapses;
    for (int32_t pass = 0; pass < 3; ++pass) {
        // The exchange takes the synapses of the cells that are not ablated,
        // in the order of cells, biobits and synapses, as
        // c_Cell::p_UpdateTransmittersInTime walks them; the pass notes them
        // on its way, and nothing in a pass adds or drops a synapse.
        synapses.clear();
        const size_t cells = m_cells.size();
        if (pass == 0)
            for (ptrdiff_t i = -kPrefetchStages; i < 0; ++i) prefetchAhead(m_cells, i);
        for (size_t i = 0; i < cells; ++i) {
            if (pass == 0) prefetchAhead(m_cells, static_cast<ptrdiff_t>(i));
            cellPass(*m_cells[i], tick, ticks, &synapses);
        }
        for (c_Synapse* s : synapses) exchange(*s);
    }
}
