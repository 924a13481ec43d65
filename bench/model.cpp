// The model's costs: building the network (SetGlobals), a headless trial at the
// defaults, and the three parts of the step. Counters give the work per trial, so the
// figures read as ns per cell update and ns per synaptic event.
//
// The network is built once per process (it cannot be rebuilt), so BM_SetGlobals runs
// one iteration; the other benchmarks use that network.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/app/startup.h"
#include "shell/export/export_plot.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "tests/support/toolbox_env.h"

namespace {

// The benchmarks' network, from a fixed seed.
model::Network& Net() {
    static model::Network* network = new model::Network(4242);
    return *network;
}

double setGlobalsSeconds = -1;
double peakMegabytes = -1;  // the process's peak resident memory once the network is built

void StartShell() {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    static bool started = false;
    if (started) return;
    started = true;
    testsupport::EnsureToolbox();
    model::RegisterPiriformModel(Net());
    shell::Initialize();
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = false;  // headless
    const auto t0 = std::chrono::steady_clock::now();
    Net().SetGlobals(shell::AppSession());
    setGlobalsSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0) peakMegabytes = usage.ru_maxrss / 1024.0;
    shell::AppSession().polls = {};
    shell::AppSession().button[1] = true;  // "Once": a run is one trial
    Net().SetThreadCount(1);               // the parts of the step below run on one thread
}

