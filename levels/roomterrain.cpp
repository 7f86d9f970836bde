// The terrain of a room: the random start, the cellular automaton, erosion,
// and the floor, ceiling and gap marks with the floor islands.
#include <vector>

#include "core/random.h"
#include "levels/roomgenerator.h"
#include "levels/roomvoronoi.h"

namespace {

constexpr float kStartSolid = 0.33f;    // share of cells that start solid
constexpr float kOpenBelow = 0.25f;     // solid share under which a cell opens
constexpr float kFillFrom = 0.75f;      // solid share from which a cell fills
constexpr float kBackOpenBelow = 0.2f;  // walled share under which a backdrop goes
constexpr float kBackFrom = 0.65f;      // walled share from which a backdrop grows...
constexpr float kBackUpTo = 0.95f;      // ...up to this share; above it half of them go
constexpr float kBackAboveDraw = 0.5f;
constexpr float kErodeChance = 0.1f;

// Shares of the cell's boundary that face solid cells and solid or backdrop
// cells. Weighed by edge length; a cell whose edges all have length 0 (its
// corners coincide) counts its neighbours instead, so the ratio is defined.
void wallShares(const c_VoronoiPolygon& cell, float* solid, float* walled) {
    if (cell.m_perimeter > 0.0f) {
        float s = 0.0f, w = 0.0f;
        for (const c_VoronoiEdge* e : cell.m_edges) {
            const c_VoronoiPolygon* other = e->p_Other(&cell);
            if (!other) continue;
            if (other->m_fill) s += e->m_length;
            if (other->m_fill || other->m_back) w += e->m_length;
        }
        *solid = s / cell.m_perimeter;
        *walled = w / cell.m_perimeter;
        return;
    }
    float s = 0.0f, w = 0.0f;
    for (const c_VoronoiPolygon* other : cell.m_neighbours) {
        if (other->m_fill) s += 1.0f;
        if (other->m_fill || other->m_back) w += 1.0f;
    }
    const float n = static_cast<float>(cell.m_neighbours.size());
    *solid = s / n;
    *walled = w / n;
}

}  // namespace

Ref<c_RoomGenerator> c_RoomGenerator::m_Create(const c_Vector2& size, int32_t automataPasses, int32_t erodePasses) {
    auto model = m_new();
    model->p_SetSize3(size);
    c_RoomGeneratorVoronoi::m_GenerateDelaunay(*model);
    c_RoomGeneratorVoronoi::m_GeneratePolygons(*model);
    for (const auto& cell : model->m_cells)
        if (bb_random_Rnd() < kStartSolid) cell->m_fill = true;
    c_RoomGeneratorVoronoi::m_RunAutomata(*model, automataPasses);
    c_RoomGeneratorVoronoi::m_Erode(*model, erodePasses);
    c_RoomGeneratorVoronoi::m_RunAutomata(*model, automataPasses);
    c_RoomGeneratorVoronoi::m_OritentateMap(*model);
    return model;
}

void c_RoomGeneratorVoronoi::m_RunAutomata(c_RoomGenerator& model, int32_t passes) {
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (const auto& ref : model.m_cells) {
            c_VoronoiPolygon& cell = *ref;
            if (!cell.m_neighbours.empty()) {
                float solid = 0.0f, walled = 0.0f;
                wallShares(cell, &solid, &walled);
                if (solid < kOpenBelow) cell.m_nextFill = false;
                else if (solid >= kFillFrom) cell.m_nextFill = true;
                if (walled < kBackOpenBelow) {
                    cell.m_nextBack = false;
                } else if (walled > kBackUpTo) {
                    if (bb_random_Rnd() > kBackAboveDraw) cell.m_nextBack = false;
                } else if (walled >= kBackFrom) {
                    cell.m_nextBack = true;
                }
            }
            cell.m_fore = false;
        }
        for (const auto& cell : model.m_cells) {
            if (cell->m_border) continue;
            cell->m_fill = cell->m_nextFill;
            cell->m_back = cell->m_fill ? false : cell->m_nextBack;
        }
        model.p_FillBorders();
    }
}

void c_RoomGeneratorVoronoi::m_Erode(c_RoomGenerator& model, int32_t passes) {
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (const auto& cell : model.m_cells) {
            if (cell->m_fill || cell->m_neighbours.empty()) continue;
            for (c_VoronoiPolygon* n : cell->m_neighbours)
                if (bb_random_Rnd() < kErodeChance && !n->m_border) n->m_fill = false;
        }
    }
}

void c_VoronoiPolygon::p_OrientateEdges() {
    m_floor = m_ceiling = m_gap = false;
    auto anyFill = [](const std::vector<c_VoronoiPolygon*>& cells, bool fill) {
        for (const c_VoronoiPolygon* c : cells)
            if (c->m_fill == fill) return true;
        return false;
    };
    if (m_fill) {
        m_floor = anyFill(m_above, false);
        m_ceiling = anyFill(m_below, false);
    } else {
        m_floor = anyFill(m_below, true);
        m_ceiling = anyFill(m_above, true);
        m_gap = m_floor && m_ceiling;
    }
}

void c_RoomGeneratorVoronoi::m_OritentateMap(c_RoomGenerator& model) {
    for (const auto& cell : model.m_cells) cell->p_OrientateEdges();
    for (const auto& island : model.m_floorIslands) island->m_cells.clear();
    model.m_floorIslands.clear();
    for (const auto& cell : model.m_cells) cell->m_island = nullptr;
    for (const auto& cell : model.m_cells) {
        if (auto island = c_FloorIsland::m_Create(cell.get())) model.m_floorIslands.push_back(island);
    }
}

Ref<c_FloorIsland> c_FloorIsland::m_Create(c_VoronoiPolygon* cell) {
    if (!cell || !cell->m_floor) return nullptr;
    auto island = bb_New<c_FloorIsland>();
    island->m_fill = cell->m_fill;
    island->p_Add57(cell);
    if (island->m_cells.size() > 1) return island;
    island->p_Destroy();
    return nullptr;
}

void c_FloorIsland::p_Add57(c_VoronoiPolygon* start) {
    // Depth first through right neighbours, then left neighbours, in order;
    // an explicit stack, so a long run of floor cells cannot exhaust the
    // call stack.
    struct Frame {
        c_VoronoiPolygon* cell;
        size_t next;  // position in right neighbours, then in left neighbours after them
    };
    auto accept = [this](c_VoronoiPolygon* c) {
        if (c->m_island || !c->m_floor || c->m_fill != m_fill) return false;
        m_cells.push_back(c);
        c->m_island = this;
        return true;
    };
    if (!start || !accept(start)) return;
    std::vector<Frame> stack{{start, 0}};
    while (!stack.empty()) {
        Frame& f = stack.back();
        const size_t nr = f.cell->m_right.size();
        const size_t total = nr + f.cell->m_left.size();
        if (f.next >= total) {
            stack.pop_back();
            continue;
        }
        c_VoronoiPolygon* n = f.next < nr ? f.cell->m_right[f.next] : f.cell->m_left[f.next - nr];
        ++f.next;
        if (accept(n)) stack.push_back({n, 0});
    }
}

void c_FloorIsland::p_Destroy() {
    for (c_VoronoiPolygon* c : m_cells)
        if (c->m_island == this) c->m_island = nullptr;
    m_cells.clear();
}
