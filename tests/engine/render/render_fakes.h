// Renderer objects made without a GL context, for the headless tests:
// textures that only carry a size, materials that only carry an identity.
#pragma once

#include <cstring>

#include "core/object.h"
#include "engine/drawlist.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/texture.h"

inline Ref<c_Texture> fakeTexture(int32_t width, int32_t height, int32_t flags = 0) {
    auto t = bb_New<c_Texture>();
    t->m_width = width;
    t->m_height = height;
    t->m_format = 4;
    t->m_flags = flags;
    return t;
}

inline Ref<c_Material> fakeMaterial(const Ref<c_Texture>& colorTexture = nullptr) {
    auto m = bb_New<c_Material>();
    if (colorTexture) m->p_SetTexture("ColorTexture", colorTexture);
    m->m__inited = true;
    return m;
}

inline Ref<c_Image2> fakeImage(int32_t textureWidth, int32_t textureHeight, int32_t x, int32_t y, int32_t w, int32_t h,
                               float hx = 0, float hy = 0) {
    auto image = bb_New<c_Image2>();
    image->m__material = fakeMaterial(fakeTexture(textureWidth, textureHeight));
    image->m__x = x;
    image->m__y = y;
    image->m__width = w;
    image->m__height = h;
    image->p_SetHandle(hx, hy);
    return image;
}

#include <unistd.h>

#include <cstdio>

// Inside a death test: the fatal path prints on standard output and then
// waits on standard input, so feed it end-of-input and send its output
// where the death test reads.
inline void prepareDeathChild() {
    std::fflush(stdout);
    std::freopen("/dev/null", "r", stdin);
    ::dup2(2, 1);
}

// One recorded vertex of a draw list, read back from its byte buffer.
struct RecordedVertex {
    float x, y, s, t, tx, ty;
    uint32_t color;
};

inline int32_t vertexCount(const c_DrawList& list) { return list.m__writeOffset / 28; }

inline RecordedVertex vertexAt(const c_DrawList& list, int32_t index) {
    RecordedVertex v{};
    if (index < 0 || index >= vertexCount(list)) return v;
    const uint8_t* p = list.m__data.data() + static_cast<size_t>(index) * 28;
    std::memcpy(&v.x, p, 4);
    std::memcpy(&v.y, p + 4, 4);
    std::memcpy(&v.s, p + 8, 4);
    std::memcpy(&v.t, p + 12, 4);
    std::memcpy(&v.tx, p + 16, 4);
    std::memcpy(&v.ty, p + 20, 4);
    std::memcpy(&v.color, p + 24, 4);
    return v;
}
