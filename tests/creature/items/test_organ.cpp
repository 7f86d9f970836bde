// The organ base in a real dish: one contact listener per fixture of every
// part, touches handed to the kind by what was touched (another creature's
// part, an item, a plain body; never a sensor), listeners of dropped
// fixtures let go, sensory channels opened whole or graded, options found by
// prefix, and the organ's saved object.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/json.h"
#include "creature/contacts.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/organ.h"
#include "items_world.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/channel.h"
#include "neuro/options.h"
#include "scene2d/drawlayer.h"
#include "scene2d/spritekinds.h"
#include "scene2d/zelcanvas.h"
#include "tests/creature/creature_helpers.h"
#include "tests/support/log_capture.h"
#include "tests/support/param_names.h"

using vt_test::Box;
using vt_test::StepWorld;

namespace {

// Records what the base hands to the kind.
class RecordingOrgan : public c_Organ {
public:
    std::vector<std::string> m_calls;
    c_Branch* m_lastOwn = nullptr;
    // Typed as void because it holds a part, an item or a fixture, depending on the callback; the
    // tests compare it as an address and do not read through it.
    const void* m_lastOther = nullptr;
    RecordingOrgan() {
        m_listensToContacts = true;
        m_organName = "recording";
    }
    void p_OnTouch(b2Fixture*, c_Branch* own, b2Fixture*, c_Branch* other) override { note("part", own, other); }
    void p_OnTouch2(b2Fixture*, c_Branch* own, b2Fixture*, c_Item* item) override { note("item", own, item); }
    void p_OnTouch3(b2Fixture*, c_Branch* own, b2Fixture* other) override { note("generic", own, other); }

private:
    void note(const char* what, c_Branch* own, const void* other) {
        m_calls.emplace_back(what);
        m_lastOwn = own;
        m_lastOther = other;
    }
};

// A dish with one creature whose single part will carry the organ.
struct OrganDish {
    // Members are built in this order and released in reverse, so the creature has its dish from
    // the start and is let go before this reference to the dish is.
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature = c_Creature::m_new(dish.get());
    Ref<c_BranchPoly> part;
    OrganDish() {
        dish->p_AddCreature(creature);
        part = creature_test::SquarePart(world(), 0.0f, 0.0f);
        creature->p_AddBranch(part);
    }
    b2World* world() { return dish->m_physics->m_world.get(); }
};

// ---------------------------------------------------------------- touching

enum class Other { Part, Item, PlainBody, Sensor };

struct TouchCase {
    const char* name;
    Other other;
    const char* call;  // "" for none
};
void PrintTo(const TouchCase& c, std::ostream* os) { *os << c.name; }
class OrganTouch : public testing::TestWithParam<TouchCase> {};

TEST_P(OrganTouch, HandsTheContactToTheKindByWhatWasTouched) {
    const TouchCase& c = GetParam();
    OrganDish d;
    // Declared outside the switch so that they live through the step and the update; an item whose
    // last reference went at the end of its case would take its body out of the world before
    // anything touched it.
    Ref<c_Creature> stranger;
    Ref<c_BranchPoly> strangerPart;
    Ref<c_Item> item;
    const void* expected = nullptr;
    switch (c.other) {
    case Other::Part:
        stranger = c_Creature::m_new(d.dish.get());
        d.dish->p_AddCreature(stranger);
        strangerPart = creature_test::SquarePart(d.world(), 9.0f, 0.0f);
        stranger->p_AddBranch(strangerPart);
        expected = strangerPart.get();
        break;
    case Other::Item:
        item = vt_test::BoxItem(*d.dish, "rock", 9.0f, 0.0f);
        expected = item.get();
        break;
    case Other::PlainBody: expected = Box(*d.world(), 9.0f, 0.0f, 5.0f, b2_staticBody)->GetFixtureList(); break;
    // Box2D reports contacts with sensors too, so the organ's silence here comes from a choice
    // made between the step and the callback, not from a lack of overlap.
    case Other::Sensor: Box(*d.world(), 9.0f, 0.0f, 5.0f, b2_staticBody, 0.1f, true); break;
    }
    auto organ = bb_New<RecordingOrgan>();
    organ->m_dish = d.dish.get();
    organ->p_AddBranch(d.part.get());
    EXPECT_EQ(d.part->m_organ.get(), organ.get());
    // Contacts pass in two stages: the step finds the overlap and brings it to the organ's
    // listener, and p_Update then hands it to the callback for what was touched. Without the step
    // the organ would have nothing to hand on.
    StepWorld(*d.dish->m_physics);
    organ->p_Update();
    if (std::string(c.call).empty()) {
        EXPECT_TRUE(organ->m_calls.empty());
        return;
    }
    ASSERT_EQ(organ->m_calls, std::vector<std::string>{c.call});
    EXPECT_EQ(organ->m_lastOwn, d.part.get());
    EXPECT_EQ(organ->m_lastOther, expected);
}

INSTANTIATE_TEST_SUITE_P(What, OrganTouch,
                         testing::Values(TouchCase{"another_creatures_part", Other::Part, "part"},
                                         TouchCase{"an_item", Other::Item, "item"},
                                         TouchCase{"a_plain_body", Other::PlainBody, "generic"},
                                         TouchCase{"a_sensor_never_arrives", Other::Sensor, ""}),
                         vt_test::NameOf(&TouchCase::name));

TEST(OrganBase, AKindWithoutTouchCallbacksSaysSoOnEveryContact) {
    OrganDish d;
    Box(*d.world(), 9.0f, 0.0f, 5.0f, b2_staticBody);
    Ref<c_Item> item = vt_test::BoxItem(*d.dish, "rock", -9.0f, 0.0f);  // kept: a dropped item takes its body
    auto organ = c_Organ::m_new();
    organ->m_listensToContacts = true;
    organ->m_organName = "plain";
    organ->m_dish = d.dish.get();
    organ->p_AddBranch(d.part.get());
    StepWorld(*d.dish->m_physics);
    vt_test::LogCapture log;
    organ->p_Update();
    // The second update follows without another step, and the messages still come twice: a touch
    // that lasts is handed out again at the next update, not just when it begins.
    organ->p_Update();
    EXPECT_EQ(log.Count("plain organ class forgot to override Ontouch method for generic things"), 2);
    EXPECT_EQ(log.Count("plain organ class forgot to override Ontouch method for items"), 2);
}

TEST(OrganBase, APartAddedTwiceHasOneEntryAndOneSetOfListeners) {
    OrganDish d;
    // Gives the part two fixtures, so one set of listeners is 2 and a second set from the repeated
    // p_AddBranch would show as 4.
    d.part->m_body->CreateFixture(d.part->m_body->GetFixtureList()->GetShape(), 1.0f);
    auto organ = bb_New<RecordingOrgan>();
    organ->m_dish = d.dish.get();
    organ->p_AddBranch(d.part.get());
    organ->p_AddBranch(d.part.get());
    organ->p_AddBranch(nullptr);
    EXPECT_EQ(organ->m_organBranches.size(), 1u);
    EXPECT_EQ(organ->m_contactListeners.size(), 2u);
    EXPECT_EQ(organ->p_creature(), d.creature.get());
    EXPECT_EQ(organ->p_engine(), d.dish->m_physics.get());
}

TEST(OrganBase, AListenerWhoseFixtureWasDestroyedIsDroppedAtTheNextUpdate) {
    OrganDish d;
    auto stranger = c_Creature::m_new(d.dish.get());
    d.dish->p_AddCreature(stranger);
    auto other = creature_test::SquarePart(d.world(), 9.0f, 0.0f);
    stranger->p_AddBranch(other);
    auto organ = bb_New<RecordingOrgan>();
    organ->m_dish = d.dish.get();
    organ->p_AddBranch(d.part.get());
    StepWorld(*d.dish->m_physics);
    // The fixture goes after the step has found its contact and before the organ has handled it,
    // just when a listener could still hold a touch for a fixture that no longer exists. The
    // update has to allow for that before it calls the kind.
    d.dish->m_physics->p_DestroyFixture(d.part->m_body->GetFixtureList());
    organ->p_Update();  // the fixture is gone: nothing to touch, nothing read
    EXPECT_TRUE(organ->m_calls.empty());
    StepWorld(*d.dish->m_physics);
    organ->p_Update();
    EXPECT_TRUE(organ->m_contactListeners.empty());
}

TEST(OrganBase, DestroyingTheOrganEndsItsListeners) {
    OrganDish d;
    auto organ = bb_New<RecordingOrgan>();
    organ->m_dish = d.dish.get();
    organ->p_AddBranch(d.part.get());
    const std::vector<Ref<c_ContactListener>> listeners = organ->m_contactListeners;
    ASSERT_EQ(listeners.size(), 1u);
    organ->p_Destroy();
    EXPECT_TRUE(listeners.front()->m_dead);
    EXPECT_TRUE(d.dish->m_physics->m_contactManager->m_listeners.empty());
}

// Eats every item it touches, and ends itself on touching a plain body.
class GreedyOrgan : public RecordingOrgan {
public:
    float m_eaten = 0.0f;
    // Giving up its calories kills the item, so its body and listeners disappear while the organ
    // is still handing out touches.
    void p_OnTouch2(b2Fixture*, c_Branch*, b2Fixture*, c_Item* item) override { m_eaten += item->p_GiveUpCalories(); }
    void p_OnTouch3(b2Fixture*, c_Branch*, b2Fixture*) override {
        m_calls.emplace_back("generic");
        // Ends the organ from within its own round of touches, so the base has to check after a
        // callback whether it may go on.
        p_Destroy();
    }
};

TEST(OrganBase, ItemsEatenAndTheOrganEndedDuringItsOwnTouchesLeaveNothingToRead) {
    OrganDish d;
    Ref<c_Item> left = vt_test::BoxItem(*d.dish, "egg", -9.0f, 0.0f);
    Ref<c_Item> right = vt_test::BoxItem(*d.dish, "egg", 9.0f, 0.0f);
    auto organ = bb_New<GreedyOrgan>();
    organ->m_dish = d.dish.get();
    organ->p_AddBranch(d.part.get());
    StepWorld(*d.dish->m_physics);
    // Both eggs are met in a single update, so the death of the first must not spoil the touch
    // still to come. Each gives 56, 112 in all, and of the three bodies the part's alone is left.
    organ->p_Update();
    EXPECT_EQ(organ->m_eaten, 2.0f * c_ItemEgg::m_CALORIES);
    EXPECT_TRUE(left->m_dead);
    EXPECT_TRUE(right->m_dead);
    EXPECT_EQ(d.world()->GetBodyCount(), 1);
    StepWorld(*d.dish->m_physics);
    organ->p_Update();  // nothing left to touch
    EXPECT_EQ(organ->m_eaten, 2.0f * c_ItemEgg::m_CALORIES);

    // Two walls: the organ ends at the first and hands out nothing more.
    Box(*d.world(), 9.0f, 0.0f, 5.0f, b2_staticBody);
    Box(*d.world(), -9.0f, 0.0f, 5.0f, b2_staticBody);
    StepWorld(*d.dish->m_physics);
    organ->p_Update();
    EXPECT_EQ(organ->m_calls, std::vector<std::string>{"generic"});
    EXPECT_TRUE(organ->m_destroyed);
}

// Notes its own drawing before the organ's sprites are drawn.
class DrawingOrgan : public c_Organ {
public:
    std::vector<std::string> m_drawn;
    void p_DrawSelf(const Ref<c_DrawLayer>& layer) override { m_drawn.push_back(layer->m_name); }
};

TEST(OrganBase, DrawsItselfThenItsSpritesOnTheirOwnLayersGivingTheLayerToThoseWithout) {
    auto canvas = bb_New<c_ZelCanvas>();
    {
        vt_test::LogCapture quiet;
        canvas->p_InitZelCanvas();
    }
    Ref<c_DrawLayer> main = canvas->p_AddDrawLayer("main", 10, false, 1);
    Ref<c_DrawLayer> hud = canvas->p_AddDrawLayer("hud", 20, false, 1);
    DrawingOrgan organ;
    auto loose = c_PolySprite::m_new();
    auto placed = c_PolySprite::m_new();
    placed->m_layer = hud;
    organ.m_sprites = {loose, placed};
    organ.p_Draw4(main);
    EXPECT_EQ(organ.m_drawn, std::vector<std::string>{"main"});
    EXPECT_EQ(loose->m_layer.lock(), main);
    EXPECT_EQ(placed->m_layer.lock(), hud);
}

// ---------------------------------------------------------------- channels

// A neuron with the given count of sensory channels, each shut and locked,
// a non-sensory channel between them.
Ref<c_Biobit> Neuron(int sensory) {
    // Neuron(2) gives plain, sensory, plain, sensory. The plain channels double the length of the
    // list, so a method that took its share of all channels, or opened them by position, would
    // open the wrong number or the wrong ones.
    Ref<c_Biobit> bit = c_Biobit::m_new();
    for (int i = 0; i < sensory; ++i) {
        auto plain = c_IonChannel::m_new(bit.get());
        plain->m_targetOpen = false;
        bit->m_channels.push_back(plain);
        auto ch = c_IonChannel::m_new(bit.get());
        ch->m_sensory = true;
        ch->m_targetOpen = false;
        ch->m_locked = true;
        auto timer = c_Timer::m_Create2(300, false);
        // The first timer starts out spent, with 0 remaining and fired set, so that a restart can
        // be told from a timer left alone: opening must bring it back to 300 and clear the flag.
        timer->m_remaining = 0;
        timer->m_fired = true;
        ch->m_timers.push_back(timer);
        ch->m_timers.push_back(c_Timer::m_Create2(900, false));
        bit->m_channels.push_back(ch);
    }
    return bit;
}

// Counts the open sensory channels and checks them on the way. The function returns a value, so it
// has to use EXPECT: GoogleTest's ASSERT macros return without one and would not compile here.
int OpenSensory(const c_Biobit& bit) {
    int n = 0;
    for (const Ref<c_IonChannel>& ch : bit.m_channels) {
        if (!ch->m_sensory) {
            EXPECT_FALSE(ch->m_targetOpen);  // never touched
            continue;
        }
        if (!ch->m_targetOpen) continue;
        ++n;
        EXPECT_EQ(ch->m_timers[0]->m_remaining, 300);
        EXPECT_FALSE(ch->m_timers[0]->m_fired);
    }
    return n;
}

struct GradedCase {
    const char* name;
    float stimulus;
    int channels;
    int opened;
};
void PrintTo(const GradedCase& c, std::ostream* os) { *os << c.name; }
class GradedSense : public testing::TestWithParam<GradedCase> {};

// The count opened is the whole part of stimulus × channels, plus 1, but no more than there are.
// Half of four is 2 + 1 = 3; 0.2499 of four is 0.9996, whole part 0, so 1; the full stimulus makes
// 4 + 1 = 5 and is held to 4. With no channels the result is 0.
TEST_P(GradedSense, OpensOneMoreThanTheWholeShareOfTheStimulus) {
    const GradedCase& c = GetParam();
    Ref<c_Biobit> bit = Neuron(c.channels);
    c_Organ organ;
    organ.p_OpenSensoryIonChannelsGraded(c.stimulus, bit.get());
    EXPECT_EQ(OpenSensory(*bit), c.opened);
}

// Above one, 7 × 4 + 1 = 29 is held to 4 in the same way. Not-a-number needs a case of its own:
// converting it to an integer is undefined in C++, and it fails every ordered comparison, so a
// plain clamp may let it through.
INSTANTIATE_TEST_SUITE_P(
    Stimuli, GradedSense,
    testing::Values(GradedCase{"half_of_four", 0.5f, 4, 3}, GradedCase{"zero_of_four", 0.0f, 4, 1},
                    GradedCase{"quarter_of_four", 0.25f, 4, 2}, GradedCase{"just_below_quarter", 0.2499f, 4, 1},
                    GradedCase{"all_of_four", 1.0f, 4, 4}, GradedCase{"above_one", 7.0f, 4, 4},
                    GradedCase{"half_of_none", 0.5f, 0, 0}, GradedCase{"zero_of_one", 0.0f, 1, 1},
                    GradedCase{"not_a_number_as_zero", std::numeric_limits<float>::quiet_NaN(), 4, 1}),
    vt_test::NameOf(&GradedCase::name));

TEST(OrganChannels, AllSensoryChannelsOpenWhateverTheirLockAndOnlyWithANeuron) {
    Ref<c_Biobit> bit = Neuron(3);
    c_Organ organ;
    organ.p_OpenSensoryIonChannels();  // no relay neuron: nothing
    EXPECT_EQ(OpenSensory(*bit), 0);
    organ.m_neuron = bit;
    organ.p_OpenSensoryIonChannels();
    EXPECT_EQ(OpenSensory(*bit), 3);
    for (const Ref<c_IonChannel>& ch : bit->m_channels)
        if (ch->m_sensory) {
            EXPECT_EQ(ch->m_timers[1]->m_remaining, 900);  // only the first timer restarts
        }
}

// ---------------------------------------------------------------- options

TEST(OrganOptions, AreFoundByPrefixIgnoringCaseFirstInOrder) {
    c_Organ organ;
    organ.m_hasNeuron = true;
    organ.m_neuron = c_Biobit::m_new();
    // The order matters: the slider "RangeFar" stands before the variant whose name is exactly
    // "range", and the search takes the first name that begins with the text asked, so the exact
    // match further down is not reached.
    organ.m_neuron->m_options = {c_ChoiceSlider::m_new("RangeFar", 0.0f, 1.0f, 10.0f, 3.0f),
                                 c_ChoiceVariant::m_new("range", "near", "far", "", "", 1),
                                 c_ChoiceVariant::m_new("Mode", "calm", "wild", "", "", 1)};
    EXPECT_EQ(organ.p_GetOption("range"), organ.m_neuron->m_options[0]);
    EXPECT_EQ(organ.p_GetOption("RANGEF"), organ.m_neuron->m_options[0]);
    // The text asked must be a prefix of the option's name and not the other way round, so a text
    // longer than the name finds nothing.
    EXPECT_EQ(organ.p_GetOption("rangefarther"), nullptr);
    EXPECT_EQ(organ.p_GetSliderVMValue("range", 9.0f), 3.0f);
    EXPECT_EQ(organ.p_GetVariantVMValue("range", "none"), "none");  // the first match is a slider
    EXPECT_EQ(organ.p_GetVariantVMValue("mode", "none"), "wild");
    // "mode" finds a variant, and a slider value asked of it falls back to the default handed in,
    // 9, just as for an option that is not found.
    EXPECT_EQ(organ.p_GetSliderVMValue("mode", 9.0f), 9.0f);
    organ.m_hasNeuron = false;  // organs without a relay neuron answer no options
    EXPECT_EQ(organ.p_GetOption("range"), nullptr);
    EXPECT_EQ(organ.p_GetSliderVMValue("range", 9.0f), 9.0f);
}

// ---------------------------------------------------------------- saved object

struct JsonCase {
    const char* name;
    const char* text;   // the organ object read
    // Compared as exact text. The keys come out in alphabetical order whatever their order when
    // read: "type" comes first in the input and last in the output.
    const char* saved;  // what the organ writes back ("" when no organ is made)
    bool cell;          // a relay neuron is written as "cell"
};
void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }
class OrganJson : public testing::TestWithParam<JsonCase> {};

