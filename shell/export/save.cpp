// Saving plot tables and parameters as text.
#include "shell/export/save.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alerts/alerts.h"
#include "numerics/alloc.h"
#include "shell/base/atomic_file.h"
#include "shell/export/export_plot.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "toolbox/windows.h"

namespace shell {

namespace {

constexpr const char* kCantWrite = "Can't write file";

// The file is rendered into memory through theFile and written in one piece when it is
// complete, so a failed save never leaves half a file where the old one was.
struct Output {
    std::string path;
    char* bytes = nullptr;
    size_t size = 0;
};

// Opens theFile on a memory buffer for path; warns and returns false when it cannot.
bool OpenOutput(const char* path, Output* out) {
    Desk& desk = AppDesk();
    if (path == nullptr || *path == '\0') {
        WarningAlert(kCantWrite, "No file name was given");
        return false;
    }
    out->path = path;
    desk.theFile = open_memstream(&out->bytes, &out->size);
    if (desk.theFile == nullptr) {
        WarningAlert(kCantWrite, "Can't write '" + out->path + "': " + std::strerror(errno));
        return false;
    }
    return true;
}

// Closes theFile and writes what it holds to the file; warns on any failure.
bool CloseOutput(Output* out) {
    Desk& desk = AppDesk();
    bool ok = std::ferror(desk.theFile) == 0;
    if (std::fclose(desk.theFile) != 0) ok = false;
    desk.theFile = nullptr;
    std::string why = "Can't write '" + out->path + "': " + std::strerror(ENOMEM);
    if (ok) ok = WriteFileAtomic(out->path, std::string_view(out->bytes, out->size), &why);
    std::free(out->bytes);
    out->bytes = nullptr;
    if (!ok) WarningAlert(kCantWrite, why);
    return ok;
}

void PutField(double value) {
    char buf[32];
    const int n = FormatG(value, buf);
    buf[n] = '\t';
    std::fwrite(buf, 1, n + 1, AppDesk().theFile);
}

}  // namespace

int FormatG(double value, char* buf) {
    // to_chars in general form is printf's "%g" in the C locale; "%G" is its upper case.
    const auto res = std::to_chars(buf, buf + 31, value, std::chars_format::general, 6);
    const int n = static_cast<int>(res.ptr - buf);
    for (int i = 0; i < n; ++i)
        buf[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(buf[i])));
    buf[n] = '\0';
    return n;
}

bool WritePlotTableFile(int plot, const char* path) {
    Desk& desk = AppDesk();
    CheckPlotNumber(plot);
    Output out;
    if (!OpenOutput(path, &out)) return false;

    PlotRecord& d = AppPlotRecords().pData[plot];
    const int tables = d.numberOfTables;
    int* rows = tables > 0 ? numerics::IVector(tables) : nullptr;
    // A save is meant for between runs; a sheet confirmed while a run goes must not move
    // the run's write positions, and a save that fails leaves the counters as they were,
    // so the read positions are kept to be put back.
    std::vector<int32_t> readPositions;
    int most = 0;
    for (int t = 0; t < tables; ++t) {
        // Only stored entries are read: a total above the capacity counts dropped items.
        int32_t c = d.tableTotal[t];
        if (c > d.tableCapacity[t]) c = d.tableCapacity[t];
        if (c < 0) c = 0;
        rows[t] = c;
        if (c > most) most = c;
        readPositions.push_back(d.tableCount[t]);
        d.tableCount[t] = 0;
    }
    for (int r = 0; r < most; ++r) {
        for (int t = 0; t < tables; ++t) {
            if (rows[t] > r) {
                double x = 0, y = 0;
                OutOfTable(plot, t, &x, &y);
                PutField(x);
                PutField(y);
            } else if (rows[t] > 0) {
                std::fputs("0\t0\t", desk.theFile);
            }
        }
        std::fputc('\n', desk.theFile);
    }
    std::fputc('\n', desk.theFile);
    if (rows != nullptr) numerics::FreeIVector(rows);
    const bool written = CloseOutput(&out);
    if (AppSession().runGoing || !written) {
        for (int t = 0; t < tables; ++t) d.tableCount[t] = readPositions[t];
    }
    return written;
}

bool WriteParameterFile(const char* path) {
    Output out;
    if (!OpenOutput(path, &out)) return false;
    char buf[32];
    for (int i = 0; i < kParameterCount; ++i) {
        const int n = FormatG(AppSession().parameter[i], buf);
        buf[n] = '\n';
        std::fwrite(buf, 1, n + 1, AppDesk().theFile);
    }
    return CloseOutput(&out);
}

void doConcatPStrings(unsigned char* destination, const unsigned char* source) {
    int room = kPStringMax - destination[0];
    int n = source[0] < room ? source[0] : room;
    std::memmove(destination + 1 + destination[0], source + 1, n);
    destination[0] = static_cast<unsigned char>(destination[0] + n);
}

const std::map<std::string, std::string>& SaveFolders() { return AppDesk().saveFolders; }
void SetSaveFolders(std::map<std::string, std::string> folders) {
    AppDesk().saveFolders = std::move(folders);
}
void SetSaveFoldersChanged(void (*changed)()) { AppDesk().saveFoldersChanged = changed; }

std::string SaveFolder(const std::string& key) {
    const auto& folders = AppDesk().saveFolders;
    const auto it = folders.find(key);
    return it != folders.end() ? it->second : std::string();
}

void RememberSaveFolder(const std::string& key, const std::string& folder) {
    if (folder.empty() || SaveFolder(key) == folder) return;
    Desk& desk = AppDesk();
    desk.saveFolders[key] = folder;
    if (desk.saveFoldersChanged) desk.saveFoldersChanged();
}

