// The model tests share one network: the shell is started and the network built once per
// test executable (building it takes about a second), from a fixed seed.
#pragma once

#include <string>
#include <vector>

#include "model/piriform.h"
#include "shell/run/session.h"

namespace modeltest {

inline constexpr long kSeed = 20240611;

// The tests' network: built once per test executable by EnsureNetwork.
model::Network& Net();

// Starts the toolbox and the shell with the piriform model and builds the network, once.
void EnsureNetwork();

// The console lines written while the network was built.
const std::vector<std::string>& StartupLines();
const std::vector<double>& StartupValues();

// Makes s the shared network's session for a test of its own: the registries and run
// timing declared as start-up declares them, the plot engine as its plot sink and the
// engine's plot records as its own (they say which plots are shown), its console lines
// kept in s.consoleLog.
// DetachSession hands the network back to the application session.
void AttachSession(shell::Session& s);
void DetachSession();

// One run of the network on s as the Run command makes one: contexts opened on the shown
// plots, trials until the model ends the run or stop() is true at a step, contexts closed.
// controls() true at a step calls the model's OnControl, as a Controls-window click does.
void RunSimulation(shell::Session& s, bool (*stop)() = nullptr, bool (*controls)() = nullptr);

// A copy of everything a run changes in the model (and the clocks of the network's
// session) and of the random generator, so a test can change the state freely and put
// it back (or replay from the same point).
class Snapshot {
  public:
    Snapshot();            // takes the copy
    void Restore() const;  // puts it back
  private:
    std::vector<double> arrays_;
    std::vector<int> ints_;
    std::vector<double> doubles_;
    numerics::Generator random_;
};

// Runs fn between StartRun and EndRun, as a run's hooks are called (contexts open).
template <class F>
void InRun(F fn);

void StartRunForTest();
void EndRunForTest();

template <class F>
void InRun(F fn) {
    StartRunForTest();
    fn();
    EndRunForTest();
}

}  // namespace modeltest
