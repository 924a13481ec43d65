// Plot windows: making them with their tables at start-up, deriving each plot's pixel
// geometry from its window, placing windows at fractions of the usable screen, and
// showing, hiding and selecting them.
#include <cstdint>

#include "alerts/alerts.h"
#include "shell/base/dialog_toolkit.h"
#include "shell/base/resource_numbers.h"
#include "shell/base/saturate.h"
#include "shell/base/screen.h"
#include "shell/controls/controls.h"
#include "shell/plot/frame.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/window_commands.h"
#include "shell/windows/windows.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace shell {

// Derives the geometry from the window's current size and the record, so it has to run again after
// either changes. It leaves the current port on this plot's window, clipped to plotRect; a caller
// that needs the earlier port saves and restores it, as FindPoint does.
void SetWindowData(int plot) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    toolbox::SetPortWindowPort(desk.myWindow[plot]);
    toolbox::Rect bounds;
    toolbox::GetWindowPortBounds(desk.myWindow[plot], &bounds);
    const int16_t width = static_cast<int16_t>(bounds.right - bounds.left);
    const int16_t height = static_cast<int16_t>(bounds.bottom - bounds.top);
    ComputeWindowData(plots.pData[plot], width, height);
    toolbox::ClipRect(plots.pData[plot].plotRect);
}

void SetUpPlotWindows() {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        toolbox::WindowRef w =
            toolbox::GetNewCWindow(kPlotWindowTemplate, nullptr);  // in front of all windows
        desk.myWindow[p] = w;
        if (!w) ErrorAlert("Can't get new window");
        // The window carries its plot index, which is how PlotCommandWindow and QuickAdjust get
        // from a window back to its record.
        toolbox::SetWRefCon(w, p);
        toolbox::SetWindowMinSize(w, kMinPlotWidth, kMinPlotHeight);
        CenterWindow(w);
        SetUpPlotTables(p);

        PlotRecord& pd = plots.pData[p];
        toolbox::SetPortWindowPort(w);
        toolbox::SetWTitle(w, pd.title);
        toolbox::GetPort(&desk.myPort[p]);
        desk.windowCtx[p] = nullptr;
        // Needs myWindow[p], stored above, because the window is looked up by plot index.
        SetWindowData(p);
    }
}

void SetWindow(int plot, double left, double top, double width, double height) {
    Desk& desk = AppDesk();
    if (plot < 0 || plot >= AppPlotRecords().numberOfPlots) ErrorAlert("Bad window reference");
    // The width set aside for the Controls window is taken off before the fractions apply. With
    // dragRect from 0 to 1300 and CWOffSet 300, AW is 1000, so left 0.25 and width 0.5 give h =
    // 250 and w = 500.
    const double AW = desk.dragRect.right - desk.dragRect.left - desk.CWOffSet;
    const double AH = desk.dragRect.bottom - desk.dragRect.top;
    // The fractions place the window's frame; its content is 13 pixels (or the real title
    // and menu bar) below the frame's top.
    const int64_t h = desk.dragRect.left + static_cast<int64_t>(TruncToInt32(left * AW));
    // Added in 64 bits: an offset already near the int32 limit plus the screen edge would overflow
    // int32. Saturate32 narrows the sum again below.
    const int64_t v = desk.dragRect.top + static_cast<int64_t>(TruncToInt32(top * AH));
    const int64_t w = TruncToInt32(width * AW);
    const int64_t ht = TruncToInt32(height * AH);
    PlaceFrame(desk.myWindow[plot], Saturate32(h), Saturate32(v), Saturate32(w), Saturate32(ht));
    // Runs after PlaceFrame because it measures the window at its new size.
    SetWindowData(plot);
}

// Picks the window a command applies to: the front one, unless that is the Controls window, in
// which case the nearest visible plot behind it. The result is null when no window is open.
toolbox::WindowRef PlotCommandWindow() {
    PlotRecords& plots = AppPlotRecords();
    toolbox::WindowRef front = toolbox::FrontWindow();
    if (!front || front != AppDesk().controlWindow) return front;
    for (toolbox::WindowRef w = toolbox::GetNextWindow(front); w; w = toolbox::GetNextWindow(w)) {
        const long p = toolbox::GetWRefCon(w);
        // The range test comes first, as it guards the index into pData against a window whose
        // refCon is no plot number.
        if (p >= 0 && p < plots.numberOfPlots && plots.pData[p].visible) return w;
    }
    // With no visible plot behind it, the Controls window itself is returned, so a caller can't
    // assume it got a plot.
    return front;
}

void ShowPlot(int plot) {
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    AppPlotRecords().pData[plot].visible = true;
    // The menu may be absent; the window is shown all the same.
    if (desk.myMenus[kWindowMenuIndex])
        toolbox::DisableMenuItem(desk.myMenus[kWindowMenuIndex], kPlotListFirst + plot);
    toolbox::ShowWindow(desk.myWindow[plot]);
}

// The window is only hidden, not disposed of, so ShowPlot can bring it back; flag, menu item and
// window change together to stay in step.
void HidePlot(int plot) {
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    AppPlotRecords().pData[plot].visible = false;
    if (desk.myMenus[kWindowMenuIndex])
        toolbox::EnableMenuItem(desk.myMenus[kWindowMenuIndex], kPlotListFirst + plot);
    toolbox::HideWindow(desk.myWindow[plot]);
}

}  // namespace shell
