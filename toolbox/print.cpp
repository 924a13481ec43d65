// Printing on Qt: page formats are QPageLayouts, a print job is a QPrinter, and the
// sheets are QPageSetupDialog and QPrintDialog, window-modal on the plot window, their
// answers delivered through queued calls (always later, from the event loop).
//
// Index:
//   [SECTION] Records behind the handles
//   [SECTION] Sessions and sheets: bookkeeping
//   [SECTION] Sessions, page formats and print settings
//   [SECTION] Job name and page range
//   [SECTION] The page-setup and print sheets
//   [SECTION] Document and pages
//   [SECTION] Paper, output file and sheet state (tests and callers)
#include "toolbox/print.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/draw.h"
#include "toolbox/draw_qt.h"
#include "toolbox/internal.h"

namespace toolbox {

// [SECTION] Records behind the handles

struct PageFormat {
    // Invalid in a new format until PMSessionDefaultPageFormat, PMSessionValidatePageFormat or
    // another call fills it.
    QPageLayout layout;
};

struct PrintSettings {
    // Owned here and used by the print sheet and the job, so the settings must outlive both.
    std::unique_ptr<QPrinter> printer;
    QString jobName;
    // The limits offered by the print sheet, not the pages chosen.
    uint32_t minPage = 1, maxPage = kPMPrintAllPages;
    // The pages chosen. PMSessionBeginPage does not look at them; the caller reads them and draws
    // only those pages.
    uint32_t first = 1, last = kPMPrintAllPages;
};

// One print session: the sheet now shown or last shown, and the job being drawn. Formats and
// settings are only pointed to and stay the caller's to release. Live finds a session by its
// address in the Sessions list, which lets queued answers notice that it is gone.
struct PrintSession {
    Window* window = nullptr;
    PMSheetDoneProcPtr done = nullptr;
    // Turns null by itself when Qt deletes the dialog.
    QPointer<QDialog> dialog;
    std::unique_ptr<QPrinter> setupPrinter;  // the page-setup sheet's device
    PageFormat* sheetFormat = nullptr;       // the format the page-setup sheet edits
    // Stays set after the sheet closes; PMSessionBeginDocument takes it as the sign that the
    // printer already has its page layout.
    PrintSettings* sheetSettings = nullptr;  // the settings the print sheet edits
    // Makes sure a sheet's answer is delivered once, whether it comes from the dialog or from
    // PMSheetAnswer.
    bool answered = false;
    // The job.
    PrintSettings* job = nullptr;
    QPainter painter;
    ContextRef ctx = nullptr;
    // The printer opens the first page itself, so newPage is called only when this is above 0.
    int pagesBegun = 0;
    int error = 0;
    // Printing to a file: the job goes to a scratch file, and its bytes wait for the
    // shell, which writes them to the file the user chose (shell/base/atomic_file.h).
    QString fileTarget;      // the file the user chose, empty when printing to a printer
    QString scratchFile;     // where the printer device writes meanwhile
    std::string printedPdf;  // the finished document, until PMSessionTakePrintedFile
    // True while printedPdf holds a finished document that has not been taken.
    bool printedToFile = false;
};

// [SECTION] Sessions and sheets: bookkeeping

namespace {

QString& DefaultOutputPDF() {
    static QString path;
    return path;
}

std::vector<PrintSession*>& Sessions() {
    static std::vector<PrintSession*> sessions;
    return sessions;
}

// Compares addresses without reading through s, so it may be asked about a session already
// deleted.
bool Live(PrintSession* s) {
    auto& v = Sessions();
    return std::find(v.begin(), v.end(), s) != v.end();
}

// Once answered, a sheet no longer counts as up, even though its done call may still be waiting in
// the event loop.
PrintSession* SheetOn(WindowRef w) {
    for (PrintSession* s : Sessions())
        if (s->window == w && s->dialog && !s->answered) return s;
    return nullptr;
}

QPageLayout DefaultLayout() {
    QPrinter printer(QPrinter::HighResolution);
    return printer.pageLayout();
}

// May be called when no page is open. The context draws through the session's painter, so it is
// released before that painter ends.
void CloseContext(PrintSession* s) {
    if (s->ctx != nullptr) {
        ReleaseContext(s->ctx);
        s->ctx = nullptr;
    }
}

// The layout the user has set in a page-setup dialog: the dialog applies it to its
// printer only from exec(), never when shown as a sheet, so it is read from its fields.
bool LayoutFromPageSetup(QDialog* dialog, QPageLayout* layout) {
    // These are the object names inside Qt's own dialog. If a field is not found, the function
    // returns false and the caller keeps its old layout.
    auto* sizeCombo = dialog->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* unitCombo = dialog->findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
    auto* left = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"));
    auto* right = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("rightMargin"));
    auto* top = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("topMargin"));
    auto* bottom = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("bottomMargin"));
    if (!sizeCombo || !unitCombo || !landscape || !left || !right || !top || !bottom) return false;
    // The margins and a custom size are both read in this unit.
    const auto unit = unitCombo->currentData().value<QPageLayout::Unit>();
    QPageSize size = sizeCombo->currentData().value<QPageSize>();
    const auto orientation =
        landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    if (!size.isValid()) {  // "Custom": the width and height fields, as seen on the page
        auto* w = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
        auto* h = dialog->findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
        if (!w || !h) return false;
        QSizeF s(w->value(), h->value());
        // A page size is stored upright and the layout turns it. Landscape fields of 297 by 210
        // therefore become 210 by 297 here.
        if (orientation == QPageLayout::Landscape) s.transpose();
        size = QPageSize(s, QPageSize::Unit(unit));
    }
    *layout =
        QPageLayout(size, orientation,
                    QMarginsF(left->value(), top->value(), right->value(), bottom->value()), unit);
    // The layout has been written even when this is false, so callers pass a local one and copy it
    // on success.
    return layout->isValid();
}

