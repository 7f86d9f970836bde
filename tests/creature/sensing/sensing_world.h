// A real dish for the sensing and motor organ tests: one creature with a
// core part, organ parts joined to it by welds, plain bodies and items of
// the world to sense, and the shipped cell scripts for the relay neurons.
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "engine/audio.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/channel.h"
#include "scene2d/asset.h"
#include "scene2d/polygon.h"
#include "tests/support/log_capture.h"

namespace vt_test {

// Every cell and channel script forgotten, so each test reads the data
// folder afresh.
inline void ForgetCellScripts() {
    c_IonChannelScriptInterface::m_scriptMap.reset();
    c_IonChannelScriptInterface::m_fileHashMap.reset();
    c_BiobitScriptInterface::m_scriptMap.reset();
    c_BiobitScriptInterface::m_fileHashMap.reset();
    c_BiobitGenerator::m_Clear();
    c_BiobitScriptInterface::m_InitGlobals();
    c_IonChannelScriptInterface::m_InitGlobals();
}

inline Ref<c_Polygon> SquareOutline(float side) {
    const float h = side * 0.5f;
    t_Vector2List v{c_Vector2::m_new2(-h, -h), c_Vector2::m_new2(h, -h), c_Vector2::m_new2(h, h),
                    c_Vector2::m_new2(-h, h)};
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

inline std::vector<Ref<c_IonChannel>> SensoryChannels(const c_Biobit& b) {
    std::vector<Ref<c_IonChannel>> out;
    for (const Ref<c_IonChannel>& ch : b.m_channels)
        if (ch && ch->m_sensory) out.push_back(ch);
    return out;
}

inline int OpenSensory(const c_Biobit& b) {
    int n = 0;
    for (const Ref<c_IonChannel>& ch : SensoryChannels(b)) n += ch->m_targetOpen ? 1 : 0;
    return n;
}

inline void CloseSensory(const c_Biobit& b) {
    for (const Ref<c_IonChannel>& ch : SensoryChannels(b)) ch->m_targetOpen = false;
}

// A silent mixer, so that call sounds load (a larynx knows its call by its
// sound loading); a failed earlier load of the call is forgotten.
inline void SilentAudio(const std::string& forget) {
    if (!bb_audio_device) {
        setenv("ALSOFT_DRIVERS", "null", 1);
        bb_audio_device = bb_New<HostAudio>();
    }
    auto failed = c_Asset::m_sfxMap.find(forget);
    if (failed != c_Asset::m_sfxMap.end() && !failed->second) c_Asset::m_sfxMap.erase(failed);
}

class SensingDish : public testing::Test {
protected:
    Ref<c_DishEngine> dish;
    Ref<c_Creature> creature;
    Ref<c_BranchPoly> core;

    void SetUp() override {
        ForgetCellScripts();
        dish = c_DishEngine::m_new();
        creature = c_Creature::m_new(dish.get());
        dish->p_AddCreature(creature);
        core = Part(0.0f, 0.0f, 20.0f);
        creature->m_core = core.get();
    }
    void TearDown() override {
        creature.reset();
        dish.reset();
        c_BiobitGenerator::m_Clear();
    }

    b2World& World() { return *dish->m_physics->m_world; }

    // A square part of the creature; with a parent it is welded to it.
    Ref<c_BranchPoly> Part(float x, float y, float side = 10.0f, float angle = 0.0f, c_Branch* parent = nullptr,
                           bool weld = true) {
        Ref<c_BranchPoly> p =
            c_BranchPoly::m_Create(&World(), b2Vec2(x, y), angle, {SquareOutline(side)}, nullptr, nullptr);
        if (parent) p->p_SetParent2(parent, false);
        creature->p_AddBranch(p);
        if (parent && weld) creature->p_AddJoint(dish->m_physics->p_WeldBodies(parent->m_body, p->m_body));
        return p;
    }

    // The organ of the kind on the part, with a new relay neuron.
    template <class T>
    Ref<T> Organ(const std::string& kind, c_Branch* part) {
        Ref<c_Organ> o = c_Organ::m_Create(dish.get(), part, kind, creature->m_brain, 0);
        Ref<T> typed = std::dynamic_pointer_cast<T>(o);
        EXPECT_TRUE(typed) << kind;
        return typed;
    }

    // A plain body without user data (as walls are).
    b2Body* Rock(float x, float y, float half = 10.0f, b2BodyType type = b2_staticBody) {
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = World().CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(half, half);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.density = 0.1f;
        body->CreateFixture(&fd);
        return body;
    }

    Ref<c_Item> ItemOf(const std::string& type, float x, float y, float half = 10.0f) {
        Ref<c_Item> item = c_Item::m_CreateClass(dish.get(), Rock(x, y, half, b2_staticBody), "generic");
        if (item) {
            item->m_type = c_Item::m_GetType(type);
            dish->p_AddItem(item);
        }
        return item;
    }

    // Steps of the dish, each with the creatures' per-frame upkeep before it
    // (a frame of the game at time modifier 1).
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }
    void Step() {
        for (const Ref<c_Creature>& c : std::vector<Ref<c_Creature>>(dish->m_creatures)) c->p_Update();
        dish->p_Step();
    }
};

}  // namespace vt_test
