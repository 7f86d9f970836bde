/*
 * Turns WAV and Ogg Vorbis files into interleaved samples in memory. The loader picks a decoder by
 * the path's ending, reads the whole file and passes the bytes on. Each decoder fills the same
 * output struct on success, or returns false with a reason that the loader logs; the output is not
 * touched before a decoder has succeeded. WAV parsing goes through a small cursor that compares
 * sizes taken from the file with the bytes left before using them.
 */
#include "engine/audio_decode.h"

#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "core/printlog.h"
#include "core/text.h"
#include "engine/data.h"

namespace {

// A little-endian reader that never reads past the end of its bytes.
struct Reader {
    // Borrowed, not copied: the bytes must outlive the reader.
    const uint8_t* p;
    size_t size;
    size_t pos = 0;

    // pos never passes size, so the subtraction cannot wrap. The reads below check this first and,
    // when too little is left, return false with pos and the output unchanged.
    size_t left() const { return size - pos; }
    bool tag(char out[5]) {
        if (left() < 4) return false;
        std::memcpy(out, p + pos, 4);
        out[4] = 0;
        pos += 4;
        return true;
    }
    bool u16(uint32_t& v) {
        if (left() < 2) return false;
        v = uint32_t(p[pos]) | uint32_t(p[pos + 1]) << 8;
        pos += 2;
        return true;
    }
    bool u32(uint32_t& v) {
        if (left() < 4) return false;
        v = uint32_t(p[pos]) | uint32_t(p[pos + 1]) << 8 | uint32_t(p[pos + 2]) << 16 | uint32_t(p[pos + 3]) << 24;
        pos += 4;
        return true;
    }
    // n stays 64 bits wide for the comparison, so it is narrowed only once it is known to fit.
    bool skip(uint64_t n) {
        if (n > left()) return false;
        pos += size_t(n);
        return true;
    }
};

}  // namespace

bool bb_audio_DecodeWav(const uint8_t* bytes, size_t size, HostAudioData& out, std::string& why) {
    Reader r{bytes, size};
    char tag[5];
    uint32_t riffSize = 0;
    if (!r.tag(tag) || std::strcmp(tag, "RIFF") != 0 || !r.u32(riffSize) || !r.tag(tag) ||
        std::strcmp(tag, "WAVE") != 0) {
        why = "not a RIFF WAVE file";
        return false;
    }
    if (!r.tag(tag) || std::strcmp(tag, "fmt ") != 0) {
        why = "no \"fmt \" chunk right after \"WAVE\"";
        return false;
    }
    uint32_t fmtSize = 0, audioFormat = 0, channels = 0, rate = 0, byteRate = 0, blockAlign = 0, bits = 0;
    // The six fields read next take 2+2+4+4+2+2 = 16 bytes. This check is why their results can go
    // untested and why fmtSize - 16 cannot wrap.
    if (!r.u32(fmtSize) || fmtSize < 16 || fmtSize > r.left()) {
        why = "\"fmt \" chunk does not fit the file";
        return false;
    }
    r.u16(audioFormat);
    r.u16(channels);
    r.u32(rate);
    r.u32(byteRate);
    r.u16(blockAlign);
    r.u16(bits);
    // Steps over any extension of the format: a size of 18 leaves 2 bytes to skip.
    r.skip(fmtSize - 16);
    if (audioFormat != 1) {
        why = "not PCM (format " + bb_text_FromInt(audioFormat) + ")";
        return false;
    }
    if (channels == 0) {
        why = "no channels";
        return false;
    }
    // Samples must fill whole bytes: 24 bits pass and give a format of 3, 12 bits are refused.
    if (bits < 8 || bits % 8 != 0) {
        why = "unsupported bit depth " + bb_text_FromInt(bits);
        return false;
    }
    for (;;) {
        uint32_t chunkSize = 0;
        if (!r.tag(tag) || !r.u32(chunkSize)) {
            why = "no \"data\" chunk";
            return false;
        }
        if (std::strcmp(tag, "data") != 0) {
            if (!r.skip(chunkSize)) {
                why = "chunk \"" + std::string(tag) + "\" runs past the end of the file";
                return false;
            }
            // RIFF keeps every chunk at an even offset: an odd-length chunk
            // is followed by a pad byte that its size does not count. At the
            // very end of the file there is nothing left to pad.
            if (chunkSize % 2 == 1 && r.left() > 0) r.skip(1);
            continue;
        }
        if (chunkSize > r.left()) {
            why = "\"data\" chunk runs past the end of the file";
            return false;
        }
        uint32_t sampleBytes = bits / 8;
        // At least 1, because zero channels and depths under 8 bits were refused above, so the
        // division is defined.
        uint64_t frameBytes = uint64_t(channels) * sampleBytes;
        // Rounds down, dropping a partial last frame: 16-bit stereo has 4-byte frames, so a
        // 10-byte chunk gives 2 frames and 8 copied bytes.
        uint64_t frames = chunkSize / frameBytes;
        out.length = int32_t(frames);
        out.channels = int32_t(channels);
        out.format = int32_t(sampleBytes);
        out.hertz = int32_t(rate);
        out.data.assign(r.p + r.pos, r.p + r.pos + size_t(frames * frameBytes));
        return true;
    }
}

