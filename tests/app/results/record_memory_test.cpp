// Running out of memory while recording: the record ends with the reason, the run goes on
// and nothing escapes. Large allocations are made to fail by this test's own operator new
// (the step itself allocates nothing, so only the record's buffers are refused).
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "app/results/results.h"
#include "model/piriform.h"
#include "shell/app/startup.h"
#include "shell/plot/plot_record.h"
#include "shell/record/trial_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "tests/support/toolbox_env.h"

namespace {

std::atomic<size_t> failFrom{SIZE_MAX};  // allocations of at least this many bytes fail
std::atomic<long> refused{0};

void* Allocate(size_t n) {
    if (n >= failFrom.load(std::memory_order_relaxed)) {
        refused.fetch_add(1, std::memory_order_relaxed);
        return nullptr;
    }
    return std::malloc(n != 0 ? n : 1);
}

// Refuses large allocations while it lives.
struct LargeAllocationsFail {
    explicit LargeAllocationsFail(size_t from) {
        refused = 0;
        failFrom = from;
    }
    ~LargeAllocationsFail() { failFrom = SIZE_MAX; }
};

}  // namespace

void* operator new(size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Allocate(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

constexpr size_t kLarge = 256 << 10;

long trialsEnded = 0;
void TrialEnded(double) { ++trialsEnded; }
bool StopAfterTwoTrials() {
    shell::Session& app = shell::AppSession();
    return app.plotCount >= 2 && !(app.duration > app.plotTime + app.dt);
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A recorder fed past its buffers with no memory to grow them: every call returns, the
// trial and the file fail with the reason, and with memory again a new record works.
TEST(RecordOutOfMemory, TheRecorderFailsWithTheReasonAndThrowsNothing) {
    const fs::path dir =
        fs::path(testing::TempDir()) / ("record-memory-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / "r.h5";
    std::ofstream(path) << "old record";
    shell::TrialRecorder r;
    std::string error;
    ASSERT_TRUE(
        r.Open(path.string(), shell::RecordFormat::kTrials, {{"cells", 0, 999}}, {}, &error))
        << error;
    std::vector<int32_t> traced(1000);
    for (int i = 0; i < 1000; ++i) traced[i] = i;
    std::vector<double> v(1000, -65.0);
    const int spikes[8] = {1, 2, 3, 5, 8, 13, 21, 34};  // 8 a step: the buffer's chunk is full
                                                        // exactly, never grown
    r.BeginTrial(1, 0, traced);                         // its buffers made; they cannot be flushed
    {
        LargeAllocationsFail fail(kLarge);
        for (int step = 0; step < 5000; ++step) {
            r.AddSpikes(spikes, 8, step * 1e-4);
            r.AddPotentials(v.data());
        }
        EXPECT_GT(refused.load(), 0);
        EXPECT_FALSE(r.EndTrial({{"trial", int64_t{1}}}, 0.5, &error));
    }
    const std::string reason =
        "Can't write '" + path.string() + "': out of memory to store the potentials";
    EXPECT_EQ(error, reason);
    EXPECT_EQ(r.streamError(), reason);
    EXPECT_FALSE(r.Finish(&error));
    EXPECT_EQ(error, reason);
    EXPECT_EQ(Slurp(path), "old record");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    ASSERT_TRUE(
        r.Open(path.string(), shell::RecordFormat::kTrials, {{"cells", 0, 999}}, {}, &error))
        << error;
    r.BeginTrial(1, 0, traced);
    for (int step = 0; step < 500; ++step) r.AddPotentials(v.data());
    EXPECT_TRUE(r.EndTrial({{"trial", int64_t{1}}}, 0.05, &error)) << error;
    EXPECT_TRUE(r.Finish(&error)) << error;
    EXPECT_EQ(Slurp(path).rfind("\x89HDF", 0), 0u);
    fs::remove_all(dir);
}

// The batch runner's record of every trial: the run goes on to its last trial, and the
// record's reason is kept for the end of the run, where it fails with it.
TEST(RecordOutOfMemory, TheRunGoesOnAndTheRecordFailsWithTheReason) {
    shell::PlotRecords& plots = shell::AppPlotRecords();
    testsupport::EnsureToolbox();
    model::Network net(7);
    model::RegisterPiriformModel(net);
    shell::Initialize();
    for (int p = 0; p < plots.numberOfPlots; ++p) plots.pData[p].visible = false;
    net.SetGlobals(shell::AppSession());
    batch::TrialRecords records(net, shell::AppSession(), TrialEnded);
    const std::string path = testing::TempDir() + "record-run-" + std::to_string(getpid()) + ".h5";
    std::string error;
    std::vector<int> cells(2000);
    for (int i = 0; i < 2000; ++i) cells[i] = i;
    ASSERT_TRUE(records.StartTo(path, shell::RecordFormat::kTrials, 2, cells, &error)) << error;
    shell::AppSession().duration = 0.05;
    shell::AppSession().polls = {StopAfterTwoTrials, nullptr};
    {
        LargeAllocationsFail fail(kLarge);
        shell::RunSimulation(shell::AppSession());
        EXPECT_GT(refused.load(), 0);
    }
    shell::AppSession().polls = {};
    EXPECT_EQ(trialsEnded, 2);
    const std::string reason = "Can't write '" + path + "': out of memory to ";
    EXPECT_EQ(records.Error().rfind(reason, 0), 0u) << records.Error();
    EXPECT_FALSE(records.Finish(&error));
    EXPECT_EQ(error, records.Error());
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