void BM_SetGlobals(benchmark::State& state) {
    for (auto _ : state) {
        StartShell();
        state.SetIterationTime(setGlobalsSeconds);
    }
}
BENCHMARK(BM_SetGlobals)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The phases of SetGlobals, in ms: the random chain on the calling thread (steps 3, 4,
// the other draws), the helper's row work beside it, and the wait for the helper; and the
// peak resident memory of the process once the network is built (start-up's peak).
void BM_StartUpPhases(benchmark::State& state) {
    StartShell();
    const model::StartUpTimes& t = Net().startUpTimes;
    for (auto _ : state) state.SetIterationTime(t.total);
    state.counters["pyr_sampling_ms"] = t.pyramidalSampling * 1e3;
    state.counters["ffin_sampling_ms"] = t.ffinSampling * 1e3;
    state.counters["other_draws_ms"] = t.otherDraws * 1e3;
    state.counters["rows_helper_ms"] = t.rowsHelper * 1e3;
    state.counters["wait_rows_ms"] = t.waitForRows * 1e3;
    state.counters["peak_rss_mb"] = peakMegabytes;
}
BENCHMARK(BM_StartUpPhases)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// One headless trial at the defaults (0.3 s, dt 0.1 ms: 3001 steps), through the driver,
// on the thread count of the argument (0: automatic; "threads" reports what it chose).
void BM_Trial(benchmark::State& state) {
    StartShell();
    Net().SetThreadCount(static_cast<int>(state.range(0)));
    int64_t updates = 0, events = 0, spikes = 0;
    for (auto _ : state) {
        shell::RunSimulation(shell::AppSession());
        const model::TrialCounts& n = Net().trialCounts;
        updates += n.steps * model::kCells;
        events += n.synapticEvents;
        spikes += n.pyramidalSpikes + n.fbinSpikes + n.ffinSpikes;
    }
    state.counters["cell_updates"] =
        benchmark::Counter(updates, benchmark::Counter::kAvgIterations);
    state.counters["syn_events"] = benchmark::Counter(events, benchmark::Counter::kAvgIterations);
    state.counters["spikes"] = benchmark::Counter(spikes, benchmark::Counter::kAvgIterations);
    state.counters["ns_per_update"] = benchmark::Counter(
        static_cast<double>(updates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::kIs1000);
    state.counters["threads"] = Net().ThreadCount();
    Net().SetThreadCount(1);
}
BENCHMARK(BM_Trial)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Runs of four trials at the defaults with every plot shown and drawn (offscreen windows,
// as the desktop program draws them: live and at each trial's end), the drawing on the
// render thread (render:1) or on the run's own thread (render:0), and the same runs with
// every plot hidden (shown:0): the GUI's cost of a trial. trial_ms is a run's time over
// its trials; a run's last drawing is waited for at its end, the others overlap the next
// trial as in the desktop program's runs. steady_ms leaves that last wait out (what a
// trial costs within a longer run), end_wait_ms is the wait itself, per run.
constexpr int kDrawnTrials = 4;
bool StopAfterDrawnTrials() { return model::StopAfterTrials(shell::AppSession(), kDrawnTrials); }

void BM_TrialsDrawn(benchmark::State& state) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    shell::Session& app = shell::AppSession();
    StartShell();
    const bool shown = state.range(2) != 0;
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = shown;
    const bool old = shell::UseRenderThread(state.range(1) != 0);
    Net().SetThreadCount(static_cast<int>(state.range(0)));
    app.button[1] = false;
    const shell::RunPolls polls = std::exchange(app.polls, {StopAfterDrawnTrials, nullptr});
    double seconds = 0, steady = 0;
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        shell::StartRun(app);
        shell::RunPlotsNew(app);
        const auto t1 = Clock::now();
        shell::EndRun(app);
        seconds += std::chrono::duration<double>(Clock::now() - t0).count();
        steady += std::chrono::duration<double>(t1 - t0).count();
    }
    const double trials = static_cast<double>(state.iterations() * kDrawnTrials);
    state.counters["trial_ms"] = 1e3 * seconds / trials;
    state.counters["steady_ms"] = 1e3 * steady / trials;
    state.counters["end_wait_ms"] =
        1e3 * (seconds - steady) / static_cast<double>(state.iterations());
    state.counters["threads"] = Net().ThreadCount();
    app.polls = polls;
    app.button[1] = true;
    Net().SetThreadCount(1);
    shell::UseRenderThread(old);
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = false;
}
BENCHMARK(BM_TrialsDrawn)
    ->ArgNames({"threads", "render", "shown"})
    ->ArgsProduct({{1, 4, 8, 0}, {0, 1}, {1}})
    ->Args({1, 1, 0})
    ->Args({4, 1, 0})
    ->Args({8, 1, 0})
    ->Args({0, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

// The nine pictures piriform-batch --plots writes (PNG, 1200 x 900) after a trial with
// every plot shown: drawn and encoded one after another (together:0), or drawn one after
// another and encoded meanwhile on threads of their own (together:1).
void BM_PlotPictures(benchmark::State& state) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    StartShell();
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = true;
    shell::RunSimulation(shell::AppSession());
    const bool together = state.range(0) != 0;
    size_t bytes = 0;
    for (auto _ : state) {
        shell::PlotPictures pictures(shell::PictureFormat::kPng, 1);
        for (int p = 0; p < plots.numberOfPlots; ++p) {
            shell::ComputeWindowData(plots.pData[p], 1200, 900);
            std::string png;
            if (together)
                pictures.Add(p);
            else if (shell::RenderPlotPicture(p, shell::PictureFormat::kPng, 1, &png))
                bytes += png.size();
            shell::SetWindowData(p);
        }
        if (together)
            for (int p = 0; p < plots.numberOfPlots; ++p) {
                std::string png;
                if (pictures.Take(p, &png)) bytes += png.size();
            }
    }
    state.counters["png_mb"] =
        benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kAvgIterations);
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = false;
}
BENCHMARK(BM_PlotPictures)
    ->ArgName("together")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

// The same trial with the step's phases timed, in ns per step: on the main thread the
// driver between steps (polls, plot intervals, the trial's start and end), handing the step
// to the team, and the recording of the spikes; for each phase of the threads the main
// thread's time (_0), the mean over the other threads (_mean) and the slowest (_max); and
// each thread's own work (own_tN: delivery, integration and spreading). shown:1 shows and
// draws every plot (the render thread on), as BM_TrialsDrawn does: what drawing adds where.
void BM_TrialPhases(benchmark::State& state) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    StartShell();
    const bool shown = state.range(1) != 0;
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = shown;
    model::Network& net = Net();
    net.SetThreadCount(static_cast<int>(state.range(0)));
    shell::RunSimulation(shell::AppSession());  // the team set up and the guard's estimate taken
    net.ProfileSteps(true);
    for (auto _ : state) shell::RunSimulation(shell::AppSession());
    const model::StepProfile p = net.TakeStepProfile();
    net.ProfileSteps(false);
    const double steps = static_cast<double>(p.steps > 0 ? p.steps : 1);
    state.counters["threads"] = p.threads;
    state.counters["between"] = p.between / steps;
    state.counters["go"] = p.go / steps;
    state.counters["record"] = p.record / steps;
    auto phase = [&](const char* name, const int64_t* ns) {
        state.counters[std::string(name) + "_0"] = ns[0] / steps;
        if (p.threads < 2) return;
        double sum = 0, most = 0;
        for (int t = 1; t < p.threads; ++t) {
            sum += ns[t];
            most = std::max(most, static_cast<double>(ns[t]));
        }
        state.counters[std::string(name) + "_mean"] = sum / (p.threads - 1) / steps;
        state.counters[std::string(name) + "_max"] = most / steps;
    };
    phase("deliver", p.deliver);
    phase("integrate", p.integrate);
    // Each thread's integration with its delivery and spreading: a thread whose range
    // costs more shows here run after run (core noise moves from thread to thread).
    for (int t = 0; t < p.threads; ++t)
        state.counters["own_t" + std::to_string(t)] =
            (p.deliver[t] + p.integrate[t] + p.spread[t]) / steps;
    phase("wait", p.wait);
    phase("spread", p.spread);
    net.SetThreadCount(1);
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = false;
}
BENCHMARK(BM_TrialPhases)
    ->ArgNames({"threads", "shown"})
    ->ArgsProduct({{1, 2, 4, 8}, {0}})
    ->Args({1, 1})
    ->Args({8, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// A time step of 1000 s and a trial of 1000 s (two steps): the odor response asks for a
// Poisson mean of 2.25e9 spikes in the one slot of its window, which holds 1000.
void BM_LongStep(benchmark::State& state) {
    shell::Session& app = shell::AppSession();
    StartShell();
    const double dt = app.dt, duration = app.duration;
    app.dt = 1000;
    app.duration = 1000;
    for (auto _ : state) shell::RunSimulation(shell::AppSession());
    app.dt = dt;
    app.duration = duration;
    Net().BeforeRun(shell::AppSession());  // the schedule sized for the default step again
}
BENCHMARK(BM_LongStep)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same trial with 15 busy processes beside it (one per core of the 15-core machine the
// figures in the README come from), on one thread and on the automatic count: the load
// starts after start-up, so the automatic count is the idle machine's, and the guard has
// to bring it down. Each busy process is a child that spins until it is killed.
void BM_TrialUnderLoad(benchmark::State& state) {
    StartShell();
    std::vector<pid_t> busy;
    for (int k = 0; k < 15; ++k) {
        const pid_t pid = fork();
        if (pid == 0)
            for (;;) asm volatile("");  // busy until killed
        if (pid > 0) busy.push_back(pid);
    }
    Net().SetThreadCount(static_cast<int>(state.range(0)));
    for (auto _ : state) shell::RunSimulation(shell::AppSession());
    state.counters["threads"] = Net().ThreadCount();
    Net().SetThreadCount(1);
    for (pid_t pid : busy) kill(pid, SIGKILL);
    for (pid_t pid : busy) waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_TrialUnderLoad)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

// Integration alone, on the state a trial left: 12450 cell updates per iteration.
void BM_Integration(benchmark::State& state) {
    StartShell();
    shell::RunSimulation(shell::AppSession());
    for (auto _ : state) benchmark::DoNotOptimize(Net().IntegrateCells());
    state.SetItemsProcessed(state.iterations() * model::kCells);
}
BENCHMARK(BM_Integration);

// Propagation: one pyramidal, one FBIN and one FFIN spike per iteration (DoPlotNow on
// hidden plots stores nothing). Items are synaptic events.
void BM_Propagation(benchmark::State& state) {
    StartShell();
    shell::RunSimulation(shell::AppSession());
    const int cells[] = {1234, 10500, 12000};
    const int64_t perIteration =
        Net().nConnect[1234] + Net().nConnect[10500] + Net().nConnect[12000];
    for (auto _ : state) Net().SpreadSpikes(cells, 3);
    state.SetItemsProcessed(state.iterations() * perIteration);
}
BENCHMARK(BM_Propagation);

// Mitral delivery of one schedule slot of 25-target spikes (about a dozen per step).
void BM_MitralInput(benchmark::State& state) {
    StartShell();
    shell::RunSimulation(shell::AppSession());
    Net().BeforeRun(shell::AppSession());
    Net().BeforePlot(shell::AppSession());
    int64_t events = 0;
    for (auto _ : state) {
        if (Net().iT < 0) Net().iT = Net().tSn - 1;
        events += static_cast<int64_t>(Net().nS[Net().iT]) * Net().nM2P;
        Net().DeliverMitralInput();
    }
    state.SetItemsProcessed(events);
}
BENCHMARK(BM_MitralInput);

}  // namespace

BENCHMARK_MAIN();
