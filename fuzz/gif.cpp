// GIF files: any bytes give a record whose frames all decode into a buffer
// of the logical screen without touching memory outside it, each decode
// leaving the stream where it was.
#include "scene2d/gif.h"
#include "fuzz_support.h"

namespace {
// Screens larger than this are read but not decoded, so one input stays fast.
constexpr int64_t kMostDecodedPixels = 512 * 512;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto reader = c_GifReader::m_new();
    Ref<c_GIF> gif = reader->p_ReadGif(c_DataBuffer::m_new2(std::vector<uint8_t>(data, data + size)));
    FUZZ_CHECK(gif, "no record");
    if (!reader->m_loaded && gif->m_frames.empty()) return 0;

    FUZZ_CHECK(gif->m_width >= 0 && gif->m_height >= 0, "negative screen");
    const int64_t pixels = int64_t(gif->m_width) * gif->m_height;
    FUZZ_CHECK(pixels <= c_GIF::MAX_PIXELS, "screen beyond the limit was accepted");
    if (pixels > kMostDecodedPixels) return 0;

    auto screen = c_DataBuffer::m_new(int32_t(pixels * 4));
    auto decoder = c_GIFImageDecoder::m_new();
    for (const Ref<c_GIFFrame>& frame : gif->m_frames) {
        FUZZ_CHECK(frame->m_stream, "frame without stream");
        FUZZ_CHECK(frame->m_dataOffset >= 0 && frame->m_dataOffset <= int32_t(size), "frame data outside the file");
        const int32_t before = frame->m_stream->m_offset;
        decoder->p_DecodeImageData(frame->m_stream, frame, screen);
        FUZZ_CHECK(frame->m_stream->m_offset == before, "decode moved the stream");
        FUZZ_CHECK(screen->p_Length() == int32_t(pixels * 4), "decode resized the screen");
    }
    return 0;
}
