/*
 * Copies coordinates between the two vector types into new objects, so changing a converted vector
 * leaves its source alone.
 */
#include "scene2d/b2vectorconverter.h"

std::vector<Ref<c_b2Vec2>> bb_b2vectorconverter_Vector2s_to_b2Vec2s(const std::vector<Ref<c_Vector2>>& vectors) {
    std::vector<Ref<c_b2Vec2>> out;
    out.reserve(vectors.size());
    // A null is passed on, not skipped, so an index means the same vertex in both lists.
    for (const auto& v : vectors) out.push_back(v ? bb_New<c_b2Vec2>(v->p_x(), v->p_y()) : nullptr);
    return out;
}

std::vector<Ref<c_Vector2>> bb_b2vectorconverter_b2Vec2s_to_Vector2s(const std::vector<Ref<c_b2Vec2>>& vectors) {
    std::vector<Ref<c_Vector2>> out;
    out.reserve(vectors.size());
    for (const auto& v : vectors) out.push_back(v ? c_Vector2::m_new2(v->x, v->y) : nullptr);
    return out;
}

std::vector<Ref<c_Vector2>> bb_b2vectorconverter_b2Vec2s_to_Vector2s(const c_b2Vec2* vectors, int32_t count) {
    std::vector<Ref<c_Vector2>> out;
    // Checked before the cast below, where a negative count would become huge.
    if (!vectors || count <= 0) return out;
    out.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) out.push_back(c_Vector2::m_new2(vectors[i].x, vectors[i].y));
    return out;
}
