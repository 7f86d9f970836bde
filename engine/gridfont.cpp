/*
 * Builds a bitmap font from a strip image and measures text with it. Loading checks the image
 * width, has the grid function turn its size into glyphs keyed by character code, and bundles
 * image and glyphs into a font. Measuring decodes the text into codes and looks each one up in
 * that map, so characters without a glyph contribute nothing.
 */
#include "engine/gridfont.h"

#include <algorithm>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/image2.h"

// The draw offsets are not parameters and keep their default of 0.
Ref<c_Glyph2> c_Glyph2::m_new(int32_t page, int32_t code, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t advance) {
    auto g = bb_New<c_Glyph2>();
    g->m_page = page;
    g->m_code = code;
    g->m_x = x;
    g->m_y = y;
    g->m_width = width;
    g->m_height = height;
    g->m_advance = advance;
    return g;
}

Ref<c_Font2> c_Font2::m_new(std::vector<Ref<c_Image2>> pages, int32_t pageCount,
                            std::map<int32_t, Ref<c_Glyph2>> glyphs, int32_t firstChar, float height) {
    auto f = bb_New<c_Font2>();
    f->m__pages = std::move(pages);
    f->m__pageCount = pageCount;
    f->m__glyphs = std::move(glyphs);
    f->m__firstChar = firstChar;
    f->m__height = height;
    return f;
}

// Works from numbers alone, without the image itself. A width of 970 for 96 characters gives cells
// of 10 and leaves the last 10 pixels unused. A count below 1, or a width below count, gives an
// empty map.
std::map<int32_t, Ref<c_Glyph2>> c_Font2::m_GridGlyphs(int32_t imageWidth, int32_t imageHeight, int32_t firstChar,
                                                       int32_t count, bool padded) {
    std::map<int32_t, Ref<c_Glyph2>> glyphs;
    if (count < 1) return glyphs;
    const int32_t cw = imageWidth / count;
    if (cw < 1) return glyphs;
    // This is never less than count, as cw was rounded down, so i / columns is 0 and the glyphs
    // stay in a single row.
    const int32_t columns = imageWidth / cw;
    const int32_t ch = imageHeight;
    const int32_t p = padded ? 1 : 0;
    for (int32_t i = 0; i < count; ++i) {
        // Padding trims one pixel from every side of the cell. The advance is the trimmed width
        // too, so a padded cell of 10 moves the pen by 8.
        auto g = c_Glyph2::m_new(0, firstChar + i, p + cw * (i % columns), p + ch * (i / columns), cw - 2 * p,
                                 ch - 2 * p, cw - 2 * p);
        glyphs[firstChar + i] = g;
    }
    return glyphs;
}

Ref<c_Font2> c_Font2::m_Load(const std::string& path, int32_t firstChar, int32_t count, bool padded) {
    auto image = c_Image2::m_Load(path, 0.5f, 0.5f, 3, nullptr);
    if (!image) return nullptr;
    // This check guarantees cells at least one pixel wide, so the grid below cannot come back
    // empty.
    if (count < 1 || image->p_Width() < count) {
        bb_printlog_PrintError(
            true, "Font image " + path + " is narrower than its " + bb_text_FromInt(count) + " characters");
        return nullptr;
    }
    auto glyphs = m_GridGlyphs(image->p_Width(), image->p_Height(), firstChar, count, padded);
    // Matches the height given to each glyph, so empty text measures as tall as text with known
    // characters.
    const float height = static_cast<float>(image->p_Height() - 2 * (padded ? 1 : 0));
    return m_new({image}, 1, std::move(glyphs), firstChar, height);
}

Ref<c_Glyph2> c_Font2::p_GetGlyph(int32_t code) const {
    auto it = m__glyphs.find(code);
    return it != m__glyphs.end() ? it->second : nullptr;
}

// Sums the advances with no line handling: a newline is looked up like any other code, and in a
// font starting at 32 it adds nothing.
float c_Font2::p_TextWidth(const std::string& text) const {
    int64_t width = 0;
    for (uint32_t code : bb_text_Decode(text)) {
        if (code > 0x7fffffffu) continue;
        if (auto g = p_GetGlyph(static_cast<int32_t>(code))) width += g->m_advance;
    }
    return static_cast<float>(width);
}

float c_Font2::p_TextHeight(const std::string& text) const {
    if (text.empty()) return m__height;
    // Stays 0 when none of the characters has a glyph; only empty text falls back to the font's
    // height.
    int32_t height = 0;
    for (uint32_t code : bb_text_Decode(text)) {
        if (code > 0x7fffffffu) continue;
        if (auto g = p_GetGlyph(static_cast<int32_t>(code))) height = std::max(height, g->m_height);
    }
    return static_cast<float>(height);
}
