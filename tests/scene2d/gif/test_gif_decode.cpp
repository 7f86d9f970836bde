// Reading GIF files and decoding their frames into pixels.
#include <gtest/gtest.h>

#include <random>

#include "tests/scene2d/gif/gif_test_util.h"

using namespace vt_test;

namespace {

// A w x h GIF with the four-colour global table and one full-screen frame
// whose image data (minimum code size, sub-blocks, terminator) is given.
std::vector<uint8_t> WrapImageData(int w, int h, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> o = {'G',  'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                              0xF1, 0,   0};
    for (auto& c : kFour) o.insert(o.end(), {c.r, c.g, c.b});
    o.insert(o.end(), {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8), 0});
    o.insert(o.end(), data.begin(), data.end());
    o.push_back(0x3B);
    return o;
}

std::vector<Px> DecodeAll(const Ref<c_GIF>& gif, int32_t frame) {
    auto b = SentinelBuffer(gif->m_width * gif->m_height);
    Decode(gif, frame, b);
    std::vector<Px> out;
    for (int32_t y = 0; y < gif->m_height; ++y)
        for (int32_t x = 0; x < gif->m_width; ++x) out.push_back(At(b, gif->m_width, x, y));
    return out;
}

std::vector<Px> Colours(const std::vector<int>& indexes) {
    std::vector<Px> out;
    for (int i : indexes) out.push_back(i < 0 ? kSentinel : FromRgb(kFour[size_t(i)]));
    return out;
}

}  // namespace

