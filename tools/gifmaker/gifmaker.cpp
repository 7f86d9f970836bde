// Writes the GIF test fixtures into a folder:
//   gifmaker <folder>
// Every file is described here; the tests state the pixels each must show.
//
// It also encodes animations drawn by our picture scripts (the manuals'
// previews, tools/manuals/):
//   gifmaker --frames <frames file> <out.gif>
// The frames file holds, little-endian: "VTFRAMES", then the width, height,
// frame count and delay in hundredths (uint16 each), the colour count
// (uint16, 2..256) and the colours as RGB bytes, then every frame's colour
// indexes row by row. The GIF loops, with one global table and whole frames.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/gifmaker/gifwriter.h"

using namespace gifwriter;

namespace {

const std::vector<Rgb> kFour = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

bool Save(const std::string& folder, const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "gifmaker: cannot write %s/%s\n", folder.c_str(), name.c_str());
        return false;
    }
    return true;
}

// 4 x 4, three frames of 10 hundredths: all red, all green, all blue, each
// with one black pixel on the diagonal at (k, k); loops.
Gif Bounce() {
    Gif g;
    g.width = 4;
    g.height = 4;
    g.globalTable = kFour;
    g.loopExtension = true;
    g.comments = {{"made by gifmaker"}};
    for (int k = 0; k < 3; ++k) {
        Frame f;
        f.width = 4;
        f.height = 4;
        f.delay = 10;
        f.disposal = 1;
        f.pixels.assign(16, uint8_t(k + 1));
        f.pixels[size_t(k * 4 + k)] = 0;
        g.frames.push_back(f);
    }
    return g;
}

// 5 x 11 without a global table. Frame 0 fills the screen, interlaced, with a
// local table of four colours; pixel (x, y) is y % 4 for x = 0, y / 4 for
// x = 1 and (x + y) % 4 otherwise, so every row differs. Frame 1 is a 3 x 2
// patch at (1, 2), not interlaced, with a local table of two colours and an
// LZW minimum code size of 2: colours 0, 1, 0 / 1, 0, 1.
Gif InterlacedLocal() {
    Gif g;
    g.width = 5;
    g.height = 11;
    Frame a;
    a.width = 5;
    a.height = 11;
    a.interlace = true;
    a.localTable = {{255, 255, 255}, {10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 5; ++x) a.pixels.push_back(uint8_t(x == 0 ? y % 4 : x == 1 ? y / 4 : (x + y) % 4));
    Frame b;
    b.left = 1;
    b.top = 2;
    b.width = 3;
    b.height = 2;
    b.localTable = {{200, 100, 0}, {0, 100, 200}};
    b.pixels = {0, 1, 0, 1, 0, 1};
    g.frames = {a, b};
    return g;
}

// 3 x 2, background colour 2 (green). Frame 0 is all red with the given
// disposal method; frame 1 has transparent index 3 and shows
// 3 0 3 / 3 1 3 (only its middle column is drawn).
Gif Disposal(int disposal) {
    Gif g;
    g.width = 3;
    g.height = 2;
    g.globalTable = kFour;
    g.background = 2;
    Frame a;
    a.width = 3;
    a.height = 2;
    a.disposal = disposal;
    a.pixels.assign(6, 1);
    Frame b;
    b.width = 3;
    b.height = 2;
    b.transparent = 3;
    b.pixels = {3, 0, 3, 3, 1, 3};
    g.frames = {a, b};
    return g;
}

// 4 x 4 with one frame of 4 x 3 at (2, 3): only its first row's first two
// pixels lie on the screen. Colours 1 2 3 1 / 2 3 1 2 / 3 1 2 3.
Gif Outside() {
    Gif g;
    g.width = 4;
    g.height = 4;
    g.globalTable = kFour;
    Frame f;
    f.left = 2;
    f.top = 3;
    f.width = 4;
    f.height = 3;
    f.pixels = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3};
    g.frames = {f};
    return g;
}

}  // namespace

