// The sight organ in a real dish: its fan of rays, what it sees within its
// range and arc (and not behind it or beyond), what each "sees" setting lets
// through, its own creature never seen, the stimulus carried and divided
// down, rays too short to cast, and the cone drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "creature/organsense.h"
#include "neuro/options.h"
#include "scene2d/spritekinds.h"
#include "sensing_world.h"
#include "tests/support/param_names.h"

using namespace vt_test;

namespace {

// A sight organ on a part beside the core, built anew for each test with its default settings. The
// distances and angles in the tests are measured from the eye's centre at x = 15.
class Sight : public SensingDish {
protected:
    Ref<c_BranchPoly> eyePart;
    Ref<c_OrganSight> eye;

    // The base set-up has to run first, because the eye's part is attached to the core and the
    // organ is made in the dish.
    void SetUp() override {
        SensingDish::SetUp();
        // The eye sits right of the core and looks along +x.
        eyePart = Part(15.0f, 0.0f, 10.0f, 0.0f, core.get());
        eye = Organ<c_OrganSight>("sight", eyePart.get());
        ASSERT_TRUE(eye && eye->m_neuron);
    }

    // Picks one of the eye's named choices by its label. Reading the name back stops a misspelt
    // value from leaving the old setting in force and the test checking the wrong one.
    void SetVariant(const std::string& label, const std::string& value) {
        auto v = std::dynamic_pointer_cast<c_ChoiceVariant>(eye->p_GetOption(label));
        ASSERT_TRUE(v) << label;
        v->p_SetByName(value);
        ASSERT_EQ(v->p_GetSelectedName(), value);
    }

    // Whether one fresh look (the stimulus cleared first) hits anything.
    bool Sees() {
        // The stimulus carries over between updates, so clearing it makes whatever is there
        // afterwards the work of this look alone.
        eye->m_stimulus = 0.0f;
        eye->p_Update();
        // A fraction is how far along its ray the first hit lies; 1 means the ray ran its full
        // length and met nothing.
        for (float f : eye->m_rayFractions)
            if (f < 1.0f) return true;
        return false;
    }
};

// A rock's centre and whether the eye should see it with its default range and arc.
struct PlaceCase {
    const char* name;
    float x, y;
    bool seen;
};
void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }
class SightPlace : public Sight, public testing::WithParamInterface<PlaceCase> {};

// Wall is a plain rock body in the world and the Item entries are dish items made by kind, so Wall
// and RockItem are different things to the filter.
enum class Target { Wall, RockItem, PlantItem, MetalItem, PlanktonItem, MeatItem, EggItem, OtherCreature };
struct SeesCase {
    const char* name;
    const char* sees;
    Target target;
    bool seen;
};
void PrintTo(const SeesCase& c, std::ostream* os) { *os << c.name; }
class SightFilter : public Sight, public testing::WithParamInterface<SeesCase> {};

}  // namespace

