/*
 * Draws a list of recorded primitives into a window, an image or a texture. A setter first flushes
 * what was recorded, so that it is drawn with the old state, then stores the new value and marks
 * it dirty. p_Validate makes this canvas the active one and turns the dirty bits into GL calls and
 * shared bb_graphics2_rs_ values, so it has to run before drawing, clearing or reading back.
 * p_Flush also copies a managed texture's pixels back to memory.
 */
#include "engine/canvas.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/fatal.h"
#include "core/printlog.h"
#include "engine/graphics2.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/matrix.h"
#include "engine/render_host.h"
#include "engine/shader.h"
#include "engine/texture.h"

c_Canvas* c_Canvas::m__active = nullptr;

// m__active is a plain pointer that owns nothing. Were it left set, the next canvas to validate
// would flush a destroyed object.
c_Canvas::~c_Canvas() {
    if (m__active == this) m__active = nullptr;
}

Ref<c_Canvas> c_Canvas::m_new(const Ref<c_Object>& target) {
    auto canvas = bb_New<c_Canvas>();
    canvas->p_InitCanvas(target);
    return canvas;
}

// The target has to be set first, because the viewport and the projection are derived from the
// size it gives. The projection puts one unit on one logical pixel, with the origin in the corner
// of the target.
void c_Canvas::p_InitCanvas(const Ref<c_Object>& target) {
    p_InitDrawList();
    p_Init();
    p_SetRenderTarget(target);
    m__viewport = {0, 0, m__width, m__height};
    p_SetProjection2d(0, static_cast<float>(m__width), 0, static_cast<float>(m__height), -1, 1);
}

// A dirty value of -1 has all bits set, so the first p_Validate applies everything. The new lights
// have type 0, which p_Validate skips.
void c_Canvas::p_Init() {
    m__dirty = -1;
    for (auto& light : m__lights) light = bb_New<c_LightData>();
}

// Switches the target but keeps the viewport and projection, which a caller must set again if the
// size differs. The flush comes first, while m__texture still names the old target. m__width and
// m__height are the logical size; m__twidth and m__theight are the pixel size of the whole surface
// behind it.
void c_Canvas::p_SetRenderTarget(const Ref<c_Object>& target) {
    p_FlushPrims();
    if (!target) {
        m__image = nullptr;
        m__texture = nullptr;
        m__width = bb_render_DeviceWidth();
        m__height = bb_render_DeviceHeight();
        m__twidth = bb_render_FramebufferWidth();
        m__theight = bb_render_FramebufferHeight();
    } else if (auto image = std::dynamic_pointer_cast<c_Image2>(target)) {
        Ref<c_Texture> texture = image->m__material ? image->m__material->p_ColorTexture() : nullptr;
        // An image without a material, or whose material has no color texture, ends here with the
        // same error.
        if (!texture || !(texture->m_flags & c_Texture::RENDERTARGET))
            hostError("Texture is not a render target texture");
        m__image = image;
        m__texture = texture;
        // An image may cover just part of its texture, so the two pairs of sizes can differ.
        m__width = image->m__width;
        m__height = image->m__height;
        m__twidth = texture->m_width;
        m__theight = texture->m_height;
    } else if (auto texture = std::dynamic_pointer_cast<c_Texture>(target)) {
        if (!(texture->m_flags & c_Texture::RENDERTARGET)) hostError("Texture is not a render target texture");
        m__image = nullptr;
        m__texture = texture;
        m__width = m__twidth = texture->m_width;
        m__height = m__theight = texture->m_height;
    } else {
        hostError("RenderTarget object must an Image, a Texture or Null");
    }
    m__dirty = -1;
}

// Takes logical units; p_Validate scales them to pixels and adds an image's offset in its texture.
void c_Canvas::p_SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
    p_FlushPrims();
    m__viewport = {x, y, w, h};
    m__dirty |= DIRTY_VIEWPORT;
}

