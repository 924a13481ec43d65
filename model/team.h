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

// Runs work(w, step) on worker w each time its go signal is set to a new step; work must
// set the worker's own signals. Starts the workers up to n - 1 that are not running yet;
// they never end.
void StartWorkers(int n, void (*work)(int w, uint32_t step));
void Go(int n, uint32_t step);  // sets the go signal of workers 1 to n - 1 to step

// Threads for the next run: the request, or the automatic count (at most 8, never more
// than the cores that were idle at start-up, 1 on a machine of two cores or fewer).
int RunThreads();
bool Automatic();  // no count asked for: the guard below may lower the count

// The guard of the automatic count. A one-thread estimate is timed first (the first
// steps of the first run at a dt, on one thread), then the team's steps in windows; a
// window slower than the estimate halves the team (far slower: one thread) for the rest of
// the run, and later runs start from there, trying the full count again now and then.
// GuardStartRun takes the run's team and returns the first steps' team; GuardNextTeam
// takes each step's time and returns the next step's team.
int GuardStartRun(int team, double dt);
int GuardNextTeam(int team, int64_t stepNanoseconds);
bool Guarding();     // the steps of this run are timed
void GuardForget();  // drops the estimate and any fall-back, as at start-up

// Idle cores: sampled over the network's construction (which runs on one or two threads).
void BeginIdleSample();
void EndIdleSample();

}  // namespace model::team
