#include "shell/windows/window_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "alerts/alerts.h"
#include "shell/base/console.h"
#include "shell/base/resource_numbers.h"
#include "shell/base/saturate.h"
#include "shell/base/screen.h"
#include "shell/controls/controls.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace shell {

bool tightFlag = false;

namespace {

// The first content top lies this far below dragRect.top: the room of a classic title bar.
// Layouts place frame rectangles (content plus the window manager's frame and bars, the top
// counted as at least these 13 pixels); with no frame that is the classic arithmetic.
constexpr int kTopGap = 13;

bool IsPlotNumber(long refCon) { return refCon >= 0 && refCon < numberOfPlots; }

int VisibleCount() {
    int n = 0;
    for (int p = 0; p < numberOfPlots; ++p) n += pData[p].visible ? 1 : 0;
    return n;
}

// Places plot p's frame at (x, y), w by h (global pixels).
void Place(int p, int x, int y, int w, int h) {
    PlaceFrame(myWindow[p], x, y, w, h);
    SetWindowData(p);
}

void SelectVisibleFromLast() {
    for (int p = numberOfPlots - 1; p >= 0; --p)
        if (pData[p].visible) toolbox::SelectWindow(myWindow[p]);
}

// The front window's plot number for the commands that need one, or -1 after the
// "Selected window is not a plot" warning (or, with no front window, silently).
int FrontPlotOrWarn() {
    toolbox::WindowRef front = PlotCommandWindow();
    if (!front) return -1;
    long p = toolbox::GetWRefCon(front);
    if (!IsPlotNumber(p)) {
        WarningAlert("Selected window is not a plot");
        return -1;
    }
    return static_cast<int>(p);
}

void WindowInformation() {
    int p = FrontPlotOrWarn();
    if (p < 0) return;
    toolbox::Point origin = toolbox::GetWindowContentOrigin(myWindow[p]);
    const double AW = UsableWidth();
    const double AH = UsableHeight();
    const double W = pData[p].plotRect.right;
    const double H = pData[p].plotRect.bottom;
    EraseControlText();
    WriteLine("left", (origin.h - dragRect.left) / AW);
    WriteLine("top", (origin.v - kTopGap - dragRect.top) / AH);
    WriteLine("width", W / AW);
    WriteLine("heigth", (H + kTopGap) / (AH + kTopGap));
    // The seed in full (a value line would round it to four digits).
    WriteText(("seed " + std::to_string(Model().SeedUsed())).c_str());
}

}  // namespace

int WindowControlsItem() { return kPlotListFirst + numberOfPlots + 1; }

int UsableWidth() { return dragRect.right - dragRect.left - CWOffSet; }
int UsableHeight() { return dragRect.bottom - dragRect.top; }

void PlaceFrame(toolbox::WindowRef w, int x, int y, int width, int height) {
    const toolbox::Rect frame{Saturate16(y), Saturate16(x), Saturate16(int64_t{y} + height),
                              Saturate16(int64_t{x} + width)};
    toolbox::PlaceWindowFrame(w, frame, kTopGap);
}

// The content gap of the layouts (20, or 0 when tight) less the classic title bar is the
// gap between frames: stacked frames stand 7 pixels apart, or overlap by the 13 pixels
// of a title bar when tight, as the classic content arithmetic had it.
void StackWindows(bool tight) {
    const int frameGap = (tight ? 0 : 20) - kTopGap;
    const int n = VisibleCount();
    if (n == 0) return;
    const int h = (UsableHeight() - (n - 1) * frameGap) / n;
    const int w = UsableWidth();
    int y = dragRect.top;
    for (int p = 0; p < numberOfPlots; ++p) {
        if (!pData[p].visible) continue;
        Place(p, dragRect.left, y, w, h);
        y += h + frameGap;
        ReDrawWindow(p);
    }
    if (tight) SelectVisibleFromLast();
}

void TileWindows(bool tight) {
    const int frameGap = (tight ? 0 : 20) - kTopGap;
    const int n = VisibleCount();
    if (n == 0) return;
    const int rows = (n + 1) / 2;
    const int w = n >= 2 ? UsableWidth() / 2 : UsableWidth();
    const int h = (UsableHeight() - (rows - 1) * frameGap) / rows;
    int placed = 0;
    int y = dragRect.top;
    for (int p = 0; p < numberOfPlots; ++p) {
        if (!pData[p].visible) continue;
        if (placed == rows) y = dragRect.top;  // start of the right column
        const int x = placed < rows ? dragRect.left : dragRect.left + w;
        Place(p, x, y, w, h);
        y += h + frameGap;
        ReDrawWindow(p);
        ++placed;
    }
    if (tight) SelectVisibleFromLast();
}

