// A full frame of the canvas renderer: 10,000 textured quads and 2,000 ovals.
//
// BM_FrameRecord measures recording alone (CPU, no GL) in recorded vertices
// per second and counts the heap allocations recording makes once warm,
// through the global operator new replaced below: a warm frame must make
// none. The two display benchmarks measure frames per second under a real GL
// context (Xvfb with Mesa's software GL in our runs): recording plus playback
// of that frame into the window, and next to it a baseline that uploaded the
// same vertices once and draws them with a single indexed call. After the run
// a line gives the ratio of the two. Without a display they are skipped with
// a message.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <GLFW/glfw3.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "bench/support/count_allocations.h"
#include "engine/app.h"
#include "engine/canvas.h"
#include "engine/drawlist.h"
#include "engine/graphics2.h"
#include "engine/host.h"
#include "engine/image2.h"
#include "engine/material.h"
#include "engine/texture.h"

namespace {

constexpr int kQuads = 10000;
constexpr int kOvals = 2000;
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// 30 x 20 ovals under the identity: radii 15 + 10 give 24 vertices each.
constexpr int kOvalVertices = 24;
constexpr int kFrameVertices = kQuads * 4 + kOvals * kOvalVertices;

// The frame: sprites drawn one by one with their own colour and position,
// then the ovals (particles, cells) with the plain material.
void RecordFrame(c_DrawList& list, const Ref<c_Image2>& sprite, const Ref<c_Material>& plain) {
    for (int i = 0; i < kQuads; ++i) {
        list.p_SetColor2(static_cast<float>(i % 7) / 6.0f, 0.5f, static_cast<float>(i % 3) / 2.0f, 0.75f);
        list.p_DrawImage4(sprite, static_cast<float>(i * 37 % kScreenWidth),
                          static_cast<float>(i * 53 % kScreenHeight));
    }
    list.p_SetColor2(1, 1, 1, 1);
    for (int i = 0; i < kOvals; ++i) {
        list.p_DrawOval(static_cast<float>(i * 41 % kScreenWidth), static_cast<float>(i * 29 % kScreenHeight), 30, 20,
                        plain);
    }
}

// ---------------------------------------------------------------- recording only

Ref<c_Material> TextureOnlyMaterial(int32_t width, int32_t height) {
    auto texture = bb_New<c_Texture>();
    texture->m_width = width;
    texture->m_height = height;
    auto material = bb_New<c_Material>();
    material->m__colorTexture = texture;
    material->m__inited = true;
    return material;
}

void BM_FrameRecord(benchmark::State& state) {
    // No GL here: a list made by its constructor with materials that only
    // carry their texture size records exactly as in the game.
    auto sprite = bb_New<c_Image2>();
    sprite->m__material = TextureOnlyMaterial(16, 16);
    sprite->m__width = 16;
    sprite->m__height = 16;
    sprite->p_SetHandle(0.5f, 0.5f);
    auto plain = TextureOnlyMaterial(1, 1);
    c_DrawList list;
    // One warm-up frame grows the buffer and fills the shared free ops.
    RecordFrame(list, sprite, plain);
    list.p_Reset();

    int64_t allocations = 0;
    for (auto _ : state) {
        const int64_t before = vt_bench::g_allocations.load(std::memory_order_relaxed);
        RecordFrame(list, sprite, plain);
        allocations += vt_bench::g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(list.m__data.data());
        list.p_Reset();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["vertices"] = benchmark::Counter(frames * kFrameVertices, benchmark::Counter::kIsRate);
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0.0;
    state.counters["buffer_bytes"] = static_cast<double>(list.m__data.size());
    if (allocations != 0) state.SkipWithError("recording a warm frame allocated on the heap");
}
BENCHMARK(BM_FrameRecord)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- under a display

HostGlfwGame* g_host = nullptr;
bool g_tried = false;

// The game's own host makes the window, as in the game.
bool DisplayReady() {
    if (g_host && g_host->window) return true;
    if (g_tried) return false;
    g_tried = true;
    if (!std::getenv("DISPLAY") || !glfwInit()) return false;
    g_host = new HostGlfwGame();  // lives to the end of the process
    bb_app_SetDeviceWindow(kScreenWidth, kScreenHeight, 0);
    if (!g_host->window) return false;
    g_host->SetSwapInterval(0);
    bb_graphics2_InitNacre2();
    return true;
}

constexpr const char* kNoDisplay =
    "no display: set DISPLAY (e.g. Xvfb with Mesa's software GL) to measure frames per second";

struct DisplayScene {
    Ref<c_Canvas> window;
    Ref<c_Image2> sprite;
    Ref<c_Material> plain;
};

DisplayScene MakeScene() {
    DisplayScene scene;
    scene.window = c_Canvas::m_new(nullptr);
    // A 16 x 16 sprite with a gradient, drawn at its own size.
    std::vector<uint8_t> pixels(16 * 16 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t p = i / 4;
        pixels[i] = static_cast<uint8_t>(p % 16 * 16);
        pixels[i + 1] = static_cast<uint8_t>(p / 16 * 16);
        pixels[i + 2] = 128;
        pixels[i + 3] = 255;
    }
    auto texture = c_Texture::m_new2(16, 16, 4, c_Texture::FILTER | c_Texture::CLAMPS | c_Texture::CLAMPT, pixels);
    auto material = c_Material::m_new(bb_graphics2_fastShader);
    material->p_SetTexture("ColorTexture", texture);
    texture->p_Release();
    scene.sprite = c_Image2::m_new3(material, 0.5f, 0.5f);
    scene.plain = bb_graphics2_fastShader->p_DefaultMaterial();
    return scene;
}

double g_frameFps = 0;
double g_baselineFps = 0;

void BM_WindowFrameRecordAndPlayback(benchmark::State& state) {
    if (!DisplayReady()) {
        state.SkipWithError(kNoDisplay);
        return;
    }
    DisplayScene scene = MakeScene();
    c_Canvas& window = *scene.window;
    window.p_Clear2(0, 0, 0, 1);
    RecordFrame(window, scene.sprite, scene.plain);
    window.p_Flush();
    glFinish();

    int64_t recordAllocations = 0, playbackAllocations = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        window.p_Clear2(0, 0, 0, 1);
        const int64_t before = vt_bench::g_allocations.load(std::memory_order_relaxed);
        RecordFrame(window, scene.sprite, scene.plain);
        const int64_t recorded = vt_bench::g_allocations.load(std::memory_order_relaxed);
        window.p_Flush();
        playbackAllocations += vt_bench::g_allocations.load(std::memory_order_relaxed) - recorded;
        recordAllocations += recorded - before;
        // Count the frame only once GL has drawn it.
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    if (seconds > 0) g_frameFps = frames / seconds;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["record_allocs_per_frame"] = frames > 0 ? static_cast<double>(recordAllocations) / frames : 0.0;
    state.counters["playback_allocs_per_frame"] = frames > 0 ? static_cast<double>(playbackAllocations) / frames : 0.0;
}
BENCHMARK(BM_WindowFrameRecordAndPlayback)->Unit(benchmark::kMillisecond)->UseRealTime();

void PointAttributesAt(GLuint vbo) {
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    const GLsizei stride = bb_graphics2_VertexBytes;
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(8));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(16));
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(24));
}

