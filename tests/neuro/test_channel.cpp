// Ion channels and their trigger rules.
#include "core/text.h"
#include "neuro/transmitter.h"
#include "neuro_helpers.h"

using namespace neuro_test;

namespace {

// Member order matters here: each initializer uses the member above it, and destruction runs
// backwards. The channel holds only a raw pointer to the soma, so it must go before the neuron
// that owns it.
struct ChannelBench {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, 10001, 0, 0);
    Ref<c_IonChannel> ch = c_IonChannel::m_new(n.soma.get());
};

}  // namespace

TEST(Channel, OpeningAndClosingSpeedsSnapWithin002) {
    ChannelBench b;
    // The rule is needed although it has no effects: p_Update8 leaves the openness of a channel
    // without rules alone, so no step below would happen.
    b.ch->p_AddTrigger(c_TriggerChannelOpen::m_Create(b.ch.get(), true));  // a rule that does nothing
    b.ch->p_SetOpenSpeed2(0.5f, true);
    b.ch->p_SetOpenSpeed2(0.5f, false);
    b.ch->m_openness = 0.0f;
    const float opening[] = {0.5f, 0.75f, 0.875f, 0.9375f, 0.96875f, 0.984375f, 1.0f};
    for (float want : opening) {
        b.ch->p_Update8(1);
        EXPECT_FLOAT_EQ(b.ch->m_openness, want);
    }
    // The target is written directly rather than by a CLOSE effect. The openness is exactly 1
    // after the first loop, which is where the closing sequence must begin.
    b.ch->m_targetOpen = false;
    const float closing[] = {0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f, 0.0f};
    for (float want : closing) {
        b.ch->p_Update8(1);
        EXPECT_FLOAT_EQ(b.ch->m_openness, want);
    }
}

TEST(Channel, AChannelWithoutRulesKeepsItsOpennessWhateverItsTarget) {
    // A rule-less channel is never updated: a constant leak, or nothing at
    // all when its script declared it closed (which closes it at once).
    ChannelBench b;
    // Writing the field only changes the target. The openness stays at the 1 a new channel starts
    // with, and the five updates must not move it.
    b.ch->m_targetOpen = false;
    for (int i = 0; i < 5; ++i) b.ch->p_Update8(1);
    EXPECT_EQ(b.ch->m_openness, 1.0f);
    // One rule, even without effects, is enough to bring the channel into the update. No speed has
    // been set on this bench, so the openness goes from 1 to 0 in a single pass.
    b.ch->p_AddTrigger(c_TriggerChannelOpen::m_Create(b.ch.get(), true));
    b.ch->p_Update8(1);
    EXPECT_EQ(b.ch->m_openness, 0.0f);
}

// The setter divides by 1000 and the readable getter multiplies back, so 36 is kept as 0.036 and
// reported as 36. Code that reads m_maxConductances directly must expect the small unit.
TEST(Channel, ConductanceIsStoredInThousandthsAndAnInactiveChannelForgets) {
    ChannelBench b;
    b.ch->p_SetConductance2(1, 36.0f);
    EXPECT_FLOAT_EQ(b.ch->m_maxConductances[1], 0.036f);
    EXPECT_FLOAT_EQ(b.ch->p_GetHumanReadableConductanceMax(1), 36.0f);
    LogCapture log;
    b.ch->p_SetConductance2(2, 5.0f);
    EXPECT_EQ(log.Count("given invalid ion (2)"), 1);
    b.ch->p_AddTrigger(c_TriggerTransmitter::m_Create(b.ch.get(), 0));
    // An inactive channel still has to drop what it received. Otherwise bit 0, set below, would
    // wait in the mask and could satisfy the transmitter rule once the channel became active
    // again. Its current conductance is 0 although the maximum for ion 1 stays at 0.036.
    b.ch->m_active = false;
    b.ch->m_receivedTransmitters = 1;
    b.ch->p_Update8(1);
    EXPECT_EQ(b.ch->m_receivedTransmitters, 0);
    EXPECT_EQ(b.ch->p_GetCurrentIonConductance(1), 0.0f);
}

