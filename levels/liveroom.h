// The room as it lives inside a dish: the sprites of its walls, tiles and
// decorations, the lights of its tiles, its size and enclosed flag, its named
// markers and the static bodies of its walls.
//
// The dish holds exactly one room. It updates the room once per frame after
// its items (lights pulse, dead lights leave), draws the static sprites once
// into the cached static layers whenever the environment is redrawn, draws
// the dynamic sprites and lights every frame, and empties the room when it is
// cleared. A room is built from a room model by
// c_RoomGenerator::p_GenerateRoom (levels/wallbuilder.cpp).
//
// Sprites are filed by their draw layer: a sprite whose layer is static goes
// to the static list, any other to the dynamic list; a sprite without a layer
// is refused. A sprite's group id ties it to the thing that made it (a tile
// placement, or the 1-based position of a wall's cell in the model), and
// removing that thing marks its sprites removed; the room drops them the
// next time it draws them.
//
// The room remembers the static bodies it made for its walls and destroys
// them when it is cleared, so a level that loads a second room does not keep
// the first room's walls in the world. A room dropped without being cleared
// takes its walls and its currents' sensor bodies out of the world that
// holds them just the same, as long as that world lives.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"
#include "creature/dishengine.h"
#include "geom/vector.h"

class c_PhysicsEngine;
class c_RoomWaterCurrent;
class c_WaterCurrent;
class c_ZelCanvas;
class c_ZelLight;
class c_ZelSprite;

class c_Room : public c_Object, public c_DishRoom {
public:
    std::vector<Ref<c_ZelSprite>> m_staticSprites;   // sprites on static (cached) layers
    std::vector<Ref<c_ZelSprite>> m_dynamicSprites;  // every other sprite
    std::vector<Ref<c_ZelLight>> m_lights;           // lights of placed tiles
    c_Vector2 m_size;                                // size in tiles (W, H)
    bool m_enclosed = true;
    std::map<std::string, c_Vector2> m_markers;  // named points in pixels, names exact
    // Static bodies of the walls and the engine whose world holds them.
    std::vector<b2Body*> m_wallBodies;
    WeakRef<c_PhysicsEngine> m_wallEngine;
    // Live water currents; dead ones leave at the next update.
    std::vector<Ref<c_WaterCurrent>> m_currents;

    static Ref<c_Room> m_new();
    ~c_Room() override;

    // The live room the dish holds, or null; and making a room the dish's
    // room (null takes it away). The previous room is simply replaced.
    static c_Room* m_Of(const c_DishEngine* dish);
    static Ref<c_Room> m_RefOf(const c_DishEngine* dish);
    static void m_SetDishRoom(c_DishEngine* dish, const Ref<c_Room>& room);

    // Files the sprite by its layer's static flag, at the front or the back.
    // A sprite without a draw layer is refused with a logged error (false).
    bool p_AddSprite(const Ref<c_ZelSprite>& sprite, bool atFront);
    void p_AddLight(const Ref<c_ZelLight>& light);
    // Sets the marker to a copy of the position, replacing one of that name.
    void p_AddMarker(const std::string& name, const c_Vector2& position);
    // A copy of the marker's position; a name never set (compared exactly,
    // case included) logs "Failed to find marker '<name>'" and gives (0, 0).
    Ref<c_Vector2> p_GetMarker(const std::string& name) const;
    bool p_HasMarker(const std::string& name) const;
    // Dynamic sprites ordered by trunc(y) × 1000, ascending; equal keys keep
    // their order.
    void p_SortSpritesByPosition();

    c_Vector2 p_SizeInTiles() const override { return m_size; }
    // Per frame, after the dish's items: lights pulse; dead lights leave.
    void p_Update() override;
    // Static sprites that are not removed draw on their own layers; the
    // removed ones leave the list.
    void p_DrawStatics() override;
    // The same for the dynamic sprites, then every light on its own layer
    // (the canvas's "main" when it has none).
    void p_Draw5(const Ref<c_ZelCanvas>& canvas) override;
    // Empties both sprite lists, the lights and the markers, destroys the
    // wall bodies when their world still exists and kills the currents.
    void p_Clear5(c_DishEngine* dish) override;
    // Once per live physics step: every current that is not dead pushes.
    void p_StepCurrents() override;
    // For every record: its live current is killed, then a new one is made
    // from its points (with sensor bodies, sounds and flow emitters when
    // asked) and joins the currents; the record keeps the new id. A record
    // whose path makes no section keeps id 0 (the current logs why).
    void p_AddWaterCurrents(c_DishEngine* dish, const std::vector<Ref<c_RoomWaterCurrent>>& records, bool withBodies);

    // Keeps a wall body to destroy with the room.
    void p_KeepWallBody(const Ref<c_PhysicsEngine>& engine, b2Body* body);
    void p_DestroyWallBodies();
};
