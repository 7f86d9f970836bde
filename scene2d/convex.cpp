/*
 * Makes convex outlines out of point lists, in three parts that do not call each other. The hull
 * finder starts from the leftmost and rightmost points and keeps adding the point farthest
 * outside. The separator cuts an outline at its reflex corners, working through a queue until no
 * piece has one. The last part readies convex pieces for the physics library, splitting those with
 * too many vertices and detecting those too small or flat to be a shape. Lengths in the hull and
 * the separator are in the caller's units, with a fixed tolerance of 0.1 in the separator.
 */
#include "scene2d/convex.h"

#include "core/fatal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>

namespace {

// Signed distance of p from the directed line a->b.
float side(const c_Vector2& a, const c_Vector2& b, const c_Vector2& p) {
    // Sine and cosine of the line's angle make a unit normal, so the result is a real distance.
    // For a line from (0,0) to (10,0) and the point (3,4) it is 0 * 3 - 1 * 4 = -4: negative means
    // larger y when the line runs towards larger x.
    const float theta = std::atan2(b.p_y() - a.p_y(), b.p_x() - a.p_x());
    return std::sin(theta) * (p.p_x() - a.p_x()) - std::cos(theta) * (p.p_y() - a.p_y());
}

// Twice the signed area of the triangle u, w, p; the sign tells on which side of the line p lies.
float cross(float ux, float uy, float wx, float wy, float px, float py) {
    return (wx - ux) * (py - uy) - (wy - uy) * (px - ux);
}

bool matches(const c_b2Vec2& a, const c_b2Vec2& b) {
    return std::fabs(a.x - b.x) < 0.1f && std::fabs(a.y - b.y) < 0.1f;
}

}  // namespace

// ---------------------------------------------------------------- hull

t_Vector2List c_QuickHull::m_Find2(const t_Vector2List& vertices) { return m_Find(vertices); }

t_Vector2List c_QuickHull::m_Find(const t_Vector2List& list) {
    // Returned in the order given, even when the points lie on one line; this also keeps front()
    // below away from an empty list.
    if (list.size() <= 3) return list;
    Ref<c_Vector2> min = list.front(), max = list.front();
    for (const auto& v : list) {
        if (v->p_x() < min->p_x()) min = v;
        if (v->p_x() > max->p_x()) max = v;
    }
    t_Vector2List upper, lower;
    for (const auto& v : list) {
        if (v == min || v == max) continue;
        const float s = side(*min, *max, *v);
        // Points exactly on the line from min to max fall in neither list and are dropped.
        if (s < 0.0f) upper.push_back(v);
        else if (s > 0.0f) lower.push_back(v);
    }
    const t_Vector2List upperHull = m_findhull(upper, min, max);
    // Swapping the ends turns the line round, so the lower points get a negative side too and
    // m_findhull can use one sign for both halves.
    const t_Vector2List lowerHull = m_findhull(lower, max, min);
    // The result runs from min along the lower side to max and back along the upper side,
    // counterclockwise with y up. The square (0,0), (4,0), (4,4), (0,4) comes out as (4,0), (4,4),
    // (0,4), (0,0).
    t_Vector2List result(lowerHull.rbegin(), lowerHull.rend());
    result.push_back(max);
    result.insert(result.end(), upperHull.rbegin(), upperHull.rend());
    result.push_back(min);
    return result;
}

// Returns the hull points strictly between a and b, in order from a to b. The farthest point c is
// surely a corner; what lies outside a-c and outside c-b is solved the same way, with c left out
// each time so the recursion ends.
t_Vector2List c_QuickHull::m_findhull(const t_Vector2List& list, const Ref<c_Vector2>& a, const Ref<c_Vector2>& b) {
    if (list.empty()) return {};
    Ref<c_Vector2> c;
    float best = -1.0f;
    for (const auto& v : list) {
        if (v == a || v == b) continue;
        const float d = std::fabs(side(*a, *b, *v));
        if (d > best) {
            best = d;
            c = v;
        }
    }
    if (!c) return {};
    t_Vector2List list1, list2;
    for (const auto& v : list) {
        if (v == c) continue;
        // A point within the triangle a, b, c cannot be a corner of the hull.
        if (m_pointintriangle(v->p_x(), v->p_y(), a->p_x(), a->p_y(), b->p_x(), b->p_y(), c->p_x(), c->p_y())) continue;
        const float s = side(*a, *c, *v);
        if (s < 0.0f) list1.push_back(v);
        else if (s > 0.0f) list2.push_back(v);
    }
    t_Vector2List result = m_findhull(list1, a, c);
    result.push_back(c);
    const t_Vector2List rest = m_findhull(list2, c, b);
    result.insert(result.end(), rest.begin(), rest.end());
    return result;
}

