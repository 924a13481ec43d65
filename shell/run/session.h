// The session: what one run of a model is driven by and reports into. It owns the run
// timing, the clocks, the registries (parameters, buttons, slider limits), the console
// lines of the run and the plot sink the model draws into (absent: no pictures, the
// same results).
//
// The desktop program and the batch runner use one application session, AppSession();
// the shell's floors reach its fields through the names of run.h and registries.h
// (references into it). A headless caller (a test, the Python module, an in-process
// sweep) makes Sessions of its own, one per network, and runs them with
// model::RunTrials; sessions share nothing, so they can run on several threads at once.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "shell/base/console.h"
#include "shell/base/front_end.h"
#include "shell/base/limits.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_sink.h"

namespace shell {

class ModelHooks;
struct PlotRecords;

// Per-step user polls of a run on the application session. The Controls window installs
// its own (StopButton, DidControls) when it is made; headless runs and tests may plug their
// own. An empty poll is never true.
struct RunPolls {
    std::function<bool()> stop;      // true when the user asks to stop
    std::function<bool()> controls;  // true when a Controls-window click was handled
};

struct Session {
    // ---- run timing (the model's SetRunTiming, the run timing dialog) ----
    double duration = 0;    // s: simulated length of one trial
    double dt = 0;          // s: time step
    double dtPlot = 0;      // s: plot interval
    bool autoFlag = true;   // the plot interval follows the duration
    bool hiResFlag = true;  // fine automatic interval duration/1000, else (duration/1000)*10

    // ---- clocks (the run driver; the model's OnStop may move plotTime to duration) ----
    double plotTime = 0;           // s since the current trial started; 0 before its first step
    double runTime = 0;            // s since the current run started
    double simTime = 0;            // s simulated since the session began; never reset
    int32_t plotCount = 0;         // number of the current trial within the run, from 1
    int32_t runningPlotCount = 0;  // trials started since the session began
    bool runGoing = false;         // a run is in progress
    bool trialCut = false;         // the trial that ends was stopped before its last step
    double timeSincePlotGl = 0;    // s since the plot interval last fell due
    double dtTestInterval = 0;     // dtPlot - dt/2, fixed at run start

    // ---- registries (the model declares them; the user changes them) ----
    double parameter[kParameterCount] = {};        // values, index 0 to 39
    Str255 parameterName[kParameterCount] = {};    // names, same index
    bool button[kModelButtons + 1] = {};           // buttons 1 to 5 (true = on); [0] unused
    Str255 buttonOffName[kModelButtons + 1] = {};  // title while off, entries 1 to 5
    Str255 buttonOnName[kModelButtons + 1] = {};   // title while on, entries 1 to 5
    double slideMin[kSliderCount] = {};            // value at the low end of each slider
    double slideMax[kSliderCount] = {};            // value at the high end of each slider
    double slideSteps[kSliderCount] = {};          // control steps end to end

    // Declares parameter index (0 to 39); outside: "Parameter doesn't exist".
    void SetParameter(int index, const char* name, double value);
    // Declares button position (1 to 5); outside: "Improper Button reference".
    void SetButton(int position, bool state, const char* offTitle, const char* onTitle);
    // Sets slider (0 to 3) limits; outside: "Button doesn't exist".
    void SetSlideLimits(int slider, double low, double high);
    // As start-up does before the model declares anything: buttons 1 to 4 off and
    // untitled, button 5 off titled "Parameters", 40 empty names and zeros, sliders 0 to 1.
    void ClearRegistries();

    // ---- console: the report lines of the model ----
    // Null: lines are only kept in consoleLog. The application session hands them to the
    // text console of the Controls window (which keeps its own log and listeners).
    std::function<void(const ConsoleLine&)> console;
    std::vector<ConsoleLine> consoleLog;  // every line, when console is null
    // Null: the lines have no page to fit on. The application session's makes room for
    // a block of lines on the text console, so that no erase splits it.
    std::function<void(int lines)> checkTextSpace;
    void WriteText(const char* text);
    void WriteLine(const char* label, double value);
    // The next lines belong together: they are written on one page of the console.
    void CheckTextSpace(int lines) {
        if (checkTextSpace) checkTextSpace(lines);
    }

    // ---- pictures ----
    PlotSink* plots = nullptr;  // null: nothing is drawn, every plot counts as hidden
    // The plot definitions the model's SetPlotData writes (null: none are kept). The
    // application session's are AppPlotRecords(), the ones the plot engine draws.
    PlotRecords* plotRecords = nullptr;

    // ---- the model the shell's commands drive (RegisterModel); null: none ----
    ModelHooks* model = nullptr;

    // ---- who shows the session (null: nobody, the headless front end) ----
    FrontEnd* front = nullptr;  // not owned; it outlives its use
    FrontEnd& Front() { return front ? *front : HeadlessFrontEnd(); }
    // The user's polls at every step of a run the shell drives (RunPlotsNew).
    RunPolls polls;
};

// The session of the desktop program and the batch runner: its console is the text
// console; its plot sink is none until the desktop front end makes it the plot engine
// (UseDesktopFrontEnd) or the batch runner its counting sink.
Session& AppSession();

}  // namespace shell
