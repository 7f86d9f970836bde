#include "engine/image2.h"

#include "core/fatal.h"
#include "engine/data.h"
#include "engine/material.h"
#include "engine/renderinit.h"
#include "engine/texture.h"

// The handle is a fraction of the size: width 64 with hx 0.5 gives corners -32 and 32, with hx 0
// it gives 0 and 64.
void c_Image2::p_SetHandle(float hx, float hy) {
    m__x0 = -(static_cast<float>(m__width) * hx);
    m__x1 = (1.0f - hx) * static_cast<float>(m__width);
    m__y0 = -(static_cast<float>(m__height) * hy);
    m__y1 = (1.0f - hy) * static_cast<float>(m__height);
    float tw = 0, th = 0;
    if (m__material && m__material->p_ColorTexture()) {
        tw = static_cast<float>(m__material->p_ColorTexture()->m_width);
        th = static_cast<float>(m__material->p_ColorTexture()->m_height);
    }
    // Texel positions become fractions of the texture: x 32 and width 32 in a texture 128 wide
    // give 0.25 and 0.5.
    m__s0 = static_cast<float>(m__x) / tw;
    m__t0 = static_cast<float>(m__y) / th;
    m__s1 = static_cast<float>(m__x + m__width) / tw;
    m__t1 = static_cast<float>(m__y + m__height) / th;
}

// Makes an image that can be drawn into, on a new texture of its own. Of the caller's flags only
// those in m_flagsMask pass; clamping is always added. Returns null when the texture cannot be
// made.
Ref<c_Image2> c_Image2::m_new(int32_t width, int32_t height, float hx, float hy, int32_t flags) {
    auto texture = c_Texture::m_new(
        width, height, 4, (flags & m_flagsMask) | c_Texture::CLAMPS | c_Texture::CLAMPT | c_Texture::RENDERTARGET);
    if (!texture) return nullptr;
    auto image = bb_New<c_Image2>();
    image->m__material = c_Material::m_new(bb_graphics2_fastShader);
    image->m__material->p_SetTexture("ColorTexture", texture);
    texture->p_Release();
    image->m__width = width;
    image->m__height = height;
    image->p_SetHandle(hx, hy);
    return image;
}

Ref<c_Image2> c_Image2::m_new3(const Ref<c_Material>& material, float hx, float hy) {
    // The lines below use the texture without another test, so they rely on hostError not
    // returning.
    if (!material || !material->p_ColorTexture()) hostError("Material has no ColorTexture");
    auto image = bb_New<c_Image2>();
    image->m__material = material;
    image->m__width = material->p_ColorTexture()->m_width;
    image->m__height = material->p_ColorTexture()->m_height;
    image->p_SetHandle(hx, hy);
    return image;
}

// Shows only part of the texture. The rectangle is in texels and must be stored before
// p_SetHandle, which reads it.
Ref<c_Image2> c_Image2::m_new4(const Ref<c_Material>& material, int32_t x, int32_t y, int32_t width, int32_t height,
                               float hx, float hy) {
    if (!material || !material->p_ColorTexture()) hostError("Material has no ColorTexture");
    auto image = bb_New<c_Image2>();
    image->m__material = material;
    image->m__x = x;
    image->m__y = y;
    image->m__width = width;
    image->m__height = height;
    image->p_SetHandle(hx, hy);
    return image;
}

// Decodes the file only to learn its size; the pixels are dropped on return. The corners are set
// here for a centred handle because p_SetHandle also needs a texture's size: 64 by 32 gives -32 to
// 32 and -16 to 16.
Ref<c_Image2> c_Image2::m_StandIn(const std::string& path) {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0, components = 0;
    if (!LoadImageData(bb_data_FixDataPath(path), pixels, width, height, components) || width <= 0 || height <= 0)
        return nullptr;
    auto image = bb_New<c_Image2>();
    image->m__width = width;
    image->m__height = height;
    image->m__x0 = -0.5f * static_cast<float>(width);
    image->m__x1 = 0.5f * static_cast<float>(width);
    image->m__y0 = -0.5f * static_cast<float>(height);
    image->m__y1 = 0.5f * static_cast<float>(height);
    return image;
}

