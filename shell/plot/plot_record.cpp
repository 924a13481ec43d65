// The plot records and the checks shared by every plot operation.
#include "shell/plot/plot_record.h"

#include <cmath>

#include "alerts/alerts.h"

namespace shell {

PlotRecords& AppPlotRecords() {
    static PlotRecords* records = new PlotRecords;  // lives as long as the program
    return *records;
}

void CheckPlotNumber(int plot) {
    if (plot < 0 || plot >= AppPlotRecords().numberOfPlots) ErrorAlert("Bad reference to plot");
}

PlotDataProblem FindPlotDataProblem(const PlotRecord& pd) {
    if (pd.leftLimit == pd.rightLimit) return {"Left Limit can't equal Right Limit", 7};
    if (pd.bottomLimit == pd.topLimit) return {"Top Limit can't equal Bottom Limit", 21};
    // The comparisons are written so that a NaN spacing or width is refused too.
    const double w = std::fabs(pd.rightLimit - pd.leftLimit);
    if (!(pd.xTickSpacing > 0)) return {"x-axis tick spacing must be positive", 13};
    if (!(w / pd.xTickSpacing <= 100)) return {"Too Many x-axis Ticks", 13};
    const double h = std::fabs(pd.topLimit - pd.bottomLimit);
    if (!(pd.yTickSpacing > 0)) return {"y-axis tick spacing must be positive", 23};
    if (!(h / pd.yTickSpacing <= 100)) return {"Too Many y-axis Ticks", 23};
    return {};
}

bool CheckPlotData(int plot) {
    CheckPlotNumber(plot);
    const PlotDataProblem problem = FindPlotDataProblem(AppPlotRecords().pData[plot]);
    if (!problem.message) return false;
    WarningAlert(problem.message);
    AppDesk().sItem = problem.item;
    return true;
}

}  // namespace shell
