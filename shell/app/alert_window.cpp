#include "shell/app/alert_window.h"

#include <cstring>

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

void DrawContextText(WindowRef w, const char* first, const char* second) {
    PortRef port;
    GetPort(&port);
    ContextRef ctx = nullptr;
    if (QDBeginCGContext(port, &ctx) != 0) {  // cannot happen on a new window; still show the text
        DrawPortText(first, second);
        return;
    }
    CGContextSelectFont(ctx, "Helvetica", 14);
    CGContextSetGrayFillColor(ctx, 0, 1);
    CGContextShowTextAtPoint(ctx, 4, 50, first, int(std::strlen(first)));
    CGContextShowTextAtPoint(ctx, 4, 15, second, int(std::strlen(second)));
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

void PresentAlertWindow(const char* first, const char* second, AlertStyle style) {
    PortRef saved;
    GetPort(&saved);
    const Rect bounds{60, 152, 132, 426};
    WindowRef w = NewAlertWindow(bounds);
    if (!w) return;  // no toolbox: nothing to show it in
    SetPortWindowPort(w);
    if (style == AlertStyle::kExit) {
        DrawPortText(first ? first : "", second ? second : "");
        QDFlushPortBuffer(GetWindowPort(w));
    } else {
        DrawContextText(w, first ? first : "", second ? second : "");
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
