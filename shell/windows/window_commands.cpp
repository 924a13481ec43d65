#include "shell/windows/window_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

namespace {

// The first content top lies this far below dragRect.top: the room of a classic title bar.
// Layouts place frame rectangles (content plus the window manager's frame and bars, the top
// counted as at least these 13 pixels); with no frame that is the classic arithmetic.
constexpr int kTopGap = 13;

bool IsPlotNumber(long refCon) { return refCon >= 0 && refCon < AppPlotRecords().numberOfPlots; }

int VisibleCount() {
    PlotRecords& plots = AppPlotRecords();
    int n = 0;
    for (int p = 0; p < plots.numberOfPlots; ++p) n += plots.pData[p].visible ? 1 : 0;
    return n;
}

// Places plot p's frame at (x, y), w by h (global pixels).
void Place(int p, int x, int y, int w, int h) {
    PlaceFrame(AppDesk().myWindow[p], x, y, w, h);
    SetWindowData(p);
}

// The gap between stacked frames (the layouts' 20-pixel content gap less a title bar).
constexpr int kFrameGap = 20 - kTopGap;

// The frame of plot p's window on the screen (right and bottom exclusive).
toolbox::Rect FrameOf(int p) {
    toolbox::Rect r;
    toolbox::GetWindowFrameBounds(AppDesk().myWindow[p], &r);
    return r;
}

int64_t OverlapArea(const toolbox::Rect& a, const toolbox::Rect& b) {
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

int64_t Area(const toolbox::Rect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

// The width the layouts' frames may fill from dragRect.left: the usable width, less what the
// Controls window's frame in its strip takes beyond the strip (a window manager's borders
// wider than the strip allows for: the Controls content keeps its width).
int FramesWidth() {
    Desk& desk = AppDesk();
    const int usable = UsableWidth();
    if (desk.CWOffSet <= 0 || !toolbox::IsWindowVisible(desk.controlWindow)) return usable;
    toolbox::Rect f;
    toolbox::GetWindowFrameBounds(desk.controlWindow, &f);
    const int stripLeft = desk.dragRect.left + usable;
    // Only a Controls window standing in its strip, reaching a little into the plots' area.
    if (f.right < desk.dragRect.right || f.left >= stripLeft ||
        f.left < stripLeft - desk.CWOffSet / 8)
        return usable;
    return f.left - desk.dragRect.left;
}

// A plot about to be shown again stands where it stood, unless that is mostly on another
// shown plot (two plots share a place in the model's arrangement, say): then it goes to
// the nearest place of the usable area that no shown plot covers, where there is one.
void PlaceClearOfOthers(int plot) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    const toolbox::Rect me = FrameOf(plot);
    const int w = me.right - me.left;
    const int h = me.bottom - me.top;
    std::vector<toolbox::Rect> others;
    bool covered = false;
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        if (p == plot || !plots.pData[p].visible) continue;
        others.push_back(FrameOf(p));
        covered |= 2 * OverlapArea(me, others.back()) >= std::min(Area(me), Area(others.back()));
    }
    if (!covered) return;
    const int areaRight = desk.dragRect.left + FramesWidth();
    auto clear = [&](int x, int y) {
        if (x < desk.dragRect.left || y < desk.dragRect.top || x + w > areaRight ||
            y + h > desk.dragRect.bottom)
            return false;
        const toolbox::Rect r{Saturate16(y), Saturate16(x), Saturate16(y + h), Saturate16(x + w)};
        for (const toolbox::Rect& o : others)
            if (OverlapArea(r, o) > 0) return false;
        return true;
    };
    // Candidates: against the area's edges and beside or under the others' frames.
    std::vector<int> xs = {desk.dragRect.left, areaRight - w};
    std::vector<int> ys = {desk.dragRect.top, desk.dragRect.bottom - h};
    for (const toolbox::Rect& o : others) {
        xs.insert(xs.end(), {o.right, o.left - w});
        ys.insert(ys.end(), {o.bottom, o.top - h});
    }
    int64_t best = INT64_MAX;
    int bx = 0, by = 0;
    for (int x : xs)
        for (int y : ys) {
            const int64_t d =
                int64_t{x - me.left} * (x - me.left) + int64_t{y - me.top} * (y - me.top);
            if (d < best && clear(x, y)) {
                best = d;
                bx = x;
                by = y;
            }
        }
    if (best != INT64_MAX) Place(plot, bx, by, w, h);
}

void SelectVisibleFromLast() {
    PlotRecords& plots = AppPlotRecords();
    for (int p = plots.numberOfPlots - 1; p >= 0; --p)
        if (plots.pData[p].visible) toolbox::SelectWindow(AppDesk().myWindow[p]);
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
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    int p = FrontPlotOrWarn();
    if (p < 0) return;
    toolbox::Point origin = toolbox::GetWindowContentOrigin(desk.myWindow[p]);
    const double AW = UsableWidth();
    const double AH = UsableHeight();
    const double W = plots.pData[p].plotRect.right;
    const double H = plots.pData[p].plotRect.bottom;
    EraseControlText();
    WriteLine("left", (origin.h - desk.dragRect.left) / AW);
    WriteLine("top", (origin.v - kTopGap - desk.dragRect.top) / AH);
    WriteLine("width", W / AW);
    WriteLine("heigth", (H + kTopGap) / (AH + kTopGap));
    // The seed in full (a value line would round it to four digits).
    WriteText(("seed " + std::to_string(Model().SeedUsed())).c_str());
}

}  // namespace

