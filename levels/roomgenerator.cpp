/*
 * Holds the cell graph of a room and the operations that keep its raw pointers consistent. Edges
 * made by c_VoronoiEdge::m_SetBetween feed their corners into the cells, after which p_SortPoints
 * orders the corners round the site and p_OrientateNeighbors splits the neighbours by direction.
 * p_RebuildCells saves the flags by site, clears the graph, has c_RoomGeneratorVoronoi build new
 * cells, puts the flags back and orients the terrain. Raw pointers into the old graph must not be
 * kept across that call. The rest looks up markers, cells under a point and free tile group ids.
 */
#include "levels/roomgenerator.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"
#include "levels/roomvoronoi.h"
#include "scene2d/functions.h"

namespace {

constexpr float kTile = 50.0f;
constexpr float kRadToDeg = 57.29577951308232f;

constexpr int32_t kGroupIdLow = 10000;
constexpr int32_t kGroupIdHigh = 99998;  // inclusive
constexpr int32_t kGroupIdDraws = 1000;

// Angle of d = from − to in degrees as the room code measures it: 0 straight
// above, 90 to the left, −90 to the right, 180 below (y grows downward).
float angleOf(const c_Vector2& from, const c_Vector2& to) {
    return std::atan2(from.p_x() - to.p_x(), from.p_y() - to.p_y()) * kRadToDeg;
}

}  // namespace

// ---------------------------------------------------------------- small records

Ref<c_DelaunayPoint> c_DelaunayPoint::m_new(float x, float y) {
    auto p = bb_New<c_DelaunayPoint>();
    p->m_x = x;
    p->m_y = y;
    return p;
}

Ref<c_VoronoiVertex> c_VoronoiVertex::m_new(float x, float y) {
    auto v = bb_New<c_VoronoiVertex>();
    v->m_position.p_Set11(x, y);
    return v;
}

Ref<c_VoronoiEdge> c_VoronoiEdge::m_SetBetween(c_VoronoiVertex* a, c_VoronoiVertex* b, c_VoronoiPolygon* l,
                                               c_VoronoiPolygon* r) {
    // A new edge is entered in the lists of both its ends, so searching a's list finds it
    // whichever way round it was made.
    for (c_VoronoiEdge* e : a->m_edges) {
        if ((e->m_a == a && e->m_b == b) || (e->m_a == b && e->m_b == a))
            return std::static_pointer_cast<c_VoronoiEdge>(e->shared_from_this());
    }
    auto edge = bb_New<c_VoronoiEdge>();
    edge->m_a = a;
    edge->m_b = b;
    edge->m_l = l;
    edge->m_r = r;
    a->m_edges.push_back(edge.get());
    b->m_edges.push_back(edge.get());
    // Both ends must be set by now, because p_AddPointsByEdge copies them into the cell's corner
    // list. A null l or r stands for a side without a cell and is skipped.
    if (l) l->p_AddPointsByEdge(edge.get());
    if (r) r->p_AddPointsByEdge(edge.get());
    edge->m_length = bb_maths_Distance2(a->m_position, b->m_position);
    if (l) l->m_perimeter += edge->m_length;
    if (r) r->m_perimeter += edge->m_length;
    return edge;
}

c_VoronoiPolygon* c_VoronoiEdge::p_Other(const c_VoronoiPolygon* cell) const {
    if (m_l == cell) return m_r;
    if (m_r == cell) return m_l;
    return nullptr;
}

Ref<c_RoomMarker> c_RoomMarker::m_new(const std::string& name, const c_Vector2& position) {
    auto m = bb_New<c_RoomMarker>();
    m->m_name = name;
    m->m_position.p_Copy(position);
    return m;
}

// ---------------------------------------------------------------- cells

Ref<c_VoronoiPolygon> c_VoronoiPolygon::m_new(float x, float y) {
    auto c = bb_New<c_VoronoiPolygon>();
    c->m_site.p_Set11(x, y);
    return c;
}

// The link is one-way: the other cell's list does not change, so a mutual link takes a call on
// both cells.
void c_VoronoiPolygon::p_AddNeighbor(c_VoronoiPolygon* cell) {
    if (std::find(m_neighbours.begin(), m_neighbours.end(), cell) == m_neighbours.end()) m_neighbours.push_back(cell);
}

// Corners arrive in edge order, not round the cell, so p_SortPoints has to run once the edges are
// in. Edges that meet share a corner: the four edges of a square bring eight ends but leave four
// vertices.
void c_VoronoiPolygon::p_AddPointsByEdge(c_VoronoiEdge* edge) {
    if (!edge || std::find(m_edges.begin(), m_edges.end(), edge) != m_edges.end()) return;
    m_edges.push_back(edge);
    if (std::find(m_vertices.begin(), m_vertices.end(), edge->m_a) == m_vertices.end()) m_vertices.push_back(edge->m_a);
    if (std::find(m_vertices.begin(), m_vertices.end(), edge->m_b) == m_vertices.end()) m_vertices.push_back(edge->m_b);
}

