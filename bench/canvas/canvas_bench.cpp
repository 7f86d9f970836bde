// Per-frame costs of the layered canvas that every sprite, light and widget
// pays: the layer matrices of a game mode's eighteen layers, the on-screen
// test and the screen/layer conversions, and recording the game's shapes.
#include <benchmark/benchmark.h>

#include "scene2d/noodleshape.h"
#include "scene2d/zelcanvas.h"

namespace {

// A game mode's layer set on a canvas that records without GL.
Ref<c_ZelCanvas> GameModeCanvas() {
    auto canvas = bb_New<c_ZelCanvas>();
    canvas->p_InitZelCanvas();
    canvas->p_SetSize(1366, 768);
    const struct {
        const char* name;
        int priority;
        bool isStatic;
        float zoom;
        bool screenFixed;
    } layers[] = {{"bgcolor", -100, true, 1, true},         {"static_back", -3, true, 20, false},
                  {"main_back", -2, false, 20, false},      {"static", 1, true, 20, false},
                  {"static_front", 2, true, 20, false},     {"main_front", 3, false, 20, false},
                  {"static_forefront", 4, true, 20, false}, {"main_forefront", 5, false, 20, false},
                  {"debug", 10, false, 20, false},          {"edit_spiderweb", 41, false, 1, false},
                  {"edit_main", 42, false, 1, false},       {"brainhud", 45, false, 1, true},
                  {"brainfx", 46, false, 1, true},          {"draggable_panel", 53, false, 1, true},
                  {"tooltips", 55, false, 1, true},         {"hudmodal", 60, false, 1, true}};
    // The first four columns go to p_AddDrawLayer as arguments, while screenFixed is set on the
    // layer it returns, so that call must hand back a usable layer for each row.
    for (const auto& l : layers)
        canvas->p_AddDrawLayer(l.name, l.priority, l.isStatic, l.zoom)->m_screenFixed = l.screenFixed;
    // The table has no row for "main", so its zoom is set here, to the same 20 as the other world
    // layers such as "static" and "main_front".
    canvas->p_GetLayer("main")->p_SetZoom(20);
    return canvas;
}

void BM_ResetCanvas(benchmark::State& state) {
    auto canvas = GameModeCanvas();
    float x = 0;
    for (auto _ : state) {
        // Moves the camera on each pass, (0, 0), then (0.5, -0.5), then (1, -1), so that no two
        // successive resets start from the same position.
        canvas->m_camera->p_Set11(x, -x);
        x += 0.5f;
        canvas->p_ResetCanvas();
        benchmark::DoNotOptimize(canvas->p_GetLayer("main")->m__tx);
    }
}
BENCHMARK(BM_ResetCanvas);

void BM_OnscreenTests(benchmark::State& state) {
    auto canvas = GameModeCanvas();
    // Done once before the timed loop, so the tests run against a canvas that has been reset and
    // the reset's own cost stays out of the figure.
    canvas->p_ResetCanvas();
    auto main = canvas->p_GetLayer("main");
    c_Vector2 p;
    for (auto _ : state) {
        int on = 0;
        for (int i = 0; i < 1000; ++i) {
            // Spreads the points over x from -1500 to 1499 and y from -1000 to 999 without a
            // random generator, so every run tests the same ones: i = 500 gives 3500 % 3000 - 1500
            // = -1000 and 6500 % 2000 - 1000 = -500.
            p.p_Set11(static_cast<float>(i * 7 % 3000 - 1500), static_cast<float>(i * 13 % 2000 - 1000));
            on += canvas->p_IsOnscreen(main, p, 50) ? 1 : 0;
        }
        // Using the sum keeps the compiler from dropping the tests.
        benchmark::DoNotOptimize(on);
    }
    // The 1000 must match the inner loop's count, or the reported items per second will be wrong.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_OnscreenTests);

void BM_ScreenToLayer(benchmark::State& state) {
    auto canvas = GameModeCanvas();
    canvas->p_ResetCanvas();
    auto main = canvas->p_GetLayer("main");
    const c_Vector2 p(300, 200);
    for (auto _ : state) benchmark::DoNotOptimize(canvas->p_ScreenToLayer(p, main));
}
BENCHMARK(BM_ScreenToLayer);

void BM_RecordShapes(benchmark::State& state) {
    auto layer = c_DrawLayer::m_new("bench", false, nullptr, 0, 1);
    for (auto _ : state) {
        layer->p_DrawPolygon(0, 0, 20, 6, 0);
        layer->p_DrawArcOutline(0, 0, 30, 24, 65, 295, 3);
        c_NoodleShape::m_DrawDonut(*layer, 0, 0, 10, 20, 0, 360, 16);
        layer->p_DrawThickLine(0, 0, 100, 40, 4);
        layer->p_DrawTaperedLine(0, 0, 100, -40, 4);
        benchmark::DoNotOptimize(layer->m__data.data());
        // Resets within the loop, after the data has been used, so each pass's time includes the
        // reset.
        layer->p_Reset();
    }
}
BENCHMARK(BM_RecordShapes);

}  // namespace
