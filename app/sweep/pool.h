// The local engine: a pool of worker processes, one batch run per task. Each task runs
// in its own process group with its outputs going to a scratch folder beside the task
// folders (tasks/.partial-<id>.<host>.<pid>); only a run that ends with status 0 is
// renamed to tasks/<id>, so a task folder is always complete. SIGINT, SIGTERM and SIGHUP
// stop the pool: the signal goes on to the running tasks, each of which ends at the end
// of its step with the trials it finished written; those are kept in cut/<id> and the
// task runs again when the sweep resumes (a task still running after a grace time is
// killed and its scratch folder removed). Workers die with the pool (a parent-death
// signal) even when the pool itself is killed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sweep.h"

namespace sweep {

struct PoolOptions {
    int jobs = 1;              // tasks at once
    std::string worker;        // the batch runner each task runs
    bool progressBar = false;  // one redrawn line (a terminal) instead of a line per task
    FILE* log = stderr;        // progress and failures
};

struct Failure {
    uint64_t id = 0;
    std::string status;      // "exit status 3", "killed by signal 9", "cannot start: ..."
    std::string stderrText;  // its end, kept in memory as it came (a full disk loses none)
    std::string notKept;     // why failures/<id>.txt could not be written, or empty
};

// The line of a task's standard error that says why it failed, for the summary: the
// first that is not a warning (the batch runner's first error), else the last.
std::string Reason(const std::string& stderrText);

struct PoolReport {
    uint64_t total = 0;        // tasks asked for
    uint64_t alreadyDone = 0;  // found done at the start and kept
    uint64_t ran = 0;          // finished by this pool
    std::vector<Failure> failures;
    int stopSignal = 0;  // the signal that stopped the pool; 0 when every task was tried
};

PoolReport RunPool(const Sweep& sweep, const std::string& dir, const std::vector<uint64_t>& ids,
                   const PoolOptions& options);

// Removes scratch folders that processes of this host left when they were killed.
void RemoveStaleScratch(const std::string& dir);

// "1:05", "1:02:03": for the progress line.
std::string FormatDuration(double seconds);

}  // namespace sweep
