// Small dishes, rooms and creatures for the dish tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/muscle.h"
#include "creature/physicsengine.h"
#include "engine/input.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "scene2d/cursor.h"
#include "scene2d/key.h"
#include "scene2d/particle.h"
#include "scene2d/polygon.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/fake_clock.h"
#include "tests/support/log_capture.h"

namespace vt_test {

// A room of a given size in tiles that counts what the dish asks of it.
class FakeRoom : public c_Object, public c_DishRoom {
public:
    c_Vector2 tiles{20.0f, 10.0f};
    int updates = 0, draws = 0, statics = 0, currentSteps = 0, clears = 0;

    c_Vector2 p_SizeInTiles() const override { return tiles; }
    void p_Update() override { ++updates; }
    void p_Draw5(const Ref<c_ZelCanvas>&) override { ++draws; }
    void p_DrawStatics() override { ++statics; }
    void p_StepCurrents() override { ++currentSteps; }
    void p_Clear5(c_DishEngine*) override { ++clears; }
};

inline Ref<c_Polygon> Square(float side) {
    const float h = side * 0.5f;
    t_Vector2List v{c_Vector2::m_new2(-h, -h), c_Vector2::m_new2(h, -h), c_Vector2::m_new2(h, h),
                    c_Vector2::m_new2(-h, h)};
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

// A creature of `parts` squares in a row along +x from (x, y), each hinged to
// the one before by a revolute spring, with a muscle (a motor cell in the
// brain) across every second hinge.
struct Swimmer {
    Ref<c_Creature> creature;
    std::vector<Ref<c_BranchPoly>> parts;
    std::vector<Ref<c_Muscle>> muscles;
};

inline Swimmer MakeSwimmer(c_DishEngine& dish, float x, float y, int parts = 2, float side = 20.0f) {
    Swimmer s;
    s.creature = c_Creature::m_new(&dish);
    dish.p_AddCreature(s.creature);
    b2World* w = dish.m_physics->m_world.get();
    for (int i = 0; i < parts; ++i) {
        auto part = c_BranchPoly::m_Create(w, b2Vec2(x + float(i) * side, y), 0.0f, {Square(side)}, nullptr, nullptr);
        if (i == 0) {
            s.creature->p_AddBranch(part);
            s.creature->m_core = part.get();
        } else {
            part->p_SetParent2(s.parts.back().get(), false);
            s.creature->p_AddBranch(part);
            const b2Vec2 hinge(side * 0.5f, 0.0f);
            s.creature->p_AddJoint(dish.m_physics->p_RevolveSpringBodies(s.parts.back()->m_body, part->m_body, &hinge,
                                                                         2000.0f, 45.0f, 1.0f));
            if (i % 2 == 1) {
                Ref<c_Muscle> m = c_Muscle::m_new();
                m->p_Init15(s.creature->m_brain);
                m->p_CreateNeuron(90.0f);
                s.creature->p_AddMuscle(m);
                m->p_AddMotorUnit(s.parts.back()->m_body, part->m_body, b2Vec2(side * 0.3f, -side * 0.5f),
                                  b2Vec2(-side * 0.3f, -side * 0.5f));
                s.muscles.push_back(m);
            }
        }
        s.parts.push_back(part);
    }
    return s;
}

// Holds a motor cell at the given voltage (0 mV contracts fully).
inline void Stimulate(const Ref<c_Muscle>& m, float mv) {
    const Ref<c_Biobit>& n = m->m_neuron;
    if (!n) return;
    n->m_voltage = mv;
    if (n->m_cell && n->m_cell->m_solver && n->m_compartment >= 0 && n->m_compartment < n->m_cell->m_solver->m_count)
        n->m_cell->m_solver->m_voltage[n->m_compartment] = mv;
}

// The frame clock driven by hand, the input device and cursor fresh; all
// undone at the end of the test.
struct FrameClock {
    explicit FrameClock(int32_t start = 1000, int32_t framerate = 60) {
        FakeClock::Install(start, 0);
        c_TimeKeeper::m_Init(framerate);
        if (!bb_input_device) {
            bb_input_device = bb_New<c_InputDevice>();
            madeDevice = true;
        }
        bb_input_device->p_Reset();
        c_Cursor::m_main = bb_New<c_Cursor>();
    }
    ~FrameClock() {
        FakeClock::Uninstall();
        c_TimeKeeper::m_main.reset();
        c_Cursor::m_main.reset();
        if (madeDevice) bb_input_device.reset();
    }
    // The next update, ms after the previous one.
    void Advance(int32_t ms) {
        FakeClock::now += ms;
        c_TimeKeeper::m_Update();
    }
    static void Hold(int32_t key, bool down) { bb_input_device->m_keyDown[key] = down; }
    bool madeDevice = false;
};

// A canvas of the given size with its background layer, a particle manager
// and a new dish drawing on them (made quietly: a new dish logs its set-up).
struct DishStage {
    DishStage(int32_t w, int32_t h) : canvas(c_ZelCanvas::m_new()), manager(c_ZelParticleManager::m_new()) {
        canvas->p_SetSize(w, h);
        canvas->p_AddDrawLayer("bgcolor", -100, true, 1)->m_screenFixed = true;
        LogCapture quiet;
        dish = c_DishEngine::m_new(canvas, manager);
    }
    // One update of the dish and its particles, then one drawn frame.
    void Frame() {
        dish->p_Update();
        manager->p_Update();
        canvas->p_StartDraw();
        canvas->p_Clear2(0, 0, 0, 1);
        dish->p_Draw3();
        manager->p_Render2();
        canvas->p_EndDraw();
    }
    Ref<c_ZelCanvas> canvas;
    Ref<c_ZelParticleManager> manager;
    Ref<c_DishEngine> dish;
};

}  // namespace vt_test
