// The headless run that piriform-batch and the Python module share: the shell and the
// model started on Qt's offscreen platform with the plot windows hidden (hidden plots
// store and draw nothing) unless pictures are asked for, the user's settings applied as
// the dialogs and buttons would apply them before Run, and one run of N trials.
//
// Order of use: the network seeded and registered, then cli::DeclareModelSettings and
// cli::CheckBatchOptions (nothing is built for bad options), HookTrialRecords and the
// console listeners, then StartShell (once per process), the network's SetGlobals and
// ApplyBatchSettings; then RunTrials, as often as wanted (each run continues from the
// state the last one left, as pressing Run again does).
#pragma once

#include "app/options/command_line.h"

namespace model {
class Network;
}

namespace batch {

// Starts the toolbox (on the offscreen platform unless QT_QPA_PLATFORM names one) and the
// shell's start-up with every plot hidden (showPlots: all nine shown, for pictures).
void StartShell(int* argc, char** argv, bool showPlots);

// Applies the options' parameters, buttons, threads and run timing to the built network,
// as the dialogs and buttons would.
void ApplyBatchSettings(const cli::BatchOptions& options, const cli::Timing& timing,
                        model::Network& network);

// One run of `trials` trials, each run in full unless stop (may be null), polled after
// every step, asks to end the run: the trial in progress then ends after that step.
void RunTrials(long trials, bool (*stop)());

}  // namespace batch
