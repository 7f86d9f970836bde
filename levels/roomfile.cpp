/*
 * Turns a room model into JSON and back, and checks a room file by reading it in full. Writing
 * yields an array with one object; reading takes element 0, validates sizes, cells, markers,
 * stamps and records, and only then has the Voronoi generator rebuild the cells from their sites.
 * Cell outlines are not in the file, so a rebuilt cell finds its stored flags through the pixel of
 * its site, the key that writer and reader share. The orientation step runs last because it works
 * from the restored flags. A refused file gives a null model and a logged reason.
 */
#include "levels/roomfile.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"
#include "levels/roomgenerator.h"
#include "levels/roomvoronoi.h"

namespace {

// Pixels along one tile: sizes are stored in tiles but cell sites in pixels, so a room 20 tiles
// wide has site x values from 0 to 1000.
constexpr int32_t kTile = 50;

using Pixel = std::pair<int32_t, int32_t>;

// Packs x into the high and y into the low 32 bits, so (2, 3) gives 2 * 2^32 + 3. Both pass
// through uint32_t first; a negative y would otherwise spread its sign bits over the x half.
uint64_t pixelKey(int32_t x, int32_t y) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

// Returns null so that a caller can log and leave in one statement; a model built halfway goes
// with its last reference.
Ref<c_RoomGenerator> refuse(const std::string& reason) {
    bb_printlog_PrintError(true, "room file refused: " + reason);
    return nullptr;
}

// An optional array member: absent is fine, another kind is not.
bool optionalArray(const c_JsonObject& room, const std::string& key, Ref<c_JsonArray>* out, std::string* reason) {
    // When the key is absent *out stays null, which callers test before they walk the array.
    auto v = room.p_Get(key);
    if (!v) return true;
    *out = v->p_AsArray();
    if (!*out) {
        *reason = "\"" + key + "\" is not an array";
        return false;
    }
    return true;
}

// Adds just the test for a missing key. After it returns true *out is not null, so the reader uses
// "polygon", "marker" and "stamp" without a further test.
bool requiredArray(const c_JsonObject& room, const std::string& key, Ref<c_JsonArray>* out, std::string* reason) {
    auto v = room.p_Get(key);
    if (!v) {
        *reason = "\"" + key + "\" is missing";
        return false;
    }
    return optionalArray(room, key, out, reason);
}

// What the check's first half hands its judgement: the lines the reader
// logged, held.
class c_HeldLines : public c_Object {
public:
    std::vector<std::string> m_lines;
};

}  // namespace

// ---------------------------------------------------------------- cell entries

Ref<c_JsonObject> c_VoronoiPolygon::p_ToJson() const {
    // The site is stored in whole pixels. A flag that is not set is left out, which the reader
    // accepts because it checks the four flags as optional.
    auto o = c_JsonObject::m_new();
    o->p_SetInt("x", bb_roomrecords_RoundHalfUp(m_site.p_x()));
    o->p_SetInt("y", bb_roomrecords_RoundHalfUp(m_site.p_y()));
    if (m_fill) o->p_SetBool("fill", true);
    if (m_back) o->p_SetBool("back", true);
    if (m_fore) o->p_SetBool("fore", true);
    if (m_border) o->p_SetBool("bord", true);
    return o;
}

// Checks nothing itself: m_CreateFromArray has tested the numbers and flags of each entry before
// it calls this. All four flags are replaced, including those the generator computed.
void c_VoronoiPolygon::p_FromJson(const c_JsonObject& object) {
    m_site.p_Set11(static_cast<float>(object.p_GetInt("x")), static_cast<float>(object.p_GetInt("y")));
    m_fill = object.p_GetBool("fill");
    m_back = object.p_GetBool("back");
    m_fore = object.p_GetBool("fore");
    m_border = object.p_GetBool("bord");
}

// ---------------------------------------------------------------- writing

