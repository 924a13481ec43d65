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

// The guard of the automatic count. A one-thread estimate is timed first (the first
// steps of the first run at a dt, on one thread), then the team's steps in windows; a
// window slower than the estimate halves the team (far slower: one thread) for the rest of
// the run, and later runs start from there, trying the full count again now and then.
struct Guard {
    // The run's.
    bool on = false;
    bool calibrating = false;
    int target = 1;  // the team once the estimate is known
    int steps = 0;
    int64_t sum = 0;
    // Kept from run to run: a one-thread estimate is timed once per dt, and a team the
    // guard came down to is where later runs start.
    double oneThread = 0;  // ns per step on one thread
    double estimateDt = 0;
    int settled = 0;  // 0: no fall-back yet
    int runsSettled = 0;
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

    // Starts the workers up to n - 1 that are not running yet.
    void StartWorkers(int n);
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
