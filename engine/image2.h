// Images: rectangles of a material's colour texture with a handle (the point
// that lands on the drawing position) and precomputed texture coordinates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/object.h"

class c_Material;
class c_Shader;
class c_ShadowCaster;

class c_Image2 : public c_Object {
public:
    // Texture flags callers may choose: filter, mipmap and managed.
    static constexpr int32_t m_flagsMask = 259;

    Ref<c_Material> m__material;
    int32_t m__width = 0;
    int32_t m__height = 0;
    float m__x0 = -1, m__x1 = 1, m__y0 = -1, m__y1 = 1;
    int32_t m__x = 0;
    float m__s0 = 0;
    int32_t m__y = 0;
    float m__t0 = 0;
    float m__s1 = 1, m__t1 = 1;
    Ref<c_ShadowCaster> m__caster;

    virtual ~c_Image2() = default;

    // A blank render-target image; null when the size is not a valid texture
    // size.
    static Ref<c_Image2> m_new(int32_t width, int32_t height, float hx, float hy, int32_t flags);
    static Ref<c_Image2> m_new3(const Ref<c_Material>& material, float hx, float hy);
    static Ref<c_Image2> m_new4(const Ref<c_Material>& material, int32_t x, int32_t y, int32_t width, int32_t height,
                                float hx, float hy);
    // Null when the file cannot be loaded (nothing is reported).
    static Ref<c_Image2> m_Load(const std::string& path, float hx, float hy, int32_t flags,
                                const Ref<c_Shader>& shader);
    // For programs that run without a GL context (the level runner, the
    // benchmarks): an image of the file's size, its handle in the middle as
    // the image cache loads pictures, with no texture, which nothing draws.
    // Null when the file cannot be read.
    static Ref<c_Image2> m_StandIn(const std::string& path);
    static std::vector<Ref<c_Image2>> m_LoadFrames(const std::string& path, int32_t count, bool padded, float hx,
                                                   float hy, int32_t flags, const Ref<c_Shader>& shader);

    void p_SetHandle(float hx, float hy);
    int32_t p_Width() const { return m__width; }
    int32_t p_Height() const { return m__height; }
    const Ref<c_Material>& p_Material() const { return m__material; }
    void p_WritePixels(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& buffer, int32_t offset,
                       int32_t stride);
};

// An image cut from a packed sprite sheet: drawn from the sheet's origin with
// the cell offset added, so it samples exactly its cell.
class c_ImageSheeted : public c_Image2 {
public:
    float m_cellX = 0, m_cellY = 0, m_cellW = 0, m_cellH = 0;

    static Ref<c_ImageSheeted> m_new(const Ref<c_Image2>& sheet, int32_t x, int32_t y, int32_t w, int32_t h, float hx,
                                     float hy);
    void p_StoreSheetData(float x, float y, float w, float h);
};
