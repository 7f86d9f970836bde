/*
 * Turns pixel buffers and image files into GL textures, with an optional framebuffer for drawing
 * into them. The factories check the size, let p_Init4 create the GL objects and pass any pixels
 * to p_LoadData. Uploads and the GL name getters go through p_Validate, which compares the stored
 * context counter with the current one and repeats p_Init when they differ. m_data is the CPU copy
 * uploaded after such a rebuild.
 */
#include "engine/texture.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/fatal.h"
#include "core/printlog.h"
#include "core/text.h"
#include "engine/glutil.h"
#include "engine/render_host.h"
#include "engine/renderinit.h"

// The count starts at 1 for the creator. Zero or less means the object was already destroyed, and
// it cannot be revived.
void c_RefCounted::p_Retain() {
    if (m_refs <= 0) hostError("Internal error");
    ++m_refs;
}

void c_RefCounted::p_Release() {
    if (m_refs <= 0) hostError("Internal error");
    --m_refs;
    if (m_refs == 0) {
        // Marked before p_Destroy runs, so a retain or release from inside it, or any later one,
        // hits the error check instead of destroying twice.
        m_refs = -1;
        p_Destroy();
    }
}

// Shared by packed colour. m_Color does not raise m_refs on the object it hands out, so a user
// that will call p_Release needs its own p_Retain first.
std::map<uint32_t, Ref<c_Texture>> c_Texture::m__colors;
Ref<c_Texture> c_Texture::m__white;
Ref<c_Texture> c_Texture::m__black;
Ref<c_Texture> c_Texture::m__flat;

namespace {

bool sizeOk(int32_t width, int32_t height) {
    if (width >= 1 && height >= 1 && width <= bb_graphics2_MaxTextureSize && height <= bb_graphics2_MaxTextureSize) {
        return true;
    }
    bb_printlog_PrintError(true, "Invalid texture size: " + bb_text_FromInt(width) + " x " + bb_text_FromInt(height));
    return false;
}

// Both sides are widened before multiplying, so the product is not formed in int32_t. Callers rule
// out sides below 1 first, as a negative one would turn into a huge size.
size_t byteSize(int32_t width, int32_t height) { return static_cast<size_t>(width) * static_cast<size_t>(height) * 4u; }

}  // namespace

Ref<c_Texture> c_Texture::m_new(int32_t width, int32_t height, int32_t format, int32_t flags) {
    if (!sizeOk(width, height)) return nullptr;
    auto tex = bb_New<c_Texture>();
    tex->p_Init4(width, height, format, flags);
    if (flags & MANAGED) {
        tex->m_data.resize(byteSize(width, height));
        // Opaque magenta: after a context change, texels that p_WritePixels never replaced come
        // back in this colour.
        for (size_t i = 0; i < tex->m_data.size(); i += 4) {
            tex->m_data[i] = 255;
            tex->m_data[i + 1] = 0;
            tex->m_data[i + 2] = 255;
            tex->m_data[i + 3] = 255;
        }
        tex->m_hasData = true;
    }
    return tex;
}

Ref<c_Texture> c_Texture::m_new2(int32_t width, int32_t height, int32_t format, int32_t flags,
                                 const std::vector<uint8_t>& pixels) {
    if (!sizeOk(width, height)) return nullptr;
    if (pixels.size() < byteSize(width, height)) {
        bb_printlog_PrintError(
            true, "Texture pixels too short for " + bb_text_FromInt(width) + " x " + bb_text_FromInt(height));
        return nullptr;
    }
    auto tex = bb_New<c_Texture>();
    tex->p_Init4(width, height, format, flags);
    // Surplus bytes are dropped: a 2 x 2 texture keeps the first 16 bytes of a 20-byte buffer.
    tex->m_data.assign(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(byteSize(width, height)));
    tex->m_hasData = true;
    tex->p_LoadData(&tex->m_data);
    return tex;
}

