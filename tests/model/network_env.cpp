#include "tests/model/network_env.h"

#include <cstring>

#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/app/startup.h"
#include "shell/base/console.h"
#include "shell/run/run.h"
#include "tests/support/toolbox_env.h"

namespace modeltest {

namespace {
std::vector<std::string> startupLines;
std::vector<double> startupValues;
}  // namespace

const std::vector<std::string>& StartupLines() { return startupLines; }
const std::vector<double>& StartupValues() { return startupValues; }

void EnsureNetwork() {
    static bool built = false;
    if (built) return;
    built = true;
    testsupport::EnsureToolbox();
    numerics::SeedRandx(kSeed);
    model::RegisterPiriformModel();
    shell::Initialize();
    shell::ClearConsoleLog();
    model::SetGlobals();
    for (const shell::ConsoleLine& line : shell::ConsoleLog()) {
        startupLines.push_back(line.label);
        startupValues.push_back(line.value);
    }
    shell::SetRunPolls({});  // no mouse polling: tests drive every stop themselves
}

Snapshot::Snapshot() {
    using namespace model;
    for (double* a : {V, tSLS, iBias, gEx, gMit, gInFF, gInFB, r})
        arrays_.insert(arrays_.end(), a, a + kPaddedCells);
    ints_ = {iOdor, iPlot, iT, nLotBackSpikes};
    doubles_ = {shell::timeSincePlotGl, shell::plotTime, rTot, rTotGlm, pGlom};
    const auto& s = numerics::detail::RandxState();
    random_.assign(reinterpret_cast<const char*>(&s), reinterpret_cast<const char*>(&s) + sizeof s);
}

void Snapshot::Restore() const {
    using namespace model;
    const double* from = arrays_.data();
    for (double* a : {V, tSLS, iBias, gEx, gMit, gInFF, gInFB, r}) {
        std::memcpy(a, from, sizeof(double) * kPaddedCells);
        from += kPaddedCells;
    }
    iOdor = ints_[0];
    iPlot = ints_[1];
    iT = ints_[2];
    nLotBackSpikes = ints_[3];
    shell::timeSincePlotGl = doubles_[0];
    shell::plotTime = doubles_[1];
    rTot = doubles_[2];
    rTotGlm = doubles_[3];
    pGlom = doubles_[4];
    std::memcpy(&numerics::detail::RandxState(), random_.data(), random_.size());
}

void StartRunForTest() { shell::StartRun(); }
void EndRunForTest() { shell::EndRun(); }

}  // namespace modeltest
