// The image cache and the shipped image pack on a real GL context.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include "engine/graphics2.h"
#include "engine/host.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/texture.h"
#include "scene2d/asset.h"
#include "tests/support/gl_window.h"

namespace {

// One window serves the whole suite, while the caches are emptied before each test. A machine
// without a GL context skips the tests instead of failing them.
class WindowAssetImages : public testing::Test {
protected:
    static void SetUpTestSuite() { window_ = vt_test::MakeGLWindow(64, 64, "assets", false); }
    static void TearDownTestSuite() {
        // Cached images are dropped while the window and its context still exist; destroying the
        // window first would leave their textures without a context to be freed in.
        c_Asset::m_gfxMap.clear();
        c_Asset::m_txtMap.clear();
        vt_test::DestroyGLWindow(window_);
    }
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the tests may rely on a
        // window.
        if (!window_) GTEST_SKIP() << "no GL context";
        c_Asset::m_cachingEnabled = true;
        c_Asset::m_gfxMap.clear();
        c_Asset::m_txtMap.clear();
    }
    static inline GLFWwindow* window_ = nullptr;
};

}  // namespace

TEST_F(WindowAssetImages, ShippedImagePackCutsItsCellsFromTheSheet) {
    testing::internal::CaptureStdout();
    // Both names come without endings; the output shows that .png was added for the sheet.
    c_Asset::m_LoadMungedGraphics("mungedPNG", "mungedPNGMap");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("| == caching munged data gfx file : 'mungedPNG.png' (256x5) ==\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    struct Case {
        const char* name;
        int32_t w, h;
    } cases[] = {
        {"munged_src/png/red.ppm", 4, 3}, {"munged_src/png/blue.ppm", 2, 5}, {"munged_src/png/gold.ppm", 6, 2}};
    for (const Case& c : cases) {
        // A fresh capture for each cell: any loading line would mean that the pack had not stored
        // the cell under this name.
        testing::internal::CaptureStdout();
        Ref<c_Image2> cell = c_Asset::m_gfx(c.name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;  // no file is touched
        ASSERT_TRUE(cell) << c.name;
        EXPECT_TRUE(std::dynamic_pointer_cast<c_ImageSheeted>(cell)) << c.name;
        EXPECT_EQ(cell->p_Width(), c.w) << c.name;
        EXPECT_EQ(cell->p_Height(), c.h) << c.name;
    }
    // The red cell's pixels are where its map line says.
    Ref<c_Image2> sheet = c_Asset::m_gfx("mungedPNG.png");
    ASSERT_TRUE(sheet);
    // A loaded texture keeps its (premultiplied) pixels; red is opaque.
    ASSERT_TRUE(sheet->p_Material() && sheet->p_Material()->p_ColorTexture());
    const std::vector<uint8_t>& px = sheet->p_Material()->p_ColorTexture()->m_data;
    // Four bytes per pixel, row after row without padding. The offset below is only valid if this
    // holds.
    ASSERT_EQ(px.size(), size_t(sheet->p_Width()) * size_t(sheet->p_Height()) * 4);
    // With a sheet 256 wide this is (1 * 256 + 4) * 4 = 1040, the red byte of the pixel.
    const size_t at = (size_t(1) * size_t(sheet->p_Width()) + 4) * 4;  // x 4, y 1: inside red (3,0,4,3)
    // The colour may be off by 2 per channel, but alpha has to be exactly 255.
    EXPECT_NEAR(px[at], 205, 2);
    EXPECT_NEAR(px[at + 1], 59, 2);
    EXPECT_NEAR(px[at + 2], 47, 2);
    EXPECT_EQ(px[at + 3], 255);
}

// A failed image is cached as null, just like a sound: the second request for the missing file
// adds neither a loading line nor a failure line, so each count stays at 1.
TEST_F(WindowAssetImages, ImageIsLoadedOnceAndAFailureIsCached) {
    Ref<c_Image2> a, b, missing;
    testing::internal::CaptureStdout();
    a = c_Asset::m_gfx("mungedPNG.png");
    b = c_Asset::m_gfx("mungedPNG.png");
    missing = c_Asset::m_gfx("gfx/no_such_image.png");
    c_Asset::m_gfx("gfx/no_such_image.png");
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_FALSE(missing);
    // Reads out by reference, so it counts in the text captured above.
    auto count = [&](const std::string& part) {
        size_t n = 0;
        for (size_t at = out.find(part); at != std::string::npos; at = out.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("| loading gfx : 'mungedPNG.png'\n"), 1u) << out;
    EXPECT_EQ(count("| loading gfx : 'gfx/no_such_image.png'\n"), 1u) << out;
    EXPECT_EQ(count("|   >>> FAILURE!\n"), 1u) << out;
    // Called without a key it empties the whole map, including the null entry of the missing
    // image.
    c_Asset::m_ClearGFX();
    EXPECT_TRUE(c_Asset::m_gfxMap.empty());
}
