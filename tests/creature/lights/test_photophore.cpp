// Photophores: their lights glow with the voltage of their neuron, on the
// real solver too; a photophore that loses its last light dies with its
// neuron; the creature file's photophore element.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "core/json.h"
#include "creature/photophore.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/channel.h"
#include "tests/content/lights/lights_util.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"

using namespace vt_test;

namespace {

// Checks the path from a neuron's voltage to the alpha of a photophore's lights, and the
// photophore's record in the creature file. SetUp empties the script caches and makes a new brain,
// and Made builds photophores whose lights come from Bulbs. A test then sets the voltage by hand
// or lets the brain's solver produce it, and p_Update carries it into m_brightness and the lights.
// The same p_Update drops dead lights, so the death of photophore and neuron shows up after that
// call and not before. The last test writes a photophore to JSON and reads it back against the
// same brain.
class Photophores : public testing::Test {
protected:
    // The script maps are static and outlive a test, so they are emptied before the brain is made;
    // otherwise scripts cached by an earlier test could be used here.
    void SetUp() override {
        ResetLightCaches();
        c_IonChannelScriptInterface::m_scriptMap.reset();
        c_IonChannelScriptInterface::m_fileHashMap.reset();
        c_BiobitScriptInterface::m_scriptMap.reset();
        c_BiobitScriptInterface::m_fileHashMap.reset();
        c_BiobitGenerator::m_Clear();
        brain = c_Brain::m_new();
    }
    void TearDown() override {
        c_BiobitGenerator::m_Clear();
        ResetLightCaches();
    }

    // Lights of the shipped small bulb at the offsets.
    t_LightList Bulbs(std::initializer_list<c_Vector2> offsets) {
        t_LightList lights;
        for (const c_Vector2& at : offsets) {
            Ref<c_ZelLight> light = c_ZelLight::m_Create("smallblue");
            EXPECT_TRUE(light);
            // A light that could not be made is reported and skipped, so the list can be shorter
            // than the offsets.
            if (!light) continue;
            light->m_offset->p_Copy(at);
            lights.push_back(light);
        }
        return lights;
    }

    // Asks for a neuron with the third argument of m_Create. A function that returns a value
    // cannot use ASSERT, so the check here lets the test run on, and callers assert m_neuron again
    // before using it.
    Ref<c_Photophore> Made(std::initializer_list<c_Vector2> offsets) {
        Ref<c_Photophore> p = c_Photophore::m_Create(Bulbs(offsets), brain, true, c_Vector2(0, 0));
        EXPECT_TRUE(p->m_neuron) << "the photophore neuron was not made";
        return p;
    }

    Ref<c_Brain> brain;
};

struct VoltageCase {
    const char* name;
    // The finite cases fit a straight ramp from 0 at -70 to 1 at -20, held at both ends: -45 gives
    // (-45 + 70) / 50 = 0.5, and 30 stays at 1.
    float voltage;
    float brightness;
};
// GoogleTest finds this overload by argument type and prints the case's name in its messages
// instead of the raw bytes.
void PrintTo(const VoltageCase& c, std::ostream* os) { *os << c.name; }
class PhotophoreVoltage : public Photophores, public testing::WithParamInterface<VoltageCase> {};

}  // namespace

TEST_P(PhotophoreVoltage, EveryLightsAlphaFollowsTheNeuronsVoltage) {
    const VoltageCase& c = GetParam();
    Ref<c_Photophore> p = Made({c_Vector2(10, 0), c_Vector2(-10, 4)});
    ASSERT_TRUE(p->m_neuron);
    // Written straight into the neuron with no brain step in between, so p_Update reads exactly
    // the voltage of the case.
    p->m_neuron->m_voltage = c.voltage;
    p->p_Update();
    EXPECT_FLOAT_EQ(p->m_brightness, c.brightness);
    ASSERT_EQ(p->m_lights.size(), 2u);
    for (const Ref<c_ZelLight>& light : p->m_lights) EXPECT_FLOAT_EQ(light->p_Get("alpha"), c.brightness);
    EXPECT_FALSE(p->m_dead);
}

