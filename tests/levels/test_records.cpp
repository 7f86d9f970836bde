// Placed records of a room: group ids and current points.
#include <gtest/gtest.h>

#include <set>

#include "room_util.h"
#include "scene2d/functions.h"

// The two draws at the top foretell the sequence: once the seed is set back to 555, p_DrawGroupId
// first meets the id the tile already holds, so it must go on to the second.
TEST(RoomGroupIds, ATakenIdIsDrawnAgain) {
    RoomSeedGuard guard(555);
    const int32_t first = bb_functions_Rand(10000, 99999);
    const int32_t second = bb_functions_Rand(10000, 99999);
    ASSERT_NE(first, second);
    bb_random_Seed = 555;
    auto model = c_RoomGenerator::m_new();
    model->m_tiles.push_back(c_RoomTile::m_Create("s", "t", c_Vector2(0, 0)));
    model->m_tiles.back()->m_groupId = first;
    EXPECT_TRUE(model->p_GroupIdInUse(first));
    EXPECT_EQ(model->p_DrawGroupId(), second);
    // Without the clash the first draw is kept.
    bb_random_Seed = 555;
    EXPECT_EQ(bb_roomgenerator_DrawGroupId([](int32_t) { return false; }), first);
}

TEST(RoomGroupIds, TheLastFreeIdIsFoundAndAFullRangeGivesZero) {
    RoomSeedGuard guard(9);
    // The lambda answers whether an id is taken, so here one id alone is free. The three cases are
    // the lowest id, one in the middle and the highest, 99998.
    for (int32_t freeId : {10000, 54321, 99998}) {
        EXPECT_EQ(bb_roomgenerator_DrawGroupId([freeId](int32_t id) { return id != freeId; }), freeId);
    }
    // Starting from -1 shows that the 0 checked below came from the call.
    int32_t got = -1;
    const std::string log = CaptureLog([&] { got = bb_roomgenerator_DrawGroupId([](int32_t) { return true; }); });
    EXPECT_EQ(got, 0);
    EXPECT_NE(log.find("| ERROR: every group id from 10000 to 99998 is taken"), std::string::npos) << log;
}

TEST(RoomGroupIds, DrawsStayInTheirRange) {
    RoomSeedGuard guard(31337);
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        // The id is inserted after the call returns, so the lambda sees earlier ids only.
        const int32_t id = bb_roomgenerator_DrawGroupId([&seen](int32_t id) { return seen.count(id) > 0; });
        EXPECT_GE(id, 10000);
        EXPECT_LE(id, 99998);
        EXPECT_TRUE(seen.insert(id).second) << "an id in use is never handed out again";
    }
}

TEST(RoomCurrents, PointsAreAddedWithWidth24AndRemovedEverywhere) {
    auto current = c_RoomWaterCurrent::m_Create();
    c_Vector2 where(10, 20);
    auto p = current->p_AddPoint(where);
    where.p_Set11(0, 0);
    EXPECT_TRUE(p->m_position.p_Equals8(10, 20)) << "the point keeps its own copy";
    EXPECT_EQ(p->m_width, 24.0f);
    // The same point now stands in the list twice. Removing it must drop both entries, which
    // leaves the point at (1, 1) alone.
    current->m_points.push_back(p);
    current->p_AddPoint(c_Vector2(1, 1));
    current->p_RemovePoint(p.get());
    ASSERT_EQ(current->m_points.size(), 1u);
    EXPECT_TRUE(current->m_points[0]->m_position.p_Equals8(1, 1));
}

TEST(RoomMarkers, ASecondMarkerOfOneNameKeepsOnlyTheSecondPosition) {
    auto model = c_RoomGenerator::m_new();
    model->p_SetMarker("gate", c_Vector2(1, 1));
    model->p_SetMarker("gate", c_Vector2(2, 3));
    ASSERT_EQ(model->m_markers.size(), 1u);
    EXPECT_TRUE(model->p_GetMarker("gate")->m_position.p_Equals8(2, 3));
}
