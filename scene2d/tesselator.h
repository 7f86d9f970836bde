// Ear-clipping triangulation of outlines, with holes joined to their outer
// contour by a two-triangle bridge.
//
// A ring is a list of positions into a shared float list of x,y pairs (the x
// at the position, the y at the next one). Rings are used as stacks: the
// "last" entry is the top.
#pragma once

#include "core/object.h"
#include "scene2d/vectordrawing.h"

#include <cstdint>
#include <deque>
#include <vector>

using t_FloatList = std::vector<float>;
using t_Ring = std::deque<int32_t>;

class c_IndexedPolygon : public c_Object {
public:
    t_Ring m_ring;
    Ref<t_FloatList> m_points;
    // Corners of the bridge triangles, three per triangle, collected while
    // holes are merged in; null until the first hole.
    Ref<std::vector<int32_t>> m_bridgePool;
    bool m_prepared = false;
    float m_area = 0.0f;
    int32_t m_winding = 0;
    int32_t m_ear[3] = {0, 0, 0};

    static Ref<c_IndexedPolygon> m_new(Ref<t_FloatList> points, t_Ring ring);

    // Stores the signed area and its sign.
    void p_Prepare();
    // Removes one ear from the ring and stores its corners in m_ear; false
    // when no ear can be found.
    bool p_ClipEar();
};

class c_CompoundPolygon : public c_Object {
public:
    Ref<c_IndexedTriangles> m_triangles = bb_New<c_IndexedTriangles>();
    std::deque<Ref<c_IndexedPolygon>> m_pending;

    // The first contour is the outer one, the others its holes.
    void p_Build4(const std::vector<t_FloatList>& contours);
    void p_Tessellate(const Ref<t_FloatList>& points, c_IndexedPolygon& ring);
};

// Triangles of a list of contours (x,y float lists). Contours lying inside an
// earlier contour become its holes unless `separately` is set, which
// triangulates every contour alone.
Ref<c_IndexedTriangles> bb_tesselator_MakeIndexedTriangles(const std::vector<t_FloatList>& contours, bool separately);

float bb_tesselator_PolygonArea(const t_FloatList& points, const t_Ring& ring);
float bb_tesselator_PolygonArea2(const c_IndexedPolygon& polygon);

Ref<c_IndexedPolygon> bb_tesselator_HoleMerge(const Ref<t_FloatList>& points, const Ref<c_IndexedPolygon>& outer,
                                              const Ref<c_IndexedPolygon>& hole,
                                              const std::deque<Ref<c_IndexedPolygon>>& pending);

// Even-odd test of a point against a ring.
bool bb_tesselator_PointInPolygon(const t_FloatList& points, const t_Ring& ring, float x, float y);
// The same test against a flat x,y list.
bool bb_tesselator_IsInsidePoly(const t_FloatList& polygon, float x, float y);
// Every pair of inner lies inside outer (true for an empty inner).
bool bb_tesselator_PolyIsInsidePoly(const t_FloatList& outer, const t_FloatList& inner);
// No ring vertex other than the three corners lies inside the ear.
bool bb_tesselator_NoPointsInTriangle(const t_FloatList& points, const t_Ring& ring, const int32_t ear[3]);
// 1 coincident, 0 parallel, 4 crossing (ends included), 2 apart.
int32_t bb_tesselator_Intersects(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// The segment a-b crosses an edge of the ring that does not touch a.
bool bb_tesselator_SegmentTess_IntersectsPoly(int32_t a, int32_t b, const t_Ring& ring, const t_FloatList& points);
t_FloatList bb_tesselator_FloatArraysMerge(const std::vector<t_FloatList>& lists);