Ref<c_Image2> c_Image2::m_Load(const std::string& path, float hx, float hy, int32_t flags,
                               const Ref<c_Shader>& shader) {
    auto material = c_Material::m_Load(path, (flags & m_flagsMask) | c_Texture::CLAMPS | c_Texture::CLAMPT, shader);
    // Silent: the caller reports a missing image in its own words (the asset
    // cache, sprites, fonts, lights).
    if (!material || !material->p_ColorTexture()) return nullptr;
    return m_new3(material, hx, hy);
}

// Cuts a horizontal strip into equal frames that share one material; a failed load gives an empty
// list.
std::vector<Ref<c_Image2>> c_Image2::m_LoadFrames(const std::string& path, int32_t count, bool padded, float hx,
                                                  float hy, int32_t flags, const Ref<c_Shader>& shader) {
    std::vector<Ref<c_Image2>> frames;
    auto material = c_Material::m_Load(path, (flags & m_flagsMask) | c_Texture::CLAMPS | c_Texture::CLAMPT, shader);
    if (!material || !material->p_ColorTexture()) return frames;
    if (count < 1) count = 1;
    // Whole division: a strip 130 wide with 4 frames has cells of 32, and its last two columns go
    // unused.
    const int32_t cell = material->p_ColorTexture()->m_width / count;
    const int32_t height = material->p_ColorTexture()->m_height;
    for (int32_t i = 0; i < count; ++i) {
        // Padding takes one column off each side of a cell, and no rows. Cells of 64 give frames
        // at 1, 65, 129, each 62 wide.
        const int32_t x = i * cell + (padded ? 1 : 0);
        const int32_t w = padded ? cell - 2 : cell;
        frames.push_back(m_new4(material, x, 0, w, height, hx, hy));
    }
    return frames;
}

void c_Image2::p_WritePixels(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& buffer,
                             int32_t offset, int32_t stride) {
    if (!m__material || !m__material->p_ColorTexture()) return;
    // x and y count from the image's own corner and are moved to its place in the texture. Other
    // images over the same texels change too.
    m__material->p_ColorTexture()->p_WritePixels(x + m__x, y + m__y, w, h, buffer, offset, stride);
}

Ref<c_ImageSheeted> c_ImageSheeted::m_new(const Ref<c_Image2>& sheet, int32_t x, int32_t y, int32_t w, int32_t h,
                                          float hx, float hy) {
    if (!sheet) return nullptr;
    auto image = bb_New<c_ImageSheeted>();
    // Splits the cell's origin between the image rectangle and the sheet data: x 101 puts 50 in
    // m__x and the remaining 51 in m_cellX. The rest is found by subtraction, so the two parts add
    // up to x for odd values too; m__x alone is not the cell's edge.
    const int32_t hx2 = static_cast<int32_t>(static_cast<float>(x) * 0.5f);
    const int32_t hy2 = static_cast<int32_t>(static_cast<float>(y) * 0.5f);
    image->m__material = sheet->m__material;
    image->m__x = sheet->m__x + hx2;
    image->m__y = sheet->m__y + hy2;
    image->m__width = w;
    image->m__height = h;
    image->p_StoreSheetData(static_cast<float>(x - hx2), static_cast<float>(y - hy2), static_cast<float>(w),
                            static_cast<float>(h));
    image->p_SetHandle(0, 0);
    return image;
}

// p_SetHandle does not read these values, so storing them leaves the corners and texture
// coordinates as they were.
void c_ImageSheeted::p_StoreSheetData(float x, float y, float w, float h) {
    m_cellX = x;
    m_cellY = y;
    m_cellW = w;
    m_cellH = h;
}
