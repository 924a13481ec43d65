// Installs a network's hooks in the shell.
#include "model/piriform.h"
#include "shell/run/hooks.h"

namespace model {

namespace {
Network* registered = nullptr;  // the network the shell's hook table calls
}  // namespace

void RegisterPiriformModel(Network& network) {
    registered = &network;
    network.session = &shell::AppSession();
    shell::ModelHooks hooks;
    hooks.SetUpButtons = [] { registered->SetUpButtons(); };
    hooks.SetUpParameters = [] { registered->SetUpParameters(); };
    hooks.SetUpSlideLimits = [] { registered->SetUpSlideLimits(); };
    hooks.SetRunTiming = [] { registered->SetRunTiming(); };
    hooks.SetPlotData = [](int plot) { registered->SetPlotData(plot); };
    hooks.ArrangeWindows = [] { registered->ArrangeWindows(); };
    hooks.SetGlobals = [] { registered->SetGlobals(); };
    hooks.ButtonAction = [] { registered->ButtonAction(); };
    hooks.BeforeRun = [] { registered->BeforeRun(); };
    hooks.BeforePlot = [] { registered->BeforePlot(); };
    hooks.RunOneStep = [] { registered->RunOneStep(); };
    hooks.OnPlotInterval = [] { registered->OnPlotInterval(); };
    hooks.OnStop = [] { registered->OnStop(); };
    hooks.OnControl = [] { registered->OnControl(); };
    hooks.AfterPlot = [] { registered->AfterPlot(); };
    hooks.AfterRun = [] { registered->AfterRun(); };
    hooks.SeedUsed = [] { return registered->rng.SeedUsed(); };
    shell::RegisterModel(hooks);
}

}  // namespace model
