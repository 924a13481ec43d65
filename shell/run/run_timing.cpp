// The run timing's rules: the automatic plot interval, the checks every front end makes,
// the time-axis rescale. The dialog that edits the timing is run_timing_dialog.cpp.
#include "shell/run/run_timing.h"

#include <cmath>

#include "shell/base/limits.h"
#include "shell/plot/plot_record.h"

namespace shell {
namespace {

// The dialog's fields, which a problem names.
enum : int16_t {
    kDuration = 5,
    kTimeStep = 7,
    kPlotInterval = 9,
};

}  // namespace

const char* const kTimeStepTooSmall = "dt must be at least 1e-07";
const char* const kTooManySteps = "A trial can have at most 100000000 steps";

// Coarse is (duration/1000)*10, in that order.
double AutoPlotInterval(double d, bool fine) {
    double interval = d / 1000;
    if (!fine) interval *= 10;
    return interval;
}

TimingProblem CheckRunTiming(double trial, double step, double interval) {
    // Written so that NaN fails each comparison, and infinities fall to the last checks.
    if (!(trial > 0)) return {"Duration must be positive", kDuration};
    if (!(step > 0)) return {"dt must be positive", kTimeStep};
    if (!(interval > 0)) return {"Plot interval must be positive (Fixed)", kPlotInterval};
    if (step > trial || interval > trial) return {"Duration is less than interval", kDuration};
    if (step < kMinTimeStep) return {kTimeStepTooSmall, kTimeStep};
    if (!(trial / step <= kMaxStepsPerTrial)) return {kTooManySteps, kDuration};
    return {};
}

void RescaleTimeAxis(int plot, double newDuration) {
    RescaleTimeAxis(AppPlotRecords().pData[plot], newDuration);
}

void RescaleTimeAxis(PlotRecord& pd, double newDuration) {
    const double old = pd.rightLimit;
    // 0.6931471805599453 is ln 2: k is the whole number of doublings between the ranges.
    if (newDuration > old && old > 0) {
        const int k = static_cast<int>(std::log(newDuration / old) / 0.6931471805599453);
        pd.xTickSpacing *= std::ldexp(1.0, k);
    } else if (old > newDuration && newDuration > 0) {
        const int k = static_cast<int>(std::log(old / newDuration) / 0.6931471805599453);
        pd.xTickSpacing *= std::ldexp(1.0, -k);
    }
    pd.leftLimit = 0;
    pd.rightLimit = newDuration;
}

}  // namespace shell
