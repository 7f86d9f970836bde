/*
 * Lays out the hex boards that neurons grow on and keeps the brain's lists of ganglia, biobits and
 * cells. A tile is addressed by three whole coordinates that sum to zero, and pixel picking,
 * neighbour lists, the open-tile search and the path search all reach tiles through the same
 * validity test and key map. Tiles list their biobits without owning them; the brain's list holds
 * the references. Removal takes two steps: a biobit is killed first, and the next p_Update7 that
 * finds it dead drops it from the list and unlinks it. Adding or destroying a biobit only flags
 * its cell, and p_Update7 sets up the solvers of flagged cells last.
 */
#include "neuro/brain.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "core/printlog.h"
#include "core/prioritylist.h"
#include "core/random.h"
#include "core/text.h"
#include "geom/maths.h"
#include "geom/zelcolor.h"
#include "neuro/biobit.h"
#include "neuro/cell.h"
#include "neuro/cellnames.h"
#include "neuro/ion.h"
#include "neuro/synapse.h"

const c_Vector3 c_HexTile::m_NORTH(0.0f, 1.0f, -1.0f);
const c_Vector3 c_HexTile::m_NORTHEAST(1.0f, 0.0f, -1.0f);
const c_Vector3 c_HexTile::m_SOUTHEAST(1.0f, -1.0f, 0.0f);
const c_Vector3 c_HexTile::m_SOUTH(0.0f, -1.0f, 1.0f);
const c_Vector3 c_HexTile::m_SOUTHWEST(-1.0f, 0.0f, 1.0f);
const c_Vector3 c_HexTile::m_NORTHWEST(-1.0f, 1.0f, 0.0f);
// In clockwise order from north, so index d and d + 3 are opposite steps: 1 is (1, 0, -1) and 4 is
// (-1, 0, 1). Each step raises one component and lowers another, which keeps the sum at zero. The
// values repeat the named constants above, so a change must be made in both places.
const c_Vector3 c_HexTile::m_DIRECTIONS[c_HexTile::m_DIR_COUNT] = {
    c_Vector3(0.0f, 1.0f, -1.0f), c_Vector3(1.0f, 0.0f, -1.0f), c_Vector3(1.0f, -1.0f, 0.0f),
    c_Vector3(0.0f, -1.0f, 1.0f), c_Vector3(-1.0f, 0.0f, 1.0f), c_Vector3(-1.0f, 1.0f, 0.0f),
};

namespace {

// Tiles by priority, for the walk that finds paths over the grid.
using c_PriorityList6 = c_PriorityListOf<Ref<c_HexTile>>;

// Whole-number components of a tile position.
int32_t comp(const c_Vector3& v, int32_t i) { return bb_maths_Trunc(v.m_v[i]); }

// The tile's cell id when the biobit belongs to a cell; a biobit without one
// matches no cell.
bool inCell(const c_Biobit* b, int32_t cellId) { return b && b->m_cell && b->m_cell->m_id == cellId; }

// Looks only at b's own connections, which is enough because every link is stored on both sides.
bool connectedToAnyOn(const c_Biobit* b, const c_HexTile& tile) {
    for (const c_Biobit* other : tile.m_biobits)
        if (std::find(b->m_connections.begin(), b->m_connections.end(), other) != b->m_connections.end()) return true;
    return false;
}

bool holdsSoma(const c_HexTile& tile) {
    for (const c_Biobit* b : tile.m_biobits)
        if (b->p_soma()) return true;
    return false;
}

}  // namespace

// ---- c_HexTile ----

Ref<c_HexTile> c_HexTile::m_new(int32_t x, int32_t y, int32_t z, const Ref<c_Ganglion>& g) {
    auto t = bb_New<c_HexTile>();
    t->m_ganglion = g;
    t->p_SetPosition5(x, y, z);
    t->m_highlightColor = c_ZelColor::m_new4();
    return t;
}

