/*
 * Keeps the scenery and wall bodies of one dish and hands them out to be updated, drawn and
 * cleared. Things leave by being marked: a sprite flagged removed goes at the next draw, a light
 * or current flagged dead goes in p_Update. Wall bodies are bare Box2D pointers, usable only
 * through the weakly held engine beside them, so clearing, replacing and destruction all go
 * through p_DestroyWallBodies.
 */
#include "levels/liveroom.h"

#include <algorithm>
#include <memory>

#include "core/printlog.h"
#include "creature/dishengine.h"
#include "creature/physicsengine.h"
#include "creature/watercurrent.h"
#include "geom/maths.h"
#include "levels/roomrecords.h"
#include "scene2d/drawlayer.h"
#include "scene2d/sprite.h"
#include "scene2d/zelcanvas.h"
#include "scene2d/zellight.h"

namespace {

// Draws the sprites that are not removed on their own layers and drops the
// removed ones.
void drawAndPrune(std::vector<Ref<c_ZelSprite>>& sprites) {
    for (const Ref<c_ZelSprite>& s : sprites)
        if (s && !s->m_removed) s->p_Draw6(nullptr, true);
    // The erase keeps the order of the remaining sprites, so front or back placement and the sort
    // by position survive it.
    sprites.erase(
        std::remove_if(sprites.begin(), sprites.end(), [](const Ref<c_ZelSprite>& s) { return !s || s->m_removed; }),
        sprites.end());
}

}  // namespace

Ref<c_Room> c_Room::m_new() { return bb_New<c_Room>(); }

c_Room::~c_Room() {
    // A room dropped without being cleared (replaced in its dish, or gone
    // with it) takes its walls and its currents' sensor bodies, sounds and
    // emitters out of the world that holds them, while that world lives.
    p_DestroyWallBodies();
    for (const Ref<c_WaterCurrent>& c : m_currents)
        if (c) c->p_Die2();
}

// The dish knows its room only as a c_DishRoom, so a room of another kind gives null here too. The
// pointer does not own the room; use m_RefOf where the room must outlive its replacement in the
// dish.
c_Room* c_Room::m_Of(const c_DishEngine* dish) { return dish ? dynamic_cast<c_Room*>(dish->m_room.get()) : nullptr; }

Ref<c_Room> c_Room::m_RefOf(const c_DishEngine* dish) {
    return dish ? std::dynamic_pointer_cast<c_Room>(dish->m_room) : nullptr;
}

void c_Room::m_SetDishRoom(c_DishEngine* dish, const Ref<c_Room>& room) {
    if (dish) dish->p_SetRoom(room);
}

bool c_Room::p_AddSprite(const Ref<c_ZelSprite>& sprite, bool atFront) {
    // A null sprite takes the same refusal as one without a layer. The list is chosen once, here:
    // a sprite given another layer later stays in the list it was filed in.
    Ref<c_DrawLayer> layer = sprite ? sprite->m_layer.lock() : nullptr;
    if (bb_printlog_PrintError(!layer, "Attempting to add sprite to room without having set its layer!")) return false;
    std::vector<Ref<c_ZelSprite>>& list = layer->m_static ? m_staticSprites : m_dynamicSprites;
    if (atFront) list.insert(list.begin(), sprite);
    else list.push_back(sprite);
    return true;
}

void c_Room::p_AddLight(const Ref<c_ZelLight>& light) {
    if (light) m_lights.push_back(light);
}

void c_Room::p_AddMarker(const std::string& name, const c_Vector2& position) {
    m_markers[name] = c_Vector2(position.p_x(), position.p_y());
}

Ref<c_Vector2> c_Room::p_GetMarker(const std::string& name) const {
    auto it = m_markers.find(name);
    if (it == m_markers.end()) {
        bb_printlog_PrintLog("Failed to find marker '" + name + "'");
        // A miss still gives a usable vector, which looks the same as a marker set at (0, 0);
        // p_HasMarker tells the two apart.
        return c_Vector2::m_new2(0.0f, 0.0f);
    }
    return it->second.p_Copy2();
}

bool c_Room::p_HasMarker(const std::string& name) const { return m_markers.count(name) != 0; }

