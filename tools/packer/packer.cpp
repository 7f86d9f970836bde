// Makes the packed data files the game reads at start-up.
//
//   vt_packer text <root> <data.txt> <map.csv> <file>...
//     Joins the texts of the files (paths relative to root) back to back into
//     data.txt and writes one map line "name,start,length" per file, start
//     and length counted in characters (Unicode code points). The name is the
//     file's relative path, under which the game later asks for it.
//
//   vt_packer png <root> <sheet.png> <map.csv> <file>...
//     Packs the images (PNG, or anything stb_image reads) into one RGBA sheet
//     with a 1-pixel gap between cells and writes one map line
//     "name,x,y,w,h" per image.
//
// Map lines end with a line feed, the last one included.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_write.h>

namespace {

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// Code points of UTF-8 text: every byte that does not continue a sequence.
size_t countChars(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

int packText(const std::string& root, const std::string& dataPath, const std::string& mapPath,
             const std::vector<std::string>& names) {
    std::string data, map;
    size_t chars = 0;
    for (const std::string& name : names) {
        std::string text;
        if (!readFile(root + "/" + name, text)) {
            std::fprintf(stderr, "cannot read %s/%s\n", root.c_str(), name.c_str());
            return 1;
        }
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        size_t n = countChars(text);
        map += name + "," + std::to_string(chars) + "," + std::to_string(n) + "\n";
        data += text;
        chars += n;
    }
    return writeFile(dataPath, data) && writeFile(mapPath, map) ? 0 : 1;
}

struct Cell {
    std::string name;
    int w = 0, h = 0, x = 0, y = 0;
    std::vector<uint8_t> rgba;
};

int packPng(const std::string& root, const std::string& sheetPath, const std::string& mapPath,
            const std::vector<std::string>& names) {
    std::vector<Cell> cells;
    for (const std::string& name : names) {
        int w, h, comp;
        std::string path = root + "/" + name;
        uint8_t* px = stbi_load(path.c_str(), &w, &h, &comp, 4);
        if (!px) {
            std::fprintf(stderr, "cannot read image %s\n", path.c_str());
            return 1;
        }
        cells.push_back({name, w, h, 0, 0, std::vector<uint8_t>(px, px + size_t(w) * size_t(h) * 4)});
        stbi_image_free(px);
    }
    // Shelves of the tallest cells first, in a sheet as wide as the widest
    // cell or 256 pixels, whichever is more.
    std::vector<Cell*> order;
    int width = 256;
    for (Cell& c : cells) {
        order.push_back(&c);
        width = std::max(width, c.w);
    }
    std::stable_sort(order.begin(), order.end(), [](const Cell* a, const Cell* b) { return a->h > b->h; });
    int x = 0, y = 0, shelf = 0;
    for (Cell* c : order) {
        if (x + c->w > width) {
            x = 0;
            y += shelf + 1;
            shelf = 0;
        }
        c->x = x;
        c->y = y;
        x += c->w + 1;
        shelf = std::max(shelf, c->h);
    }
    int height = std::max(1, y + shelf);
    std::vector<uint8_t> sheet(size_t(width) * size_t(height) * 4, 0);
    std::string map;
    for (const Cell& c : cells) {
        for (int row = 0; row < c.h; ++row)
            std::copy_n(c.rgba.begin() + ptrdiff_t(size_t(row) * size_t(c.w) * 4), size_t(c.w) * 4,
                        sheet.begin() + ptrdiff_t((size_t(c.y + row) * size_t(width) + size_t(c.x)) * 4));
        map += c.name + "," + std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.w) + "," +
               std::to_string(c.h) + "\n";
    }
    if (!stbi_write_png(sheetPath.c_str(), width, height, 4, sheet.data(), width * 4)) return 1;
    return writeFile(mapPath, map) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s text|png <root> <data> <map.csv> <file>...\n", argv[0]);
        return 2;
    }
    std::string mode = argv[1];
    std::vector<std::string> names(argv + 5, argv + argc);
    if (mode == "text") return packText(argv[2], argv[3], argv[4], names);
    if (mode == "png") return packPng(argv[2], argv[3], argv[4], names);
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