Ref<c_Texture> c_Texture::m_Load(const std::string& path, int32_t format, int32_t flags) {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    if (!bb_render_LoadImagePixels(bb_graphics2_KludgePath(path), pixels, width, height)) return nullptr;
    if (pixels.size() < byteSize(width, height)) return nullptr;
    // Scales each colour channel by alpha, rounding down: 200 at alpha 128 gives 25600 / 255 =
    // 100. Alpha itself is unchanged, and fully transparent texels become black.
    for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
        uint32_t a = pixels[i + 3];
        pixels[i] = static_cast<uint8_t>(pixels[i] * a / 255u);
        pixels[i + 1] = static_cast<uint8_t>(pixels[i + 1] * a / 255u);
        pixels[i + 2] = static_cast<uint8_t>(pixels[i + 2] * a / 255u);
    }
    return m_new2(width, height, format, flags, pixels);
}

// The lowest byte is red and the highest is alpha, so 0xff0000ff is opaque red. The colour is
// stored as given, without premultiplying.
Ref<c_Texture> c_Texture::m_Color(uint32_t color) {
    auto it = m__colors.find(color);
    if (it != m__colors.end()) return it->second;
    std::vector<uint8_t> pixel = {
        static_cast<uint8_t>(color & 0xff),
        static_cast<uint8_t>((color >> 8) & 0xff),
        static_cast<uint8_t>((color >> 16) & 0xff),
        static_cast<uint8_t>((color >> 24) & 0xff),
    };
    auto tex = m_new2(1, 1, 4, CLAMPS | CLAMPT, pixel);
    m__colors[color] = tex;
    return tex;
}

Ref<c_Texture> c_Texture::m_White() {
    if (!m__white) m__white = m_Color(0xffffffffu);
    return m__white;
}

Ref<c_Texture> c_Texture::m_Black() {
    if (!m__black) m__black = m_Color(0xff000000u);
    return m__black;
}

Ref<c_Texture> c_Texture::m_Flat() {
    if (!m__flat) m__flat = m_Color(0xff888888u);
    return m__flat;
}

void c_Texture::p_Init4(int32_t width, int32_t height, int32_t format, int32_t flags) {
    bb_graphics2_InitNacre2();
    if (format != 4) hostError("Invalid texture format: " + bb_text_FromInt(format));
    m_width = width;
    m_height = height;
    m_format = format;
    m_flags = flags;
    p_Init();
}

void c_Texture::p_Init() {
    // Stored first, because the p_LoadData that follows a rebuild calls p_Validate again and must
    // find the counters equal, or the two would recurse. Old GL names are overwritten, not
    // deleted: in the new context the same numbers may belong to other objects.
    m_graphicsSeq = bb_render_GraphicsSeq();
    GLuint name = 0;
    glGenTextures(1, &name);
    m_glTexture = static_cast<int32_t>(name);

    bb_glutil_glPushTexture2d(m_glTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, (m_flags & FILTER) ? GL_LINEAR : GL_NEAREST);
    // GL's default minifying filter expects mipmaps, so a texture with a single level would be
    // incomplete unless this is set explicitly.
    GLint minFilter = GL_NEAREST;
    if ((m_flags & FILTER) && (m_flags & MIPMAP)) {
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
    } else if (m_flags & MIPMAP) {
        minFilter = GL_NEAREST_MIPMAP_NEAREST;
    } else if (m_flags & FILTER) {
        minFilter = GL_LINEAR;
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    if (m_flags & CLAMPS) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    if (m_flags & CLAMPT) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Allocates level 0 with undefined contents. The storage must exist before the framebuffer
    // check below, since an attachment without an image is incomplete.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    bb_glutil_glPopTexture2d();

    m_glFramebuffer = 0;
    if (m_flags & RENDERTARGET) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        m_glFramebuffer = static_cast<int32_t>(fbo);
        bb_glutil_glPushFramebuffer(m_glFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) hostError("Incomplete framebuffer");
        bb_glutil_glPopFramebuffer();
    }
}

