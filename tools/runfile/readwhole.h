// The runners' one way of reading the file they are given: whole, and not at
// all when it is larger than a creature file may be, so a huge or endless
// file is refused before any of it is read.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

// The creature file's cap, as the game's loader holds it.
constexpr std::streamoff bb_runfile_MAX_BYTES = std::streamoff(64) * 1024 * 1024;

// The file's whole text; false with the reason in words.
inline bool bb_runfile_ReadWhole(const std::string& path, std::string* text, std::string* why) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *why = "it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        *why = std::strerror(errno);
        return false;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || size > bb_runfile_MAX_BYTES) {
        *why = "the file is too large for a creature file";
        return false;
    }
    in.seekg(0);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        *why = "the file could not be read";
        return false;
    }
    *text = buffer.str();
    return true;
}
