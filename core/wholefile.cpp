#include "core/wholefile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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
#include "core/worker.h"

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
// The longest chain of symbolic links a write follows, as the system's own
// path resolution does before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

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
// logged the first time in a run. how says what put the file there
// ("written into", "moved into").
void tellUnsyncedFolder(const std::string& folder, const std::string& path, int error,
                        const char* how = "written into") {
    static std::set<std::string> told;
    if (!told.insert(folder).second) return;
    bb_printlog_PrintLog("WARNING: the folder '" + folder + "' could not be synced after '" + fileName(path) +
                         "' was " + how + " it (" + std::strerror(error) +
                         "): the file is in place, but a power cut may still take it back");
}

// The file a write of path lands in: path itself, or, when path is a
// symbolic link, the end of its chain of links (a relative link read from
// its own folder), so the link stays a link and the file it points to gets
// the new text. A target that does not exist yet is where the file will be.
// "" when the chain is longer than the system follows (a loop) or a link
// cannot be read. Touches nothing shared.
std::string writtenPath(const std::string& path) {
    std::string at = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        std::error_code ec;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec || target.empty()) return "";
        at = target.is_absolute() ? target.string() : (fs::path(at).parent_path() / target).string();
    }
    return "";
}

// The temporary file a write of path goes through: one name per process and
// path, so two running copies of the game do not write into each other's
// temporary file. One write of a path runs at a time in a process.
std::string temporaryOf(const std::string& path) { return path + kTemporaryMark + std::to_string(::getpid()); }

// The first half of every whole-file write of the file at path (no link:
// writtenPath's answer): content in the temporary file, flushed but still
// open, so it can be read back before it is synced. Null (and no temporary
// file left) when path is empty or a folder, or the file could not be
// written whole. Touches nothing shared.
std::FILE* writeTemporary(const std::string& path, std::string_view content) {
    if (path.empty()) return nullptr;
    // No rename replaces a folder: nothing is written, nor read back.
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(path, ec))) return nullptr;
    const std::string temp = temporaryOf(path);
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return nullptr;
    bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
    ok = std::fflush(f) == 0 && ok;
    if (ok) return f;
    std::fclose(f);
    std::remove(temp.c_str());
    return nullptr;
}

// The temporary file on the disc and closed; false (and no temporary file
// left) when either fails. Touches nothing shared.
bool syncTemporary(const std::string& path, std::FILE* f) {
    bool ok = ::fsync(::fileno(f)) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(temporaryOf(path).c_str());
    return ok;
}

// The second half: the temporary file renamed over path, then the folder
// synced. False (the temporary file removed) when the rename fails; a
// folder that could not be synced leaves its errno in syncError (0 when it
// was synced). Touches nothing shared.
bool putInPlace(const std::string& path, int& syncError) {
    const std::string temp = temporaryOf(path);
    syncError = 0;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    // The new file has replaced the old one whatever the sync says: it is
    // written, and a failed sync is only logged.
    if (!syncFolder(folderOf(path))) syncError = errno;
    return true;
}

}  // namespace

// ------------------------------------------------------------ checked writes

// One checked write from its start to its report: the same steps whether
// they all run on the calling thread (bb_wholefile_WriteChecked) or the
// file work and the reader's first half run on a worker (c_WholeFileJob).
struct c_WholeFileJob::c_State {
    std::string m_path;
    // The file the bytes land in: m_path, or the end of the links it is.
    std::string m_target;
    std::string_view m_content;
    c_WholeFileReader m_reader;
    // Where a refused text is kept: beside this path ("" beside m_path),
    // and where it went.
    std::string m_asideOf;
    std::string m_keptAs;
    // Set when the write's answer is no longer wanted.
    std::atomic<bool> m_stop{false};

    // What the steps came to.
    c_WholeFileResult m_result = c_WholeFileResult::m_WRITTEN;
    std::string m_reason;  // why the bytes were refused
    // The bytes read back as written, so the reader's verdict is asked.
    bool m_readerAsked = false;
    c_WholeFilePrepared m_prepared;
    // The temporary file is on the disc and not yet renamed.
    bool m_temporaryLeft = false;
    int m_syncError = 0;

