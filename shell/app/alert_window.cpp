#include "shell/app/alert_window.h"

#include <cstring>
#include <string>
#include <vector>

#include "shell/base/pstring.h"
#include "toolbox/app.h"
#include "toolbox/draw.h"
#include "toolbox/events.h"
#include "toolbox/windows.h"

namespace shell {

using namespace toolbox;

namespace {
void DrawPortText(const char* first, const char* second) {
    Str255 line;
    TextFont(0);
    MoveTo(4, 20);
    TextCopy(first, line);
    DrawString(line);
    MoveTo(4, 60);
    TextCopy(second, line);
    DrawString(line);
}

constexpr double kFontSize = 14;
constexpr int kWidth = 274, kHeight = 72;  // the alert without a detail
constexpr int kDetailWidth = 520;          // the widest a detail makes it
constexpr int kLineHeight = 18, kMargin = 4;
constexpr size_t kMostDetailLines = 8;

double Width(const std::string& text) {
    return TextWidthAtSize(text.data(), int(text.size()), kFontSize);
}

// The detail in lines no wider than width: broken at spaces, and a word too long for
// one line (a path) after its last fitting '/' or, failing that, its last fitting byte.
std::vector<std::string> WrapDetail(const std::string& detail, double width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < detail.size()) {
        size_t end = detail.find(' ', i);
        if (end == std::string::npos) end = detail.size();
        std::string word = detail.substr(i, end - i);
        i = end + 1;
        std::string candidate = line.empty() ? word : line + ' ' + word;
        if (Width(candidate) <= width) {
            line = candidate;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        while (Width(word) > width) {
            size_t fit = 1;
            while (fit < word.size() && Width(word.substr(0, fit + 1)) <= width) ++fit;
            const size_t slash = word.rfind('/', fit - 1);
            const size_t cut = slash != std::string::npos && slash > 0 ? slash + 1 : fit;
            lines.push_back(word.substr(0, cut));
            word.erase(0, cut);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    // A detail of any length keeps the alert on the screen: its start and its end (the
    // reason) are shown.
    if (lines.size() > kMostDetailLines) {
        lines.erase(lines.begin() + 3, lines.end() - (kMostDetailLines - 4));
        lines.insert(lines.begin() + 3, "...");
    }
    return lines;
}

// The alert's text: the first line at the top, the detail lines under it, the return
// line at the bottom (y upwards from the bottom of a window height pixels high).
void DrawContextText(WindowRef w, const char* first, const char* second,
                     const std::vector<std::string>& detail, int height) {
    PortRef port;
    GetPort(&port);
    ContextRef ctx = nullptr;
    if (QDBeginCGContext(port, &ctx) != 0) {  // cannot happen on a new window; still show the text
        DrawPortText(first, second);
        return;
    }
    CGContextSelectFont(ctx, "Helvetica", kFontSize);
    CGContextSetGrayFillColor(ctx, 0, 1);
    double y = height - 22;
    CGContextShowTextAtPoint(ctx, kMargin, y, first, int(std::strlen(first)));
    for (const std::string& line : detail) {
        y -= kLineHeight;
        CGContextShowTextAtPoint(ctx, kMargin, y, line.data(), int(line.size()));
    }
    CGContextShowTextAtPoint(ctx, kMargin, 15, second, int(std::strlen(second)));
    CGContextFlush(ctx);
    QDEndCGContext(port, &ctx);
    QDFlushPortBuffer(w);
}
// A key-down of Return, Enter or Escape in the alert window, taken from the queue.
bool DismissKeyTyped(WindowRef alert) {
    EventRecord ev;
    if (!TakeWindowEvent(alert, keyDownMask, &ev)) return false;
    const char c = char(ev.message & 0xFF);
    return c == 13 || c == 3 || c == 27;
}

}  // namespace

void PresentAlertWindow(const char* first, const char* second, AlertStyle style,
                        const char* detail) {
    PortRef saved;
    GetPort(&saved);
    // A detail widens the window (up to a limit) and adds a line for each of its lines.
    std::vector<std::string> lines;
    int width = kWidth, height = kHeight;
    if (detail != nullptr && *detail != '\0' && style == AlertStyle::kReturn) {
        const double full = Width(detail) + 2 * kMargin;
        width = full < kWidth ? kWidth : full > kDetailWidth ? kDetailWidth : int(full + 1);
        lines = WrapDetail(detail, width - 2 * kMargin);
        height += kLineHeight * int(lines.size());
    }
    const Rect bounds{60, 152, int16_t(60 + height), int16_t(152 + width)};
    WindowRef w = NewAlertWindow(bounds);
    if (!w) return;  // no toolbox: nothing to show it in
    SetPortWindowPort(w);
    if (style == AlertStyle::kExit) {
        DrawPortText(first ? first : "", second ? second : "");
        QDFlushPortBuffer(GetWindowPort(w));
    } else {
        DrawContextText(w, first ? first : "", second ? second : "", lines, height);
    }
    // Wait for a press inside the alert, or Return, Enter or Escape typed to it; presses
    // elsewhere are ignored. Nothing else is taken from the queue.
    for (;;) {
        if (DismissKeyTyped(w)) break;
        if (!Button()) {
            Delay(1);  // let the screen show the alert without spinning
            continue;
        }
        Point p;
        GetMouse(&p);
        LocalToGlobal(&p);
        WindowRef hit = nullptr;
        FindWindow(p, &hit);
        if (hit == w) break;
        Delay(1);
    }
    DisposeWindow(w);
    FlushEvents(kEventMaskAll16, 0);
    SetPort(saved);
}

void InstallAlertWindow() {
    // Without a screen nobody could click the alert: the default presenter (standard
    // error) stays, and a fatal alert ends the program at once.
    if (DisplayCanShowWindows()) SetAlertPresenter(PresentAlertWindow);
}

}  // namespace shell
