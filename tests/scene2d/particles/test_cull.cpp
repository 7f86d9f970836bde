// A particle's early cut, which lets a particle go before the drawing's
// transform work, must leave exactly what the sprite's own on-screen test
// would draw: a particle partly over an edge of a wide or a tall window,
// rotated, scaled or mirrored, on a zoomed or turned layer, is drawn; only
// one surely past an edge is let go early.
//
// For each case the sprite's own edge is found along rays from a point where
// it draws (to each side and each corner) by drawing a lone sprite of the same
// template; the particle must then be drawn at the last point the sprite
// draws and left undrawn at the first point it does not, a pixel either side
// too, and far beyond the edge it must be let go before the sprite's test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "particle_util.h"
#include "scene2d/sprite.h"
#include "tests/scene2d/canvas/canvas_util.h"

using namespace vt_test;

namespace {

struct CullWindow {
    const char* name;
    int32_t w, h;
    // Where the canvas sits on the screen.
    int32_t x, y;
};

struct CullLayer {
    const char* name;
    float zoom;
    float cameraRotation;
};

struct CullSprite {
    const char* name;
    const char* json;
};

struct CullPose {
    const char* name;
    float rotation, scale;
};

const CullWindow kCullWindows[] = {
    {"wide", 960, 360, 0, 0},
    {"tall", 360, 960, 0, 0},
    {"wide moved", 900, 300, 35, -20},
};

const CullLayer kCullLayers[] = {
    {"main", 1.0f, 0.0f},
    {"zoomed", 3.0f, 0.0f},
    {"turned camera, zoomed", 2.0f, 30.0f},
};

const CullSprite kCullSprites[] = {
    {"square", R"({"type":0,"verts":[-1,-1,1,-1,1,1,-1,1],"indices":[0,1,2,0,2,3]})"},
    // Its bounding box sits far below its origin, farther than its margin:
    // the test point moves off the origin, most in y.
    {"off-centre polygon", R"({"type":0,"verts":[40,980,90,980,90,1030,40,1030],"indices":[0,1,2,0,2,3]})"},
    // Larger than the least margin: its size is the margin.
    {"big circle", R"({"type":1,"rad":170})"},
};

const CullPose kCullPoses[] = {
    {"upright", 0.0f, 1.0f},
    // Against or with a turned camera: the drawing's axes line up with the
    // screen's.
    {"turned a twelfth", 30.0f, 1.0f},
    {"turned back a twelfth", 330.0f, 1.2f},
    {"turned and shrunk", 45.0f, 0.4f},
    {"quarter turn, grown", 90.0f, 2.5f},
    {"upside down", 200.0f, 1.0f},
    {"mirrored by a negative scale", 300.0f, -1.5f},
};

// The directions of the rays, in screen units per step.
struct CullRay {
    const char* name;
    float dx, dy;
};

const CullRay kCullRays[] = {
    {"left", -1, 0},      {"right", 1, 0},      {"top", 0, -1},         {"bottom", 0, 1},
    {"top left", -1, -1}, {"top right", 1, -1}, {"bottom left", -1, 1}, {"bottom right", 1, 1},
};

// Far enough past any edge of these cases that the particle is surely off
// screen, in screen pixels.
constexpr float kSurelyPast = 8000.0f;

// The step of the search for a first point where the sprite draws, in
// screen pixels: less than the least side of the windows, which the region
// where a sprite's origin draws is at least as wide and high as.
constexpr float kCullScanStep = 300.0f;

// A test point the sprite's own test never leaves in place.
constexpr float kUntested = -12345.0f;

// The layer point that the layer's matrix and the canvas's place put at the
// screen point.
c_Vector2 LayerPointAt(const c_ZelCanvas& canvas, const c_DrawLayer& layer, float sx, float sy) {
    const float x = sx - canvas.m_position->p_x() - layer.m__tx;
    const float y = sy - canvas.m_position->p_y() - layer.m__ty;
    const float det = layer.m__ix * layer.m__jy - layer.m__jx * layer.m__iy;
    return c_Vector2((x * layer.m__jy - y * layer.m__jx) / det, (y * layer.m__ix - x * layer.m__iy) / det);
}

class ParticleCull : public ::testing::Test {
protected:
    void SetUp() override {
        SetClock(10000);
        bb_random_Seed = 777;
    }

    // Sets up the canvas, its layer, an emitter of the template and one live
    // particle that draws at full alpha wherever it is put.
    void Prepare(const CullWindow& window, const CullLayer& kind, const CullSprite& sprite) {
        canvas = HeadlessCanvas(window.w, window.h);
        canvas->p_SetPosition(window.x, window.y);
        canvas->m_cameraRotation = kind.cameraRotation;
        layer = canvas->p_AddDrawLayer("particles", 5, false, kind.zoom);
        canvas->p_ResetCanvas();
        manager = c_ZelParticleManager::m_new();
        emitter = Made<c_EmitterText>(manager, layer);
        emitter->m_active = false;
        emitter->m_spriteJson = ParseObject(sprite.json);
        ASSERT_TRUE(emitter->m_spriteJson) << sprite.name;
        particle = emitter->p_Spawn();
        ASSERT_TRUE(particle->m_sprite) << sprite.name;
        c_ZelParticleValues& v = *particle->m_values;
        v.m_fadeIn = 0;
        v.m_fadeOut = 0;
        v.m_alpha = 1.0f;
        v.m_life = 100000;
        lone = c_ZelSprite::m_JsonToSprite(emitter->m_spriteJson, nullptr);
        ASSERT_TRUE(lone);
    }

