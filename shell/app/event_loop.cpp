#include "shell/app/event_loop.h"

#include <cstdlib>

#include "shell/app/menus.h"
#include "shell/base/limits.h"
#include "shell/controls/controls.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "shell/windows/plot_adjust.h"
#include "shell/windows/readout.h"
#include "shell/windows/window_commands.h"
#include "shell/windows/windows.h"
#include "toolbox/app.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace shell {
namespace {

constexpr uint32_t kDoubleClickTicks = 31;
constexpr int kDoubleClickSlop = 4;
constexpr uint32_t kForever = 2147483647;  // the largest signed 32-bit sleep

bool IsPlotWindow(toolbox::WindowRef w, int* plot) {
    if (!w || w == AppDesk().controlWindow) return false;
    long p = toolbox::GetWRefCon(w);
    if (p < 0 || p >= AppPlotRecords().numberOfPlots) return false;
    *plot = static_cast<int>(p);
    return true;
}

int Distance(int16_t a, int16_t b) { return a > b ? a - b : b - a; }

// Against the last content click handled as a single click (the desk keeps it).
bool IsDoubleClick(int16_t part, toolbox::WindowRef w, const toolbox::EventRecord& e) {
    const Desk& d = AppDesk();
    return part == toolbox::inContent && w == d.lastClickWindow &&
           static_cast<uint32_t>(e.when - d.lastClickWhen) <= kDoubleClickTicks &&
           Distance(e.where.v, d.lastClickWhere.v) <= kDoubleClickSlop &&
           Distance(e.where.h, d.lastClickWhere.h) <= kDoubleClickSlop;
}

// The close box: hide the window; a plot window also stops being drawn and its entry in
// the Window menu's plot list becomes available again. The Controls window holds the
// menus and the run: closing it quits, as File > Quit does (asking about changes).
void CloseWindow(toolbox::WindowRef w) {
    int p;
    if (w == AppDesk().controlWindow)
        quitAppEventHandler();
    else if (IsPlotWindow(w, &p))
        HidePlot(p);
    else
        toolbox::HideWindow(w);
}

void MouseDown(toolbox::EventRecord* e) {
    Desk& desk = AppDesk();
    toolbox::WindowRef w = nullptr;
    int16_t part = toolbox::FindWindow(e->where, &w);
    if (IsDoubleClick(part, w, *e)) {
        DoDoubleClick(w, e);
        return;
    }
    switch (part) {
    case toolbox::inMenuBar: DoMenu(toolbox::MenuSelect(e->where)); break;
    case toolbox::inContent:
        toolbox::SetFrontProcess();
        if (w != toolbox::FrontWindow()) {
            toolbox::SelectWindow(w);
            if (w == desk.controlWindow)
                DoContent(w, e);  // a plot's first click only brings it forward
        } else {
            DoContent(w, e);
        }
        desk.lastClickWhen = e->when;
        desk.lastClickWhere = e->where;
        desk.lastClickWindow = w;
        break;
    case toolbox::inGrow: MyGrowWindow(w, e->where); break;
    case toolbox::inGoAway: CloseWindow(w); break;
    case toolbox::inZoomIn:
    case toolbox::inZoomOut: MyZoomWindow(w, e->where, part); break;
    default: break;  // desktop, system windows, drag bar (the window manager drags)
    }
}

void Update(toolbox::WindowRef w) {
    PlotRecords& plots = AppPlotRecords();
    int p;
    if (w && w == AppDesk().controlWindow) {
        UpdateControlWindow();
    } else if (IsPlotWindow(w, &p) && plots.pData[p].visible) {
        // A size the window manager gave (the frame larger than guessed, say) may reach the
        // update before the resize's own event: draw at the window's size, not the old one.
        toolbox::Rect bounds;
        toolbox::GetWindowPortBounds(w, &bounds);
        const toolbox::Rect& derived = plots.pData[p].plotRect;
        if (bounds.right != derived.right || bounds.bottom != derived.bottom) SetWindowData(p);
        ReDrawWindow(p);
    }
}

}  // namespace

void ResetClickMemory() {
    Desk& d = AppDesk();
    d.lastClickWhen = 0;
    d.lastClickWhere = {};
    d.lastClickWindow = nullptr;
}

