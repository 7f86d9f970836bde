// Truncated and malformed GIF files: cut short or refused, never read or
// written out of bounds (these also run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "tests/scene2d/gif/gif_test_util.h"

using namespace vt_test;

namespace {

std::vector<uint8_t> OneFrameGif(int w, int h, std::vector<uint8_t> pixels) {
    gifwriter::Gif g;
    g.width = w;
    g.height = h;
    g.globalTable = kFour;
    gifwriter::Frame f;
    f.width = w;
    f.height = h;
    f.pixels = std::move(pixels);
    g.frames = {f};
    return gifwriter::Write(g);
}

std::vector<Px> Screen(const Ref<c_DataBuffer>& b, int w, int h) {
    std::vector<Px> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(At(b, w, x, y));
    return out;
}

// Reads the bytes and decodes every frame into a buffer of the screen's size
// and into buffers that are too small; the sanitizers watch the accesses.
void ReadAndDecodeEverything(const std::vector<uint8_t>& bytes) {
    auto gif = ReadBytes(bytes);
    ASSERT_TRUE(gif);
    int64_t area = int64_t(gif->m_width) * gif->m_height;
    if (gif->m_frames.empty()) return;
    ASSERT_LE(area, c_GIF::MAX_PIXELS);
    for (int64_t size : {area, area / 2, int64_t(1), int64_t(0)}) {
        auto b = c_DataBuffer::m_new(int32_t(size * 4));
        for (int32_t i = 0; i < gif->p_GetNumberOfFrames(); ++i) Decode(gif, i, b);
    }
}

}  // namespace

TEST(GifBroken, DamagedFixturesAreCutShort) {
    bool loaded = true;
    auto gif = ReadFixture("truncated.gif", &loaded);
    ASSERT_TRUE(gif);
    EXPECT_FALSE(loaded) << "no trailer was reached";
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 3);
    // Frames 0 and 1 are whole.
    for (int k = 0; k < 2; ++k) {
        auto b = SentinelBuffer(16);
        Decode(gif, k, b);
        EXPECT_EQ(At(b, 4, 3, 3), FromRgb(kFour[size_t(k + 1)])) << k;
        EXPECT_EQ(At(b, 4, k, k), kBlack) << k;
    }
    // Frame 2 has two bytes of data: its first pixels, then nothing.
    auto b = SentinelBuffer(16);
    Decode(gif, 2, b);
    EXPECT_EQ(At(b, 4, 0, 0), kBlue);
    EXPECT_EQ(At(b, 4, 3, 3), kSentinel);

    // A code beyond the next free one ends the frame after its first pixel.
    gif = ReadFixture("badcode.gif", &loaded);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 1);
    b = SentinelBuffer(4);
    Decode(gif, 0, b);
    EXPECT_EQ(Screen(b, 2, 2), (std::vector<Px>{kRed, kSentinel, kSentinel, kSentinel}));

    // A frame reaching past the screen keeps only its pixels on the screen.
    gif = ReadFixture("outside.gif", &loaded);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 1);
    b = SentinelBuffer(16);
    Decode(gif, 0, b);
    std::vector<Px> expect(16, kSentinel);
    expect[3 * 4 + 2] = kRed;
    expect[3 * 4 + 3] = kGreen;
    EXPECT_EQ(Screen(b, 4, 4), expect);

    // A screen too large for any buffer the player would keep.
    gif = ReadFixture("hugescreen.gif", &loaded);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->m_width, 65535);
    EXPECT_EQ(gif->p_GetNumberOfFrames(), 0);
    EXPECT_FALSE(loaded);
}

