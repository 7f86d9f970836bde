// Small real physics worlds for the contact, item and organ tests: plain
// bodies (boxes and circles) at pixel sizes, and items made as tiles make them.
#pragma once

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <string>

#include "creature/dishengine.h"
#include "creature/item.h"
#include "creature/physicsengine.h"

namespace vt_test {

// A body with one box fixture of the given half size.
inline b2Body* Box(b2World& world, float x, float y, float half = 5.0f, b2BodyType type = b2_dynamicBody,
                   float density = 0.1f, bool sensor = false) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape shape;
    shape.SetAsBox(half, half);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = density;
    fd.isSensor = sensor;
    body->CreateFixture(&fd);
    return body;
}

inline b2Body* Circle(b2World& world, float x, float y, float radius, b2BodyType type = b2_dynamicBody) {
    b2BodyDef def;
    def.type = type;
    def.position.Set(x, y);
    b2Body* body = world.CreateBody(&def);
    b2CircleShape shape;
    shape.m_radius = radius;
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 0.1f;
    body->CreateFixture(&fd);
    return body;
}

// One physics step as the dish runs it: the world, then the listeners.
inline void StepWorld(c_PhysicsEngine& engine) {
    engine.m_world->Step(c_DishEngine::m_STEP, engine.m_velocityIterations, engine.m_positionIterations);
    engine.m_contactManager->p_Update();
}

// An item of the class on a new box body of the dish.
inline Ref<c_Item> BoxItem(c_DishEngine& dish, const std::string& className, float x = 0.0f, float y = 0.0f,
                           float half = 5.0f, float density = 0.1f) {
    b2Body* body = Box(*dish.m_physics->m_world, x, y, half, b2_dynamicBody, density);
    return c_Item::m_CreateClass(&dish, body, className);
}

}  // namespace vt_test