void MainEvent() {
    toolbox::EventRecord e;
    if (!toolbox::WaitNextEvent(toolbox::everyEvent, &e, kForever)) return;
    HandleEvent(&e);
}

void HandleEvent(toolbox::EventRecord* e) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    Session& app = AppSession();
    switch (e->what) {
    case toolbox::mouseDown: MouseDown(e); break;
    case toolbox::keyDown:
        if (e->modifiers & toolbox::cmdKey)
            DoMenu(toolbox::MenuKey(static_cast<char>(e->message & 0xFF)));
        break;
    case toolbox::updateEvt: Update(e->window); break;
    case toolbox::activateEvt:
        // Only an activation: a window that loses the keyboard to another (a plot's sheet,
        // say) must not take it back.
        if (!(e->modifiers & toolbox::activeFlag)) break;
        if (toolbox::WindowRef front = toolbox::FrontWindow()) toolbox::SelectWindow(front);
        break;
    case toolbox::kHighLevelEvent: toolbox::AEProcessAppleEvent(e); break;
    case toolbox::kMenuChoiceEvent: DoMenu(static_cast<long>(e->message)); break;
    // The window manager's title-bar buttons act as the close, grow and zoom boxes.
    case toolbox::kWindowCloseEvent:
        if (e->window) CloseWindow(e->window);
        break;
    case toolbox::kWindowResizeEvent:
        if (e->window) MyGrowWindow(e->window, e->where);
        break;
    case toolbox::kWindowZoomEvent:
        if (e->window) MyZoomWindow(e->window, e->where, toolbox::inZoomOut);
        break;
    case toolbox::kWindowCollapseEvent: {
        // A minimised plot is out of sight: its Window-menu item brings it back.
        int p;
        if (IsPlotWindow(e->window, &p) && desk.myMenus[kWindowMenuIndex]) {
            if (e->message != 0 || !plots.pData[p].visible)
                toolbox::EnableMenuItem(desk.myMenus[kWindowMenuIndex], kPlotListFirst + p);
            else
                toolbox::DisableMenuItem(desk.myMenus[kWindowMenuIndex], kPlotListFirst + p);
        }
        break;
    }
    case toolbox::kContextMenuEvent: {
        int p;
        if (IsPlotWindow(e->window, &p)) DoPlotContextMenu(p, e->where);
        break;
    }
    case toolbox::kWheelEvent: {
        int p;
        if (IsPlotWindow(e->window, &p) && plots.pData[p].visible && !app.runGoing) {
            toolbox::SetPortWindowPort(e->window);
            toolbox::Point local = e->where;
            toolbox::GlobalToLocal(&local);
            WheelZoom(p, local, static_cast<int32_t>(e->message));
        }
        break;
    }
    case toolbox::kMiddleButtonEvent: {
        int p;
        if (IsPlotWindow(e->window, &p) && plots.pData[p].visible && !app.runGoing) {
            toolbox::SetPortWindowPort(e->window);
            toolbox::Point local = e->where;
            toolbox::GlobalToLocal(&local);
            PanDrag(p, local);
        }
        break;
    }
    default: break;  // null, mouse-up, key-up, auto-key, disk and OS events
    }
}

void DoContent(toolbox::WindowRef w, toolbox::EventRecord* e) {
    int p;
    if (w == AppDesk().controlWindow) {
        DoControlWindow(e);
    } else if (IsPlotWindow(w, &p) && AppPlotRecords().pData[p].visible) {
        QuickAdjust(w, e);
    }
}

void DoDoubleClick(toolbox::WindowRef w, toolbox::EventRecord* e) {
    int p;
    if (w == AppDesk().controlWindow) {
        DoContent(w, e);
    } else if (IsPlotWindow(w, &p) && AppPlotRecords().pData[p].visible) {
        if (e->modifiers & (toolbox::shiftKey | toolbox::optionKey))
            QuickAdjust(w, e);
        else
            PlotAdjust(p);
    }
}

void quitAppEventHandler() {
    if (!SessionMayQuit()) return;
    toolbox::ExitToShell(0);
}

}  // namespace shell
