// The plot records and the checks shared by every plot operation.
#include "shell/plot/plot_record.h"

#include <cmath>

#include "alerts/alerts.h"

namespace shell {

int32_t numberOfPlots = kMaxPlots;
PlotRecord pData[kMaxPlots];
toolbox::WindowRef myWindow[kMaxPlots] = {};
toolbox::PortRef myPort[kMaxPlots] = {};
toolbox::ContextRef windowCtx[kMaxPlots] = {};
int16_t sItem = 0;

void CheckPlotNumber(int plot) {
    if (plot < 0 || plot >= numberOfPlots) ErrorAlert("Bad reference to plot");
}

bool CheckPlotData(int plot) {
    CheckPlotNumber(plot);
    const PlotRecord& pd = pData[plot];
    if (pd.leftLimit == pd.rightLimit) {
        WarningAlert("Left Limit can't equal Right Limit");
        sItem = 7;
        return true;
    }
    if (pd.bottomLimit == pd.topLimit) {
        WarningAlert("Top Limit can't equal Bottom Limit");
        sItem = 21;
        return true;
    }
    // The comparisons are written so that a NaN spacing or width is refused too.
    const double w = std::fabs(pd.rightLimit - pd.leftLimit);
    if (!(pd.xTickSpacing > 0)) {
        WarningAlert("x-axis tick spacing must be positive");
        sItem = 13;
        return true;
    }
    if (!(w / pd.xTickSpacing <= 100)) {
        WarningAlert("Too Many x-axis Ticks");
        sItem = 13;
        return true;
    }
    const double h = std::fabs(pd.topLimit - pd.bottomLimit);
    if (!(pd.yTickSpacing > 0)) {
        WarningAlert("y-axis tick spacing must be positive");
        sItem = 23;
        return true;
    }
    if (!(h / pd.yTickSpacing <= 100)) {
        WarningAlert("Too Many y-axis Ticks");
        sItem = 23;
        return true;
    }
    return false;
}

}  // namespace shell
