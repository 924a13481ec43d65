// The run timing dialog (dialog 131): trial duration, time step, plot interval, and
// whether the plot interval follows the duration (fine duration/1000 or coarse /100).
#pragma once

#include <cstdint>

namespace shell {

struct PlotRecord;

// Runs the dialog. OK takes the values, validates them (the dialog comes back with the
// offending field selected until they are sound) and moves the x axis of every plot
// whose x axis spans the trial to 0..duration, rescaling its x ticks by a power of 2 so
// their number stays about the same. Cancel leaves every timing value as it was.
void DoRunTiming();

// The x-tick rescaling of one time-axis plot for a new duration (no drawing).
void RescaleTimeAxis(int plot, double newDuration);
void RescaleTimeAxis(PlotRecord& record, double newDuration);  // the same on any record

// The automatic plot interval for a duration: fine duration/1000, else (duration/1000)*10.
double AutoPlotInterval(double duration, bool fine);

// The first rule a run timing breaks: its warning text and the dialog field (5 duration,
// 7 time step, 9 plot interval) to select; a null message when the timing is sound. The
// dialog and the batch runner both check with it. Beyond the four rules of the dialog
// (positive values, no interval longer than the trial) it refuses a time step below
// kMinTimeStep and a trial of more than kMaxStepsPerTrial steps (shell/base/limits.h),
// so every run ends and none crawls; NaN and infinities are refused too.
struct TimingProblem {
    const char* message = nullptr;
    int16_t field = 0;
};
TimingProblem CheckRunTiming(double trial, double step, double interval);
// The texts of the two bounds.
extern const char* const kTimeStepTooSmall;
extern const char* const kTooManySteps;

}  // namespace shell
