/*
 * Loads a bitmap font from XML into glyph, kerning and page tables, and turns texts into placed
 * glyph rectangles. m_Load resolves the path and passes the bytes to a loader that fills the font
 * section by section, collecting faults as it goes. Measuring and layout then walk a text the same
 * way: look up the glyph, add the kerning to the last glyph found, then add the advance. Drawing
 * takes its rectangles from the layout and creates page images on demand, which is the one change
 * made to a font after loading.
 */
#include "scene2d/glyphfont.h"

#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"
#include "engine/drawlist.h"
#include "engine/graphics2.h"
#include "engine/image2.h"

#include <stb/stb_image.h>
#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// ---- file access -----------------------------------------------------------

bool readFileBytes(const std::string& path, std::vector<uint8_t>& out) {
    // An empty file counts as unreadable.
    return bb_data_LoadData(path, out) && !out.empty();
}

// The folder part of a path, without its last "/".
std::string folderOf(const std::string& path) {
    // "gfx/fonts/a.xml" gives "gfx/fonts"; a path without a slash gives ".", the current folder.
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A dot counts when it comes after the last slash. "gfx.v2/title" therefore has no extension and
// gets ".xml" from m_Load, while "title.fnt" is kept as it is.
bool lastPartHasExtension(const std::string& path) {
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// A page file name comes from the font file: it must stay in the font's
// folder (no "..", no absolute path, no scheme). Checked here as well as by
// the host's checked join so the fault lands in the font's one report.
bool pageNameIsSafe(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
    std::string part;
    std::istringstream ss(name);
    // Whole parts are compared, so "a..b.png" and "sub/page.png" pass while "sub/../page.png" is
    // refused. The split knows just "/", which is why any backslash is refused below.
    while (std::getline(ss, part, '/'))
        if (part == "..") return false;
    return name.find('\\') == std::string::npos;
}

// ---- attribute reading -----------------------------------------------------

// A whole decimal integer attribute; false when absent or not a number.
bool readInt(const pugi::xml_node& node, const char* name, int32_t& out) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return false;
    const char* s = a.value();
    const char* end = s + std::strlen(s);
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (*s == '+') ++s;
    int64_t v = 0;
    auto res = std::from_chars(s, end, v);
    // Parsing must reach the end of the value: "12px" and "1.5" stop early and are refused, and an
    // empty value is an error.
    if (res.ec != std::errc() || res.ptr != end) return false;
    // Parsed in 64 bits so that a number too large for int32_t is refused instead of cut. On every
    // false return, out keeps its earlier value.
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool inMetricRange(int32_t v) { return v >= -c_GlyphFont::m_MAX_METRIC && v <= c_GlyphFont::m_MAX_METRIC; }

// Packs an ordered pair into one key, the first code in the upper 32 bits. The pair 65, 86 gives
// 65 * 2^32 + 86, which differs from the key of 86, 65.
uint64_t kerningKey(uint32_t first, uint32_t second) { return (static_cast<uint64_t>(first) << 32) | second; }

// Keeps a 64-bit sum of advances from wrapping when it is returned as int32_t: it stops at the
// nearest limit.
int32_t clampToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

// Builds a font from its XML file, collecting every fault into one report.
class c_GlyphFontLoader {
public:
    // Keeps a reference, so the font must outlive the loader.
    explicit c_GlyphFontLoader(c_GlyphFont& font) : m_font(font) {}

    void p_Load(const std::vector<uint8_t>& xmlText) {
        pugi::xml_document doc;
        pugi::xml_parse_result parsed = doc.load_buffer(xmlText.data(), xmlText.size());
        if (!parsed) {
            // pugixml keeps what it read before the fault; use it.
            m_faults.push_back(std::string("XML error at byte ") + bb_text_FromInt(parsed.offset) + ": " +
                               parsed.description());
        }
        pugi::xml_node root = doc.child("font");
        if (!root) {
            m_faults.push_back("no <font> element");
            return;
        }
        // The order matters: readChars checks each glyph against the pages and, where a page image
        // has no known size, against the scaleW and scaleH read from <common>.
        readInfo(root.child("info"));
        readCommon(root.child("common"));
        readPages(root.child("pages"));
        readChars(root.child("chars"));
        readKernings(root.child("kernings"));
    }

    const std::vector<std::string>& p_Faults() const { return m_faults; }

private:
    c_GlyphFont& m_font;
    std::vector<std::string> m_faults;

    void readInfo(const pugi::xml_node& info) {
        if (!info) return;  // descriptive only
        m_font.m_face = info.attribute("face").value();
        int32_t size = 0;
        // A missing or malformed size is not a fault; m_size stays 0.
        if (readInt(info, "size", size)) m_font.m_size = size;
    }

    void readCommon(const pugi::xml_node& common) {
        if (!common) {
            m_faults.push_back("no <common> element (line height and base unknown)");
            return;
        }
        struct Field {
            const char* name;
            int32_t* target;
            int32_t max;
        } fields[] = {
            {"lineHeight", &m_font.m_lineHeight, c_GlyphFont::m_MAX_METRIC},
            {"base", &m_font.m_base, c_GlyphFont::m_MAX_METRIC},
            {"scaleW", &m_font.m_scaleW, 1 << 16},
            {"scaleH", &m_font.m_scaleH, 1 << 16},
        };
        // Each field is checked by itself. A bad one adds a fault and keeps its default of 0,
        // while the others are still read. The limits are inclusive, so scaleW may be 65536.
        for (auto& f : fields) {
            int32_t v = 0;
            if (!readInt(common, f.name, v) || v < 0 || v > f.max) {
                m_faults.push_back(std::string("<common> ") + f.name + " is missing or out of range");
                continue;
            }
            *f.target = v;
        }
    }

    void readPages(const pugi::xml_node& pages) {
        const std::string folder = folderOf(m_font.m_path);
        for (pugi::xml_node p : pages.children("page")) {
            int32_t id = 0;
            std::string file = p.attribute("file").value();
            // The id is checked before it sizes the vector below, so a file cannot make the page
            // table grow beyond m_MAX_PAGES entries.
            if (!readInt(p, "id", id) || id < 0 || id >= c_GlyphFont::m_MAX_PAGES) {
                m_faults.push_back("a page has a missing or out-of-range id");
                continue;
            }
            if (!pageNameIsSafe(file)) {
                m_faults.push_back("page " + bb_text_FromInt(id) + " names the file '" + file +
                                   "', which is not a plain name inside the font's folder");
                continue;
            }
            // Pages may come in any order and leave gaps. If id 2 comes first, the table grows to
            // three entries, and 0 and 1 keep an empty m_file until they are declared.
            if (static_cast<size_t>(id) >= m_font.m_pages.size()) m_font.m_pages.resize(id + 1);
            c_GlyphPage& page = m_font.m_pages[id];
            // A non-empty m_file marks a slot as taken, so the first declaration of an id wins.
            if (!page.m_file.empty()) {
                m_faults.push_back("page " + bb_text_FromInt(id) + " is declared twice");
                continue;
            }
            page.m_id = id;
            // Set before the image is read, so a page whose image is missing still counts as
            // declared and its glyphs remain available for measuring.
            page.m_file = file;
            page.m_path = bb_data_JoinChecked(folder, file);
            std::vector<uint8_t> bytes;
            int w = 0, h = 0, comp = 0;
            // stbi_info_from_memory reads the dimensions without decoding the pixels. On failure
            // the page keeps width and height 0, which p_Layout takes as a sign to make no
            // rectangles for it.
            if (!readFileBytes(page.m_path, bytes) ||
                !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp)) {
                m_faults.push_back("page image '" + page.m_path +
                                   "' is missing or unreadable (its glyphs will not draw)");
                continue;
            }
            page.m_width = w;
            page.m_height = h;
        }
        // Gives undeclared slots their own index as id. Their m_file stays empty, which makes
        // readChars refuse glyphs that name them.
        for (size_t i = 0; i < m_font.m_pages.size(); ++i)
            if (m_font.m_pages[i].m_file.empty()) m_font.m_pages[i].m_id = static_cast<int32_t>(i);
    }

    void readChars(const pugi::xml_node& chars) {
        int32_t skipped = 0;
        for (pugi::xml_node c : chars.children("char")) {
            c_GlyphChar g;
            bool ok = readInt(c, "id", g.m_id) && readInt(c, "x", g.m_x) && readInt(c, "y", g.m_y) &&
                      readInt(c, "width", g.m_width) && readInt(c, "height", g.m_height) &&
                      readInt(c, "xoffset", g.m_xoffset) && readInt(c, "yoffset", g.m_yoffset) &&
                      readInt(c, "xadvance", g.m_xadvance);
            // The page attribute is optional and defaults to 0, but one that is present and
            // malformed rejects the glyph.
            if (ok && c.attribute("page")) ok = readInt(c, "page", g.m_page);
            // 0x10FFFF is the highest Unicode code point. The page index is compared with the
            // table size before it is used to look up the page, so the order of these tests must
            // stay.
            ok = ok && g.m_id >= 0 && g.m_id <= 0x10FFFF && g.m_width >= 0 && g.m_height >= 0 && g.m_x >= 0 &&
                 g.m_y >= 0 && inMetricRange(g.m_xoffset) && inMetricRange(g.m_yoffset) &&
                 inMetricRange(g.m_xadvance) && g.m_width <= c_GlyphFont::m_MAX_METRIC &&
                 g.m_height <= c_GlyphFont::m_MAX_METRIC && g.m_page >= 0 &&
                 static_cast<size_t>(g.m_page) < m_font.m_pages.size() && !m_font.m_pages[g.m_page].m_file.empty();
            // Glyphs without ink, such as a space, have no rectangle to check and may carry any
            // non-negative x and y.
            if (ok && g.m_width > 0 && g.m_height > 0) {
                // Against the image when it was found, else against the page
                // size the font declares.
                const c_GlyphPage& page = m_font.m_pages[g.m_page];
                int64_t pw = page.m_width > 0 ? page.m_width : m_font.m_scaleW;
                int64_t ph = page.m_width > 0 ? page.m_height : m_font.m_scaleH;
                // Summed in 64 bits because x and y have no upper limit of their own. On a page
                // 256 wide, x 246 with width 10 ends at 256 and passes; x 250 ends at 260 and is
                // left out.
                ok = int64_t(g.m_x) + g.m_width <= pw && int64_t(g.m_y) + g.m_height <= ph;
            }
            if (!ok) {
                ++skipped;
                continue;
            }
            // When an id occurs twice, the later sound entry replaces the earlier one.
            m_font.m_glyphs[static_cast<uint32_t>(g.m_id)] = g;
        }
        if (skipped > 0)
            m_faults.push_back(
                bb_text_FromInt(skipped) +
                " glyph(s) left out (missing or bad numbers, unknown page, or rectangle outside the page)");
        // Runs after the map is complete. Pointers to unordered_map elements survive rehashing but
        // not erasure, so glyphs must not be removed once this table is filled.
        for (const auto& [code, glyph] : m_font.m_glyphs)
            if (code < m_font.m_latin.size()) m_font.m_latin[code] = &glyph;
    }

    void readKernings(const pugi::xml_node& kernings) {
        int32_t skipped = 0;
        for (pugi::xml_node k : kernings.children("kerning")) {
            int32_t first = 0, second = 0, amount = 0;
            if (!readInt(k, "first", first) || !readInt(k, "second", second) || !readInt(k, "amount", amount) ||
                first < 0 || second < 0 || !inMetricRange(amount)) {
                ++skipped;
                continue;
            }
            // A zero amount is not stored, since p_GetKerning returns 0 for an absent pair anyway;
            // p_KerningCount therefore leaves such pairs out. The codes need not have glyphs in
            // the font.
            if (amount != 0) m_font.m_kernings[kerningKey(first, second)] = amount;
        }
        if (skipped > 0)
            m_faults.push_back(bb_text_FromInt(skipped) + " kerning pair(s) left out (missing or bad numbers)");
    }
};

Ref<c_GlyphFont> c_GlyphFont::m_Load(const std::string& path) {
    std::string file = bb_data_FixDataPath(lastPartHasExtension(path) ? path : path + ".xml");
    std::vector<uint8_t> text;
    if (!readFileBytes(file, text)) {
        bb_printlog_PrintError(true, "Font file '" + file + "' could not be read");
        return nullptr;
    }
    auto font = bb_New<c_GlyphFont>();
    // Must be set before p_Load, because readPages derives the page folder from it.
    font->m_path = file;
    c_GlyphFontLoader loader(*font);
    loader.p_Load(text);
    // One stored glyph is enough to keep the font. A missing <common>, for example, leaves the
    // line height at 0 and is reported, but does not by itself drop the font.
    bool usable = !font->m_glyphs.empty();
    std::vector<std::string> faults = loader.p_Faults();
    if (!usable) faults.push_back("no usable glyph, font not loaded");
    if (!faults.empty()) {
        std::string msg = "Font file '" + file + "': ";
        for (size_t i = 0; i < faults.size(); ++i) msg += (i ? "; " : "") + faults[i];
        bb_printlog_PrintError(true, msg);
    }
    return usable ? font : nullptr;
}

const c_GlyphChar* c_GlyphFont::p_GetGlyph(int32_t code) const {
    // For codes below 256 the table is the final answer: null means no glyph, and the map is not
    // searched.
    if (code >= 0 && static_cast<uint32_t>(code) < m_latin.size()) return m_latin[code];
    // A negative code becomes a value above 0x10FFFF when cast, which readChars does not store, so
    // the search finds nothing.
    auto it = m_glyphs.find(static_cast<uint32_t>(code));
    return it == m_glyphs.end() ? nullptr : &it->second;
}

int32_t c_GlyphFont::p_GetKerning(int32_t first, int32_t second) const {
    if (m_kernings.empty() || first < 0 || second < 0) return 0;
    auto it = m_kernings.find(kerningKey(static_cast<uint32_t>(first), static_cast<uint32_t>(second)));
    return it == m_kernings.end() ? 0 : it->second;
}

int32_t c_GlyphFont::p_TextWidth(const std::string& text) const {
    int64_t width = 0;
    int32_t prev = -1;
    for (uint32_t code : bb_text_Decode(text)) {
        const c_GlyphChar* g = p_GetGlyph(static_cast<int32_t>(code));
        if (!g) continue;
        // With advances of 10 and 9 and a kerning of -2 between the two glyphs, the width runs 10,
        // 8, 17. Here -1 in prev means no glyph has been met yet.
        if (prev >= 0) width += p_GetKerning(prev, g->m_id);
        width += g->m_xadvance;
        prev = g->m_id;
    }
    return clampToInt32(width);
}

int32_t c_GlyphFont::p_TextHeight(const std::string& text) const {
    if (text.empty()) return m_lineHeight;
    int32_t height = 0;
    bool any = false;
    for (uint32_t code : bb_text_Decode(text)) {
        const c_GlyphChar* g = p_GetGlyph(static_cast<int32_t>(code));
        if (!g) continue;
        int32_t bottom = g->m_yoffset + g->m_height;
        // The first glyph sets the height instead of being compared with 0, so a text whose glyphs
        // all end above the line top gives a negative result: yoffset -12 with height 8 gives -4.
        height = any ? std::max(height, bottom) : bottom;
        any = true;
    }
    return any ? height : 0;
}

std::vector<c_GlyphQuad> c_GlyphFont::p_Layout(const std::string& text, float x, float y) const {
    std::vector<c_GlyphQuad> quads;
    quads.reserve(text.size());
    int64_t pen = 0;
    int32_t prev = -1;
    for (uint32_t code : bb_text_Decode(text)) {
        const c_GlyphChar* g = p_GetGlyph(static_cast<int32_t>(code));
        if (!g) continue;
        if (prev >= 0) pen += p_GetKerning(prev, g->m_id);
        prev = g->m_id;
        // The page index was checked by readChars, so it needs no test here. A page width of 0
        // means its image could not be read at load time.
        if (g->m_width > 0 && g->m_height > 0 && m_pages[g->m_page].m_width > 0) {
            c_GlyphQuad q;
            q.m_page = g->m_page;
            // The pen stays a whole number and x is added last, so spacing does not depend on
            // where the line starts. With x 100, pen 8 after kerning and xoffset 1, the glyph
            // lands at 109.
            q.m_x = x + static_cast<float>(pen + g->m_xoffset);
            q.m_y = y + static_cast<float>(g->m_yoffset);
            q.m_width = g->m_width;
            q.m_height = g->m_height;
            q.m_srcX = g->m_x;
            q.m_srcY = g->m_y;
            quads.push_back(q);
        }
        // Runs for glyphs without a rectangle too, which keeps the pen in step with p_TextWidth.
        pen += g->m_xadvance;
    }
    return quads;
}

// The page must be a valid index into m_pages; it is not checked. The returned reference points
// into that table.
const Ref<c_Image2>& c_GlyphFont::p_PageImage(int32_t page) {
    c_GlyphPage& p = m_pages[page];
    if (!p.m_imageTried) {
        // Set before the load is attempted, so a failed page is neither retried nor logged again
        // on later draws.
        p.m_imageTried = true;
        // Linear filtering: exact at whole-pixel positions, smooth when a
        // text sprite is scaled.
        p.m_image = c_Image2::m_Load(p.m_path, 0, 0, 1, bb_graphics2_fastShader);
        bb_printlog_PrintError(!p.m_image, "Font page image '" + p.m_path + "' could not be loaded for drawing");
    }
    return p.m_image;
}

void c_GlyphFont::p_DrawText(c_DrawList& list, const std::string& text, float x, float y) {
    for (const c_GlyphQuad& q : p_Layout(text, x, y)) {
        const Ref<c_Image2>& image = p_PageImage(q.m_page);
        // The layout already leaves out pages unreadable at load time; this catches an image that
        // could not be created for drawing.
        if (image)
            list.p_DrawRect2(q.m_x, q.m_y, static_cast<float>(q.m_width), static_cast<float>(q.m_height), image,
                             q.m_srcX, q.m_srcY, q.m_width, q.m_height);
    }
}

Ref<c_GlyphFont> bb_glyphfont_LoadGlyphFont(std::map<std::string, Ref<c_GlyphFont>>& loadedFonts,
                                            const std::string& fontPath, const std::string& name) {
    // The key is the name alone. A later call with the same name and another fontPath returns the
    // font stored first.
    auto it = loadedFonts.find(name);
    if (it != loadedFonts.end()) return it->second;
    std::string path = fontPath + name;
    bb_printlog_PrintLog("Loading font file '" + path + "'");
    Ref<c_GlyphFont> font = c_GlyphFont::m_Load(path);
    // Stored even when null, so find() succeeds next time and the failed load is not repeated.
    loadedFonts[name] = font;
    return font;
}
