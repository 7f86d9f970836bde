// Relay neurons of body parts, the cell name table and the renaming of a
// creature's neurons by role.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/relay.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "neuro/cellnames.h"
#include "tests/neuro/neuro_helpers.h"

using neuro_test::LogCapture;

namespace {

// A neuron needs a free tile and a name that can be told from the others. With the six directions
// 60 degrees apart, a placement that ignored the angle or reused a tile would show up in one of
// the two sets.
TEST(Relay, SixRelaysAroundTheCreatureSitOnDistinctTilesWithDistinctNames) {
    Ref<c_Brain> brain = c_Brain::m_new();
    std::vector<Ref<c_Relay>> relays;
    std::set<const c_HexTile*> tiles;
    std::set<std::string> names;
    for (int i = 0; i < 6; ++i) {
        const float angle = 60.0f * static_cast<float>(i);
        Ref<c_Relay> r = c_Relay::m_new();
        // The relay must be given its brain first; p_CreateNeuron on a relay without one leaves
        // m_neuron null.
        r->p_Init15(brain);
        r->p_CreateNeuron(angle);
        ASSERT_TRUE(r->m_neuron) << angle;
        const Ref<c_Biobit>& n = r->m_neuron;
        ASSERT_TRUE(n->m_tile) << angle;
        // insert().second is false when the value is already in the set, so a repeated tile fails
        // at the angle that caused it. The names are checked the same way.
        EXPECT_TRUE(tiles.insert(n->m_tile.get()).second) << angle;
        Ref<c_Vector2> p = brain->m_currentGanglion->p_GetTilePixelPosition(*n->m_tile);
        const float distance = std::sqrt(p->p_x() * p->p_x() + p->p_y() * p->p_y());
        // The search starts 171 px out and takes a neighbour of that tile.
        EXPECT_NEAR(distance, 171.0f, 40.0f) << angle;
        // In the body part's direction: angle 0 down, 90 to the right.
        const float rad = (90.0f - angle) * 3.14159265f / 180.0f;
        // The dot product with the unit vector of the wanted direction gives how far the neuron
        // lies that way. Angle 0 gives rad = 90 degrees and the vector (0, 1), which is down as y
        // grows downwards; angle 90 gives (1, 0). A neuron at the right distance but on the wrong
        // side falls below 120.
        EXPECT_GT(p->p_x() * std::cos(rad) + p->p_y() * std::sin(rad), 120.0f) << angle;
        EXPECT_TRUE(n->p_soma());
        EXPECT_FALSE(n->m_canDelete);
        ASSERT_TRUE(n->m_cell);
        const std::string name = n->m_cell->p_GetThreeLetterName(false);
        EXPECT_EQ(name.size(), 3u);
        // The name follows from the id through the table, so two neurons have equal names when
        // their ids differ by a multiple of 552.
        EXPECT_EQ(name, c_CellNameData::m_Get(n->m_id));
        EXPECT_TRUE(names.insert(name).second) << name;
        relays.push_back(r);
    }
    EXPECT_EQ(brain->m_biobits.size(), 6u);
    EXPECT_EQ(brain->m_cells.size(), 6u);
    // A second call makes no second neuron.
    Ref<c_Biobit> first = relays[0]->m_neuron;
    // The angle differs from the first call's 0, so a relay that made or moved to a new neuron
    // could not pass by landing on the same one.
    relays[0]->p_CreateNeuron(180.0f);
    EXPECT_EQ(relays[0]->m_neuron, first);
    EXPECT_EQ(brain->m_biobits.size(), 6u);
}

TEST(Relay, ACustomGraphicIsKeptAndTheNeuronIsNeverDeletable) {
    Ref<c_Brain> brain = c_Brain::m_new();
    // The plain relay is the control: it shows that m_hasCustomGraphic stays false unless a
    // graphic was named, while m_canDelete is false either way.
    Ref<c_Relay> plain = c_Relay::m_new();
    plain->p_Init15(brain);
    plain->p_CreateNeuron(0.0f);
    ASSERT_TRUE(plain->m_neuron);
    EXPECT_FALSE(plain->m_neuron->m_hasCustomGraphic);
    EXPECT_FALSE(plain->m_neuron->m_canDelete);
    Ref<c_Relay> custom = c_Relay::m_new();
    custom->p_Init15(brain);
    // The graphic has to be set before p_CreateNeuron, which hands it on to the neuron it makes.
    custom->m_customGraphic = "cell_eye.svg";
    custom->p_CreateNeuron(90.0f);
    ASSERT_TRUE(custom->m_neuron);
    EXPECT_EQ(custom->m_neuron->m_graphic, "cell_eye.svg");
    EXPECT_TRUE(custom->m_neuron->m_hasCustomGraphic);
    EXPECT_FALSE(custom->m_neuron->m_canDelete);
}

TEST(Relay, WithoutABrainOrRoomTheRelayMakesNothingOrAStrayNeuron) {
    Ref<c_Relay> r = c_Relay::m_new();
    r->p_CreateNeuron(0.0f);
    EXPECT_EQ(r->m_neuron, nullptr);
    // A full ganglion: the neuron stands nowhere and goes at the upkeep.
    Ref<c_Brain> brain = c_Brain::m_new();
    int32_t id = 10000;
    // One biobit goes on each tile of the current ganglion, with ids counted up from 10000 so that
    // no two share one. The relay's search then finds no free tile.
    for (const Ref<c_HexTile>& t : brain->m_currentGanglion->m_tiles) {
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->m_id = id++;
        b->p_PlaceAtTile(t, true);
        brain->p_AddBiobit(b);
    }
    r->p_Init15(brain);
    r->p_CreateNeuron(30.0f);
    // A full ganglion does not stop the creation: the neuron exists with a null tile, and it is
    // the brain's next p_Update7 that logs the error and marks it dead.
    ASSERT_TRUE(r->m_neuron);
    EXPECT_EQ(r->m_neuron->m_tile, nullptr);
    {
        LogCapture log;
        brain->p_Update7();
        EXPECT_EQ(log.Count("ERROR: biobit ended up without a tile somehow, removing itself"), 1);
    }
    // The relay's own Ref keeps the object alive after the upkeep, so m_dead can still be read
    // here.
    EXPECT_TRUE(r->m_neuron->m_dead);
}

// name becomes the suffix of the test's name, so it must be unique in the suite and made of
// letters, digits or underscores. withBrain decides whether p_Init15 is called, and found is the
// expected return value.
struct FindCase {
    const char* name;
    int32_t id;
    bool withBrain;
    bool found;
};

class RelayFind : public testing::TestWithParam<FindCase> {};

TEST_P(RelayFind, BindsTheNeuronByIdOrLogs) {
    const FindCase& c = GetParam();
    Ref<c_Brain> brain = c_Brain::m_new();
    // The id 20001 is there twice. The relay must then bind the same biobit that p_GetBiobitByID
    // returns, which the pointer comparison below checks, as equal ids alone would not tell the
    // two apart.
    for (int32_t id : {10000, 20001, 20001}) {
        Ref<c_Biobit> b = c_Biobit::m_new();
        b->m_id = id;
        brain->p_AddBiobit(b);
    }
    Ref<c_Relay> r = c_Relay::m_new();
    if (c.withBrain) r->p_Init15(brain);
    // The capture starts after the brain is filled, so the counts cover the search and not the
    // setup.
    LogCapture log;
    EXPECT_EQ(r->p_FindNeuron(c.id), c.found);
    if (c.found) {
        ASSERT_TRUE(r->m_neuron);
        EXPECT_EQ(r->m_neuron->m_id, c.id);
        EXPECT_EQ(r->m_neuron, brain->p_GetBiobitByID(c.id));
        EXPECT_EQ(log.Count("FAILED"), 0);
    } else {
        EXPECT_EQ(r->m_neuron, nullptr);
        // A failed search, with or without a brain, returns false, leaves m_neuron null and logs
        // the id exactly once.
        EXPECT_EQ(log.Count("FAILED to find neuron with id " + std::to_string(c.id)), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RelayFind,
                         testing::Values(FindCase{"Known", 10000, true, true},
                                         FindCase{"FirstOfTwo", 20001, true, true},
                                         FindCase{"Unknown", 10001, true, false}, FindCase{"Zero", 0, true, false},
                                         FindCase{"Negative", -5, true, false},
                                         FindCase{"NoBrain", 10000, false, false}),
                         [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    int32_t id;
    const char* expected;
};

class RelayCellNames : public testing::TestWithParam<NameCase> {};

// The index is the id modulo 552, wrapped to stay non-negative. 10000 = 18 * 552 + 64, so it
// shares "BOP" with id 64; -1 wraps to 551, the last entry, where C++'s own % would give -1 and
// read before the table.
TEST_P(RelayCellNames, IdModTableSize) { EXPECT_EQ(c_CellNameData::m_Get(GetParam().id), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Cases, RelayCellNames,
                         testing::Values(NameCase{"Zero", 0, "AAH"}, NameCase{"Last", 551, "ZOO"},
                                         NameCase{"Wraps", 552, "AAH"}, NameCase{"TenThousand", 10000, "BOP"},
                                         NameCase{"SixtyFour", 64, "BOP"}, NameCase{"LooBeforeLol", 288, "LOO"},
                                         // Negative ids (a damaged file) still read inside the table.
                                         NameCase{"MinusOne", -1, "ZOO"}, NameCase{"MinusTableSize", -552, "AAH"},
                                         NameCase{"Lowest", INT32_MIN,
                                                  c_CellNameData::m_data[c_CellNameData::m_Index(INT32_MIN)]},
                                         NameCase{"Highest", INT32_MAX, c_CellNameData::m_data[INT32_MAX % 552]}),
                         [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

TEST(Relay, TheNameTableRunsAahToZooInAlphabeticalOrderExceptLooLol) {
    std::vector<std::string> names(c_CellNameData::m_data, c_CellNameData::m_data + c_CellNameData::m_COUNT);
    ASSERT_EQ(names.size(), 552u);
    EXPECT_EQ(names.front(), "AAH");
    EXPECT_EQ(names.back(), "ZOO");
    // A set drops duplicates, so a size of 552 proves that each name occurs once.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 552u);
    for (const std::string& n : names) {
        ASSERT_EQ(n.size(), 3u);
        for (char ch : n) EXPECT_TRUE(ch >= 'A' && ch <= 'Z') << n;
    }
    auto loo = std::find(names.begin(), names.end(), "LOO");
    ASSERT_NE(loo, names.end());
    // Reading the entry after LOO stays in range because the table's last entry was just found to
    // be ZOO.
    ASSERT_EQ(*(loo + 1), "LOL");
    std::vector<std::string> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts LOL before LOO, while the table has LOO at 288 and LOL after it. Swapping the
    // two in the sorted copy gives the order expected of the table, so any other entry out of
    // place still fails.
    std::iter_swap(std::find(sorted.begin(), sorted.end(), "LOL"), std::find(sorted.begin(), sorted.end(), "LOO"));
    EXPECT_EQ(names, sorted);
    for (int32_t i = 0; i < c_CellNameData::m_COUNT; ++i) EXPECT_EQ(c_CellNameData::m_Index(i), i);
}

TEST(Relay, ObfuscationNamesNeuronsByRole) {
    Ref<c_Creature> creature = c_Creature::m_new();
    creature->m_brain = c_Brain::m_new();
    // Builds a branch as a creature holds it: the organ gets the brain, then a neuron if it has
    // one. A null organ still adds its branch, so the renaming has to cope with branches that
    // carry nothing.
    auto part = [&](const Ref<c_Organ>& organ, float angle) {
        Ref<c_Branch> branch = c_Branch::m_new();
        branch->m_organ = organ;
        if (organ) {
            organ->p_Init15(creature->m_brain);
            if (organ->m_hasNeuron) organ->p_CreateNeuron(angle);
        }
        creature->m_branches.push_back(branch);
        return branch;
    };
    Ref<c_OrganJet> jet = c_OrganJet::m_new();
    part(jet, 0.0f);
    Ref<c_Organ> eye = c_Organ::m_new();
    eye->m_hasNeuron = true;
    eye->m_organName = "sight";
    part(eye, 120.0f);
    Ref<c_Organ> fin = c_Organ::m_new();  // an organ without a cell
    part(fin, 200.0f);
    part(nullptr, 0.0f);
    Ref<c_Muscle> muscle = c_Muscle::m_new();
    muscle->p_Init15(creature->m_brain);
    muscle->p_CreateNeuron(240.0f);
    creature->m_muscles.push_back(muscle);
    // This relay's neuron is in the brain but hangs on no branch or muscle of the creature, so it
    // must end up with the fallback role, "Interneuron ".
    Ref<c_Relay> light = c_Relay::m_new();  // lights are not visited
    light->p_Init15(creature->m_brain);
    light->p_CreateNeuron(300.0f);
    // The checks below dereference each neuron and its cell, so the test stops here if one was not
    // made.
    ASSERT_TRUE(jet->m_neuron && eye->m_neuron && muscle->m_neuron && light->m_neuron);
    // An axon piece is no soma, so its name must survive the renaming.
    Ref<c_Biobit> axon = c_Biobit::m_new();
    axon->m_type = c_BiobitType::m_AXON;
    axon->m_name = "kept";
    creature->m_brain->p_AddBiobit(axon);

    bb_obfusticatecreature_ObfusticateCreature(creature);
    auto expect = [](const Ref<c_Biobit>& n, const std::string& role, const std::string& graphic) {
        // The new name is the role followed by the cell's three letters: a motor neuron with id
        // 10000 would be called "Motor BOP".
        EXPECT_EQ(n->m_name, role + n->m_cell->p_GetThreeLetterName(false));
        EXPECT_EQ(n->m_graphic, graphic);
        EXPECT_TRUE(n->m_hasCustomGraphic);
    };
    expect(jet->m_neuron, "Motor ", "cell_motor.svg");
    expect(eye->m_neuron, "Sensory ", "cell_sensory.svg");
    expect(muscle->m_neuron, "Motor ", "cell_motor.svg");
    expect(light->m_neuron, "Interneuron ", "cell_basic.svg");
    EXPECT_EQ(axon->m_name, "kept");
    // A null creature must be accepted and do nothing; the test passes by returning from the call.
    bb_obfusticatecreature_ObfusticateCreature(nullptr);
}

}  // namespace
