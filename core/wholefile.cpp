#include "core/wholefile.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "core/playernotice.h"
#include "core/printlog.h"

namespace {

// The bytes of an open file from its start; false when it cannot be read.
bool readBack(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[1 << 16];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, got);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

// The last part of a path: the player reads the file's name, the log its
// whole path.
std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The sentence's subject with a capital first letter.
std::string capitalised(std::string what) {
    if (!what.empty()) what[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(what[0])));
    return what;
}

// Writes through a temporary file; refusal (when not null) is asked between
// the write and the sync, and a text it returns stops the write.
c_WholeFileResult writeWhole(const std::string& path, std::string_view content,
                             const std::function<std::string(const std::string& temp)>& refusal, std::string& reason) {
    if (path.empty()) return c_WholeFileResult::m_NOT_WRITTEN;
    // One temporary name per process, so two running copies of the game do
    // not write into each other's temporary file.
    const std::string temp = path + ".part" + std::to_string(::getpid());
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return c_WholeFileResult::m_NOT_WRITTEN;
    bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
    c_WholeFileResult result = c_WholeFileResult::m_WRITTEN;
    if (ok && refusal) {
        reason = refusal(temp);
        if (!reason.empty()) result = c_WholeFileResult::m_REFUSED;
    }
    ok = ok && result == c_WholeFileResult::m_WRITTEN;
    ok = ok && ::fsync(::fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    if (!ok && result == c_WholeFileResult::m_WRITTEN) result = c_WholeFileResult::m_NOT_WRITTEN;
    return result;
}

}  // namespace

bool bb_wholefile_Write(const std::string& path, std::string_view content) {
    std::string unused;
    return writeWhole(path, content, nullptr, unused) == c_WholeFileResult::m_WRITTEN;
}

c_WholeFileResult bb_wholefile_WriteChecked(const std::string& path, std::string_view content,
                                            const c_WholeFileCheck& check) {
    std::string reason;
    const c_WholeFileResult result = writeWhole(
        path, content,
        [&](const std::string& temp) -> std::string {
            std::string bytes;
            if (!readBack(temp, bytes)) return "its bytes could not be read back";
            if (bytes != content) return "the bytes read back differ from the bytes written";
            return check.m_readBack ? check.m_readBack(bytes) : std::string();
        },
        reason);
    switch (result) {
    case c_WholeFileResult::m_WRITTEN: bb_playernotice_Kept(path); break;
    case c_WholeFileResult::m_REFUSED:
        bb_printlog_PrintLog("ERROR: " + check.m_what + " was not kept in '" + path +
                             "': the game could not read it back: " + reason);
        bb_playernotice_Tell(
            path, capitalised(check.m_what) + " was not kept: the game could not read it back (the log says why).");
        break;
    case c_WholeFileResult::m_NOT_WRITTEN:
        // A full or read-only folder fails every write alike: the first of a
        // run says it, and an autosave retried each quarter of a second does
        // not fill the log.
        if (bb_playernotice_Tell(path, capitalised(check.m_what) + " was not kept: '" + fileName(path) +
                                           "' could not be written (the log says where)."))
            bb_printlog_PrintLog("ERROR: could not write " + check.m_what + " to '" + path + "'");
        break;
    }
    return result;
}
