// Keyboard triggers on the game's own keyboard, which the content library
// installs for the neuron model: the key table names the keys, the input
// device holds their state.
#include "engine/host.h"
#include "engine/input.h"
#include "neuro/transmitter.h"
#include "tests/neuro/neuro_helpers.h"

using namespace neuro_test;

namespace {

// Members initialize in declaration order, and each initializer uses the one before it: the neuron
// needs the brain, the channel needs the neuron's soma. Keep that order.
struct ChannelBench {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, 10001, 0, 0);
    Ref<c_IonChannel> ch = c_IonChannel::m_new(n.soma.get());
};

}  // namespace

TEST(Channel, KeyboardTriggerReadsTheRealKeyState) {
    ChannelBench b;
    // The input device is a global shared with other tests, so it is swapped for a fresh one here
    // and put back at the end.
    Ref<c_InputDevice> saved = bb_input_device;
    bb_input_device = bb_New<c_InputDevice>();
    auto t = c_TriggerKeyboard::m_Create(b.ch.get(), "W");
    // With false expected, the trigger is met while W is up, hence NOT DOWN in its text.
    t->m_expected = false;
    b.ch->p_AddTrigger(t);
    t->p_AddEffect(c_IonTrigger::m_OPEN, 0);
    EXPECT_EQ(t->p_ToString(), "KEY 'w' NOT DOWN");
    // Starting closed makes the opening after key up attributable to the trigger.
    b.ch->m_targetOpen = false;
    bb_input_device->p_KeyEvent(kHostEventKeyDown, 87);
    b.ch->p_Update8(1);
    EXPECT_FALSE(b.ch->m_targetOpen);
    bb_input_device->p_KeyEvent(kHostEventKeyUp, 87);
    b.ch->p_Update8(1);
    EXPECT_TRUE(b.ch->m_targetOpen);
    bb_input_device = saved;
}

TEST(Channel, UnknownKeysAndTransmittersAreLoggedOnceAtCreation) {
    ChannelBench b;
    // Capture has to start before the triggers are created, since creation is what logs.
    LogCapture log;
    auto key = c_TriggerKeyboard::m_Create(b.ch.get(), "F13");
    auto tr = c_TriggerTransmitter::m_Create(b.ch.get(), 9);
    b.ch->p_AddTrigger(key);
    key->p_AddEffect(c_IonTrigger::m_RELEASE_TRANSMITTER, 7);
    b.ch->p_AddTrigger(tr);
    // A message logged per update would be counted some twenty times; the counts of 1 below also
    // cover the two direct checks.
    for (int i = 0; i < 20; ++i) b.ch->p_Update8(1);
    EXPECT_FALSE(key->p_Check());
    EXPECT_FALSE(tr->p_Check());
    EXPECT_EQ(log.Count("tried to get key for invalid string (f13)"), 1);
    EXPECT_EQ(log.Count("tried to check for invalid transmitter 9"), 1);
    EXPECT_EQ(log.Count("tried to add invalid transmitter 7"), 1);
}
