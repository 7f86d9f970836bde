// WAV files: any bytes are refused with a reason or give whole frames of
// samples copied from inside the file.
#include "engine/audio_decode.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HostAudioData out;
    std::string why;
    if (!bb_audio_DecodeWav(data, size, out, why)) {
        FUZZ_CHECK(!why.empty(), "refused without a reason");
        return 0;
    }
    FUZZ_CHECK(out.channels > 0 && out.format > 0 && out.length >= 0, "bad header accepted");
    FUZZ_CHECK(out.data.size() == size_t(out.length) * size_t(out.channels) * size_t(out.format),
               "sample bytes do not match the frames");
    FUZZ_CHECK(out.data.size() <= size, "more samples than the file holds");
    return 0;
}