TEST_F(Sight, FiveRaysOverSixtyDegreesPointEveryTwelveDegrees) {
    eye->m_arc = 60.0f;
    eye->p_SetRayAngles();
    ASSERT_EQ(eye->m_rayAngles.size(), 5u);
    // Each ray sits in the middle of one of five 12-degree slices: −30 + 6 = −24 for the first.
    // The outermost rays therefore stop 6 degrees inside the arc's edges.
    const float expected[] = {-24.0f, -12.0f, 0.0f, 12.0f, 24.0f};
    for (size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(eye->m_rayAngles[i], expected[i]);
    // Before any look the fractions have to read as nothing seen.
    for (float f : eye->m_rayFractions) EXPECT_EQ(f, 1.0f);
}

TEST_F(Sight, TheShippedEyeOffersRangeSeesAndTouchyWithARangeAboveZero) {
    auto range = std::dynamic_pointer_cast<c_ChoiceSlider>(eye->p_GetOption("range"));
    ASSERT_TRUE(range);
    // The slider itself cannot reach a range of 0; ARangeOfZeroCastsNoRayAndSeesNothing covers
    // values written past it.
    EXPECT_GT(range->p_Minimum(), 0.0f);
    EXPECT_FLOAT_EQ(range->m_value, 1.0f);
    EXPECT_EQ(eye->p_GetVariantVMValue("sees", ""), "all");
    EXPECT_EQ(eye->p_GetVariantVMValue("touchy", ""), "normal");
    EXPECT_FLOAT_EQ(eye->p_GetSliderVMValue("arc", 0.0f), 60.0f);
}

TEST_P(SightPlace, ARockIsSeenOnlyWithinRangeAndArc) {
    const PlaceCase& c = GetParam();
    Rock(c.x, c.y, 8.0f);
    EXPECT_EQ(Sees(), c.seen);
    if (c.seen) {
        EXPECT_GT(eye->m_stimulus, 0.0f);
    }
}

// Rocks have a radius of 8, so the one at 150 begins at 142, 127 from the eye, and the one at 190
// begins 167 away; the reach ends between the two. The rock at (100, 40) lies about 25 degrees off
// the axis, and its width brings it onto the 24-degree ray. The one at (60, 80) lies about 61
// degrees off and is missed.
INSTANTIATE_TEST_SUITE_P(
    Places, SightPlace,
    testing::Values(PlaceCase{"Ahead", 100.0f, 0.0f, true}, PlaceCase{"AheadAtTheEdgeOfRange", 150.0f, 0.0f, true},
                    PlaceCase{"BeyondRange", 190.0f, 0.0f, false}, PlaceCase{"Behind", -100.0f, 0.0f, false},
                    PlaceCase{"InsideTheArc", 100.0f, 40.0f, true}, PlaceCase{"OutsideTheArc", 60.0f, 80.0f, false},
                    PlaceCase{"Above", 15.0f, -100.0f, false}),
    NameOf(&PlaceCase::name));

TEST_P(SightFilter, WhatEachSettingSees) {
    const SeesCase& c = GetParam();
    SetVariant("sees", c.sees);
    // Every target stands straight ahead and within range, so only the setting decides whether it
    // is seen.
    const float x = 100.0f;
    switch (c.target) {
    case Target::Wall: Rock(x, 0.0f); break;
    case Target::RockItem: ItemOf("Rock", x, 0.0f); break;
    case Target::PlantItem: ItemOf("Plant", x, 0.0f); break;
    case Target::MetalItem: ItemOf("Metal", x, 0.0f); break;
    case Target::PlanktonItem: ItemOf("Plankton", x, 0.0f); break;
    case Target::MeatItem: ItemOf("Meat", x, 0.0f); break;
    case Target::EggItem: ItemOf("Egg", x, 0.0f); break;
    case Target::OtherCreature: {
        Ref<c_Creature> other = c_Creature::m_new(dish.get());
        dish->p_AddCreature(other);
        Ref<c_BranchPoly> p =
            c_BranchPoly::m_Create(&World(), b2Vec2(x, 0.0f), 0.0f, {SquareOutline(20.0f)}, nullptr, nullptr);
        // A ray can only hit a body, so the other creature needs a part of its own, and that part
        // has to belong to it and not to the eye's creature.
        other->p_AddBranch(p);
        break;
    }
    }
    EXPECT_EQ(Sees(), c.seen);
}

// The settings do not follow the item names: "rock" lets through walls, plants and metal, while an
// item of kind Rock counts under "biology". Each target tried under both settings is seen by
// exactly one of them.
INSTANTIATE_TEST_SUITE_P(Settings, SightFilter,
                         testing::Values(SeesCase{"AllWall", "all", Target::Wall, true},
                                         SeesCase{"AllRock", "all", Target::RockItem, true},
                                         SeesCase{"AllPlant", "all", Target::PlantItem, true},
                                         SeesCase{"AllCreature", "all", Target::OtherCreature, true},
                                         SeesCase{"RockWall", "rock", Target::Wall, true},
                                         SeesCase{"RockPlant", "rock", Target::PlantItem, true},
                                         SeesCase{"RockMetal", "rock", Target::MetalItem, true},
                                         SeesCase{"RockRockItem", "rock", Target::RockItem, false},
                                         SeesCase{"RockPlankton", "rock", Target::PlanktonItem, false},
                                         SeesCase{"RockCreature", "rock", Target::OtherCreature, false},
                                         SeesCase{"BiologyWall", "biology", Target::Wall, false},
                                         SeesCase{"BiologyPlant", "biology", Target::PlantItem, false},
                                         SeesCase{"BiologyMetal", "biology", Target::MetalItem, false},
                                         SeesCase{"BiologyRockItem", "biology", Target::RockItem, true},
                                         SeesCase{"BiologyPlankton", "biology", Target::PlanktonItem, true},
                                         SeesCase{"BiologyMeat", "biology", Target::MeatItem, true},
                                         SeesCase{"BiologyEgg", "biology", Target::EggItem, true},
                                         SeesCase{"BiologyCreature", "biology", Target::OtherCreature, true}),
                         NameOf(&SeesCase::name));

TEST_F(Sight, ItNeverSeesItsOwnCreature) {
    for (const char* sees : {"all", "rock", "biology"}) {
        SetVariant("sees", sees);
        // Parts from earlier passes stay, so the last setting looks at three of them.
        Part(80.0f, 0.0f, 30.0f, 0.0f, core.get());  // a part of the same creature right ahead
        EXPECT_FALSE(Sees()) << sees;
    }
}

TEST_F(Sight, TheStimulusIsCarriedAndDividedDownWhenNothingIsSeen) {
    eye->m_stimulus = 1.0f;
    // With no hits each update only divides the stimulus by 5: 1, 0.2, 0.04, 0.008.
    const float expected[] = {0.2f, 0.04f, 0.008f};
    for (float e : expected) {
        // Closing the channels first means the count below shows only what this update opened.
        CloseSensory(*eye->m_neuron);
        eye->p_Update();
        EXPECT_NEAR(eye->m_stimulus, e, 1e-6f);
        // Even a stimulus near 0 still opens the first sensory channel.
        EXPECT_EQ(OpenSensory(*eye->m_neuron), 1);
    }
}

TEST_F(Sight, AWallFillingTheFanSettlesAtAQuarterOfTheSummedRays) {
    Rock(90.0f, 0.0f, 30.0f);  // covers all five rays
    // Each update adds the rays' sum to the carried stimulus and divides by 5, so it settles where
    // s = (s + sum) / 5, which is sum / 4. The remaining error shrinks fivefold per update, so 40
    // are plenty. With all five fractions at 0.7 the sum is 3 and the stimulus settles at 0.75.
    for (int i = 0; i < 40; ++i) eye->p_Update();
    float sum = 0.0f;
    for (float f : eye->m_rayFractions) {
        EXPECT_LT(f, 1.0f);
        sum += (1.0f - f) * 2.0f;
    }
    EXPECT_NEAR(eye->m_stimulus, std::min(1.0f, sum / 4.0f), 1e-4f);
}

TEST_F(Sight, ARangeOfZeroCastsNoRayAndSeesNothing) {
    auto range = std::dynamic_pointer_cast<c_ChoiceSlider>(eye->p_GetOption("range"));
    ASSERT_TRUE(range);
    Rock(20.0f + 0.4f, 0.0f, 0.2f);  // closer than a pixel beyond the eye's centre
    // Box2D asserts that a cast ray has a length above 0, so these ranges have to be caught before
    // the cast. Writing m_value directly gets past the slider's minimum.
    for (float value : {0.0f, 0.005f, -1.0f}) {
        range->m_value = value;  // a damaged file can carry any value
        EXPECT_FALSE(Sees()) << value;
    }
}

TEST_F(Sight, TheConeFollowsTheRaysAndHidesWhenThePartDies) {
    Rock(100.0f, 0.0f, 10.0f);
    eye->p_Update();
    eye->p_DrawSelf(nullptr);
    ASSERT_TRUE(eye->m_cone);
    // Points are x, y pairs, so ray i is at 2i and 2i + 1: the middle ray, i = 2, is at 4 and 5,
    // and the eye at 10 and 11.
    ASSERT_EQ(eye->m_cone->m_points.size(), 12u);  // five rays and the eye
    const b2Vec2 p = eyePart->m_body->GetPosition();
    // The middle ray stops at the rock's face (x = 90), the eye is the last vertex.
    EXPECT_NEAR(eye->m_cone->m_points[4], 90.0f, 0.5f);
    EXPECT_NEAR(eye->m_cone->m_points[5], p.y, 1e-3f);
    EXPECT_FLOAT_EQ(eye->m_cone->m_points[10], p.x);
    EXPECT_GT(eye->m_cone->m_color->m_alpha, 0.0f);
    eyePart->m_health = 0;
    eye->p_DrawSelf(nullptr);
    // The cone object stays and is only made fully transparent.
    EXPECT_EQ(eye->m_cone->m_color->m_alpha, 0.0f);
}

TEST_F(Sight, TheEyesNeuronFiresWhileItSeesAndRestsWhileItDoesNot) {
    // Counts a spike when the voltage rises above 0, and the next one only after it has dropped
    // below −30. Wobbling around 0 therefore counts once: −70, 20, −10, 5, −60, 10 makes two
    // spikes.
    auto spikes = [&](int steps) {
        int n = 0;
        bool up = false;
        for (int i = 0; i < steps; ++i) {
            // The whole dish has to advance here, since updating the eye alone would not move the
            // neuron's voltage.
            Step();
            const float v = eye->m_neuron->m_voltage;
            if (v > 0.0f && !up) ++n;
            up = v > 0.0f ? true : (v < -30.0f ? false : up);
        }
        return n;
    };
    EXPECT_EQ(spikes(300), 0) << "an eye that sees nothing stays quiet";
    b2Body* rock = Rock(90.0f, 0.0f, 30.0f);
    EXPECT_GT(spikes(300), 3) << "an eye that sees fires";
    // Box2D frees the body here, so rock must not be used afterwards. The call has to come between
    // steps, as the world is locked during one.
    World().DestroyBody(rock);
    // The count is dropped on purpose, since a last spike may still come while the stimulus dies
    // away.
    spikes(60);  // its channels close a few passes after the rock is gone
    EXPECT_EQ(spikes(300), 0);
}
