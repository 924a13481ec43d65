// The model's side of the shell's settings: run timing, buttons, sliders, parameters,
// the button reaction, and SetParameterValues (registry -> model variables).
#include <cmath>

#include "model/piriform.h"
#include "shell/controls/parameter_dialog.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace model {

void Network::SetRunTiming() {
    session->duration = kTrialDuration;
    session->dt = kTimeStep;
    session->dtPlot = kPlotInterval;
    session->autoFlag = true;
    session->hiResFlag = true;
}

void Network::SetUpButtons() {
    session->SetButton(1, false, "Continuous", "Once");
    session->SetButton(2, false, "Recurrent", "No Recurrent");
    session->SetButton(3, false, "FFI", "No FFI");
    session->SetButton(4, true, "Fix Odor", "Step Odor");
    session->SetButton(5, false, "Parameters", "Parameters");
}

void Network::SetUpSlideLimits() {
    session->SetSlideLimits(0, 0, 4);
    session->SetSlideLimits(1, 0, 10);
    session->SetSlideLimits(2, 0, 10);
    session->SetSlideLimits(3, 0, 50);
}

void Network::SetUpParameters() {
    session->SetParameter(kC, "c", 1.5);
    session->SetParameter(kGP2FB, "gP2FB", 1.0);
    session->SetParameter(kGP2P, "gP2P", 0.25);
    session->SetParameter(kGM2P, "gM2P", 10.0);
    session->SetParameter(kGM2FF, "gM2FF", 10.0);
    session->SetParameter(kGFFI, "gFFI", 10.0);
    session->SetParameter(kGFBI, "gFBI", 10.0);
    session->SetParameter(kIbias, "Ibias", -0.5);
    session->SetParameter(kIbiasVar, "IbiasVar", 2.0);
    session->SetParameter(kThreshold, "threshold", 0.0);
    session->SetParameter(kMBackground, "MBackground", 1.5);
    session->SetParameter(kOdor, "Odor", 0.0);
    session->SetParameter(kPyrPlot, "PyrPlot", 256.0);
}

const char* ParameterUnit(int slot) {
    switch (slot) {
    case kGP2FB:
    case kGP2P:
    case kGM2P:
    case kGM2FF:
    case kGFFI:
    case kGFBI:
    case kIbias:
    case kIbiasVar: return "mV";
    case kThreshold: return "spikes";
    case kMBackground: return "spikes/s";
    case kOdor: return "odor";
    case kPyrPlot: return "cell";
    default: return "";  // c is a ratio; undeclared slots have none
    }
}

const char* ParameterDescription(int slot) {
    switch (slot) {
    case kC: return "odor concentration: glomerulus g activates tLOT/c s after the onset";
    case kGP2FB: return "step of an FBIN's excitatory input per pyramidal spike";
    case kGP2P: return "step of a pyramidal cell's excitatory input per pyramidal spike";
    case kGM2P: return "step of a pyramidal cell's mitral input per mitral spike";
    case kGM2FF: return "step of an FFIN's mitral input per mitral spike";
    case kGFFI: return "step of the feed-forward inhibition per FFIN spike";
    case kGFBI: return "step of the feedback inhibition per FBIN spike";
    case kIbias: return "mean bias input of the pyramidal cells";
    case kIbiasVar: return "spread of the pyramidal bias (times each cell's normal deviate)";
    case kThreshold: return "a pyramidal cell responds with more spikes than this after the onset";
    case kMBackground: return "background rate of every mitral cell";
    case kOdor: return "odor with Fix Odor; with Step Odor the one before the run's first trial";
    case kPyrPlot: return "the cell whose membrane potential is traced";
    default: return "";
    }
}

void Network::ButtonAction() {
    // Button 5 is momentary: it opens the parameter dialog and turns itself off.
    if (session->button[5]) {
        shell::DoParameterMenu(1);
        session->button[5] = false;
    }
}

int32_t ClampIndex(double value, int32_t lo, int32_t hi) {
    // Limited in double before the conversion, so no value (huge, infinite, NaN) reaches
    // an int cast out of range.
    if (!(value > lo)) return lo;  // also NaN
    if (value >= hi) return hi;
    return static_cast<int32_t>(value);  // truncation toward zero
}

void Network::SetParameterValues() {
    const double* parameter = session->parameter;
    c = parameter[kC];
    dGExIn = parameter[kGP2FB];
    dGExEx = parameter[kGP2P];
    dGLEx = parameter[kGM2P];
    dGLIn = parameter[kGM2FF];
    dGInFF = parameter[kGFFI];
    dGInFB = parameter[kGFBI];
    iMag = parameter[kIbias];
    iSig = parameter[kIbiasVar];

    for (int i = 0; i < kPyramidal; ++i) iBias[i] = iMag + iSig * randSig[i];
    for (int i = kPyramidal; i < kCells; ++i) iBias[i] = 0.0;

    thresh = parameter[kThreshold];
    LotBackRate = parameter[kMBackground];
    // 0.3 s of schedule for 25 x 900 mitral cells, multiplied in this order (1.5 gives
    // 10124: the product falls just short of 10125). Capped at what the schedule holds.
    const double spikes =
        std::floor(LotBackRate * kTrialDuration * kCellsPerGlomerulus * kGlomeruli);
    nLotBackSpikes = ClampIndex(spikes, 0, MaxBackSpikes());

    iOdor = ClampIndex(parameter[kOdor], 0, kOdors - 1);
    iPlot = ClampIndex(parameter[kPyrPlot], 0, kCells - 1);
}

}  // namespace model
