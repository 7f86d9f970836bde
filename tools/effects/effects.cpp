// Draws the particle images of data/gfx/effects/ as straight-alpha RGBA
// PNGs. Both are white or near white so that a sprite's colour tints them;
// their shape lives in the alpha channel.
//
//   effects <output folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

struct Image {
    int width, height;
    std::vector<uint8_t> px;
    Image(int w, int h) : width(w), height(h), px(size_t(w) * size_t(h) * 4, 0) {}
    void Set(int x, int y, float r, float g, float b, float a) {
        uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
        auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
        p[0] = byte(r);
        p[1] = byte(g);
        p[2] = byte(b);
        p[3] = byte(a);
    }
    bool Write(const std::string& path) const {
        return stbi_write_png(path.c_str(), width, height, 4, px.data(), width * 4) != 0;
    }
};

float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A streak along x: full in the middle third, tapering to nothing at both
// ends, with a soft edge across; the head (right, the direction of travel)
// is a little brighter and rounder than the tail.
Image Speedworm() {
    const int w = 96, h = 12;
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float u = (float(x) + 0.5f) / float(w);          // 0 tail .. 1 head
            const float v = (float(y) + 0.5f) / float(h) * 2 - 1;  // -1 .. 1 across
            const float along = Smooth(0.0f, 0.45f, u) * (1.0f - Smooth(0.88f, 1.0f, u));
            const float thickness = 0.35f + 0.65f * Smooth(0.0f, 0.8f, u);
            const float across = 1.0f - Smooth(0.45f * thickness, thickness, std::fabs(v));
            const float a = along * across * (0.75f + 0.25f * u);
            img.Set(x, y, 0.92f, 0.97f, 1.0f, a);
        }
    }
    return img;
}

// A spark: a bright round core, a faint halo and four thin rays, the
// diagonal pair shorter.
Image Spark() {
    const int size = 64;
    Image img(size, size);
    const float c = float(size) / 2.0f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (float(x) + 0.5f - c) / c, dy = (float(y) + 0.5f - c) / c;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float core = 1.0f - Smooth(0.08f, 0.22f, r);
            const float halo = 0.35f * (1.0f - Smooth(0.1f, 0.6f, r));
            auto ray = [&](float ax, float ay, float length) {
                const float along = std::fabs(dx * ax + dy * ay);
                const float off = std::fabs(dx * ay - dy * ax);
                const float width = 0.06f * (1.0f - along / length);
                if (along > length || width <= 0.0f) return 0.0f;
                return (1.0f - Smooth(0.0f, width, off)) * (1.0f - along / length);
            };
            const float d = 0.70710678f;
            const float rays = std::max({ray(1, 0, 0.98f), ray(0, 1, 0.98f), ray(d, d, 0.6f), ray(d, -d, 0.6f)});
            const float a = std::min(1.0f, core + halo + rays);
            // White in the core, warming towards pale yellow at the tips.
            const float warm = Smooth(0.1f, 0.9f, r);
            img.Set(x, y, 1.0f, 1.0f - 0.05f * warm, 1.0f - 0.35f * warm, a);
        }
    }
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: effects <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    struct Out {
        const char* name;
        Image image;
    } outs[] = {{"speedworm.png", Speedworm()}, {"spark.png", Spark()}};
    for (const Out& o : outs) {
        const std::string path = folder + "/" + o.name;
        if (!o.image.Write(path)) {
            std::fprintf(stderr, "effects: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
    }
    return 0;
}
