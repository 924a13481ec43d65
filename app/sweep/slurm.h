// The Slurm engine: DIR/sweep.sbatch, a job array whose element j runs
// `piriform-sweep --run-task ID DIR` for tasks j*K to j*K+K-1 (K tasks per element),
// submitted with sbatch; with wait, followed with squeue to its end, checked with sacct
// and gathered. The array lists only the elements that still have a task to do, so a
// second submission resumes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sweep.h"

namespace sweep {

struct SlurmOptions {
    std::string partition;     // empty: the cluster's default
    std::string time;          // time limit of one array element, empty: the partition's
    uint64_t tasksPerJob = 0;  // 0: the fewest that keep the array within MaxArraySize
    bool wait = false;
    double pollSeconds = 2;
};

// The job script (paths absolute). elements: the array indices to run.
std::string SbatchScript(const std::string& dir, const std::string& self,
                         const SlurmOptions& options, uint64_t taskCount,
                         const std::vector<uint64_t>& elements);

// "0-5,7,9-12".
std::string ArraySpec(const std::vector<uint64_t>& elements);

// Writes the script, submits it and, when asked, follows and gathers. Returns the exit
// status of the program: 0 all done, 1 failures or missing tasks, 2 refused.
int RunSlurm(const Sweep& sweep, const std::string& dir, const std::string& self,
             const SlurmOptions& options, FILE* log);

// Runs a program (looked up in PATH) and collects its standard output and error.
// Returns its exit status, or -1 when it could not run (*output then says why).
int RunCommand(const std::vector<std::string>& argv, std::string* output);

}  // namespace sweep
