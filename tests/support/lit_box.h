// Where a window test's drawing landed on its read-back pixels.
#pragma once

#include <algorithm>

namespace vt_test {

// Bounding box {left, top, right, bottom} (all inclusive) of the points of
// the rectangle x0 <= x < x1, y0 <= y < y1 for which lit(x, y) holds; false
// when there is none.
template <class Lit>
bool LitBox(int x0, int y0, int x1, int y1, Lit lit, int box[4]) {
    bool any = false;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            if (!lit(x, y)) continue;
            if (!any) {
                box[0] = box[2] = x;
                box[1] = box[3] = y;
                any = true;
            }
            box[0] = std::min(box[0], x);
            box[1] = std::min(box[1], y);
            box[2] = std::max(box[2], x);
            box[3] = std::max(box[3], y);
        }
    return any;
}

}  // namespace vt_test
