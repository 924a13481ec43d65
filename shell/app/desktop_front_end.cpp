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
    void FlushEvents() override { toolbox::FlushEvents(toolbox::kEventMaskAll16, 0); }
    void ShowBusy(bool busy) override { toolbox::QDDisplayWaitCursor(busy); }
    void ShowRunState(bool running) override { ShowRunButton(running); }  // none: nothing

    void StartRunDrawing() override { BeginDrawingAside(); }
    void FinishRunDrawing() override { EndDrawingAside(); }

    void OpenPlotContext(int plot) override {
        if (AppDesk().windowCtx[plot]) ErrorAlert("Can't Create Graphics Context");
        toolbox::QDBeginCGContext(AppDesk().myPort[plot], &AppDesk().windowCtx[plot]);
    }
    void ClosePlotContext(int plot) override {
        WaitForDrawingAside();  // nothing draws into the port any more
        if (AppDesk().windowCtx[plot] == nullptr) ErrorAlert("Can't Remove Graphics Context");
        toolbox::QDEndCGContext(AppDesk().myPort[plot], &AppDesk().windowCtx[plot]);
        AppDesk().windowCtx[plot] = nullptr;
    }
    void SelectPlotPort(int plot) override {
        toolbox::SetPortWindowPort(AppDesk().myWindow[plot]);
        toolbox::TextSize(AppPlotRecords().pData[plot].textSize);
    }
    void DrawAddedTable(int plot, int item, int32_t end) override {
        if (AppDesk().windowCtx[plot]) {
            WaitForDrawingAside();
            toolbox::QDEndCGContext(AppDesk().myPort[plot], &AppDesk().windowCtx[plot]);
            AppDesk().windowCtx[plot] = nullptr;
        }
        ReDrawWindow(plot);
        if (AppDesk().windowCtx[plot]) ErrorAlert("Can't Create Graphics Context");
        toolbox::QDBeginCGContext(AppDesk().myPort[plot], &AppDesk().windowCtx[plot]);
        DrawFromTable(plot, item, 0, end, AppDesk().windowCtx[plot]);
        toolbox::CGContextFlush(AppDesk().windowCtx[plot]);
        toolbox::QDEndCGContext(AppDesk().myPort[plot], &AppDesk().windowCtx[plot]);
        AppDesk().windowCtx[plot] = nullptr;
    }

    void FitPlot(int plot) override {
        if (AppDesk().myWindow[plot]) SetWindowData(plot);  // not before the plot windows are made
    }

    void PlacePlot(int plot, double left, double top, double width, double height) override {
        SetWindow(plot, left, top, width, height);
    }
    void ShowSliders() override {
        for (int i = 0; i < kSliderCount; ++i) SetSlideValue(i, AppSession().parameter[i]);
    }
    void ShowButtons() override { ShowButtonsAndMarks(); }
    void OpenParameterDialog() override { DoParameterMenu(1); }
};

}  // namespace

void UseDesktopFrontEnd() {
    Session& app = AppSession();
    static Desktop desktop;  // stateless: it forwards to the windows
    app.front = &desktop;
    app.plots = &EnginePlots();
}

}  // namespace shell
