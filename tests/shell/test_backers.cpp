/*
 * Feeds tab-separated text to m_Load and checks how its rows are split into nemeses and plain
 * backers. The tests share static state: the text map, the cache of loaded line sets and the
 * current c_BackerData. The fixture clears all three after each test, because a set left in the
 * cache would be used again in place of the next test's text.
 */
#include <gtest/gtest.h>

#include "scene2d/asset.h"
#include "shell/backers.h"
#include "shell/lineset.h"

namespace {

class Backers : public testing::Test {
protected:
    // Stdout stays captured until TearDown, so a test here must not start a capture of its own:
    // googletest allows one at a time.
    void SetUp() override {
        testing::internal::CaptureStdout();
        c_LineSet::m_loadedSetMap.reset();
        c_Asset::m_txtMap.clear();
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        c_LineSet::m_loadedSetMap.reset();
        c_Asset::m_txtMap.clear();
        c_BackerData::m_main.reset();
    }
    static std::vector<std::string> names(const std::vector<Ref<c_BackerCharacter>>& list) {
        std::vector<std::string> out;
        for (const auto& c : list) out.push_back(c->m_name);
        return out;
    }
};

}  // namespace

// An id counts as a nemesis when it begins with that word in upper or lower case: nem is too
// short, and friend_nemesis has it too late. Both lists keep the row order.
TEST_F(Backers, RowsAreSortedByTheirId) {
    c_Asset::m_txtMap["lines/backer.csv"] =
        "nemesis_01\tGulvar\t0\t\nNEMESIS\tShouty\t0\t\nnem\tShort\t0\t\nbacker\tAda\t0\t\n"
        "Nemesis-two\tVex\t0\t\nfriend_nemesis\tBo\t0\t\n";
    c_BackerData::m_Load();
    ASSERT_TRUE(c_BackerData::m_main);
    EXPECT_EQ(names(c_BackerData::m_main->m_nemeses), (std::vector<std::string>{"Gulvar", "Shouty", "Vex"}));
    EXPECT_EQ(names(c_BackerData::m_main->m_backers), (std::vector<std::string>{"Short", "Ada", "Bo"}));
    for (const auto& c : c_BackerData::m_main->m_nemeses) EXPECT_EQ(c->m_kind, 1);
    for (const auto& c : c_BackerData::m_main->m_backers) {
        EXPECT_EQ(c->m_kind, 0);
        ASSERT_TRUE(c->m_line);
        EXPECT_FALSE(c->m_line->m_sound) << "backer lines are not buffered";
    }
    // The set is a voice-line set like any other.
    EXPECT_EQ(c_LineSet::m_GetLine("BACKER", "backer"), c_BackerData::m_main->m_backers[1]->m_line);
}

TEST_F(Backers, LoadingAgainGivesFreshListsOfTheSameSet) {
    c_Asset::m_txtMap["lines/backer.csv"] = "nemesis\tA\t0\t\nb\tB\t0\t\n";
    c_BackerData::m_Load();
    Ref<c_BackerData> first = c_BackerData::m_main;
    c_BackerData::m_Load();
    EXPECT_NE(c_BackerData::m_main, first);
    EXPECT_EQ(c_BackerData::m_main->m_nemeses.size(), 1u);
    EXPECT_EQ(c_BackerData::m_main->m_backers.size(), 1u);
    // The lists are rebuilt, but their lines are the same objects from the cached set.
    EXPECT_EQ(c_BackerData::m_main->m_backers[0]->m_line, first->m_backers[0]->m_line);
}

TEST_F(Backers, AMissingSetLeavesBothListsEmpty) {
    c_Asset::m_txtMap["lines/backer.csv"] = "";
    c_BackerData::m_Load();
    ASSERT_TRUE(c_BackerData::m_main);
    EXPECT_TRUE(c_BackerData::m_main->m_nemeses.empty());
    EXPECT_TRUE(c_BackerData::m_main->m_backers.empty());
}

TEST_F(Backers, TheShippedListHasOneNemesis) {
    c_BackerData::m_Load();
    ASSERT_TRUE(c_BackerData::m_main);
    EXPECT_EQ(c_BackerData::m_main->m_nemeses.size(), 1u);
    EXPECT_GE(c_BackerData::m_main->m_backers.size(), 2u);
}
