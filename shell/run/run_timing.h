// The run timing dialog (dialog 131): trial duration, time step, plot interval, and
// whether the plot interval follows the duration (fine duration/1000 or coarse /100).
#pragma once

namespace shell {

// Runs the dialog. OK takes the values, validates them (the dialog comes back with the
// offending field selected until they are sound) and moves the x axis of every plot
// whose x axis spans the trial to 0..duration, rescaling its x ticks by a power of 2 so
// their number stays about the same. Cancel leaves every timing value as it was.
void DoRunTiming();

// The x-tick rescaling of one time-axis plot for a new duration (no drawing).
void RescaleTimeAxis(int plot, double newDuration);

}  // namespace shell
