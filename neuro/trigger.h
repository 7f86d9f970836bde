// Trigger rules of ion channels. A rule is one condition, optionally joined
// by further conditions into an AND chain, and a list of effects that run on
// the owner channel when every condition holds. The effects of a chain are
// those of its last condition (its tail).
//
// Everything a condition needs at run time is resolved when it is made: the
// key code of a keyboard trigger, the timer index of a timer trigger, the
// validity of a transmitter. A rule never looks up a name, allocates or logs
// while the brain runs; a bad key or transmitter is logged once, at creation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "neuro/channel.h"

class c_IonTrigger : public c_Object {
public:
    static constexpr int32_t m_CLOSE = 0;
    static constexpr int32_t m_OPEN = 1;
    static constexpr int32_t m_RESET_TIMER = 2;
    static constexpr int32_t m_RELEASE_TRANSMITTER = 3;
    static constexpr int32_t m_LOCK = 4;
    static constexpr int32_t m_UNLOCK = 5;
    static constexpr int32_t m_EFFECT_COUNT = 6;
    static const char* const m_EFFECT_NAME[m_EFFECT_COUNT];

    // The kinds whose condition the channel's pass tests itself, without a
    // call through the kind; every other kind is asked through p_Check.
    static constexpr int32_t m_KIND_OTHER = 0;
    static constexpr int32_t m_KIND_VOLTAGE = 1;
    static constexpr int32_t m_KIND_TRANSMITTER = 2;
    static constexpr int32_t m_KIND_OPEN = 3;
    static constexpr int32_t m_KIND_LOCKED = 4;

    // What every pass reads comes first, together.
    // The owner channel; it owns this rule, so it always outlives it.
    c_IonChannel* m_channel = nullptr;
    int32_t m_kind = m_KIND_OTHER;
    bool m_expected = true;
    // The numbers of the kinds tested in the pass: a voltage rule's
    // threshold and side, a transmitter rule's bit (0 for an invalid
    // transmitter), what an open or locked rule wants.
    bool m_above = true;
    bool m_wanted = true;
    float m_threshold = 0.0f;
    int32_t m_bit = 0;
    // Further conditions of the chain; empty stands for "no chain".
    std::vector<Ref<c_IonTrigger>> m_andTriggers;
    std::vector<int32_t> m_effects;
    std::vector<int32_t> m_effectArgs;
    std::string m_label = "-";

    // Bumped whenever any rule is added to a channel or a chain or given an
    // effect: the channels' pass plans made before are made again.
    static inline uint32_t m_generation = 1;

    virtual std::string p_ToString() { return m_label; }
    virtual bool p_Check() = 0;

    void p_AddAndTrigger(Ref<c_IonTrigger> t);
    // An effect with an argument that can never work (an invalid transmitter
    // or timer index) is logged here, once, and left out.
    void p_AddEffect(int32_t code, int32_t arg);
    // The condition, then the chain, then the effects. The channel's pass
    // runs the same steps itself (brainstep.cpp), testing the conditions
    // with p_Holds.
    void p_Update() {
        if (p_Check() == m_expected && p_CheckAnds()) p_DoEffects();
    }
    bool p_CheckSelf() { return p_Check() == m_expected; }
    bool p_CheckAnds() {
        for (const Ref<c_IonTrigger>& t : m_andTriggers)
            if (t->p_Check() != t->m_expected) return false;
        return true;
    }
    void p_DoEffects();
    // The rule that carries the effects: the last of the chain, or this one.
    c_IonTrigger* p_Tail();

    static bool m_IsEffectValid(int32_t code) { return code >= 0 && code < m_EFFECT_COUNT; }
    static std::string m_GetEffectName(int32_t code);