void Answer(PrintSession* s, bool accepted) {
    if (s->answered) return;
    // Set before hiding, so a finished signal that arrives afterwards is ignored by the sheet's
    // handler.
    s->answered = true;
    if (s->dialog) s->dialog->hide();
    // Waits for the event loop, because this may be running inside the dialog's own signal and the
    // caller may not expect done yet. The session can be released in between, hence the Live
    // check.
    QTimer::singleShot(0, [s, accepted] {
        if (!Live(s)) return;
        if (s->dialog) s->dialog->deleteLater();
        // Comes last: done may release the session or open another sheet, so s is not used after
        // it.
        if (s->done != nullptr) s->done(s, s->window, accepted);
    });
}

// Null when no window was given or it is no longer one of ours; the sheet then has no parent.
QWidget* ParentWidget(PrintSession* s) {
    return s->window != nullptr && IsOurWindow(s->window) ? static_cast<QWidget*>(s->window->frame)
                                                          : nullptr;
}

void ShowSheet(PrintSession* s, QDialog* dialog) {
    dialog->setWindowModality(ParentWidget(s) != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    s->dialog = dialog;
    // Clears the answer of an earlier sheet before the new one can send its own.
    s->answered = false;
    // Returns at once; the result comes through the finished signal.
    dialog->open();
}

}  // namespace

// [SECTION] Sessions, page formats and print settings

int PMCreateSession(PMPrintSession* session) {
    if (session == nullptr) return kPMParamErr;
    *session = new PrintSession;
    Sessions().push_back(*session);
    return kPMNoError;
}

int PMRelease(PMPrintSession s) {
    // A second release of the same session is refused, since it has left the list.
    if (s == nullptr || !Live(s)) return kPMParamErr;
    auto& v = Sessions();
    // Leaving the list first makes a queued answer for this session do nothing.
    v.erase(std::find(v.begin(), v.end(), s));
    CloseContext(s);
    if (s->painter.isActive()) s->painter.end();
    if (s->dialog) {
        // The finished handler holds s, so it must be cut off before s is deleted.
        s->dialog->disconnect();
        s->dialog->hide();
        s->dialog->deleteLater();
    }
    delete s;
    return kPMNoError;
}

int PMCreatePageFormat(PMPageFormat* format) {
    if (format == nullptr) return kPMParamErr;
    *format = new PageFormat;
    return kPMNoError;
}

int PMReleasePageFormat(PMPageFormat format) {
    delete format;
    return kPMNoError;
}

