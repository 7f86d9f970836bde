// Delaunay triangulation of a room's sites (Bowyer–Watson, starting from one
// large triangle around every site) and the triangles' tiles from which the
// Voronoi cells are made (roomvoronoi.h).
//
// The in-circle and orientation tests are computed in double precision: the
// sites are whole pixels of rooms a few thousand pixels wide, for which the
// products stay exact, so sites on one circle (the regular ring of a new
// room) are decided the same way every time. Sites that coincide within
// 1e-6 are triangulated once; fewer than three distinct sites give no
// triangles and a logged line.
#pragma once

#include <cstdint>
#include <vector>

#include "core/object.h"

class c_DelaunayPoint;
class c_VoronoiPolygon;
class c_VoronoiVertex;

// Working records: values, not shared objects (a room makes thousands of
// them while it is built and keeps none).

class c_DelaunayEdge {
public:
    const c_DelaunayPoint* m_p1 = nullptr;
    const c_DelaunayPoint* m_p2 = nullptr;

    // Both ends have exactly equal coordinates, in the same or the swapped order.
    bool p_Equals44(const c_DelaunayEdge& other) const;
};

class c_DelaunayTriangle {
public:
    const c_DelaunayPoint* m_p1 = nullptr;
    const c_DelaunayPoint* m_p2 = nullptr;
    const c_DelaunayPoint* m_p3 = nullptr;

    c_DelaunayTriangle() = default;
    c_DelaunayTriangle(const c_DelaunayPoint* p1, const c_DelaunayPoint* p2, const c_DelaunayPoint* p3)
        : m_p1(p1), m_p2(p2), m_p3(p3) {}

    // Above 0 when the point lies inside the circle through the corners
    // (corners counter-clockwise with y up); 0 on the circle.
    double p_ContainsInCircumcircle(const c_DelaunayPoint& p) const;
    // Twice the signed area; 0 for corners on one line.
    double p_Orientation() const;
    // Any corner of one has exactly the x and y of a corner of the other.
    bool p_SharesVertexWith(const c_DelaunayTriangle& other) const;
};

class c_DelaunayTriangulation2D {
public:
    // The triangles of the points; the triangles refer to the given points
    // (which must outlive them). Fewer than three distinct points: none, and
    // "ERROR: Can not t:riangulate less than three vertices!" is logged.
    static std::vector<c_DelaunayTriangle> m_Triangulate(const std::vector<Ref<c_DelaunayPoint>>& points);
    // The corners of the first triangle, around every point: (10M, 0),
    // (0, 10M), (−10M, −10M) where M is the largest |x| or |y| of any point
    // (at least 1).
    static std::vector<Ref<c_DelaunayPoint>> m_SuperTriangle(const std::vector<Ref<c_DelaunayPoint>>& points);
};

// The cells of one triangle, its Voronoi vertex and its neighbour tiles.
class c_DelaunayTile {
public:
    c_VoronoiPolygon* m_cells[3] = {nullptr, nullptr, nullptr};
    c_VoronoiVertex* m_vertex = nullptr;
    std::vector<int32_t> m_neighbours;  // indices of the neighbour tiles

    // At least two of the nine pairs of cell sites are equal within 1e-6.
    bool p_SharesEdgeWith(const c_DelaunayTile& other) const;
};
