/*
 * Turns SVG objects into coloured triangle batches and manages the triangle sets behind them. For
 * each object, bb_svg_MakeVectorDrawing gets a set from the tesselator, derives vertex indexes
 * from its corners and copies points, indexes and paint into a batch. Corners are offsets into a
 * flat x, y list, so merging has to shift them, and the stored indexes are stale once corners
 * change until p_MakeIndexes runs again.
 */
#include "scene2d/vectordrawing.h"

#include "core/fatal.h"
#include "core/text.h"
#include "scene2d/svg.h"
#include "scene2d/tesselator.h"

#include <algorithm>

Ref<c_IndexedTriangles> c_IndexedTriangles::m_new(int32_t points, int32_t corners) {
    auto t = bb_New<c_IndexedTriangles>();
    t->m_points.assign(static_cast<size_t>(std::max(points, 0)), 0.0f);
    t->m_corners.assign(static_cast<size_t>(std::max(corners, 0)), 0);
    return t;
}

void c_IndexedTriangles::p_Merge(const c_IndexedTriangles& other) {
    const size_t needPoints = static_cast<size_t>(m_usedPoints + other.m_usedPoints);
    if (m_points.size() < needPoints) {
        m_points.resize(needPoints, 0.0f);
        hostPrint("Resize Points " + bb_text_FromInt(static_cast<int64_t>(needPoints)));
    }
    const size_t needCorners = static_cast<size_t>(m_usedCorners + other.m_usedCorners);
    if (m_corners.size() < needCorners) {
        hostPrint("Resize Indexes " + bb_text_FromInt(static_cast<int64_t>(needCorners)) + " " +
                  bb_text_FromInt(static_cast<int64_t>(m_corners.size())));
        m_corners.resize(needCorners, 0);
    }
    for (int32_t i = 0; i < other.m_usedPoints; ++i)
        m_points[static_cast<size_t>(m_usedPoints + i)] = other.m_points[static_cast<size_t>(i)];
    // m_usedPoints counts floats, as corners do, so it is the right shift: after 6 used floats,
    // corner 2 becomes 8, which is vertex 4. The counters may only grow after both loops.
    for (int32_t i = 0; i < other.m_usedCorners; ++i)
        m_corners[static_cast<size_t>(m_usedCorners + i)] = other.m_corners[static_cast<size_t>(i)] + m_usedPoints;
    m_usedPoints += other.m_usedPoints;
    m_usedCorners += other.m_usedCorners;
}

void c_IndexedTriangles::p_TrimToContent() {
    m_points.resize(static_cast<size_t>(m_usedPoints));
    m_corners.resize(static_cast<size_t>(m_usedCorners));
}

// Converts the whole corner list, not just its used part, so spare zero corners turn into index 0.
void c_IndexedTriangles::p_MakeIndexes() {
    m_indexes.clear();
    m_indexes.reserve(m_corners.size());
    for (int32_t c : m_corners) m_indexes.push_back(c / 2);
}

const std::vector<int32_t>& c_IndexedTriangles::p_Indexes() {
    p_MakeIndexes();
    return m_indexes;
}

void bb_svg_FillToRGB(const std::string& fill, float& r, float& g, float& b) {
    // Text that ends early gives 0 for the absent channel, and the test keeps substr from
    // throwing. "#ff8000" gives 1, 128/255 (about 0.5) and 0.
    auto pair = [&](size_t pos) {
        if (pos >= fill.size()) return 0.0f;
        return static_cast<float>(bb_svgColor_HexToDec(fill.substr(pos, 2))) / 255.0f;
    };
    r = pair(1);
    g = pair(3);
    b = pair(5);
}

std::vector<Ref<c_TriPrims>> bb_svg_MakeVectorDrawing(const std::vector<Ref<c_SVGObject>>& objects) {
    std::vector<Ref<c_TriPrims>> drawing;
    drawing.reserve(objects.size());
    for (const auto& o : objects) {
        Ref<c_IndexedTriangles> tris = bb_tesselator_MakeIndexedTriangles(o->m_outlines, false);
        tris->p_MakeIndexes();
        auto batch = bb_New<c_TriPrims>();
        drawing.push_back(batch);
        bb_svg_FillToRGB(o->m_fill, batch->m_r, batch->m_g, batch->m_b);
        batch->m_alpha = o->m_opacity;
        batch->m_rotation = o->m_rotation;
        // With fewer than six values the batch keeps its identity matrix.
        if (o->m_matrix.size() >= 6) batch->m_matrix.assign(o->m_matrix.begin(), o->m_matrix.begin() + 6);
        batch->m_points = tris->m_points;
        batch->m_indexes = tris->m_indexes;
    }
    return drawing;
}