TEST(GifBroken, TruncatedAndMalformedHeadersAndBlocks) {
    const auto good = OneFrameGif(2, 2, {1, 2, 3, 0});
    // Offsets in `good`: 13 header bytes, 12 of colour table, then the
    // graphic control extension (8), the image descriptor (10), the data.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + long(n)); };
    auto with = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int frames;
        bool loaded;
    } cases[] = {
        {"the whole file", good, 1, true},
        {"no bytes", {}, 0, false},
        {"signature only", cut(6), 0, false},
        {"inside the colour table", cut(20), 0, false},
        {"inside the control extension", cut(29), 0, false},
        {"inside the image descriptor", cut(38), 0, false},
        {"right after the image descriptor", cut(43), 0, false},
        {"inside the image data", cut(46), 1, false},
        {"without the trailer", cut(good.size() - 1), 1, false},
        {"a control extension ending in 5 instead of 0", with(32, 5), 1, true},
        {"width 0", with(6, 0), 0, false},
        {"height 0", with(8, 0), 0, false},
        {"an extension running off the end",
         {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0x21, 0xFE, 9, 'a'},
         0,
         false},
        {"an application block of a wrong size",
         {'G', 'I', 'F', '8', '9', 'a', 1,   0,   1,   0,   0,   0,   0, 0x21, 0xFF,
          3,   'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 0, 0x3B},
         0,
         true},
    };
    for (auto& c : cases) {
        bool loaded = !c.loaded;
        auto gif = ReadBytes(c.bytes, &loaded);
        ASSERT_TRUE(gif) << c.what;
        EXPECT_EQ(gif->p_GetNumberOfFrames(), c.frames) << c.what;
        EXPECT_EQ(loaded, c.loaded) << c.what;
        ReadAndDecodeEverything(c.bytes);
    }
}

TEST(GifBroken, UnusableMinimumCodeSizesLeaveTheBufferAlone) {
    for (int m : {0, 9, 12, 255}) {
        auto bytes = OneFrameGif(2, 1, {1, 2});
        // The minimum code size byte follows the 13 + 12 + 8 + 10 bytes before it.
        ASSERT_EQ(bytes[43], 2);
        bytes[43] = uint8_t(m);
        auto gif = ReadBytes(bytes);
        ASSERT_EQ(gif->p_GetNumberOfFrames(), 1) << m;
        auto b = SentinelBuffer(2);
        Decode(gif, 0, b);
        EXPECT_EQ(Screen(b, 2, 1), (std::vector<Px>{kSentinel, kSentinel})) << m;
    }
}

TEST(GifBroken, ColourIndexesBeyondTheTableDrawOpaqueBlack) {
    // Two colours under a minimum code size of 3: indexes 2 to 7 are legal
    // codes without a colour.
    gifwriter::Gif g;
    g.width = 4;
    g.height = 1;
    g.globalTable = {{9, 8, 7}, {6, 5, 4}};
    gifwriter::Frame f;
    f.width = 4;
    f.height = 1;
    f.minCodeSize = 3;
    f.pixels = {1, 7, 0, 5};
    g.frames = {f};
    auto gif = ReadBytes(gifwriter::Write(g));
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 1);
    auto b = SentinelBuffer(4);
    Decode(gif, 0, b);
    EXPECT_EQ(Screen(b, 4, 1), (std::vector<Px>{{6, 5, 4, 255}, kBlack, {9, 8, 7, 255}, kBlack}));
}

TEST(GifBroken, FramesFarOutsideTheScreenWriteNothing) {
    for (auto [left, top] : {std::pair{65535, 0}, {0, 65535}, {65535, 65535}, {3, 0}}) {
        gifwriter::Gif g;
        g.width = 3;
        g.height = 2;
        g.globalTable = kFour;
        gifwriter::Frame f;
        f.left = left;
        f.top = top;
        f.width = 2;
        f.height = 2;
        f.pixels = {1, 1, 1, 1};
        g.frames = {f};
        auto gif = ReadBytes(gifwriter::Write(g));
        ASSERT_EQ(gif->p_GetNumberOfFrames(), 1);
        auto b = SentinelBuffer(6);
        Decode(gif, 0, b);
        EXPECT_EQ(Screen(b, 3, 2), std::vector<Px>(6, kSentinel)) << left << "," << top;
    }
}

// Every prefix of every good fixture, and many files with random bytes
// changed: reading and decoding stay inside their buffers.
TEST(GifBroken, PrefixesAndMutationsNeverReachOutsideTheBuffers) {
    std::mt19937 rng(1234);
    for (const char* name : {"bounce.gif", "interlaced_local.gif", "disposal_background.gif", "outside.gif"}) {
        auto bytes = FixtureBytes(name);
        ASSERT_FALSE(bytes.empty()) << name;
        for (size_t n = 0; n <= bytes.size(); ++n)
            ReadAndDecodeEverything(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)));
        for (int round = 0; round < 400; ++round) {
            auto m = bytes;
            int changes = 1 + int(rng() % 4);
            for (int i = 0; i < changes; ++i) m[rng() % m.size()] = uint8_t(rng());
            ReadAndDecodeEverything(m);
        }
    }
}
