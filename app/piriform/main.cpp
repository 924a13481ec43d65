// piriform: the desktop application.
//
// Start-up in the fixed order: the shell comes up (Initialize), the model builds the
// network (SetGlobals), the program runs once, and then the event loop runs for ever.
// The process ends only through Quit (or the window system's quit) or a fatal alert.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "alerts/alerts.h"
#include "model/piriform.h"
#include "shell/app/alert_window.h"
#include "shell/app/event_loop.h"
#include "shell/app/menus.h"
#include "shell/app/startup.h"
#include "shell/base/console.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "toolbox/app.h"

namespace {

bool HaveDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform) return true;  // the user chose a platform (offscreen, xcb, ...)
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

void EchoLine(const shell::ConsoleLine& line, void*) {
    std::printf("%s\n", line.Format().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (!HaveDisplay()) {
        std::fprintf(stderr,
                     "piriform needs a desktop display, and none was found (DISPLAY and "
                     "WAYLAND_DISPLAY are unset).\nFor headless runs use piriform-batch "
                     "(piriform-batch --help).\n");
        return 1;
    }
    // --echo-console: also print every console line on standard output (scripts, tests).
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--echo-console") == 0)
            shell::AddConsoleListener(EchoLine, nullptr);
    toolbox::ToolboxInit(&argc, argv);
    shell::InstallAlertWindow();
    toolbox::SetQuitHandler(shell::quitAppEventHandler);
    model::RegisterPiriformModel();

    shell::Initialize();
    shell::Model().SetGlobals();
    shell::DoPlotMenu(1);  // the program runs once at start
    for (;;) shell::MainEvent();
}