int PMSessionDefaultPageFormat(PMPrintSession s, PMPageFormat format) {
    if (s == nullptr || format == nullptr) return kPMParamErr;
    format->layout = DefaultLayout();
    return kPMNoError;
}

int PMSessionValidatePageFormat(PMPrintSession s, PMPageFormat format) {
    if (s == nullptr || format == nullptr) return kPMParamErr;
    // A valid layout is kept as it is; only an unset one gets the default.
    if (!format->layout.isValid()) format->layout = DefaultLayout();
    return kPMNoError;
}

int PMCreatePrintSettings(PMPrintSettings* settings) {
    if (settings == nullptr) return kPMParamErr;
    auto* ps = new PrintSettings;
    ps->printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    *settings = ps;
    return kPMNoError;
}

int PMReleasePrintSettings(PMPrintSettings settings) {
    for (PrintSession* s : Sessions()) {
        // The painter draws on the printer these settings own, so it has to end before the delete
        // below destroys that printer.
        if (s->job == settings) {
            CloseContext(s);
            if (s->painter.isActive()) s->painter.end();
            s->job = nullptr;
        }
        // The print sheet's handler tests this pointer before it uses the printer it captured.
        if (s->sheetSettings == settings) s->sheetSettings = nullptr;
    }
    delete settings;
    return kPMNoError;
}

int PMSessionDefaultPrintSettings(PMPrintSession s, PMPrintSettings settings) {
    if (s == nullptr || settings == nullptr) return kPMParamErr;
    // Only the chosen pages are reset; the limits and the job name stay.
    settings->first = 1;
    settings->last = kPMPrintAllPages;
    // A default path turns the output to PDF whether or not a printer is installed. Without one, a
    // real printer's settings are left alone.
    if (!DefaultOutputPDF().isEmpty()) {
        settings->printer->setOutputFormat(QPrinter::PdfFormat);
        settings->printer->setOutputFileName(DefaultOutputPDF());
    } else if (settings->printer->outputFormat() == QPrinter::PdfFormat &&
               settings->printer->outputFileName().isEmpty()) {
        // No printer installed: the print sheet offers printing to a file.
        settings->printer->setOutputFileName(QDir::home().filePath(QStringLiteral("print.pdf")));
    }
    return kPMNoError;
}

// [SECTION] Job name and page range

int PMSetJobName(PMPrintSettings settings, const unsigned char* name) {
    if (settings == nullptr || name == nullptr) return kPMParamErr;
    // Kept here as well as in the printer: PMGetJobName reads it, and PMSessionBeginDocument sets
    // it on the printer again.
    settings->jobName = FromCounted(name);
    settings->printer->setDocName(settings->jobName);
    return kPMNoError;
}

void PMGetJobName(PMPrintSettings settings, unsigned char* name) {
    ToCounted(settings != nullptr ? settings->jobName : QString(), name);
}

int PMSetPageRange(PMPrintSettings settings, uint32_t minPage, uint32_t maxPage) {
    if (settings == nullptr) return kPMParamErr;
    // Sets the limits only; first and last are not adjusted to them.
    settings->minPage = minPage;
    settings->maxPage = maxPage;
    return kPMNoError;
}

int PMGetFirstPage(PMPrintSettings settings, uint32_t* first) {
    if (settings == nullptr || first == nullptr) return kPMParamErr;
    *first = settings->first;
    return kPMNoError;
}

int PMGetLastPage(PMPrintSettings settings, uint32_t* last) {
    if (settings == nullptr || last == nullptr) return kPMParamErr;
    *last = settings->last;
    return kPMNoError;
}

int PMSetFirstPage(PMPrintSettings settings, uint32_t first, bool) {
    if (settings == nullptr) return kPMParamErr;
    // Stored as given, without comparing it to the limits; the unnamed flag has no effect.
    settings->first = first;
    return kPMNoError;
}

int PMSetLastPage(PMPrintSettings settings, uint32_t last, bool) {
    if (settings == nullptr) return kPMParamErr;
    settings->last = last;
    return kPMNoError;
}

// [SECTION] The page-setup and print sheets