// LZW streams worked out by hand (codes least significant bit first), so the
// decoder is checked against something other than our own encoder.
TEST(GifDecode, HandWorkedStreamsDecodeToTheirPixels) {
    struct Case {
        const char* what;
        int w, h;
        std::vector<uint8_t> data;
        std::vector<int> expect;  // colour index per pixel, -1: left untouched
    } cases[] = {
        // clear 4, 0, 6 (the code being defined: "0 0"), 0, end 5; the width
        // rises to 4 bits once code 8 is reached.
        {"code defined by its own use", 4, 1, {2, 2, 0x84, 0x51, 0}, {0, 0, 0, 0}},
        // clear 4, 0, 1, 7, 8 (4 bits), 9, 10, end 5.
        {"growing runs", 4, 4, {2, 4, 0x44, 0x8E, 0xA9, 0x05, 0}, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // The same codes sent in sub-blocks of one byte each.
        {"one-byte sub-blocks",
         4,
         4,
         {2, 1, 0x44, 1, 0x8E, 1, 0xA9, 1, 0x05, 0},
         {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        // clear 4, 3, clear 4, 2, end 5: a clear code in the middle.
        {"clear code in the middle", 2, 1, {2, 2, 0x1C, 0x55, 0}, {3, 2}},
        // No clear code first (reported, decoding goes on): 1, 1, end 5.
        {"no leading clear code", 2, 1, {2, 2, 0x49, 0x01, 0}, {1, 1}},
    };
    for (auto& c : cases) {
        auto gif = ReadBytes(WrapImageData(c.w, c.h, c.data));
        ASSERT_EQ(gif->p_GetNumberOfFrames(), 1) << c.what;
        EXPECT_EQ(DecodeAll(gif, 0), Colours(c.expect)) << c.what;
    }
}

TEST(GifDecode, CodeWidthFollowsTheTableAndAClearCodeResetsIt) {
    // 600 literal codes, each sent at the width the table's size calls for
    // (after code i the decoder knows 6 + i codes, as the first code after a
    // clear code defines nothing): 3 bits at first, 10 bits once 512 codes
    // are known. Then a clear code at 10 bits, and one colour at 3 bits.
    const int n = 600;
    gifwriter::BitWriter bits;
    bits.Put(4, 3);
    std::vector<int> expect;
    auto width = [](int known) { return std::max(3, std::min(12, gifwriter::BitLength(known))); };
    for (int i = 0; i < n; ++i) {
        int code = (i * 7) % 4;
        bits.Put(code, width(i == 0 ? 6 : 6 + i - 1));
        expect.push_back(code);
    }
    ASSERT_EQ(width(6 + n - 1), 10);
    bits.Put(4, width(6 + n - 1));
    bits.Put(2, 3);
    bits.Put(5, 3);
    expect.push_back(2);
    std::vector<uint8_t> data = {2};
    gifwriter::PutSubBlocks(data, bits.bytes);
    auto gif = ReadBytes(WrapImageData(n + 1, 1, data));
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 1);
    auto b = SentinelBuffer(n + 1);
    auto decoder = c_GIFImageDecoder::m_new();
    decoder->p_DecodeImageData(gif->m_frames[0]->m_stream, gif->m_frames[0], b);
    EXPECT_EQ(decoder->m_codeSize, 3);
    for (int i = 0; i <= n; ++i) ASSERT_EQ(At(b, n + 1, i, 0), FromRgb(kFour[size_t(expect[size_t(i)])])) << i;
}

TEST(GifDecode, FileRecordHoldsHeaderExtensionsAndFrames) {
    bool loaded = false;
    auto gif = ReadFixture("bounce.gif", &loaded);
    ASSERT_TRUE(gif);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(gif->m_signature, "GIF");
    EXPECT_EQ(gif->m_version, "89a");
    EXPECT_EQ(gif->m_width, 4);
    EXPECT_EQ(gif->m_height, 4);
    EXPECT_TRUE(gif->m_globalColorTableFlag);
    EXPECT_EQ(gif->m_colorResolution, 7);
    EXPECT_EQ(gif->m_globalColorTableSize, 4);
    ASSERT_EQ(gif->m_globalColorTable.size(), 4u);
    EXPECT_EQ(gif->m_globalColorTable[1].m_r, 255);
    EXPECT_TRUE(gif->m_hasApplicationExtension);
    EXPECT_EQ(gif->m_applicationIdentifier, "NETSCAPE");
    EXPECT_EQ(gif->m_applicationAuthCode, "2.0");
    EXPECT_TRUE(gif->m_hasComments);
    EXPECT_EQ(gif->m_comments, std::vector<std::string>{"made by gifmaker"});
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 3);
    for (auto& f : gif->m_frames) {
        EXPECT_FLOAT_EQ(f->m_control->m_delayTime, 10.0f);
        EXPECT_EQ(f->m_control->m_disposalMethod, 1);
        EXPECT_EQ(f->m_codeSize, 3);
        EXPECT_EQ(f->m_gif.lock(), gif);
    }
    // Frame k: all colour k + 1 with black at (k, k).
    for (int k = 0; k < 3; ++k) {
        std::vector<int> expect(16, k + 1);
        expect[size_t(k * 4 + k)] = 0;
        EXPECT_EQ(DecodeAll(gif, k), Colours(expect)) << "frame " << k;
    }
}

TEST(GifDecode, InterlacedFrameRowsLandInPlaceAndLocalTablesApply) {
    auto gif = ReadFixture("interlaced_local.gif");
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 2);
    EXPECT_FALSE(gif->m_globalColorTableFlag);
    EXPECT_TRUE(gif->m_frames[0]->m_interlaceFlag);
    EXPECT_EQ(gif->m_frames[1]->m_localColorTableSize, 2);
    const Px local0[4] = {{255, 255, 255, 255}, {10, 20, 30, 255}, {40, 50, 60, 255}, {70, 80, 90, 255}};
    const Px local1[2] = {{200, 100, 0, 255}, {0, 100, 200, 255}};
    auto b = SentinelBuffer(5 * 11);
    Decode(gif, 0, b);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 5; ++x) {
            int i = x == 0 ? y % 4 : x == 1 ? y / 4 : (x + y) % 4;
            EXPECT_EQ(At(b, 5, x, y), local0[i]) << x << "," << y;
        }
    // The 3 x 2 patch at (1, 2) goes over frame 0, with a table of two
    // colours under a minimum code size of 2.
    Decode(gif, 1, b);
    const int patch[2][3] = {{0, 1, 0}, {1, 0, 1}};
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 5; ++x) {
            bool inPatch = x >= 1 && x < 4 && y >= 2 && y < 4;
            int i = x == 0 ? y % 4 : x == 1 ? y / 4 : (x + y) % 4;
            Px want = inPatch ? local1[patch[y - 2][x - 1]] : local0[i];
            EXPECT_EQ(At(b, 5, x, y), want) << x << "," << y;
        }
}

TEST(GifDecode, InterlacedRowsForEveryHeight) {
    // Heights around the pass boundaries; row y is coloured y % 4.
    for (int h : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17}) {
        gifwriter::Gif g;
        g.width = 2;
        g.height = h;
        g.globalTable = kFour;
        gifwriter::Frame f;
        f.width = 2;
        f.height = h;
        f.interlace = true;
        for (int y = 0; y < h; ++y) f.pixels.insert(f.pixels.end(), 2, uint8_t(y % 4));
        g.frames = {f};
        auto gif = ReadBytes(gifwriter::Write(g));
        std::vector<int> expect;
        for (int y = 0; y < h; ++y) expect.insert(expect.end(), 2, y % 4);
        EXPECT_EQ(DecodeAll(gif, 0), Colours(expect)) << "height " << h;
    }
}

