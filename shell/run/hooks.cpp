#include "shell/run/hooks.h"

namespace shell {
namespace {

void Nothing() {}
void NothingForPlot(int) {}

ModelHooks Filled(ModelHooks h) {
    void (**simple[])() = {&h.SetUpButtons, &h.SetUpParameters, &h.SetUpSlideLimits,
                           &h.SetRunTiming, &h.ArrangeWindows,  &h.SetGlobals,
                           &h.ButtonAction, &h.BeforeRun,       &h.BeforePlot,
                           &h.RunOneStep,   &h.OnPlotInterval,  &h.OnStop,
                           &h.OnControl,    &h.AfterPlot,       &h.AfterRun};
    for (auto* slot : simple)
        if (!*slot) *slot = Nothing;
    if (!h.SetPlotData) h.SetPlotData = NothingForPlot;
    if (!h.SeedUsed) h.SeedUsed = [] { return 0L; };
    return h;
}

ModelHooks& Registered() {
    static ModelHooks hooks = Filled({});
    return hooks;
}

}  // namespace

void RegisterModel(const ModelHooks& hooks) { Registered() = Filled(hooks); }

const ModelHooks& Model() { return Registered(); }

}  // namespace shell
