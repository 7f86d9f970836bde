#include "levels/delaunay.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>
#include <utility>

#include "core/printlog.h"
#include "levels/roomgenerator.h"

namespace {

bool samePoint(const c_DelaunayPoint* a, const c_DelaunayPoint* b) { return a->m_x == b->m_x && a->m_y == b->m_y; }

// Within 1e-6 on both axes, as sites are compared everywhere in the room code.
bool nearPoint(float ax, float ay, float bx, float by) {
    return std::fabs(ax - bx) < 1e-6f && std::fabs(ay - by) < 1e-6f;
}

int64_t gridKey(int64_t gx, int64_t gy) { return gx * 4294967311LL + gy; }

// An edge's ends in a fixed order, so both directions give one key.
using EdgeKey = std::pair<const c_DelaunayPoint*, const c_DelaunayPoint*>;

EdgeKey edgeKey(const c_DelaunayEdge& e) {
    return std::less<const c_DelaunayPoint*>()(e.m_p1, e.m_p2) ? EdgeKey{e.m_p1, e.m_p2} : EdgeKey{e.m_p2, e.m_p1};
}

struct EdgeKeyHash {
    size_t operator()(const EdgeKey& k) const {
        const auto a = reinterpret_cast<uintptr_t>(k.first), b = reinterpret_cast<uintptr_t>(k.second);
        return std::hash<uintptr_t>()(a) * 31u + std::hash<uintptr_t>()(b >> 3);
    }
};

// The circle through a triangle's corners, to pass over points that are far
// outside it before the exact test.
struct Circle {
    double cx = 0.0, cy = 0.0, r2 = 0.0;
    bool valid = false;

    bool plainlyOutside(const c_DelaunayPoint& p) const {
        if (!valid) return false;
        const double dx = p.m_x - cx, dy = p.m_y - cy;
        return dx * dx + dy * dy > r2 * (1.0 + 1e-6) + 1e-6;
    }
};

Circle circleOf(const c_DelaunayTriangle& t) {
    const double ax = t.m_p1->m_x, ay = t.m_p1->m_y, bx = t.m_p2->m_x, by = t.m_p2->m_y, cx = t.m_p3->m_x,
                 cy = t.m_p3->m_y;
    const double d = 2.0 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    Circle c;
    if (d == 0.0) return c;
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    c.cx = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    c.cy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    c.r2 = (ax - c.cx) * (ax - c.cx) + (ay - c.cy) * (ay - c.cy);
    c.valid = std::isfinite(c.cx) && std::isfinite(c.cy) && std::isfinite(c.r2);
    return c;
}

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
    std::vector<Circle> circles;
    circles.reserve(pts.size() * 2 + 8);
    std::vector<char> dead;  // removed triangles wait here until they are many
    size_t deadCount = 0;
    auto addTriangle = [&](const c_DelaunayPoint* a, const c_DelaunayPoint* b, const c_DelaunayPoint* c) {
        triangles.emplace_back(a, b, c);
        circles.push_back(circleOf(triangles.back()));
        dead.push_back(0);
    };
    addTriangle(super[0].get(), super[1].get(), super[2].get());

    std::vector<c_DelaunayEdge> edges, kept;
    std::unordered_map<EdgeKey, int32_t, EdgeKeyHash> edgeCount;
    std::vector<EdgeKey> keys;
    std::vector<int32_t> counts;
    for (const c_DelaunayPoint* p : pts) {
        edges.clear();
        for (size_t i = triangles.size(); i-- > 0;) {
            // Points plainly outside the circle are passed over; the exact
            // determinant decides every other one.
            if (dead[i] || circles[i].plainlyOutside(*p)) continue;
            const c_DelaunayTriangle& t = triangles[i];
            if (t.p_ContainsInCircumcircle(*p) > 0.0) {
                edges.push_back({t.m_p1, t.m_p2});
                edges.push_back({t.m_p2, t.m_p3});
                edges.push_back({t.m_p3, t.m_p1});
                dead[i] = 1;
                ++deadCount;
            }
        }
        // Removed triangles leave the list, keeping the others' order, once
        // they are as many as the live ones.
        if (deadCount * 2 > triangles.size()) {
            size_t w = 0;
            for (size_t i = 0; i < triangles.size(); ++i) {
                if (dead[i]) continue;
                triangles[w] = triangles[i];
                circles[w] = circles[i];
                ++w;
            }
            triangles.resize(w);
            circles.resize(w);
            dead.assign(w, 0);
            deadCount = 0;
        }

        // An edge shared by two removed triangles is inside the hole: its
        // copies go in pairs, from the last one back (so of an odd number
        // the first copy stays), and the other edges keep their order.
        // Points are distinct, so equal ends are the same point objects.
        kept.clear();
        keys.clear();
        for (const auto& e : edges) keys.push_back(edgeKey(e));
        counts.assign(edges.size(), 0);
        if (edges.size() <= 64) {
            for (size_t i = 0; i < keys.size(); ++i)
                for (size_t j = 0; j < keys.size(); ++j) counts[i] += keys[i] == keys[j];
        } else {
            edgeCount.clear();
            for (const auto& k : keys) ++edgeCount[k];
            for (size_t i = 0; i < keys.size(); ++i) counts[i] = edgeCount[keys[i]];
        }
        for (size_t i = 0; i < edges.size(); ++i) {
            if (counts[i] % 2 == 0) continue;
            // The first copy of an odd count stays; the later ones go.
            bool earlier = false;
            for (size_t j = 0; counts[i] > 1 && j < i && !earlier; ++j) earlier = keys[j] == keys[i];
            if (!earlier) kept.push_back(edges[i]);
        }
        for (const auto& e : kept) addTriangle(e.m_p1, e.m_p2, p);
    }

    // Drop the triangles that touch the first triangle's corners.
    const c_DelaunayTriangle superTriangle(super[0].get(), super[1].get(), super[2].get());
    size_t w = 0;
    for (size_t i = 0; i < triangles.size(); ++i)
        if (!dead[i] && !triangles[i].p_SharesVertexWith(superTriangle)) triangles[w++] = triangles[i];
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
