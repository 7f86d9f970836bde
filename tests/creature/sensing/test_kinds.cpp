// The simpler kinds: larynx names become sound file names only when plain,
// the factory makes a larynx exactly when its call sound exists, every
// shipped larynx limb's call has its sound, and aesthetic parts touch only
// currents while alive and everything once dead.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "creature/organaesthetic.h"
#include "creature/organlarynx.h"
#include "creature/physicsengine.h"
#include "sensing_world.h"
#include "tests/support/param_names.h"

using namespace vt_test;

namespace {

// The valid field is the expected answer for both the name check and the factory, so the two
// cannot drift apart unnoticed.
struct LarynxCase {
    const char* name;
    const char* kind;
    bool valid;
};
// GoogleTest finds this overload by argument type; without it a failing case would be shown as the
// raw bytes of the struct.
void PrintTo(const LarynxCase& c, std::ostream* os) { *os << c.name; }
class LarynxNames : public testing::TestWithParam<LarynxCase> {
protected:
    // The name check depends on the call's sound loading, so the mixer must exist before each
    // case, and a failed earlier load must not linger in the sound map.
    void SetUp() override { SilentAudio("sfx/creatures/call_hum.wav"); }
};

class Aesthetic : public SensingDish {};

}  // namespace

TEST_P(LarynxNames, AKindIsALarynxExactlyWhenItsPlainCallSoundExists) {
    const LarynxCase& c = GetParam();
    EXPECT_EQ(c_OrganLarynx::m_ValidLarynx(c.kind), c.valid);
    LogCapture log;
    // No dish and no part are given, so the name and the sound alone decide the result: a rejected
    // kind must come back as null.
    Ref<c_Organ> made = c_Organ::m_Create(nullptr, nullptr, c.kind, c_Brain::m_new(), -1);
    EXPECT_EQ(made != nullptr, c.valid);
    if (c.valid) {
        auto larynx = std::dynamic_pointer_cast<c_OrganLarynx>(made);
        ASSERT_TRUE(larynx);
        EXPECT_EQ(larynx->m_call, "hum");
        EXPECT_EQ(larynx->m_neuronScript, "soma_motor.mc");
    }
}

// The call is what follows the six letters of "larynx" and one further character, whatever that
// is: "larynxxhum" drops the second x and leaves "hum". "larynx_hiss" is well formed and fails
// only for want of a sound, while "larynx_" leaves an empty call.
INSTANTIATE_TEST_SUITE_P(
    Names, LarynxNames,
    testing::Values(LarynxCase{"Underscore", "larynx_hum", true}, LarynxCase{"AnySeparator", "larynx-hum", true},
                    LarynxCase{"LetterSeparator", "larynxxhum", true}, LarynxCase{"Alone", "larynx", false},
                    LarynxCase{"OnlySeparator", "larynx_", false}, LarynxCase{"NoSuchCall", "larynx_hiss", false},
                    LarynxCase{"PathUp", "larynx_../ui/clickimpact", false}, LarynxCase{"Slash", "larynx_x/hum", false},
                    LarynxCase{"Dot", "larynx_hum.", false}, LarynxCase{"Space", "larynx_hum ", false},
                    LarynxCase{"Prefix", "xlarynx_hum", false}, LarynxCase{"Short", "laryn", false}),
    NameOf(&LarynxCase::name));

TEST(LarynxCalls, PlainCallNamesAreLowerLettersDigitsAndUnderscores) {
    EXPECT_TRUE(c_OrganLarynx::m_PlainCallName("hum_2"));
    // An empty name passes here because it holds no forbidden character; the kind "larynx_" is
    // still refused by the larynx check.
    EXPECT_TRUE(c_OrganLarynx::m_PlainCallName(""));
    EXPECT_FALSE(c_OrganLarynx::m_PlainCallName("Hum"));
    EXPECT_FALSE(c_OrganLarynx::m_PlainCallName("a-b"));
    // The explicit length keeps the zero byte and the b; built from the bare literal, the string
    // would end at "a" and count as plain.
    EXPECT_FALSE(c_OrganLarynx::m_PlainCallName(std::string("a\0b", 3)));
    EXPECT_EQ(c_OrganLarynx::m_CallSoundPath("hum"), "sfx/creatures/call_hum.wav");
    EXPECT_EQ(c_OrganLarynx::m_CallName("larynx_hum"), "hum");
    EXPECT_EQ(c_OrganLarynx::m_CallName("larynx"), "");
}

