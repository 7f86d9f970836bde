/*
 * Builds polygons from vertex lists or SVG paths and cuts them into convex pieces the physics
 * library can take. An outline is scaled, put into one winding direction by m_ValidateVertices and
 * then split by p_BreakupByConcavity. The pieces of one outline share a single centre object, the
 * mean of the whole outline, and cut pieces also share its hull. Vertices are held by reference,
 * so the methods that scale or shift a polygon change the points themselves.
 */
#include "scene2d/polygon.h"

#include "core/fatal.h"
#include "core/printlog.h"
#include "scene2d/svg.h"

#include <algorithm>
#include <cmath>

namespace {

// The mean of the corners, not the centre of area, so closely spaced corners pull it towards them.
// Null entries are not counted, and a list without usable vertices returns a new default vector
// instead of dividing by zero.
Ref<c_Vector2> meanOf(const t_Vector2List& vertices) {
    float x = 0.0f, y = 0.0f;
    int32_t n = 0;
    for (const auto& v : vertices) {
        if (!v) continue;
        x += v->p_x();
        y += v->p_y();
        ++n;
    }
    if (n == 0) return c_Vector2::m_new();
    return c_Vector2::m_new2(x / static_cast<float>(n), y / static_cast<float>(n));
}

void copyColour(const c_ZelColor& from, c_ZelColor& to) { to.p_Set17(from); }

}  // namespace

Ref<c_Polygon> c_Polygon::m_new(const t_Vector2List& vertices, const std::vector<float>& rgb, float alpha) {
    auto p = bb_New<c_Polygon>();
    p->m_vertices = vertices;
    // Missing colour parts become 0 and extra ones are ignored: {1} gives {1, 0, 0}.
    std::vector<float> three(3, 0.0f);
    for (size_t i = 0; i < 3 && i < rgb.size(); ++i) three[i] = rgb[i];
    p->m_color->p_Set16(three);
    p->m_color->m_alpha = alpha;
    return p;
}

std::vector<float> c_Polygon::m_CreateVertices(float radius, int32_t n, float start) {
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    std::vector<float> out{0.0f, 0.0f};
    // The step is in whole degrees. With n = 8 it is 45, and k = 8 lands on 360, repeating the
    // first rim point to close the fan around (0, 0); this closing needs an n that divides 360.
    const int32_t step = n != 0 ? 360 / n : 0;
    for (int32_t k = 0; k <= std::max(n, 0); ++k) {
        const double a = (static_cast<double>(start) + static_cast<double>(k * step)) * kDeg;
        // Sine goes to x and cosine to y, so a start of 0 lies at (0, radius).
        out.push_back(static_cast<float>(std::sin(a)) * radius);
        out.push_back(static_cast<float>(std::cos(a)) * radius);
    }
    return out;
}

t_Vector2List c_Polygon::m_ValidateVertices(const t_Vector2List& vertices) {
    for (const auto& v : vertices) {
        if (!v) {
            hostPrint("ERROR: tried to validate a null vertex");
            return {};
        }
    }
    // A short list comes back unchanged, so callers have to check the size again, as
    // m_CreateFromVertices does.
    if (vertices.size() < 3) {
        hostPrint("ERROR: not enough verts to validate");
        return vertices;
    }
    const t_Vector2List hull = c_QuickHull::m_Find2(vertices);
    std::vector<Ref<c_Vector2>> picked;
    for (const auto& v : vertices) {
        // The search compares references, so it relies on the hull holding the same vertex
        // objects. Only hull corners are picked, in outline order, because a corner at a dent
        // would turn the other way and give the wrong winding.
        if (std::find(hull.begin(), hull.end(), v) != hull.end()) picked.push_back(v);
        if (picked.size() == 3) break;
    }
    if (picked.size() < 3) {
        hostPrint("VALIDATION ERROR: one of the checked verts was null");
        return {};
    }
    const c_Vector2 &a = *picked[0], &b = *picked[1], &c = *picked[2];
    // The sign tells the turning direction: (0,0), (1,0), (1,1) gives 1 and is kept, while the
    // same points backwards give -1 and are reversed. A cross product of zero is reversed too.
    const float cross = (b.p_x() - a.p_x()) * (c.p_y() - b.p_y()) - (b.p_y() - a.p_y()) * (c.p_x() - b.p_x());
    if (cross > 0.0f) return vertices;
    return t_Vector2List(vertices.rbegin(), vertices.rend());
}

std::vector<Ref<c_Polygon>> c_Polygon::m_CreateFromVertices(const t_Vector2List& vertices,
                                                            const std::vector<float>& rgb, float alpha) {
    Ref<c_Vector2> center = meanOf(vertices);
    const t_Vector2List valid = m_ValidateVertices(vertices);
    if (valid.size() <= 2) return {};
    std::vector<Ref<c_Polygon>> pieces = m_new(valid, rgb, alpha)->p_BreakupByConcavity();
    for (const auto& p : pieces) {
        p->m_center = center;
        // The hull is null when p_BreakupByConcavity returned the hull itself as the only piece.
        if (p->m_hull) p->m_hull->m_center = center;
    }
    return pieces;
}

