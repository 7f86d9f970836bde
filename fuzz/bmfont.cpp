// Bitmap-font descriptions (BMFont XML): any text gives no font or a font
// with at least one glyph, whose laid-out glyph rectangles all lie inside
// their page images. The font file sits in a folder of its own beside one
// page image, "page.png" (64 by 64 pixels).
#include <filesystem>
#include <fstream>

#include "fuzz_support.h"
#include "scene2d/glyphfont.h"

namespace fs = std::filesystem;

namespace {

const fs::path& folder() {
    static const fs::path made = [] {
        const fs::path& dir = vt_fuzz::TempFolder();
        fs::copy_file(fs::path(VT_SOURCE_DIR) / "data/gfx/effects/spark.png", dir / "page.png");
        return dir;
    }();
    return made;
}

// Every character the font may have below 256, then a few beyond.
std::string sampleText() {
    std::string text;
    for (uint32_t c = 1; c < 0x80; ++c) text += char(c);
    text += "\xC3\xA9\xC3\xBF\xE2\x82\xAC\xF0\x9F\x98\x80";
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path file = folder() / "font.xml";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Ref<c_GlyphFont> font = c_GlyphFont::m_Load(file.string());
    if (!font) return 0;
    FUZZ_CHECK(font->p_GlyphCount() > 0, "a font without glyphs");
    FUZZ_CHECK(font->m_pages.size() <= size_t(c_GlyphFont::m_MAX_PAGES), "too many pages");

    static const std::string text = sampleText();
    font->p_TextWidth(text);
    font->p_TextHeight(text);
    for (const c_GlyphQuad& q : font->p_Layout(text, 0.0f, 0.0f)) {
        FUZZ_CHECK(q.m_page >= 0 && size_t(q.m_page) < font->m_pages.size(), "quad of an unknown page");
        const c_GlyphPage& page = font->m_pages[size_t(q.m_page)];
        FUZZ_CHECK(page.m_width > 0 && page.m_height > 0, "quad of a missing page");
        FUZZ_CHECK(q.m_width > 0 && q.m_height > 0, "quad without ink");
        FUZZ_CHECK(q.m_srcX >= 0 && q.m_srcY >= 0 && int64_t(q.m_srcX) + q.m_width <= page.m_width &&
                       int64_t(q.m_srcY) + q.m_height <= page.m_height,
                   "glyph rectangle outside its page");
    }
    return 0;
}
