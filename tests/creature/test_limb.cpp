// Limb records: their small JSON form, categories, and the pre-built muscles
// a limb brings to the creature it is latched onto.
#include <gtest/gtest.h>

#include "core/json.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/muscle.h"
#include "creature_helpers.h"

using creature_test::LogCapture;
using creature_test::SquarePart;

namespace {

// Checks a limb record through its defaults and its JSON form, and then at work, where its stored
// links become muscles on a creature. Writing and reading share one icon rule: an icon that
// follows from the name is left out and worked out again on load. A creature must hold both parts
// of a link before p_MakePrebuiltMuscles runs, or that link is dropped.
TEST(Limb, DefaultsAndCategories) {
    Ref<c_Limb> limb = c_Limb::m_new();
    EXPECT_EQ(limb->m_icon, "ball_icon");
    EXPECT_EQ(limb->m_category, 0);
    EXPECT_EQ(limb->m_scale, 1.0f);
    EXPECT_EQ(limb->m_filter.categoryBits, 1);
    EXPECT_EQ(limb->m_filter.maskBits, 0xFFFF);
    EXPECT_EQ(limb->m_filter.groupIndex, 0);
    EXPECT_FALSE(c_LimbCategory::m_IsValid(-1));
    EXPECT_FALSE(c_LimbCategory::m_IsValid(4));
    EXPECT_TRUE(c_LimbCategory::m_IsValid(0));
    EXPECT_TRUE(c_LimbCategory::m_IsValid(3));
    EXPECT_EQ(c_LimbCategory::m_Name(3), "Decoration");
    EXPECT_EQ(c_LimbCategory::m_Name(4), "n/a");
}

TEST(Limb, TheIconIsWrittenOnlyWhenItDiffersFromTheNameIcon) {
    Ref<c_Limb> fin = c_Limb::m_new();
    fin->m_name = "Fin";
    fin->m_category = 2;
    fin->m_icon = "fin_icon";
    Ref<c_JsonObject> j = fin->p_ToJson();
    EXPECT_EQ(j->p_GetString("n"), "Fin");
    EXPECT_EQ(j->p_GetInt("c"), 2);
    EXPECT_FALSE(j->p_Contains("i"));
    fin->m_icon = "ball_icon";
    // This is a new limb's default icon, yet it has to be written: without the key, reading would
    // derive fin_icon from the name.
    EXPECT_EQ(fin->p_ToJson()->p_GetString("i"), "ball_icon");
}

TEST(Limb, ReadingKeepsKnownIconsAndRevertsUnknownOnes) {
    // The set is static and shared by all limbs, so the entry is erased at the end to keep it from
    // reaching other tests.
    c_Limb::m_KnownIcons.insert("fin_icon");
    Ref<c_JsonObject> only = bb_json_ParseObject(R"({"n":"Fin"})");
    Ref<c_Limb> a = c_Limb::m_CreateFromJson(only.get());
    EXPECT_EQ(a->m_name, "Fin");
    EXPECT_EQ(a->m_category, 0);
    EXPECT_EQ(a->m_icon, "fin_icon");
    LogCapture log;
    Ref<c_JsonObject> odd = bb_json_ParseObject(R"({"n":"Tail","c":1,"i":"../x"})");
    Ref<c_Limb> b = c_Limb::m_CreateFromJson(odd.get());
    // An unknown icon falls back to the default, not to one made from the name Tail.
    EXPECT_EQ(b->m_icon, "ball_icon");
    EXPECT_EQ(b->m_category, 1);
    EXPECT_EQ(log.Count("ERROR: did not recognize limb icon '../x'; reverting to default"), 1);
    c_Limb::m_KnownIcons.erase("fin_icon");
}

TEST(Limb, PrebuiltLinksOfOneOrderShareAMuscle) {
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    b2World* w = dish->m_physics->m_world.get();
    auto root = SquarePart(w, 0, 0);
    auto p1 = SquarePart(w, 10, 0);
    auto stranger = SquarePart(w, 100, 0);
    cr->p_AddBranch(root);
    p1->p_SetParent2(root.get(), false);
    cr->p_AddBranch(p1);
    Ref<c_Limb> limb = c_Limb::m_CreateAdHoc(dish.get(), {p1.get()}, {});
    EXPECT_TRUE(p1->m_isLimbBase);
    EXPECT_EQ(p1->m_limb, limb);
    const Ref<c_Vector2> o = c_Vector2::m_new2(0, 0);
    const Ref<c_Vector2> up = c_Vector2::m_new2(0, -4);
    // The last argument is the order. The two links of order 2 share a muscle although another
    // stands between them, and the link to stranger goes because that part was not added to the
    // creature.
    limb->m_prebuiltMuscles = {c_MotorUnitDummy::m_new(root.get(), p1.get(), *o, *o, 2),
                               c_MotorUnitDummy::m_new(root.get(), p1.get(), *up, *up, 0),
                               c_MotorUnitDummy::m_new(root.get(), p1.get(), *up, *o, 2),
                               c_MotorUnitDummy::m_new(root.get(), stranger.get(), *o, *o, 3)};
    EXPECT_EQ(limb->m_prebuiltMuscles[1]->p_b2pos1().y, -4.0f);
    LogCapture log;
    EXPECT_EQ(limb->p_MakePrebuiltMuscles(*cr), 2);
    ASSERT_EQ(cr->m_muscles.size(), 2u);
    // Muscles follow the first appearance of each order, not its value: order 2 comes first with
    // two units, then order 0 with one.
    EXPECT_EQ(cr->m_muscles[0]->m_units.size(), 2u);
    EXPECT_EQ(cr->m_muscles[1]->m_units.size(), 1u);
    EXPECT_EQ(log.Count("ERROR: limb muscle between parts the creature does not hold dropped"), 1);
    // No other joints were added, so the listing holds just the units' joints: 2 + 1 = 3.
    EXPECT_EQ(cr->p_GetJointsAndMuscles().size(), 3u);
}

}  // namespace