// Cheap when the context is unchanged. After a change, a texture without kept pixels gets fresh
// storage but loses its former contents.
void c_Texture::p_Validate() {
    if (m_graphicsSeq == bb_render_GraphicsSeq()) return;
    p_Init();
    if (m_hasData) p_LoadData(&m_data);
}

void c_Texture::p_LoadData(const std::vector<uint8_t>* pixels) {
    p_Validate();
    const void* bytes = nullptr;
    // A buffer that is too short is treated like null, so GL never reads past its end.
    if (pixels && pixels->size() >= byteSize(m_width, m_height)) bytes = pixels->data();
    bb_glutil_glPushTexture2d(m_glTexture);
    // Rows are tightly packed. With an alignment of 8 left set elsewhere, GL would expect a
    // 12-byte row of three texels to be padded to 16.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
    if (bytes && (m_flags & MIPMAP)) {
        // The pixels are at hand: the smaller levels are made here and
        // uploaded. A software GL builds each one with a blit whose shaders it
        // compiles first, which made loading the title's pictures slow.
        std::vector<uint8_t> above, level;
        const std::vector<uint8_t>* source = pixels;
        int32_t width = m_width, height = m_height;
        // Each level is made from the one before, down to 1 x 1: a 5 x 3 image gives 2 x 1, then 1
        // x 1.
        for (GLint index = 1; width > 1 || height > 1; ++index) {
            bb_texture_HalveImage(*source, width, height, level);
            width = std::max(1, width / 2);
            height = std::max(1, height / 2);
            glTexImage2D(GL_TEXTURE_2D, index, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
            // The new level becomes the next source and the older buffer is reused for output, so
            // HalveImage never reads and writes the same vector.
            above.swap(level);
            source = &above;
        }
        bb_glutil_glPopTexture2d();
        return;
    }
    bb_glutil_glPopTexture2d();
    p_UpdateMipmaps();
}

void bb_texture_HalveImage(const std::vector<uint8_t>& pixels, int32_t width, int32_t height,
                           std::vector<uint8_t>& out) {
    const int32_t halfWidth = std::max(1, width / 2), halfHeight = std::max(1, height / 2);
    // Resized before the pixels are read, so out must not be the same vector as pixels.
    out.resize(byteSize(halfWidth, halfHeight));
    if (width < 1 || height < 1 || pixels.size() < byteSize(width, height)) {
        std::fill(out.begin(), out.end(), uint8_t{0});
        return;
    }
    const size_t row = static_cast<size_t>(width) * 4u;
    for (int32_t y = 0; y < halfHeight; ++y) {
        // A side of one texel has no pair: its texel stands in for both.
        const size_t y0 = static_cast<size_t>(std::min(2 * y, height - 1));
        const size_t y1 = static_cast<size_t>(std::min(2 * y + 1, height - 1));
        const uint8_t* top = pixels.data() + y0 * row;
        const uint8_t* bottom = pixels.data() + y1 * row;
        uint8_t* dst = out.data() + static_cast<size_t>(y) * static_cast<size_t>(halfWidth) * 4u;
        for (int32_t x = 0; x < halfWidth; ++x) {
            const size_t x0 = static_cast<size_t>(std::min(2 * x, width - 1)) * 4u;
            const size_t x1 = static_cast<size_t>(std::min(2 * x + 1, width - 1)) * 4u;
            for (size_t c = 0; c < 4; ++c) {
                // Adding 2 rounds to nearest: 10, 10, 11 and 11 sum to 42 and give 11, not 10.
                // Four times 255 still gives 255, so the cast cannot overflow.
                const unsigned sum = top[x0 + c] + top[x1 + c] + bottom[x0 + c] + bottom[x1 + c];
                *dst++ = static_cast<uint8_t>((sum + 2u) / 4u);
            }
        }
    }
}

void c_Texture::p_WritePixels(int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& buffer,
                              int32_t offset, int32_t stride) {
    // The sums are 64-bit so that a large x or y plus the size cannot wrap around and pass the
    // check.
    if (x < 0 || y < 0 || w < 0 || h < 0 || int64_t(x) + w > m_width || int64_t(y) + h > m_height) {
        bb_printlog_PrintError(true, "WritePixels rectangle outside the texture");
        return;
    }
    if (w == 0 || h == 0) return;
    const int64_t rowBytes = int64_t(w) * 4;
    const int64_t step = stride == 0 ? rowBytes : stride;
    // The last row needs only its own bytes, not a full stride: w 2, h 3, stride 12 and offset 4
    // need 4 + 24 + 8 = 36 bytes. Negative strides fail the step test.
    if (offset < 0 || step < rowBytes || offset + step * (h - 1) + rowBytes > int64_t(buffer.size())) {
        bb_printlog_PrintError(true, "WritePixels buffer too short");
        return;
    }
    // Must come before the upload: a rebuild sends the kept pixels again and would otherwise
    // overwrite the new rectangle.
    p_Validate();
    bb_glutil_glPushTexture2d(m_glTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (step == rowBytes) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data() + offset);
    } else {
        // Uploading row by row skips the gap between rows and works for strides that are not a
        // multiple of four.
        for (int32_t row = 0; row < h; ++row) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, x, y + row, w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                            buffer.data() + offset + step * row);
        }
    }
    bb_glutil_glPopTexture2d();

    // Keeps the CPU copy in step with the upload. At width 8, a rectangle at (2, 3) starts at byte
    // (2 + 3 * 8) * 4 = 104. Smaller mipmap levels are not touched here; p_UpdateMipmaps refreshes
    // them.
    if ((m_flags & MANAGED) && m_hasData) {
        for (int32_t row = 0; row < h; ++row) {
            const uint8_t* src = buffer.data() + offset + step * row;
            uint8_t* dst = m_data.data() + (size_t(x) + size_t(y + row) * size_t(m_width)) * 4u;
            std::copy(src, src + rowBytes, dst);
        }
    }
}