std::vector<Ref<c_Polygon>> c_Polygon::m_CreateFromSVGLayer(const c_SVG& document, const std::string& layer,
                                                            float scale, bool firstOnly) {
    std::vector<Ref<c_Polygon>> result;
    auto it = document.m_layers.find(layer);
    if (it == document.m_layers.end()) {
        bb_printlog_PrintError(true, "SVG has no layer \"" + layer + "\" to make polygons from");
        return result;
    }
    for (const auto& object : it->second) {
        if (object->m_name != "path") {
            // With firstOnly the first object decides: if it is not a path, the result is empty,
            // even when paths follow.
            if (firstOnly) return result;
            continue;
        }
        for (const auto& outline : object->m_outlines) {
            if (outline.empty()) continue;
            t_Vector2List vertices;
            // Coordinates are read in pairs, and a leftover single number is ignored: 7 numbers
            // give 3 vertices.
            for (size_t i = 0; i + 1 < outline.size(); i += 2)
                vertices.push_back(c_Vector2::m_new2(outline[i] * scale, outline[i + 1] * scale));
            for (auto& p : m_CreateFromVertices(vertices, object->p_GetRGB(), object->m_opacity))
                result.push_back(std::move(p));
            // First means the first outline that is not empty; it can still yield several pieces,
            // or none.
            if (firstOnly) return result;
        }
        if (firstOnly) return result;
    }
    return result;
}

std::vector<Ref<c_Polygon>> c_Polygon::p_BreakupByConcavity() {
    const auto cut = c_b2Separator::m_calcShapes(bb_b2vectorconverter_Vector2s_to_b2Vec2s(m_vertices));

    auto hull = m_new(c_QuickHull::m_Find2(m_vertices), {1.0f, 1.0f, 1.0f}, 1.0f);

    // The physics library takes at most b2_maxPolygonVertices corners and
    // puts a box in place of a polygon without area; pieces are cut to fit
    // and pieces without area are left out, so every shape reaches the
    // physics world exactly as cut here.
    std::vector<Ref<c_Polygon>> pieces;
    auto addPieces = [&](const t_b2Vec2List& convex) {
        for (const auto& part : bb_convex_LimitVertices(convex, b2_maxPolygonVertices)) {
            if (bb_convex_IsDegenerate(part)) {
                hostPrint("ERROR: dropped a convex piece without area");
                continue;
            }
            auto piece = bb_New<c_Polygon>();
            piece->m_vertices = bb_b2vectorconverter_b2Vec2s_to_Vector2s(part);
            copyColour(*m_color, *piece->m_color);
            piece->m_hull = hull;
            pieces.push_back(piece);
        }
    };

    if (cut) {
        for (const auto& convex : *cut) addPieces(convex);
        return pieces;
    }

    // No cut was possible, so the hull stands in for the outline and takes its colour in place of
    // the white it was made with.
    copyColour(*m_color, *hull->m_color);
    const t_b2Vec2List hullVectors = bb_b2vectorconverter_Vector2s_to_b2Vec2s(hull->m_vertices);
    if (hull->m_vertices.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
        if (bb_convex_IsDegenerate(hullVectors)) {
            hostPrint("ERROR: dropped a convex piece without area");
            return {};
        }
        return {hull};
    }
    addPieces(hullVectors);
    return pieces;
}

void c_Polygon::p_CalcCenter() { m_center = meanOf(m_vertices); }

void c_Polygon::p_ScalePercent(float factor) {
    // A centre already set is used as it stands, so pieces of one outline scale about their common
    // centre and keep fitting together. With centre x 10 and factor 0.5, a vertex at 20 moves to
    // 15.
    if (!m_center) p_CalcCenter();
    const float cx = m_center->p_x(), cy = m_center->p_y();
    for (const auto& v : m_vertices) {
        if (!v) continue;
        v->p_Set11(cx + factor * (v->p_x() - cx), cy + factor * (v->p_y() - cy));
    }
}

std::vector<float> c_Polygon::p_GenerateFloatArray() const {
    std::vector<float> out;
    out.reserve(m_vertices.size() * 2);
    // A null vertex still writes two zeros, which keeps vertex i at positions 2i and 2i + 1.
    for (const auto& v : m_vertices) {
        out.push_back(v ? v->p_x() : 0.0f);
        out.push_back(v ? v->p_y() : 0.0f);
    }
    return out;
}

void c_Polygon::p_SetOrigin(const c_Vector2& point) {
    // The point must not be one of this polygon's own vertices: it is passed by reference and
    // would become zero partway through the loop.
    for (const auto& v : m_vertices)
        if (v) v->p_Subtract3(point);
}
