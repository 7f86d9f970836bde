// The effect drawings the emitters' owners load: each gives a first sprite
// (the particle template) centred on the handle, and the images are the
// straight-alpha PNGs the effects tool writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scene2d/asset.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"

TEST(EffectDrawings, EachSvgGivesACentredFirstSprite) {
    struct Case {
        const char* path;
        float minRadius, maxRadius;  // half the extent, in document units
    } cases[] = {
        {"gfx/effects/bubble.svg", 80, 100},
        {"gfx/effects/dust.svg", 35, 50},
        {"gfx/effects/touched.svg", 20, 100},
    };
    for (const Case& c : cases) {
        auto svg = c_Asset::m_svg(c.path, 0.5f, 0.5f);
        ASSERT_TRUE(svg) << c.path;
        auto sprites = bb_sprites_MakeSpriteStackFromSVG(svg, "", 1.0f);
        ASSERT_FALSE(sprites.empty()) << c.path;
        const Ref<c_PolySprite>& first = sprites[0];
        EXPECT_GT(first->m_triangleCount, 0) << c.path;
        EXPECT_GT(first->m_color->m_alpha, 0.0f) << c.path;
        const float halfW = (first->m_maxX - first->m_minX) / 2, halfH = (first->m_maxY - first->m_minY) / 2;
        EXPECT_GE(std::min(halfW, halfH), c.minRadius) << c.path;
        EXPECT_LE(std::max(halfW, halfH), c.maxRadius) << c.path;
        // The handle is the middle of the document, which is the middle of
        // the shape.
        EXPECT_NEAR((first->m_maxX + first->m_minX) / 2, 0, 6) << c.path;
        EXPECT_NEAR((first->m_maxY + first->m_minY) / 2, 0, 6) << c.path;
    }
}