bool bb_audio_DecodeOgg(const uint8_t* bytes, size_t size, HostAudioData& out, std::string& why) {
    // The limit also keeps size within int, which the decoder takes below.
    if (size > bb_audio_MaxOggBytes) {
        why = "file too large (" + bb_text_FromInt(int64_t(size)) + " bytes)";
        return false;
    }
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_memory(bytes, int(size), &error, nullptr);
    if (!v) {
        why = "not an Ogg Vorbis stream (error " + bb_text_FromInt(error) + ")";
        return false;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    const int channels = info.channels;
    // Grows by doubling whenever less than 4096 frames of room remain.
    std::vector<int16_t> samples(size_t(4096) * size_t(channels));
    size_t frames = 0;
    for (;;) {
        // Counted in frames, not values. In stereo the buffer starts with 8192 values, or 4096
        // frames; after 1024 decoded frames the room is 3072, so it doubles to 8192 frames and the
        // room becomes 7168.
        size_t room = samples.size() / size_t(channels) - frames;
        if (room < 4096) {
            samples.resize(samples.size() * 2);
            room = samples.size() / size_t(channels) - frames;
        }
        // The last argument counts 16-bit values over all channels, while the result counts frames
        // per channel; 0 ends the loop.
        int got = stb_vorbis_get_frame_short_interleaved(v, channels, samples.data() + frames * size_t(channels),
                                                         int(room * size_t(channels)));
        if (got <= 0) break;
        frames += size_t(got);
    }
    stb_vorbis_close(v);
    out.length = int32_t(frames);
    out.channels = channels;
    out.format = 2;
    out.hertz = int32_t(info.sample_rate);
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(samples.data());
    // Copies just the decoded frames, at 2 bytes per value, and leaves out the unused tail of the
    // buffer.
    out.data.assign(raw, raw + frames * size_t(channels) * 2);
    return true;
}

bool bb_audio_LoadAudioData(const std::string& path, HostAudioData& out) {
    // Lower-cased for the ending test alone; the file is opened under the path as given.
    std::string lower = bb_text_ToLower(path);
    bool wav = lower.ends_with(".wav"), ogg = lower.ends_with(".ogg");
    if (!wav && !ogg) return false;
    std::vector<uint8_t> bytes;
    if (!bb_data_LoadData(path, bytes)) return false;
    std::string why;
    bool ok = wav ? bb_audio_DecodeWav(bytes.data(), bytes.size(), out, why)
                  : bb_audio_DecodeOgg(bytes.data(), bytes.size(), out, why);
    if (!ok) bb_printlog_PrintLog("cannot read sound '" + path + "': " + why);
    return ok;
}
