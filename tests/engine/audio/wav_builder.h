// Small WAV files made in memory for the reader and device tests.
#pragma once

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

struct WavShape {
    uint32_t format = 1;  // 1 = PCM
    uint32_t channels = 1;
    uint32_t rate = 8000;
    uint32_t bits = 8;
    uint32_t dataBytes = 8000;
    uint32_t fmtSize = 16;  // bytes after the fmt size field
    bool chunkBeforeFmt = false;
    bool chunkBeforeData = false;
    uint32_t oddChunkBytes = 0;  // a "note" chunk of this many bytes (odd: a pad byte follows) before "data"
    int64_t dataSizeField = -1;  // written instead of dataBytes when >= 0
    uint32_t truncate = 0;       // bytes cut off the end
    bool tone = true;            // a loud square wave instead of silence
};

inline void putU16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void putU32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline void putTag(std::vector<uint8_t>& b, const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

inline std::vector<uint8_t> makeWav(const WavShape& s) {
    std::vector<uint8_t> b;
    putTag(b, "RIFF");
    putU32(b, 0);
    putTag(b, "WAVE");
    if (s.chunkBeforeFmt) {
        putTag(b, "LIST");
        putU32(b, 4);
        putTag(b, "INFO");
    }
    putTag(b, "fmt ");
    putU32(b, s.fmtSize);
    putU16(b, s.format);
    putU16(b, s.channels);
    putU32(b, s.rate);
    putU32(b, s.rate * s.channels * s.bits / 8);
    putU16(b, s.channels * s.bits / 8);
    putU16(b, s.bits);
    for (uint32_t i = 16; i < s.fmtSize; ++i) b.push_back(0);
    if (s.chunkBeforeData) {
        putTag(b, "fact");
        putU32(b, 4);
        putU32(b, 1234);
    }
    if (s.oddChunkBytes > 0) {
        putTag(b, "note");
        putU32(b, s.oddChunkBytes);
        for (uint32_t i = 0; i < s.oddChunkBytes; ++i) b.push_back(uint8_t('a' + i % 26));
        if (s.oddChunkBytes % 2 == 1) b.push_back(0);  // RIFF keeps chunks at even offsets
    }
    putTag(b, "data");
    putU32(b, s.dataSizeField >= 0 ? uint32_t(s.dataSizeField) : s.dataBytes);
    const uint32_t sampleBytes = s.bits / 8 ? s.bits / 8 : 1;
    for (uint32_t i = 0; i < s.dataBytes; ++i) {
        bool high = s.tone && ((i / sampleBytes / (s.channels ? s.channels : 1)) / 20) % 2 == 0;
        uint8_t v;
        if (s.bits == 8) v = s.tone ? (high ? 230 : 26) : 128;
        else v = uint8_t(i % sampleBytes == sampleBytes - 1 ? (s.tone ? (high ? 0x60 : 0xA0) : 0) : 0);
        b.push_back(v);
    }
    uint32_t riff = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i) b[4 + size_t(i)] = uint8_t(riff >> (8 * i));
    b.resize(b.size() - std::min<size_t>(s.truncate, b.size()));
    return b;
}

inline void writeBytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// A fresh empty folder under the system's temporary folder.
inline std::filesystem::path freshTempDir(const std::string& name) {
    std::filesystem::path p =
        std::filesystem::temp_directory_path() / ("vt_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}