Ref<c_JsonArray> c_RoomGeneratorJson::m_ToArray(const c_RoomGenerator& model) {
    auto room = c_JsonObject::m_new();
    // A model without a box is written as 0 by 0, which the reader refuses, since it asks for at
    // least 1.
    const float w = model.m_box ? model.m_box->m_size->p_x() : 0.0f;
    const float h = model.m_box ? model.m_box->m_size->p_y() : 0.0f;
    room->p_SetInt("wid", bb_maths_Trunc(w));
    room->p_SetInt("het", bb_maths_Trunc(h));
    room->p_SetBool("enclosed", model.m_enclosed);

    // Two cells whose sites round to the same pixel would come back as one
    // cell: the later one is written at the nearest pixel no other cell
    // claims, so every cell comes back with its own flags.
    std::unordered_map<uint64_t, int32_t> claimed;
    // This pass has to finish before the first cell is written, so that a moved cell cannot take a
    // pixel that a later cell will be written at. Only the presence of a key matters, not its
    // count.
    claimed.reserve(model.m_cells.size() * 2);
    for (const auto& c : model.m_cells)
        ++claimed[pixelKey(bb_roomrecords_RoundHalfUp(c->m_site.p_x()), bb_roomrecords_RoundHalfUp(c->m_site.p_y()))];
    std::unordered_map<uint64_t, bool> written;
    written.reserve(model.m_cells.size() * 2);
    // The same inclusive limits that the reader sets for x and y, so a moved cell stays readable.
    const int32_t maxX = bb_maths_Trunc(w) * kTile, maxY = bb_maths_Trunc(h) * kTile;
    auto polygon = c_JsonArray::m_new();
    for (const auto& c : model.m_cells) {
        auto entry = c->p_ToJson();
        int32_t x = entry->p_GetInt("x"), y = entry->p_GetInt("y");
        // The first cell at a pixel keeps it. A second one at (100, 100) tries (99, 99) first; one
        // at (0, 0) skips the places outside the room and tries (1, 0) first.
        if (written.count(pixelKey(x, y))) {
            bool found = false;
            // Searches square rings of growing radius, so nearest means the smaller of the larger
            // x or y distance. If nothing within 64 pixels is free, the cell keeps its own pixel.
            for (int32_t r = 1; !found && r <= 64; ++r) {
                for (int32_t dy = -r; !found && dy <= r; ++dy) {
                    for (int32_t dx = -r; !found && dx <= r; ++dx) {
                        // Only the ring itself is visited; the places inside it were tried at
                        // smaller radii.
                        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                        const int32_t nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx > maxX || ny > maxY) continue;
                        const uint64_t k = pixelKey(nx, ny);
                        if (claimed.count(k) || written.count(k)) continue;
                        x = nx;
                        y = ny;
                        found = true;
                    }
                }
            }
            entry->p_SetInt("x", x);
            entry->p_SetInt("y", y);
        }
        // Records the final place, moved or not, so later cells keep clear of it.
        written[pixelKey(x, y)] = true;
        polygon->p_Push(entry);
    }
    room->p_Set("polygon", polygon);

    auto markers = c_JsonArray::m_new();
    // Markers go out as a flat run of name, x, y, which the reader takes back in steps of three.
    // Their positions are truncated, where cell sites are rounded.
    for (const auto& [key, m] : model.m_markers) {
        markers->p_Push(c_JsonString::m_new(m->m_name));
        markers->p_Push(c_JsonNumber::m_new(bb_maths_Trunc(m->m_position.p_x())));
        markers->p_Push(c_JsonNumber::m_new(bb_maths_Trunc(m->m_position.p_y())));
    }
    room->p_Set("marker", markers);

    auto stamps = c_JsonArray::m_new();
    for (const auto& s : model.m_stamps) stamps->p_Push(c_JsonString::m_new(s));
    room->p_Set("stamp", stamps);

    auto tiles = c_JsonArray::m_new();
    for (const auto& t : model.m_tiles) tiles->p_Push(t->p_ToJson());
    room->p_Set("tiles", tiles);

    auto creatures = c_JsonArray::m_new();
    for (const auto& c : model.m_creatures) creatures->p_Push(c->p_ToJson());
    room->p_Set("creature", creatures);

    auto currents = c_JsonArray::m_new();
    // A path needs two points to be written; shorter ones are dropped from the file.
    for (const auto& c : model.m_currents)
        if (c->m_points.size() >= 2) currents->p_Push(c->p_ToJson());
    room->p_Set("currents", currents);

    auto out = c_JsonArray::m_new();
    out->p_Push(room);
    return out;
}

std::string c_RoomGeneratorJson::m_ToString(const c_RoomGenerator& model) { return bb_json_Print(m_ToArray(model)); }

// ---------------------------------------------------------------- reading

Ref<c_RoomGenerator> c_RoomGeneratorJson::m_CreateFromString(const std::string& text, c_DishEngine* dish) {
    if (text.empty()) {
        bb_printlog_PrintError(true, "tried to load room from blank json");
        return nullptr;
    }
    // The parsed tree is held here for the whole call, as only a bare pointer is passed on.
    auto value = bb_json_Parse(text);
    return m_CreateFromArray(value.get(), dish);
}

