/*
 * Triangulates outlines given as flat x,y lists. Contours are first grouped into an outer one and
 * its holes; each group is copied into one shared point list, with a ring of positions per
 * contour. Holes are then spliced into the outer ring one after another, each splice setting aside
 * two bridge triangles, and the final single ring is cut up ear by ear before the bridge triangles
 * are added. Positions and triangle corners are offsets of an x in the float list, hence even
 * numbers, not point numbers.
 */
#include "scene2d/tesselator.h"

#include "core/fatal.h"

#include <cmath>

namespace {

int32_t signOf(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

// No bounds check here: pos must be an even offset with its y still inside the list.
float px(const t_FloatList& p, int32_t pos) { return p[static_cast<size_t>(pos)]; }
float py(const t_FloatList& p, int32_t pos) { return p[static_cast<size_t>(pos) + 1]; }

}  // namespace

// ---------------------------------------------------------------- areas

float bb_tesselator_PolygonArea(const t_FloatList& points, const t_Ring& ring) {
    // An empty ring has to leave here, since back() on an empty deque is undefined.
    if (ring.empty()) return 0.0f;
    float sum = 0.0f;
    // Starting from the last entry makes the closing edge take part like the others.
    int32_t prev = ring.back();
    for (int32_t cur : ring) {
        // Shoelace sum, whose sign tells the direction of the ring. (0,0), (4,0), (4,3) sums to
        // 12, an area of 6; the same points in reverse order give -6.
        sum += px(points, prev) * py(points, cur) - py(points, prev) * px(points, cur);
        prev = cur;
    }
    return sum * 0.5f;
}

float bb_tesselator_PolygonArea2(const c_IndexedPolygon& polygon) {
    return bb_tesselator_PolygonArea(*polygon.m_points, polygon.m_ring);
}

// ---------------------------------------------------------------- tests

bool bb_tesselator_PointInPolygon(const t_FloatList& points, const t_Ring& ring, float x, float y) {
    bool inside = false;
    if (ring.empty()) return false;
    int32_t prev = ring.back();
    // Each edge crossed to the left of the point flips the answer. An edge counts its upper y end
    // but not its lower one, so a vertex shared by a rising pair of edges is counted once and
    // horizontal edges are skipped. The comparison with xc and xp discards edges wholly to the
    // right before the division.
    for (int32_t cur : ring) {
        float xc = px(points, cur), yc = py(points, cur);
        float xp = px(points, prev), yp = py(points, prev);
        // The first condition makes yp != yc, so the division is safe.
        if (((y > yc && yp >= y) || (yc >= y && y > yp)) && (x >= xc || x >= xp) &&
            x > xc + (xp - xc) * (y - yc) / (yp - yc))
            inside = !inside;
        prev = cur;
    }
    return inside;
}

bool bb_tesselator_IsInsidePoly(const t_FloatList& polygon, float x, float y) {
    t_Ring ring;
    // Builds positions 0, 2, 4 and so on; the bound i + 1 leaves out a stray last number. The ring
    // is rebuilt on every call, so testing many points costs a copy for each.
    for (size_t i = 0; i + 1 < polygon.size(); i += 2) ring.push_back(static_cast<int32_t>(i));
    return bb_tesselator_PointInPolygon(polygon, ring, x, y);
}

bool bb_tesselator_PolyIsInsidePoly(const t_FloatList& outer, const t_FloatList& inner) {
    for (size_t i = 0; i + 1 < inner.size(); i += 2)
        if (!bb_tesselator_IsInsidePoly(outer, inner[i], inner[i + 1])) return false;
    return true;
}

bool bb_tesselator_NoPointsInTriangle(const t_FloatList& points, const t_Ring& ring, const int32_t ear[3]) {
    const float ax = px(points, ear[0]), ay = py(points, ear[0]);
    const float bx = px(points, ear[1]), by = py(points, ear[1]);
    const float cx = px(points, ear[2]), cy = py(points, ear[2]);
    const t_Ring tri{ear[0], ear[1], ear[2]};
    for (int32_t v : ring) {
        // Corners are recognised by position, not by coordinates, so another vertex at the same
        // place is still tested.
        if (v == ear[0] || v == ear[1] || v == ear[2]) continue;
        const float x = px(points, v), y = py(points, v);
        // These four lines throw out points beyond the triangle's bounding box, which spares most
        // distant vertices the full test.
        if (x < ax && x < bx && x < cx) continue;
        if (x > ax && x > bx && x > cx) continue;
        if (y < ay && y < by && y < cy) continue;
        if (y > ay && y > by && y > cy) continue;
        if (bb_tesselator_PointInPolygon(points, tri, x, y)) return false;
    }
    return true;
}

int32_t bb_tesselator_Intersects(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    // d is the cross product of the two directions, and a / d and b / d are the fractions along
    // the first and second segment where their lines meet. For (0,0)-(2,2) and (0,2)-(2,0), d is
    // -8 and a and b are -4, so both fractions are 0.5 and the result is 4.
    const float d = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    const float a = (x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3);
    const float b = (x2 - x1) * (y1 - y3) - (y2 - y1) * (x1 - x3);
    // Coincidence must be tested before parallelism, because d is near zero in both cases. The
    // second test also keeps the division below away from zero. The limits apply to cross
    // products, so their effect depends on the scale of the coordinates.
    if (std::fabs(a) < 0.05f && std::fabs(b) < 0.05f && std::fabs(d) < 0.05f) return 1;
    if (std::fabs(d) < 0.05f) return 0;
    const float ua = a / d, ub = b / d;
    if (ua >= 0.0f && ua <= 1.0f && ub >= 0.0f && ub <= 1.0f) return 4;
    return 2;
}

bool bb_tesselator_SegmentTess_IntersectsPoly(int32_t a, int32_t b, const t_Ring& ring, const t_FloatList& points) {
    if (ring.empty()) return false;
    int32_t prev = ring.back();
    for (int32_t cur : ring) {
        // Edges meeting at a share a point with the segment and would count as crossings at
        // fraction 0. Only a gets this exemption, so a caller must pass as a the end that belongs
        // to the ring.
        if (prev != a && cur != a &&
            bb_tesselator_Intersects(px(points, a), py(points, a), px(points, b), py(points, b), px(points, prev),
                                     py(points, prev), px(points, cur), py(points, cur)) == 4)
            return true;
        prev = cur;
    }
    return false;
}

t_FloatList bb_tesselator_FloatArraysMerge(const std::vector<t_FloatList>& lists) {
    t_FloatList out;
    for (const auto& l : lists) out.insert(out.end(), l.begin(), l.end());
    return out;
}

// ---------------------------------------------------------------- rings

Ref<c_IndexedPolygon> c_IndexedPolygon::m_new(Ref<t_FloatList> points, t_Ring ring) {
    auto p = bb_New<c_IndexedPolygon>();
    p->m_points = std::move(points);
    p->m_ring = std::move(ring);
    return p;
}

void c_IndexedPolygon::p_Prepare() {
    // The winding is taken once, from the ring as it stands at the first clip, and later ears are
    // compared with it. Holes must therefore be merged before any ear is clipped.
    m_area = bb_tesselator_PolygonArea2(*this);
    m_winding = signOf(m_area);
    m_prepared = true;
}

bool c_IndexedPolygon::p_ClipEar() {
    if (m_ring.size() < 3) return false;
    if (!m_prepared) {
        if (!m_points || m_points->size() < 3) hostError("IndexedPolygon must have a pool");
        p_Prepare();
    }
    const t_FloatList& points = *m_points;
    const size_t n = m_ring.size();
    // Takes the top vertex off and tests the triangle with its neighbours; a refused vertex goes
    // to the front, so the next turn tries the one before it. Ring 0,2,4,6 tries 4,6,0 first, then
    // becomes 6,0,2,4 and tries 2,4,6. An accepted vertex simply stays out. A full round without
    // an ear ends the search.
    for (size_t attempt = 0; attempt <= n; ++attempt) {
        const int32_t cur = m_ring.back();
        m_ring.pop_back();
        const int32_t prev = m_ring.back();
        const int32_t next = m_ring.front();
        const int32_t ear[3] = {prev, cur, next};
        // An ear must turn the same way as the whole ring; a reflex corner gives the opposite
        // sign.
        if (signOf(bb_tesselator_PolygonArea(points, t_Ring{prev, cur, next})) == m_winding &&
            bb_tesselator_NoPointsInTriangle(points, m_ring, ear)) {
            m_ear[0] = prev;
            m_ear[1] = cur;
            m_ear[2] = next;
            return true;
        }
        m_ring.push_front(cur);
    }
    return false;
}

// ---------------------------------------------------------------- holes

Ref<c_IndexedPolygon> bb_tesselator_HoleMerge(const Ref<t_FloatList>& points, const Ref<c_IndexedPolygon>& outer,
                                              const Ref<c_IndexedPolygon>& hole,
                                              const std::deque<Ref<c_IndexedPolygon>>& pending) {
    const t_FloatList& pts = *points;
    const t_Ring& o = outer->m_ring;
    const t_Ring& h = hole->m_ring;
    const size_t no = o.size(), nh = h.size();
    // Looks for an outer edge c-b and a hole edge e-d whose ends can be joined by b-e and c-d
    // without crossing anything. The first pair that fits is taken, not the shortest.
    for (size_t i = 0; i < no; ++i) {
        // Adding no before the subtraction keeps the unsigned index from wrapping at i = 0.
        const int32_t c = o[(i + no - 1) % no];
        const int32_t b = o[i];
        for (size_t j = 0; j < nh; ++j) {
            const int32_t e = h[(j + nh - 1) % nh];
            const int32_t d = h[j];
            // Each bridge is tested from both ends, starting at its vertex in the ring under test,
            // so that only edges touching that vertex are exempt.
            if (bb_tesselator_SegmentTess_IntersectsPoly(b, e, o, pts) ||
                bb_tesselator_SegmentTess_IntersectsPoly(e, b, h, pts) ||
                bb_tesselator_SegmentTess_IntersectsPoly(c, d, o, pts) ||
                bb_tesselator_SegmentTess_IntersectsPoly(d, c, h, pts))
                continue;
            bool blocked = false;
            // Holes still waiting must not be cut by a bridge either. Neither end lies in their
            // rings, so no edge of theirs is exempt.
            for (const auto& other : pending) {
                if (bb_tesselator_SegmentTess_IntersectsPoly(b, e, other->m_ring, pts) ||
                    bb_tesselator_SegmentTess_IntersectsPoly(d, c, other->m_ring, pts)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;

            // The outer ring runs from b round to c, then the hole from d round to e, so c-d and
            // e-b become edges of the result. Outer 0,2,4,6 and hole 8,10,12 joined at i = j = 0
            // give 0,2,4,6,8,10,12. The quad c,b,e,d falls outside this ring and is covered by the
            // two triangles below.
            t_Ring merged;
            for (size_t k = 0; k < no; ++k) merged.push_back(o[(i + k) % no]);
            for (size_t k = 0; k < nh; ++k) merged.push_back(h[(j + k) % nh]);
            auto result = c_IndexedPolygon::m_new(points, std::move(merged));
            // The pool is handed on by reference, so bridges of successive holes collect in one
            // list.
            result->m_bridgePool = outer->m_bridgePool ? outer->m_bridgePool : bb_New<std::vector<int32_t>>();
            auto& pool = *result->m_bridgePool;
            // Splits the quad along c-e, or along b-d when d lies inside triangle c,b,e, where the
            // first diagonal would make the triangles overlap.
            if (!bb_tesselator_PointInPolygon(pts, t_Ring{c, b, e}, px(pts, d), py(pts, d)))
                pool.insert(pool.end(), {b, e, c, d, c, e});
            else pool.insert(pool.end(), {d, c, b, b, e, d});
            return result;
        }
    }
    // No free bridge, or an empty hole: the caller gets the same outer ring back, with nothing
    // added to its pool.
    return outer;
}

// ---------------------------------------------------------------- compound

void c_CompoundPolygon::p_Build4(const std::vector<t_FloatList>& contours) {
    // Only complete x,y pairs take part, so positions stay aligned even when
    // a contour carries a stray last number.
    std::vector<t_FloatList> pairs;
    pairs.reserve(contours.size());
    for (const auto& c : contours) pairs.emplace_back(c.begin(), c.begin() + static_cast<long>(c.size() & ~size_t(1)));

    auto points = bb_New<t_FloatList>(bb_tesselator_FloatArraysMerge(pairs));
    m_triangles->m_points = *points;
    m_triangles->m_usedPoints = static_cast<int32_t>(points->size());

    // Rings index the joined list, so each contour starts where the previous one ended: after a
    // contour of 4 points the next begins at position 8.
    int32_t base = 0;
    for (const auto& c : pairs) {
        t_Ring ring;
        for (size_t k = 0; k < c.size(); k += 2) ring.push_back(base + static_cast<int32_t>(k));
        m_pending.push_back(c_IndexedPolygon::m_new(points, std::move(ring)));
        base += static_cast<int32_t>(c.size());
    }
    if (m_pending.empty()) return;

    Ref<c_IndexedPolygon> current = m_pending.front();
    m_pending.pop_front();
    while (!m_pending.empty()) {
        // The hole leaves the queue before the merge; if it were still pending, its own edges at
        // the bridge ends would block every bridge.
        Ref<c_IndexedPolygon> hole = m_pending.front();
        m_pending.pop_front();
        current = bb_tesselator_HoleMerge(points, current, hole, m_pending);
    }
    if (current->m_ring.size() >= 2) p_Tessellate(points, *current);
}

void c_CompoundPolygon::p_Tessellate(const Ref<t_FloatList>& points, c_IndexedPolygon& ring) {
    const int32_t poolSize = ring.m_bridgePool ? static_cast<int32_t>(ring.m_bridgePool->size()) : 0;
    // A ring of n points gives n - 2 ears, and each merged hole adds two bridge triangles. A
    // square with a square hole has 8 points: 6 ears plus 2 make 8 triangles.
    const int32_t count = static_cast<int32_t>(ring.m_ring.size()) - 2 + poolSize / 3;
    if (count <= 0) return;
    auto& corners = m_triangles->m_corners;
    corners.assign(static_cast<size_t>(count) * 3, 0);
    size_t written = 0;
    auto put = [&](int32_t a, int32_t b, int32_t c) {
        if (written + 3 > corners.size()) corners.resize(written + 3);
        corners[written++] = a;
        corners[written++] = b;
        corners[written++] = c;
    };
    while (ring.p_ClipEar()) put(ring.m_ear[0], ring.m_ear[1], ring.m_ear[2]);
    if (ring.m_bridgePool) {
        auto& pool = *ring.m_bridgePool;
        while (pool.size() >= 3) {
            const size_t top = pool.size();
            put(pool[top - 3], pool[top - 2], pool[top - 1]);
            pool.resize(top - 3);
        }
    }
    // Clipping can stop early when no ear is found; cutting the list to what was written removes
    // the zero-filled rest.
    corners.resize(written);
    m_triangles->m_usedCorners = static_cast<int32_t>(written);
}

// ---------------------------------------------------------------- grouping

Ref<c_IndexedTriangles> bb_tesselator_MakeIndexedTriangles(const std::vector<t_FloatList>& contours, bool separately) {
    size_t n = 0;
    for (const auto& c : contours) n += c.size();
    auto result = c_IndexedTriangles::m_new(static_cast<int32_t>(n), static_cast<int32_t>(n / 2 * 3));

    if (separately) {
        for (const auto& c : contours) {
            c_CompoundPolygon compound;
            compound.p_Build4({c});
            result->p_Merge(*compound.m_triangles);
        }
    } else {
        std::vector<t_FloatList> remaining = contours;
        // Each pass takes the first contour left as the outer one and pulls in those later
        // contours that lie inside it, so an outer contour must come before its holes. With B
        // inside A and C apart, the passes are A with B, then C. The front contour never returns
        // to the list, which ends the loop.
        while (!remaining.empty()) {
            std::vector<t_FloatList> group{remaining.front()};
            std::vector<t_FloatList> rest;
            for (size_t k = 1; k < remaining.size(); ++k) {
                if (bb_tesselator_PolyIsInsidePoly(remaining.front(), remaining[k])) group.push_back(remaining[k]);
                else rest.push_back(remaining[k]);
            }
            c_CompoundPolygon compound;
            compound.p_Build4(group);
            result->p_Merge(*compound.m_triangles);
            remaining = std::move(rest);
        }
    }
    result->p_TrimToContent();
    return result;
}
