// The save sheet: a window-modal file dialog for naming the file to write.
//
// NavCreatePutFileDialog makes the sheet on a parent window; NavDialogRun shows it and
// returns at once. When the user confirms or cancels, the event callback is called
// later, from the event loop (never from inside NavDialogRun): first with
// kNavCBUserAction and the reply, then with kNavCBTerminate. The callback disposes the
// dialog on terminate (NavDialogDispose). An existing file is replaced only after the
// sheet has asked the user.
#pragma once

#include <string>

#include "toolbox/types.h"

namespace toolbox {

struct NavDialog;
using NavDialogRef = NavDialog*;

// Callback selectors.
enum : int {
    kNavCBTerminate = 3,
    kNavCBUserAction = 12,
};
// User actions in a reply.
enum : int {
    kNavUserActionNone = 0,
    kNavUserActionCancel = 1,
    kNavUserActionOpen = 2,
    kNavUserActionSaveAs = 3,
};
// Status codes.
enum : int {
    kNavNoErr = 0,
    kNavParamErr = -50,               // a null argument
    kNavWrongDialogStateErr = -5694,  // NavDialogRun on a sheet that is up or has ended
};

struct NavReply {
    bool validRecord = false;  // false: there is nothing to read
    int userAction = kNavUserActionNone;
    const char* folder = nullptr;  // the chosen folder (UTF-8), valid during the callback
    const char* name = nullptr;    // the name typed by the user (UTF-8), valid during the callback
    int choice = 0;                // the choice picked in the sheet (NavSetChoices), 0 without
};

// reply is null for kNavCBTerminate.
using NavEventProc = void (*)(int selector, const NavReply* reply, void* userData);

// Makes the save sheet on parent (nullptr: an application-modal dialog) with
// defaultName (a counted string) in its name field. Status 0 or kNavParamErr.
int NavCreatePutFileDialog(WindowRef parent, const unsigned char* defaultName, NavEventProc proc,
                           void* userData, NavDialogRef* outDialog);
// The open sheet: the same, for choosing an existing file; its reply's action is
// kNavUserActionOpen. filterName and pattern (a name pattern such as "*.piriform") list
// those files first, with every file a choice away; both may be null.
int NavCreateGetFileDialog(WindowRef parent, const char* filterName, const char* pattern,
                           NavEventProc proc, void* userData, NavDialogRef* outDialog);
// The sheet's title (UTF-8; "Save" or "Open" until set) and the folder it opens in (a
// folder that is not there, or none: the home folder). Before NavDialogRun.
void NavSetTitle(NavDialogRef dialog, const char* title);
void NavSetFolder(NavDialogRef dialog, const char* folder);
// Offers count choices in a save sheet's list of file types (labels such as "Paper figure
// (*.png)"), the first one picked; the reply names the one picked when the user saves.
// Call before NavDialogRun. Status 0 or kNavParamErr.
int NavSetChoices(NavDialogRef dialog, const char* const* labels, int count);
// Shows the sheet and returns at once.
int NavDialogRun(NavDialogRef dialog);
// Closes the sheet if it is up and releases it (later, from the event loop).
void NavDialogDispose(NavDialogRef dialog);

// Test support: the sheet that is up (the most recent one), or nullptr; whether it is
// window-modal on parent; its name field; and the user's two answers. The callbacks
// still arrive from the event loop (toolbox::ProcessPendingEvents delivers them).
NavDialogRef NavFrontSheet();
WindowRef NavSheetParent(NavDialogRef dialog);
bool NavSheetIsWindowModal(NavDialogRef dialog);
void NavSheetName(NavDialogRef dialog, unsigned char* name);
std::string NavSheetTitle(NavDialogRef dialog);
std::string NavSheetFolder(NavDialogRef dialog);             // the folder it shows (UTF-8)
void NavSheetChoose(NavDialogRef dialog, const char* path);  // as if the user saved as path
void NavSheetPick(NavDialogRef dialog, int choice);          // as if the user picked that choice
void NavSheetCancel(NavDialogRef dialog);

}  // namespace toolbox