// p_AddTrigger looks at the rule before it: while that one has no effect, the new condition is
// joined to it with AND instead of starting a rule of its own. So the order of p_AddTrigger and
// p_AddEffect calls decides how many rules a channel has.
TEST(Channel, RulesWithoutEffectsBetweenThemFormOneChain) {
    ChannelBench b;
    b.ch->p_AddTrigger(c_TriggerVoltage::m_Create(b.ch.get(), -50.0f, true));
    b.ch->p_AddTrigger(c_TriggerTransmitter::m_Create(b.ch.get(), 0));
    // The list has one entry, the voltage condition, and p_Tail goes from it to the transmitter
    // condition at the end of the chain. An effect placed there needs both conditions to hold.
    b.ch->m_triggers.back()->p_Tail()->p_AddEffect(c_IonTrigger::m_OPEN, 0);
    ASSERT_EQ(b.ch->m_triggers.size(), 1u);
    ASSERT_EQ(b.ch->m_triggers[0]->m_andTriggers.size(), 1u);
    b.ch->m_targetOpen = false;
    b.n.soma->m_voltage = -40.0f;
    b.ch->p_Update8(1);
    EXPECT_FALSE(b.ch->m_targetOpen);  // no transmitter
    b.ch->m_receivedTransmitters = 1;
    b.ch->p_Update8(1);
    EXPECT_TRUE(b.ch->m_targetOpen);
    EXPECT_EQ(b.ch->m_receivedTransmitters, 0);  // cleared at the end of the update
    // This is a set of bits, not a count: 1 means transmitter 0. It comes from the rules, so it
    // stays the same after the received mask has been cleared.
    EXPECT_EQ(b.ch->p_GetRespondsTransmitters(), 1);
}

TEST(Channel, TimersCountPassesAndJustFinishedHoldsOnce) {
    ChannelBench b;
    auto just = c_TriggerTimer::m_Create(b.ch.get(), "t", 3, true);
    b.ch->p_AddTrigger(just);
    // The rule releases transmitter 2, which appears as bit 2, the value 4 in the mask. The reset
    // that follows restarts the same timer the rule watches, which makes the rule periodic.
    just->p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, 2);
    just->p_AddEffect(c_IonTrigger::m_RESET_TIMER, b.ch->p_TimerIndex("t"));
    ASSERT_EQ(b.ch->m_timers.size(), 1u);
    std::vector<int> released;
    // The reset draws a random factor, so the seed is fixed. The expected pattern does not lean on
    // this particular seed, since factors across the stated range shorten 3 to 2.
    bb_random_Seed = 1234;
    for (int i = 0; i < 8; ++i) {
        b.ch->p_Update8(1);
        released.push_back(b.ch->m_releasedTransmitters);
    }
    // Finishes on the first update; each reset gives int(f x 3) with f in
    // [0.95, 1), that is 2 passes, then it rings again.
    EXPECT_EQ(released, (std::vector<int>{4, 0, 4, 0, 4, 0, 4, 0}));
    // The last pass released nothing, yet the answer is 4: it tells what the rules are able to
    // release, not what the latest update did.
    EXPECT_EQ(b.ch->p_GetReleasesTransmitters(), 4);
}

TEST(Channel, ATimerFirstMadeByAResetStartsFinishedButNotJustFinished) {
    ChannelBench b;
    auto rule = c_TriggerChannelOpen::m_Create(b.ch.get(), true);
    b.ch->p_AddTrigger(rule);
    // Asking for the index of an unknown name creates the timer. The two triggers made next find
    // it by name and share it, so the channel still has one timer afterwards.
    const int idx = b.ch->p_TimerIndex("later");
    auto finished = c_TriggerTimer::m_Create(b.ch.get(), "later", 5, false);
    auto just = c_TriggerTimer::m_Create(b.ch.get(), "later", 5, true);
    EXPECT_EQ(finished->m_timerIndex, idx);
    EXPECT_EQ(b.ch->m_timers.size(), 1u);
    b.ch->p_Update8(1);
    // Neither trigger was added to the channel, so they are checked by hand after the update. The
    // timer counts as finished because it has no time left, but no finish took place during this
    // pass.
    EXPECT_TRUE(finished->p_Check());
    EXPECT_FALSE(just->p_Check());
}

// An organ restarting the first timer of a sensory channel: a timer whose
// duration is 0 reaches exactly 0 and so has finished at once; a "just
// finished" rule on it does not fire again on the next pass.
TEST(Channel, ATimerRestartedAtExactlyZeroHasFinishedAndDoesNotRingAgain) {
    ChannelBench b;
    // The rule has no reset effect, so it rings on the first pass, releasing transmitter 1 as the
    // value 2, and is silent on the second. Only p_HoldOpen restarts the timer after that.
    auto just = c_TriggerTimer::m_Create(b.ch.get(), "t", 0, true);
    b.ch->p_AddTrigger(just);
    just->p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, 1);
    std::vector<int> released;
    auto pass = [&b, &released] {
        b.ch->p_Update8(1);
        released.push_back(b.ch->m_releasedTransmitters);
    };
    pass();
    pass();
    b.ch->p_HoldOpen();
    const c_Timer& timer = *b.ch->m_timers.at(0);
    EXPECT_EQ(timer.m_remaining, 0);
    // The flag is already set when the restart returns. If it were clear, the next pass would take
    // the finish for a new one and the third entry below would be 2 instead of 0.
    EXPECT_TRUE(timer.m_fired);
    pass();
    pass();
    EXPECT_EQ(released, (std::vector<int>{2, 0, 0, 0}));
}

