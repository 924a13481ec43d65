// A sweep as a whole: its grid, the batch options every task shares, and the program
// version, written to DIR/sweep.json when the sweep starts and read back by every later
// command on DIR (resuming, --run-task, --gather). Every task's outputs live in
// DIR/tasks/<id>/ and appear there only complete (a scratch folder renamed into place).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grid.h"

namespace sweep {

// The batch options shared by every task.
struct TaskOptions {
    long trials = 1;
    std::vector<std::pair<int, bool>> buttons;  // model button 1 to 4, on
    std::optional<double> duration, dt, dtPlot;
    bool record = false;
};

struct Sweep {
    Grid grid;
    TaskOptions options;
    std::string version;  // of the program that made the sweep
};

// The column of an axis in the batch table and results.tsv: param_<name> or button<k>.
std::string AxisColumn(const Axis& axis);

// The names of the model's parameters, in registry order (declares the model's settings).
std::vector<std::string> ParameterNames();

// Checks what the batch runner would refuse, so that nothing starts: parameter names
// known to the model and swept once, the shared options by the batch runner's rules (the
// run timing's among them), every swept value. Adds each distinct warning the batch
// runner would give (a value outside its slider's range, an odor the model limits).
bool CheckSweep(const Sweep& sweep, std::string* error, std::vector<std::string>* warnings);

std::string ManifestText(const Sweep& sweep);  // the text of sweep.json
bool ReadManifest(const std::string& path, Sweep* sweep, std::string* error);
// Same grid, options and version.
bool SameSweep(const Sweep& a, const Sweep& b);

// Paths inside a sweep folder.
std::string ManifestPath(const std::string& dir);
std::string TaskDir(const std::string& dir, uint64_t id);
std::string FailureFile(const std::string& dir, uint64_t id);
// What a task stopped in the middle had finished (its batch table with the trials done).
std::string CutDir(const std::string& dir, uint64_t id);
// Its folder is in place with a table in it. A folder without one (emptied, or its table
// truncated to nothing by a damaged disk) is not done: it runs again and is replaced.
bool TaskDone(const std::string& dir, uint64_t id);

// The files a task leaves in its folder.
constexpr const char* kTaskTsv = "batch.tsv";
constexpr const char* kTaskConsole = "console.txt";
constexpr const char* kTaskStderr = "stderr.txt";
constexpr const char* kTaskRecord = "record.h5";

// The batch runner's arguments for one task writing into outDir (program name not included).
std::vector<std::string> BatchArguments(const Sweep& sweep, const Task& task,
                                        const std::string& outDir);

}  // namespace sweep