TEST(LarynxCalls, EveryShippedLarynxLimbsCallHasItsSound) {
    SilentAudio("sfx/creatures/call_hum.wav");
    std::ifstream index(std::string(VT_SOURCE_DIR) + "/data/limbs/scripts.txt");
    ASSERT_TRUE(index);
    const std::regex organ("'(larynx[^']*)'");
    int calls = 0;
    for (std::string line; std::getline(index, line);) {
        // getline removes only the line feed, so with CRLF endings the carriage return would stay
        // in the file name and the script would not open.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::ifstream script(std::string(VT_SOURCE_DIR) + "/data/limbs/" + line);
        std::stringstream text;
        text << script.rdbuf();
        // The regex iterators point into this string, so it needs a name that outlives the loop.
        const std::string s = text.str();
        for (auto it = std::sregex_iterator(s.begin(), s.end(), organ); it != std::sregex_iterator(); ++it) {
            const std::string kind = (*it)[1];
            EXPECT_TRUE(c_OrganLarynx::m_ValidLarynx(kind)) << line << ": " << kind;
            ++calls;
        }
    }
    // Without this the test would pass even if no script had matched.
    EXPECT_GT(calls, 0);
}

TEST_F(Aesthetic, ALivingDecorationTouchesOnlyCurrentsAndFallsWhenDead) {
    Ref<c_BranchPoly> frond = Part(15.0f, 0.0f, 10.0f, 0.0f, core.get());
    Ref<c_Organ> organ = c_Organ::m_Create(dish.get(), frond.get(), "aesthetic", creature->m_brain, 0);
    ASSERT_TRUE(std::dynamic_pointer_cast<c_OrganAesthetic>(organ));
    EXPECT_FALSE(organ->m_neuron);
    b2Filter currentsOnly;
    // A b2Filter starts with all mask bits set, so it must be cleared first for the added bit to
    // stand alone.
    currentsOnly.maskBits = 0;
    c_PhysicsEngine::p_CollisionMaskAdd(currentsOnly, "currents");
    for (b2Fixture* f = frond->m_body->GetFixtureList(); f; f = f->GetNext()) {
        EXPECT_EQ(f->GetFilterData().maskBits, currentsOnly.maskBits);
        // Box2D looks at a shared nonzero group before the masks, so the part must stay in its
        // creature's group.
        EXPECT_EQ(f->GetFilterData().groupIndex, creature->m_group);
        EXPECT_FLOAT_EQ(f->GetDensity(), 0.025f);
    }
    EXPECT_FLOAT_EQ(frond->m_drag, 0.25f);
    EXPECT_FALSE(frond->m_acceptsLimbs);
    // A body thrown at it passes through while it lives.
    b2Body* ball = Rock(15.0f, 40.0f, 3.0f, b2_dynamicBody);
    // At 60 units a second for 60 steps of 1/60 s an unhindered ball goes from y = 40 to about
    // -20. The frond spans y -5 to 5 in its path, so passing -10 means it went through; the core
    // ends at x = 10, clear of the ball's left edge at 12.
    ball->SetLinearVelocity(b2Vec2(0.0f, -60.0f));
    Steps(60);
    EXPECT_LT(ball->GetPosition().y, -10.0f);
    organ->p_Update();
    EXPECT_EQ(frond->m_body->GetFixtureList()->GetFilterData().maskBits, currentsOnly.maskBits);
    // Only the flag is set, so the wider mask must come from the organ's own update.
    frond->m_killed = true;  // its creature died
    organ->p_Update();
    for (b2Fixture* f = frond->m_body->GetFixtureList(); f; f = f->GetNext())
        EXPECT_EQ(f->GetFilterData().maskBits, 0xFFFF);
}