struct ResetIndexCase {
    const char* name;
    int32_t index;  // of a channel with two timers
    bool accepted;
};
// GoogleTest finds this overload through the namespace of the argument, so it has to stay beside
// the type. Without it a failure would print the raw bytes of the struct.
void PrintTo(const ResetIndexCase& c, std::ostream* os) { *os << c.name; }

class ChannelResetIndex : public testing::TestWithParam<ResetIndexCase> {};

// A reset effect names a timer by its position: the last one is taken, the
// count itself (one past the last) and below 0 are refused with a line.
TEST_P(ChannelResetIndex, IsTakenOnlyForATimerTheChannelHas) {
    const ResetIndexCase& c = GetParam();
    ChannelBench b;
    auto rule = c_TriggerChannelOpen::m_Create(b.ch.get(), true);
    b.ch->p_AddTrigger(rule);
    // The two calls create timers at positions 0 and 1, so 1 is the last index accepted and 2
    // equals the count.
    b.ch->p_TimerIndex("a");
    b.ch->p_TimerIndex("b");
    ASSERT_EQ(b.ch->m_timers.size(), 2u);
    LogCapture log;
    rule->p_AddEffect(c_IonTrigger::m_RESET_TIMER, c.index);
    const std::string line = "ERROR: reset of a timer the channel does not have (" + bb_text_FromInt(c.index) + ")";
    EXPECT_EQ(log.Count(line), c.accepted ? 0 : 1) << log.Text();
    EXPECT_EQ(rule->m_effects.size(), c.accepted ? 1u : 0u);
    // Effects and their arguments are kept in two parallel lists. A refused reset must add to
    // neither, or later effects would be paired with the wrong argument.
    EXPECT_EQ(rule->m_effectArgs.size(), rule->m_effects.size());
}

// GoogleTest allows only letters, digits and underscores in these names and needs them to be
// unique, so the cases are named in words and not by their index.
INSTANTIATE_TEST_SUITE_P(Indexes, ChannelResetIndex,
                         testing::Values(ResetIndexCase{"first", 0, true}, ResetIndexCase{"last", 1, true},
                                         ResetIndexCase{"the_count", 2, false},
                                         ResetIndexCase{"below_zero", -1, false}),
                         [](const testing::TestParamInfo<ResetIndexCase>& i) { return std::string(i.param.name); });

TEST(Channel, RandomTriggersWithAFixedSeed) {
    ChannelBench b;
    auto half = c_TriggerRandom::m_Create(b.ch.get(), 0.5f, false, 0, 0);
    bb_random_Seed = 42;
    std::vector<bool> got;
    for (int i = 0; i < 6; ++i) got.push_back(half->p_Check());
    bb_random_Seed = 42;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(half->p_Check(), got[static_cast<size_t>(i)]);
    bb_random_Seed = 42;
    // Repeating the sequence with plain calls shows that a check takes exactly one number from the
    // shared generator and holds when it is below the probability. An extra draw would shift the
    // later results.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(bb_random_Rnd() < 0.5f, got[static_cast<size_t>(i)]);
    // A range: 0% at -60, 100% at -20; the voltage -40 gives one in two.
    auto range = c_TriggerRandom::m_Create(b.ch.get(), 0.0f, true, -60.0f, -20.0f);
    // The chance grows linearly between the bounds: (-40 + 60) / (-20 + 60) = 20 / 40 = 0.5. The
    // results must therefore match those of the plain 0.5 trigger, and the probability of 0 passed
    // to the range trigger has no influence.
    b.n.soma->m_voltage = -40.0f;
    bb_random_Seed = 42;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(range->p_Check(), got[static_cast<size_t>(i)]);
    EXPECT_EQ(range->p_ToString(), "RANDOM (0% at -60mV) TO (100% at -20mV)");
    EXPECT_EQ(half->p_ToString(), "RANDOM 50%");
}

struct EdgeRandomCase {
    const char* name;
    float probability;
    bool range;
    float low, high, voltage;
    bool expected;
};

class ChannelRandomEdges : public testing::TestWithParam<EdgeRandomCase> {};

