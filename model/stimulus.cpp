// Opening a run and a trial: decay factors, the odor, and the trial's mitral schedule.
#include <cmath>

#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/base/toolinit.h"
#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace model {

double expV = 0;
double expFacEx = 0;
double expFacIn = 0;
double expFacMit = 0;
int32_t iT = -1;

void BeforeRun() {
    SetParameterValues();
    const double dt = shell::dt;
    expV = std::exp(dt / -0.015);       // membrane, 15 ms
    expFacEx = std::exp(dt / -0.02);    // pyramidal excitation, 20 ms
    expFacIn = std::exp(dt / -0.01);    // both inhibitions, 10 ms
    expFacMit = std::exp(dt / -0.005);  // mitral input, 5 ms
}

namespace {

// Appends mitral cell m to slot s; a full slot drops the spike.
inline void Schedule(int s, int m) {
    if (nS[s] < kSlotRoom) {
        mList[s][nS[s]] = m;
        nS[s] += 1;
    } else {
        ++trialCounts.mitralDropped;
    }
}

}  // namespace

void NewOdorVexp() {
    const double dt = shell::dt;
    for (int s = 0; s < tSn; ++s) nS[s] = 0;

    // Odor response: i steps after a glomerulus activated, the 22500 mitral cells fire
    // at 100 * exp(-i dt / 0.05) Hz; each spike lands in the slot of its glomerulus.
    const double* latency = tLOT[iOdor];
    for (int i = 0; i < tIn; ++i) {
        const double lambda = std::exp((-i) * dt / 0.05) * 100 * 25 * 900 * dt;
        const int n = numerics::RandPoisson(lambda);
        for (int k = 0; k < n; ++k) {
            const int m = static_cast<int>(numerics::Randx() * 22500.0);
            const int g = m / kCellsPerGlomerulus;
            // Range-checked in double: a latency that is not finite (c = 0) never lands.
            const double s = std::floor(((0.2 - latency[g] / c) - i * dt) / dt);
            if (s >= 0 && s < tIn) Schedule(static_cast<int>(s), m);
        }
    }

    // Background: every mitral cell, uniformly over the schedule.
    for (int k = 0; k < nLotBackSpikes; ++k) {
        const int m = static_cast<int>(numerics::Randx() * 22500.0);
        const int s = static_cast<int>(tSn * numerics::Randx());
        Schedule(s, m);
    }
}

void BeforePlot() {
    for (int i = 0; i < kCells; ++i) r[i] = 0.0;
    trialCounts = TrialCounts{};

    if (shell::button[4]) {  // "Step Odor"
        iOdor = iOdor + 1;
        if (iOdor == kOdors) iOdor = 0;
    } else {
        iOdor = ClampIndex(shell::parameter[kOdor], 0, kOdors - 1);
    }

    NewOdorVexp();

    if (shell::pData[5].visible) {
        for (int s = tSn - 1; s >= 0; --s)
            for (int k = 0; k < nS[s]; ++k)
                shell::MakeDot(5, 1, 0.3 - shell::dt * s, mList[s][k], 1.0, shell::kBlack);
        shell::DrawWindow(5);
    }

    iT = tSn - 1;

    const shell::PlotRecord& raster = shell::pData[0];
    shell::MakeSeg(0, 1, raster.leftLimit, 10000, raster.rightLimit, 10000, 1.0, shell::kBlue);
    shell::MakeSeg(0, 2, raster.leftLimit, 11225, raster.rightLimit, 11225, 1.0, shell::kBlue);

    rTot = 0;
    rTotGlm = 0;
}

}  // namespace model
