// A toolbox window on a real X server: it opens with the menus on its menu bar, draws,
// takes one real click (sent by xdotool from toolbox_window_check.sh), and Ctrl+Q, the
// Quit command's key, ends the program with status 0.
//   prints "READY <h> <v>" (a global point inside the red square) once the window shows,
//   "CLICK <h> <v>" for the mouse-down it receives, and "QUIT" from the quit handler.
#include <cstdio>

#include "toolbox/app.h"
#include "toolbox/draw.h"
#include "toolbox/events.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

using namespace toolbox;

int main(int argc, char** argv) {
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    ToolboxInit(&argc, argv);
    for (int16_t id = 128; id <= 134; ++id) InsertMenu(GetMenu(id), 0);
    WindowRef w = GetNewCWindow(128);  // a plot window: it carries the menus
    if (!w) return 3;
    DrawMenuBar();
    SizeWindow(w, 300, 200, false);
    MoveWindow(w, 140, 120, true);
    ContextRef ctx = nullptr;
    if (QDBeginCGContext(w, &ctx) != 0) return 3;
    CGContextSetRGBFillColor(ctx, 1, 0, 0, 1);
    CGContextFillRect(ctx, CGRect{100, 50, 100, 100});  // local h 100..200, v 50..150
    CGContextFlush(ctx);
    QDEndCGContext(w, &ctx);

    // Wait until the window system has shown the window where we asked.
    EventRecord e;
    WaitNextEvent(updateMask, &e, 120);
    Delay(30);
    Point o = GetWindowContentOrigin(w);
    if (GetPortPixel(w, 150, 100) != 0xFFFF0000u) {
        std::fprintf(stderr, "the port does not hold the drawing\n");
        return 4;
    }
    std::printf("READY %d %d\n", o.h + 150, o.v + 100);
    std::fflush(stdout);

    if (!WaitNextEvent(mDownMask, &e, 60 * 20)) {
        std::fprintf(stderr, "no click arrived\n");
        return 5;
    }
    WindowRef hit = nullptr;
    int16_t part = FindWindow(e.where, &hit);
    std::printf("CLICK %d %d\n", e.where.h, e.where.v);
    std::fflush(stdout);
    if (part != inContent || hit != w || e.window != w) {
        std::fprintf(stderr, "the click was not found in the window's content (part %d)\n", part);
        return 6;
    }
    SetQuitHandler([] {
        std::printf("QUIT\n");
        std::fflush(stdout);
        ExitToShell(0);
    });
    for (;;) WaitNextEvent(everyEvent, &e, 60 * 20);
}
