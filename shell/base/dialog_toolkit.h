// The dialog toolkit: putting dialogs up centred, numbers and strings in and out of
// their fields, radio groups and check boxes, and a keyboard filter for modal dialogs.
//
// Numbers are shown with "%g" and read like "%lg" (leading blanks skipped, reading stops
// at the first character that cannot belong to the number, so "2.5s" gives 2.5). A field
// whose text does not begin with a finite number (empty, letters, "inf", "nan") reads as
// 0: a defined value the callers then validate, never garbage.
#pragma once

#include <cstdint>

#include "toolbox/events.h"
#include "toolbox/types.h"

namespace shell {

// Makes dialog id, sets item 1 as default, centres and shows it, discards pending events.
// "Can't Open Dialog" (fatal) when the dialog cannot be made.
toolbox::DialogRef PutUpDialog(int16_t id);
// Moves the window's content to the centre of dragRect shifted right by dragRect.left and
// down by dragRect.top: h = L + (L + R) / 2 - (wl + wr) / 2, v likewise (integer division).
void CenterWindow(toolbox::WindowRef window);
// The content position CenterWindow gives a window of port bounds `port` in `drag`.
toolbox::Point CenterPosition(const toolbox::Rect& drag, const toolbox::Rect& port);

void SetVarItem(toolbox::DialogRef dialog, int16_t item, double value);
double GetVarItem(toolbox::DialogRef dialog, int16_t item);
// Reads a field's text as GetVarItem does (exposed for tests and other readers).
double ReadNumber(const char* text);
void SetVarText(toolbox::DialogRef dialog, int16_t item, const unsigned char* text);
void GetVarText(toolbox::DialogRef dialog, int16_t item, unsigned char* text);

// Turns items first..last off, then item selected on (selected need not lie in the range).
void RadioGroup(toolbox::DialogRef dialog, int16_t selected, int16_t first, int16_t last);
// The first item of first..last that is on, or 0.
int16_t RadFromDialog(toolbox::DialogRef dialog, int16_t first, int16_t last);
// 1 becomes 0; anything else (0, or 2 for mixed) becomes 1.
void ToggleCheckBox(toolbox::DialogRef dialog, int16_t item);
void CheckToDlog(toolbox::DialogRef dialog, int16_t item, bool on);
bool CheckFromDlog(toolbox::DialogRef dialog, int16_t item);

// Keyboard filter (the shell's own dialogs do not install it): Return/Enter and Ctrl+.
// become a click at the centre of item 1 or 2; an update draws the default ring.
bool FProc(toolbox::DialogRef dialog, toolbox::EventRecord* event, int16_t* itemHit);
void FlashDialogItem(toolbox::DialogRef dialog, int16_t item);
toolbox::Point CenterDialogItem(toolbox::DialogRef dialog, int16_t item);
void HandleUpdate(toolbox::DialogRef dialog);

}  // namespace shell
