// The save sheet on Qt: a QFileDialog, window-modal on the plot window's frame, whose
// answer reaches the caller through a queued call, so always later from the event loop.
#include "toolbox/files.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "toolbox/internal.h"

namespace toolbox {

// The record behind a sheet's handle. It goes from made to running to answered, and never back,
// until NavDialogDispose frees it. The QFileDialog can go first, along with its parent window; the
// QPointer then reads null, which is why the functions here test dialog before using it.
struct NavDialog {
    QPointer<QFileDialog> dialog;
    Window* parent = nullptr;
    NavEventProc proc = nullptr;
    void* userData = nullptr;
    QString defaultName;
    bool open = false;      // choosing an existing file (else naming one to write)
    bool running = false;   // shown and not yet answered
    bool answered = false;  // the callbacks have been queued
    QStringList choices;    // NavSetChoices' labels, in order
    int choice = 0;         // the one picked when the sheet was answered
};

namespace {

// Sheets made and not yet disposed, oldest first. Queued and signal callbacks hold a bare
// NavDialog pointer and look it up here before reading through it.
std::vector<NavDialog*>& LiveSheets() {
    static std::vector<NavDialog*> sheets;
    return sheets;
}

// Delivers the answer: the user action, then the terminate message. The record stays
// valid until the callback disposes it (it is freed by NavDialogDispose).
void Deliver(NavDialog* d, bool saved, const QString& path) {
    NavReply reply;
    // Declared outside the branch because reply points into these arrays, which must last until
    // the callback returns.
    QByteArray folder, name;
    reply.validRecord = true;
    if (saved && !path.isEmpty()) {
        // "/home/me/plot.pdf" is split into the folder "/home/me" and the name "plot.pdf".
        const QFileInfo info(path);
        folder = QFile::encodeName(info.absolutePath());
        name = QFile::encodeName(info.fileName());
        reply.userAction = d->open ? kNavUserActionOpen : kNavUserActionSaveAs;
        reply.choice = d->choice;
        reply.folder = folder.constData();
        reply.name = name.constData();
    } else {
        reply.userAction = kNavUserActionCancel;
    }
    // Copied out first, since the callback may dispose d during the user action; d is not touched
    // after that.
    NavEventProc proc = d->proc;
    void* userData = d->userData;
    if (proc != nullptr) {
        proc(kNavCBUserAction, &reply, userData);
        proc(kNavCBTerminate, nullptr, userData);
    }
}

// The single way to end a sheet, for the dialog's signals and the test calls alike. The first
// answer wins; later ones return at once.
void Answer(NavDialog* d, bool saved, const QString& path) {
    if (d->answered) return;
    // Set before the dialog is hidden, so a signal raised by hiding it cannot answer a second
    // time.
    d->answered = true;
    d->running = false;
    // The picked choice is found by its label: with PNG and PDF offered and PDF selected, the
    // index is 1. A label that is not found gives -1, which max turns into 0.
    if (d->dialog && !d->choices.isEmpty())
        d->choice =
            std::max(0, static_cast<int>(d->choices.indexOf(d->dialog->selectedNameFilter())));
    if (d->dialog) d->dialog->hide();
    // Queued: the callbacks always come from the event loop, after the answering call.
    QTimer::singleShot(0, [d, saved, path] {
        auto& live = LiveSheets();
        // The sheet may have been disposed while the call was queued; then no callback is made.
        if (std::find(live.begin(), live.end(), d) == live.end()) return;
        Deliver(d, saved, path);
    });
}

}  // namespace

namespace {

// Builds the record and its hidden dialog, not yet in LiveSheets: the caller finishes the setup
// and then calls Connect. A parent that is not one of our windows counts as none, which makes the
// dialog application-modal.
NavDialog* MakeSheet(WindowRef parent, bool open, NavEventProc proc, void* userData) {
    auto* d = new NavDialog;
    d->parent = (parent != nullptr && IsOurWindow(parent)) ? parent : nullptr;
    d->proc = proc;
    d->userData = userData;
    d->open = open;
    QWidget* parentWidget =
        d->parent != nullptr ? static_cast<QWidget*>(d->parent->frame) : nullptr;
    auto* dialog =
        new QFileDialog(parentWidget, open ? QStringLiteral("Open") : QStringLiteral("Save"));
    dialog->setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog->setWindowModality(parentWidget != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setDirectory(QDir::homePath());
    d->dialog = dialog;
    return d;
}

void Connect(NavDialog* d) {
    QFileDialog* dialog = d->dialog;
    QObject::connect(dialog, &QFileDialog::finished, dialog, [d](int result) {
        if (d->answered) return;
        QString path;
        // Accepting without a selected file leaves path empty, which counts as a cancel.
        if (result == QDialog::Accepted && d->dialog && !d->dialog->selectedFiles().isEmpty())
            path = d->dialog->selectedFiles().constFirst();
        Answer(d, result == QDialog::Accepted && !path.isEmpty(), path);
    });
    // A sheet that goes with its parent window counts as cancelled, so the caller's
    // pending save always ends.
    QObject::connect(dialog, &QObject::destroyed, [d] {
        auto& live = LiveSheets();
        // The list is searched first, because d may be read only while it is listed. The QPointer
        // is already null here, so Answer skips the dialog and just queues the cancel.
        if (std::find(live.begin(), live.end(), d) != live.end() && !d->answered)
            Answer(d, false, QString());
    });
    LiveSheets().push_back(d);
}

}  // namespace

int NavCreatePutFileDialog(WindowRef parent, const unsigned char* defaultName, NavEventProc proc,
                           void* userData, NavDialogRef* outDialog) {
    if (outDialog == nullptr || proc == nullptr) return kNavParamErr;
    NavDialog* d = MakeSheet(parent, false, proc, userData);
    // defaultName keeps its slashes for NavSheetName; only the copy put in the field is changed,
    // so "a/b" shows as "a-b".
    d->defaultName = defaultName != nullptr ? FromCounted(defaultName) : QString();
    // A name with "/" cannot be a file name: the title's slashes become dashes.
    QString name = d->defaultName;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    d->dialog->selectFile(name);
    Connect(d);
    *outDialog = d;
    return kNavNoErr;
}

int NavCreateGetFileDialog(WindowRef parent, const char* filterName, const char* pattern,
                           NavEventProc proc, void* userData, NavDialogRef* outDialog) {
    if (outDialog == nullptr || proc == nullptr) return kNavParamErr;
    NavDialog* d = MakeSheet(parent, true, proc, userData);
    // Qt reads the pattern from the parentheses: "Plots" and "*.piriform" make "Plots
    // (*.piriform)". These filters are not added to choices, so the reply's choice stays 0.
    if (filterName != nullptr && pattern != nullptr)
        d->dialog->setNameFilters({QString::fromUtf8(filterName) + QStringLiteral(" (") +
                                       QString::fromUtf8(pattern) + QStringLiteral(")"),
                                   QStringLiteral("All files (*)")});
    Connect(d);
    *outDialog = d;
    return kNavNoErr;
}

void NavSetTitle(NavDialogRef d, const char* title) {
    if (d != nullptr && d->dialog && title != nullptr)
        d->dialog->setWindowTitle(QString::fromUtf8(title));
}

void NavSetFolder(NavDialogRef d, const char* folder) {
    if (d == nullptr || !d->dialog) return;
    const QString path = folder != nullptr ? QString::fromUtf8(folder) : QString();
    d->dialog->setDirectory(!path.isEmpty() && QFileInfo(path).isDir() ? path : QDir::homePath());
    if (!d->open) {  // the name given stays in the name field
        QString name = d->defaultName;
        name.replace(QLatin1Char('/'), QLatin1Char('-'));
        d->dialog->selectFile(name);
    }
}

// The labels serve as the dialog's name filters, and Answer later matches the selected one by its
// text, so two equal labels would both report the first index. A count of 0 clears the list, and
// labels may then be null.
int NavSetChoices(NavDialogRef d, const char* const* labels, int count) {
    if (d == nullptr || !d->dialog || (count > 0 && labels == nullptr) || count < 0)
        return kNavParamErr;
    d->choices.clear();
    for (int i = 0; i < count; ++i) d->choices.push_back(QString::fromUtf8(labels[i]));
    d->dialog->setNameFilters(d->choices);
    if (!d->choices.isEmpty()) d->dialog->selectNameFilter(d->choices.constFirst());
    return kNavNoErr;
}

// A sheet runs once: a second call fails while it is up and also after it was answered, as does a
// call after its dialog has gone.
int NavDialogRun(NavDialogRef d) {
    if (d == nullptr) return kNavParamErr;
    if (d->running || d->answered || !d->dialog) return kNavWrongDialogStateErr;
    d->running = true;
    d->dialog->open();  // window-modal; returns at once
    return kNavNoErr;
}

// Disposing a sheet that has no answer yet ends it without any callback. A handle that is not
// listed, such as one already disposed, is ignored.
void NavDialogDispose(NavDialogRef d) {
    if (d == nullptr) return;
    auto& live = LiveSheets();
    const auto it = std::find(live.begin(), live.end(), d);
    if (it == live.end()) return;
    // Taken off the list before anything else, so a queued answer finds nothing to deliver.
    live.erase(it);
    if (d->dialog) {
        // The signal handlers hold d, which is freed below while the dialog lives on until the
        // event loop deletes it; they are cut off before hiding can raise a signal.
        d->dialog->disconnect();
        d->dialog->hide();
        d->dialog->deleteLater();
    }
    delete d;
}

// Searches from the newest sheet made, not the last one run. With A and B both up this gives B,
// and once B is answered it gives A.
NavDialogRef NavFrontSheet() {
    auto& live = LiveSheets();
    for (auto it = live.rbegin(); it != live.rend(); ++it)
        if ((*it)->running) return *it;
    return nullptr;
}

WindowRef NavSheetParent(NavDialogRef d) { return d != nullptr ? d->parent : nullptr; }

bool NavSheetIsWindowModal(NavDialogRef d) {
    return d != nullptr && d->dialog && d->dialog->isVisible() &&
           d->dialog->windowModality() == Qt::WindowModal && d->dialog->parentWidget() != nullptr;
}

// Gives the name the caller passed in, slashes included; a null handle gives an empty counted
// string.
void NavSheetName(NavDialogRef d, unsigned char* name) {
    ToCounted(d != nullptr ? d->defaultName : QString(), name);
}

std::string NavSheetTitle(NavDialogRef d) {
    return d != nullptr && d->dialog ? d->dialog->windowTitle().toStdString() : std::string();
}

std::string NavSheetFolder(NavDialogRef d) {
    return d != nullptr && d->dialog ? d->dialog->directory().absolutePath().toStdString()
                                     : std::string();
}

// Answers for the user without going through the dialog's own accept step. An empty path is
// delivered as a cancel.
void NavSheetChoose(NavDialogRef d, const char* path) {
    if (d == nullptr || !d->running) return;
    Answer(d, true, QFile::decodeName(path));
}

// Only selects the filter; the choice is read when the sheet is answered, so pick before calling
// NavSheetChoose.
void NavSheetPick(NavDialogRef d, int choice) {
    if (d == nullptr || !d->dialog || choice < 0 || choice >= d->choices.size()) return;
    d->dialog->selectNameFilter(d->choices.at(choice));
}

void NavSheetCancel(NavDialogRef d) {
    if (d == nullptr || !d->running) return;
    Answer(d, false, QString());
}

}  // namespace toolbox