void c_Room::p_SortSpritesByPosition() {
    // Rows are whole pixels: y 12.9 and 12.1 both give 12000 and so keep their order. Widening
    // before the multiplication leaves room for large keys, and a null sprite sorts as 0.
    auto key = [](const Ref<c_ZelSprite>& s) -> int64_t {
        return s ? static_cast<int64_t>(bb_maths_Trunc(s->p_y())) * 1000 : 0;
    };
    std::stable_sort(m_dynamicSprites.begin(), m_dynamicSprites.end(),
                     [&](const Ref<c_ZelSprite>& a, const Ref<c_ZelSprite>& b) { return key(a) < key(b); });
}

void c_Room::p_Update() {
    // Lights update before the erase, so one that dies in its own update is gone within the same
    // call.
    for (const Ref<c_ZelLight>& l : m_lights)
        if (l) l->p_Update();
    m_lights.erase(
        std::remove_if(m_lights.begin(), m_lights.end(), [](const Ref<c_ZelLight>& l) { return !l || l->m_dead; }),
        m_lights.end());
    m_currents.erase(std::remove_if(m_currents.begin(), m_currents.end(),
                                    [](const Ref<c_WaterCurrent>& c) { return !c || c->m_dead; }),
                     m_currents.end());
}

void c_Room::p_StepCurrents() {
    // Walking a copy keeps the loop valid if a step changes m_currents. A current added meanwhile
    // waits for the next step, and one killed by an earlier turn is skipped by the check.
    const std::vector<Ref<c_WaterCurrent>> currents = m_currents;
    for (const Ref<c_WaterCurrent>& c : currents)
        if (c && !c->m_dead) c->p_Update13();
}

void c_Room::p_AddWaterCurrents(c_DishEngine* dish, const std::vector<Ref<c_RoomWaterCurrent>>& records,
                                bool withBodies) {
    for (const Ref<c_RoomWaterCurrent>& record : records) {
        if (!record) continue;
        // An id above 0 was left by an earlier call with the same record, so its old current is
        // killed before the replacement is made.
        if (record->m_id > 0)
            for (const Ref<c_WaterCurrent>& c : m_currents)
                if (c && c->m_id == record->m_id) c->p_Die2();
        // Cleared before anything can fail, so a path without sections does not leave the record
        // pointing at the killed current.
        record->m_id = 0;
        std::vector<Ref<c_WaterCurrentPoint>> points;
        for (const Ref<c_RoomCurrentPoint>& p : record->m_points)
            if (p) points.push_back(c_WaterCurrentPoint::m_new(p->m_position, p->m_width));
        Ref<c_WaterCurrent> current = c_WaterCurrent::m_Create(points);
        if (current->m_sections.empty()) continue;
        if (withBodies && dish) current->p_MakeBodiesAndEmitters(dish);
        record->m_id = current->m_id;
        m_currents.push_back(current);
    }
}

void c_Room::p_DrawStatics() { drawAndPrune(m_staticSprites); }

void c_Room::p_Draw5(const Ref<c_ZelCanvas>& canvas) {
    drawAndPrune(m_dynamicSprites);
    const Ref<c_DrawLayer> main = canvas ? canvas->p_GetLayer("main") : nullptr;
    const c_Vector2 origin(0.0f, 0.0f);
    for (const Ref<c_ZelLight>& l : m_lights)
        if (l) l->p_Draw(l->m_layer ? l->m_layer : main, origin, 0.0f, 1.0f);
}

// The dish is not needed, since the wall bodies know their own engine. Killed currents stay listed
// until p_Update erases them, and the size and enclosed flag are left as they were.
void c_Room::p_Clear5(c_DishEngine*) {
    m_staticSprites.clear();
    m_dynamicSprites.clear();
    m_lights.clear();
    m_markers.clear();
    p_DestroyWallBodies();
    for (const Ref<c_WaterCurrent>& c : m_currents)
        if (c) c->p_Die2();
}

void c_Room::p_KeepWallBody(const Ref<c_PhysicsEngine>& engine, b2Body* body) {
    if (!engine || !body) return;
    Ref<c_PhysicsEngine> held = m_wallEngine.lock();
    if (held && held != engine) {
        // Walls of one room live in one world.
        p_DestroyWallBodies();
    }
    m_wallEngine = engine;
    m_wallBodies.push_back(body);
}

// Emptying the list afterwards means a second call, such as the destructor's after p_Clear5,
// destroys no body twice.
void c_Room::p_DestroyWallBodies() {
    if (Ref<c_PhysicsEngine> engine = m_wallEngine.lock())
        for (b2Body* b : m_wallBodies) engine->p_DestroyBody(b);
    m_wallBodies.clear();
}