const char* SaveSheetTitle(int target, int kind) {
    switch (kind) {
    case 0: return target >= 0 ? "Save Plot Data" : "Save Parameters";
    case kExportPNG1x: return "Export PNG";
    case kExportPNG2x: return "Export PNG (2\u00d7)";
    case kExportPNG4x: return "Export PNG (4\u00d7)";
    case kExportPDF: return "Export PDF";
    case kExportSVG: return "Export SVG";
    case kSaveTrialRecord: return "Export Trial Record";
    default: return "Save";
    }
}

const char* SaveFolderKey(int target, int kind) {
    if (kind == 0) return target >= 0 ? "plot data" : "parameters";
    return kind == kSaveTrialRecord ? "trial record" : "picture";
}

int OpenSaveSheet(int target, int kind, const unsigned char* defaultName) {
    Desk& desk = AppDesk();
    if (desk.theNavDialog != nullptr)
        return toolbox::kNavWrongDialogStateErr;  // one save at a time
    // A plot's sheet sits on the plot's window (the command may come from the Controls
    // window's menus); the parameters' on the front window.
    toolbox::WindowRef front = target >= 0 ? desk.myWindow[target] : toolbox::FrontWindow();
    toolbox::NavDialogRef dialog = nullptr;
    int status = toolbox::NavCreatePutFileDialog(front, defaultName, getFilePutFileEventFunction,
                                                 front, &dialog);
    if (status != 0) return status;
    toolbox::NavSetTitle(dialog, SaveSheetTitle(target, kind));
    toolbox::NavSetFolder(dialog, SaveFolder(SaveFolderKey(target, kind)).c_str());
    // A picture is made as the window shows it, or as a figure for a paper (the second
    // choice of the sheet's file types).
    if (kind >= kExportPNG1x && kind <= kExportSVG) {
        const char* pattern =
            kind == kExportPDF ? " (*.pdf)" : (kind == kExportSVG ? " (*.svg)" : " (*.png)");
        const std::string screen = std::string(kScreenPictureChoice) + pattern;
        const std::string paper = std::string(kPaperFigureChoice) + pattern;
        const char* labels[] = {screen.c_str(), paper.c_str()};
        toolbox::NavSetChoices(dialog, labels, 2);
    }
    desk.wNRefNum = target;
    desk.wNKind = kind;
    desk.theNavDialog = dialog;
    status = toolbox::NavDialogRun(dialog);
    if (status != 0) {
        toolbox::NavDialogDispose(dialog);
        desk.theNavDialog = nullptr;
    }
    return status;
}

int mySaveAsCommand(int plot) {
    Str255 name;
    if (plot < 0) {
        TextCopy("params.txt", name);
    } else {
        name[0] = 0;
        toolbox::GetWTitle(AppDesk().myWindow[plot], name);
        Str255 suffix;
        TextCopy(".txt", suffix);
        doConcatPStrings(name, suffix);
    }
    return OpenSaveSheet(plot, 0, name);
}

void getFilePutFileEventFunction(int selector, const toolbox::NavReply* reply, void* /*userData*/) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    if (selector == toolbox::kNavCBTerminate) {
        if (desk.theNavDialog != nullptr) toolbox::NavDialogDispose(desk.theNavDialog);
        desk.theNavDialog = nullptr;
        return;
    }
    if (selector != toolbox::kNavCBUserAction || reply == nullptr || !reply->validRecord) return;
    if (reply->userAction != toolbox::kNavUserActionSaveAs) return;
    if (reply->folder == nullptr || reply->name == nullptr) return;
    std::string path = reply->folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += reply->name;

    bool written = false;
    const int wNKind = desk.wNKind;
    if (wNKind == kSaveTrialRecord) {
        written = WriteTrialRecordFile(path.c_str());
    } else if (wNKind != 0) {
        if (desk.wNRefNum >= 0 && desk.wNRefNum < plots.numberOfPlots)
            written = ExportPlot(desk.wNRefNum, wNKind, path.c_str(),
                                 reply->choice == 1 ? PlotStyle::kPaper : PlotStyle::kScreen);
    } else if (desk.wNRefNum >= 0 && desk.wNRefNum < plots.numberOfPlots) {
        written = WritePlotTableFile(desk.wNRefNum, path.c_str());
    } else if (desk.wNRefNum == -1) {
        written = WriteParameterFile(path.c_str());
    }
    // The next sheet for this kind of file opens where this one was saved.
    if (written) RememberSaveFolder(SaveFolderKey(desk.wNRefNum, wNKind), reply->folder);
}

void SetTrialRecordSource(const TrialRecordSource& source) { AppDesk().trialRecord = source; }

void DoExportTrialRecord() {
    const TrialRecordSource& source = AppDesk().trialRecord;
    if (!source.available || !source.available()) {
        WarningAlert("No trial has ended yet");
        return;
    }
    Str255 name;
    TextCopy("trial-record.h5", name);
    OpenSaveSheet(-2, kSaveTrialRecord, name);
}

bool WriteTrialRecordFile(const char* path) {
    std::string bytes, error;
    const TrialRecordSource& source = AppDesk().trialRecord;
    if (!source.image || !source.image(&bytes, &error)) {
        // The record could not be made: the reason, named after the file asked for.
        WarningAlert(kCantWrite, "Can't write '" + std::string(path) +
                                     "': " + (error.empty() ? "there is no record" : error));
        return false;
    }
    if (!WriteFileAtomic(path, bytes, &error)) {
        WarningAlert(kCantWrite, error);
        return false;
    }
    return true;
}

}  // namespace shell
