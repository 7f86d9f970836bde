/*
 * Keeps graph points in a fixed array, overwritten in place by a moving head. p_AddPoint2 fetches
 * the point at the head, fills it and lets p_AddPointToData advance. A drawing pass starts with
 * p_ResetDrawEnumerator and then takes one point per p_GetNextDrawPoint. While points are stored,
 * the head has to stay between m_historyMax - m_historyLength and m_historyMax - 1.
 */
#include "gui/graphdata.h"

#include <algorithm>

void c_GraphData::p_AddPoint2(float value, float thickness, int32_t mark) {
    Ref<c_Vector3> point = p_GetNextPointToAdd();
    if (!point) return;
    // The vector's order is thickness, value, mark, unlike the parameters.
    point->p_Set20(thickness, value, static_cast<float>(mark));
    p_AddPointToData(point);
}

Ref<c_GraphDataSweep> c_GraphDataSweep::m_new(int32_t n) {
    auto sweep = bb_New<c_GraphDataSweep>();
    n = std::max(n, 0);
    sweep->m_historyMax = sweep->m_historyLength = n;
    sweep->m_points.reserve(static_cast<size_t>(n));
    // Each slot needs its own vector, because points are changed in place.
    for (int32_t i = 0; i < n; ++i) sweep->m_points.push_back(c_Vector3::m_new2(0, 0, m_MARK_GAP));
    return sweep;
}

void c_GraphDataSweep::p_Clear6(float value) {
    m_historyLength = m_historyMax;
    for (const auto& p : m_points) p->p_Set20(0, value, m_MARK_GAP);
    m_head = 0;
}

void c_GraphDataSweep::p_ResizeTo(int32_t length) {
    m_historyLength = std::min(std::max(length, m_MIN_WINDOW), m_historyMax);
    // With 300 stored points, a length of 50 becomes 100 and the window starts at 200, so a head
    // at 40 moves to 200 while one at 250 stays.
    m_head = std::max(m_head, m_historyMax - m_historyLength);
}

void c_GraphDataSweep::p_SetCurrentSweepIndex(int32_t index) {
    if (m_historyMax < 1) return;
    m_head = std::min(std::max(index, m_historyMax - m_historyLength), m_historyMax - 1);
}

Ref<c_Vector3> c_GraphDataSweep::p_MarkPoint(int32_t index, bool clearMarks) {
    const int32_t n = std::min(m_historyLength, static_cast<int32_t>(m_points.size()));
    for (int32_t i = 0; i < n; ++i) {
        const Ref<c_Vector3>& p = m_points[static_cast<size_t>(i)];
        // Gaps are negative and survive, so the line stays broken there. Clearing comes before the
        // dot is set, so the new dot is kept.
        if (clearMarks && p->p_z() > 0) p->p_z2(m_MARK_PLAIN);
        if (i == index) p->p_z2(m_MARK_DOT);
    }
    if (index - 1 >= 0 && index - 1 < n) return m_points[static_cast<size_t>(index - 1)];
    return nullptr;
}

Ref<c_Vector3> c_GraphDataSweep::p_GetNextPointToAdd() {
    if (m_head < 0 || m_head >= static_cast<int32_t>(m_points.size())) return m_scratch;
    return m_points[static_cast<size_t>(m_head)];
}

Ref<c_Vector3> c_GraphDataSweep::p_AddPointToData(const Ref<c_Vector3>&) {
    if (m_points.empty()) return m_scratch;
    ++m_head;
    // With 300 stored and 100 shown, the head goes from 299 back to 200. The argument is unused
    // since the point was filled in place.
    if (m_head >= m_historyMax || m_head < 0) m_head = std::max(0, m_historyMax - m_historyLength);
    if (m_head >= static_cast<int32_t>(m_points.size())) m_head = 0;
    const Ref<c_Vector3>& next = m_points[static_cast<size_t>(m_head)];
    next->p_z2(m_MARK_GAP);
    return next;
}

void c_GraphDataSweep::p_ResetDrawEnumerator() { m_drawIndex = m_historyMax - m_historyLength; }

Ref<c_Vector3> c_GraphDataSweep::p_GetNextDrawPoint() {
    const int32_t i = m_drawIndex++;
    if (i < 0 || i >= static_cast<int32_t>(m_points.size())) {
        m_scratch->p_Set20(0, 0, m_MARK_GAP);
        return m_scratch;
    }
    return m_points[static_cast<size_t>(i)];
}
