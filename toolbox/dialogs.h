// Modal dialogs from the resource file and their numbered items.
//
// A dialog's items are numbered from 1 in the order of its item list: buttons, static
// text, edit text, check boxes and radio buttons, each at the rectangle the resource
// gives (local to the dialog's content). As in the classic toolbox, a click on a check
// box or radio button does not change it: ModalDialog reports the hit and the caller
// sets the value. Return and Enter hit the default item (1 unless changed), Escape and
// Ctrl+. hit the cancel item (2 when the dialog has a second button); the window's
// close button hits the cancel item, or item 1 when there is none. Typing into an edit
// field is a hit of that field.
#pragma once

#include <cstdint>
#include <string>

#include "toolbox/events.h"
#include "toolbox/types.h"

namespace toolbox {

// Item kinds (the classic codes).
enum : int16_t {
    kUserDialogItem = 0,
    kButtonDialogItem = 4,
    kCheckBoxDialogItem = 5,
    kRadioButtonDialogItem = 6,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
};

// What is wrong with dialog template id for a dialog whose items 1 to buttons are the
// buttons that close it (1: its OK or Done; 2: also its Cancel), in one line; "" when
// nothing is. Each of those items must be an enabled button that lies inside the dialog,
// or the dialog could not be closed.
std::string DialogTemplateProblem(int16_t id, int buttons = 1);
// Makes dialog id from the resource file, hidden, in front of all windows; nullptr if
// the resource is missing or malformed (DialogTemplateProblem).
DialogRef GetNewDialog(int16_t id, WindowRef behind = nullptr);
void DisposeDialog(DialogRef d);
// The dialog's window (for CenterWindow, ShowWindow, MoveWindow...).
WindowRef GetDialogWindow(DialogRef d);
int16_t CountDITL(DialogRef d);

// Texts put into the static text of dialogs made from now on: "^0" to "^3" in an item's
// text stand for p0 to p3 (counted strings; nullptr for an empty one). They stay until
// the next call.
void ParamText(const unsigned char* p0, const unsigned char* p1 = nullptr,
               const unsigned char* p2 = nullptr, const unsigned char* p3 = nullptr);

// The item that Return/Enter hit (drawn as the default button).
void SetDialogDefaultItem(DialogRef d, int16_t item);
// The item that Escape hits.
void SetDialogCancelItem(DialogRef d, int16_t item);

int16_t GetDialogItemKind(DialogRef d, int16_t item);
// The item's rectangle in the dialog's local coordinates.
Rect GetDialogItemRect(DialogRef d, int16_t item);
// An item's text as a counted string (edit and static text; the title of a button or box).
void SetDialogItemText(DialogRef d, int16_t item, const unsigned char* text);
void GetDialogItemText(DialogRef d, int16_t item, unsigned char* text);
// The control value of a button, check box (0 off, 1 on, 2 mixed) or radio button.
void SetDialogItemValue(DialogRef d, int16_t item, int16_t value);
int16_t GetDialogItemValue(DialogRef d, int16_t item);
// part 0 normal, 1..253 shown pressed, 255 inactive.
void HiliteDialogItem(DialogRef d, int16_t item, int16_t part);
// Gives an edit field the keyboard focus and selects characters start..end (clipped).
void SelectDialogItemText(DialogRef d, int16_t item, int16_t start, int16_t end);

// A filter sees each event first; returning true ends ModalDialog with *itemHit.
using ModalFilterProc = bool (*)(DialogRef dialog, EventRecord* event, int16_t* itemHit);
// Runs the front dialog until an item is hit and returns that item in *itemHit (0 if
// no dialog is up). Events of other windows stay queued.
void ModalDialog(ModalFilterProc filter, int16_t* itemHit);

// Test support (the dialog need not be shown): a click at the centre of item's
// rectangle, typing text into edit field item (one hit per character), and a key
// (13 Return, 3 Enter, 27 Escape) as the keyboard would deliver them.
void InjectDialogClick(DialogRef d, int16_t item);
void InjectDialogTyping(DialogRef d, int16_t item, const char* text);
void InjectDialogKey(DialogRef d, int key);
// Test support: called by ModalDialog, with the dialog it runs, whenever it has nothing
// to report and would wait for input; the hook injects the next input (a script), so a
// modal loop runs without a user. nullptr (the default) waits for real input.
using ModalIdleHook = void (*)(DialogRef dialog);
ModalIdleHook SetModalIdleHook(ModalIdleHook hook);
// Test support: the item SelectDialogItemText was last asked to select (0: none yet);
// only an edit field takes the focus, but any item is recorded.
int16_t GetDialogSelectedItem(DialogRef d);
// Test support: the dialog's window as it looks on screen (its widgets drawn), as a PNG.
bool SaveDialogSnapshot(DialogRef d, const char* pngPath);

}  // namespace toolbox
