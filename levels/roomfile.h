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
//
// The reader touches nothing shared but the log, so the check of a room
// file the game writes (a level folder's map, the room editor's unsaved
// room) can run it whole beside the game, its lines held for the updating
// thread to log (m_PrepareCheck, m_JudgeCheck).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/object.h"
#include "core/wholefile.h"

class c_RoomGenerator;
class c_JsonArray;
class c_JsonValue;
class c_DishEngine;

class c_RoomGeneratorJson {
public:
    // Rooms larger than this many tiles a side, or with more sites, are refused.
    static constexpr int32_t m_maxTiles = 256;
    static constexpr int32_t m_maxSites = 8192;
    // Why the check of a written room file refuses it; the reader's own
    // reason is the line it logs just before.
    static inline const std::string m_REFUSED = "the room reader refuses it (the line above says why)";

    static Ref<c_JsonArray> m_ToArray(const c_RoomGenerator& model);
    static std::string m_ToString(const c_RoomGenerator& model);
    // The dish is not used (reading never places anything).
    static Ref<c_RoomGenerator> m_CreateFromArray(const c_JsonValue* value, c_DishEngine* dish = nullptr);
    static Ref<c_RoomGenerator> m_CreateFromString(const std::string& text, c_DishEngine* dish = nullptr);

    // The room reader as the check of a room file written whole
    // (core/wholefile.h) reads the bytes read back, in two halves: the whole
    // reading in the first, which may run on a worker thread (the lines the
    // reader would log are held, nothing is built or logged), and the
    // judgement, on the updating thread, which logs those lines and gives
    // the verdict: "" when the reader takes the room, else why not.
    static c_WholeFilePrepared m_PrepareCheck(std::string_view bytes, const std::atomic<bool>& stop);
    static std::string m_JudgeCheck(const c_WholeFilePrepared& prepared);
    // Both halves on this thread.
    static std::string m_Check(std::string_view bytes);
};
