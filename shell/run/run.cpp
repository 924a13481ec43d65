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

double duration = 0;
double dt = 0;
double dtPlot = 0;
bool autoFlag = true;
bool hiResFlag = true;

double plotTime = 0;
double runTime = 0;
double simTime = 0;
int32_t plotCount = 0;
int32_t runningPlotCount = 0;
bool runGoing = false;
double timeSincePlotGl = 0;
double dtTestInterval = 0;
const bool runningInSteps = true;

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
    timeSincePlotGl = dtPlot - dt;  // the plot interval falls due at the first step
    dtTestInterval = dt * (-0.5) + dtPlot;
    for (int p = 0; p < numberOfPlots; ++p) OpenPlot(p);  // hidden plots keep their counters
}

bool CheckPlotTime() {
    timeSincePlotGl += dt;
    if (timeSincePlotGl > dtTestInterval) {
        timeSincePlotGl = 0;
        return true;
    }
    return false;
}

void RunPlotsNew() {
    const ModelHooks& model = Model();
    plotCount = 0;
    runTime = 0;
    runGoing = true;
    model.BeforeRun();
    while (runGoing) {
        ++plotCount;
        ++runningPlotCount;
        model.BeforePlot();
        plotTime = 0;
        if (duration > 0) {
            do {
                simTime += dt;
                runTime += dt;
                model.RunOneStep();
                if (CheckPlotTime()) model.OnPlotInterval();
                if (polls.stop && polls.stop()) {
                    runGoing = false;
                    model.OnStop();
                } else if (polls.controls && polls.controls()) {
                    model.OnControl();
                }
                plotTime += dt;
            } while (duration > plotTime);  // not runGoing: OnStop ends the trial
        }
        model.AfterPlot();
    }
    model.AfterRun();
}

void EndRun() {
    runGoing = false;
    for (int p = 0; p < numberOfPlots; ++p) {
        PlotRecord& pd = pData[p];
        if (pd.visible) {
            if (windowCtx[p] == nullptr) ErrorAlert("Can't Remove Graphics Context");
            toolbox::QDEndCGContext(myPort[p], &windowCtx[p]);
            windowCtx[p] = nullptr;
        }
        ReportOverflow(p);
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
