// The summary of a sweep, made from DIR/results.tsv after every gather and by --summary:
//
//   summary.tsv              one row per grid point (the values of the swept parameters
//                            and buttons, in the grid's order): n, the rows (seeds times
//                            their trials) it holds, then the mean, the standard deviation
//                            (n - 1 in the divisor) and the standard error (sd / sqrt(n))
//                            of every result column: <column>_mean, _sd, _sem ("nan"
//                            where n is too small, as pandas gives)
//   summary-<column>.<ext>   a figure per result column: its mean against the first swept
//                            value, one line per value of the others, bars of the
//                            standard error
#pragma once

#include <string>
#include <vector>

#include "sweep.h"

namespace sweep {

enum class FigureFormat { kPng, kSvg, kPdf };

struct Summary {
    std::vector<std::string> keys;     // the grid's columns in results.tsv, axis order
    std::vector<std::string> results;  // the result columns summarised
    struct Point {
        std::vector<double> key;  // one per key column
        size_t n = 0;
        std::vector<double> mean, sd, sem;  // one per result column
    };
    std::vector<Point> points;  // in the order the grid points first appear
};

// The result columns of a trial: its measures (the trial's number and odor left out).
std::vector<std::string> ResultColumns();

// The key columns of a sweep's grid in results.tsv: param_<name> or button<k>.
std::vector<std::string> KeyColumns(const Sweep& sweep);

// Summarises the text of a results table; false with a message when a column is missing
// or a value is not a number.
bool Summarize(const std::string& resultsText, const std::vector<std::string>& keys,
               Summary* summary, std::string* error);
std::string SummaryText(const Summary& summary);

// "png", "svg" or "pdf".
const char* FigureFormatName(FigureFormat format);

// Reads DIR/results.tsv and writes summary.tsv and the figures (atomically; the figures
// by the program piriform-sweep-figures); false with a message. A sweep with no swept
// value gets the table alone.
bool WriteSummary(const Sweep& sweep, const std::string& dir, FigureFormat format,
                  std::string* error);

}  // namespace sweep
