// The program's state as a session, and a session as the program's state: the one module
// that knows where every saved value lives (the registries, the run timing, the plot
// records, the windows, the model's thread count). Whoever saves or opens a session goes
// through it, so that moving the state to new owners changes only this file.
//
// Opening is in three stages, so that a bad file changes nothing: the file is read into a
// plain session (session/session_file.h), CheckSession checks it against the model's
// declarations and the dialogs' rules, and only then is it applied.
#pragma once

#include <string>
#include <vector>

#include "model/piriform.h"
#include "session/session_file.h"

namespace cli {
struct ModelSettings;
}

namespace shell {
struct PlotRecord;
}

namespace sessions {

// Which parts of the state a session holds.
enum Parts : unsigned {
    kSettings = 1,  // seed, parameters, buttons, run timing, threads
    kLayout = 2,    // slider limits, plot settings, window places, the layout option
    kEverything = kSettings | kLayout,
};

// The session of the model's and the plots' state now, without the windows (the desktop
// program's GatherSession, session_windows.h, adds them).
session::Session GatherSessionState(unsigned parts, const model::Network& network);

// The checks the program's dialogs and options make, on a session read from a file:
// parameters named as the model declares them, a run timing the run timing dialog takes,
// drawable plot definitions. False with *error naming the field; names the model does
// not declare (a newer or older model) are left out with a warning in *warnings.
bool CheckSession(const session::Session& s, std::string* error,
                  std::vector<std::string>* warnings);

// ReadSession and CheckSession together: *error names the file and the field.
bool OpenSessionFile(const std::string& path, session::Session* out, std::string* error,
                     std::vector<std::string>* warnings);

// A session named at start gives its seed unless the command line gives one: true when
// the seed was taken into *settings (the network's generator is then seeded with it).
bool TakeSessionSeed(const session::Session& s, cli::ModelSettings* settings);

// After the network is built, as the user would make them before a run: parameters (the
// others keep their defaults), buttons (toggled as a click toggles them), the run timing
// (time axes follow a new duration), threads.
void ApplySessionSettings(const session::Session& s, model::Network& network);
// The same on a network's own session, for a run without windows (model::RunTrials), with
// the session's slider limits.
void ApplySessionSettings(const session::Session& s, model::Network& network,
                          shell::Session& session);
// Slider limits, the plots' definitions and held tables: the layout without the windows
// (the desktop program's ApplySessionLayout, session_windows.h, adds them). Only the
// parts the session holds.
void ApplySessionLayoutState(const session::Session& s);
// The plots' definitions of the session (limits, origins, ticks, labels; not the held
// tables) on records of a network run without windows, numberOfPlots of them.
void ApplySessionPlots(const session::Session& s, shell::PlotRecord* records);

}  // namespace sessions