void c_VoronoiPolygon::p_SortPoints() {
    // Keyed by the negated angle; of equal keys the first vertex stays.
    // A sorted small list: a cell has a handful of corners, and this runs
    // for every cell on every rebuild.
    std::vector<std::pair<float, c_VoronoiVertex*>> byAngle;
    byAngle.reserve(m_vertices.size());
    // Negating the angle makes the order clockwise: a corner straight below has angle 180 and key
    // -180, then come left at -90, above at 0 and right at 90.
    for (c_VoronoiVertex* v : m_vertices) byAngle.emplace_back(-angleOf(m_site, v->m_position), v);
    std::stable_sort(byAngle.begin(), byAngle.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_vertices.clear();
    // Equal keys are adjacent after the sort, so comparing with the previous entry is enough. The
    // sort must be stable for the earliest added vertex to be the one kept.
    for (size_t i = 0; i < byAngle.size(); ++i)
        if (i == 0 || byAngle[i].first != byAngle[i - 1].first) m_vertices.push_back(byAngle[i].second);
}

void c_VoronoiPolygon::p_OrientateNeighbors() {
    m_below.clear();
    m_above.clear();
    m_left.clear();
    m_right.clear();
    for (c_VoronoiPolygon* n : m_neighbours) {
        // A neighbour on the very same site has no direction, so it enters none of the four lists.
        if (n->m_site.p_x() == m_site.p_x() && n->m_site.p_y() == m_site.p_y()) continue;
        const float t = angleOf(m_site, n->m_site);
        // Each direction spans about a quarter turn, with the diagonals going to below and above.
        // A neighbour 10 right and 30 up measures about -18 and is above; one 30 right and 10 down
        // measures about -108 and is right.
        if (t >= 135.0f || t <= -135.0f) m_below.push_back(n);
        else if (t > 45.0f) m_left.push_back(n);
        else if (t >= -45.0f) m_above.push_back(n);
        else m_right.push_back(n);
    }
}

std::vector<Ref<c_Vector2>> c_VoronoiPolygon::p_ProduceVertices() const {
    std::vector<Ref<c_Vector2>> out;
    out.reserve(m_vertices.size());
    for (const c_VoronoiVertex* v : m_vertices) out.push_back(v->m_position.p_Copy2());
    return out;
}

bool c_VoronoiPolygon::p_PointIsWithin(const c_Vector2& point) const {
    if (m_vertices.empty()) return false;
    float x0 = m_vertices[0]->m_position.p_x(), x1 = x0;
    float y0 = m_vertices[0]->m_position.p_y(), y1 = y0;
    for (const c_VoronoiVertex* v : m_vertices) {
        x0 = std::min(x0, v->m_position.p_x());
        x1 = std::max(x1, v->m_position.p_x());
        y0 = std::min(y0, v->m_position.p_y());
        y1 = std::max(y1, v->m_position.p_y());
    }
    // The bounding box turns most distant points away before p_ProduceVertices has to allocate a
    // copy of each corner.
    if (point.p_x() < x0 || point.p_x() > x1 || point.p_y() < y0 || point.p_y() > y1) return false;
    return bb_maths_IsWithinConvexPolygon(point, p_ProduceVertices());
}

// The site, perimeter and flags stay, so a cell still held elsewhere keeps its own values.
void c_VoronoiPolygon::p_Unlink() {
    m_neighbours.clear();
    m_edges.clear();
    m_vertices.clear();
    m_below.clear();
    m_above.clear();
    m_right.clear();
    m_left.clear();
    m_island = nullptr;
}

// ---------------------------------------------------------------- model

c_RoomGenerator::~c_RoomGenerator() { p_ClearCells(); }

Ref<c_RoomGenerator> c_RoomGenerator::m_new() { return bb_New<c_RoomGenerator>(); }

// The box stays in tiles while the corners are in pixels: a size of 20 by 10 puts the bottom-right
// corner at (1000, 500).
void c_RoomGenerator::p_SetSize3(const c_Vector2& size) {
    m_box = c_Box::m_new2(0.0f, 0.0f, size.p_x(), size.p_y());
    const float w = size.p_x() * kTile, h = size.p_y() * kTile;
    m_corners = {c_Vector2::m_new2(0.0f, 0.0f), c_Vector2::m_new2(w, 0.0f), c_Vector2::m_new2(w, h),
                 c_Vector2::m_new2(0.0f, h)};
}

void c_RoomGenerator::p_FillBorders() {
    for (const auto& c : m_cells)
        if (c->m_border) c->m_fill = m_enclosed;
}

// The links are cut while all the lists still own their objects; dropping a list first would leave
// raw pointers to freed objects in the others. The sites in m_points are not touched.
void c_RoomGenerator::p_ClearCells() {
    for (const auto& island : m_floorIslands) island->m_cells.clear();
    for (const auto& c : m_cells) c->p_Unlink();
    for (const auto& v : m_vertices) v->m_edges.clear();
    for (const auto& e : m_edges) {
        e->m_a = e->m_b = nullptr;
        e->m_l = e->m_r = nullptr;
    }
    m_floorIslands.clear();
    m_cells.clear();
    m_vertices.clear();
    m_edges.clear();
}

void c_RoomGenerator::p_RebuildCells() {
    struct Flags {
        bool fill, back, fore;
    };
    // Packs the rounded x into the high half and y into the low half. Going through uint32_t keeps
    // a negative y from spreading its sign bits over x.
    auto key = [](const c_Vector2& s) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(bb_roomrecords_RoundHalfUp(s.p_x()))) << 32) |
               static_cast<uint32_t>(bb_roomrecords_RoundHalfUp(s.p_y()));
    };
    std::unordered_map<uint64_t, std::vector<std::pair<c_Vector2, Flags>>> byPixel;
    // The sites and flags are copied by value, because p_ClearCells drops the cells they come
    // from.
    for (const auto& c : m_cells) byPixel[key(c->m_site)].push_back({c->m_site, {c->m_fill, c->m_back, c->m_fore}});
    p_ClearCells();
    c_RoomGeneratorVoronoi::m_GeneratePolygons(*this);
    for (const auto& c : m_cells) {
        auto it = byPixel.find(key(c->m_site));
        if (it == byPixel.end()) continue;
        // Sites less than a pixel apart can share a key, so the pixel only narrows the search and
        // the site comparison decides. A cell that finds no match keeps the flags it was built
        // with.
        for (const auto& [site, f] : it->second) {
            if (!site.p_Equals9(c->m_site)) continue;
            // A border cell keeps the fill it has after the build, while its back and fore flags
            // are restored like those of an inner cell.
            if (!c->m_border) c->m_fill = f.fill;
            c->m_back = f.back;
            c->m_fore = f.fore;
            break;
        }
    }
    // This comes after the flags are back because the floor and ceiling marks depend on them, and
    // p_ClearCells has emptied the island list.
    c_RoomGeneratorVoronoi::m_OritentateMap(*this);
}

