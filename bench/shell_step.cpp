// The shell's own cost per simulation step, with no input pending: the two clock
// additions, the plot-interval clock and the two Controls-window polls. The model's
// step is not included; this is what every step of every run pays on top of it.
#include <benchmark/benchmark.h>

#include "shell/base/screen.h"
#include "shell/controls/controls.h"
#include "shell/run/run.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/events.h"

namespace {

using namespace shell;

void StartToolbox() {
    static bool started = false;
    if (started) return;
    started = true;
    testsupport::EnsureToolbox();
    toolbox::ClearInjectedInput();
}

void ResetClocks() {
    dt = 0.0001;
    dtPlot = 0.0003;
    duration = 0.3;
    timeSincePlotGl = dtPlot - dt;
    dtTestInterval = dt * (-0.5) + dtPlot;
}

// The driver's per-step work outside the model, as RunPlotsNew does it.
void BM_ShellStep(benchmark::State& state) {
    StartToolbox();
    ResetClocks();
    int intervals = 0, stops = 0, controls = 0;
    for (auto _ : state) {
        simTime += dt;
        runTime += dt;
        if (CheckPlotTime()) ++intervals;
        if (StopButton())
            ++stops;
        else if (DidControls())
            ++controls;
        plotTime += dt;
        benchmark::DoNotOptimize(plotTime);
    }
    benchmark::DoNotOptimize(intervals);
    if (stops || controls) state.SkipWithError("input was pending");
}
BENCHMARK(BM_ShellStep);

// The same without the polls: what the clocks alone cost.
void BM_ClocksOnly(benchmark::State& state) {
    ResetClocks();
    int intervals = 0;
    for (auto _ : state) {
        simTime += dt;
        runTime += dt;
        if (CheckPlotTime()) ++intervals;
        plotTime += dt;
        benchmark::DoNotOptimize(plotTime);
    }
    benchmark::DoNotOptimize(intervals);
}
BENCHMARK(BM_ClocksOnly);

}  // namespace

BENCHMARK_MAIN();
