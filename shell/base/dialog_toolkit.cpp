/*
 * Puts dialogs up centred on the desk's dragRect and moves values between their items and the
 * caller's variables. Numbers go out through SetVarItem and come back as field text through
 * FieldText into ReadLeadingNumber, which the lenient and the strict readers share. Radio groups
 * and check boxes live entirely in the dialog's item values, so nothing is kept here between
 * calls. FProc turns keys into clicks by rewriting the event it is given.
 */
#include "shell/base/dialog_toolkit.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "alerts/alerts.h"
#include "shell/base/pstring.h"
#include "shell/base/screen.h"
#include "toolbox/dialogs.h"
#include "toolbox/windows.h"

namespace shell {

using namespace toolbox;

DialogRef PutUpDialog(int16_t id) {
    DialogRef d = GetNewDialog(id, nullptr);
    if (!d) ErrorAlert("Can't Open Dialog");
    SetDialogDefaultItem(d, 1);
    CenterWindow(GetDialogWindow(d));
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    // Comes after the window is up, so keys and clicks queued before it appeared cannot act on the
    // new dialog.
    FlushEvents(kEventMaskAll16, 0);
    return d;
}

Point CenterPosition(const Rect& drag, const Rect& port) {
    const int L = drag.left, T = drag.top, R = drag.right, B = drag.bottom;
    Point p;
    // With drag running from 4 to 1914 and a port 400 wide starting at 0, h is 4 + 959 - 200 =
    // 763.
    p.h = int16_t(L + (L + R) / 2 - (port.left + port.right) / 2);
    p.v = int16_t(T + (T + B) / 2 - (port.top + port.bottom) / 2);
    return p;
}

void CenterWindow(WindowRef window) {
    Rect port;
    GetWindowPortBounds(window, &port);
    Point p = CenterPosition(AppDesk().dragRect, port);
    MoveWindow(window, p.h, p.v, false);
}

void SetVarItem(DialogRef dialog, int16_t item, double value) {
    char buf[256];
    // "%g" keeps six significant digits: 0.12345678 is shown as 0.123457, and reading the field
    // back gives the rounded value.
    std::snprintf(buf, sizeof buf, "%g", value);
    Str255 text;
    TextCopy(buf, text);
    SetDialogItemText(dialog, item, text);
}

NumberRead ReadLeadingNumber(const char* text, double* value) {
    *value = 0;
    if (text == nullptr) return NumberRead::kNotANumber;
    // "%lg" in the C locale whatever the user's locale: a decimal point, never a comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // strtod_l sets errno on a range error but never clears it; a stale ERANGE would make a typed
    // "inf" look out of range.
    errno = 0;
    char* end = nullptr;
    const double v = strtod_l(text, &end, cLocale);
    // end still at text means nothing was converted, as with an empty field or "abc".
    if (end == text || std::isnan(v)) return NumberRead::kNotANumber;
    if (std::isinf(v)) {
        // "inf" typed is not a number; digits too large for a double are out of range.
        return errno == ERANGE ? NumberRead::kOutOfRange : NumberRead::kNotANumber;
    }
    *value = v;  // an underflow reads as the nearest double (0 or a tiny one)
    return NumberRead::kNumber;
}

NumberRead ReadFieldNumber(const char* text, double* value) {
    const NumberRead read = ReadLeadingNumber(text, value);
    if (read != NumberRead::kNumber) return read;
    // The same reading again, to find where the number ends: only blanks may follow it.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    // text is not null here, since ReadLeadingNumber has already refused null. For "2.5s" end
    // stops at the "s", so the 2.5 already stored is put back to 0.
    char* end = nullptr;
    strtod_l(text, &end, cLocale);
    while (*end == ' ' || *end == '\t') ++end;
    if (*end == '\0') return NumberRead::kNumber;
    *value = 0;
    return NumberRead::kNotANumber;
}

double ReadNumber(const char* text) {
    double v = 0;
    return ReadLeadingNumber(text, &v) == NumberRead::kNumber ? v : 0;
}

namespace {
// The field's text, NUL-terminated, into buf (256 bytes).
void FieldText(DialogRef dialog, int16_t item, char* buf) {
    Str255 text;
    GetDialogItemText(dialog, item, text);
    // The length byte is at most 255, so the terminator lands at buf[255] at the latest.
    std::memcpy(buf, text + 1, text[0]);
    buf[text[0]] = '\0';
}
}  // namespace

double GetVarItem(DialogRef dialog, int16_t item) {
    char buf[256];
    FieldText(dialog, item, buf);
    return ReadNumber(buf);
}

bool ReadVarItem(DialogRef dialog, int16_t item, double* value) {
    char buf[256];
    FieldText(dialog, item, buf);
    return ReadFieldNumber(buf, value) == NumberRead::kNumber;
}

bool GetNumberField(DialogRef dialog, int16_t item, const char* name, double* value) {
    char buf[256];
    FieldText(dialog, item, buf);
    // On failure the caller's value has been overwritten with 0, so it should not be a setting
    // still in use.
    const NumberRead read = ReadFieldNumber(buf, value);
    if (read == NumberRead::kNumber) return true;
    const std::string message =
        std::string(name) +
        (read == NumberRead::kOutOfRange ? " is out of range" : " must be a number");
    WarningAlert(message.c_str());
    // A field's text has at most 255 characters, so this range selects all of it and typing
    // replaces the refused entry.
    SelectDialogItemText(dialog, item, 0, 32767);
    return false;
}

void SetVarText(DialogRef dialog, int16_t item, const unsigned char* text) {
    TextSize(12);
    SetDialogItemText(dialog, item, text);
}

void GetVarText(DialogRef dialog, int16_t item, unsigned char* text) {
    GetDialogItemText(dialog, item, text);
}

void RadioGroup(DialogRef dialog, int16_t selected, int16_t first, int16_t last) {
    // Clearing comes first, or a selected item inside the range would be switched off again. The
    // int counter cannot overflow even when last is 32767.
    for (int i = first; i <= last; ++i) SetDialogItemValue(dialog, int16_t(i), 0);
    SetDialogItemValue(dialog, selected, 1);
}

int16_t RadFromDialog(DialogRef dialog, int16_t first, int16_t last) {
    for (int i = first; i <= last; ++i)
        if (GetDialogItemValue(dialog, int16_t(i)) == 1) return int16_t(i);
    return 0;
}

void ToggleCheckBox(DialogRef dialog, int16_t item) {
    SetDialogItemValue(dialog, item, GetDialogItemValue(dialog, item) == 1 ? 0 : 1);
}

void CheckToDlog(DialogRef dialog, int16_t item, bool on) {
    SetDialogItemValue(dialog, item, on ? 1 : 0);
}

// Any nonzero value counts as on, so a mixed box (2) reads true here, while RadFromDialog accepts
// only 1.
bool CheckFromDlog(DialogRef dialog, int16_t item) { return GetDialogItemValue(dialog, item) != 0; }

Point CenterDialogItem(DialogRef dialog, int16_t item) {
    Rect r = GetDialogItemRect(dialog, item);
    Point p;
    p.v = int16_t(r.top + (r.bottom - r.top) / 2);
    p.h = int16_t(r.left + (r.right - r.left) / 2);
    return p;
}

void FlashDialogItem(DialogRef dialog, int16_t item) {
    // The highlight is still on when this returns.
    HiliteDialogItem(dialog, item, 1);
    Delay(6);
}

void HandleUpdate(DialogRef dialog) {
    PortRef saved;
    GetPort(&saved);
    SetPortWindowPort(GetDialogWindow(dialog));
    Rect r = GetDialogItemRect(dialog, 1);
    // Negative insets grow the rectangle by 4 pixels on each side, so the ring lies outside the
    // button.
    InsetRect(&r, -4, -4);
    PenNormal();
    FrameRoundRect(r, 16, 16);
    QDFlushPortBuffer(GetDialogWindow(dialog));
    SetPort(saved);
}

namespace {
// A key turned into a click at the centre of item (global coordinates).
void ClickItem(DialogRef dialog, EventRecord* event, int16_t item, int16_t* itemHit) {
    FlashDialogItem(dialog, item);
    PortRef saved;
    GetPort(&saved);
    // LocalToGlobal converts from the current port, so the dialog's port must be set first; the
    // caller's port is restored afterwards.
    SetPortWindowPort(GetDialogWindow(dialog));
    Point p = CenterDialogItem(dialog, item);
    LocalToGlobal(&p);
    SetPort(saved);
    event->what = mouseDown;
    event->where = p;
    event->message = 0;
    *itemHit = item;
}
}  // namespace

bool FProc(DialogRef dialog, EventRecord* event, int16_t* itemHit) {
    if (event->what == keyDown) {
        // The low byte of message is the character code: 13 is Return, 3 is Enter. A plain "."
        // without the command modifier passes through unchanged.
        char c = char(event->message & 0xFF);
        if (c == 13 || c == 3)
            ClickItem(dialog, event, 1, itemHit);
        else if (c == '.' && (event->modifiers & cmdKey))
            ClickItem(dialog, event, 2, itemHit);
    } else if (event->what == updateEvt) {
        HandleUpdate(dialog);
    }
    return false;
}

}  // namespace shell