TEST(GifDecode, TransparentIndexLeavesTheEarlierFrameVisible) {
    auto gif = ReadFixture("disposal_keep.gif");
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 2);
    EXPECT_TRUE(gif->m_frames[1]->m_control->m_transparentColorFlag);
    EXPECT_EQ(gif->m_frames[1]->m_control->m_transparentColorIndex, 3);
    auto b = SentinelBuffer(6);
    Decode(gif, 0, b);
    Decode(gif, 1, b);
    std::vector<Px> got;
    for (int i = 0; i < 6; ++i) got.push_back(At(b, 3, i % 3, i / 3));
    EXPECT_EQ(got, Colours({1, 0, 1, 1, 1, 1}));
}

TEST(GifDecode, ControlExtensionStaysInForceUntilTheNextOne) {
    gifwriter::Gif g;
    g.width = 1;
    g.height = 1;
    g.globalTable = kFour;
    for (int k = 0; k < 3; ++k) {
        gifwriter::Frame f;
        f.width = 1;
        f.height = 1;
        f.pixels = {uint8_t(k)};
        f.control = k == 0;
        f.delay = 37;
        f.transparent = 2;
        g.frames.push_back(f);
    }
    auto gif = ReadBytes(gifwriter::Write(g));
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 3);
    for (auto& f : gif->m_frames) {
        EXPECT_FLOAT_EQ(f->m_control->m_delayTime, 37.0f);
        EXPECT_TRUE(f->m_control->m_transparentColorFlag);
    }
    // Frame 2 is all colour 2, the transparent one: nothing is written.
    EXPECT_EQ(DecodeAll(gif, 2), Colours({-1}));
}

TEST(GifDecode, FrameBeforeAnyControlExtensionHasAnAllZeroOne) {
    gifwriter::Gif g;
    g.width = 1;
    g.height = 1;
    g.globalTable = kFour;
    gifwriter::Frame f;
    f.width = 1;
    f.height = 1;
    f.pixels = {0};
    f.control = false;
    g.frames = {f};
    auto gif = ReadBytes(gifwriter::Write(g));
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 1);
    auto& c = *gif->m_frames[0]->m_control;
    EXPECT_EQ(c.m_disposalMethod, 0);
    EXPECT_FALSE(c.m_transparentColorFlag);
    EXPECT_FLOAT_EQ(c.m_delayTime, 0.0f);
    EXPECT_EQ(DecodeAll(gif, 0), Colours({0}));
}

TEST(GifDecode, OnlyTheLastCommentExtensionIsKept) {
    gifwriter::Gif g;
    g.width = 1;
    g.height = 1;
    g.globalTable = kFour;
    g.comments = {{"first", "one"}, {"second", "two", "three"}};
    gifwriter::Frame f;
    f.width = 1;
    f.height = 1;
    f.pixels = {1};
    g.frames = {f};
    auto gif = ReadBytes(gifwriter::Write(g));
    EXPECT_TRUE(gif->m_hasComments);
    EXPECT_EQ(gif->m_comments, (std::vector<std::string>{"second", "two", "three"}));
}

TEST(GifDecode, UnknownExtensionIsSkipped) {
    gifwriter::Gif g;
    g.width = 2;
    g.height = 1;
    g.globalTable = kFour;
    gifwriter::Frame f;
    f.width = 2;
    f.height = 1;
    f.pixels = {3, 2};
    f.control = false;
    g.frames = {f};
    auto bytes = gifwriter::Write(g);
    // Before the image separator: an extension with label 0x99 and two
    // sub-blocks, then a plain text extension.
    auto sep = std::find(bytes.begin() + 13 + 12, bytes.end(), 0x2C);
    bytes.insert(sep, {0x21, 0x99, 2, 7, 7, 1, 9, 0, 0x21, 0x01, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 65, 0});
    bool loaded = false;
    auto gif = ReadBytes(bytes, &loaded);
    EXPECT_TRUE(loaded);
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 1);
    EXPECT_EQ(DecodeAll(gif, 0), Colours({3, 2}));
}

