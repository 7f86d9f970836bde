// roomgen: generates a room and writes its room file.
//
//   roomgen [--automata N] [--erode N] width height seed file.json
//
// The room is W by H tiles, made from the program-wide random generator
// seeded with seed, with N automaton passes (default 2) around N erosion
// passes (default 2), enclosed as every new room is. The file is written
// whole or not at all. Markers, stamps, tiles, creatures and currents are
// added afterwards by the map editor or by a level's own tool.
//
// Exit status: 0 when the file was written; 1 when it could not be written;
// 2 for a bad command line.
#include <cstdio>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"

namespace {

constexpr int kWriteFailed = 1;
constexpr int kUsage = 2;

int usage() {
    std::fprintf(stderr, "usage: roomgen [--automata N] [--erode N] width height seed file.json\n");
    return kUsage;
}

// A whole number in lo..hi, or false.
bool readInt(const std::string& text, int64_t lo, int64_t hi, int64_t* out) {
    if (text.empty()) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        if (v > 10000000000LL) return false;
    }
    if (text[0] == '-') v = -v;
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    int64_t automata = 2, erode = 2;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--automata" || args[i] == "--erode") {
            if (i + 1 >= args.size() || !readInt(args[i + 1], 0, 100, args[i] == "--automata" ? &automata : &erode))
                return usage();
            ++i;
        } else {
            rest.push_back(args[i]);
        }
    }
    int64_t w = 0, h = 0, seed = 0;
    if (rest.size() != 4 || !readInt(rest[0], 4, c_RoomGeneratorJson::m_maxTiles, &w) ||
        !readInt(rest[1], 4, c_RoomGeneratorJson::m_maxTiles, &h) || !readInt(rest[2], INT32_MIN, INT32_MAX, &seed))
        return usage();

    bb_random_Seed = static_cast<int32_t>(seed);
    auto model = c_RoomGenerator::m_Create(c_Vector2(static_cast<float>(w), static_cast<float>(h)),
                                           static_cast<int32_t>(automata), static_cast<int32_t>(erode));
    if (!bb_wholefile_Write(rest[3], c_RoomGeneratorJson::m_ToString(*model))) {
        std::fprintf(stderr, "roomgen: could not write %s\n", rest[3].c_str());
        return kWriteFailed;
    }
    return 0;
}
