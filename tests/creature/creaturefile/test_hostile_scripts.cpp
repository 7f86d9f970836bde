// Creature files whose cell scripts attack the game: a sum as long as a
// script may be, and cells that ask for a channel a hundred thousand times.
// The first file is refused whole with the run's message; the second loads,
// each cell holding no more channels than a cell may have, with a line.
#include <functional>

#include "core/json.h"
#include "creaturefile_helpers.h"
#include "script/runtime.h"

using namespace vt_test;

namespace {

class HostileScripts : public ::testing::Test {
protected:
    void SetUp() override { ForgetScripts(); }
    void TearDown() override { ForgetScripts(); }
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
};

// The drifter with every cell script it carries changed.
std::string Drifter(const std::function<std::string(const std::string&)>& change) {
    Ref<c_JsonArray> a = bb_json_ParseArray(ShippedCreature("drifter"));
    Ref<c_JsonArray> cells = a->p_GetArray(5);
    for (int32_t i = 0; i < cells->p_Length(); ++i) {
        Ref<c_JsonObject> cell = cells->p_GetObject(i);
        cell->p_SetString("script", change(cell->p_GetString("script")));
    }
    return bb_json_Print(a);
}

const size_t kMaxSource = static_cast<size_t>(c_VMLimits().m_maxSourceLength);

TEST_F(HostileScripts, ACellScriptHoldingALongSumIsRefusedWithTheRunsMessage) {
    const std::string text = Drifter([](const std::string& script) {
        std::string sum = "var x=1";
        while (script.size() + sum.size() + 8 < kMaxSource) sum += "+1";
        return sum + ";" + script;
    });
    LogCapture log;
    std::string why;
    EXPECT_FALSE(c_CreatureFile::m_LoadFromJson(text, dish.get(), &why));
    EXPECT_NE(why.find("failed"), std::string::npos) << why;
    EXPECT_GE(log.Count("ZuzeV Q.Edition Runtime Error: Script nested too deeply, depth limit of 1500 reached"), 1)
        << log.Text();
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), 0);
}

TEST_F(HostileScripts, CellsAskingForAChannelWithoutEndGetNoMoreThanACellMayHave) {
    // Before its first channel, each cell script asks for that channel a
    // hundred thousand times more.
    const std::string text = Drifter([](const std::string& script) {
        const std::string call = "cell.add_channel(";
        const size_t at = script.find(call);
        const std::string key = script.substr(at + call.size(), script.find(')', at) - at - call.size());
        return script.substr(0, at) + "for (var i = 0; i < 100000; i++) { " + call + key + "); }" + script.substr(at);
    });
    LogCapture log;
    Ref<c_Creature> c = LoadOrFail(text, dish.get());
    ASSERT_TRUE(c);
    const t_BiobitList& cells = c->m_brain->m_biobits;
    ASSERT_FALSE(cells.empty());
    for (const Ref<c_Biobit>& b : cells) EXPECT_EQ(b->m_channels.size(), static_cast<size_t>(c_Biobit::m_MAX_CHANNELS));
    EXPECT_EQ(log.Count("ERROR: a cell takes at most " + std::to_string(c_Biobit::m_MAX_CHANNELS) +
                        " channels; the rest are left out"),
              static_cast<int>(cells.size()))
        << log.Text();
}

}  // namespace
