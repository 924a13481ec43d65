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
    Session& s = AppSession();
    s.dt = 0.0001;
    s.dtPlot = 0.0003;
    s.duration = 0.3;
    s.timeSincePlotGl = s.dtPlot - s.dt;
    s.dtTestInterval = s.dt * (-0.5) + s.dtPlot;
}

// The driver's per-step work outside the model, as RunPlotsNew does it.
void BM_ShellStep(benchmark::State& state) {
    Session& s = AppSession();
    StartToolbox();
    ResetClocks();
    int intervals = 0, stops = 0, controls = 0;
    for (auto _ : state) {
        s.simTime += s.dt;
        s.runTime += s.dt;
        if (CheckPlotTime(s)) ++intervals;
        if (StopButton())
            ++stops;
        else if (DidControls())
            ++controls;
        s.plotTime += s.dt;
        benchmark::DoNotOptimize(s.plotTime);
    }
    benchmark::DoNotOptimize(intervals);
    if (stops || controls) state.SkipWithError("input was pending");
}
BENCHMARK(BM_ShellStep);

// The same without the polls: what the clocks alone cost.
void BM_ClocksOnly(benchmark::State& state) {
    Session& s = AppSession();
    ResetClocks();
    int intervals = 0;
    for (auto _ : state) {
        s.simTime += s.dt;
        s.runTime += s.dt;
        if (CheckPlotTime(s)) ++intervals;
        s.plotTime += s.dt;
        benchmark::DoNotOptimize(s.plotTime);
    }
    benchmark::DoNotOptimize(intervals);
}
BENCHMARK(BM_ClocksOnly);

}  // namespace

BENCHMARK_MAIN();
