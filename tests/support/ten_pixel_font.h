// A tiny font of known measures for tests of label wrapping and sizing.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/zelguilabel.h"
#include "scene2d/glyphfont.h"

namespace vt_test {

// Characters a, b, c, line feed and space advance 10 pixels; "X" is 14
// high at offset 2, so a line is 16 high. Its page image is never written:
// measuring does not need it.
inline Ref<c_GlyphFont> TenPixelFont() {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("vt_ten_font_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::path xml = dir / "ten.xml";
    std::ofstream(xml) << R"(<?xml version="1.0"?>
<font>
  <info face="Ten" size="10"/>
  <common lineHeight="16" base="12" scaleW="64" scaleH="64" pages="1"/>
  <pages><page id="0" file="ten_0.png"/></pages>
  <chars count="6">
    <char id="10" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="10" page="0"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="10" page="0"/>
    <char id="97" x="0" y="0" width="8" height="8" xoffset="0" yoffset="4" xadvance="10" page="0"/>
    <char id="98" x="0" y="0" width="8" height="8" xoffset="0" yoffset="4" xadvance="10" page="0"/>
    <char id="99" x="0" y="0" width="8" height="8" xoffset="0" yoffset="4" xadvance="10" page="0"/>
    <char id="88" x="0" y="0" width="8" height="14" xoffset="0" yoffset="2" xadvance="10" page="0"/>
  </chars>
</font>
)";
    testing::internal::CaptureStdout();
    Ref<c_GlyphFont> font = c_GlyphFont::m_Load(xml.string());
    testing::internal::GetCapturedStdout();
    std::filesystem::remove_all(dir);
    return font;
}

// The lines a label's wrapping made.
inline std::vector<std::string> LabelLines(const c_ZelGuiLabel& label) {
    return std::vector<std::string>(label.m_lines.begin(), label.m_lines.begin() + label.m_lineCount);
}

}  // namespace vt_test
