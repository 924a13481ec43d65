// The menu bar and the command table.
#include "shell/app/menus.h"

#include <iterator>

#include "alerts/alerts.h"
#include "shell/app/event_loop.h"
#include "shell/app/info_dialogs.h"
#include "shell/base/screen.h"
#include "shell/controls/controls.h"
#include "shell/controls/parameter_dialog.h"
#include "shell/export/export_plot.h"
#include "shell/export/save.h"
#include "shell/plot/drawing.h"
#include "shell/plot/plot_record.h"
#include "shell/print/print.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/run/run_timing.h"
#include "shell/windows/plot_adjust.h"
#include "shell/windows/readout.h"
#include "shell/windows/window_commands.h"
#include "shell/windows/windows.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace shell {
namespace {

SessionCommands& Commands() { return AppDesk().sessionCommands; }

// Commands that act on the front plot, and how they treat a front window that is a
// hidden plot and the absence of a front window.
enum class FrontUse { kFileCommand, kHide, kOther };

// The front-plot test: the plot in the front window (the plot behind the Controls window
// when that is in front), or -1 when the command must not run.
int FrontPlot(FrontUse use) {
    PlotRecords& plots = AppPlotRecords();
    toolbox::WindowRef front = PlotCommandWindow();
    if (!front) {
        if (use == FrontUse::kFileCommand) WarningAlert("No plot window selected");
        return -1;
    }
    long p = toolbox::GetWRefCon(front);
    if (p < 0 || p >= plots.numberOfPlots) {
        WarningAlert("Selected window is not a plot");
        return -1;
    }
    if (!plots.pData[p].visible) {
        if (use == FrontUse::kFileCommand) WarningAlert("Front window is not active for plotting");
        if (use != FrontUse::kHide) return -1;
    }
    return static_cast<int>(p);
}

void HideFrontPlot() {
    // With the Controls window in front there is nothing the user chose to hide: the plot
    // behind it is not the one in sight.
    if (toolbox::FrontWindow() == AppDesk().controlWindow) return;
    int p = FrontPlot(FrontUse::kHide);
    if (p < 0) return;
    HidePlot(p);
}

void DoFileMenu(int item) {
    if (item == kFileHide) {
        HideFrontPlot();
        return;
    }
    if (item == kFileQuit) {
        quitAppEventHandler();
        return;  // the quit was cancelled
    }
    int p;
    switch (item) {
    case kFileNew:
    case kFileOpen:
    case kFileSaveSession:
    case kFileSaveSessionAs:
        if (Commands().fileCommand) Commands().fileCommand(Commands().user, item);
        break;
    case kFileSave:
        if ((p = FrontPlot(FrontUse::kFileCommand)) >= 0) mySaveAsCommand(p);
        break;
    case kFilePageSetup:
        if ((p = FrontPlot(FrontUse::kFileCommand)) >= 0) DoPrintSet(p);
        break;
    case kFilePrint:
        if ((p = FrontPlot(FrontUse::kFileCommand)) >= 0) doPrinting(p);
        break;
    case kFileExportTrialRecord: DoExportTrialRecord(); break;
    default:
        if (item >= kFileExportFirst && item <= kFileExportLast &&
            (p = FrontPlot(FrontUse::kFileCommand)) >= 0)
            DoExportCommand(p, kExportPNG1x + (item - kFileExportFirst));
        break;
    }
}

void DemoMode() {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    desk.inDemoMode = !desk.inDemoMode;
    desk.CWOffSet = desk.inDemoMode ? 0 : kControlWindowOffset;
    if (desk.myMenus[kPlotMenuIndex])
        toolbox::CheckMenuItem(desk.myMenus[kPlotMenuIndex], kPlotDemoMode, desk.inDemoMode);
    Model().ArrangeWindows(AppSession());
    for (int p = plots.numberOfPlots - 1; p >= 0; --p) {
        if (!plots.pData[p].visible) continue;
        ReDrawWindow(p);
        if (desk.inDemoMode) toolbox::SelectWindow(desk.myWindow[p]);
    }
}

}  // namespace

