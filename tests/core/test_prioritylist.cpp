/*
 * Fills lists of strings, ints and object references by priority and checks the order in which
 * they are flattened or popped. Lower numbers come first, and within one priority the order of
 * adding counts unless an item was put at the front.
 */
#include "core/prioritylist.h"

#include <gtest/gtest.h>

#include <list>

TEST(PriorityList, FlattenOrdersByPriorityThenInsertion) {
    auto pl = c_PriorityList::m_new();
    pl->p_AddAt("a", 5, false);
    pl->p_AddAt("b", 5, false);
    pl->p_AddAt("c", -2, false);
    EXPECT_EQ(pl->p_Flatten(), (std::list<std::string>{"c", "a", "b"}));
    // The true puts it at the front of its own priority: ahead of "a" and "b", but still after "c"
    // at -2.
    pl->p_AddAt("d", 5, true);
    EXPECT_EQ(pl->p_Flatten(), (std::list<std::string>{"c", "d", "a", "b"}));
    EXPECT_EQ(pl->p_FlattenToStack(), (std::vector<std::string>{"c", "d", "a", "b"}));
}

TEST(PriorityList, Highest) {
    auto pl = c_PriorityList5::m_new();
    EXPECT_EQ(pl->p_Highest(), -1);
    pl->p_AddAt5(1, 3);
    pl->p_AddAt5(2, 9);
    EXPECT_EQ(pl->p_Highest(), 9);
    pl->p_ClearAt(9);
    pl->p_ClearAt(3);
    // A list whose single priority is -7 also answers -1, so -1 does not prove that it is empty.
    pl->p_AddAt5(1, -7);
    EXPECT_EQ(pl->p_Highest(), -1);
}

TEST(PriorityList, PopLowTakesFifoWithinAPriority) {
    auto pl = c_PriorityList5::m_new();
    pl->p_AddAt5(10, 4);
    pl->p_AddAt5(11, 4);
    pl->p_AddAt5(12, 7);
    std::vector<int32_t> out;
    while (!pl->p_IsEmpty()) out.push_back(pl->p_PopLow());
    EXPECT_EQ(out, (std::vector<int32_t>{10, 11, 12}));
    pl->p_AddAt5(1, 0, true);
    pl->p_AddAt5(2, 0, true);
    EXPECT_EQ(pl->p_PopAt(0), 2);  // added at the front: last in, first out
}

TEST(PriorityList, PopOnEmptyPrintsAndChangesNothing) {
    auto pl = c_PriorityListOf<Ref<c_Object>>::m_new();
    testing::internal::CaptureStdout();
    EXPECT_EQ(pl->p_PopLow(), nullptr);
    EXPECT_EQ(pl->p_PopAt(3), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("tried to pop an empty priority list"), std::string::npos);
    EXPECT_TRUE(pl->p_IsEmpty());
    // an empty list registered by p_GetList is present but pops nothing
    pl->p_GetList(2);
    // Emptiness is judged by the registered priorities, not by the items in them, so a caller can
    // see a list that is not empty and still pop null.
    EXPECT_FALSE(pl->p_IsEmpty());
    testing::internal::CaptureStdout();
    EXPECT_EQ(pl->p_PopAt(2), nullptr);
    testing::internal::GetCapturedStdout();
}

TEST(PriorityList, GetListSharesTheStoredListAndClearing) {
    auto pl = c_PriorityList::m_new();
    // The push goes through the returned reference into the stored list; with a copy, "x" would be
    // lost.
    pl->p_GetList(1).push_back("x");
    pl->p_AddAt("y", 1);
    EXPECT_EQ(pl->p_Flatten(), (std::list<std::string>{"x", "y"}));
    pl->p_ClearAt(42);  // absent: nothing changes
    EXPECT_EQ(pl->p_Flatten().size(), 2u);
    pl->p_Clear();
    EXPECT_TRUE(pl->p_IsEmpty());
}
