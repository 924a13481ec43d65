/*
 * Holds the one network the model tests run on, keeps the console output of its construction, and
 * saves, restores and runs it. EnsureNetwork comes first, because Net by itself only constructs
 * the object. A test can then take a Snapshot, bind its own session with AttachSession, run it
 * through RunSimulation and hand the network back with DetachSession.
 */
#include "tests/model/network_env.h"

#include <cstring>

#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/app/startup.h"
#include "shell/base/console.h"
#include "shell/plot/plot_record.h"
#include "shell/run/run.h"
#include "tests/support/toolbox_env.h"

namespace modeltest {

namespace {
std::vector<std::string> startupLines;
std::vector<double> startupValues;
}  // namespace

const std::vector<std::string>& StartupLines() { return startupLines; }
const std::vector<double>& StartupValues() { return startupValues; }

model::Network& Net() {
    static model::Network* network = new model::Network(kSeed);  // lives as long as the tests
    return *network;
}

void EnsureNetwork() {
    model::Network& net = Net();
    static bool built = false;
    if (built) return;
    built = true;
    testsupport::EnsureToolbox();
    model::RegisterPiriformModel(net);
    shell::Initialize();
    // Cleared after Initialize and before SetGlobals, so the lines copied below come from building
    // the network alone.
    shell::ClearConsoleLog();
    net.SetGlobals(shell::AppSession());
    for (const shell::ConsoleLine& line : shell::ConsoleLog()) {
        startupLines.push_back(line.label);
        startupValues.push_back(line.value);
    }
    shell::AppSession().polls = {};  // no mouse polling: tests drive every stop themselves
}

Snapshot::Snapshot() {
    using namespace model;
    const Network& net = Net();
    // The eight arrays lie end to end in one vector, so Restore must walk the same list in the
    // same order: cell c of the third array sits at 2 * kPaddedCells + c.
    for (double* a : {net.V, net.tSLS, net.iBias, net.gEx, net.gMit, net.gInFF, net.gInFB, net.r})
        arrays_.insert(arrays_.end(), a, a + kPaddedCells);
    ints_ = {net.iOdor, net.iPlot, net.iT, net.nLotBackSpikes, net.trialOdor};
    doubles_ = {net.session->timeSincePlotGl, net.session->plotTime, net.rTot, net.rTotGlm,
                net.pGlom};
    random_ = net.rng;
}

void Snapshot::Restore() const {
    using namespace model;
    Network& net = Net();
    const double* from = arrays_.data();
    for (double* a : {net.V, net.tSLS, net.iBias, net.gEx, net.gMit, net.gInFF, net.gInFB, net.r}) {
        std::memcpy(a, from, sizeof(double) * kPaddedCells);
        from += kPaddedCells;
    }
    net.iOdor = ints_[0];
    net.iPlot = ints_[1];
    net.iT = ints_[2];
    net.nLotBackSpikes = ints_[3];
    net.trialOdor = ints_[4];
    // The clocks go to whichever session is bound now, so restore with the same session bound as
    // when the copy was taken.
    net.session->timeSincePlotGl = doubles_[0];
    net.session->plotTime = doubles_[1];
    net.rTot = doubles_[2];
    net.rTotGlm = doubles_[3];
    net.pGlom = doubles_[4];
    net.rng = random_;
}

void StartRunForTest() { shell::StartRun(shell::AppSession()); }
void EndRunForTest() { shell::EndRun(shell::AppSession()); }

void AttachSession(shell::Session& s) {
    model::DeclareSettings(Net(), s);
    s.plots = &shell::EnginePlots();
    s.plotRecords = &shell::AppPlotRecords();
}

void DetachSession() {
    Net().session = &shell::AppSession();
    Net().SetParameterValues();
}

void RunSimulation(shell::Session& s, bool (*stop)(), bool (*controls)()) {
    // InRun starts and ends the run on the application session, while the clock and the loop work
    // on s.
    InRun([&] {
        shell::StartPlotClock(s);
        shell::RunLoop(
            s, Net(), [stop] { return stop && stop(); },
            [controls] { return controls && controls(); });
        s.runGoing = false;
    });
}

}  // namespace modeltest
