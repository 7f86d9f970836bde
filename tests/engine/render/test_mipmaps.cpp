// Mipmap levels made from a texture's own pixels: each level halves the one
// above with a 2 x 2 mean, and a mipmapped texture uploads the whole chain
// down to one texel.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine/graphics2.h"
#include "engine/texture.h"
#include "tests/support/param_names.h"
#include "window_env.h"

namespace {

struct HalveCase {
    const char* name;
    int32_t width, height;
    // The red channel of each texel (the others are fixed), and the red
    // channel the level below must hold.
    std::vector<uint8_t> texels;
    int32_t halfWidth, halfHeight;
    std::vector<uint8_t> want;
};

// gtest finds this by argument lookup and prints the case's name in failure messages; without it
// the struct would be dumped as raw bytes.
void PrintTo(const HalveCase& c, std::ostream* os) { *os << c.name; }

// Green, blue and alpha are constants, so averaging leaves them unchanged and a mix-up between
// channels shows at once.
std::vector<uint8_t> rgba(const std::vector<uint8_t>& texels) {
    std::vector<uint8_t> out;
    for (uint8_t v : texels) out.insert(out.end(), {v, 7, 200, 255});
    return out;
}

class HalveImage : public testing::TestWithParam<HalveCase> {};

TEST_P(HalveImage, EachTexelIsTheRoundedMeanOfItsBlock) {
    const HalveCase& c = GetParam();
    // The output starts with three stale bytes, so the size check fails if the function appends to
    // the vector instead of replacing its contents.
    std::vector<uint8_t> out(3, 99);
    bb_texture_HalveImage(rgba(c.texels), c.width, c.height, out);
    // An assertion that ends the test, because the loop below indexes out by the expected texel
    // count.
    ASSERT_EQ(out.size(), static_cast<size_t>(c.halfWidth * c.halfHeight * 4));
    for (size_t i = 0; i < c.want.size(); ++i) {
        EXPECT_EQ(out[i * 4], c.want[i]) << "texel " << i;
        // Each channel is averaged on its own.
        EXPECT_EQ(out[i * 4 + 1], 7) << "texel " << i;
        EXPECT_EQ(out[i * 4 + 2], 200) << "texel " << i;
        EXPECT_EQ(out[i * 4 + 3], 255) << "texel " << i;
    }
}

// Means are rounded to nearest with halves going up: {0, 0, 1, 1} is 0.5 and gives 1, {0, 0, 0, 1}
// is 0.25 and gives 0. An odd last row or column is dropped, but a side of length 1 is used twice,
// so a column of 0, 100, 200, 40 gives 50 and 120.
INSTANTIATE_TEST_SUITE_P(
    Levels, HalveImage,
    testing::Values(HalveCase{"TwoByTwoRoundsHalfUp", 2, 2, {0, 0, 1, 1}, 1, 1, {1}},
                    HalveCase{"TwoByTwoRoundsAQuarterDown", 2, 2, {0, 0, 0, 1}, 1, 1, {0}},
                    HalveCase{"TwoByTwoRoundsThreeQuartersUp", 2, 2, {0, 1, 1, 1}, 1, 1, {1}},
                    HalveCase{"BrightestValuesStayInRange", 2, 2, {255, 255, 255, 255}, 1, 1, {255}},
                    HalveCase{"FourByTwoGivesTwoBlocks", 4, 2, {10, 20, 100, 100, 30, 40, 200, 0}, 2, 1, {25, 100}},
                    HalveCase{"OddLastColumnIsLeftOut", 3, 2, {10, 30, 250, 10, 30, 250}, 1, 1, {20}},
                    HalveCase{"OddLastRowIsLeftOut", 2, 3, {10, 30, 50, 70, 250, 250}, 1, 1, {40}},
                    HalveCase{"ColumnOfOnePairsEachTexelWithItself", 1, 4, {0, 100, 200, 40}, 1, 2, {50, 120}},
                    HalveCase{"RowOfOnePairsEachTexelWithItself", 4, 1, {0, 100, 200, 40}, 2, 1, {50, 120}},
                    HalveCase{"OneTexelStaysAsItIs", 1, 1, {77}, 1, 1, {77}}),
    vt_test::NameOf(&HalveCase::name));

TEST(HalveImageRefusal, PixelsTooFewForTheSizeGiveALevelOfZeros) {
    struct Case {
        int32_t width, height;
        // A 4 x 4 image needs 64 bytes, so 63 is one short. In the last case the bytes would do
        // for 4 x 2, but the height is negative.
        size_t bytes;
    } cases[] = {{4, 4, 63}, {2, 2, 0}, {0, 4, 0}, {4, -2, 64}};
    for (const Case& c : cases) {
        std::vector<uint8_t> out;
        bb_texture_HalveImage(std::vector<uint8_t>(c.bytes, 200), c.width, c.height, out);
        // Each side is halved and held to at least 1, even for zero or negative sizes: 4 x -2
        // gives 2 x 1 texels, so 8 zero bytes. The input is filled with 200, so any pixel that was
        // read would show.
        const size_t want = static_cast<size_t>(std::max(1, c.width / 2) * std::max(1, c.height / 2) * 4);
        EXPECT_EQ(out, std::vector<uint8_t>(want, 0)) << c.width << " x " << c.height << ", " << c.bytes << " bytes";
    }
}

class WindowMipmaps : public testing::Test {
protected:
    // GTEST_SKIP returns from SetUp and keeps the test body from running, so without a display no
    // GL call is made.
    void SetUp() override {
        if (!windowReady()) GTEST_SKIP() << "no display";
        bb_graphics2_InitNacre2();
    }
};

// The level as GL holds it, and its size.
std::vector<uint8_t> levelOf(const Ref<c_Texture>& texture, GLint level, GLint* width, GLint* height) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture->p_GLTexture()));
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, height);
    std::vector<uint8_t> pixels(static_cast<size_t>(*width) * static_cast<size_t>(*height) * 4);
    // Rows are then packed without padding, as the size of the vector assumes, whatever alignment
    // was set before.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A level that was never uploaded reports size 0. The read is skipped and the empty result
    // fails the caller's comparison.
    if (!pixels.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return pixels;
}

