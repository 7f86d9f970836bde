// One display mode: a width and a height in screen units, as the host
// reports the desktop and the monitor's modes.
#pragma once

#include <cstdint>

#include "core/object.h"

class c_DisplayMode : public c_Object {
public:
    int32_t m_width = 0;
    int32_t m_height = 0;

    static Ref<c_DisplayMode> m_new(int32_t width, int32_t height) {
        auto m = bb_New<c_DisplayMode>();
        m->m_width = width;
        m->m_height = height;
        return m;
    }
    int32_t p_Width() { return m_width; }
    int32_t p_Height() { return m_height; }
};
