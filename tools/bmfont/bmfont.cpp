// bmfont: renders a TrueType font into a bitmap font for the game.
//
// Output: <out>/<name>.xml, a BMFont description in XML form, and its page
// images <out>/<name>_<page>.png (white glyphs, coverage in alpha, so the
// draw colour tints them). Glyphs are rendered and hinted by FreeType at the
// given pixel size and packed on shelves, tallest first, with one pixel
// between neighbours so linear filtering never bleeds one glyph into the
// next. Kerning pairs are read from the font's kerning table, grid-fitted,
// and only the non-zero ones are written.
//
// Usage:
//   bmfont --font FILE.ttf --size PX --name NAME --out DIR
//          [--chars LIST] [--page W H] [--face LABEL]
// LIST is a comma-separated list of codes and ranges, decimal or 0x-hex:
// "32-126,160-255,0x20AC". Codes the font has no glyph for are left out with
// a note on standard error.
//
// The output depends only on the font file, the options and FreeType's
// rasteriser, so running the tool again reproduces the committed files.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Glyph {
    uint32_t code = 0;
    int width = 0, height = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    std::vector<uint8_t> coverage;  // width * height, rows from the top
    int page = 0, x = 0, y = 0;
};

struct Options {
    std::string font, name, out, face;
    int size = 16;
    int pageW = 256, pageH = 256;
    std::string chars = "32-126,160-255";
};

[[noreturn]] void die(const std::string& msg) {
    std::fprintf(stderr, "bmfont: %s\n", msg.c_str());
    std::exit(1);
}

long parseNumber(const std::string& s) {
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 0);
    if (s.empty() || *end != '\0') die("not a number: '" + s + "'");
    return v;
}

std::vector<uint32_t> parseChars(const std::string& list) {
    std::vector<uint32_t> codes;
    std::stringstream ss(list);
    std::string item;
    while (std::getline(ss, item, ',')) {
        if (item.empty()) continue;
        // A range "a-b"; the dash after a leading "0x..." number is found
        // from position 1 so a lone code never splits.
        size_t dash = item.find('-', 1);
        long lo = parseNumber(dash == std::string::npos ? item : item.substr(0, dash));
        long hi = dash == std::string::npos ? lo : parseNumber(item.substr(dash + 1));
        if (lo < 0 || hi > 0x10FFFF || lo > hi) die("bad character range '" + item + "'");
        for (long c = lo; c <= hi; ++c) codes.push_back(static_cast<uint32_t>(c));
    }
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

Options parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) die("missing value after " + a);
            return argv[++i];
        };
        if (a == "--font") o.font = next();
        else if (a == "--size") o.size = static_cast<int>(parseNumber(next()));
        else if (a == "--name") o.name = next();
        else if (a == "--out") o.out = next();
        else if (a == "--face") o.face = next();
        else if (a == "--chars") o.chars = next();
        else if (a == "--page") {
            o.pageW = static_cast<int>(parseNumber(next()));
            o.pageH = static_cast<int>(parseNumber(next()));
        } else die("unknown option " + a);
    }
    if (o.font.empty() || o.name.empty() || o.out.empty()) die("--font, --name and --out are required");
    if (o.size < 4 || o.size > 256) die("size out of range");
    if (o.pageW < 16 || o.pageH < 16 || o.pageW > 4096 || o.pageH > 4096) die("page size out of range");
    return o;
}

std::string xmlEscape(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        default: r += c;
        }
    }
    return r;
}

int roundPixels(FT_Pos v26_6) {
    // 26.6 fixed point to whole pixels, halves away from zero.
    return v26_6 >= 0 ? static_cast<int>((v26_6 + 32) / 64) : -static_cast<int>((-v26_6 + 32) / 64);
}

}  // namespace

