/*
 * Checks the WAV and Ogg decoders on bytes in memory, and the loader that reads a file and picks
 * one of them by the file's ending. A decoder fills a HostAudioData and, when it refuses, puts the
 * reason in a string; the loader has no such parameter and logs its refusal. WAV input comes from
 * makeWav, where a WavShape names just the fields a case changes. Ogg input is the game's own
 * sounds, or bytes that are no Vorbis stream. Files are written to temporary directories that each
 * test removes at its end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "engine/audio_decode.h"
#include "engine/data.h"
#include "wav_builder.h"

TEST(WavReader, AcceptsEightAndSixteenBitMonoAndStereo) {
    struct Case {
        uint32_t channels, bits, bytes;
        // Whole frames only: bytes divided by channels times bytes per sample. For 8002 bytes of
        // 16-bit stereo that is 8002 / 4 = 2000, with 2 bytes left over.
        int32_t frames;
        bool chunkBeforeData;
        uint32_t fmtSize;
        uint32_t oddChunkBytes = 0;
    } cases[] = {
        {1, 8, 8000, 8000, false, 16},    {2, 8, 8000, 4000, false, 16},
        {1, 16, 8000, 4000, true, 16},    {2, 16, 8000, 2000, false, 18},  // a longer fmt chunk is skipped
        {2, 16, 8002, 2000, false, 16},                                    // a partial last frame is dropped
        {1, 16, 8000, 4000, true, 16, 7},  // an odd-length chunk is followed by its pad byte
        {2, 8, 8000, 4000, false, 16, 1},
    };
    for (const Case& c : cases) {
        WavShape s;
        s.channels = c.channels;
        s.bits = c.bits;
        s.dataBytes = c.bytes;
        s.chunkBeforeData = c.chunkBeforeData;
        s.fmtSize = c.fmtSize;
        s.oddChunkBytes = c.oddChunkBytes;
        std::vector<uint8_t> b = makeWav(s);
        HostAudioData d;
        std::string why;
        ASSERT_TRUE(bb_audio_DecodeWav(b.data(), b.size(), d, why)) << c.channels << "x" << c.bits << ": " << why;
        EXPECT_EQ(d.length, c.frames);
        EXPECT_EQ(d.channels, int32_t(c.channels));
        // The format is the number of bytes per sample, so 8 bits give 1 and 16 bits give 2.
        EXPECT_EQ(d.format, int32_t(c.bits / 8));
        EXPECT_EQ(d.hertz, 8000);
        // Counts whole frames, so the 8002-byte case must yield 2000 * 2 * 2 = 8000 bytes, without
        // the two left over.
        EXPECT_EQ(d.data.size(), size_t(c.frames) * c.channels * (c.bits / 8));
        // The samples are the data chunk's bytes (the last 'bytes' of the file).
        EXPECT_TRUE(std::equal(d.data.begin(), d.data.end(), b.end() - c.bytes)) << c.channels << "x" << c.bits;
    }
}

// The size near 4 GiB guards against a bounds check done in 32 bits: 0xFFFFFFF0 plus a 44-byte
// header wraps round to 28, which would seem to fit in the file.
TEST(WavReader, RefusesWhatDoesNotFitOrIsNotPcm) {
    struct Case {
        const char* what;
        WavShape shape;
    } cases[] = {
        {"float samples", {.format = 3, .bits = 32}},
        {"extensible format", {.format = 0xFFFE, .bits = 16}},
        {"fmt not right after WAVE", {.chunkBeforeFmt = true}},
        {"no channels", {.channels = 0}},
        {"four bits", {.bits = 4}},
        {"twelve bits", {.bits = 12}},
        {"data size past the end", {.dataSizeField = 9000}},
        {"data size near 4 GiB", {.dataSizeField = 0xFFFFFFF0}},
        {"fmt size past the end", {.dataBytes = 0, .fmtSize = 4000, .truncate = 3000}},
        {"fmt size too small", {.fmtSize = 8}},
        {"cut inside the header", {.dataBytes = 0, .truncate = 20}},
        {"no data chunk", {.dataBytes = 0, .truncate = 8}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = makeWav(c.shape);
        HostAudioData d;
        std::string why;
        EXPECT_FALSE(bb_audio_DecodeWav(b.data(), b.size(), d, why)) << c.what;
        // Each refusal must give a reason, since the loader's log line depends on it.
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // A plain header is 44 bytes: 12 for RIFF and WAVE, 24 for the fmt chunk and 8 for the data
    // chunk's head. The lengths 0 to 43 each cut it somewhere, and 0 also covers empty input.
    for (size_t n = 0; n < 44; ++n) {  // every truncation of a whole header
        std::vector<uint8_t> b = makeWav({.dataBytes = 0});
        b.resize(n);
        HostAudioData d;
        std::string why;
        EXPECT_FALSE(bb_audio_DecodeWav(b.data(), b.size(), d, why)) << n;
    }
}

TEST(WavReader, TwentyFourBitLoadsWithItsOwnSampleWidth) {
    // The device plays such a sample as silence; the reader still reads it.
    std::vector<uint8_t> b = makeWav({.bits = 24, .dataBytes = 600});
    HostAudioData d;
    std::string why;
    ASSERT_TRUE(bb_audio_DecodeWav(b.data(), b.size(), d, why)) << why;
    EXPECT_EQ(d.format, 3);
    // 600 bytes of mono at 3 bytes a sample make 200 frames.
    EXPECT_EQ(d.length, 200);
}

TEST(WavReader, FileLoaderPicksTheDecoderByEndingIgnoringCase) {
    std::filesystem::path dir = freshTempDir("wavfiles");
    std::vector<uint8_t> wav = makeWav({});
    for (const char* name : {"a.wav", "b.WAV", "c.Wav"}) writeBytes(dir / name, wav);
    // The same good bytes under an ending the loader does not know, so the refusal can only come
    // from the name.
    writeBytes(dir / "d.raw", wav);
    writeBytes(dir / "e.ogg", wav);  // a WAV named .ogg is not Vorbis
    struct Case {
        const char* name;
        bool ok;
    } cases[] = {{"a.wav", true},  {"b.WAV", true},  {"c.Wav", true},
                 {"d.raw", false}, {"e.ogg", false}, {"missing.wav", false}};
    for (const Case& c : cases) {
        HostAudioData d;
        // The result has to match in both directions, which also covers missing.wav, a name that
        // is never written.
        EXPECT_EQ(bb_audio_LoadAudioData((dir / c.name).string(), d), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(d.length, 8000) << c.name;
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(WavReader, RefusedFileIsLogged) {
    std::filesystem::path dir = freshTempDir("wavlog");
    writeBytes(dir / "bad.wav", makeWav({.format = 3, .bits = 32}));
    // The log is the only place where the reason can be seen here, so it must hold both the file's
    // name and the cause.
    testing::internal::CaptureStdout();
    HostAudioData d;
    EXPECT_FALSE(bb_audio_LoadAudioData((dir / "bad.wav").string(), d));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bad.wav"), std::string::npos) << out;
    EXPECT_NE(out.find("not PCM"), std::string::npos) << out;
    std::filesystem::remove_all(dir);
}

TEST(OggReader, DecodesTheGameSoundsAsSixteenBit) {
    for (const char* name : {"sfx/ui/click_hover.ogg", "sfx/Uluru_underwater.ogg"}) {
        HostAudioData d;
        ASSERT_TRUE(bb_audio_LoadAudioData(std::string(VT_SOURCE_DIR) + "/data/" + name, d)) << name;
        EXPECT_EQ(d.format, 2);
        EXPECT_EQ(d.channels, 1);
        EXPECT_EQ(d.hertz, 22050);
        EXPECT_GT(d.length, 0);
        // Mono at 2 bytes a sample, so the byte count is twice the frame count.
        EXPECT_EQ(d.data.size(), size_t(d.length) * 2);
    }
    // Decoded a second time to check its length, 8 * 22050 = 176400 frames give or take 2205, a
    // tenth of a second. The loop above has already asserted that this file loads.
    HostAudioData music;
    bb_audio_LoadAudioData(std::string(VT_SOURCE_DIR) + "/data/sfx/Uluru_underwater.ogg", music);
    // Eight seconds: the decode buffer grew well past its first 4096 frames.
    EXPECT_NEAR(music.length, 8 * 22050, 22050 / 10);
}

TEST(OggReader, RefusesBytesThatAreNotVorbis) {
    // 0x4F is the letter O, with which an Ogg page's OggS mark begins, so the first byte matches
    // and the rest do not.
    std::vector<uint8_t> junk(500, 0x4F);
    HostAudioData d;
    std::string why;
    EXPECT_FALSE(bb_audio_DecodeOgg(junk.data(), junk.size(), d, why));
    // A null pointer with length 0 must be refused without being read.
    EXPECT_FALSE(bb_audio_DecodeOgg(nullptr, 0, d, why));
}

TEST(OggReader, RefusesStreamsBeyondTheSizeCap) {
    std::vector<uint8_t> bytes;
    // Reads the raw file, not decoded sound, so that its length can be padded to an exact size.
    ASSERT_TRUE(bb_data_LoadData(std::string(VT_SOURCE_DIR) + "/data/sfx/Uluru_underwater.ogg", bytes));
    HostAudioData d;
    std::string why;
    // Bytes after the last page are ignored up to the cap, and refused past it.
    bytes.resize(bb_audio_MaxOggBytes, 0);
    // A stream of exactly the cap, 16777216 bytes, still decodes; the limit is inclusive.
    EXPECT_TRUE(bb_audio_DecodeOgg(bytes.data(), bytes.size(), d, why)) << why;
    bytes.push_back(0);
    EXPECT_FALSE(bb_audio_DecodeOgg(bytes.data(), bytes.size(), d, why));
    // One byte more is refused for its size, and the message gives the actual length, 16777216 +
    // 1.
    EXPECT_EQ(why, "file too large (16777217 bytes)");
}
