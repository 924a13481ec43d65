// The dialog toolkit: putting dialogs up centred, numbers and strings in and out of
// their fields, radio groups and check boxes, and a keyboard filter for modal dialogs.
//
// Numbers are shown with "%g" and read like "%lg" in the C locale whatever the user's
// locale (leading blanks skipped, reading stops at the first character that cannot belong
// to the number, so "2.5s" gives 2.5). When a dialog takes its values (GetNumberField) a
// field must hold one finite number and nothing but blanks after it: "2,5", "1.5x", "inf",
// "nan", "1e400" and an empty field are refused, never cut; GetVarItem reads such a field
// as its leading number, or 0.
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

// Shows value in edit field `item` with "%g".
void SetVarItem(toolbox::DialogRef dialog, int16_t item, double value);
// What the beginning of a field's text holds.
enum class NumberRead {
    kNumber,      // a finite number
    kNotANumber,  // no number at the start (also "inf" and "nan")
    kOutOfRange,  // digits too large for a double
};
// Reads the number at the start of text into *value (0 unless kNumber).
NumberRead ReadLeadingNumber(const char* text, double* value);
// A field's whole text as one number: ReadLeadingNumber, and kNotANumber (value 0) when
// anything but blanks follows the number ("2,5", "1.5x").
NumberRead ReadFieldNumber(const char* text, double* value);
// The number ReadLeadingNumber finds, or 0.
double ReadNumber(const char* text);
// The number in edit field `item` as ReadNumber reads it.
double GetVarItem(toolbox::DialogRef dialog, int16_t item);
// True with the field's number in *value when it holds one (ReadFieldNumber); no alert
// (for values recomputed while the user types).
bool ReadVarItem(toolbox::DialogRef dialog, int16_t item, double* value);
// The field's number for a dialog's OK. When the field does not hold one finite number
// (ReadFieldNumber) it warns "<name> must be a number" (or "<name> is out of range"), selects the field's
// text and returns false: the caller keeps the dialog up with what the user typed.
bool GetNumberField(toolbox::DialogRef dialog, int16_t item, const char* name, double* value);
// Puts the counted string text into field `item`.
void SetVarText(toolbox::DialogRef dialog, int16_t item, const unsigned char* text);
// The field's text as a counted string (at most 255 characters) in text (256 bytes).
void GetVarText(toolbox::DialogRef dialog, int16_t item, unsigned char* text);

// Turns items first..last off, then item selected on (selected need not lie in the range).
void RadioGroup(toolbox::DialogRef dialog, int16_t selected, int16_t first, int16_t last);
// The first item of first..last that is on, or 0.
int16_t RadFromDialog(toolbox::DialogRef dialog, int16_t first, int16_t last);
// 1 becomes 0; anything else (0, or 2 for mixed) becomes 1.
void ToggleCheckBox(toolbox::DialogRef dialog, int16_t item);
// Sets check box `item` on or off.
void CheckToDlog(toolbox::DialogRef dialog, int16_t item, bool on);
// True when check box `item` is on.
bool CheckFromDlog(toolbox::DialogRef dialog, int16_t item);

// Keyboard filter (the shell's own dialogs do not install it): Return/Enter and Ctrl+.
// become a click at the centre of item 1 or 2; an update draws the default ring.
// Returns true with *itemHit set when it took the event.
bool FProc(toolbox::DialogRef dialog, toolbox::EventRecord* event, int16_t* itemHit);
// Highlights button `item` and waits 6 ticks: the flash of a button chosen by keyboard.
void FlashDialogItem(toolbox::DialogRef dialog, int16_t item);
// The centre of item `item` in the dialog's local coordinates.
toolbox::Point CenterDialogItem(toolbox::DialogRef dialog, int16_t item);
// Draws the default ring around item 1 (the answer to an update event).
void HandleUpdate(toolbox::DialogRef dialog);

}  // namespace shell
