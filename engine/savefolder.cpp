#include "engine/savefolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/printlog.h"

namespace fs = std::filesystem;

std::string bb_globals_PATH_SAVE;

namespace {

// The home folder of the password entry of the user running the program;
// "" when there is none or it is not an absolute path.
std::string passwdHome() {
    struct passwd pw {};
    struct passwd* found = nullptr;
    std::vector<char> buf(16384);
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) return "";
    return found->pw_dir;
}

// Beside the game's folder. When that does not resolve, its absolute form
// is used and created, never the file-system root.
std::string relativeFallback() {
    std::error_code ec;
    fs::path rel = "../../../VellamarTeskData";
    fs::path real = fs::canonical(rel, ec);
    if (ec) real = fs::weakly_canonical(fs::absolute(rel, ec), ec);
    std::string path = real.string();
    if (path.empty() || path == "/") path = (fs::current_path(ec) / "VellamarTeskData").string();
    return path + "/";
}

std::string underHome(std::string home) {
    if (home.back() != '/') home += '/';
    return home + "Documents/VellamarTesk/";
}

}  // namespace

std::string bb_globals_ChooseSavePathFrom(const char* home, const std::string& fromPasswd) {
    if (home && home[0] == '/') return underHome(home);
    if (!fromPasswd.empty() && fromPasswd[0] == '/') return underHome(fromPasswd);
    std::string path = relativeFallback();
    bb_printlog_PrintLog("no home folder (neither HOME nor a password entry): saving beside the game in " + path);
    return path;
}

std::string bb_globals_ChooseSavePath() {
    const char* home = std::getenv("HOME");
    return bb_globals_ChooseSavePathFrom(home, home && home[0] == '/' ? std::string() : passwdHome());
}

void bb_globals_InitializeSavePathAt(const std::string& folder) {
    bb_globals_PATH_SAVE = folder;
    bb_printlog_PrintLog(" %%% saving user data to : " + bb_globals_PATH_SAVE);
    std::error_code ec;
    if (!fs::exists(bb_globals_PATH_SAVE, ec)) fs::create_directories(bb_globals_PATH_SAVE, ec);
    for (const char* sub : {"levels/", "logs/", "recordings/", "creatures/"}) {
        std::string path = bb_globals_PATH_SAVE + sub;
        // Only whether something exists is tested: a file of that name stays.
        if (!fs::exists(fs::symlink_status(path, ec))) fs::create_directory(path, ec);
    }
}

void bb_globals_InitializeSavePath() { bb_globals_InitializeSavePathAt(bb_globals_ChooseSavePath()); }

namespace {

// The lock file's descriptor while this process holds a save folder, and
// the folder. Never closed but to hold another folder: the hold ends with
// the process.
int gHoldFd = -1;
std::string gHeldFolder;

}  // namespace

c_SaveFolderHoldResult bb_globals_HoldSaveFolder() {
    const std::string folder = bb_globals_PATH_SAVE;
    if (gHoldFd >= 0 && gHeldFolder == folder) return {c_SaveFolderHold::m_HELD, ""};
    if (gHoldFd >= 0) {
        ::close(gHoldFd);
        gHoldFd = -1;
        gHeldFolder.clear();
    }
    const std::string path = folder + bb_globals_HOLD_FILE;
    // Not through a link, and not handed to the programs the game starts;
    // a lock needs no write permission, so a file that cannot be written is
    // opened for reading.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {c_SaveFolderHold::m_NO_HOLD, "'" + path + "' cannot be opened: " + std::strerror(errno)};
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) return {c_SaveFolderHold::m_HELD_ELSEWHERE, ""};
        return {c_SaveFolderHold::m_NO_HOLD, "'" + path + "' cannot be locked: " + std::strerror(error)};
    }
    gHoldFd = fd;
    gHeldFolder = folder;
    return {c_SaveFolderHold::m_HELD, ""};
}
