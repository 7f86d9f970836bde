// A tiny hand-made font for the tests: a 32 x 16 page with known glyph
// rectangles, written into a scratch folder together with any XML variant.
#pragma once

#include <string>

namespace vt_test {

// Glyphs of the tiny font (page 32 x 16):
//   'A' (65)  rect (1, 1, 8, 12)  offset (0, 2)  advance 10
//   'V' (86)  rect (10, 1, 8, 12) offset (1, 2)  advance 9
//   'e' acute (233) rect (19, 1, 7, 13) offset (0, 1) advance 8
//   ' ' (32)  no rectangle, offset (0, 12), advance 4
// Kerning: A then V -2, V then A -1. Line height 16, base 12.
std::string TinyFontXml(const std::string& pageFile = "tiny_0.png");

// A fresh scratch folder (ends with "/") holding the page image tiny_0.png.
std::string MakeScratchFolder(const std::string& testName);

// Writes text to folder + name; returns the full path.
std::string WriteFile(const std::string& folder, const std::string& name, const std::string& text);

}  // namespace vt_test
