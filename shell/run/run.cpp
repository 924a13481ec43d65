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

void StartRun(Session& s) {
    FrontEnd& front = s.Front();
    front.ShowRunState(true);
    front.ShowBusy(true);
    s.runGoing = true;
    front.FlushEvents();
    StartPlotClock(s);  // the plot interval falls due at the first step
    if (s.plotRecords)
        for (int p = 0; p < s.plotRecords->numberOfPlots; ++p)
            OpenPlot(s, p);  // hidden plots keep their counters
    front.StartRunDrawing();
}

void RunPlotsNew(Session& s) {
    const RunPolls& polls = s.polls;
    RunLoop(
        s, ModelOf(s), [&polls] { return polls.stop && polls.stop(); },
        [&polls] { return polls.controls && polls.controls(); });
}

void EndRun(Session& s, bool reportOverflow) {
    FrontEnd& front = s.Front();
    s.runGoing = false;
    front.FinishRunDrawing();  // every drawing of the run is in the ports before they close
    if (s.plotRecords)
        for (int p = 0; p < s.plotRecords->numberOfPlots; ++p) {
            if (s.plotRecords->pData[p].visible) front.ClosePlotContext(p);
            if (reportOverflow) ReportOverflow(s, p);
        }
    front.FlushEvents();
    front.ShowRunState(false);
    front.ShowBusy(false);
}

void RunSimulation(Session& s) {
    StartRun(s);
    RunPlotsNew(s);
    EndRun(s);
}

}  // namespace shell
