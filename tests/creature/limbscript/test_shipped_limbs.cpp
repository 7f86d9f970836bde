// The shipped limb scripts of data/limbs/, built in a real physics world:
// every one loads without an error line, the four categories and every
// organ kind are there, shapes fit the physics library, icons exist, and
// every limb latched onto a creature stays together while the creature swims.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "content/scripthandler.h"
#include "core/text.h"
#include "creature/creature.h"
#include "creature/limbsvg.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "limbscript_helpers.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "scene2d/polygon.h"
#include "tests/support/param_names.h"

using vt_test::LimbScripts;
using vt_test::LogCapture;

namespace {

// These are kinds and not organ names: an organ's name goes through KindOf before it is looked up
// here. A new spelling in a script may need a line in KindOf, or its kind will seem to be missing.
const std::vector<std::string> kOrganKinds = {"aesthetic", "touch", "sight", "orientation", "balloon", "sucker",
                                              "harpoon",   "jet",   "tooth", "larynx",      "mouth"};

// The kind an organ's name stands for ("eat" is the mouth, "larynx_hum" a
// larynx).
std::string KindOf(const std::string& organName) {
    if (organName == "eat" || organName == "eatveggie") return "mouth";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that takes "larynx" as well as "larynx_hum".
    if (organName.rfind("larynx", 0) == 0) return "larynx";
    if (organName == "touchsensor") return "touch";
    return organName;
}

// The shipped registry, loaded as start-up loads it.
Ref<c_GeneratorManager> LoadShipped() {
    // No index is put into the text cache, so the shipped one is read. The loop gives up after 500
    // steps and returns the registry as it is; the first test below is the one that checks
    // m_loaded.
    auto registry = c_GeneratorManager::m_new();
    for (int i = 0; i < 500 && !registry->m_loaded; ++i) registry->p_UpdateLoading2("limbs");
    return registry;
}

// A creature of one core part at the origin, made of the core polygons.
Ref<c_Creature> PolygonCoreCreature(c_DishEngine* dish) {
    // The core is made in this dish's own physics world, since Box2D joints can link only bodies
    // of one world and limbs are joined to it later. It is the creature's single branch, which the
    // latch test relies on when it expects one more branch than the limb has parts.
    Ref<c_Creature> c = c_Creature::m_new(dish);
    Ref<c_BranchPoly> core =
        c_BranchPoly::m_Create(dish->m_physics->m_world.get(), b2Vec2(0.0f, 0.0f), 0.0f,
                               c_LimbEmbodyment::m_CorePolygons(c_LimbEmbodyment::m_CORE_SCALE), nullptr, nullptr);
    c->m_core = core.get();
    c->p_AddBranch(core);
    dish->p_AddCreature(c);
    return c;
}

float Distance(const b2Vec2& a, const b2Vec2& b) { return (a - b).Length(); }

}  // namespace

TEST(ShippedLimbs, EveryListedScriptLoadsWithoutAnErrorLineInFourCategories) {
    LimbScripts scripts;
    const auto listed = bb_scripthandler_GetScriptFileList("limbs", ".mc");
    // A floor on the number of scripts, so that an empty or unread index cannot make the
    // comparisons below hold with zero on both sides.
    ASSERT_GE(listed.size(), 15u);
    LogCapture log;
    Ref<c_GeneratorManager> registry = LoadShipped();
    ASSERT_TRUE(registry->m_loaded);
    // The built names count every type, the loaded files only distinct lower-cased keys. Both must
    // equal the number listed: the first shows that no script was skipped, the second that none
    // lost its key to another.
    EXPECT_EQ(registry->m_builtNames.size(), listed.size()) << log.Text();
    EXPECT_EQ(registry->p_GetLoadedFiles().size(), listed.size()) << "no two types share a name";
    // An unknown property or call does not stop a script, so a misspelt one in a shipped limb
    // would show only as a line in the log.
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    EXPECT_EQ(log.Count("No context"), 0) << log.Text();
    std::set<int32_t> categories;
    for (const std::string& key : registry->p_GetLoadedFiles()) {
        Ref<c_LimbGenerator> type = registry->p_Get(key);
        ASSERT_TRUE(type) << key;
        categories.insert(type->p_category());
        EXPECT_FALSE(type->p_desc().empty()) << key;
        // The icon the editor shows is a picture beside the scripts.
        const std::filesystem::path icon =
            std::filesystem::path(VT_SOURCE_DIR) / "data" / "limbs" / (type->p_icon() + ".png");
        EXPECT_TRUE(std::filesystem::exists(icon)) << key << ": " << icon;
        // A listed script's folder is the folder of its category, where its
        // drawings are looked up.
        const std::string folder = bb_text_ToLower(c_LimbCategory::m_GetName(type->p_category()));
        EXPECT_EQ(type->m_host->m_fileName.rfind(folder + "/", 0), 0u) << key;
    }
    EXPECT_EQ(categories, (std::set<int32_t>{0, 1, 2, 3}));
}

