// The dish: the world in which creatures (and items) live while a screen
// shows a room. It owns the physics world, the camera, the ambient sounds,
// the dish's particle emitters, the creature list, the room it holds and the
// fixed-step simulation clock (creature/simclock.h).
//
// Once per update the screen calls p_Update: the camera, the creatures'
// per-frame upkeep and wrap-around, as many fixed steps of 1/60 s as the
// clock owes, the bump dust and the wave force (while live), the room and the
// sounds. Once per rendered frame it calls p_Draw3. Everything runs on the
// main thread in that order.
//
// While the dish is not live (the player edits) brains keep stepping, but the
// physics world, items and currents stand still and no dust or wave is made.
//
// A dish made without a canvas (m_new with a gravity) is the headless form
// tools and tests use: it plays at once, and its camera and particles idle.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/object.h"
#include "creature/ambientsound.h"
#include "creature/camera.h"
#include "creature/creature.h"
#include "creature/physicsengine.h"
#include "geom/simclock.h"
#include "geom/vector.h"
#include "geom/zelcolor.h"

class c_Branch;
class c_DishEngine;
class c_Item;
class c_Timer;
class c_ZelCanvas;
class c_ZelParticleEmitter;
class c_ZelParticleManager;

// What the dish needs of the room it holds. Rooms belong to a higher layer
// (levels/), which implements this; the dish only wraps creatures around the
// room's size, updates it and draws it.
class c_DishRoom {
public:
    virtual ~c_DishRoom() = default;
    // Width and height in tiles of m_TILE pixels.
    virtual c_Vector2 p_SizeInTiles() const = 0;
    // Per update, after the items (lights; dead lights and currents leave).
    virtual void p_Update() = 0;
    // Per frame: the room's moving sprites and lights.
    virtual void p_Draw5(const Ref<c_ZelCanvas>& canvas) = 0;
    // The static sprites, drawn once into the cached layers.
    virtual void p_DrawStatics() {}
    // Once per physics step while live: the room's water currents that are
    // not dead step.
    virtual void p_StepCurrents() {}
    // Empties the room and takes its currents out of the dish.
    virtual void p_Clear5(c_DishEngine* dish) { (void)dish; }
};

class c_DishEngine : public c_Object {
public:
    static constexpr float m_STEP = 1.0f / 60.0f;
    // Room tiles are this many pixels wide.
    static constexpr float m_TILE = 50.0f;
    // Wrap-around: a creature this far outside the room...
    static constexpr float m_WRAP_OUTSIDE = 600.0f;
    // ...reappears this far outside the opposite side.
    static constexpr float m_WRAP_REENTER = 550.0f;
    // Bump dust: at most one burst per this many ms, and only for a body
    // moving faster than this (speed squared).
    static constexpr int32_t m_BUMP_INTERVAL = 30;
    static constexpr float m_BUMP_SPEED_SQUARED = 5.0f;

    bool m_live = true;
    Ref<c_PhysicsEngine> m_physics;
    // The canvas with the named draw layers (shared with the game mode; it
    // holds nothing of the dish). Null in a headless dish.
    Ref<c_ZelCanvas> m_canvas;
    // Items in the order they were added.
    std::vector<Ref<c_Item>> m_items;
    Ref<c_DishRoom> m_room;
    Ref<c_Camera> m_camera;
    std::map<std::string, Ref<c_ZelParticleEmitter>> m_emitters;
    Ref<c_ZelParticleManager> m_particleManager;
    std::vector<Ref<c_Creature>> m_creatures;
    // The fixed-step clock: time modifier, loops per second, the 64-bit
    // millisecond clock and the single-step request.
    Ref<c_SimClock> m_clock = c_SimClock::m_new();
    bool m_waveForceOn = true;
    Ref<c_EnviroSoundController> m_sounds = c_EnviroSoundController::m_new();
    Ref<c_Timer> m_bumpTimer;
    bool m_settleItems = false;
    int32_t m_settleBudget = 2000;
    std::vector<Ref<c_Creature>> m_deadCreatures;
    std::vector<Ref<c_Item>> m_deadItems;
    float m_waveStrength = 10.0f;
    bool m_environmentDrawn = false;
    Ref<c_ZelColor> m_backgroundColor;
    // Steps run since the dish was made.
    int64_t m_stepsRun = 0;

