// Reference-counted RGBA8 GL textures that survive a new GL context.
//
// A texture remembers the context counter it was made under; any use through
// p_Validate in a newer context makes fresh GL objects and uploads the kept
// pixels again. Loaded textures and 1x1 colour textures always keep their
// pixels; a blank render target keeps them only with the managed flag.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/object.h"

// Explicit retain/release on top of the shared reference: the count decides
// when the GL objects die (p_Destroy), the Ref decides when memory does.
class c_RefCounted : public c_Object {
public:
    int32_t m_refs = 1;

    void p_Retain();
    void p_Release();
    virtual void p_Destroy() = 0;
};

class c_Texture : public c_RefCounted {
public:
    static constexpr int32_t FILTER = 1;
    static constexpr int32_t MIPMAP = 2;
    static constexpr int32_t CLAMPS = 4;
    static constexpr int32_t CLAMPT = 8;
    static constexpr int32_t RENDERTARGET = 16;
    static constexpr int32_t MANAGED = 256;

    int32_t m_flags = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_format = 0;
    int32_t m_graphicsSeq = 0;
    int32_t m_glTexture = 0;
    int32_t m_glFramebuffer = 0;
    // width x height x 4 bytes, first image row first; empty when not kept.
    std::vector<uint8_t> m_data;
    bool m_hasData = false;

    static std::map<uint32_t, Ref<c_Texture>> m__colors;
    static Ref<c_Texture> m__white;
    static Ref<c_Texture> m__black;
    static Ref<c_Texture> m__flat;

    static Ref<c_Texture> m_new(int32_t width, int32_t height, int32_t format, int32_t flags);
    // Keeps a copy of the pixels whatever the flags.
    static Ref<c_Texture> m_new2(int32_t width, int32_t height, int32_t format, int32_t flags,
                                 const std::vector<uint8_t>& pixels);
    // Loads and premultiplies an image file; null when it cannot be read.
    static Ref<c_Texture> m_Load(const std::string& path, int32_t format, int32_t flags);
    static Ref<c_Texture> m_Color(uint32_t color);
    static Ref<c_Texture> m_White();
    static Ref<c_Texture> m_Black();
    static Ref<c_Texture> m_Flat();

    void p_Init4(int32_t width, int32_t height, int32_t format, int32_t flags);
    void p_Init();
    void p_Validate();
    // Uploads the whole image; null pixels allocate without data. With the
    // mipmap flag the smaller levels follow: made from the pixels, or by GL
    // when there are none.
    void p_LoadData(const std::vector<uint8_t>* pixels);
    // Uploads a w x h rectangle from buffer at offset, rows stride bytes apart
    // (0 means w x 4). A rectangle outside the texture or a buffer too short
    // for it is refused with a logged message.
    void p_WritePixels(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& buffer, int32_t offset,
                       int32_t stride);
    void p_UpdateMipmaps();
    int32_t p_GLTexture();
    int32_t p_GLFramebuffer();
    int32_t p_Flags() const { return m_flags; }
    int32_t p_Width() const { return m_width; }
    int32_t p_Height() const { return m_height; }
    bool p_Loading() const { return false; }
    void p_Destroy() override;
};

// The next smaller mipmap level of width x height RGBA pixels (rows first),
// into out: max(1, width / 2) x max(1, height / 2) texels, each the rounded
// mean of the 2 x 2 block it covers; an odd last row or column is left out,
// and a side of one texel pairs its texel with itself. Pixels too few for
// the size give a level of zeros.
void bb_texture_HalveImage(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                           std::vector<uint8_t>& out);

// A texture path without a scheme and not starting with "." or "/" is a data
// path: "mardovan://data/" is put in front.
std::string bb_graphics2_KludgePath(const std::string& path);

// Largest texture side accepted; larger sizes (or sizes below 1) are refused
// before any allocation.
constexpr int32_t bb_graphics2_MaxTextureSize = 16384;
