// A creature whose eyes drive its jets, live in a dish on the real renderer
// (Mesa's software GL under Xvfb): each eye shares its neuron with the jet on
// the far side, so the eye that sees the rock pushes the creature's nose
// toward it, and once both see it both jets push it on. It turns and swims
// to the rock, blowing bubbles. Saves a screenshot into $VT_TEST_SHOTS when
// set.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/angles.h"
#include "creature/organjet.h"
#include "creature/organsense.h"
#include "engine/graphics2.h"
#include "neuro/options.h"
#include "scene2d/bmpfile.h"
#include "scene2d/particle.h"
#include "scene2d/zelcanvas.h"
#include "sensing_world.h"
#include "tests/creature/dish/dish_util.h"
#include "tests/support/host_window.h"
#include "tests/support/screenshot.h"

using namespace vt_test;

namespace {

constexpr int32_t kW = 480, kH = 360;

// The angle in degrees from the body's facing to the point, in −180..180.
float Bearing(const b2Body* body, const b2Vec2& target) {
    const b2Vec2 d = target - body->GetPosition();
    float a = (std::atan2(d.y, d.x) - body->GetAngle()) / bb_angles_D2R;
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

TEST(WindowEyeJet, ACreatureTurnsAndSwimsTowardARockItSees) {
    if (!HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    ForgetCellScripts();
    FrameClock frames(5000, 60);
    vt_test::DishStage stage(kW, kH);
    Ref<c_ZelCanvas>& canvas = stage.canvas;
    Ref<c_ZelParticleManager>& manager = stage.manager;
    Ref<c_DishEngine>& dish = stage.dish;
    dish->p_SetRoom(bb_New<FakeRoom>());  // 1000 by 500 pixels

    Ref<c_Creature> creature = c_Creature::m_new(dish.get());
    dish->p_AddCreature(creature);
    b2World* world = dish->m_physics->m_world.get();
    auto part = [&](float x, float y, float side, float angle, c_Branch* parent) {
        Ref<c_BranchPoly> p =
            c_BranchPoly::m_Create(world, b2Vec2(x, y), angle, {SquareOutline(side)}, nullptr, nullptr);
        if (parent) p->p_SetParent2(parent, false);
        creature->p_AddBranch(p);
        if (parent) creature->p_AddJoint(dish->m_physics->p_WeldBodies(parent->m_body, p->m_body));
        p->p_MakeBodySprites();
        return p;
    };
    const b2Vec2 home(300.0f, 320.0f);
    Ref<c_BranchPoly> core = part(home.x, home.y, 24.0f, 0.0f, nullptr);
    creature->m_core = core.get();
    // Eyes at the front looking 25 degrees up and down; jets at the back
    // pointing backwards, so they push the creature forwards.
    Ref<c_BranchPoly> upEye = part(home.x + 15.0f, home.y - 7.0f, 8.0f, -25.0f, core.get());
    Ref<c_BranchPoly> downEye = part(home.x + 15.0f, home.y + 7.0f, 8.0f, 25.0f, core.get());
    Ref<c_BranchPoly> upJet = part(home.x - 17.0f, home.y - 9.0f, 10.0f, 180.0f, core.get());
    Ref<c_BranchPoly> downJet = part(home.x - 17.0f, home.y + 9.0f, 10.0f, 180.0f, core.get());
    const Ref<c_Brain>& brain = creature->m_brain;
    auto eye = [&](c_Branch* p) {
        auto e = std::dynamic_pointer_cast<c_OrganSight>(c_Organ::m_Create(dish.get(), p, "sight", brain, 0));
        EXPECT_TRUE(e && e->m_neuron);
        auto range = std::dynamic_pointer_cast<c_ChoiceSlider>(e->p_GetOption("range"));
        if (range) range->p_SetValue2(2.0f);  // 300 pixels
        return e;
    };
    Ref<c_OrganSight> up = eye(upEye.get()), down = eye(downEye.get());
    ASSERT_TRUE(up && down);
    // The eye that sees upwards drives the lower jet, which turns the nose up.
    auto jetOn = [&](c_Branch* p, const Ref<c_OrganSight>& e) {
        auto j =
            std::dynamic_pointer_cast<c_OrganJet>(c_Organ::m_Create(dish.get(), p, "jet", brain, e->m_neuron->m_id));
        EXPECT_TRUE(j && j->m_neuron == e->m_neuron);
        return j;
    };
    Ref<c_OrganJet> lowJet = jetOn(downJet.get(), up), highJet = jetOn(upJet.get(), down);
    ASSERT_TRUE(lowJet && highJet);

    // A rock up and ahead, within the upper eye's view only.
    const b2Vec2 rock(470.0f, 220.0f);
    {
        b2BodyDef def;
        def.position = rock;
        b2Body* body = world->CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(18.0f, 18.0f);
        body->CreateFixture(&shape, 1.0f);
    }
    Ref<c_Camera> cam = dish->m_camera;
    cam->m_mouseLean = false;
    cam->p_SetCameraFollow(core->m_body);
    cam->m_zoom = 0.5f;
    canvas->m_distOffset = -4.0f;
    dish->m_live = true;

    const float bearing0 = Bearing(core->m_body, rock);
    const float distance0 = b2Distance(core->m_body->GetPosition(), rock);
    ASSERT_LT(bearing0, -20.0f);
    size_t mostBubbles = 0;
    float closest = distance0;
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    for (int i = 0; i < 600 && closest > 60.0f; ++i) {
        frames.Advance((i % 3 == 2) ? 16 : 17);
        stage.Frame();
        mostBubbles = std::max(mostBubbles, manager->m_particles.size());
        closest = std::min(closest, b2Distance(core->m_body->GetPosition(), rock));
        if (i == 150) canvas->p_ReadPixels(0, 0, kW, kH, px);
        if (i == 150) vt_test::SaveShot(*canvas, "eye_jet.bmp");
    }
    EXPECT_GT(mostBubbles, 0u) << "the jets blew no bubbles";
    EXPECT_LT(closest, distance0 - 100.0f) << "it did not swim to the rock";
    EXPECT_LT(std::fabs(Bearing(core->m_body, rock)), std::fabs(bearing0)) << "it did not turn toward the rock";
    int lit = 0;
    for (size_t k = 0; k < px.size(); k += 4) lit += (px[k] > 40 || px[k + 1] > 40 || px[k + 2] > 40) ? 1 : 0;
    EXPECT_GT(lit, 200) << "nothing was drawn";
}

}  // namespace
