#include "levels/delaunay.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "levels/roomgenerator.h"
#include "shell/printlog.h"

namespace {

bool samePoint(const c_DelaunayPoint* a, const c_DelaunayPoint* b) { return a->m_x == b->m_x && a->m_y == b->m_y; }

// Within 1e-6 on both axes, as sites are compared everywhere in the room code.
bool nearPoint(float ax, float ay, float bx, float by) {
    return std::fabs(ax - bx) < 1e-6f && std::fabs(ay - by) < 1e-6f;
}

int64_t gridKey(int64_t gx, int64_t gy) { return gx * 4294967311LL + gy; }

// The points without those that coincide within 1e-6 with an earlier one.
std::vector<const c_DelaunayPoint*> distinctPoints(const std::vector<Ref<c_DelaunayPoint>>& points) {
    std::vector<const c_DelaunayPoint*> out;
    out.reserve(points.size());
    std::unordered_map<int64_t, std::vector<const c_DelaunayPoint*>> grid;
    grid.reserve(points.size() * 2);
    for (const auto& ref : points) {
        const c_DelaunayPoint* p = ref.get();
        if (!p || !std::isfinite(p->m_x) || !std::isfinite(p->m_y)) continue;
        const int64_t gx = static_cast<int64_t>(std::floor(p->m_x));
        const int64_t gy = static_cast<int64_t>(std::floor(p->m_y));
        bool dup = false;
        for (int64_t dx = -1; dx <= 1 && !dup; ++dx) {
            for (int64_t dy = -1; dy <= 1 && !dup; ++dy) {
                auto it = grid.find(gridKey(gx + dx, gy + dy));
                if (it == grid.end()) continue;
                for (const c_DelaunayPoint* q : it->second) {
                    if (nearPoint(p->m_x, p->m_y, q->m_x, q->m_y)) {
                        dup = true;
                        break;
                    }
                }
            }
        }
        if (dup) continue;
        grid[gridKey(gx, gy)].push_back(p);
        out.push_back(p);
    }
    return out;
}

}  // namespace

bool c_DelaunayEdge::p_Equals44(const c_DelaunayEdge& other) const {
    return (samePoint(m_p1, other.m_p1) && samePoint(m_p2, other.m_p2)) ||
           (samePoint(m_p1, other.m_p2) && samePoint(m_p2, other.m_p1));
}

double c_DelaunayTriangle::p_ContainsInCircumcircle(const c_DelaunayPoint& p) const {
    const double px = p.m_x, py = p.m_y;
    const double ax = m_p1->m_x - px, ay = m_p1->m_y - py;
    const double bx = m_p2->m_x - px, by = m_p2->m_y - py;
    const double cx = m_p3->m_x - px, cy = m_p3->m_y - py;
    const double aa = ax * ax + ay * ay, bb = bx * bx + by * by, cc = cx * cx + cy * cy;
    return aa * (bx * cy - cx * by) + bb * (cx * ay - ax * cy) + cc * (ax * by - bx * ay);
}

double c_DelaunayTriangle::p_Orientation() const {
    const double ax = m_p1->m_x, ay = m_p1->m_y;
    return (static_cast<double>(m_p2->m_x) - ax) * (static_cast<double>(m_p3->m_y) - ay) -
           (static_cast<double>(m_p3->m_x) - ax) * (static_cast<double>(m_p2->m_y) - ay);
}

bool c_DelaunayTriangle::p_SharesVertexWith(const c_DelaunayTriangle& other) const {
    const c_DelaunayPoint* mine[3] = {m_p1, m_p2, m_p3};
    const c_DelaunayPoint* theirs[3] = {other.m_p1, other.m_p2, other.m_p3};
    for (const auto* a : mine)
        for (const auto* b : theirs)
            if (samePoint(a, b)) return true;
    return false;
}

std::vector<Ref<c_DelaunayPoint>> c_DelaunayTriangulation2D::m_SuperTriangle(
    const std::vector<Ref<c_DelaunayPoint>>& points) {
    // Every point must lie inside, so M covers both coordinates of every
    // point, the first one included.
    float m = 1.0f;
    for (const auto& p : points) {
        if (!p || !std::isfinite(p->m_x) || !std::isfinite(p->m_y)) continue;
        m = std::max({m, std::fabs(p->m_x), std::fabs(p->m_y)});
    }
    return {c_DelaunayPoint::m_new(10.0f * m, 0.0f), c_DelaunayPoint::m_new(0.0f, 10.0f * m),
            c_DelaunayPoint::m_new(-10.0f * m, -10.0f * m)};
}

std::vector<c_DelaunayTriangle> c_DelaunayTriangulation2D::m_Triangulate(
    const std::vector<Ref<c_DelaunayPoint>>& points) {
    std::vector<c_DelaunayTriangle> triangles;
    const std::vector<const c_DelaunayPoint*> pts = distinctPoints(points);
    if (pts.size() < 3) {
        bb_printlog_PrintError(true, "Can not t:riangulate less than three vertices!");
        return triangles;
    }
    const auto super = m_SuperTriangle(points);
    triangles.reserve(pts.size() * 2 + 8);
    triangles.emplace_back(super[0].get(), super[1].get(), super[2].get());

    std::vector<c_DelaunayEdge> edges;
    std::vector<char> removed;
    for (const c_DelaunayPoint* p : pts) {
        edges.clear();
        removed.assign(triangles.size(), 0);
        for (size_t i = triangles.size(); i-- > 0;) {
            const c_DelaunayTriangle& t = triangles[i];
            if (t.p_ContainsInCircumcircle(*p) > 0.0) {
                edges.push_back({t.m_p1, t.m_p2});
                edges.push_back({t.m_p2, t.m_p3});
                edges.push_back({t.m_p3, t.m_p1});
                removed[i] = 1;
            }
        }
        size_t w = 0;
        for (size_t i = 0; i < triangles.size(); ++i)
            if (!removed[i]) triangles[w++] = triangles[i];
        triangles.resize(w);

        // An edge shared by two removed triangles is inside the hole: drop both copies.
        for (int64_t j = static_cast<int64_t>(edges.size()) - 2; j >= 0; --j) {
            for (int64_t k = static_cast<int64_t>(edges.size()) - 1; k >= j + 1; --k) {
                if (edges[static_cast<size_t>(j)].p_Equals44(edges[static_cast<size_t>(k)])) {
                    edges.erase(edges.begin() + k);
                    edges.erase(edges.begin() + j);
                    --k;
                    continue;
                }
            }
        }
        for (const auto& e : edges) triangles.emplace_back(e.m_p1, e.m_p2, p);
    }

    // Drop the triangles that touch the first triangle's corners.
    const c_DelaunayTriangle superTriangle(super[0].get(), super[1].get(), super[2].get());
    size_t w = 0;
    for (size_t i = 0; i < triangles.size(); ++i)
        if (!triangles[i].p_SharesVertexWith(superTriangle)) triangles[w++] = triangles[i];
    triangles.resize(w);
    return triangles;
}

bool c_DelaunayTile::p_SharesEdgeWith(const c_DelaunayTile& other) const {
    int32_t equal = 0;
    for (const auto* a : m_cells)
        for (const auto* b : other.m_cells)
            if (a && b && a->m_site.p_Equals9(b->m_site)) ++equal;
    return equal >= 2;
}
