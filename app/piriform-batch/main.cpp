// piriform-batch: the headless runner. Sets up the same model as the desktop application
// on the core alone, with every plot hidden (hidden plots store and draw nothing): no
// display, no toolkit is started. With --plots every plot is shown instead (its tables
// store what the model draws, no window draws it live) and the pictures are drawn at the
// end with the picture library, on Qt Gui alone (offscreen: no display, no widgets). Either way it
// applies its options as a user would change the settings before pressing Run, runs one
// run of N trials, and prints every line of the text console on standard output, in
// order, one per line.
//
// Exit status: 0 after the run; 2 for a bad option or value (nothing is run); 1 when a
// result cannot be written (standard output, TSV, pictures) or a fatal alert of the shell;
// 128 + the signal when SIGTERM (a batch system's time limit), SIGINT (Ctrl+C) or SIGHUP
// ended the run early: it stops at the end of the step, and every output is completed
// with the trials finished so far (the trial cut short is left out of them).
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/options/command_line.h"
#include "app/results/pictures.h"
#include "app/results/results.h"
#include "app/session/session_state.h"
#include "model/piriform.h"
#include "shell/base/atomic_file.h"
#include "shell/base/console.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/plot/plot_sink.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/run/run_timing.h"
#include "toolbox/picture_app.h"

namespace {

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "piriform-batch: %s\nTry 'piriform-batch --help'.\n", message.c_str());
    std::exit(2);
}

// Ends the process at once with status (nothing is torn down), the outputs flushed.
[[noreturn]] void Exit(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // _Exit skips the check that exit() would run
#endif
    std::_Exit(status);
}

// ---- the run ----

// The signal that asks the run to stop; 0 while none came.
volatile sig_atomic_t stopSignal = 0;
void OnStopSignal(int sig) {
    if (stopSignal == 0) stopSignal = sig;
}

// What the run prints and keeps as it goes.
struct BatchRun {
    BatchRun(const shell::Session& s, model::Network& n) : session(s), network(n) {}
    const shell::Session& session;
    model::Network& network;
    long trialsWanted = 1;
    FILE* consoleOut = stdout;  // stderr when the TSV goes to standard output
    bool wantTsv = false;
    bool tsvToStdout = false;
    std::string tsvText;        // the whole TSV file, written once at the end
    bool stoppedEarly = false;  // a signal ended the run before its last trial's last step
    long trialsDone = 0;

    // Ends the run at the last step of trial N, so that every trial runs in full; or at
    // the end of this step when a stop signal came.
    bool StopAfterLastTrial() {
        if (model::StopAfterTrials(session, trialsWanted)) return true;
        if (stopSignal == 0) return false;
        stoppedEarly = true;
        return true;
    }
    // The trial that ends now was cut short by the signal (the run loop tells).
    bool TrialWasCut() const { return session.trialCut; }

    void AfterTrial(double wallSeconds) {
        ++trialsDone;
        if (wantTsv) {
            const std::string row = batch::TsvRow(network, session, wallSeconds);
            if (tsvToStdout)
                std::fputs(row.c_str(), stdout);
            else
                tsvText += row;
        }
        // A trial's lines reach a pipe as the trial ends (progress for whoever reads them).
        std::fflush(stdout);
        std::fflush(consoleOut);
    }

    static void PrintLine(const shell::ConsoleLine& line, void* run) {
        FILE* out = static_cast<BatchRun*>(run)->consoleOut;
        std::fputs(line.Format().c_str(), out);
        std::fputc('\n', out);
    }
};

}  // namespace

