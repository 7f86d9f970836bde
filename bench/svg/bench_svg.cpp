// Cost of reading vector art: triangulating outlines, reading a document and
// cutting shapes into convex pieces.
#include "scene2d/polygon.h"
#include "scene2d/svg.h"
#include "scene2d/tesselator.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// The result is a flat x, y list with no repeated closing point. Even points lie at radius 50 and
// odd ones at 50 + wobble, so a wobble of 0 gives a circle, and n = 40 with a wobble of 20 gives a
// star with 20 tips at radius 70. An even n keeps the radii alternating across the seam.
std::vector<float> ring(int n, float wobble) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * 6.2831853f / static_cast<float>(n);
        const float r = 50.0f + ((i % 2) ? wobble : 0.0f);
        out.push_back(r * std::cos(a));
        out.push_back(r * std::sin(a));
    }
    return out;
}

void BM_TesselateCircle(benchmark::State& state) {
    const auto outline = ring(static_cast<int>(state.range(0)), 0.0f);
    for (auto _ : state) benchmark::DoNotOptimize(bb_tesselator_MakeIndexedTriangles({outline}, false));
}
BENCHMARK(BM_TesselateCircle)->Arg(36)->Arg(360);

void BM_TesselateStarWithHole(benchmark::State& state) {
    const auto outer = ring(static_cast<int>(state.range(0)), 20.0f);
    std::vector<float> hole;
    const auto inner = ring(16, 0.0f);
    // Steps back a pair at a time but pushes x before y, so the order of the points is reversed
    // and not their coordinates. The factor 0.3 brings the radius from 50 to 15, well inside the
    // outer ring's smallest radius of 50.
    for (size_t i = inner.size(); i >= 2; i -= 2) {  // wound against the outer ring
        hole.push_back(inner[i - 2] * 0.3f);
        hole.push_back(inner[i - 1] * 0.3f);
    }
    for (auto _ : state) benchmark::DoNotOptimize(bb_tesselator_MakeIndexedTriangles({outer, hole}, false));
}
BENCHMARK(BM_TesselateStarWithHole)->Arg(40)->Arg(200);

void BM_LoadLimbDocument(benchmark::State& state) {
    const std::string text =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:inkscape="http://www.inkscape.org/namespaces/inkscape")"
        R"( width="100" height="60" viewBox="0 0 200 120"><g inkscape:label="base">)"
        R"(<path d="M 10,60 C 10,10 190,10 190,60 S 10,110 10,60 Z" style="fill:#4080c0"/></g>)"
        R"(<g inkscape:label="detail"><circle cx="150" cy="50" r="8" fill="#ffffff"/>)"
        R"(<path d="m 30,60 q 20,-20 40,0 t 40,0 t 40,0" style="fill:#203040;opacity:0.5"/></g></svg>)";
    for (auto _ : state) {
        auto svg = c_SVG::m_new();
        svg->p_LoadSVG(text, 0.0f, 0.5f);
        benchmark::DoNotOptimize(svg);
    }
}
BENCHMARK(BM_LoadLimbDocument);

void BM_ConvexPiecesOfStar(benchmark::State& state) {
    const auto flat = ring(static_cast<int>(state.range(0)), 25.0f);
    for (auto _ : state) {
        // The list is built anew inside the timed loop, so the figure covers making one vector
        // object per point as well as the cutting. For 12 points the radii alternate between 50
        // and 75, which makes the outline concave at every inner point.
        t_Vector2List v;
        for (size_t i = 0; i + 1 < flat.size(); i += 2) v.push_back(c_Vector2::m_new2(flat[i], flat[i + 1]));
        benchmark::DoNotOptimize(c_Polygon::m_CreateFromVertices(v, {1, 1, 1}, 1));
    }
}
BENCHMARK(BM_ConvexPiecesOfStar)->Arg(12)->Arg(48);

}  // namespace
