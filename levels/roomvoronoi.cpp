#include "levels/roomvoronoi.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "core/printlog.h"
#include "core/text.h"
#include "geom/maths.h"
#include "levels/delaunay.h"
#include "levels/roomgenerator.h"

namespace {

constexpr float kTile = 50.0f;
// A Voronoi vertex this close to a midpoint of two sites (pixels) lies on it.
constexpr float kSameSpot = 1e-3f;

// Exact key of a site; the triangulation hands back the very floats it was
// given, and sites within 1e-6 of each other were triangulated once.
uint64_t siteKey(float x, float y) {
    uint32_t bx = 0, by = 0;
    static_assert(sizeof(float) == sizeof(uint32_t));
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    return (static_cast<uint64_t>(bx) << 32) | by;
}

uint64_t pairKey(int32_t a, int32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

// Centre of the circle through three sites, in double; the triangles handed
// here are never flat (flat ones are skipped), so the divisor is not 0.
c_Vector2 circumcentre(const c_DelaunayTriangle& t) {
    const double ax = t.m_p1->m_x, ay = t.m_p1->m_y, bx = t.m_p2->m_x, by = t.m_p2->m_y, cx = t.m_p3->m_x,
                 cy = t.m_p3->m_y;
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    return c_Vector2(static_cast<float>((a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d),
                     static_cast<float>((a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d));
}

}  // namespace

void c_RoomGeneratorVoronoi::m_GenerateDelaunay(c_RoomGenerator& model) {
    if (!model.m_box) return;
    const int32_t w = bb_maths_Trunc(model.m_box->m_size->p_x());
    const int32_t h = bb_maths_Trunc(model.m_box->m_size->p_y());
    const int32_t count = bb_maths_Trunc(std::sqrt(static_cast<float>(w) * static_cast<float>(h)) * 2.5f);
    bb_printlog_PrintLog("DELAUNAY : " + bb_text_FromInt(count) + " delaunayList");

    std::vector<c_Vector2> sites;
    for (int32_t y = 1; y <= h - 1; ++y) {
        for (int32_t x = 1; x <= w - 1; ++x) {
            const bool row = (y == 1 || y == h - 1) && x != 2 && x != w - 2;
            const bool column = (x == 1 || x == w - 1) && y >= 3 && y <= h - 3;
            if (row || column) sites.emplace_back(static_cast<float>(x) * kTile, static_cast<float>(y) * kTile);
        }
    }
    const float lo = 2.75f, hx = static_cast<float>(w) - 2.75f, hy = static_cast<float>(h) - 2.75f;
    sites.emplace_back(lo * kTile, lo * kTile);
    sites.emplace_back(hx * kTile, lo * kTile);
    sites.emplace_back(hx * kTile, hy * kTile);
    sites.emplace_back(lo * kTile, hy * kTile);
    const float in = m_INNER_MARGIN;
    const auto noise = bb_maths_BlueNoise(
        *c_Box::m_new2(in, in, static_cast<float>(w) - 2 * in, static_cast<float>(h) - 2 * in), count, 0.1f);
    for (const auto& p : noise) sites.emplace_back(p->p_x() * kTile, p->p_y() * kTile);
    for (const auto& s : sites)
        model.m_points.push_back(c_DelaunayPoint::m_new(std::floor(s.p_x() + 0.5f), std::floor(s.p_y() + 0.5f)));
}

void c_RoomGeneratorVoronoi::m_GeneratePolygons(c_RoomGenerator& model) {
    if (!model.m_box || model.m_corners.size() != 4) return;
    const float roomW = model.m_box->m_size->p_x() * kTile;
    const float roomH = model.m_box->m_size->p_y() * kTile;

    // 1. Triangulate; flat triangles (possible only through rounding near the
    //    enclosing triangle) would have no circumcentre and are left out.
    std::vector<c_DelaunayTriangle> triangles = c_DelaunayTriangulation2D::m_Triangulate(model.m_points);
    triangles.erase(std::remove_if(triangles.begin(), triangles.end(),
                                   [](const c_DelaunayTriangle& t) { return t.p_Orientation() == 0.0; }),
                    triangles.end());

    // 2. One tile per triangle; one cell per distinct site.
    std::unordered_map<uint64_t, int32_t> cellOfSite;
    cellOfSite.reserve(model.m_cells.size() + model.m_points.size() * 2);
    for (size_t i = 0; i < model.m_cells.size(); ++i) {
        const auto& c = model.m_cells[i];
        cellOfSite[siteKey(c->m_site.p_x(), c->m_site.p_y())] = static_cast<int32_t>(i);
    }
    std::vector<c_DelaunayTile> tiles(triangles.size());
    std::vector<int32_t> tileCellIndex(triangles.size() * 3);
    for (size_t t = 0; t < triangles.size(); ++t) {
        const c_DelaunayTriangle& tri = triangles[t];
        const c_DelaunayPoint* corners[3] = {tri.m_p1, tri.m_p2, tri.m_p3};
        c_DelaunayTile& tile = tiles[t];
        for (int k = 0; k < 3; ++k) {
            const uint64_t key = siteKey(corners[k]->m_x, corners[k]->m_y);
            auto it = cellOfSite.find(key);
            int32_t index = 0;
            if (it == cellOfSite.end()) {
                index = static_cast<int32_t>(model.m_cells.size());
                model.m_cells.push_back(c_VoronoiPolygon::m_new(corners[k]->m_x, corners[k]->m_y));
                cellOfSite.emplace(key, index);
            } else {
                index = it->second;
            }
            tile.m_cells[k] = model.m_cells[static_cast<size_t>(index)].get();
            tileCellIndex[t * 3 + static_cast<size_t>(k)] = index;
        }
        c_VoronoiPolygon* c1 = tile.m_cells[0];
        c_VoronoiPolygon* c2 = tile.m_cells[1];
        c_VoronoiPolygon* c3 = tile.m_cells[2];
        c1->p_AddNeighbor(c2);
        c1->p_AddNeighbor(c3);
        c2->p_AddNeighbor(c1);
        c2->p_AddNeighbor(c3);
        c3->p_AddNeighbor(c1);
        c3->p_AddNeighbor(c2);
        const c_Vector2 centre = circumcentre(tri);
        auto vertex = c_VoronoiVertex::m_new(centre.p_x(), centre.p_y());
        model.m_vertices.push_back(vertex);
        vertex->m_position.p_Set11(std::clamp(centre.p_x(), 0.0f, roomW), std::clamp(centre.p_y(), 0.0f, roomH));
        tile.m_vertex = vertex.get();
    }

    // 3. and 4. Tiles that share two cells are neighbours, and the Voronoi edge
    //    between their vertices separates those two cells. Tiles are found
    //    through the cell pairs they hold; the neighbour lists come out in
    //    tile order, as a scan of every pair of tiles would give them.
    std::unordered_map<uint64_t, std::vector<int32_t>> tilesOfPair;
    tilesOfPair.reserve(tiles.size() * 3);
    for (size_t t = 0; t < tiles.size(); ++t) {
        const int32_t* c = &tileCellIndex[t * 3];
        tilesOfPair[pairKey(c[0], c[1])].push_back(static_cast<int32_t>(t));
        tilesOfPair[pairKey(c[1], c[2])].push_back(static_cast<int32_t>(t));
        tilesOfPair[pairKey(c[0], c[2])].push_back(static_cast<int32_t>(t));
    }
    std::vector<int32_t> sharing;
    for (size_t a = 0; a < tiles.size(); ++a) {
        const int32_t* ca = &tileCellIndex[a * 3];
        sharing.clear();
        for (const uint64_t key : {pairKey(ca[0], ca[1]), pairKey(ca[1], ca[2]), pairKey(ca[0], ca[2])})
            for (int32_t b : tilesOfPair[key])
                if (b != static_cast<int32_t>(a)) sharing.push_back(b);
        std::sort(sharing.begin(), sharing.end());
        sharing.erase(std::unique(sharing.begin(), sharing.end()), sharing.end());
        c_DelaunayTile& tileA = tiles[a];
        for (int32_t b : sharing) {
            if (b < static_cast<int32_t>(a)) continue;  // that pair was joined when b had its turn
            c_DelaunayTile& tileB = tiles[static_cast<size_t>(b)];
            tileA.m_neighbours.push_back(b);
            tileB.m_neighbours.push_back(static_cast<int32_t>(a));
            c_VoronoiPolygon* shared[2] = {nullptr, nullptr};
            int n = 0;
            for (c_VoronoiPolygon* cell : tileA.m_cells) {
                if (n < 2 &&
                    std::find(std::begin(tileB.m_cells), std::end(tileB.m_cells), cell) != std::end(tileB.m_cells))
                    shared[n++] = cell;
            }
            model.m_edges.push_back(c_VoronoiEdge::m_SetBetween(tileA.m_vertex, tileB.m_vertex, shared[0], shared[1]));
        }
        // A tile with at most two neighbour tiles lies on the hull: its cells
        // that the neighbour tiles do not all hold touch the outside.
        const size_t nn = tileA.m_neighbours.size();
        if (nn <= 2) {
            for (c_VoronoiPolygon* cell : tileA.m_cells) {
                size_t occurs = 0;
                for (int32_t b : tileA.m_neighbours) {
                    const c_DelaunayTile& tb = tiles[static_cast<size_t>(b)];
                    occurs += static_cast<size_t>(std::count(std::begin(tb.m_cells), std::end(tb.m_cells), cell));
                }
                if (occurs < nn) cell->m_border = true;
            }
        }
    }

    // A tile with a single neighbour tile is an ear of the hull: two of its
    // sides lie on the hull, and the cell between them, on no edge to
    // another tile, has not taken the tile's vertex. Without it that cell
    // would have no corner inside the room to close from.
    for (const c_DelaunayTile& tile : tiles) {
        if (tile.m_neighbours.size() > 1) continue;
        for (c_VoronoiPolygon* cell : tile.m_cells)
            if (std::find(cell->m_vertices.begin(), cell->m_vertices.end(), tile.m_vertex) == cell->m_vertices.end())
                cell->m_vertices.push_back(tile.m_vertex);
    }

    // 5. Close the border cells at the room's sides.
    std::unordered_map<const c_VoronoiPolygon*, int32_t> indexOf;
    indexOf.reserve(model.m_cells.size() * 2);
    for (size_t i = 0; i < model.m_cells.size(); ++i) indexOf.emplace(model.m_cells[i].get(), static_cast<int32_t>(i));
    const std::vector<Ref<c_Vector2>>& corners = model.m_corners;
    for (size_t ci = 0; ci < model.m_cells.size(); ++ci) {
        c_VoronoiPolygon* p = model.m_cells[ci].get();
        if (!p->m_border) continue;
        std::vector<int32_t> sides;
        for (c_VoronoiPolygon* u : std::vector<c_VoronoiPolygon*>(p->m_neighbours)) {
            if (!u->m_border) continue;
            // Two border cells whose sites two triangles share meet inside
            // the room, across a chord of the hull: the edge between those
            // triangles' vertices already parts them, and a line from one
            // of those vertices out to a side would cut through both cells.
            if (auto shared = tilesOfPair.find(pairKey(static_cast<int32_t>(ci), indexOf.at(u)));
                shared != tilesOfPair.end() && shared->second.size() > 1)
                continue;
            const c_Vector2 m(p->m_site.p_x() - (p->m_site.p_x() - u->m_site.p_x()) / 2.0f,
                              p->m_site.p_y() - (p->m_site.p_y() - u->m_site.p_y()) / 2.0f);
            bool done = false;
            for (size_t vi = 0; vi < p->m_vertices.size() && !done; ++vi) {
                c_VoronoiVertex* x = p->m_vertices[vi];
                for (size_t ui = 0; ui < u->m_vertices.size() && !done; ++ui) {
                    if (u->m_vertices[ui] != x) continue;
                    // The line through the vertex and the midpoint is the
                    // sites' bisector; a vertex on the midpoint (a right
                    // angle facing the hull) gives it no direction, so it
                    // goes square to the two sites instead.
                    c_Vector2 towards = m;
                    if (std::fabs(x->m_position.p_x() - m.p_x()) < kSameSpot &&
                        std::fabs(x->m_position.p_y() - m.p_y()) < kSameSpot)
                        towards.p_Set11(m.p_x() + (u->m_site.p_y() - p->m_site.p_y()),
                                        m.p_y() - (u->m_site.p_x() - p->m_site.p_x()));
                    Ref<c_Vector2> best;
                    float bestDist = 0.0f;
                    int32_t bestSide = -1;
                    for (int32_t j = 0; j < 4; ++j) {
                        auto hit = bb_maths_LinesIntersect(x->m_position, towards, *corners[static_cast<size_t>(j)],
                                                           *corners[static_cast<size_t>((j + 1) % 4)]);
                        if (!hit || !std::isfinite(hit->p_x()) || !std::isfinite(hit->p_y())) continue;
                        const float d = bb_maths_Distance2(*hit, x->m_position);
                        if (!best || d < bestDist) {
                            best = hit;
                            bestDist = d;
                            bestSide = j;
                        }
                    }
                    if (!best) {
                        bb_printlog_PrintLog("ERROR : could not find border intersection for polygon");
                        continue;
                    }
                    auto v = c_VoronoiVertex::m_new(best->p_x(), best->p_y());
                    model.m_vertices.push_back(v);
                    model.m_edges.push_back(c_VoronoiEdge::m_SetBetween(x, v.get(), p, u));
                    if (std::find(sides.begin(), sides.end(), bestSide) == sides.end()) sides.push_back(bestSide);
                    done = true;
                }
            }
        }
        if (sides.size() >= 2) {
            const int32_t a = sides[0], b = sides[1];
            const int32_t corner = ((a == 0 && b == 3) || (a == 3 && b == 0)) ? 0 : std::max(a, b);
            const c_Vector2& at = *corners[static_cast<size_t>(corner)];
            auto v = c_VoronoiVertex::m_new(at.p_x(), at.p_y());
            model.m_vertices.push_back(v);
            p->m_vertices.push_back(v.get());
        }
        if (p->m_vertices.size() <= 2) {
            bb_printlog_PrintLog("ERROR: POLY HAS ONLY TWO POINTS SOMEHOW");
            auto v = c_VoronoiVertex::m_new(p->m_site.p_x(), p->m_site.p_y());
            model.m_vertices.push_back(v);
            p->m_vertices.push_back(v.get());
        }
    }

    // 6. and 7.
    for (const auto& cell : model.m_cells) {
        cell->p_SortPoints();
        cell->p_OrientateNeighbors();
        if (cell->m_border) cell->m_fill = model.m_enclosed;
    }
    model.p_FillBorders();
}
