// Triangulated drawings made from the layers of an SVG document, and the
// triangle sets the tesselator hands out.
#pragma once

#include "core/object.h"

#include <cstdint>
#include <string>
#include <vector>

class c_SVGObject;

// One coloured batch of triangles: the drawing of one SVG object.
class c_TriPrims : public c_Object {
public:
    // a, b, c, d, e, f; travels with the batch but nothing applies it.
    std::vector<float> m_matrix{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    float m_r = 0.0f;
    float m_g = 0.0f;
    float m_b = 0.0f;
    float m_alpha = 1.0f;
    float m_rotation = 0.0f;         // degrees, recorded only
    std::vector<float> m_points;     // x0, y0, x1, y1, ...
    std::vector<int32_t> m_indexes;  // three vertex indexes per triangle
};

// Points and triangles as the tesselator produces them. Corners are the
// positions of a vertex's x in the point list (always even); indexes are
// corners / 2, made on request.
class c_IndexedTriangles : public c_Object {
public:
    std::vector<float> m_points;
    std::vector<int32_t> m_corners;
    int32_t m_usedPoints = 0;
    int32_t m_usedCorners = 0;
    std::vector<int32_t> m_indexes;

    // Both lists of the given lengths, filled with zeros; nothing used yet.
    static Ref<c_IndexedTriangles> m_new(int32_t points, int32_t corners);

    // Appends another set behind the used part of this one, growing the
    // lists when they are too short.
    void p_Merge(const c_IndexedTriangles& other);
    void p_TrimToContent();
    void p_MakeIndexes();
    const std::vector<float>& p_Points() const { return m_points; }
    const std::vector<int32_t>& p_Indexes();
};

// The drawing of one layer: one batch per object, in the objects' order.
std::vector<Ref<c_TriPrims>> bb_svg_MakeVectorDrawing(const std::vector<Ref<c_SVGObject>>& objects);

// Red, green and blue (0..1) from an SVG fill text, read at the fixed
// character positions 1-2, 3-4 and 5-6 as hexadecimal pairs.
void bb_svg_FillToRGB(const std::string& fill, float& r, float& g, float& b);