TEST_P(OrganJson, ReadsAndWritesTheKindsMembers) {
    const JsonCase& c = GetParam();
    OrganDish d;
    Ref<c_JsonObject> json = bb_json_ParseObject(c.text);
    ASSERT_TRUE(json);
    vt_test::LogCapture log;
    Ref<c_Organ> organ = c_Organ::m_CreateFromJson(json, d.dish.get(), d.creature->m_brain, d.part.get());
    if (std::string(c.saved).empty()) {
        EXPECT_FALSE(organ);
        EXPECT_FALSE(d.part->m_organ);
        EXPECT_EQ(log.Count("UNRECOGNIZED organ name"), 1);
        return;
    }
    ASSERT_TRUE(organ);
    EXPECT_EQ(d.part->m_organ, organ);
    EXPECT_EQ(organ->m_organBranches, std::vector<c_Branch*>{d.part.get()});
    Ref<c_JsonObject> saved = organ->p_ToJson();
    EXPECT_EQ(saved->p_Contains("cell"), c.cell);
    if (c.cell) {
        // The neuron's id is not known in advance, so "cell" is checked against the neuron itself
        // and then taken out, which leaves text that can be compared with the fixed string of the
        // case.
        ASSERT_TRUE(organ->m_neuron);
        EXPECT_EQ(saved->p_GetInt("cell"), organ->m_neuron->m_id);
        saved->p_Remove("cell");
    }
    EXPECT_EQ(saved->p_ToJsonText(), c.saved);
}

// Flags are not all written alike: "intangible" is left out where the input has none, while the
// eating organ writes both "carni" and "herbi", the latter as true although the input lacks it.
// The cell 55 given to the aesthetic kind is not written back. An object without a type is refused
// just like an unknown one.
INSTANTIATE_TEST_SUITE_P(
    Kinds, OrganJson,
    testing::Values(JsonCase{"touch_intangible", R"({"type":"touch","intangible":true})",
                             R"({"intangible":true,"type":"touch"})", true},
                    JsonCase{"touch_solid_writes_no_flag", R"({"type":"touch"})", R"({"type":"touch"})", true},
                    JsonCase{"tooth", R"({"type":"tooth","damage":4.5})", R"({"damage":4.5,"type":"tooth"})", false},
                    JsonCase{"mouth_herbivore_only", R"({"type":"eat","carni":false})",
                             R"({"carni":false,"herbi":true,"type":"eat"})", false},
                    JsonCase{"aesthetic", R"({"type":"aesthetic","cell":55})", R"({"type":"aesthetic"})", false},
                    JsonCase{"unknown_kind", R"({"type":"fin"})", "", false}, JsonCase{"no_type", R"({})", "", false}),
    vt_test::NameOf(&JsonCase::name));

}  // namespace
