// Decoders of the two sound file formats the game ships: PCM WAV and Ogg
// Vorbis. Both produce whole, interleaved samples in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct HostAudioData {
    std::vector<uint8_t> data;  // interleaved samples, length × channels × format bytes
    int32_t length = 0;         // frames
    int32_t channels = 0;
    int32_t format = 0;  // bytes per sample
    int32_t hertz = 0;
};

// Reads a RIFF/WAVE file held in memory: PCM only, "fmt " directly after
// "WAVE", chunks up to "data". A header whose sizes, channel count or bit
// depth do not fit the bytes is refused; nothing past the end is read.
// Returns false and sets why when the file is refused.
bool bb_audio_DecodeWav(const uint8_t* bytes, size_t size, HostAudioData& out, std::string& why);

// Decodes a whole Ogg Vorbis stream held in memory into 16-bit samples.
// Only the game's own files may be given to it: the Vorbis decoder is not
// safe on malformed headers, so Ogg is never read from outside the data
// folder. Streams longer than bb_audio_MaxOggBytes are refused all the same.
constexpr size_t bb_audio_MaxOggBytes = size_t(16) << 20;
bool bb_audio_DecodeOgg(const uint8_t* bytes, size_t size, HostAudioData& out, std::string& why);

// Reads a sound file at a host path ("mardovan://data/..." or a file path);
// the lower-cased path's ending picks the decoder (".wav" or ".ogg"). A file
// that cannot be opened or has another ending gives false without a message;
// a file its decoder refuses logs why.
bool bb_audio_LoadAudioData(const std::string& path, HostAudioData& out);
