// gridfont FONT.ttf CELL_WIDTH CELL_HEIGHT PIXEL_SIZE OUT.png
//
// Writes a grid font: one row of 96 cells, CELL_WIDTH x CELL_HEIGHT each, for
// the characters 32 to 127. Every cell keeps a 1-pixel transparent border;
// the glyph is drawn white, its coverage in the alpha channel, centred in
// the inner area on a common baseline. Character 127 stays empty.
#include <ft2build.h>
#include FT_FREETYPE_H

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: gridfont FONT.ttf CELL_WIDTH CELL_HEIGHT PIXEL_SIZE OUT.png\n");
        return 2;
    }
    const char* fontPath = argv[1];
    const int cellW = std::atoi(argv[2]);
    const int cellH = std::atoi(argv[3]);
    const int pixelSize = std::atoi(argv[4]);
    const char* outPath = argv[5];
    if (cellW < 3 || cellH < 3 || pixelSize < 1) {
        std::fprintf(stderr, "gridfont: cells must be at least 3x3 and the pixel size positive\n");
        return 2;
    }
    const int first = 32, count = 96;
    const int width = cellW * count, height = cellH;
    const int innerW = cellW - 2, innerH = cellH - 2;

    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, fontPath, 0, &face) != 0) {
        std::fprintf(stderr, "gridfont: cannot open %s\n", fontPath);
        return 1;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));

    // A common baseline: the font's ascent and descent at this size, centred
    // vertically in the inner area.
    const double ascent = face->size->metrics.ascender / 64.0;
    const double descent = -face->size->metrics.descender / 64.0;
    const int baseline = 1 + static_cast<int>(std::lround((innerH - (ascent + descent)) / 2.0 + ascent));

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (int i = 0; i < count; ++i) {
        const int code = first + i;
        if (code == 127) continue;
        if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const int advance = static_cast<int>(std::lround(g->advance.x / 64.0));
        const int penX = i * cellW + 1 + (innerW - advance) / 2;
        const int left = penX + g->bitmap_left;
        const int top = baseline - g->bitmap_top;
        for (unsigned row = 0; row < g->bitmap.rows; ++row) {
            for (unsigned col = 0; col < g->bitmap.width; ++col) {
                const int x = left + static_cast<int>(col);
                const int y = top + static_cast<int>(row);
                // Stay inside the cell's inner area: the border is never drawn.
                if (x < i * cellW + 1 || x >= i * cellW + 1 + innerW || y < 1 || y >= 1 + innerH) continue;
                const unsigned char a = g->bitmap.buffer[row * static_cast<unsigned>(g->bitmap.pitch) + col];
                unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                p[0] = p[1] = p[2] = 255;
                p[3] = a;
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    if (!stbi_write_png(outPath, width, height, 4, pixels.data(), width * 4)) {
        std::fprintf(stderr, "gridfont: cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}
