// The cost of one run-time poll with no input: Button() (which lets Qt process pending
// events at most once a millisecond) and a full ProcessPendingEvents.
#include <benchmark/benchmark.h>

#include "tests/support/toolbox_env.h"
#include "toolbox/app.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace {

void Start() {
    if (toolbox::ToolboxStarted()) return;
    testsupport::EnsureToolbox();
    // A shown window, as during a run.
    toolbox::NewWindow(toolbox::Rect{50, 50, 350, 450}, nullptr, true, true, 0);
    toolbox::ProcessPendingEvents();
}

void BM_Button(benchmark::State& state) {
    Start();
    for (auto _ : state) benchmark::DoNotOptimize(toolbox::Button());
}
BENCHMARK(BM_Button);

void BM_ProcessPendingEvents(benchmark::State& state) {
    Start();
    for (auto _ : state) toolbox::ProcessPendingEvents();
}
BENCHMARK(BM_ProcessPendingEvents);

void BM_GetMouse(benchmark::State& state) {
    Start();
    toolbox::Point p;
    for (auto _ : state) {
        toolbox::GetMouse(&p);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_GetMouse);

}  // namespace

BENCHMARK_MAIN();