void c_Texture::p_UpdateMipmaps() {
    // A texture from an older context is skipped, as its GL name means nothing in the current one.
    if (!(m_flags & MIPMAP) || m_graphicsSeq != bb_render_GraphicsSeq()) return;
    bb_glutil_glPushTexture2d(m_glTexture);
    glGenerateMipmap(GL_TEXTURE_2D);
    bb_glutil_glPopTexture2d();
}

// Fetch the name for each use rather than storing it, since a rebuild can change it.
int32_t c_Texture::p_GLTexture() {
    p_Validate();
    return m_glTexture;
}

int32_t c_Texture::p_GLFramebuffer() {
    p_Validate();
    return m_glFramebuffer;
}

void c_Texture::p_Destroy() {
    // Names are deleted only in the context that made them; elsewhere the same number could be
    // another object's. Both fields are zeroed either way.
    if (m_graphicsSeq == bb_render_GraphicsSeq()) {
        if (m_glFramebuffer != 0) {
            GLuint fbo = static_cast<GLuint>(m_glFramebuffer);
            glDeleteFramebuffers(1, &fbo);
        }
        if (m_glTexture != 0) {
            GLuint tex = static_cast<GLuint>(m_glTexture);
            glDeleteTextures(1, &tex);
        }
    }
    m_glTexture = 0;
    m_glFramebuffer = 0;
}

std::string bb_graphics2_KludgePath(const std::string& path) {
    if (path.rfind(".", 0) == 0 || path.rfind("/", 0) == 0) return path;
    size_t colon = path.find(":/");
    // The first slash must directly follow the colon for the text before it to count as a scheme.
    // "a/b:/c" has an earlier slash, so it still gets the data prefix.
    if (colon != std::string::npos && path.find('/') == colon + 1) return path;
    return "mardovan://data/" + path;
}