// Every shipped limb built in a dish: its parts, pieces, organs and joints.
class ShippedLimbBuilds : public testing::Test {
protected:
    // Every shipped limb is built into one dish at the same place. They may overlap, because none
    // of the tests on this fixture steps the physics. If an ASSERT fails here gtest skips the test
    // body but still runs TearDown, which destroys the limbs made so far.
    void SetUp() override {
        registry = LoadShipped();
        for (const std::string& key : registry->p_GetLoadedFiles()) {
            Ref<c_Limb> limb = registry->p_Get(key)->p_MakeLimb(dish.get(), 1.0f, 0);
            ASSERT_TRUE(limb) << key;
            limbs.emplace_back(key, limb);
        }
    }
    void TearDown() override {
        for (auto& [key, limb] : limbs) limb->p_Destroy();
    }
    // Members are built from the top down, so the script caches are reset and the silent mixer
    // exists before SetUp loads anything. They are torn down from the bottom up: the limb
    // references go before the dish, and the caches are reset last.
    LimbScripts scripts;
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_GeneratorManager> registry;
    std::vector<std::pair<std::string, Ref<c_Limb>>> limbs;
};

TEST_F(ShippedLimbBuilds, EveryLimbHasARootAndShapesThePhysicsTakes) {
    for (auto& [key, limb] : limbs) {
        ASSERT_FALSE(limb->m_parts.empty()) << key;
        int roots = 0;
        for (c_Branch* part : limb->m_parts) {
            roots += part->m_parent ? 0 : 1;
            ASSERT_TRUE(part->m_body) << key;
            int fixtures = 0;
            for (b2Fixture* f = part->m_body->GetFixtureList(); f; f = f->GetNext()) {
                ++fixtures;
                // The cast on the next line is valid only for polygon shapes, so another type has
                // to end the test here.
                ASSERT_EQ(f->GetType(), b2Shape::e_polygon) << key;
                // A Box2D polygon holds 3 to 8 corners. An outline with more has to be split,
                // which is why a part may have several fixtures.
                const int32_t corners = static_cast<b2PolygonShape*>(f->GetShape())->m_count;
                EXPECT_GE(corners, 3) << key;
                EXPECT_LE(corners, 8) << key;
            }
            EXPECT_GE(fixtures, 1) << key;
            EXPECT_GT(part->m_body->GetMass(), 0.0f) << key;
        }
        // Exactly one part without a parent means the limb is one connected tree. A wrong parent
        // index in a script would show here as a second root.
        EXPECT_EQ(roots, 1) << key;
        EXPECT_EQ(limb->m_parts.front()->m_parent, nullptr) << key << ": the root comes first";
    }
}

// One limb for each kind is enough. The check runs from the list to the limbs, so a missing kind
// fails, while a kind that is not on the list goes unnoticed.
TEST_F(ShippedLimbBuilds, EveryOrganKindIsCarriedBySomeLimb) {
    std::set<std::string> kinds;
    for (auto& [key, limb] : limbs)
        for (c_Branch* part : limb->m_parts)
            if (part->m_organ) kinds.insert(KindOf(part->m_organ->m_organName));
    for (const std::string& kind : kOrganKinds) EXPECT_EQ(kinds.count(kind), 1u) << kind;
}

TEST_F(ShippedLimbBuilds, TheFinIsADrawingWithAHingeAndTwoMuscleChains) {
    auto fin = std::find_if(limbs.begin(), limbs.end(), [](const auto& l) { return l.first == "fin"; });
    ASSERT_NE(fin, limbs.end());
    const Ref<c_Limb>& limb = fin->second;
    ASSERT_EQ(limb->m_parts.size(), 2u);
    ASSERT_EQ(limb->m_joints.size(), 1u);
    EXPECT_EQ(limb->m_joints[0]->GetType(), e_revoluteJoint);
    // The muscles are already prepared on the limb before it has a creature. Each of the two parts
    // carries two marks, matching the two chains.
    EXPECT_EQ(limb->m_prebuiltMuscles.size(), 2u);
    for (c_Branch* part : limb->m_parts) EXPECT_EQ(part->m_muscleMarks.size(), 2u);
    EXPECT_FLOAT_EQ(limb->m_parts[1]->m_drag, 1.6f);
}