int PMSessionUseSheets(PMPrintSession s, WindowRef window, PMSheetDoneProcPtr done) {
    if (s == nullptr) return kPMParamErr;
    // Call this before opening a sheet, which takes its parent from window. done may be null, and
    // then no answer is reported.
    s->window = window;
    s->done = done;
    return kPMNoError;
}

int PMSessionPageSetupDialog(PMPrintSession s, PMPageFormat format, bool* accepted) {
    if (s == nullptr || format == nullptr) return kPMParamErr;
    // The sheet is still open when this function returns, so this is always false; the real answer
    // goes to done.
    if (accepted != nullptr) *accepted = false;
    // The dialog works on a printer of its own, so the format changes only when the sheet is
    // accepted.
    s->setupPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    s->setupPrinter->setPageLayout(format->layout);
    s->sheetFormat = format;
    auto* dialog = new QPageSetupDialog(s->setupPrinter.get(), ParentWidget(s));
    QObject::connect(dialog, &QDialog::finished, dialog, [s, dialog](int result) {
        if (s->answered) return;
        bool ok = result == QDialog::Accepted;
        if (ok && s->sheetFormat != nullptr) {
            QPageLayout chosen;
            // If the fields cannot be read the format stays as it was, and the acceptance is still
            // passed on.
            if (LayoutFromPageSetup(dialog, &chosen)) s->sheetFormat->layout = chosen;
        }
        Answer(s, ok);
    });
    ShowSheet(s, dialog);
    return kPMNoError;
}

int PMSessionPrintDialog(PMPrintSession s, PMPrintSettings settings, PMPageFormat format,
                         bool* accepted) {
    if (s == nullptr || settings == nullptr || format == nullptr) return kPMParamErr;
    if (accepted != nullptr) *accepted = false;
    QPrinter* printer = settings->printer.get();
    printer->setPageLayout(format->layout);
    s->sheetSettings = settings;
    auto* dialog = new QPrintDialog(printer, ParentWidget(s));
    // Qt takes the limits as int, so a larger value is cut: 0xffffffff becomes 2147483647 instead
    // of turning negative.
    const int maxPage = settings->maxPage > 0x7fffffffu ? 0x7fffffff : int(settings->maxPage);
    dialog->setMinMax(int(std::min<uint32_t>(settings->minPage, 0x7fffffffu)), maxPage);
    // A range is offered only when there can be more than one page.
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, maxPage > 1);
    dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    QObject::connect(dialog, &QDialog::finished, dialog, [s, printer](int result) {
        if (s->answered) return;
        // Cancelling, or accepting without a page range, leaves first and last as they were.
        if (result == QDialog::Accepted && s->sheetSettings != nullptr) {
            // The dialog has written its choices into the printer; take its pages.
            if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
                s->sheetSettings->first = uint32_t(printer->fromPage());
                s->sheetSettings->last = uint32_t(printer->toPage());
            }
        }
        Answer(s, result == QDialog::Accepted);
    });
    ShowSheet(s, dialog);
    return kPMNoError;
}

// [SECTION] Document and pages

namespace {

// Ends a job printed to a file: takes the scratch file's bytes when the job went well,
// removes the scratch file and points the printer at the user's file again. False when
// the bytes could not be read back.
bool FinishFileJob(PrintSession* s, bool keep) {
    // An empty target means the job went to a printer, so there is nothing to collect.
    if (s->fileTarget.isEmpty()) return true;
    bool ok = true;
    if (keep) {
        // The painter must have ended by now, or the document would be incomplete;
        // PMSessionEndDocument sees to that.
        QFile done(s->scratchFile);
        ok = done.open(QIODevice::ReadOnly);
        if (ok) {
            const QByteArray bytes = done.readAll();
            ok = done.error() == QFileDevice::NoError;
            s->printedPdf.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
        }
        // After a read error this stays false, so partial bytes are not handed out.
        s->printedToFile = ok;
    }
    // Removed whether or not the job succeeded; what is wanted is already in memory.
    QFile::remove(s->scratchFile);
    s->scratchFile.clear();
    // Without this, the next job with these settings would take the removed scratch file for the
    // user's choice. fileTarget itself is kept for PMSessionTakePrintedFile.
    if (s->job != nullptr) s->job->printer->setOutputFileName(s->fileTarget);
    return ok;
}

}  // namespace