    // What p_Check gives, for the kinds tested in the pass without a call.
    // The channel's pass passes the voltage of the running channel's biobit
    // (null: none), which no rule's effect changes while the channel
    // updates; it is this rule's biobit's unless the rule sits on another
    // channel than its own.
    bool p_Holds(const c_IonChannel& running, const float* voltage) {
        switch (m_kind) {
        case m_KIND_VOLTAGE:
            if (m_channel == &running) return voltage && p_VoltageHolds(*voltage);
            return p_Check();
        case m_KIND_TRANSMITTER: return m_channel && (m_channel->m_receivedTransmitters & m_bit) != 0;
        case m_KIND_OPEN: return m_channel && m_channel->m_targetOpen == m_wanted;
        case m_KIND_LOCKED: return m_channel && m_channel->m_locked == m_wanted;
        default: return p_Check();
        }
    }

protected:
    bool p_VoltageHolds(float v) const { return m_above ? v > m_threshold : v < m_threshold; }
};

class c_TriggerVoltage final : public c_IonTrigger {
public:
    c_TriggerVoltage() { m_kind = m_KIND_VOLTAGE; }
    static Ref<c_TriggerVoltage> m_Create(c_IonChannel* channel, float threshold, bool above);
    bool p_Check() override;
    std::string p_ToString() override;
};

class c_TriggerTransmitter final : public c_IonTrigger {
public:
    int32_t m_transmitter = 0;
    c_TriggerTransmitter() { m_kind = m_KIND_TRANSMITTER; }
    static Ref<c_TriggerTransmitter> m_Create(c_IonChannel* channel, int32_t transmitter);
    bool p_Check() override;
    std::string p_ToString() override;
};

class c_TriggerTimer : public c_IonTrigger {
public:
    std::string m_timerName;
    int32_t m_duration = 0;
    bool m_justFinished = false;
    int32_t m_timerIndex = 0;
    static Ref<c_TriggerTimer> m_Create(c_IonChannel* channel, const std::string& name, int32_t duration,
                                        bool justFinished);
    bool p_Check() override;
    std::string p_ToString() override;
};

class c_TriggerRandom : public c_IonTrigger {
public:
    float m_probability = 0.0f;
    bool m_hasRange = false;
    float m_low = 0.0f;
    float m_high = 0.0f;
    // With a range the probability is taken as 0.
    static Ref<c_TriggerRandom> m_Create(c_IonChannel* channel, float probability, bool hasRange, float low,
                                         float high);
    // Always draws one number. A probability of 0 or less without a range
    // never holds. A range whose ends are equal is a step: it holds when the
    // voltage is at or above that value.
    bool p_Check() override;
    std::string p_ToString() override;
};

class c_TriggerChannelOpen final : public c_IonTrigger {
public:
    c_TriggerChannelOpen() { m_kind = m_KIND_OPEN; }
    static Ref<c_TriggerChannelOpen> m_Create(c_IonChannel* channel, bool wanted);
    bool p_Check() override;
    std::string p_ToString() override;
};

class c_TriggerChannelLocked final : public c_IonTrigger {
public:
    c_TriggerChannelLocked() { m_kind = m_KIND_LOCKED; }
    static Ref<c_TriggerChannelLocked> m_Create(c_IonChannel* channel, bool wanted);
    bool p_Check() override;
    std::string p_ToString() override;
};

// What keyboard triggers ask of the game's keyboard, which sits above the
// neuron model (scene2d/key.h, engine/input.h). The content library installs
// it at start-up with the neuron types (bb_neurohosts_Install); a keyboard
// trigger made or checked without it stops the program with a fatal error.
class c_TriggerKeys {
public:
    virtual ~c_TriggerKeys() = default;
    // The code the key table gives the lower-cased name; 0 when it has none.
    virtual int32_t p_Code(const std::string& name) = 0;
    // Whether the key of the code (1..511) is held.
    virtual bool p_IsDown(int32_t code) = 0;
};

class c_TriggerKeyboard : public c_IonTrigger {
public:
    // The installed keyboard; null uninstalls (tests).
    static inline c_TriggerKeys* m_keys = nullptr;

    std::string m_key;   // lower-cased
    int32_t m_code = 0;  // 0 when the key table does not know the name
    static Ref<c_TriggerKeyboard> m_Create(c_IonChannel* channel, const std::string& key);
    bool p_Check() override;
    std::string p_ToString() override;
};