TEST_F(ShippedLimbBuilds, PolygonLimbsGiveOnePartAndTheFrondIsDecorationThroughout) {
    for (const char* key : {"stub", "whisker", "tooth", "larynx"}) {
        auto it = std::find_if(limbs.begin(), limbs.end(), [&](const auto& l) { return l.first == key; });
        ASSERT_NE(it, limbs.end()) << key;
        EXPECT_EQ(it->second->m_parts.size(), 1u) << key;
    }
    auto frond = std::find_if(limbs.begin(), limbs.end(), [](const auto& l) { return l.first == "frond"; });
    ASSERT_NE(frond, limbs.end());
    ASSERT_EQ(frond->second->m_parts.size(), 2u);
    ASSERT_TRUE(frond->second->m_parts[0]->m_organ);
    // The same organ object on both parts shows that it was given to the whole limb and not to
    // each part in turn.
    EXPECT_EQ(frond->second->m_parts[0]->m_organ, frond->second->m_parts[1]->m_organ);
    EXPECT_EQ(frond->second->m_parts[0]->m_organ->m_organName, "aesthetic");
}

TEST_F(ShippedLimbBuilds, TheGlowBulbCarriesItsLightOnTheBulb) {
    // Keys are type names in lower case with their spaces kept, not file names.
    auto bulb = std::find_if(limbs.begin(), limbs.end(), [](const auto& l) { return l.first == "glow bulb"; });
    ASSERT_NE(bulb, limbs.end());
    ASSERT_EQ(bulb->second->m_parts.size(), 2u);
    EXPECT_TRUE(bulb->second->m_parts[0]->m_lights.empty());
    ASSERT_EQ(bulb->second->m_parts[1]->m_lights.size(), 1u);
}

namespace {
struct LatchCase {
    std::string key;
};
void PrintTo(const LatchCase& c, std::ostream* os) { *os << c.key; }
class ShippedLimbLatched : public testing::TestWithParam<LatchCase> {};
}  // namespace

TEST_P(ShippedLimbLatched, StaysTogetherOnASwimmingCreature) {
    LimbScripts scripts;
    Ref<c_GeneratorManager> registry = LoadShipped();
    Ref<c_LimbGenerator> type = registry->p_Get(GetParam().key);
    ASSERT_TRUE(type);
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature = PolygonCoreCreature(dish.get());
    LogCapture log;
    // The limb takes over the creature's collision group. When two fixtures share a group other
    // than zero, Box2D decides by it alone and ignores their category and mask.
    Ref<c_Limb> limb = type->p_MakeLimb(dish.get(), 1.0f, creature->m_group);
    ASSERT_TRUE(limb);
    const c_Vector2 at(24.0f, 0.0f);
    // The limb is moved to its place beside the core before it is latched, so the start positions
    // recorded below are those of a limb already at the core's side.
    limb->p_SetPositionAndAngle2(&at, 0.0f);
    limb->p_LatchToCreature(creature.get(), creature->m_core, false);
    EXPECT_EQ(creature->m_branches.size(), 1 + limb->m_parts.size());
    // Where each part sits in the core's frame right after latching.
    std::vector<b2Vec2> start;
    // Positions are taken in the core's own frame, which leaves out the swimming and turning of
    // the whole creature. What remains is how far a part has moved against the core.
    for (c_Branch* part : limb->m_parts)
        start.push_back(creature->m_core->m_body->GetLocalPoint(part->m_body->GetPosition()));
    // The creature pushed through the water for two seconds.
    dish->p_Update();
    // 120 steps with an update on every second one, so 60 updates. The force is given again in
    // each round because a Box2D step clears the applied forces by default; true wakes the body if
    // it has fallen asleep.
    for (int i = 0; i < 120; ++i) {
        creature->m_core->m_body->ApplyForceToCenter(b2Vec2(200.0f, 0.0f), true);
        dish->p_Step();
        if (i % 2 == 0) dish->p_Update();
    }
    const b2Vec2 core = creature->m_core->m_body->GetPosition();
    // A simulation that blows up ends in infinities or NaN, and this reports it as such before any
    // distance is judged.
    EXPECT_TRUE(std::isfinite(core.x) && std::isfinite(core.y));
    EXPECT_GT(core.x, 1.0f) << "the creature moved";
    for (size_t i = 0; i < limb->m_parts.size(); ++i) {
        const b2Vec2 now = creature->m_core->m_body->GetLocalPoint(limb->m_parts[i]->m_body->GetPosition());
        ASSERT_TRUE(std::isfinite(now.x) && std::isfinite(now.y)) << i;
        // Hinged parts swing, but nothing comes loose.
        EXPECT_LT(Distance(now, start[i]), 40.0f) << GetParam().key << " part " << i;
    }
    // The capture began before the limb was made, so this covers building, latching and the whole
    // swim.
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
}

