// Small creatures in a real, headless dish for the muscle and life tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creatureops.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/muscle.h"
#include "creature/physicsengine.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "scene2d/polygon.h"
#include "tests/support/log_capture.h"

namespace vt_test {

// A square of the given side centred on the body origin, counter-clockwise.
inline Ref<c_Polygon> MoSquare(float side) {
    const float h = side * 0.5f;
    t_Vector2List v{c_Vector2::m_new2(-h, -h), c_Vector2::m_new2(h, -h), c_Vector2::m_new2(h, h),
                    c_Vector2::m_new2(-h, h)};
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

inline Ref<c_BranchPoly> MoPart(b2World* world, float x, float y, float side) {
    return c_BranchPoly::m_Create(world, b2Vec2(x, y), 0.0f, {MoSquare(side)}, nullptr, nullptr);
}

// A core (20 px square) with an arm of two parts to the right on hinges
// (the first hinge spanned by a muscle on top) and a fin welded below:
//
//        core(0,0) -hinge- upper(20,0) -hinge- lower(40,0)
//          |weld
//        fin(0,20)
//
// Every part is 20 px square, so all have the same mass.
struct Critter {
    Ref<c_DishEngine> dish;
    Ref<c_Creature> cr;
    Ref<c_BranchPoly> core, upper, lower, fin;
    b2Joint* hinge1 = nullptr;
    b2Joint* hinge2 = nullptr;
    b2Joint* weld = nullptr;
    Ref<c_Muscle> muscle;

    // In a headless dish of its own, or in the dish given with the core at (x, y).
    explicit Critter(Ref<c_DishEngine> in = nullptr, float x = 0.0f, float y = 0.0f)
        : dish(in ? in : c_DishEngine::m_new()) {
        cr = c_Creature::m_new(dish.get());
        cr->m_name = "critter";
        dish->p_AddCreature(cr);
        b2World* w = dish->m_physics->m_world.get();
        core = MoPart(w, x, y, 20.0f);
        upper = MoPart(w, x + 20.0f, y, 20.0f);
        lower = MoPart(w, x + 40.0f, y, 20.0f);
        fin = MoPart(w, x, y + 20.0f, 20.0f);
        cr->p_AddBranch(core);
        cr->m_core = core.get();
        upper->p_SetParent2(core.get(), false);
        cr->p_AddBranch(upper);
        lower->p_SetParent2(upper.get(), false);
        cr->p_AddBranch(lower);
        fin->p_SetParent2(core.get(), false);
        cr->p_AddBranch(fin);
        c_PhysicsEngine& e = *dish->m_physics;
        const b2Vec2 a1(10.0f, 0.0f);
        hinge1 = e.p_RevolveSpringBodies(core->m_body, upper->m_body, &a1, 2000.0f, 45.0f, 1.0f);
        hinge2 = e.p_RevolveSpringBodies(upper->m_body, lower->m_body, &a1, 2000.0f, 45.0f, 1.0f);
        weld = e.p_WeldBodies(core->m_body, fin->m_body);
        cr->p_AddJoint(hinge1);
        cr->p_AddJoint(hinge2);
        cr->p_AddJoint(weld);
        muscle = cr->p_AddMuscle(core->m_body, upper->m_body, b2Vec2(5.0f, -10.0f), b2Vec2(-5.0f, -10.0f));
        cr->p_UpdateMass();
    }
    ~Critter() { cr->p_Detach(); }
    std::vector<c_Branch*> Parts() const { return {core.get(), upper.get(), lower.get(), fin.get()}; }
};

// Holds a motor neuron at a voltage, as an electrode on its soma would.
inline void HoldVoltage(const Ref<c_Biobit>& n, float mv) {
    if (!n) return;
    n->m_voltage = mv;
    if (n->m_cell && n->m_cell->m_solver && n->m_compartment >= 0 && n->m_compartment < n->m_cell->m_solver->m_count)
        n->m_cell->m_solver->m_voltage[n->m_compartment] = mv;
}

// Installs flags for the test and the defaults again afterwards.
struct FlagGuard {
    Ref<c_LevelFlags> flags = c_LevelFlags::m_new();
    FlagGuard() { c_LevelFlags::m_SetCurrent(flags); }
    ~FlagGuard() { c_LevelFlags::m_SetCurrent(nullptr); }
};

// An egg maker like the game's: a small round egg item at the place asked,
// added to the dish; the files it was handed are kept. Uninstalled at the end.
struct EggMakerGuard {
    std::vector<Ref<c_Item>> eggs;
    std::vector<Ref<c_JsonArray>> files;
    EggMakerGuard() {
        c_CreatureOps::m_eggMaker = [this](c_DishEngine& dish, const c_Vector2& at,
                                           const Ref<c_JsonArray>& file) -> Ref<c_Item> {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position.Set(at.p_x(), at.p_y());
            b2Body* body = dish.m_physics->m_world->CreateBody(&def);
            b2CircleShape c;
            c.m_radius = 8.0f;
            body->CreateFixture(&c, 0.1f);
            Ref<c_Item> egg = c_Item::m_CreateClass(&dish, body, "egg");
            dish.p_AddItem(egg);
            eggs.push_back(egg);
            files.push_back(file);
            return egg;
        };
    }
    ~EggMakerGuard() { c_CreatureOps::m_eggMaker = nullptr; }
};

}  // namespace vt_test