Ref<c_RoomGenerator> c_RoomGeneratorJson::m_CreateFromArray(const c_JsonValue* value, c_DishEngine*) {
    if (!value || !value->p_IsArray()) {
        bb_printlog_PrintError(true, "tried to load room from null json");
        return nullptr;
    }
    const auto* array = static_cast<const c_JsonArray*>(value);
    if (array->p_Length() < 1) return refuse("the array is empty");
    // Keeps the object alive for the reference taken from it below.
    auto roomRef = array->p_GetObject(0);
    if (!roomRef) return refuse("element 0 is not an object");
    const c_JsonObject& room = *roomRef;

    std::string reason;
    int32_t w = 0, h = 0;
    // The size comes first because the limits of the cell sites follow from it.
    if (!bb_roomrecords_ReadInt(room, "wid", 1, m_maxTiles, &w, &reason)) return refuse(reason);
    if (!bb_roomrecords_ReadInt(room, "het", 1, m_maxTiles, &h, &reason)) return refuse(reason);
    bool enclosed = false;
    if (!bb_roomrecords_ReadOptionalBool(room, "enclosed", &enclosed, &reason)) return refuse(reason);
    Ref<c_JsonArray> polygon, marker, stamp, tiles, creature, currents;
    // The tests stop at the first failure, so the reason names that array.
    if (!requiredArray(room, "polygon", &polygon, &reason) || !requiredArray(room, "marker", &marker, &reason) ||
        !requiredArray(room, "stamp", &stamp, &reason) || !optionalArray(room, "tiles", &tiles, &reason) ||
        !optionalArray(room, "creature", &creature, &reason) || !optionalArray(room, "currents", &currents, &reason))
        return refuse(reason);
    // Refuses too many cells before memory is reserved or the generator runs.
    if (polygon->p_Length() > m_maxSites) return refuse("more than " + bb_text_FromInt(m_maxSites) + " cells");
    // This also keeps the reads at i + 1 and i + 2 below inside the array: 6 elements are two
    // markers, 7 are refused.
    if (marker->p_Length() % 3 != 0) return refuse("\"marker\" length is not a multiple of three");

    auto model = c_RoomGenerator::m_new();
    model->p_SetSize3(c_Vector2(static_cast<float>(w), static_cast<float>(h)));
    model->m_enclosed = enclosed;

    // Sites, each entry remembered under its pixel (the first one wins).
    std::unordered_map<uint64_t, int32_t> entryAt;
    entryAt.reserve(static_cast<size_t>(polygon->p_Length()) * 2);
    for (int32_t i = 0; i < polygon->p_Length(); ++i) {
        const c_JsonValue* e = polygon->m_data[static_cast<size_t>(i)].get();
        if (!e || !e->p_IsObject()) return refuse("cell entry " + bb_text_FromInt(i) + " is not an object");
        const auto& cell = *static_cast<const c_JsonObject*>(e);
        int32_t x = 0, y = 0;
        bool flag = false;
        // The far edges count as inside: with "wid" 20, x = 1000 passes and 1001 is refused.
        if (!bb_roomrecords_ReadInt(cell, "x", 0, w * kTile, &x, &reason) ||
            !bb_roomrecords_ReadInt(cell, "y", 0, h * kTile, &y, &reason))
            return refuse("cell entry " + bb_text_FromInt(i) + ": " + reason);
        // The value read is dropped. This only makes sure of the kind, so that p_FromJson can take
        // the flags later without a check.
        for (const char* key : {"fill", "back", "fore", "bord"})
            if (!bb_roomrecords_ReadOptionalBool(cell, key, &flag, &reason))
                return refuse("cell entry " + bb_text_FromInt(i) + ": " + reason);
        model->m_points.push_back(c_DelaunayPoint::m_new(static_cast<float>(x), static_cast<float>(y)));
        // emplace leaves an existing key alone, so of two entries at one pixel the earlier
        // supplies the flags.
        entryAt.emplace(pixelKey(x, y), i);
    }

    // Markers, stamps and records are checked before any cell is built.
    for (int32_t i = 0; i < marker->p_Length(); i += 3) {
        auto name = marker->p_Get(i);
        if (!name || !name->p_IsString()) return refuse("marker name " + bb_text_FromInt(i / 3) + " is not a string");
        int32_t x = 0, y = 0;
        // Unlike cell sites, markers may lie outside the room, negative places included, up to the
        // coordinate limit.
        if (!bb_roomrecords_ReadIntValue(marker->p_Get(i + 1).get(), "marker x", -kRoomCoordinateLimit,
                                         kRoomCoordinateLimit, &x, &reason) ||
            !bb_roomrecords_ReadIntValue(marker->p_Get(i + 2).get(), "marker y", -kRoomCoordinateLimit,
                                         kRoomCoordinateLimit, &y, &reason))
            return refuse(reason);
        model->p_SetMarker(name->p_StringValue(), c_Vector2(static_cast<float>(x), static_cast<float>(y)));
    }
    for (int32_t i = 0; i < stamp->p_Length(); ++i) {
        auto s = stamp->p_Get(i);
        if (!s || !s->p_IsString()) return refuse("stamp " + bb_text_FromInt(i) + " is not a string");
        model->m_stamps.push_back(s->p_StringValue());
    }
    // The three record arrays are optional; without them the model's lists simply stay as they
    // were made.
    if (tiles) {
        for (const auto& e : tiles->m_data) {
            auto t = c_RoomTile::m_CreateFromJson(e.get(), &reason);
            if (!t) return refuse(reason);
            model->m_tiles.push_back(t);
        }
    }
    if (creature) {
        for (const auto& e : creature->m_data) {
            auto c = c_RoomCreature::m_CreateFromJson(e.get(), &reason);
            if (!c) return refuse(reason);
            model->m_creatures.push_back(c);
        }
    }
    if (currents) {
        for (const auto& e : currents->m_data) {
            // The test passes over anything that is not an array, while an array with bad contents
            // still refuses the file.
            if (!e || !e->p_IsArray()) continue;  // a path that was left out (null) is skipped
            auto c = c_RoomWaterCurrent::m_CreateFromJson(e.get(), &reason);
            if (!c) return refuse(reason);
            model->m_currents.push_back(c);
        }
    }

    // Cells from the sites; then each takes its stored site and flags (the
    // stored border flag and fill win over what the construction computed),
    // and the cells go back into the stored order.
    c_RoomGeneratorVoronoi::m_GeneratePolygons(*model);
    // Pairs each cell with the index of its stored entry, because the generator's order need not
    // be the file's.
    std::vector<std::pair<int32_t, Ref<c_VoronoiPolygon>>> ordered;
    ordered.reserve(model->m_cells.size());
    for (const auto& cell : model->m_cells) {
        // The sites were made from whole numbers, so truncating them gives back the key they were
        // stored under.
        const int32_t x = bb_maths_Trunc(cell->m_site.p_x()), y = bb_maths_Trunc(cell->m_site.p_y());
        auto it = entryAt.find(pixelKey(x, y));
        // A cell without an entry does not refuse the room: it keeps its computed flags and is
        // given the entry count as its index. With 40 entries that is 40, one past the last index,
        // so it sorts behind the stored cells.
        if (it == entryAt.end()) {
            bb_printlog_PrintLog("ERROR: could not find poly data for tile at " + bb_text_FromInt(x) + "," +
                                 bb_text_FromInt(y));
            ordered.emplace_back(polygon->p_Length(), cell);
            continue;
        }
        // The index leads to an entry already known to be an object, so the dereference holds.
        cell->p_FromJson(*polygon->p_GetObject(it->second));
        ordered.emplace_back(it->second, cell);
    }
    // Cells without an entry share one index; the stable sort keeps them in the generator's order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < ordered.size(); ++i) model->m_cells[i] = ordered[i].second;

    // Floors, ceilings and islands are not stored: they follow from the terrain.
    c_RoomGeneratorVoronoi::m_OritentateMap(*model);
    return model;
}

