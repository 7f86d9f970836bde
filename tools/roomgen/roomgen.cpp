// roomgen: generates a room and writes its room file.
//
//   roomgen [--automata N] [--erode N] [--stamp NAME]... [--marker NAME[@X,Y|=PX,PY]]...
//           width height seed file.json
//
// The room is W by H tiles, made from the program-wide random generator
// seeded with seed, with N automaton passes (default 2) around N erosion
// passes (default 2), enclosed as every new room is. The file is written
// whole or not at all.
//
// Each --stamp joins the room's stamp list, in order; the stamps run when
// the game builds the room. Each --marker, in order, is placed on the site
// of a free cell (one that holds no marker yet) of the largest connected
// region of open cells (neither wall nor backdrop) off the border: with
// @X,Y the one nearest the centre of tile X,Y; without, the one farthest
// from the markers placed before it (the first marker: the cell with the
// most open neighbours; ties go to the earlier cell). With =PX,PY the marker
// stands exactly on that pixel, which must lie in a cell of that region; it
// takes no cell, so several may share one (race lanes a few pixels apart);
// the room file keeps whole pixels.
// Names are made of a-z, 0-9 and "_". Tiles, creatures and currents are added afterwards by
// the map editor.
//
// Exit status: 0 when the file was written; 1 when it could not be written
// or a marker found no free cell or stands outside the open region; 2 for a
// bad command line.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/random.h"
#include "core/text.h"
#include "core/wholefile.h"
#include "levels/roomfile.h"
#include "levels/roomgenerator.h"

