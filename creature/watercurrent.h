// Water currents: streams through the dish along a path of points, each
// point with a half-width. Between two consecutive points lies a section, a
// hexagonal sensor body that pushes everything inside it along the
// section's direction, strongest on the centre line and with 15 % at the
// edge. Where one end is wider than the section is long, the hexagon bends
// in at the narrow end, and the sensor is its convex hull. Body parts are
// not pushed directly: the push goes into the part's water flow, which the
// drag of the coming physics step turns into motion. Flow particles stream
// from each point toward the next, and every section plays the looping
// water sound among the dish's ambient sounds.
//
// Rooms make currents from their saved paths (levels/liveroom.h): first the
// outlines alone (m_Create; the map editor stops there and may recompute
// them as points move), then, for the live room, the sensor bodies, sounds
// and emitters (p_MakeBodiesAndEmitters), after which the outlines are
// frozen. The dish steps every current that is not dead once per live
// physics step (p_Update13); killing one (p_Die2) takes its bodies, sounds
// and emitters out of the dish.
//
// A section keeps its own copies of its two points, so moving a path point
// in the editor after the bodies exist changes neither the sensor nor the
// centre line the push is measured from. A path with a section shorter than
// one pixel, a width of 0 or less, or a non-finite number makes no
// sections at all (one logged line): such a hexagon has no area to sense
// with and its push would divide by a zero width.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"
#include "scene2d/convex.h"

class c_ContactListener;
class c_DishEngine;
class c_DrawLayer;
class c_EnviroSound;
class c_PhysicsEngine;
class c_Polygon;
class c_ZelParticleEmitter;
class c_ZelParticleManager;

class c_WaterCurrentPoint : public c_Object {
public:
    Ref<c_Vector2> m_position = c_Vector2::m_new();
    // Half-width of the stream at this point, in pixels.
    float m_width = 24.0f;
    // The flow emitter toward the next point, or none.
    Ref<c_ZelParticleEmitter> m_emitter;

    // A point with a copy of the position.
    static Ref<c_WaterCurrentPoint> m_new(const c_Vector2& position, float width);
    // (Re)creates the flow emitter toward the next point's position on the
    // layer, joined to the manager.
    void p_CreateEmitter(const Ref<c_ZelParticleManager>& manager, const c_Vector2& next,
                         const Ref<c_DrawLayer>& layer);
    // Marks the emitter dead (the manager drops it).
    void p_DestroyEmitter();
};

class c_WaterCurrentSection : public c_Object {
public:
    static constexpr float m_SOUND_RANGE = 450.0f;
    static constexpr const char* m_SOUND = "sfx/environmental/water_current.ogg";
    // Share of the force at and beyond the section's edge.
    static constexpr float m_EDGE_SHARE = 0.15f;

    b2Body* m_body = nullptr;
    Ref<c_ContactListener> m_listener;
    Ref<c_WaterCurrentPoint> m_pointA;
    Ref<c_WaterCurrentPoint> m_pointB;
    b2Vec2 m_force{0.0f, 0.0f};
    Ref<c_Polygon> m_polygon;
    std::vector<float> m_outline;
    // The water sound among the dish's ambient sounds, and the point it
    // sits at (the outline's mean).
    Ref<c_EnviroSound> m_sound;
    Ref<c_Vector2> m_soundPosition;
    // The dish whose world holds the body, for the pushes of its steps (the
    // dish steps only the currents of the room it holds).
    c_DishEngine* m_dish = nullptr;
    // The engine whose world holds the body. A room may be dropped without
    // being cleared, after its dish or without it at hand; the body leaves
    // that world then too, as long as the world lives.
    WeakRef<c_PhysicsEngine> m_engine;

    static Ref<c_WaterCurrentSection> m_new(const Ref<c_WaterCurrentPoint>& a, const Ref<c_WaterCurrentPoint>& b);
    // force = strength × (cos, sin) of the angle in degrees.
    void p_SetForce(float strength, float degrees);
    // Polygon (first convex piece of the outline) and outline floats; false
    // when the outline makes no convex piece.
    bool p_MakePolygon(const t_Vector2List& vertices);
    // The static sensor body, its contact listener and its water sound.
    void p_MakeBody2(c_DishEngine* dish);
    // Pushes every body touching the sensor, each once.
    void p_Update();
    // Pushes one body: the force scaled by its distance from the centre line.
    void p_AddForceToBody(b2Body* body);
    // The share of the force at a distance from the centre line.
    float p_ShareAt(float distance) const;
    // Removes the listener and the body (from the world it was made in,
    // when that world still lives and the body still has fixtures).
    void p_DestroyBody2();
};

class c_WaterCurrent : public c_Object {
public:
    static constexpr float m_STRENGTH = 400.0f;
    // A section shorter than this is no section.
    static constexpr float m_MIN_LENGTH = 1.0f;

    int32_t m_id = 0;
    std::vector<Ref<c_WaterCurrentSection>> m_sections;
    std::vector<Ref<c_WaterCurrentPoint>> m_points;
    bool m_dead = false;
    bool m_bodiesMade = false;
    float m_strength = m_STRENGTH;

    // A new current with a random id in 10000..99998 and its outlines.
    static Ref<c_WaterCurrent> m_Create(const std::vector<Ref<c_WaterCurrentPoint>>& points);
    // Rebuilds points and sections from the path; nothing once bodies were
    // made (logged) or for fewer than two points; no sections for a
    // degenerate path (logged).
    void p_CalculatePolygons(const std::vector<Ref<c_WaterCurrentPoint>>& points);
    // Sensor bodies, sounds and flow emitters; the outlines freeze.
    void p_MakeBodiesAndEmitters(c_DishEngine* dish);
    // Once per live physics step: every section pushes (nothing when dead).
    void p_Update13();
    // Bodies, listeners, sounds and emitters leave; the current is dead.
    void p_Die2();
};
