// Merging the task folders into DIR/results.tsv: one row per trial of every finished
// task, in task order. The columns are task, then seed and the swept parameters (unless
// the batch table already holds a column of that name), then the batch table's own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sweep.h"

namespace sweep {

struct GatherReport {
    uint64_t present = 0;
    std::vector<uint64_t> missing;            // in task order, the damaged ones among them
    std::map<uint64_t, std::string> damaged;  // a task folder whose table is no good: why
};

// Writes DIR/results.tsv from the tasks finished so far (atomically). A task whose table
// cannot be read, is cut short or has other columns than the first good one is counted
// as missing (and damaged), so that the rest is merged and a resume runs it again. False,
// with *error, only when results.tsv cannot be written.
bool Gather(const Sweep& sweep, const std::string& dir, GatherReport* report, std::string* error);

std::string ResultsPath(const std::string& dir);

// "4, 7, 9-12": sorted ids with runs of consecutive ids shortened, for a message or
// (with separator ",") a job array.
std::string DescribeIds(const std::vector<uint64_t>& ids, const char* separator = ", ");

}  // namespace sweep