// Equal bounds leave a range of zero width, where the linear formula would divide by zero. The
// result is a step instead: false at -51, true from -50 upwards. The seed must change even when
// the answer is certain, so that the numbers drawn afterwards do not depend on the probabilities.
TEST_P(ChannelRandomEdges, HaveADefinedResultAndStillDraw) {
    ChannelBench b;
    const auto& p = GetParam();
    auto t = c_TriggerRandom::m_Create(b.ch.get(), p.probability, p.range, p.low, p.high);
    b.n.soma->m_voltage = p.voltage;
    bb_random_Seed = 7;
    EXPECT_EQ(t->p_Check(), p.expected);
    EXPECT_NE(bb_random_Seed, 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelRandomEdges,
                         testing::Values(EdgeRandomCase{"ZeroProbability", 0.0f, false, 0, 0, -40, false},
                                         EdgeRandomCase{"NegativeProbability", -1.0f, false, 0, 0, -40, false},
                                         EdgeRandomCase{"EqualBoundsBelow", 0.0f, true, -50, -50, -51, false},
                                         EdgeRandomCase{"EqualBoundsAt", 0.0f, true, -50, -50, -50, true},
                                         EdgeRandomCase{"EqualBoundsAbove", 0.0f, true, -50, -50, 0, true}),
                         [](const testing::TestParamInfo<EdgeRandomCase>& i) { return std::string(i.param.name); });

TEST(Channel, OpenAndLockedTriggersTestTheTargetAndTheLock) {
    ChannelBench b;
    auto ifOpen = c_TriggerChannelOpen::m_Create(b.ch.get(), true);
    auto ifLocked = c_TriggerChannelLocked::m_Create(b.ch.get(), true);
    // Openness and target are set to disagree, so the check can only succeed by reading the
    // target.
    b.ch->m_openness = 0.0f;
    b.ch->m_targetOpen = true;
    EXPECT_TRUE(ifOpen->p_Check());  // target, not openness
    b.ch->m_targetOpen = false;
    EXPECT_FALSE(ifOpen->p_Check());
    EXPECT_FALSE(ifLocked->p_Check());
    b.ch->m_locked = true;
    EXPECT_TRUE(ifLocked->p_Check());
    ifOpen->m_expected = false;
    EXPECT_EQ(ifOpen->p_ToString(), "CLOSED");
    EXPECT_EQ(ifLocked->p_ToString(), "LOCKED");
}

// Rules run in the order they were added, and effects within a rule likewise. In the first update
// the lock is set before the CLOSE, which is then ignored. In the second the first rule locks
// again, but the third unlocks and then closes, so the channel ends unlocked with a closed target.
TEST(Channel, EffectsLockBlocksOpenCloseButNotUnlock) {
    ChannelBench b;
    auto r1 = c_TriggerVoltage::m_Create(b.ch.get(), -100.0f, true);
    b.ch->p_AddTrigger(r1);
    // Each effect must be added before the next p_AddTrigger call, or the next condition would be
    // chained to this rule instead of standing alone.
    r1->p_AddEffect(c_IonTrigger::m_LOCK, 0);
    auto r2 = c_TriggerVoltage::m_Create(b.ch.get(), -100.0f, true);
    b.ch->p_AddTrigger(r2);
    r2->p_AddEffect(c_IonTrigger::m_CLOSE, 0);
    b.ch->p_Update8(1);
    EXPECT_TRUE(b.ch->m_locked);
    EXPECT_TRUE(b.ch->m_targetOpen);
    auto r3 = c_TriggerVoltage::m_Create(b.ch.get(), -100.0f, true);
    b.ch->p_AddTrigger(r3);
    r3->p_AddEffect(c_IonTrigger::m_UNLOCK, 0);
    r3->p_AddEffect(c_IonTrigger::m_CLOSE, 0);
    b.ch->p_Update8(1);
    EXPECT_FALSE(b.ch->m_locked);
    EXPECT_FALSE(b.ch->m_targetOpen);
}

TEST(Channel, TriggerTexts) {
    ChannelBench b;
    auto v = c_TriggerVoltage::m_Create(b.ch.get(), -55.5f, true);
    v->m_expected = false;
    // The threshold is cut towards zero for display, so -55.5 reads as -55. Clearing m_expected
    // turns the wording from above to below.
    EXPECT_EQ(v->p_ToString(), "VOLTAGE BELOW -55mV");
    auto t = c_TriggerTransmitter::m_Create(b.ch.get(), 1);
    EXPECT_EQ(t->p_ToString(), "GABA PRESENT");
    auto tm = c_TriggerTimer::m_Create(b.ch.get(), "x", 12, false);
    tm->m_expected = false;
    EXPECT_EQ(tm->p_ToString(), "TIMER 'x' (12) HASN'T TICKED");
}

namespace {

// Two channels on one soma with the same rules; the second has five more
// in front, which only release transmitter 3 (read by no rule), so that its
// rules are too many to be planned and its pass runs them one by one from
// their objects. Whatever is done to the rules of both between updates,
// they must stay alike.
constexpr int32_t kPaddingTransmitter = 3;
// The padding alone exceeds the planning limit, so the second channel stays on the one-by-one path
// even after an edit has dropped one of its own rules.
constexpr int32_t kPaddingRules = c_IonChannel::m_MAX_PLANNED_RULES + 1;

// The edit is a plain function pointer, so the lambdas below cannot capture anything. They receive
// the channel and its rule as arguments, which lets the same edit be applied to both channels.
struct RuleEdit {
    const char* name;
    // Done to the rules of one channel; opening is its first own rule.
    void (*edit)(c_IonChannel& ch, c_IonTrigger& opening);
};
void PrintTo(const RuleEdit& e, std::ostream* os) { *os << e.name; }

class ChannelRuleEdits : public testing::TestWithParam<RuleEdit> {};

// The rule joins the channel before it gets its effects, so the list must hold at least one: an
// empty list would leave the rule open for the next one to be chained to. A release is always of
// transmitter 1; the other effects take 0.
Ref<c_IonTrigger> VoltageRule(c_IonChannel& ch, float threshold, bool above, std::initializer_list<int32_t> effects) {
    Ref<c_IonTrigger> rule = c_TriggerVoltage::m_Create(&ch, threshold, above);
    ch.p_AddTrigger(rule);
    for (int32_t e : effects) rule->p_AddEffect(e, e == c_IonTrigger::m_RELEASE_TRANSMITTER ? 1 : 0);
    return rule;
}

// The search compares identity and has no end check, so the rule must be an entry of m_triggers
// itself and not a condition inside a chain. The opening rule is at 0 in the plain channel and at
// kPaddingRules in the padded one.
size_t OwnRule(const c_IonChannel& ch, const c_IonTrigger& rule) {
    size_t i = 0;
    while (ch.m_triggers[i].get() != &rule) ++i;
    return i;
}

}  // namespace

TEST_P(ChannelRuleEdits, AreSeenByTheNextUpdate) {
    ChannelBench b;
    // Both channels sit on the same soma, so one voltage write feeds both. The received
    // transmitters belong to a channel and must be set on each.
    Ref<c_IonChannel> walked = c_IonChannel::m_new(b.n.soma.get());
    for (int i = 0; i < kPaddingRules; ++i) {
        Ref<c_IonTrigger> padding = c_TriggerVoltage::m_Create(walked.get(), -1000.0f, true);
        walked->p_AddTrigger(padding);
        // Giving each padding rule its effect at once keeps the rules separate. Without it they
        // would merge into one chain and the channel would fall under the planning limit.
        padding->p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, kPaddingTransmitter);
    }
    Ref<c_IonTrigger> opening[2];
    int side = 0;
    for (c_IonChannel* ch : {b.ch.get(), walked.get()}) {
        ch->m_targetOpen = false;
        ch->p_SetOpenSpeed2(0.5f, true);
        ch->p_SetOpenSpeed2(0.25f, false);
        opening[side++] = VoltageRule(*ch, -55.0f, true, {c_IonTrigger::m_OPEN});
        VoltageRule(*ch, 20.0f, true, {c_IonTrigger::m_CLOSE, c_IonTrigger::m_RELEASE_TRANSMITTER});
        VoltageRule(*ch, -75.0f, false, {c_IonTrigger::m_CLOSE});
    }
    const int32_t padding = 1 << kPaddingTransmitter;
    for (int update = 0; update < 48; ++update) {
        // Sixteen updates run first, so the rules have already been in use when they change. The
        // edit must take effect in the very update that follows, without any call to announce it.
        if (update == 16) {
            GetParam().edit(*b.ch, *opening[0]);
            GetParam().edit(*walked, *opening[1]);
        }
        // A voltage swinging through every threshold, a transmitter now and then.
        b.n.soma->m_voltage = -90.0f + static_cast<float>((update * 37) % 130);
        // The masks are filled again before every update because an update clears them.
        b.ch->m_receivedTransmitters = walked->m_receivedTransmitters = update % 3 == 0 ? 1 : 0;
        b.ch->p_Update8(1);
        walked->p_Update8(1);
        // The padding bit proves that the extra rules ran in this pass. It is then masked out,
        // since the plain channel has no such rule.
        ASSERT_EQ(walked->m_releasedTransmitters & padding, padding);
        EXPECT_EQ(b.ch->m_openness, walked->m_openness) << "update " << update;
        EXPECT_EQ(b.ch->m_targetOpen, walked->m_targetOpen) << "update " << update;
        EXPECT_EQ(b.ch->m_locked, walked->m_locked) << "update " << update;
        EXPECT_EQ(b.ch->m_releasedTransmitters, walked->m_releasedTransmitters & ~padding) << "update " << update;
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, ChannelRuleEdits,
                         testing::Values(RuleEdit{"a_rule_added",
                                                  [](c_IonChannel& ch, c_IonTrigger&) {
                                                      // The new rule is last in the list, so it has the
                                                      // last word: at -10 mV the opening rule opens and
                                                      // this one closes again, leaving the target closed.
                                                      VoltageRule(ch, -20.0f, true, {c_IonTrigger::m_CLOSE});
                                                  }},
                                         RuleEdit{"a_transmitter_rule_added",
                                                  [](c_IonChannel& ch, c_IonTrigger&) {
                                                      // Nothing in this channel unlocks, so the first
                                                      // update after the edit that receives transmitter 0,
                                                      // number 18, freezes the target for the rest of the
                                                      // run.
                                                      Ref<c_IonTrigger> rule = c_TriggerTransmitter::m_Create(&ch, 0);
                                                      ch.p_AddTrigger(rule);
                                                      rule->p_AddEffect(c_IonTrigger::m_LOCK, 0);
                                                  }},
                                         RuleEdit{"an_effect_added",
                                                  [](c_IonChannel&, c_IonTrigger& opening) {
                                                      opening.p_AddEffect(c_IonTrigger::m_LOCK, 0);
                                                  }},
                                         RuleEdit{"a_release_added",
                                                  [](c_IonChannel&, c_IonTrigger& opening) {
                                                      opening.p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, 2);
                                                  }},
                                         RuleEdit{"a_condition_chained",
                                                  [](c_IonChannel& ch, c_IonTrigger& opening) {
                                                      opening.p_AddAndTrigger(
                                                          c_TriggerVoltage::m_Create(&ch, 0.0f, false));
                                                  }},
                                         RuleEdit{"the_opening_rule_dropped",
                                                  [](c_IonChannel& ch, c_IonTrigger& opening) {
                                                      // The test keeps its own reference to the opening
                                                      // rule, so erasing the entry does not destroy the
                                                      // object that the argument refers to.
                                                      ch.m_triggers.erase(ch.m_triggers.begin() + OwnRule(ch, opening));
                                                  }},
                                         RuleEdit{"the_opening_rule_put_after_the_next_in_a_new_list",
                                                  [](c_IonChannel& ch, c_IonTrigger& opening) {
                                                      // The list is replaced by one of equal length, so
                                                      // its size alone does not reveal the change. The
                                                      // order matters: at 37 mV, reached in update 21, the
                                                      // old order opens and then closes, while the new one
                                                      // closes and then opens.
                                                      std::vector<Ref<c_IonTrigger>> rules = ch.m_triggers;
                                                      const size_t i = OwnRule(ch, opening);
                                                      std::swap(rules[i], rules[i + 1]);
                                                      ch.m_triggers = std::move(rules);
                                                  }}),
                         [](const testing::TestParamInfo<RuleEdit>& i) { return std::string(i.param.name); });