// The position is the source of p_Key, so a tile must have it before it goes into a ganglion's
// map; moving a tile later does not move its map entry.
void c_HexTile::p_SetPosition5(int32_t x, int32_t y, int32_t z) {
    m_position = c_Vector3::m_new2(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
}

// Null is ignored, but a biobit added twice is listed twice; p_RemoveBiobit erases every copy.
void c_HexTile::p_AddBiobit(c_Biobit* b) {
    if (b) m_biobits.push_back(b);
}

void c_HexTile::p_RemoveBiobit(const c_Biobit* b) { std::erase(m_biobits, b); }

// The colour object is changed in place, with the 0 to 255 components scaled to 0 to 1: 51 becomes
// 0.2.
void c_HexTile::p_ClearHighlighting() {
    m_highlighted = false;
    m_marked = false;
    if (!m_highlightColor) m_highlightColor = c_ZelColor::m_new4();
    m_highlightColor->p_Set15(static_cast<float>(m_HIGHLIGHT_RGB[0]) / 255.0f,
                              static_cast<float>(m_HIGHLIGHT_RGB[1]) / 255.0f,
                              static_cast<float>(m_HIGHLIGHT_RGB[2]) / 255.0f, 1.0f);
}

int32_t c_HexTile::p_x() const { return comp(*m_position, 0); }
int32_t c_HexTile::p_y() const { return comp(*m_position, 1); }
int32_t c_HexTile::p_z() const { return comp(*m_position, 2); }
int32_t c_HexTile::p_Key() const { return m_TileKey(p_x(), p_y(), p_z()); }

// Unsigned arithmetic keeps negative coordinates well defined: (1, -1, 0) wraps and comes back as
// 1 - 1000 = -999. Keys are distinct as long as every component stays below 500 in size.
int32_t c_HexTile::m_TileKey(int32_t x, int32_t y, int32_t z) {
    const uint32_t key =
        static_cast<uint32_t>(x) + 1000u * static_cast<uint32_t>(y) + 1000000u * static_cast<uint32_t>(z);
    return static_cast<int32_t>(key);
}

Ref<c_Vector3> c_HexTile::m_ConvertDirectionToVector(int32_t d) {
    // Whole turns drop out: 7 leaves 1, which is northeast.
    const int32_t r = d % m_DIR_COUNT;
    if (r >= 0 && r < m_DIR_NORTHWEST) return c_Vector3::m_new3(m_DIRECTIONS[r]);
    return c_Vector3::m_new3(m_NORTHWEST);
}

// Expects components that sum to zero. With one of them zero the other two are opposite, so the
// largest equals the distance from the centre: (d, -d, 0) and (0, d, -d) are both corners at
// distance d. The sum itself is not checked here.
bool c_HexTile::m_CoordIsCorner(int32_t x, int32_t y, int32_t z, int32_t d) {
    return std::max({x, y, z}) == d && (x == 0 || y == 0 || z == 0);
}

// ---- c_Ganglion ----

Ref<c_Ganglion> c_Ganglion::m_new(const Ref<c_Brain>& brain, int32_t index) {
    auto g = bb_New<c_Ganglion>();
    g->m_brain = brain;
    g->m_index = index;
    g->m_pixelToCubeX = bb_hexes_pixelToHex * 0.6666667f;
    g->p_MakeTiles();
    return g;
}

// Discards every earlier tile and builds new ones, so references to old tiles no longer name tiles
// of this ganglion. Biobits are not carried over.
void c_Ganglion::p_MakeTiles() {
    m_tiles.clear();
    m_tileMap.clear();
    m_cornerSlots.clear();
    Ref<c_Ganglion> self = bb_Self(this);
    for (int32_t x = -m_RADIUS; x <= m_RADIUS; ++x)
        for (int32_t y = -m_RADIUS; y <= m_RADIUS; ++y)
            for (int32_t z = -m_RADIUS; z <= m_RADIUS; ++z) {
                // Only coordinates on the zero-sum plane are tiles, which turns the cube of
                // candidates into a hexagon: a radius of 1 gives 27 candidates and 7 tiles.
                if (x + y + z != 0) continue;
                Ref<c_HexTile> t = c_HexTile::m_new(x, y, z, self);
                m_tileMap[t->p_Key()] = t;
                m_tiles.push_back(t);
            }
    // One extra tile in each direction at the corner distance. The same object goes into the map,
    // the tile list and the corner slots, so a biobit placed there is seen through all three.
    for (int32_t d = 0; d < c_HexTile::m_DIR_COUNT; ++d) {
        const c_Vector3& dir = c_HexTile::m_DIRECTIONS[d];
        Ref<c_HexTile> t = c_HexTile::m_new(comp(dir, 0) * m_CORNER_DISTANCE, comp(dir, 1) * m_CORNER_DISTANCE,
                                            comp(dir, 2) * m_CORNER_DISTANCE, self);
        m_tileMap[t->p_Key()] = t;
        m_tiles.push_back(t);
        m_cornerSlots.push_back(t);
    }
}

bool c_Ganglion::p_TileValid(int32_t x, int32_t y, int32_t z) const {
    // Summed in 64 bits, so extreme coordinates cannot overflow and wrap round to zero.
    if (static_cast<int64_t>(x) + y + z != 0) return false;
    auto inBoard = [](int32_t c) { return c >= -m_RADIUS && c <= m_RADIUS; };
    if (inBoard(x) && inBoard(y) && inBoard(z)) return true;
    // With a zero sum and one zero component, the largest component is the distance from the
    // centre, so this accepts exactly the six corner tiles.
    return (x == 0 || y == 0 || z == 0) && std::max({x, y, z}) == m_CORNER_DISTANCE;
}

// Takes the whole-number part of each component, so a fractional position has to go through
// m_cube_round first, as p_GetTileAtPixel does.
Ref<c_HexTile> c_Ganglion::p_TileAtCoord(const c_Vector3& v) const {
    return p_TileAtCoord2(comp(v, 0), comp(v, 1), comp(v, 2));
}

Ref<c_HexTile> c_Ganglion::p_TileAtCoord2(int32_t x, int32_t y, int32_t z) const {
    // Must come before the lookup, because far-off coordinates can share a key with a real tile:
    // (1000, -1001, 1) sums to zero and its key is 1000 - 1001000 + 1000000 = 0, the same as the
    // centre's.
    if (!p_TileValid(x, y, z)) return nullptr;
    auto it = m_tileMap.find(c_HexTile::m_TileKey(x, y, z));
    return it == m_tileMap.end() ? nullptr : it->second;
}

bool c_Ganglion::p_IsTileClear(const c_HexTile* t) const { return t && t->m_biobits.empty(); }

// The back reference alone does not suffice: the map must hold this very object under its key. A
// tile left over from before p_MakeTiles ran again has the right ganglion and key but is refused.
bool c_Ganglion::p_OwnsTile(const c_HexTile* t) const {
    if (!t || t->m_ganglion.lock().get() != this) return false;
    auto it = m_tileMap.find(t->p_Key());
    return it != m_tileMap.end() && it->second.get() == t;
}

// One step changes two components by 1, so the summed differences count every step twice. From (0,
// 1, -1) to (2, 0, -2) they are 2 + 1 + 1 = 4, which is 2 steps.
int32_t c_Ganglion::m_TileDistance(const c_Vector3& a, const c_Vector3& b) {
    const float sum = std::fabs(a.m_v[0] - b.m_v[0]) + std::fabs(a.m_v[1] - b.m_v[1]) + std::fabs(a.m_v[2] - b.m_v[2]);
    return bb_maths_Trunc(sum * 0.5f);
}

// Writes into the caller's vector when one is given and makes a new one otherwise. Each column
// sits half a row off its neighbour: (1, 0, -1) lands one column right at row 0.5 - 1 = -0.5.
Ref<c_Vector2> c_Ganglion::m_TilePixelPosition(const c_Vector3& v, Ref<c_Vector2> out) {
    if (!out) out = c_Vector2::m_new();
    out->p_Set11(v.m_v[0] * m_hexToPixel_x, (v.m_v[0] * 0.5f + v.m_v[2]) * m_hexToPixel_y);
    return out;
}

Ref<c_Vector2> c_Ganglion::p_GetTilePixelPosition(const c_HexTile& t, Ref<c_Vector2> out) const {
    return m_TilePixelPosition(*t.m_position, std::move(out));
}

Ref<c_Vector3> c_Ganglion::m_cube_round(const c_Vector3& v) {
    float rx = static_cast<float>(bb_maths_Trunc(std::floor(v.m_v[0] + 0.5f)));
    float ry = static_cast<float>(bb_maths_Trunc(std::floor(v.m_v[1] + 0.5f)));
    float rz = static_cast<float>(bb_maths_Trunc(std::floor(v.m_v[2] + 0.5f)));
    const float dx = std::fabs(rx - v.m_v[0]);
    const float dy = std::fabs(ry - v.m_v[1]);
    const float dz = std::fabs(rz - v.m_v[2]);
    // Rounding each component alone can break the zero sum, so the one that moved furthest is
    // worked out again from the other two. (0.4, 0.4, -0.8) rounds to (0, 0, -1); x and y both
    // moved 0.4, the tie goes to y, and the result is (0, 1, -1).
    if (dx > dy && dx > dz) rx = -ry - rz;
    else if (dy > dz) ry = -rx - rz;
    else rz = -rx - ry;
    return c_Vector3::m_new2(rx, ry, rz);
}

// The pixel is relative to the ganglion's centre, so (0, 0) gives the centre tile. Deriving y from
// x and z keeps the sum at zero before rounding. A point outside the tiles gives null.
Ref<c_HexTile> c_Ganglion::p_GetTileAtPixel(float px, float py) const {
    const float x = m_pixelToCubeX * px;
    const float z = (py * m_pixelToCubeY + px / -3.0f) * bb_hexes_pixelToHex;
    const float y = -x - z;
    return p_TileAtCoord(*m_cube_round(c_Vector3(x, y, z)));
}

// Angle 0 points along positive pixel y and 90 along positive x, since the angle is subtracted
// from 90 before the cosine and sine are taken.
Ref<c_HexTile> c_Ganglion::p_FindHexAtAngle(float n, float angleDegrees) const {
    const float t = bb_maths_DegToRad(90.0f - angleDegrees);
    const float r = n * bb_hexes_hexToPixel * 1.5f;
    return p_GetTileAtPixel(std::cos(t) * r, std::sin(t) * r);
}

// Tiles at the edge return fewer than six entries, as missing neighbours are left out. The order
// follows m_DIRECTIONS, so it also decides which of several equally near tiles p_FindOpenTile
// tries first.
t_HexTileList c_Ganglion::p_TileNeighbors(const c_HexTile& t) const {
    t_HexTileList out;
    for (const c_Vector3& dir : c_HexTile::m_DIRECTIONS) {
        Ref<c_HexTile> n = p_TileAtCoord2(t.p_x() + comp(dir, 0), t.p_y() + comp(dir, 1), t.p_z() + comp(dir, 2));
        if (n) out.push_back(n);
    }
    if (out.empty()) bb_printlog_PrintError(true, " returning an empty neighborlist!");
    return out;
}

// Returns the first tile, nearest to the start first, on which b fits. Null means that the angle
// led to no tile or that nothing reachable fits; a null b fits nowhere, so it walks all reachable
// tiles before giving null.
Ref<c_HexTile> c_Ganglion::p_FindOpenTile(float angleDegrees, const c_Biobit* b) const {
    Ref<c_HexTile> start = p_FindHexAtAngle(static_cast<float>(m_RADIUS), angleDegrees);
    if (!start) return nullptr;
    // Breadth first from the start tile's neighbours. The start tile is
    // never closed, so it is tested only once a failing neighbour's own
    // neighbours are queued.
    std::deque<Ref<c_HexTile>> open;
    std::unordered_set<const c_HexTile*> inOpen;
    std::unordered_set<const c_HexTile*> closed;
    for (const Ref<c_HexTile>& n : p_TileNeighbors(*start)) {
        open.push_back(n);
        inOpen.insert(n.get());
    }
    while (!open.empty()) {
        Ref<c_HexTile> t = open.front();
        open.pop_front();
        inOpen.erase(t.get());
        if (p_DoesBiobitFit(t.get(), b)) return t;
        for (const Ref<c_HexTile>& n : p_TileNeighbors(*t)) {
            // A tile already waiting or already tried is not queued again, which is what makes the
            // search end.
            if (closed.count(n.get()) || inOpen.count(n.get())) continue;
            open.push_back(n);
            inOpen.insert(n.get());
        }
        closed.insert(t.get());
    }
    return nullptr;
}

bool c_Ganglion::p_DoesBiobitFit(const c_HexTile* t, const c_Biobit* b) const {
    if (!t || !b) return false;
    if (b->m_bundle) {
        const c_Bundle& bundle = *b->m_bundle;
        // The base decides for the whole bundle, so any other member fits wherever it is asked.
        if (bundle.p_GetBaseBit() != b) return true;
        for (size_t i = 0; i < bundle.m_members.size() && i < bundle.m_offsets.size(); ++i) {
            const c_Vector3& off = *bundle.m_offsets[i];
            Ref<c_HexTile> mt =
                p_TileAtCoord2(t->p_x() + comp(off, 0), t->p_y() + comp(off, 1), t->p_z() + comp(off, 2));
            if (!mt) return false;
            // Tiles held by the bundle itself count as free, so a bundle can shift by one step
            // onto tiles that its own members occupy. Only the first biobit on the tile is looked
            // at.
            if (!mt->m_biobits.empty() && mt->m_biobits.front()->m_bundle != b->m_bundle) return false;
        }
        return true;
    }
    if (t->m_biobits.empty()) return true;
    // A soma needs an empty tile, and one it already stands on itself does not count as empty.
    // Neurite bits may share a tile with other neurite bits, but not with a soma.
    if (b->p_soma()) return false;
    if (holdsSoma(*t)) {
        bb_printlog_PrintLog(">>>>>>>> occupied...by a soma!");
        return false;
    }
    return true;
}

// The path comes back from the goal to the tile next to the start, with the start left out. It is
// empty when there is no route, when both tiles are the same, or when either is not a tile of this
// ganglion.
t_HexTileList c_Ganglion::p_Pathfind_Greedy(const Ref<c_HexTile>& start, const Ref<c_HexTile>& goal,
                                            int32_t cellId) const {
    if (!p_OwnsTile(start.get()) || !p_OwnsTile(goal.get()) || start == goal) return {};
    const bool goalOccupied = !goal->m_biobits.empty();
    const c_Biobit* b0 = start->m_biobits.empty() ? nullptr : start->m_biobits.front();
    const c_Cell* b0Cell = b0 ? b0->m_cell.get() : nullptr;
    const c_Biobit* goalFirst = goalOccupied ? goal->m_biobits.front() : nullptr;

    auto queue = c_PriorityList6::m_new();
    // Came-from by tile key: every tile of the ganglion has its own key.
    std::unordered_map<int32_t, Ref<c_HexTile>> cameFrom;
    queue->p_AddAt6(start, 0, false);
    // The start is its own predecessor, which is how the walk back recognises the end of the
    // chain.
    cameFrom[start->p_Key()] = start;
    bool reached = false;
    while (!queue->p_IsEmpty()) {
        Ref<c_HexTile> c = queue->p_PopLow();
        if (!c) break;
        if (c == goal) {
            reached = true;
            break;
        }
        for (const Ref<c_HexTile>& n : p_TileNeighbors(*c)) {
            // A tile keeps the first predecessor it gets, and the priority ignores the length
            // walked so far. The search therefore heads quickly for the goal but does not promise
            // the shortest path.
            if (cameFrom.count(n->p_Key())) continue;
            bool blocked = false;
            // A step that runs along an existing link of the given cell is refused, so a new path
            // does not retrace that cell's own neurite.
            for (const c_Biobit* cb : c->m_biobits)
                if (inCell(cb, cellId) && connectedToAnyOn(cb, *n)) blocked = true;
            // Extra rules for stepping onto an occupied goal. A biobit on the current tile that
            // has synapses blocks the step if it belongs to another cell than the start's first
            // biobit, if it already synapses onto the goal's first biobit, or if the current tile
            // is not the start.
            if (!blocked && n == goal && goalOccupied) {
                for (const c_Biobit* cb : c->m_biobits) {
                    if (cb->m_synapses.empty()) continue;
                    bool synapsesGoal = false;
                    for (const Ref<c_Synapse>& s : cb->m_synapses)
                        if (s && s->m_postBiobit == goalFirst) synapsesGoal = true;
                    if (cb->m_cell.get() != b0Cell || synapsesGoal || c != start) blocked = true;
                }
            }
            if (n == start) blocked = true;
            // Somas are obstacles everywhere except on the goal.
            if (n != goal && holdsSoma(*n)) blocked = true;
            if (blocked) continue;
            // A soma may not step straight onto an occupied goal beside it. The goal is not
            // recorded here, so it can still be reached through another tile.
            if (b0 && b0->p_soma() && n == goal && c == start && goalOccupied) continue;
            // An occupied tile costs as much as two more steps: an empty tile 3 steps from the
            // goal is tried before an occupied one 2 steps away, which scores 4.
            const int32_t priority = m_TileDistance(*n->m_position, *goal->m_position) + (n->m_biobits.empty() ? 0 : 2);
            queue->p_AddAt6(n, priority, false);
            cameFrom[n->p_Key()] = c;
        }
    }
    if (!reached) return {};
    // From the goal back to the start, then the start dropped. Every step
    // follows a recorded link, so the walk ends within the tile count.
    t_HexTileList path;
    path.push_back(goal);
    for (size_t guard = 0; guard < m_tiles.size(); ++guard) {
        const Ref<c_HexTile>& last = path.back();
        auto it = cameFrom.find(last->p_Key());
        if (it == cameFrom.end() || it->second == last) break;
        path.push_back(it->second);
    }
    path.pop_back();
    return path;
}

void c_Ganglion::p_ClearTileHighlights() {
    for (const Ref<c_HexTile>& t : m_tiles) t->p_ClearHighlighting();
}

Ref<c_ZelColor> c_Ganglion::p_GetColor2() {
    // The index is read only when the colour is made; index 2 shifts the hue by 0.135. Callers get
    // the shared object, so changing it recolours the ganglion.
    if (!m_color) {
        m_color = c_ZelColor::m_new4();
        m_color->p_Set18(m_BASE_COLOR);
        m_color->p_ShiftHSL(static_cast<float>(m_index) * 0.0675f, 0.0f, 0.0f);
    }
    return m_color;
}

// ---- c_Brain ----

Ref<c_Brain> c_Brain::m_new() {
    auto b = bb_New<c_Brain>();
    Ref<c_Ganglion> g = b->p_AddNewGanglion();
    g->p_ClearTileHighlights();
    b->m_currentGanglion = g;
    b->m_outsideIons = c_IonConcentration::m_new2(m_OUTSIDE_NA, m_OUTSIDE_K);
    return b;
}

c_Brain::~c_Brain() {
    // Cells point back at the brain without owning it; a cell that outlives
    // the brain (held by a biobit held elsewhere) must not see a dead one.
    for (const Ref<c_Cell>& cell : m_cells)
        if (cell && cell->m_brain == this) cell->m_brain = nullptr;
}

Ref<c_Ganglion> c_Brain::p_AddNewGanglion() {
    // The list size before the push is the new ganglion's position, so m_index matches what
    // p_GetGanglion expects.
    Ref<c_Ganglion> g = c_Ganglion::m_new(bb_Self(this), static_cast<int32_t>(m_ganglia.size()));
    m_ganglia.push_back(g);
    return g;
}

void c_Brain::p_SetCurrentGanglion(const Ref<c_Ganglion>& g) {
    if (!g) return;
    g->p_ClearTileHighlights();
    m_currentGanglion = g;
}

// Returns false and destroys nothing when g is not in this brain or, without force, when it is the
// last ganglion or holds a biobit that cannot be deleted. In that last case g also becomes the
// current ganglion.
bool c_Brain::p_DestroyGanglion(const Ref<c_Ganglion>& g, bool force) {
    if (!g || std::find(m_ganglia.begin(), m_ganglia.end(), g) == m_ganglia.end()) return false;
    if (m_ganglia.size() <= 1 && !force) {
        bb_printlog_PrintLog("Cannot destroy final ganglion in brain.");
        return false;
    }
    if (!force) {
        for (const Ref<c_Biobit>& b : m_biobits) {
            if (!b->m_canDelete && b->p_ganglion() == g) {
                p_SetCurrentGanglion(g);
                bb_printlog_PrintLog("Aborted destruction of ganglia due to presence of motor/sensory neurons.");
                return false;
            }
        }
    }
    // The copy holds a reference to every biobit, so the loop stays valid whatever a kill does to
    // the brain's list.
    const t_BiobitList snapshot = m_biobits;
    for (const Ref<c_Biobit>& b : snapshot)
        if (b->p_ganglion() == g) b->p_Kill();
    std::erase(m_ganglia, g);
    if (m_currentGanglion == g && !m_ganglia.empty()) p_SetCurrentGanglion(m_ganglia.front());
    p_RecalculateGangliaOrder();
    return true;
}

// Restores the rule that m_index equals the list position after a removal: with 1 taken out of 0,
// 1, 2, the old 2 becomes 1.
void c_Brain::p_RecalculateGangliaOrder() {
    for (size_t i = 0; i < m_ganglia.size(); ++i) m_ganglia[i]->m_index = static_cast<int32_t>(i);
}

Ref<c_Ganglion> c_Brain::p_GetGanglion(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_ganglia.size()) {
        bb_printlog_PrintError(true, "no ganglion with index " + bb_text_FromInt(index));
        return nullptr;
    }
    return m_ganglia[static_cast<size_t>(index)];
}