// The rectangle is relative to the viewport's corner, not to the target's. It shares the
// viewport's dirty bit because its pixels are worked out from the viewport's.
void c_Canvas::p_SetScissor(int32_t x, int32_t y, int32_t w, int32_t h) {
    p_FlushPrims();
    m__scissor = {x, y, w, h};
    m__dirty |= DIRTY_VIEWPORT;
}

void c_Canvas::p_SetProjection2d(float left, float right, float top, float bottom, float znear, float zfar) {
    p_FlushPrims();
    bb_math3d_Mat4Ortho(left, right, top, bottom, znear, zfar, m__projMatrix.data());
    m__dirty |= DIRTY_SHADER;
}

void c_Canvas::p_BindTarget() {
    if (m__texture) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m__texture->p_GLFramebuffer()));
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bb_graphics2_defaultFbo));
    }
}

// Brings GL and the shared render state in line with this canvas. The order matters: a changed
// graphics sequence is handled first, then the active canvas is switched and the framebuffer
// bound, then the dirty groups are applied. Returns early when this canvas is already active and
// nothing has changed.
void c_Canvas::p_Validate() {
    const int32_t seq = bb_render_GraphicsSeq();
    // A new sequence number calls for the vertex buffers to be set up again and for all state to
    // be applied afresh.
    if (m__seq != seq) {
        m__seq = seq;
        bb_graphics2_InitVbos();
        if (!m__texture) {
            // These window sizes are provisional: with all bits now dirty, the viewport step below
            // reads them again and takes the framebuffer size for the target.
            m__width = m__twidth = bb_render_DeviceWidth();
            m__height = m__theight = bb_render_DeviceHeight();
        }
        m__dirty = -1;
    }

    if (m__active == this) {
        if (m__dirty == 0) return;
        if (m__dirty & DIRTY_TARGET) p_BindTarget();
    } else {
        // The old canvas flushes while it is still m__active, so its own p_Validate finds itself
        // active and does not call back into this one. The pointer moves only afterwards.
        if (m__active) m__active->p_Flush();
        m__active = this;
        // The other canvas left its own viewport, masks and shared values behind, so nothing this
        // canvas applied earlier can be assumed to hold.
        m__dirty = -1;
        p_BindTarget();
    }

    if (m__dirty & DIRTY_VIEWPORT) {
        // Scales logical units to pixels; it stays 1 for textures. A window 640 wide on a
        // framebuffer 1280 wide gives 2, so a viewport of 10, 20, 100, 50 becomes 20, 40, 200,
        // 100. The ratio of the widths serves both axes.
        float factor = 1.0f;
        if (!m__texture) {
            m__width = bb_render_DeviceWidth();
            m__height = bb_render_DeviceHeight();
            m__twidth = bb_render_FramebufferWidth();
            m__theight = bb_render_FramebufferHeight();
            if (m__width > 0) factor = static_cast<float>(m__twidth) / static_cast<float>(m__width);
        }
        for (int i = 0; i < 4; ++i)
            m__vpx[static_cast<size_t>(i)] =
                static_cast<int32_t>(static_cast<float>(m__viewport[static_cast<size_t>(i)]) * factor);
        if (m__image) {
            m__vpx[0] += m__image->m__x;
            m__vpx[1] += m__image->m__y;
        }
        std::array<int32_t, 4> sc;
        for (int i = 0; i < 4; ++i)
            sc[static_cast<size_t>(i)] =
                static_cast<int32_t>(static_cast<float>(m__scissor[static_cast<size_t>(i)]) * factor);
        // Holds one axis of the scissor inside the viewport: with a viewport 640 pixels wide, the
        // default 0 and 10000 become 0 and 640. The sum is made in 64 bits so that a large size
        // cannot overflow it.
        auto clip = [](int32_t& pos, int32_t& size, int32_t limit) {
            if (pos < 0) pos = 0;
            if (pos > limit) pos = limit;
            if (size < 0) size = 0;
            if (int64_t(pos) + size > limit) size = limit - pos;
        };
        clip(sc[0], sc[2], m__vpx[2]);
        clip(sc[1], sc[3], m__vpx[3]);
        // Moves the scissor from viewport-relative to target pixels, which has to follow the
        // clipping.
        sc[0] += m__vpx[0];
        sc[1] += m__vpx[1];
        m__scx = sc;
        // GL counts window rows from the bottom, so y is turned over: in a framebuffer 480 high, y
        // 20 with height 100 becomes 480 - 120 = 360. Texture targets are not turned over; the
        // projection step below makes the same distinction.
        if (!m__texture) {
            m__vpx[1] = m__theight - (m__vpx[1] + m__vpx[3]);
            m__scx[1] = m__theight - m__scx[1] - m__scx[3];
        }
        glViewport(m__vpx[0], m__vpx[1], m__vpx[2], m__vpx[3]);
        // glClear ignores the viewport. With the scissor test off, m__clsScissor therefore records
        // that the viewport is smaller than the target and p_Clear2 must confine the clear itself.
        // In the other branch the scissor already does that.
        if (m__scx == m__vpx) {
            glDisable(GL_SCISSOR_TEST);
            m__clsScissor = m__vpx[0] != 0 || m__vpx[1] != 0 || m__vpx[2] != m__twidth || m__vpx[3] != m__theight;
        } else {
            glEnable(GL_SCISSOR_TEST);
            glScissor(m__scx[0], m__scx[1], m__scx[2], m__scx[3]);
            m__clsScissor = false;
        }
    }

    // The bb_graphics2_rs_ values are shared by all canvases, so this group is rewritten whenever
    // the active canvas changes as well as when a matrix does.
    if (m__dirty & DIRTY_SHADER) {
        bb_graphics2_rs_program = nullptr;
        bb_graphics2_rs_clipPosScale[1] = m__texture ? 1.0f : -1.0f;
        if (m__texture) {
            bb_graphics2_rs_projMatrix = m__projMatrix;
        } else {
            bb_math3d_Mat4Multiply(bb_graphics2_flipYMatrix.data(), m__projMatrix.data(),
                                   bb_graphics2_rs_projMatrix.data());
        }
        // Needs the projection chosen just above, since the combined matrix is built from it.
        bb_math3d_Mat4Multiply(m__viewMatrix.data(), m__modelMatrix.data(), bb_graphics2_rs_modelViewMatrix.data());
        bb_math3d_Mat4Multiply(bb_graphics2_rs_projMatrix.data(), bb_graphics2_rs_modelViewMatrix.data(),
                               bb_graphics2_rs_modelViewProjMatrix.data());
        bb_graphics2_rs_ambientLight = m__ambientLight;
        bb_graphics2_rs_fogColor = m__fogColor;
        bb_graphics2_rs_numLights = 0;
        for (const auto& light : m__lights) {
            // Lights in use are packed without gaps: if just lights 0 and 2 have a type, light 2
            // fills slot 1, at indices 4 to 7. The fourth vector component carries the range
            // instead of the transformed w.
            if (!light || light->m_type == 0) continue;
            bb_math3d_Mat4Transform(m__viewMatrix.data(), light->m_vector.data(), light->m_tvector.data());
            const size_t at = static_cast<size_t>(bb_graphics2_rs_numLights) * 4;
            for (size_t k = 0; k < 4; ++k) bb_graphics2_rs_lightColors[at + k] = light->m_color[k];
            bb_graphics2_rs_lightVectors[at + 0] = light->m_tvector[0];
            bb_graphics2_rs_lightVectors[at + 1] = light->m_tvector[1];
            bb_graphics2_rs_lightVectors[at + 2] = light->m_tvector[2];
            bb_graphics2_rs_lightVectors[at + 3] = light->m_range;
            ++bb_graphics2_rs_numLights;
        }
        bb_graphics2_rs_shadowTexture =
            m__shadowMap && m__shadowMap->m__material ? m__shadowMap->m__material->p_ColorTexture() : nullptr;
        bb_graphics2_rs_blend = -1;
    }

    if (m__dirty & DIRTY_LINEWIDTH) glLineWidth(m__lineWidth);
    if (m__dirty & DIRTY_COLORMASK) glColorMask(m__colorMask[0], m__colorMask[1], m__colorMask[2], m__colorMask[3]);
    m__dirty = 0;
}

