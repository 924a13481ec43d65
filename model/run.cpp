// Headless runs of a network on a session of its own: the declarations start-up makes,
// and one run of N trials through the shell's run loop.
#include "shell/run/run.h"
#include "model/piriform.h"

namespace model {

void DeclareSettings(Network& network, shell::Session& session) {
    network.session = &session;
    session.ClearRegistries();
    network.SetUpButtons();
    network.SetUpParameters();
    network.SetUpSlideLimits();
    network.SetRunTiming();
}

bool StopAfterTrials(const shell::Session& s, long trials) {
    return s.plotCount >= trials && !(s.duration > s.plotTime + s.dt);
}

void RunTrials(Network& network, shell::Session& session, const TrialRun& run) {
    network.session = &session;
    // As StartRun: the plot interval falls due at the first step.
    shell::StartPlotClock(session);
    // The hooks, with the caller's look at each trial's end.
    struct Hooks {
        Network& n;
        const TrialRun& run;
        void BeforeRun() { n.BeforeRun(); }
        void BeforePlot() { n.BeforePlot(); }
        void RunOneStep() { n.RunOneStep(); }
        void OnPlotInterval() { n.OnPlotInterval(); }
        void OnStop() { n.OnStop(); }
        void OnControl() { n.OnControl(); }
        void AfterPlot() {
            n.AfterPlot();
            if (run.afterTrial) run.afterTrial(n);
        }
        void AfterRun() { n.AfterRun(); }
    } hooks{network, run};
    shell::RunLoop(
        session, hooks,
        [&] {
            return StopAfterTrials(session, run.trials) ||
                   (run.stop && run.stop->load(std::memory_order_relaxed));
        },
        [] { return false; });
    session.runGoing = false;
}

}  // namespace model