// Null and duplicates are ignored. The biobit should have its cell before this call, otherwise no
// solver setup is requested here.
void c_Brain::p_AddBiobit(const Ref<c_Biobit>& b) {
    if (!b || std::find(m_biobits.begin(), m_biobits.end(), b) != m_biobits.end()) return;
    if (b->m_cell) b->m_cell->m_needsSolverSetup = true;
    m_biobits.push_back(b);
}

void c_Brain::p_DestroyBiobit(const Ref<c_Biobit>& b) {
    if (!b) return;
    // The flag is set before the kill because a killed biobit leaves its cell, and the cell could
    // not be reached through it afterwards.
    if (b->m_cell) b->m_cell->m_needsSolverSetup = true;
    b->p_Kill();
}

// Gives the lowest positive id not in use, so gaps are filled: with 1, 2 and 4 taken it returns 3.
int32_t c_Brain::p_GetNewCellID() const {
    std::set<int32_t> used;
    for (const Ref<c_Cell>& c : m_cells)
        if (c) used.insert(c->m_id);
    int32_t id = 1;
    while (used.count(id)) ++id;
    return id;
}

// More than a lookup: an unknown id creates a cell and adds it to the brain. An id of 0 or less
// skips the search, so each such call adds another cell.
Ref<c_Cell> c_Brain::p_GetCellByID(int32_t id) {
    if (id > 0)
        for (const Ref<c_Cell>& c : m_cells)
            if (c && c->m_id == id) return c;
    Ref<c_Cell> c = c_Cell::m_new(id, this);
    m_cells.push_back(c);
    return c;
}

