/*
 * Merges the tables of the finished tasks into one tab-separated text, held in memory until it is
 * written in a single step. The tasks are visited in id order, and the first usable table fixes
 * the columns that the later ones must match exactly. A table that fails a check is noted in the
 * report and skipped, so one bad task does not stop the merge. The summary is written only after
 * the merged table has been written.
 */
#include "gather.h"

#include <filesystem>
#include <set>
#include <sstream>

#include "app/results/results.h"
#include "files.h"
#include "summary.h"

namespace sweep {

namespace {

// Empty cells between tabs are kept, but a tab at the end of the line adds no cell.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, '\t');) cells.push_back(c);
    return cells;
}

}  // namespace

std::string ResultsPath(const std::string& dir) { return dir + "/results.tsv"; }

bool Gather(const Sweep& sweep, const std::string& dir, GatherReport* report, std::string* error) {
    *report = {};
    uint64_t count = 0;
    TaskCount(sweep.grid, &count);
    std::string header;           // the batch table's, from the first task read
    std::vector<bool> addColumn;  // seed, then each axis: not already a batch column
    std::string out;
    for (uint64_t id = 0; id < count; ++id) {
        const std::string path = TaskDir(dir, id) + "/" + kTaskTsv;
        // A task without a folder is merely missing; one that has a folder but does not count as
        // done is reported as damaged too.
        if (!TaskDone(dir, id)) {
            report->missing.push_back(id);
            std::error_code ec;
            if (std::filesystem::is_directory(TaskDir(dir, id), ec))
                report->damaged[id] = "'" + path + "' is missing, empty or cut short";
            continue;
        }
        const auto damaged = [&](const std::string& why) {
            report->missing.push_back(id);
            report->damaged[id] = "'" + path + "' " + why;
        };
        std::string text;
        if (!ReadFile(path, &text)) {
            damaged("cannot be read");
            continue;
        }
        // A complete table ends with a newline, so any other ending means the last row may be
        // partial.
        if (text.empty() || text.back() != '\n') {
            damaged("is cut short");
            continue;
        }
        std::istringstream lines(text);
        std::string first;
        std::getline(lines, first);
        if (first.empty()) {
            damaged("has no header row");
            continue;
        }
        // Entry 0 of addColumn is for the seed and entry i + 1 for axis i. With a batch header of
        // trial, seed, x and one axis g, the seed is not added again and the merged columns are
        // task, g, trial, seed, x.
        if (header.empty()) {
            header = first;
            const std::vector<std::string> batchColumns = Cells(header);
            const std::set<std::string> have(batchColumns.begin(), batchColumns.end());
            std::string columns = "task";
            addColumn.push_back(!have.count("seed"));
            if (addColumn.back()) columns += "\tseed";
            for (const Axis& a : sweep.grid.axes) {
                addColumn.push_back(!have.count(AxisColumn(a)));
                if (addColumn.back()) columns += "\t" + AxisColumn(a);
            }
            out = columns + "\t" + header + "\n";
        } else if (first != header) {
            damaged("has other columns than the tasks before it");
            continue;
        }
        const Task task = TaskAt(sweep.grid, id);
        std::string prefix = std::to_string(id);
        // The prefix follows the order in which the header was built, or the values would land
        // under the wrong names.
        if (addColumn[0]) prefix += "\t" + std::to_string(task.seed);
        for (size_t i = 0; i < task.values.size(); ++i)
            if (addColumn[i + 1]) prefix += "\t" + FormatNumber(task.values[i]);
        for (std::string row; std::getline(lines, row);)
            if (!row.empty()) out += prefix + "\t" + row + "\n";
        // Reached only after every check has passed, so a task counts either as present or as
        // missing.
        ++report->present;
    }
    if (header.empty()) {  // nothing finished yet: the columns we know
        out = "task\tseed";
        for (const Axis& a : sweep.grid.axes) out += "\t" + AxisColumn(a);
        out += "\n";
    }
    // The summary follows every gather: a table and a figure per result column.
    return shell::WriteFileAtomic(ResultsPath(dir), out, error) &&
           WriteSummary(sweep, dir, FigureFormat::kPng, error);
}

// Each pass takes the longest run starting at i. For 4, 7, 9, 10, 11, 12 the third pass starts at
// index 2, moves j to 5 and writes 9-12; a run of two is shortened as well.
std::string DescribeIds(const std::vector<uint64_t>& ids, const char* separator) {
    std::string text;
    for (size_t i = 0; i < ids.size();) {
        size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
        if (!text.empty()) text += separator;
        text += std::to_string(ids[i]);
        if (j > i) text += "-" + std::to_string(ids[j]);
        i = j + 1;
    }
    return text;
}

}  // namespace sweep