// Round trips through our encoder at every code width: many colours and long
// runs push the width to 12 bits, fill the table, and either clear it or go
// on with the full table.
TEST(GifDecode, LongStreamsDecodeThroughEveryCodeWidth) {
    struct Case {
        const char* what;
        int w, h, colours;
        bool literalOnly, clearWhenFull;
    } cases[] = {
        {"256 colours, clear when full", 96, 96, 256, false, true},
        {"256 colours, full table kept", 96, 96, 256, false, false},
        {"literal codes only", 80, 80, 16, true, true},
        {"two colours", 64, 64, 2, false, true},
    };
    for (auto& c : cases) {
        gifwriter::Gif g;
        g.width = c.w;
        g.height = c.h;
        for (int i = 0; i < c.colours; ++i) g.globalTable.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)});
        gifwriter::Frame f;
        f.width = c.w;
        f.height = c.h;
        f.literalOnly = c.literalOnly;
        f.clearWhenFull = c.clearWhenFull;
        std::mt19937 rng(7);
        for (int i = 0; i < c.w * c.h; ++i) {
            // Runs of random length, so the table gets long sequences too.
            if (i % 13 == 0 || f.pixels.empty()) f.pixels.push_back(uint8_t(rng() % unsigned(c.colours)));
            else f.pixels.push_back(rng() % 3 == 0 ? uint8_t(rng() % unsigned(c.colours)) : f.pixels.back());
        }
        g.frames = {f};
        auto gif = ReadBytes(gifwriter::Write(g));
        ASSERT_EQ(gif->p_GetNumberOfFrames(), 1) << c.what;
        auto b = SentinelBuffer(c.w * c.h);
        Decode(gif, 0, b);
        int wrong = 0;
        for (int i = 0; i < c.w * c.h; ++i) {
            auto& rgb = g.globalTable[f.pixels[size_t(i)]];
            if (!(At(b, c.w, i % c.w, i / c.w) == FromRgb(rgb))) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}

TEST(GifDecode, FullTableKeepsTwelveBitCodesWithoutAClearCode) {
    // Random colours make short codes, so the table fills (4096 codes) long
    // before the end; the encoder then goes on without a clear code.
    gifwriter::Gif g;
    g.width = 100;
    g.height = 100;
    for (int i = 0; i < 256; ++i) g.globalTable.push_back({uint8_t(i), uint8_t(i / 2), uint8_t(255 - i)});
    gifwriter::Frame f;
    f.width = 100;
    f.height = 100;
    f.clearWhenFull = false;
    std::mt19937 rng(11);
    for (int i = 0; i < 100 * 100; ++i) f.pixels.push_back(uint8_t(rng() % 256));
    g.frames = {f};
    auto gif = ReadBytes(gifwriter::Write(g));
    ASSERT_EQ(gif->p_GetNumberOfFrames(), 1);
    auto decoder = c_GIFImageDecoder::m_new();
    auto b = SentinelBuffer(100 * 100);
    decoder->p_DecodeImageData(gif->m_frames[0]->m_stream, gif->m_frames[0], b);
    EXPECT_EQ(decoder->m_nextCode, 4096);
    EXPECT_EQ(decoder->m_codeSize, 12);
    int wrong = 0;
    for (int i = 0; i < 100 * 100; ++i)
        if (!(At(b, 100, i % 100, i / 100) == FromRgb(g.globalTable[f.pixels[size_t(i)]]))) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST(GifDecode, DecodingRestoresTheStreamPosition) {
    auto gif = ReadFixture("bounce.gif");
    ASSERT_TRUE(gif);
    auto stream = gif->m_frames[1]->m_stream;
    stream->p_Seek(17);
    Decode(gif, 1, SentinelBuffer(16));
    EXPECT_EQ(stream->p_GetOffset2(), 17);
}

TEST(GifDecode, DataStreamReadsLittleEndianAndSignedBytes) {
    auto s = c_DataStream::m_new(c_DataBuffer::m_new2({0xFE, 0x34, 0x12, 'h', 0xE9, 'x'}), 0);
    EXPECT_EQ(s->p_ReadByte(), -2);
    EXPECT_EQ(s->p_ReadUShort(), 0x1234);
    // A byte that is not UTF-8 becomes one character.
    EXPECT_EQ(s->p_ReadString(2), "h\xC3\xA9");
    EXPECT_EQ(s->p_ReadUByte(), 'x');
    EXPECT_FALSE(s->m_overrun);
    EXPECT_EQ(s->p_ReadUByte(), 0);
    EXPECT_TRUE(s->m_overrun);
}

TEST(GifDecode, LoadGifOfAMissingFileGivesAnEmptyRecord) {
    auto reader = c_GifReader::m_new();
    auto gif = reader->p_LoadGif("no/such/file.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->p_GetNumberOfFrames(), 0);
    EXPECT_FALSE(reader->m_loaded);
}

TEST(GifDecode, LoadGifReadsThroughTheDataFolder) {
    // In the build tree bin/data links to the source data/ folder, so one
    // step up from it is the source tree with the test files.
    auto reader = c_GifReader::m_new();
    auto gif = reader->p_LoadGif("../tests/scene2d/gif/fixtures/bounce.gif");
    ASSERT_TRUE(gif);
    EXPECT_TRUE(reader->m_loaded);
    EXPECT_EQ(gif->p_GetNumberOfFrames(), 3);
}
