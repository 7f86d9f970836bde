// Convex hull (quickhull) and convex decomposition of simple polygons, for
// the physics shapes of body parts, tiles and rooms. Stateless: only static
// functions.
#pragma once

#include "core/object.h"
#include "geom/vector.h"
#include "scene2d/b2vectorconverter.h"

#include <optional>
#include <vector>

using t_Vector2List = std::vector<Ref<c_Vector2>>;
using t_b2Vec2List = std::vector<Ref<c_b2Vec2>>;

class c_QuickHull {
public:
    // Hull vertices, counter-clockwise with y up, ending at the leftmost
    // vertex. They are the input's own vector objects, never copies.
    static t_Vector2List m_Find2(const t_Vector2List& vertices);
    // Three or fewer vectors: the list itself, in its own order.
    static t_Vector2List m_Find(const t_Vector2List& list);
    // Hull vertices strictly between a and b of points on one side of a-b,
    // in order from a to b.
    static t_Vector2List m_findhull(const t_Vector2List& list, const Ref<c_Vector2>& a, const Ref<c_Vector2>& b);
    // Inside or on the triangle.
    static bool m_pointintriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy);
};

class c_b2Separator {
public:
    // Convex pieces of a simple polygon whose convex vertices turn left with
    // y up; nothing after an error. Pieces share the input's vertices; cut
    // points are new vectors. Pieces may have any number of vertices.
    static std::optional<std::vector<t_b2Vec2List>> m_calcShapes(const t_b2Vec2List& vertices);
    // Where the ray from P1 through P2, beyond P2, meets the segment P3-P4.
    static Ref<c_b2Vec2> m_hitRay(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
    // P lies on the segment within 0.1.
    static bool m_isOnSegment(float px, float py, float x1, float y1, float x2, float y2);
};

// Splits a convex vertex list into convex lists of at most `maxVertices`
// (3 or more) vertices by cutting along chords, halving each time, so every
// piece fits a physics polygon. The lists share the vertices on the chords.
std::vector<t_b2Vec2List> bb_convex_LimitVertices(const t_b2Vec2List& convex, int32_t maxVertices);

// True when the physics library would not take the list as a polygon: fewer
// than three vertices once points closer than its weld distance are merged,
// or no area (it would put a box in its place).
bool bb_convex_IsDegenerate(const t_b2Vec2List& piece);
