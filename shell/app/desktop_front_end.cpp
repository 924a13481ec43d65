/*
 * Carries the core's calls through to the windows, the plot engine and the Controls window.
 * Nothing is kept in the class: each plot's drawing context lives in the desk's windowCtx, where
 * null means closed, and the methods that open and close contexts rely on that. A context is
 * opened once, drawn into, then closed before the next opening. Drawing set aside during a run
 * must be waited for before a context is ended.
 */
#include "shell/app/desktop_front_end.h"

#include "alerts/alerts.h"
#include "shell/base/front_end.h"
#include "shell/controls/controls.h"
#include "shell/controls/parameter_dialog.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/plot/plot_sink.h"
#include "shell/run/registries.h"
#include "shell/run/session.h"
#include "shell/windows/windows.h"
#include "toolbox/draw.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell {
namespace {

class Desktop final : public FrontEnd {
  public:
    // The qualifier is needed: this member hides the toolbox function of the same name.
    void FlushEvents() override { toolbox::FlushEvents(toolbox::kEventMaskAll16, 0); }
    void ShowBusy(bool busy) override { toolbox::QDDisplayWaitCursor(busy); }
    void ShowRunState(bool running) override { ShowRunButton(running); }  // none: nothing

    void StartRunDrawing() override { BeginDrawingAside(); }
    void FinishRunDrawing() override { EndDrawingAside(); }

    void OpenPlotContext(int plot) override {
        Desk& desk = AppDesk();
        if (desk.windowCtx[plot]) ErrorAlert("Can't Create Graphics Context");
        toolbox::QDBeginCGContext(desk.myPort[plot], &desk.windowCtx[plot]);
    }
    void ClosePlotContext(int plot) override {
        Desk& desk = AppDesk();
        WaitForDrawingAside();  // nothing draws into the port any more
        if (desk.windowCtx[plot] == nullptr) ErrorAlert("Can't Remove Graphics Context");
        toolbox::QDEndCGContext(desk.myPort[plot], &desk.windowCtx[plot]);
        // Clearing the entry lets the next OpenPlotContext pass its check.
        desk.windowCtx[plot] = nullptr;
    }
    void SelectPlotPort(int plot) override {
        // TextSize is given no port, so the plot's port has to be current first.
        toolbox::SetPortWindowPort(AppDesk().myWindow[plot]);
        toolbox::TextSize(AppPlotRecords().pData[plot].textSize);
    }
    // Unlike ClosePlotContext, accepts a plot whose context is already closed. A context open on
    // entry is not reopened: the plot is left closed, so a caller that goes on drawing must open
    // it again.
    void DrawAddedTable(int plot, int item, int32_t end) override {
        Desk& desk = AppDesk();
        if (desk.windowCtx[plot]) {
            WaitForDrawingAside();
            toolbox::QDEndCGContext(desk.myPort[plot], &desk.windowCtx[plot]);
            desk.windowCtx[plot] = nullptr;
        }
        ReDrawWindow(plot);
        if (desk.windowCtx[plot]) ErrorAlert("Can't Create Graphics Context");
        toolbox::QDBeginCGContext(desk.myPort[plot], &desk.windowCtx[plot]);
        DrawFromTable(plot, item, 0, end, desk.windowCtx[plot]);
        toolbox::CGContextFlush(desk.windowCtx[plot]);
        toolbox::QDEndCGContext(desk.myPort[plot], &desk.windowCtx[plot]);
        desk.windowCtx[plot] = nullptr;
    }

    void FitPlot(int plot) override {
        if (AppDesk().myWindow[plot]) SetWindowData(plot);  // not before the plot windows are made
    }

    void PlacePlot(int plot, double left, double top, double width, double height) override {
        SetWindow(plot, left, top, width, height);
    }
    void ShowSliders() override {
        // Slider i shows parameter i, so the sliders stand for the first kSliderCount parameters
        // in order.
        for (int i = 0; i < kSliderCount; ++i) SetSlideValue(i, AppSession().parameter[i]);
    }
    void ShowButtons() override { ShowButtonsAndMarks(); }
    // The same path as item 1 of the Parameters menu.
    void OpenParameterDialog() override { DoParameterMenu(1); }
};

}  // namespace

void UseDesktopFrontEnd() {
    Session& app = AppSession();
    // Static, because app.front keeps its address after this function returns.
    static Desktop desktop;  // stateless: it forwards to the windows
    app.front = &desktop;
    app.plots = &EnginePlots();
}

}  // namespace shell
