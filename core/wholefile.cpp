#include "core/wholefile.h"

#include <unistd.h>
#include <cstdio>

bool bb_wholefile_Write(const std::string& path, std::string_view content) {
    if (path.empty()) return false;
    // One temporary name per process, so two running copies of the game do
    // not write into each other's temporary file.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(::fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}
