// Start-up and per-line costs of the services: decoding the music track,
// reading a text pack, and logging a line to the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/support/quiet_stdout.h"
#include "core/printlog.h"
#include "engine/audio_decode.h"
#include "engine/data.h"
#include "scene2d/asset.h"

namespace fs = std::filesystem;

namespace {

fs::path benchDir() {
    fs::path p = fs::temp_directory_path() / ("vt_bench_services_" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

void BM_DecodeMusicOgg(benchmark::State& state) {
    // Through the data folder beside the executable, wherever it is run from.
    std::vector<uint8_t> bytes;
    if (!bb_data_LoadData("mardovan://data/sfx/Uluru_underwater.ogg", bytes)) {
        state.SkipWithError("the music track is missing from the data folder");
        return;
    }
    for (auto _ : state) {
        HostAudioData d;
        std::string why;
        benchmark::DoNotOptimize(bb_audio_DecodeOgg(bytes.data(), bytes.size(), d, why));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeMusicOgg)->Unit(benchmark::kMillisecond);

// A pack of n entries of 200 characters, ASCII or with one two-byte
// character per entry (which makes offsets count characters, not bytes).
void BM_LoadMungedText(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool ascii = state.range(1) != 0;
    fs::path dir = benchDir();
    std::string data, map;
    for (int i = 0; i < n; ++i) {
        std::string entry(199, 'a' + char(i % 26));
        entry += ascii ? "z" : "\xC3\xA4";
        map += "e" + std::to_string(i) + "," + std::to_string(i * 200) + ",200\n";
        data += entry;
    }
    std::ofstream(dir / "pack.txt", std::ios::binary) << data;
    std::ofstream(dir / "packMap.csv", std::ios::binary) << map;
    {
        QuietStdout quiet;
        for (auto _ : state) {
            c_Asset::m_txtMap.clear();
            c_Asset::m_LoadMungedText((dir / "pack").string(), (dir / "packMap").string(), 3);
        }
    }
    c_Asset::m_txtMap.clear();
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadMungedText)->Args({1000, 1})->Args({1000, 0})->Unit(benchmark::kMillisecond);

// Every logged line opens, appends to and closes the log file.
void BM_PrintLogLineToFile(benchmark::State& state) {
    fs::path dir = benchDir();
    c_PrintLogger::m_CreatePrintLog((dir / "logs").string() + "/", false);
    {
        QuietStdout quiet;
        for (auto _ : state) bb_printlog_PrintLog("loading sfx : 'sfx/ui/click_hover.ogg'");
    }
    c_PrintLogger::m_main.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_PrintLogLineToFile);

}  // namespace
