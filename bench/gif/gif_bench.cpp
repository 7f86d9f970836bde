// Decoding speed of GIF frames and of a player's frame steps.
#include <benchmark/benchmark.h>

#include <random>

#include "scene2d/gif.h"
#include "scene2d/gifplayer.h"
#include "scene2d/timekeeper.h"
#include "tools/gifmaker/gifwriter.h"

namespace {

// A w x h animation of `frames` frames: soft noise over 64 colours, the kind
// of picture a manual page shows.
Ref<c_GIF> MakeGif(int w, int h, int frames) {
    gifwriter::Gif g;
    g.width = w;
    g.height = h;
    // With i at most 63 the channels stay within a byte: the last colour is 252, 3, 126.
    for (int i = 0; i < 64; ++i) g.globalTable.push_back({uint8_t(i * 4), uint8_t(255 - i * 4), uint8_t(i * 2)});
    // The fixed seed gives the same pictures on every run, so timings can be compared.
    std::mt19937 rng(5);
    for (int k = 0; k < frames; ++k) {
        gifwriter::Frame f;
        f.width = w;
        f.height = h;
        f.delay = 4;
        // About one pixel in five draws a new colour and the rest repeat their left neighbour,
        // giving short runs for the compression to find; the empty test keeps back() off an empty
        // vector.
        for (int i = 0; i < w * h; ++i)
            f.pixels.push_back(rng() % 5 == 0 || f.pixels.empty() ? uint8_t(rng() % 64) : f.pixels.back());
        g.frames.push_back(f);
    }
    return c_GifReader::m_new()->p_ReadGif(c_DataBuffer::m_new2(gifwriter::Write(g)));
}

void BM_DecodeFrame(benchmark::State& state) {
    const int side = int(state.range(0));
    auto gif = MakeGif(side, side, 1);
    // Four bytes per pixel, allocated once outside the timed loop.
    auto pixels = c_DataBuffer::m_new(side * side * 4);
    auto frame = gif->m_frames[0];
    for (auto _ : state) {
        // A new decoder per pass, so its construction is timed too.
        c_GIFImageDecoder::m_new()->p_DecodeImageData(frame->m_stream, frame, pixels);
        benchmark::DoNotOptimize(pixels->m_data.data());
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_DecodeFrame)->Arg(64)->Arg(256)->Arg(512);

void BM_PlayerStep(benchmark::State& state) {
    auto gif = MakeGif(200, 150, 8);
    c_TimeKeeper::m_main = bb_New<c_TimeKeeper>();
    auto player = c_GIFPlayer::m_new2(gif, false);
    int32_t now = 1000;
    for (auto _ : state) {
        // GIF delays count hundredths of a second, so the delay of 4 equals this 40 ms step.
        now += 40;
        c_TimeKeeper::m_main->m_time = now;
        benchmark::DoNotOptimize(player->p_Step(1.0f));
    }
}
BENCHMARK(BM_PlayerStep);

}  // namespace