// A new id must be unused and must also map to a cell name that no biobit in the list has. Killed
// biobits still in the list keep their id and name reserved. The result is 0 when no name is left,
// so callers must check for it.
int32_t c_Brain::p_GetNewBiobitID() const {
    std::unordered_set<int32_t> ids;
    std::vector<bool> names(c_CellNameData::m_COUNT, false);
    int32_t namesUsed = 0;
    for (const Ref<c_Biobit>& b : m_biobits) {
        ids.insert(b->m_id);
        const int32_t n = c_CellNameData::m_Index(b->m_id);
        // Each name is counted once, so two biobits that share a name do not make the names look
        // used up too early.
        if (!names[n]) {
            names[n] = true;
            ++namesUsed;
        }
    }
    if (namesUsed >= c_CellNameData::m_COUNT) {
        bb_printlog_PrintLog("ERROR: the brain holds a biobit of every cell name; no biobit can be added");
        return 0;
    }
    auto isFree = [&](int32_t id) { return !ids.count(id) && !names[c_CellNameData::m_Index(id)]; };
    for (int32_t i = 0; i < m_BIOBIT_ID_DRAWS; ++i) {
        const int32_t candidate = bb_maths_Trunc(static_cast<float>(m_BIOBIT_ID_LOW) +
                                                 bb_random_Rnd() * static_cast<float>(m_BIOBIT_ID_SPAN));
        if (isFree(candidate)) return candidate;
    }
    // Nearly every name is taken: walk the id range in order. A free name
    // exists, and every name occurs among any 552 consecutive ids.
    for (int32_t id = m_BIOBIT_ID_LOW; id < m_BIOBIT_ID_LOW + m_BIOBIT_ID_SPAN; ++id)
        if (isFree(id)) return id;
    return 0;
}

