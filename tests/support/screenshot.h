// Saving what a window test drew into $VT_TEST_SHOTS, when that is set, so a
// person can look at the screen a test checked; nothing is written otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "scene2d/bmpfile.h"
#include "scene2d/zelcanvas.h"

namespace vt_test {

// A bitmap the game saved itself (its own screenshot), copied there.
inline void SaveShotFile(const std::string& bmpPath, const std::string& fileName) {
    const char* folder = std::getenv("VT_TEST_SHOTS");
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    std::error_code error;
    std::filesystem::copy_file(bmpPath, std::filesystem::path(folder) / fileName,
                               std::filesystem::copy_options::overwrite_existing, error);
    EXPECT_FALSE(error) << fileName << ": " << error.message();
}

inline void SaveShot(c_ZelCanvas& canvas, const std::string& fileName) {
    const char* folder = std::getenv("VT_TEST_SHOTS");
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    auto bmp = c_BmpFile::m_new();
    bmp->p_Create2(canvas);
    std::ofstream out(std::filesystem::path(folder) / fileName, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bmp->m_fileBuffer.data()), std::streamsize(bmp->m_fileBuffer.size()));
    EXPECT_TRUE(out.good()) << fileName;
}

}  // namespace vt_test
