// The feeding scene live on the real renderer (Mesa's software GL under
// Xvfb in the test run): a creature with a mouth eats plankton drifting into
// it, lays an egg, and the egg hatches into a hatchling that grows. Saves the
// egg and the hatchling as screenshots into $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "eggs_world.h"
#include "engine/graphics2.h"
#include "engine/input.h"
#include "scene2d/bmpfile.h"
#include "scene2d/cursor.h"
#include "scene2d/particle.h"
#include "tests/creature/dish/dish_util.h"
#include "tests/support/fake_clock.h"
#include "tests/support/host_window.h"
#include "tests/support/screenshot.h"

namespace {

// The window, the dish stage and the pixel buffer all take this size, so the read-back in
// litPixels covers exactly one whole picture.
constexpr int32_t kW = 320, kH = 240;

void SaveShot(const Ref<c_ZelCanvas>& canvas, const std::string& name) { vt_test::SaveShot(*canvas, name); }

// Simulation and drawing advance together, one fake-clock step per frame, so the waits below are
// counted in frames rather than real time. The scene feeds the creature until an egg exists, films
// the egg alone, then waits for a creature bearing the egg's id and films that.
TEST(WindowFeeding, ACreatureEatsPlanktonLaysAnEggAndTheEggHatches) {
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    vt_test::FrameClock frames(5000, 60);
    c_Tileset::m_Clear();
    c_Tileset::m_InstallPlacer();
    c_EggHooks::m_InstallEggMaker();
    c_IonChannelScriptInterface::m_InitGlobals();
    c_BiobitScriptInterface::m_InitGlobals();
    c_LightScriptInterface::m_InitGlobals();
    {
        // The stage and every reference taken from it live in this inner block, so they are
        // released before the closing tileset clear.
        vt_test::DishStage stage(kW, kH);
        Ref<c_ZelCanvas>& canvas = stage.canvas;
        Ref<c_DishEngine>& dish = stage.dish;
        Ref<c_Room> room = c_Room::m_new();
        c_Room::m_SetDishRoom(dish.get(), room);
        dish->m_live = true;
        dish->m_waveForceOn = false;

        Ref<c_Creature> parent = c_Creature::m_new(dish.get());
        parent->m_name = "grazer";
        dish->p_AddCreature(parent);
        b2World* w = dish->m_physics->m_world.get();
        // Makes one square at height 200 and adds it to the creature. A part with a parent is also
        // welded to it; the core passes null and gets no joint.
        auto part = [&](float x, float side, c_Branch* parentPart) {
            Ref<c_BranchPoly> p =
                c_BranchPoly::m_Create(w, b2Vec2(x, 200.0f), 0.0f, {vt_test::EggSquare(side)}, nullptr, nullptr);
            if (parentPart) p->p_SetParent2(parentPart, false);
            parent->p_AddBranch(p);
            if (parentPart) parent->p_AddJoint(dish->m_physics->p_WeldBodies(parentPart->m_body, p->m_body));
            parent->p_UpdateMass();
            return p;
        };
        Ref<c_BranchPoly> core = part(200.0f, 20.0f, nullptr);
        parent->m_core = core.get();
        // The centres lie 25 apart, half of 20 plus half of 30.
        Ref<c_BranchPoly> lips = part(225.0f, 30.0f, core.get());
        ASSERT_TRUE(c_Organ::m_Create(dish.get(), lips.get(), "eat", parent->m_brain, 0));

        Ref<c_Camera> cam = dish->m_camera;
        cam->m_mouseLean = false;
        cam->p_SetCameraFollow(core->m_body);
        cam->m_zoom = 0.5f;
        canvas->m_distOffset = -4.0f;

        std::vector<uint8_t> px(size_t(kW) * kH * 4);
        // The clock has to move before the time keeper reads it, or the dish would update with no
        // time passed. 17 ms is 1000 / 60 rounded up.
        auto frame = [&] {
            vt_test::FakeClock::now += 17;
            c_TimeKeeper::m_Update();
            dish->p_Update();
            canvas->p_StartDraw();
            canvas->p_Clear2(0, 0, 0, 1);
            dish->p_Draw3();
            canvas->p_EndDraw();
        };
        // Counts pixels brighter than the black clear: channels 20, 20, 20 sum to 60 and don't
        // count, 21, 20, 20 do. Alpha is left out.
        auto litPixels = [&] {
            canvas->p_ReadPixels(0, 0, kW, kH, px);
            int lit = 0;
            for (size_t i = 0; i + 3 < px.size(); i += 4)
                if (px[i] + px[i + 1] + px[i + 2] > 60) ++lit;
            return lit;
        };
        // Gathers the list afresh on each call, so a loop condition sees an egg laid in the frame
        // just run.
        auto eggs = [&] {
            std::vector<c_ItemEgg*> out;
            for (c_Item* i : c_Item::m_ItemsOf(dish.get()))
                if (auto* e = dynamic_cast<c_ItemEgg*>(i)) out.push_back(e);
            return out;
        };

        // Stops after 3600 frames if no egg comes. The mouth's position is read again for each
        // plankton because the creature can move.
        for (int i = 0; i < 60 * 60 && eggs().empty(); ++i) {
            if (i % 15 == 0) {
                const b2Vec2 at = lips->m_body->GetPosition();
                bb_tileset_PlaceFromBatch(dish.get(), "ocean", "plankton", c_Vector2(at.x, at.y));
            }
            frame();
        }
        ASSERT_EQ(eggs().size(), 1u);
        c_ItemEgg* egg = eggs()[0];
        // Copied now because the hatchling is looked up by this id once the egg itself may be
        // gone.
        const int32_t id = egg->m_id;
        egg->m_body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        cam->p_SetCameraFollow(egg->m_body);
        // Moves the parent well away, so that the lit pixels counted next come from the egg.
        parent->p_Teleport(c_Vector2(900.0f, 200.0f));
        for (int i = 0; i < 30; ++i) frame();
        EXPECT_GT(litPixels(), 20) << "the egg is drawn";
        SaveShot(canvas, "egg.bmp");

        // 780 frames of 17 ms make 13.26 s, longer than the 12 s an egg may take.
        for (int i = 0; i < 60 * 13 && !dish->p_GetCreatureByID(id); ++i) frame();
        c_Creature* hatchling = dish->p_GetCreatureByID(id);
        ASSERT_TRUE(hatchling);
        // The camera was following the egg's body, so it needs the hatchling's as its new target.
        cam->p_SetCameraFollow(hatchling->p_GetBody());
        const float born = hatchling->m_size;
        for (int i = 0; i < 60 * 8; ++i) frame();
        EXPECT_GT(hatchling->m_size, born);
        EXPECT_GT(litPixels(), 20) << "the hatchling is drawn";
        SaveShot(canvas, "hatchling.bmp");
        for (const Ref<c_Creature>& c : dish->m_creatures) c->p_Detach();
    }
    c_Tileset::m_Clear();
}

}  // namespace
