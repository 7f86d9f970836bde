// The test command's smoke run of the benchmarks (VT_BENCH_SMOKE=1 in the
// environment) runs every benchmark once, to show that it still runs and
// reports no error; its times mean nothing. A benchmark of a fixed number of
// iterations or warm-up frames takes its count through here, so that run
// stays short.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vt_bench {

inline bool SmokeRun() {
    const char* smoke = std::getenv("VT_BENCH_SMOKE");
    return smoke && std::strcmp(smoke, "") != 0 && std::strcmp(smoke, "0") != 0;
}

// The count a benchmark asks for, or one in the smoke run.
inline int64_t Count(int64_t wanted) { return SmokeRun() ? 1 : wanted; }

}  // namespace vt_bench
