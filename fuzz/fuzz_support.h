// Shared pieces of the fuzz targets: the input as text, and the check that
// stops the run (libFuzzer keeps the input as a crash reproducer) when a
// property of a successful read does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vt_fuzz {

[[noreturn]] inline void Fail(const char* condition, const std::string& what, const char* file, int line) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED %s:%d: %s\n%s\n", file, line, condition, what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Splits the input at the first NUL byte: readers of two texts (a packed
// map and its data) get one each.
inline void SplitAtNul(const std::string& input, std::string& first, std::string& second) {
    size_t nul = input.find('\0');
    first = input.substr(0, nul);
    second = nul == std::string::npos ? std::string() : input.substr(nul + 1);
}

}  // namespace vt_fuzz

#define FUZZ_CHECK(condition, what)                                          \
    do {                                                                     \
        if (!(condition)) vt_fuzz::Fail(#condition, (what), __FILE__, __LINE__); \
    } while (0)