Ref<c_Biobit> c_Brain::p_GetBiobitByID(int32_t id) const {
    for (const Ref<c_Biobit>& b : m_biobits)
        if (b->m_id == id) return b;
    return nullptr;
}

t_BiobitList c_Brain::p_GetAllLooseEnds() const {
    t_BiobitList out;
    for (const Ref<c_Ganglion>& g : m_ganglia)
        for (const Ref<c_HexTile>& corner : g->m_cornerSlots)
            for (c_Biobit* b : corner->m_biobits) {
                // A biobit without a parent, such as a soma, is left out, and so is one whose
                // parent lies in another ganglion.
                c_Biobit* parent = b->p_GetParent();
                if (parent && parent->p_ganglion() == b->p_ganglion()) out.push_back(bb_Self(b));
            }
    return out;
}

void c_Brain::p_ResetExternalIons() {
    // An existing object is changed in place, so whoever holds it sees the reset values. Only
    // sodium and potassium are set.
    if (!m_outsideIons) m_outsideIons = c_IonConcentration::m_new();
    m_outsideIons->p_Set38(c_Ion::m_NA, m_OUTSIDE_NA);
    m_outsideIons->p_Set38(c_Ion::m_K, m_OUTSIDE_K);
}

// Somas are killed first, then everything in a second copy taken after that. Both loops run over
// copies, so a kill may change the list. Biobits still listed as dead go at the next p_Update7.
void c_Brain::p_Clear() {
    const t_BiobitList somas = m_biobits;
    for (const Ref<c_Biobit>& b : somas)
        if (b->p_soma()) b->p_Kill();
    const t_BiobitList all = m_biobits;
    for (const Ref<c_Biobit>& b : all) b->p_Kill();
}

