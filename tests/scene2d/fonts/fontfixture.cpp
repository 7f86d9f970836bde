/*
 * Produces a matching pair, font XML and page image: the rectangles filled in the image repeat the
 * x, y, width and height of the XML's char records, so a change to one side must be made on the
 * other.
 */
#include "fontfixture.h"

#include <stb/stb_image_write.h>

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace vt_test {

// The fault tests cut and replace exact substrings of this text, so attribute order and spacing
// matter as much as the values.
std::string TinyFontXml(const std::string& pageFile) {
    return R"(<?xml version="1.0"?>
<font>
  <info face="Tiny" size="12"/>
  <common lineHeight="16" base="12" scaleW="32" scaleH="16" pages="1"/>
  <pages>
    <page id="0" file=")" +
           pageFile + R"("/>
  </pages>
  <chars count="4">
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="12" xadvance="4" page="0"/>
    <char id="65" x="1" y="1" width="8" height="12" xoffset="0" yoffset="2" xadvance="10" page="0"/>
    <char id="86" x="10" y="1" width="8" height="12" xoffset="1" yoffset="2" xadvance="9" page="0"/>
    <char id="233" x="19" y="1" width="7" height="13" xoffset="0" yoffset="1" xadvance="8" page="0"/>
  </chars>
  <kernings count="2">
    <kerning first="65" second="86" amount="-2"/>
    <kerning first="86" second="65" amount="-1"/>
  </kernings>
</font>
)";
}

std::string MakeScratchFolder(const std::string& testName) {
    namespace fs = std::filesystem;
    // The page_escapes fault case spells out this prefix in its relative path.
    const fs::path dir = vt_test::ScratchFolder("fonts_" + testName);
    // Opaque white where the glyphs are, transparent elsewhere.
    const int w = 32, h = 16;
    std::vector<unsigned char> px(w * h * 4, 0);
    // Nothing is clipped, so a rectangle must fit the page: fill(19, 1, 7, 13) covers columns 19
    // to 25 and rows 1 to 13.
    auto fill = [&](int x, int y, int rw, int rh) {
        for (int j = y; j < y + rh; ++j)
            for (int i = x; i < x + rw; ++i)
                for (int c = 0; c < 4; ++c) px[(j * w + i) * 4 + c] = 255;
    };
    fill(1, 1, 8, 12);
    fill(10, 1, 8, 12);
    fill(19, 1, 7, 13);
    std::string folder = dir.string() + "/";
    EXPECT_TRUE(stbi_write_png((folder + "tiny_0.png").c_str(), w, h, 4, px.data(), w * 4));
    return folder;
}

std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text) {
    std::string path = folder + name;
    // The temporary stream closes when this statement ends, so the text is flushed before the
    // caller loads the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace vt_test
