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
    std::string partition;                // empty: the cluster's default; "a" or "a,b"
    std::string time;                     // time limit of one array element, empty: the partition's
    std::string account;                  // empty: the user's default
    std::string qos;                      // empty: the account's default; "a" or "a,b"
    std::string mem;                      // memory of one array element ("4G"), empty: the default
    std::vector<std::string> sbatchArgs;  // further "--name" or "--name=value", in order
    uint64_t tasksPerJob = 0;             // 0: the fewest that keep the array within MaxArraySize
    bool wait = false;
    double pollSeconds = 2;
};

// Every value that goes into the job script checked, so that none of them can start a
// command, add a directive or a filename pattern: the names (partition, account, qos)
// and the time and memory by Slurm's own syntax, each further sbatch argument as one
// long option that the engine does not set itself, the sweep's folder free of what an
// #SBATCH line cannot carry (control characters, quotes, backslashes). False with the
// option and the reason in *error.
bool CheckSlurmOptions(const SlurmOptions& options, const std::string& dir, std::string* error);

// The job script (paths absolute; options checked by CheckSlurmOptions). elements: the array indices to run.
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