    // Worker: the file written, read back, compared, and the reader's first
    // half on the bytes.
    void p_WriteAndReadBack() {
        m_target = writtenPath(m_path);
        std::FILE* f = writeTemporary(m_target, m_content);
        if (!f) {
            m_result = c_WholeFileResult::m_NOT_WRITTEN;
            return;
        }
        m_temporaryLeft = true;
        std::string bytes;
        if (!readBack(temporaryOf(m_target), bytes)) {
            p_Refuse("its bytes could not be read back");
        } else if (bytes != m_content) {
            p_Refuse("the bytes read back differ from the bytes written");
        } else {
            m_readerAsked = true;
            if (m_reader.m_prepare) m_prepared = m_reader.m_prepare(bytes, m_stop);
        }
        if (m_result != c_WholeFileResult::m_WRITTEN) {
            std::fclose(f);
            return;
        }
        if (!syncTemporary(m_target, f)) {
            m_temporaryLeft = false;
            m_result = c_WholeFileResult::m_NOT_WRITTEN;
        }
    }
    // Main thread: the reader's verdict.
    void p_Judge() {
        if (m_result != c_WholeFileResult::m_WRITTEN || !m_readerAsked) return;
        if (!m_prepared.m_logged.empty()) bb_printlog_PrintLog(m_prepared.m_logged);
        const std::string verdict = m_reader.m_judge ? m_reader.m_judge(m_prepared) : m_prepared.m_refusal;
        if (!verdict.empty()) p_Refuse(verdict);
    }
    // Worker: the file taken, put in place.
    void p_PutInPlace() {
        // What the judgement needed is let go here: a large parsed text
        // takes a while to free.
        m_prepared.m_value = nullptr;
        if (m_result != c_WholeFileResult::m_WRITTEN || m_stop.load(std::memory_order_relaxed)) return;
        m_temporaryLeft = false;
        if (!putInPlace(m_target, m_syncError)) m_result = c_WholeFileResult::m_NOT_WRITTEN;
    }
    void p_Refuse(const std::string& reason) {
        m_result = c_WholeFileResult::m_REFUSED;
        m_reason = reason;
        p_RemoveTemporary();
    }
    void p_RemoveTemporary() {
        if (m_temporaryLeft) std::remove(temporaryOf(m_target).c_str());
        m_temporaryLeft = false;
    }
    // Main thread: the log, the player's line, the copy kept aside.
    c_WholeFileResult p_Report();
};

