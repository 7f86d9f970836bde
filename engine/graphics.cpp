/*
 * Measures text with a grid font without drawing anything. A static initializer registers the
 * device hooks; when the host creates the device, the default font is loaded into the shared
 * context, and the text functions then answer from that context's current font. Images carry only
 * their dimensions here, from which the glyph cells are worked out.
 */
#include "engine/graphics.h"

#include <algorithm>
#include <vector>

#include "core/text.h"
#include "engine/app.h"
#include "engine/render_host.h"

Ref<c_GraphicsContext> bb_graphics_context = bb_New<c_GraphicsContext>();
Ref<HostGraphics> bb_graphics_device;

namespace {

// The host makes the device when the game starts (and with it the default
// font) and lets it refresh its sizes around every render.
[[maybe_unused]] const bool g_hooked = [] {
    bb_app_deviceHooks.createGraphics = [] {
        bb_graphics_device = bb_New<HostGraphics>();
        // Selecting the default font here means text can be measured as soon as the device exists.
        bb_graphics_SetFont(nullptr);
        return bb_graphics_device;
    };
    bb_app_deviceHooks.beginRender = [](HostGraphics& g) { g.BeginRender(); };
    bb_app_deviceHooks.endRender = [](HostGraphics& g) { g.EndRender(); };
    return true;
}();

}  // namespace

HostGraphics::HostGraphics() { BeginRender(); }

int32_t HostGraphics::BeginRender() {
    m_deviceWidth = bb_render_DeviceWidth();
    m_deviceHeight = bb_render_DeviceHeight();
    m_framebufferWidth = bb_render_FramebufferWidth();
    m_framebufferHeight = bb_render_FramebufferHeight();
    // Framebuffer pixels per device unit: a 2560 pixel framebuffer on a 1280 wide device gives 2.
    // A zero device width gives 1 instead of a division by zero.
    m_ratio = m_deviceWidth > 0 ? static_cast<float>(m_framebufferWidth) / static_cast<float>(m_deviceWidth) : 1.0f;
    return 0;
}

Ref<c_Image> bb_graphics_LoadImage(const std::string& path, int32_t frames, int32_t flags) {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    if (!bb_render_LoadImagePixels(bb_render_FixDataPath(path), pixels, width, height)) return nullptr;
    auto image = bb_New<c_Image>();
    // The stored width is that of one frame, with frame counts below 1 treated as 1; the decoded
    // pixels are dropped on return.
    image->m_width = width / std::max(frames, 1);
    image->m_height = height;
    return image;
}

// Cuts the image into count equal cells, left to right, with codes rising from firstChar. A 960 by
// 16 image with 96 padded characters from 32 has cells 10 wide; code 65 is index 33, so its glyph
// starts at x 331, y 1 and measures 8 by 14.
Ref<c_Font> c_Font::m_FromImage(const Ref<c_Image>& image, int32_t firstChar, int32_t count, bool padded) {
    if (!image || count < 1) return nullptr;
    const int32_t cellWidth = image->m_width / count;
    if (cellWidth < 1) return nullptr;
    // Rounding cellWidth down means columns is at least count, so the row index i / columns stays
    // 0 and all glyphs lie in one row.
    const int32_t columns = image->m_width / cellWidth;
    const int32_t pad = padded ? 1 : 0;
    auto font = bb_New<c_Font>();
    font->m_image = image;
    for (int32_t i = 0; i < count; ++i) {
        auto g = bb_New<c_Glyph>();
        g->m_char = firstChar + i;
        g->m_x = pad + cellWidth * (i % columns);
        g->m_y = pad + image->m_height * (i / columns);
        g->m_width = cellWidth - 2 * pad;
        g->m_height = image->m_height - 2 * pad;
        g->m_advance = g->m_width;
        font->m_glyphs[firstChar + i] = g;
    }
    font->m_height = static_cast<float>(image->m_height - 2 * pad);
    font->m_firstChar = firstChar;
    return font;
}

Ref<c_Font> c_Font::m_Load(const std::string& path, int32_t firstChar, int32_t count, bool padded) {
    // One frame is requested so that the image width covers the whole strip of characters.
    return m_FromImage(bb_graphics_LoadImage(path, 1, c_Image::m_DefaultFlags), firstChar, count, padded);
}

float c_Font::p_TextWidth(const std::string& text) const {
    int64_t width = 0;
    for (uint32_t code : bb_text_Decode(text)) {
        if (code > 0x7fffffffu) continue;
        auto it = m_glyphs.find(static_cast<int32_t>(code));
        if (it != m_glyphs.end()) width += it->second->m_advance;
    }
    return static_cast<float>(width);
}

// Empty text gives the font's nominal height, while text whose characters all lack glyphs gives 0.
float c_Font::p_TextHeight(const std::string& text) const {
    if (text.empty()) return m_height;
    int32_t height = 0;
    for (uint32_t code : bb_text_Decode(text)) {
        if (code > 0x7fffffffu) continue;
        auto it = m_glyphs.find(static_cast<int32_t>(code));
        if (it != m_glyphs.end()) height = std::max(height, it->second->m_height);
    }
    return static_cast<float>(height);
}

void bb_graphics_SetFont(const Ref<c_Font>& font) {
    if (!bb_graphics_context) bb_graphics_context = bb_New<c_GraphicsContext>();
    if (font) {
        bb_graphics_context->m_font = font;
        return;
    }
    // A failed load leaves the default font null, so the next call with null tries again; until a
    // font is set, the measuring functions return 0.
    if (!bb_graphics_context->m_defaultFont) {
        bb_graphics_context->m_defaultFont = c_Font::m_Load("nacre_font.png", 32, 96, true);
    }
    bb_graphics_context->m_font = bb_graphics_context->m_defaultFont;
}

float bb_graphics_TextWidth(const std::string& text) {
    if (!bb_graphics_context || !bb_graphics_context->m_font) return 0;
    return bb_graphics_context->m_font->p_TextWidth(text);
}

float bb_graphics_TextHeight() {
    if (!bb_graphics_context || !bb_graphics_context->m_font) return 0;
    // The empty string selects the font's own height, independent of any text.
    return bb_graphics_context->m_font->p_TextHeight("");
}