// Values that are not finite give darkness. Infinity is the telling case: clamping alone would
// turn it into full brightness.
INSTANTIATE_TEST_SUITE_P(Voltages, PhotophoreVoltage,
                         testing::Values(VoltageCase{"far_below", -90, 0}, VoltageCase{"at_dark_end", -70, 0},
                                         VoltageCase{"just_above_dark", -69.99f, 0.0002f},
                                         VoltageCase{"half", -45, 0.5f}, VoltageCase{"at_full_end", -20, 1},
                                         VoltageCase{"spike_top", 30, 1},
                                         VoltageCase{"not_a_number", std::numeric_limits<float>::quiet_NaN(), 0},
                                         VoltageCase{"infinite", std::numeric_limits<float>::infinity(), 0}),
                         NameOf(&VoltageCase::name));

// On the real solver: the photophore neuron rests dark, and while its
// sensory channel is held open it spikes and its lights flash full.
TEST_F(Photophores, LightsFlashWhileTheNeuronSpikes) {
    Ref<c_Photophore> p = Made({c_Vector2(0, 20)});
    ASSERT_TRUE(p->m_neuron);
    Ref<c_IonChannel> sensory;
    // The channel is found by its flag and not by position; if several were sensory, the last one
    // would be used.
    for (const Ref<c_IonChannel>& ch : p->m_neuron->m_channels)
        if (ch->m_sensory) sensory = ch;
    ASSERT_TRUE(sensory);
    const Ref<c_ZelLight>& light = p->m_lights.front();
    // Runs brain and photophore in step and returns the highest alpha seen, because a spike can be
    // over well before the run ends. The photophore updates last, so it shows the voltage of the
    // step just solved. The hold is renewed before each step; 120 steps are two simulated seconds.
    auto run = [&](int steps, bool hold = false) {
        float most = 0.0f;
        for (int i = 0; i < steps; ++i) {
            if (hold) sensory->p_HoldOpen();
            brain->p_Update7();
            brain->p_UpdateInTime3(1.0f / 60.0f);
            p->p_Update();
            most = std::max(most, light->p_Get("alpha"));
        }
        return most;
    };
    EXPECT_LT(run(120), 0.2f) << "at rest the light stays dark";
    EXPECT_FLOAT_EQ(run(120, true), 1.0f) << "a spike lights it fully";
    // This result is dropped on purpose: the first two seconds after the stimulus may still
    // contain the tail of the spiking.
    run(120);
    EXPECT_LT(run(120), 0.2f) << "dark again once the stimulus ends";
}

TEST_F(Photophores, LosingTheLastLightKillsTheNeuronInTheSameUpdate) {
    Ref<c_Photophore> p = Made({c_Vector2(5, 5), c_Vector2(6, 6)});
    ASSERT_TRUE(p->m_neuron);
    // Keeps its own reference, since the photophore clears m_neuron when it dies and the neuron's
    // m_dead is still to be read.
    Ref<c_Biobit> neuron = p->m_neuron;
    p->m_lights[0]->p_Die();
    p->p_Update();
    EXPECT_EQ(p->m_lights.size(), 1u);
    EXPECT_FALSE(p->m_dead);
    EXPECT_FALSE(neuron->m_dead);
    // The first update removed the dead light, so index 0 is now the survivor.
    p->m_lights[0]->p_Die();
    p->p_Update();
    EXPECT_TRUE(p->m_lights.empty());
    EXPECT_TRUE(p->m_dead);
    EXPECT_FALSE(p->m_neuron);
    EXPECT_TRUE(neuron->m_dead);
}

TEST_F(Photophores, FileElementNamesTheNeuronOnlyWhenThereIsOne) {
    Ref<c_Photophore> withNeuron = Made({c_Vector2(1, 1), c_Vector2(2, 2)});
    ASSERT_TRUE(withNeuron->m_neuron);
    // Fixed light ids make the expected text predictable; the neuron's id is read from the neuron
    // when the text is compared.
    withNeuron->m_lights[0]->m_id = 111111;
    withNeuron->m_lights[1]->m_id = 222222;
    Ref<c_Photophore> without = c_Photophore::m_Create(Bulbs({c_Vector2(3, 3)}), brain, false, c_Vector2(0, 0));
    EXPECT_FALSE(without->m_neuron);
    without->m_lights[0]->m_id = 333333;
    Ref<c_JsonArray> a = c_Photophore::m_StackToJsonArray({withNeuron, without});
    ASSERT_EQ(a->p_Length(), 2);
    EXPECT_EQ(a->p_ToJsonText(), "[{\"cell\":" + std::to_string(withNeuron->m_neuron->m_id) +
                                     ",\"lids\":[111111,222222]},{\"lids\":[333333]}]");
    // Dying forgets the neuron, so a dead photophore is written without it.
    withNeuron->p_Die();
    // The lights stay listed after p_Die; the cell entry alone is gone.
    EXPECT_EQ(c_Photophore::m_StackToJsonArray({withNeuron})->p_ToJsonText(), "[{\"lids\":[111111,222222]}]");
}

