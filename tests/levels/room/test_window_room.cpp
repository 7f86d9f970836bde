// A generated room decorated by the shipped stamps, with a creature at its
// start point, drawn in a dish through the real renderer (Mesa's software GL
// under Xvfb in the test run). Saves a screenshot into $VT_TEST_SHOTS when
// set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "content/lightscripts.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "engine/graphics2.h"
#include "levels/liveroom.h"
#include "levels/roomgenerator.h"
#include "levels/roomrules.h"
#include "levels/tileset.h"
#include "room_fixture.h"
#include "scene2d/bmpfile.h"
#include "scene2d/zelcanvas.h"
#include "tests/levels/room_util.h"
#include "tests/support/host_window.h"
#include "tests/support/screenshot.h"

namespace {

constexpr int32_t kW = 600, kH = 450;  // a room of 12 by 9 tiles, one pixel a world pixel

struct Rgb {
    int r, g, b;
};

// How many pixels within r screen pixels of the world point pass the test.
template <class Test>
int CountNear(const std::vector<uint8_t>& px, c_ZelCanvas& canvas, const c_Vector2& world, int r, Test test) {
    Ref<c_Vector2> s = canvas.p_LayerToScreen(world, canvas.p_GetLayer("main"));
    int n = 0;
    for (int y = static_cast<int>(s->p_y()) - r; y <= static_cast<int>(s->p_y()) + r; ++y)
        for (int x = static_cast<int>(s->p_x()) - r; x <= static_cast<int>(s->p_x()) + r; ++x) {
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            const uint8_t* p =
                &px[((static_cast<size_t>(kH) - 1 - static_cast<size_t>(y)) * kW + static_cast<size_t>(x)) * 4];
            if (test(Rgb{p[0], p[1], p[2]})) ++n;
        }
    return n;
}

TEST(WindowRoom, AGeneratedRoomWithStampedDecorationsAndACreatureIsDrawnInADish) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    c_Tileset::m_Clear();
    c_LightScriptInterface::m_InitGlobals();
    bb_graphics2_InitNacre2();
    Ref<c_ZelCanvas> canvas = c_ZelCanvas::m_new();
    canvas->p_SetSize(kW, kH);
    for (const auto& [name, priority, isStatic] :
         std::vector<std::tuple<const char*, int, bool>>{{"static_back", -3, true},
                                                         {"main_back", -2, false},
                                                         {"static", 1, true},
                                                         {"static_front", 2, true},
                                                         {"main_front", 3, false},
                                                         {"static_forefront", 4, true}})
        canvas->p_AddDrawLayer(name, priority, isStatic, 1);
    canvas->m_cameraDist = 0.0f;  // one world pixel a screen pixel
    canvas->p_CenterOn2(c_Vector2(kW / 2.0f, kH / 2.0f), "main");

    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    dish->m_canvas = canvas;
    Ref<c_LevelFlags> level = c_LevelFlags::m_new();  // a running level: stamps place creatures and eggs
    c_LevelFlags::m_SetCurrent(level);
    Ref<c_RoomGenerator> model = MakeRoom(8, 12, 9);
    model->m_stamps = {"reef", "grotto", "ocean", "start"};
    vt_test::LogCapture log;
    RoomSeedGuard seed(8);
    Ref<c_Room> room = model->p_GenerateRoom(dish.get(), true);
    ASSERT_TRUE(room->p_HasMarker("start"));
    const Ref<c_Vector2> start = room->p_GetMarker("start");
    const int32_t id = bb_roomrules_PlaceCreature(dish.get(), bb_roomrules_CreatureText("drifter"), false, *start);
    ASSERT_GT(id, 0);
    c_Creature* creature = dish->p_GetCreatureByID(id);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    EXPECT_FALSE(c_Item::m_ItemsOf(dish.get()).empty());

    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    for (int frame = 0; frame < 20; ++frame) {
        dish->p_Update();
        canvas->p_StartDraw();
        canvas->p_Clear2(0.02f, 0.1f, 0.25f, 1.0f);
        dish->p_Draw3();
        canvas->p_EndDraw();
    }
    canvas->p_ReadPixels(0, 0, kW, kH, px);
    vt_test::SaveShot(*canvas, "stamped_room.bmp");

    // Solid border cells without a floor show the terrain colour (79, 63, 44)
    // at their sites; open cells mostly show the water.
    auto terrain = [](Rgb c) { return std::abs(c.r - 79) < 8 && std::abs(c.g - 63) < 8 && std::abs(c.b - 44) < 8; };
    auto water = [](Rgb c) { return c.r < 12 && c.g < 35 && c.b > 55; };
    int walls = 0, wallsSeen = 0, open = 0, openSeen = 0;
    for (const auto& c : model->m_cells) {
        if (c->m_fill && c->m_border && !c->m_floor) {
            ++walls;
            wallsSeen += CountNear(px, *canvas, c->m_site, 1, terrain) == 9 ? 1 : 0;
        } else if (!c->m_fill && !c->m_back) {
            ++open;
            openSeen += CountNear(px, *canvas, c->m_site, 1, water) == 9 ? 1 : 0;
        }
    }
    ASSERT_GT(walls, 0);
    ASSERT_GT(open, 0);
    EXPECT_GT(wallsSeen, walls * 3 / 4) << wallsSeen << " of " << walls;
    EXPECT_GT(openSeen, open / 3) << openSeen << " of " << open;
    // The creature is drawn where it floats now: not water.
    const Ref<c_Vector2> at = creature->p_GetPosition();
    EXPECT_GT(CountNear(px, *canvas, *at, 3, [&](Rgb c) { return !water(c); }), 25);
    c_Tileset::m_Clear();
}

}  // namespace
