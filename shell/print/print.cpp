// Page setup and printing of a plot window.
#include "shell/print/print.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "alerts/alerts.h"
#include "shell/base/atomic_file.h"
#include "shell/export/export_plot.h"
#include "shell/plot/plot_record.h"
#include "toolbox/draw.h"
#include "toolbox/windows.h"

namespace shell {

// The two sheet callbacks.
const toolbox::PMSheetDoneProcPtr pageSetupDoneUPP = PageSetupDoneProc;
const toolbox::PMSheetDoneProcPtr printDialogDoneUPP = PrintDialogDoneProc;

namespace {

using namespace toolbox;

// A job printed to a file comes back as the document's bytes, written like every file
// the program writes: on failure the old file stays whole and the warning names the file
// and the reason (a status number would say neither). False when it failed.
bool WritePrintedFile(PMPrintSession session) {
    std::string path, bytes, why;
    if (!PMSessionTakePrintedFile(session, &path, &bytes)) return true;
    if (WriteFileAtomic(path, bytes, &why)) return true;
    WarningAlert("Can't write file", why);
    return false;
}

// The window property: one record per window, kept for the life of the window (plot
// windows live until the process ends, so the list is never destroyed: at exit it still
// holds the records, and a leak check finds them owned).
std::vector<PrintInfo*>& Records() {
    static auto* const records = new std::vector<PrintInfo*>;
    return *records;
}

// The record of the plot's window, made on first use; status -108 when there is none.
int GetRecord(int plot, PrintInfo** info) {
    CheckPlotNumber(plot);
    WindowRef w = AppDesk().myWindow[plot];
    *info = GetPrintInfo(w);
    if (*info == nullptr) {
        const int status = CreatePrintInfoForWindow(w);
        if (status != 0) return status;
        *info = GetPrintInfo(w);
    }
    return *info != nullptr ? 0 : kPMMemFullErr;
}

void ReleaseSession(PrintInfo* info) {
    if (info->session != nullptr) {
        PMRelease(info->session);
        info->session = nullptr;
    }
}

void ReleaseSettings(PrintInfo* info) {
    if (info->printSettings != nullptr) {
        PMReleasePrintSettings(info->printSettings);
        info->printSettings = nullptr;
    }
}

// The localized strings table of the program: the format of the printing error.
const char* LocalizedErrorFormat() { return "Error format %d"; }

}  // namespace

int CreatePrintInfoForWindow(WindowRef window) {
    if (window == nullptr) return kPMParamErr;
    auto* info = new (std::nothrow) PrintInfo;
    if (info == nullptr) return kPMMemFullErr;
    info->pageSetupDoneProc = pageSetupDoneUPP;
    info->printDialogDoneProc = printDialogDoneUPP;
    info->window = window;
    Records().push_back(info);
    return 0;
}

PrintInfo* GetPrintInfo(WindowRef window) {
    for (PrintInfo* info : Records())
        if (info->window == window) return info;
    return nullptr;
}

int SetupPageFormatForPrinting(PrintInfo* info) {
    PMPrintSession session = nullptr;
    int status = PMCreateSession(&session);
    if (status != 0) return status;
    if (info->pageFormat != nullptr) {
        status = PMSessionValidatePageFormat(session, info->pageFormat);
        if (status != 0) {
            PMRelease(session);
            return status;
        }
        info->session = session;
        return 0;
    }
    PMPageFormat format = nullptr;
    status = PMCreatePageFormat(&format);
    if (status != 0 || format == nullptr) {
        if (format != nullptr) PMReleasePageFormat(format);
        PMRelease(session);
        return status != 0 ? status : kPMGeneralError;
    }
    status = PMSessionDefaultPageFormat(session, format);
    if (status != 0) {
        PMReleasePageFormat(format);
        PMRelease(session);
        return status;
    }
    info->pageFormat = format;
    info->session = session;
    return 0;
}

void DoPrintSet(int plot) {
    PrintInfo* info = nullptr;
    int status = GetRecord(plot, &info);
    if (status == 0 && info->session != nullptr) return;  // a sheet of this window is up
    if (status == 0) status = SetupPageFormatForPrinting(info);
    if (status == 0)
        status =
            PMSessionUseSheets(info->session, AppDesk().myWindow[plot], info->pageSetupDoneProc);
    if (status == 0) status = PMSessionPageSetupDialog(info->session, info->pageFormat, nullptr);
    if (status == 0) return;  // the sheet is up; PageSetupDoneProc does the rest
    if (info != nullptr) ReleaseSession(info);
    PostPrintingError(status);
}

void PageSetupDoneProc(PMPrintSession, WindowRef window, bool) {
    PrintInfo* info = GetPrintInfo(window);
    if (info != nullptr) ReleaseSession(info);  // the page format, changed or not, stays
}

void doPrinting(int plot) {
    Desk& desk = AppDesk();
    PrintInfo* info = nullptr;
    int status = GetRecord(plot, &info);
    if (status == 0 && info->session != nullptr) return;  // a sheet of this window is up
    if (status == 0) status = SetupPageFormatForPrinting(info);
    PMPrintSettings settings = nullptr;
    if (status == 0) status = PMCreatePrintSettings(&settings);
    if (status == 0) {
        Str255 title;
        GetWTitle(desk.myWindow[plot], title);
        status = PMSetJobName(settings, title);
        if (status == 0) status = PMSessionDefaultPrintSettings(info->session, settings);
        if (status == 0) {
            info->printSettings = settings;
            settings = nullptr;
        }
    }
    if (status == 0) status = PMSetPageRange(info->printSettings, 1, 1);
    if (status == 0)
        status = PMSessionUseSheets(info->session, desk.myWindow[plot], info->printDialogDoneProc);
    if (status == 0)
        status =
            PMSessionPrintDialog(info->session, info->printSettings, info->pageFormat, nullptr);
    if (status == 0) return;  // the sheet is up; PrintDialogDoneProc does the rest
    if (settings != nullptr) PMReleasePrintSettings(settings);
    if (info != nullptr) {
        ReleaseSettings(info);
        ReleaseSession(info);
    }
    PostPrintingError(status);
}

void PrintDialogDoneProc(PMPrintSession, WindowRef window, bool accepted) {
    PrintInfo* info = GetPrintInfo(window);
    if (info == nullptr) return;
    if (accepted) {
        DoPrintLoop(info);
    } else {
        ReleaseSettings(info);
        ReleaseSession(info);
    }
}

int DoPrintLoop(PrintInfo* info) {
    PlotRecords& plots = AppPlotRecords();
    if (info == nullptr) return kPMParamErr;
    // The plot of the window that carries the sheet: the front window may have changed
    // while the sheet was up.
    const long plot = info->window != nullptr ? GetWRefCon(info->window) : -1;
    int status = 0;
    bool warned = false;  // the failure has had its own warning
    if (plot < 0 || plot >= plots.numberOfPlots || info->session == nullptr ||
        info->printSettings == nullptr || info->pageFormat == nullptr) {
        status = kPMParamErr;
    } else {
        PMPrintSession session = info->session;
        uint32_t first = 1, last = 1;
        status = PMGetFirstPage(info->printSettings, &first);
        if (status == 0) status = PMGetLastPage(info->printSettings, &last);
        if (status == 0) {
            if (last >= 2) last = 1;  // one page, whatever range was asked (all pages too)
            if (first > last) first = last;
            PMSetFirstPage(info->printSettings, first, false);
            PMSetLastPage(info->printSettings, last, false);
            status = PMSessionBeginDocument(session, info->printSettings, info->pageFormat);
        }
        if (status == 0) {
            int loopStatus = 0;
            const CGRect box = plots.pData[plot].plotCGRect;
            for (uint32_t page = first; page <= last && loopStatus == 0; ++page) {
                if (PMSessionError(session) != 0) break;
                loopStatus = PMSessionBeginPage(session, info->pageFormat, &box);
                if (loopStatus != 0) break;
                ContextRef ctx = nullptr;
                const int ctxStatus = PMSessionGetGraphicsContext(session, &ctx);
                if (ctxStatus == 0) {
                    CGContextBeginPage(ctx, &box);
                    DrawPlotPicture(int(plot), ctx);
                    CGContextEndPage(ctx);
                }
                const int endStatus = PMSessionEndPage(session);
                loopStatus = ctxStatus != 0 ? ctxStatus : endStatus;
            }
            const int endDoc = PMSessionEndDocument(session);
            status = loopStatus != 0 ? loopStatus : endDoc;
            if (status == 0 && !WritePrintedFile(session)) {
                status = kPMGeneralError;
                warned = true;
            }
        }
        if (status == 0) status = PMSessionError(session);
    }
    if (!warned) PostPrintingError(status);
    ReleaseSettings(info);
    ReleaseSession(info);
    return status;
}

void PostPrintingError(int status) {
    if (status == 0 || status == kPMCancel) return;
    char message[256];
    std::snprintf(message, sizeof message, LocalizedErrorFormat(), status);
    WarningAlert(message);
}

}  // namespace shell