namespace {

// The upkeep meets the biobits cold, as the brains of a level do not fit the
// cache together: it asks for the fields of a biobit eight ahead, and for
// the grow timer and connections of one four ahead, so that they arrive
// while it works. Asking changes nothing but the cache.
constexpr size_t kUpkeepAhead = 8;

[[gnu::always_inline]] inline void prefetchUpkeep(const t_BiobitList& bits, size_t i) {
    if (i + kUpkeepAhead < bits.size()) {
        // Read without a null check: the list must hold no null entry, and p_AddBiobit refuses
        // them.
        const c_Biobit* ahead = bits[i + kUpkeepAhead].get();
        // Its fields up to the upkeep's last one.
        const char* to = reinterpret_cast<const char*>(&ahead->m_compartmentBit);
        // One request per 64 bytes. The range depends on the field order in c_Biobit: a field that
        // the upkeep uses but that is declared after m_compartmentBit would not be fetched ahead.
        for (const char* p = reinterpret_cast<const char*>(ahead); p < to; p += 64) __builtin_prefetch(p);
    }
    if (i + kUpkeepAhead / 2 < bits.size()) {
        // These pointers lie inside the biobit, so its fields have to arrive first: those of
        // biobit 8 are asked for at i = 0 and its pointers are read at i = 4. A null pointer does
        // no harm, as a prefetch does not fault.
        const c_Biobit* ahead = bits[i + kUpkeepAhead / 2].get();
        __builtin_prefetch(ahead->m_growTimer.get());
        __builtin_prefetch(ahead->m_connections.data());
    }
}

}  // namespace

