// The table of organ kinds: the factory makes every row's kind by its name,
// a kind has a relay neuron exactly when its row gives the neuron a role,
// and a kind saves no member its row leaves out (the creature file reader
// checks only the members the table lists).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "creature/dishengine.h"
#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "neuro/brain.h"
#include "sensing_world.h"
#include "tests/creature/creature_helpers.h"
#include "tests/support/param_names.h"

namespace {

struct KindCase {
    const c_OrganKind* row;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.row->m_name; }

std::vector<KindCase> Rows() {
    std::vector<KindCase> rows;
    for (const c_OrganKind& k : c_OrganKind::m_All()) rows.push_back({&k});
    return rows;
}

// The name a file gives the row's kind; a family is named by one of its
// names (the larynx of the shipped call).
std::string NameOf(const c_OrganKind& k) { return k.m_family ? k.m_name + "_hum" : k.m_name; }

class OrganKindRow : public testing::TestWithParam<KindCase> {
protected:
    void SetUp() override { vt_test::SilentAudio("sfx/creatures/call_hum.wav"); }
};

TEST_P(OrganKindRow, MakesItsKindWithANeuronExactlyWhenItHasARoleAndSavesOnlyItsMembers) {
    const c_OrganKind& row = *GetParam().row;
    const std::string name = NameOf(row);
    const c_OrganKind* found = c_OrganKind::m_Find(name);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->m_name, row.m_name);

    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Brain> brain = c_Brain::m_new();
    auto part = creature_test::SquarePart(dish->m_physics->m_world.get(), 0.0f, 30.0f);
    Ref<c_Organ> organ = c_Organ::m_Create(dish.get(), part.get(), name, brain, 0);
    ASSERT_TRUE(organ);
    EXPECT_EQ(organ->m_organName, name);
    EXPECT_EQ(organ->m_hasNeuron, row.m_role != nullptr);
    EXPECT_EQ(static_cast<bool>(organ->m_neuron), row.m_role != nullptr);
    if (row.m_role) {
        EXPECT_EQ(&organ->p_RelayRole(), row.m_role);
    }

    Ref<c_JsonObject> saved = organ->p_ToJson();
    EXPECT_EQ(saved->p_GetString("type"), name);
    for (const auto& [key, value] : saved->m_data) {
        if (key == "type" || key == "cell") continue;
        bool listed = false;
        for (const c_OrganMember& m : row.m_members) listed = listed || key == m.m_key;
        EXPECT_TRUE(listed) << name << " saves \"" << key << "\", which its row does not list";
    }
    organ->p_Destroy();
}

INSTANTIATE_TEST_SUITE_P(Kinds, OrganKindRow, testing::ValuesIn(Rows()), [](const testing::TestParamInfo<KindCase>& i) {
    return vt_test::CaseName(i.param.row->m_name);
});

TEST(OrganKinds, NamesOfNoRowAndLarynxNamesWithoutACallMakeNoKind) {
    for (const char* name : {"", "wing", "Jet", "larynx", "larynx_", "larynx_no_such_call", "jets"})
        EXPECT_FALSE(c_OrganKind::m_Find(name)) << name;
}

TEST(OrganKinds, TheJetAloneIsMotorAndAnOrganOfNoListedKindIsSensory) {
    for (const c_OrganKind& k : c_OrganKind::m_All())
        if (k.m_role) {
            EXPECT_EQ(k.m_role == &k_RELAY_MOTOR, k.m_name == "jet") << k.m_name;
        }
    Ref<c_Organ> plain = c_Organ::m_new();
    EXPECT_EQ(&plain->p_RelayRole(), &k_RELAY_SENSORY);
}

}  // namespace
