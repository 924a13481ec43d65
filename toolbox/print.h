// Printing: page-setup and print sheets, and the print job, on Qt's printer device.
//
// Three handles, as the printing manager the shell is written against:
//   - PMPageFormat: a window's page format (paper, orientation, margins); the shell keeps
//     one per window so that the format chosen in Page Setup governs its later prints.
//   - PMPrintSettings: one print job (a printer device: destination, output file, job
//     name, page range). Print to a PDF file works with no printer installed.
//   - PMPrintSession: from the start of one command to the end of its sheet; it carries
//     the sheet's parent window and done callback, and the job's drawing while printing.
// Every call returns a status: 0 for success, kPMCancel (128) when the user cancelled,
// kPMGeneralError for a failure of the printer device, kPMParamErr for a null handle.
//
// Sheets are window-modal on the parent window: the dialog call returns at once and the
// done callback is called later, from the event loop, with whether the user accepted.
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/types.h"

namespace toolbox {

struct PrintSession;
struct PageFormat;
struct PrintSettings;
using PMPrintSession = PrintSession*;
using PMPageFormat = PageFormat*;
using PMPrintSettings = PrintSettings*;

enum : int {
    kPMNoError = 0,
    kPMCancel = 128,
    kPMParamErr = -50,
    kPMMemFullErr = -108,
    kPMGeneralError = -30870,
};
// The last page of a job that prints all pages.
inline constexpr uint32_t kPMPrintAllPages = 0xFFFFFFFFu;

using PMSheetDoneProcPtr = void (*)(PMPrintSession session, WindowRef window, bool accepted);

int PMCreateSession(PMPrintSession* session);
int PMRelease(PMPrintSession session);  // also closes a sheet still up
int PMCreatePageFormat(PMPageFormat* format);
int PMReleasePageFormat(PMPageFormat format);
// Gives format the default page of the session's printer (A4 or Letter by locale, portrait).
int PMSessionDefaultPageFormat(PMPrintSession session, PMPageFormat format);
// Checks the format against the session's printer; sizes it cannot take fall back to the default.
int PMSessionValidatePageFormat(PMPrintSession session, PMPageFormat format);
int PMCreatePrintSettings(PMPrintSettings* settings);
int PMReleasePrintSettings(PMPrintSettings settings);
int PMSessionDefaultPrintSettings(PMPrintSession session, PMPrintSettings settings);
// Job name shown by the print system (a counted string).
int PMSetJobName(PMPrintSettings settings, const unsigned char* name);
void PMGetJobName(PMPrintSettings settings, unsigned char* name);
// The pages the print sheet offers, and the pages the job prints (first .. last).
int PMSetPageRange(PMPrintSettings settings, uint32_t minPage, uint32_t maxPage);
int PMGetFirstPage(PMPrintSettings settings, uint32_t* first);
int PMGetLastPage(PMPrintSettings settings, uint32_t* last);
int PMSetFirstPage(PMPrintSettings settings, uint32_t first, bool lock);
int PMSetLastPage(PMPrintSettings settings, uint32_t last, bool lock);

// Makes the session's dialogs sheets on window, calling done when a sheet closes.
int PMSessionUseSheets(PMPrintSession session, WindowRef window, PMSheetDoneProcPtr done);
// Shows the page-setup sheet on format; the user's choice is written into format.
int PMSessionPageSetupDialog(PMPrintSession session, PMPageFormat format, bool* accepted);
// Shows the print sheet for settings printed on format.
int PMSessionPrintDialog(PMPrintSession session, PMPrintSettings settings, PMPageFormat format,
                         bool* accepted);

// The job: a document of pages. Between BeginPage and EndPage the session's graphics
// context draws on the page. pageRect is the picture's box in drawing units (for a plot:
// its plotCGRect, the window's size); it is scaled to fit the page's printable area,
// centred, keeping its proportions. nullptr: one unit per point from the printable
// area's bottom-left corner.
int PMSessionBeginDocument(PMPrintSession session, PMPrintSettings settings, PMPageFormat format);
int PMSessionBeginPage(PMPrintSession session, PMPageFormat format, const CGRect* pageRect);
int PMSessionGetGraphicsContext(PMPrintSession session, ContextRef* ctx);
int PMSessionEndPage(PMPrintSession session);
int PMSessionEndDocument(PMPrintSession session);
// The first error of the session's job, or 0.
int PMSessionError(PMPrintSession session);
// After a job printed to a file (PDF): true, once, with the file the user chose and the
// finished document's bytes, which the caller writes (the toolbox writes no such file
// itself, so a failed write can leave the old file whole). False for a printer job.
bool PMSessionTakePrintedFile(PMPrintSession session, std::string* path, std::string* bytes);

// Test support and batch use.
// Print settings made from now on print to a PDF file at path (nullptr: the system's default).
void PMSetDefaultOutputPDF(const char* path);
// The page format's paper size in points and whether it is landscape.
void PMGetPaperSize(PMPageFormat format, double* widthPoints, double* heightPoints,
                    bool* landscape);
// Sets the paper (ISO A-series n, e.g. 5 for A5; 0 for Letter) and orientation, as a user would in the sheet.
void PMSetPaper(PMPageFormat format, int isoA, bool landscape);
// The sheet up on window (page setup or print), if any; answering it as the user would.
bool PMSheetIsUp(WindowRef window);
bool PMSheetIsWindowModal(WindowRef window);
void PMSheetAnswer(WindowRef window, bool accept);

}  // namespace toolbox
