// Shared pieces of the fuzz targets: the input as text, and the check that
// stops the run (libFuzzer keeps the input as a crash reproducer) when a
// property of a successful read does not hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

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

// A folder of the process's own for targets whose reader takes a file. It
// is made in memory (/dev/shm) where there is one, so writing a file per
// input stays cheap even with fsync. libFuzzer may end the process without
// running exit handlers, so each new folder first removes those left by
// processes that are gone.
inline const std::filesystem::path& TempFolder() {
    namespace fs = std::filesystem;
    static const fs::path made = [] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        const std::string prefix = "vt_fuzz_";
        for (const auto& entry : fs::directory_iterator(base, ec)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(prefix, 0) != 0) continue;
            const std::string pid = name.substr(prefix.size());
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
            if (!fs::exists("/proc/" + pid, ec)) fs::remove_all(entry.path(), ec);
        }
        const fs::path dir = base / (prefix + std::to_string(getpid()));
        fs::remove_all(dir, ec);
        if (!fs::create_directories(dir, ec)) std::abort();
        return dir;
    }();
    return made;
}

}  // namespace vt_fuzz

#define FUZZ_CHECK(condition, what)                                              \
    do {                                                                         \
        if (!(condition)) vt_fuzz::Fail(#condition, (what), __FILE__, __LINE__); \
    } while (0)
