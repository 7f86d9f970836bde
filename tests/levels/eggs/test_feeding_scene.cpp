// The life cycle in a live headless dish: a creature with a mouth among
// plankton eats, reaches the calories for an egg and lays one; the egg
// hatches 7 to 12 simulated seconds later into a hatchling that grows.
#include <gtest/gtest.h>

#include <memory>
#include "creature/creaturefile.h"

#include "eggs_world.h"

using vt_test::EggWorld;
using vt_test::LogCapture;

namespace {

class FeedingScene : public EggWorld {};

TEST_F(FeedingScene, AMouthAmongPlanktonEatsLaysAnEggThatHatchesIntoAGrowingHatchling) {
    Ref<c_Creature> parent = NewCreature("grazer", 0.0f, 0.0f);
    Ref<c_BranchPoly> mouthPart = Part(*parent, 25.0f, 0.0f, 30.0f, parent->m_core);
    Ref<c_OrganMouth> mouth = Organ<c_OrganMouth>(*parent, "eat", mouthPart.get());
    ASSERT_TRUE(mouth);
    ASSERT_NE(parent->m_group, 0);
    auto log = std::make_unique<LogCapture>();

    // Plankton drifts into the mouth now and then until the creature lays.
    int frame = 0;
    int eaten = 0;
    for (; frame < 60 * 60 && Eggs().empty(); ++frame) {
        if (frame % 15 == 0) {
            const b2Vec2 at = mouthPart->m_body->GetPosition();
            c_Item* p = Place("ocean", "plankton", at.x, at.y);
            ASSERT_TRUE(dynamic_cast<c_ItemPlankton*>(p));
            ++eaten;
        }
        Frame();
    }
    const std::string eating = log->Text();
    ASSERT_EQ(Eggs().size(), 1u) << eating;
    // 70 calories at birth, 150 to lay: fourteen plankton of 6.
    EXPECT_EQ(vt_test::CountIn(eating, "creature grazer ate 6.0 of Plankton"), 14);
    EXPECT_EQ(vt_test::CountIn(eating, "Creature 'grazer' laying egg."), 1);
    EXPECT_EQ(vt_test::CountIn(eating, "ERROR"), 0) << eating;
    EXPECT_NEAR(parent->m_calories, 70.0f + 14 * 6.0f - c_CreatureOps::m_EGG_COST, 1e-3f);
    c_ItemEgg* egg = Eggs()[0];
    ASSERT_TRUE(egg->m_creatureFile);
    // The creature's own mouths never touch its egg.
    for (b2Fixture* f = egg->m_body->GetFixtureList(); f; f = f->GetNext())
        EXPECT_EQ(f->GetFilterData().groupIndex, parent->m_group);
    const int32_t eggId = egg->m_id;

    // The parent swims off, so the hatchling is not bitten at birth.
    parent->p_Teleport(c_Vector2(600.0f, 0.0f));
    log = std::make_unique<LogCapture>();
    int hatchFrames = 0;
    while (hatchFrames < 60 * 13 && !dish->p_GetCreatureByID(eggId)) {
        Frame();
        ++hatchFrames;
    }
    c_Creature* hatchling = dish->p_GetCreatureByID(eggId);
    const std::string hatching = log->Text();
    ASSERT_TRUE(hatchling) << hatching;
    EXPECT_TRUE(Eggs().empty());
    const float seconds = static_cast<float>(hatchFrames) * vt_test::k_FRAME_MS / 1000.0f;
    EXPECT_GE(seconds, 7.0f - 0.05f);
    EXPECT_LT(seconds, 12.0f + 0.05f);
    EXPECT_EQ(hatchling->m_name, "mystery");
    EXPECT_NEAR(hatchling->m_size, 0.02f, 1e-5f);
    EXPECT_EQ(vt_test::CountIn(hatching, "'mystery' egg is hatching at "), 1) << hatching;
    EXPECT_EQ(vt_test::CountIn(hatching, "ERROR"), 0) << hatching;
    // The hatchling carries the mouth its parent had.
    bool hasMouth = false;
    for (const Ref<c_Branch>& b : hatchling->m_branches)
        if (std::dynamic_pointer_cast<c_OrganMouth>(b->m_organ)) hasMouth = true;
    EXPECT_TRUE(hasMouth);

    const float startSize = hatchling->m_size;
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_GT(hatchling->m_size, startSize);
}

}  // namespace