// A set is a mask with one bit for each transmitter: adding 2 to nothing gives 4, and 6 contains 1
// and 2. The invalid index 4 leaves the mask 5 as it was and writes a line.
TEST(Transmitter, SetsAndNames) {
    LogCapture log;
    EXPECT_EQ(c_Transmitter::m_AddTo(0, 2), 4);
    EXPECT_EQ(c_Transmitter::m_AddTo(5, 4), 5);
    EXPECT_TRUE(c_Transmitter::m_IsPresent(6, 1));
    EXPECT_EQ(c_Transmitter::m_GetName(7), "nil");
    EXPECT_EQ(c_Ion::m_GetName(2), "");
    EXPECT_EQ(log.Count("tried to add invalid transmitter 4"), 1);
}

namespace {

// Rule mixes on a channel whose rules are planned and on one whose rules are
// walked one by one (padded as above): every rule that holds releases its
// transmitters, whatever kinds of rule share the channel, and both passes
// leave the same lock, target, openness and releases as the rules say, on
// both sides of every threshold.
enum class MixKind { Above, Below, NotAbove, Received, Timer, Random, Chain };

// The tables below fill these fields by position, so a new field in the middle would shift their
// values. The kind decides which of them are read; a threshold or transmitter that it does not use
// is given as 0.
struct MixRule {
    MixKind kind;
    // Threshold of the voltage kinds and of the chain's head.
    float threshold = 0.0f;
    // Transmitter of Received and of the chain's second condition.
    int32_t transmitter = 0;
    // Transmitters released; an open, close, lock or unlock effect, or -1.
    std::vector<int32_t> released;
    int32_t effect = -1;
};

struct RuleMix {
    const char* name;
    std::vector<MixRule> rules;
    // The channel starts locked and closed.
    bool locked = false;
};
void PrintTo(const RuleMix& m, std::ostream* os) { *os << m.name; }

// Whether the rule holds at voltage v with the transmitters received; a
// bare timer has fired from the first pass on, and a random rule of
// probability 1 always holds.
bool MixHolds(const MixRule& r, float v, int32_t received) {
    switch (r.kind) {
    case MixKind::Above: return v > r.threshold;
    case MixKind::Below: return v < r.threshold;
    // This differs from Below at one point: at exactly the threshold it holds and Below does not.
    case MixKind::NotAbove: return !(v > r.threshold);
    case MixKind::Received: return (received & 1 << r.transmitter) != 0;
    case MixKind::Timer:
    case MixKind::Random: return true;
    case MixKind::Chain: return v > r.threshold && (received & 1 << r.transmitter) != 0;
    }
    return false;
}

// The rule is built completely, chain and effects included, before it joins the channel, the
// reverse of VoltageRule. Each rule in the mixes releases something, so the next one is not
// chained to it.
void AddMixRule(c_IonChannel& ch, const MixRule& r, int index) {
    Ref<c_IonTrigger> rule;
    Ref<c_IonTrigger> tail;
    switch (r.kind) {
    case MixKind::Above:
    case MixKind::Chain: rule = c_TriggerVoltage::m_Create(&ch, r.threshold, true); break;
    case MixKind::Below: rule = c_TriggerVoltage::m_Create(&ch, r.threshold, false); break;
    case MixKind::NotAbove:
        rule = c_TriggerVoltage::m_Create(&ch, r.threshold, true);
        rule->m_expected = false;
        break;
    case MixKind::Received: rule = c_TriggerTransmitter::m_Create(&ch, r.transmitter); break;
    // The index in the name gives each timer rule a timer of its own, since timers are shared by
    // name. None of the mixes resets it, so the duration of 5 plays no part.
    case MixKind::Timer: rule = c_TriggerTimer::m_Create(&ch, "t" + std::to_string(index), 5, false); break;
    case MixKind::Random: rule = c_TriggerRandom::m_Create(&ch, 1.0f, false, 0, 0); break;
    }
    if (r.kind == MixKind::Chain) {
        tail = c_TriggerTransmitter::m_Create(&ch, r.transmitter);
        rule->p_AddAndTrigger(tail);
    }
    // In a chain the effects belong on the last condition, so that they run only when both
    // conditions hold.
    c_IonTrigger& effects = tail ? *tail : *rule;
    for (int32_t t : r.released) effects.p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, t);
    if (r.effect >= 0) effects.p_AddEffect(r.effect, 0);
    ch.p_AddTrigger(rule);
}

