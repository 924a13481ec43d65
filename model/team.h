// The thread team of the network step: persistent workers, the signals that hand a step
// to them and collect it, and how many threads a run uses.
//
// Thread 0 is the caller of RunOneStep (the main thread); threads 1 to n - 1 are workers
// started once, the first time a run asks for them, and kept for the life of the process.
// A worker sleeps between runs and waits for its go signal between steps.
#pragma once

#include <atomic>
#include <cstdint>

namespace model::team {

inline constexpr int kMaxThreads = 32;  // each thread needs at least one block of cells

// A word one thread sets and others wait on. A waiter spins for a short while (the next
// step is usually microseconds away), then sleeps in the kernel until the word is set,
// so an idle team costs nothing between runs. Set wakes sleepers only when there are any.
struct alignas(128) Signal {
    std::atomic<uint32_t> value{0};
    std::atomic<uint32_t> sleepers{0};
    void Set(uint32_t v);
    void WaitFor(uint32_t v);  // returns once value == v
};

// Runs work(w) on worker w each time go(w) is set; work must set the worker's own signals.
// Starts the workers up to n - 1 that are not running yet; they never end.
void StartWorkers(int n, void (*work)(int w));
Signal& Go(int w);

// Threads for the next run: the request, or the automatic count (at most 8, never more
// than the cores that were idle at start-up, 1 on a machine of two cores or fewer).
int RunThreads();
bool Automatic();  // no count asked for: the guard below may lower the count

// The guard of the automatic count: the run's first steps are timed on one thread, then
// the team's steps in windows; a window slower than the one-thread estimate halves the team
// for the rest of the run. Called once per step with the step's time; returns the team
// size for the next step. GuardStartRun takes the run's team and returns the first steps'.
int GuardNextTeam(int team, int64_t stepNanoseconds);
int GuardStartRun(int team);

// Idle cores: sampled over the network's construction (which runs on one or two threads).
void BeginIdleSample();
void EndIdleSample();

}  // namespace model::team
