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

RunPolls SetRunPolls(RunPolls p) {
    Session& app = AppSession();
    RunPolls old = app.polls;
    app.polls = p;
    return old;
}

void StartRun() {
    Session& s = AppSession();
    FrontEnd& front = s.Front();
    front.ShowRunState(true);
    front.ShowBusy(true);
    s.runGoing = true;
    front.FlushEvents();
    StartPlotClock(s);  // the plot interval falls due at the first step
    for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p)
        OpenPlot(p);  // hidden plots keep their counters
    front.StartRunDrawing();
}

bool CheckPlotTime() { return CheckPlotTime(AppSession()); }

void RunPlotsNew() {
    Session& s = AppSession();
    const RunPolls& polls = s.polls;
    RunLoop(
        s, Model(), [&polls] { return polls.stop && polls.stop(); },
        [&polls] { return polls.controls && polls.controls(); });
}

void EndRun(bool reportOverflow) {
    PlotRecords& plots = AppPlotRecords();
    Session& s = AppSession();
    FrontEnd& front = s.Front();
    s.runGoing = false;
    front.FinishRunDrawing();  // every drawing of the run is in the ports before they close
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        if (plots.pData[p].visible) front.ClosePlotContext(p);
        if (reportOverflow) ReportOverflow(p);
    }
    front.FlushEvents();
    front.ShowRunState(false);
    front.ShowBusy(false);
}

void RunSimulation() {
    StartRun();
    RunPlotsNew();
    EndRun();
}

}  // namespace shell