namespace {

constexpr int kFailed = 1;
constexpr int kUsage = 2;

int usage() {
    std::fprintf(stderr,
                 "usage: roomgen [--automata N] [--erode N] [--stamp NAME]... [--marker NAME[@X,Y|=PX,PY]]... "
                 "width height seed file.json\n");
    return kUsage;
}

// Stamp and marker names: a-z, 0-9 and "_", at least one.
bool goodName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

struct MarkerRequest {
    std::string name;
    bool placed = false;  // asked for near a tile
    bool exact = false;   // asked for at a pixel
    double x = 0.0, y = 0.0;
};

// A finite decimal number and nothing else.
bool readNumber(const std::string& text, double* out) {
    if (text.empty()) return false;
    // The tool never sets a locale, so the decimal point is ".".
    char* end = nullptr;
    *out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(*out);
}

bool readMarker(const std::string& text, MarkerRequest* out) {
    const size_t at = text.find_first_of("@=");
    out->name = text.substr(0, at);
    if (!goodName(out->name)) return false;
    if (at == std::string::npos) return true;
    const std::string place = text.substr(at + 1);
    const size_t comma = place.find(',');
    if (comma == std::string::npos) return false;
    out->placed = text[at] == '@';
    out->exact = text[at] == '=';
    return readNumber(place.substr(0, comma), &out->x) && readNumber(place.substr(comma + 1), &out->y);
}

bool isOpen(const c_VoronoiPolygon* c) { return !c->m_fill && !c->m_back && !c->m_border; }

// The cells of the largest connected region of open cells, in cell order
// (of two regions of one size, the one reached first).
std::vector<c_VoronoiPolygon*> largestOpenRegion(const c_RoomGenerator& model) {
    std::set<const c_VoronoiPolygon*> seen;
    std::vector<c_VoronoiPolygon*> best;
    for (const auto& start : model.m_cells) {
        if (!isOpen(start.get()) || seen.count(start.get())) continue;
        std::vector<c_VoronoiPolygon*> region, work{start.get()};
        seen.insert(start.get());
        while (!work.empty()) {
            c_VoronoiPolygon* c = work.back();
            work.pop_back();
            region.push_back(c);
            for (c_VoronoiPolygon* n : c->m_neighbours)
                if (isOpen(n) && seen.insert(n).second) work.push_back(n);
        }
        if (region.size() > best.size()) best = std::move(region);
    }
    std::set<const c_VoronoiPolygon*> inBest(best.begin(), best.end());
    std::vector<c_VoronoiPolygon*> ordered;
    for (const auto& c : model.m_cells)
        if (inBest.count(c.get())) ordered.push_back(c.get());
    return ordered;
}

int openNeighbours(const c_VoronoiPolygon* c) {
    int n = 0;
    for (const c_VoronoiPolygon* other : c->m_neighbours) n += isOpen(other) ? 1 : 0;
    return n;
}

double distance(const c_Vector2& a, double x, double y) { return std::hypot(a.p_x() - x, a.p_y() - y); }

// Places the markers in order; false when one finds no free cell or an
// exact one stands outside the open region.
bool placeMarkers(c_RoomGenerator& model, const std::vector<MarkerRequest>& requests) {
    const std::vector<c_VoronoiPolygon*> region = largestOpenRegion(model);
    std::set<const c_VoronoiPolygon*> taken;
    std::vector<c_Vector2> placed;
    for (const MarkerRequest& r : requests) {
        if (r.exact) {
            const c_Vector2 at(static_cast<float>(r.x), static_cast<float>(r.y));
            const c_VoronoiPolygon* cell = model.p_CellAt(at);
            if (!cell || std::find(region.begin(), region.end(), cell) == region.end()) {
                std::fprintf(stderr, "roomgen: marker '%s' at %g,%g does not stand in the open region\n",
                             r.name.c_str(), r.x, r.y);
                return false;
            }
            placed.push_back(at);
            model.p_SetMarker(r.name, at);
            continue;
        }
        c_VoronoiPolygon* chosen = nullptr;
        double bestScore = 0.0;
        int bestOpen = -1;
        for (c_VoronoiPolygon* c : region) {
            if (taken.count(c)) continue;
            if (r.placed) {
                const double d = distance(c->m_site, (r.x + 0.5) * 50.0, (r.y + 0.5) * 50.0);
                if (!chosen || d < bestScore) {
                    chosen = c;
                    bestScore = d;
                }
                continue;
            }
            double nearest = std::numeric_limits<double>::infinity();
            for (const c_Vector2& p : placed) nearest = std::min(nearest, distance(c->m_site, p.p_x(), p.p_y()));
            const int open = openNeighbours(c);
            if (!chosen || nearest > bestScore || (nearest == bestScore && open > bestOpen)) {
                chosen = c;
                bestScore = nearest;
                bestOpen = open;
            }
        }
        if (!chosen) {
            std::fprintf(stderr, "roomgen: no free open cell is left for marker '%s'\n", r.name.c_str());
            return false;
        }
        taken.insert(chosen);
        placed.push_back(chosen->m_site);
        model.p_SetMarker(r.name, chosen->m_site);
    }
    return true;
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
    std::vector<std::string> rest, stamps;
    std::vector<MarkerRequest> markers;
    std::set<std::string> markerNames;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--automata" || args[i] == "--erode") {
            if (i + 1 >= args.size() || !readInt(args[i + 1], 0, 100, args[i] == "--automata" ? &automata : &erode))
                return usage();
            ++i;
        } else if (args[i] == "--stamp") {
            if (i + 1 >= args.size() || !goodName(args[i + 1])) return usage();
            stamps.push_back(args[++i]);
        } else if (args[i] == "--marker") {
            MarkerRequest request;
            if (i + 1 >= args.size() || !readMarker(args[i + 1], &request)) return usage();
            // A room holds one marker of a name.
            if (!markerNames.insert(request.name).second) return usage();
            markers.push_back(request);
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
    model->m_stamps = stamps;
    if (!placeMarkers(*model, markers)) return kFailed;
    if (!bb_wholefile_Write(rest[3], c_RoomGeneratorJson::m_ToString(*model))) {
        std::fprintf(stderr, "roomgen: could not write %s\n", rest[3].c_str());
        return kFailed;
    }
    return 0;
}
