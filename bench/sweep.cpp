// A 64-task sweep (8 gM2P values x 8 seeds, one full trial each) on the local engine:
// every core at once against one task at a time, and a single batch run for the cost of
// one task alone. Time per task = the sweep's time / 64. Run the binary as it is; each
// case is one iteration of real (wall-clock) time.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

const std::string kBin = std::string(PIRIFORM_BINARY_DIR) + "/app/";

void Shell(benchmark::State& state, const std::string& command) {
    if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
}

void BM_SingleBatchRun(benchmark::State& state) {
    for (auto _ : state) Shell(state, kBin + "piriform-batch --seed 1 --param gM2P=10 >/dev/null");
}

void BM_Sweep64(benchmark::State& state) {
    const std::string dir = std::filesystem::temp_directory_path() / "piriform-bench-sweep";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
        Shell(state, kBin + "piriform-sweep --param gM2P=5:40:5 --seeds 1-8 --jobs " +
                         std::to_string(state.range(0)) + " --out " + dir + " 2>/dev/null");
    }
    state.counters["per_task_s"] =
        benchmark::Counter(64 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    std::filesystem::remove_all(dir);
}

int Cores() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

BENCHMARK(BM_SingleBatchRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_Sweep64)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(Cores())
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
