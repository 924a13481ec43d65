// The threaded step gives the bits of one thread: the same seed run with different thread
// counts leaves the same state, the same spikes (the raster, in order) and the same console.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "model/piriform.h"
#include "model/team.h"
#include "shell/base/console.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "tests/model/network_env.h"

namespace {

using namespace model;

// Everything a run leaves that a thread count could change.
struct Outcome {
    std::vector<double> state;   // V, tSLS, the four inputs and r of every cell
    std::vector<double> spikes;  // (t, cell) of every spike, in the order of FiredCells
    std::vector<std::string> labels;
    std::vector<double> values;
    TrialCounts counts;
    int threads = 0;  // ThreadCount() during the run
    int steps = 0;
};

// The polls of the run: they note the spikes of every step, change buttons and a parameter
// during the first trial, and stop the run half-way through the second.
int step = 0;
int threadsSeen = 0;
std::vector<double> spikesSeen;  // (plotTime, cell) of every spike, step by step
bool Stop() {
    model::Network& net = modeltest::Net();
    ++step;
    for (int k = 0; k < net.FiredCount(); ++k) {
        spikesSeen.push_back(net.session->plotTime);
        spikesSeen.push_back(net.FiredCells()[k]);
    }
    if (step == 10) threadsSeen = net.ThreadCount();
    return step == 3001 + 1500;
}
bool Controls() {
    shell::Session& s = *modeltest::Net().session;  // the run's session
    switch (step) {
    case 700:
        s.button[2] = true;  // "No Recurrent"
        return true;
    case 1400:
        s.button[2] = false;
        s.button[3] = true;  // "No FFI"
        s.parameter[kGP2P] = 0.4;
        return true;
    case 2100: s.button[3] = false; return true;
    default: return false;
    }
}

class Threads : public testing::Test {
  protected:
    static void SetUpTestSuite() { modeltest::EnsureNetwork(); }
    model::Network& net = modeltest::Net();
    void SetUp() override { savedVisible = shell::AppPlotRecords().pData[0].visible; }
    void TearDown() override {
        start.Restore();
        shell::AppPlotRecords().pData[0].visible = savedVisible;
        net.SetThreadCount(0);
        net.BeforeRun(shell::AppSession());  // the schedule sized for the default dt again
    }

    Outcome Run(int threads, double dt = 0.0001) {
        start.Restore();
        shell::Session session;  // each run on a session of its own, declared afresh
        modeltest::AttachSession(session);
        session.button[1] = false;  // "Continuous": the stop poll ends the run
        session.button[4] = true;   // "Step Odor": two different odors
        shell::AppPlotRecords().pData[0].visible = true;  // DoPlotNow fills the raster
        session.dt = dt;
        net.SetThreadCount(threads);
        step = 0;
        threadsSeen = 0;
        spikesSeen.clear();
        modeltest::RunSimulation(session, Stop, Controls);
        modeltest::DetachSession();

        Outcome o;
        for (const double* a : {net.V, net.tSLS, net.gEx, net.gMit, net.gInFF, net.gInFB, net.r})
            o.state.insert(o.state.end(), a, a + kPaddedCells);
        o.spikes = spikesSeen;
        for (const shell::ConsoleLine& line : session.consoleLog) {
            o.labels.push_back(line.label);
            o.values.push_back(line.value);
        }
        o.counts = net.trialCounts;
        o.threads = threadsSeen;
        o.steps = step;
        return o;
    }

    static bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
        return a.size() == b.size() &&
               (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
    }
    static void ExpectSame(const Outcome& one, const Outcome& many) {
        EXPECT_TRUE(SameBits(one.state, many.state));
        EXPECT_EQ(one.spikes.size(), many.spikes.size());
        EXPECT_TRUE(SameBits(one.spikes, many.spikes));
        EXPECT_EQ(one.labels, many.labels);
        EXPECT_TRUE(SameBits(one.values, many.values));
        EXPECT_EQ(one.counts.pyramidalSpikes, many.counts.pyramidalSpikes);
        EXPECT_EQ(one.counts.fbinSpikes, many.counts.fbinSpikes);
        EXPECT_EQ(one.counts.ffinSpikes, many.counts.ffinSpikes);
        EXPECT_EQ(one.counts.mitralDelivered, many.counts.mitralDelivered);
        EXPECT_EQ(one.counts.synapticEvents, many.counts.synapticEvents);
        EXPECT_EQ(one.counts.steps, many.counts.steps);
    }

