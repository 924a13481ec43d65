// The plot adjust dialog.
#include "shell/windows/plot_adjust.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "shell/base/dialog_toolkit.h"
#include "shell/base/resource_numbers.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace shell {
namespace {

enum : int16_t {
    kApply = 1,
    kCancel = 2,
    kDefaults = 3,
    kLeft = 7,
    kXOrigin = 9,
    kRight = 11,
    kXTick = 13,
    kXLabel = 15,
    kBottom = 17,
    kYOrigin = 19,
    kTop = 21,
    kYTick = 23,
    kYLabel = 25,
    kTitle = 28,
    kTextSize = 30,
    kTimeAxis = 31,
};

void ShowRecord(toolbox::DialogRef dialog, const PlotRecord& pd) {
    SetVarItem(dialog, kLeft, pd.leftLimit);
    SetVarItem(dialog, kXOrigin, pd.xOrigin);
    SetVarItem(dialog, kRight, pd.rightLimit);
    SetVarItem(dialog, kXTick, pd.xTickSpacing);
    SetVarText(dialog, kXLabel, pd.xLabel);
    SetVarItem(dialog, kBottom, pd.bottomLimit);
    SetVarItem(dialog, kYOrigin, pd.yOrigin);
    SetVarItem(dialog, kTop, pd.topLimit);
    SetVarItem(dialog, kYTick, pd.yTickSpacing);
    SetVarText(dialog, kYLabel, pd.yLabel);
    SetVarText(dialog, kTitle, pd.title);
    SetVarItem(dialog, kTextSize, pd.textSize);
    toolbox::SelectDialogItemText(dialog, AppDesk().sItem, 0, 32767);
    CheckToDlog(dialog, kTimeAxis, pd.timeAxis);
}

// Whole points, truncated toward zero; a value no int32 holds (or not a number) keeps
// the old size rather than overflowing the conversion.
int32_t FontSizeOf(double value, int32_t old) {
    if (!(value > -2147483649.0 && value < 2147483648.0)) return old;
    return static_cast<int32_t>(value);
}

// Takes the dialog's values into the record, or none of them: a number field that holds
// no number warns naming it and is selected, and false is returned.
bool ReadRecord(toolbox::DialogRef dialog, PlotRecord& pd) {
    struct Field {
        int16_t item;
        const char* name;
        double* into;
    };
    double left, xOrigin, right, xTick, bottom, yOrigin, top, yTick, size;
    const Field fields[] = {
        {kLeft, "Left limit", &left},       {kXOrigin, "y axis at x", &xOrigin},
        {kRight, "Right limit", &right},    {kXTick, "x tick spacing", &xTick},
        {kBottom, "Bottom limit", &bottom}, {kYOrigin, "x axis at y", &yOrigin},
        {kTop, "Top limit", &top},          {kYTick, "y tick spacing", &yTick},
        {kTextSize, "Text size", &size},
    };
    for (const Field& f : fields)
        if (!GetNumberField(dialog, f.item, f.name, f.into)) return false;
    pd.leftLimit = left;
    pd.xOrigin = xOrigin;
    pd.rightLimit = right;
    pd.xTickSpacing = xTick;
    GetVarText(dialog, kXLabel, pd.xLabel);
    pd.bottomLimit = bottom;
    pd.yOrigin = yOrigin;
    pd.topLimit = top;
    pd.yTickSpacing = yTick;
    pd.textSize = FontSizeOf(size, pd.textSize);
    GetVarText(dialog, kYLabel, pd.yLabel);
    GetVarText(dialog, kTitle, pd.title);
    return true;
}

// The plot's Window menu item is enabled exactly while the plot is hidden.
void MarkWindowMenuItem(int plot) {
    toolbox::MenuRef windowMenu = AppDesk().myMenus[kWindowMenuIndex];
    if (!windowMenu) return;
    const int item = plot + kPlotListFirst;
    if (AppPlotRecords().pData[plot].visible)
        toolbox::DisableMenuItem(windowMenu, item);
    else
        toolbox::EnableMenuItem(windowMenu, item);
}

}  // namespace

void RetitlePlot(int plot) {
    Desk& desk = AppDesk();
    const PlotRecord& pd = AppPlotRecords().pData[plot];
    if (desk.myWindow[plot]) toolbox::SetWTitle(desk.myWindow[plot], pd.title);
    toolbox::MenuRef windowMenu = desk.myMenus[kWindowMenuIndex];
    if (!windowMenu) return;
    toolbox::DeleteMenuItem(windowMenu, plot + kPlotListFirst);
    toolbox::InsertMenuItem(windowMenu, pd.title, plot + kPlotListFirst - 1);
    MarkWindowMenuItem(plot);  // a new item starts enabled; keep it as the plot is
}

void PlotAdjust(int plot) {
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    PlotRecord& pd = AppPlotRecords().pData[plot];
    // Cancel, Escape and the close box leave the record as it was when the dialog opened:
    // the time-axis box and the defaults only change it for good with OK.
    const PlotRecord opened = pd;
    toolbox::DialogRef dialog = PutUpDialog(kPlotAdjustDialog);
    desk.sItem = kLeft;
    int16_t itemHit = 0;
    bool show = true;
    for (;;) {
        if (show) ShowRecord(dialog, pd);
        show = true;
        do {
            toolbox::ModalDialog(nullptr, &itemHit);
            if (itemHit == kTimeAxis) {
                ToggleCheckBox(dialog, kTimeAxis);
                pd.timeAxis = !pd.timeAxis;
                if (pd.timeAxis) {
                    pd.leftLimit = 0;
                    pd.rightLimit = AppSession().duration;
                    SetVarItem(dialog, kLeft, pd.leftLimit);
                    SetVarItem(dialog, kRight, pd.rightLimit);
                }
            }
        } while (itemHit < kApply || itemHit > kDefaults);

        if (itemHit == kCancel) {
            pd = opened;
            break;
        }
        if (itemHit == kApply) {
            // Values are judged before they are kept: a refused apply leaves the record
            // as it was, and the dialog goes on with what was typed.
            const PlotRecord before = pd;
            if (!ReadRecord(dialog, pd)) {
                show = false;
                continue;
            }
            if (CheckPlotData(plot)) {
                pd = before;
                show = false;
                toolbox::SelectDialogItemText(dialog, desk.sItem, 0, 32767);
                continue;
            }
            RetitlePlot(plot);
            break;
        }
        // Defaults: the dialog does not show or hide the window, so the record keeps
        // saying what the window does.
        const bool shown = pd.visible;
        Model().SetPlotData(AppSession(), plot);
        pd.visible = shown;
        CheckPlotData(plot);
    }
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    toolbox::DisposeDialog(dialog);
    if (itemHit != kApply) return;
    SetWindowData(plot);
    ReDrawWindow(plot);
    MarkWindowMenuItem(plot);
}

}  // namespace shell
