// A small creature swimming live in water, drawn through the real renderer
// (Mesa's software GL under Xvfb in the test run). Saves a screenshot into
// $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "creature_helpers.h"
#include "engine/app.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "geom/timer.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "scene2d/bmpfile.h"
#include "scene2d/sprite.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/host_window.h"
#include "tests/support/screenshot.h"

using creature_test::SquarePart;

namespace {

constexpr int32_t kW = 320, kH = 240;

TEST(WindowCreature, ASmallCreatureSwimsLiveAndIsDrawn) {
    // Drawing needs a real GL context, so a machine without a display skips the test instead of
    // failing it.
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    Ref<c_ZelCanvas> canvas = c_ZelCanvas::m_new();
    canvas->p_SetSize(kW, kH);
    Ref<c_DrawLayer> layer = canvas->p_GetLayer("hud");  // units are pixels

    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    b2World* w = dish->m_physics->m_world.get();
    auto core = SquarePart(w, 140.0f, 120.0f, 30.0f);
    auto arm = SquarePart(w, 170.0f, 120.0f, 30.0f);
    cr->p_AddBranch(core);
    cr->m_core = core.get();
    arm->p_SetParent2(core.get(), false);
    cr->p_AddBranch(arm);
    arm->p_SetColor5(*c_ZelColor::m_new(0.2f, 0.6f, 0.9f, 1.0f));
    // 15 is half the 30 between the two centres (x 140 and 170), which puts the hinge midway
    // between the parts.
    const b2Vec2 hingeAt(15.0f, 0.0f);
    cr->p_AddJoint(dish->m_physics->p_RevolveSpringBodies(core->m_body, arm->m_body, &hingeAt, 2000.0f, 45.0f, 1.0f));
    Ref<c_Muscle> m = c_Muscle::m_new();
    m->p_Init15(cr->m_brain);
    m->p_CreateNeuron(90.0f);
    cr->p_AddMuscle(m);
    // Both ends sit 15 to the same side of the line through the hinge. A pull along that line
    // itself would have no leverage to turn the arm.
    m->p_AddMotorUnit(core->m_body, arm->m_body, b2Vec2(10.0f, -15.0f), b2Vec2(-10.0f, -15.0f));
    ASSERT_TRUE(m->m_neuron);

    // Four bytes per pixel: 320 * 240 * 4 = 307200.
    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    const float startAngle = arm->m_body->GetAngle();
    for (int frame = 0; frame < 60; ++frame) {
        dish->p_Update();
        // Stimulate the motor soma for the first half second.
        if (frame < 30) {
            const Ref<c_Biobit>& n = m->m_neuron;
            n->m_voltage = 0.0f;
            // The solver keeps its own voltage per compartment, so the value is written there as
            // well as on the biobit. The range check guards the array against a neuron that has no
            // compartment in the solver.
            if (n->m_cell && n->m_cell->m_solver && n->m_compartment >= 0 &&
                n->m_compartment < n->m_cell->m_solver->m_count)
                n->m_cell->m_solver->m_voltage[n->m_compartment] = 0.0f;
        }
        // The step comes after the stimulation so that it works from the raised voltage, which is
        // set again in each of the first 30 frames.
        dish->p_Step();
        canvas->p_StartDraw();
        canvas->p_Clear2(0.0f, 0.05f, 0.2f, 1.0f);
        cr->p_DrawBody(layer);
        canvas->p_EndDraw();
    }
    canvas->p_ReadPixels(0, 0, kW, kH, px);
    // Box2D angles are in radians, so 0.1 is a turn of about 5.7 degrees in either direction.
    EXPECT_GT(std::fabs(arm->m_body->GetAngle() - startAngle), 0.1f);  // it moved
    // The core is drawn in the default part colour where it floats now.
    const b2Vec2 c = core->m_body->GetPosition();
    const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
    // The core drifts with the swimming, so its position must be proved to be on the canvas before
    // it is used as an index.
    ASSERT_TRUE(x >= 0 && x < kW && y >= 0 && y < kH);
    // The rows read back start at the bottom while y counts from the top, hence kH - 1 - y. The
    // point (140, 120) is in row 119, at byte (119 * 320 + 140) * 4 = 152880.
    const uint8_t* p = &px[(static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4];
    // 0.79 * 255 is about 201 and 0.66 * 255 about 168. The background has red 0 and blue 51, so
    // an undrawn core cannot pass.
    EXPECT_NEAR(p[0], 201, 12);  // 0.79
    EXPECT_NEAR(p[2], 168, 12);  // 0.66
    vt_test::SaveShot(*canvas, "creature_swimming.bmp");
}

// Unpainted (white) parts are drawn in a purple whose hue steps along the
// tree; a part's sprites are white again once drawn.
TEST(WindowCreature, UnpaintedPartsAreHuedByTheirDepth) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    // The timer is a static shared with other tests and is put back on the last line. An ASSERT
    // added in between would return early and leave it null.
    const Ref<c_Timer> slow = c_Rotator::m_slowTimer;
    c_Rotator::m_slowTimer = nullptr;  // no cycling: the hue is the depth's alone
    Ref<c_ZelCanvas> canvas = c_ZelCanvas::m_new();
    canvas->p_SetSize(kW, kH);
    Ref<c_DrawLayer> layer = canvas->p_GetLayer("hud");

    Ref<c_DishEngine> dish = c_DishEngine::m_new();
    Ref<c_Creature> cr = c_Creature::m_new(dish.get());
    dish->p_AddCreature(cr);
    b2World* w = dish->m_physics->m_world.get();
    auto core = SquarePart(w, 100.0f, 120.0f, 40.0f);
    auto arm = SquarePart(w, 200.0f, 120.0f, 40.0f);
    cr->p_AddBranch(core);
    cr->m_core = core.get();
    arm->p_SetParent2(core.get(), false);
    cr->p_AddBranch(arm);
    const Ref<c_ZelColor> white = c_ZelColor::m_new(1.0f, 1.0f, 1.0f, 1.0f);
    // A part has a colour of its own from the start, so white has to be set for it to count as
    // unpainted.
    core->p_SetColor5(*white);
    arm->p_SetColor5(*white);
    // The dish is updated but not stepped, so physics does not move the parts before they are
    // sampled.
    dish->p_Update();

    std::vector<uint8_t> px(static_cast<size_t>(kW) * kH * 4);
    canvas->p_StartDraw();
    canvas->p_Clear2(0.0f, 0.0f, 0.0f, 1.0f);
    cr->p_DrawBody(layer);
    canvas->p_EndDraw();
    canvas->p_ReadPixels(0, 0, kW, kH, px);
    auto at = [&](const Ref<c_Branch>& b) {
        const b2Vec2 c = b->m_body->GetPosition();
        // The pointer goes into px, so it stays valid as long as the buffer is not resized.
        return &px[(static_cast<size_t>(kH - 1 - static_cast<int>(c.y)) * kW + static_cast<size_t>(c.x)) * 4];
    };
    const uint8_t* root = at(core);
    // 0.6 * 255 = 153 and 0.2 * 255 = 51.
    EXPECT_NEAR(root[0], 153, 12);  // (0.6, 0.2, 0.6) at depth 0
    EXPECT_NEAR(root[1], 51, 12);
    EXPECT_NEAR(root[2], 153, 12);
    const uint8_t* child = at(arm);
    // Red and blue differences are added as absolute values, so a hue shift counts whichever way
    // each channel moves.
    EXPECT_GT(std::abs(int(child[0]) - int(root[0])) + std::abs(int(child[2]) - int(root[2])), 10)
        << "one step down the tree shifts the hue";
    // A tint left on the sprites would make the part look painted at the next draw, and its hue
    // would no longer follow its depth.
    for (c_Branch* b : {static_cast<c_Branch*>(core.get()), static_cast<c_Branch*>(arm.get())})
        for (const Ref<c_ZelSprite>& sp : b->m_bodySprites) {
            EXPECT_EQ(sp->m_color->p_r(), 1.0f);
            EXPECT_EQ(sp->m_color->p_g(), 1.0f);
            EXPECT_EQ(sp->m_color->p_b(), 1.0f);
        }
    c_Rotator::m_slowTimer = slow;
}

}  // namespace
