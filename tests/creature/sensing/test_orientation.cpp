// The orientation organ: the shipped base cell grows its direction cells and
// the organ marks them; the reference direction is taken at the first
// update; the direction cell matching the body's turn gets the full
// stimulus and opens all its sensory channels, its neighbours less, and on
// the real solver only that cell spikes.
#include <gtest/gtest.h>

#include <cmath>

#include "content/biobitgenerator.h"
#include "core/angles.h"
#include "creature/organsense.h"
#include "sensing_world.h"
#include "tests/support/param_names.h"

using namespace vt_test;

namespace {

class Orientation : public SensingDish {
protected:
    Ref<c_BranchPoly> statocyst;
    Ref<c_OrganOrientation> organ;
    std::vector<Ref<c_Biobit>> kept;

    // An organ bound to a hand-made bundle of a base and `members` shipped
    // direction cells (each with its four graded sensory channels).
    void MakeBundle(int members) {
        statocyst = Part(15.0f, 0.0f, 10.0f, 0.0f, core.get());
        Ref<c_BiobitGenerator> type = c_BiobitGenerator::m_Get("soma_orientation_dir.mc");
        ASSERT_TRUE(type);
        const Ref<c_Brain>& brain = creature->m_brain;
        Ref<c_Biobit> base = type->p_MakeBiobit(brain, nullptr, nullptr, nullptr);
        ASSERT_TRUE(base);
        kept.push_back(base);
        Ref<c_Bundle> bundle = c_Bundle::m_Create(base.get());
        for (int i = 0; i < members; ++i) {
            Ref<c_Biobit> m = type->p_MakeBiobit(brain, nullptr, nullptr, nullptr);
            ASSERT_TRUE(m);
            const c_Vector3 offset(static_cast<float>(i + 1), 0.0f, 0.0f);
            ASSERT_TRUE(bundle->p_AddBiobit2(m.get(), &offset));
            kept.push_back(m);
        }
        organ = std::dynamic_pointer_cast<c_OrganOrientation>(
            c_Organ::m_Create(dish.get(), statocyst.get(), "orientation", brain, base->m_id));
        ASSERT_TRUE(organ && organ->m_neuron == base);
    }

    void Turn(float degrees) {
        statocyst->m_body->SetTransform(statocyst->m_body->GetPosition(), degrees * bb_angles_D2R);
    }
};

struct TurnCase {
    const char* name;
    float degrees;               // the part's angle after the first update
    std::vector<float> stimuli;  // members 1 to 6
};
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }
class OrientationTurn : public Orientation, public testing::WithParamInterface<TurnCase> {};

}  // namespace

TEST_F(Orientation, TheShippedBaseGrowsItsDirectionCellsAndTheOrganMarksThem) {
    statocyst = Part(15.0f, 0.0f, 10.0f, 0.0f, core.get());
    LogCapture log;
    organ = Organ<c_OrganOrientation>("orientation", statocyst.get());
    ASSERT_TRUE(organ && organ->m_neuron && organ->m_neuron->m_bundle);
    const t_BiobitPtrList& members = organ->m_neuron->m_bundle->m_members;
    ASSERT_GE(members.size(), 3u);
    EXPECT_EQ(members.front(), organ->m_neuron.get());
    for (size_t i = 1; i < members.size(); ++i) {
        EXPECT_EQ(members[i]->m_graphic, "cell_sensory_hex.svg");
        EXPECT_TRUE(members[i]->m_hasCustomGraphic);
    }
    EXPECT_EQ(log.Count("orientation cell isn't base"), 0);
    organ->p_Update();
    ASSERT_EQ(organ->m_memberStimuli.size(), members.size() - 1);
}

TEST_F(Orientation, ANeuronOutsideABundleIsReportedOnceAndTheUpdateDoesNothing) {
    statocyst = Part(15.0f, 0.0f, 10.0f, 0.0f, core.get());
    Ref<c_OrganOrientation> o = bb_New<c_OrganOrientation>();
    o->m_neuronScript = "soma_sensory.mc";  // a cell that builds no bundle
    o->m_dish = dish.get();
    o->p_AddBranch(statocyst.get());
    o->p_Init15(creature->m_brain);
    LogCapture log;
    o->p_CreateNeuron(0.0f);
    o->p_CreateNeuron(0.0f);  // already made: nothing again
    EXPECT_EQ(log.Count("ERROR: orientation cell isn't base of a bundle!"), 1);
    ASSERT_TRUE(o->m_neuron);
    o->p_Update();
    EXPECT_TRUE(o->m_memberStimuli.empty());
    EXPECT_EQ(OpenSensory(*o->m_neuron), 0);
}