bool c_QuickHull::m_pointintriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    // The point is inside when it lies on the same side of each edge as the opposite corner, which
    // makes each product positive. Zero counts as inside, so points on an edge are dropped from
    // the hull.
    return cross(bx, by, cx, cy, px, py) * cross(bx, by, cx, cy, ax, ay) >= 0.0f &&
           cross(ax, ay, cx, cy, px, py) * cross(ax, ay, cx, cy, bx, by) >= 0.0f &&
           cross(ax, ay, bx, by, px, py) * cross(ax, ay, bx, by, cx, cy) >= 0.0f;
}

// ---------------------------------------------------------------- decomposition

bool c_b2Separator::m_isOnSegment(float px, float py, float x1, float y1, float x2, float y2) {
    const bool inX = px >= std::min(x1, x2) - 0.1f && px <= std::max(x1, x2) + 0.1f;
    const bool inY = py >= std::min(y1, y2) - 0.1f && py <= std::max(y1, y2) + 0.1f;
    if (!inX || !inY) return false;
    // A nearly vertical segment is compared by x alone, as dividing by a tiny x2 - x1 would make
    // lineY useless; the box test has already limited y.
    if (std::fabs(x2 - x1) > 0.1f) {
        const float lineY = y1 + (px - x1) * (y2 - y1) / (x2 - x1);
        return std::fabs(lineY - py) < 0.1f;
    }
    return std::fabs(px - x1) < 0.1f;
}

Ref<c_b2Vec2> c_b2Separator::m_hitRay(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    const float divisor = (x4 - x3) * (y2 - y1) - (y4 - y3) * (x2 - x1);
    if (divisor == 0.0f) return nullptr;
    // t is the place along the line from point 1 (0) to point 2 (1). For (0,0) to (2,0) against
    // the segment (5,-1) to (5,1), the divisor is -4 and t is -10 / -4 = 2.5, a hit at (5,0).
    const float t = ((x4 - x3) * (y3 - y1) - (y4 - y3) * (x3 - x1)) / divisor;
    const float hx = x1 + t * (x2 - x1);
    const float hy = y1 + t * (y2 - y1);
    // The first test wants point 2 to lie between point 1 and the hit, so only hits from point 2
    // onward count.
    if (m_isOnSegment(x2, y2, x1, y1, hx, hy) && m_isOnSegment(hx, hy, x3, y3, x4, y4)) return bb_New<c_b2Vec2>(hx, hy);
    return nullptr;
}