// Returns without validating when nothing is recorded, so callers that need the target bound must
// call p_Validate themselves. Otherwise state is applied before drawing, and the list is reset
// after it.
void c_Canvas::p_FlushPrims() {
    if (m__writeOffset == 0) return;
    p_Validate();
    p_Render2();
    p_Reset();
}

// For the window this just draws. For a managed texture it also refreshes the copy of the pixels
// in m_data, and it updates the mipmaps of managed and other textures alike. p_Validate runs again
// because the framebuffer must be bound even if no primitives were pending.
void c_Canvas::p_Flush() {
    p_FlushPrims();
    if (!m__texture) return;
    if (m__texture->m_flags & c_Texture::MANAGED) {
        p_Validate();
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, m__twidth, m__theight);
        auto& data = m__texture->m_data;
        const size_t needed = static_cast<size_t>(m__twidth) * static_cast<size_t>(m__theight) * 4u;
        // Read back only if m_data can hold the whole texture at 4 bytes a pixel; 256 by 128 needs
        // 131072 bytes.
        if (data.size() >= needed) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            if (m__width == m__twidth && m__height == m__theight) {
                glReadPixels(0, 0, m__twidth, m__theight, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
            } else if (m__image) {
                const int32_t ix = m__image->m__x, iy = m__image->m__y;
                const int32_t w = std::min(m__width, m__twidth - ix);
                // Reads the image's rows one at a time to their places in the whole texture's
                // data, leaving the pixels around them alone. In a texture 256 wide, an image at
                // 10, 5 starts at byte (10 + 256 * 5) * 4 = 5160. Rows and columns past the
                // texture's edges are left out.
                for (int32_t r = 0; r < m__height && iy + r < m__theight; ++r) {
                    if (ix < 0 || iy + r < 0 || w <= 0) continue;
                    glReadPixels(ix, iy + r, w, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                                 data.data() + (static_cast<size_t>(ix) +
                                                static_cast<size_t>(m__twidth) * static_cast<size_t>(iy + r)) *
                                                   4u);
                }
            }
        }
        // The scissor and viewport were changed behind p_Validate's back, so it has to set them
        // again.
        m__dirty |= DIRTY_VIEWPORT;
    }
    m__texture->p_UpdateMipmaps();
}

