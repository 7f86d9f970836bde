// A temporary save folder for one test, and a child process whose files may
// not grow past a small limit: a full disc, for tests of writes cut short.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/savefolder.h"

namespace vt_test {

// The file's bytes, "" when it is missing; read in one piece, as the tests
// are built without optimisation and a character at a time is slow there.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    if (in) out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The save folder points at a fresh temporary folder (with its sub-folders)
// while this lives; the folder is removed and the old path put back after.
class TempSaveFolder {
public:
    explicit TempSaveFolder(const std::string& tag) {
        root_ = std::filesystem::temp_directory_path() / ("vt_" + tag + "_" + std::to_string(::getpid()));
        std::filesystem::remove_all(root_);
        saved_ = bb_globals_PATH_SAVE;
        std::fflush(stdout);
        bb_globals_InitializeSavePathAt(root_.string() + "/");
    }
    ~TempSaveFolder() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
        bb_globals_PATH_SAVE = saved_;
    }
    TempSaveFolder(const TempSaveFolder&) = delete;
    TempSaveFolder& operator=(const TempSaveFolder&) = delete;

    // A path below the save folder.
    std::filesystem::path operator/(const std::string& relative) const { return root_ / relative; }
    const std::filesystem::path& Root() const { return root_; }
    // The regular files of a folder below the save folder.
    int FilesIn(const std::string& relative) const {
        int n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(root_ / relative, ec)) n += e.is_regular_file();
        return n;
    }

private:
    std::filesystem::path root_;
    std::string saved_;
};

// Runs body in a child process whose files may not grow past limitBytes,
// with the signal that limit raises ignored, so writes fail instead. What
// the child logs goes to logPath. The body's result is the child's exit
// status, which this returns (-1 when the child did not end normally).
inline int RunWithFileSizeLimit(size_t limitBytes, const std::string& logPath, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) ::dup2(log, STDOUT_FILENO);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(limitBytes);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
        const int status = body();
        std::fflush(nullptr);
        ::_exit(status);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Inside such a child: files may grow as far as before again.
inline void LiftFileSizeLimit() {
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// The lines of a text that hold the needle.
inline int CountLinesWith(const std::string& text, const std::string& needle) {
    int n = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        n += text.substr(start, end - start).find(needle) != std::string::npos;
        start = end + 1;
    }
    return n;
}

}  // namespace vt_test