// ---------------------------------------------------------------- the check

c_WholeFilePrepared c_RoomGeneratorJson::m_PrepareCheck(std::string_view bytes, const std::atomic<bool>& stop) {
    c_WholeFilePrepared prepared;
    // The stop flag is looked at once, before the work; a read that has begun runs to its end. A
    // stopped check leaves m_value unset.
    if (stop.load(std::memory_order_relaxed)) {
        prepared.m_refusal = "its check was stopped";
        return prepared;
    }
    auto held = bb_New<c_HeldLines>();
    {
        // A scope of this thread's: on a worker, the reader logs nothing.
        c_PrintLogQuiet quiet;
        // Runs the real reader and drops the model, so the check refuses what loading would
        // refuse.
        if (!m_CreateFromString(std::string(bytes))) prepared.m_refusal = m_REFUSED;
        // Taken inside the scope, while the quiet object still exists. Lines from a read that
        // succeeded are kept too, such as those about cells without data.
        held->m_lines = quiet.p_TakeHeld();
    }
    prepared.m_value = held;
    return prepared;
}

std::string c_RoomGeneratorJson::m_JudgeCheck(const c_WholeFilePrepared& prepared) {
    // Logs here what the first half held back, in its order. After a stopped check there is
    // nothing to cast, and just the refusal is returned.
    if (const auto held = std::dynamic_pointer_cast<c_HeldLines>(prepared.m_value))
        for (const std::string& line : held->m_lines) bb_printlog_PrintLog(line);
    return prepared.m_refusal;
}

std::string c_RoomGeneratorJson::m_Check(std::string_view bytes) {
    // Uses the same two halves as a check split over threads, so both ways judge a file alike.
    return bb_wholefile_Read({"", &m_PrepareCheck, &m_JudgeCheck}, bytes);
}
