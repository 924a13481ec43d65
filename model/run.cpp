// Headless runs of a network on a session of its own: the declarations start-up makes,
// and one run of N trials through the shell's run loop.
#include "shell/run/run.h"
#include "model/piriform.h"

namespace model {

void DeclareSettings(Network& network, shell::Session& session) {
    network.session = &session;
    session.ClearRegistries();
    network.SetUpButtons(session);
    network.SetUpParameters(session);
    network.SetUpSlideLimits(session);
    network.SetRunTiming(session);
}

bool StopAfterTrials(const shell::Session& s, long trials) {
    return s.plotCount >= trials && !(s.duration > s.plotTime + s.dt);
}

void RunTrials(Network& network, shell::Session& session, const TrialRun& run) {
    network.session = &session;
    // As StartRun: the plot interval falls due at the first step.
    shell::StartPlotClock(session);
    // The network's hooks, with the caller's look at each trial's end.
    struct Hooks : shell::ForwardingModel {
        Network& n;
        const TrialRun& run;
        Hooks(Network& network, const TrialRun& r) : ForwardingModel(network), n(network), run(r) {}
        void AfterPlot(shell::Session& s) override {
            n.AfterPlot(s);
            if (run.afterTrial) run.afterTrial(n);
        }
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