// Pending primitives are drawn before the clear, keeping the order of the calls. The explicit
// p_Validate covers the case where there were none.
void c_Canvas::p_Clear2(float r, float g, float b, float a) {
    p_FlushPrims();
    p_Validate();
    if (m__clsScissor) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(m__vpx[0], m__vpx[1], m__vpx[2], m__vpx[3]);
    }
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    // Puts the scissor test back as p_Validate left it, so no dirty bit is needed.
    if (m__clsScissor) glDisable(GL_SCISSOR_TEST);
}

// Splits a 0xRRGGBB value: 0xFF8000 gives 1, about 0.502 and 0. The top byte is ignored and alpha
// is 1.
void c_Canvas::p_Clear4(int32_t rgb) {
    const uint32_t v = static_cast<uint32_t>(rgb);
    p_Clear2(static_cast<float>((v >> 16) & 0xff) / 255.0f, static_cast<float>((v >> 8) & 0xff) / 255.0f,
             static_cast<float>(v & 0xff) / 255.0f, 1.0f);
}

// Draws another list through this canvas, under its current transform and color. An identity
// transform with white needs no change of matrix or color, so it skips the shader state being
// rebuilt twice.
void c_Canvas::p_RenderDrawList(const Ref<c_DrawList>& list) {
    if (!list) return;
    const bool identity = m__ix == 1 && m__iy == 0 && m__jx == 0 && m__jy == 1 && m__tx == 0 && m__ty == 0;
    const bool white = m__color[0] == 1 && m__color[1] == 1 && m__color[2] == 1 && m__color[3] == 1;
    if (identity && white) {
        p_FlushPrims();
        p_Validate();
        list->p_Render2();
        return;
    }
    // The 2D transform as a 4 by 4 matrix stored by columns, which puts the translation at indices
    // 12 and 13.
    std::array<float, 16> local = {m__ix, m__iy, 0, 0, m__jx, m__jy, 0, 0, 0, 0, 1, 0, m__tx, m__ty, 0, 1};
    std::array<float, 16> scratch;
    bb_math3d_Mat4Multiply(m__modelMatrix.data(), local.data(), scratch.data());
    // Has to come before the model matrix changes, or this canvas's own pending primitives would
    // be drawn with the combined one.
    p_FlushPrims();
    const std::array<float, 16> saved = m__modelMatrix;
    m__modelMatrix = scratch;
    const float a = m__color[3];
    // The color is multiplied by its alpha: 1, 0.5, 0 with alpha 0.5 becomes 0.5, 0.25, 0 and 0.5.
    bb_graphics2_rs_globalColor = {m__color[0] * a, m__color[1] * a, m__color[2] * a, a};
    m__dirty |= DIRTY_SHADER;
    p_Validate();
    list->p_Render2();
    m__modelMatrix = saved;
    bb_graphics2_rs_globalColor = {1, 1, 1, 1};
    // The shared matrices still hold the combined transform; this makes the next p_Validate
    // rebuild them from the restored one.
    m__dirty |= DIRTY_SHADER;
}

