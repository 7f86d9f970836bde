/*
 * Converts the placed records of a room (tiles, creatures and water currents) to JSON and back.
 * The m_CreateFromJson methods check each value through the bb_roomrecords_Read helpers, which
 * return false and put a text in reason at the first problem; the record being built is then
 * dropped and null returned. Reason is written without a null test, so callers must pass a valid
 * string, and it is left alone on success. The writers turn coordinates into whole numbers, which
 * is what the readers expect.
 */
#include "levels/roomrecords.h"

#include <algorithm>
#include <cmath>

#include "core/json.h"
#include "core/text.h"
#include "geom/maths.h"

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2. The sum is done in double
// because in float the largest value below 0.5 plus 0.5 would round to 1 and give the wrong pixel.
int32_t bb_roomrecords_RoundHalfUp(float v) { return bb_maths_Trunc2(std::floor(static_cast<double>(v) + 0.5)); }

// On failure out keeps its old value. The parameter what is the subject of the message, so callers
// pass a quoted key or a phrase such as "current x".
bool bb_roomrecords_ReadIntValue(const c_JsonValue* value, const std::string& what, int32_t lo, int32_t hi,
                                 int32_t* out, std::string* reason) {
    if (!value) {
        *reason = what + " is missing";
        return false;
    }
    if (!value->p_IsNumber()) {
        *reason = what + " is not a number";
        return false;
    }
    // The fraction is dropped, as the file's numbers are whole.
    const double v = std::trunc(static_cast<const c_JsonNumber*>(value)->p_DoubleValue());
    // The test is written as a negation so that NaN, which fails both comparisons, is refused. It
    // runs before the cast, so the value fits an int32_t. As the fraction is already gone, 256.9
    // passes a limit of 256 and -0.9 passes a lower limit of 0.
    if (!(v >= lo && v <= hi)) {
        *reason = what + " is out of range " + bb_text_FromInt(lo) + ".." + bb_text_FromInt(hi);
        return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

bool bb_roomrecords_ReadInt(const c_JsonObject& object, const std::string& key, int32_t lo, int32_t hi, int32_t* out,
                            std::string* reason) {
    // An absent key arrives as a null pointer and is reported as missing by
    // bb_roomrecords_ReadIntValue.
    return bb_roomrecords_ReadIntValue(object.p_Get(key).get(), "\"" + key + "\"", lo, hi, out, reason);
}

// An empty string is accepted; the checks cover presence and kind, not content.
bool bb_roomrecords_ReadString(const c_JsonObject& object, const std::string& key, std::string* out,
                               std::string* reason) {
    auto v = object.p_Get(key);
    if (!v) {
        *reason = "\"" + key + "\" is missing";
        return false;
    }
    if (!v->p_IsString()) {
        *reason = "\"" + key + "\" is not a string";
        return false;
    }
    *out = v->p_StringValue();
    return true;
}

// An absent key is a valid false, but a present value of another kind, such as the number 1, is
// refused instead of being converted.
bool bb_roomrecords_ReadOptionalBool(const c_JsonObject& object, const std::string& key, bool* out,
                                     std::string* reason) {
    auto v = object.p_Get(key);
    if (!v) {
        *out = false;
        return true;
    }
    if (!v->p_IsBool()) {
        *reason = "\"" + key + "\" is not a boolean";
        return false;
    }
    *out = v->p_BoolValue();
    return true;
}

namespace {

// Null and a value of the wrong kind give the same message. The result points into the caller's
// value and owns nothing, so it must not outlive it.
const c_JsonObject* objectOf(const c_JsonValue* value, const std::string& what, std::string* reason) {
    if (!value || !value->p_IsObject()) {
        *reason = what + " is not an object";
        return nullptr;
    }
    return static_cast<const c_JsonObject*>(value);
}

// Both numbers are read before out is written, so a bad y does not leave a half-changed position.
bool readPosition(const c_JsonObject& o, c_Vector2* out, std::string* reason) {
    int32_t x = 0, y = 0;
    if (!bb_roomrecords_ReadInt(o, "x", -kRoomCoordinateLimit, kRoomCoordinateLimit, &x, reason)) return false;
    if (!bb_roomrecords_ReadInt(o, "y", -kRoomCoordinateLimit, kRoomCoordinateLimit, &y, reason)) return false;
    out->p_Set11(static_cast<float>(x), static_cast<float>(y));
    return true;
}

}  // namespace

// ---------------------------------------------------------------- tiles

Ref<c_RoomTile> c_RoomTile::m_Create(const std::string& tileset, const std::string& batch, const c_Vector2& position) {
    auto t = bb_New<c_RoomTile>();
    t->m_tileset = tileset;
    t->m_batch = batch;
    t->m_position.p_Copy(position);
    return t;
}

// Nothing but the two names and the pixel position is stored; the group id, for one, is not
// written. A tile at x 10.5 is stored at 11.
Ref<c_JsonObject> c_RoomTile::p_ToJson() const {
    auto o = c_JsonObject::m_new();
    o->p_SetString("set", m_tileset);
    o->p_SetString("tile", m_batch);
    o->p_SetInt("x", bb_roomrecords_RoundHalfUp(m_position.p_x()));
    o->p_SetInt("y", bb_roomrecords_RoundHalfUp(m_position.p_y()));
    return o;
}

// The set and tile names are taken as they stand, with no check here that such a tile exists.
Ref<c_RoomTile> c_RoomTile::m_CreateFromJson(const c_JsonValue* value, std::string* reason) {
    const c_JsonObject* o = objectOf(value, "tile entry", reason);
    if (!o) return nullptr;
    auto t = bb_New<c_RoomTile>();
    if (!bb_roomrecords_ReadString(*o, "set", &t->m_tileset, reason)) return nullptr;
    if (!bb_roomrecords_ReadString(*o, "tile", &t->m_batch, reason)) return nullptr;
    if (!readPosition(*o, &t->m_position, reason)) return nullptr;
    return t;
}

// ---------------------------------------------------------------- creatures

Ref<c_RoomCreature> c_RoomCreature::m_Create(const std::string& name, bool egg, const c_Vector2& position) {
    auto c = bb_New<c_RoomCreature>();
    c->m_name = name;
    c->m_egg = egg;
    c->m_position.p_Copy(position);
    return c;
}

// The egg flag is written even when false, although the reader also accepts an entry without it.
Ref<c_JsonObject> c_RoomCreature::p_ToJson() const {
    auto o = c_JsonObject::m_new();
    o->p_SetString("name", m_name);
    o->p_SetInt("x", bb_roomrecords_RoundHalfUp(m_position.p_x()));
    o->p_SetInt("y", bb_roomrecords_RoundHalfUp(m_position.p_y()));
    o->p_SetBool("egg", m_egg);
    return o;
}

Ref<c_RoomCreature> c_RoomCreature::m_CreateFromJson(const c_JsonValue* value, std::string* reason) {
    const c_JsonObject* o = objectOf(value, "creature entry", reason);
    if (!o) return nullptr;
    auto c = bb_New<c_RoomCreature>();
    if (!bb_roomrecords_ReadString(*o, "name", &c->m_name, reason)) return nullptr;
    if (!readPosition(*o, &c->m_position, reason)) return nullptr;
    // An entry without "egg" is read as a creature that is no egg.
    if (!bb_roomrecords_ReadOptionalBool(*o, "egg", &c->m_egg, reason)) return nullptr;
    return c;
}

// ---------------------------------------------------------------- currents

Ref<c_RoomCurrentPoint> c_RoomCurrentPoint::m_new(const c_Vector2& position, float width) {
    auto p = bb_New<c_RoomCurrentPoint>();
    p->m_position.p_Copy(position);
    p->m_width = width;
    return p;
}

Ref<c_RoomWaterCurrent> c_RoomWaterCurrent::m_Create() { return bb_New<c_RoomWaterCurrent>(); }

// A new point starts 24 wide. The returned Ref shares the point with the list, so changes made
// through it alter the current itself.
Ref<c_RoomCurrentPoint> c_RoomWaterCurrent::p_AddPoint(const c_Vector2& position) {
    auto p = c_RoomCurrentPoint::m_new(position, 24.0f);
    m_points.push_back(p);
    return p;
}

// Points are matched by address, not by position, so another point at the same place stays. If the
// list held the last Ref, the point is destroyed here and the caller's pointer must not be used
// again.
void c_RoomWaterCurrent::p_RemovePoint(const c_RoomCurrentPoint* point) {
    m_points.erase(std::remove_if(m_points.begin(), m_points.end(),
                                  [point](const Ref<c_RoomCurrentPoint>& p) { return p.get() == point; }),
                   m_points.end());
}

// The path becomes one flat array of x, y, width triples in point order, so two points give six
// numbers. These values go through bb_maths_Trunc and not the half-up rounding used for tiles and
// creatures.
Ref<c_JsonArray> c_RoomWaterCurrent::p_ToJson() const {
    auto a = c_JsonArray::m_new();
    for (const auto& p : m_points) {
        a->p_Push(c_JsonNumber::m_new(bb_maths_Trunc(p->m_position.p_x())));
        a->p_Push(c_JsonNumber::m_new(bb_maths_Trunc(p->m_position.p_y())));
        a->p_Push(c_JsonNumber::m_new(bb_maths_Trunc(p->m_width)));
    }
    return a;
}

Ref<c_RoomWaterCurrent> c_RoomWaterCurrent::m_CreateFromJson(const c_JsonValue* value, std::string* reason) {
    if (!value || !value->p_IsArray()) {
        *reason = "current entry is not an array";
        return nullptr;
    }
    const auto& data = static_cast<const c_JsonArray*>(value)->m_data;
    // This check is what keeps the i + 1 and i + 2 lookups below inside the array. Seven numbers
    // are refused, while an empty array passes and gives a current without points.
    if (data.size() % 3 != 0) {
        *reason = "current entry length " + bb_text_FromInt(static_cast<int64_t>(data.size())) +
                  " is not a multiple of three";
        return nullptr;
    }
    auto current = m_Create();
    for (size_t i = 0; i < data.size(); i += 3) {
        int32_t x = 0, y = 0, w = 0;
        // The conditions stop at the first failure, so reason names the first bad number. A width
        // may be 0 but not negative, unlike the coordinates.
        if (!bb_roomrecords_ReadIntValue(data[i].get(), "current x", -kRoomCoordinateLimit, kRoomCoordinateLimit, &x,
                                         reason) ||
            !bb_roomrecords_ReadIntValue(data[i + 1].get(), "current y", -kRoomCoordinateLimit, kRoomCoordinateLimit,
                                         &y, reason) ||
            !bb_roomrecords_ReadIntValue(data[i + 2].get(), "current width", 0, kRoomCoordinateLimit, &w, reason))
            return nullptr;
        // The points are appended directly because p_AddPoint would give them its default width in
        // place of the stored one.
        current->m_points.push_back(
            c_RoomCurrentPoint::m_new(c_Vector2(static_cast<float>(x), static_cast<float>(y)), static_cast<float>(w)));
    }
    return current;
}
