// The world map drawn through the real renderer (Mesa's software GL under
// Xvfb in the test run): the shipped picture, an unlocked dot in the
// compass's colours, a locked one in its greys, and the alert badge over a
// highlighted one. Saves a screenshot into $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics2.h"
#include "gui/zelguigraphic.h"
#include "levels/leveldot.h"
#include "levels/maplayer.h"
#include "levels/mapwindow.h"
#include "scene2d/asset.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/host_window.h"
#include "tests/support/log_capture.h"
#include "tests/support/map_standin.h"
#include "tests/support/screenshot.h"

namespace {

constexpr int32_t kW = 800, kH = 600;
const std::string kIndex = "levels/scripts.txt";

struct Rgb {
    int r, g, b;
};

// How many pixels of the box around (cx, cy) pass the test.
int CountAround(const std::vector<uint8_t>& px, float cx, float cy, int rx, int y0, int y1,
                const std::function<bool(Rgb)>& test) {
    int n = 0;
    for (int y = static_cast<int>(cy) + y0; y <= static_cast<int>(cy) + y1; ++y)
        for (int x = static_cast<int>(cx) - rx; x <= static_cast<int>(cx) + rx; ++x) {
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            const uint8_t* p =
                &px[((static_cast<size_t>(kH) - 1 - static_cast<size_t>(y)) * kW + static_cast<size_t>(x)) * 4];
            if (test(Rgb{p[0], p[1], p[2]})) ++n;
        }
    return n;
}

}  // namespace

TEST(WindowWorldMap, DotsShowTheirIconTheirLockedLookAndTheBadgeOnThePicture) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    c_ZelCanvas::m_fontPath = "gfx/fonts/";
    Ref<c_ZelCanvas> canvas = c_ZelCanvas::m_new();
    canvas->p_SetSize(kW, kH);
    canvas->p_AddDrawLayer("tooltips", 55, false, 1)->m_screenFixed = true;

    vt_test::StandinLevels levels;
    levels.table = {{"free.mc", {"Free", "", -0.5f, 0}},
                    {"locked.mc", {"Locked", "", 0.5f, 0, "", true}},
                    {"fresh.mc", {"Fresh", "", 0, 0.5f, "", false, true}}};
    c_Asset::m_txtMap[kIndex] = "free.mc\nlocked.mc\nfresh.mc\n";
    auto map = c_MapWindow::m_new();
    {
        vt_test::LogCapture log;
        for (int i = 0; i < 100 && !map->m_loaded; ++i) map->p_UpdateLoading();
        EXPECT_EQ(log.Count("ERROR"), 0) << log.Text();
    }
    c_Asset::m_txtMap.erase(kIndex);
    ASSERT_TRUE(map->m_loaded);
    const Ref<c_MapLayer>& world = map->m_layers[0];
    EXPECT_EQ(world->p_NaturalSize().p_x(), 768);
    EXPECT_EQ(world->p_NaturalSize().p_y(), 448);
    for (int i = 0; i < 3; ++i) map->p_Update2(canvas);

    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    canvas->p_StartDraw();
    canvas->p_Clear2(21.0f / 255, 33.0f / 255, 28.0f / 255, 1);
    map->p_Draw5(canvas);
    canvas->p_EndDraw();
    canvas->p_ReadPixels(0, 0, kW, kH, px);
    vt_test::SaveShot(*canvas, "world_map_dots.bmp");

    auto at = [&](const std::string& name) {
        for (const auto& dot : world->m_dots)
            if (dot->m_name == name) return c_Vector2(dot->p_pos()->p_x(), dot->p_pos()->p_y());
        ADD_FAILURE() << name;
        return c_Vector2(0, 0);
    };
    const c_Vector2 free = at("Free"), locked = at("Locked"), fresh = at("Fresh");
    EXPECT_FLOAT_EQ(free.p_x(), kW / 2 - 192);
    EXPECT_FLOAT_EQ(fresh.p_y(), kH / 2 + 112);
    auto needle = [](Rgb c) { return c.r > 170 && c.g < 120 && c.b < 110; };            // #d8513f
    auto rim = [](Rgb c) { return c.r > 180 && c.g > 160 && c.b > 100 && c.b < 170; };  // #d8c48a
    auto grey = [](Rgb c) { return std::abs(c.r - c.g) < 14 && std::abs(c.g - c.b) < 14 && c.r > 45 && c.r < 170; };
    auto amber = [](Rgb c) { return c.r > 220 && c.g > 150 && c.g < 225 && c.b < 120; };  // the badge
    // The unlocked compass: its red needle and its golden rim.
    EXPECT_GT(CountAround(px, free.p_x(), free.p_y(), 4, -14, -2, needle), 5);
    EXPECT_GT(CountAround(px, free.p_x(), free.p_y(), 20, -20, 20, rim), 20);
    // The locked one shows only its greys.
    EXPECT_EQ(CountAround(px, locked.p_x(), locked.p_y(), 20, -20, 20, needle), 0);
    EXPECT_EQ(CountAround(px, locked.p_x(), locked.p_y(), 20, -20, 20, rim), 0);
    EXPECT_GT(CountAround(px, locked.p_x(), locked.p_y(), 20, -20, 20, grey), 200);
    // The badge over the highlighted dot, and none over the others.
    EXPECT_GT(CountAround(px, fresh.p_x(), fresh.p_y(), 14, -50, -14, amber), 20);
    EXPECT_EQ(CountAround(px, free.p_x(), free.p_y(), 14, -50, -14, amber), 0);
    // The sea around them.
    auto sea = [](Rgb c) { return c.b >= 45 && c.b > c.r + 20 && c.b > c.g; };
    EXPECT_GT(CountAround(px, kW / 2.0f, kH / 2.0f - 150, 40, -20, 20, sea), 40 * 2 * 40 / 2);
}