// The push and pop confine the extra transform to this one list.
void c_Canvas::p_RenderDrawList2(const Ref<c_DrawList>& list, float x, float y, float deg, float sx, float sy) {
    p_PushMatrix();
    p_TranslateRotateScale(x, y, deg, sx, sy);
    p_RenderDrawList(list);
    p_PopMatrix();
}

// Coordinates count from the corner of the whole target; an image's offset in its texture is not
// added. offset and stride are in bytes, and a stride of 0 means rows without gaps.
void c_Canvas::p_ReadPixels(int32_t x, int32_t y, int32_t w, int32_t h, std::vector<uint8_t>& buffer, int32_t offset,
                            int32_t stride) {
    p_FlushPrims();
    if (x < 0 || y < 0 || w < 0 || h < 0 || int64_t(x) + w > m__twidth || int64_t(y) + h > m__theight) {
        bb_printlog_PrintError(true, "ReadPixels rectangle outside the target");
        return;
    }
    if (w == 0 || h == 0) return;
    const int64_t rowBytes = int64_t(w) * 4;
    const int64_t step = stride == 0 ? rowBytes : stride;
    // The last row needs just its own pixels, not a full stride: 10 by 3 pixels with a stride of
    // 64 need 64 * 2 + 40 = 168 bytes. A stride shorter than a row, negative ones included, is
    // refused.
    if (offset < 0 || step < rowBytes || offset + step * (h - 1) + rowBytes > int64_t(buffer.size())) {
        bb_printlog_PrintError(true, "ReadPixels buffer too short");
        return;
    }
    p_Validate();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows without gaps are read in one call; otherwise each row is read alone and the bytes
    // between rows stay as they were.
    if (step == rowBytes) {
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data() + offset);
    } else {
        for (int32_t row = 0; row < h; ++row)
            glReadPixels(x, y + row, w, 1, GL_RGBA, GL_UNSIGNED_BYTE, buffer.data() + offset + step * row);
    }
}