TEST_F(Photophores, ANeuronIsMadeOnlyWhenAsked) {
    Ref<c_Photophore> p = c_Photophore::m_Create(Bulbs({c_Vector2(1, 0)}), brain, false, c_Vector2(0, 0));
    EXPECT_FALSE(p->m_neuron);
    // Updating without a neuron must work too, and it sets the alpha to 0.
    p->p_Update();
    EXPECT_FLOAT_EQ(p->m_lights.front()->p_Get("alpha"), 0.0f) << "without a neuron the light is dark";
    Ref<c_Photophore> q = Made({c_Vector2(1, 0)});
    ASSERT_TRUE(q->m_neuron);
    EXPECT_EQ(q->m_neuronScript, "soma_photophore.mc");
    // A find result of 0 means that the name starts with this word.
    EXPECT_EQ(q->m_neuron->m_name.find("Photophore"), 0u) << q->m_neuron->m_name;
    EXPECT_FALSE(q->m_neuron->m_canDelete);
}

// Element [9] read back: lights are taken in the creature's order, once per
// time they are listed; the neuron is found by id; malformed entries are
// left out with a line.
TEST_F(Photophores, FileElementReadsBackToTheSameLightsAndNeuron) {
    Ref<c_Photophore> saved = Made({c_Vector2(1, 1), c_Vector2(2, 2)});
    ASSERT_TRUE(saved->m_neuron);
    t_LightList all = Bulbs({c_Vector2(0, 0), c_Vector2(0, 0), c_Vector2(0, 0)});
    all[0]->m_id = 100001;
    all[1]->m_id = 100002;
    all[2]->m_id = 100003;
    // Stored in reverse, so the file lists 100003 before 100001. Reading must still give all[0]
    // and then all[2], which tells the creature's order from the list's.
    saved->m_lights = {all[2], all[0]};
    Ref<c_JsonArray> a = c_Photophore::m_StackToJsonArray({saved});
    // Listed twice, a light is driven twice; ids of no light and 0 take
    // nothing; entries without a light list are left out.
    a->p_Push(bb_json_Parse("{\"lids\":[100002,100002,0,-5,999999]}"));
    // This object has no light list and the next entry is not an object at all. Both are skipped
    // with a message, so four entries give two photophores and two log lines.
    a->p_Push(bb_json_Parse("{\"cell\":1}"));
    a->p_Push(bb_json_Parse("3"));
    LogCapture log;
    std::vector<Ref<c_Photophore>> read = c_Photophore::m_JsonArrayToStack(a, brain, all);
    log.Text();
    ASSERT_EQ(read.size(), 2u);
    // The very same neuron object is expected, looked up in the brain by the saved id, not a new
    // one.
    EXPECT_EQ(read[0]->m_neuron, saved->m_neuron);
    ASSERT_EQ(read[0]->m_lights.size(), 2u);
    EXPECT_EQ(read[0]->m_lights[0], all[0]) << "the creature's order, not the list's";
    EXPECT_EQ(read[0]->m_lights[1], all[2]);
    EXPECT_FALSE(read[1]->m_neuron);
    ASSERT_EQ(read[1]->m_lights.size(), 2u);
    EXPECT_EQ(read[1]->m_lights[0], all[1]);
    EXPECT_EQ(read[1]->m_lights[1], all[1]);
    EXPECT_EQ(log.Count("has no light list"), 2) << log.Text();
    // A null array reads as no photophores.
    EXPECT_TRUE(c_Photophore::m_JsonArrayToStack(nullptr, brain, all).empty());
}
