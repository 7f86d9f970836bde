// A small GIF writer for our own test animations: colour tables, graphic
// control, comment and application extensions, frames at any offset with
// local tables and interlacing, and an LZW encoder (with an option to send
// literal codes only). Header-only, so the gifmaker tool and the tests share
// it. It writes exactly what it is told, including nonsense, so broken files
// can be made from good ones.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace gifwriter {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
};

struct Frame {
    int left = 0, top = 0, width = 0, height = 0;
    // Colour indexes in display order (row by row, top to bottom); the
    // writer reorders the rows itself for an interlaced frame.
    std::vector<uint8_t> pixels;
    std::vector<Rgb> localTable;  // empty: use the global table
    bool interlace = false;
    bool control = true;  // write a graphic control extension before it
    int delay = 10;       // hundredths of a second
    int disposal = 0;
    int transparent = -1;  // colour index, or -1 for none
    int minCodeSize = 0;   // 0: from the table size (at least 2)
    bool literalOnly = false;
    bool clearWhenFull = true;  // false: keep sending 12-bit codes once the table is full
};

struct Gif {
    int width = 0, height = 0;
    std::vector<Rgb> globalTable;  // size must be a power of two (2..256), or empty
    int background = 0;
    bool loopExtension = false;
    std::vector<std::vector<std::string>> comments;  // each: one comment extension's sub-blocks
    std::vector<Frame> frames;
    bool trailer = true;
};

inline int TableBits(size_t n) {
    int bits = 1;
    while ((size_t(1) << bits) < n && bits < 8) ++bits;
    return bits;
}

class BitWriter {
public:
    std::vector<uint8_t> bytes;
    void Put(int code, int width) {
        for (int i = 0; i < width; ++i) {
            if (bit_ == 0) bytes.push_back(0);
            if ((code >> i) & 1) bytes.back() |= uint8_t(1 << bit_);
            bit_ = (bit_ + 1) & 7;
        }
    }

private:
    int bit_ = 0;
};

inline int BitLength(int v) {
    int n = 0;
    while (v > 0) {
        ++n;
        v >>= 1;
    }
    return n;
}

// LZW codes of one frame, packed least significant bit first (no sub-blocks).
// The width of each code follows the decoder: after k codes since the last
// clear code the decoder knows clear + 2 + (k - 1) codes.
inline std::vector<uint8_t> Lzw(const std::vector<uint8_t>& pixels, int minCodeSize, bool literalOnly,
                                bool clearWhenFull = true) {
    const int clear = 1 << minCodeSize;
    BitWriter out;
    int sinceClear = 0;
    auto width = [&]() {
        int known = sinceClear == 0 ? clear + 2 : clear + 2 + sinceClear - 1;
        int w = BitLength(known);
        if (w < minCodeSize + 1) w = minCodeSize + 1;
        return w > 12 ? 12 : w;
    };
    auto emit = [&](int code) {
        out.Put(code, width());
        ++sinceClear;
    };
    std::map<std::pair<int, int>, int> dict;
    int next = clear + 2;
    auto reset = [&]() {
        dict.clear();
        next = clear + 2;
    };
    out.Put(clear, minCodeSize + 1);
    sinceClear = 0;
    auto grow = [&](int prefix, int c) {
        if (next == 4096) return;  // full, and no clear code sent
        dict[{prefix, c}] = next++;
        if (next == 4096 && clearWhenFull) {
            out.Put(clear, width());
            sinceClear = 0;
            reset();
        }
    };
    if (!pixels.empty()) {
        int w = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            int c = pixels[i];
            auto it = literalOnly ? dict.end() : dict.find({w, c});
            if (it != dict.end()) {
                w = it->second;
            } else {
                emit(w);
                grow(w, c);
                w = c;
            }
        }
        emit(w);
    }
    out.Put(clear + 1, width());
    return out.bytes;
}

inline void PutShort(std::vector<uint8_t>& o, int v) {
    o.push_back(uint8_t(v & 0xFF));
    o.push_back(uint8_t((v >> 8) & 0xFF));
}

inline void PutSubBlocks(std::vector<uint8_t>& o, const std::vector<uint8_t>& data) {
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = data.size() - i < 255 ? data.size() - i : 255;
        o.push_back(uint8_t(n));
        o.insert(o.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    o.push_back(0);
}

inline void PutTable(std::vector<uint8_t>& o, const std::vector<Rgb>& t) {
    for (auto& c : t) {
        o.push_back(c.r);
        o.push_back(c.g);
        o.push_back(c.b);
    }
}

inline std::vector<uint8_t> Interlaced(const std::vector<uint8_t>& px, int w, int h) {
    std::vector<uint8_t> out;
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = start[pass]; y < h; y += step[pass])
            for (int x = 0; x < w; ++x) out.push_back(px[size_t(y) * size_t(w) + size_t(x)]);
    return out;
}

inline std::vector<uint8_t> Write(const Gif& g) {
    std::vector<uint8_t> o = {'G', 'I', 'F', '8', '9', 'a'};
    PutShort(o, g.width);
    PutShort(o, g.height);
    uint8_t packed = 0x70;  // 8 bits of colour resolution
    if (!g.globalTable.empty()) packed |= uint8_t(0x80 | (TableBits(g.globalTable.size()) - 1));
    o.push_back(packed);
    o.push_back(uint8_t(g.background));
    o.push_back(0);
    PutTable(o, g.globalTable);
    if (g.loopExtension) {
        const char* id = "NETSCAPE2.0";
        o.insert(o.end(), {0x21, 0xFF, 11});
        o.insert(o.end(), id, id + 11);
        o.insert(o.end(), {3, 1, 0, 0, 0});
    }
    for (auto& blocks : g.comments) {
        o.insert(o.end(), {0x21, 0xFE});
        for (auto& b : blocks) {
            o.push_back(uint8_t(b.size()));
            o.insert(o.end(), b.begin(), b.end());
        }
        o.push_back(0);
    }
    for (auto& f : g.frames) {
        if (f.control) {
            o.insert(o.end(), {0x21, 0xF9, 4});
            o.push_back(uint8_t(((f.disposal & 7) << 2) | (f.transparent >= 0 ? 1 : 0)));
            PutShort(o, f.delay);
            o.push_back(uint8_t(f.transparent >= 0 ? f.transparent : 0));
            o.push_back(0);
        }
        o.push_back(0x2C);
        PutShort(o, f.left);
        PutShort(o, f.top);
        PutShort(o, f.width);
        PutShort(o, f.height);
        uint8_t fp = 0;
        if (!f.localTable.empty()) fp |= uint8_t(0x80 | (TableBits(f.localTable.size()) - 1));
        if (f.interlace) fp |= 0x40;
        o.push_back(fp);
        PutTable(o, f.localTable);
        const auto& table = f.localTable.empty() ? g.globalTable : f.localTable;
        int m = f.minCodeSize > 0 ? f.minCodeSize : TableBits(table.size());
        if (m < 2) m = 2;
        o.push_back(uint8_t(m));
        auto order = f.interlace ? Interlaced(f.pixels, f.width, f.height) : f.pixels;
        PutSubBlocks(o, Lzw(order, m, f.literalOnly, f.clearWhenFull));
    }
    if (g.trailer) o.push_back(0x3B);
    return o;
}

}  // namespace gifwriter