TEST_F(WindowMipmaps, AMipmappedTextureHoldsEveryLevelDownToOneTexel) {
    // 5 x 3: odd both ways, so each level's size and content shows.
    std::vector<uint8_t> texels;
    // Steps of 17 reach 238 at the last texel and so fit a byte, and no two texels are alike.
    for (int i = 0; i < 15; ++i) texels.push_back(static_cast<uint8_t>(i * 17));
    const std::vector<uint8_t> pixels = rgba(texels);
    auto texture = c_Texture::m_new2(5, 3, 4, c_Texture::FILTER | c_Texture::MIPMAP, pixels);
    ASSERT_TRUE(texture);
    std::vector<uint8_t> want = pixels;
    int32_t width = 5, height = 3;
    struct Size {
        GLint width, height;
    } const sizes[] = {{5, 3}, {2, 1}, {1, 1}};
    // Level 0 must equal the source pixels, and each later level the halved copy of the one
    // before. As the expectation comes from the engine's own halving function, this loop proves
    // the chain and its sizes; the fixed numbers after it prove the values.
    for (GLint level = 0; level < 3; ++level) {
        GLint w = 0, h = 0;
        const std::vector<uint8_t> got = levelOf(texture, level, &w, &h);
        EXPECT_EQ(w, sizes[level].width) << "level " << level;
        EXPECT_EQ(h, sizes[level].height) << "level " << level;
        EXPECT_EQ(got, want) << "level " << level;
        std::vector<uint8_t> next;
        // width and height still describe want here, so they may be halved only after this call.
        bb_texture_HalveImage(want, width, height, next);
        want.swap(next);
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }
    // Level 1 from the first two columns of the first two rows: (0, 17, 85,
    // 102) and (34, 51, 119, 136) give 51 and 85.
    GLint w = 0, h = 0;
    const std::vector<uint8_t> one = levelOf(texture, 1, &w, &h);
    // Two texels of four bytes; the check also keeps one[4] within range.
    ASSERT_EQ(one.size(), 8u);
    EXPECT_EQ(one[0], 51);
    EXPECT_EQ(one[4], 85);
    texture->p_Release();
}

}  // namespace
