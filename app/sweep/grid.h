// The grid of a sweep: the product of the parameter lists and the seeds, and the fixed
// order in which its tasks are numbered.
//
// Task order: ids count from 0; the first --param varies slowest, each later one
// faster, and the seed fastest of all. With --param a=1,2 --param b=5,6 --seeds 1-2
// the tasks are 0:(a=1,b=5,seed 1) 1:(1,5,2) 2:(1,6,1) 3:(1,6,2) 4:(2,5,1) ... so the
// seeds of one parameter point sit side by side in results.tsv.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sweep {

// One swept parameter (its registry name) or model button, and its values in the order
// they run.
struct Axis {
    std::string name;
    std::vector<double> values;
    int button = 0;  // 1 to 4: a swept model button ("button<k>"; values 1 on, 0 off)
};

struct Grid {
    std::vector<Axis> axes;   // in command-line order
    std::vector<long> seeds;  // in the order given
};

struct Task {
    uint64_t id = 0;
    long seed = 0;
    std::vector<double> values;  // one per axis, same order
};

// Seeds the batch runner accepts (1 to kMaxSeed).
constexpr long kMaxSeed = 2147483646;
// Values one list or range may expand to (the seeds count as one list): beyond this the
// grid alone would take gigabytes before the task count is even checked.
constexpr uint64_t kMaxListLength = 10000000;

// "NAME=LIST" where LIST is "a,b,c" or "start:stop:step". A range holds start + k*step
// for k = 0, 1, ... up to stop, which is included when it is hit to within a millionth
// of a step (so 0:0.3:0.1 ends on 0.3); values keep 15 significant digits, so
// accumulated rounding never shows. Refused: an empty name or list, an empty or
// unreadable item, a value given twice, step 0, a step pointing away from stop, a range
// of more than kMaxListLength values or one whose step is too fine for its values to
// differ (1:1.0000000000000002:1e-16).
bool ParseAxis(const std::string& text, Axis* axis, std::string* error);

// "1-10", "1,5,9", "1-3,7": integers from 1 to kMaxSeed, ranges inclusive; no seed twice,
// at most kMaxListLength in all.
bool ParseSeeds(const std::string& text, std::vector<long>* seeds, std::string* error);

// Number of tasks; false when the product does not fit in 64 bits.
bool TaskCount(const Grid& grid, uint64_t* count);

// The task with this id (id < TaskCount).
Task TaskAt(const Grid& grid, uint64_t id);

// The shortest text that reads back as the same double, in the C locale ("0.3", "1e-05").
std::string FormatNumber(double value);

}  // namespace sweep
