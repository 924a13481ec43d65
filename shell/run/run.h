// The run driver: the clocks and flags the shell shares with the model and the stepping
// loop that turns a run into trials and a trial into steps.
//
// A run is what one Run command or one Run-button click starts: StartRun, RunPlotsNew,
// EndRun, always in that order, executed inside the command's handler (the event loop
// is suspended until the run ends). Times are in seconds.
#pragma once

#include <cstdint>
#include <functional>

#include "shell/run/session.h"

namespace shell {

inline constexpr int32_t defaultTS = 5000;  // default capacity of every item table

// The stepping loop of a run, for any model: BeforeRun, then while s.runGoing trials of
// BeforePlot, steps (clocks, RunOneStep, OnPlotInterval when due, then the polls: stop()
// true ends the trial through OnStop, s.trialCut saying whether steps were left, else
// controls() true calls OnControl), AfterPlot; then AfterRun, each called with s. model
// is a ModelHooks (or anything with those hook members); stop and controls are callables
// returning bool. RunPlotsNew is this loop on a session, its model and its polls;
// model::RunTrials runs a network on a session of its own.
// Advances s's plot-interval clock by dt; true when the interval falls due at this step.
inline bool CheckPlotTime(Session& s) {
    s.timeSincePlotGl += s.dt;
    if (s.timeSincePlotGl > s.dtTestInterval) {
        s.timeSincePlotGl = 0;
        return true;
    }
    return false;
}

template <class Model, class Stop, class Controls>
void RunLoop(Session& s, Model& model, Stop stop, Controls controls) {
    s.plotCount = 0;
    s.runTime = 0;
    s.runGoing = true;
    model.BeforeRun(s);
    while (s.runGoing) {
        ++s.plotCount;
        ++s.runningPlotCount;
        s.trialCut = false;
        model.BeforePlot(s);
        s.plotTime = 0;
        if (s.duration > 0) {
            do {
                s.simTime += s.dt;
                s.runTime += s.dt;
                model.RunOneStep(s);
                if (CheckPlotTime(s)) model.OnPlotInterval(s);
                if (stop()) {
                    s.trialCut = s.duration > s.plotTime + s.dt;  // not the trial's last step
                    s.runGoing = false;
                    model.OnStop(s);
                } else if (controls()) {
                    model.OnControl(s);
                }
                s.plotTime += s.dt;
            } while (s.duration > s.plotTime);  // not runGoing: OnStop ends the trial
        }
        model.AfterPlot(s);
    }
    model.AfterRun(s);
}

// Sets the plot-interval clock as a run's start does: due at the first step.
inline void StartPlotClock(Session& s) {
    s.timeSincePlotGl = s.dtPlot - s.dt;
    s.dtTestInterval = s.dt * (-0.5) + s.dtPlot;
}

// The model's part of start-up, before any window: the registries cleared and declared
// by the model, its run timing, the colours, every plot record defined by the model with
// tables of defaultTS entries. Initialize (the desktop program) starts with it; a
// headless run on the application session calls it alone.
void SetUpModel();
// Plot record `plot` of pData as start-up defines it: origins, text size and colours, then
// the model's definition (define(plot), which fills pData[plot]), then every table at the
// default capacity. A network run without windows takes copies of records defined so.
void DefinePlotRecord(int plot, const std::function<void(int)>& define);

// A run on session s, as the Run command makes one on the application session.
// Opens a context on every shown plot of s's records, empties its tables, shows the Run
// button as "Stop".
void StartRun(Session& s);
// The stepping driver on s, its model (s.model; none: a model that does nothing) and its
// polls (s.polls): BeforeRun, then trials of BeforePlot, steps, AfterPlot while runGoing,
// AfterRun.
void RunPlotsNew(Session& s);
// Closes the contexts, reports overflowing tables on s's console (unless the caller reports
// them itself: CountingPlots), restores the Run button.
void EndRun(Session& s, bool reportOverflow = true);
// The whole run sequence on s: StartRun, RunPlotsNew, EndRun.
void RunSimulation(Session& s);

}  // namespace shell
