/*
 * Creates ion channels, changes their settings and rules, and reports what they conduct, release
 * and respond to. The factories bind a bare channel to its biobit and let c_NeuroTypes build it
 * from a script, handing out null if that fails. Rules arrive in script order through
 * p_AddTrigger, which decides whether each one starts a new rule or extends the last. Conductances
 * are stored at a thousandth of the script's number, and the human-readable getters undo that.
 */
#include "neuro/channel.h"

#include <algorithm>

#include "core/printlog.h"
#include "core/text.h"
#include "neuro/biobit.h"
#include "neuro/neurotypes.h"
#include "neuro/transmitter.h"
#include "neuro/trigger.h"

Ref<c_IonChannel> c_IonChannel::m_new(c_Biobit* bit) {
    auto ch = bb_New<c_IonChannel>();
    ch->p_Init17(bit);
    return ch;
}

Ref<c_IonChannel> c_IonChannel::m_Create(c_Biobit* bit, const std::string& fileName, const std::string& option) {
    auto ch = m_new(bit);
    if (!c_NeuroTypes::m_Get().p_BuildChannel(ch.get(), fileName, option)) return nullptr;
    return ch;
}

Ref<c_IonChannel> c_IonChannel::m_CreateFromHash(c_Biobit* bit, int32_t hash, const std::string& option) {
    auto ch = m_new(bit);
    if (!c_NeuroTypes::m_Get().p_BuildCachedChannel(ch.get(), hash, option)) return nullptr;
    return ch;
}

// With both maxima at 0 the channel conducts nothing until p_SetConductance2 is called, although
// it starts out open.
void c_IonChannel::p_Init17(c_Biobit* bit) {
    m_biobit = bit;
    m_maxConductances[0] = 0.0f;
    m_maxConductances[1] = 0.0f;
}

void c_IonChannel::p_SetConductance2(int32_t ion, float value) {
    if (!c_Ion::m_IsValid(ion)) {
        bb_printlog_PrintLog("given invalid ion (" + bb_text_FromInt(ion) + ") or conductance (" +
                             bb_text_FromFloat(value) + ") for channel");
        return;
    }
    m_maxConductances[ion] = value * 0.001f;
}

void c_IonChannel::p_HoldOpen() {
    m_targetOpen = true;
    if (!m_timers.empty() && m_timers.front()) {
        c_Timer& t = *m_timers.front();
        t.m_remaining = t.m_duration;
        // A timer of duration 0 counts as fired at once; a longer one has its flag cleared.
        t.m_fired = t.m_remaining <= 0;
    }
}

// Limits the speed to 0..1: 1.7 is stored as 1 and -0.2 as 0.
void c_IonChannel::p_SetOpenSpeed2(float speed, bool opening) {
    // A NaN speed would stall the channel for ever; it counts as 0.
    const float s = speed > 0.0f ? std::min(speed, 1.0f) : 0.0f;
    if (opening) m_openingSpeed = s;
    else m_closingSpeed = s;
}

// A last rule whose tail has no effects yet is still an open condition, so the new trigger is
// joined to it with "and". Adding A, then B, then an effect on B, then C gives two rules: A and B
// together, and C. Effects must therefore be added before the next rule.
void c_IonChannel::p_AddTrigger(Ref<c_IonTrigger> trigger) {
    if (!trigger) return;
    if (!m_triggers.empty()) {
        c_IonTrigger* last = m_triggers.back().get();
        c_IonTrigger* tail = last->m_andTriggers.empty() ? last : last->m_andTriggers.back().get();
        if (tail->m_effects.empty()) {
            last->p_AddAndTrigger(std::move(trigger));
            return;
        }
    }
    m_triggers.push_back(std::move(trigger));
    ++c_IonTrigger::m_generation;
}

float c_IonChannel::p_GetHumanReadableConductance(int32_t ion) const {
    if (!c_Ion::m_IsValid(ion)) return 0.0f;
    return p_GetCurrentIonConductance(ion) / 0.001f;
}

float c_IonChannel::p_GetHumanReadableConductanceMax(int32_t ion) const {
    if (!c_Ion::m_IsValid(ion)) return 0.0f;
    return m_maxConductances[ion] / 0.001f;
}

void c_IonChannel::p_SendTransmitter(int32_t t) {
    m_releasedTransmitters = c_Transmitter::m_AddTo(m_releasedTransmitters, t);
}

bool c_IonChannel::p_TransmitterPresent(int32_t t) const {
    return c_Transmitter::m_IsPresent(m_receivedTransmitters, t);
}

int32_t c_IonChannel::p_GetReleasesTransmitters() const {
    int32_t set = 0;
    for (const Ref<c_IonTrigger>& t : m_triggers) {
        // Effects are read from the tail of a chain, where p_AddTrigger looks for them too.
        // Releasing transmitters 0 and 3 gives the set 9.
        c_IonTrigger* tail = t->p_Tail();
        for (size_t i = 0; i < tail->m_effects.size(); ++i)
            if (tail->m_effects[i] == c_IonTrigger::m_RELEASE_TRANSMITTER) set |= 1 << tail->m_effectArgs[i];
    }
    return set;
}

int32_t c_IonChannel::p_GetRespondsTransmitters() const {
    int32_t set = 0;
    auto add = [&set](c_IonTrigger* t) {
        if (auto* tt = dynamic_cast<c_TriggerTransmitter*>(t)) set |= tt->m_bit;
    };
    for (const Ref<c_IonTrigger>& t : m_triggers) {
        // Unlike effects, a transmitter condition may sit on any link, so the head and every
        // chained trigger are asked.
        add(t.get());
        for (const Ref<c_IonTrigger>& a : t->m_andTriggers) add(a.get());
    }
    return set;
}

int32_t c_IonChannel::p_TimerIndex(const std::string& name) {
    for (size_t i = 0; i < m_timers.size(); ++i)
        if (m_timers[i]->m_name == name) return static_cast<int32_t>(i);
    m_timers.push_back(c_Timer::m_Create(name, 0, nullptr));
    return static_cast<int32_t>(m_timers.size()) - 1;
}
