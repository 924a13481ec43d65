// The desktop program's sessions: the File menu's New, Open..., Open Recent, Save Session
// and Save Session As..., the question about unsaved changes, the recent list and the
// desk (window layout, slider limits and plot settings) kept between launches, both in
// the XDG config folder.
#pragma once

#include <string>
#include <vector>

#include "model/piriform.h"
#include "session/session_file.h"
#include "toolbox/types.h"

namespace gui {

// What the desktop program keeps about its sessions: the open file, what it held when
// opened or saved (to tell unsaved changes), the options a restart keeps.
class SessionDocument {
  public:
    // restartArgs: the options a restart from a session keeps (--echo-console).
    SessionDocument(const model::Network& network, std::vector<std::string> restartArgs);

    // At start, after the first settings are applied: path is the session opened (empty:
    // none). Registers the File menu's commands and shows the name in the title.
    void Start(const std::string& path);

    // The menu's commands.
    void Command(int item);
    void OpenRecent(int item);
    // Asks about unsaved changes; false when the user cancels (or the quit waits for the
    // save sheet). Keeps the desk on the way out.
    bool MayQuit();

    // The XDG config folder of the program ($XDG_CONFIG_HOME/piriform, or ~/.config/piriform).
    static std::string ConfigFolder();
    static std::string DeskPath();
    static std::string RecentPath();
    // The folders the save sheets last saved each kind of file in: "kind<TAB>folder" lines.
    static std::string FoldersPath();
    // The recent list: newest first, at most kRecentCount, existing or not.
    static std::vector<std::string> ReadRecent();
    static constexpr int kRecentCount = 8;

    // Shows "title" and the reason in the session message dialog (and on standard error).
    static void ShowError(const std::string& title, const std::string& detail);

  private:
    enum class Then { kNothing, kQuit, kNew, kOpen, kOpenPath };
    bool Dirty() const;
    // The question; true to go on with the action (saved or not saved), false for Cancel
    // or while a save sheet decides.
    bool AskToSave(Then then, const std::string& thenPath);
    void Save(Then then, const std::string& thenPath);
    void SaveAs(Then then, const std::string& thenPath);
    bool WriteTo(const std::string& path);
    void Continue(Then then, const std::string& thenPath);
    void ChooseFileToOpen();
    void OpenPath(const std::string& path);
    [[noreturn]] void Restart(const std::vector<std::string>& args);
    void AddRecent(const std::string& path);
    void ShowRecent();
    void KeepDesk();

    const model::Network& network_;
    std::vector<std::string> restartArgs_;
    std::string path_;               // the open session's file; empty: untitled
    session::Session saved_;         // its settings when opened or saved (windows left out)
    Then pending_ = Then::kNothing;  // what a save sheet goes on with once it has saved
    std::string pendingPath_;
    bool sheetUp_ = false;
    toolbox::MenuRef recentMenu_ = nullptr;  // File > Open Recent
    bool openSheet_ = false;                 // the sheet up chooses a file to open
    friend struct SheetCallback;
};

}  // namespace gui