int WindowControlsItem() { return kPlotListFirst + AppPlotRecords().numberOfPlots + 1; }

int UsableWidth() {
    Desk& desk = AppDesk();
    return desk.dragRect.right - desk.dragRect.left - desk.CWOffSet;
}
int UsableHeight() { return AppDesk().dragRect.bottom - AppDesk().dragRect.top; }

void PlaceFrame(toolbox::WindowRef w, int x, int y, int width, int height) {
    const toolbox::Rect frame{Saturate16(y), Saturate16(x), Saturate16(int64_t{y} + height),
                              Saturate16(int64_t{x} + width)};
    toolbox::PlaceWindowFrame(w, frame, kTopGap);
}

// The content gap of the layouts (20, or 0 when tight) less the classic title bar is the
// gap between frames: stacked frames stand 7 pixels apart, or overlap by the 13 pixels
// of a title bar when tight, as the classic content arithmetic had it.
void StackWindows(bool tight) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    const int frameGap = tight ? -kTopGap : kFrameGap;
    const int n = VisibleCount();
    if (n == 0) return;
    const int h = (UsableHeight() - (n - 1) * frameGap) / n;
    const int w = FramesWidth();
    int y = desk.dragRect.top;
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        if (!plots.pData[p].visible) continue;
        Place(p, desk.dragRect.left, y, w, h);
        y += h + frameGap;
        ReDrawWindow(p);
    }
    if (tight) SelectVisibleFromLast();
}

void TileWindows(bool tight) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    const int frameGap = tight ? -kTopGap : kFrameGap;
    const int n = VisibleCount();
    if (n == 0) return;
    const int rows = (n + 1) / 2;
    const int w = n >= 2 ? FramesWidth() / 2 : FramesWidth();
    const int h = (UsableHeight() - (rows - 1) * frameGap) / rows;
    int placed = 0;
    int y = desk.dragRect.top;
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        if (!plots.pData[p].visible) continue;
        if (placed == rows) y = desk.dragRect.top;  // start of the right column
        const int x = placed < rows ? desk.dragRect.left : desk.dragRect.left + w;
        Place(p, x, y, w, h);
        y += h + frameGap;
        ReDrawWindow(p);
        ++placed;
    }
    if (tight) SelectVisibleFromLast();
}

void TrueRatio(int plot) {
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    toolbox::PortRef saved;
    toolbox::GetPort(&saved);
    const PlotRecord& pd = AppPlotRecords().pData[plot];
    const double r = std::fabs((pd.topLimit - pd.bottomLimit) / (pd.rightLimit - pd.leftLimit));
    const int W = pd.plotRect.right;
    const int H = pd.plotRect.bottom;
    // Start from the current width: narrowing by the Controls strip on every use would
    // shrink the window a little more each time the command is given.
    const int Wn = W;
    const double hnWanted = (Wn - 76) * r + 15;
    toolbox::Point below = toolbox::GetWindowContentOrigin(desk.myWindow[plot]);
    toolbox::FrameExtents frame;
    toolbox::GetWindowFrameExtents(desk.myWindow[plot], &frame);
    // The bottom the window's frame would reach, in doubles so a huge ratio cannot overflow.
    const bool fits =
        std::isfinite(hnWanted) && below.v + hnWanted + frame.bottom < desk.dragRect.bottom;
    int width, height;
    if (fits) {
        width = std::max(Wn, int{kMinPlotWidth});
        height = std::max(static_cast<int>(hnWanted), int{kMinPlotHeight});
    } else {
        const double wWanted = r > 0 ? (H - 15) / r + 76 : int{kMinPlotWidth};
        width = std::max(static_cast<int>(std::min(wWanted, 32767.0)), int{kMinPlotWidth});
        height = std::max(H, int{kMinPlotHeight});
    }
    toolbox::SizeWindow(desk.myWindow[plot], static_cast<int16_t>(width),
                        static_cast<int16_t>(height), true);
    SetWindowData(plot);
    ReDrawWindow(plot);
    toolbox::SetPort(saved);
}

