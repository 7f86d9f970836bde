#include "core/wholefile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "core/playernotice.h"
#include "core/printlog.h"

namespace fs = std::filesystem;

namespace {

// The mark between a file's stem and the number of a refused copy.
const std::string kAsideMark = ".refused.";
// The mark between a file's name and the writing process's id.
const std::string kTemporaryMark = ".part";
// A copy's number has at most this many digits; a longer one is no name the
// game wrote.
constexpr size_t kMaxAsideDigits = 18;
// A process id has at most this many digits (Linux ids stay below 2^22).
constexpr size_t kMaxPidDigits = 9;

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

// The number digits spell: no sign, no leading zero, at most maxDigits
// digits; 0 for anything else.
uint64_t plainNumber(const std::string& digits, size_t maxDigits) {
    if (digits.empty() || digits.size() > maxDigits || digits[0] == '0') return 0;
    uint64_t n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    return n;
}

// The folder a path's file lies in, as open() takes it.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is on the disc only once its folder is: synced here. Fails with
// errno set.
bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// A folder that cannot be synced fails every write into it alike: it is
// logged the first time in a run.
void tellUnsyncedFolder(const std::string& folder, const std::string& path, int error) {
    static std::set<std::string> told;
    if (!told.insert(folder).second) return;
    bb_printlog_PrintLog("WARNING: the folder '" + folder + "' could not be synced after '" + fileName(path) +
                         "' was written into it (" + std::strerror(error) +
                         "): the file is in place, but a power cut may still take it back");
}

// Writes through a temporary file; refusal (when not null) is asked between
// the write and the sync, and a text it returns stops the write.
c_WholeFileResult writeWhole(const std::string& path, std::string_view content,
                             const std::function<std::string(const std::string& temp)>& refusal, std::string& reason) {
    if (path.empty()) return c_WholeFileResult::m_NOT_WRITTEN;
    // No rename replaces a folder: nothing is written, nor read back.
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) return c_WholeFileResult::m_NOT_WRITTEN;
    // One temporary name per process, so two running copies of the game do
    // not write into each other's temporary file.
    const std::string temp = path + kTemporaryMark + std::to_string(::getpid());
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
    // The new file has replaced the old one whatever the sync says: it is
    // written, and a failed sync is only logged.
    if (ok && !syncFolder(folderOf(path))) tellUnsyncedFolder(folderOf(path), path, errno);
    return result;
}

// The process id a left temporary file's name ends in, 0 when it ends in
// none.
pid_t temporaryPid(const std::string& name) {
    const size_t mark = name.rfind(kTemporaryMark);
    if (mark == std::string::npos || mark == 0) return 0;
    return static_cast<pid_t>(plainNumber(name.substr(mark + kTemporaryMark.size()), kMaxPidDigits));
}

}  // namespace

namespace {

// The refused copies kept beside a file: their numbers, oldest first, and
// the path of each number.
struct AsideCopies {
    fs::path folder;
    std::string stem, extension;
    std::vector<uint64_t> kept;

    explicit AsideCopies(const std::string& path) {
        const fs::path target(path);
        folder = target.parent_path();
        stem = target.stem().string() + kAsideMark;
        extension = target.extension().string();
        std::error_code ec;
        for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            const uint64_t n = numberOf(it->path().filename().string());
            if (n > 0) kept.push_back(n);
        }
        std::sort(kept.begin(), kept.end());
    }
    uint64_t numberOf(const std::string& name) const {
        if (name.size() <= stem.size() + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - extension.size(), extension.size(), extension) != 0)
            return 0;
        return plainNumber(name.substr(stem.size(), name.size() - stem.size() - extension.size()), kMaxAsideDigits);
    }
    std::string pathOf(uint64_t n) const { return (folder / (stem + std::to_string(n) + extension)).string(); }
    std::string next() const { return pathOf(kept.empty() ? 1 : kept.back() + 1); }
    // The newest copies are the ones a player still looks for: once one more
    // is there, the oldest past the limit go.
    void dropOldest(const std::string& noun) const {
        const size_t keep = static_cast<size_t>(bb_wholefile_MaxKeptAside - 1);
        std::error_code ec;
        for (size_t i = 0; i + keep < kept.size(); ++i) {
            const std::string old = pathOf(kept[i]);
            if (fs::remove(old, ec))
                bb_printlog_PrintLog("deleted the refused " + noun + " '" + old + "': the newest " +
                                     std::to_string(bb_wholefile_MaxKeptAside) + " are kept");
        }
    }
};

}  // namespace

std::string bb_wholefile_KeepAside(const std::string& path, std::string_view text, const std::string& noun) {
    if (path.empty()) return "";
    const AsideCopies copies(path);
    // A text refused again and again (an autosave retried at every pause)
    // is kept once.
    if (!copies.kept.empty()) {
        const std::string newest = copies.pathOf(copies.kept.back());
        std::error_code ec;
        std::string bytes;
        if (fs::file_size(newest, ec) == text.size() && !ec && readBack(newest, bytes) && bytes == text) return newest;
    }
    const std::string written = copies.next();
    if (!bb_wholefile_Write(written, text)) {
        bb_printlog_PrintLog("could not write the copy of the refused " + noun + " '" + written + "'");
        return "";
    }
    copies.dropOldest(noun);
    return written;
}

std::string bb_wholefile_MoveAside(const std::string& path, const std::string& noun) {
    if (path.empty()) return "";
    const AsideCopies copies(path);
    const std::string moved = copies.next();
    std::error_code ec;
    fs::rename(path, moved, ec);
    if (ec) {
        bb_printlog_PrintLog("could not move the refused " + noun + " '" + path + "' to '" + moved + "' (" +
                             ec.message() + ")");
        return "";
    }
    copies.dropOldest(noun);
    return moved;
}

int32_t bb_wholefile_RemoveLeftTemporaries(const std::string& folder) {
    int32_t removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // Only a file of the game's making: never a folder or a link.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
        const std::string file = it->path().string();
        const pid_t pid = temporaryPid(it->path().filename().string());
        // A process that still runs may be writing it; one that runs under
        // another user answers EPERM and is left alone too.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            ++removed;
            bb_printlog_PrintLog("removed '" + file +
                                 "': a temporary file of a game that ended while writing (process " +
                                 std::to_string(pid) + ")");
        } else {
            bb_printlog_PrintLog("could not remove '" + file +
                                 "', a temporary file of a game that ended while writing (" + removeError.message() +
                                 ")");
        }
    }
    return removed;
}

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
    case c_WholeFileResult::m_REFUSED: {
        // What the player made is never dropped because writer and reader
        // disagree: it waits beside the old file.
        const std::string aside = bb_wholefile_KeepAside(path, content);
        bb_printlog_PrintLog(
            "ERROR: " + check.m_what + " was not kept in '" + path + "': the game could not read it back: " + reason +
            (aside.empty() ? "; no copy of it could be kept either" : "; its text is kept in '" + aside + "'"));
        bb_playernotice_Tell(
            path, capitalised(check.m_what) + " was not kept: the game could not read it back" +
                      (aside.empty() ? ", and no copy of it could be kept either"
                                     : ". Its text is kept as '" + fileName(aside) + "' in the same folder") +
                      " (the log says why).");
        break;
    }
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
