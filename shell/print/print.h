// Page setup and printing of a plot window.
//
// Each plot window gets a PrintInfo the first time Page Setup or Print is given for it;
// it keeps the window's page format for the life of the window, so the format chosen in
// Page Setup governs the window's later prints. Both sheets are window-modal on the plot
// window; the work after the user's answer happens in their done callbacks, called
// later from the event loop. A print job is always one page: the plot redrawn at its
// window's size (scaled onto the page), named after the window title.
#pragma once

#include "toolbox/print.h"
#include "toolbox/types.h"

namespace shell {

struct PrintInfo {
    toolbox::PMPrintSession session = nullptr;         // open from a command to its sheet's end
    toolbox::PMPageFormat pageFormat = nullptr;        // the window's page format, once made
    toolbox::PMPrintSettings printSettings = nullptr;  // the job under way, or null
    toolbox::PMSheetDoneProcPtr pageSetupDoneProc = nullptr;
    toolbox::PMSheetDoneProcPtr printDialogDoneProc = nullptr;
    toolbox::WindowRef window = nullptr;  // the window the record belongs to
};

// The Page Setup command for plot.
void DoPrintSet(int plot);
// The Print command for plot.
void doPrinting(int plot);

// Makes window's PrintInfo (no session, format or settings) and attaches it; status.
int CreatePrintInfoForWindow(toolbox::WindowRef window);
// window's PrintInfo, or null.
PrintInfo* GetPrintInfo(toolbox::WindowRef window);
// Opens a session for info and makes sure it has a valid page format; status.
int SetupPageFormatForPrinting(PrintInfo* info);
void PageSetupDoneProc(toolbox::PMPrintSession session, toolbox::WindowRef window, bool accepted);
void PrintDialogDoneProc(toolbox::PMPrintSession session, toolbox::WindowRef window, bool accepted);
// Prints the accepted job: one page, the plot of the window carrying the sheet; then
// releases the job's settings and session (the page format stays). Returns the status
// reported (0 when the job went through; a file printed to that cannot be written is
// warned about with its path and the reason instead of a status).
int DoPrintLoop(PrintInfo* info);
// Reports a status to the user: nothing for 0 and 128 (user cancelled), else the stop
// alert "Error format" formatted with the status.
void PostPrintingError(int status);

}  // namespace shell