void SetSessionCommands(const SessionCommands& commands) { Commands() = commands; }

bool SessionMayQuit() { return !Commands().mayQuit || Commands().mayQuit(Commands().user); }

void SetUpMenus() {
    PlotRecords& plotRecords = AppPlotRecords();
    Desk& desk = AppDesk();
    const int16_t ids[kMenuCount] = {kInfoMenu,   kFileMenu, kEditMenu,  kParametersMenu,
                                     kActionMenu, kPlotMenu, kWindowMenu};
    for (int i = 0; i < kMenuCount; ++i) desk.myMenus[i] = toolbox::GetMenu(ids[i]);
    Str255 demo;
    TextCopy("Demo Mode", demo);
    toolbox::InsertMenuItem(desk.myMenus[kPlotMenuIndex], demo, kPlotDemoMode - 1);
    // A mode: it shows its mark (unchecked) from the start, as after it has been left.
    toolbox::CheckMenuItem(desk.myMenus[kPlotMenuIndex], kPlotDemoMode, desk.inDemoMode);
    // Help (menu 128) ends the menu bar, as on every Linux desktop.
    for (int i = 0; i < kMenuCount; ++i)
        if (i != kInfoMenuIndex) toolbox::InsertMenu(desk.myMenus[i], 0);
    toolbox::InsertMenu(desk.myMenus[kInfoMenuIndex], 0);
    for (int p = 0; p < plotRecords.numberOfPlots; ++p) {
        toolbox::InsertMenuItem(desk.myMenus[kWindowMenuIndex], plotRecords.pData[p].title,
                                static_cast<int16_t>(kPlotListFirst - 1 + p));
        if (plotRecords.pData[p].visible)
            toolbox::DisableMenuItem(desk.myMenus[kWindowMenuIndex], kPlotListFirst + p);
    }
    // The Controls window can always be brought back, minimised or behind the plots.
    Str255 text;
    TextCopy("-", text);
    toolbox::AppendMenuItemText(desk.myMenus[kWindowMenuIndex], text);
    TextCopy("Controls", text);
    toolbox::AppendMenuItemText(desk.myMenus[kWindowMenuIndex], text);
    for (int k = 1; k <= kModelButtons; ++k)
        toolbox::CheckMenuItem(desk.myMenus[kActionMenuIndex], k, AppSession().button[k]);
    toolbox::DrawMenuBar();
}

void DoMenu(long menuChoice) {
    const int menu = static_cast<int>((menuChoice >> 16) & 0xFFFF);
    const int item = static_cast<int>(menuChoice & 0xFFFF);
    int p;
    switch (menu) {
    case kInfoMenu:
        if (item == 1)
            DoInformationDialog();
        else if (item == 2)
            DoTopicsDialog();
        else if (item == kInfoUserManual)
            DoUserManual();
        break;
    case kFileMenu: DoFileMenu(item); break;
    case kEditMenu:
        if (item == kEditClear && (p = FrontPlot(FrontUse::kOther)) >= 0) ClearPlot(p);
        break;
    case kParametersMenu: DoParameterMenu(item); break;
    case kActionMenu: DoActionMenu(item); break;
    case kWindowMenu: DoWindowMenu(item); break;
    case kPlotMenu: DoPlotMenu(item); break;
    case kRecentMenuId:
        if (Commands().openRecent) Commands().openRecent(Commands().user, item);
        break;
    default: break;  // 0: nothing was chosen
    }
    toolbox::HiliteMenu(0);
}

