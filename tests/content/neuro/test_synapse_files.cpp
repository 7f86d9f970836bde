// Synapses read from a creature file name their type by the names the
// synapse scripts of the content folder give; one that names a biobit or a
// channel script that is not there is dropped.
#include "core/json.h"
#include "tests/neuro/neuro_helpers.h"

using namespace neuro_test;

namespace {

struct Pair {
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron a = MakeNeuron(brain, 10001, -3, 4);
    Neuron b = MakeNeuron(brain, 20001, 3, 0);
    Pair() {
        AddLeak(a.soma, 0.0f, 2.0f);
        AddLeak(b.soma, 0.0f, 2.0f);
    }
};

TEST(Synapse, ASynapseNamingAMissingBiobitOrChannelIsDropped) {
    Pair p;
    auto o = c_JsonObject::m_new();
    o->p_SetString("n", "excite");
    o->p_SetInt("pre", p.a.soma->m_id);
    o->p_SetInt("post", 55555);
    LogCapture log;
    EXPECT_EQ(c_Synapse::m_CreateFromJson(o, p.brain->m_biobits), nullptr);
    EXPECT_EQ(log.Count("   post null! ID 55555"), 1);
    o->p_SetInt("post", p.b.soma->m_id);
    auto hashes = c_JsonArray::m_new();
    hashes->p_Push(c_JsonNumber::m_new(424242));
    o->p_Set("prechns", hashes);
    o->p_Set("postchns", hashes);
    const size_t before = p.a.soma->m_channels.size();
    EXPECT_EQ(c_Synapse::m_CreateFromJson(o, p.brain->m_biobits), nullptr);
    EXPECT_EQ(p.a.soma->m_channels.size(), before);
}

}  // namespace
