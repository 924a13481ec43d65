// The run driver.
#include "shell/run/run.h"

#include "alerts/alerts.h"
#include "shell/base/console.h"
#include "shell/base/screen.h"
#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "toolbox/draw.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell {

int32_t defaultTS = 5000;
bool inDemoMode = false;
int32_t CWOffSet = kControlWindowOffset;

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
    toolbox::QDDisplayWaitCursor(true);
    runGoing = true;
    toolbox::FlushEvents(toolbox::kEventMaskAll16, 0);
    StartPlotClock(AppSession());  // the plot interval falls due at the first step
    for (int p = 0; p < numberOfPlots; ++p) OpenPlot(p);  // hidden plots keep their counters
    BeginDrawingAside();  // the run's drawing goes to the render thread
}

bool CheckPlotTime() { return CheckPlotTime(AppSession()); }

void RunPlotsNew() {
    RunLoop(
        AppSession(), Model(), [] { return polls.stop && polls.stop(); },
        [] { return polls.controls && polls.controls(); });
}

void EndRun(bool reportOverflow) {
    runGoing = false;
    EndDrawingAside();  // every drawing of the run is in the ports before they close
    for (int p = 0; p < numberOfPlots; ++p) {
        PlotRecord& pd = pData[p];
        if (pd.visible) {
            if (windowCtx[p] == nullptr) ErrorAlert("Can't Remove Graphics Context");
            toolbox::QDEndCGContext(myPort[p], &windowCtx[p]);
            windowCtx[p] = nullptr;
        }
        if (reportOverflow) ReportOverflow(p);
    }
    toolbox::FlushEvents(toolbox::kEventMaskAll16, 0);
    ShowRunState(false);
    toolbox::QDDisplayWaitCursor(false);
}

void RunSimulation() {
    StartRun();
    RunPlotsNew();
    EndRun();
}

}  // namespace shell
