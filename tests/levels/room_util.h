// Helpers shared by the room tests: a seeded generator guard, log capture,
// and geometric checks of cells.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/random.h"
#include "levels/roomgenerator.h"

struct RoomSeedGuard {
    int32_t saved = bb_random_Seed;
    explicit RoomSeedGuard(int32_t seed) { bb_random_Seed = seed; }
    ~RoomSeedGuard() { bb_random_Seed = saved; }
};

// Runs f with standard output captured and returns what was printed.
template <class F>
std::string CaptureLog(F f) {
    testing::internal::CaptureStdout();
    f();
    return testing::internal::GetCapturedStdout();
}

// A generated room of w by h tiles, its log swallowed.
inline Ref<c_RoomGenerator> MakeRoom(int32_t seed, float w, float h, int32_t automata = 2, int32_t erode = 2,
                                     std::string* log = nullptr) {
    RoomSeedGuard guard(seed);
    Ref<c_RoomGenerator> model;
    std::string out = CaptureLog([&] { model = c_RoomGenerator::m_Create(c_Vector2(w, h), automata, erode); });
    if (log) *log = out;
    return model;
}

// Signed area of the cell's vertex polygon (positive when the vertices run
// clockwise on the screen, y down).
inline double CellArea(const c_VoronoiPolygon& c) {
    double a = 0.0;
    const size_t n = c.m_vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const c_Vector2& p = c.m_vertices[i]->m_position;
        const c_Vector2& q = c.m_vertices[(i + 1) % n]->m_position;
        a += static_cast<double>(p.p_x()) * q.p_y() - static_cast<double>(q.p_x()) * p.p_y();
    }
    return a / 2.0;
}

// Closed: at least three corners, every coordinate finite, a positive area
// and the site inside. Convex: every turn goes the same way (turns of under
// a thousandth of the two sides' lengths count as straight).
inline testing::AssertionResult CellIsClosedAndConvex(const c_VoronoiPolygon& c) {
    const size_t n = c.m_vertices.size();
    auto where = [&] { return " (cell at " + c.m_site.p_ToString2(true) + ")"; };
    if (n < 3) return testing::AssertionFailure() << "fewer than 3 corners" << where();
    for (const auto* v : c.m_vertices)
        if (!std::isfinite(v->m_position.p_x()) || !std::isfinite(v->m_position.p_y()))
            return testing::AssertionFailure() << "corner is not finite" << where();
    if (!(CellArea(c) > 0.0)) return testing::AssertionFailure() << "area " << CellArea(c) << where();
    if (!c.p_PointIsWithin(c.m_site)) return testing::AssertionFailure() << "site outside its cell" << where();
    int positive = 0, negative = 0;
    for (size_t i = 0; i < n; ++i) {
        const c_Vector2& a = c.m_vertices[i]->m_position;
        const c_Vector2& b = c.m_vertices[(i + 1) % n]->m_position;
        const c_Vector2& d = c.m_vertices[(i + 2) % n]->m_position;
        const double ux = b.p_x() - a.p_x(), uy = b.p_y() - a.p_y();
        const double vx = d.p_x() - b.p_x(), vy = d.p_y() - b.p_y();
        const double cross = ux * vy - uy * vx;
        const double scale = std::hypot(ux, uy) * std::hypot(vx, vy);
        if (std::fabs(cross) <= 1e-3 * scale) continue;
        (cross > 0 ? positive : negative)++;
    }
    if (positive && negative)
        return testing::AssertionFailure()
               << "not convex: " << positive << " right turns, " << negative << " left turns" << where();
    return testing::AssertionSuccess();
}