class ChannelRuleMixes : public testing::TestWithParam<RuleMix> {};

}  // namespace

TEST_P(ChannelRuleMixes, EveryRuleThatHoldsReleasesAndBothPassesAgree) {
    const RuleMix& mix = GetParam();
    ChannelBench b;
    Ref<c_IonChannel> walked = c_IonChannel::m_new(b.n.soma.get());
    for (int i = 0; i < kPaddingRules; ++i) {
        Ref<c_IonTrigger> padding = c_TriggerVoltage::m_Create(walked.get(), -1000.0f, true);
        padding->p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, kPaddingTransmitter);
        walked->p_AddTrigger(padding);
    }
    for (c_IonChannel* ch : {b.ch.get(), walked.get()}) {
        ch->m_targetOpen = false;
        ch->m_openness = 0.0f;
        ch->m_locked = mix.locked;
        ch->p_SetOpenSpeed2(0.5f, true);
        ch->p_SetOpenSpeed2(0.25f, false);
        for (size_t i = 0; i < mix.rules.size(); ++i) AddMixRule(*ch, mix.rules[i], static_cast<int>(i));
    }
    // If this failed, both channels would be walked and the comparison would no longer cover the
    // planned path.
    ASSERT_LE(b.ch->m_triggers.size(), static_cast<size_t>(c_IonChannel::m_MAX_PLANNED_RULES));

    // Each threshold, a step to either side of it and a whole millivolt
    // away; far below and far above them all.
    std::vector<float> voltages = {-200.0f, 200.0f};
    for (const MixRule& r : mix.rules) {
        if (r.kind == MixKind::Timer || r.kind == MixKind::Random || r.kind == MixKind::Received) continue;
        // The neighbouring float values on both sides tell a strict comparison from one that
        // includes the threshold, which whole steps of 1 mV could not.
        for (float v : {r.threshold - 1.0f, std::nextafter(r.threshold, -1e9f), r.threshold,
                        std::nextafter(r.threshold, 1e9f), r.threshold + 1.0f})
            voltages.push_back(v);
    }
    // These two carry over from one update to the next, as the lock and the target of a channel
    // do. They must start with the values given to both channels above.
    bool locked = mix.locked, target = false;
    const int32_t padding = 1 << kPaddingTransmitter;
    int update = 0;
    // The masks stand for no transmitter, for 0, 1 and 2 on their own, and for all three together.
    for (int32_t received : {0, 1, 2, 4, 7})
        for (float v : voltages) {
            const std::string at = "update " + std::to_string(update++) + ", " + std::to_string(v) + " mV, received " +
                                   std::to_string(received);
            b.n.soma->m_voltage = v;
            b.ch->m_receivedTransmitters = walked->m_receivedTransmitters = received;
            b.ch->p_Update8(1);
            walked->p_Update8(1);
            // What the rules say, in their order.
            int32_t released = 0;
            // Rules are taken in list order because a later one sees the target and lock left by
            // an earlier one. Releases do not depend on the lock. In the first mix, at -61 mV with
            // mask 4, the second rule opens and releases 1, then the third closes and releases 2
            // and 0: released is 7 and the target is closed.
            for (const MixRule& r : mix.rules) {
                if (!MixHolds(r, v, received)) continue;
                for (int32_t t : r.released) released |= 1 << t;
                if (r.effect == c_IonTrigger::m_OPEN && !locked) target = true;
                if (r.effect == c_IonTrigger::m_CLOSE && !locked) target = false;
                if (r.effect == c_IonTrigger::m_LOCK) locked = true;
                if (r.effect == c_IonTrigger::m_UNLOCK) locked = false;
            }
            EXPECT_EQ(b.ch->m_releasedTransmitters, released) << "planned, " << at;
            EXPECT_EQ(walked->m_releasedTransmitters, released | padding) << "walked, " << at;
            EXPECT_EQ(b.ch->m_locked, locked) << "planned, " << at;
            EXPECT_EQ(walked->m_locked, locked) << "walked, " << at;
            EXPECT_EQ(b.ch->m_targetOpen, target) << "planned, " << at;
            EXPECT_EQ(walked->m_targetOpen, target) << "walked, " << at;
            // Openness is not worked out by the loop above, so the two channels are compared with
            // each other.
            EXPECT_EQ(b.ch->m_openness, walked->m_openness) << at;
        }
}

