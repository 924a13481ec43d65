// The run driver.
#include "shell/run/run.h"

#include "alerts/alerts.h"
#include "shell/base/console.h"
#include "shell/base/front_end.h"
#include "shell/base/screen.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"

namespace shell {

namespace {

RunPolls polls;
RunUpcalls upcalls;

void ShowRunState(bool running) {
    if (upcalls.showRunState) upcalls.showRunState(running);
}

}  // namespace

RunUpcalls& Upcalls() { return upcalls; }

RunPolls SetRunPolls(RunPolls p) {
    RunPolls old = polls;
    polls = p;
    return old;
}

void StartRun() {
    ShowRunState(true);
    Front().ShowBusy(true);
    runGoing = true;
    Front().FlushEvents();
    StartPlotClock(AppSession());  // the plot interval falls due at the first step
    for (int p = 0; p < numberOfPlots; ++p) OpenPlot(p);  // hidden plots keep their counters
    Front().StartRunDrawing();
}

bool CheckPlotTime() { return CheckPlotTime(AppSession()); }

void RunPlotsNew() {
    RunLoop(
        AppSession(), Model(), [] { return polls.stop && polls.stop(); },
        [] { return polls.controls && polls.controls(); });
}

void EndRun(bool reportOverflow) {
    runGoing = false;
    Front().FinishRunDrawing();  // every drawing of the run is in the ports before they close
    for (int p = 0; p < numberOfPlots; ++p) {
        if (pData[p].visible) Front().ClosePlotContext(p);
        if (reportOverflow) ReportOverflow(p);
    }
    Front().FlushEvents();
    ShowRunState(false);
    Front().ShowBusy(false);
}

void RunSimulation() {
    StartRun();
    RunPlotsNew();
    EndRun();
}

}  // namespace shell
