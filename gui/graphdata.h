// Point sources of the graph widget (zelguigraph.h). A point is a vector
// read as (thickness, value, mark): the thickness of the line drawn onward
// from it (1 or less: a thin line), the plotted value, and a mark (-1 breaks
// the line before the point, 1 puts a dot on it, 2 draws it in the accent
// colour, 0 is plain).
//
// c_GraphDataSweep is a fixed array written by a sweeping head that wraps
// around the shown window, oscilloscope style: the newest value overwrites
// the oldest at the head, the point after the head is always a gap, and the
// trace is drawn in array order.
#pragma once

#include <cstdint>
#include <vector>

#include "core/object.h"
#include "geom/vector.h"

class c_GraphData : public c_Object {
public:
    // Marks of a point.
    static constexpr int32_t m_MARK_GAP = -1;
    static constexpr int32_t m_MARK_PLAIN = 0;
    static constexpr int32_t m_MARK_DOT = 1;
    static constexpr int32_t m_MARK_ACCENT = 2;

    // Stored points; the shown window is the last m_historyLength of them.
    int32_t m_historyMax = 0;
    int32_t m_historyLength = 0;

    virtual void p_Clear6(float value) = 0;
    virtual int32_t p_GetCurrentHead() = 0;
    virtual void p_ResizeTo(int32_t length) = 0;
    virtual Ref<c_Vector3> p_MarkPoint(int32_t index, bool clearMarks) = 0;
    virtual Ref<c_Vector3> p_GetNextPointToAdd() = 0;
    virtual Ref<c_Vector3> p_AddPointToData(const Ref<c_Vector3>& point) = 0;
    virtual void p_ResetDrawEnumerator() = 0;
    virtual Ref<c_Vector3> p_GetNextDrawPoint() = 0;

    int32_t p_GetHistoryMax() const { return m_historyMax; }
    int32_t p_GetHistoryLength() const { return m_historyLength; }
    // The index of the first shown point.
    int32_t p_GetHistoryStart() const { return m_historyMax - m_historyLength; }
    // Fills the next point and hands it on.
    void p_AddPoint2(float value, float thickness, int32_t mark);
};

class c_GraphDataSweep : public c_GraphData {
public:
    // A window is never made shorter than this by p_ResizeTo (unless fewer
    // points are stored).
    static constexpr int32_t m_MIN_WINDOW = 100;

    std::vector<Ref<c_Vector3>> m_points;
    // The next point to write.
    int32_t m_head = 0;
    // The next point handed to the drawing.
    int32_t m_drawIndex = 0;

    // n points, all gaps, so nothing is drawn until points are written. A
    // negative n stores none.
    static Ref<c_GraphDataSweep> m_new(int32_t n);

    void p_Clear6(float value) override;
    int32_t p_GetCurrentHead() override { return m_head; }
    void p_ResizeTo(int32_t length) override;
    void p_SetCurrentSweepIndex(int32_t index);
    // Walks the first m_historyLength points of the array: clearMarks turns
    // every positive mark to 0; the point at index gets a dot. Answers the
    // point before index when it is among them, else none.
    Ref<c_Vector3> p_MarkPoint(int32_t index, bool clearMarks) override;
    // The point at the head, for the caller to fill. With no stored points:
    // a scratch point that is never drawn.
    Ref<c_Vector3> p_GetNextPointToAdd() override;
    // Advances the head (wrapping to the window's first index) and marks the
    // point at the new head as a gap; answers that point.
    Ref<c_Vector3> p_AddPointToData(const Ref<c_Vector3>& point) override;
    void p_ResetDrawEnumerator() override;
    // The point at the draw index, then the index moves on. Past the stored
    // points: a gap point.
    Ref<c_Vector3> p_GetNextDrawPoint() override;

private:
    Ref<c_Vector3> m_scratch = c_Vector3::m_new2(0, 0, m_MARK_GAP);
};
