// Ion channels. A channel sits on one biobit and lets sodium and potassium
// through the membrane in proportion to how open it is. Channel scripts set
// its conductances, speeds and trigger rules; every pass updates it once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/timer.h"
#include "neuro/ion.h"

class c_Biobit;
class c_IonTrigger;

class c_IonChannel : public c_Object {
public:
    // What every pass reads and writes comes first, together.
    // The biobit whose channel list holds this channel (null for the channels
    // of the synapse type registry's dummies). A killed biobit stays in its
    // brain's list until the synapses onto it are dropped, so this never
    // outlives the biobit while the brain runs.
    c_Biobit* m_biobit = nullptr;
    std::vector<Ref<c_IonTrigger>> m_triggers;
    std::vector<Ref<c_Timer>> m_timers;
    float m_maxConductances[c_Ion::m_COUNT] = {0.0f, 0.0f};
    float m_synapticScale = 1.0f;
    float m_openness = 1.0f;
    float m_openingSpeed = 1.0f;
    float m_closingSpeed = 1.0f;
    int32_t m_releasedTransmitters = 0;
    int32_t m_receivedTransmitters = 0;
    float m_modulation = 0.0f;
    bool m_active = true;
    bool m_locked = false;
    bool m_targetOpen = true;
    bool m_sensory = false;
    // The rules as the pass runs them (brainstep.cpp), decoded from
    // m_triggers when the pass first meets them after any rule anywhere was
    // added, chained or given an effect (c_IonTrigger::m_generation), or
    // after m_triggers got another length or was replaced by another list (a
    // rule's numbers are set before it is added, and the list is not
    // reordered in place). m_plannedCount is the number of rules the
    // plan was made from (m_UNPLANNED before the first); with more than
    // m_MAX_PLANNED_RULES the pass walks the rules themselves.
    static constexpr int32_t m_MAX_PLANNED_RULES = 4;
    static constexpr int32_t m_UNPLANNED = -1;
    struct c_PlannedRule {
        // How the condition is tested: the voltage of the channel's own
        // biobit against the threshold (side × voltage > side × threshold,
        // side 1 for a rule of "above" and -1 for one of "below", which is
        // the same comparison), a transmitter received by the channel
        // itself, or anything else (a chain, a timer reset, another kind or
        // another channel's rule), which asks the rule object.
        static constexpr uint8_t m_VOLTAGE = 0;
        static constexpr uint8_t m_RECEIVED = 1;
        static constexpr uint8_t m_OBJECT = 2;
        // The lock and target as one state (locked × 2 + target) and the
        // table of effects that leave every state as it is.
        static constexpr uint8_t m_LOCKED = 2;
        static constexpr uint8_t m_TARGET_OPEN = 1;
        static constexpr uint8_t m_NO_CHANGE = 0b11100100;
        // m_VOLTAGE: the side and the threshold times the side;
        // m_RECEIVED: the transmitter's bit. A rule of m_OBJECT is the one at
        // the same place in m_triggers.
        float side = 0.0f;
        union {
            float threshold;
            int32_t bit = 0;
        };
        // The transmitters the effects release, which no other effect reads
        // (those of the first m_RELEASE_BITS; a rule releasing another is
        // m_OBJECT).
        static constexpr int32_t m_RELEASE_BITS = 8;
        uint8_t released = 0;
        uint8_t how = m_OBJECT;
        bool expected = true;
        // What the open, close, lock and unlock effects, in their order,
        // make of the lock and target: two bits of the state after for each
        // state before, the lowest for state 0.
        uint8_t lockAndTarget = m_NO_CHANGE;
    };
    const void* m_plannedFrom = nullptr;
    uint32_t m_planGeneration = 0;
    int32_t m_plannedCount = m_UNPLANNED;
    // Every planned rule is tested by the plan itself (none is m_OBJECT).
    bool m_planTestsAll = false;
    c_PlannedRule m_plannedRules[m_MAX_PLANNED_RULES];
    int32_t m_scriptHash = 0;
    std::string m_option;
    std::string m_name = "Channel";
    std::string m_longName;
    std::string m_description;

    // A bare channel owned by bit (p_Init17).
    static Ref<c_IonChannel> m_new(c_Biobit* bit);
    // A channel built by the channel script file of that name; null (with a
    // logged line) when the script cannot be found or fails.
    static Ref<c_IonChannel> m_Create(c_Biobit* bit, const std::string& fileName, const std::string& option);
    // The same from the channel script source cached under the hash; null
    // (logged by the host) when nothing is cached under it.
    static Ref<c_IonChannel> m_CreateFromHash(c_Biobit* bit, int32_t hash, const std::string& option);

    void p_Init17(c_Biobit* bit);
    void p_SetConductance2(int32_t ion, float value);
    void p_SetOpenSpeed2(float speed, bool opening);
    void p_AddTrigger(Ref<c_IonTrigger> trigger);
    void p_Update8(int32_t ticks);
    float p_GetCurrentIonConductance(int32_t ion) const {
        return m_active ? m_maxConductances[ion] * m_synapticScale * m_openness : 0.0f;
    }
    float p_GetHumanReadableConductance(int32_t ion) const;
    float p_GetHumanReadableConductanceMax(int32_t ion) const;
    bool p_IsOpen() const { return m_active && m_openness > 0.0f; }
    void p_SetOpen(bool open) {
        if (!m_locked) m_targetOpen = open;
    }
    // What a sensing body part does on every update while it senses: opens
    // the channel directly (its lock is not asked) and restarts its first
    // timer in full. A sensory channel's script closes it on that timer, so
    // it stays open while the stimulus lasts and closes shortly after.
    void p_HoldOpen();
    void p_SendTransmitter(int32_t t);
    bool p_TransmitterPresent(int32_t t) const;
    std::string p_GetLongName() const { return m_longName.empty() ? m_name : m_longName; }
    int32_t p_GetReleasesTransmitters() const;
    int32_t p_GetRespondsTransmitters() const;
    // Index of the timer of that exact name, appending a new one (duration
    // 0, as a reset effect makes it) when there is none.
    int32_t p_TimerIndex(const std::string& name);
};
