// piriform-sweep-figures FORMAT DIR KEY...: the figures of a sweep's summary, which
// piriform-sweep (linking no picture library) runs after writing DIR/summary.tsv. Reads
// DIR/results.tsv with the grid's key columns KEY... and writes a figure per result
// column, DIR/summary-<column>.<FORMAT> (png, svg or pdf). Exit status 0, or 1 with the
// reason on standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "app/sweep/files.h"
#include "app/sweep/gather.h"
#include "app/sweep/summary_figure.h"

int main(int argc, char** argv) {
    const std::string name = argc > 1 ? argv[1] : "";
    if (argc < 4 || (name != "png" && name != "svg" && name != "pdf")) {
        std::fputs("usage: piriform-sweep-figures png|svg|pdf DIR KEY...\n", stderr);
        return 1;
    }
    const sweep::FigureFormat format = name == "svg"   ? sweep::FigureFormat::kSvg
                                       : name == "pdf" ? sweep::FigureFormat::kPdf
                                                       : sweep::FigureFormat::kPng;
    const std::string dir = argv[2];
    const std::vector<std::string> keys(argv + 3, argv + argc);
    std::string text, error;
    sweep::Summary summary;
    if (!sweep::ReadFile(sweep::ResultsPath(dir), &text))
        error = "cannot read '" + sweep::ResultsPath(dir) + "'";
    else if (sweep::Summarize(text, keys, &summary, &error))
        sweep::WriteSummaryFigures(summary, format, dir, &error);
    if (!error.empty()) {
        std::fprintf(stderr, "piriform-sweep-figures: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
