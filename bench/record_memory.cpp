// The memory and disk a record takes: piriform-batch runs 10 trials at the defaults
// recording every membrane potential of all 12450 cells (--record-v 0-12449), against the
// same run without a record. Counters: the peak resident set of each run (the child's
// ru_maxrss), their ratio (goal: at most 1.3), and the record's size against the 8-byte
// doubles of every potential that a file built in memory held before (goal: at most 0.5).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kTrials = 10;
constexpr double kSteps = 3001;  // a trial at the defaults
constexpr double kCells = 12450;

// Runs the batch runner with args; its peak resident set in kB, or -1.
long PeakKb(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(PIRIFORM_BINARY_DIR) + "/app/piriform-batch");
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        freopen("/dev/null", "w", stdout);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

void BM_RecordEveryPotential(benchmark::State& state) {
    const std::string file = std::filesystem::temp_directory_path() /
                             ("bench-record-" + std::to_string(getpid()) + ".h5");
    const std::vector<std::string> run = {"--seed",    "7", "--trials", std::to_string(kTrials),
                                          "--threads", "1"};
    long plain = 0, recorded = 0;
    for (auto _ : state) {
        plain = PeakKb(run);
        std::vector<std::string> withRecord = run;
        withRecord.insert(withRecord.end(), {"--record", file, "--record-v", "0-12449"});
        recorded = PeakKb(withRecord);
        if (plain < 0 || recorded < 0) {
            state.SkipWithError("piriform-batch failed");
            break;
        }
    }
    std::error_code ec;
    const double bytes = static_cast<double>(std::filesystem::file_size(file, ec));
    std::filesystem::remove(file, ec);
    state.counters["peak_kb_plain"] = static_cast<double>(plain);
    state.counters["peak_kb_recorded"] = static_cast<double>(recorded);
    state.counters["peak_ratio"] = plain > 0 ? static_cast<double>(recorded) / plain : 0;
    state.counters["file_mb"] = bytes / 1e6;
    state.counters["file_vs_doubles"] = bytes / (kTrials * kSteps * kCells * 8);
}
BENCHMARK(BM_RecordEveryPotential)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
