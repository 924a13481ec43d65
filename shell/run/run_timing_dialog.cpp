// The run timing dialog.
#include <cmath>

#include "alerts/alerts.h"
#include "shell/base/dialog_toolkit.h"
#include "shell/base/resource_numbers.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "shell/run/run_timing.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"

namespace shell {
namespace {

enum : int16_t {
    kOK = 1,
    kCancel = 2,
    kDefaults = 3,
    kDuration = 5,
    kTimeStep = 7,
    kPlotInterval = 9,
    kAutomatic = 10,
    kFine = 11,
    kCoarse = 12,
};

void ShowTiming(toolbox::DialogRef dialog, int16_t select) {
    Session& s = AppSession();
    SetVarItem(dialog, kDuration, s.duration);
    SetVarItem(dialog, kTimeStep, s.dt);
    SetVarItem(dialog, kPlotInterval, s.dtPlot);
    toolbox::SelectDialogItemText(dialog, select, 0, 32767);
    CheckToDlog(dialog, kAutomatic, s.autoFlag);
    RadioGroup(dialog, s.hiResFlag ? kFine : kCoarse, kFine, kCoarse);
}

// While the user types: the automatic interval of the duration field, shown at once
// (left as it is while the field holds no number).
void ShowAutoInterval(toolbox::DialogRef dialog, bool fine) {
    Session& s = AppSession();
    double typed = 0;
    if (!ReadVarItem(dialog, kDuration, &typed)) return;
    s.dtPlot = AutoPlotInterval(typed, fine);
    SetVarItem(dialog, kPlotInterval, s.dtPlot);
}

// The first failing check warns and names the field to select; 0 when all pass.
int16_t ValidateTiming() {
    Session& s = AppSession();
    const TimingProblem problem = CheckRunTiming(s.duration, s.dt, s.dtPlot);
    if (!problem.message) return 0;
    WarningAlert(problem.message);
    if (problem.field == kPlotInterval) s.dtPlot = s.dt;  // the correction the message names
    return problem.field;
}

}  // namespace

void DoRunTiming() {
    PlotRecords& plots = AppPlotRecords();
    Session& s = AppSession();
    toolbox::DialogRef dialog = PutUpDialog(kRunTimingDialog);
    bool workAuto = s.autoFlag;
    bool workHiRes = s.hiResFlag;
    int16_t select = kDuration;

    // Cancel must leave the timing as it was, also a dtPlot recomputed while typing.
    const double oldDuration = s.duration, oldDt = s.dt, oldDtPlot = s.dtPlot;
    const bool oldAuto = s.autoFlag, oldHiRes = s.hiResFlag;

    int16_t itemHit = 0;
    bool show = true;
    for (;;) {
        if (show) ShowTiming(dialog, select);
        show = true;
        do {
            toolbox::ModalDialog(nullptr, &itemHit);
            switch (itemHit) {
            case kPlotInterval:
                CheckToDlog(dialog, kAutomatic, false);
                workAuto = false;
                break;
            case kDuration:
                if (workAuto) ShowAutoInterval(dialog, workHiRes);
                break;
            case kAutomatic:
                ToggleCheckBox(dialog, kAutomatic);
                workAuto = !workAuto;
                if (workAuto) ShowAutoInterval(dialog, workHiRes);
                break;
            case kFine:
                RadioGroup(dialog, kFine, kFine, kCoarse);
                if (workAuto) ShowAutoInterval(dialog, true);
                workHiRes = true;
                break;
            case kCoarse:
                RadioGroup(dialog, kCoarse, kFine, kCoarse);
                workHiRes = false;
                if (workAuto) ShowAutoInterval(dialog, false);
                break;
            default: break;
            }
        } while (itemHit > kDefaults || itemHit < kOK);
        toolbox::FlushEvents(toolbox::everyEvent, 0);

        if (itemHit == kCancel) {
            s.duration = oldDuration;
            s.dt = oldDt;
            s.dtPlot = oldDtPlot;
            s.autoFlag = oldAuto;
            s.hiResFlag = oldHiRes;
            break;  // the values the dialog opened with are the ones the program ran with
        }
        if (itemHit == kOK) {
            // A field that holds no number keeps the dialog up with what was typed. The
            // plot interval is only read when it is not computed from the duration.
            double newDuration = 0, newDt = 0, newDtPlot = s.dtPlot;
            if (!GetNumberField(dialog, kDuration, "Duration", &newDuration) ||
                !GetNumberField(dialog, kTimeStep, "Time step", &newDt) ||
                (!workAuto &&
                 !GetNumberField(dialog, kPlotInterval, "Plot interval", &newDtPlot))) {
                show = false;
                continue;
            }
            s.duration = newDuration;
            s.dt = newDt;
            s.dtPlot = newDtPlot;
            s.autoFlag = workAuto;
            s.hiResFlag = workHiRes;
            if (workAuto) {
                s.dtPlot = AutoPlotInterval(s.duration, workHiRes);
                SetVarItem(dialog, kPlotInterval, s.dtPlot);
            }
        } else {  // Defaults: the model's timing; the working flags stay as they are
            Model().SetRunTiming(AppSession());
            if (s.autoFlag) s.dtPlot = AutoPlotInterval(s.duration, s.hiResFlag);
            SetVarItem(dialog, kPlotInterval, s.dtPlot);
        }
        if (const int16_t bad = ValidateTiming()) {
            select = bad;
            continue;
        }
        if (itemHit == kOK) break;
    }
    toolbox::DisposeDialog(dialog);
    if (itemHit != kOK) return;

    for (int p = 0; p < plots.numberOfPlots; ++p) {
        if (!plots.pData[p].timeAxis) continue;  // shown or hidden alike
        RescaleTimeAxis(p, s.duration);
        AppSession().Front().FitPlot(p);
        ReDrawWindow(p);
    }
}
}  // namespace shell
