/*
 * Builds the conditions that ion channel rules test, the effects they carry and the text that
 * describes them. An m_Create call ties a rule to its channel and settles names and codes up
 * front, so p_Check just reads channel, biobit, timer, random or key state. A condition counts as
 * met when p_Check equals m_expected, so a lookup that failed and gives false satisfies a negated
 * rule. Adding a chained rule or an effect raises the shared m_generation, which marks earlier
 * pass plans as stale. The voltage, transmitter, open and locked checks have a twin in p_Holds and
 * must change together with it.
 */
#include "neuro/trigger.h"

#include "core/fatal.h"
#include "core/printlog.h"
#include "core/random.h"
#include "core/text.h"
#include "geom/maths.h"
#include "neuro/biobit.h"
#include "neuro/channel.h"
#include "neuro/transmitter.h"

namespace {

c_TriggerKeys& keys() {
    // hostError must end the program rather than return, since the next line dereferences the
    // pointer.
    if (!c_TriggerKeyboard::m_keys) hostError("no keyboard installed for the neuron model (bb_neurohosts_Install)");
    return *c_TriggerKeyboard::m_keys;
}

}  // namespace

// Indexed by effect code, so the order must follow the constants from m_CLOSE to m_UNLOCK: code 4
// is m_LOCK and reads "Lock".
const char* const c_IonTrigger::m_EFFECT_NAME[c_IonTrigger::m_EFFECT_COUNT] = {
    "Close", "Open", "Reset timer", "Release transmitter", "Lock", "Unlock"};

std::string c_IonTrigger::m_GetEffectName(int32_t code) { return m_IsEffectValid(code) ? m_EFFECT_NAME[code] : ""; }

// A null rule is dropped without raising the generation, because the chain has not changed.
void c_IonTrigger::p_AddAndTrigger(Ref<c_IonTrigger> t) {
    if (!t) return;
    m_andTriggers.push_back(std::move(t));
    ++m_generation;
}

// A timer reset is accepted only if the timer is already on the channel, so whatever adds the
// timer has to run first. With two timers, arguments 0 and 1 pass and 2 is refused.
void c_IonTrigger::p_AddEffect(int32_t code, int32_t arg) {
    if (!m_IsEffectValid(code)) {
        bb_printlog_PrintLog("ERROR: invalid ion channel effect " + bb_text_FromInt(code));
        return;
    }
    if (code == m_RELEASE_TRANSMITTER && !c_Transmitter::m_IsValid(arg)) {
        // Logged once here, in the transmitter's own words, instead of at
        // every pass.
        bb_printlog_PrintLog("tried to add invalid transmitter " + bb_text_FromInt(arg));
        return;
    }
    if (code == m_RESET_TIMER && (!m_channel || arg < 0 || arg >= static_cast<int32_t>(m_channel->m_timers.size()))) {
        bb_printlog_PrintLog("ERROR: reset of a timer the channel does not have (" + bb_text_FromInt(arg) + ")");
        return;
    }
    m_effects.push_back(code);
    // The two lists run in parallel, so an argument is stored for every effect; codes that take
    // none store 0.
    m_effectArgs.push_back(code == m_RESET_TIMER || code == m_RELEASE_TRANSMITTER ? arg : 0);
    ++m_generation;
}

// The guard ends the walk after 64 steps, so a chain that loops back on itself cannot hang the
// caller. A rule with no chain returns itself.
c_IonTrigger* c_IonTrigger::p_Tail() {
    c_IonTrigger* tail = this;
    // The chain is one flat list on its first rule; the loop also follows a
    // chain hung on the last rule, should one ever be built.
    for (int32_t guard = 0; !tail->m_andTriggers.empty() && guard < 64; ++guard)
        tail = tail->m_andTriggers.back().get();
    return tail;
}

// ---- voltage ----

Ref<c_TriggerVoltage> c_TriggerVoltage::m_Create(c_IonChannel* channel, float threshold, bool above) {
    auto t = bb_New<c_TriggerVoltage>();
    t->m_channel = channel;
    t->m_label = "Voltage";
    t->m_threshold = threshold;
    t->m_above = above;
    return t;
}

