// Tiles of the reef set drawn in a dish through the real renderer (Mesa's
// software GL under Xvfb in the test run): static rocks, plants as items
// following their bodies, and weed swaying on the back layer. Saves a
// screenshot into $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "content/lightscripts.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "engine/graphics2.h"
#include "levels/liveroom.h"
#include "levels/tileset.h"
#include "scene2d/bmpfile.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/host_window.h"
#include "tests/support/screenshot.h"
#include "tiles_util.h"

namespace {

constexpr int32_t kW = 320, kH = 240;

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

TEST(WindowTiles, ReefTilesAreDrawnInADish) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    vt_test::SeedGuard seed;
    bb_random_Seed = 2026;
    c_Tileset::m_Clear();
    c_LightScriptInterface::m_InitGlobals();
    bb_graphics2_InitNacre2();
    Ref<c_ZelCanvas> canvas = c_ZelCanvas::m_new();
    canvas->p_SetSize(kW, kH);
    canvas->p_AddDrawLayer("main_back", -10, false, 1);
    canvas->p_AddDrawLayer("static", -5, true, 1);
    canvas->m_cameraDist = 0.0f;  // one world pixel a screen pixel
    canvas->p_CenterOn2(c_Vector2(kW / 2.0f, kH / 2.0f), "main");

    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    dish->m_canvas = canvas;
    Ref<c_Room> room = c_Room::m_new();
    c_Room::m_SetDishRoom(dish.get(), room);

    vt_test::LogCapture log;
    const c_Vector2 rockAt(70.0f, 170.0f), plantAt(250.0f, 80.0f), weedAt(160.0f, 130.0f);
    ASSERT_GT(bb_tileset_PlaceFromBatch(dish.get(), "reef", "weed", weedAt), 0);
    ASSERT_GT(bb_tileset_PlaceFromBatch(dish.get(), "reef", "rock", rockAt), 0);
    const int32_t plant = bb_tileset_PlaceFromBatch(dish.get(), "reef", "plant", plantAt);
    ASSERT_GT(plant, 0);
    EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    ASSERT_TRUE(dish->p_GetItemByID(plant));

    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    for (int frame = 0; frame < 30; ++frame) {
        dish->p_Update();
        canvas->p_StartDraw();
        canvas->p_Clear2(0.02f, 0.1f, 0.25f, 1.0f);
        dish->p_Draw3();
        canvas->p_EndDraw();
    }
    canvas->p_ReadPixels(0, 0, kW, kH, px);
    vt_test::SaveShot(*canvas, "reef_tiles.bmp");
    // The rock is grey, the plant green, the weed a darker green; the water
    // around them keeps the clear colour.
    auto grey = [](Rgb c) { return c.r > 60 && std::abs(c.r - c.g) < 30 && std::abs(c.g - c.b) < 40; };
    auto green = [](Rgb c) { return c.g > c.r + 30 && c.g > c.b + 20; };
    auto water = [](Rgb c) { return c.r < 20 && c.g < 40 && c.b > 50; };
    EXPECT_GT(CountNear(px, *canvas, rockAt, 6, grey), 100);
    const b2Vec2 p = dish->p_GetItemByID(plant)->m_body->GetPosition();
    EXPECT_GT(CountNear(px, *canvas, c_Vector2(p.x, p.y), 5, green), 60);
    EXPECT_GT(CountNear(px, *canvas, weedAt, 12, green), 10);
    EXPECT_EQ(CountNear(px, *canvas, c_Vector2(10.0f, 10.0f), 5, water), 121);
    c_Tileset::m_Clear();
}

}  // namespace
