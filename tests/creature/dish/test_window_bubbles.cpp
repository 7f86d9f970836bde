// A live dish full of bubbles on the real renderer (Mesa's software GL under
// Xvfb in the test run): a swimmer followed by the camera, three jet streams
// (one on screen, one blowing out over the left edge, one blowing in from off
// screen) and bursts of the dish's own bubbles on the screen, on its right
// edge and beyond it. The frame after two seconds is compared with the picture kept beside the test
// (fixtures/live_bubbles.ppm), within the noise of the renderer, so the
// particles' look, order, life and culling stay what they were. With
// VT_WRITE_GOLDEN=1 the picture is written anew instead (only on purpose,
// before a change that must not change it). Saves a screenshot into
// $VT_TEST_SHOTS when set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "creature/dishengine.h"
#include "creature/organjet.h"
#include "dish_util.h"
#include "engine/graphics2.h"
#include "scene2d/asset.h"
#include "scene2d/particle.h"
#include "scene2d/particleemitter.h"
#include "scene2d/spritekinds.h"
#include "scene2d/svg.h"
#include "scene2d/zelcanvas.h"
#include "tests/support/golden.h"
#include "tests/support/host_window.h"
#include "tests/support/screenshot.h"
#include "tests/support/seed_guard.h"

namespace live_bubbles {

constexpr int32_t kW = 320, kH = 240;
constexpr int kFrames = 120;
// A channel may differ by this much (the renderer's rounding) ...
constexpr int kChannelNoise = 8;
// ... and this many pixels by more.
constexpr int kNoisyPixels = 20;

const std::filesystem::path kPicture =
    std::filesystem::path(VT_SOURCE_DIR) / "tests/creature/dish/fixtures/live_bubbles.ppm";

// The window's pixels, top row first, as RGB.
std::vector<uint8_t> Rgb(c_ZelCanvas& canvas) {
    std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
    canvas.p_ReadPixels(0, 0, kW, kH, rgba);
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(kW) * kH * 3);
    for (int y = kH - 1; y >= 0; --y)
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) rgb.push_back(rgba[(size_t(y) * kW + size_t(x)) * 4 + size_t(c)]);
    return rgb;
}

std::string Ppm(const std::vector<uint8_t>& rgb) {
    std::ostringstream out;
    out << "P6\n" << kW << " " << kH << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), std::streamsize(rgb.size()));
    return out.str();
}

// The kept picture's pixels; empty when it cannot be read.
std::vector<uint8_t> KeptRgb() {
    std::ifstream in(kPicture, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, depth = 0;
    in >> magic >> w >> h >> depth;
    in.get();
    if (!in || magic != "P6" || w != kW || h != kH || depth != 255) return {};
    std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
    return in ? rgb : std::vector<uint8_t>{};
}

TEST(WindowLiveBubbles, ABubblyLiveDishLooksAsItDid) {
    // The kept picture is the player's, smoothed by the window's four
    // samples, which the window tests otherwise leave out.
    unsetenv("VT_GL_SAMPLES");
    if (!vt_test::HostWindowReady(kW, kH)) GTEST_SKIP() << "no display";
    bb_graphics2_InitNacre2();
    vt_test::SeedGuard seed;
    bb_random_Seed = 6401;
    vt_test::FrameClock frames(5000, 60);
    vt_test::DishStage stage(kW, kH);
    Ref<c_ZelCanvas>& canvas = stage.canvas;
    Ref<c_DishEngine>& dish = stage.dish;
    dish->p_SetRoom(bb_New<vt_test::FakeRoom>());  // 1000 by 500 pixels

    auto swimmer = vt_test::MakeSwimmer(*dish, 300, 250, 3, 30.0f);
    Ref<c_Camera> cam = dish->m_camera;
    cam->m_mouseLean = false;
    cam->p_SetCameraFollow(swimmer.parts[0]->m_body);
    cam->m_zoom = 0.5f;
    canvas->m_distOffset = -4.0f;
    dish->m_live = true;

    // The jet's own bubbles, as a jet makes its stream.
    const Ref<c_SVG> svg = c_Asset::m_svg(c_OrganJet::m_BUBBLE_DRAWING, 0.5f, 0.5f);
    ASSERT_TRUE(svg);
    const std::vector<Ref<c_PolySprite>> drawing = bb_sprites_MakeSpriteStackFromSVG(svg, "", 1.0f);
    ASSERT_FALSE(drawing.empty());
    struct Jet {
        float x, y, angle;
    };
    const Jet jets[] = {{330, 280, 120}, {180, 230, 180}, {540, 300, 170}};
    std::vector<Ref<c_EmitterBubbleStream>> streams;
    for (const Jet& jet : jets) {
        Ref<c_EmitterBubbleStream> stream = c_EmitterBubbleStream::m_new2();
        stream->p_Init14(drawing.front(), canvas->p_GetLayer("main"), -1, 100);
        stream->p_SetToStream(jet.angle, 1.5f, 7.5f);
        stream->m_position->p_Set11(jet.x, jet.y);
        stream->p_SetManager(stage.manager);
        streams.push_back(stream);
    }
    // The dish's bubbles: on screen, on its right edge and beyond it.
    const c_Vector2 bursts[] = {{280, 200}, {470, 260}, {620, 240}};

    for (int i = 0; i < kFrames; ++i) {
        frames.Advance((i % 3 == 2) ? 16 : 17);
        const float mv = (vt_test::FakeClock::now / 250) % 2 ? 0.0f : -80.0f;
        for (const auto& m : swimmer.muscles) vt_test::Stimulate(m, mv);
        if (i % 20 == 0)
            for (const c_Vector2& at : bursts) dish->p_EmitParticles("bubble", at, 1.5f, nullptr);
        stage.Frame();
    }
    EXPECT_GT(stage.manager->m_particles.size(), 500u) << "the jets blew few bubbles";

    vt_test::SaveShot(*canvas, "live_bubbles.bmp");
    const std::vector<uint8_t> seen = Rgb(*canvas);
    if (vt_test::WritingGolden()) {
        vt_test::ExpectSameAsGolden(kPicture, Ppm(seen));
        return;
    }
    const std::vector<uint8_t> kept = KeptRgb();
    ASSERT_EQ(kept.size(), seen.size()) << "no picture at " << kPicture;
    int noisy = 0, lit = 0;
    for (size_t p = 0; p < seen.size(); p += 3) {
        bool off = false;
        for (size_t c = 0; c < 3; ++c) off = off || std::abs(int(seen[p + c]) - int(kept[p + c])) > kChannelNoise;
        noisy += off ? 1 : 0;
        lit += seen[p] > 80 || seen[p + 1] > 80 || seen[p + 2] > 80 ? 1 : 0;
    }
    EXPECT_LE(noisy, kNoisyPixels) << "pixels that differ from " << kPicture;
    EXPECT_GT(lit, 1000) << "nothing much was drawn";
}

}  // namespace live_bubbles
