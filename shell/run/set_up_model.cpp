// The model's part of start-up, which every front end makes before any window.
#include "numerics/alloc.h"
#include "shell/base/screen.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace shell {

// Gives a plot its defaults and then runs define, in that order, so that whatever define sets wins
// over them.
void DefinePlotRecord(int plot, const std::function<void(int)>& define) {
    PlotRecord& pd = AppPlotRecords().pData[plot];
    pd.xOrigin = 0;
    pd.yOrigin = 0;
    pd.textSize = 12;
    pd.backColor = {1, 1, 1, 1};
    pd.foreColor = {0, 0, 0, 1};
    define(plot);
    // numberOfTables is read after define has run, so the array matches the count define leaves;
    // each table starts with capacity defaultTS.
    pd.tableCapacity = numerics::LVector(pd.numberOfTables);
    for (int t = 0; t < pd.numberOfTables; ++t) pd.tableCapacity[t] = defaultTS;
}

void SetUpModel() {
    Desk& desk = AppDesk();
    ModelHooks& model = Model();
    Session& session = AppSession();
    // Must come before the SetUp calls, since clearing later would wipe what the model declared.
    ClearRegistries();
    model.SetUpButtons(session);
    model.SetUpParameters(session);
    model.SetUpSlideLimits(session);
    // Timing is set before the plots are defined, so SetPlotData can use the session's duration.
    model.SetRunTiming(session);
    desk.CWOffSet = desk.inDemoMode ? 0 : kControlWindowOffset;
    for (int p = 0; p < AppPlotRecords().numberOfPlots; ++p)
        DefinePlotRecord(p, [&](int plot) { model.SetPlotData(session, plot); });
}

}  // namespace shell
