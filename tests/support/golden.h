// Comparing a text with the copy of it kept beside the tests. A kept copy
// records what a reader and writer did before a change, so the change can
// show that they still do exactly that. With VT_WRITE_GOLDEN=1 in the
// environment the copy is written anew instead (only ever on purpose, before
// a change whose output must stay the same).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vt_test {

inline bool WritingGolden() {
    const char* w = std::getenv("VT_WRITE_GOLDEN");
    return w && std::string(w) == "1";
}

// Fails the test when the kept copy at path differs from text.
inline void ExpectSameAsGolden(const std::filesystem::path& path, const std::string& text) {
    if (WritingGolden()) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no kept copy at " << path;
    std::ostringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(text, kept.str()) << "differs from " << path;
}

}  // namespace vt_test
