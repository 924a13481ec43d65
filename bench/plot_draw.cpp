// Drawing the cell raster: a full repaint of 200000 dots in a 600 x 800 content, and one
// incremental pass over 500 new dots, as the run draws at each plot interval.
//
// Both draw into a plot window's port (offscreen platform); what is measured is the
// plot engine's table walk plus the toolbox's disc fill and the frame (background,
// axes, text).
#include <benchmark/benchmark.h>

#include "numerics/alloc.h"
#include "numerics/random.h"
#include "shell/base/pstring.h"
#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/windows.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/draw.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace {

using namespace shell;

constexpr int kDots = 200000;

// Plot 0 as the model defines the raster: 0 to 0.3 s by 0.05, cells 0 to 12450, one
// table of 200000 black dots of size 2, in a 600 x 800 window.
void SetUpRaster() {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    static bool done = false;
    if (done) return;
    done = true;
    testsupport::EnsureToolbox();

    plots.numberOfPlots = 1;
    PlotRecord& pd = plots.pData[0];
    pd.leftLimit = 0;
    pd.rightLimit = 0.3;
    pd.xTickSpacing = 0.05;
    pd.bottomLimit = 0;
    pd.topLimit = 12450;
    pd.yTickSpacing = 20000;
    TextCopy("t", pd.xLabel);
    TextCopy("cells - (FFINs-top,FBINs-middle, Pyramidal-down", pd.yLabel);
    pd.visible = true;
    pd.numberOfTables = 1;
    pd.tableCapacity = numerics::LVector(1);
    pd.tableCapacity[0] = kDots;
    MakePlotTables(0);

    Str255 title;
    TextCopy("Piriform Raster", title);
    desk.myWindow[0] = toolbox::NewWindow({40, 40, 840, 640}, title, true, true, 0);
    desk.myPort[0] = toolbox::GetWindowPort(desk.myWindow[0]);
    toolbox::SizeWindow(desk.myWindow[0], 600, 800, true);
    SetWindowData(0);

    numerics::Randx();
    for (int i = 0; i < kDots; ++i)
        MakeDot(0, 0, 0.3 * numerics::Randx(), 12450 * numerics::Randx(), 2, {0, 0, 0, 1});
}

void BM_ReDrawWindowRaster(benchmark::State& state) {
    SetUpRaster();
    for (auto _ : state) ReDrawWindow(0);
    state.SetItemsProcessed(state.iterations() * kDots);
}
BENCHMARK(BM_ReDrawWindowRaster)->Unit(benchmark::kMillisecond);

// One DrawWindowNow pass that finds 500 entries new since the last pass.
void BM_DrawWindowNow500(benchmark::State& state) {
    Desk& desk = AppDesk();
    SetUpRaster();
    PlotRecord& pd = AppPlotRecords().pData[0];
    toolbox::QDBeginCGContext(desk.myPort[0], &desk.windowCtx[0]);
    ReDrawWindow(0);  // nothing: the context is open, as during a run
    pd.redrawFrame = false;
    int first = 0;
    for (auto _ : state) {
        if (first + 500 > kDots) first = 0;
        pd.tableDrawn[0] = first;
        pd.tableCount[0] = first + 500;
        pd.lastDrawTime = toolbox::UpTime() - 1000000000ull;  // due
        DrawWindowNow(0, 30);
        first += 500;
    }
    toolbox::QDEndCGContext(desk.myPort[0], &desk.windowCtx[0]);
    pd.tableCount[0] = kDots;
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_DrawWindowNow500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