    // Headless: physics, camera and sounds, no canvas; plays at once.
    static Ref<c_DishEngine> m_new(float gravityY = 0.0f);
    // The game's dish on a canvas with its particle manager; starts not live.
    static Ref<c_DishEngine> m_new(const Ref<c_ZelCanvas>& canvas, const Ref<c_ZelParticleManager>& manager,
                                   float gravityY = 0.0f);
    c_DishEngine();
    ~c_DishEngine() override;

    void p_InitParticleEmitters();
    void p_SetRoom(const Ref<c_DishRoom>& room) { m_room = room; }
    // The room's size in pixels; (0, 0) without a room.
    c_Vector2 p_RoomSizePixels() const;

    // Once per update.
    void p_Update();
    // The creatures' per-frame upkeep and wrap-around; dead ones leave.
    void p_UpdateCreatures();
    // Every live item's per-frame update; dead ones leave.
    void p_UpdateItems();
    // As many fixed steps as the clock owes.
    void p_UpdateSimulation();
    // One fixed step: brains and muscles, then (when live) currents, items
    // and the physics world.
    void p_Step();
    void p_UpdateBumpContacts();
    void p_UpdateWaveForce();
    // Once per frame.
    void p_Draw3();
    void p_DrawEnvironment();
    void p_RedrawEnvironment();

    // Appends the creature unless it is listed already.
    void p_AddCreature(const Ref<c_Creature>& creature);
    // Kills the creature and takes it out of the list.
    void p_RemoveCreature(const Ref<c_Creature>& creature);
    // Null for id <= 0 or when no creature has it.
    c_Creature* p_GetCreatureByID(int32_t id) const;
    // Appends the item (no check for duplicates).
    void p_AddItem(const Ref<c_Item>& item);
    // Kills the item and takes its first occurrence out of the list.
    void p_RemoveItem(const Ref<c_Item>& item);
    // Null for id <= 0 or when no listed item that is alive has it.
    c_Item* p_GetItemByID(int32_t id) const;
    // Kills everything for a new room; the lists empty in the next update.
    void p_Clear();
    // Silences the ambient sounds (the screen is left).
    void p_EndDish();

    // The body part whose body this is, found through the dish's creatures
    // (never by casting a body's user data); null for anything else.
    c_Branch* p_BranchOfBody(const b2Body* body) const;
    std::unordered_map<const b2Body*, c_Branch*> p_BranchesByBody() const;

    // Time control.
    void p_SetTimeMod(float m);
    void p_StepTimeForward();
    float p_TimeModifier() const { return m_clock->m_timeModifier; }
    int32_t p_LoopsPerSecond() const { return m_clock->m_loopsPerSecond; }
    float p_millisecsPerPhysicsLoop() const { return m_clock->p_millisecsPerPhysicsLoop(); }
    float p_physicsLoopsPerRender() const { return m_clock->p_physicsLoopsPerRender(); }
    int32_t p_millisecsPerRender() const { return m_clock->p_millisecsPerRender(); }
    static float p_timeStep() { return m_STEP; }
    // The frame clock's delta times the modifier.
    float p_modifiedTimeCheck() const;

    // Bursts the named emitter (any case) at the position; a name that is
    // not there does nothing.
    void p_EmitParticles(const std::string& name, const c_Vector2& position, float strength, b2Body* body);
    static void m_AddBodyVelocityToEmitter(c_ZelParticleEmitter& emitter, const b2Body* body, float factor);

private:
    void p_DrawItem(const c_Item& item);
    c_FrameTime64 m_frameTime;
    // Reused by the wave force every update, so it allocates only when the
    // dish grows.
    std::unordered_map<const b2Body*, c_Branch*> m_partsScratch;
};
