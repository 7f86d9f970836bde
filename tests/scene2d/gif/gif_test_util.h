// Helpers shared by the GIF tests: fixture loading, in-memory GIFs made with
// our writer, and pixel access.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "scene2d/gif.h"
#include "tools/gifmaker/gifwriter.h"

namespace vt_test {

// Tests write pixels as indexes into this table, so the order is fixed, and its 12 bytes in a file
// count in the tests' byte offsets.
inline const std::vector<gifwriter::Rgb> kFour = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};

// The channels are ints so that they print as numbers; a uint8_t would stream as a character.
struct Px {
    int r, g, b, a;
    bool operator==(const Px&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Px.
inline void PrintTo(const Px& p, std::ostream* os) {
    *os << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

inline constexpr Px kBlack{0, 0, 0, 255};
inline constexpr Px kRed{255, 0, 0, 255};
inline constexpr Px kGreen{0, 255, 0, 255};
inline constexpr Px kBlue{0, 0, 255, 255};
// What a test buffer holds before decoding, so untouched pixels show.
inline constexpr Px kSentinel{1, 2, 3, 4};

inline std::string FixturePath(const std::string& name) {
    return std::string(VT_SOURCE_DIR) + "/tests/scene2d/gif/fixtures/" + name;
}

// Damaged input can still give a record, so completeness is told by `loaded`, not by the result.
inline Ref<c_GIF> ReadBytes(const std::vector<uint8_t>& bytes, bool* loaded = nullptr) {
    auto reader = c_GifReader::m_new();
    auto gif = reader->p_ReadGif(c_DataBuffer::m_new2(bytes));
    if (loaded) *loaded = reader->m_loaded;
    return gif;
}

// If the file can't be loaded the result is null and `*loaded` keeps the caller's value.
inline Ref<c_GIF> ReadFixture(const std::string& name, bool* loaded = nullptr) {
    auto buffer = c_DataBuffer::m_Load(FixturePath(name));
    if (!buffer) return nullptr;
    auto reader = c_GifReader::m_new();
    auto gif = reader->p_ReadGif(buffer);
    if (loaded) *loaded = reader->m_loaded;
    return gif;
}

inline std::vector<uint8_t> FixtureBytes(const std::string& name) {
    auto buffer = c_DataBuffer::m_Load(FixturePath(name));
    return buffer ? buffer->m_data : std::vector<uint8_t>{};
}

inline Ref<c_DataBuffer> SentinelBuffer(int32_t pixels) {
    auto b = c_DataBuffer::m_new(pixels * 4);
    for (int32_t i = 0; i < pixels; ++i) {
        b->m_data[size_t(i) * 4 + 0] = uint8_t(kSentinel.r);
        b->m_data[size_t(i) * 4 + 1] = uint8_t(kSentinel.g);
        b->m_data[size_t(i) * 4 + 2] = uint8_t(kSentinel.b);
        b->m_data[size_t(i) * 4 + 3] = uint8_t(kSentinel.a);
    }
    return b;
}

// Each call uses a fresh decoder, but pixels go over what the buffer already holds, so decoding
// frames 0 and 1 into one buffer layers them. A bad frame index throws.
inline void Decode(const Ref<c_GIF>& gif, int32_t frame, const Ref<c_DataBuffer>& pixels) {
    auto f = gif->m_frames.at(size_t(frame));
    c_GIFImageDecoder::m_new()->p_DecodeImageData(f->m_stream, f, pixels);
}

// `width` is the buffer's row length in pixels: at width 4, (3, 3) starts at byte (3 * 4 + 3) * 4
// = 60.
inline Px At(const Ref<c_DataBuffer>& b, int32_t width, int32_t x, int32_t y) {
    size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
    return {b->m_data[i], b->m_data[i + 1], b->m_data[i + 2], b->m_data[i + 3]};
}

inline Px FromRgb(const gifwriter::Rgb& c) { return {c.r, c.g, c.b, 255}; }

}  // namespace vt_test
