// A real headless dish with the shipped tilesets for the egg, nest,
// plankton and feeding tests: a frame clock of 1/60 s frames, a creature
// built part by part with organs of any kind, and items from the tiles.
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/biobitgenerator.h"
#include "content/cellscripts.h"
#include "content/channelscripts.h"
#include "content/lightscripts.h"
#include "content/tilesetscripts.h"
#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/creatureops.h"
#include "creature/dishengine.h"
#include "creature/egg.h"
#include "creature/item.h"
#include "creature/levelflags.h"
#include "creature/organ.h"
#include "creature/physicsengine.h"
#include "levels/liveroom.h"
#include "levels/tileset.h"
#include "neuro/biobit.h"
#include "neuro/brain.h"
#include "neuro/cell.h"
#include "scene2d/asset.h"
#include "scene2d/polygon.h"
#include "scene2d/timekeeper.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/log_capture.h"

namespace vt_test {

// About 16.67 ms. Frame() moves m_time by a whole 17 instead, so after 60 frames the clock has
// gained 1020 while the deltas add up to 1000.
constexpr float k_FRAME_MS = 1000.0f / 60.0f;

// Occurrences of needle in a captured log.
inline int CountIn(const std::string& text, const std::string& needle) {
    // The search resumes one character after each hit, so overlapping matches count too: "aa"
    // occurs twice in "aaa".
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

// The corners lie around the origin, so a body made from this polygon has its position at the
// square's centre: side 20 gives corners at plus and minus 10. They follow the outline in order,
// so the edges do not cross.
inline Ref<c_Polygon> EggSquare(float side) {
    const float h = side * 0.5f;
    t_Vector2List v{c_Vector2::m_new2(-h, -h), c_Vector2::m_new2(h, -h), c_Vector2::m_new2(h, h),
                    c_Vector2::m_new2(-h, h)};
    return c_Polygon::m_new(v, {1.0f, 1.0f, 1.0f}, 1.0f);
}

// Holds a neuron at a voltage, as an electrode on its soma would.
inline void Clamp(const Ref<c_Biobit>& n, float mv) {
    // The voltage lives in two places, the neuron and its compartment in the cell's solver, and
    // both are written so that they agree. A null neuron is ignored, and one without a cell or
    // with a compartment out of range gets only its own field set. One call writes once; to hold a
    // stepping neuron, call it before each frame.
    if (!n) return;
    n->m_voltage = mv;
    if (n->m_cell && n->m_cell->m_solver && n->m_compartment >= 0 && n->m_compartment < n->m_cell->m_solver->m_count)
        n->m_cell->m_solver->m_voltage[n->m_compartment] = mv;
}

// GoogleTest builds a new fixture object for each test, so the members start fresh. The clock,
// level flags, tiles and egg hooks are static and outlive it, which is why SetUp() installs them
// and TearDown() puts them back.
class EggWorld : public testing::Test {
protected:
    Ref<c_TimeKeeper> savedKeeper;
    Ref<c_LevelFlags> flags = c_LevelFlags::m_new();
    Ref<c_ZelCanvas> canvas = bb_New<c_ZelCanvas>();
    Ref<c_DishEngine> dish;
    Ref<c_Room> room;

    void SetUp() override {
        c_IonChannelScriptInterface::m_InitGlobals();
        c_BiobitScriptInterface::m_InitGlobals();
        c_Tileset::m_Clear();
        c_Tileset::m_InstallPlacer();
        c_EggHooks::m_InstallEggMaker();
        c_LevelFlags::m_SetCurrent(flags);
        savedKeeper = c_TimeKeeper::m_main;
        c_TimeKeeper::m_main = c_TimeKeeper::m_new();
        // A constant delta makes a frame count stand for the same game time on any machine: 60
        // frames are one second, however fast the test runs.
        c_TimeKeeper::m_main->m_delta = k_FRAME_MS;
        c_TimeKeeper::m_main->m_tween = 1.0f;
        canvas->p_InitZelCanvas();
        canvas->p_AddDrawLayer("main_back", -10, false, 1);
        canvas->p_AddDrawLayer("static", -5, true, 1);
        dish = c_DishEngine::m_new();
        dish->m_canvas = canvas;
        room = c_Room::m_new();
        c_Room::m_SetDishRoom(dish.get(), room);
        c_LightScriptInterface::m_InitGlobals();
    }
    void TearDown() override {
        // Runs after the test body has returned. Creatures were given a raw pointer to the dish,
        // so they are detached while it still exists.
        for (const Ref<c_Creature>& c : dish->m_creatures) c->p_Detach();
        dish.reset();
        room.reset();
        c_TimeKeeper::m_main = savedKeeper;
        c_LevelFlags::m_SetCurrent(nullptr);
        // A test's hook may capture its locals by reference, and those are gone by now.
        c_EggHooks::m_hatchInput = nullptr;
        c_Tileset::m_Clear();
        c_BiobitGenerator::m_Clear();
    }

    b2World& World() { return *dish->m_physics->m_world; }

    // One frame: the creatures' update, one simulation step, the items' update.
    void Frame() {
        c_TimeKeeper::m_main->m_time += 17;
        // Contacts that begin in the step can reach the items in the same frame, but the
        // creatures' update only in the next one. Tests that need only the items' clock call
        // p_UpdateItems() by itself.
        dish->p_UpdateCreatures();
        dish->p_Step();
        dish->p_UpdateItems();
    }

    // Adds the creature to the dish first, then gives it a core 20 pixels wide. m_core is a plain
    // pointer and the local Ref ends here, so it is p_AddBranch() in Part() that keeps the core
    // alive.
    Ref<c_Creature> NewCreature(const std::string& name, float x, float y) {
        Ref<c_Creature> c = c_Creature::m_new(dish.get());
        c->m_name = name;
        dish->p_AddCreature(c);
        Ref<c_BranchPoly> core = Part(*c, x, y, 20.0f, nullptr);
        c->m_core = core.get();
        return c;
    }

    // A square part of the creature, welded to its parent when it has one.
    Ref<c_BranchPoly> Part(c_Creature& c, float x, float y, float side, c_Branch* parent) {
        // Position is in world coordinates, not relative to the parent, and the weld holds even
        // across a gap. Only a core passes a null parent and so gets no joint. The mass is updated
        // last, once the part and its weld are in place.
        Ref<c_BranchPoly> p = c_BranchPoly::m_Create(&World(), b2Vec2(x, y), 0.0f, {EggSquare(side)}, nullptr, nullptr);
        if (parent) p->p_SetParent2(parent, false);
        c.p_AddBranch(p);
        if (parent) c.p_AddJoint(dish->m_physics->p_WeldBodies(parent->m_body, p->m_body));
        c.p_UpdateMass();
        return p;
    }

    // Makes an organ by its kind name and casts it to the expected class. A mismatch is reported
    // and null comes back, so a caller that must not go on needs its own ASSERT. The final 0
    // matters: a sucker made this way has a neuron, while one made with -1 has none.
    template <class T>
    Ref<T> Organ(c_Creature& c, const std::string& kind, c_Branch* part) {
        Ref<c_Organ> o = c_Organ::m_Create(dish.get(), part, kind, c.m_brain, 0);
        Ref<T> typed = std::dynamic_pointer_cast<T>(o);
        EXPECT_TRUE(typed) << kind;
        return typed;
    }

    // Id 0 means nothing was placed and gives null. Callers can pass the result straight to
    // dynamic_cast, which keeps null as null, and assert once on the outcome.
    c_Item* Place(const std::string& tileset, const std::string& batch, float x, float y) {
        const int32_t id = bb_tileset_PlaceFromBatch(dish.get(), tileset, batch, c_Vector2(x, y));
        return id ? dish->p_GetItemByID(id) : nullptr;
    }

    // A plain item on a body of the given type.
    Ref<c_Item> Block(float x, float y, float half, b2BodyType type, const std::string& cls = "generic") {
        // Unlike the side given to Part(), half is half the width: 5 makes a block 10 pixels wide.
        b2BodyDef def;
        def.type = type;
        def.position.Set(x, y);
        b2Body* body = World().CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(half, half);
        body->CreateFixture(&shape, 0.1f);
        Ref<c_Item> item = c_Item::m_CreateClass(dish.get(), body, cls);
        dish->p_AddItem(item);
        return item;
    }

    // A snapshot of plain pointers, to be used before any egg is removed.
    std::vector<c_ItemEgg*> Eggs() const {
        std::vector<c_ItemEgg*> out;
        for (c_Item* i : c_Item::m_ItemsOf(dish.get()))
            if (auto* e = dynamic_cast<c_ItemEgg*>(i)) out.push_back(e);
        return out;
    }
};

}  // namespace vt_test