bool PMSessionTakePrintedFile(PMPrintSession s, std::string* path, std::string* bytes) {
    if (s == nullptr || !s->printedToFile) return false;
    // The document is handed over once; a second call returns false. Both output pointers must be
    // valid.
    s->printedToFile = false;
    *path = QFile::encodeName(s->fileTarget).toStdString();
    bytes->swap(s->printedPdf);
    s->printedPdf.clear();
    return true;
}

int PMSessionBeginDocument(PMPrintSession s, PMPrintSettings settings, PMPageFormat format) {
    if (s == nullptr || settings == nullptr || format == nullptr) return kPMParamErr;
    QPrinter* printer = settings->printer.get();
    // What the print sheet set on the paper wins over the window's format for this job.
    if (!s->sheetSettings) printer->setPageLayout(format->layout);
    printer->setDocName(settings->jobName);
    // Puts the origin at the printable area's corner, which PMSessionBeginPage counts on.
    printer->setFullPage(false);
    s->job = settings;
    s->pagesBegun = 0;
    s->error = 0;
    // A document from an earlier job that was not taken is dropped here.
    s->printedToFile = false;
    s->printedPdf.clear();
    s->fileTarget.clear();
    // Only PDF output with a file name goes through a scratch file; other jobs leave fileTarget
    // empty.
    if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty()) {
        s->fileTarget = printer->outputFileName();
        QTemporaryFile scratch(QDir::temp().filePath(QStringLiteral("piriform-print-XXXXXX.pdf")));
        // The object goes out of scope before the printer writes, so the file must outlast it;
        // FinishFileJob removes it.
        scratch.setAutoRemove(false);
        if (!scratch.open()) {
            s->error = kPMGeneralError;
            s->job = nullptr;
            s->fileTarget.clear();
            return kPMGeneralError;
        }
        // The unique name exists only after open has replaced the X's.
        s->scratchFile = scratch.fileName();
        printer->setOutputFileName(s->scratchFile);
    }
    if (!s->painter.begin(printer)) {
        s->error = kPMGeneralError;
        // Must run before job is cleared, because it gives the printer its file name back through
        // job.
        FinishFileJob(s, false);
        s->job = nullptr;
        return kPMGeneralError;
    }
    return kPMNoError;
}

int PMSessionBeginPage(PMPrintSession s, PMPageFormat, const CGRect* pageRect) {
    if (s == nullptr || s->job == nullptr || !s->painter.isActive()) return kPMGeneralError;
    QPrinter* printer = s->job->printer.get();
    // Starting a new page here and not in PMSessionEndPage avoids a blank page after the last one.
    if (s->pagesBegun > 0 && !printer->newPage()) {
        s->error = kPMGeneralError;
        return kPMGeneralError;
    }
    ++s->pagesBegun;
    // Covers a caller that went on to the next page without ending the previous one.
    CloseContext(s);
    // The painter's coordinates start at the printable area's top-left corner.
    const QRectF area = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect page(0, 0, int(area.width()), int(area.height()));
    double w, h;
    if (pageRect != nullptr && pageRect->width > 0 && pageRect->height > 0) {
        w = pageRect->width;
        h = pageRect->height;
        // The smaller ratio fits the whole picture without distortion, and the viewport centres
        // it. A 600 by 400 rectangle on 4800 by 6600 pixels gets scale 8 and a 4800 by 3200
        // viewport at (0, 1700).
        const double scale = std::min(page.width() / w, page.height() / h);
        const int vw = int(w * scale), vh = int(h * scale);
        s->painter.setViewport((page.width() - vw) / 2, (page.height() - vh) / 2, vw, vh);
    } else {
        // Without a page rectangle, one unit is one point. At 600 dots per inch a point is 8.33
        // pixels, so 4800 pixels make 576 units.
        const double perPoint = printer->resolution() / 72.0;
        w = page.width() / perPoint;
        h = page.height() / perPoint;
        s->painter.setViewport(page);
    }
    // Maps the caller's units onto the viewport; adding 0.5 rounds to the nearest whole unit, so
    // 841.9 becomes 842.
    s->painter.setWindow(QRect(0, 0, int(w + 0.5), int(h + 0.5)));
    s->painter.setRenderHint(QPainter::Antialiasing, true);
    s->painter.setRenderHint(QPainter::TextAntialiasing, true);
    s->ctx = CreatePainterContext(&s->painter, h);
    if (s->ctx == nullptr) {
        s->error = kPMGeneralError;
        return kPMGeneralError;
    }
    return kPMNoError;
}

