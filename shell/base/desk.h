// The desk: the desktop program's windows, controls and menus and the state of the
// commands working on them (layout flags, the console's drawing position, the open save
// sheet). One object owns it all, AppDesk(), beside the application session; the floors
// reach its fields through the names below (references into it). Nothing here is read by
// the model or by a headless run.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/base/console.h"
#include "shell/base/limits.h"
#include "toolbox/files.h"
#include "toolbox/types.h"

namespace shell {

// The width at the right of dragRect kept free for the Controls window (the usual value
// of CWOffSet; 0 in the presentation layout). The window's left edge stands there.
inline constexpr int kControlWindowOffset = 178;
// The menu bar's menus (MenuIndex in resource_numbers.h says which is where).
inline constexpr int kMenuBarMenus = 7;

// Where the trial record that "Export Trial Record…" saves comes from. available: a trial
// has ended since start-up; image: the record's file bytes (false with a message).
struct TrialRecordSource {
    std::function<bool()> available;
    std::function<bool(std::string* bytes, std::string* error)> image;
};

// What the File menu's session commands call (SetSessionCommands in shell/app/menus.h).
struct SessionCommands {
    void* user = nullptr;                                 // handed to every call
    void (*fileCommand)(void* user, int item) = nullptr;  // New, Open, Save Session (As)
    void (*openRecent)(void* user, int item) = nullptr;   // an item of File > Open Recent
    bool (*mayQuit)(void* user) = nullptr;  // asks about unsaved changes; false: cancelled
};

struct Desk {
    // ---- the screen and the layout ----
    // The primary screen's area available for windows, pulled in by 10 pixels at the top,
    // 4 at the left, 4 at the bottom and 6 at the right; global pixels (ToolInit). Every
    // window placement is computed from it; its height limits the text console.
    toolbox::Rect dragRect{};
    bool inDemoMode = false;                  // presentation layout of the windows
    int32_t CWOffSet = kControlWindowOffset;  // kept free for the Controls window; 0 in demo mode
    bool tightFlag = false;                   // no gap between stacked/tiled windows

    // ---- the plot windows, by plot number ----
    toolbox::WindowRef myWindow[kMaxPlots] = {};    // refcon = plot number
    toolbox::PortRef myPort[kMaxPlots] = {};        // their ports
    toolbox::ContextRef windowCtx[kMaxPlots] = {};  // open context, or null
    int16_t sItem = 0;  // adjust dialog item to select; set by CheckPlotData

    // ---- the Controls window ----
    toolbox::WindowRef controlWindow = nullptr;  // refcon kControlWindowRefCon (100)
    toolbox::PortRef controlPort = nullptr;
    toolbox::ContextRef controlCtx = nullptr;  // open only while drawing
    toolbox::ControlRef buttonControl[kModelButtons + 1] =
        {};  // [0] Run/Stop, [1..5] model buttons
    toolbox::ControlRef scrollControl[kSliderCount] = {};
    bool optionKeyOnSlide =
        false;                  // the option (Alt) key was down at the latest click in the window
    bool clickStopFlag = true;  // a press outside the controls stops a run
    toolbox::CGRect eraseSlideNums{};  // the strip of slider values (context coordinates)
    toolbox::CGRect eraseText{};  // the console area: full width, bottom up to 415 below the top
    int32_t jWrite = 460;  // the console's line position of the next line; 460 after every erase
    int controlFittedHeight = -1;  // the content height the Controls layout was fitted to

    // ---- the menu bar ----
    // Indexed by MenuIndex. Null until SetUpMenus; every floor that marks its own items
    // (check marks, plots shown or hidden) tests for null first.
    toolbox::MenuRef myMenus[kMenuBarMenus] = {};
    SessionCommands sessionCommands;             // none until the program sets them
    toolbox::MenuRef plotContextMenu = nullptr;  // a plot's right-click menu, once made

    // Called on every pass of the readout, zoom and pan loops (SetInteractionPassHook).
    std::function<void()> interactionPass;

    // ---- the save sheet while one is open ----
    int wNRefNum = 0;  // what the pending save is for: a plot number, or -1 for the parameters
    int wNKind = 0;    // what the pending save writes: 0 text, else an export kind
    toolbox::NavDialogRef theNavDialog = nullptr;  // the save sheet that is up, or null
    std::FILE* theFile = nullptr;  // the output stream while a file is being written, or null
    // The folder each kind of save last went to (SaveFolderKey), and who keeps them (the
    // session file); changed is called after each new folder.
    std::map<std::string, std::string> saveFolders;
    void (*saveFoldersChanged)() = nullptr;
    TrialRecordSource trialRecord;  // none until the program registers one

    // ---- the text console (shell/base/console.h) ----
    std::vector<ConsoleLine> consoleLog;  // the lines it shows now
    struct Listener {
        ConsoleListener fn;
        void* user;
    };
    std::vector<Listener> consoleListeners;  // told of every line, in order
    ConsoleDrawer consoleDrawer;             // none: the lines are only kept and told

    // ---- the event loop: the last content click handled as a single click ----
    uint32_t lastClickWhen = 0;
    toolbox::Point lastClickWhere{};
    toolbox::WindowRef lastClickWindow = nullptr;
};

// The desktop program's desk (made at the first call; lives as long as the program).
Desk& AppDesk();

}  // namespace shell
