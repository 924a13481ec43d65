// Worker threads, their signals, and the thread count of the step (asked for or automatic,
// with the guard that lowers the automatic count on a busy machine).
#include "model/team.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

namespace model::team {

namespace {

using Clock = std::chrono::steady_clock;

// A waiter spins this long (a step's work on a thread, and the gap between two steps of a
// headless run, are a few microseconds), then yields its core to any other thread that
// wants it (on a busy machine the thread it waits for may be one) until kSpin has passed,
// then sleeps: far sooner than the drawing that may come between two steps of the GUI ends.
constexpr auto kBusySpin = std::chrono::microseconds(10);
constexpr auto kSpin = std::chrono::microseconds(50);

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

// A fence between the store and the test of sleepers, and one between a sleeper's count and
// its test of value: either the setter sees the sleeper, or the sleeper sees the value.
void Signal::Set(uint32_t v) {
    value.store(v, std::memory_order_release);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_relaxed) != 0) value.notify_all();
}

namespace {

// Spins while the word is not ready, then sleeps until it is.
template <class Ready>
void Await(Signal& s, Ready ready) {
    if (ready(s.value.load(std::memory_order_acquire))) return;
    const Clock::time_point from = Clock::now();
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready(s.value.load(std::memory_order_acquire))) return;
            Pause();
        }
        const Clock::duration waited = Clock::now() - from;
        if (waited > kSpin) break;
        if (waited > kBusySpin) sched_yield();
    }
    s.sleepers.fetch_add(1, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);  // pairs with the setters' fence
    for (;;) {
        const uint32_t seen = s.value.load(std::memory_order_seq_cst);
        if (ready(seen)) break;
        s.value.wait(seen, std::memory_order_seq_cst);  // returns once value moved on
    }
    s.sleepers.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

void Signal::WaitFor(uint32_t v) {
    Await(*this, [v](uint32_t x) { return x == v; });
}

static_assert(kMaxThreads <= 32);  // the team's size fits the go word's five low bits

// seen: the go word when the worker was started (the steps before are not its own).
void Team::WorkerLoop(int w, uint32_t seen) {
    for (;;) {
        // Read before the go word: a change of team after this read is then seen below.
        const uint32_t changes = standby_.value.load(std::memory_order_acquire);
        Await(go_, [seen](uint32_t x) { return x != seen; });
        if (ending_.load(std::memory_order_acquire)) return;
        seen = go_.value.load(std::memory_order_acquire);
        const int team = static_cast<int>(seen & 31) + 1;
        if (w < team) {
            work_(owner_, w, seen >> 5);
            continue;
        }
        // Not in this team: asleep until it changes, then look again.
        Await(standby_, [changes](uint32_t x) { return x != changes; });
        if (ending_.load(std::memory_order_acquire)) return;
        // The steps before the change are not this worker's, however many there were. (A
        // later change than the one awaited cannot have come meanwhile: a team that holds
        // this worker waits for it at its first step.)
        seen = goAtChange_.load(std::memory_order_acquire);
    }
}

int Team::StartWorkers(int n) {
    if (n > kMaxThreads) n = kMaxThreads;
    for (; started_ < n; ++started_) {
        const int w = started_;
        const uint32_t seen = go_.value.load(std::memory_order_relaxed);
        try {
            workers_[w] = std::thread([this, w, seen] { WorkerLoop(w, seen); });
        } catch (const std::system_error&) { return started_; }
        char name[16];
        std::snprintf(name, sizeof name, "piriform-%d", w % 100);
        pthread_setname_np(workers_[w].native_handle(), name);
    }
    return n;
}

Team::~Team() {
    ending_.store(true, std::memory_order_release);
    // Values no step or change has had: every worker wakes, sees the end and returns.
    go_.Set(go_.value.load(std::memory_order_relaxed) + 1);
    standby_.Set(standby_.value.load(std::memory_order_relaxed) + 1);
    go_.value.notify_all();
    standby_.value.notify_all();
    for (int w = 1; w < started_; ++w) {
        // A fatal alert may end the process from a worker: that one cannot wait for itself.
        if (workers_[w].get_id() == std::this_thread::get_id())
            workers_[w].detach();
        else
            workers_[w].join();
    }
}

void Team::Go(int n, uint32_t step) {
    go_.Set(((step & kStepMask) << 5) | static_cast<uint32_t>(n - 1));
}

void Team::TeamChanged() {
    goAtChange_.store(go_.value.load(std::memory_order_relaxed), std::memory_order_release);
    standby_.Set(standby_.value.load(std::memory_order_relaxed) + 1);
}

// ---- how many threads ----

namespace {

int UsableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

}  // namespace