    modeltest::Snapshot start;
    bool savedVisible = false;
};

TEST_F(Threads, EveryThreadCountGivesTheBitsOfOne) {
    const Outcome one = Run(1);
    ASSERT_EQ(one.threads, 1);
    ASSERT_EQ(one.steps, 3001 + 1500);
    ASSERT_GT(one.counts.pyramidalSpikes, 500);  // the second trial's odor response is in
    ASSERT_GT(one.spikes.size(), 2000u);
    ASSERT_EQ(one.labels.size(), 7u);  // two trials of three lines, the second "(stopped)"
    for (int n : {2, 3, 5, 8}) {
        SCOPED_TRACE(testing::Message() << n << " threads");
        const Outcome many = Run(n);
        EXPECT_EQ(many.threads, n);
        ExpectSame(one, many);
    }
    // The automatic count times its first steps on one thread and then changes the team
    // in the middle of the trial: the same bits again.
    SCOPED_TRACE("automatic");
    net.Team().GuardForget();
    const Outcome automatic = Run(0);
    if (net.Team().RunThreads() > 1) {
        EXPECT_EQ(automatic.threads, 1);  // still timing the one-thread estimate at step 10
    }
    EXPECT_GE(net.ThreadCount(), 1);
    EXPECT_LE(net.ThreadCount(), 8);
    ExpectSame(one, automatic);
}

// No allocation in the step, on a team and across the guard's change of team: every
// allocation of the process is counted while the steps run. The sanitizers bring their
// own allocator, so there the count is not taken.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* __libc_memalign(size_t, size_t);
extern "C" void* malloc(size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    return __libc_realloc(p, n);
}
extern "C" void* aligned_alloc(size_t alignment, size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    return __libc_memalign(alignment, n);
}
namespace {

TEST_F(Threads, TheStepAllocatesNothing) {
    shell::AppPlotRecords().pData[0].visible = true;
    shell::Session session;
    modeltest::AttachSession(session);
    modeltest::InRun([&] {
        for (int threads : {3, 0}) {
            SCOPED_TRACE(threads);
            net.SetThreadCount(threads);
            net.Team()
                .GuardForget();  // the automatic count times one thread, then brings the team in
            net.BeforeRun(session);
            net.BeforePlot(session);
            shell::WaitForDrawingAside();  // the render thread's drawing is not the step's
            allocations = 0;
            counting = true;
            for (int n = 0; n < 1000; ++n) net.RunOneStep(session);
            counting = false;
            EXPECT_EQ(allocations.load(), 0);
            EXPECT_GE(net.ThreadCount(), 1);
        }
        EXPECT_GT(net.trialCounts.pyramidalSpikes + net.trialCounts.ffinSpikes, 0);
    });
    modeltest::DetachSession();
}
#endif

// The guard of the automatic count, fed with step times (ns): it times one thread first,
// decides on windows (a stall of a few steps changes nothing), halves a team that is
// slower than one thread, cuts a crowded one at once, and tries the full team again after
// a wait that doubles with each failed try, within a run and across runs.
TEST(ThreadGuard, DecidesOnWindowsAndTriesTheFullTeamAgain) {
    team::Team t(nullptr, nullptr);  // the guard only: no worker is started
    // A window of steps of ns each, the first `stalls` of them 5 ms: the team it changes to.
    auto window = [&t](int team, int64_t ns, int stalls = 0) {
        for (int k = 0; k < 16 + 256; ++k) {
            const int next = t.GuardNextTeam(team, k >= 16 && k < 16 + stalls ? 5000000 : ns);
            if (next != team) return next;
        }
        return team;
    };
    ASSERT_EQ(t.GuardStartRun(8, 0.0001), 1);  // the estimate first
    EXPECT_EQ(window(1, 1000), 8);             // 1000 ns per step on one thread
    EXPECT_EQ(window(8, 400), 8);              // faster: kept
    EXPECT_EQ(window(8, 400, 3), 8);           // a stall of three steps: kept
    EXPECT_EQ(window(8, 1200), 8);             // within what busier steps cost: kept
    EXPECT_EQ(window(8, 1500), 4);             // slower: halved
    for (int k = 0; k < 4; ++k) EXPECT_EQ(window(4, 600), 4) << k;  // the first wait
    EXPECT_EQ(window(4, 600), 8);                                   // then the full team again
    EXPECT_TRUE(t.Guarding());

    int steps = 0;  // crowded: one thread long before the window is over
    while (t.GuardNextTeam(8, 5000) == 8) ASSERT_LT(++steps, 16 + 256);
    EXPECT_LT(steps, 40);
    EXPECT_TRUE(t.Guarding());  // still timing: the full team is tried again later
    for (int k = 0; k < 8; ++k) EXPECT_EQ(window(1, 1000), 1) << k;  // a wait twice as long
    EXPECT_EQ(window(1, 1000), 8);
    EXPECT_EQ(window(8, 5000), 1);             // failed again
    EXPECT_EQ(t.GuardStartRun(8, 0.0001), 1);  // a later run starts from there
    for (int k = 0; k < 16; ++k) EXPECT_EQ(window(1, 1000), 1) << k;  // ... its wait going on
    EXPECT_EQ(window(1, 1000), 8);
    EXPECT_EQ(window(8, 400), 8);              // the machine is quiet again
    EXPECT_EQ(t.GuardStartRun(8, 0.0001), 8);  // a later run starts on the team
    EXPECT_EQ(t.GuardStartRun(8, 0.0002), 1);  // another dt: timed again

    t.Request(3);  // a count asked for is kept, whatever the times
    EXPECT_EQ(t.GuardStartRun(3, 0.0001), 3);
    EXPECT_FALSE(t.Guarding());
}

// Another dt: other schedule sizes and decay factors, the same agreement.
TEST_F(Threads, ALongerStepAgreesToo) {
    const Outcome one = Run(1, 0.0002);
    const Outcome three = Run(3, 0.0002);
    EXPECT_EQ(three.threads, 3);
    ExpectSame(one, three);
}

}  // namespace
