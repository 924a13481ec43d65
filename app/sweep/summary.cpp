/*
 * Reduces a results table to statistics per grid point and has a separate program draw them.
 * WriteSummary drives the work: it reads the table, Summarize groups the rows by their key values
 * and computes mean, sd and sem, and SummaryText lays the result out as tab-separated text. The
 * text is written to disk before the drawing program is started, so a failed drawing still leaves
 * the new table in place. Functions that can fail return false and put the reason in *error.
 */
#include "summary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/results/results.h"
#include "files.h"
#include "gather.h"
#include "process/self.h"

namespace sweep {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// A trailing tab adds no cell: "a\tb\t" gives two cells, while "a\t\tb" gives three with the
// middle one empty. A row whose last cell is empty is therefore shorter than its header, which
// Summarize checks before it indexes.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::istringstream in(line);
    for (std::string c; std::getline(in, c, '\t');) cells.push_back(c);
    return cells;
}

// The whole cell has to be consumed, so "1.5x", " 1.5" and "+1.5" all fail. from_chars ignores the
// locale, so the decimal sign is a point everywhere, and it accepts "nan" and "inf".
bool Number(const std::string& text, double* value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

std::vector<std::string> ResultColumns() {
    std::vector<std::string> names;
    for (const std::string& name : batch::TrialColumnNames())
        if (name != "trial" && name != "odor") names.push_back(name);
    return names;
}

// The names follow the order of the axes, so key[i] of a summary point is the value of axis i.
std::vector<std::string> KeyColumns(const Sweep& sweep) {
    std::vector<std::string> keys;
    for (const Axis& a : sweep.grid.axes) keys.push_back(AxisColumn(a));
    return keys;
}

bool Summarize(const std::string& resultsText, const std::vector<std::string>& keys,
               Summary* summary, std::string* error) {
    *summary = {};
    summary->keys = keys;
    summary->results = ResultColumns();
    std::istringstream lines(resultsText);
    std::string header;
    std::getline(lines, header);
    const std::vector<std::string> columns = Cells(header);
    // When the name is absent *at becomes columns.size(), which is no valid index; use it only
    // after a true return.
    auto find = [&](const std::string& name, size_t* at) {
        const auto it = std::find(columns.begin(), columns.end(), name);
        *at = static_cast<size_t>(it - columns.begin());
        return it != columns.end();
    };
    std::vector<size_t> keyAt(keys.size()), resultAt;
    for (size_t i = 0; i < keys.size(); ++i)
        if (!find(keys[i], &keyAt[i])) {
            *error = "the results have no column " + keys[i];
            return false;
        }
    std::vector<std::string> present;
    for (const std::string& r : summary->results) {
        size_t at;
        // A table with no task yet has only the grid's columns: nothing to summarise.
        if (find(r, &at)) {
            resultAt.push_back(at);
            present.push_back(r);
        }
    }
    // Narrowed to the columns found, so that results[i], resultAt[i] and the mean[i], sd[i] and
    // sem[i] of each point all speak of the same column.
    summary->results = present;

    // Per grid point: the values of each result column, in the order they come.
    std::map<std::vector<double>, size_t> index;
    std::vector<std::vector<std::vector<double>>> values;  // point, result, row
    int lineNo = 1;
    for (std::string row; std::getline(lines, row);) {
        ++lineNo;
        if (row.empty()) continue;
        const std::vector<std::string> cells = Cells(row);
        std::vector<double> key(keys.size());
        std::vector<double> result(resultAt.size());
        auto read = [&](size_t column, double* v) {
            if (column < cells.size() && Number(cells[column], v)) return true;
            *error = "line " + std::to_string(lineNo) + " of the results: " + columns[column] +
                     " is not a number";
            return false;
        };
        for (size_t i = 0; i < keys.size(); ++i)
            if (!read(keyAt[i], &key[i])) return false;
        for (size_t i = 0; i < resultAt.size(); ++i)
            if (!read(resultAt[i], &result[i])) return false;
        // emplace offers the next free index and inserts it only for a new key; otherwise
        // it->second is the index given earlier. Rows with keys 1, 2, 1 get indices 0, 1, 0. Keys
        // are compared as numbers, so "1" and "1.0" fall in the same point.
        const auto [it, added] = index.emplace(key, summary->points.size());
        if (added) {
            // points and values grow together: the index stored in the map is valid for both.
            summary->points.push_back({key, 0, {}, {}, {}});
            values.emplace_back(resultAt.size());
        }
        for (size_t i = 0; i < resultAt.size(); ++i) values[it->second][i].push_back(result[i]);
    }
    for (size_t p = 0; p < summary->points.size(); ++p) {
        Summary::Point& point = summary->points[p];
        for (const std::vector<double>& v : values[p]) {
            const double n = static_cast<double>(v.size());
            double sum = 0;
            for (double x : v) sum += x;
            const double mean = sum / n;
            double squares = 0;
            for (double x : v) squares += (x - mean) * (x - mean);
            // For the values 2, 4, 6 the mean is 4 and the squares sum to 8, so sd is sqrt(8 / 2)
            // = 2 and sem is 2 / sqrt(3), about 1.155. A single value would divide by zero, so its
            // sd is NaN, and the sem computed from it is NaN too.
            const double sd = v.size() > 1 ? std::sqrt(squares / (n - 1)) : kNan;
            // Each row adds one value to every result column, so each pass sets the same n.
            point.n = v.size();
            point.mean.push_back(mean);
            point.sd.push_back(sd);
            point.sem.push_back(sd / std::sqrt(n));
        }
    }
    return true;
}

// Header and rows are built in the same order: keys, n, then three cells per result. One key k and
// one result r give "k, n, r_mean, r_sd, r_sem".
std::string SummaryText(const Summary& s) {
    std::string text;
    for (const std::string& k : s.keys) text += k + "\t";
    text += "n";
    for (const std::string& r : s.results) text += "\t" + r + "_mean\t" + r + "_sd\t" + r + "_sem";
    text += "\n";
    for (const Summary::Point& p : s.points) {
        for (double k : p.key) text += FormatNumber(k) + "\t";
        text += std::to_string(p.n);
        for (size_t i = 0; i < s.results.size(); ++i)
            text += "\t" + FormatNumber(p.mean[i]) + "\t" + FormatNumber(p.sd[i]) + "\t" +
                    FormatNumber(p.sem[i]);
        text += "\n";
    }
    return text;
}

namespace {

// The figures are drawn by piriform-sweep-figures, which links the picture library (the
// sweep itself links no toolkit): beside this program in the build tree, in
// ../libexec/piriform/ where it is installed.
std::string FiguresProgram() {
    const std::string self = process::ProgramPath();
    // Keeps the final slash. Without any slash rfind gives npos, and npos + 1 wraps to 0, so dir
    // is empty.
    const std::string dir = self.substr(0, self.rfind('/') + 1);
    for (const std::string& p :
         {dir + "piriform-sweep-figures", dir + "../libexec/piriform/piriform-sweep-figures"})
        if (access(p.c_str(), X_OK) == 0) return p;
    return {};
}

bool DrawSummaryFigures(FigureFormat format, const std::string& dir,
                        const std::vector<std::string>& keys, std::string* error) {
    const std::string program = FiguresProgram();
    if (program.empty()) {
        *error = "cannot draw the summary figures: piriform-sweep-figures is not installed";
        return false;
    }
    std::vector<std::string> args = {program, FigureFormatName(format), dir};
    args.insert(args.end(), keys.begin(), keys.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must be complete before this loop and must
    // stay unchanged until the spawn. The arguments go to the program directly, without a shell,
    // and need no quoting.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself rather than setting errno, hence strerror(rc).
    if (const int rc = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
        *error = "cannot start '" + program + "': " + std::strerror(rc);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before the child has ended; that case is retried, and other
    // errors give up.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            *error = "cannot wait for '" + program + "': " + std::strerror(errno);
            return false;
        }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *error = "cannot draw the summary figures in '" + dir + "' (piriform-sweep-figures " +
             (WIFEXITED(status) ? "exited with status " + std::to_string(WEXITSTATUS(status))
                                : std::string("was killed")) +
             ")";
    return false;
}

}  // namespace

const char* FigureFormatName(FigureFormat format) {
    return format == FigureFormat::kPng ? "png" : format == FigureFormat::kSvg ? "svg" : "pdf";
}

bool WriteSummary(const Sweep& sweep, const std::string& dir, FigureFormat format,
                  std::string* error) {
    std::string text;
    if (!ReadFile(ResultsPath(dir), &text)) {
        *error = "cannot read '" + ResultsPath(dir) + "'";
        return false;
    }
    Summary s;
    if (!Summarize(text, KeyColumns(sweep), &s, error)) return false;
    if (!shell::WriteFileAtomic(dir + "/summary.tsv", SummaryText(s), error)) return false;
    // The horizontal axis of a figure is the first key, so without keys or points there is nothing
    // to draw, and the table alone counts as success.
    if (s.keys.empty() || s.points.empty()) return true;
    return DrawSummaryFigures(format, dir, s.keys, error);
}

}  // namespace sweep