void AlignWindows() {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    toolbox::PortRef saved;
    toolbox::GetPort(&saved);
    int L = desk.dragRect.right;
    int R = 0;
    bool any = false;
    for (int p = 0; p < plots.numberOfPlots; ++p) {
        if (!plots.pData[p].visible || !plots.pData[p].timeAxis) continue;
        any = true;
        toolbox::Point o = toolbox::GetWindowContentOrigin(desk.myWindow[p]);
        L = std::min<int>(L, o.h);
        R = std::max<int>(R, o.h + plots.pData[p].plotRect.right);
    }
    if (any) {
        const int width = std::max(R - L, int{kMinPlotWidth});
        // Each keeps the top of its content, from the highest down, unless that would put
        // its frame on the one aligned above it (two that stood side by side would stand
        // one behind the other): then it goes just under that one.
        std::vector<int> order;
        for (int p = 0; p < plots.numberOfPlots; ++p)
            if (plots.pData[p].visible && plots.pData[p].timeAxis) order.push_back(p);
        std::stable_sort(order.begin(), order.end(), [&desk](int a, int b) {
            return toolbox::GetWindowContentOrigin(desk.myWindow[a]).v <
                   toolbox::GetWindowContentOrigin(desk.myWindow[b]).v;
        });
        bool above = false;
        int freeTop = 0;  // the highest frame top under the windows aligned so far
        for (int p : order) {
            const toolbox::Point o = toolbox::GetWindowContentOrigin(desk.myWindow[p]);
            toolbox::FrameExtents e;
            toolbox::GetWindowFrameExtents(desk.myWindow[p], &e);
            const int top = above ? std::max<int>(o.v, freeTop + e.top) : o.v;
            toolbox::MoveWindow(desk.myWindow[p], static_cast<int16_t>(L), Saturate16(top), false);
            toolbox::SizeWindow(desk.myWindow[p], static_cast<int16_t>(width), 100, true);
            above = true;
            freeTop = top + 100 + e.bottom + kFrameGap;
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
    Desk& desk = AppDesk();
    // Zoomed out, the window's frame fills the usable area (the Controls strip stays free);
    // zoomed back, it has the user's size and place again.
    toolbox::FrameExtents e;
    toolbox::GetWindowFrameExtents(window, &e);
    const int top = std::max<int>(e.top, kTopGap);
    const int16_t idealWidth = Saturate16(FramesWidth() - e.left - e.right);
    const int16_t idealHeight = Saturate16(UsableHeight() - top - e.bottom);
    toolbox::ZoomWindowIdeal(window, idealWidth, idealHeight);
    if (toolbox::IsWindowInStandardState(window, idealWidth, idealHeight))
        toolbox::MoveWindow(window, Saturate16(desk.dragRect.left + e.left),
                            Saturate16(desk.dragRect.top + top), false);
    long p = toolbox::GetWRefCon(window);
    if (!IsPlotNumber(p)) return;
    SetWindowData(static_cast<int>(p));
    ReDrawWindow(static_cast<int>(p));
}

void DoWindowMenu(int item) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    switch (item) {
    case kWindowArrange:
        Model().ArrangeWindows(AppSession());
        for (int p = 0; p < plots.numberOfPlots; ++p)
            if (plots.pData[p].visible) ReDrawWindow(p);
        break;
    case kWindowAlign: AlignWindows(); break;
    case kWindowInformation: WindowInformation(); break;
    case kWindowTile: TileWindows(desk.tightFlag); break;
    case kWindowStack: StackWindows(desk.tightFlag); break;
    case kWindowTight:
        desk.tightFlag = !desk.tightFlag;
        if (desk.myMenus[kWindowMenuIndex])
            toolbox::CheckMenuItem(desk.myMenus[kWindowMenuIndex], kWindowTight, desk.tightFlag);
        break;
    case kWindowTrueRatio: {
        int p = FrontPlotOrWarn();
        if (p >= 0 && plots.pData[p].visible) TrueRatio(p);
        break;
    }
    case kWindowShowAll:
        for (int p = 0; p < plots.numberOfPlots; ++p) ShowPlot(p);
        TileWindows(desk.tightFlag);
        break;
    case kWindowClearAll:
        for (int p = 0; p < plots.numberOfPlots; ++p) {
            if (plots.pData[p].visible) ClearPlot(p);
        }
        break;
    default:
        if (item == WindowControlsItem()) {
            if (desk.controlWindow)
                toolbox::SelectWindow(desk.controlWindow);  // restores it if minimised
        } else if (item >= kPlotListFirst) {
            int p = item - kPlotListFirst;
            if (IsPlotNumber(p) && !plots.pData[p].visible) PlaceClearOfOthers(p);
            ShowPlot(p);  // checks the plot number
            toolbox::SelectWindow(desk.myWindow[p]);
            ReDrawWindow(p);
        }
        break;  // items 4, 8, 10 and 13 do nothing
    }
}

}  // namespace shell