std::optional<std::vector<t_b2Vec2List>> c_b2Separator::m_calcShapes(const t_b2Vec2List& vertices) {
    for (const auto& v : vertices)
        if (!v) return std::nullopt;
    // Each round either finishes the front outline or replaces it by two pieces at the back. If
    // one piece cannot be cut, the whole result is nullopt, finished pieces included.
    std::deque<t_b2Vec2List> queue{vertices};
    std::vector<t_b2Vec2List> result;

    while (!queue.empty()) {
        // A reference into the queue, so the front is popped only after its last use.
        const t_b2Vec2List& v = queue.front();
        const size_t n = v.size();
        if (n == 1) return std::nullopt;

        size_t i1 = n;
        for (size_t i = 0; i < n; ++i) {
            const c_b2Vec2& p1 = *v[i];
            const c_b2Vec2& p2 = *v[(i + 1) % n];
            const c_b2Vec2& p3 = *v[(i + 2) % n];
            // In double: the products of coordinates in the hundreds or
            // thousands lose in single precision the slight turns of a
            // narrow convex outline, which then looks reflex and finds
            // nothing to cut to.
            const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
            const double turn = x1 * y2 + x2 * y3 + x3 * y1 - y1 * x2 - y2 * x3 - x1 * y3;
            // A negative turn is clockwise with y up, so the outline has to be listed
            // counterclockwise; listed the other way, its convex corners would look reflex.
            if (turn < 0.0) {
                i1 = i;
                break;
            }
        }
        if (i1 == n) {
            result.push_back(v);
            queue.pop_front();
            continue;
        }

        // The edge p1-p2 is extended past the reflex corner p2 to the nearest edge, h1 to h2, and
        // the outline is cut there. For (0,0), (4,0), (4,2), (2,2), (2,4), (0,4) the corner is
        // (2,2) and the hit (0,2) lies on the last edge. Piece B becomes (0,0), (4,0), (4,2),
        // (0,2) and piece A (0,2), (2,2), (2,4), (0,4).
        const size_t i2 = (i1 + 1) % n;
        const c_b2Vec2& p1 = *v[i1];
        const c_b2Vec2& p2 = *v[i2];
        // Compared with squared distances, so a hit about 3162 units or more from p2 is not taken.
        float minLen = 9999999.0f;
        Ref<c_b2Vec2> hit;
        size_t h1 = 0, h2 = 0;
        for (size_t j = 0; j < n; ++j) {
            // These two edges meet at p2 itself and cannot be what the extended line runs into.
            if (j == i1 || j == i2) continue;
            const size_t j2 = (j + 1) % n;
            Ref<c_b2Vec2> h = m_hitRay(p1.x, p1.y, p2.x, p2.y, v[j]->x, v[j]->y, v[j2]->x, v[j2]->y);
            if (!h) continue;
            const float dx = h->x - p2.x, dy = h->y - p2.y;
            const float d = dx * dx + dy * dy;
            if (d < minLen) {
                minLen = d;
                hit = h;
                h1 = j;
                h2 = j2;
            }
        }
        if (!hit) {
            hostPrint("ERROR VERTEX : minlen = max ");
            return std::nullopt;
        }

        if (h2 == i1) {
            hostPrint("ERROR VERTEX: (h<0) Or h>=n) 1");
            return std::nullopt;
        }
        t_b2Vec2List pieceB;
        // A hit that falls on the vertex h2 is left out, since the vertex would then appear twice.
        if (!matches(*hit, *v[h2])) pieceB.push_back(hit);
        size_t last = i1;
        // Walks backwards from p1; adding n before the modulo takes index 0 to n - 1 without an
        // unsigned wrap.
        for (size_t k = i1; k != h2; k = (k + n - 1) % n) {
            pieceB.push_back(v[k]);
            last = k;
        }
        if (!m_isOnSegment(v[h2]->x, v[h2]->y, v[last]->x, v[last]->y, p1.x, p1.y)) pieceB.push_back(v[h2]);
        // Gathered backwards, so it is turned round to keep the direction that the turn test
        // relies on.
        std::reverse(pieceB.begin(), pieceB.end());

        if (h1 == i2) {
            hostPrint("ERROR VERTEX: (h<0) Or h>=n) 2");
            return std::nullopt;
        }
        t_b2Vec2List pieceA;
        if (!matches(*hit, *v[h1])) pieceA.push_back(hit);
        last = i2;
        for (size_t k = i2; k != h1; k = (k + 1) % n) {
            pieceA.push_back(v[k]);
            last = k;
        }
        if (!m_isOnSegment(v[h1]->x, v[h1]->y, v[last]->x, v[last]->y, p2.x, p2.y)) pieceA.push_back(v[h1]);

        queue.push_back(std::move(pieceB));
        queue.push_back(std::move(pieceA));
        queue.pop_front();
    }
    return result;
}

// ---------------------------------------------------------------- physics limits

std::vector<t_b2Vec2List> bb_convex_LimitVertices(const t_b2Vec2List& convex, int32_t maxVertices) {
    // With a limit below 3 the recursion would not end, as a triangle would yield a triangle
    // again.
    const size_t limit = static_cast<size_t>(std::max(maxVertices, 3));
    if (convex.size() <= limit) return {convex};
    // Cuts along the chord from the first to the middle vertex, and both halves keep its two ends.
    // Ten vertices with a limit of 8 give m = 5 and two pieces of six.
    const size_t m = convex.size() / 2;
    t_b2Vec2List a(convex.begin(), convex.begin() + static_cast<long>(m) + 1);
    t_b2Vec2List b(convex.begin() + static_cast<long>(m), convex.end());
    b.push_back(convex.front());
    std::vector<t_b2Vec2List> out = bb_convex_LimitVertices(a, maxVertices);
    for (auto& piece : bb_convex_LimitVertices(b, maxVertices)) out.push_back(std::move(piece));
    return out;
}

bool bb_convex_IsDegenerate(const t_b2Vec2List& piece) {
    // The physics library welds vertices closer than half its linear slop.
    const float weld = 0.5f * b2_linearSlop;
    // Holds the vertices that would survive welding; fewer than three of them make no polygon.
    std::vector<c_b2Vec2> kept;
    for (const auto& v : piece) {
        if (!v) return true;
        bool unique = true;
        for (const auto& k : kept)
            if (b2DistanceSquared(k, *v) < weld * weld) unique = false;
        if (unique) kept.push_back(*v);
    }
    if (kept.size() < 3) return true;
    float twiceArea = 0.0f;
    for (size_t i = 0; i < kept.size(); ++i) {
        const c_b2Vec2& a = kept[i];
        const c_b2Vec2& b = kept[(i + 1) % kept.size()];
        twiceArea += a.x * b.y - a.y * b.x;
    }
    // The absolute value makes the direction of the outline irrelevant; points on one line have no
    // area and count as degenerate.
    return std::fabs(twiceArea) * 0.5f <= FLT_EPSILON;
}
