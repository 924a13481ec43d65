// The cost of a trial record: one headless trial at the defaults without and with the
// recording tap feeding an in-memory HDF5 record (spikes, delivered input, five traces),
// streamed into chunked, compressed datasets as the steps come. The goal is at most 15 % over the plain trial.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/app/startup.h"
#include "shell/plot/plot_record.h"
#include "shell/record/trial_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "toolbox/app.h"

namespace {

// The benchmarks' network, from a fixed seed.
model::Network& Net() {
    static model::Network* network = new model::Network(4242);
    return *network;
}

void StartShell() {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    static bool started = false;
    if (started) return;
    started = true;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_record";
    static char* argv[] = {name, nullptr};
    toolbox::ToolboxInit(&argc, argv);
    model::RegisterPiriformModel(Net());
    Net().SetThreadCount(1);  // one thread: the tap's cost against the step's own, not the pool's
    shell::Initialize();
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = false;  // headless
    Net().SetGlobals(shell::AppSession());
    shell::AppSession().polls = {};
    shell::AppSession().button[1] = true;  // "Once": a run is one trial
}

shell::TrialRecorder* record = nullptr;
const model::StepRecorder tap = {
    [](void*, const int* cells, int n, double t) { record->AddInput(cells, n, t); },
    [](void*, const int* cells, int n, double t) { record->AddSpikes(cells, n, t); },
    [](void*, const double* v) { record->AddPotentials(v); },
};

void BM_TrialPlain(benchmark::State& state) {
    StartShell();
    Net().recorder = nullptr;
    for (auto _ : state) shell::RunSimulation(shell::AppSession());
}
BENCHMARK(BM_TrialPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TrialRecorded(benchmark::State& state) {
    StartShell();
    shell::TrialRecorder recorder;
    std::string error;
    if (!recorder.Open("", shell::RecordFormat::kTrials, {{"cells", 0, model::kCells - 1}},
                       {{"mitral", 0, model::kMitral - 1}}, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    record = &recorder;
    Net().recorder = &tap;
    int64_t bytes = 0, trial = 0;
    for (auto _ : state) {
        record->BeginTrial(++trial, 0, {0, 1, 2, 3, Net().iPlot});
        shell::RunSimulation(shell::AppSession());
        record->EndTrial({{"trial", trial}}, shell::AppSession().duration, &error);
    }
    Net().recorder = nullptr;
    std::string image;
    recorder.FileImage(&image, &error);
    bytes = static_cast<int64_t>(image.size());
    state.counters["record_bytes_per_trial"] =
        static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TrialRecorded)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