void c_Brain::p_Update7(bool) {
    // Lets go of the biobits dropped by the previous call, so a dropped biobit stays alive at
    // least until the next upkeep.
    m_deadBiobits.clear();
    // Indexed: a biobit's upkeep may kill others, never add to the list, and
    // the list keeps holding every biobit until after the loop, so none needs
    // a reference of its own while it updates.
    for (size_t i = 0; i < m_biobits.size(); ++i) {
        prefetchUpkeep(m_biobits, i);
        c_Biobit* b = m_biobits[i].get();
        if (b->m_dead) m_deadBiobits.push_back(m_biobits[i]);
        else b->p_Update();
    }
    // Every live biobit has now dropped its synapses onto these, so they can
    // go; one killed during this upkeep stays until the next.
    if (!m_deadBiobits.empty()) {
        std::unordered_set<const c_Biobit*> drop;
        for (const Ref<c_Biobit>& b : m_deadBiobits) drop.insert(b.get());
        std::erase_if(m_biobits, [&](const Ref<c_Biobit>& b) { return drop.count(b.get()) > 0; });
        // Runs after the erase, while m_deadBiobits still holds a reference to each, so none is
        // destroyed in the middle of unlinking.
        for (const Ref<c_Biobit>& b : m_deadBiobits) b->p_Unlink();
    }
    // Comes last, so that the solvers are set up from the state the upkeep leaves behind, and
    // several changes to one cell since the last call need only one setup.
    for (size_t i = 0; i < m_cells.size(); ++i) {
        Ref<c_Cell> c = m_cells[i];
        if (c && c->m_needsSolverSetup) c->p_SetupSolver();
    }
}
