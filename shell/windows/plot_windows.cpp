// Plot windows: making them with their tables at start-up, deriving each plot's pixel
// geometry from its window, placing windows at fractions of the usable screen, and
// showing, hiding and selecting them.
#include <cstdint>

#include "alerts/alerts.h"
#include "shell/base/dialog_toolkit.h"
#include "shell/base/resource_numbers.h"
#include "shell/base/saturate.h"
#include "shell/base/screen.h"
#include "shell/plot/frame.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace shell {

void ComputeWindowData(PlotRecord& pd, int16_t width, int16_t height) {
    pd.plotRect = {0, 0, height, width};
    pd.plotCGRect = {0, 0, static_cast<float>(width), static_cast<float>(height)};
    pd.xScale = (width - 80) / (pd.rightLimit - pd.leftLimit);
    pd.yScale = (34 - height) / (pd.topLimit - pd.bottomLimit);
    pd.originH = Saturate32(
        40 - static_cast<int64_t>(TruncToInt32((pd.leftLimit - pd.xOrigin) * pd.xScale)));
    pd.originV =
        Saturate32(height - 17 -
                   static_cast<int64_t>(TruncToInt32((pd.bottomLimit - pd.yOrigin) * pd.yScale)));
    pd.originCGY = static_cast<double>(height) - pd.originV;
    pd.originCGX = pd.originH;
}

void SetWindowData(int plot) {
    CheckPlotNumber(plot);
    toolbox::SetPortWindowPort(myWindow[plot]);
    toolbox::Rect bounds;
    toolbox::GetWindowPortBounds(myWindow[plot], &bounds);
    const int16_t width = static_cast<int16_t>(bounds.right - bounds.left);
    const int16_t height = static_cast<int16_t>(bounds.bottom - bounds.top);
    ComputeWindowData(pData[plot], width, height);
    toolbox::ClipRect(pData[plot].plotRect);
}

void SetUpPlotWindows() {
    Upcalls().fitPlot = SetWindowData;  // the run timing dialog refits the time-axis plots
    for (int p = 0; p < numberOfPlots; ++p) {
        toolbox::WindowRef w =
            toolbox::GetNewCWindow(kPlotWindowTemplate, nullptr);  // in front of all windows
        myWindow[p] = w;
        if (!w) ErrorAlert("Can't get new window");
        toolbox::SetWRefCon(w, p);
        toolbox::SetWindowMinSize(w, kMinPlotWidth, kMinPlotHeight);
        CenterWindow(w);
        if (CheckPlotData(p)) ErrorAlert("Bad Plot Data");

        PlotRecord& pd = pData[p];
        pd.lastDrawTime = 0;
        MakePlotTables(p);

        toolbox::SetPortWindowPort(w);
        toolbox::SetWTitle(w, pd.title);
        toolbox::GetPort(&myPort[p]);
        windowCtx[p] = nullptr;
        SetWindowData(p);
    }
}

void SetWindow(int plot, double left, double top, double width, double height) {
    if (plot < 0 || plot >= numberOfPlots) ErrorAlert("Bad window reference");
    const double AW = dragRect.right - dragRect.left - CWOffSet;
    const double AH = dragRect.bottom - dragRect.top;
    const int64_t h = dragRect.left + static_cast<int64_t>(TruncToInt32(left * AW));
    const int64_t v = dragRect.top + static_cast<int64_t>(TruncToInt32(top * AH)) + 13;
    int64_t w = TruncToInt32(width * AW);
    int64_t ht = static_cast<int64_t>(TruncToInt32(height * AH)) - 13;
    if (w < kMinPlotWidth) w = kMinPlotWidth;
    if (ht < kMinPlotHeight) ht = kMinPlotHeight;
    toolbox::MoveWindow(myWindow[plot], Saturate16(h), Saturate16(v), false);
    toolbox::SizeWindow(myWindow[plot], Saturate16(w), Saturate16(ht), true);
    SetWindowData(plot);
}

void ShowPlot(int plot) {
    CheckPlotNumber(plot);
    pData[plot].visible = true;
    if (myMenus[kWindowMenuIndex])
        toolbox::DisableMenuItem(myMenus[kWindowMenuIndex], kPlotListFirst + plot);
    toolbox::ShowWindow(myWindow[plot]);
}

void HidePlot(int plot) {
    CheckPlotNumber(plot);
    pData[plot].visible = false;
    if (myMenus[kWindowMenuIndex])
        toolbox::EnableMenuItem(myMenus[kWindowMenuIndex], kPlotListFirst + plot);
    toolbox::HideWindow(myWindow[plot]);
}

void SelectPlot(int plot) {
    CheckPlotNumber(plot);
    toolbox::SelectWindow(myWindow[plot]);
}

}  // namespace shell