// The comparison is strict: a voltage exactly on the threshold is neither above nor below it. A
// missing channel or biobit gives false as well.
bool c_TriggerVoltage::p_Check() {
    const c_Biobit* bit = m_channel ? m_channel->m_biobit : nullptr;
    return bit && p_VoltageHolds(bit->m_voltage);
}

// Negation is folded into the word: an above rule with m_expected false reads BELOW, and so does a
// below rule with m_expected true. The threshold loses its fraction here, in the text alone.
std::string c_TriggerVoltage::p_ToString() {
    const bool negated = !m_expected;
    return std::string("VOLTAGE") + (m_above == negated ? " BELOW " : " ABOVE ") +
           bb_text_FromInt(bb_maths_Trunc(m_threshold)) + "mV";
}

// ---- transmitter ----

Ref<c_TriggerTransmitter> c_TriggerTransmitter::m_Create(c_IonChannel* channel, int32_t transmitter) {
    auto t = bb_New<c_TriggerTransmitter>();
    t->m_channel = channel;
    t->m_label = "Transmitter";
    t->m_transmitter = transmitter;
    if (c_Transmitter::m_IsValid(transmitter)) {
        // Transmitter 2 becomes 1 << 2 = 4, the layout of the received set. For an invalid index
        // m_bit keeps its default 0, which matches no set.
        t->m_bit = 1 << transmitter;
    } else {
        // Once, at creation; the check then simply gives false.
        bb_printlog_PrintLog("tried to check for invalid transmitter " + bb_text_FromInt(transmitter));
    }
    return t;
}

bool c_TriggerTransmitter::p_Check() { return m_channel && (m_channel->m_receivedTransmitters & m_bit) != 0; }

std::string c_TriggerTransmitter::p_ToString() {
    return bb_text_ToUpper(c_Transmitter::m_GetName(m_transmitter)) + (m_expected ? " PRESENT" : " ABSENT");
}

// ---- timer ----

Ref<c_TriggerTimer> c_TriggerTimer::m_Create(c_IonChannel* channel, const std::string& name, int32_t duration,
                                             bool justFinished) {
    auto t = bb_New<c_TriggerTimer>();
    t->m_channel = channel;
    t->m_label = "Timer";
    t->m_timerName = name;
    t->m_duration = duration;
    t->m_justFinished = justFinished;
    if (!channel) return t;
    auto& timers = channel->m_timers;
    // Rules that name the same timer share it. The reused timer takes the newest rule's duration,
    // while an earlier rule keeps its own number for p_ToString.
    for (size_t i = 0; i < timers.size(); ++i) {
        if (timers[i]->m_name == name) {
            t->m_timerIndex = static_cast<int32_t>(i);
            timers[i]->m_duration = duration;
            timers[i]->m_loop = false;
            return t;
        }
    }
    // The size before the push is the index the new timer will get: with two timers present it is
    // 2.
    t->m_timerIndex = static_cast<int32_t>(timers.size());
    // A bare timer: remaining 0, so it finishes on its first tick.
    auto timer = bb_New<c_Timer>();
    timer->m_name = name;
    timer->m_duration = duration;
    timer->m_loop = false;
    timers.push_back(timer);
    return t;
}

bool c_TriggerTimer::p_Check() {
    if (!m_channel || m_timerIndex < 0 || m_timerIndex >= static_cast<int32_t>(m_channel->m_timers.size()))
        return false;
    const c_Timer& timer = *m_channel->m_timers[static_cast<size_t>(m_timerIndex)];
    return m_justFinished ? timer.m_justFired : timer.m_fired;
}

std::string c_TriggerTimer::p_ToString() {
    return "TIMER '" + m_timerName + "' (" + bb_text_FromInt(m_duration) + ") " + (m_expected ? "" : "HASN'T ") +
           "TICKED";
}

// ---- random ----

