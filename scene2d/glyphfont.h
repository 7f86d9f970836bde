// Bitmap fonts in the BMFont XML form, with their PNG page images: the fonts
// of all interface text (labels, text boxes, text sprites, layer text).
//
// A font is loaded once (through the font cache below) and then only read:
// glyph metrics, kerning pairs, text width and height, the layout of a text
// into glyph rectangles, and drawing those rectangles onto a draw list.
//
// Coordinates: (x, y) given to the layout and to drawing is the top left of
// the line; a glyph's rectangle is placed at pen + (xoffset, yoffset), so
// yoffset counts from the top of the line and `m_base` is the baseline's
// distance from that top. Texts are one line: the callers (labels, text
// boxes) split lines themselves.
//
// Characters the font has no glyph for (control characters, line breaks,
// symbols outside the font's range) are skipped: they draw nothing, add no
// width and do not break kerning, so the glyphs on both sides of one are
// kerned as if it were not there. Measuring and drawing agree on this.
//
// Loading never throws and never ends the program. A missing or unreadable
// XML file, or one that yields no glyph at all, gives no font (null). A font
// with faults (an XML text cut short, a page image that is missing, glyphs
// whose rectangle lies outside their page, attributes that are not numbers)
// keeps everything that is sound and is reported in one logged error line
// naming the file and each fault. Drawing never logs.
#pragma once

#include "core/object.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class c_DrawList;
class c_Image2;

// One glyph of a font: its rectangle in a page image and its metrics.
class c_GlyphChar {
public:
    int32_t m_id = 0;                      // character code (Unicode)
    int32_t m_x = 0, m_y = 0;              // top left of the rectangle in the page image
    int32_t m_width = 0, m_height = 0;     // rectangle size; 0 for glyphs with no ink (space)
    int32_t m_xoffset = 0, m_yoffset = 0;  // rectangle position relative to the pen and the line top
    int32_t m_xadvance = 0;                // pen movement after the glyph
    int32_t m_page = 0;                    // index into the font's pages
};

// One page image of a font.
class c_GlyphPage {
public:
    int32_t m_id = 0;
    std::string m_file;  // the file name as the XML gives it
    std::string m_path;  // the XML file's folder joined with m_file
    // Size of the image as found at load time; 0 when it could not be read
    // (the page is then missing: its glyphs still measure but do not draw).
    int32_t m_width = 0, m_height = 0;
    // The drawable image, made on the first draw (drawing needs a GL
    // context, loading and measuring do not).
    Ref<c_Image2> m_image;
    bool m_imageTried = false;
};

// One glyph rectangle of a laid-out text: where it goes and where it comes from.
class c_GlyphQuad {
public:
    int32_t m_page = 0;
    float m_x = 0, m_y = 0;  // top left on the draw list (before its transform)
    int32_t m_width = 0, m_height = 0;
    int32_t m_srcX = 0, m_srcY = 0;  // top left in the page image
};

class c_GlyphFont : public c_Object {
public:
    // Largest offset, advance or kerning amount a font may carry, and the
    // largest page count; anything beyond is a broken file, not a font.
    static constexpr int32_t m_MAX_METRIC = 4096;
    static constexpr int32_t m_MAX_PAGES = 64;

    std::string m_path;  // the XML file the font came from
    std::string m_face;  // face name from <info>, for messages
    int32_t m_size = 0;  // nominal size from <info>
    int32_t m_lineHeight = 0;
    int32_t m_base = 0;
    int32_t m_scaleW = 0, m_scaleH = 0;  // page size that <common> declares
    std::vector<c_GlyphPage> m_pages;

    c_GlyphFont() = default;
    c_GlyphFont(const c_GlyphFont&) = delete;  // keeps the glyph look-up table valid
    c_GlyphFont& operator=(const c_GlyphFont&) = delete;

    // Loads the font described by the XML file at path (data path rules of
    // the host: a bare relative path is in the data folder). When the last
    // part of the path has no extension, ".xml" is added, so the cache's
    // "gfx/fonts/devarorav" finds "gfx/fonts/devarorav.xml". Page images are
    // looked for in the XML file's folder. Null when no usable font results.
    static Ref<c_GlyphFont> m_Load(const std::string& path);

    // The glyph of a character code, or null when the font has none. The
    // pointer stays valid as long as the font.
    const c_GlyphChar* p_GetGlyph(int32_t code) const;
    // Kerning added to the pen between the two characters (0 for no pair).
    int32_t p_GetKerning(int32_t first, int32_t second) const;
    int32_t p_GlyphCount() const { return static_cast<int32_t>(m_glyphs.size()); }
    int32_t p_KerningCount() const { return static_cast<int32_t>(m_kernings.size()); }

    // Width of a one-line text in whole pixels: the advances of its glyphs
    // plus the kerning between neighbours.
    int32_t p_TextWidth(const std::string& text) const;
    // Height of a text in whole pixels, measured from the line top: the
    // largest yoffset + height over its glyphs; the line height for the
    // empty text; 0 when no character of the text has a glyph.
    int32_t p_TextHeight(const std::string& text) const;

    // The glyph rectangles of a text whose line top-left is (x, y). Glyphs
    // without ink (spaces) and glyphs of pages whose image is missing take
    // their advance but give no rectangle.
    std::vector<c_GlyphQuad> p_Layout(const std::string& text, float x, float y) const;

    // Draws a text onto a draw list with the list's current colour and
    // transform, line top-left at (x, y). Page images are loaded on the
    // first draw; a page that fails to load is reported once and its glyphs
    // are skipped from then on.
    void p_DrawText(c_DrawList& list, const std::string& text, float x, float y);
    // The drawable image of a page (loaded on first use; null when it
    // cannot be loaded). Needs the renderer set up (a GL context).
    const Ref<c_Image2>& p_PageImage(int32_t page);

private:
    std::unordered_map<uint32_t, c_GlyphChar> m_glyphs;
    std::array<const c_GlyphChar*, 256> m_latin{};  // fast look-up for codes below 256
    std::unordered_map<uint64_t, int32_t> m_kernings;

    friend class c_GlyphFontLoader;
};

// The font cache the canvas keeps (`c_ZelCanvas::m_LoadGlyphFont`): when
// `loadedFonts` has no entry for name, logs "Loading font file '" + path +
// "'" with path = fontPath + name, loads the font and stores it under name;
// then returns the stored font. A font that could not be loaded is stored as
// null too, so every name is loaded (and reported) at most once; callers
// treat a null font as "no font" and fall back to the default text drawing.
Ref<c_GlyphFont> bb_glyphfont_LoadGlyphFont(std::map<std::string, Ref<c_GlyphFont>>& loadedFonts,
                                            const std::string& fontPath, const std::string& name);
