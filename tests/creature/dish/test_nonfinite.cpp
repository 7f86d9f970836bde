// A body that leaves the float range in play: its creature dies once, with
// one line, before the physics uses the body again, and the creature it
// touches stays finite.
#include <cmath>
#include <functional>
#include <limits>

#include "dish_util.h"

using namespace vt_test;

namespace {

const std::string k_LINE = "left the physics";

struct Spoil {
    std::string name;
    std::function<void(b2Body&)> apply;
};
void PrintTo(const Spoil& s, std::ostream* os) { *os << s.name; }

constexpr float k_NAN = std::numeric_limits<float>::quiet_NaN();
constexpr float k_INF = std::numeric_limits<float>::infinity();

bool Finite(const c_Creature& c) {
    for (const Ref<c_Branch>& b : c.m_branches)
        if (!b->m_body || !bb_physics_IsBodyFinite(*b->m_body)) return false;
    return true;
}

class DishNonFinite : public ::testing::TestWithParam<Spoil> {};

TEST_P(DishNonFinite, TheCreatureDiesOnceAndTheOneItTouchesStaysFinite) {
    LogCapture log;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    // Two swimmers whose squares overlap, so they push on each other.
    Swimmer spoilt = MakeSwimmer(*dish, 0.0f, 0.0f);
    Swimmer other = MakeSwimmer(*dish, 35.0f, 5.0f);
    spoilt.creature->m_name = "spoilt";
    for (int i = 0; i < 3; ++i) dish->p_Step();
    ASSERT_TRUE(Finite(*spoilt.creature) && Finite(*other.creature));

    GetParam().apply(*spoilt.parts[1]->m_body);
    dish->p_Step();
    EXPECT_TRUE(spoilt.creature->m_dead);
    EXPECT_TRUE(spoilt.creature->m_branches.empty());
    EXPECT_EQ(log.Count("creature 'spoilt' " + k_LINE + " (body part 1"), 1) << log.Text();
    // Its bodies left the world; the other creature's are all that remain.
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), static_cast<int32_t>(other.parts.size()));

    for (int i = 0; i < 120; ++i) dish->p_Step();
    dish->p_UpdateCreatures();
    EXPECT_EQ(log.Count(k_LINE), 1);
    ASSERT_EQ(dish->m_creatures.size(), 1u);
    EXPECT_EQ(dish->m_creatures.front(), other.creature);
    EXPECT_FALSE(other.creature->m_dead);
    EXPECT_TRUE(Finite(*other.creature));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, DishNonFinite,
    ::testing::Values(Spoil{"NaNSpeed", [](b2Body& b) { b.SetLinearVelocity(b2Vec2(k_NAN, 0.0f)); }},
                      Spoil{"InfiniteSpeed", [](b2Body& b) { b.SetLinearVelocity(b2Vec2(0.0f, -k_INF)); }},
                      Spoil{"NaNTurn", [](b2Body& b) { b.SetAngularVelocity(k_NAN); }},
                      Spoil{"NaNPlace", [](b2Body& b) { b.SetTransform(b2Vec2(k_NAN, 0.0f), 0.0f); }},
                      Spoil{"InfiniteAngle", [](b2Body& b) { b.SetTransform(b.GetPosition(), k_INF); }}),
    [](const ::testing::TestParamInfo<Spoil>& info) { return info.param.name; });

// A creature that turns non-finite inside a step (its force there is too
// large for the float range) dies right after that step.
TEST(DishNonFiniteInAStep, AnOverflowingForceKillsTheCreatureAfterTheStep) {
    LogCapture log;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Swimmer s = MakeSwimmer(*dish, 0.0f, 0.0f);
    // Two forces whose sum overflows in the solver, not when queued.
    s.parts[0]->m_body->ApplyForceToCenter(b2Vec2(3e38f, 0.0f), true);
    s.parts[0]->m_body->ApplyForceToCenter(b2Vec2(3e38f, 0.0f), true);
    dish->p_Step();
    EXPECT_TRUE(s.creature->m_dead);
    EXPECT_EQ(log.Count(k_LINE), 1) << log.Text();
    EXPECT_EQ(dish->m_physics->m_world->GetBodyCount(), 0);
}

}  // namespace
