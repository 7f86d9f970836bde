// The neuron model names its kinds (cell, channel and synapse scripts) and
// reads the keyboard only through the interfaces the layers above install.
// This program links the neuron model alone and installs stand-ins, so what
// the model asks is seen exactly; with nothing installed it stops loudly
// instead of making neurons without their kinds.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "neuro/neurotypes.h"
#include "neuro/synapse.h"
#include "neuro_helpers.h"
#include "tests/support/runtime_error.h"

using namespace neuro_test;

namespace {

// Records every question and answers from a small table.
class RecordingTypes : public c_NeuroTypes {
public:
    std::vector<std::string> asked;
    int32_t cachedHash = 7;

    bool p_RunCachedCell(const Ref<c_Biobit>& biobit, int32_t hash) override {
        asked.push_back("cell#" + std::to_string(hash));
        if (hash != cachedHash) return false;
        biobit->m_capacitance = 2.5f;
        return true;
    }
    void p_RunCellFile(const Ref<c_Biobit>& biobit, const std::string& file) override {
        asked.push_back("cell:" + file);
        biobit->m_resistance = 9.0f;
    }
    bool p_BuildChannel(c_IonChannel*, const std::string& fileName, const std::string& option) override {
        asked.push_back("channel:" + fileName + "/" + option);
        return fileName == "known";
    }
    bool p_BuildCachedChannel(c_IonChannel*, int32_t hash, const std::string& option) override {
        asked.push_back("channel#" + std::to_string(hash) + "/" + option);
        return hash == cachedHash;
    }
    bool p_RunSynapse(c_Synapse* synapse, const std::string& scriptName, bool dummy) override {
        asked.push_back(std::string(dummy ? "dummy:" : "synapse:") + scriptName);
        synapse->m_name = scriptName == "a.mc" ? "Excite" : "Other";
        return true;
    }
    std::vector<std::string> p_SynapseScripts() override {
        asked.push_back("synapse list");
        return {"a.mc", "b.mc"};
    }
};

class NeuroTypes : public testing::Test {
protected:
    void SetUp() override { c_NeuroTypes::m_Install(&types); }
    void TearDown() override {
        c_NeuroTypes::m_Install(nullptr);
        c_SynapseType::m_dummyList.reset();
    }
    RecordingTypes types;
};

TEST_F(NeuroTypes, CellsChannelsAndSynapsesAreAskedForByNameOrHash) {
    Ref<c_Biobit> b = c_Biobit::m_new();
    b->p_InitProperties4("soma_x.mc", nullptr);
    EXPECT_EQ(b->m_resistance, 9.0f);
    b->p_InitProperties3(7, nullptr);
    EXPECT_EQ(b->m_capacitance, 2.5f);
    {
        // An unknown hash keeps the defaults, with the model's own line.
        LogCapture log;
        b->p_InitProperties3(8, nullptr);
        EXPECT_EQ(b->m_capacitance, 0.5f);
        EXPECT_EQ(log.Count("no cell script cached under hash 8"), 1);
    }
    EXPECT_TRUE(c_IonChannel::m_Create(b.get(), "known", "fast"));
    EXPECT_FALSE(c_IonChannel::m_Create(b.get(), "unknown", ""));
    EXPECT_TRUE(c_IonChannel::m_CreateFromHash(b.get(), 7, "slow"));
    EXPECT_FALSE(c_IonChannel::m_CreateFromHash(b.get(), 9, ""));
    EXPECT_EQ(c_SynapseType::m_GetScript("excite"), "a.mc");
    Ref<c_Synapse> s = c_Synapse::m_new(b, b, "b.mc");
    EXPECT_EQ(s->m_scriptName, "b");
    EXPECT_EQ(types.asked, (std::vector<std::string>{"cell:soma_x.mc", "cell#7", "cell#8", "channel:known/fast",
                                                     "channel:unknown/", "channel#7/slow", "channel#9/", "synapse list",
                                                     "dummy:a.mc", "dummy:b.mc", "synapse:b.mc"}));
}

// What keyboard triggers ask: the code of the name, then the key state.
class FakeKeys : public c_TriggerKeys {
public:
    std::vector<int32_t> down;
    int32_t p_Code(const std::string& name) override { return name == "w" ? 87 : name == "big" ? 600 : 0; }
    bool p_IsDown(int32_t code) override { return std::find(down.begin(), down.end(), code) != down.end(); }
};

TEST(NeuroKeys, AKeyboardTriggerReadsTheInstalledKeyboard) {
    FakeKeys keys;
    c_TriggerKeyboard::m_keys = &keys;
    Ref<c_Brain> brain = c_Brain::m_new();
    Neuron n = MakeNeuron(brain, 10001, 0, 0);
    Ref<c_IonChannel> ch = c_IonChannel::m_new(n.soma.get());
    auto w = c_TriggerKeyboard::m_Create(ch.get(), "W");
    EXPECT_EQ(w->m_code, 87);
    EXPECT_FALSE(w->p_Check());
    keys.down = {87};
    EXPECT_TRUE(w->p_Check());
    // Codes outside 1..511 are refused as an unknown name is.
    LogCapture log;
    EXPECT_EQ(c_TriggerKeyboard::m_Create(ch.get(), "big")->m_code, 0);
    EXPECT_EQ(c_TriggerKeyboard::m_Create(ch.get(), "none")->m_code, 0);
    EXPECT_EQ(log.Count("tried to get key for invalid string (big)"), 1);
    EXPECT_EQ(log.Count("tried to get key for invalid string (none)"), 1);
    c_TriggerKeyboard::m_keys = nullptr;
}

// Runs f in the child of a death test with the fatal report on standard
// error and nothing to read on standard input.
template <class F>
void Quietly(F f) {
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    const int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, STDIN_FILENO);
    f();
}

TEST(NeuroTypesDeathTest, KindsAskedForWithNothingInstalledEndTheProgram) {
    ASSERT_EQ(c_NeuroTypes::m_Installed(), nullptr);
    EXPECT_EXIT(Quietly([] { c_IonChannel::m_Create(nullptr, "leak", ""); }), testing::ExitedWithCode(255),
                std::string(vt_test::kRuntimeErrorPrefix) + "no cell, channel or synapse scripts installed");
    EXPECT_EXIT(Quietly([] { c_Biobit::m_new()->p_InitProperties3(1, nullptr); }), testing::ExitedWithCode(255),
                "no cell, channel or synapse scripts installed");
    EXPECT_EXIT(Quietly([] { c_SynapseType::m_Initialize(true); }), testing::ExitedWithCode(255),
                "no cell, channel or synapse scripts installed");
}

TEST(NeuroTypesDeathTest, AKeyboardTriggerWithNoKeyboardInstalledEndsTheProgram) {
    ASSERT_EQ(c_TriggerKeyboard::m_keys, nullptr);
    EXPECT_EXIT(Quietly([] { c_TriggerKeyboard::m_Create(nullptr, "w"); }), testing::ExitedWithCode(255),
                std::string(vt_test::kRuntimeErrorPrefix) + "no keyboard installed for the neuron model");
}

}  // namespace
