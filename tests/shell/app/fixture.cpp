/*
 * Brings the shell up under a fake model and gives tests a known starting state. StartShell
 * registers the model and initializes once per process, then resets input, desk settings, plot
 * records and windows. The model's hooks share DefinePlot and Arrange with that reset, and count
 * runs and arrangements in trace. PlotPoint and ContentRect read the desk's windows, so StartShell
 * has to come first.
 */
#include "tests/shell/app/fixture.h"

#include "shell/app/event_loop.h"
#include "shell/app/menus.h"
#include "shell/app/startup.h"
#include "shell/base/screen.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/windows/window_commands.h"
#include "shell/windows/windows.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/windows.h"

namespace app_test {

Trace trace;

namespace {

using namespace shell;

void DefinePlot(int p) {
    PlotRecord& pd = AppPlotRecords().pData[p];
    char title[32];
    snprintf(title, sizeof title, "Plot %d", p);
    TextCopy(title, pd.title);
    TextCopy("x", pd.xLabel);
    TextCopy("y", pd.yLabel);
    pd.leftLimit = 0;
    // Plot 1 spans the session's duration, read at this moment: with the fake timing that is 0 to
    // 0.01.
    pd.rightLimit = p == 1 ? AppSession().duration : 10;
    pd.bottomLimit = 0;
    pd.topLimit = 10;
    pd.xTickSpacing = p == 1 ? 0.05 : 2;
    pd.yTickSpacing = 2;
    pd.visible = p < 5;  // plots 0 to 4 shown at start
    pd.timeAxis = p == 1 || p == 3;
    pd.numberOfTables = 1;
}

void Arrange() {
    ++trace.arrangeCalls;
    for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p)
        SetWindow(p, 0.1 * p, 0.05 * p, 0.3, 0.3);
}

// The fake model: a button, a short run timing, numbered plots, one trial per run.
struct FakeModel : ModelHooks {
    void SetUpButtons(Session& s) override { s.SetButton(1, true, "Continuous", "Once"); }
    void SetRunTiming(Session& s) override {
        s.duration = 0.01;
        s.dt = 0.001;
        s.dtPlot = 0.003;
    }
    void SetPlotData(Session&, int plot) override { DefinePlot(plot); }
    void ArrangeWindows(Session&) override { Arrange(); }
    void BeforeRun(Session&) override { ++trace.runs; }
    // Clearing runGoing here is what keeps a run to one trial.
    void AfterPlot(Session& s) override { s.runGoing = false; }
};
FakeModel fakeModel;

bool started = false;

}  // namespace

void StartShell() {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    testsupport::EnsureToolbox();
    if (!started) {
        RegisterModel(fakeModel);
        Initialize();
        started = true;
    }
    toolbox::ClearInjectedInput();
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    ResetClickMemory();
    desk.inDemoMode = false;
    desk.CWOffSet = 178;
    desk.tightFlag = false;
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        DefinePlot(p);
        if (plots.pData[p].visible)
            ShowPlot(p);
        else
            HidePlot(p);
    }
    Arrange();
    // Comes last, because the Arrange above counts itself; a test then starts from zero.
    trace = {};
}

toolbox::Point PlotPoint(int p, int h, int v) {
    toolbox::Point o = toolbox::GetWindowContentOrigin(AppDesk().myWindow[p]);
    // Point holds v before h, the reverse of the parameters.
    return {static_cast<int16_t>(o.v + v), static_cast<int16_t>(o.h + h)};
}

toolbox::Rect ContentRect(int p) {
    Desk& desk = AppDesk();
    toolbox::Point o = toolbox::GetWindowContentOrigin(desk.myWindow[p]);
    toolbox::Rect b;
    toolbox::GetWindowPortBounds(desk.myWindow[p], &b);
    // The port's bottom and right are used as height and width, which holds while its bounds start
    // at (0, 0).
    return {o.v, o.h, static_cast<int16_t>(o.v + b.bottom), static_cast<int16_t>(o.h + b.right)};
}

}  // namespace app_test