void c_RoomGenerator::p_SetMarker(const std::string& name, const c_Vector2& position) {
    // Setting "Door" and then "DOOR" leaves one record under the key "door", with the name "DOOR"
    // and the later position.
    m_markers[bb_text_ToLower(name)] = c_RoomMarker::m_new(name, position);
}

Ref<c_RoomMarker> c_RoomGenerator::p_GetMarker(const std::string& name) const {
    auto it = m_markers.find(bb_text_ToLower(name));
    return it == m_markers.end() ? nullptr : it->second;
}

c_VoronoiPolygon* c_RoomGenerator::p_CellAt(const c_Vector2& point) const {
    // A point on a shared edge counts as inside both cells, so the one earlier in the list wins.
    for (const auto& c : m_cells)
        if (c->p_PointIsWithin(point)) return c.get();
    return nullptr;
}

bool c_RoomGenerator::p_GroupIdInUse(int32_t id) const {
    for (const auto& t : m_tiles)
        if (t->m_groupId == id) return true;
    return false;
}

int32_t c_RoomGenerator::p_DrawGroupId() const {
    return bb_roomgenerator_DrawGroupId([this](int32_t id) { return p_GroupIdInUse(id); });
}

int32_t bb_roomgenerator_DrawGroupIdWith(bool (*inUse)(int32_t, const void*), const void* context) {
    for (int32_t i = 0; i < kGroupIdDraws; ++i) {
        // The upper bound is exclusive, hence the added one.
        const int32_t id = bb_functions_Rand(kGroupIdLow, kGroupIdHigh + 1);
        if (!inUse(id, context)) return id;
    }
    // Nearly every id is taken: walk the range once from a random start.
    const int32_t span = kGroupIdHigh - kGroupIdLow + 1;
    const int32_t start = bb_functions_Rand(0, span);
    for (int32_t i = 0; i < span; ++i) {
        // The modulo wraps the walk so that it visits each id once: with span 89999 and start
        // 89998 it tries 99998 first, then 10000.
        const int32_t id = kGroupIdLow + (start + i) % span;
        if (!inUse(id, context)) return id;
    }
    bb_printlog_PrintError(true, "every group id from " + bb_text_FromInt(kGroupIdLow) + " to " +
                                     bb_text_FromInt(kGroupIdHigh) + " is taken");
    // Zero lies outside the id range, so a caller can tell it from a drawn id.
    return 0;
}
