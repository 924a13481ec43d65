#include "app/results/headless.h"

#include <cstdlib>

#include "model/piriform.h"
#include "shell/app/startup.h"
#include "shell/plot/plot_record.h"
#include "shell/plot/plot_sink.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "shell/run/run_timing.h"
#include "shell/windows/windows.h"
#include "toolbox/app.h"

namespace batch {
namespace {
shell::CountingPlots* counting = nullptr;  // the application session's sink (StartShell)
}  // namespace

void StartShell(int* argc, char** argv, bool showPlots) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // unless the caller chose a platform
    toolbox::ToolboxInit(argc, argv);
    shell::Initialize();

    // The console's overflow report follows the model's arrangement, as in the desktop
    // program: the counting sink counts what its shown plots would store. Without pictures
    // every plot is hidden (nothing is stored or drawn); with them every plot is shown
    // (offscreen), so that the hidden ones have their pictures too. Drawing changes no result.
    counting = new shell::CountingPlots(showPlots ? &shell::EnginePlots() : nullptr);
    shell::AppSession().plots = counting;
    for (int p = 0; p < shell::numberOfPlots; ++p) {
        if (!showPlots)
            shell::pData[p].visible = false;
        else if (!shell::pData[p].visible)
            shell::ShowPlot(p);
    }
}

void ApplyBatchSettings(const cli::BatchOptions& options, const cli::Timing& timing,
                        model::Network& network) {
    // The user's changes, as in the dialogs and on the buttons.
    cli::ApplyModelSettings(options, network);
    shell::dt = timing.dt;
    shell::dtPlot = timing.dtPlot;
    shell::autoFlag = timing.autoFlag;
    if (options.haveDuration) {
        // As the run timing dialog does: time axes span the new duration with about as
        // many ticks as before.
        shell::duration = timing.duration;
        for (int p = 0; p < shell::numberOfPlots; ++p) {
            if (!shell::pData[p].timeAxis) continue;
            shell::RescaleTimeAxis(p, shell::duration);
            shell::SetWindowData(p);
        }
    }
}

namespace {

long trialsWanted = 1;
bool (*userStop)() = nullptr;

// Ends the run at the last step of trial N, so that every trial runs in full, or when
// the caller asks.
bool StopRun() {
    if (userStop && userStop()) return true;
    return model::StopAfterTrials(shell::AppSession(), trialsWanted);
}

}  // namespace

void RunTrials(long trials, bool (*stop)()) {
    trialsWanted = trials;
    userStop = stop;
    const shell::RunPolls before = shell::SetRunPolls({StopRun, nullptr});
    shell::StartRun();
    counting->StartRun();
    shell::RunPlotsNew();
    shell::EndRun(false);
    counting->ReportOverflow();
    shell::SetRunPolls(before);
}

}  // namespace batch