// Triangle indices over a recorded list's vertices: two per quad, a fan per
// polygon.
std::vector<uint32_t> TriangleIndices(const c_DrawList& list) {
    std::vector<uint32_t> indices;
    uint32_t base = 0;
    for (const auto& op : list.m__ops) {
        const uint32_t order = static_cast<uint32_t>(op->m_order);
        for (uint32_t v = base; v + order <= base + static_cast<uint32_t>(op->m_count); v += order) {
            for (uint32_t k = 1; k + 1 < order; ++k) {
                indices.push_back(v);
                indices.push_back(v + k);
                indices.push_back(v + k + 1);
            }
        }
        base += static_cast<uint32_t>(op->m_count);
    }
    return indices;
}

void BM_WindowFrameBaselineOneDraw(benchmark::State& state) {
    if (!DisplayReady()) {
        state.SkipWithError(kNoDisplay);
        return;
    }
    DisplayScene scene = MakeScene();
    // The same vertices, recorded once and uploaded once.
    auto list = bb_New<c_DrawList>();
    list->p_InitDrawList();
    RecordFrame(*list, scene.sprite, scene.plain);
    const std::vector<uint32_t> indices = TriangleIndices(*list);
    GLuint buffers[2] = {0, 0};
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, list->m__writeOffset, list->m__data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei count = static_cast<GLsizei>(indices.size());
    list->p_Reset();

    c_Canvas& window = *scene.window;
    // One material for the one call: the sprite's.
    const Ref<c_Material>& material = scene.sprite->m__material;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        window.p_Clear2(0, 0, 0, 1);
        material->p_Bind();
        bb_graphics2_rs_blend = 1;
        bb_graphics2_ApplyBlend(1);
        PointAttributesAt(buffers[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    if (seconds > 0) g_baselineFps = frames / seconds;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);

    // Hand the attribute layout back to the renderer's own buffers.
    PointAttributesAt(static_cast<GLuint>(bb_graphics2_rs_vbo));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(bb_graphics2_rs_ibo));
    glDeleteBuffers(2, buffers);
}
BENCHMARK(BM_WindowFrameBaselineOneDraw)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_frameFps > 0 && g_baselineFps > 0) {
        std::printf(
            "frame of %d quads and %d ovals: recording + playback %.1f fps, one-call baseline %.1f fps, ratio %.3f\n",
            kQuads, kOvals, g_frameFps, g_baselineFps, g_frameFps / g_baselineFps);
    } else if (g_tried && !(g_host && g_host->window)) {
        std::printf("%s\n", kNoDisplay);
    }
    return 0;
}