void DoPlotMenu(int item) {
    Desk& desk = AppDesk();
    int p;
    switch (item) {
    case kPlotRun:
        // The run is stopped from the Controls window: a minimised one comes back.
        if (desk.controlWindow && toolbox::IsWindowCollapsed(desk.controlWindow))
            toolbox::ShowWindow(desk.controlWindow);
        RunSimulation(AppSession());
        break;
    case kPlotRunTiming: DoRunTiming(); break;
    case kPlotFindPoint:
        if ((p = FrontPlot(FrontUse::kOther)) >= 0) FindPoint(p);
        break;
    case kPlotZoomIn:
        if ((p = FrontPlot(FrontUse::kOther)) >= 0) ZoomIn(p);
        break;
    case kPlotAdjust:
        if ((p = FrontPlot(FrontUse::kOther)) >= 0) PlotAdjust(p);
        break;
    case kPlotNotes: DoNotesDialog(); break;
    case kPlotDemoMode: DemoMode(); break;
    default: break;
    }
}

void DoPlotContextMenu(int plot, toolbox::Point global) {
    Desk& desk = AppDesk();
    // The commands that act on one plot, offered where the user clicked; the quick
    // adjustments of Shift- and option-clicks in a submenu, for desktops whose window
    // manager takes those clicks.
    struct Entry {
        const char* text;
        int menu, item;
    };
    static const Entry entries[] = {
        {"Adjust Plot...", kPlotMenu, kPlotAdjust},
        {"Find Point", kPlotMenu, kPlotFindPoint},
        {"Zoom In", kPlotMenu, kPlotZoomIn},
        {"Quick Adjust", 0, 0},  // the submenu
        {"True Ratio", kWindowMenu, kWindowTrueRatio},
        {"Clear Plot", kEditMenu, kEditClear},
        {"Save Plot Data...", kFileMenu, kFileSave},
        {"Export PNG (2x)...", kFileMenu, kFileExportFirst + 1},
        {"Print...", kFileMenu, kFilePrint},
        {"Hide Window", kFileMenu, kFileHide},
    };
    constexpr int16_t kQuickAdjustItem = 4;
    struct Adjust {
        const char* text;
        void (*step)(int plot);
    };
    static const Adjust adjusts[] = {
        {"Move Up", MoveUp},        {"Move Down", MoveDown},       {"Move Left", MoveLeft},
        {"Move Right", MoveRight},  {"Halve y Range", yExpand},    {"Double y Range", yContract},
        {"Halve x Range", xExpand}, {"Double x Range", xContract},
    };
    toolbox::MenuRef& popup = desk.plotContextMenu;
    if (!popup) {
        Str255 title;
        TextCopy("Plot", title);
        popup = toolbox::NewMenu(kContextMenuId, title);
        for (const Entry& e : entries) {
            Str255 text;
            TextCopy(e.text, text);
            toolbox::AppendMenuItemText(popup, text);
        }
        TextCopy("Quick Adjust", title);
        toolbox::MenuRef quick = toolbox::NewMenu(kQuickAdjustMenuId, title);
        for (const Adjust& a : adjusts) {
            Str255 text;
            TextCopy(a.text, text);
            toolbox::AppendMenuItemText(quick, text);
        }
        toolbox::SetItemSubmenu(popup, kQuickAdjustItem, quick);
    }
    toolbox::SelectWindow(desk.myWindow[plot]);  // the commands act on the front window
    const int32_t choice = toolbox::PopUpMenuSelect(popup, global);
    const int menu = (choice >> 16) & 0xFFFF;
    const int item = choice & 0xFFFF;
    if (menu == kQuickAdjustMenuId) {
        if (item >= 1 && item <= static_cast<int>(std::size(adjusts)) &&
            AppPlotRecords().pData[plot].visible)
            adjusts[item - 1].step(plot);
        return;
    }
    if (item < 1 || item > static_cast<int>(std::size(entries)) || item == kQuickAdjustItem) return;
    const Entry& e = entries[item - 1];
    DoMenu((static_cast<long>(e.menu) << 16) | e.item);
}

}  // namespace shell
