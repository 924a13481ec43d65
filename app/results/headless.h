// The headless run that piriform-batch and the Python module share: the shell and the
// model started on Qt's offscreen platform with the plot windows hidden (hidden plots
// store and draw nothing) unless pictures are asked for, the user's settings applied as
// the dialogs and buttons would apply them before Run, and one run of N trials.
//
// Order of use, once per process: cli::DeclareModelSettings and cli::CheckBatchOptions
// (nothing is built for bad options), HookTrialRecords and the console listeners, then
// StartHeadless; then RunTrials, as often as wanted (each run continues from the state
// the last one left, as pressing Run again does).
#pragma once

#include "app/options/command_line.h"

namespace batch {

// Starts the toolbox (on the offscreen platform unless QT_QPA_PLATFORM names one), the
// shell's start-up with every plot hidden (showPlots: all nine shown, for pictures),
// seeds the generator with the options' seed (the clock's without one), builds the
// network, then applies the options' parameters, buttons, threads and the run timing.
void StartHeadless(int* argc, char** argv, const cli::BatchOptions& options,
                   const cli::Timing& timing, bool showPlots);

// One run of `trials` trials, each run in full unless stop (may be null), polled after
// every step, asks to end the run: the trial in progress then ends after that step.
void RunTrials(long trials, bool (*stop)());

}  // namespace batch
