// The start-up sequence: the one place that knows every subsystem, so it sits at the top.
#include "shell/app/startup.h"

#include "numerics/alloc.h"
#include "shell/app/event_loop.h"
#include "shell/app/menus.h"
#include "shell/base/screen.h"
#include "shell/base/toolinit.h"
#include "shell/controls/controls.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "toolbox/app.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell {

void DefinePlotRecord(int plot, const std::function<void(int)>& define) {
    PlotRecord& pd = pData[plot];
    pd.xOrigin = 0;
    pd.yOrigin = 0;
    pd.textSize = 12;
    pd.backColor = {1, 1, 1, 1};
    pd.foreColor = {0, 0, 0, 1};
    define(plot);
    pd.tableCapacity = numerics::LVector(pd.numberOfTables);
    for (int t = 0; t < pd.numberOfTables; ++t) pd.tableCapacity[t] = defaultTS;
}

void Initialize() {
    ModelHooks& model = Model();
    Session& session = AppSession();
    ToolInit();
    // The Quit command and the window system's quit both come here; installing a
    // handler cannot fail on this platform, so "Can't Open Error Handler" is never raised.
    toolbox::SetQuitHandler(quitAppEventHandler);
    ClearRegistries();
    model.SetUpButtons(session);
    model.SetUpParameters(session);
    model.SetUpSlideLimits(session);
    model.SetRunTiming(session);
    SetColors();
    CWOffSet = inDemoMode ? 0 : kControlWindowOffset;
    for (int p = 0; p < numberOfPlots; ++p)
        DefinePlotRecord(p, [&](int plot) { model.SetPlotData(session, plot); });
    SetUpPlotWindows();
    SetUpMenus();
    model.ArrangeWindows(session);
    for (int p = 0; p < numberOfPlots; ++p) {
        if (!pData[p].visible) continue;
        ShowPlot(p);
        ReDrawWindow(p);
    }
    SetUpControls();
    if (inDemoMode)
        for (int p = numberOfPlots - 1; p >= 0; --p) toolbox::SelectWindow(myWindow[p]);
    toolbox::SetFrontProcess();
    toolbox::FlushEvents(toolbox::kEventMaskAll16, 0);
}

}  // namespace shell
