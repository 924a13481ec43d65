// The start-up sequence: the one place that knows every subsystem, so it sits at the top.
#include "shell/app/startup.h"

#include "numerics/alloc.h"
#include "shell/app/desktop_front_end.h"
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

void Initialize() {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    ModelHooks& model = Model();
    Session& session = AppSession();
    UseDesktopFrontEnd();
    ToolInit();
    // The Quit command and the window system's quit both come here; installing a
    // handler cannot fail on this platform, so "Can't Open Error Handler" is never raised.
    toolbox::SetQuitHandler(quitAppEventHandler);
    SetUpModel();
    SetUpPlotWindows();
    SetUpMenus();
    model.ArrangeWindows(session);
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        if (!plots.pData[p].visible) continue;
        ShowPlot(p);
        ReDrawWindow(p);
    }
    SetUpControls();
    if (desk.inDemoMode)
        for (int p = plots.numberOfPlots - 1; p >= 0; --p) toolbox::SelectWindow(desk.myWindow[p]);
    toolbox::SetFrontProcess();
    toolbox::FlushEvents(toolbox::kEventMaskAll16, 0);
}

}  // namespace shell