int PMSessionGetGraphicsContext(PMPrintSession s, ContextRef* ctx) {
    if (s == nullptr || ctx == nullptr) return kPMParamErr;
    *ctx = s->ctx;
    // Null outside a page, which is reported as an error.
    return s->ctx != nullptr ? kPMNoError : kPMGeneralError;
}

int PMSessionEndPage(PMPrintSession s) {
    if (s == nullptr) return kPMParamErr;
    CloseContext(s);
    // The page itself is closed later, by the next newPage or by the end of the document.
    return s->painter.isActive() ? kPMNoError : kPMGeneralError;
}

int PMSessionEndDocument(PMPrintSession s) {
    if (s == nullptr) return kPMParamErr;
    CloseContext(s);
    int status = kPMNoError;
    // Ending the painter completes the document, so it comes before the printer's state is checked
    // and the file is read.
    if (s->painter.isActive() && !s->painter.end()) status = kPMGeneralError;
    if (s->job != nullptr && s->job->printer->printerState() == QPrinter::Error)
        status = kPMGeneralError;
    // The bytes are kept only if the steps above succeeded. This needs job still set, so job is
    // cleared afterwards.
    if (s->job != nullptr && !FinishFileJob(s, status == kPMNoError)) status = kPMGeneralError;
    s->job = nullptr;
    // An error recorded earlier, for example by a page, is not overwritten.
    if (status != 0 && s->error == 0) s->error = status;
    return status;
}

int PMSessionError(PMPrintSession s) { return s != nullptr ? s->error : kPMParamErr; }

// [SECTION] Paper, output file and sheet state (tests and callers)

void PMSetDefaultOutputPDF(const char* path) {
    // Null removes the default. Existing settings change only when PMSessionDefaultPrintSettings
    // is called on them again.
    DefaultOutputPDF() = path != nullptr ? QFile::decodeName(path) : QString();
}

void PMGetPaperSize(PMPageFormat format, double* widthPoints, double* heightPoints,
                    bool* landscape) {
    if (format == nullptr) return;
    // The size follows the orientation: A4 gives about 595 by 842 upright and 842 by 595 in
    // landscape.
    const QRectF full = format->layout.fullRectPoints();
    if (widthPoints) *widthPoints = full.width();
    if (heightPoints) *heightPoints = full.height();
    if (landscape) *landscape = format->layout.orientation() == QPageLayout::Landscape;
}

void PMSetPaper(PMPageFormat format, int isoA, bool landscape) {
    if (format == nullptr) return;
    // Used for any number other than 3 to 6.
    QPageSize::PageSizeId id = QPageSize::Letter;
    switch (isoA) {
    case 3: id = QPageSize::A3; break;
    case 4: id = QPageSize::A4; break;
    case 5: id = QPageSize::A5; break;
    case 6: id = QPageSize::A6; break;
    default: break;
    }
    format->layout.setPageSize(QPageSize(id));
    format->layout.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PMSheetIsUp(WindowRef window) { return SheetOn(window) != nullptr; }

bool PMSheetIsWindowModal(WindowRef window) {
    // Also null for an answered sheet, so the result is then false. A sheet without a parent
    // window does not count as window-modal either.
    PrintSession* s = SheetOn(window);
    return s != nullptr && s->dialog->isVisible() &&
           s->dialog->windowModality() == Qt::WindowModal &&
           s->dialog->parentWidget() == ParentWidget(s) && ParentWidget(s) != nullptr;
}

void PMSheetAnswer(WindowRef window, bool accept) {
    // Goes straight to Answer without the finished handler, so nothing entered in the dialog is
    // read; the format and the chosen pages stay unchanged.
    if (PrintSession* s = SheetOn(window)) Answer(s, accept);
}

}  // namespace toolbox