// The keys are written out by hand, because gtest needs the parameters before a test can load the
// registry. A newly shipped limb is latched and swum here only once it has a row.
INSTANTIATE_TEST_SUITE_P(Limbs, ShippedLimbLatched,
                         testing::Values(LatchCase{"stub"}, LatchCase{"fin"}, LatchCase{"arm"}, LatchCase{"mouth"},
                                         LatchCase{"tooth"}, LatchCase{"jet"}, LatchCase{"float bladder"},
                                         LatchCase{"sucker"}, LatchCase{"harpoon"}, LatchCase{"larynx"},
                                         LatchCase{"eye"}, LatchCase{"whisker"}, LatchCase{"statocyst"},
                                         LatchCase{"frond"}, LatchCase{"glow bulb"}),
                         [](const testing::TestParamInfo<LatchCase>& i) { return vt_test::CaseName(i.param.key); });

TEST(ShippedLimbs, StimulatingTheFinsMusclesSweepsItsBladeBothWays) {
    LimbScripts scripts;
    Ref<c_GeneratorManager> registry = LoadShipped();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> creature = PolygonCoreCreature(dish.get());
    Ref<c_Limb> fin = registry->p_Get("fin")->p_MakeLimb(dish.get(), 1.0f, creature->m_group);
    ASSERT_TRUE(fin);
    const c_Vector2 at(24.0f, 0.0f);
    fin->p_SetPositionAndAngle2(&at, 0.0f);
    fin->p_LatchToCreature(creature.get(), creature->m_core, false);
    // The core alone has no muscles. These two appear when latching turns the fin's prepared
    // chains into muscles of the creature.
    ASSERT_EQ(creature->m_muscles.size(), 2u);
    c_Branch* base = fin->m_parts[0];
    c_Branch* blade = fin->m_parts[1];
    // The blade's angle against the base, in radians. Taking the difference keeps a turn of the
    // whole creature from counting as a sweep.
    auto bend = [&] { return blade->m_body->GetAngle() - base->m_body->GetAngle(); };
    dish->p_Update();
    // Each muscle driven in turn: its motor soma held at 0 mV for a second.
    std::vector<float> most;
    for (const Ref<c_Muscle>& muscle : creature->m_muscles) {
        ASSERT_TRUE(muscle->m_neuron);
        // Holds the widest bend together with its sign, which the last check needs to tell the two
        // directions apart.
        float extreme = 0.0f;
        for (int i = 0; i < 60; ++i) {
            const Ref<c_Biobit>& n = muscle->m_neuron;
            // The voltage is set again before every step, since a single write would not hold it
            // while the cell is being simulated.
            n->m_voltage = 0.0f;
            // The cell's solver has its own voltage for the compartment, so that one is set too.
            // The tests in front keep a neuron without a cell or solver, or with a compartment
            // outside 0 to m_count - 1, from being followed or used as an index.
            if (n->m_cell && n->m_cell->m_solver && n->m_compartment >= 0 &&
                n->m_compartment < n->m_cell->m_solver->m_count)
                n->m_cell->m_solver->m_voltage[n->m_compartment] = 0.0f;
            dish->p_Step();
            if (std::fabs(bend()) > std::fabs(extreme)) extreme = bend();
        }
        most.push_back(extreme);
        // Released: the hinge's spring brings the blade back.
        for (int i = 0; i < 120; ++i) dish->p_Step();
    }
    ASSERT_EQ(most.size(), 2u);
    // 0.15 radians is about 8.6 degrees.
    EXPECT_GT(std::fabs(most[0]), 0.15f);
    EXPECT_GT(std::fabs(most[1]), 0.15f);
    // The product is negative only if the two extremes have opposite signs: 0.3 and -0.2 give
    // -0.06. Two sweeps to the same side would give a positive number.
    EXPECT_LT(most[0] * most[1], 0.0f) << "the two muscles sweep the blade opposite ways";
}
