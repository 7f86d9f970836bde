// The stamps shipped in data/stamps: every one runs on generated rooms
// without an error line and places what it is for.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/lightscripts.h"
#include "content/scripthandler.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "levels/liveroom.h"
#include "levels/roomgenerator.h"
#include "levels/tileset.h"
#include "room_fixture.h"
#include "scene2d/asset.h"
#include "scene2d/sprite.h"
#include "tests/levels/room_util.h"

namespace {

using vt_test::LogCapture;

// Building one runs a single stamp from start to finish: it sets up a level and a dish, generates
// a room with that stamp and keeps what was logged, so a test only has to look at the results.
struct ShippedRoom {
    // A running level, so stamps place their creatures and eggs too.
    Ref<c_LevelFlags> level = c_LevelFlags::m_new();
    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_RoomGenerator> model;
    Ref<c_Room> room;
    std::string log;

    ShippedRoom(int32_t seed, const std::string& stamp) {
        dish->m_canvas = vt_test::RoomCanvas();
        // The current level, the canvas and the script globals are all in place before
        // p_GenerateRoom runs the stamp, which draws on them.
        c_LevelFlags::m_SetCurrent(level);
        c_LightScriptInterface::m_InitGlobals();
        model = MakeRoom(seed, 24, 18);
        model->m_stamps = {stamp};
        RoomSeedGuard guard(seed);
        // Begins after the room model is made, so the log holds the lines of p_GenerateRoom and
        // not those of MakeRoom. The text is copied out because the capture ends with the
        // constructor.
        LogCapture capture;
        room = model->p_GenerateRoom(dish.get(), true);
        log = capture.Text();
    }
    // Room sprites and items that carry a tile placement's group id.
    int Placements() const {
        // A set, so that a tile made of several sprites counts once, as does an item that shares
        // its id with sprites. Wall sprites have small ids taken from their cell's index and fall
        // below the limit of 10000.
        std::set<int32_t> ids;
        for (const auto* list : {&room->m_staticSprites, &room->m_dynamicSprites})
            for (const auto& s : *list)
                if (s->m_groupId >= 10000) ids.insert(s->m_groupId);
        for (const c_Item* item : c_Item::m_ItemsOf(dish.get())) ids.insert(item->m_id);
        return static_cast<int>(ids.size());
    }
};

// Called while the parameterised tests are being registered, so a new stamp file is tested without
// being named here.
std::vector<std::string> ShippedStamps() {
    LogCapture quiet;
    return bb_scripthandler_GetScriptFileList("stamps/", ".mc");
}

// Tilesets are kept in shared state. Clearing them before and after makes each case load its own
// and leaves none for later tests.
class ShippedStamp : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { c_Tileset::m_Clear(); }
    void TearDown() override { c_Tileset::m_Clear(); }
};

TEST_P(ShippedStamp, RunsOnGeneratedRoomsWithoutAnErrorLine) {
    int creaturesAndEggs = 0;
    for (int32_t seed : {3, 11, 40}) {
        ShippedRoom r(seed, GetParam());
        creaturesAndEggs += static_cast<int>(r.dish->m_creatures.size());
        for (const c_Item* item : c_Item::m_ItemsOf(r.dish.get()))
            creaturesAndEggs += dynamic_cast<const c_ItemEgg*>(item) ? 1 : 0;
        EXPECT_EQ(r.log.find("ERROR"), std::string::npos) << GetParam() << " seed " << seed << "\n" << r.log;
        // This stamp is judged by its marker, not by placements, and the marker must lie in open
        // water.
        if (GetParam() == "start.mc") {
            // Has to stop here when the marker is missing, because p_GetMarker would return the
            // origin and the cell check would examine the wrong place.
            ASSERT_TRUE(r.room->p_HasMarker("start"));
            const Ref<c_Vector2> at = r.room->p_GetMarker("start");
            const c_VoronoiPolygon* cell = r.model->p_CellAt(*at);
            ASSERT_NE(cell, nullptr);
            EXPECT_FALSE(cell->m_fill);
        } else {
            EXPECT_GT(r.Placements(), 0) << GetParam() << " seed " << seed << " placed nothing";
        }
    }
    // Open water brings drifters and jetter eggs now and then.
    if (GetParam() == "ocean.mc") {
        // Summed over the three seeds, since a single room may well get none.
        EXPECT_GT(creaturesAndEggs, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Data, ShippedStamp, testing::ValuesIn(ShippedStamps()),
                         [](const auto& info) { return vt_test::CaseName(info.param); });

// Reads the scripts as text without running them. The flags add up over all stamps, so each
// feature has to appear in at least one of them.
TEST(ShippedStamps, EveryDecorationTilesetHasAStampAndOneUsesFloorsAndCeilings) {
    std::set<std::string> tilesets;
    bool floors = false, ceilings = false, creature = false, egg = false, marker = false;
    for (const std::string& name : ShippedStamps()) {
        const std::string text = c_Asset::m_txt("stamps/" + name);
        ASSERT_FALSE(text.empty()) << name;
        // The quotes belong to the names, so only an assignment spelled exactly like room.tileset
        // = "reef" is found.
        for (const char* set : {"\"reef\"", "\"ocean\""})
            if (text.find(std::string("room.tileset = ") + set) != std::string::npos) tilesets.insert(set);
        floors = floors || text.find("\"floor\"") != std::string::npos;
        ceilings = ceilings || text.find("\"ceiling\"") != std::string::npos;
        creature = creature || text.find("room.creature(") != std::string::npos;
        egg = egg || text.find("room.egg(") != std::string::npos;
        marker = marker || text.find("room.marker(") != std::string::npos;
    }
    EXPECT_EQ(tilesets, (std::set<std::string>{"\"reef\"", "\"ocean\""}));
    EXPECT_TRUE(floors && ceilings && creature && egg && marker);
}

}  // namespace