// A looping GIF of the frames file's whole frames; false (with a message)
// when the file is short or its numbers make no picture.
bool EncodeFrames(const std::string& inPath, const std::string& outPath) {
    std::ifstream in(inPath, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 0;
    auto u16 = [&](int& v) {
        if (at + 2 > d.size()) return false;
        v = d[at] | (d[at + 1] << 8);
        at += 2;
        return true;
    };
    int w = 0, h = 0, count = 0, delay = 0, colours = 0;
    if (d.size() < 8 || std::string(d.begin(), d.begin() + 8) != "VTFRAMES") {
        std::fprintf(stderr, "gifmaker: %s is no frames file\n", inPath.c_str());
        return false;
    }
    at = 8;
    if (!u16(w) || !u16(h) || !u16(count) || !u16(delay) || !u16(colours) || w < 1 || h < 1 || count < 1 ||
        colours < 2 || colours > 256) {
        std::fprintf(stderr, "gifmaker: %s has a bad header\n", inPath.c_str());
        return false;
    }
    const size_t frameBytes = size_t(w) * size_t(h);
    if (d.size() != at + size_t(colours) * 3 + frameBytes * size_t(count)) {
        std::fprintf(stderr, "gifmaker: %s is not as long as its header says\n", inPath.c_str());
        return false;
    }
    Gif g;
    g.width = w;
    g.height = h;
    g.loopExtension = true;
    size_t table = 2;
    while (table < size_t(colours)) table *= 2;
    g.globalTable.resize(table);
    for (int i = 0; i < colours; ++i) g.globalTable[size_t(i)] = {d[at + 3 * i], d[at + 3 * i + 1], d[at + 3 * i + 2]};
    at += size_t(colours) * 3;
    for (int k = 0; k < count; ++k) {
        Frame f;
        f.width = w;
        f.height = h;
        f.delay = delay;
        f.disposal = 1;
        f.pixels.assign(d.begin() + long(at), d.begin() + long(at + frameBytes));
        for (uint8_t& p : f.pixels)
            if (p >= colours) p = 0;
        at += frameBytes;
        g.frames.push_back(std::move(f));
    }
    const std::vector<uint8_t> bytes = Write(g);
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "gifmaker: cannot write %s\n", outPath.c_str());
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--frames") return EncodeFrames(argv[2], argv[3]) ? 0 : 1;
    if (argc != 2) {
        std::fprintf(stderr, "usage: gifmaker <folder> | gifmaker --frames <frames file> <out.gif>\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = true;
    auto bounce = Write(Bounce());
    ok &= Save(dir, "bounce.gif", bounce);
    ok &= Save(dir, "interlaced_local.gif", Write(InterlacedLocal()));
    ok &= Save(dir, "disposal_background.gif", Write(Disposal(2)));
    ok &= Save(dir, "disposal_keep.gif", Write(Disposal(1)));
    ok &= Save(dir, "outside.gif", Write(Outside()));

    // Cut off after the last frame's minimum code size, sub-block size and
    // two bytes of its data: frames 0 and 1 are whole, frame 2 is cut short,
    // there is no trailer.
    {
        size_t at = bounce.size();
        // The last image separator, searched backwards; its descriptor is 10
        // bytes, then the minimum code size, the sub-block size and data.
        for (size_t i = bounce.size(); i-- > 0;)
            if (bounce[i] == 0x2C && i + 10 < bounce.size() && bounce[i + 5] == 4 && bounce[i + 7] == 4) {
                at = i;
                break;
            }
        std::vector<uint8_t> cut(bounce.begin(), bounce.begin() + long(at + 10 + 4));
        ok &= Save(dir, "truncated.gif", cut);
    }

    // 2 x 2, minimum code size 2, codes (3 bits): clear 4, colour 1, then 7
    // while the next free code is 6, then end 5.
    {
        std::vector<uint8_t> o = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 2, 0, 0xF1, 0, 0};
        for (auto& c : kFour) o.insert(o.end(), {c.r, c.g, c.b});
        o.insert(o.end(), {0x2C, 0, 0, 0, 0, 2, 0, 2, 0, 0});
        o.insert(o.end(), {2, 2, 0xCC, 0x0B, 0, 0x3B});
        ok &= Save(dir, "badcode.gif", o);
    }

    // A logical screen of 65535 x 65535 pixels.
    {
        std::vector<uint8_t> o = {'G', 'I', 'F', '8', '9', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0xF1, 0, 0};
        for (auto& c : kFour) o.insert(o.end(), {c.r, c.g, c.b});
        o.insert(o.end(), {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B});
        ok &= Save(dir, "hugescreen.gif", o);
    }
    return ok ? 0 : 1;
}
