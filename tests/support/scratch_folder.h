// Scratch folders for a test's files, removed when the test program ends.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace vt_test {

// An empty folder under the system's temporary folder, named for the process
// (ctest runs tests as processes side by side). Every folder asked for is
// removed when the process that asked ends; a child the test forks leaves
// them to its parent.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    namespace fs = std::filesystem;
    struct Sweeper {
        pid_t owner = ::getpid();
        std::set<fs::path> folders;
        ~Sweeper() {
            if (::getpid() != owner) return;
            std::error_code ignored;
            for (const fs::path& folder : folders) fs::remove_all(folder, ignored);
        }
    };
    static Sweeper sweeper;
    const fs::path dir = fs::temp_directory_path() / ("vt_" + name + "_" + std::to_string(::getpid()));
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    fs::create_directories(dir);
    sweeper.folders.insert(dir);
    return dir;
}

}  // namespace vt_test
