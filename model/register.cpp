// Installs the piriform model's hooks in the shell.
#include "model/piriform.h"
#include "shell/run/hooks.h"

namespace model {

void RegisterPiriformModel() {
    shell::ModelHooks hooks;
    hooks.SetUpButtons = SetUpButtons;
    hooks.SetUpParameters = SetUpParameters;
    hooks.SetUpSlideLimits = SetUpSlideLimits;
    hooks.SetRunTiming = SetRunTiming;
    hooks.SetPlotData = SetPlotData;
    hooks.ArrangeWindows = ArrangeWindows;
    hooks.SetGlobals = SetGlobals;
    hooks.ButtonAction = ButtonAction;
    hooks.BeforeRun = BeforeRun;
    hooks.BeforePlot = BeforePlot;
    hooks.RunOneStep = RunOneStep;
    hooks.OnPlotInterval = OnPlotInterval;
    hooks.OnStop = OnStop;
    hooks.OnControl = OnControl;
    hooks.AfterPlot = AfterPlot;
    hooks.AfterRun = AfterRun;
    shell::RegisterModel(hooks);  // RunPlots stays empty: runs are driven step by step
}

}  // namespace model