TEST_P(OrientationTurn, TheCellOfTheBodysDirectionGetsTheFullStimulus) {
    const TurnCase& c = GetParam();
    MakeBundle(6);
    ASSERT_EQ(SensoryChannels(*kept[1]).size(), 4u);
    organ->p_Update();  // takes the reference direction
    Turn(c.degrees);
    for (const Ref<c_Biobit>& b : kept) CloseSensory(*b);
    organ->p_Update();
    ASSERT_EQ(organ->m_memberStimuli.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(organ->m_memberStimuli[i], c.stimuli[i], 1e-4f) << "member " << i + 1;
        // Four sensory channels: 1 opens all four, 0.5 three, 0.2308 and 0 one.
        const int open = OpenSensory(*kept[i + 1]);
        const int expected = std::min(4, static_cast<int>(std::floor(c.stimuli[i] * 4.0f)) + 1);
        EXPECT_EQ(open, expected) << "member " << i + 1;
    }
    EXPECT_EQ(OpenSensory(*kept[0]), 0) << "the base is not a direction cell";
}

INSTANTIATE_TEST_SUITE_P(Turns, OrientationTurn,
                         testing::Values(TurnCase{"Unturned", 0.0f, {0, 0, 0, 0, 0, 1}},
                                         TurnCase{"HalfwayBetweenTwoCells", -30.0f, {0.2308f, 0, 0, 0, 0, 0.2308f}},
                                         TurnCase{"SixtyDegrees", -60.0f, {1, 0, 0, 0, 0, 0}},
                                         TurnCase{"HalfAWidthOff", -19.5f, {0, 0, 0, 0, 0, 0.5f}},
                                         TurnCase{"SixtyTheOtherWay", 60.0f, {0, 0, 0, 0, 1, 0}}),
                         NameOf(&TurnCase::name));

TEST_F(Orientation, TheReferenceIsTakenOnceAtTheFirstUpdate) {
    MakeBundle(6);
    Turn(90.0f);
    EXPECT_EQ(organ->m_referenceAngle, -1.0f);
    organ->p_Update();
    const float reference = organ->m_referenceAngle;
    EXPECT_FLOAT_EQ(reference, -90.0f - 300.0f);
    Turn(200.0f);
    organ->p_Update();
    EXPECT_FLOAT_EQ(organ->m_referenceAngle, reference);
}

// On the real solver, with the shipped base and its direction cells: the
// cell of the body's direction spikes, and the cells facing away stay quiet
// although the organ holds one channel of each open.
TEST_F(Orientation, OnlyTheCellOfTheBodysDirectionSpikes) {
    statocyst = Part(15.0f, 0.0f, 10.0f, 0.0f, core.get());
    organ = Organ<c_OrganOrientation>("orientation", statocyst.get());
    ASSERT_TRUE(organ && organ->m_neuron && organ->m_neuron->m_bundle);
    const t_BiobitPtrList members = organ->m_neuron->m_bundle->m_members;
    ASSERT_EQ(members.size(), 6u);
    // Five directions 72 degrees apart, the reference 300 degrees back: a
    // turn of 12 degrees faces the body exactly along the fifth.
    organ->p_Update();
    Turn(12.0f);
    const Ref<c_Brain>& brain = creature->m_brain;
    std::vector<float> peak(members.size(), -1000.0f);
    for (int i = 0; i < 240; ++i) {
        organ->p_Update();
        brain->p_Update7();
        brain->p_UpdateInTime3(1.0f / 60.0f);
        for (size_t k = 0; k < members.size(); ++k) peak[k] = std::max(peak[k], members[k]->m_voltage);
    }
    ASSERT_EQ(organ->m_memberStimuli.size(), members.size() - 1);
    int facing = 0;
    for (size_t i = 0; i < organ->m_memberStimuli.size(); ++i) {
        const float stimulus = organ->m_memberStimuli[i];
        if (stimulus > 0.9f) {
            ++facing;
            EXPECT_GT(peak[i + 1], 0.0f) << "member " << i + 1 << " faces the body's direction and never spiked";
        } else if (stimulus == 0.0f) {
            EXPECT_LT(peak[i + 1], -50.0f) << "member " << i + 1 << " spiked facing away";
        }
    }
    EXPECT_EQ(facing, 1);
}
