// piriform: the desktop application.
//
// Start-up in the fixed order: the shell comes up (Initialize), the model builds the
// network (SetGlobals), the program runs once, and then the event loop runs for ever.
// The process ends only through Quit (or the window system's quit) or a fatal alert.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alerts/alerts.h"
#include "app/options/command_line.h"
#include "app/piriform/session_commands.h"
#include "app/results/results.h"
#include "app/session/session_windows.h"
#include "model/piriform.h"
#include "shell/app/alert_window.h"
#include "shell/app/event_loop.h"
#include "shell/app/menus.h"
#include "shell/app/startup.h"
#include "shell/base/console.h"
#include "shell/controls/controls.h"
#include "shell/export/save.h"
#include "shell/run/hooks.h"
#include "shell/run/run.h"
#include "toolbox/app.h"

namespace {

// Chooses the window system: X wherever there is a display (on a Wayland desktop that is
// XWayland), since the program places its windows itself and Wayland lets no client do
// that; native Wayland otherwise. A platform the user named stays, except Wayland where X
// is there too (many Wayland desktops export QT_QPA_PLATFORM=wayland for every program).
// False when there is neither.
bool ChoosePlatform() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool haveX = x && *x, haveWayland = wayland && *wayland;
    if (platform && *platform && !(haveX && std::strncmp(platform, "wayland", 7) == 0)) return true;
    if (haveX) return setenv("QT_QPA_PLATFORM", "xcb", 1) == 0;
    if (haveWayland) return setenv("QT_QPA_PLATFORM", "wayland", 1) == 0;
    return false;
}

void EchoLine(const shell::ConsoleLine& line, void*) {
    std::printf("%s\n", line.Format().c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    // --help, --version and bad options need no display.
    cli::GuiOptions options;
    const cli::ParseOutcome parsed = cli::ParseGuiCommandLine(argc, argv, &options);
    if (!parsed.run) return cli::EndParse(parsed);
    if (!ChoosePlatform()) {
        std::fprintf(stderr,
                     "piriform needs a desktop display, and none was found (DISPLAY and "
                     "WAYLAND_DISPLAY are unset).\nFor headless runs use piriform-batch "
                     "(piriform-batch --help).\n");
        return 1;
    }
    // The settings are checked against the model's declarations before anything is built.
    // The network: its generator takes the seed (or the clock at its first draw).
    auto* network = new model::Network();  // lives until exit
    if (options.haveSeed) network->rng.Seed(options.seed);
    model::RegisterPiriformModel(*network);
    cli::DeclareModelSettings();
    std::string error;
    std::vector<std::string> warnings;
    if (!cli::CheckModelSettings(options, &error, &warnings)) {
        std::fprintf(stderr, "piriform: %s\nTry 'piriform --help'.\n", error.c_str());
        return 2;
    }
    // A session given at start: read and checked now; one that cannot be opened is
    // reported once the windows are up, and the program starts without it.
    session::Session opened;
    std::string sessionError;
    bool haveSession = false;
    if (!options.session.empty()) {
        haveSession = sessions::OpenSessionFile(options.session, &opened, &sessionError, &warnings);
        if (haveSession && sessions::TakeSessionSeed(opened, &options))
            network->rng.Seed(options.seed);  // before its first draw
    }
    for (const std::string& w : warnings)
        std::fprintf(stderr, "piriform: warning: %s\n", w.c_str());

    // Every trial is recorded; the last one that ran to its end is what File > Export
    // Trial Record... saves (one stopped midway is left out, as the batch runner does). The
    // records live until exit.
    shell::Session* app = &shell::AppSession();
    auto* records = new batch::TrialRecords(*network, *app, {}, [app] { return app->trialCut; });
    if (records->Start(batch::Keep::kLastTrial, {}, &error))
        shell::SetTrialRecordSource({[records] { return records->HaveTrial(); },
                                     [records](std::string* bytes, std::string* why) {
                                         return records->Image(bytes, why);
                                     }});

    // --echo-console: also print every console line on standard output (scripts, tests).
    if (options.echoConsole) shell::AddConsoleListener(EchoLine, nullptr);
    toolbox::ToolboxInit(&argc, argv);
    shell::InstallAlertWindow();
    toolbox::SetQuitHandler(shell::quitAppEventHandler);

    shell::Initialize();
    // Without a session, the desk of the last quit: windows, slider limits, plot settings.
    if (!haveSession && !options.noRestore) {
        session::Session desk;
        std::string deskError;
        std::vector<std::string> deskWarnings;
        if (access(gui::SessionDocument::DeskPath().c_str(), F_OK) == 0) {
            if (sessions::OpenSessionFile(gui::SessionDocument::DeskPath(), &desk, &deskError,
                                          &deskWarnings))
                sessions::ApplySessionLayout(desk, true);
            else
                std::fprintf(stderr, "piriform: the last layout is not restored: %s\n",
                             deskError.c_str());
        }
    }
    shell::Model().SetGlobals(shell::AppSession());
    std::fprintf(stderr, "piriform: seed %ld\n", network->rng.SeedUsed());
    // The session's settings and layout, then the user's options, before the first run
    // (in the order piriform-batch --session applies them).
    if (haveSession) {
        sessions::ApplySessionSettings(opened, *network);
        sessions::ApplySessionLayout(opened, true);
    }
    cli::ApplyModelSettings(options, *network);
    std::vector<std::string> restartArgs;
    if (options.echoConsole) restartArgs.push_back("--echo-console");
    gui::SessionDocument document(*network, restartArgs);
    document.Start(haveSession ? options.session : "");
    if (!sessionError.empty())
        gui::SessionDocument::ShowError("The session could not be opened.", sessionError);
    shell::DoPlotMenu(1);  // the program runs once at start
    for (;;) shell::MainEvent();
}