namespace {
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

std::string bb_wholefile_KeepAside(const std::string& path, std::string_view text, const std::string& noun,
                                   c_AsideKeep keep) {
    if (path.empty()) return "";
    // Beside the file a link points to, where the write would have landed;
    // a chain of links that leads nowhere keeps it beside the link.
    const std::string target = writtenPath(path);
    const AsideCopies copies(target.empty() ? path : target);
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
    if (keep == c_AsideKeep::m_NEWEST) copies.dropOldest(noun);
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
    // A rename is on the disc only once its folder is, as after a write.
    if (!syncFolder(folderOf(moved))) tellUnsyncedFolder(folderOf(moved), moved, errno, "moved into");
    copies.dropOldest(noun);
    return moved;
}

bool bb_wholefile_IsAsideCopy(std::string_view name) {
    const size_t mark = name.rfind(kAsideMark);
    if (mark == std::string_view::npos || mark == 0) return false;
    const std::string_view rest = name.substr(mark + kAsideMark.size());
    const size_t dot = rest.find('.');
    // The extension, if any, is the kept file's own: one dot and no more.
    if (dot != std::string_view::npos && rest.find('.', dot + 1) != std::string_view::npos) return false;
    return plainNumber(std::string(rest.substr(0, dot)), kMaxAsideDigits) > 0;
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
    int syncError = 0;
    const std::string target = writtenPath(path);
    std::FILE* f = writeTemporary(target, content);
    if (!f || !syncTemporary(target, f) || !putInPlace(target, syncError)) return false;
    if (syncError != 0) tellUnsyncedFolder(folderOf(target), target, syncError);
    return true;
}

c_WholeFileResult c_WholeFileJob::c_State::p_Report() {
    const std::string& path = m_path;
    const std::string& what = m_reader.m_what;
    switch (m_result) {
    case c_WholeFileResult::m_WRITTEN:
        if (m_syncError != 0) tellUnsyncedFolder(folderOf(m_target), m_target, m_syncError);
        bb_playernotice_Kept(path);
        break;
    case c_WholeFileResult::m_REFUSED: {
        // What the player made is never dropped because writer and reader
        // disagree: it waits beside the old file (the one a link points to),
        // or where the writer says.
        m_keptAs = bb_wholefile_KeepAside(m_asideOf.empty() ? path : m_asideOf, m_content);
        const std::string& aside = m_keptAs;
        bb_printlog_PrintLog(
            "ERROR: " + what + " was not kept in '" + path + "': the game could not read it back: " + m_reason +
            (aside.empty() ? "; no copy of it could be kept either" : "; its text is kept in '" + aside + "'"));
        bb_playernotice_Tell(path,
                             capitalised(what) + " was not kept: the game could not read it back" +
                                 (aside.empty() ? ", and no copy of it could be kept either"
                                                : ". Its text is kept as " + bb_wholefile_CopyPlace(path, aside)) +
                                 " (the log says why).");
        break;
    }
    case c_WholeFileResult::m_NOT_WRITTEN:
        // A full or read-only folder fails every write alike: the first of a
        // run says it, and an autosave retried each quarter of a second does
        // not fill the log.
        if (bb_playernotice_Tell(path, capitalised(what) + " was not kept: '" + fileName(path) +
                                           "' could not be written (the log says where)."))
            bb_printlog_PrintLog("ERROR: could not write " + what + " to '" + path + "'");
        break;
    }
    return m_result;
}

std::string bb_wholefile_Read(const c_WholeFileReader& reader, std::string_view bytes) {
    static const std::atomic<bool> kNeverStopped{false};
    c_WholeFilePrepared prepared;
    if (reader.m_prepare) prepared = reader.m_prepare(bytes, kNeverStopped);
    if (!prepared.m_logged.empty()) bb_printlog_PrintLog(prepared.m_logged);
    return reader.m_judge ? reader.m_judge(prepared) : prepared.m_refusal;
}

c_WholeFileResult bb_wholefile_WriteChecked(const std::string& path, std::string_view content,
                                            const c_WholeFileCheck& check, std::string* keptAs,
                                            const std::string& asideOf) {
    // Every step on this thread: the whole reader reads in the first half.
    c_WholeFileJob::c_State write;
    write.m_path = path;
    write.m_content = content;
    write.m_asideOf = asideOf;
    write.m_reader.m_what = check.m_what;
    if (check.m_readBack)
        write.m_reader.m_prepare = [&check](std::string_view bytes, const std::atomic<bool>&) {
            return c_WholeFilePrepared{nullptr, check.m_readBack(bytes), ""};
        };
    write.p_WriteAndReadBack();
    write.p_Judge();
    write.p_PutInPlace();
    const c_WholeFileResult result = write.p_Report();
    if (keptAs) *keptAs = write.m_keptAs;
    return result;
}

// ------------------------------------------------------------ the job

std::unique_ptr<c_WholeFileJob> c_WholeFileJob::m_Start(std::string path, std::string content,
                                                        c_WholeFileReader reader) {
    std::unique_ptr<c_WholeFileJob> job(new c_WholeFileJob());
    job->m_content = std::move(content);
    job->m_state = std::make_unique<c_State>();
    job->m_state->m_path = std::move(path);
    job->m_state->m_content = job->m_content;
    job->m_state->m_reader = std::move(reader);
    c_State* state = job->m_state.get();
    job->m_worker.p_Start([state] { state->p_WriteAndReadBack(); });
    return job;
}

c_WholeFileJob::c_WholeFileJob() = default;

c_WholeFileJob::~c_WholeFileJob() { p_Abandon(); }

const std::string& c_WholeFileJob::p_Path() const { return m_state->m_path; }

const std::string& c_WholeFileJob::p_KeptAside() const { return m_state->m_keptAs; }

std::string bb_wholefile_CopyPlace(const std::string& path, const std::string& copy) {
    if (folderOf(copy) == folderOf(path)) return "'" + fileName(copy) + "' in the same folder";
    return "'" + copy + "'";
}

std::optional<c_WholeFileResult> c_WholeFileJob::p_Poll() {
    switch (m_stage) {
    case c_Stage::m_CHECKING:
        if (!m_worker.p_Done()) return std::nullopt;
        m_state->p_Judge();
        if (m_state->m_result == c_WholeFileResult::m_WRITTEN) {
            // The rename and the folder's sync wait on the disc: on the
            // worker too.
            m_stage = c_Stage::m_PLACING;
            c_State* state = m_state.get();
            m_worker.p_Start([state] { state->p_PutInPlace(); });
            return std::nullopt;
        }
        break;
    case c_Stage::m_PLACING:
        if (!m_worker.p_Done()) return std::nullopt;
        break;
    case c_Stage::m_DONE:
    case c_Stage::m_ABANDONED: return m_state->m_result;
    }
    m_stage = c_Stage::m_DONE;
    return m_state->p_Report();
}

c_WholeFileResult c_WholeFileJob::p_Wait() {
    for (;;) {
        if (const std::optional<c_WholeFileResult> result = p_Poll()) return *result;
        m_worker.p_Wait();
    }
}

void c_WholeFileJob::p_WaitForWorker() { m_worker.p_Wait(); }

bool c_WholeFileJob::p_Finished() const { return m_stage == c_Stage::m_DONE || m_stage == c_Stage::m_ABANDONED; }

void c_WholeFileJob::p_Abandon() {
    if (p_Finished()) return;
    m_state->m_stop.store(true, std::memory_order_relaxed);
    m_worker.p_Wait();
    // Nothing of it is renamed over the file from now on; what a rename
    // already put in place stays (whoever abandons writes after it).
    if (m_state->m_temporaryLeft) {
        m_state->p_RemoveTemporary();
        m_state->m_result = c_WholeFileResult::m_NOT_WRITTEN;
    }
    m_stage = c_Stage::m_ABANDONED;
}
