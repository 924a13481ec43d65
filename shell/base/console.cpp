/*
 * Report lines are drawn through optional callbacks, logged and passed to listeners. The position,
 * log, listeners and drawer all live in the shared Desk. A write wipes a full console first, then
 * draws, advances jWrite and emits the line.
 */
#include "shell/base/console.h"

#include <algorithm>
#include <cstdio>

#include "shell/base/pstring.h"
#include "shell/base/screen.h"

namespace shell {

namespace {

constexpr int32_t kFirstLine = 460;
constexpr int32_t kLineStep = 18;

int32_t Limit(const Desk& desk) {
    return desk.consoleDrawer.limit > 0 ? desk.consoleDrawer.limit
                                        : desk.dragRect.bottom - desk.dragRect.top;
}

// Listeners must not add or remove listeners during the call, because the loop walks the live
// vector.
void Emit(Desk& desk, const ConsoleLine& line) {
    desk.consoleLog.push_back(line);
    for (const Desk::Listener& l : desk.consoleListeners) l.fn(line, l.user);
}

}  // namespace

std::string ConsoleLine::Format() const {
    if (!isValue) return label;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4G", value);
    return label + " = " + buf;
}

void WriteText(const char* text) {
    Desk& desk = AppDesk();
    Str255 p;
    TextCopy(text, p);
    // The test comes before drawing, and a line exactly at the limit still fits: with limit 500,
    // lines go at 460, 478 and 496, then 514 wipes. Wiping before Emit keeps the new line in the
    // log.
    if (desk.jWrite > Limit(desk)) EraseControlText();
    if (desk.consoleDrawer.drawText) desk.consoleDrawer.drawText(desk.jWrite, p);
    desk.jWrite += kLineStep;
    Emit(desk, {false, PToString(p), 0});
}

void WriteLine(const char* label, double value) {
    Desk& desk = AppDesk();
    Str255 p;
    TextCopy(label, p);
    if (desk.jWrite > Limit(desk)) EraseControlText();
    if (desk.consoleDrawer.drawLine) desk.consoleDrawer.drawLine(desk.jWrite, p, value);
    desk.jWrite += kLineStep;
    Emit(desk, {true, PToString(p), value});
}

void WriteBlankLine() { AppDesk().jWrite += kLineStep; }

void CheckTextSpace(int lines) {
    const Desk& desk = AppDesk();
    // With limit 500 and jWrite 460, two lines pass (496) but three wipe (514).
    if (desk.jWrite + kLineStep * lines > Limit(desk)) EraseControlText();
}

void EraseControlText() {
    Desk& desk = AppDesk();
    if (desk.consoleDrawer.erase) desk.consoleDrawer.erase();
    desk.jWrite = kFirstLine;
    desk.consoleLog.clear();  // what the console showed is gone; listeners have had every line
}

void AddConsoleListener(ConsoleListener listener, void* user) {
    AppDesk().consoleListeners.push_back({listener, user});
}

void RemoveConsoleListener(ConsoleListener listener, void* user) {
    auto& ls = AppDesk().consoleListeners;
    // One call removes every matching entry, duplicates included.
    ls.erase(
        std::remove_if(ls.begin(), ls.end(),
                       [&](const Desk::Listener& l) { return l.fn == listener && l.user == user; }),
        ls.end());
}

// The reference is to the live log, so a later wipe empties what the caller holds.
const std::vector<ConsoleLine>& ConsoleLog() { return AppDesk().consoleLog; }
void ClearConsoleLog() { AppDesk().consoleLog.clear(); }

void SetConsoleDrawer(const ConsoleDrawer& d) { AppDesk().consoleDrawer = d; }

}  // namespace shell
