// The model's side of the shell's settings: run timing, buttons, sliders, parameters,
// the button reaction, and SetParameterValues (registry -> model variables).
#include <cmath>

#include "model/piriform.h"
#include "shell/base/front_end.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"

namespace model {

void Network::SetRunTiming(shell::Session& s) {
    session = &s;
    session->duration = kTrialDuration;
    session->dt = kTimeStep;
    session->dtPlot = kPlotInterval;
    session->autoFlag = true;
    session->hiResFlag = true;
}

void Network::SetUpButtons(shell::Session& s) {
    session = &s;
    session->SetButton(1, false, "Continuous", "Once");
    session->SetButton(2, false, "Recurrent", "No Recurrent");
    session->SetButton(3, false, "FFI", "No FFI");
    session->SetButton(4, true, "Fix Odor", "Step Odor");
    session->SetButton(5, false, "Parameters", "Parameters");
}

void Network::SetUpSlideLimits(shell::Session& s) {
    session = &s;
    for (int i = 0; i < kParameterSlots; ++i)
        if (kParameters[i].slider)
            session->SetSlideLimits(i, kParameters[i].slideMin, kParameters[i].slideMax);
}

void Network::SetUpParameters(shell::Session& s) {
    session = &s;
    for (int i = 0; i < kParameterSlots; ++i)
        session->SetParameter(i, kParameters[i].name, kParameters[i].value);
}

const char* ParameterUnit(int slot) {
    return slot >= 0 && slot < kParameterSlots ? kParameters[slot].unit : "";
}

void Network::ButtonAction(shell::Session& s) {
    session = &s;
    // Button 5 is momentary: it opens the parameter dialog and turns itself off.
    if (session->button[5]) {
        session->Front().OpenParameterDialog();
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
    for (int i = 0; i < kParameterSlots; ++i)
        if (kParameters[i].sets) this->*kParameters[i].sets = parameter[i];

    for (int i = 0; i < kPyramidal; ++i) iBias[i] = iMag + iSig * randSig[i];
    for (int i = kPyramidal; i < kCells; ++i) iBias[i] = 0.0;

    // 0.3 s of schedule for 25 x 900 mitral cells, multiplied in this order (1.5 gives
    // 10124: the product falls just short of 10125). Capped at what the schedule holds.
    const double spikes =
        std::floor(LotBackRate * kTrialDuration * kCellsPerGlomerulus * kGlomeruli);
    nLotBackSpikes = ClampIndex(spikes, 0, MaxBackSpikes());

    iOdor = ClampIndex(parameter[kOdor], 0, kOdors - 1);
    iPlot = ClampIndex(parameter[kPyrPlot], 0, kCells - 1);
}

}  // namespace model