int main(int argc, char** argv) {
    Options opt = parseArgs(argc, argv);

    FT_Library lib;
    if (FT_Init_FreeType(&lib)) die("FreeType did not start");
    FT_Face face;
    if (FT_New_Face(lib, opt.font.c_str(), 0, &face)) die("cannot open font " + opt.font);
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(opt.size))) die("cannot set the pixel size");

    const FT_Size_Metrics& sm = face->size->metrics;
    const int base = roundPixels(sm.ascender);
    const int lineHeight = roundPixels(sm.height);

    std::vector<Glyph> glyphs;
    std::vector<FT_UInt> indexes;
    for (uint32_t code : parseChars(opt.chars)) {
        FT_UInt index = FT_Get_Char_Index(face, code);
        if (index == 0) {
            std::fprintf(stderr, "bmfont: %s has no glyph for U+%04X, left out\n", opt.font.c_str(), code);
            continue;
        }
        if (FT_Load_Glyph(face, index, FT_LOAD_RENDER)) die("cannot render a glyph");
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows > 0) die("unexpected bitmap mode");
        Glyph g;
        g.code = code;
        g.width = static_cast<int>(bm.width);
        g.height = static_cast<int>(bm.rows);
        g.xoffset = slot->bitmap_left;
        g.yoffset = base - slot->bitmap_top;
        g.xadvance = roundPixels(slot->advance.x);
        g.coverage.resize(static_cast<size_t>(g.width) * g.height);
        for (int row = 0; row < g.height; ++row)
            std::memcpy(&g.coverage[static_cast<size_t>(row) * g.width],
                        bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch, static_cast<size_t>(g.width));
        glyphs.push_back(std::move(g));
        indexes.push_back(index);
    }
    if (glyphs.empty()) die("no glyphs");

    // Shelf packing, tallest first (ties by code, so the layout is stable).
    std::vector<size_t> order(glyphs.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return glyphs[a].height > glyphs[b].height; });
    const int gap = 1;
    int page = 0, penX = gap, penY = gap, shelfH = 0, usedH = 0;
    for (size_t i : order) {
        Glyph& g = glyphs[i];
        if (g.width == 0 || g.height == 0) continue;  // nothing to draw; stays at (0, 0)
        if (g.width + 2 * gap > opt.pageW || g.height + 2 * gap > opt.pageH) die("glyph larger than a page");
        if (penX + g.width + gap > opt.pageW) {
            penX = gap;
            penY += shelfH + gap;
            shelfH = 0;
        }
        if (penY + g.height + gap > opt.pageH) {
            ++page;
            penX = gap;
            penY = gap;
            shelfH = 0;
        }
        g.page = page;
        g.x = penX;
        g.y = penY;
        penX += g.width + gap;
        shelfH = std::max(shelfH, g.height);
        usedH = std::max(usedH, penY + g.height + gap);
    }
    const int pageCount = page + 1;
    // A single page is cut down to the smallest power of two that holds it.
    int pageH = opt.pageH;
    if (pageCount == 1) {
        pageH = 16;
        while (pageH < usedH) pageH *= 2;
    }

    std::vector<std::vector<uint8_t>> pixels(pageCount,
                                             std::vector<uint8_t>(static_cast<size_t>(opt.pageW) * pageH * 4, 0));
    for (auto& px : pixels)
        for (size_t k = 0; k < px.size(); k += 4) px[k] = px[k + 1] = px[k + 2] = 255;
    for (const Glyph& g : glyphs) {
        for (int row = 0; row < g.height; ++row)
            for (int col = 0; col < g.width; ++col)
                pixels[g.page][(static_cast<size_t>(g.y + row) * opt.pageW + g.x + col) * 4 + 3] =
                    g.coverage[static_cast<size_t>(row) * g.width + col];
    }

    struct Kern {
        uint32_t first, second;
        int amount;
    };
    std::vector<Kern> kerns;
    if (FT_HAS_KERNING(face)) {
        for (size_t a = 0; a < glyphs.size(); ++a)
            for (size_t b = 0; b < glyphs.size(); ++b) {
                FT_Vector k;
                if (FT_Get_Kerning(face, indexes[a], indexes[b], FT_KERNING_DEFAULT, &k)) continue;
                int amount = roundPixels(k.x);
                if (amount != 0) kerns.push_back({glyphs[a].code, glyphs[b].code, amount});
            }
    }

    std::string faceLabel = opt.face.empty() ? std::string(face->family_name) + " " + face->style_name : opt.face;
    std::ostringstream x;
    x << "<?xml version=\"1.0\"?>\n<font>\n";
    x << "  <info face=\"" << xmlEscape(faceLabel) << "\" size=\"" << opt.size << "\" bold=\""
      << ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 1 : 0) << "\" italic=\""
      << ((face->style_flags & FT_STYLE_FLAG_ITALIC) ? 1 : 0)
      << "\" charset=\"\" unicode=\"1\" stretchH=\"100\" smooth=\"1\" aa=\"1\" padding=\"0,0,0,0\" spacing=\"" << gap
      << "," << gap << "\" outline=\"0\"/>\n";
    x << "  <common lineHeight=\"" << lineHeight << "\" base=\"" << base << "\" scaleW=\"" << opt.pageW
      << "\" scaleH=\"" << pageH << "\" pages=\"" << pageCount
      << "\" packed=\"0\" alphaChnl=\"0\" redChnl=\"4\" greenChnl=\"4\" blueChnl=\"4\"/>\n";
    x << "  <pages>\n";
    for (int p = 0; p < pageCount; ++p)
        x << "    <page id=\"" << p << "\" file=\"" << xmlEscape(opt.name) << "_" << p << ".png\"/>\n";
    x << "  </pages>\n";
    x << "  <chars count=\"" << glyphs.size() << "\">\n";
    for (const Glyph& g : glyphs)
        x << "    <char id=\"" << g.code << "\" x=\"" << g.x << "\" y=\"" << g.y << "\" width=\"" << g.width
          << "\" height=\"" << g.height << "\" xoffset=\"" << g.xoffset << "\" yoffset=\"" << g.yoffset
          << "\" xadvance=\"" << g.xadvance << "\" page=\"" << g.page << "\" chnl=\"15\"/>\n";
    x << "  </chars>\n";
    x << "  <kernings count=\"" << kerns.size() << "\">\n";
    for (const Kern& k : kerns)
        x << "    <kerning first=\"" << k.first << "\" second=\"" << k.second << "\" amount=\"" << k.amount << "\"/>\n";
    x << "  </kernings>\n</font>\n";

    for (int p = 0; p < pageCount; ++p) {
        std::string png = opt.out + "/" + opt.name + "_" + std::to_string(p) + ".png";
        if (!stbi_write_png(png.c_str(), opt.pageW, pageH, 4, pixels[p].data(), opt.pageW * 4))
            die("cannot write " + png);
    }
    std::string xmlPath = opt.out + "/" + opt.name + ".xml";
    std::ofstream f(xmlPath, std::ios::binary);
    f << x.str();
    if (!f.good()) die("cannot write " + xmlPath);
    std::printf("%s: %zu glyphs, %zu kerning pairs, %d page(s) of %dx%d, line height %d, base %d\n", opt.name.c_str(),
                glyphs.size(), kerns.size(), pageCount, opt.pageW, pageH, lineHeight, base);

    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return 0;
}
