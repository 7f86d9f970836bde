/*
 * Checks how an image turns its handle and texture rectangle into corner offsets and texture
 * coordinates, how a sheeted image addresses one cell, and what a canvas accepts as a render
 * target. The fakes supply sizes, flags and materials as plain fields, which have to be set before
 * the call under test reads them. Misuse ends the process, so those cases run in death-test
 * children.
 */
#include <gtest/gtest.h>

#include "engine/canvas.h"
#include "engine/image2.h"
#include "render_fakes.h"

TEST(RenderImage, HandleAndTextureCoordinates) {
    struct Case {
        float hx, hy;
        float x0, x1, y0, y1;
    } cases[] = {
        {0.5f, 0.5f, -50, 50, -25, 25},
        {0, 0, 0, 100, 0, 50},
        {1, 1, -100, 0, -50, 0},
        {0.25f, 0.8f, -25, 75, -40, 10},
    };
    // The handle is a fraction of the size: 0.25 of 100 gives x from -25 to 75, and 0.8 of 50
    // gives y from -40 to 10. It does not move the texture coordinates, 100 / 400 to 200 / 400.
    for (const auto& c : cases) {
        auto image = fakeImage(400, 200, 100, 50, 100, 50, c.hx, c.hy);
        EXPECT_FLOAT_EQ(image->m__x0, c.x0);
        EXPECT_FLOAT_EQ(image->m__x1, c.x1);
        EXPECT_FLOAT_EQ(image->m__y0, c.y0);
        EXPECT_FLOAT_EQ(image->m__y1, c.y1);
        EXPECT_FLOAT_EQ(image->m__s0, 0.25f);
        EXPECT_FLOAT_EQ(image->m__t0, 0.25f);
        EXPECT_FLOAT_EQ(image->m__s1, 0.5f);
        EXPECT_FLOAT_EQ(image->m__t1, 0.5f);
    }
}

TEST(RenderImage, SheetedImageSamplesExactlyItsCell) {
    auto sheet = fakeImage(64, 64, 0, 0, 64, 64);
    // The requested corner is split between image origin and cell offset, 7 = 3 + 4 and 9 = 4 + 5.
    // The image's own texture coordinates cover the origin part only, so drawing has to add the
    // offset.
    auto cell = c_ImageSheeted::m_new(sheet, 7, 9, 16, 16, 0.5f, 0.5f);
    EXPECT_EQ(cell->m__material, sheet->m__material);
    EXPECT_EQ(cell->m__x, 3);
    EXPECT_EQ(cell->m__y, 4);
    EXPECT_EQ(cell->m_cellX, 4);
    EXPECT_EQ(cell->m_cellY, 5);
    EXPECT_EQ(cell->m_cellW, 16);
    EXPECT_EQ(cell->m_cellH, 16);
    // The handle is the corner whatever was asked.
    EXPECT_EQ(cell->m__x0, 0);
    EXPECT_EQ(cell->m__y1, 16);
    // Drawn from the sheet's origin plus the cell offset, the rectangle's
    // texels are 7..23 by 9..25.
    EXPECT_FLOAT_EQ((cell->m__x + cell->m_cellX) / 1.0f, 7);
    EXPECT_FLOAT_EQ(cell->m__s0 * 64, 3);
    EXPECT_FLOAT_EQ(cell->m__s1 * 64, 19);
}

TEST(RenderImageDeathTest, FatalMisuse) {
    // Run inside each statement, so that only the child's streams are redirected.
    auto quiet = [] { prepareDeathChild(); };
    EXPECT_EXIT(
        {
            quiet();
            c_Image2::m_new3(fakeMaterial(), 0, 0);
        },
        testing::ExitedWithCode(255), "Material has no ColorTexture");
    EXPECT_EXIT(
        {
            quiet();
            bb_New<c_Canvas>()->p_SetRenderTarget(fakeTexture(64, 64, 0));
        },
        testing::ExitedWithCode(255), "Texture is not a render target texture");
    // An image is judged by its texture, which fakeImage makes with flags 0.
    EXPECT_EXIT(
        {
            quiet();
            bb_New<c_Canvas>()->p_SetRenderTarget(fakeImage(64, 64, 0, 0, 64, 64));
        },
        testing::ExitedWithCode(255), "Texture is not a render target texture");
    EXPECT_EXIT(
        {
            quiet();
            bb_New<c_Canvas>()->p_SetRenderTarget(fakeMaterial());
        },
        testing::ExitedWithCode(255), "RenderTarget object must an Image, a Texture or Null");
}

TEST(RenderImage, RenderTargetSizesComeFromTheTarget) {
    auto canvas = bb_New<c_Canvas>();
    auto texture = fakeTexture(128, 64, c_Texture::RENDERTARGET);
    canvas->p_SetRenderTarget(texture);
    EXPECT_EQ(canvas->p_Width(), 128);
    EXPECT_EQ(canvas->p_Height(), 64);
    EXPECT_EQ(canvas->m__dirty, -1);
    auto image = fakeImage(128, 64, 16, 8, 32, 20);
    // The flag has to be set before the image is handed over, or the canvas would end the process.
    image->m__material->p_ColorTexture()->m_flags = c_Texture::RENDERTARGET;
    canvas->p_SetRenderTarget(image);
    // The canvas takes the size of the image's rectangle, while the texture width is kept apart as
    // 128.
    EXPECT_EQ(canvas->p_Width(), 32);
    EXPECT_EQ(canvas->p_Height(), 20);
    EXPECT_EQ(canvas->m__twidth, 128);
    EXPECT_EQ(canvas->m__texture, image->m__material->p_ColorTexture());
}
