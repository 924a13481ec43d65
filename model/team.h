// The thread team of the network step: persistent workers, the signals that hand a step
// to them and collect it, and how many threads a run uses. Each network owns one team.
//
// Thread 0 is the caller of RunOneStep; threads 1 to n - 1 are workers started the first
// time a run asks for them and kept until the team is destroyed. A worker sleeps between
// runs and waits for the go word between steps; a worker left out of a smaller team
// sleeps on the standby word until the team changes again.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace model::team {

inline constexpr int kMaxThreads = 32;  // each thread needs at least one block of cells

// A word one thread sets and others wait on. A waiter spins for a short while (the next
// step is usually microseconds away), then sleeps (std::atomic wait) until the word is
// set, so an idle team costs nothing between runs. Set wakes sleepers only when there are
// any. The words of data travel in the same cache line as the value: the setter writes
// them before Set, a waiter reads them after its wait returns (and the setter must not
// write them again before every waiter is done with them).
struct alignas(64) Signal {
    std::atomic<uint32_t> value{0};
    std::atomic<uint32_t> sleepers{0};
    static constexpr int kData = 14;
    int32_t data[kData] = {};
    void Set(uint32_t v);
    void WaitFor(uint32_t v);  // returns once value == v
};
static_assert(sizeof(Signal) == 64);

// Step numbers as the go word carries them: 27 bits, wrapping (a wait compares for
// equality, and two steps in flight are never 2^27 apart).
inline constexpr uint32_t kStepMask = (1u << 27) - 1;

// The guard of the automatic count. It decides on windows of steps, never on one stall:
// a one-thread estimate is timed first (the first window of the first run at a dt), then
// the team's windows; a window whose median step is slower than the estimate (allowing a
// quarter for the busier steps of the odor response) halves the team, or cuts it to one
// thread when twice as slow, and so does, before its window is over, a team with many
// steps twice as slow as one thread (one stall is a step or two). The windows on fewer
// threads renew the estimate, and after a wait the full team is tried again, in the same
// run or a later one; each failed try doubles the wait.
struct Guard {
    static constexpr int kWindow = 256;  // steps timed in a window
    // The run's.
    bool on = false;
    int target = 1;  // the run's full team
    int steps = 0;   // since the window began
    int slow = 0;    // steps of the window twice as slow as one thread
    int64_t times[kWindow] = {};
    // Kept from run to run, for one dt.
    double oneThread = 0;  // ns per step on one thread (0: not timed yet)
    double estimateDt = 0;
    int settled = 0;  // the team the guard came down to; 0: the full team
    int wait = 0;     // windows before the full team is tried again
    int backoff = 0;  // the wait after the next failed try
};

class Team {
  public:
    // work(owner, w, step) runs on worker w for each new step of a team that holds it; it
    // must set the worker's own signals.
    using Work = void (*)(void* owner, int w, uint32_t step);
    Team(Work work, void* owner) : work_(work), owner_(owner) {}
    ~Team();  // ends and joins the workers
    Team(const Team&) = delete;
    Team& operator=(const Team&) = delete;

    // Starts the workers up to n - 1 that are not running yet, and returns how many threads
    // the team can have (up to n): fewer when the system refuses a thread (no memory for its
    // stack, a process limit). Results are the same for every count.
    int StartWorkers(int n);
    // Starts step (a number of kStepMask) on workers 1 to n - 1: one word that every worker
    // reads. The team's size travels in the word, so a worker outside it knows to stand by.
    void Go(int n, uint32_t step);
    // The team is changing (between steps, the team idle): the workers on standby look again.
    void TeamChanged();

    // The count asked for: n >= 1, or 0 for the automatic one.
    void Request(int n) { requested_ = n < 0 ? 0 : n; }
    int Requested() const { return requested_; }  // 0: automatic
    // Threads for the next run: the request, or the automatic count (at most 8, never more
    // than the cores that were idle at start-up, 1 on a machine of two cores or fewer).
    int RunThreads();
    bool Automatic() const { return requested_ == 0; }  // the guard may lower the count

    // GuardStartRun takes the run's team and returns the first steps' team; GuardNextTeam
    // takes each step's time and returns the next step's team.
    int GuardStartRun(int team, double dt);
    int GuardNextTeam(int team, int64_t stepNanoseconds);
    bool Guarding() const { return guard_.on; }  // the steps of this run are timed
    void GuardForget() { guard_ = Guard{}; }     // as at start-up

    // Idle cores: sampled over the network's construction (which runs on one or two threads).
    void BeginIdleSample();
    void EndIdleSample();

  private:
    struct CpuTimes {
        bool valid = false;
        double busy = 0, total = 0;  // clock ticks of all cores
        double own = 0;              // seconds of this process
        std::int64_t at = 0;         // steady clock, ns
    };
    static CpuTimes ReadCpuTimes();
    static int IdleBetween(const CpuTimes& a, const CpuTimes& b);
    void WorkerLoop(int w, uint32_t seen);

    Work work_;
    void* owner_;
    // The go word: (step << 5) | (team - 1), a new value at every step. The standby word
    // counts the changes of team; goAtChange_ is the go word when the team last changed.
    Signal go_;
    Signal standby_;
    std::atomic<uint32_t> goAtChange_{0};
    std::thread workers_[kMaxThreads];
    int started_ = 1;                  // threads running, the caller's included
    std::atomic<bool> ending_{false};  // the destructor asks the workers to return
    int requested_ = 0;                // 0: automatic
    int idleCores_ = -1;               // idle during start-up; -1 before the sample
    CpuTimes sampleStart_;
    Guard guard_;
};

}  // namespace model::team