Team::CpuTimes Team::ReadCpuTimes() {
    CpuTimes t;
    t.at = NowNs();
    timespec own{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &own);
    t.own = own.tv_sec + own.tv_nsec * 1e-9;
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (!f) return t;
    unsigned long long v[8] = {};
    // cpu user nice system idle iowait irq softirq steal
    if (std::fscanf(f, "cpu %llu %llu %llu %llu %llu %llu %llu %llu", &v[0], &v[1], &v[2], &v[3],
                    &v[4], &v[5], &v[6], &v[7]) == 8) {
        t.busy = static_cast<double>(v[0] + v[1] + v[2] + v[5] + v[6] + v[7]);
        t.total = t.busy + static_cast<double>(v[3] + v[4]);
        t.valid = true;
    }
    std::fclose(f);
    return t;
}

// Cores in use by other processes between two readings: the busy share of all cores,
// less what this process used itself.
int Team::IdleBetween(const CpuTimes& a, const CpuTimes& b) {
    const int cores = UsableCores();
    const double wall = static_cast<double>(b.at - a.at) * 1e-9;
    if (!a.valid || !b.valid || b.total <= a.total || wall <= 0) return cores;
    const int all = static_cast<int>(std::thread::hardware_concurrency());
    const double busyCores = (b.busy - a.busy) / (b.total - a.total) * (all > 0 ? all : cores);
    double others = busyCores - (b.own - a.own) / wall;
    if (others < 0) others = 0;
    const double idle = cores - others;
    return idle < 0 ? 0 : static_cast<int>(idle + 0.25);  // a core three quarters idle counts
}

void Team::BeginIdleSample() { sampleStart_ = ReadCpuTimes(); }

void Team::EndIdleSample() {
    if (!sampleStart_.valid) return;
    const CpuTimes end = ReadCpuTimes();
    if (static_cast<double>(end.at - sampleStart_.at) * 1e-9 < 0.02) return;
    idleCores_ = IdleBetween(sampleStart_, end);
}

int Team::RunThreads() {
    if (requested_ > 0) return requested_ < kMaxThreads ? requested_ : kMaxThreads;
    const int cores = UsableCores();
    if (cores <= 2) return 1;
    if (idleCores_ < 0) {  // no network built here yet: a short sample now
        const CpuTimes a = ReadCpuTimes();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        idleCores_ = IdleBetween(a, ReadCpuTimes());
    }
    int n = idleCores_ < 8 ? idleCores_ : 8;
    return n < 1 ? 1 : n;
}

// ---- the guard ----

namespace {
constexpr int kSettle = 16;  // steps after a change of team that are not in the window
// A window in which more steps than this were twice as slow as one thread ends at once.
constexpr int kSlowSteps = Guard::kWindow / 16;
constexpr int kFirstWait = 4;      // windows after the first failed try of the full team
constexpr int kLongestWait = 256;  // windows: the wait stops doubling here
}  // namespace

int Team::GuardStartRun(int team, double dt) {
    Guard& g = guard_;
    g.on = false;
    g.steps = 0;
    g.slow = 0;
    if (!Automatic() || team <= 1) return team;
    g.on = true;
    g.target = team;
    if (g.oneThread <= 0 || g.estimateDt != dt) {  // the one-thread estimate first
        g = Guard{};
        g.on = true;
        g.target = team;
        g.estimateDt = dt;
        g.backoff = kFirstWait;
        return 1;
    }
    return g.settled > 0 && g.settled < team ? g.settled : team;
}

int Team::GuardNextTeam(int team, int64_t ns) {
    Guard& g = guard_;
    if (!g.on) return team;
    ++g.steps;
    const bool slow = team > 1 && g.oneThread > 0 && ns > 2 * g.oneThread;
    if (slow) ++g.slow;  // settling steps count here too: a crowded team is cut sooner
    const bool crowded = g.slow > kSlowSteps;
    if (g.steps <= kSettle && !crowded) return team;
    const int n = g.steps - kSettle;  // steps of the window so far
    if (n > 0) g.times[n - 1] = ns;
    if (!crowded && n < Guard::kWindow) return team;
    double median = 0;
    if (n > 0) {
        std::nth_element(g.times, g.times + n / 2, g.times + n);
        median = static_cast<double>(g.times[n / 2]);
    }
    g.steps = 0;
    g.slow = 0;
    if (team == 1) {
        g.oneThread = median;  // the estimate, renewed by every window on one thread
        if (g.target <= 1) return 1;
        if (g.settled == 0) return g.target;  // the estimate was the first window
        if (g.wait > 0) {
            --g.wait;
            return 1;
        }
        return g.target;
    }
    if (!crowded && median <= 1.25 * g.oneThread) {  // the team is worth its threads
        if (team == g.target) {
            g.settled = 0;
            g.backoff = kFirstWait;
            return team;
        }
        g.settled = team;
        if (g.wait > 0) {
            --g.wait;
            return team;
        }
        return g.target;
    }
    // Slower than one thread: half the team, or one thread at once when far slower.
    const int next = crowded || median > 2 * g.oneThread ? 1 : (team / 2 > 1 ? team / 2 : 1);
    if (team == g.target) {  // the full team failed: wait longer before the next try
        g.wait = g.backoff;
        g.backoff = g.backoff * 2 < kLongestWait ? g.backoff * 2 : kLongestWait;
    }
    g.settled = next;
    return next;
}

}  // namespace model::team
