// The live curves at each plot interval, the end of a trial (histogram, colour maps,
// console report), and the stop and control hooks.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/piriform.h"
#include "shell/base/colors.h"
#include "shell/base/console.h"
#include "shell/plot/drawing.h"
#include "shell/plot/items.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace model {

// Activation time tLOT[iOdor][g] / c + 0.1 of every glomerulus, kept for the odor and
// concentration it was computed for (the same expression, so the same values).
const double* Network::ActivationTimes() {
    uint64_t cBits;
    std::memcpy(&cBits, &c, sizeof cBits);
    if (!activationValid_ || activationOdor_ != trialOdor || activationC_ != cBits) {
        for (int g = 0; g < kGlomeruli; ++g) activation_[g] = tLOT[trialOdor][g] / c + kOdorOnset;
        // NaN (c = 0 with a latency of 0) is never below t, and has no place in an order.
        activationNumbers_ = 0;
        for (double a : activation_)
            if (!std::isnan(a)) activationOrder_[activationNumbers_++] = a;
        std::sort(activationOrder_, activationOrder_ + activationNumbers_);
        activationOdor_ = trialOdor;
        activationC_ = cBits;
        activationValid_ = true;
    }
    return activation_;
}

namespace {

double Clamp01(double x) {
    if (!(x > 0)) return 0;  // also NaN
    return x < 1 ? x : 1;
}

shell::ColorRecord ToRecord(const MapColour& m) { return {m.red, m.green, m.blue, m.alpha}; }

// Map value of a spike count: 4.2 spikes or more are white.
double CountValue(double count) {
    const double q = count / 7;
    return (q < 1 ? q : 1) * 15 / 3;
}

}  // namespace

MapColour MapColourOf(double v) { return {Clamp01(v - 2), Clamp01(v - 1), Clamp01(v), 1}; }

double CountAtMapValue(double v) { return v * 3 / 15 * 7; }
double ActivationAtMapValue(double v) { return kTrialDuration - v * 3 / 10 * kOdorWindow; }

void Network::OnPlotInterval(shell::Session& s) {
    session = &s;
    const double t = session->plotTime;

    ActivationTimes();  // renewed for the trial's odor and concentration
    // The glomeruli with t > activation: the ordered times below t.
    const int active = static_cast<int>(
        std::lower_bound(activationOrder_, activationOrder_ + activationNumbers_, t) -
        activationOrder_);
    pGlom = static_cast<double>(active) / kGlomeruli;

    shell::PlotSink* plots = session->plots;
    if (plots) PlotInterval(*plots, t);
    rTot = 0;
    rTotGlm = 0;
}

void Network::PlotInterval(shell::PlotSink& plots, double t) {
    plots.MakeLine(kTraces, kTracedCellTable, t, V[iPlot], 1.0, shell::kBlack);
    for (int i = 0; i < kStackedTraces; ++i)
        plots.MakeLine(kTraces, kTraceTableStride * i, t, V[i] + kTraceOffset * (i + 1), 1.0,
                       shell::kBlack);

    const double dtPlot = session->dtPlot;
    plots.MakeLine(kRates, 0, t, pGlom * 100, 2.0, shell::kBlack);
    plots.MakeLine(kRates, 1, t, rTotGlm / ((kGlomeruli * dtPlot) * kCellsPerGlomerulus), 1.0,
                   shell::kGreen);
    plots.MakeLine(kRates, 2, t, rTot / (dtPlot * kPyramidal), 1.0, shell::kBlue);

    plots.DrawWindowNow(kRaster, kLiveDrawRate);
    plots.DrawWindowNow(kTraces, kLiveDrawRate);
    plots.DrawWindowNow(kRates, kLiveDrawRate);
    plots.DrawWindowNow(kBias, kLiveDrawRate);
}

void Network::OnStop(shell::Session& s) {
    session = &s;
    session->plotTime = session->duration;
}

void Network::OnControl(shell::Session& s) {
    session = &s;
    SetParameterValues();
}

void Network::AfterPlot(shell::Session& s) {
    session = &s;
    if (session->button[1]) session->runGoing = false;  // "Once"
    shell::PlotSink* plots = session->plots;

    if (plots) {
        plots->DrawWindow(kRaster);
        plots->DrawWindow(kBias);
        plots->DrawWindow(kTraces);
    }

    int responding = 0;
    for (int i = 0; i < kPyramidal; ++i) responding += r[i] > thresh;
    respondingFraction = static_cast<double>(responding) / kPyramidal;

    for (int k = 0; k < kHistBins; ++k) hist[k] = 0;
    for (int i = 0; i < kPyramidal; ++i) {
        const double count = r[i];  // limited in double before the conversion
        const int k =
            count >= kHistBins - 1 ? kHistBins - 1 : (count > 0 ? static_cast<int>(count) : 0);
        hist[k] += 1;
    }
    double total = 0;
    for (int k = 0; k < kHistBins; ++k) total += hist[k];
    for (int k = 0; k < kHistBins; ++k) hist[k] *= 100 / total;
    if (plots) {
        plots->MakeBars(kSpikeCounts, 0, kHistBins, 0.0, 0.95, hist, shell::kCyan);
        if (plots->Visible(kPyramidalMap)) MakeColorPlot();
        plots->DrawWindow(kPyramidalMap);
        plots->DrawWindow(kFbinMap);
        plots->DrawWindow(kGlomerulusMap);
        plots->DrawWindow(kSpikeCounts);
        plots->DrawWindow(kRates);
    }

    // A trial's lines stand together; one stopped before its end says so under them.
    session->CheckTextSpace(session->trialCut ? 4 : 3);
    session->WriteLine("Odor", trialOdor);
    session->WriteLine("% Active Glom.", pGlom * 100);
    session->WriteLine("% Resp. Pyr.", respondingFraction * 100);
    if (session->trialCut) session->WriteText("(stopped)");
}

void Network::MakeColorPlot() {
    shell::PlotSink* plots = session->plots;
    if (!plots) return;
    for (int i = 0; i < kPyramidal; ++i)
        plots->MakeRect(kPyramidalMap, 0, i / kPyramidalSide, i % kPyramidalSide, 1.0, 1.0,
                        ToRecord(MapColourOf(CountValue(r[i]))));
    for (int k = 0; k < kFbins; ++k)
        plots->MakeRect(kFbinMap, 0, k / kFbinSide, k % kFbinSide, 1.0, 1.0,
                        ToRecord(MapColourOf(CountValue(r[kFirstFbin + k]))));
    const double* latency = tLOT[trialOdor];
    for (int g = 0; g < kGlomeruli; ++g) {
        const double a = latency[g] / c + kOdorOnset;
        const double w = (kTrialDuration - a) / kOdorWindow;
        // A latency that is not a number (c = 0 and tLOT = 0) never activates: black.
        const double v = (std::isnan(w) ? w : (w < 1 ? w : 1)) * 10 / 3;
        plots->MakeRect(kGlomerulusMap, 0, g / kGlomerulusSide, g % kGlomerulusSide, 1.0, 1.0,
                        ToRecord(MapColourOf(v)));
    }
}

void Network::AfterRun(shell::Session& s) {
    session = &s;
    SettleStep();
}

}  // namespace model
