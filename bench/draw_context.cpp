// A full redraw of 200000 dots through the drawing context's path calls (one circle per
// subpath, one fill per batch) and of 200000 segments, into a window's port.
#include <benchmark/benchmark.h>

#include <vector>

#include "tests/support/toolbox_env.h"
#include "toolbox/draw.h"
#include "toolbox/windows.h"

namespace {

// Times two full redraws through the drawing context, filled dots and stroked segments, each drawn
// as one large path per iteration. Both benchmarks share one lazily created window and the same
// deterministic positions, prepared before the timed loop. Opening and closing the context falls
// inside the loop, so its cost is part of each figure.
constexpr int kItems = 200000;

toolbox::WindowRef Window() {
    // Kept across calls, because a benchmark function can be entered several times in one process;
    // the toolbox has to be up before the window is made.
    static toolbox::WindowRef w = nullptr;
    if (w) return w;
    testsupport::EnsureToolbox();
    w = toolbox::NewWindow(toolbox::Rect{0, 0, 600, 800}, nullptr, true, true, 0);
    return w;
}

// Positions spread over the plot like a raster (deterministic).
std::vector<float> Positions() {
    std::vector<float> xy(2 * kItems);
    uint32_t s = 12345;
    for (float& v : xy) {
        s = s * 1664525u + 1013904223u;
        // The shift keeps the upper 24 bits, which a float holds exactly, so v stays below 1; all
        // 32 bits could round up to 1.
        v = float(s >> 8) / float(1 << 24);
    }
    // Even entries become x from 40 to 760, odd ones y from 17 to 583, inside the 800 wide, 600
    // high window.
    for (int i = 0; i < kItems; ++i) {
        xy[2 * i] = 40 + xy[2 * i] * 720;
        xy[2 * i + 1] = 17 + xy[2 * i + 1] * 566;
    }
    return xy;
}

void BM_DotsThroughPaths(benchmark::State& state) {
    toolbox::WindowRef w = Window();
    const std::vector<float> xy = Positions();
    // Converted before halving: argument 1 gives radius 0.5, where integer division would give 0.
    const double r = double(state.range(0)) / 2;
    for (auto _ : state) {
        toolbox::ContextRef ctx = nullptr;
        toolbox::QDBeginCGContext(w, &ctx);
        toolbox::CGContextSetRGBFillColor(ctx, 0, 0, 1, 1);
        toolbox::CGContextBeginPath(ctx);
        for (int i = 0; i < kItems; ++i)
            toolbox::CGContextAddArc(ctx, xy[2 * i], xy[2 * i + 1], r, 0, 6.283185307179586, 0);
        toolbox::CGContextFillPath(ctx);
        toolbox::QDEndCGContext(w, &ctx);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_DotsThroughPaths)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_SegmentsThroughPaths(benchmark::State& state) {
    toolbox::WindowRef w = Window();
    const std::vector<float> xy = Positions();
    for (auto _ : state) {
        toolbox::ContextRef ctx = nullptr;
        toolbox::QDBeginCGContext(w, &ctx);
        toolbox::CGContextSetRGBStrokeColor(ctx, 0, 0, 0, 1);
        toolbox::CGContextSetLineWidth(ctx, 1);
        toolbox::CGContextBeginPath(ctx);
        for (int i = 0; i < kItems; ++i) {
            toolbox::CGContextMoveToPoint(ctx, xy[2 * i], xy[2 * i + 1]);
            // Vertical and 4 long, so even the lowest start, near 583, ends inside the window.
            toolbox::CGContextAddLineToPoint(ctx, xy[2 * i], xy[2 * i + 1] + 4);
        }
        toolbox::CGContextStrokePath(ctx);
        toolbox::QDEndCGContext(w, &ctx);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SegmentsThroughPaths)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
