// Small dishes with a live room, one-part creatures and current paths for
// the current and drag tool tests.
#pragma once

#include <box2d/box2d.h>

#include <vector>

#include "creature/branch.h"
#include "creature/creature.h"
#include "creature/dishengine.h"
#include "creature/watercurrent.h"
#include "engine/audio.h"
#include "levels/liveroom.h"
#include "levels/roomrecords.h"
#include "scene2d/asset.h"
#include "tests/creature/dish/dish_util.h"

namespace vt_test {

// A creature of one square part of the given side at (x, y).
inline Ref<c_Creature> OnePartCreature(c_DishEngine& dish, float x, float y, float side = 20.0f) {
    Ref<c_Creature> c = c_Creature::m_new(&dish);
    dish.p_AddCreature(c);
    auto part =
        c_BranchPoly::m_Create(dish.m_physics->m_world.get(), b2Vec2(x, y), 0.0f, {Square(side)}, nullptr, nullptr);
    c->p_AddBranch(part);
    c->m_core = part.get();
    return c;
}

inline b2Vec2 CorePosition(const c_Creature& c) { return c.m_core->m_body->GetPosition(); }

// A room record of a path: x, y and width per point.
struct PathPoint {
    float x, y, width;
};
inline Ref<c_RoomWaterCurrent> Record(const std::vector<PathPoint>& path) {
    Ref<c_RoomWaterCurrent> r = c_RoomWaterCurrent::m_Create();
    for (const PathPoint& p : path) r->m_points.push_back(c_RoomCurrentPoint::m_new(c_Vector2(p.x, p.y), p.width));
    return r;
}
inline std::vector<Ref<c_WaterCurrentPoint>> Points(const std::vector<PathPoint>& path) {
    std::vector<Ref<c_WaterCurrentPoint>> out;
    for (const PathPoint& p : path) out.push_back(c_WaterCurrentPoint::m_new(c_Vector2(p.x, p.y), p.width));
    return out;
}

inline int BodyCount(const c_DishEngine& dish) { return dish.m_physics->m_world->GetBodyCount(); }

// A live room held by the dish.
inline Ref<c_Room> LiveRoom(c_DishEngine& dish) {
    Ref<c_Room> room = c_Room::m_new();
    room->m_size = c_Vector2(40.0f, 20.0f);
    c_Room::m_SetDishRoom(&dish, room);
    return room;
}

// The water sound as a sample without audio data, so sections register a
// sound in a headless test; undone at the end.
struct FakeWaterSound {
    FakeWaterSound() { c_Asset::m_sfxMap[c_WaterCurrentSection::m_SOUND] = c_Sound::m_new(nullptr); }
    ~FakeWaterSound() { c_Asset::m_sfxMap.erase(c_WaterCurrentSection::m_SOUND); }
};

}  // namespace vt_test