int main(int argc, char** argv) {
    shell::PlotRecords& plotRecords = shell::AppPlotRecords();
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
    shell::Session& session = shell::AppSession();  // the run's timing, clocks and plots
    const bool haveSession = !options.session.empty();
    if (haveSession) {
        if (!sessions::OpenSessionFile(options.session, &opened, &error, &warnings))
            Fail("--session: " + error);
        if (sessions::TakeSessionSeed(opened, &options))
            network->rng.Seed(options.seed);  // before its first draw
        if (opened.runTiming) {
            session.duration = opened.runTiming->duration;
            session.dt = opened.runTiming->dt;
            session.dtPlot = opened.runTiming->dtPlot;
            session.autoFlag = opened.runTiming->autoFlag;
            session.hiResFlag = opened.runTiming->hiResFlag;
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

    auto* run = new BatchRun(session, *network);  // lives until exit
    run->trialsWanted = options.trials;
    run->tsvToStdout = options.haveTsv && options.tsv == "-";
    run->wantTsv = options.haveTsv;
    if (run->tsvToStdout) run->consoleOut = stderr;

    if (options.havePlots) toolbox::StartPictures(&argc, argv);  // fonts and images

    // From here on a stop signal ends the run cleanly (outputs kept) instead of the process.
    struct sigaction stop = {};
    stop.sa_handler = OnStopSignal;
    stop.sa_flags = SA_RESTART;
    sigemptyset(&stop.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &stop, nullptr);

    auto* records = new batch::TrialRecords(  // lives until exit
        *network, session, [run](double wall) { run->AfterTrial(wall); },
        [run] { return run->TrialWasCut(); });
    shell::AddConsoleListener(BatchRun::PrintLine, run);

    // The desktop program's model start-up; the headless front end shows nothing.
    shell::SetUpModel();
    if (options.havePlots)
        for (int p = 0; p < plotRecords.numberOfPlots; ++p) shell::SetUpPlotTables(p);
    shell::Model().ArrangeWindows(session);

    // The console's overflow report follows the model's arrangement, as in the desktop
    // program: the counting sink counts what its shown plots would store. Without pictures
    // every plot is hidden (nothing is stored or drawn); with them every plot is shown
    // (into their tables), so that the hidden ones have their pictures too. Drawing changes
    // no result.
    shell::CountingPlots counting(options.havePlots ? &shell::EnginePlots() : nullptr);
    session.plots = &counting;
    for (int p = 0; p < plotRecords.numberOfPlots; ++p)
        plotRecords.pData[p].visible = options.havePlots;

    shell::Model().SetGlobals(session);
    if (!options.haveSeed)
        std::fprintf(stderr, "piriform-batch: seed %ld\n", network->rng.SeedUsed());

    // The session's settings and plot settings, as the desktop program opens them; then
    // the user's changes, as in the dialogs and on the buttons.
    if (haveSession) {
        sessions::ApplySessionSettings(opened, *network);
        sessions::ApplySessionLayoutState(opened);
    }
    cli::ApplyModelSettings(options, *network);
    session.dt = timing.dt;
    session.dtPlot = timing.dtPlot;
    session.autoFlag = timing.autoFlag;
    if (options.haveDuration) {
        // As the run timing dialog does: time axes span the new duration with about as
        // many ticks as before.
        session.duration = timing.duration;
        for (int p = 0; p < plotRecords.numberOfPlots; ++p) {
            if (!plotRecords.pData[p].timeAxis) continue;
            shell::RescaleTimeAxis(p, session.duration);
            session.Front().FitPlot(p);
        }
    }
    if (run->wantTsv) {
        if (run->tsvToStdout)
            std::fputs(batch::TsvHeader(*network, session).c_str(), stdout);
        else
            run->tsvText = batch::TsvHeader(*network, session);
    }
    const shell::RecordFormat recordFormat = options.recordFormat == cli::RecordFormat::kSonata
                                                 ? shell::RecordFormat::kSonata
                                                 : shell::RecordFormat::kTrials;
    if (options.haveRecord &&
        !records->StartTo(options.record, recordFormat, options.trials, options.recordV, &error)) {
        std::fprintf(stderr, "piriform-batch: --record: %s\n", error.c_str());
        Exit(1);
    }

    session.polls = {[run] { return run->StopAfterLastTrial(); }, {}};
    int status = 0;
    // Out of memory in the middle of the run (the model's own allocations end the program
    // through their alert): the run ends there and the outputs hold the trials finished.
    try {
        shell::StartRun(session);
        counting.StartRun();
        shell::RunPlotsNew(session);
        shell::EndRun(session, false);
        counting.ReportOverflow(session);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr,
                     "piriform-batch: out of memory in trial %ld: the outputs hold the %ld "
                     "trial%s finished\n",
                     static_cast<long>(session.plotCount), run->trialsDone,
                     run->trialsDone == 1 ? "" : "s");
        status = 1;
    }
    if (run->stoppedEarly) {
        const int sig = stopSignal;
        std::fprintf(
            stderr,
            "piriform-batch: stopped by %s in trial %ld%s: the outputs hold the %ld "
            "trial%s finished\n",
            sigabbrev_np(sig) ? (std::string("SIG") + sigabbrev_np(sig)).c_str() : "a signal",
            static_cast<long>(session.plotCount),
            run->TrialWasCut() ? " (cut short: its console lines are of a part of it)" : "",
            run->trialsDone, run->trialsDone == 1 ? "" : "s");
        status = 128 + sig;
    }
    if (options.havePlots) {
        const shell::PictureFormat format =
            options.plotFormat == cli::PlotFormat::kPdf   ? shell::PictureFormat::kPdf
            : options.plotFormat == cli::PlotFormat::kSvg ? shell::PictureFormat::kSvg
                                                          : shell::PictureFormat::kPng;
        std::vector<std::string> failures;
        batch::WritePlotPictures(
            options.plots, format, options.plotWidth, options.plotHeight, options.plotScale,
            options.plotStyle == cli::PlotStyle::kPaper ? shell::PlotStyle::kPaper
                                                        : shell::PlotStyle::kScreen,
            &failures);
        for (const std::string& f : failures)
            std::fprintf(stderr, "piriform-batch: --plots: %s\n", f.c_str());
        if (!failures.empty() && status == 0) status = 1;
    }
    if (run->wantTsv && !run->tsvToStdout &&
        !shell::WriteFileAtomic(options.tsv, run->tsvText, &error)) {
        std::fprintf(stderr, "piriform-batch: --tsv: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    if (options.haveRecord && !records->Finish(&error)) {
        std::fprintf(stderr, "piriform-batch: --record: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "piriform-batch: cannot write standard output: %s\n",
                     std::strerror(errno));
        if (status == 0) status = 1;
    }
    Exit(status);
}
