// The File menu's session commands and the desk kept between launches.
#include "app/piriform/session_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "app/session/session_windows.h"
#include "process/self.h"
#include "shell/app/menus.h"
#include "shell/base/atomic_file.h"
#include "shell/base/dialog_toolkit.h"
#include "shell/base/pstring.h"
#include "shell/base/resource_numbers.h"
#include "shell/controls/controls.h"
#include "shell/export/save.h"
#include "shell/windows/windows.h"
#include "toolbox/app.h"
#include "toolbox/dialogs.h"
#include "toolbox/events.h"
#include "toolbox/files.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace gui {
namespace {

// The items of the two dialogs.
enum : int16_t { kSave = 1, kCancel = 2, kDontSave = 3 };

// What the unsaved-changes test compares: the settings and plot settings, not where the
// windows stand (moving a window is no change to save).
session::Session Comparable(session::Session s) {
    // Window positions are left out on both sides of the comparison, so dragging a plot window or
    // the controls window never makes a session count as changed.
    for (session::PlotSettings& p : s.plots) p.window.reset();
    s.controlsWindow.reset();
    s.programVersion.clear();
    return s;
}

// Creates the folder and each missing parent, working down the path. The search starts one past
// the last slash, so for "/home/u/.config" the steps are "/home", "/home/u" and, once no slash is
// left, the whole string. A folder that already exists is no failure; with any other error errno
// still tells the caller why.
bool MakeFolders(const std::string& folder) {
    std::string path;
    std::size_t at = 0;
    while (at != std::string::npos) {
        at = folder.find('/', at + 1);
        path = folder.substr(0, at);
        if (!path.empty() && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

// Looks for a dot only after the last slash, so "/a.b/run" gets the extension although its folder
// has a dot, while "/a/run.v2" keeps the name as the user typed it.
std::string WithExtension(std::string path) {
    const std::string ext = session::kExtension;
    const std::size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.find('.') == std::string::npos) path += ext;
    return path;
}

}  // namespace

// The sheets' answers come back here, from the event loop.
struct SheetCallback {
    // Both kinds of sheet report here, with the document passed as user data. The terminate
    // message reopens the way for the next sheet; the user's choice arrives as a separate message
    // and is used only with a valid record.
    static void Done(int selector, const toolbox::NavReply* reply, void* user) {
        auto* doc = static_cast<SessionDocument*>(user);
        if (selector == toolbox::kNavCBTerminate) {
            doc->sheetUp_ = false;
            return;
        }
        if (selector != toolbox::kNavCBUserAction || !reply || !reply->validRecord) return;
        // The waiting action is copied out and cleared before it is carried out, because Continue
        // may put up another sheet, which stores its own action in the same fields.
        const SessionDocument::Then then = doc->pending_;
        const std::string thenPath = doc->pendingPath_;
        doc->pending_ = SessionDocument::Then::kNothing;
        if (reply->userAction == toolbox::kNavUserActionOpen && reply->folder && reply->name) {
            doc->OpenPath(std::string(reply->folder) + "/" + reply->name);
        } else if (reply->userAction == toolbox::kNavUserActionSaveAs && reply->folder &&
                   reply->name) {
            const std::string path = WithExtension(std::string(reply->folder) + "/" + reply->name);
            if (doc->WriteTo(path)) doc->Continue(then, thenPath);
        }
        // Cancel: nothing happens, and the action that waited for the save does not either.
    }
};

SessionDocument::SessionDocument(const model::Network& network,
                                 std::vector<std::string> restartArgs)
    : network_(network), restartArgs_(std::move(restartArgs)) {}

// A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask. With HOME=/home/u the result is
// /home/u/.config/piriform; without HOME it falls under the current directory.
std::string SessionDocument::ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/piriform";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/piriform";
}
std::string SessionDocument::DeskPath() { return ConfigFolder() + "/desk.piriform"; }
std::string SessionDocument::RecentPath() { return ConfigFolder() + "/recent"; }
std::string SessionDocument::FoldersPath() { return ConfigFolder() + "/folders"; }

namespace {

constexpr const char* kSessionFolder = "session";  // the sessions' kind among the folders

// Reads one "kind, tab, absolute folder" entry per line. Lines with no tab, an empty kind, a
// folder that does not start with a slash, or more than 4096 characters are skipped, so a damaged
// file costs only its bad lines. A kind listed twice keeps its last folder, and reading stops at
// 32 kinds.
std::map<std::string, std::string> ReadFolders() {
    std::map<std::string, std::string> folders;
    std::ifstream in(SessionDocument::FoldersPath());
    std::string line;
    while (folders.size() < 32 && std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0 || line.size() > 4096) continue;
        if (line.compare(tab + 1, 1, "/") == 0) folders[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return folders;
}

// Rewrites the whole file from the shell's current table each time it is called. A folder name
// containing a newline is left out, since it would split its entry into two lines when read back.
void KeepFolders() {
    std::string text, error;
    for (const auto& [kind, folder] : shell::SaveFolders())
        if (folder.find('\n') == std::string::npos) text += kind + "\t" + folder + "\n";
    if (!MakeFolders(SessionDocument::ConfigFolder()) ||
        !shell::WriteFileAtomic(SessionDocument::FoldersPath(), text, &error))
        std::fprintf(stderr, "piriform: the save folders cannot be kept: %s\n", error.c_str());
}

// The folder without its trailing slash, except for the root: "/home/u/x" gives "/home/u", "/x"
// gives "/", and a bare "x" gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash ? slash : 1);
}

}  // namespace

// Keeps the file's order, newest first as AddRecent writes it. Only absolute paths count, and a
// missing file simply gives an empty list.
std::vector<std::string> SessionDocument::ReadRecent() {
    std::vector<std::string> list;
    std::ifstream in(RecentPath());
    std::string line;
    while (static_cast<int>(list.size()) < kRecentCount && std::getline(in, line))
        if (!line.empty() && line[0] == '/' && line.size() < 4096) list.push_back(line);
    return list;
}

// Blocks until item 1 of the dialog is hit. The message also goes to standard error. Events that
// piled up meanwhile are flushed so they do not act on the windows behind, and the parameter text
// is cleared for the next dialog.
void SessionDocument::ShowError(const std::string& title, const std::string& detail) {
    std::fprintf(stderr, "piriform: %s %s\n", title.c_str(), detail.c_str());
    shell::Str255 t, d;
    shell::TextCopy(title.c_str(), t);
    shell::TextCopy(detail.c_str(), d);
    toolbox::ParamText(t, d);
    toolbox::DialogRef dialog = shell::PutUpDialog(shell::kSessionErrorDialog);
    int16_t hit = 0;
    do toolbox::ModalDialog(nullptr, &hit);
    while (hit != 1);
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    toolbox::DisposeDialog(dialog);
    toolbox::ParamText(nullptr);
}

void SessionDocument::Start(const std::string& path) {
    path_ = path;
    // The save sheets open where each kind of file was last saved, also after a restart.
    shell::SetSaveFolders(ReadFolders());
    // Registered only after the kept folders have been read, so that no change can overwrite the
    // file before its contents are loaded.
    shell::SetSaveFoldersChanged(KeepFolders);
    // The baseline for Dirty is the live state at this moment. The caller must therefore have
    // applied the session file and the command-line options already; otherwise applying them would
    // itself look like an unsaved change.
    saved_ = Comparable(sessions::GatherSession(sessions::kEverything, network_));
    // The shell holds a bare pointer to this object from here on, so the document must live as
    // long as the menus can call it.
    shell::SetSessionCommands(
        {this, [](void* u, int item) { static_cast<SessionDocument*>(u)->Command(item); },
         [](void* u, int item) { static_cast<SessionDocument*>(u)->OpenRecent(item); },
         [](void* u) { return static_cast<SessionDocument*>(u)->MayQuit(); }});
    toolbox::MenuRef file = shell::AppDesk().myMenus[shell::kFileMenuIndex];
    shell::Str255 title;
    shell::TextCopy("Open Recent", title);
    // The submenu has to exist before AddRecent below, because ShowRecent does nothing while
    // recentMenu_ is null.
    recentMenu_ = toolbox::NewMenu(shell::kRecentMenuId, title);
    if (file) toolbox::SetItemSubmenu(file, shell::kFileOpenRecent, recentMenu_);
    if (!path_.empty()) AddRecent(path_);
    ShowRecent();
    shell::ShowSessionInTitle(path_.empty() ? "" : session::SessionDisplayName(path_));
}

// Nothing records single edits: the present state is gathered anew and compared with the last
// baseline, so a setting changed and then put back counts as clean.
bool SessionDocument::Dirty() const {
    return !(Comparable(sessions::GatherSession(sessions::kEverything, network_)) == saved_);
}

void SessionDocument::Command(int item) {
    // A sheet does not stop the event loop, so menu commands can still arrive while one is up. A
    // second sheet would overwrite the action the first one is holding.
    if (sheetUp_) return;  // one sheet at a time
    switch (item) {
    case shell::kFileNew:
        if (AskToSave(Then::kNew, "")) Continue(Then::kNew, "");
        break;
    case shell::kFileOpen:
        if (AskToSave(Then::kOpen, "")) ChooseFileToOpen();
        break;
    case shell::kFileSaveSession: Save(Then::kNothing, ""); break;
    case shell::kFileSaveSessionAs: SaveAs(Then::kNothing, ""); break;
    default: break;
    }
}

void SessionDocument::OpenRecent(int item) {
    if (sheetUp_) return;
    const std::vector<std::string> recent = ReadRecent();
    if (item < 1 || item > static_cast<int>(recent.size())) return;
    // Menu items count from 1, in the order of the list. The path is copied now because saving the
    // current session below moves that file to the front and shifts the others.
    const std::string path = recent[item - 1];
    // A bad file is refused before anything is asked or changed.
    session::Session s;
    std::string error;
    std::vector<std::string> warnings;
    if (!sessions::OpenSessionFile(path, &s, &error, &warnings)) {
        ShowError("The session could not be opened.", error);
        return;
    }
    if (AskToSave(Then::kOpenPath, path)) OpenPath(path);
}

// False refuses the quit for now. When an untitled session is to be saved first, the quit is
// finished later by Continue, which keeps the desk itself.
bool SessionDocument::MayQuit() {
    if (sheetUp_) return false;
    if (!AskToSave(Then::kQuit, "")) return false;
    KeepDesk();
    return true;
}

// True means the caller may go on at once. False covers three cases: the user cancelled, the write
// failed, or a save sheet is now up and will carry out the given action itself after a successful
// save. The caller must do nothing more on false, or the action would run without waiting for the
// save.
bool SessionDocument::AskToSave(Then then, const std::string& thenPath) {
    if (!Dirty()) return true;
    shell::Str255 name;
    shell::TextCopy(path_.empty()
                        ? "the untitled session"
                        : ("\u201c" + session::SessionDisplayName(path_) + "\u201d").c_str(),
                    name);
    toolbox::ParamText(name);
    toolbox::DialogRef dialog = shell::PutUpDialog(shell::kSaveChangesDialog);
    int16_t hit = 0;
    do toolbox::ModalDialog(nullptr, &hit);
    while (hit != kSave && hit != kCancel && hit != kDontSave);
    toolbox::FlushEvents(toolbox::everyEvent, 0);
    toolbox::DisposeDialog(dialog);
    toolbox::ParamText(nullptr);
    // Don't Save leaves the baseline alone, so if the action is then abandoned, for instance by
    // cancelling the open sheet, the session still counts as changed.
    if (hit == kDontSave) return true;
    if (hit == kCancel) return false;
    // Save: at once when the session has a file; otherwise the sheet goes on with the action.
    if (path_.empty()) {
        SaveAs(then, thenPath);
        return false;
    }
    return WriteTo(path_);
}

void SessionDocument::Save(Then then, const std::string& thenPath) {
    if (path_.empty()) {
        SaveAs(then, thenPath);
        return;
    }
    if (WriteTo(path_)) Continue(then, thenPath);
}

void SessionDocument::SaveAs(Then then, const std::string& thenPath) {
    shell::Str255 name;
    const std::string base = path_.empty() ? "Untitled" : session::SessionDisplayName(path_);
    shell::TextCopy((base + session::kExtension).c_str(), name);
    toolbox::NavDialogRef sheet = nullptr;
    toolbox::WindowRef parent = toolbox::FrontWindow();
    if (toolbox::NavCreatePutFileDialog(parent, name, SheetCallback::Done, this, &sheet) != 0)
        return;
    toolbox::NavSetTitle(sheet, "Save Session As");
    // An untitled session starts in the folder last used for sessions; one with a file starts
    // beside that file.
    const std::string folder = path_.empty() ? shell::SaveFolder(kSessionFolder) : FolderOf(path_);
    toolbox::NavSetFolder(sheet, folder.c_str());
    // Stored before the sheet runs, so that the callback finds the action whenever the answer
    // comes. Returning from here does not mean that anything has been saved.
    pending_ = then;
    pendingPath_ = thenPath;
    openSheet_ = false;
    sheetUp_ = toolbox::NavDialogRun(sheet) == toolbox::kNavNoErr;
    if (!sheetUp_) toolbox::NavDialogDispose(sheet);
}

bool SessionDocument::WriteTo(const std::string& path) {
    // One snapshot serves both the file and the new baseline, so Dirty compares against exactly
    // what was written. The path, baseline, recent list and title change only after the write
    // succeeds; on failure the document stays as it was.
    const session::Session s = sessions::GatherSession(sessions::kEverything, network_);
    std::string error;
    if (!shell::WriteFileAtomic(path, session::WriteSession(s), &error)) {
        ShowError("The session could not be saved.", error);
        return false;
    }
    path_ = path;
    saved_ = Comparable(s);
    AddRecent(path);
    shell::RememberSaveFolder(kSessionFolder, FolderOf(path));
    shell::ShowSessionInTitle(session::SessionDisplayName(path));
    return true;
}

void SessionDocument::Continue(Then then, const std::string& thenPath) {
    switch (then) {
    // The desk has to be kept before the exit, as this path does not pass through MayQuit again.
    case Then::kQuit: KeepDesk(); toolbox::ExitToShell(0);
    case Then::kNew: {
        std::vector<std::string> args = restartArgs_;
        // New is a fresh process rather than a reset in place; the option keeps main from applying
        // the last desk to it.
        args.push_back("--no-restore");
        Restart(args);
    }
    case Then::kOpen: ChooseFileToOpen(); break;
    case Then::kOpenPath: OpenPath(thenPath); break;
    case Then::kNothing: break;
    }
}

void SessionDocument::ChooseFileToOpen() {
    toolbox::NavDialogRef sheet = nullptr;
    if (toolbox::NavCreateGetFileDialog(toolbox::FrontWindow(), "piriform sessions", "*.piriform",
                                        SheetCallback::Done, this, &sheet) != 0)
        return;
    toolbox::NavSetTitle(sheet, "Open Session");
    toolbox::NavSetFolder(sheet, shell::SaveFolder(kSessionFolder).c_str());
    // No action waits on an open sheet: the question about unsaved changes was settled before it,
    // and the callback goes straight to OpenPath.
    pending_ = Then::kNothing;
    openSheet_ = true;
    sheetUp_ = toolbox::NavDialogRun(sheet) == toolbox::kNavNoErr;
    if (!sheetUp_) toolbox::NavDialogDispose(sheet);
}

void SessionDocument::OpenPath(const std::string& path) {
    session::Session s;
    std::string error;
    std::vector<std::string> warnings;
    if (!sessions::OpenSessionFile(path, &s, &error, &warnings)) {
        ShowError("The session could not be opened.", error);
        return;  // nothing has changed
    }
    // Both records must be written before Restart, which does not come back. The file is read here
    // only as a check; the new process reads it again from its argument.
    AddRecent(path);
    shell::RememberSaveFolder(kSessionFolder, FolderOf(path));
    // The network is built from the session's seed: the program starts again from it,
    // exactly as `piriform FILE` does, so that its runs are the file's runs.
    std::vector<std::string> args = restartArgs_;
    args.push_back(path);
    Restart(args);
}

// Replaces the running process, so unsaved state is lost and callers must have asked first. The
// argument pointers refer to the strings in args, which stay unchanged until the call.
void SessionDocument::Restart(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    static char program[] = "piriform";
    argv.push_back(program);
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Replacing the process discards buffered output, so both streams are flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    const std::string self = process::ProgramPath();
    if (!self.empty()) execv(self.c_str(), argv.data());
    // Reached only when the program could not be replaced, since a successful execv never returns.
    ShowError("piriform could not start again.", std::strerror(errno));
    toolbox::ExitToShell(1);
}

void SessionDocument::AddRecent(const std::string& given) {
    // Resolving links and relative parts gives one file one entry, and makes the path absolute, as
    // ReadRecent requires. If it cannot be resolved, the path is used as given.
    char* real = realpath(given.c_str(), nullptr);
    const std::string path = real ? real : given;
    std::free(real);
    std::vector<std::string> list = ReadRecent();
    // Removing the old entry before inserting moves a known file to the front instead of listing
    // it twice: opening C from A, B, C gives C, A, B. The oldest entries fall off past the limit.
    std::erase(list, path);
    list.insert(list.begin(), path);
    if (static_cast<int>(list.size()) > kRecentCount) list.resize(kRecentCount);
    std::string text;
    for (const std::string& p : list) text += p + "\n";
    std::string error;
    // The list is a convenience: a config folder that cannot be written costs only it.
    if (!MakeFolders(ConfigFolder()) || !shell::WriteFileAtomic(RecentPath(), text, &error))
        std::fprintf(stderr, "piriform: the recent sessions cannot be kept: %s\n",
                     error.empty() ? std::strerror(errno) : error.c_str());
    ShowRecent();
}

void SessionDocument::ShowRecent() {
    toolbox::MenuRef recent = recentMenu_;
    if (!recent) return;
    while (toolbox::CountMenuItems(recent) > 0) toolbox::DeleteMenuItem(recent, 1);
    const std::vector<std::string> list = ReadRecent();
    for (const std::string& p : list) {
        shell::Str255 text;
        shell::TextCopy(p.c_str(), text);
        toolbox::AppendMenuItemText(recent, text);
    }
    // The placeholder is disabled, and OpenRecent would also turn it down, as item 1 is out of
    // range for an empty list.
    if (list.empty()) {
        shell::Str255 text;
        shell::TextCopy("No Recent Sessions", text);
        toolbox::AppendMenuItemText(recent, text);
        toolbox::DisableMenuItem(recent, 1);
    }
}

// Keeps the layout only, not the full session; main applies it at the next start without a
// session. A failure is only printed, so it cannot hold up quitting.
void SessionDocument::KeepDesk() {
    std::string error;
    const std::string text =
        session::WriteSession(sessions::GatherSession(sessions::kLayout, network_));
    if (!MakeFolders(ConfigFolder()) || !shell::WriteFileAtomic(DeskPath(), text, &error))
        std::fprintf(stderr, "piriform: the window layout cannot be kept: %s\n",
                     error.empty() ? std::strerror(errno) : error.c_str());
}

}  // namespace gui
