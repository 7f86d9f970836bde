// A limb drawing latched onto a creature in water, drawn through the real
// renderer, then cut off again. Saves screenshots into $VT_TEST_SHOTS when
// set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "limbbody_util.h"
#include "scene2d/bmpfile.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/host_window.h"
#include "tests/support/screenshot.h"

namespace {

constexpr int32_t kW = 320, kH = 240;

void Shot(c_ZelCanvas& canvas, const std::string& name) { vt_test::SaveShot(canvas, name); }

// The red channel of the pixel under a world point (the layer is in pixels).
int Red(const std::vector<uint8_t>& px, const b2Vec2& at) {
    const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
    if (x < 0 || x >= kW || y < 0 || y >= kH) return -1;
    return px[(static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4];
}

TEST(WindowLimb, ALatchedLimbIsDrawnWithItsCreatureAndGoesWhenCut) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    Ref<c_ZelCanvas> canvas = c_ZelCanvas::m_new();
    canvas->p_SetSize(kW, kH);
    Ref<c_DrawLayer> layer = canvas->p_GetLayer("hud");  // units are pixels

    vt_test::LimbBench bench;
    Ref<c_Creature> cr = vt_test::CoreCreature(bench.dish.get());
    const c_Vector2 home(110.0f, 120.0f);
    cr->p_SetPositionAndAngle2(home, 0.0f);
    ASSERT_EQ(bench.Build(vt_test::FixtureDrawing("arm.svg"), 1.5f), 0);
    c_Branch* root = bench.limb->m_parts.at(0);
    c_Branch* arm = bench.limb->m_parts.at(1);
    // The root's middle goes to the core's right edge plus half its width
    // (less a little overlap); the limb's place is the drawing's origin,
    // which lies by the root's offset (20, 20) × 1.5 from the root.
    const c_Vector2 at(110.0f + 22.0f + 30.0f - 5.0f - 30.0f, 120.0f - 30.0f);
    bench.limb->p_SetPositionAndAngle2(&at, 0.0f);
    EXPECT_NEAR(root->m_body->GetPosition().x, 157.0f, 1e-3f);
    EXPECT_NEAR(root->m_body->GetPosition().y, 120.0f, 1e-3f);
    bench.limb->p_LatchToCreature(cr.get(), cr->m_core, false);
    ASSERT_EQ(cr->m_branches.size(), 3u);

    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    auto frames = [&](int32_t n) {
        for (int32_t f = 0; f < n; ++f) {
            bench.dish->p_Update();
            bench.dish->p_Step();
            canvas->p_StartDraw();
            canvas->p_Clear2(0.0f, 0.05f, 0.2f, 1.0f);
            cr->p_DrawBody(layer);
            canvas->p_EndDraw();
        }
        canvas->p_ReadPixels(0, 0, kW, kH, px);
    };
    frames(20);
    // Core, limb root and arm are drawn in the part colour over the water.
    EXPECT_NEAR(Red(px, cr->m_core->m_body->GetPosition()), 201, 12);
    EXPECT_NEAR(Red(px, root->m_body->GetPosition()), 201, 12);
    const b2Vec2 armAt = arm->m_body->GetPosition();
    EXPECT_NEAR(Red(px, armAt), 201, 12);
    Shot(*canvas, "limb_latched.bmp");

    // Cut off, the limb is no longer the creature's to draw; the core stays.
    Ref<c_Limb> cut = c_LimbEmbodyment::m_MakeLimbFromCreatureBranch(cr.get(), root);
    ASSERT_TRUE(cut);
    frames(1);
    EXPECT_NEAR(Red(px, cr->m_core->m_body->GetPosition()), 201, 12);
    EXPECT_LT(Red(px, arm->m_body->GetPosition()), 40);
    Shot(*canvas, "limb_cut.bmp");
    cut->p_Destroy();
}

}  // namespace