    // Whether a lone sprite of the template, drawn as its owner draws it,
    // records anything at the layer point.
    bool SpriteDraws(const c_Vector2& at, const CullPose& pose) {
        lone->m_transform = {at.p_x(), at.p_y(), pose.rotation, pose.scale};
        const int32_t before = layer->p_VertexCount();
        lone->p_Draw6(layer, true);
        return layer->p_VertexCount() > before;
    }

    // A screen point, on the window or off it, where the lone sprite's
    // origin draws (a polygon far from its origin draws with its origin off
    // screen), or (kUntested, kUntested).
    c_Vector2 FirstDrawn(const CullWindow& window, const CullPose& pose) {
        const float cx = window.x + 0.5f * window.w, cy = window.y + 0.5f * window.h;
        for (float dy = -kSurelyPast; dy <= kSurelyPast; dy += kCullScanStep)
            for (float dx = -kSurelyPast; dx <= kSurelyPast; dx += kCullScanStep)
                if (SpriteDraws(LayerPointAt(*canvas, *layer, cx + dx, cy + dy), pose))
                    return c_Vector2(cx + dx, cy + dy);
        return c_Vector2(kUntested, kUntested);
    }

    // Whether the particle records anything there; reports whether the
    // sprite's own test was reached.
    bool ParticleDraws(const c_Vector2& at, const CullPose& pose, bool* tested) {
        c_ZelParticleValues& v = *particle->m_values;
        v.m_pos.p_Set11(at.p_x(), at.p_y());
        v.m_rotation = pose.rotation;
        v.m_scale = pose.scale;
        particle->m_sprite->m_testPoint->p_Set11(kUntested, kUntested);
        const int32_t before = layer->p_VertexCount();
        manager->p_Render2();
        *tested = particle->m_sprite->m_testPoint->p_x() != kUntested;
        return layer->p_VertexCount() > before;
    }

    SeedGuard seed;
    Ref<c_ZelCanvas> canvas;
    Ref<c_DrawLayer> layer;
    Ref<c_ZelParticleManager> manager;
    Ref<c_EmitterText> emitter;
    Ref<c_ZelParticle> particle;
    Ref<c_ZelSprite> lone;
};

}  // namespace

TEST_F(ParticleCull, EarlyCutAgreesWithTheSpritesOwnTestAtEveryEdge) {
    for (const CullWindow& window : kCullWindows)
        for (const CullLayer& kind : kCullLayers)
            for (const CullSprite& sprite : kCullSprites) {
                Prepare(window, kind, sprite);
                if (HasFatalFailure()) return;
                for (const CullPose& pose : kCullPoses)
                    for (const CullRay& ray : kCullRays) {
                        const std::string what = std::string(window.name) + " window, " + kind.name + " layer, " +
                                                 sprite.name + ", " + pose.name + ", toward the " + ray.name;
                        const c_Vector2 from = FirstDrawn(window, pose);
                        ASSERT_NE(from.p_x(), kUntested) << what << ": never drawn";
                        auto along = [&](float t) {
                            return LayerPointAt(*canvas, *layer, from.p_x() + ray.dx * t, from.p_y() + ray.dy * t);
                        };
                        ASSERT_FALSE(SpriteDraws(along(2 * kSurelyPast), pose)) << what << ": drawn far past the edge";
                        // The sprite's own edge: in draws, out does not.
                        float in = 0, out = 2 * kSurelyPast;
                        for (int i = 0; i < 64 && std::nextafter(in, out) != out; ++i) {
                            const float mid = 0.5f * (in + out);
                            if (mid == in || mid == out) break;
                            (SpriteDraws(along(mid), pose) ? in : out) = mid;
                        }
                        struct Probe {
                            const char* where;
                            float t;
                        } probes[] = {
                            {"a pixel inside the edge", in - 1.0f},
                            {"just inside the edge", in},
                            {"just outside the edge", out},
                            {"a pixel outside the edge", out + 1.0f},
                        };
                        for (const Probe& probe : probes) {
                            const c_Vector2 at = along(probe.t);
                            const bool want = SpriteDraws(at, pose);
                            bool tested = false;
                            EXPECT_EQ(ParticleDraws(at, pose, &tested), want)
                                << what << ", " << probe.where << " (" << probe.t << " px along the ray)";
                        }
                        bool tested = true;
                        EXPECT_FALSE(ParticleDraws(along(out + kSurelyPast), pose, &tested)) << what;
                        EXPECT_FALSE(tested) << what << ": a particle surely past the edge reached the sprite's test";
                        canvas->p_StartDraw();
                    }
            }
}
