// Linked into every test program that has the canvas: each test starts with
// the canvas's font folder and loaded fonts as the program started. A fixture
// that points the canvas at the game's fonts (to measure its labels) would
// otherwise leave them loaded for the tests after it in the same process,
// which would then draw their text through a GL context they do not have.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "scene2d/glyphfont.h"
#include "scene2d/zelcanvas.h"

namespace {

class CanvasFontsEachTest : public testing::EmptyTestEventListener {
    std::string m_path;
    std::map<std::string, Ref<c_GlyphFont>> m_fonts;

    void OnTestStart(const testing::TestInfo&) override {
        m_path = c_ZelCanvas::m_fontPath;
        m_fonts = c_ZelCanvas::m_loadedFonts;
    }
    void OnTestEnd(const testing::TestInfo&) override {
        c_ZelCanvas::m_fontPath = m_path;
        c_ZelCanvas::m_loadedFonts = m_fonts;
    }
};

[[maybe_unused]] const bool g_listening = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new CanvasFontsEachTest);
    return true;
}();

}  // namespace
