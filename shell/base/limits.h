// Every fixed capacity of the shell, in one place, each with the reason for its size.
#pragma once

namespace shell {

// Nine plots: pData, myWindow, myPort and windowCtx have this many entries, and
// numberOfPlots is never set above it.
inline constexpr int kMaxPlots = 9;

// Parameter registry slots; the parameter dialog shows one row per slot (items 4 to 83).
inline constexpr int kParameterCount = 40;

// Model buttons are numbered 1 to 5; entry 0 of the button arrays is the Run button's
// control slot or unused.
inline constexpr int kModelButtons = 5;

// Sliders of the Controls window; slider i is bound to parameter[i].
inline constexpr int kSliderCount = 4;

// Reference constant of the Controls window: no plot number reaches it.
inline constexpr long kControlWindowRefCon = 100;

// Run timing bounds that keep every run finite and quick to refuse: a trial of more
// steps than this would take hours, and a time step below kMinTimeStep seconds is far
// under what the cells' time constants (milliseconds) can use, and near the point
// where adding it to the trial's clock stops moving the clock at all.
inline constexpr double kMaxStepsPerTrial = 1e8;
inline constexpr double kMinTimeStep = 1e-7;

}  // namespace shell
