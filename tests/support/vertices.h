// Reading back what a draw list recorded.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/drawlist.h"

namespace vt_test {

// The recorded vertices from index first, count of them (-1: to the end).
inline std::vector<c_DrawList::Vertex> RecordedVertices(const c_DrawList& list, int32_t first = 0, int32_t count = -1) {
    std::vector<c_DrawList::Vertex> out;
    const int32_t end = count < 0 ? list.p_VertexCount() : first + count;
    for (int32_t i = first; i < end; ++i) out.push_back(list.p_VertexAt(i));
    return out;
}

}  // namespace vt_test
