// The records a room model keeps of what is placed in it: tiles, creatures
// and eggs, and water current paths. Each record holds what the room file
// stores and, once its live counterpart is in the dish, that counterpart's id
// (0 while nothing is placed).
//
// These are the records as the room file needs them: building and removing
// their live counterparts (tiles, creatures, currents in the dish) joins them
// when those parts of the game exist.
//
// Reading from JSON is strict, because room files come from level folders
// and the save folder: a record with a member of the wrong kind, or without
// a member the file always carries, is refused (null) with the reason in
// *reason, and the caller logs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_DishEngine;
class c_JsonObject;
class c_JsonArray;
class c_JsonValue;

// A placed tile: tileset, batch (a random tile of it is placed) and position.
class c_RoomTile : public c_Object {
public:
    std::string m_tileset;
    std::string m_batch;
    c_Vector2 m_position;
    int32_t m_groupId = 0;  // group id of the placement; 0 while nothing is placed

    static Ref<c_RoomTile> m_Create(const std::string& tileset, const std::string& batch, const c_Vector2& position);
    // Places a random tile of the batch at the position and keeps its group
    // id (levels/tileroomrecord.cpp); a record already placed, a missing
    // tileset or an empty batch is logged and places nothing.
    void p_BuildTile(c_DishEngine* dish);
    // Takes the placement out of the dish: the item with the group id dies,
    // the room's lights and sprites carrying it are marked dead and removed.
    // The group id becomes 0.
    void p_DestroyTile(c_DishEngine* dish);
    // {"set", "tile", "x", "y"}, the position to the nearest pixel (halves up).
    Ref<c_JsonObject> p_ToJson() const;
    static Ref<c_RoomTile> m_CreateFromJson(const c_JsonValue* value, std::string* reason);
};

// A placed creature, or an egg that hatches into it; name is the creature
// file "creatures/" + name + ".json" of the data folder.
class c_RoomCreature : public c_Object {
public:
    std::string m_name;
    bool m_egg = false;
    c_Vector2 m_position;
    int32_t m_id = 0;  // id of the egg item or creature in the dish; 0 while none

    static Ref<c_RoomCreature> m_Create(const std::string& name, bool egg, const c_Vector2& position);
    // Puts the creature (or its egg) into the dish and keeps its id; false,
    // with a logged line, when the creature file cannot be read or nothing
    // came of it (the id stays 0). A record already built is built anew.
    bool p_BuildCreature(c_DishEngine* dish);
    // Takes the egg item or creature out of the dish; the id becomes 0.
    void p_DestroyCreature(c_DishEngine* dish);
    // {"egg", "name", "x", "y"}.
    Ref<c_JsonObject> p_ToJson() const;
    static Ref<c_RoomCreature> m_CreateFromJson(const c_JsonValue* value, std::string* reason);
};

// One point of a water current path: position and width in pixels.
class c_RoomCurrentPoint : public c_Object {
public:
    c_Vector2 m_position;
    float m_width = 24.0f;

    static Ref<c_RoomCurrentPoint> m_new(const c_Vector2& position, float width);
};

// A water current path.
class c_RoomWaterCurrent : public c_Object {
public:
    std::vector<Ref<c_RoomCurrentPoint>> m_points;
    int32_t m_id = 0;  // id of the live current built from it; 0 while none

    static Ref<c_RoomWaterCurrent> m_Create();
    // Appends a point at a copy of the position with width 24.
    Ref<c_RoomCurrentPoint> p_AddPoint(const c_Vector2& position);
    // Removes every occurrence of the point.
    void p_RemovePoint(const c_RoomCurrentPoint* point);
    // x, y and width of every point, each truncated toward zero.
    Ref<c_JsonArray> p_ToJson() const;
    // Three numbers per point; the record comes back with id 0.
    static Ref<c_RoomWaterCurrent> m_CreateFromJson(const c_JsonValue* value, std::string* reason);
};

// floor(v + 0.5) as a 32-bit integer: how positions are written.
int32_t bb_roomrecords_RoundHalfUp(float v);

// Strict readers shared by the room file: a number member (fraction dropped)
// within lo..hi, a string member, an optional boolean member. Each gives
// false and a reason when the member is missing (where required) or of the
// wrong kind.
bool bb_roomrecords_ReadInt(const c_JsonObject& object, const std::string& key, int32_t lo, int32_t hi, int32_t* out,
                            std::string* reason);
bool bb_roomrecords_ReadIntValue(const c_JsonValue* value, const std::string& what, int32_t lo, int32_t hi,
                                 int32_t* out, std::string* reason);
bool bb_roomrecords_ReadString(const c_JsonObject& object, const std::string& key, std::string* out,
                               std::string* reason);
bool bb_roomrecords_ReadOptionalBool(const c_JsonObject& object, const std::string& key, bool* out,
                                     std::string* reason);

// Positions stored in room files stay within this many pixels of the origin.
constexpr int32_t kRoomCoordinateLimit = 1000000;
