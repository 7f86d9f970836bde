// Shared pieces of the creature file tests: the shipped test creatures, a
// creature built in code with every kind of piece the file holds, and the
// script caches emptied between tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/lightscripts.h"
#include "core/json.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creaturefile.h"
#include "creature/dishengine.h"
#include "creature/limb.h"
#include "creature/muscle.h"
#include "creature/organ.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "scene2d/polygon.h"
#include "tests/support/log_capture.h"

namespace vt_test {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::string ShippedCreature(const std::string& name) {
    return ReadText(std::string(VT_SOURCE_DIR) + "/data/creatures/" + name + ".json");
}

// Every cell and channel script forgotten, and what the creature file's
// check kept of their runs, so each test caches and judges afresh.
inline void ForgetScripts() {
    c_CreatureFile::m_ForgetCellScriptRuns();
    c_IonChannelScriptInterface::m_scriptMap.reset();
    c_IonChannelScriptInterface::m_fileHashMap.reset();
    c_BiobitScriptInterface::m_scriptMap.reset();
    c_BiobitScriptInterface::m_fileHashMap.reset();
    c_BiobitGenerator::m_Clear();
    c_LightScriptInterface::m_scriptMap.reset();
    c_LightScriptInterface::m_fileHashMap.reset();
    c_LightScriptInterface::m_InitGlobals();
    c_BiobitScriptInterface::m_InitGlobals();
    c_IonChannelScriptInterface::m_InitGlobals();
}

inline Ref<c_Polygon> Outline(std::initializer_list<float> xy) {
    t_Vector2List v;
    for (auto it = xy.begin(); it != xy.end(); it += 2) v.push_back(c_Vector2::m_new2(*it, *(it + 1)));
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

// A creature of four parts: a core; a limb of a body and a fin on a sprung
// hinge, sharing one touch organ; a tail welded to the body with a mouth
// that eats no parts. One muscle of two units across the hinge. The body is
// denser than the default, the fin painted the default colour with
// another alpha.
struct RichCreature {
    Ref<c_Creature> creature;
    Ref<c_BranchPoly> core, body, fin, tail;

    explicit RichCreature(c_DishEngine* dish) {
        creature = c_Creature::m_new(dish);
        creature->m_name = "rich \"one\"";
        Ref<c_Brain> brain = creature->m_brain;
        if (brain->m_ganglia.empty()) brain->p_SetCurrentGanglion(brain->p_AddNewGanglion());
        b2World* w = dish->m_physics->m_world.get();
        core = c_BranchPoly::m_Create(w, b2Vec2(0, 0), 0, {Outline({-10, -10, 10, -10, 10, 10, -10, 10})}, nullptr,
                                      nullptr);
        creature->p_AddBranch(core);
        creature->m_core = core.get();
        body = c_BranchPoly::m_Create(w, b2Vec2(0, 20), 0, {Outline({-8, -8, 8, -8, 8, 8, -8, 8})}, nullptr, nullptr);
        body->p_SetParent2(core.get(), false);
        body->m_density = 0.1f;
        body->p_ResetPhysicalProperties();
        creature->p_AddBranch(body);
        fin = c_BranchPoly::m_Create(w, b2Vec2(16, 20), 0, {Outline({-6, -4, 6, -4, 0, 6})}, nullptr, nullptr);
        fin->p_SetParent2(body.get(), false);
        fin->m_colorA = 0.5f;
        fin->m_buoyancy = 0.25f;
        creature->p_AddBranch(fin);
        tail = c_BranchPoly::m_Create(w, b2Vec2(0, 36), 0, {Outline({-6, -6, 6, -6, 0, 8})}, nullptr, nullptr);
        tail->p_SetParent2(body.get(), false);
        tail->m_invulnerable = true;
        tail->m_attachable = false;
        creature->p_AddBranch(tail);
        c_Limb::m_CreateAdHoc(dish, {body.get(), fin.get()}, {})->m_name = "Ball";

        c_PhysicsEngine& e = *dish->m_physics;
        const b2Vec2 hinge(0.0f, 10.0f);
        creature->p_AddJoint(e.p_RevolveSpringBodies(core->m_body, body->m_body, &hinge, 500.0f, 40.0f, 0.5f));
        creature->p_AddJoint(e.p_WeldBodies(body->m_body, fin->m_body));
        creature->p_AddJoint(e.p_WeldBodies(body->m_body, tail->m_body));

        core->p_AddMuscleMark(*c_Vector2::m_new2(6.0f, 6.0f));
        body->p_AddMuscleMark(*c_Vector2::m_new2(6.0f, -4.0f));
        Ref<c_Muscle> muscle = c_Muscle::m_new();
        muscle->p_Init15(brain);
        muscle->m_neuronScript = "soma_motor.mc";
        muscle->p_CreateNeuron(90.0f);
        creature->p_AddMuscle(muscle);
        muscle->p_AddMotorUnit(core->m_body, body->m_body, b2Vec2(6.0f, 6.0f), b2Vec2(6.0f, -4.0f));
        muscle->p_AddMotorUnit(core->m_body, body->m_body, b2Vec2(-6.0f, 6.0f), b2Vec2(-6.0f, -4.0f));
        muscle->m_units[1]->m_frequency[1] = 3.5f;

        Ref<c_Organ> touch = c_Organ::m_Create(dish, body.get(), "touchsensor", brain, 0);
        touch->p_AddBranch(fin.get());
        body->m_organ = touch;
        fin->m_organ = touch;
        Ref<c_Organ> mouth = c_Organ::m_Create(dish, tail.get(), "eat", brain, 0);
        static_cast<c_OrganMouth&>(*mouth).m_eatsBranches = false;
        tail->m_organ = mouth;
    }
};

// Loads the text into the dish, or fails the test with the reason.
inline Ref<c_Creature> LoadOrFail(const std::string& text, c_DishEngine* dish) {
    std::string why;
    Ref<c_Creature> c = c_CreatureFile::m_LoadFromJson(text, dish, &why);
    EXPECT_TRUE(c) << why;
    return c;
}

}  // namespace vt_test
