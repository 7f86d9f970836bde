// Coloured polygons of shared vectors, cut into convex pieces for physics.
// Pieces cut from one shape share one centre vector (the mean of the shape's
// vertices) and link to the convex hull of the shape.
#pragma once

#include "core/object.h"
#include "geom/vector.h"
#include "geom/zelcolor.h"
#include "scene2d/convex.h"

#include <cstdint>
#include <string>
#include <vector>

class c_SVG;

class c_Polygon : public c_Object {
public:
    // The vectors are shared: the operations below change them in place.
    t_Vector2List m_vertices;
    Ref<c_ZelColor> m_color = c_ZelColor::m_new4();
    Ref<c_Polygon> m_hull;
    Ref<c_Vector2> m_center;

    // r, g, b from the first three entries of rgb (clamped to 0..1), alpha
    // as given.
    static Ref<c_Polygon> m_new(const t_Vector2List& vertices, const std::vector<float>& rgb, float alpha);
    // A fan: the centre 0, 0, then n + 1 rim points at start + k * (360 / n)
    // degrees (integer division), at (sin a * radius, cos a * radius).
    static std::vector<float> m_CreateVertices(float radius, int32_t n, float start);
    // The convex pieces of a shape; empty when the vertices do not validate.
    static std::vector<Ref<c_Polygon>> m_CreateFromVertices(const t_Vector2List& vertices,
                                                            const std::vector<float>& rgb, float alpha);
    // The convex pieces of the "path" objects of a layer, every point
    // multiplied by scale. With firstOnly, only the first outline of the
    // layer's first object.
    static std::vector<Ref<c_Polygon>> m_CreateFromSVGLayer(const c_SVG& document, const std::string& layer,
                                                            float scale, bool firstOnly);
    // The list in the winding the decomposition expects (positive cross
    // product at convex vertices), or empty when it has a null vertex.
    static t_Vector2List m_ValidateVertices(const t_Vector2List& vertices);

    // This polygon in convex pieces of at most the physics library's vertex
    // count; the hull alone (itself split when too large) when the cut fails.
    std::vector<Ref<c_Polygon>> p_BreakupByConcavity();
    void p_CalcCenter();
    // Scales the vertices about the centre (made first when missing).
    void p_ScalePercent(float factor);
    std::vector<float> p_GenerateFloatArray() const;
    // Subtracts point from every vertex; the centre is left alone.
    void p_SetOrigin(const c_Vector2& point);
};
