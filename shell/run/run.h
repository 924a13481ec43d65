// The run driver: the clocks and flags the shell shares with the model and the stepping
// loop that turns a run into trials and a trial into steps.
//
// A run is what one Run command or one Run-button click starts: StartRun, RunPlotsNew,
// EndRun, always in that order, executed inside the command's handler (the event loop
// is suspended until the run ends). Times are in seconds.
#pragma once

#include <cstdint>

namespace shell {

// Run timing (written by the model's SetRunTiming and the run timing dialog).
extern double duration;  // simulated length of one trial
extern double dt;        // time step
extern double dtPlot;    // plot interval
extern bool autoFlag;    // the plot interval follows the duration (initially true)
extern bool hiResFlag;   // fine automatic interval duration/1000, else (duration/1000)*10

// Clocks (written by the driver; the model's OnStop may move plotTime to duration).
extern double plotTime;           // time since the current trial started; 0 before its first step
extern double runTime;            // time since the current run started
extern double simTime;            // time simulated since the program started; never reset
extern int32_t plotCount;         // number of the current trial within the run, from 1
extern int32_t runningPlotCount;  // trials started since the program started
extern bool runGoing;             // a run is in progress
extern double timeSincePlotGl;  // time since the plot interval last fell due; runs on across trials
extern double dtTestInterval;   // dtPlot - dt/2, fixed at run start
extern const bool runningInSteps;  // always true: runs are driven by RunPlotsNew

extern int32_t defaultTS;  // default capacity of every item table (5000)
extern bool inDemoMode;    // presentation layout of the windows
extern int32_t
    CWOffSet;  // screen width kept free for the Controls window: kControlWindowOffset, or 0 in demo mode

// Per-step user polls. The Controls window installs its own (StopButton, DidControls) when
// it is made; headless runs and tests may plug their own. A null poll is never true.
struct RunPolls {
    bool (*stop)() = nullptr;      // true when the user asks to stop
    bool (*controls)() = nullptr;  // true when a Controls-window click was handled
};
// Installs the polls and returns the previous ones.
RunPolls SetRunPolls(RunPolls polls);

// The calls the run floor makes to the floors above it. Each floor installs its entry
// when its windows are made (SetUpControls, SetUpPlotWindows); a null entry does nothing.
struct RunUpcalls {
    void (*showRunState)(bool running) = nullptr;  // the Run button: "Stop" while a run goes
    void (*fitPlot)(int plot) = nullptr;  // SetWindowData: a plot's geometry after its limits moved
};
RunUpcalls& Upcalls();

// Opens a context on every shown plot, empties its tables, shows the Run button as "Stop".
void StartRun();
// The stepping driver: BeforeRun, then trials of BeforePlot, steps, AfterPlot while runGoing, AfterRun.
void RunPlotsNew();
// Closes the contexts, reports overflowing tables on the console, restores the Run button.
void EndRun();
// Advances the plot-interval clock by dt; true when the interval falls due at this step.
bool CheckPlotTime();
// The whole run sequence: StartRun, RunPlotsNew, EndRun.
void RunSimulation();

}  // namespace shell
