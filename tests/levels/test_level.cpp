#include <gtest/gtest.h>

#include "creature/levelflags.h"
#include "levels/level.h"

// A new level starts with every known feature on; its flags are its own, so
// a script disabling one in one level leaves the next level untouched.
TEST(LevelFlagsOfALevel, EachLevelStartsWithEveryFeatureOn) {
    Ref<c_Level> first = c_Level::m_new2();
    for (const std::string& name : c_LevelFlag::m_Names()) EXPECT_TRUE(first->p_IsEnabled2(name)) << name;
    first->m_flags->p_Disable(c_LevelFlag::m_CAN_DRAG);
    EXPECT_FALSE(first->p_IsEnabled2(c_LevelFlag::m_CAN_DRAG));

    Ref<c_Level> next = c_Level::m_new2();
    EXPECT_TRUE(next->p_IsEnabled2(c_LevelFlag::m_CAN_DRAG));
    EXPECT_FALSE(next->p_IsEnabled2(""));
    EXPECT_FALSE(next->p_IsEnabled2("Can_Drag"));
}

// While a level's flags are installed, the whole game asks them; once the
// level is gone every flag answers its default again.
TEST(LevelFlagsOfALevel, InstalledFlagsAreTheGamesUntilTheLevelGoes) {
    {
        Ref<c_Level> level = c_Level::m_new2();
        level->m_flags->p_Disable(c_LevelFlag::m_EGG_LAYING);
        c_LevelFlags::m_SetCurrent(level->m_flags);
        EXPECT_FALSE(bb_levelflags_IsEnabled(c_LevelFlag::m_EGG_LAYING));
    }
    EXPECT_TRUE(bb_levelflags_IsEnabled(c_LevelFlag::m_EGG_LAYING));
    c_LevelFlags::m_SetCurrent(nullptr);
}