Ref<c_TriggerRandom> c_TriggerRandom::m_Create(c_IonChannel* channel, float probability, bool hasRange, float low,
                                               float high) {
    auto t = bb_New<c_TriggerRandom>();
    t->m_channel = channel;
    t->m_label = "Random";
    // Zeroing the probability steers p_Check and p_ToString into their range branch, since both
    // look for a positive probability first.
    t->m_probability = hasRange ? 0.0f : probability;
    t->m_hasRange = hasRange;
    t->m_low = low;
    t->m_high = high;
    return t;
}

bool c_TriggerRandom::p_Check() {
    // Drawn before any return, so the branch taken does not shift the random sequence for later
    // callers.
    const float r = bb_random_Rnd();
    if (m_probability > 0.0f) return r < m_probability;
    if (!m_hasRange) return false;
    const c_Biobit* bit = m_channel ? m_channel->m_biobit : nullptr;
    const float v = bit ? bit->m_voltage : -70.0f;
    // Handled apart because the division below would have a zero divisor.
    if (m_high == m_low) return v >= m_low;
    // The chance is linear between the ends: with m_low -70 and m_high -50, a voltage of -60 gives
    // 10 / 20 = 0.5. Swapped ends also work, the chance then falling as the voltage rises.
    return r < (v - m_low) / (m_high - m_low);
}

std::string c_TriggerRandom::p_ToString() {
    std::string s = m_expected ? "" : "NOT ";
    if (m_hasRange && !(m_probability > 0.0f))
        return s + "RANDOM (0% at " + bb_text_FromInt(bb_maths_Trunc(m_low)) + "mV) TO (100% at " +
               bb_text_FromInt(bb_maths_Trunc(m_high)) + "mV)";
    return s + "RANDOM " + bb_text_FromInt(bb_maths_Trunc(m_probability * 100.0f)) + "%";
}

// ---- channel open / locked ----

Ref<c_TriggerChannelOpen> c_TriggerChannelOpen::m_Create(c_IonChannel* channel, bool wanted) {
    auto t = bb_New<c_TriggerChannelOpen>();
    t->m_channel = channel;
    t->m_label = "Open";
    t->m_wanted = wanted;
    return t;
}

bool c_TriggerChannelOpen::p_Check() { return m_channel && m_channel->m_targetOpen == m_wanted; }

// Reads CLOSED when exactly one of m_wanted and m_expected is true, so a negated "open" rule and a
// plain "not open" rule share one text.
std::string c_TriggerChannelOpen::p_ToString() { return m_wanted == !m_expected ? "CLOSED" : "OPENED"; }

Ref<c_TriggerChannelLocked> c_TriggerChannelLocked::m_Create(c_IonChannel* channel, bool wanted) {
    auto t = bb_New<c_TriggerChannelLocked>();
    t->m_channel = channel;
    t->m_label = "Locked";
    t->m_wanted = wanted;
    return t;
}

bool c_TriggerChannelLocked::p_Check() { return m_channel && m_channel->m_locked == m_wanted; }

std::string c_TriggerChannelLocked::p_ToString() { return m_wanted == !m_expected ? "UNLOCKED" : "LOCKED"; }

// ---- keyboard ----

Ref<c_TriggerKeyboard> c_TriggerKeyboard::m_Create(c_IonChannel* channel, const std::string& key) {
    auto t = bb_New<c_TriggerKeyboard>();
    t->m_channel = channel;
    t->m_label = "Keyboard";
    t->m_key = bb_text_ToLower(key);
    const int32_t code = keys().p_Code(t->m_key);
    if (code >= 1 && code <= 511) {
        t->m_code = code;
    } else {
        // Once, at creation, in the key table's words; the check gives false.
        bb_printlog_PrintLog("tried to get key for invalid string (" + t->m_key + ")");
    }
    return t;
}

// Code 0 is tested first, so a rule with an unknown key never asks the keyboard.
bool c_TriggerKeyboard::p_Check() { return m_code != 0 && keys().p_IsDown(m_code); }

std::string c_TriggerKeyboard::p_ToString() { return "KEY '" + m_key + "' " + (m_expected ? "DOWN" : "NOT DOWN"); }
