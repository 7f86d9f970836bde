// Level feature flags: each of the thirteen is on by default, names compare
// exactly, any name can be stored, and the flags every part of the game asks
// are the running level's or, without one, the defaults.
#include <gtest/gtest.h>

#include <string>

#include "creature/levelflags.h"
#include "tests/support/param_names.h"

namespace {

class LevelFlagDefault : public testing::TestWithParam<std::string> {};

TEST_P(LevelFlagDefault, IsOnForANewLevelAndWithoutALevel) {
    EXPECT_TRUE(c_LevelFlags::m_new()->p_IsEnabled2(GetParam()));
    c_LevelFlags::m_SetCurrent(nullptr);
    EXPECT_TRUE(bb_levelflags_IsEnabled(GetParam()));
    t_LevelFlagMap map;
    map[GetParam()] = false;
    c_LevelFlag::m_Initialize(map);
    EXPECT_TRUE(map[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(Flags, LevelFlagDefault, testing::ValuesIn(c_LevelFlag::m_Names()),
                         [](const testing::TestParamInfo<std::string>& info) { return vt_test::CaseName(info.param); });

TEST(LevelFlags, ThereAreThirteenInTheirOrder) {
    const std::vector<std::string> expected = {
        "can_toggle_live", "can_drag",    "creature_at_start", "creature_on_pause", "creature_is_hatched",
        "creature_death",  "free_camera", "egg_laying",        "egg_babies",        "edit_brain",
        "edit_limbs",      "file_save",   "file_load"};
    EXPECT_EQ(c_LevelFlag::m_Names(), expected);
    t_LevelFlagMap map;
    c_LevelFlag::m_Initialize(map);
    EXPECT_EQ(map.size(), 13u);
}

struct NameCase {
    const char* name;
    const char* asked;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
class LevelFlagUnset : public testing::TestWithParam<NameCase> {};

TEST_P(LevelFlagUnset, CountsAsOff) {
    Ref<c_LevelFlags> flags = c_LevelFlags::m_new();
    EXPECT_FALSE(flags->p_IsEnabled2(GetParam().asked));
    c_LevelFlags::m_SetCurrent(nullptr);
    EXPECT_FALSE(bb_levelflags_IsEnabled(GetParam().asked));
}

INSTANTIATE_TEST_SUITE_P(Names, LevelFlagUnset,
                         testing::Values(NameCase{"empty", ""}, NameCase{"other_case", "Can_Drag"},
                                         NameCase{"capitals", "EGG_LAYING"}, NameCase{"trailing_space", "file_save "},
                                         NameCase{"unknown", "swim_fast"}),
                         vt_test::NameOf(&NameCase::name));

TEST(LevelFlags, AnyNameIsStoredAndTheRunningLevelsFlagsAreAsked) {
    Ref<c_LevelFlags> flags = c_LevelFlags::m_new();
    flags->p_Disable("swim_fast");
    EXPECT_FALSE(flags->p_IsEnabled2("swim_fast"));
    flags->p_Enable("swim_fast");
    EXPECT_TRUE(flags->p_IsEnabled2("swim_fast"));
    flags->p_Disable(c_LevelFlag::m_CREATURE_DEATH);

    c_LevelFlags::m_SetCurrent(flags);
    EXPECT_FALSE(bb_levelflags_IsEnabled("creature_death"));
    EXPECT_TRUE(bb_levelflags_IsEnabled("swim_fast"));
    EXPECT_TRUE(bb_levelflags_IsEnabled("egg_laying"));
    EXPECT_EQ(c_LevelFlags::m_Current(), flags);

    // The defaults cannot be changed through the set handed out without a level.
    flags.reset();  // the level is gone: its flags with it
    EXPECT_TRUE(bb_levelflags_IsEnabled("creature_death"));
    c_LevelFlags::m_Current()->p_Disable("egg_laying");
    EXPECT_TRUE(bb_levelflags_IsEnabled("egg_laying"));
    EXPECT_FALSE(bb_levelflags_IsEnabled("swim_fast"));
}

}  // namespace