// Mixes differ in the kinds of rule they combine and in their order. In the two locked ones every
// OPEN is ignored and the target stays closed, while the releases go on: at -61 mV with mask 2,
// the one without a timer releases 0 and 1, the value 3.
INSTANTIATE_TEST_SUITE_P(Mixes, ChannelRuleMixes,
                         testing::Values(RuleMix{"voltage_and_transmitter_rules",
                                                 {{MixKind::Above, -50.0f, 0, {0}, -1},
                                                  {MixKind::Below, -60.0f, 0, {1}, c_IonTrigger::m_OPEN},
                                                  {MixKind::Received, 0.0f, 2, {2, 0}, c_IonTrigger::m_CLOSE}}},
                                         RuleMix{"a_timer_rule_among_voltage_rules",
                                                 {{MixKind::Above, -50.0f, 0, {0}, -1},
                                                  {MixKind::Timer, 0.0f, 0, {1}, -1},
                                                  {MixKind::Below, -60.0f, 0, {2}, c_IonTrigger::m_CLOSE}}},
                                         RuleMix{"a_chain_among_voltage_rules",
                                                 {{MixKind::Chain, -50.0f, 0, {1}, -1},
                                                  {MixKind::Below, -60.0f, 0, {2}, -1},
                                                  {MixKind::Above, -80.0f, 0, {0}, c_IonTrigger::m_OPEN}}},
                                         RuleMix{"a_random_rule_first",
                                                 {{MixKind::Random, 0.0f, 0, {0}, -1},
                                                  {MixKind::NotAbove, -55.0f, 0, {1}, c_IonTrigger::m_OPEN},
                                                  {MixKind::Above, -40.0f, 0, {2}, c_IonTrigger::m_CLOSE}}},
                                         RuleMix{"rules_of_the_below_side",
                                                 {{MixKind::Below, -60.0f, 0, {0}, c_IonTrigger::m_OPEN},
                                                  {MixKind::NotAbove, -70.0f, 0, {1}, c_IonTrigger::m_CLOSE},
                                                  {MixKind::Below, -65.0f, 0, {2}, -1}}},
                                         RuleMix{"an_open_effect_on_a_locked_closed_channel",
                                                 {{MixKind::Below, -60.0f, 0, {0}, c_IonTrigger::m_OPEN},
                                                  {MixKind::Received, 0.0f, 1, {1}, c_IonTrigger::m_OPEN}},
                                                 true},
                                         RuleMix{"an_open_effect_on_a_locked_closed_channel_beside_a_timer",
                                                 {{MixKind::Timer, 0.0f, 0, {2}, -1},
                                                  {MixKind::Below, -60.0f, 0, {0}, c_IonTrigger::m_OPEN},
                                                  {MixKind::Received, 0.0f, 1, {1}, c_IonTrigger::m_OPEN}},
                                                 true}),
                         [](const testing::TestParamInfo<RuleMix>& i) { return std::string(i.param.name); });
