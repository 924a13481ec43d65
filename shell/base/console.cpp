#include "shell/base/console.h"

#include <algorithm>
#include <cstdio>

#include "shell/base/pstring.h"
#include "shell/base/screen.h"

namespace shell {

namespace {

constexpr int32_t kFirstLine = 460;
constexpr int32_t kLineStep = 18;

struct Listener {
    ConsoleListener fn;
    void* user;
};

std::vector<Listener>& Listeners() {
    static std::vector<Listener> listeners;
    return listeners;
}

std::vector<ConsoleLine>& Log() {
    static std::vector<ConsoleLine> log;
    return log;
}

ConsoleDrawer drawer;

int32_t Limit() {
    return drawer.limit > 0 ? drawer.limit : AppDesk().dragRect.bottom - AppDesk().dragRect.top;
}

void Emit(const ConsoleLine& line) {
    Log().push_back(line);
    for (const Listener& l : Listeners()) l.fn(line, l.user);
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
    if (desk.jWrite > Limit()) EraseControlText();
    if (drawer.drawText) drawer.drawText(desk.jWrite, p);
    desk.jWrite += kLineStep;
    Emit({false, PToString(p), 0});
}

void WriteLine(const char* label, double value) {
    Desk& desk = AppDesk();
    Str255 p;
    TextCopy(label, p);
    if (desk.jWrite > Limit()) EraseControlText();
    if (drawer.drawLine) drawer.drawLine(desk.jWrite, p, value);
    desk.jWrite += kLineStep;
    Emit({true, PToString(p), value});
}

void WriteBlankLine() { AppDesk().jWrite += kLineStep; }

void CheckTextSpace(int lines) {
    if (AppDesk().jWrite + kLineStep * lines > Limit()) EraseControlText();
}

void EraseControlText() {
    if (drawer.erase) drawer.erase();
    AppDesk().jWrite = kFirstLine;
    Log().clear();  // what the console showed is gone; listeners have had every line
}

void AddConsoleListener(ConsoleListener listener, void* user) {
    Listeners().push_back({listener, user});
}

void RemoveConsoleListener(ConsoleListener listener, void* user) {
    auto& ls = Listeners();
    ls.erase(std::remove_if(ls.begin(), ls.end(),
                            [&](const Listener& l) { return l.fn == listener && l.user == user; }),
             ls.end());
}

const std::vector<ConsoleLine>& ConsoleLog() { return Log(); }
void ClearConsoleLog() { Log().clear(); }

void SetConsoleDrawer(const ConsoleDrawer& d) { drawer = d; }

}  // namespace shell
