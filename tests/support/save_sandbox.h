// A temporary save folder for one test, and (through file_size_limit.h) a
// child process whose files may not grow past a small limit: a full disc,
// for tests of writes cut short.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/savefolder.h"
#include "tests/support/file_size_limit.h"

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
