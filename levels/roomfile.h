// The room file: a compact JSON array holding one room object with the
// keys "creature", "currents", "enclosed", "het", "marker", "polygon",
// "stamp", "tiles" and "wid". It stores the size, the enclosed flag, every
// cell's site (whole pixels) and flags, the markers, the stamp names, the
// placed tiles, creatures and eggs, and the water current paths; the cells
// themselves are rebuilt from the sites when the file is read.
//
// Room files come from level folders and the save folder, so reading is
// strict: text that is not JSON, a member of the wrong kind, a missing
// member the writer always writes, a size or a site out of range, or too
// many sites give no model and one logged line with the reason. A model that
// is read comes back with its cells in the stored order (so writing it again
// gives the same text), its floors, ceilings and floor islands computed, and
// every placed record unbuilt (ids 0).
#pragma once

#include <cstdint>
#include <string>

#include "core/object.h"

class c_RoomGenerator;
class c_JsonArray;
class c_JsonValue;
class c_DishEngine;

class c_RoomGeneratorJson {
public:
    // Rooms larger than this many tiles a side, or with more sites, are refused.
    static constexpr int32_t m_maxTiles = 256;
    static constexpr int32_t m_maxSites = 8192;

    static Ref<c_JsonArray> m_ToArray(const c_RoomGenerator& model);
    static std::string m_ToString(const c_RoomGenerator& model);
    // The dish is not used (reading never places anything).
    static Ref<c_RoomGenerator> m_CreateFromArray(const c_JsonValue* value, c_DishEngine* dish = nullptr);
    static Ref<c_RoomGenerator> m_CreateFromString(const std::string& text, c_DishEngine* dish = nullptr);
};
