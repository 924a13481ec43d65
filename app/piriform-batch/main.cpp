// piriform-batch: the headless runner. Starts the same shell and model as the desktop
// application on Qt's offscreen platform, with the plot windows hidden (hidden plots
// store and draw nothing) unless pictures are asked for, applies its options as a user
// would change the settings before pressing Run, runs one run of N trials, and prints
// every line of the text console on standard output, in order, one per line.
//
// Exit status: 0 after the run; 2 for a bad option or value (nothing is run); 1 when a
// result cannot be written (standard output, TSV, pictures) or a fatal alert of the shell.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/options/command_line.h"
#include "app/results/headless.h"
#include "app/results/results.h"
#include "app/session/session_state.h"
#include "model/piriform.h"
#include "shell/base/atomic_file.h"
#include "shell/base/console.h"
#include "shell/export/export_plot.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "toolbox/app.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "piriform-batch: %s\nTry 'piriform-batch --help'.\n", message.c_str());
    std::exit(2);
}

// ---- the run ----

FILE* consoleOut = stdout;  // stderr when the TSV goes to standard output
bool tsvToStdout = false;
std::string tsvText;  // the whole TSV file, written once at the end

void PrintLine(const shell::ConsoleLine& line, void*) {
    std::fputs(line.Format().c_str(), consoleOut);
    std::fputc('\n', consoleOut);
}

bool wantTsv = false;

void AfterTrial(double wallSeconds) {
    if (!wantTsv) return;
    const std::string row = batch::TsvRow(wallSeconds);
    if (tsvToStdout)
        std::fputs(row.c_str(), stdout);
    else
        tsvText += row;
}

}  // namespace

int main(int argc, char** argv) {
    cli::BatchOptions options;
    const cli::ParseOutcome parsed = cli::ParseBatchCommandLine(argc, argv, &options);
    if (!parsed.run) return cli::EndParse(parsed);

    // Every option is checked against the model's declarations before anything is built:
    // a bad one runs nothing.
    auto* network = new model::Network();  // lives until exit
    if (options.haveSeed) network->rng.Seed(options.seed);
    model::RegisterPiriformModel(*network);
    cli::DeclareModelSettings();
    if (options.listParams) {
        std::fputs(cli::ParameterListing().c_str(), stdout);
        if (std::fflush(stdout) != 0) {
            std::fprintf(stderr, "piriform-batch: cannot write standard output: %s\n",
                         std::strerror(errno));
            return 1;
        }
        return 0;
    }
    std::string error;
    std::vector<std::string> warnings = options.warnings;
    // A session: its seed unless --seed says otherwise, and its run timing as the one the
    // timing options change.
    session::Session opened;
    const bool haveSession = !options.session.empty();
    if (haveSession) {
        if (!sessions::OpenSessionFile(options.session, &opened, &error, &warnings))
            Fail("--session: " + error);
        if (opened.seed && !options.haveSeed) {
            options.haveSeed = true;
            options.seed = *opened.seed;
            network->rng.Seed(options.seed);  // before its first draw
        }
        if (opened.runTiming) {
            shell::duration = opened.runTiming->duration;
            shell::dt = opened.runTiming->dt;
            shell::dtPlot = opened.runTiming->dtPlot;
            shell::autoFlag = opened.runTiming->autoFlag;
            shell::hiResFlag = opened.runTiming->hiResFlag;
        }
    }
    cli::Timing timing;
    if (!cli::CheckBatchOptions(options, &timing, &error, &warnings)) Fail(error);
    for (const std::string& w : warnings)
        std::fprintf(stderr, "piriform-batch: warning: %s\n", w.c_str());

    if (!cli::MakeOutputFolders(options, &error)) {
        std::fprintf(stderr, "piriform-batch: %s\n", error.c_str());
        return 1;
    }

    tsvToStdout = options.haveTsv && options.tsv == "-";
    wantTsv = options.haveTsv;
    if (tsvToStdout) consoleOut = stderr;

    batch::HookTrialRecords(*network, AfterTrial);
    shell::AddConsoleListener(PrintLine, nullptr);
    batch::StartShell(&argc, argv, options.havePlots);

    shell::Model().SetGlobals();
    if (!options.haveSeed)
        std::fprintf(stderr, "piriform-batch: seed %ld\n", network->rng.SeedUsed());

    // The session's settings and plot settings, as the desktop program opens them; then
    // the user's changes, as in the dialogs and on the buttons.
    if (haveSession) {
        sessions::ApplySessionSettings(opened, *network);
        sessions::ApplySessionLayout(opened, false);
    }
    batch::ApplyBatchSettings(options, timing, *network);
    if (wantTsv) {
        if (tsvToStdout)
            std::fputs(batch::TsvHeader().c_str(), stdout);
        else
            tsvText = batch::TsvHeader();
    }
    if (options.haveRecord &&
        !batch::StartRecording(batch::Keep::kEveryTrial, options.recordV, &error)) {
        std::fprintf(stderr, "piriform-batch: --record: %s\n", error.c_str());
        toolbox::ExitToShell(1);
    }

    batch::RunTrials(options.trials, nullptr);

    int status = 0;
    if (options.havePlots) {
        const shell::PictureFormat format =
            options.plotFormat == cli::PlotFormat::kPdf   ? shell::PictureFormat::kPdf
            : options.plotFormat == cli::PlotFormat::kSvg ? shell::PictureFormat::kSvg
                                                          : shell::PictureFormat::kPng;
        std::vector<std::string> failures;
        batch::WritePlotPictures(options.plots, format, options.plotWidth, options.plotHeight,
                                 options.plotScale, &failures);
        for (const std::string& f : failures)
            std::fprintf(stderr, "piriform-batch: --plots: %s\n", f.c_str());
        if (!failures.empty()) status = 1;
    }
    if (wantTsv && !tsvToStdout && !shell::WriteFileAtomic(options.tsv, tsvText, &error)) {
        std::fprintf(stderr, "piriform-batch: --tsv: %s\n", error.c_str());
        status = 1;
    }
    if (options.haveRecord) {
        std::string image;
        std::string recordError = batch::RecordError();
        if (recordError.empty()) batch::RecordImage(&image, &recordError);
        if (recordError.empty()) shell::WriteFileAtomic(options.record, image, &recordError);
        if (!recordError.empty()) {
            std::fprintf(stderr, "piriform-batch: --record: %s\n", recordError.c_str());
            status = 1;
        }
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "piriform-batch: cannot write standard output: %s\n",
                     std::strerror(errno));
        status = 1;
    }
    toolbox::ExitToShell(status);
}