void TrueRatio(int plot) {
    CheckPlotNumber(plot);
    toolbox::PortRef saved;
    toolbox::GetPort(&saved);
    const PlotRecord& pd = pData[plot];
    const double r = std::fabs((pd.topLimit - pd.bottomLimit) / (pd.rightLimit - pd.leftLimit));
    const int W = pd.plotRect.right;
    const int H = pd.plotRect.bottom;
    // Start from the current width: narrowing by the Controls strip on every use would
    // shrink the window a little more each time the command is given.
    const int Wn = W;
    const double hnWanted = (Wn - 76) * r + 15;
    toolbox::Point below = toolbox::GetWindowContentOrigin(myWindow[plot]);
    toolbox::FrameExtents frame;
    toolbox::GetWindowFrameExtents(myWindow[plot], &frame);
    // The bottom the window's frame would reach, in doubles so a huge ratio cannot overflow.
    const bool fits =
        std::isfinite(hnWanted) && below.v + hnWanted + frame.bottom < dragRect.bottom;
    int width, height;
    if (fits) {
        width = std::max(Wn, int{kMinPlotWidth});
        height = std::max(static_cast<int>(hnWanted), int{kMinPlotHeight});
    } else {
        const double wWanted = r > 0 ? (H - 15) / r + 76 : int{kMinPlotWidth};
        width = std::max(static_cast<int>(std::min(wWanted, 32767.0)), int{kMinPlotWidth});
        height = std::max(H, int{kMinPlotHeight});
    }
    toolbox::SizeWindow(myWindow[plot], static_cast<int16_t>(width), static_cast<int16_t>(height),
                        true);
    SetWindowData(plot);
    ReDrawWindow(plot);
    toolbox::SetPort(saved);
}

void AlignWindows() {
    toolbox::PortRef saved;
    toolbox::GetPort(&saved);
    int L = dragRect.right;
    int R = 0;
    bool any = false;
    for (int p = 0; p < numberOfPlots; ++p) {
        if (!pData[p].visible || !pData[p].timeAxis) continue;
        any = true;
        toolbox::Point o = toolbox::GetWindowContentOrigin(myWindow[p]);
        L = std::min<int>(L, o.h);
        R = std::max<int>(R, o.h + pData[p].plotRect.right);
    }
    if (any) {
        const int width = std::max(R - L, int{kMinPlotWidth});
        for (int p = 0; p < numberOfPlots; ++p) {
            if (!pData[p].visible || !pData[p].timeAxis) continue;
            toolbox::Point o = toolbox::GetWindowContentOrigin(myWindow[p]);
            toolbox::MoveWindow(myWindow[p], static_cast<int16_t>(L), o.v, false);
            toolbox::SizeWindow(myWindow[p], static_cast<int16_t>(width), 100, true);
            SetWindowData(p);
            ReDrawWindow(p);
        }
    }
    toolbox::SetPort(saved);
}

void MyGrowWindow(toolbox::WindowRef window, toolbox::Point) {
    // The window manager has tracked the resize within the window's minimum size.
    long p = toolbox::GetWRefCon(window);
    if (!IsPlotNumber(p)) return;
    SetWindowData(static_cast<int>(p));
    ReDrawWindow(static_cast<int>(p));
}

void MyZoomWindow(toolbox::WindowRef window, toolbox::Point, int) {
    // Zoomed out, the window's frame fills the usable area (the Controls strip stays free);
    // zoomed back, it has the user's size and place again.
    toolbox::FrameExtents e;
    toolbox::GetWindowFrameExtents(window, &e);
    const int top = std::max<int>(e.top, kTopGap);
    const int16_t idealWidth = Saturate16(UsableWidth() - e.left - e.right);
    const int16_t idealHeight = Saturate16(UsableHeight() - top - e.bottom);
    toolbox::ZoomWindowIdeal(window, idealWidth, idealHeight);
    if (toolbox::IsWindowInStandardState(window, idealWidth, idealHeight))
        toolbox::MoveWindow(window, Saturate16(dragRect.left + e.left),
                            Saturate16(dragRect.top + top), false);
    long p = toolbox::GetWRefCon(window);
    if (!IsPlotNumber(p)) return;
    SetWindowData(static_cast<int>(p));
    ReDrawWindow(static_cast<int>(p));
}

void DoWindowMenu(int item) {
    switch (item) {
    case kWindowArrange:
        Model().ArrangeWindows(AppSession());
        for (int p = 0; p < numberOfPlots; ++p)
            if (pData[p].visible) ReDrawWindow(p);
        break;
    case kWindowAlign: AlignWindows(); break;
    case kWindowInformation: WindowInformation(); break;
    case kWindowTile: TileWindows(tightFlag); break;
    case kWindowStack: StackWindows(tightFlag); break;
    case kWindowTight:
        tightFlag = !tightFlag;
        if (myMenus[kWindowMenuIndex])
            toolbox::CheckMenuItem(myMenus[kWindowMenuIndex], kWindowTight, tightFlag);
        break;
    case kWindowTrueRatio: {
        int p = FrontPlotOrWarn();
        if (p >= 0 && pData[p].visible) TrueRatio(p);
        break;
    }
    case kWindowShowAll:
        for (int p = 0; p < numberOfPlots; ++p) ShowPlot(p);
        TileWindows(tightFlag);
        break;
    case kWindowClearAll:
        for (int p = 0; p < numberOfPlots; ++p) {
            if (pData[p].visible) ClearPlot(p);
        }
        break;
    default:
        if (item == WindowControlsItem()) {
            if (controlWindow) toolbox::SelectWindow(controlWindow);  // restores it if minimised
        } else if (item >= kPlotListFirst) {
            int p = item - kPlotListFirst;
            ShowPlot(p);  // checks the plot number
            toolbox::SelectWindow(myWindow[p]);
            ReDrawWindow(p);
        }
        break;  // items 4, 8, 10 and 13 do nothing
    }
}

}  // namespace shell
